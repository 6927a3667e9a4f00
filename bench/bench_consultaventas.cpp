// The sales query of one day on a shop with a year of sales (support/TiendaAnual). BM_ConsultaUnDia times
// ConsulVenta::BuscaVentas, the statement and row reading the window's search runs, for one
// day and the window's default type (TICKET), over several repetitions (mean and median).
// Target: under a second.
//
//   build/bench/bench_consultaventas
//   TOLVAR_BENCH_VENTAS=30000 build/bench/bench_consultaventas   (a smaller shop)
#include "support/Corrida.h"
#include "support/TiendaAnual.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"
#include "sales/queries/ConsulVenta.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using bench::Tienda;

// The window's search for one day of tickets (its default filters on a shop numbering
// tickets over every cash box: the dates and the type).
void BM_ConsultaUnDia(benchmark::State& state) {
  bench::TiendaAnual& t = Tienda();
  const QDate dia = t.primerDia.addDays(int(state.range(0)));
  ConsulVenta::TFiltros filtros;
  filtros.Fechas = std::pair{dia, dia};
  filtros.Tipo = QStringLiteral("T");
  size_t filas = 0;
  for (auto _ : state) {
    db::TZQuery q(&t.conn);
    filas = ConsulVenta::BuscaVentas(q, filtros).size();
    benchmark::DoNotOptimize(filas);
  }
  state.counters["filas"] = double(filas);
  if (filas == 0) state.SkipWithError("the day listed no sale");
}
BENCHMARK(BM_ConsultaUnDia)->Arg(180)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
