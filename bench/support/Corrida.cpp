/*
 * Runs the benchmarks of programs that open windows and reports the median of their times. The
 * time zone and the platform are settled before QApplication exists.
 */
#include "Corrida.h"

#include "platform/os/ZonaHoraria.h"

#include <QApplication>
#include <algorithm>

namespace bench {

void PublicaMediana(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  // With an even number of times this is the upper of the two middle ones: the third of four.
  state.counters["mediana_ms"] = ms[ms.size() / 2];
}

int CorreConVentanas(int argc, char** argv) {
  os::ZonaHorariaUnaVez();  // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
