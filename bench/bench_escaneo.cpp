// A scan at the sales screen, from the code in the box to the priced line on the grid: code
// resolution (equivalence, article of the working warehouse, units, taxes), pricing, the
// open-ticket row written and the grid row painted, among 100 000 articles of the demo shop's
// folder, on a database as the program creates it (forced writes on).
// BM_Escaneo/renglon:N times the scan that adds the N-th line of a ticket (1st, 30th, 100th):
// a scan must cost the same however long the ticket already is. Besides the mean, the counters
// give the median time of one scan ("mediana_ms") and the mean of its two halves: the code
// resolved into a stored, priced line ("codigo_ms") and the grid painting it ("rejilla_ms").
#include "support/EscriturasForzadas.h"
#include "support/Tienda.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/ui/Dialogs.h"
#include "sales/Ventas.h"
#include "sales/VentasAreas.h"
#include "sales/motor/VentasTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kArticles = 100000;

// The demo shop's folder with the 100 000 articles, the data module connected to it and the
// administrator logged in.
struct Shop {
  bench::TiendaArticulos tienda;
  Shop() {
    if (!dm::ConectaBaseDatos())
      qFatal("cannot open the benchmark database");
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

QString codigo(int i) { return shop().tienda.Codigo(i); }

// The screen with one empty ticket shown.
std::unique_ptr<Ventas::TfrmVentas> pantalla() {
  auto frm = std::make_unique<Ventas::TfrmVentas>(nullptr);
  frm->resize(1366, 700);
  auto v = std::make_unique<VentasTypes::TVenta>(1, 0, 0, QString(), QStringLiteral("TICKET"), 0);
  v->Ticket = 1;
  v->TipoComprobante = QStringLiteral("T");
  VentasTypes::TVenta* venta = frm->VentasManager->Add(std::move(v));
  frm->VentasManager->SetCurrentVenta(venta);
  frm->CurrentTicket = venta;
  frm->show();
  frm->RefrescaLista();
  return frm;
}

void empiezaTicket(Ventas::TfrmVentas& frm) {
  frm.Areas->EliminaVentaGuardada(*frm.CurrentTicket);
  frm.CurrentTicket->FocusedItem = nullptr;
  frm.CurrentTicket->Clear();
  frm.RefrescaLista();
  frm.CalculaTotales();
}

// The next code of the run: spread over the table, never the same article twice in a ticket.
QString siguienteCodigo() {
  static uint64_t n = 0;
  return codigo(int((n++ * 7919u) % kArticles));
}

// What the program's event loop does once a handler returns: posted events, painting, and the
// objects left for deletion. The benchmark runs outside any event loop, where
// processEvents alone would keep re-posting the deletions and let them pile up scan after scan.
void procesaEventos() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VentasTypes::TArticuloItem* escanea(Ventas::TfrmVentas& frm) {
  frm.txtCodigo->setText(siguienteCodigo());
  procesaEventos();
  VentasTypes::TArticuloItem* r = frm.AgregaArticulo();
  procesaEventos();   // the grid row is painted
  return r;
}

void BM_Escaneo(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);   // any warning answers itself
  const int renglon = int(state.range(0));
  auto frm = pantalla();
  std::vector<double> tiempos;
  double codigo = 0, rejilla = 0;
  bench::ConteoPaginas paginas(dm::dmDatos->sqlBase);
  qint64 paginasEscaneo = 0;
  qint64 transaccionesEscaneo = 0;
  // The next transaction number: each transaction started moves it on by one.
  auto transacciones = [] {
    return db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE"))
        .Escalar()
        .toLongLong();
  };
  for (auto _ : state) {
    state.PauseTiming();
    // The ticket holds the lines before this one: built once, untimed.
    if (frm->CurrentTicket->Count() != renglon - 1) {
      empiezaTicket(*frm);
      while (frm->CurrentTicket->Count() < renglon - 1)
        if (!escanea(*frm)) {
          state.SkipWithError("a code was not added");
          break;
        }
    }
    frm->txtCodigo->setText(siguienteCodigo());
    procesaEventos();
    const qint64 antes = bench::PaginasEscritas(dm::dmDatos->sqlBase);
    const qint64 trAntes = transacciones();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    VentasTypes::TArticuloItem* r = frm->AgregaArticulo();
    const qint64 resuelto = t.nsecsElapsed();
    procesaEventos();   // the grid row is painted
    const qint64 pintado = t.nsecsElapsed();
    state.PauseTiming();
    paginasEscaneo += bench::PaginasEscritas(dm::dmDatos->sqlBase) - antes;
    // Less the two probes' own: the page probe just above and this one.
    transaccionesEscaneo += transacciones() - trAntes - 2;
    state.ResumeTiming();
    tiempos.push_back(double(pintado) / 1e6);
    codigo += double(resuelto) / 1e6;
    rejilla += double(pintado - resuelto) / 1e6;
    state.PauseTiming();
    if (!r || frm->CurrentTicket->Count() != renglon)
      state.SkipWithError("the code was not added as a new line");
    else
      frm->EliminaArticulo(r, false);   // back to the lines before it, untimed
    procesaEventos();
    state.ResumeTiming();
  }
  empiezaTicket(*frm);
  std::sort(tiempos.begin(), tiempos.end());
  if (!tiempos.empty()) {
    state.counters["mediana_ms"] = tiempos[tiempos.size() / 2];
    state.counters["codigo_ms"] = codigo / double(tiempos.size());
    state.counters["rejilla_ms"] = rejilla / double(tiempos.size());
    // Pages written per scan (the open ticket's line is stored as it is added), net of the
    // probe's own transaction.
    state.counters["paginas_escaneo"] =
        double(std::max<qint64>(0, paginasEscaneo - qint64(tiempos.size()) * paginas.Propias())) /
        double(tiempos.size());
    // Transactions a scan starts (reads start none; the stored line starts one).
    state.counters["transacciones_escaneo"] = double(transaccionesEscaneo) / double(tiempos.size());
  }
}
BENCHMARK(BM_Escaneo)->ArgName("renglon")->Arg(1)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(200);

// The stored line of a scan alone: the open-ticket row inserted and committed, with the pages
// that commit writes ("paginas").
void BM_RenglonGuardado(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);
  auto frm = pantalla();
  frm->txtCodigo->setText(siguienteCodigo());
  VentasTypes::TArticuloItem* r = frm->AgregaArticulo();
  if (!r) {
    state.SkipWithError("no line");
    return;
  }
  bench::ConteoPaginas paginas(dm::dmDatos->sqlBase);
  qint64 escritas = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const qint64 antes = bench::PaginasEscritas(dm::dmDatos->sqlBase);
    state.ResumeTiming();
    r->Orden = 1000 + n;
    frm->Areas->GuardaRenglon(*frm->CurrentTicket, *r);
    state.PauseTiming();
    escritas += bench::PaginasEscritas(dm::dmDatos->sqlBase) - antes - paginas.Propias();
    ++n;
    state.ResumeTiming();
  }
  state.counters["paginas"] = double(escritas) / n;
  empiezaTicket(*frm);
}
BENCHMARK(BM_RenglonGuardado)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete dm::dmDatos;
  return 0;
}
