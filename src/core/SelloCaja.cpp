#include "core/SelloCaja.h"

#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"

namespace SelloCaja {

namespace {

QDateTime Trunca(const QDateTime& t)
{
  return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

QString Texto(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")); }

} // namespace

QDateTime MomentoCaja(db::TZConnection& conn, const QDateTime& Ahora, bool AlSegundo)
{
  QDateTime t = AlSegundo ? Trunca(Ahora) : Ahora;
  const QVariant ultimo = db::TSql(conn, QStringLiteral("SELECT MAX(FechaHoraFinal) FROM cortes")).Escalar();
  if (!ultimo.isValid())
    return t;
  const QDateTime fin = ultimo.toDateTime();
  const QDateTime minimo = AlSegundo ? Trunca(fin).addSecs(1) : fin.addMSecs(1);
  if (t < minimo) {
    synlog::Log(synlog::sllWarning, QStringLiteral("El reloj (%1) no pasa del último corte (%2): se sella a %3")
                                        .arg(Texto(t), Texto(fin), Texto(minimo)));
    t = minimo;
  }
  return t;
}

} // namespace SelloCaja
