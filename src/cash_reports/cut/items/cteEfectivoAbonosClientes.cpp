#include "cash_reports/cut/items/cteEfectivoAbonosClientes.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"
#include "sales/screen/dialogs/CancelaVenta.h"

using money::Currency;

namespace cteEfectivoAbonosClientes {

void TEfectivoAbonosClientes::ExecQuery()
{
  // Each payment counts by the mode of its kind, whichever kind of that mode paid it: the
  // card's in the card part, the credit note's in neither, any other (or none) in the cash part
  // (CancelaVenta::SqlAbonoEnEfectivo).
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT xcp.IMPORTE as importe, c.nombre as nombre, tp.clave, tp.nombre as ModoPago,"));
  q.SQL.Add(QStringLiteral("CASE WHEN ") + CancelaVenta::SqlAbonoEnEfectivo(QStringLiteral("tp")) +
            QStringLiteral(" THEN 1 ELSE 0 END AS efectivo,"));
  q.SQL.Add(QStringLiteral("CASE WHEN tp.modo = 'TARJETA' THEN 1 ELSE 0 END AS tarjeta"));
  q.SQL.Add(QStringLiteral("FROM XCOBRARPAGOS xcp"));
  q.SQL.Add(QStringLiteral("left join xCobrar xc on (xcp.xcobrar = xc.clave)"));
  q.SQL.Add(QStringLiteral("left join clientes c on (xc.cliente = c.clave)"));
  q.SQL.Add(QStringLiteral("left join tipopago tp on (xcp.tipopago = tp.clave)"));
  q.SQL.Add(QStringLiteral("WHERE xcp.FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND xcp.FechaHora <= :fin"));
  AgregaCaja(q, QStringLiteral("xcp.caja"));
  AsignaVentana(q);
  q.Open();
  Currency total, tarjeta;
  for (; !q.Eof(); q.Next()) {
    const QString nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
    const QString tipo = q.FieldByName(QStringLiteral("ModoPago")).AsString().trimmed();
    const Currency importe = Dinero(q, QStringLiteral("importe"));
    if (q.FieldByName(QStringLiteral("tarjeta")).AsInteger() == 1)
      tarjeta += importe;
    else if (q.FieldByName(QStringLiteral("efectivo")).AsInteger() == 1)
      total += importe;
    // Credit notes are listed too, though counted in neither total.
    EntregaRenglon([&] {
      auto r = std::make_unique<CorteCajaTypes::TClienteItem>();
      r->setNombre(nombre);
      r->setTipoPago(tipo);
      r->setImporte(importe);
      return r;
    });
  }
  q.Close();
  Results->Total = total;
  Results->Tarjeta = tarjeta;
}

} // namespace cteEfectivoAbonosClientes
