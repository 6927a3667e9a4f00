/*
 * Adds up the cash of merchandise purchases and the payments on supplier accounts that fall in the
 * cut's window. Two queries are built one after the other and handed to the same reading lambda,
 * which delivers one list row per record and adds its amount to a shared total. That total becomes
 * the result once both have been read.
 */
#include "cash_reports/cut/items/ctePagoProveedores.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"

namespace ctePagoProveedores {

void TPagoProveedores::ExecQuery()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("procedure TPagoProveedores.ExecQuery;"));
  double total = 0;
  // Opens the query at once, so its text and parameters must be complete before the call. tipo
  // tells the two sources apart in the list: 0 for purchases, 1 for account payments.
  auto lee = [&](db::TZQuery& q, const QString& campoImporte, int tipo) {
    log.Log(synlog::sllInfo, q.SQL.Text());
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const QString nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
      const double importe = Flotante(q, campoImporte);
      total += importe;
      EntregaRenglon([&] {
        auto r = std::make_unique<CorteCajaTypes::TProveedorItem>();
        r->setNombre(nombre);
        r->setTipo(tipo);
        r->setImporte(importe);
        return r;
      });
    }
    q.Close();
  };

  // Merchandise purchases paid in cash, once each, at the cash that left the drawer in the
  // window (stored in it), or came back to it (cancelled in it after an earlier cut counted it).
  db::TZQuery contado(&Conexion());
  contado.SQL.Add(QStringLiteral("SELECT ") +
                  CteThreadUnit::SqlEfectivoDeCompraEnVentana(QStringLiteral("c"), ConCaja()) +
                  QStringLiteral(" AS total,"));
  contado.SQL.Add(QStringLiteral("p.nombre FROM compras c"));
  // The left join keeps a purchase whose supplier has no row, so its cash still counts.
  contado.SQL.Add(QStringLiteral("LEFT JOIN proveedores p on (c.proveedor = p.clave)"));
  contado.SQL.Add(QStringLiteral("WHERE ") + CteThreadUnit::SqlCompraEnVentana(QStringLiteral("c"), ConCaja()));
  contado.SQL.Add(QStringLiteral("AND c.tipo = :mercancia"));
  contado.SQL.Add(QStringLiteral("AND ") + CteThreadUnit::SqlCompraConEfectivo(QStringLiteral("c")));
  AsignaVentana(contado);
  contado.ParamByName(QStringLiteral("mercancia")).setAsString(QStringLiteral("M"));
  lee(contado, QStringLiteral("total"), 0);

  // Payments on supplier accounts.
  db::TZQuery abonos(&Conexion());
  abonos.SQL.Add(QStringLiteral("SELECT xpp.IMPORTE, p.nombre FROM XPAGARPAGOS xpp"));
  abonos.SQL.Add(QStringLiteral("left join xPagar xp on (xpp.xpagar = xp.clave)"));
  abonos.SQL.Add(QStringLiteral("left join proveedores p on (xp.PROVEEDOR = p.clave)"));
  // A payment stamped exactly at :ini is left out and one at :fin is counted, so two windows that
  // share that instant count it once.
  abonos.SQL.Add(QStringLiteral("WHERE xpp.FechaHora > :ini"));
  abonos.SQL.Add(QStringLiteral("AND xpp.FechaHora <= :fin"));
  AgregaCaja(abonos, QStringLiteral("xpp.caja"));
  AsignaVentana(abonos);
  lee(abonos, QStringLiteral("importe"), 1);

  Results->Total = money::Currency::fromDouble(total);
  Results->Tarjeta = {};
}

} // namespace ctePagoProveedores
