/*
 * Prepares warehouses, articles and stock rows for count tests, and operates the count window
 * through its own controls. The data goes through the program's connection, so dm::dmDatos must be
 * open before anything here is called. A test creates its articles, opens the window, creates and
 * opens a count, and types codes into it. FilasConteo and LineasConteo then describe the stored
 * and the shown lines with the same five leading values, so the two can be compared.
 */
#include "support/ConteoFixture.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "support/Ventanas.h"
#include "platform/db/Sql.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/counts/InventarioModelos.h"
#include "support/PantallaCompras.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

namespace testenv {

namespace {
db::TZConnection& Conn() { return dm::dmDatos->sqlBase; }
} // namespace

int AlmacenConteo(const QString& nombre)
{
  // Looking the name up first makes repeated calls return the same warehouse instead of adding
  // another.
  const QVariant hay = db::TSql(Conn(), QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :n"))
                           .p(QStringLiteral("n"), nombre)
                           .Escalar();
  if (hay.isValid())
    return hay.toInt();
  // The key is assigned here and not by the database: one above the highest, or 1 in an empty
  // table.
  const int clave =
      db::TSql(Conn(), QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM almacenes")).Escalar().toInt();
  db::TSql(Conn(), QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (:c, :n)"))
      .p(QStringLiteral("c"), clave)
      .p(QStringLiteral("n"), nombre)
      .Ejecuta();
  return clave;
}

void ExistenciaConteo(int articulo, const QString& almacen, const QString& existencia)
{
  // This is a plain insert that adds a row and does not change an existing one. A warehouse name
  // not yet known is created on the way by AlmacenConteo.
  db::TSql(Conn(), QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia) "
                                  "VALUES (:a, :r, 1, :e)"))
      .p(QStringLiteral("a"), AlmacenConteo(almacen))
      .p(QStringLiteral("r"), articulo)
      .c(QStringLiteral("e"), *money::Currency::parse(existencia))
      .Ejecuta();
}

int ArticuloConteo(const QString& codigo, const QString& descripcion, int tipo, const QString& existencia,
                   const QString& almacen)
{
  const int clave = ArticuloCompra(codigo, descripcion, tipo, QStringLiteral("10"));
  // Null and zero differ: a null QString leaves the article without a stock row, while "0" gives
  // it a row holding zero.
  if (!existencia.isNull())
    ExistenciaConteo(clave, almacen, existencia);
  return clave;
}

std::unique_ptr<Inventario::TfrmInventario> AbreConteos(bool vendedor)
{
  // The user and its type are globals, set before the window is built so that its constructor
  // already finds them. They keep these values after the window is gone.
  rezConsts::iUsuarioActual = 1;
  rezConsts::TipoUsuarioActual = vendedor ? rezConsts::tuVendedor : rezConsts::tuAdmin;
  auto frm = std::make_unique<Inventario::TfrmInventario>(nullptr);
  frm->resize(1366, 700);
  muestra(frm.get());
  return frm;
}

void CreaConteo(Inventario::TfrmInventario& frm, const QString& nombre, const QString& almacen)
{
  clic(frm.btnInsertar);
  frm.rdgTipoNombre->setChecked(true);
  escribe(frm.txtNombre, nombre);
  frm.cmbAlmacen->setCurrentText(almacen);
  clic(frm.btnGuardar);
}

void AbreConteo(Inventario::TfrmInventario& frm, const QString& nombre)
{
  clicNombre(frm.lstInventarios, 3, nombre);
  clic(frm.btnSeleccionar);
}

void Captura(Inventario::TfrmInventario& frm, const QString& texto)
{
  tecleaCodigo(frm.txtCodigo, texto);
}

void PulsaConteo(Inventario::TfrmInventario& frm, int tecla, Qt::KeyboardModifiers mods)
{
  // Waits up to half a second for the window to become active. The result is dropped, so the key
  // is sent either way.
  frm.window()->activateWindow();
  (void)QTest::qWaitForWindowActive(frm.window(), 500);
  frm.CodigoFoco();
  QTest::keyClick(frm.txtCodigo, Qt::Key(tecla), mods);
}

QStringList FilasConteo(int inventario)
{
  db::TSql s(Conn(), QStringLiteral("SELECT orden, articulo, unidad, cantidad, cantidadtotal FROM InventarioBackup "
                                    "WHERE inventario = :i ORDER BY orden"));
  QStringList r;
  // The query belongs to s, a named object, so the reference q stays valid for the whole loop.
  for (db::TZQuery& q = s.p(QStringLiteral("i"), inventario).Abre(); !q.Eof(); q.Next())
    r << QStringLiteral("%1 %2 %3 %4 %5")
             .arg(q.Fields(0).AsInteger())
             .arg(q.Fields(1).AsInteger())
             .arg(q.Fields(2).AsInteger())
             .arg(q.Fields(3).AsCurrency().toSqlText(), q.Fields(4).AsCurrency().toSqlText());
  return r;
}

QStringList LineasConteo(Inventario::TfrmInventario& frm)
{
  QStringList r;
  // Index i serves both the line list and the grid model, so this relies on the two having the
  // same order.
  for (int i = 0; i < frm.ArticulosManager.Count(); ++i) {
    const auto* l = frm.ArticulosManager.Items(i);
    QString t = QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(l->Orden)
                    .arg(l->CveArticulo)
                    .arg(l->CveUnidad)
                    .arg(l->ExistenciaReal.toSqlText(), l->ExistenciaRealBase.toSqlText());
    QStringList celdas;
    // clCount is the end mark and not a column, hence the strict comparison.
    for (int col = Inventario::clCodigo; col < Inventario::clCount; ++col)
      celdas << frm.ModeloLineas->index(i, col).data().toString();
    r << t + QStringLiteral(" | ") + celdas.join(QStringLiteral(" | "));
  }
  return r;
}

} // namespace testenv
