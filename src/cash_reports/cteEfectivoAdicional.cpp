/*
 * Totals the entradaefectivo rows of types A and C within one cash-cut window and reports the sum
 * in Results->Total, with the card figure at zero.
 */
#include "cash_reports/cteEfectivoAdicional.h"

#include "cash_reports/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

namespace cteEfectivoAdicional {

void TEfectivoAdicional::ExecQuery()
{
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT COUNT(*) AS cantidad, SUM(importe) AS importe"));
  q.SQL.Add(QStringLiteral("FROM entradaefectivo"));
  q.SQL.Add(QStringLiteral("WHERE FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND FechaHora <= :fin"));
  // The parentheses keep the OR inside the other conditions; without them, type C rows of any date
  // would be added.
  q.SQL.Add(QStringLiteral("AND (tipo = :adicional OR tipo = :c)"));
  AgregaCaja(q, QStringLiteral("caja"));
  AsignaVentana(q);
  q.ParamByName(QStringLiteral("adicional")).setAsString(QStringLiteral("A"));
  q.ParamByName(QStringLiteral("c")).setAsString(QStringLiteral("C"));
  q.Open();
  const money::Currency total = Dinero(q, QStringLiteral("importe"));
  q.Close();
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteEfectivoAdicional
