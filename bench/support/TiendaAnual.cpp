/*
 * Builds a temporary copy of the demo shop and fills its database with a year of generated sales,
 * plus their stock history and purchases when asked. The constructor prepares the folder and the
 * connection, then Genera numbers the articles in bench_arts and runs one block per day. The
 * running sale key, ticket number and purchase number pass from one day to the next. A day's sales
 * must be in before HistorialVentas, which reads them back by key range. Rows come from arithmetic
 * on these numbers, with no random draw except the purchase lines' uuid.
 */
#include "TiendaAnual.h"

#include "EscriturasForzadas.h"

#include "ProgramFolder.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace bench {

TiendaAnual::TiendaAnual(bool conHistorial) : historial(conHistorial) {
  setup::FolderOptions opciones;
  opciones.demoData = true;
  // The year of sales is written without forced writes; they are on before anything is timed.
  opciones.forcedWrites = false;
  setup::CreateProgramFolder(dir.path(), opciones);
  // Each shop points the program folder at its own directory, so when both Tienda() and
  // TiendaConHistorial() are built, the folder stays at the one built last; each conn keeps its
  // own database.
  os::setProgramFolder(dir.path());
  conn.Database = dir.filePath(QStringLiteral("base/ventas.fdb"));
  conn.Connect();
  total = qEnvironmentVariableIsSet("TOLVAR_BENCH_VENTAS") ? qEnvironmentVariableIntValue("TOLVAR_BENCH_VENTAS") : 300000;
  // Without history comprasDia stays 0. The default of 20 a day gives 7300 purchases over the
  // year, 146 000 lines at 20 each.
  if (historial)
    comprasDia = qEnvironmentVariableIsSet("TOLVAR_BENCH_COMPRAS") ? qEnvironmentVariableIntValue("TOLVAR_BENCH_COMPRAS") : 20;
  Genera();
  ActivaEscriturasForzadas(conn.Database);
}

// The articles the lines take, numbered from 0 for the block's look-up.
int TiendaAnual::Articulos() {
  // idx must run from 0 without gaps: the blocks pick an article with idx = MOD(..., count), and
  // an INSERT ... SELECT that finds no row adds no line and raises no error. The table stays in
  // the shop's database after the load.
  conn.ExecuteDirect(QStringLiteral("CREATE TABLE bench_arts (idx INTEGER NOT NULL PRIMARY KEY, clave INTEGER, "
                                    "unidad INTEGER, precio NUMERIC(18,4))"));
  // The order by key gives an article the same idx in every run over the same demo data, so the
  // generated lines repeat too.
  db::TSql lista(conn, QStringLiteral("SELECT clave, unidade, precio1 FROM articulos WHERE tipo = 3 AND precio1 > 0 ORDER BY clave"));
  db::TZQuery& q = lista.Abre();
  conn.StartTransaction();
  db::TSql ins(conn, QStringLiteral("INSERT INTO bench_arts (idx, clave, unidad, precio) VALUES (:i, :c, :u, :p)"));
  int n = 0;
  for (; !q.Eof(); q.Next(), ++n)
    ins.p(QStringLiteral("i"), n)
        .p(QStringLiteral("c"), q.Fields(0).AsInteger())
        .p(QStringLiteral("u"), q.Fields(1).AsInteger())
        .c(QStringLiteral("p"), q.Fields(2).AsCurrency())
        .Ejecuta();
  conn.Commit();
  // The count is the divisor of the MOD in the blocks, so an empty list has to stop the run here.
  if (n == 0) qFatal("the demo shop has no articles");
  return n;
}

void TiendaAnual::Genera() {
  QElapsedTimer reloj;
  reloj.start();
  const int articulos = Articulos();
  // Counts today as the last day: with 365 days the first one is 364 days ago.
  primerDia = QDate::currentDate().addDays(-(kDias - 1));
  const int proveedores = db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM proveedores")).Escalar().toInt();
  // The purchase block picks its supplier with MOD(number, suppliers), which cannot work with zero
  // suppliers.
  if (historial && proveedores == 0) qFatal("the demo shop has no suppliers");
  int compra = 0;
  // New sales go on after the highest key the demo shop has, or from 1 in an empty table. From
  // here the program counts the keys itself, so nothing else may insert sales during the load.
  int clave = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM ventas")).Escalar().toInt();
  int numero = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(numero), 0) + 1 FROM comprobantes WHERE tipo = 'T'")).Escalar().toInt();
  // Every value in the block is a number or a date this program makes; the block runs as it is
