#include "cash_reports/cut/items/cteEfectivoInicial.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

namespace cteEfectivoInicial {

void TEfectivoInicial::ExecQuery()
{
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT importe "));
  q.SQL.Add(QStringLiteral("FROM entradaefectivo"));
  q.SQL.Add(QStringLiteral("WHERE FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND FechaHora <= :fin"));
  q.SQL.Add(QStringLiteral("AND Tipo= :inicial"));
  AgregaCaja(q, QStringLiteral("caja"));
  AsignaVentana(q);
  q.ParamByName(QStringLiteral("inicial")).setAsString(QStringLiteral("I"));
  q.Open();
  // The opening cash is entered once per cut window: the first row, not a sum.
  const money::Currency total = Dinero(q, QStringLiteral("importe"));
  q.Close();
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteEfectivoInicial
