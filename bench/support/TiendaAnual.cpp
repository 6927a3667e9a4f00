#include "TiendaAnual.h"

#include "EscriturasForzadas.h"

#include "ProgramFolder.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"

#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace bench {

TiendaAnual::TiendaAnual() {
  setup::FolderOptions opciones;
  opciones.demoData = true;
  // The year of sales is written without forced writes; they are on before anything is timed.
  opciones.forcedWrites = false;
  setup::CreateProgramFolder(dir.path(), opciones);
  os::setProgramFolder(dir.path());
  conn.Database = dir.filePath(QStringLiteral("base/ventas.fdb"));
  conn.Connect();
  total = qEnvironmentVariableIsSet("TOLVAR_BENCH_VENTAS") ? qEnvironmentVariableIntValue("TOLVAR_BENCH_VENTAS") : 300000;
  Genera();
  ActivaEscriturasForzadas(conn.Database);
}

// The articles the lines take, numbered from 0 for the block's look-up.
int TiendaAnual::Articulos() {
  conn.ExecuteDirect(QStringLiteral("CREATE TABLE bench_arts (idx INTEGER NOT NULL PRIMARY KEY, clave INTEGER, "
                                    "unidad INTEGER, precio NUMERIC(18,4))"));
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
  if (n == 0) qFatal("the demo shop has no articles");
  return n;
}

void TiendaAnual::Genera() {
  QElapsedTimer reloj;
  reloj.start();
  const int articulos = Articulos();
  primerDia = QDate::currentDate().addDays(-(kDias - 1));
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
  for (int d = 0; d < kDias; ++d) {
    // The year's sales as evenly as they go: the first days take one more.
    const int porDia = total / kDias + (d < total % kDias ? 1 : 0);
    if (d % 30 == 0) conn.StartTransaction();
    const QString dia = primerDia.addDays(d).toString(QStringLiteral("yyyy-MM-dd"));
    conn.ExecuteDirect(bloque.arg(porDia).arg(clave).arg(numero).arg(dia).arg(articulos).arg(kLineas));
    clave += porDia;
    numero += porDia;
    ventas += porDia;
    if (d % 30 == 29 || d == kDias - 1) conn.Commit();
  }
  // Fresh index statistics, as a database that grew over a year has after a backup and restore.
  conn.ExecuteDirect(QStringLiteral("SET STATISTICS INDEX IX_COMPROBANTES_FECHA"));
  const double segundos = double(reloj.elapsed()) / 1000.0;
  const QString lineas = db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM ventasdet")).Escalar().toString();
  std::printf("Generated %d sales (%s lines) over %d days in %.1f s\n", ventas, qPrintable(lineas), kDias, segundos);
  std::fflush(stdout);
}

TiendaAnual& Tienda() {
  static std::unique_ptr<TiendaAnual> t;
  if (!t) t = std::make_unique<TiendaAnual>();
  return *t;
}

}  // namespace bench