// written (no client parameters), so its statements name the block's variables with ":".
  const QString bloque = QStringLiteral(R"(EXECUTE BLOCK AS
DECLARE i INTEGER = 0;
DECLARE k INTEGER;
DECLARE v INTEGER;
DECLARE caja INTEGER;
DECLARE hora TIME;
DECLARE total NUMERIC(18,4);
DECLARE estatus CHAR(1);
BEGIN
WHILE (i < %1) DO
BEGIN
  v = %2 + i;
  caja = 1 + MOD(i, 3);
  hora = DATEADD(SECOND, 28800 + i * 43200 / %1, TIME '00:00:00');
  k = 0;
  WHILE (k < %6) DO
  BEGIN
    INSERT INTO ventasdet (venta, orden, articulo, cantidad, precio, costo, utilidad, cantidadequi, iva, ieps, unidad,
                           descuento, juego, devolucion, fecha, cantidad_cnt, promocion, preciobase)
    SELECT :v, :k, b.clave, 1 + MOD(:v + :k, 3), b.precio, 0, 0, 1, 0, 0, b.unidad, 0, 0, 0, DATE '%4', 'S', 0, b.precio
    FROM bench_arts b WHERE b.idx = MOD(:v * 7 + :k * 13, %5);
    k = k + 1;
  END
  total = (SELECT SUM(d.cantidad * d.precio) FROM ventasdet d WHERE d.venta = :v);
  estatus = IIF(MOD(i, 50) = 49, 'C', 'A');
  INSERT INTO ventas (clave, caja, numero, fecha, hora, fechahora, iva, ieps, subtotal, total, cambio, redondeo, estatus,
                      cliente, usuario, facturado, isfacturaglobal, facturaglobal)
  VALUES (:v, :caja, 0, DATE '%4', :hora, DATE '%4' + :hora, :total * 16 / 116, 0, :total - :total * 16 / 116, :total,
          0, 0, :estatus, 1 + MOD(:i, 7), 1, 0, 0, 0);
  INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, fechahora)
  VALUES (:v, 'T', %3 + :i, 1 + MOD(:i, 7), DATE '%4', :estatus, :caja, DATE '%4' + :hora);
  INSERT INTO ventaspago (venta, tipopago, importe, referencia, orden, comision)
  VALUES (:v, 1 + MOD(:i, 2), :total, '', 0, 0);
  i = i + 1;
END
END)");
  // With 300 000 sales, 335 days take 822 and the last 30 take 821. The block spreads a day's
  // sales over twelve hours from 08:00: of 822, sale 1 falls at 08:00:52 and sale 821 at 19:59:07.
  // Lines go in before their sale because its total is their sum. Prices include the tax: a total
  // of 116 is split into 100 and 16.
  for (int d = 0; d < kDias; ++d) {
    // The year's sales as evenly as they go: the first days take one more.
    const int porDia = total / kDias + (d < total % kDias ? 1 : 0);
    if (d % 30 == 0) conn.StartTransaction();
    const QString dia = primerDia.addDays(d).toString(QStringLiteral("yyyy-MM-dd"));
    // Each arg() fills the lowest marker left, so the calls must follow the numbering: %1 sales of
    // the day, %2 first key, %3 first ticket number, %4 date, %5 articles, %6 lines per sale.
    conn.ExecuteDirect(bloque.arg(porDia).arg(clave).arg(numero).arg(dia).arg(articulos).arg(kLineas));
    // Must run before clave moves on, since HistorialVentas takes the day's first key.
    // ComprasDelDia advances compra by itself, through the reference.
    if (historial) {
      HistorialVentas(clave, porDia, dia);
      ComprasDelDia(compra, articulos, proveedores, dia);
    }
    clave += porDia;
    numero += porDia;
    ventas += porDia;
    // 365 days make twelve transactions of 30 days and one of five (days 360 to 364); the test for
    // the last day commits that short one.
    if (d % 30 == 29 || d == kDias - 1) conn.Commit();
  }
  // Fresh index statistics, as a database that grew over a year has after a backup and restore.
  conn.ExecuteDirect(QStringLiteral("SET STATISTICS INDEX IX_COMPROBANTES_FECHA"));
  if (historial) {
    // The system tables hold unquoted names in upper case, and index names padded with blanks,
    // hence the TRIM.
    db::TSql indices(conn, QStringLiteral("SELECT TRIM(rdb$index_name) FROM rdb$indices WHERE rdb$relation_name IN "
                                          "('COMPRAS', 'COMPRASDET', 'COMPRASPAGO', 'HISTORIALEXISTENCIA', "
                                          "'HISTORIALEXISTENCIADET')"));
    // The names are all read before the first SET STATISTICS, so no statement runs while the query
    // is still being stepped through.
    QStringList nombres;
    for (db::TZQuery& q = indices.Abre(); !q.Eof(); q.Next()) nombres << q.Fields(0).AsString();
    for (const QString& n : nombres) conn.ExecuteDirect(QStringLiteral("SET STATISTICS INDEX ") + n);
  }
  // Taken before the counts below, which would add their own time. It covers bench_arts and the
  // index statistics, not the creation of the folder.
  const double segundos = double(reloj.elapsed()) / 1000.0;
  const QString lineas = db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM ventasdet")).Escalar().toString();
  std::printf("Generated %d sales (%s lines) over %d days in %.1f s\n", ventas, qPrintable(lineas), kDias, segundos);
  if (historial) {
    const QString filas = db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistenciaDet")).Escalar().toString();
    std::printf("  with %d purchases (%d lines each) and %s stock-history rows\n", compras, kLineasCompra, qPrintable(filas));
  }
  std::fflush(stdout);
}

// The stock history of the sales [primera, primera + cuantas) of the day, as the sale save
// writes it: the header (event 2, warehouse 1), the stock before in the article's base unit,
// the quantity moved in the line's unit, the header's document key, the stock after.
void TiendaAnual::HistorialVentas(int primera, int cuantas, const QString& dia) {
  const QString bloque = QStringLiteral(R"(EXECUTE BLOCK AS
DECLARE v INTEGER;
DECLARE h INTEGER;
DECLARE hora TIME;
BEGIN
FOR SELECT clave, hora FROM ventas WHERE clave >= %1 AND clave < %1 + %2 ORDER BY clave INTO :v, :hora DO
BEGIN
  INSERT INTO HistorialExistencia (ID, Fecha, Hora, Almacen, Evento) VALUES (:v, DATE '%3', :hora, 1, 2)
  RETURNING clave INTO :h;
  INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad, Existencia, CantidadEqui, Modulo, Evento, Orden)
  SELECT :h, d.articulo, d.unidad, 500 + MOD(d.venta, 97), 1, 0, 2, d.orden FROM ventasdet d WHERE d.venta = :v ORDER BY d.orden;
  INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad, Existencia, CantidadEqui, Modulo, Evento, Orden)
  SELECT :h, d.articulo, d.unidad, d.cantidad, d.cantidadequi, 1, 2, d.orden FROM ventasdet d WHERE d.venta = :v ORDER BY d.orden;
  UPDATE HistorialExistencia SET CveMovto = :v WHERE clave = :h;
  INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad, Existencia, CantidadEqui, Modulo, Evento, Orden)
  SELECT :h, d.articulo, d.unidad, 500 + MOD(d.venta, 97) - d.cantidad * d.cantidadequi, 1, 2, 2, d.orden
  FROM ventasdet d WHERE d.venta = :v ORDER BY d.orden;
END
END)");
  conn.ExecuteDirect(bloque.arg(primera).arg(cuantas).arg(dia));
}

