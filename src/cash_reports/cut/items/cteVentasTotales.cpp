#include "cash_reports/cut/items/cteVentasTotales.h"

#include "platform/db/ZQuery.h"

namespace cteVentasTotales {

void TVentasTotales::ExecQuery()
{
  // A layaway's cash is counted once, with the layaway payments (TAbonosApartados): the
  // sale save writes the layaway's payment both as its sale's payment and as a layaway
  // payment.
  // The change given against vouchers left the drawer in cash, and so did the cash the
  // cancellations at the box handed back for sales an earlier cut counted.
  const money::Currency total = VentasPorModo(QStringLiteral("CONTADO"), false) - CambioEnVales() -
                                CteThreadUnit::EfectivoDevuelto(Conexion(), Caja, FechaInicial, FechaFinal);
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteVentasTotales
