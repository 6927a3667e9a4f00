// A top-up as the cashier waits on it: "Aplicar-F1" in the payment dialog until the success
// text shows, with the loopback HTTPS fake of the service answering at once. The time takes
// in the request and status exchanges (a new TLS connection each), the top-up row committed
// twice (pending, then final) with forced writes, and the ticket printed from its template
// to a recording printer. Reports the median ("mediana_ms"); a till wants it under 300 ms.
#include "cash_reports/Functions.h"
#include "fakes/RecordingPrinterSink.h"
#include "online/topups/TaecelApi.Pago.h"
#include "support/Corrida.h"
#include "support/ServiciosFalsos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

const QString kExito = QStringLiteral("La recarga se ha realizado con éxito.");

void BM_RecargaF1(benchmark::State& state) {
  bench::TiendaTaecel tienda(true);
  if (!tienda.abierta) {
    state.SkipWithError("no database");
    return;
  }
  Functions::Inicializa();   // the functions the ticket's template calls
  rezConsts::sPrinterTicketName = QStringLiteral("TICKETERA");   // a queue: its jobs reach the sink
  fakes::PrinterSinkScope impresora;
  fakes::TaecelFake& servicio = tienda.servicio;
  servicio.guion(fakes::TaecelFake::kRequest, {{200, fakes::TaecelFake::exitoRequest(QStringLiteral("B{n}"))}});
  servicio.guion(fakes::TaecelFake::kStatus,
                 {{200, fakes::TaecelFake::status(true, QStringLiteral("{transID}"), QStringLiteral("Exitosa"))}});
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    TaecelApi::Pago::TfrmTaecelPago p;
    p.rTotal = money::Currency(50);
    p.Producto = QStringLiteral("TEL050");
    p.BolsaId = 1;
    p.Referencia = QStringLiteral("5512345678");
    p.show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    QElapsedTimer reloj;
    reloj.start();
    p.btnAplicarClick();
    while (p.Corriendo()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ms.push_back(reloj.nsecsElapsed() / 1e6);
    state.PauseTiming();
    if (p.lblMensaje->text() != kExito) {
      state.SkipWithError(qPrintable(QStringLiteral("no success: ") + p.lblMensaje->text()));
      break;
    }
    p.btnAceptarClick();   // the payment: the dialog may close
    state.ResumeTiming();
  }
  bench::PublicaMediana(state, ms);
  if (size_t(impresora.sink().jobs().size()) != ms.size()) state.SkipWithError("a ticket did not print");
  Functions::Finaliza();
}
BENCHMARK(BM_RecargaF1)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
