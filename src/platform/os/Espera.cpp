/*
 * Polls a condition while pumping events, testing it at least once even when ms is zero.
 */
#include "platform/os/Espera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

namespace os {

bool EsperaHasta(const std::function<bool()>& listo, int ms) {
  QElapsedTimer reloj;
  reloj.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents alone can leave deferred deletions queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (listo()) return true;
    if (reloj.elapsed() >= ms) return false;
    QThread::msleep(5);
  }
}

} // namespace os
