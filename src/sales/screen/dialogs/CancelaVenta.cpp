#include "sales/screen/dialogs/CancelaVenta.h"

#include "catalogue/Existencias.h"
#include "core/users/Autoriza.h"
#include "core/SelloCaja.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/dialogs/VentaRecupera.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasLogHistory.h"

#include <QAction>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <map>

namespace CancelaVenta {

using db::TSql;
using money::Currency;

namespace {

QString HoraTexto() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }
QString FechaTexto() { return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")); }

// Base units in one unit of the article today, for a stored line without its own factor.
Currency FactorActual(db::TZConnection& conn, int articulo, const QVariant& unidad)
{
  if (!unidad.isValid())
    return Currency(1);
  const QVariant v = TSql(conn, QStringLiteral("SELECT e.cantidad_base FROM equivalencias e "
                                               "WHERE e.articulo = :articulo AND e.unidad_equi = :unidad"))
                         .p(QStringLiteral("articulo"), articulo)
                         .p(QStringLiteral("unidad"), unidad)
                         .Escalar();
  const Currency f = v.isValid() ? v.value<Currency>() : Currency(1);
  return f.isZero() ? Currency(1) : f;
}

std::vector<TRenglonVendido> LeeRenglones(db::TZConnection& conn, int venta)
{
  std::vector<TRenglonVendido> r;
  // Each line as it was sold: a kit made a plain article since still moved only its components.
  TSql sel(conn, QStringLiteral("SELECT v.orden, v.juego, v.articulo, v.cantidad, v.devolucion, v.cantidadequi, "
                                "v.unidad, %1\n"
                                "FROM ventasdet v\n"
                                "LEFT JOIN articulos a ON (a.clave = v.articulo)\n"
                                "WHERE v.venta = :venta\n"
                                "ORDER BY v.orden, v.juego")
                     .arg(VentaDetalle::SqlTipoVendido(QStringLiteral("v"), QStringLiteral("a"))));
  sel.p(QStringLiteral("venta"), venta);
  struct TUnidad {
    size_t i;
    QVariant unidad;
  };
  std::vector<TUnidad> sinFactor;
  for (db::TZQuery& q = sel.Abre(); !q.Eof(); q.Next()) {
    if (q.Fields(2).IsNull())
      continue;
    TRenglonVendido l;
    l.Orden = q.Fields(0).AsInteger();
    l.Juego = q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInteger();
    l.Articulo = q.Fields(2).AsInteger();
    l.Cantidad = q.Fields(3).AsCurrency();
    l.Devolucion = q.Fields(4).IsNull() ? Currency() : q.Fields(4).AsCurrency();
    l.Factor = q.Fields(5).IsNull() ? Currency() : q.Fields(5).AsCurrency();
    l.Tipo = q.Fields(7).IsNull() ? 3 : q.Fields(7).AsInteger();
    if (l.Juego == 0 && l.Factor.isZero())
      sinFactor.push_back({r.size(), q.Fields(6).IsNull() ? QVariant() : QVariant(q.Fields(6).AsInteger())});
    r.push_back(l);
  }
  for (const TUnidad& u : sinFactor)
    r[u.i].Factor = FactorActual(conn, r[u.i].Articulo, u.unidad);
  return r;
}

// What the sale's active returns handed back in cash (their totals, less what of them lowered
// the customer's debt on the sale): the customer no longer holds that part of the sale, and its
// money does not come back a second time.
Currency Devuelto(db::TZConnection& conn, int venta)
{
  return VentaGuardado::EfectivoDeSusDevoluciones(conn, venta);
}

// What the sale took in cash and vouchers (each voucher for what it paid, its change netted),
// and the cash received on the account of its credit (AbonosEnEfectivo): what the returns paid
// out of it does not go back again. A voucher goes back whole against its change, so what the
// returns paid out of a voucher comes back into the drawer in cash.
Currency EfectivoYVales(db::TZConnection& conn, int venta)
{
  const QVariant v = TSql(conn, QStringLiteral("SELECT SUM(vp.importe) FROM ventaspago vp "
                                               "JOIN tipopago tp ON tp.clave = vp.tipopago "
                                               "WHERE vp.venta = :venta AND tp.modo IN ('CONTADO', 'VALES')"))
                         .p(QStringLiteral("venta"), venta)
                         .Escalar();
  return (v.isValid() ? v.value<Currency>() : Currency()) + AbonosEnEfectivo(conn, venta);
}

// The customer's own money the sale used, less what its returns handed back: the returns count
// first against the balance in favour, then the card's money, then the credit notes (a note
// goes back whole or not at all: one the returns paid part of stays used, and the rest of it
// comes back in cash), then the sale's cash and vouchers, which the cancellation hands back out
// of the drawer (the vouchers whole, against their change) and the cash cut counts.
struct TDineroCliente {
  Currency saldo;   // balance in favour
  struct TPagoTarjeta {
    QString credencial;
    Currency importe;
  };
  std::vector<TPagoTarjeta> tarjeta;
  std::vector<int> notas;   // credit notes active again
  // The sale's cash and vouchers the returns already paid back out, less what of the notes
  // kept the cancellation hands back in cash.
  Currency efectivoPagado;
};

TDineroCliente DineroCliente(db::TZConnection& conn, int venta)
{
  Currency porCubrir = Devuelto(conn, venta);
  // What of an amount still comes back once the returns have taken their part of it.
  auto resta = [&porCubrir](Currency importe) {
    const Currency cubierto = std::min(importe, porCubrir);
    porCubrir -= cubierto;
    return importe - cubierto;
  };
  TDineroCliente r;
  TSql saldo(conn, QStringLiteral("SELECT SUM(vp.importe) FROM ventaspago vp JOIN tipopago tp ON tp.clave = vp.tipopago "
                                  "WHERE vp.venta = :venta AND tp.modo = 'SALDO A FAVOR'"));
  const QVariant usado = saldo.p(QStringLiteral("venta"), venta).Escalar();
  if (usado.isValid() && usado.value<Currency>() > Currency())
    r.saldo = resta(usado.value<Currency>());
  // The electronic money or points of the card that paid.
  TSql monedero(conn, VentaGuardado::SqlTarjetaDeLaVenta(QStringLiteral("PAGOSMONEDERO")));
  monedero.p(QStringLiteral("venta"), venta);
  for (db::TZQuery& q = monedero.Abre(); !q.Eof(); q.Next()) {
    const Currency importe = resta(q.Fields(1).AsCurrency());
    if (importe > Currency())
      r.tarjeta.push_back({q.Fields(0).AsString().trimmed(), importe});
  }
  TSql notas(conn, QStringLiteral("SELECT vp.notacredito, vp.importe FROM ventaspago vp WHERE vp.venta = :venta "
                                  "AND vp.notacredito IS NOT NULL ORDER BY vp.orden"));
  notas.p(QStringLiteral("venta"), venta);
  // A note the returns paid part of stays used: what the customer still paid with it comes
  // back in cash.
  Currency restoNotas;
  for (db::TZQuery& q = notas.Abre(); !q.Eof(); q.Next()) {
    const Currency importe = q.Fields(1).AsCurrency();
    const Currency resto = resta(importe);
    if (resto == importe)
      r.notas.push_back(q.Fields(0).AsInteger());
    else
      restoNotas += resto;
  }
  const Currency efectivo = EfectivoYVales(conn, venta);
  if (efectivo > Currency())
    r.efectivoPagado = efectivo - resta(efectivo);
  r.efectivoPagado -= restoNotas;
  return r;
}

// The balance in favour and the credit notes (active again) come back. The balance goes to the
// customer whose balance paid: a layaway's payment row records it, and the sale's or its
// document's customer may have been changed since; a sale names no one else.
void DevuelveSaldoCliente(db::TZConnection& conn, int venta, const TDineroCliente& dinero)
{
  if (dinero.saldo > Currency())
    TSql(conn, QStringLiteral("UPDATE clientes SET saldoafavor = COALESCE(saldoafavor, 0) + :importe "
                              "WHERE clave = COALESCE((SELECT FIRST 1 aag.cliente FROM ApartadosAbonoGeneral aag "
                              "JOIN apartados a ON a.clave = aag.apartado JOIN tipopago tp ON tp.clave = aag.tipopago "
                              "WHERE a.venta = :venta AND tp.modo = 'SALDO A FAVOR' AND aag.cliente IS NOT NULL "
                              "ORDER BY aag.clave), (SELECT cliente FROM ventas WHERE clave = :venta))"))
        .c(QStringLiteral("importe"), dinero.saldo)
        .p(QStringLiteral("venta"), venta)
        .Ejecuta();
  for (int nota : dinero.notas)
    TSql(conn, QStringLiteral("UPDATE notascredito SET estatus = 'A' WHERE estatus = 'U' AND clave = :nota"))
        .p(QStringLiteral("nota"), nota)
        .Ejecuta();
}

// The card leaves the sale as it came: the electronic money or points it spent come back ('R'),
// then what the sale earned on it and its returns did not take back already goes ('C'), each
// under the cancelled document's number and the cancellation's moment. What the card has spent
// of its earnings since cannot go: the card gives what it holds and never goes below zero; the
// rest is returned for the cashier.
Currency DevuelvePuntos(db::TZConnection& conn, int venta, const QString& letra, const TDineroCliente& dinero)
{
  TSql doc(conn, QStringLiteral("SELECT c.numero, v.FechaHoraCancela FROM ventas v LEFT JOIN comprobantes c "
                                "ON c.venta = v.clave AND c.tipo = :tipo WHERE v.clave = :venta ORDER BY c.numero DESC ROWS 1"));
  db::TZQuery& q = doc.p(QStringLiteral("venta"), venta).p(QStringLiteral("tipo"), letra).Abre();
  const int numero = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
  const QDateTime momento = q.Eof() || q.Fields(1).IsNull() ? QDateTime::currentDateTime() : q.Fields(1).AsDateTime();
  for (const TDineroCliente::TPagoTarjeta& p : dinero.tarjeta)
    VentaGuardado::MueveSaldoTarjeta(conn, p.credencial, p.importe, false, QStringLiteral("R"), numero, momento);
  Currency noRetirado;
  for (const auto& [credencial, ganado] : VentaGuardado::GanadoPorTarjeta(conn, venta))
    noRetirado += ganado.Queda() - VentaGuardado::MueveSaldoTarjeta(conn, credencial, ganado.Queda(), true,
                                                                    QStringLiteral("C"), numero, momento);
  return noRetirado;
}

} // namespace

QString SqlAbonoEnEfectivo(const QString& tp)
{
  return QStringLiteral("COALESCE(%1.modo, '') NOT IN ('TARJETA', 'NOTA DE CREDITO')").arg(tp);
}

Currency AbonosEnEfectivo(db::TZConnection& conn, int Venta)
{
  const QVariant v =
      TSql(conn, QStringLiteral("SELECT SUM(xcp.importe) FROM ventas v JOIN xcobrar xc ON xc.venta = v.clave "
                                "JOIN xcobrarpagos xcp ON xcp.xcobrar = xc.clave "
                                "LEFT JOIN tipopago tp ON tp.clave = xcp.tipopago WHERE v.clave = :venta "
                                "AND (v.FechaHoraCancela IS NULL OR v.estatus <> 'C' OR xcp.FechaHora <= v.FechaHoraCancela) "
                                "AND ") +
               SqlAbonoEnEfectivo(QStringLiteral("tp")))
          .p(QStringLiteral("venta"), Venta)
          .Escalar();
  return v.isValid() ? v.value<Currency>() : Currency();
}

std::function<void()> TrasMarcar;

Currency EfectivoPagadoEnDevoluciones(db::TZConnection& conn, int Venta)
{
  return DineroCliente(conn, Venta).efectivoPagado;
}

Currency CantidadRegresa(const TRenglonVendido& Renglon, const TRenglonVendido* Kit)
{
  if (Renglon.Juego > 0) {
    // A component row holds what the kit line's save took; a return of some kits gave
    // back their part already.
    if (!Kit || Kit->Cantidad <= Currency())
      return Currency();
    const Currency resto = Kit->Cantidad - Kit->Devolucion;
    if (resto <= Currency())
      return Currency();
    return Currency::mulDiv(Renglon.Cantidad.raw(), resto.raw(), Kit->Cantidad.raw(), money::RoundingMode::Nearest);
  }
  // The kit line itself and an article without stock moved no stock when sold.
  if (Renglon.Tipo == 1 || Renglon.Tipo == 2)
    return Currency();
  if (Renglon.Cantidad - Renglon.Devolucion <= Currency())
    return Currency();
  // What the save took less what the returns gave back, each by the formula (and rounding)
  // that moved it, so the shelf ends where it was to the ten-thousandth.
  const Currency factor = Renglon.Factor.isZero() ? Currency(1) : Renglon.Factor;
  const Currency tomado = VentaDetalle::CantidadExistencia(factor, Renglon.Cantidad, false);
  const Currency devuelto = Renglon.Devolucion > Currency()
                                ? VentaDetalle::CantidadExistencia(factor, Renglon.Devolucion, true)
                                : Currency();
  return tomado > devuelto ? tomado - devuelto : Currency();
}

Currency CantidadDevuelta(const TRenglonVendido& Renglon, const TRenglonVendido* Kit)
{
  if (Renglon.Juego > 0)
    return Kit && Kit->Devolucion > Currency() ? Renglon.Cantidad - CantidadRegresa(Renglon, Kit) : Currency();
  if (Renglon.Tipo == 1 || Renglon.Tipo == 2 || Renglon.Devolucion <= Currency())
    return Currency();
  const Currency factor = Renglon.Factor.isZero() ? Currency(1) : Renglon.Factor;
  return VentaDetalle::CantidadExistencia(factor, Renglon.Devolucion, true);
}

std::vector<std::pair<int, Currency>> ComponentesDevueltos(db::TZConnection& conn, const TRenglonVendido& Kit)
{
  std::vector<std::pair<int, Currency>> r;
  if (Kit.Devolucion <= Currency())
    return r;
  TSql s(conn, QStringLiteral("SELECT j.articulo, j.cantidad FROM juegos j JOIN articulos a ON (a.clave = j.articulo) "
                              "WHERE j.clave = :kit"));
  for (db::TZQuery& q = s.p(QStringLiteral("kit"), Kit.Articulo).Abre(); !q.Eof(); q.Next())
    r.emplace_back(q.Fields(0).AsInteger(), Kit.Devolucion.multiply(q.Fields(1).AsCurrency(), money::threadRoundingMode()));
  return r;
}

bool CancelaVenta(db::TZConnection& conn, int Venta, const QString& TipoComp, int cveAlmacenTrabajo, int Caja,
                  Currency* TarjetaNoRetirado, const Autoriza::TAutorizacion* Autorizacion)
{
  if (TarjetaNoRetirado)
    *TarjetaNoRetirado = Currency();
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.mnuCancelarVentaAntClick;"));
  const QString letra = VentaGuardado::LetraComprobante(TipoComp.trimmed());
  // A row another register's sale, purchase or count held or changed meanwhile: the whole
  // cancellation runs again over the data as committed.
  db::TReintentos r;
  r.AlReintentar = [](const std::string& causa) {
    synlog::Log(synlog::sllWarning, QStringLiteral("La cancelación de la venta se repite: %1").arg(QString::fromStdString(causa)));
  };
  r.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError, QStringLiteral("La venta no se canceló: %1").arg(QString::fromStdString(causa)));
    throw ECancelacionOcupada();
  };
  bool cancelada = false;
  db::ConReintentos(conn, r, [&] {
    cancelada = false;
    if (Autorizacion)
      Autoriza::ConfirmaAutorizacion(conn, *Autorizacion);
    // Only an active sale is cancelled, and only once: another register cancelling the same
    // sale at the same moment meets this row (and this run starts again) or finds the sale
    // cancelled already. The document chosen must still be an active one of the type chosen:
    // a ticket another register converted to an invoice meanwhile is not cancelled under the
    // ticket's name (the invoice would stay active on a cancelled sale).
    // The moment and the cash box of the cancellation: that box's cut hands the sale's money
    // back when the sale was counted by an earlier cut. The box's lock comes before the stamp,
    // as for a sale: a cut of the box that fixed its end meanwhile waits for this commit, or
    // this cancellation is stamped after that end, so its money falls in exactly one cut.
    const QVariant cajaVenta =
        Caja > 0 ? QVariant(Caja)
                 : TSql(conn, QStringLiteral("SELECT caja FROM ventas WHERE clave = :venta")).p(QStringLiteral("venta"), Venta).Escalar();
    if (cajaVenta.isValid() && !cajaVenta.isNull() && !VentaGuardado::BloqueaCaja(conn, cajaVenta.toInt()))
      throw ECancelacionOcupada(cajaVenta.toInt());
    if (TSql(conn, QStringLiteral("UPDATE ventas SET estatus = 'C', FechaHoraCancela = :ahora, "
                                  "CajaCancela = COALESCE(:caja, caja) WHERE clave = :venta AND estatus = 'A' "
                                  "AND EXISTS (SELECT 1 FROM comprobantes c WHERE c.venta = :venta "
                                  "AND c.tipo = :tipo AND c.estatus = 'A')"))
            .p(QStringLiteral("ahora"), SelloCaja::MomentoCaja(conn, db::AhoraServidor(conn)))
            .p(QStringLiteral("caja"), Caja > 0 ? QVariant(Caja) : QVariant())
            .p(QStringLiteral("venta"), Venta)
            .p(QStringLiteral("tipo"), letra)
            .Ejecuta() == 0)
      return;   // nothing written
    if (TrasMarcar)
      TrasMarcar();

    TSql(conn, QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :venta AND tipo = :tipo"))
        .p(QStringLiteral("venta"), Venta)
        .p(QStringLiteral("tipo"), letra)
        .Ejecuta();
    TSql(conn, QStringLiteral("UPDATE xcobrar SET estatus = 'C' WHERE venta = :venta")).p(QStringLiteral("venta"), Venta).Ejecuta();
    // A layaway's payments go back with its sale (the cash cut hands them back): the layaway
    // and its lines are cancelled with it, so nothing takes it for one still held or paid.
    TSql(conn, QStringLiteral("UPDATE apartadosdet SET estatus = 'C' WHERE estatus = 'A' AND apartado IN "
                              "(SELECT clave FROM apartados WHERE venta = :venta)"))
        .p(QStringLiteral("venta"), Venta)
        .Ejecuta();
    TSql(conn, QStringLiteral("UPDATE apartados SET estatus = 'C' WHERE venta = :venta AND estatus = 'A'"))
        .p(QStringLiteral("venta"), Venta)
        .Ejecuta();

    // The sale's rows are locked before they and its returns are read: a return another
    // register is saving against the sale holds them until it commits, and what it gave back
    // is then read here (the customer no longer holds it, goods or money), never given back a
    // second time.
    db::ConEspera([&] {
      return TSql(conn, QStringLiteral("UPDATE ventasdet SET devolucion = devolucion WHERE venta = :venta"))
          .p(QStringLiteral("venta"), Venta)
          .Ejecuta();
    });
    const TDineroCliente dinero = DineroCliente(conn, Venta);
    DevuelveSaldoCliente(conn, Venta, dinero);

    // A sale that delivered an order moved no stock (the order did, when it was saved): the
    // order is open for delivery again and holds its goods again, so what the sale's returns put
    // on the shelf leaves the stock; nothing else moves.
    const QVariant pedido = TSql(conn, QStringLiteral("SELECT pedido FROM ventas WHERE clave = :venta"))
                                .p(QStringLiteral("venta"), Venta)
                                .Escalar();
    const bool entregaPedido = pedido.isValid() && !pedido.isNull();
    if (entregaPedido) {
      TSql(conn, QStringLiteral("UPDATE ventas SET estatus = 'A' WHERE clave = :pedido AND estatus = 'U'"))
          .p(QStringLiteral("pedido"), pedido.toInt())
          .Ejecuta();
      TSql(conn, QStringLiteral("UPDATE comprobantes SET estatus = 'A' WHERE venta = :pedido AND estatus = 'U'"))
          .p(QStringLiteral("pedido"), pedido.toInt())
          .Ejecuta();
    }

    // What goes back, per article (in article order, the order of every sale, purchase and
    // count): the stock rows are locked in that order before the history reads them, so its
    // "before" is the stock this cancellation moves and nobody else's movement comes between.
    const std::vector<TRenglonVendido> renglones = LeeRenglones(conn, Venta);
    std::vector<std::pair<int, Currency>> movimientos;
    std::map<int, Currency> porArticulo;
    auto mueve = [&](int articulo, Currency cantidad) {
      if (cantidad.isZero())
        return;
      movimientos.emplace_back(articulo, cantidad);
      porArticulo[articulo] += cantidad;
    };
    const TRenglonVendido* kit = nullptr;
    for (const TRenglonVendido& renglon : renglones) {
      if (renglon.Juego == 0)
        kit = &renglon;
      const TRenglonVendido* linea = (kit && kit->Orden == renglon.Orden) ? kit : nullptr;
      if (!entregaPedido) {
        const Currency cantidad = CantidadRegresa(renglon, linea);
        if (cantidad > Currency())
          mueve(renglon.Articulo, cantidad);
      } else if (renglon.Juego == 0 && renglon.Tipo == 1) {
        // A kit line of a delivery has no component rows: its returns moved the kit's make-up.
        for (const auto& [componente, cantidad] : ComponentesDevueltos(conn, renglon))
          mueve(componente, -cantidad);
      } else {
        mueve(renglon.Articulo, -CantidadDevuelta(renglon, linea));
      }
    }
    for (const auto& [articulo, cantidad] : porArticulo) {
      if (db::ConEspera([&] { return Existencias::Bloquea(conn, cveAlmacenTrabajo, articulo); }))
        continue;
      // No stock row to lock: the article's row, which every sale of it without a stock row
      // locks too, keeps the row this cancellation creates from being created twice.
      db::ConEspera([&] {
        return TSql(conn, QStringLiteral("SELECT clave FROM articulos WHERE clave = :clave WITH LOCK"))
            .p(QStringLiteral("clave"), articulo)
            .Escalar();
      });
    }

    // Stock history: the stock before (under the locks), the quantities the sale still holds,
    // the stock after.
    VentasLogHistory::TMonitorLog MonitorLog(conn);
    MonitorLog.GenerateLogID(rezConsts::eCancelarVenta, cveAlmacenTrabajo);
    MonitorLog.SaveHistoryData(nullptr, cveAlmacenTrabajo, Venta, rezConsts::seBeforeChange, rezConsts::eCancelarVenta,
                               HoraTexto(), FechaTexto());
    MonitorLog.UpdateHistoryMovto(Venta);
    MonitorLog.SaveHistoryData(nullptr, cveAlmacenTrabajo, Venta, rezConsts::seOnChange, rezConsts::eCancelarVenta,
                               HoraTexto(), FechaTexto());
    for (const auto& [articulo, cantidad] : movimientos)
      Existencias::Suma(conn, cveAlmacenTrabajo, articulo, cantidad);
    MonitorLog.SaveHistoryData(nullptr, cveAlmacenTrabajo, Venta, rezConsts::seAfterChange, rezConsts::eCancelarVenta,
                               HoraTexto(), FechaTexto());

    // The card's points last, as the sale save changes them after the stock.
    const Currency noRetirado = DevuelvePuntos(conn, Venta, letra, dinero);
    if (TarjetaNoRetirado)
      *TarjetaNoRetirado = noRetirado;
    cancelada = true;
  });
  return cancelada;
}

