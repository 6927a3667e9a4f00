/*
 * Times scans one by one and publishes their figures at the end. Mide reads the page and
 * transaction counters around the handler while the clock is paused, and adds the differences to
 * running totals. Publica turns those totals into means per scan and takes the median of the whole
 * times.
 */
#include "support/MedidaEscaneo.h"
#include "support/EscriturasForzadas.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>

namespace bench {

void ProcesaEventos() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qint64 SiguienteTransaccion(db::TZConnection& conn) {
  return db::TSql(conn, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")).Escalar().toLongLong();
}

// Building a ConteoPaginas already makes its two reads, so a temporary one is enough to learn the
// probe's cost.
MedidaEscaneo::MedidaEscaneo(db::TZConnection& conn) : conn_(conn), propias_(ConteoPaginas(conn).Propias()) {}

void MedidaEscaneo::Mide(benchmark::State& state, const std::function<void()>& Agrega) {
  const qint64 antes = PaginasEscritas(conn_);
  const qint64 trAntes = SiguienteTransaccion(conn_);
  state.ResumeTiming();
  QElapsedTimer t;
  t.start();
  Agrega();
  const qint64 resuelto = t.nsecsElapsed();
  ProcesaEventos();   // the grid row is painted
  const qint64 pintado = t.nsecsElapsed();
  state.PauseTiming();
  paginas_ += PaginasEscritas(conn_) - antes;
  // Less the two probes' own: the page probe just above and this one.
  transacciones_ += SiguienteTransaccion(conn_) - trAntes - 2;
  state.ResumeTiming();
  // The two halves add up to the whole: a handler done at 12 ms and a grid painted at 20 ms store
  // 20, 12 and 8.
  tiempos_.push_back(double(pintado) / 1e6);
  codigo_ += double(resuelto) / 1e6;
  rejilla_ += double(pintado - resuelto) / 1e6;
  state.PauseTiming();
}

void MedidaEscaneo::Publica(benchmark::State& state) {
  // Without scans no counter is set, and the divisions by n below are not reached with zero.
  if (tiempos_.empty())
    return;
  const double n = double(tiempos_.size());
  std::sort(tiempos_.begin(), tiempos_.end());
  state.counters["mediana_ms"] = tiempos_[tiempos_.size() / 2];
  state.counters["codigo_ms"] = codigo_ / n;
  state.counters["rejilla_ms"] = rejilla_ / n;
  // One page probe per scan is taken off before the mean: 30 pages in 3 scans, with a probe of 2,
  // give (30 - 6) / 3 = 8.
  state.counters["paginas_escaneo"] =
      double(std::max<qint64>(0, paginas_ - qint64(tiempos_.size()) * propias_)) / n;
  state.counters["transacciones_escaneo"] = double(transacciones_) / n;
}

}  // namespace bench
