// A day's cash cut on a shop with a year of sales (support/TiendaAnual): BM_CorteDelDia starts
// the fifteen item threads of the cut (CorteItems) for one day of one cash box, or of every box
// (argument 0), and waits for all of them, over several repetitions (mean and median). The
// threads share a pool of ten connections, as in the program, on the database as the program
// creates it: forced writes on (each statement commits, and a commit writes to disk at once).
// Target: under half a second.
//
//   build-release/bench/bench_cortecaja
//   TOLVAR_BENCH_VENTAS=30000 build-release/bench/bench_cortecaja   (a smaller shop)
#include "support/TiendaAnual.h"

#include "cash_reports/cut/CorteItems.h"
#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"

#include <QApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

using bench::Tienda;

// The shop is generated with forced writes off, for speed; the program's database has them
// on. Firebird's gfix turns them on while the shop's connection is closed.
void EscriturasForzadas(bench::TiendaAnual& t) {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  t.conn.Disconnect();
  QProcess gfix;
  gfix.start(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                                      QStringLiteral("sync"), t.conn.Database});
  if (!gfix.waitForFinished(60000) || gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0)
    qFatal("gfix -write sync failed: %s", gfix.readAllStandardError().constData());
  t.conn.Connect();
}

// The worker-connection pool of the program, on the shop's database.
void AbrePool() {
  EscriturasForzadas(Tienda());
  if (!rezConsts::PoolConexiones)
    rezConsts::PoolConexiones =
        new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, rezConsts::kPoolTimeoutMs, 5);
}

void BM_CorteDelDia(benchmark::State& state) {
  bench::TiendaAnual& t = Tienda();
  AbrePool();
  const int caja = int(state.range(0));
  const QDate dia = t.primerDia.addDays(180);
  const QDateTime ini(dia, QTime(0, 0, 0)), fin(dia, QTime(23, 59, 59));
  CorteItems::TResultadosCorte r;
  for (auto _ : state) {
    const QStringList errores = CorteItems::CorreItems(ini, fin, caja, r);
    if (!errores.isEmpty()) state.SkipWithError(qPrintable(errores.join(QStringLiteral("; "))));
  }
  state.counters["ventas_efectivo"] = r[CorteItems::icVentasTotales].Total.toDouble();
  state.counters["ventas_tarjeta"] = r[CorteItems::icVentasTarjetaCredito].Total.toDouble();
  state.counters["forced_writes"] =
      db::TSql(t.conn, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).Escalar().toInt();
  if (r[CorteItems::icVentasTotales].Total.isZero()) state.SkipWithError("the day had no cash sale");
}
BENCHMARK(BM_CorteDelDia)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(8)
    ->ReportAggregatesOnly(false);

// One item alone for the day of box 1: where the cut's time goes.
void BM_ItemDelDia(benchmark::State& state) {
  bench::TiendaAnual& t = Tienda();
  AbrePool();
  const QDate dia = t.primerDia.addDays(180);
  CorteItems::TResultadosCorte r;
  const size_t indice = size_t(state.range(0));
  for (auto _ : state) {
    std::vector<CteThreadUnit::TCorteComun*> items =
        CorteItems::CreaItems(QDateTime(dia, QTime(0, 0)), QDateTime(dia, QTime(23, 59, 59)), 1, r);
    for (size_t i = 0; i < items.size(); ++i)
      if (i != indice) delete items[i];
    items[indice]->start();
    items[indice]->wait();
    if (!items[indice]->Exito()) state.SkipWithError(qPrintable(items[indice]->Error()));
    delete items[indice];
  }
  state.SetLabel(QString::number(r[indice].Total.toDouble(), 'f', 2).toStdString());
}
BENCHMARK(BM_ItemDelDia)->DenseRange(0, CorteItems::kItems - 1)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete rezConsts::PoolConexiones;
  rezConsts::PoolConexiones = nullptr;
  return 0;
}
