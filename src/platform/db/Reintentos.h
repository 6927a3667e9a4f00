#pragma once
// A save sequence that runs again when another connection's transaction held or changed one of
// its rows:
//
//   db::TReintentos r;                       // 100 runs within 30 s by default
//   r.AlFallar = [&] { restore what the run changed in memory; };
//   r.Agotado = [](const std::string& causa) { throw EMiGuardadoOcupado(causa); };
//   db::ConReintentos(conn, r, [&] { ... statements on conn ... });
//
// Each run gets its own transaction guard (TTransaccion) and is committed when it returns. A
// run that fails with a conflict (EsConflicto, or what r.EsReintentable accepts) is rolled
// back and, after a short random pause, runs again over the data as committed meanwhile; any
// other failure is rolled back and reaches the caller. Inside a transaction the caller
// already opened, the run joins it and is never rerun: the conflict reaches the caller, whose
// own retry (if any) reruns the whole sequence.
#include "platform/db/ZConnection.h"
#include "platform/db/ZDbError.h"

#include <QElapsedTimer>
#include <exception>
#include <functional>
#include <string>

namespace db {

// The engine's answers for a row another transaction changed, deleted or holds: update
// conflict, deadlock, lock conflict, lock time-out, and an update or delete of a row deleted
// while the statement waited for it.
bool EsConflicto(const EZDatabaseError& e);
// The engine's answers for a value a unique key or index already holds (a row another
// transaction committed, or committed while this statement waited for it).
bool EsDuplicado(const EZDatabaseError& e);

// One statement that takes a row lock, inside a transaction that goes on:
//
//   const auto m = db::ConEspera([&] { return Existencias::SumaConAntes(conn, almacen, articulo, cantidad); });
//
// A lock waits for the connection holding the row; when that one commits, the engine fails the
// waiting statement with a conflict (EsConflicto), and the statement alone runs again, over
// the row as just committed, while the rest of the transaction stands. After kEsperasBloqueo
// runs the conflict reaches the caller (whose ConReintentos, if any, reruns the whole sequence).
// The engine tells a lock wait that ran out its time (the holder kept the row) with the same
// conflict, so the runs also stop once msMaximo has passed since the first began (by default
// the connection's lock time-out): a row held for good fails the statement after about one
// lock time-out instead of one for every run.
constexpr int kEsperasBloqueo = 50;
constexpr int kMsEsperaBloqueo = 10000;

template <typename F>
auto ConEspera(F&& Bloquea, int msMaximo = kMsEsperaBloqueo)
{
  QElapsedTimer reloj;
  reloj.start();
  for (int vez = 1;; ++vez) {
    try {
      return Bloquea();
    } catch (const EZDatabaseError& e) {
      if (!EsConflicto(e) || vez >= kEsperasBloqueo || reloj.elapsed() >= msMaximo)
        throw;
    }
  }
}

struct TReintentos {
  int Intentos = 100;    // runs at most
  int MsMaximo = 30000;  // no new run after this long
  // Besides EsConflicto: the failures that rerun the sequence (a numbering taken meanwhile).
  std::function<bool(const std::exception&)> EsReintentable;
  // After every failed run, rolled back or about to be (restore the caller's memory state).
  std::function<void()> AlFallar;
  // When the runs are used up, with the last conflict's text: throw the caller's exception.
  // Without it the last conflict itself reaches the caller.
  std::function<void(const std::string& Causa)> Agotado;
  // Told before a rerun, with the conflict's text (for the log).
  std::function<void(const std::string& Causa)> AlReintentar;
};

void ConReintentos(TZConnection& conn, const TReintentos& R, const std::function<void()>& Corrida);

} // namespace db
