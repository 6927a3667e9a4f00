/*
 * Drives the purchase screen from tests and writes the catalogue rows they need. The fixtures
 * insert straight into the database through the connection of the global data module, the same one
 * the user lookup uses, so that module has to be open before anything here is called. Articles
 * come first, as boxes and supplier costs are attached to the key ArticuloCompra returns.
 */
#include "support/PantallaCompras.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "support/Ventanas.h"
#include "platform/db/Sql.h"
#include "purchasing_stock/purchases/Compras.h"

#include <QLineEdit>
#include <QTest>

namespace testenv {

namespace {

db::TZConnection& Conn() { return dm::dmDatos->sqlBase; }

int Unidad(const QString& nombre)
{
  // MIN settles on the lowest key when several units share the name.
  return db::TSql(Conn(), QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = :n"))
      .p(QStringLiteral("n"), nombre)
      .Escalar()
      .toInt();
}

// The text must be a valid amount, as the parse result is dereferenced directly.
money::Currency Dinero(const QString& texto) { return *money::Currency::parse(texto); }

} // namespace

std::unique_ptr<Compras::TfrmCompras> AbreCompras(bool recupera, int usuario)
{
  // The user is set before the screen is created, so that code running in its constructor already
  // finds this user and login.
  rezConsts::iUsuarioActual = usuario;
  rezConsts::sLoginUsuarioActual =
      db::TSql(Conn(), QStringLiteral("SELECT login FROM usuarios WHERE clave = :c"))
          .p(QStringLiteral("c"), usuario)
          .Escalar()
          .toString()
          .trimmed();
  auto frm = std::make_unique<Compras::TfrmCompras>(nullptr);
  frm->resize(1366, 700);
  // The stored purchases are loaded before the window is shown, so it first appears with them in
  // place.
  if (recupera)
    frm->RecuperaComprasGuardadas();
  muestra(frm.get());
  return frm;
}

void CapturaCompra(Compras::TfrmCompras& frm, const QString& texto)
{
  tecleaCodigo(frm.txtCodigo, texto);
}

void PulsaCompra(Compras::TfrmCompras& frm, int tecla, Qt::KeyboardModifiers mods)
{
  // A closed dialog leaves no active window behind on the offscreen platform; the screen's
  // keys need it active again, as it is for the administrator.
  frm.window()->activateWindow();
  (void)QTest::qWaitForWindowActive(frm.window(), 500);
  // Puts the screen back on the code box first, since an earlier step may have left the focus
  // elsewhere.
  frm.CodigoFoco();
  QTest::keyClick(frm.txtCodigo, Qt::Key(tecla), mods);
}

int ArticuloCompra(const QString& codigo, const QString& descripcion, int tipo, const QString& costo,
                   const QString& estatus)
{
  const int pieza = Unidad(QStringLiteral("PIEZA"));
  // :d fills both descriptions and :c both the last and the average cost, so the two costs start
  // equal; stock starts at 0.
  db::TSql ins(Conn(), QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, precio1, ult_costo, costoprom, "
                                      "existencia, tipo, estatus, unidade, cantidad_cnt) "
                                      "VALUES (:d, :d, 15, :c, :c, 0, :t, :e, :u, 'S') RETURNING clave"));
  ins.p(QStringLiteral("d"), descripcion)
      .c(QStringLiteral("c"), Dinero(costo))
      .p(QStringLiteral("t"), tipo)
      .p(QStringLiteral("e"), estatus)
      .p(QStringLiteral("u"), pieza)
      .Ejecuta();
  const int clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
  db::TSql(Conn(), QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, :c, 'P')"))
      .p(QStringLiteral("a"), clave)
      .p(QStringLiteral("c"), codigo)
      .Ejecuta();
  // The price per unit repeats the 15 of precio1 for PIEZA; CajaCompra adds a second row for the
  // box.
  db::TSql(Conn(), QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, 15)"))
      .p(QStringLiteral("a"), clave)
      .p(QStringLiteral("u"), pieza)
      .Ejecuta();
  return clave;
}

void CajaCompra(int articulo, const QString& codigo, const QString& factor)
{
  const int caja = Unidad(QStringLiteral("CAJA"));
  // Reads as one CAJA being factor pieces: "12" stores cantidad_equi 1 and cantidad_base 12.
  db::TSql(Conn(), QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                  "cantidad_base, codigo) VALUES (:a, :ue, 1, :ub, :f, :c)"))
      .p(QStringLiteral("a"), articulo)
      .p(QStringLiteral("ue"), caja)
      .p(QStringLiteral("ub"), Unidad(QStringLiteral("PIEZA")))
      .c(QStringLiteral("f"), Dinero(factor))
      .p(QStringLiteral("c"), codigo)
      .Ejecuta();
  // The box price is 170 whatever the factor. With 12 pieces at 15 that is less than the 180 they
  // cost one by one, so a test can tell which price was used.
  db::TSql(Conn(), QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, 170)"))
      .p(QStringLiteral("a"), articulo)
      .p(QStringLiteral("u"), caja)
      .Ejecuta();
}

int ProveedorCompra(const QString& nombre)
{
  // The key is chosen here as the highest one plus 1, or 1 in an empty table.
  const int clave =
      db::TSql(Conn(), QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM proveedores")).Escalar().toInt();
  db::TSql(Conn(), QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (:c, :n, 'A')"))
      .p(QStringLiteral("c"), clave)
      .p(QStringLiteral("n"), nombre)
      .Ejecuta();
  return clave;
}

void SurteCompra(int articulo, int proveedor, const QString& costo)
{
  // This cost belongs to the pair of article and supplier; the article's own ult_costo is not
  // touched.
  db::TSql(Conn(), QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (:a, :p, :c)"))
      .p(QStringLiteral("a"), articulo)
      .p(QStringLiteral("p"), proveedor)
      .c(QStringLiteral("c"), Dinero(costo))
      .Ejecuta();
}

} // namespace testenv