// The day's purchases, numbered on from siguiente over the year (the number seeds the lines,
// the supplier, the document "FAC-<number>" and the status), in the purchase save's order.
void TiendaAnual::ComprasDelDia(int& siguiente, int articulos, int proveedores, const QString& dia) {
  // Zero or a negative TOLVAR_BENCH_COMPRAS gives a year without purchases.
  if (comprasDia <= 0) return;
  const QString bloque = QStringLiteral(R"(EXECUTE BLOCK AS
DECLARE i INTEGER = 0;
DECLARE k INTEGER;
DECLARE s INTEGER;
DECLARE c INTEGER;
DECLARE h INTEGER;
DECLARE prov INTEGER;
DECLARE caja INTEGER;
DECLARE hora TIME;
DECLARE estatus CHAR(1);
DECLARE total NUMERIC(18,4);
BEGIN
WHILE (i < %1) DO
BEGIN
  s = %2 + i;
  caja = 1 + MOD(i, 3);
  hora = DATEADD(SECOND, 32400 + i * 36000 / %1, TIME '00:00:00');
  prov = (SELECT FIRST 1 SKIP (MOD(:s, %3)) clave FROM proveedores ORDER BY clave);
  estatus = IIF(MOD(s, 25) = 24, 'C', 'A');
  INSERT INTO HistorialExistencia (ID, Fecha, Hora, Almacen, Evento) VALUES (:s, DATE '%4', :hora, 1, 0)
  RETURNING clave INTO :h;
  k = 0;
  WHILE (k < %5) DO
  BEGIN
    INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad, Existencia, CantidadEqui, Modulo, Evento, Orden)
    SELECT :h, b.clave, b.unidad, 100 + MOD(:s + :k, 50), 1, 0, 0, :k FROM bench_arts b WHERE b.idx = MOD(:s * 11 + :k * 17, %6);
    k = k + 1;
  END
  k = 0;
  WHILE (k < %5) DO
  BEGIN
    INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad, Existencia, CantidadEqui, Modulo, Evento, Orden)
    SELECT :h, b.clave, b.unidad, 1 + MOD(:s + :k, 5), 1, 1, 0, :k FROM bench_arts b WHERE b.idx = MOD(:s * 11 + :k * 17, %6);
    k = k + 1;
  END
  total = (SELECT SUM((1 + MOD(:s + x.k, 5)) * CAST(b.precio * 6 / 10 AS NUMERIC(18,4)))
           FROM (SELECT n.idx AS k FROM bench_arts n WHERE n.idx < %5) x
           JOIN bench_arts b ON b.idx = MOD(:s * 11 + x.k * 17, %6));
  INSERT INTO compras (proveedor, documento, fecha, FechaHora, usuario, estatus, total, caja, iva, ieps, descuento, tipo,
                       fecha_cap, hora)
  VALUES (:prov, 'FAC-' || :s, DATE '%4', DATE '%4' + :hora, 1, :estatus, :total * 116 / 100, :caja, :total * 16 / 100, 0, 0,
          'M', DATE '%4', :hora)
  RETURNING clave INTO :c;
  UPDATE proveedores SET ultcompra = :c WHERE clave = :prov;
  UPDATE HistorialExistencia SET CveMovto = :c WHERE clave = :h;
  INSERT INTO compraspago (compra, tipopago, importe, referencia) VALUES (:c, 1, :total * 116 / 100, '');
  k = 0;
  WHILE (k < %5) DO
  BEGIN
    INSERT INTO comprasdet (compra, orden, articulo, cantidad, descuento, unidad, costo, iva, ieps, cantidad_cnt, almacen, uuid)
    SELECT :c, :k, b.clave, 1 + MOD(:s + :k, 5), 0, b.unidad, b.precio * 6 / 10, 16, 0, 'S', 1,
           '{' || UUID_TO_CHAR(GEN_UUID()) || '}'
    FROM bench_arts b WHERE b.idx = MOD(:s * 11 + :k * 17, %6);
    k = k + 1;
  END
  k = 0;
  WHILE (k < %5) DO
  BEGIN
    INSERT INTO HistorialExistenciaDet (Historial, Articulo, Unidad, Existencia, CantidadEqui, Modulo, Evento, Orden)
    SELECT :h, b.clave, b.unidad, 100 + MOD(:s + :k, 50) + 1 + MOD(:s + :k, 5), 1, 2, 0, :k
    FROM bench_arts b WHERE b.idx = MOD(:s * 11 + :k * 17, %6);
    k = k + 1;
  END
  i = i + 1;
END
END)");
  // Unlike in the sales block, %5 is the lines per purchase and %6 the number of articles.
  conn.ExecuteDirect(bloque.arg(comprasDia).arg(siguiente).arg(proveedores).arg(dia).arg(kLineasCompra).arg(articulos));
  siguiente += comprasDia;
  compras += comprasDia;
}

// Held apart from Tienda()'s shop, so a process that calls both generates two years. At exit conn
// is destroyed before dir, declared ahead of it, which then deletes the folder.
TiendaAnual& TiendaConHistorial() {
  static std::unique_ptr<TiendaAnual> t;
  if (!t) t = std::make_unique<TiendaAnual>(true);
  return *t;
}

TiendaAnual& Tienda() {
  static std::unique_ptr<TiendaAnual> t;
  if (!t) t = std::make_unique<TiendaAnual>();
  return *t;
}

}  // namespace bench
