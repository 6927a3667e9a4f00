/*
 * Takes the total of CONTADO sales from VentasPorModo and reports it with a zero card figure.
 */
#include "cash_reports/cteVentasTotales.h"

#include "platform/db/ZQuery.h"

namespace cteVentasTotales {

void TVentasTotales::ExecQuery()
{
  const money::Currency total = VentasPorModo(QStringLiteral("CONTADO"), true);
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteVentasTotales
