// A scan at the sales screen, from the code in the box to the priced line on the grid: code
// resolution (equivalence, article of the working warehouse, units, taxes), pricing, the
// open-ticket row written and the grid row painted, among 100 000 articles of the demo shop's
// folder, on a database as the program creates it (forced writes on).
// BM_Escaneo/renglon:N times the scan that adds the N-th line of a ticket (1st, 30th, 100th):
// a scan must cost the same however long the ticket already is. Besides the mean, the counters
// give the median time of one scan ("mediana_ms") and the mean of its two halves: the code
// resolved into a stored, priced line ("codigo_ms") and the grid painting it ("rejilla_ms").
#include "platform/os/ZonaHoraria.h"
#include "support/EscriturasForzadas.h"
#include "support/MedidaEscaneo.h"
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
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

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

VentasTypes::TArticuloItem* escanea(Ventas::TfrmVentas& frm) {
  frm.txtCodigo->setText(siguienteCodigo());
  bench::ProcesaEventos();
  VentasTypes::TArticuloItem* r = frm.AgregaArticulo();
  bench::ProcesaEventos();   // the grid row is painted
  return r;
}

void BM_Escaneo(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);   // any warning answers itself
  const int renglon = int(state.range(0));
  auto frm = pantalla();
  bench::MedidaEscaneo medida(dm::dmDatos->sqlBase);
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
    bench::ProcesaEventos();
    VentasTypes::TArticuloItem* r = nullptr;
    medida.Mide(state, [&] { r = frm->AgregaArticulo(); });
    if (!r || frm->CurrentTicket->Count() != renglon)
      state.SkipWithError("the code was not added as a new line");
    else
      frm->EliminaArticulo(r, false);   // back to the lines before it, untimed
    bench::ProcesaEventos();
    state.ResumeTiming();
  }
  empiezaTicket(*frm);
  // Pages: the open ticket's line is stored as it is added. Transactions: reads start none;
  // the stored line starts one.
  medida.Publica(state);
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
  os::ZonaHorariaUnaVez();  // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete dm::dmDatos;
  return 0;
}
