#include "cash_reports/cteVentasVales.h"

#include "platform/db/ZQuery.h"

namespace cteVentasVales {

void TVentasVales::ExecQuery()
{
  // The drawer holds each voucher whole: what it paid and the change given against it.
  const money::Currency total = VentasPorModo(QStringLiteral("VALES"), true) + CambioEnVales();
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteVentasVales
