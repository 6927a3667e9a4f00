/*
 * Reports what VentasPorModo gives for TARJETA as the item's Total, not in its Tarjeta part.
 */
#include "cash_reports/cut/items/cteVentasTarjetaCredito.h"

#include "platform/db/ZQuery.h"

namespace cteVentasTarjetaCredito {

void TVentasTarjetaCredito::ExecQuery()
{
  const money::Currency total = VentasPorModo(QStringLiteral("TARJETA"), true);
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteVentasTarjetaCredito
