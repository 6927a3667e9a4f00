#include "cash_reports/cut/items/cteDolares.h"

#include "platform/db/ZQuery.h"

namespace cteDolares {

void TDolares::ExecQuery()
{
  // The DOLARES kind's rate now: what the dollars stored without their own rate are worth.
  db::TZQuery t(&Conexion());
  t.SQL.Add(QStringLiteral("SELECT FIRST 1 MontoMinimo AS tipocambio FROM TipoPago WHERE modo = :modo ORDER BY clave"));
  t.ParamByName(QStringLiteral("modo")).setAsString(QStringLiteral("DOLARES"));
  t.Open();
  const money::Currency actual = Dinero(t, QStringLiteral("tipocambio"));
  t.Close();

  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT cd.dolares, cd.tipocambio"));
  q.SQL.Add(QStringLiteral("FROM ventas v"));
  q.SQL.Add(QStringLiteral("JOIN ControlDolares cd ON(v.clave = cd.venta)"));
  q.SQL.Add(QStringLiteral("WHERE v.FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND v.FechaHora <= :fin"));
  AgregaCaja(q, QStringLiteral("v.caja"));
  // The dollars of a cancelled sale went back with it.
  q.SQL.Add(QStringLiteral("AND v.estatus = :activa"));
  AsignaVentana(q);
  q.ParamByName(QStringLiteral("activa")).setAsString(QStringLiteral("A"));
  q.Open();
  money::Currency dolares, pesos;
  for (; !q.Eof(); q.Next()) {
    const money::Currency d = Dinero(q, QStringLiteral("dolares"));
    const money::Currency tasa = q.FieldByName(QStringLiteral("tipocambio")).IsNull() ? actual : Dinero(q, QStringLiteral("tipocambio"));
    dolares += d;
    // As the payment converted them.
    pesos += d.multiply(tasa, money::threadRoundingMode());
  }
  q.Close();
  // The dollars the cancellations at the box handed back, of sales an earlier cut counted.
  db::TZQuery d(&Conexion());
  d.SQL.Add(QStringLiteral("SELECT cd.dolares, cd.tipocambio"));
  d.SQL.Add(QStringLiteral("FROM ventas v"));
  d.SQL.Add(QStringLiteral("JOIN ControlDolares cd ON(v.clave = cd.venta)"));
  d.SQL.Add(QStringLiteral("WHERE v.FechaHoraCancela > :ini"));
  d.SQL.Add(QStringLiteral("AND v.FechaHoraCancela <= :fin"));
  d.SQL.Add(QStringLiteral("AND v.FechaHora <= :ini"));
  AgregaCaja(d, QStringLiteral("v.CajaCancela"));
  d.SQL.Add(QStringLiteral("AND v.estatus = :cancelada"));
  AsignaVentana(d);
  d.ParamByName(QStringLiteral("cancelada")).setAsString(QStringLiteral("C"));
  d.Open();
  for (; !d.Eof(); d.Next()) {
    const money::Currency dev = Dinero(d, QStringLiteral("dolares"));
    const money::Currency tasa = d.FieldByName(QStringLiteral("tipocambio")).IsNull() ? actual : Dinero(d, QStringLiteral("tipocambio"));
    dolares -= dev;
    pesos -= dev.multiply(tasa, money::threadRoundingMode());
  }
  d.Close();
  Results->Total = dolares;
  Results->Tarjeta = {};
  Results->Pesos = pesos;
  Results->TipoCambio = actual;
}

} // namespace cteDolares
