#include "cash_reports/cut/items/cteAbonosApartados.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/ZQuery.h"

namespace cteAbonosApartados {

void TAbonosApartados::ExecQuery()
{
  db::TZQuery q(&Conexion());
  q.SQL.Add(QStringLiteral("SELECT aag.Importe as cantidad, tp.modo as ModoPago, aag.tipopago, c.nombre"));
  q.SQL.Add(QStringLiteral("FROM ApartadosAbonoGeneral aag"));
  q.SQL.Add(QStringLiteral("LEFT JOIN clientes c ON (aag.cliente = c.clave)"));
  q.SQL.Add(QStringLiteral("LEFT JOIN TipoPago tp ON (aag.TipoPago = tp.clave)"));
  q.SQL.Add(QStringLiteral("WHERE aag.FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND aag.FechaHora <= :fin"));
  AgregaCaja(q, QStringLiteral("aag.caja"));
  AsignaVentana(q);
  q.Open();
  money::Currency total, tarjeta;
  for (; !q.Eof(); q.Next()) {
    const money::Currency importe = Dinero(q, QStringLiteral("cantidad"));
    // Exactly "TARJETA" is card. Vouchers count among the voucher sales, and balance in
    // favour, electronic money, credit notes and credit bring nothing into the drawer: those
    // are listed only. Any other mode, or none, is cash.
    const QString modo = q.FieldByName(QStringLiteral("ModoPago")).AsString().trimmed();
    static const QStringList kSinEfectivo = {QStringLiteral("VALES"), QStringLiteral("SALDO A FAVOR"),
                                             QStringLiteral("MONEDERO ELECTRONICO"), QStringLiteral("NOTA DE CREDITO"),
                                             QStringLiteral("CREDITO")};
    if (modo == QLatin1String("TARJETA"))
      tarjeta += importe;
    else if (!kSinEfectivo.contains(modo))
      total += importe;
    const QString nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
    const QString tipoPago = q.FieldByName(QStringLiteral("tipopago")).AsString().trimmed();
    EntregaRenglon([&] {
      auto r = std::make_unique<CorteCajaTypes::TSaldoClienteItem>();
      r->setNombreCliente(nombre);
      r->setTipoPago(tipoPago);
      r->setImporte(importe.toDouble());
      return r;
    });
  }
  q.Close();
  Results->Total = total;
  Results->Tarjeta = tarjeta;
}

} // namespace cteAbonosApartados
