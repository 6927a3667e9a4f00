#pragma once
// How a benchmark program runs and what every timed path reports.
#include <benchmark/benchmark.h>
#include <vector>

namespace bench {

// Sets the counter "mediana_ms" to the median of the times taken (ms); nothing when none was.
void PublicaMediana(benchmark::State& state, std::vector<double> ms);

// The main of a benchmark that opens windows: the local time zone read once as the program
// does, the offscreen platform unless one is named, a QApplication, then the benchmarks the
// command line asks for.
int CorreConVentanas(int argc, char** argv);

}  // namespace bench
