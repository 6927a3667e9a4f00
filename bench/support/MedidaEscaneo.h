#pragma once
// The timing of one scan at a screen that takes codes (the till, the purchase screen): from
// the code in the box to the line on the grid, in its two halves (the code resolved into a
// stored line, then the grid painting it), with the pages and the transactions it writes.
#include <QtGlobal>

#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

namespace db {
class TZConnection;
}

namespace bench {

// What the program's event loop does once a handler returns: posted events, painting, and the
// objects left for deletion. A benchmark runs outside any event loop, where processEvents
// alone would keep re-posting the deletions and let them pile up scan after scan.
void ProcesaEventos();

// The database's next transaction number: each transaction started moves it on by one.
qint64 SiguienteTransaccion(db::TZConnection& conn);

// The scans of one benchmark run. Publica sets the counters "mediana_ms" (the median scan),
// "codigo_ms" and "rejilla_ms" (the means of its two halves), "paginas_escaneo" (pages written
// per scan, net of the page probe's own transaction) and "transacciones_escaneo"
// (transactions a scan starts, net of the probes').
class MedidaEscaneo {
public:
  explicit MedidaEscaneo(db::TZConnection& conn);

  // One scan: called with the timing paused and the code in the box. Agrega is the handler of
  // Enter; the events it leaves are the grid's half. Returns with the timing paused.
  void Mide(benchmark::State& state, const std::function<void()>& Agrega);
  void Publica(benchmark::State& state);

private:
  db::TZConnection& conn_;
  std::vector<double> tiempos_;
  double codigo_ = 0, rejilla_ = 0;
  qint64 propias_ = 0;   // pages one page probe writes
  qint64 paginas_ = 0;
  qint64 transacciones_ = 0;
};

}  // namespace bench
