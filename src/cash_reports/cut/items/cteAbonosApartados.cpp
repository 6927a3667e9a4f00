#include "cash_reports/cut/items/cteAbonosApartados.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"

namespace cteAbonosApartados {

void TAbonosApartados::ExecQuery()
{
  money::Currency total, tarjeta;
  const auto entrega = [this](const QString& nombre, const QString& tipoPago, money::Currency importe) {
    EntregaRenglon([&] {
      auto r = std::make_unique<CorteCajaTypes::TSaldoClienteItem>();
      r->setNombreCliente(nombre);
      r->setTipoPago(tipoPago);
      r->setImporte(importe.toDouble());
      return r;
    });
  };
  // Payments of a layaway that was cancelled went back to the customer as its sale's did
  // (VentasDeModo): a window counts them while the layaway is active, or cancelled after the
  // window, or (for one box) cancelled at another box, whose drawer handed them back; the
  // window of the cancellation at a box hands back, as negative rows, the payments an earlier
  // window or another box took. A payment of no layaway sale always counts. What the returns of
  // a cancelled layaway already paid out of a drawer was not handed back a second time: the
  // window of the cancellation counts it back, one row per layaway.
  for (const bool devueltos : {false, true}) {
    db::TZQuery q(&Conexion());
    q.SQL.Add(QStringLiteral("SELECT aag.Importe as cantidad, tp.modo as ModoPago, aag.tipopago, c.nombre"));
    q.SQL.Add(QStringLiteral("FROM ApartadosAbonoGeneral aag"));
    q.SQL.Add(QStringLiteral("LEFT JOIN clientes c ON (aag.cliente = c.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN TipoPago tp ON (aag.TipoPago = tp.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN apartados a ON (a.clave = aag.Apartado)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN ventas v ON (v.clave = a.venta)"));
    if (devueltos) {
      q.SQL.Add(QStringLiteral("WHERE v.Estatus = 'C' AND v.FechaHoraCancela > :ini"));
      q.SQL.Add(QStringLiteral("AND v.FechaHoraCancela <= :fin"));
      q.SQL.Add(ConCaja() ? QStringLiteral("AND v.CajaCancela = :caja AND (aag.FechaHora <= :ini OR aag.caja <> :caja)")
                          : QStringLiteral("AND aag.FechaHora <= :ini"));
    } else {
      q.SQL.Add(QStringLiteral("WHERE aag.FechaHora > :ini"));
      q.SQL.Add(QStringLiteral("AND aag.FechaHora <= :fin"));
      AgregaCaja(q, QStringLiteral("aag.caja"));
      q.SQL.Add(QStringLiteral("AND (v.clave IS NULL OR v.Estatus IS DISTINCT FROM 'C' OR v.FechaHoraCancela > :fin") +
                (ConCaja() ? QStringLiteral(" OR COALESCE(v.CajaCancela, aag.caja) <> aag.caja)") : QStringLiteral(")")));
    }
    AsignaVentana(q);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      money::Currency importe = Dinero(q, QStringLiteral("cantidad"));
      if (devueltos)
        importe = money::Currency() - importe;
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
      entrega(q.FieldByName(QStringLiteral("nombre")).AsString().trimmed(),
              q.FieldByName(QStringLiteral("tipopago")).AsString().trimmed(), importe);
    }
    q.Close();
  }
  for (const auto& [venta, pagado] :
       CteThreadUnit::PagadoEnDevoluciones(Conexion(), Caja, FechaInicial, FechaFinal, false, QStringLiteral("('R')"))) {
    total += pagado;
    // Listed under the layaway's customer and its first payment's kind.
    db::TSql s(Conexion(), QStringLiteral("SELECT FIRST 1 c.nombre, aag.tipopago FROM apartados a "
                                          "LEFT JOIN clientes c ON (c.clave = a.cliente) "
                                          "LEFT JOIN ApartadosAbonoGeneral aag ON (aag.Apartado = a.clave) "
                                          "WHERE a.venta = :venta ORDER BY aag.clave"));
    db::TZQuery& q = s.p(QStringLiteral("venta"), venta).Abre();
    entrega(q.Eof() ? QString() : q.Fields(0).AsString().trimmed(), q.Eof() ? QString() : q.Fields(1).AsString().trimmed(),
            pagado);
  }
  Results->Total = total;
  Results->Tarjeta = tarjeta;
}

} // namespace cteAbonosApartados
