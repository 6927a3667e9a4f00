#include "cash_reports/cut/items/cteVentasVales.h"

#include "platform/db/ZQuery.h"

namespace cteVentasVales {

void TVentasVales::ExecQuery()
{
  // The drawer holds each voucher whole: what it paid and the change given against it.
  // The vouchers of sales an earlier cut counted and the box cancelled in this one went back
  // to their customers.
  const money::Currency total = VentasPorModo(QStringLiteral("VALES"), true) + CambioEnVales() -
                                (VentasPorModo(QStringLiteral("VALES"), true, true) + CambioEnVales(true));
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteVentasVales
