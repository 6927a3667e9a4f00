#pragma once
// Waiting on the main thread for work of other threads to end, without freezing it: the
// events keep running, so threads that free themselves when they end (deleteLater) go.
//
//   if (!os::EsperaHasta([] { return Hilos::Vivos() == 0; }, 10000)) log("still running");
#include <functional>

namespace os {

// Runs the main thread's events, deferred deletions included, until listo() answers true or
// ms milliseconds have passed; whether listo() answered true. Call it on the main thread.
bool EsperaHasta(const std::function<bool()>& listo, int ms);

} // namespace os
