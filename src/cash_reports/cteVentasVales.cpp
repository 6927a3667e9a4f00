#include "cash_reports/cteVentasVales.h"

#include "platform/db/ZQuery.h"

namespace cteVentasVales {

void TVentasVales::ExecQuery()
{
  const money::Currency total = VentasPorModo(QStringLiteral("VALES"), true);
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteVentasVales
