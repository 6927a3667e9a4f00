/*
 * Totals the cash handed out against card charges from RetirosTarjeta through SumaRetiros, passing
 * it a callback that writes the SQL text it receives to the log; the card part stays zero.
 */
#include "cash_reports/cut/items/cteRetiroEfectivoTarjeta.h"

#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"

namespace cteRetiroEfectivoTarjeta {

void TRetiroEfectivoTarjeta::ExecQuery()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("procedure TRetiroEfectivoTarjeta.ExecQuery;"));
  const money::Currency total =
      SumaRetiros(QStringLiteral("Select r.FechaHora, u.Nombre, r.Importe, r.Caja"), QStringLiteral("FROM RetirosTarjeta r"),
                  [&log](const QString& sql) { log.Log(synlog::sllInfo, sql); });
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteRetiroEfectivoTarjeta
