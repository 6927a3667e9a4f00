/*
 * Turns SIGTERM and SIGINT into calls on the receiver's own thread. One detached thread collects
 * the blocked signals with sigwait and passes each to EntregaSenal, which queues a call to the
 * receiver registered last. gMutex keeps that receiver from unregistering between the lookup and
 * the queuing.
 */
#include "platform/os/Senales.h"

#include <QMetaObject>

#include <mutex>
#include <signal.h>
#include <thread>

namespace os {

namespace {

sigset_t SenalesTerminacion()
{
  sigset_t senales;
  sigemptyset(&senales);
  sigaddset(&senales, SIGTERM);
  sigaddset(&senales, SIGINT);
  return senales;
}

std::mutex gMutex;
TReceptorTerminacion* gReceptor = nullptr;
std::once_flag gHilo;

} // namespace

void EntregaSenal(int senal)
{
  std::lock_guard lock(gMutex);
  if (!gReceptor)
    return;   // no receiver now: the program is starting or already ending
  TReceptorTerminacion* receptor = gReceptor;
  // If the receiver is destroyed before its event loop gets here, Qt drops the queued call, so the
  // captured pointer is not used afterwards.
  QMetaObject::invokeMethod(
      receptor,
      [receptor, senal] {
        if (receptor->FAlTerminar)
          receptor->FAlTerminar(senal);
      },
      Qt::QueuedConnection);
}

void BloqueaSenalesTerminacion()
{
  const sigset_t senales = SenalesTerminacion();
  pthread_sigmask(SIG_BLOCK, &senales, nullptr);
}

void DesbloqueaSenalesHijo()
{
  const sigset_t senales = SenalesTerminacion();
  pthread_sigmask(SIG_UNBLOCK, &senales, nullptr);
}

TReceptorTerminacion::TReceptorTerminacion(std::function<void(int)> alTerminar, QObject* parent)
    : QObject(parent), FAlTerminar(std::move(alTerminar))
{
  {
    std::lock_guard lock(gMutex);
    gReceptor = this;
  }
  // Later receivers share this thread, since it looks up gReceptor anew for each signal.
  std::call_once(gHilo, [] {
    std::thread([] {
      const sigset_t senales = SenalesTerminacion();
      // This thread only waits: the signals must stay blocked here as everywhere.
      pthread_sigmask(SIG_BLOCK, &senales, nullptr);
      for (;;) {
        int senal = 0;
        if (sigwait(&senales, &senal) == 0)
          EntregaSenal(senal);
      }
    }).detach();
  });
}

TReceptorTerminacion::~TReceptorTerminacion()
{
  std::lock_guard lock(gMutex);
  // A newer receiver may have taken the place already and must keep it.
  if (gReceptor == this)
    gReceptor = nullptr;
}

} // namespace os
