#include "platform/db/Reintentos.h"

#include "platform/db/Transaccion.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

namespace db {

namespace {

constexpr long kDeadlock = 335544336;        // deadlock / update conflicts with concurrent update
constexpr long kLockConflict = 335544345;    // lock conflict on no wait transaction
constexpr long kUpdateConflict = 335544451;  // update conflicts with concurrent update
constexpr long kLockTimeout = 335544510;     // lock time-out on wait transaction
constexpr long kUniqueKeyViolation = 335544665;  // violation of PRIMARY or UNIQUE KEY constraint
constexpr long kNoDup = 335544349;               // attempt to store duplicate value

} // namespace

bool EsConflicto(const EZDatabaseError& e) {
  // An update or delete that waited for a row another transaction deleted and committed: the
  // engine tells it by text alone (under its generic code). Run again, the statement finds the
  // row gone, as the caller's own reading of it would.
  return e.ErrorCode() == kDeadlock || e.ErrorCode() == kLockConflict || e.ErrorCode() == kUpdateConflict ||
         e.ErrorCode() == kLockTimeout || e.Message().contains(QLatin1String("update conflicts with concurrent update")) ||
         e.Message().contains(QLatin1String("cannot update erased record"));
}

bool EsDuplicado(const EZDatabaseError& e) {
  return e.ErrorCode() == kUniqueKeyViolation || e.ErrorCode() == kNoDup || e.SqlCode() == -803;
}

void ConReintentos(TZConnection& conn, const TReintentos& R, const std::function<void()>& Corrida) {
  QElapsedTimer reloj;
  reloj.start();
  for (int intento = 1;; ++intento) {
    {
      TTransaccion tr(conn);
      try {
        Corrida();
        tr.Commit();
        return;
      } catch (const std::exception& e) {
        if (R.AlFallar) R.AlFallar();
        const auto* bd = dynamic_cast<const EZDatabaseError*>(&e);
        const bool conflicto = (bd && EsConflicto(*bd)) || (R.EsReintentable && R.EsReintentable(e));
        if (!conflicto || !tr.Propia()) throw;
        if (intento >= R.Intentos || reloj.elapsed() >= R.MsMaximo) {
          if (R.Agotado) R.Agotado(e.what());
          throw;
        }
        if (R.AlReintentar) R.AlReintentar(e.what());
      } catch (...) {
        if (R.AlFallar) R.AlFallar();
        throw;
      }
    }
    // The run was rolled back as the guard went. The connection that held the rows has just
    // committed; a short pause of random length keeps the ones that waited with this one from
    // meeting again.
    QThread::msleep(QRandomGenerator::global()->bounded(1u, 5u + 5u * unsigned(std::min(intento, 6))));
  }
}

} // namespace db
