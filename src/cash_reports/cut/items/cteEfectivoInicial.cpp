#include "cash_reports/cut/items/cteEfectivoInicial.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

namespace cteEfectivoInicial {

money::Currency EfectivoInicial(db::TZConnection& conexion, const QDateTime& Inicio, const QDateTime& Fin, int Caja)
{
  db::TZQuery q(&conexion);
  // The prompt records one opening cash per shift; a window holding more (two workstations of
  // one box answering at once, rows of before that rule) counts all of them, as cash put in.
  q.SQL.Add(QStringLiteral("SELECT SUM(importe) AS importe"));
  q.SQL.Add(QStringLiteral("FROM entradaefectivo"));
  q.SQL.Add(QStringLiteral("WHERE FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND FechaHora <= :fin"));
  q.SQL.Add(QStringLiteral("AND Tipo= :inicial"));
  if (Caja != 0)
    q.SQL.Add(QStringLiteral("AND caja = :caja"));
  q.ParamByName(QStringLiteral("ini")).setAsDateTime(Inicio);
  q.ParamByName(QStringLiteral("fin")).setAsDateTime(Fin);
  q.ParamByName(QStringLiteral("inicial")).setAsString(QStringLiteral("I"));
  if (Caja != 0)
    q.ParamByName(QStringLiteral("caja")).setAsInteger(CteThreadUnit::CajaSql(Caja));
  q.Open();
  const db::TZField& importe = q.FieldByName(QStringLiteral("importe"));
  const money::Currency total = importe.IsNull() ? money::Currency() : importe.AsCurrency();
  q.Close();
  return total;
}

void TEfectivoInicial::ExecQuery()
{
  Results->Total = EfectivoInicial(Conexion(), FechaInicial, FechaFinal, Caja);
  Results->Tarjeta = {};
}

} // namespace cteEfectivoInicial
