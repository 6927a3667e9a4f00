/*
 * Adds up the dollars recorded in ControlDolares against the active sales of one cash-cut window
 * and leaves the sum in Results->Total, with the card figure at zero.
 */
#include "cash_reports/cteDolares.h"

#include "platform/db/ZQuery.h"

namespace cteDolares {

void TDolares::ExecQuery()
{
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT SUM(dolares) as importe"));
  q.SQL.Add(QStringLiteral("FROM ventas v"));
  q.SQL.Add(QStringLiteral("LEFT JOIN ControlDolares cd ON(v.clave = cd.venta)"));
  // The start is exclusive and the end inclusive, so a sale stamped at the boundary falls in one
  // of two adjoining windows.
  q.SQL.Add(QStringLiteral("WHERE v.FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND v.FechaHora <= :fin"));
  AgregaCaja(q, QStringLiteral("v.caja"));
  // The dollars of a cancelled sale went back with it.
  q.SQL.Add(QStringLiteral("AND v.estatus = :activa"));
  AsignaVentana(q);
  q.ParamByName(QStringLiteral("activa")).setAsString(QStringLiteral("A"));
  q.Open();
  const money::Currency total = Dinero(q, QStringLiteral("importe"));
  q.Close();
  Results->Total = total;
  Results->Tarjeta = {};
}

} // namespace cteDolares
