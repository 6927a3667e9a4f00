#include "cash_reports/cut/items/cteEfectivoAdicional.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

namespace cteEfectivoAdicional {

void TEfectivoAdicional::ExecQuery()
{
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT COUNT(*) AS cantidad, SUM(importe) AS importe"));
  q.SQL.Add(QStringLiteral("FROM entradaefectivo"));
  q.SQL.Add(QStringLiteral("WHERE FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND FechaHora <= :fin"));
  // Only cash put into the drawer: the commission of a card cash-back (tipo C) is charged to
  // the card and never entered it.
  q.SQL.Add(QStringLiteral("AND tipo = :adicional"));
  AgregaCaja(q, QStringLiteral("caja"));
  AsignaVentana(q);
  q.ParamByName(QStringLiteral("adicional")).setAsString(QStringLiteral("A"));
  q.Open();
  const money::Currency total = Dinero(q, QStringLiteral("importe"));
  q.Close();
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteEfectivoAdicional
