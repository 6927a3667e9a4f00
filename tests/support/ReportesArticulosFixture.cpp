/*
 * Writes a small, fully known set of articles, stock, supplier costs and sales into an open
 * database, so that report totals can be worked out by hand. Escribe goes from the parents to the
 * children: warehouses, department, location and suppliers first, then articles with their codes
 * and prices, then stock, purchase costs and sales that refer to them. The keys the database hands
 * out are kept in the members for the tests to use as report filters.
 */
#include "support/ReportesArticulosFixture.h"

#include "support/VentasFixture.h"

#include "platform/db/Sql.h"
#include "platform/money/Currency.h"

#include <functional>

namespace testenv {

namespace {

// RETURNING hands back the key of the new row in the same statement, so the table must have a
// column named clave. params binds the values and may be left out when there are none.
int Inserta(db::TZConnection& conn, const QString& sql, const std::function<void(db::TSql&)>& params = {}) {
  db::TSql s(conn, sql + QStringLiteral(" RETURNING clave"));
  if (params) params(s);
  s.Ejecuta();
  return s.q.FieldByName(QStringLiteral("clave")).AsInteger();
}

// A non-empty extra also fills the column tipo. With tabla "categorias" and extra "A" the text
// becomes INSERT INTO categorias (nombre, tipo) VALUES (:n, 'A'); with no extra only nombre is
// written.
int Nombre(db::TZConnection& conn, const char* tabla, const QString& nombre, const QString& extra = QString()) {
  return Inserta(conn, QStringLiteral("INSERT INTO %1 (nombre%2) VALUES (:n%3)")
                           .arg(QLatin1String(tabla), extra.isEmpty() ? QString() : QStringLiteral(", tipo"),
                                extra.isEmpty() ? QString() : QStringLiteral(", '") + extra + QLatin1Char('\'')),
                 [&](db::TSql& s) { s.p(QStringLiteral("n"), nombre); });
}

int Proveedor(db::TZConnection& conn, const QString& nombre) {
  // The key is chosen here as the highest one plus 1, or 1 in an empty table, and is then inserted
  // explicitly. This relies on nobody else adding suppliers meanwhile.
  const int clave = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM proveedores")).Escalar().toInt();
  db::TSql(conn, QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (:c, :n, 'A')"))
      .p(QStringLiteral("c"), clave).p(QStringLiteral("n"), nombre).Ejecuta();
  return clave;
}

} // namespace

void ReportesArticulosFixture::Escribe(db::TZConnection& conn) {
  tienda = db::TSql(conn, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).Escalar().toInt();
  norte = Nombre(conn, "almacenes", QStringLiteral("BODEGA NORTE"));
  const int depto = Nombre(conn, "departamentos", QStringLiteral("PRUEBAS"));
  const int ubicacion = Nombre(conn, "ubicaciones", QStringLiteral("BODEGA PRUEBA"));
  // The apostrophe is deliberate data: it is bound as a parameter here, so a report that builds
  // its SQL from the name has to cope with it.
  proveedor = Proveedor(conn, QStringLiteral("PROVEEDOR D'ANGELO"));
  // No purchase cost is written for this supplier, so a report filtered by it has no articles to
  // show.
  sinArticulos = Proveedor(conn, QStringLiteral("PROVEEDOR SIN ARTICULOS"));
  const int unidad = db::TSql(conn, QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = 'PIEZA'")).Escalar().toInt();

  auto articulo = [&](const char* codigo, const char* desc, const char* categoria, int costo, int precio) {
    // A new category per article, so a filter by category picks out exactly one of the three.
    const int cat = Nombre(conn, "categorias", QString::fromUtf8(categoria), QStringLiteral("A"));
    // :d and :c appear twice but are bound once, so both descriptions are equal, and so are the
    // last and the average cost. The article's own existencia stays 0; the stock is kept per
    // warehouse in almacen_existencia.
    const int clave = Inserta(conn,
                              QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, precio1, ult_costo, costoprom, "
                                             "existencia, categoria, departamento, tipo, estatus, unidade, ubicacion) "
                                             "VALUES (:d, :d, :p, :c, :c, 0, :cat, :dep, 3, 'A', :u, :ub)"),
                              [&](db::TSql& s) {
                                s.p(QStringLiteral("d"), QString::fromUtf8(desc)).p(QStringLiteral("p"), precio)
                                    .p(QStringLiteral("c"), costo).p(QStringLiteral("cat"), cat).p(QStringLiteral("dep"), depto)
                                    .p(QStringLiteral("u"), unidad).p(QStringLiteral("ub"), ubicacion);
                              });
    db::TSql(conn, QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, :c, 'P')"))
        .p(QStringLiteral("a"), clave).p(QStringLiteral("c"), QString::fromLatin1(codigo)).Ejecuta();
    db::TSql(conn, QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, :p)"))
        .p(QStringLiteral("a"), clave).p(QStringLiteral("u"), unidad).p(QStringLiteral("p"), precio).Ejecuta();
    return clave;
  };
  uno = articulo("990001", "ARTICULO PRUEBA UNO", "PRUEBA CAT A", 10, 15);
  dos = articulo("990002", "ARTICULO PRUEBA DOS", "PRUEBA CAT B", 20, 30);
  tres = articulo("990003", "ARTICULO PRUEBA TRES", "PRUEBA CAT C", 5, 8);

  auto existencia = [&](int almacen, int art, int cantidad) {
    db::TSql(conn, QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia) "
                                  "VALUES (:al, :ar, :ub, :e)"))
        .p(QStringLiteral("al"), almacen).p(QStringLiteral("ar"), art).p(QStringLiteral("ub"), ubicacion)
        .p(QStringLiteral("e"), cantidad).Ejecuta();
  };
  existencia(tienda, uno, 7);
  // A row with zero stock is not the same as no row: dos has one in TIENDA and none in BODEGA
  // NORTE.
  existencia(tienda, dos, 0);
  // Negative stock in one warehouse and positive in the other: tres adds up to -2 + 4 = 2 over
  // both.
  existencia(tienda, tres, -2);
  existencia(norte, tres, 4);

  // The cost comes as text so that 9.5 becomes an exact Currency without passing through a double.
  // parse() is dereferenced unchecked, so the text must be a valid amount.
  auto surte = [&](int art, const char* costo) {
    db::TSql(conn, QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (:a, :p, :c)"))
        .p(QStringLiteral("a"), art).p(QStringLiteral("p"), proveedor)
        .c(QStringLiteral("c"), *money::Currency::parse(QString::fromLatin1(costo))).Ejecuta();
  };
  // These costs differ from the articles' ult_costo of 10 and 20, so a test can tell which of the
  // two a report printed. tres has no supplier.
  surte(uno, "9.5");
  surte(dos, "19");

  auto venta = [&](const QDate& fecha, const char* codigo, int cantidad, const char* estatus = "A") {
    VentaFixture v;
    v.fecha = fecha;
    v.estatus = QLatin1String(estatus);
    v.renglones = {{QString::fromLatin1(codigo), money::Currency(cantidad)}};
    EscribeVenta(conn, v);
  };
  // Valid sales in March are 2 + 3 = 5 of uno and 1 of dos, which at 15.00 and 30.00 make 75.00 +
  // 30.00 = 105.00.
  venta(QDate(2026, 3, 2), "990001", 2);
  venta(QDate(2026, 3, 4), "990002", 1);
  venta(QDate(2026, 3, 9), "990001", 3);
  // Dated between the valid sales, so a date range does not keep it out; only the status does. Its
  // 100 pieces make a mistaken total obvious.
  venta(QDate(2026, 3, 3), "990001", 100, "C");
  // A valid sale before March, kept out of that month's reports by the date alone.
  venta(QDate(2026, 2, 20), "990001", 5);
}

} // namespace testenv
