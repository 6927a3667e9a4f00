// The sales report of one month (VentasFecha) on a shop with a year of sales
// (support/TiendaAnual), rendered to PDF: the template's patched copy, its query, the bands
// and the PDF export, as the sales report window produces it before showing the preview.
// Mean and median over several repetitions. Target: under 2 seconds.
//
//   build-release/bench/bench_reporteventas
//   TOLVAR_BENCH_VENTAS=30000 build/bench/bench_reporteventas   (a smaller shop)
//   TOLVAR_BENCH_PLANTILLA=/tmp/VentasFecha.fr3 build-release/bench/bench_reporteventas   (and another template)
#include "support/Corrida.h"
#include "support/TiendaAnual.h"
#include "cash_reports/reports/ReportesComun.h"
#include "core/rezFunc.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using bench::Tienda;

void VentasFechaMes(benchmark::State& state, const QString& plantilla) {
  bench::TiendaAnual& t = Tienda();
  QTemporaryDir salida;
  const QString pdf = salida.filePath(QStringLiteral("VentasFecha.pdf"));
  const QDate fin = t.primerDia.addDays(int(state.range(0)));
  const QDate inicio = fin.addMonths(-1).addDays(1);
  int paginas = 0;
  qint64 bytes = 0;
  for (auto _ : state) {
    const QString copia = ReportesComun::ConfiguraPlantilla(plantilla, QStringLiteral("localhost:base/ventas.fdb"));
    report::TfrxReport rpt;
    rpt.EngineOptions.SilentMode = true;
    rpt.Connection = &t.conn;
    const bool cargado = rpt.LoadFromFile(copia);
    QFile::remove(copia);
    if (!cargado) {
      state.SkipWithError("the template did not load");
      break;
    }
    rpt.Variables[QStringLiteral("FechaInicial")] = QDateTime(inicio, QTime(9, 30));
    rpt.Variables[QStringLiteral("FechaFinal")] = QDateTime(fin, QTime(9, 30));
    if (!rpt.PrepareReport()) {
      state.SkipWithError(qPrintable(rpt.ErrorText()));
      break;
    }
    report::TfrxPDFExport filtro;
    filtro.FileName = pdf;
    if (!rpt.Export(filtro)) {
      state.SkipWithError(qPrintable(rpt.ErrorText()));
      break;
    }
    paginas = rpt.PreviewPages().Count();
    bytes = QFileInfo(pdf).size();
  }
  state.counters["paginas"] = paginas;
  state.counters["bytes"] = double(bytes);
}
void BM_VentasFechaMes(benchmark::State& state) {
  VentasFechaMes(state, QStringLiteral(TOLVAR_SOURCE_DIR "/Reportes/VentasFecha.fr3"));
}
BENCHMARK(BM_VentasFechaMes)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
  // TOLVAR_BENCH_PLANTILLA: another copy of the template (an earlier one, say), timed on the
  // same shop right after the current one.
  const QString otra = qEnvironmentVariable("TOLVAR_BENCH_PLANTILLA");
  if (!otra.isEmpty())
    benchmark::RegisterBenchmark("BM_VentasFechaMesOtraPlantilla",
                                 [otra](benchmark::State& state) { VentasFechaMes(state, otra); })
        ->Arg(200)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(10);
  return bench::CorreConVentanas(argc, argv);
}