ECancelacionOcupada::ECancelacionOcupada()
    : std::runtime_error(QStringLiteral("No se pudo cancelar la venta: otras cajas están moviendo al mismo tiempo los mismos "
                                        "artículos. La venta sigue activa; cancélela de nuevo.")
                             .toStdString())
{
}

ECancelacionOcupada::ECancelacionOcupada(int Caja)
    : std::runtime_error(QStringLiteral("No se pudo cancelar la venta: la caja %1 estuvo ocupada todo este tiempo con su "
                                        "corte, una venta o una compra. La venta sigue activa; cancélela de nuevo.")
                             .arg(Caja)
                             .toStdString())
{
}

} // namespace CancelaVenta

// --- The screen's command ---------------------------------------------------------------------

namespace Ventas {

void TfrmVentas::mnuCancelarVentaAntClick()
{
  struct TFoco {
    TfrmVentas* f;
    ~TFoco() { f->CodigoFoco(); }
  } foco{this};

  Autoriza::TAutorizacion autorizacion{QStringLiteral("V05"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo,
                                      QStringLiteral("(Caja ") + QString::number(iCaja) + QStringLiteral(")"), false,
                                      &autorizacion.Usuario))
    return;

  VentaRecupera::TfrmRecuperaVenta dlg(this);
  dlg.sTitulo = QStringLiteral("Cancelar venta");
  dlg.bAjuste = false;
  dlg.bCotizacion = false;
  dlg.bDevolucion = false;
  dlg.bPedido = false;
  if (dlg.ShowModal() != ui::mrOk)
    return;
  const QString venta = dlg.sVenta;
  const QString tipo = dlg.sTipoComp;

  if (ui::MessageBox(QStringLiteral("Se cancelará la venta seleccionada"), QStringLiteral("Cancelar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;

  bool valida = false;
  const int clave = venta.trimmed().toInt(&valida);
  bool cancelada = false;
  money::Currency noRetirado;
  try {
    // The leave is confirmed in the cancellation's transaction: the chooser and the question
    // may have stayed open while it was taken away.
    cancelada = valida && CancelaVenta::CancelaVenta(dm::dmDatos->sqlBase, clave, tipo, Config.cveAlmacenTrabajo, iCaja,
                                                     &noRetirado, &autorizacion);
  } catch (const CancelaVenta::ECancelacionOcupada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Cancelar Venta"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" La venta no se canceló."), QStringLiteral("Cancelar Venta"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  if (!cancelada) {
    ui::MessageBox(QStringLiteral("La venta especificada no existe"), QStringLiteral("Cancelar Venta"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // The cancelled sale's card may be the one of the ticket on screen: its header shows what the
  // card holds now.
  rezFunc::ProtegeAccion([this] { RefrescaPuntosTarjeta(); });
  if (noRetirado > money::Currency()) {
    ui::MessageBox(QStringLiteral("La venta se canceló correctamente. La tarjeta del cliente ya había gastado %1 de lo "
                                  "que ganó con esta venta: se le quitó lo que tenía y esa cantidad no se le pudo quitar.")
                       .arg(ui::FormatCurr(QStringLiteral("#,##0.00"), noRetirado)),
                   QStringLiteral("Cancelar Venta"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  ui::MessageBox(QStringLiteral("La venta se canceló correctamente."), QStringLiteral("Cancelar Venta"),
                 ui::MB_OK | ui::MB_ICONINFORMATION);
}

} // namespace Ventas
