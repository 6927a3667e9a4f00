/*
 * Totals the cash withdrawals through SumaRetiros, giving it the columns and the table to read;
 * the card part stays zero.
 */
#include "cash_reports/cut/items/cteRetiroEfectivo.h"

#include "platform/db/ZQuery.h"

namespace cteRetiroEfectivo {

void TRetiroEfectivo::ExecQuery()
{
  const money::Currency total =
      SumaRetiros(QStringLiteral("Select r.Fecha, r.Hora, u.Nombre, r.Importe, r.Caja"), QStringLiteral("FROM Retiros r"));
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteRetiroEfectivo
