// The stock query windows on a shop with a year of sales, purchases and stock history
// (support/TiendaAnual, TiendaConHistorial: 300 000 sales and 7 300 purchases of 20 lines, each
// with its history header and before, moved and after rows). Each benchmark runs over several
// repetitions (mean and median); the counter "filas" is what the run listed.
//
// BM_ComprasUnDia/N times ConsulCompra::BuscaCompras, the statement and row reading of the
// purchase query's search, with its default criterion (the document date) on day N of the
// year. Target: under a second.
// BM_AbreCompra times ConsulCompra::LeeCompra, one purchase opened with its lines and payments.
//
// BM_HistorialUnDia times the stock-movement viewer's header search from the last day of the
// year (the window itself, offscreen, on the program's data module). Target: under a second.
// BM_HistorialArticulo: the whole year's headers of the most bought article (the article filter).
// BM_AbreHistorial/evento:E times opening one header of that day in the viewer (a purchase,
// event 0, 20 lines; a sale, event 2, 5 lines): its three snapshot reads and the check.
// Target: under 100 ms. The counter "marcadas" counts after rows the check marked (0 here).
//
// BM_Cardex/dias:N times the Cardex's search (the window, offscreen) for the most bought
// article over the last N days. Target: under a second for a year.
//
//   build/bench/bench_consultacompras
//   TOLVAR_BENCH_VENTAS=30000 TOLVAR_BENCH_COMPRAS=10 build/bench/bench_consultacompras   (a smaller shop)
#include "support/Corrida.h"
#include "support/TiendaAnual.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "purchasing_stock/queries/AnalisisInventario.h"
#include "purchasing_stock/queries/ConsulCompra.h"
#include "purchasing_stock/queries/Kardex.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The shop, with the program's data module connected to it and the administrator logged in.
bench::TiendaAnual& Tienda() {
  static bool conectado = false;
  bench::TiendaAnual& t = bench::TiendaConHistorial();
  if (!conectado) {
    if (!dm::ConectaBaseDatos()) qFatal("cannot open the benchmark database");
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    conectado = true;
  }
  return t;
}

QDate UltimoDia() { return Tienda().primerDia.addDays(bench::TiendaAnual::kDias - 1); }

void BM_ComprasUnDia(benchmark::State& state) {
  bench::TiendaAnual& t = Tienda();
  const QDate dia = t.primerDia.addDays(int(state.range(0)));
  ConsulCompra::TFiltros filtros;
  filtros.Fechas = std::pair{dia, dia};
  size_t filas = 0;
  for (auto _ : state) {
    db::TZQuery q(&t.conn);
    filas = ConsulCompra::BuscaCompras(q, filtros).size();
    benchmark::DoNotOptimize(filas);
  }
  state.counters["filas"] = double(filas);
  if (filas == 0) state.SkipWithError("the day listed no purchase");
}
BENCHMARK(BM_ComprasUnDia)->Arg(180)->Arg(364)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

void BM_AbreCompra(benchmark::State& state) {
  bench::TiendaAnual& t = Tienda();
  const int clave = db::TSql(t.conn, QStringLiteral("SELECT FIRST 1 clave FROM compras WHERE fecha = :f ORDER BY clave"))
                        .p(QStringLiteral("f"), t.primerDia.addDays(180))
                        .Escalar()
                        .toInt();
  size_t lineas = 0;
  for (auto _ : state) {
    const auto c = ConsulCompra::LeeCompra(t.conn, clave);
    lineas = c ? c->Lineas.size() : 0;
    benchmark::DoNotOptimize(lineas);
  }
  state.counters["filas"] = double(lineas);
  if (lineas == 0) state.SkipWithError("the purchase has no lines");
}
BENCHMARK(BM_AbreCompra)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

// The viewer, searched from a day on (optionally for one article).
std::unique_ptr<AnalisisInventario::TfrmAnalisisInventario> Visor(const QDate& desde, int articulo = 0) {
  auto frm = std::make_unique<AnalisisInventario::TfrmAnalisisInventario>();
  frm->dtInicio->setDate(desde);
  if (articulo != 0) {
    frm->chkArticulo->setChecked(true);
    frm->iClave = articulo;
  }
  return frm;
}

void BM_HistorialUnDia(benchmark::State& state) {
  Tienda();
  auto frm = Visor(UltimoDia());
  for (auto _ : state) frm->btnBuscarClick();
  state.counters["filas"] = double(frm->HistorialManager.Count());
  if (frm->HistorialManager.Count() == 0) state.SkipWithError("the day listed no header");
}
BENCHMARK(BM_HistorialUnDia)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

// The article most bought over the year, and one of its codes.
struct TArticulo {
  int clave = 0;
  QString codigo;
};
const TArticulo& MasComprado() {
  static TArticulo a;
  if (a.clave == 0) {
    bench::TiendaAnual& t = Tienda();
    a.clave = db::TSql(t.conn, QStringLiteral("SELECT FIRST 1 articulo FROM comprasdet GROUP BY articulo ORDER BY COUNT(*) DESC"))
                  .Escalar()
                  .toInt();
    a.codigo = db::TSql(t.conn, QStringLiteral("SELECT FIRST 1 codigo FROM codigos WHERE articulo = :a"))
                   .p(QStringLiteral("a"), a.clave)
                   .Escalar()
                   .toString()
                   .trimmed();
  }
  return a;
}

void BM_HistorialArticulo(benchmark::State& state) {
  auto frm = Visor(Tienda().primerDia, MasComprado().clave);
  for (auto _ : state) frm->btnBuscarClick();
  state.counters["filas"] = double(frm->HistorialManager.Count());
}
BENCHMARK(BM_HistorialArticulo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

void BM_AbreHistorial(benchmark::State& state) {
  auto frm = Visor(UltimoDia());
  frm->btnBuscarClick();
  int fila = -1;
  for (int i = 0; i < frm->HistorialManager.Count() && fila < 0; ++i)
    if (frm->HistorialManager.Items(i)->Evento == int(state.range(0))) fila = i;
  if (fila < 0) {
    state.SkipWithError("the day has no header of the event");
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) frm->lstHistorialChange(fila);
  int marcadas = 0;
  for (int i = 0; i < frm->AfterChangeManager.Count(); ++i) marcadas += frm->AfterChangeManager.Items(i)->ErrorFound ? 1 : 0;
  state.counters["filas"] = double(frm->AfterChangeManager.Count());
  state.counters["marcadas"] = double(marcadas);
}
BENCHMARK(BM_AbreHistorial)->ArgName("evento")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

void BM_Cardex(benchmark::State& state) {
  Tienda();
  const TArticulo& a = MasComprado();
  Kardex::TfrmKardex frm;
  frm.InicializaModulo();
  frm.chkFecha->setChecked(true);
  frm.chkArticulo->setChecked(true);
  frm.txtArticulo->setText(a.codigo);
  frm.dtInicio->setDate(UltimoDia().addDays(-int(state.range(0) - 1)));
  frm.dtFinal->setDate(UltimoDia());
  for (auto _ : state) frm.btnBuscarClick();
  state.counters["filas"] = double(frm.Filas().size());
  if (frm.Filas().empty()) state.SkipWithError("the article has no purchase");
}
BENCHMARK(BM_Cardex)->ArgName("dias")->Arg(182)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
