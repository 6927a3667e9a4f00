#include "core/SelloCaja.h"

#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/ZDbError.h"
#include "platform/log/SynLog.h"

#include <stdexcept>

namespace SelloCaja {

namespace {

QDateTime Trunca(const QDateTime& t)
{
  return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

QString Texto(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")); }

// Locks the box's cajas row (every box's for 0); how many rows it locked.
int BloqueaFilasCaja(db::TZConnection& conn, int caja) {
  return db::ConEspera([&] {
    db::TSql s(conn, caja != 0 ? QStringLiteral("SELECT numero FROM cajas WHERE numero = :caja WITH LOCK")
                               : QStringLiteral("SELECT numero FROM cajas WITH LOCK"));
    if (caja != 0) s.p(QStringLiteral("caja"), caja);
    int filas = 0;
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) ++filas;
    return filas;
  });
}

// Gives back the cajas row of a box the data reset removed, as the settings window creates a
// box (its number alone), in a transaction of its own committed at once: a lock of every box
// (a cut of box 0) then finds the row and waits for the document that holds it, where a row
// still uncommitted in the document's transaction would be passed over. A workstation
// creating the same box at the same moment is waited for; once it commits, its row is the one
// both lock. The number is an int, written into the block as digits.
void CreaFilaCaja(db::TZConnection& conn, int caja) {
  try {
    db::ConEspera([&] {
      db::TSql(conn, QStringLiteral("EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO "
                                    "IF (NOT EXISTS (SELECT 1 FROM cajas WHERE numero = %1)) THEN "
                                    "INSERT INTO cajas (numero) VALUES (%1); END")
                         .arg(caja))
          .Ejecuta();
      return 0;
    });
  } catch (const db::EZDatabaseError& e) {
    // The other workstation's row committed while this insert waited for it.
    if (!db::EsDuplicado(e)) throw;
  }
}

} // namespace

bool BloqueaCaja(db::TZConnection& conn, int caja) {
  try {
    if (BloqueaFilasCaja(conn, caja) == 0 && caja > 0) {
      synlog::Log(synlog::sllWarning, QStringLiteral("La caja %1 no tenía registro; se crea de nuevo").arg(caja));
      CreaFilaCaja(conn, caja);
      if (BloqueaFilasCaja(conn, caja) == 0)
        throw std::runtime_error(QStringLiteral("No se pudo crear el registro de la caja %1.").arg(caja).toStdString());
    }
    return true;
  } catch (const db::EZDatabaseError& e) {
    if (!db::EsConflicto(e)) throw;
    synlog::Log(synlog::sllError, QStringLiteral("La caja %1 no se liberó: %2").arg(caja).arg(e.Message()));
    return false;
  }
}

std::optional<QDateTime> FinUltimoCorte(db::TZConnection& conn, int caja)
{
  db::TSql s(conn, caja != 0 ? QStringLiteral("SELECT MAX(FechaHoraFinal) FROM cortes WHERE caja = :caja OR caja = 0")
                             : QStringLiteral("SELECT MAX(FechaHoraFinal) FROM cortes"));
  if (caja != 0)
    s.p(QStringLiteral("caja"), caja);
  const QVariant v = s.Escalar();
  if (!v.isValid() || v.isNull())
    return std::nullopt;
  return v.toDateTime();
}

QDateTime MomentoCaja(db::TZConnection& conn, const QDateTime& Ahora, bool AlSegundo)
{
  QDateTime t = AlSegundo ? Trunca(Ahora) : Ahora;
  const std::optional<QDateTime> ultimo = FinUltimoCorte(conn);
  if (!ultimo)
    return t;
  const QDateTime fin = *ultimo;
  const QDateTime minimo = AlSegundo ? Trunca(fin).addSecs(1) : fin.addMSecs(1);
  if (t < minimo) {
    synlog::Log(synlog::sllWarning, QStringLiteral("El reloj (%1) no pasa del último corte (%2): se sella a %3")
                                        .arg(Texto(t), Texto(fin), Texto(minimo)));
    t = minimo;
  }
  return t;
}

} // namespace SelloCaja
