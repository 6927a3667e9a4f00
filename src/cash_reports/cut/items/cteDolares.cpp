#include "cash_reports/cut/items/cteDolares.h"

#include "catalogue/PagoTypes.h"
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

  // The dollars of the ticket rows chosen by the date and box columns and the status condition,
  // worth the pesos each payment took them for (at the kind's rate now where a row stored
  // none), added with the sign given.
  money::Currency dolares, pesos;
  const auto suma = [&](const QString& fecha, const QString& caja, const QString& antes,
                        const QString& estatus, int signo) {
    db::TZQuery q(&Conexion());
    q.SQL.Add(QStringLiteral("SELECT cd.dolares, cd.tipocambio"));
    q.SQL.Add(QStringLiteral("FROM ventas v"));
    q.SQL.Add(QStringLiteral("JOIN ControlDolares cd ON(v.clave = cd.venta)"));
    q.SQL.Add(QStringLiteral("WHERE v.%1 > :ini").arg(fecha));
    q.SQL.Add(QStringLiteral("AND v.%1 <= :fin").arg(fecha));
    if (!antes.isEmpty())
      q.SQL.Add(antes);
    AgregaCaja(q, caja);
    q.SQL.Add(estatus);
    AsignaVentana(q);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const money::Currency d = Dinero(q, QStringLiteral("dolares"));
      const money::Currency tasa = q.FieldByName(QStringLiteral("tipocambio")).IsNull() ? actual : Dinero(q, QStringLiteral("tipocambio"));
      dolares += d * signo;
      pesos += PagoTypes::PesosDeDolares(d, tasa) * signo;
    }
    q.Close();
  };
  // The dollars of the active sales of the cut (those of a sale cancelled within it went back
  // with it; a sale cancelled after it was still in the drawer at its end, and so is one that
  // another box cancelled: that box's drawer handed the dollars back).
  suma(QStringLiteral("FechaHora"), QStringLiteral("v.caja"), {},
       ConCaja() ? QStringLiteral("AND (v.estatus = 'A' OR v.estatus = 'C' AND (v.FechaHoraCancela > :fin "
                                  "OR COALESCE(v.CajaCancela, v.caja) <> v.caja))")
                 : QStringLiteral("AND (v.estatus = 'A' OR v.estatus = 'C' AND v.FechaHoraCancela > :fin)"),
       1);
  // The dollars the cancellations at the box handed back, of sales an earlier cut or another
  // box counted.
  suma(QStringLiteral("FechaHoraCancela"), QStringLiteral("v.CajaCancela"),
       ConCaja() ? QStringLiteral("AND (v.FechaHora <= :ini OR v.caja <> :caja)") : QStringLiteral("AND v.FechaHora <= :ini"),
       QStringLiteral("AND v.estatus = 'C'"), -1);
  Results->Total = dolares;
  Results->Tarjeta = {};
  Results->Pesos = pesos;
  Results->TipoCambio = actual;
}

} // namespace cteDolares
