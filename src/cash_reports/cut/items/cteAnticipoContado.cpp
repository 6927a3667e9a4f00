/*
 * Sums the customer-balance rows that count as cash advances in the cut's window, in one query
 * without per-row listing.
 */
#include "cash_reports/cut/items/cteAnticipoContado.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

namespace cteAnticipoContado {

void TAnticipoContado::ExecQuery()
{
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT SUM(cantidad) as importe FROM saldosclientes"));
  // Start exclusive, end inclusive: an advance stamped exactly on the boundary of two adjoining
  // windows is counted once, in the earlier one.
  q.SQL.Add(QStringLiteral("WHERE FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND FechaHora <= :fin"));
  q.SQL.Add(QStringLiteral("AND ") + CteThreadUnit::SqlAnticipoEnEfectivo());
  AgregaCaja(q, QStringLiteral("caja"));
  AsignaVentana(q);
  q.Open();
  const money::Currency total = Dinero(q, QStringLiteral("importe"));
  q.Close();
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteAnticipoContado
