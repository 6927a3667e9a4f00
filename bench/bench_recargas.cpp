// A top-up as the cashier waits on it: "Aplicar-F1" in the payment dialog until the success
// text shows, with the loopback HTTPS fake of the service answering at once. The time takes
// in the request and status exchanges (a new TLS connection each), the top-up row committed
// twice (pending, then final) with forced writes, and the ticket printed from its template
// to a recording printer. Reports the median ("mediana_ms"); a till wants it under 300 ms.
#include "ProgramFolder.h"
#include "cash_reports/Functions.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/RecordingPrinterSink.h"
#include "fakes/TaecelFake.h"
#include "online/TaecelApi.Pago.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

const QString kExito = QStringLiteral("La recarga se ha realizado con éxito.");

void BM_RecargaF1(benchmark::State& state) {
  QTemporaryDir carpeta;
  setup::FolderOptions opciones = setup::DemoFolderOptions();
  opciones.forcedWrites = true;
  setup::CreateProgramFolder(carpeta.path(), opciones);
  os::setProgramFolder(carpeta.path());
  rezConsts::Inicializacion();
  Functions::Inicializa();   // the functions the ticket's template calls
  ui::DialogTester::setEnabled(true);   // a warning answers itself
  if (!dm::ConectaBaseDatos()) {
    state.SkipWithError("no database");
    return;
  }
  db::TSql(dm::dmDatos->sqlBase, QStringLiteral("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')"))
      .Ejecuta();
  rezConsts::sPrinterTicketName = QStringLiteral("TICKETERA");   // a queue: its jobs reach the sink
  fakes::PrinterSinkScope impresora;
  fakes::TaecelFake servicio;
  servicio.apunta(rezConsts::ArchivoConfiguracion());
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
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    state.counters["mediana_ms"] = ms[ms.size() / 2];
  }
  if (size_t(impresora.sink().jobs().size()) != ms.size()) state.SkipWithError("a ticket did not print");
  delete dm::dmDatos;
  dm::dmDatos = nullptr;
  Functions::Finaliza();
  rezConsts::Finalizacion();
}
BENCHMARK(BM_RecargaF1)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
