#include "sales/motor/VentaGuardado.h"

#include "catalogue/sat/Cfdi.Classes.h"
#include "core/SelloCaja.h"
#include "core/users/Vigencia.h"
#include "core/users/MenuPermisos.h"
#include "core/rezConsts.h"
#include "catalogue/Existencias.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Formats.h"
#include "sales/ConfigVentas.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentasLogHistory.h"
#include "sales/motor/VentasTypes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace VentaGuardado {

using db::TSql;
using db::TZQuery;
using PagoTypes::TPagoItem;
using PagoTypes::TPagosManager;
using VentasTypes::TVenta;

std::function<void(const QString& Letra, int Caja)> AntesDeBloquearFolio;

namespace {

const QString kFactura = QStringLiteral("FACTURA");
const QString kNota = QStringLiteral("NOTA");
const QString kTicket = QStringLiteral("TICKET");
const QString kAjuste = QStringLiteral("AJUSTE");
const QString kCotizacion = QStringLiteral("COTIZACION");
using VentasTypes::kDevolucion;
const QString kPedido = QStringLiteral("PEDIDO");
const QString kApartado = QStringLiteral("APARTADO");

using db::EsConflicto;
using db::EsDuplicado;

// A key above 0, else NULL.
QVariant Clave(int clave) { return clave >= 1 ? QVariant(clave) : QVariant(); }

// The documents saved without the payment dialog.
bool SinPagos(const QString& comprobante) {
  return comprobante == kAjuste || comprobante == kCotizacion || comprobante == kDevolucion || comprobante == kPedido;
}

bool EsPedidoGuardadoOtraVez(const TVenta& v) { return v.Comprobante == kPedido && !v.ClavePedido.isEmpty(); }

// The ticket's customer, taking the walk-in customer when it has none.
int ClienteDeVenta(TVenta& v, const TParametros& P) {
  if (v.Cliente < 1) v.Cliente = P.CveClienteGeneral;
  return v.Cliente;
}

QString FechaTexto(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }
QString HoraTexto(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }

// Locks the FOLIOS row of a numbering (an update of itself), so a second register drawing the
// same numbering waits here until the first commits and then gets a conflict. The number of
// rows locked: 0 when the numbering has no row yet.
int BloqueaFolio(db::TZConnection& conn, const QString& letra, int caja) {
  if (AntesDeBloquearFolio) AntesDeBloquearFolio(letra, caja);
  return TSql(conn, QStringLiteral("UPDATE folios SET numero = numero WHERE tipo = :tipo AND caja = :caja"))
      .p(QStringLiteral("tipo"), letra)
      .p(QStringLiteral("caja"), caja)
      .Ejecuta();
}

// Records numero as the numbering's last number drawn (after BloqueaFolio); a row already
// above it stays.
void AnotaFolio(db::TZConnection& conn, const QString& letra, int caja, int numero, bool existe) {
  TSql(conn, existe ? QStringLiteral("UPDATE folios SET numero = :numero WHERE tipo = :tipo AND caja = :caja "
                                     "AND numero < :numero")
                    : QStringLiteral("INSERT INTO folios (tipo, caja, numero) VALUES (:tipo, :caja, :numero)"))
      .p(QStringLiteral("tipo"), letra)
      .p(QStringLiteral("caja"), caja)
      .p(QStringLiteral("numero"), numero)
      .Ejecuta();
}

EConflictoFolio Conflicto(const QString& letra, const db::EZDatabaseError& e) {
  return EConflictoFolio(QStringLiteral("Otra caja tomó el mismo folio (%1): %2").arg(letra, e.Message()));
}

} // namespace

// The next number of a numbering: the FOLIOS row is locked first, so a second register runs
// its save again with a snapshot that holds the first one's document. The number is one more
// than the highest stored document or the row's last number drawn, whichever is higher.
int SiguienteFolio(db::TZConnection& conn, const QString& letra, int caja) {
  try {
    const int bloqueadas = BloqueaFolio(conn, letra, caja);
    QString sql = QStringLiteral("SELECT MAX(numero) AS numero FROM comprobantes WHERE tipo = :tipo");
    if (caja != kCajaGlobal) sql += QStringLiteral(" AND caja = :caja");
    TSql maximo(conn, sql);
    maximo.p(QStringLiteral("tipo"), letra);
    if (caja != kCajaGlobal) maximo.p(QStringLiteral("caja"), caja);
    int ultimo = maximo.Escalar().toInt();
    // A starting number set by hand (the numbering window) lives only in the FOLIOS row.
    if (bloqueadas > 0)
      ultimo = std::max(ultimo, TSql(conn, QStringLiteral("SELECT numero FROM folios WHERE tipo = :tipo AND caja = :caja"))
                                    .p(QStringLiteral("tipo"), letra)
                                    .p(QStringLiteral("caja"), caja)
                                    .Escalar()
                                    .toInt());
    const int numero = ultimo + 1;
    AnotaFolio(conn, letra, caja, numero, bloqueadas > 0);
    return numero;
  } catch (const db::EZDatabaseError& e) {
    if (EsConflicto(e) || EsDuplicado(e)) throw Conflicto(letra, e);
    throw;
  }
}

void TomaFolio(db::TZConnection& conn, const QString& letra, int caja, int numero) {
  try {
    AnotaFolio(conn, letra, caja, numero, BloqueaFolio(conn, letra, caja) > 0);
  } catch (const db::EZDatabaseError& e) {
    if (EsConflicto(e) || EsDuplicado(e)) throw Conflicto(letra, e);
    throw;
  }
}

bool NumeracionPorCaja(db::TZConnection& conn, const QString& letra) {
  // The config column of each letter's flag; a layaway (and TICKET, FACTURA) has none.
  static const std::map<QString, QString> kColumnas = {
      {QStringLiteral("N"), QStringLiteral("notaglobal")},       {QStringLiteral("A"), QStringLiteral("ajusteglobal")},
      {QStringLiteral("C"), QStringLiteral("cotizacionglobal")}, {QStringLiteral("D"), QStringLiteral("devolucionglobal")},
      {QStringLiteral("P"), QStringLiteral("pedidoglobal")}};
  const auto columna = kColumnas.find(letra);
  if (columna == kColumnas.end()) return false;
  return TSql(conn, QStringLiteral("SELECT FIRST 1 ") + columna->second + QStringLiteral(" FROM config")).Escalar().toString() ==
         QLatin1String("N");
}

namespace {

// Toma (SiguienteFolio or TomaFolio) on the FOLIOS row of the letter's numbering for a
// document of caja, in the scope as stored; the scope is read again under the row's lock: a
// switch committed between the first read and the lock was not waited for, and what Toma did
// belongs to the old scope (EConflictoFolio: the caller's transaction runs again).
template <typename F>
auto EnAlcanceVigente(db::TZConnection& conn, const QString& letra, int caja, F&& Toma) {
  const bool porCaja = NumeracionPorCaja(conn, letra);
  auto resultado = Toma(porCaja ? caja : kCajaGlobal);
  if (NumeracionPorCaja(conn, letra) != porCaja)
    throw EConflictoFolio(QStringLiteral("La numeración de %1 cambió mientras se guardaba el documento.").arg(letra));
  return resultado;
}

} // namespace

int FolioDeDocumento(db::TZConnection& conn, const QString& letra, int caja) {
  return EnAlcanceVigente(conn, letra, caja, [&](int cajaFolio) { return SiguienteFolio(conn, letra, cajaFolio); });
}

int TomaFolioDeDocumento(db::TZConnection& conn, const QString& letra, int caja, int numero) {
  return EnAlcanceVigente(conn, letra, caja, [&](int cajaFolio) {
    TomaFolio(conn, letra, cajaFolio, numero);
    return cajaFolio;
  });
}

void BloqueaNumeracion(db::TZConnection& conn, const QString& letra) {
  TSql(conn, QStringLiteral("UPDATE folios SET numero = numero WHERE tipo = :tipo"))
      .p(QStringLiteral("tipo"), letra)
      .Ejecuta();
}

namespace {

// The ticket fields the save changes, to put back when a save is rolled back.
struct TEstadoVenta {
  explicit TEstadoVenta(const TVenta& v)
      : Venta(v.Venta), Cliente(v.Cliente), CveApartado(v.CveApartado), PagoMonedero(v.ImportePagoMonederoElectronico),
        PagoContado(v.ImportePagoContado), Excluido(v.ImporteTotalExcluido) {}
  void Restaura(TVenta& v) const {
    v.Venta = Venta;
    v.Cliente = Cliente;
    v.CveApartado = CveApartado;
    v.ImportePagoMonederoElectronico = PagoMonedero;
    v.ImportePagoContado = PagoContado;
    v.ImporteTotalExcluido = Excluido;
  }
  QString Venta;
  int Cliente;
  int CveApartado;
  Currency PagoMonedero, PagoContado, Excluido;
};

// The card's balance before and after the sale moves it by importe (spent when gasta), in the
// one statement that takes the card's row: another register's sale that changed the card
// since the payment dialog read it is counted, and none changes it between the two. Spending
// takes only what the card still holds; nullopt when it does not (or the card is gone).
struct TSaldos {
  Currency Anterior, Saldo;
};
std::optional<TSaldos> MueveTarjeta(db::TZConnection& conn, const TVenta& v, const TGuardado& g, Currency importe,
                                    bool gasta) {
  TSql s(conn, gasta ? QStringLiteral("UPDATE puntos SET puntos = puntos - :importe, uventa = :uventa, fechauventa = "
                                      ":fecha WHERE clave = :clave AND puntos >= :importe "
                                      "RETURNING OLD.puntos, NEW.puntos")
                     : QStringLiteral("UPDATE puntos SET puntos = puntos + :importe, uventa = :uventa, fechauventa = "
                                      ":fecha WHERE clave = :clave RETURNING OLD.puntos, NEW.puntos"));
  s.c(QStringLiteral("importe"), importe)
      .p(QStringLiteral("uventa"), g.sNumComp.toInt())
      .p(QStringLiteral("fecha"), g.FechaHora.date())
      .p(QStringLiteral("clave"), v.CveIDCard);
  if (s.Ejecuta() == 0) return std::nullopt;
  const auto dinero = [&s](int i) { return s.q.Fields(i).IsNull() ? Currency() : s.q.Fields(i).AsCurrency(); };
  return TSaldos{dinero(0), dinero(1)};
}

// The card number a ticket's card movements are recorded under: its card row's, which is the
// card the sale moves; the ticket's when the row is gone.
QString Credencial(db::TZConnection& conn, const TVenta& v) {
  const QVariant numero = TSql(conn, QStringLiteral("SELECT idcard FROM puntos WHERE clave = :clave"))
                              .p(QStringLiteral("clave"), v.CveIDCard)
                              .Escalar();
  return numero.isValid() && !numero.isNull() ? numero.toString() : v.IDCard;
}

// A movement of the card (the types in the header), under the document number and moment of
// what moved it. A sale's rows carry the sale's number and stamp: its returns and its
// cancellation find what it earned by them.
void HistorialMonedero(db::TZConnection& conn, const QString& credencial, int numero, const QDateTime& momento,
                       Currency importe, const QString& tipo, Currency anterior, Currency saldo) {
  TSql(conn, QStringLiteral("INSERT INTO MONEDERO_HISTORIAL (credencial, venta, importe, fecha, hora, FechaHora, tipo, "
                            "SaldoAnterior, Saldo) VALUES (:credencial, :venta, :importe, :fecha, :hora, :fechahora, "
                            ":tipo, :anterior, :saldo)"))
      .p(QStringLiteral("credencial"), credencial)
      .p(QStringLiteral("venta"), numero)
      .c(QStringLiteral("importe"), importe)
      .p(QStringLiteral("fecha"), momento.date())
      .p(QStringLiteral("hora"), momento.time())
      .p(QStringLiteral("fechahora"), momento)
      .p(QStringLiteral("tipo"), tipo)
      .c(QStringLiteral("anterior"), anterior)
      .c(QStringLiteral("saldo"), saldo)
      .Ejecuta();
}
void HistorialMonedero(db::TZConnection& conn, const QString& credencial, const TGuardado& g, Currency importe,
                       const QString& tipo, Currency anterior, Currency saldo) {
  HistorialMonedero(conn, credencial, g.sNumComp.toInt(), g.FechaHora, importe, tipo, anterior, saldo);
}

} // namespace

Currency CreditoDisponible(db::TZConnection& conn, int cliente) {
  const QVariant limite = TSql(conn, QStringLiteral("SELECT limitecredito FROM clientes WHERE clave = :cliente"))
                              .p(QStringLiteral("cliente"), cliente)
                              .Escalar();
  const QVariant debe = TSql(conn, QStringLiteral("SELECT SUM(importe - pagado) FROM xcobrar WHERE estatus = 'A' "
                                                  "AND cliente = :cliente"))
                            .p(QStringLiteral("cliente"), cliente)
                            .Escalar();
  return (limite.isValid() ? limite.value<Currency>() : Currency()) - (debe.isValid() ? debe.value<Currency>() : Currency());
}

bool LimiteCreditoRevisado(db::TZConnection& conn) {
  return TSql(conn, QStringLiteral("SELECT FIRST 1 limitecred FROM config")).Escalar().toString().trimmed() ==
         QLatin1String("S");
}

ECreditoInsuficiente::ECreditoInsuficiente(Currency Disponible)
    : std::runtime_error(QStringLiteral("El cliente ya no tiene crédito suficiente: otra caja le vendió a crédito después "
                                        "de que se leyó su límite. Crédito disponible: %1%2. La venta no se guardó; "
                                        "cóbrela de nuevo.")
                             .arg(ui::CurrencyString(), ui::FormatCurr(QStringLiteral("#,##0.00"), Disponible))
                             .toStdString()) {}

ESinExistencia::ESinExistencia(const QString& Articulo, Currency Quedan)
    : std::runtime_error(QStringLiteral("Artículo sin disponibilidad en el almacén: de %1 quedan %2 (se vendió o se ajustó "
                                        "mientras la venta estaba en pantalla). La venta no se guardó y sigue en "
                                        "pantalla; corrija la cantidad o elimine el renglón.")
                             .arg(Articulo, ui::FormatCurr(QStringLiteral("#,##0.####"), Quedan))
                             .toStdString()) {}

namespace {

// What the sale gives on credit: an invoice paid on credit finances its total less the down
// payment paid in other kinds; any other sale, its credit payments.
Currency ImporteACredito(const TPagosManager& Pagos, const Cfdi::Classes::TclsFactura& Factura) {
  Currency credito, enganche;
  bool hayCredito = false;
  for (const auto& pago : Pagos.List()) {
    if (pago->Modo() == PagoTypes::kModoCredito) {
      hayCredito = true;
      credito += pago->Importe();
    } else {
      enganche += pago->Importe();
    }
  }
  if (hayCredito && Factura.IsPagoCredito()) return Factura.ImporteTotal() - enganche;
  return credito;
}

// The customer's row is locked (a second register's sale to it waits here for this save's
// commit; a customer deleted meanwhile takes no sale and no credit) and, for a sale on credit
// when the shop checks the limit as stored now, its credit read as committed. A sale without a
// customer of its own (the counter customer) and without credit reads nothing, nor does a
// return, whose customer is the one its stored sale was sold to.
void VerificaCliente(db::TZConnection& conn, const TVenta& Venta, const TPagosManager& Pagos,
                     const Cfdi::Classes::TclsFactura& Factura, const TParametros& P) {
  const Currency credito = ImporteACredito(Pagos, Factura);
  const bool aCredito = credito > Currency() && !SinPagos(Venta.Comprobante);
  if (Venta.Cliente < 1 ||
      (!aCredito && (Venta.Cliente == P.CveClienteGeneral || Venta.Comprobante == kDevolucion)))
    return;
  const QVariant existe = db::ConEspera([&] {
    return TSql(conn, QStringLiteral("SELECT clave FROM clientes WHERE clave = :cliente WITH LOCK"))
        .p(QStringLiteral("cliente"), Venta.Cliente)
        .Escalar();
  });
  if (!existe.isValid()) {
    if (aCredito) throw EClienteCreditoBorrado(Venta.Cliente);
    throw EClienteBorrado(Venta.Cliente);
  }
  if (!aCredito || !LimiteCreditoRevisado(conn)) return;
  const Currency disponible = CreditoDisponible(conn, Venta.Cliente);
  synlog::Log(synlog::sllInfo, QStringLiteral("Crédito de la venta: %1, disponible: %2")
                                   .arg(credito.toString(), disponible.toString()));
  if (credito > disponible) throw ECreditoInsuficiente(disponible);
}

// The number of the order document of the order's sale key.
int NumeroPedido(db::TZConnection& conn, int pedido) {
  return TSql(conn, QStringLiteral("SELECT MAX(numero) FROM comprobantes WHERE venta = :venta AND tipo = 'P'"))
      .p(QStringLiteral("venta"), pedido)
      .Escalar()
      .toInt();
}

} // namespace

QString LetraComprobante(const QString& Comprobante) {
  if (Comprobante == kFactura) return QStringLiteral("F");
  if (Comprobante == kNota) return QStringLiteral("N");
  if (Comprobante == kTicket) return QStringLiteral("T");
  if (Comprobante == kAjuste) return QStringLiteral("A");
  if (Comprobante == kCotizacion) return QStringLiteral("C");
  if (Comprobante == kDevolucion) return QStringLiteral("D");
  if (Comprobante == kPedido) return QStringLiteral("P");
  if (Comprobante == kApartado) return QStringLiteral("R");
  return {};
}

int CambiaClienteVenta(db::TZConnection& conn, int Venta, const QVariant& Cliente) {
  const int cambiadas = TSql(conn, QStringLiteral("UPDATE ventas SET cliente = :cliente WHERE clave = :venta"))
                            .p(QStringLiteral("cliente"), Cliente)
                            .p(QStringLiteral("venta"), Venta)
                            .Ejecuta();
  if (cambiadas == 0 || !Cliente.isValid() || Cliente.isNull()) return cambiadas;
  for (const char* tabla : {"xcobrar", "apartados"})
    TSql(conn, QStringLiteral("UPDATE %1 SET cliente = :cliente WHERE venta = :venta").arg(QLatin1String(tabla)))
        .p(QStringLiteral("cliente"), Cliente)
        .p(QStringLiteral("venta"), Venta)
        .Ejecuta();
  return cambiadas;
}

QString NombreComprobante(const QString& Letra) {
  for (const QString& nombre : {kFactura, kNota, kTicket, kAjuste, kCotizacion, kDevolucion, kPedido, kApartado})
    if (LetraComprobante(nombre) == Letra) return nombre;
  return {};
}

QString MotivoSinReimpresion(db::TZConnection& conn, int Comprobante, const QString& Letra, int Numero, int Caja) {
  auto nombre = [](const QString& letra, int numero, int caja) {
    const QString tipo = NombreComprobante(letra);
    return QStringLiteral("el comprobante %1 %2 de la caja %3").arg(tipo.isEmpty() ? letra : tipo).arg(numero).arg(caja);
  };
  QString texto = nombre(Letra, Numero, Caja);
  texto[0] = texto[0].toUpper();
  TSql fila(conn, QStringLiteral("SELECT estatus, venta FROM comprobantes WHERE clave = :clave"));
  db::TZQuery& q = fila.p(QStringLiteral("clave"), Comprobante).Abre();
  if (q.Eof()) return texto + QStringLiteral(" ya no existe. No se imprimió nada.");
  const QString estatus = q.Fields(0).AsString().trimmed();
  const int venta = q.Fields(1).AsInteger();
  if (estatus == QLatin1String("A")) {
    // A layaway document stays active when its layaway is closed (every piece returned); the
    // layaway printout only finds an open one.
    if (Letra != QLatin1String("R") ||
        TSql(conn, QStringLiteral("SELECT FIRST 1 1 FROM apartados WHERE venta = :venta AND estatus = 'A'"))
            .p(QStringLiteral("venta"), venta)
            .Escalar()
            .isValid())
      return {};
    return texto + QStringLiteral(" ya no tiene un apartado vigente: se canceló o se devolvieron sus artículos. "
                                  "No se imprimió nada.");
  }
  // The document that took its place: the sale's active one, the latest when there are more.
  TSql actual(conn, QStringLiteral("SELECT FIRST 1 tipo, numero, caja FROM comprobantes\n"
                                   "WHERE venta = :venta AND estatus = 'A' AND numero IS NOT NULL\n"
                                   "ORDER BY clave DESC"));
  db::TZQuery& a = actual.p(QStringLiteral("venta"), venta).Abre();
  texto += estatus == QLatin1String("U") ? QStringLiteral(" ya se utilizó") : QStringLiteral(" está cancelado");
  if (!a.Eof())
    texto += QStringLiteral("; su venta está ahora en ") +
             nombre(a.Fields(0).AsString().trimmed(), a.Fields(1).AsInteger(), a.Fields(2).AsInteger());
  return texto + QStringLiteral(". No se imprimió nada.");
}

bool BloqueaCaja(db::TZConnection& conn, int caja) { return SelloCaja::BloqueaCaja(conn, caja); }

void GuardaVenta(db::TZConnection& conn, TVenta& Venta, const TPagosManager& Pagos, const TParametros& P, TGuardado& g) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaVenta;"));
  // The stamp comes after the box's lock: a cut of the box that fixed its end meanwhile has
  // waited for this sale's commit, or this sale is stamped after that end.
  if (!BloqueaCaja(conn, P.iCaja)) throw ECajaOcupada(P.iCaja);
  g.FechaHora = SelloCaja::MomentoCaja(conn, db::AhoraServidor(conn));
  const QVariant cliente = Clave(ClienteDeVenta(Venta, P));
  const QVariant vendedor = Clave(Venta.Vendedor);

  if (EsPedidoGuardadoOtraVez(Venta)) {
    // The order keeps its key, dates and status; its old lines give their stock back and the
    // new ones are written by the lines step. Only an open order changes: its row, updated
    // first, is locked for the rest of the save, and one another register delivered since
    // this ticket loaded it (its goods left with that sale) is left as delivered.
    const int pedido = Venta.ClavePedido.toInt();
    if (TSql(conn, QStringLiteral("UPDATE ventas SET caja = :caja, iva = :iva, ieps = :ieps, total = :total, "
                                  "cambio = 0, redondeo = 0, cliente = :cliente, usuario = :usuario, "
                                  "vendedor = :vendedor, SubTotal = :subtotal WHERE clave = :clave AND estatus = 'A'"))
            .p(QStringLiteral("caja"), P.iCaja)
            .c(QStringLiteral("iva"), P.rIva)
            .c(QStringLiteral("ieps"), P.rIeps)
            .c(QStringLiteral("total"), P.rTotal)
            .p(QStringLiteral("cliente"), cliente)
            .p(QStringLiteral("usuario"), P.iUsuario)
            .p(QStringLiteral("vendedor"), vendedor)
            .c(QStringLiteral("subtotal"), P.rSubtotal)
            .p(QStringLiteral("clave"), pedido)
            .Ejecuta() == 0)
      throw EPedidoEntregado(NumeroPedido(conn, pedido), QStringLiteral("El pedido"));
    VentaDetalle::RegresaExistenciaPedido(conn, Venta.ClavePedido, P.cveAlmacenTrabajo);
    Venta.Venta = Venta.ClavePedido;
  } else {
    const QString ref = Venta.VentaRef.trimmed();
    const bool hayRef = !ref.isEmpty() && ref.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
    TSql ins(conn, QStringLiteral("INSERT INTO ventas (caja, numero, fecha, hora, FechaHora, iva, ieps, SubTotal, total, "
                                  "cambio, redondeo, estatus, cliente, usuario, ventaref, vendedor, Facturado, "
                                  "IsFacturaGlobal, FacturaGlobal, UUID, pedido) VALUES (:caja, 0, :fecha, :hora, :fechahora, "
                                  ":iva, :ieps, :subtotal, :total, :cambio, :redondeo, 'A', :cliente, :usuario, "
                                  ":ventaref, :vendedor, 0, 0, 0, :uuid, :pedido) RETURNING clave"));
    // A sale that delivers an order names it, so its cancellation can give the order back.
    bool esPedido = false;
    const int pedido = Venta.ClavePedido.trimmed().toInt(&esPedido);
    ins.p(QStringLiteral("caja"), P.iCaja)
        .p(QStringLiteral("fecha"), g.FechaHora.date())
        .p(QStringLiteral("hora"), g.FechaHora.time())
        .p(QStringLiteral("fechahora"), g.FechaHora)
        .c(QStringLiteral("iva"), P.rIva)
        .c(QStringLiteral("ieps"), P.rIeps)
        .c(QStringLiteral("subtotal"), P.rSubtotal)
        .c(QStringLiteral("total"), P.rTotal)
        .c(QStringLiteral("cambio"), SinPagos(Venta.Comprobante) ? Currency() : P.rCambio)
        .c(QStringLiteral("redondeo"), P.rRedondeo)
        .p(QStringLiteral("cliente"), cliente)
        .p(QStringLiteral("usuario"), P.iUsuario)
        .p(QStringLiteral("ventaref"), hayRef ? QVariant(ref.toInt()) : QVariant())
        .p(QStringLiteral("vendedor"), vendedor)
        .p(QStringLiteral("uuid"), rezFunc::NuevoGuid())
        .p(QStringLiteral("pedido"), esPedido && Venta.Comprobante != kPedido ? QVariant(pedido) : QVariant())
        .Ejecuta();
    Venta.Venta = QString::number(ins.q.FieldByName(QStringLiteral("clave")).AsInteger());
  }

  g.Venta = Venta.Venta;

  if (Venta.Comprobante != kApartado) return;
  TSql apartado(conn, QStringLiteral("INSERT INTO apartados (venta, cliente, referencia, total, estatus, cvePrimerAbono, "
                                     "DaysToApartado) VALUES (:venta, :cliente, 0, :total, 'A', 0, :dias) RETURNING clave"));
  apartado.p(QStringLiteral("venta"), Venta.Venta.toInt())
      .p(QStringLiteral("cliente"), cliente)
      .c(QStringLiteral("total"), P.rTotal)
      .p(QStringLiteral("dias"), Venta.DaysToApartado)
      .Ejecuta();
  Venta.CveApartado = apartado.q.FieldByName(QStringLiteral("clave")).AsInteger();
  g.CveApartado = Venta.CveApartado;
  for (int i = 0; i < Pagos.Count(); ++i) {
    const TPagoItem* pago = Pagos.Items(i);
    TSql abono(conn, QStringLiteral("INSERT INTO ApartadosAbonoGeneral (Apartado, Cliente, Fecha, Hora, importe, "
                                    "SaldoAnterior, caja, Usuario, tipopago) VALUES (:apartado, :cliente, :fecha, :hora, "
                                    ":importe, :anterior, :caja, :usuario, :tipopago) RETURNING clave"));
    abono.p(QStringLiteral("apartado"), Venta.CveApartado)
        .p(QStringLiteral("cliente"), cliente)
        .p(QStringLiteral("fecha"), g.FechaHora.date())
        .p(QStringLiteral("hora"), g.FechaHora.time())
        .c(QStringLiteral("importe"), pago->Importe())
        .c(QStringLiteral("anterior"), P.rTotal)
        .p(QStringLiteral("caja"), P.iCaja)
        .p(QStringLiteral("usuario"), P.iUsuario)
        .p(QStringLiteral("tipopago"), pago->Clave())
        .Ejecuta();
    // The layaway's first payment is the first one written.
    if (i == 0)
      TSql(conn, QStringLiteral("UPDATE Apartados SET cvePrimerAbono = :abono WHERE clave = :clave"))
          .p(QStringLiteral("abono"), abono.q.FieldByName(QStringLiteral("clave")).AsInteger())
          .p(QStringLiteral("clave"), Venta.CveApartado)
          .Ejecuta();
  }
}

void GuardaComprobante(db::TZConnection& conn, const TVenta& Venta, const TParametros& P, TGuardado& g) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaComprobante;"));
  const QString letra = LetraComprobante(Venta.Comprobante);
  const QVariant cliente = Clave(Venta.Cliente);

  if (EsPedidoGuardadoOtraVez(Venta)) {
    const int pedido = Venta.ClavePedido.toInt();
    TSql(conn, QStringLiteral("UPDATE comprobantes SET cliente = :cliente WHERE venta = :venta"))
        .p(QStringLiteral("cliente"), cliente)
        .p(QStringLiteral("venta"), pedido)
        .Ejecuta();
    g.sNumComp = QString::number(TSql(conn, QStringLiteral("SELECT numero FROM comprobantes WHERE venta = :venta"))
                                     .p(QStringLiteral("venta"), pedido)
                                     .Escalar()
                                     .toInt());
    return;
  }

  int numero = 0;
  if (letra == QLatin1String("T") || letra == QLatin1String("F")) {
    TSql gen(conn, letra == QLatin1String("T")
                       ? QStringLiteral("INSERT INTO ComprobanteTicket (fecha, hora, caja) VALUES (:fecha, :hora, :caja) "
                                        "RETURNING clave")
                       : QStringLiteral("INSERT INTO ComprobanteFactura (fecha, hora, caja) VALUES (:fecha, :hora, :caja) "
                                        "RETURNING clave"));
    gen.p(QStringLiteral("fecha"), g.FechaHora.date())
        .p(QStringLiteral("hora"), g.FechaHora.time())
        .p(QStringLiteral("caja"), P.iCaja)
        .Ejecuta();
    numero = gen.q.FieldByName(QStringLiteral("clave")).AsInteger();
  } else {
    // The scope as stored now: the settings may have switched it since the sales tab opened.
    numero = FolioDeDocumento(conn, letra, P.iCaja);
  }
  g.sNumComp = QString::number(numero);

  TSql(conn, QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, FechaHora) "
                            "VALUES (:venta, :tipo, :numero, :cliente, :fecha, 'A', :caja, :fechahora)"))
      .p(QStringLiteral("venta"), Venta.Venta.toInt())
      .p(QStringLiteral("tipo"), letra)
      .p(QStringLiteral("numero"), numero)
      .p(QStringLiteral("cliente"), cliente)
      .p(QStringLiteral("fecha"), g.FechaHora.date())
      .p(QStringLiteral("caja"), P.iCaja)
      .p(QStringLiteral("fechahora"), g.FechaHora)
      .Ejecuta();
}

namespace {

// The payment dialog offered the kinds as they were when it opened; another workstation may
// have removed one since, given it another mode or taken it off the sales. A payment stored
// under it would be counted by no cut, or as what it was not taken as: the sale is refused.
void VerificaTiposPago(db::TZConnection& conn, const TPagosManager& Pagos) {
  for (const auto& pago : Pagos.List()) {
    TSql s(conn, QStringLiteral("SELECT modo, aplica FROM tipopago WHERE clave = :clave"));
    TZQuery& q = s.p(QStringLiteral("clave"), pago->Clave()).Abre();
    const bool vigente = !q.Eof() && rezFunc::Recorta(q.Fields(0).AsString()) == pago->Modo() &&
                         q.Fields(1).AsString().contains(QLatin1Char('V'));
    if (!vigente) throw ETipoPagoCambiado(pago->Nombre().isEmpty() ? QString::number(pago->Clave()) : pago->Nombre());
  }
}

} // namespace

void GuardaPagos(db::TZConnection& conn, TVenta& Venta, const TPagosManager& Pagos, const TParametros& P,
                 const TGuardado& g) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaPagos;"));
  TPagosManager PagosManagerPagos;
  PagosManagerPagos.Assign(Pagos);
  const int cliente = ClienteDeVenta(Venta, P);
  const int venta = Venta.Venta.toInt();
  if (SinPagos(Venta.Comprobante)) return;
  VerificaTiposPago(conn, Pagos);

  if (cliente > 0 && cliente != P.CveClienteGeneral) {
    synlog::Log(synlog::sllInfo, QStringLiteral("Guarda la ultima venta al cliente"));
    TSql(conn, QStringLiteral("UPDATE clientes SET ultimacompra = :venta, acumulado = acumulado + :total WHERE clave = :cliente"))
        .p(QStringLiteral("venta"), venta)
        .c(QStringLiteral("total"), P.rTotal)
        .p(QStringLiteral("cliente"), cliente)
        .Ejecuta();
  }
  if (Venta.Vendedor > 0) {
    synlog::Log(synlog::sllInfo, QStringLiteral("Guarda la ultima venta al vendedor"));
    TSql(conn, QStringLiteral("UPDATE vendedores SET ultventa = :venta WHERE clave = :vendedor"))
        .p(QStringLiteral("venta"), venta)
        .p(QStringLiteral("vendedor"), Venta.Vendedor)
        .Ejecuta();
  }

  synlog::Log(synlog::sllInfo, QStringLiteral("Inserta el (los) tipo(s) de pago(s)"));
  int ordenCredito = 0;  // a second credit payment of the sale goes on counting
  for (int orden = 0; orden < PagosManagerPagos.Count(); ++orden) {
    TPagoItem* pago = PagosManagerPagos.Items(orden);
    if (pago->Modo() == PagoTypes::kModoDolares) {
      synlog::Log(synlog::sllInfo, QStringLiteral("Guardamos la cantidad de dolares recibidos en esta venta"));
      // With the rate they were taken at: the cash cut values them as this sale did.
      const Currency tipoCambio = pago->TipoCambio() > Currency() ? pago->TipoCambio() : pago->MontoMinimo();
      TSql dolares(conn, QStringLiteral("INSERT INTO ControlDolares (venta, dolares, tipocambio) VALUES (:venta, :dolares, :tc)"));
      dolares.p(QStringLiteral("venta"), venta).c(QStringLiteral("dolares"), pago->Dolares());
      if (tipoCambio > Currency())
        dolares.c(QStringLiteral("tc"), tipoCambio);
      else
        dolares.p(QStringLiteral("tc"), QVariant());
      dolares.Ejecuta();
      // Under the shop's default kind as stored now; a row under no stored kind no cut counts.
      const QVariant pagodef =
          TSql(conn, QStringLiteral("SELECT t.clave FROM config c JOIN tipopago t ON t.clave = c.pagodef")).Escalar();
      if (!pagodef.isValid() || pagodef.isNull()) throw ESinTipoPagoPorOmision();
      pago->SetClave(pagodef.toInt());
      pago->SetImporte(pago->ImporteReal());
    }
    synlog::Log(synlog::sllInfo, QStringLiteral("Guardamos el tipo de pago"));
    const bool nota = pago->Modo() == PagoTypes::kModoNotaCredito;
    TSql(conn, QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, referencia, orden, comision, notacredito) "
                              "VALUES (:venta, :tipopago, :importe, :referencia, :orden, :comision, :nota)"))
        .p(QStringLiteral("venta"), venta)
        .p(QStringLiteral("tipopago"), pago->Clave())
        .c(QStringLiteral("importe"), pago->Importe())
        .p(QStringLiteral("referencia"), pago->Referencia())
        .p(QStringLiteral("orden"), orden)
        .c(QStringLiteral("comision"), pago->Comision())
        .p(QStringLiteral("nota"), nota ? QVariant(pago->CveNotaCredito()) : QVariant())
        .Ejecuta();
    if (nota) {
      synlog::Log(synlog::sllInfo, QStringLiteral("Actualizamos el estatus de la nota de credito"));
      // The note was found active when the cashier typed it; another register may have used
      // it since. Used up only while still active (a register using it meanwhile holds the row
      // until it commits, and this save then runs again and finds it used).
      if (TSql(conn, QStringLiteral("UPDATE notascredito SET estatus = 'U' WHERE clave = :clave AND estatus = 'A'"))
              .p(QStringLiteral("clave"), pago->CveNotaCredito())
              .Ejecuta() == 0)
        throw ENotaCreditoUsada(pago->NumeroNotaCredito());
    }
    if (pago->Modo() == PagoTypes::kModoCredito) {
      const int n = pago->Pagos();
      QDate vence;
      if (n > 0) {
        vence = QDate::fromString(pago->FechaPrimerPago().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!vence.isValid())
          throw std::invalid_argument(
              QStringLiteral("'%1' is not a valid date").arg(pago->FechaPrimerPago()).toStdString());
      }
      for (int k = 1; k <= n; ++k) {
        const Currency importe = k < n ? pago->MontoParcialidades()
                                       : pago->MontoConIntereses() - pago->MontoParcialidades() * (n - 1);
        synlog::Log(synlog::sllInfo, QStringLiteral("Inserta los datos del crédito"));
        TSql(conn, QStringLiteral("INSERT INTO xcobrar (venta, cliente, importe, numpago, plazo, interes, intmoratorio, "
                                  "proximopago, tipointeres, tipoplazo, pagado, estatus, fecha, cantinteres, "
                                  "cantintmorat, orden) VALUES (:venta, :cliente, :importe, :numpago, :plazo, :interes, "
                                  ":moratorio, :proximo, :tipointeres, :tipoplazo, 0, 'A', :fecha, 0, 0, :orden)"))
            .p(QStringLiteral("venta"), venta)
            .p(QStringLiteral("cliente"), Clave(cliente))
            .c(QStringLiteral("importe"), importe)
            .p(QStringLiteral("numpago"), QStringLiteral("%1/%2").arg(k).arg(n))
            .p(QStringLiteral("plazo"), pago->Plazo())
            .c(QStringLiteral("interes"), n == 1 ? Currency() : pago->Interes())
            .c(QStringLiteral("moratorio"), pago->IntMoratorio())
            .p(QStringLiteral("proximo"), vence)
            .p(QStringLiteral("tipointeres"), pago->TipoInteres())
            .p(QStringLiteral("tipoplazo"), pago->TipoPlazo())
            .p(QStringLiteral("fecha"), g.FechaHora.date())
            .p(QStringLiteral("orden"), ++ordenCredito)
            .Ejecuta();
        vence = vence.addDays(pago->Plazo());
      }
    }
  }
}

void GuardaCredito(db::TZConnection& conn, TVenta& Venta, const TPagosManager& Pagos,
                   const Cfdi::Classes::TclsFactura& Factura, const TParametros& P, const TGuardado& g) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaCredito;"));
  // The credit finances the document's total less the down payment paid before it in other
  // kinds; those payments are stored as they came (their cash is in the drawer).
  for (const auto& pago : Pagos.List()) {
    if (pago->Modo() != PagoTypes::kModoCredito) continue;
    TPagosManager pagos;
    for (const auto& otro : Pagos.List()) {
      if (otro->Modo() == PagoTypes::kModoCredito && otro != pago) continue;
      TPagoItem* copia = pagos.Add();
      copia->Assign(otro.get());
      if (otro == pago) copia->SetImporte(ImporteACredito(Pagos, Factura));
    }
    GuardaPagos(conn, Venta, pagos, P, g);
    return;
  }
  GuardaPagos(conn, Venta, Pagos, P, g);
}

void CambiarEstatusPedido(db::TZConnection& conn, const TVenta& Venta) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.CambiarEstatusPedido;"));
  if (Venta.ClavePedido.isEmpty() || Venta.Comprobante == kPedido) return;
  const int pedido = Venta.ClavePedido.toInt();
  // The order as it stands now, not as the ticket loaded it: another register may have
  // delivered it since (its row lock makes this save run again over what it committed). An
  // order is delivered once; its goods left with the first delivery.
  if (TSql(conn, QStringLiteral("UPDATE ventas SET estatus = 'U' WHERE clave = :clave AND estatus = 'A'"))
          .p(QStringLiteral("clave"), pedido)
          .Ejecuta() == 0)
    throw EPedidoEntregado(NumeroPedido(conn, pedido));
  TSql(conn, QStringLiteral("UPDATE comprobantes SET estatus = 'U' WHERE venta = :venta"))
      .p(QStringLiteral("venta"), pedido)
      .Ejecuta();
}

void GuardaSaldoAFavor(db::TZConnection& conn, const TVenta& Venta, const TPagosManager& Pagos) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaSaldoAFavor;"));
  Currency suma;
  for (const auto& pago : Pagos.List())
    if (pago->Modo() == PagoTypes::kModoSaldoAFavor) suma += pago->Importe();
  if (suma.isZero() || Venta.Cliente == 0) return;
  // The balance as it is now, not as the payment dialog read it: another register's sale may
  // have used it since (its row lock makes this save run again over what it left).
  if (TSql(conn, QStringLiteral("UPDATE clientes SET saldoafavor = saldoafavor - :suma WHERE clave = :cliente "
                                "AND saldoafavor >= :suma"))
          .c(QStringLiteral("suma"), suma)
          .p(QStringLiteral("cliente"), Venta.Cliente)
          .Ejecuta() == 0)
    throw ESaldoAFavorInsuficiente();
}

namespace {

// The payment kinds of mode NOTA DE CREDITO. A return credits the debt of the sale returned under
// the lowest of their keys; what a return credited is read back under any of them, so that a
// second kind of that mode, or the order the engine happens to list them in, changes nothing.
const char kSqlNotasCredito[] = "SELECT clave FROM tipopago WHERE modo = 'NOTA DE CREDITO'";

// That key; invalid when there is none.
QVariant ClaveNotaCredito(db::TZConnection& conn) {
  return TSql(conn, QStringLiteral("SELECT MIN(clave) FROM tipopago WHERE modo = 'NOTA DE CREDITO'")).Escalar();
}

// The return cannot credit the sale's debt without that kind: nothing is stored.
[[noreturn]] void SinNotaCredito() {
  throw std::runtime_error(QStringLiteral("No hay un tipo de pago de modo NOTA DE CREDITO con el cual abonar la "
                                          "devolución a lo que el cliente debe de la venta. La devolución no se guardó.")
                               .toStdString());
}

} // namespace

QString SqlTarjeta() {
  return QStringLiteral("SELECT clave, puntos, uventa, fechauventa FROM puntos WHERE idcard = :idcard "
                        "ORDER BY clave ROWS 1");
}

QString SqlAbonadoPorDevolucion(const QString& d) {
  const QString nota = QLatin1Char('(') + QString::fromLatin1(kSqlNotasCredito) + QLatin1Char(')');
  return QStringLiteral("(COALESCE((SELECT SUM(xcp.importe) FROM xcobrarpagos xcp "
                        "JOIN xcobrar xc ON xc.clave = xcp.xcobrar WHERE xc.venta = %1.ventaref "
                        "AND xcp.FechaHora = %1.FechaHora AND xcp.caja = %1.caja AND xcp.tipopago IN %2), 0) "
                        "+ COALESCE((SELECT SUM(aag.importe) FROM ApartadosAbonoGeneral aag "
                        "JOIN apartados a ON a.clave = aag.apartado WHERE a.venta = %1.ventaref "
                        "AND aag.FechaHora = %1.FechaHora AND aag.caja = %1.caja AND aag.tipopago IN %2), 0))")
      .arg(d, nota);
}

TDevuelto DevueltoPorDevolucion(db::TZConnection& conn, int Devolucion) {
  TSql s(conn, QStringLiteral("SELECT d.total, ") + SqlAbonadoPorDevolucion(QStringLiteral("d")) +
                   QStringLiteral(" FROM ventas d WHERE d.clave = :devolucion"));
  TZQuery& q = s.p(QStringLiteral("devolucion"), Devolucion).Abre();
  TDevuelto r;
  if (q.Eof()) return r;
  const Currency total = q.Fields(0).IsNull() ? Currency() : q.Fields(0).AsCurrency();
  r.Abonado = q.Fields(1).IsNull() ? Currency() : q.Fields(1).AsCurrency();
  r.Efectivo = total - r.Abonado;
  return r;
}

QString SqlTarjetaDeLaVenta(const QString& Tabla, const QString& Condicion, bool DeSusDevoluciones) {
  const QString venta = DeSusDevoluciones
                            ? QStringLiteral("v.ventaref = :venta AND v.estatus = 'A' AND EXISTS (SELECT 1 FROM "
                                             "comprobantes d WHERE d.venta = v.clave AND d.tipo = 'D' AND d.estatus = 'A')")
                            : QStringLiteral("v.clave = :venta");
  return QStringLiteral("SELECT m.credencial, m.importe FROM ") + Tabla + QStringLiteral(" m JOIN ventas v ON ") + venta +
         QStringLiteral(" AND m.FechaHora = v.FechaHora WHERE ") +
         (Condicion.isEmpty() ? QString() : Condicion + QStringLiteral(" AND ")) +
         QStringLiteral("EXISTS (SELECT 1 FROM comprobantes c WHERE c.venta = v.clave AND c.numero = m.venta)");
}

std::map<QString, TGanadoTarjeta> GanadoPorTarjeta(db::TZConnection& conn, int Venta) {
  std::map<QString, TGanadoTarjeta> r;
  auto suma = [&](bool devoluciones, const QString& tipo, Currency TGanadoTarjeta::*campo) {
    TSql s(conn, SqlTarjetaDeLaVenta(QStringLiteral("MONEDERO_HISTORIAL"), QStringLiteral("m.tipo = '%1'").arg(tipo),
                                     devoluciones));
    for (TZQuery& q = s.p(QStringLiteral("venta"), Venta).Abre(); !q.Eof(); q.Next())
      if (!q.Fields(1).IsNull()) r[q.Fields(0).AsString().trimmed()].*campo += q.Fields(1).AsCurrency();
  };
  suma(false, QStringLiteral("G"), &TGanadoTarjeta::Ganado);
  suma(true, QStringLiteral("D"), &TGanadoTarjeta::Devuelto);
  std::erase_if(r, [](const auto& t) { return t.second.Queda() <= Currency(); });
  return r;
}

Currency MueveSaldoTarjeta(db::TZConnection& conn, const QString& Credencial, Currency Importe, bool Quita,
                           const QString& Tipo, int Numero, const QDateTime& Momento) {
  if (Importe <= Currency()) return Currency();
  // The card's row locked and moved in one statement: the balance another register changed
  // meanwhile is the one moved, and what is taken off is at most what the card holds.
  const QString mueve = Quita ? QStringLiteral("COALESCE(puntos, 0) - MINVALUE(MAXVALUE(COALESCE(puntos, 0), 0), "
                                               "CAST(:importe AS NUMERIC(18,4)))")
                              : QStringLiteral("COALESCE(puntos, 0) + CAST(:importe AS NUMERIC(18,4))");
  TSql s(conn, QStringLiteral("UPDATE puntos SET puntos = ") + mueve +
                   QStringLiteral(" WHERE clave = (SELECT clave FROM puntos WHERE idcard = :idcard ORDER BY clave ROWS 1) "
                                  "RETURNING OLD.puntos, NEW.puntos"));
  s.c(QStringLiteral("importe"), Importe).p(QStringLiteral("idcard"), Credencial);
  if (s.Ejecuta() == 0) return Currency();
  const auto dinero = [&s](int i) { return s.q.Fields(i).IsNull() ? Currency() : s.q.Fields(i).AsCurrency(); };
  const Currency anterior = dinero(0), saldo = dinero(1);
  const Currency movido = Quita ? anterior - saldo : saldo - anterior;
  if (movido > Currency()) HistorialMonedero(conn, Credencial, Numero, Momento, movido, Tipo, anterior, saldo);
  return movido;
}

bool CambiaPuntosTarjeta(db::TZConnection& conn, int Clave, Currency Importe) {
  TSql s(conn, QStringLiteral("UPDATE puntos SET puntos = puntos - :importe WHERE clave = :clave AND puntos >= :importe "
                              "RETURNING idcard, OLD.puntos, NEW.puntos"));
  s.c(QStringLiteral("importe"), Importe).p(QStringLiteral("clave"), Clave);
  if (s.Ejecuta() == 0) return false;
  const QString credencial = s.q.Fields(0).AsString().trimmed();
  const Currency anterior = s.q.Fields(1).AsCurrency(), saldo = s.q.Fields(2).AsCurrency();
  HistorialMonedero(conn, credencial, 0, db::AhoraServidor(conn), Importe, QStringLiteral("X"), anterior, saldo);
  return true;
}

Currency EfectivoDeSusDevoluciones(db::TZConnection& conn, int Venta) {
  const QVariant v =
      TSql(conn, QStringLiteral("SELECT SUM(d.total - ") + SqlAbonadoPorDevolucion(QStringLiteral("d")) +
                     QStringLiteral(") FROM ventas d WHERE d.ventaref = :venta "
                                    "AND d.estatus = 'A' AND EXISTS (SELECT 1 FROM comprobantes c "
                                    "WHERE c.venta = d.clave AND c.tipo = 'D' AND c.estatus = 'A')"))
          .p(QStringLiteral("venta"), Venta)
          .Escalar();
  return v.isValid() && !v.isNull() ? v.value<Currency>() : Currency();
}

void QuitaGanadoDevuelto(db::TZConnection& conn, const TVenta& Venta, const ConfigVentas::TConfigVentas& Config,
                         TGuardado& g) {
  bool hayRef = false;
  const int ref = Venta.VentaRef.trimmed().toInt(&hayRef);
  if (Venta.Comprobante != kDevolucion || !hayRef) return;
  const std::map<QString, TGanadoTarjeta> ganado = GanadoPorTarjeta(conn, ref);
  if (ganado.empty()) return;
  // The sale's total and what the customer still holds of it, this return counted (its rows are
  // stored by now).
  const QVariant total = TSql(conn, QStringLiteral("SELECT total FROM ventas WHERE clave = :venta"))
                             .p(QStringLiteral("venta"), ref)
                             .Escalar();
  const Currency vendido = total.isValid() ? total.value<Currency>() : Currency();
  const Currency queda = std::clamp(LeePorDevolver(conn, ref).Importe, Currency(), std::max(vendido, Currency()));
  // Electronic money is earned on the cash paid, not on the total: what the card keeps is also
  // no more than the earning's share of the cash the customer still has in the sale, the cash
  // its returns handed back (this one counted) taken off. A sale paid partly with the card's
  // money or a balance gets all of a return in cash, so its cash runs out before its goods do.
  std::optional<std::pair<Currency, Currency>> efectivo;   // still paid, paid
  if (Config.PromocionChoice != 0) {
    const QVariant v = TSql(conn, QStringLiteral("SELECT SUM(vp.importe) FROM ventaspago vp JOIN tipopago tp "
                                                 "ON tp.clave = vp.tipopago WHERE vp.venta = :venta "
                                                 "AND tp.modo = 'CONTADO'"))
                           .p(QStringLiteral("venta"), ref)
                           .Escalar();
    const Currency pagado = v.isValid() && !v.isNull() ? v.value<Currency>() : Currency();
    efectivo.emplace(std::clamp(pagado - EfectivoDeSusDevoluciones(conn, ref), Currency(), std::max(pagado, Currency())),
                     pagado);
  }
  // The earning's share of what is still held, rounded down as the earning was; nothing once
  // the share is gone.
  const auto parte = [](Currency importe, Currency tiene, Currency de) {
    return de > Currency() ? Currency::mulDiv(importe.raw(), tiene.raw(), de.raw(), money::RoundingMode::Down)
                           : Currency();
  };
  for (const auto& [credencial, tarjeta] : ganado) {
    // What the card keeps of what the sale earned: the earning's share of what the customer
    // still holds (and, for electronic money, of the cash still paid).
    Currency conserva = parte(tarjeta.Ganado, queda, vendido);
    if (efectivo) conserva = std::min(conserva, parte(tarjeta.Ganado, efectivo->first, efectivo->second));
    const Currency quita = tarjeta.Queda() - conserva;
    if (quita <= Currency()) continue;
    const Currency quitado =
        MueveSaldoTarjeta(conn, credencial, quita, true, QStringLiteral("D"), g.sNumComp.toInt(), g.FechaHora);
    g.TarjetaNoRetirado += quita - quitado;
  }
}

VentasTypes::TPorDevolver LeePorDevolver(db::TZConnection& conn, int Venta) {
  VentasTypes::TPorDevolver r;
  const QVariant queda =
      TSql(conn, QStringLiteral("SELECT v.total - COALESCE((SELECT SUM(d.total) FROM ventas d WHERE d.ventaref = v.clave "
                                "AND d.estatus = 'A' AND EXISTS (SELECT 1 FROM comprobantes c WHERE c.venta = d.clave "
                                "AND c.tipo = 'D' AND c.estatus = 'A')), 0) FROM ventas v WHERE v.clave = :venta"))
          .p(QStringLiteral("venta"), Venta)
          .Escalar();
  if (!queda.isValid()) return r;
  r.Leido = true;
  r.Importe = queda.isNull() ? Currency() : queda.value<Currency>();
  TSql lineas(conn, QStringLiteral("SELECT orden, cantidad - COALESCE(devolucion, 0) FROM ventasdet WHERE venta = :venta "
                                   "AND juego = 0"));
  for (TZQuery& q = lineas.p(QStringLiteral("venta"), Venta).Abre(); !q.Eof(); q.Next())
    r.Cantidades[q.Fields(0).AsInteger()] += q.Fields(1).IsNull() ? Currency() : q.Fields(1).AsCurrency();
  return r;
}

void AbonaDevolucion(db::TZConnection& conn, const TVenta& Venta, const TParametros& P, TGuardado& g) {
  if (Venta.Comprobante != kDevolucion) return;
  g.EfectivoDevolucion = P.rTotal;
  bool hayRef = false;
  const int ref = Venta.VentaRef.trimmed().toInt(&hayRef);
  if (!hayRef || P.rTotal <= Currency()) return;
  // What of the total the debt does not take is the cash handed back.
  Currency& porAbonar = g.EfectivoDevolucion;
  QVariant nota;
  auto claveNota = [&] {
    if (!nota.isValid()) nota = ClaveNotaCredito(conn);
    if (!nota.isValid() || nota.isNull()) SinNotaCredito();
    return nota;
  };
  // The credit instalments still owed, oldest first, as committed and locked: a payment on the
  // account or another return saved meanwhile is waited for and then seen.
  struct TPendiente {
    int clave;
    Currency resto;
  };
  std::vector<TPendiente> pendientes;
  TSql instalments(conn, QStringLiteral("SELECT clave, importe - pagado FROM xcobrar WHERE venta = :venta "
                                        "AND estatus = 'A' ORDER BY orden, clave WITH LOCK"));
  for (db::TZQuery& q = instalments.p(QStringLiteral("venta"), ref).Abre(); !q.Eof(); q.Next())
    pendientes.push_back({q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? Currency() : q.Fields(1).AsCurrency()});
  for (const TPendiente& x : pendientes) {
    if (porAbonar <= Currency()) break;
    if (x.resto <= Currency()) continue;
    const Currency abono = std::min(x.resto, porAbonar);
    porAbonar -= abono;
    TSql(conn, QStringLiteral("INSERT INTO xcobrarpagos (xcobrar, importe, tipopago, caja, fecha, hora, FechaHora) "
                              "VALUES (:xcobrar, :importe, :tipopago, :caja, :fecha, :hora, :fechahora)"))
        .p(QStringLiteral("xcobrar"), x.clave)
        .c(QStringLiteral("importe"), abono)
        .p(QStringLiteral("tipopago"), claveNota())
        .p(QStringLiteral("caja"), P.iCaja)
        .p(QStringLiteral("fecha"), g.FechaHora.date())
        .p(QStringLiteral("hora"), g.FechaHora.time())
        .p(QStringLiteral("fechahora"), g.FechaHora)
        .Ejecuta();
    TSql(conn, QStringLiteral("UPDATE xcobrar SET pagado = pagado + :importe WHERE clave = :clave"))
        .c(QStringLiteral("importe"), abono)
        .p(QStringLiteral("clave"), x.clave)
        .Ejecuta();
  }
  if (porAbonar <= Currency()) return;
  // The active layaway of the sale, locked, and what is still owed on it.
  TSql layaway(conn, QStringLiteral("SELECT clave, cliente, total FROM apartados WHERE venta = :venta AND estatus = 'A' "
                                    "WITH LOCK"));
  db::TZQuery& a = layaway.p(QStringLiteral("venta"), ref).Abre();
  if (a.Eof()) return;
  const int apartado = a.Fields(0).AsInteger();
  const QVariant cliente = a.Fields(1).IsNull() ? QVariant() : QVariant(a.Fields(1).AsInteger());
  const Currency total = a.Fields(2).IsNull() ? Currency() : a.Fields(2).AsCurrency();
  const QVariant pagado =
      TSql(conn, QStringLiteral("SELECT SUM(importe) FROM ApartadosAbonoGeneral WHERE apartado = :apartado"))
                              .p(QStringLiteral("apartado"), apartado)
                              .Escalar();
  const Currency resto = total - (pagado.isValid() && !pagado.isNull() ? pagado.value<Currency>() : Currency());
  if (resto <= Currency()) return;
  const Currency abono = std::min(resto, porAbonar);
  porAbonar -= abono;
  TSql(conn, QStringLiteral("INSERT INTO ApartadosAbonoGeneral (Apartado, Cliente, Fecha, Hora, FechaHora, importe, "
                            "SaldoAnterior, caja, Usuario, tipopago) VALUES (:apartado, :cliente, :fecha, :hora, "
                            ":fechahora, :importe, :anterior, :caja, :usuario, :tipopago)"))
      .p(QStringLiteral("apartado"), apartado)
      .p(QStringLiteral("cliente"), cliente)
      .p(QStringLiteral("fecha"), g.FechaHora.date())
      .p(QStringLiteral("hora"), g.FechaHora.time())
      .p(QStringLiteral("fechahora"), g.FechaHora)
      .c(QStringLiteral("importe"), abono)
      .c(QStringLiteral("anterior"), resto)
      .p(QStringLiteral("caja"), P.iCaja)
      .p(QStringLiteral("usuario"), P.iUsuario)
      .p(QStringLiteral("tipopago"), claveNota())
      .Ejecuta();
}

void CierraApartadoDevuelto(db::TZConnection& conn, const TVenta& Venta) {
  if (Venta.Comprobante != kDevolucion) return;
  bool hayRef = false;
  const int ref = Venta.VentaRef.trimmed().toInt(&hayRef);
  if (!hayRef) return;
  // The layaway's lock before its lines are read: another return of the same layaway waits
  // for this commit (and then runs again over it), so the one that takes the last pieces back
  // sees every other return's pieces.
  const QVariant apartado =
      TSql(conn, QStringLiteral("SELECT clave FROM apartados WHERE venta = :venta AND estatus = 'A' WITH LOCK"))
          .p(QStringLiteral("venta"), ref)
          .Escalar();
  if (!apartado.isValid()) return;
  if (TSql(conn, QStringLiteral("SELECT FIRST 1 1 FROM ventasdet WHERE venta = :venta AND juego = 0 "
                                "AND cantidad - COALESCE(devolucion, 0) > 0"))
          .p(QStringLiteral("venta"), ref)
          .Escalar()
          .isValid())
    return;
  TSql(conn, QStringLiteral("UPDATE apartadosdet SET estatus = 'C' WHERE apartado = :apartado AND estatus = 'A'"))
      .p(QStringLiteral("apartado"), apartado)
      .Ejecuta();
  TSql(conn, QStringLiteral("UPDATE apartados SET estatus = 'C' WHERE clave = :apartado"))
      .p(QStringLiteral("apartado"), apartado)
      .Ejecuta();
}

void AcumulaPuntos(db::TZConnection& conn, const TVenta& Venta, const ConfigVentas::TConfigVentas& Config,
                   const TParametros& P, const TGuardado& g, Currency Importe) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.AcumulaPuntos;"));
  // A shop without pesos per step earns nothing rather than failing the sale.
  const Currency puntos = Config.PPesos > Currency()
                              ? Currency::mulDiv(Importe.raw(), Config.PPuntos.raw(), Config.PPesos.raw(),
                                                 money::RoundingMode::Down)
                              : Currency();
  // The points earned are recorded as the card's movement, so a cancellation of the sale takes
  // them back.
  if (Venta.CveIDCard > 0) {
    const std::optional<TSaldos> saldos = MueveTarjeta(conn, Venta, g, puntos, false);
    if (saldos && puntos > Currency())
      HistorialMonedero(conn, Credencial(conn, Venta), g, puntos, QStringLiteral("G"), saldos->Anterior, saldos->Saldo);
  } else if (!P.sTarjeta.trimmed().isEmpty()) {
    TSql(conn, QStringLiteral("INSERT INTO puntos (puntos, uventa, idCard, fechauventa) "
                              "VALUES (:puntos, :uventa, :idcard, :fecha)"))
        .c(QStringLiteral("puntos"), puntos)
        .p(QStringLiteral("uventa"), g.sNumComp.toInt())
        .p(QStringLiteral("idcard"), P.sTarjeta.trimmed())
        .p(QStringLiteral("fecha"), g.FechaHora.date())
        .Ejecuta();
    if (puntos > Currency())
      HistorialMonedero(conn, P.sTarjeta.trimmed(), g, puntos, QStringLiteral("G"), Currency(), puntos);
  }
}

void GuardaMonedero(db::TZConnection& conn, const TVenta& Venta, const ConfigVentas::TConfigVentas& Config,
                    const TGuardado& g) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaMonedero;"));
  if (Venta.CveIDCard == 0) return;
  synlog::Log(synlog::sllInfo, QStringLiteral("Revisamos si hubo algún pago con monedero electrónico"));
  const Currency pagado = Venta.ImportePagoMonederoElectronico;
  if (pagado > Currency()) {
    synlog::Log(synlog::sllInfo, QStringLiteral("se hizo un pago con monedero electronico de: ") + pagado.toString());
    synlog::Log(synlog::sllInfo, QStringLiteral("Obtenemos el Saldo Anterior"));
    // What the card holds now, not what the payment dialog read: another register's sale may
    // have spent it since.
    const std::optional<TSaldos> saldos = MueveTarjeta(conn, Venta, g, pagado, true);
    if (!saldos) throw EMonederoInsuficiente();
    synlog::Log(synlog::sllInfo, QStringLiteral("El Saldo Anterior = ") + saldos->Anterior.toString());
    synlog::Log(synlog::sllInfo, QStringLiteral("Descontamos el pago realizado con monedero electrónico en la base de datos"));
    synlog::Log(synlog::sllInfo, QStringLiteral("Registramos el pago realizado con monedero electrónico en la base de datos"));
    TSql(conn, QStringLiteral("INSERT INTO PAGOSMONEDERO (credencial, venta, importe, fecha, hora, FechaHora) "
                              "VALUES (:credencial, :venta, :importe, :fecha, :hora, :fechahora)"))
        .p(QStringLiteral("credencial"), Credencial(conn, Venta))
        .p(QStringLiteral("venta"), g.sNumComp.toInt())
        .c(QStringLiteral("importe"), pagado)
        .p(QStringLiteral("fecha"), g.FechaHora.date())
        .p(QStringLiteral("hora"), g.FechaHora.time())
        .p(QStringLiteral("fechahora"), g.FechaHora)
        .Ejecuta();
    HistorialMonedero(conn, Credencial(conn, Venta), g, pagado, QStringLiteral("P"), saldos->Anterior, saldos->Saldo);
    synlog::Log(synlog::sllInfo, QStringLiteral("Fin del proceso de registro de pagos con monedero electrónico"));
  }

  const Currency base = Venta.ImportePagoContado - Venta.ImporteTotalExcluido;
  synlog::Log(synlog::sllInfo, QStringLiteral("Del total pagado en efectivo (%1) solo (%2) tendrá promoción")
                                   .arg(Venta.ImportePagoContado.toString(), base.toString()));
  if (base <= Currency()) return;

  synlog::Log(synlog::sllInfo, QStringLiteral("Buscamos el porcentaje de monedero en el tabulador"));
  // Without a table the shop's one percentage applies.
  Currency porcentaje = Currency::fromDouble(Config.PorcentajeDE);
  bool encontrado = false;
  TSql tab(conn, QStringLiteral("SELECT t.TotalInicial, t.TotalFinal, t.porcentaje FROM tabuladorDE t ORDER BY t.TotalInicial"));
  for (TZQuery& q = tab.Abre(); !q.Eof() && !encontrado; q.Next()) {
    porcentaje = q.Fields(2).AsCurrency();
    encontrado = q.Fields(0).AsCurrency() < base && base <= q.Fields(1).AsCurrency();
  }
  synlog::Log(synlog::sllInfo, QStringLiteral("El porcentaje de Monedero Electrónico = ") + porcentaje.toString());
  const Currency ganado = Currency::mulDiv(base.raw(), porcentaje.raw(), __int128(100) * Currency::kScale,
                                           money::RoundingMode::Down);
  synlog::Log(synlog::sllInfo, QStringLiteral("El Total de dinero electrónico a incrementar es = ") + ganado.toString());
  synlog::Log(synlog::sllInfo, QStringLiteral("Incrementamos el Dinero Electrónico en la base de datos"));
  // A card whose row is gone: its history counts from nothing.
  const TSaldos saldos = MueveTarjeta(conn, Venta, g, ganado, false).value_or(TSaldos{Currency(), ganado});
  HistorialMonedero(conn, Credencial(conn, Venta), g, ganado, QStringLiteral("G"), saldos.Anterior, saldos.Saldo);
}

void GuardaMonederoElectronico(db::TZConnection& conn, TVenta& Venta, const TPagosManager& Pagos,
                               const ConfigVentas::TConfigVentas& Config, const TParametros& P, const TGuardado& g) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaMonederoElectronico;"));
  Venta.ImportePagoMonederoElectronico = Currency();
  Venta.ImportePagoContado = Currency();
  for (const auto& pago : Pagos.List()) {
    if (pago->Modo() == PagoTypes::kModoMonedero) {
      Venta.ImportePagoMonederoElectronico += pago->Importe();
      synlog::Log(synlog::sllInfo, QStringLiteral("Se hizo pago con MONEDERO ELECTRONICO: ") + pago->Importe().toString());
    } else if (pago->Modo() == PagoTypes::kModoContado) {
      Venta.ImportePagoContado += pago->Importe();
      synlog::Log(synlog::sllInfo, QStringLiteral("Se hizo pago con EFECTIVO: ") + pago->Importe().toString());
    }
  }
  // Only a sale earns: a quotation, an order, a return or an adjustment sells nothing.
  if (SinPagos(Venta.Comprobante)) return;
  if (Config.PromocionChoice == 0) {
    synlog::Log(synlog::sllInfo, QStringLiteral("El tipo de Monedero es por Puntos"));
    // Points spent as money on this sale leave the card, or the card could pay with them again.
    if (Venta.ImportePagoMonederoElectronico > Currency() && Venta.CveIDCard > 0) {
      synlog::Log(synlog::sllInfo, QStringLiteral("Descontamos los puntos usados como pago: ") +
                                       Venta.ImportePagoMonederoElectronico.toString());
      // The points as the card holds them now, not as the payment dialog read them: another
      // register's sale may have spent them since (its row lock makes this save run again over
      // what it left). The card's history records the payment, as for electronic money.
      const std::optional<TSaldos> saldos = MueveTarjeta(conn, Venta, g, Venta.ImportePagoMonederoElectronico, true);
      if (!saldos) throw EMonederoInsuficiente();
      HistorialMonedero(conn, Credencial(conn, Venta), g, Venta.ImportePagoMonederoElectronico, QStringLiteral("P"),
                        saldos->Anterior, saldos->Saldo);
      // The card that paid is recorded with the sale, so a cancellation gives its points back.
      TSql(conn, QStringLiteral("INSERT INTO PAGOSMONEDERO (credencial, venta, importe, fecha, hora, FechaHora) "
                                "VALUES (:credencial, :venta, :importe, :fecha, :hora, :fechahora)"))
          .p(QStringLiteral("credencial"), Credencial(conn, Venta))
          .p(QStringLiteral("venta"), g.sNumComp.toInt())
          .c(QStringLiteral("importe"), Venta.ImportePagoMonederoElectronico)
          .p(QStringLiteral("fecha"), g.FechaHora.date())
          .p(QStringLiteral("hora"), g.FechaHora.time())
          .p(QStringLiteral("fechahora"), g.FechaHora)
          .Ejecuta();
    }
    if (!Config.IDCard.isEmpty()) AcumulaPuntos(conn, Venta, Config, P, g, P.rTotal);
  } else if (Config.PromocionChoice == 1) {
    synlog::Log(synlog::sllInfo, QStringLiteral("El tipo de Monedero es por Dinero Electrónico"));
    Currency excluido;
    for (const auto& linea : Venta.List())
      if (linea->IsExcluido) excluido += linea->Importe;
    Venta.ImporteTotalExcluido = excluido;
    synlog::Log(synlog::sllInfo, QStringLiteral("El total a excluir es: ") + excluido.toString());
    GuardaMonedero(conn, Venta, Config, g);
  }
}

namespace {

// The rows every register's save of the same articles changes, taken together before the
// lines and always in the same order (stock rows by article, each moved by the sale's whole
// quantity of it, then the articles whose last sale is written without a stock row of theirs),
// so two saves never hold one row each and wait for the other's: the second save waits for the
// first here and, when the first commits, runs again. Each stock update returns the stock
// before and after it: the "before" and "after" of the stock history.

struct TExistencias {
  std::map<int, Currency> antes, despues;
  std::set<int> sinFila;  // no stock row before this sale: the movement made it
};

// Whether the article's stock in the warehouse is controlled, as stored now: its stock row's
// mark, or the article's when it has no row there; an empty mark counts as controlled. And its
// description, for the cashier.
struct TControlExistencia {
  bool Controla = true;
  QString Descripcion;
};
TControlExistencia ControlExistencia(db::TZConnection& conn, int almacen, int articulo) {
  TSql s(conn, QStringLiteral("SELECT a.desc_larga, ae.cveArticulo, ae.cantidad_cnt, a.cantidad_cnt FROM articulos a\n"
                              "LEFT JOIN almacen_existencia ae ON (ae.cveArticulo = a.clave AND ae.cveAlmacen = :almacen)\n"
                              "WHERE a.clave = :articulo"));
  db::TZQuery& q = s.p(QStringLiteral("almacen"), almacen).p(QStringLiteral("articulo"), articulo).Abre();
  TControlExistencia c;
  if (q.Eof()) return c;
  c.Descripcion = q.Fields(0).AsString().trimmed();
  const QString cnt = (q.Fields(1).IsNull() ? q.Fields(3) : q.Fields(2)).AsString().trimmed();
  c.Controla = cnt.isEmpty() || cnt.startsWith(QLatin1Char('S'), Qt::CaseInsensitive);
  return c;
}

// ProhibeNegativa: a movement that takes out more of a controlled article than the warehouse
// holds, as its row's lock returns it, is refused (ESinExistencia).
TExistencias MueveExistencias(db::TZConnection& conn, const TVenta& Venta, const VentaDetalle::TLineasLeidas& Leidas,
                              int almacen, bool ProhibeNegativa) {
  TExistencias existencias;
  const bool devolucion = Venta.Comprobante == kDevolucion;
  const bool mueve = Venta.Comprobante != kCotizacion && (Venta.ClavePedido.trimmed().isEmpty() || Venta.Comprobante == kPedido);
  if (!mueve) return existencias;
  std::set<int> ultimaVenta;
  for (const auto& l : Venta.List()) {
    if (devolucion && l->Cantidad.isZero()) continue;
    if (!devolucion) ultimaVenta.insert(l->Clave);
  }
  // A lock waits for the register holding the row; when that one commits, the engine fails the
  // waiting statement with an update conflict. Nothing of this save has touched a contended row
  // yet, so the statement alone runs again, over the row as just committed, and the rest of the
  // transaction stands (rerunning the whole save for it would redo all its work per register
  // queued ahead). A conflict that persists still fails the statement and reruns the save; a
  // row held for good (the engine tells the lock time-out with the same conflict) fails it
  // after about one lock time-out, not one for every run.
  const int msEspera = std::max(conn.LockTimeout, 0) * 1000;
  auto conEspera = [msEspera](auto&& bloquea) { return db::ConEspera(bloquea, msEspera); };
  // The map runs in article order.
  for (const auto& [articulo, cantidad] : VentaDetalle::MovimientosExistencia(conn, Venta, Leidas)) {
    const Existencias::TMovimiento m =
        conEspera([&] { return Existencias::SumaConAntes(conn, almacen, articulo, cantidad); });
    // What the lines take of it, against the stock as this lock finds it (the check when the
    // line was entered read it before another register's sale or a count changed it).
    if (ProhibeNegativa && cantidad < Currency() && m.Despues < Currency()) {
      const TControlExistencia c = ControlExistencia(conn, almacen, articulo);
      if (c.Controla) throw ESinExistencia(c.Descripcion, std::max(m.Antes.value_or(Currency()), Currency()));
    }
    existencias.despues[articulo] = m.Despues;
    if (m.Antes) {
      existencias.antes[articulo] = *m.Antes;
      ultimaVenta.erase(articulo);  // its stock row's lock already queues the saves of it
    } else {
      existencias.sinFila.insert(articulo);
    }
  }
  for (int articulo : ultimaVenta)
    conEspera([&] {
      return TSql(conn, QStringLiteral("SELECT clave FROM articulos WHERE clave = :clave WITH LOCK"))
          .p(QStringLiteral("clave"), articulo)
          .Escalar();
    });
  return existencias;
}

} // namespace

namespace {

// A return's total and rounding as its save stores them (TotalDevolucion over what is left of
// the sale, read again under the sale's lock, taken after the box's as a cancellation takes
// them). Any other document keeps the screen's.
TParametros ParametrosGuardados(db::TZConnection& conn, TVenta& Venta, const ConfigVentas::TConfigVentas& Config,
                                const TParametros& P) {
  TParametros p = P;
  bool hayRef = false;
  const int ref = Venta.VentaRef.trimmed().toInt(&hayRef);
  if (!Venta.EsDevolucion() || !hayRef) return p;
  if (!BloqueaCaja(conn, P.iCaja)) throw ECajaOcupada(P.iCaja);
  db::ConEspera([&] {
    return TSql(conn, QStringLiteral("SELECT clave FROM ventas WHERE clave = :venta WITH LOCK"))
        .p(QStringLiteral("venta"), ref)
        .Escalar();
  });
  Venta.PorDevolver = LeePorDevolver(conn, ref);
  const VentasTypes::TTotalesVenta t = VentasTypes::Totales(Venta, Config.bRedondeoTotal);
  p.rTotal = t.rTotal;
  p.rRedondeo = t.rRedondeo;
  return p;
}

} // namespace

EVendedorSinPermiso::EVendedorSinPermiso(bool Activo)
    : std::runtime_error(Activo ? "Su usuario ya no tiene permiso para la opción \"Ventas\": se le quitó mientras esta "
                                  "pantalla estaba abierta. La venta no se guardó y sigue en pantalla."
                                : "Su usuario ya no está activo: se desactivó o se eliminó mientras esta pantalla estaba "
                                  "abierta. La venta no se guardó y sigue en pantalla.") {}

void VerificaVendedor(db::TZConnection& conn, int Usuario) {
  // The option is read from an active user's rows only: granted, the user is active. The
  // user's own row is read only to tell the cashier which of the two he lost.
  if (MenuPermisos::OpcionDeUsuario(conn, Usuario, QStringLiteral("mnuVentas"))) return;
  throw EVendedorSinPermiso(Autoriza::UsuarioActivo(conn, Usuario));
}

TGuardado GuardaDatos(db::TZConnection& conn, TVenta& Venta, const TPagosManager& Pagos,
                      const Cfdi::Classes::TclsFactura& Factura, const ConfigVentas::TConfigVentas& Config,
                      const TParametros& P) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaDatos;"));
  const TEstadoVenta inicial(Venta);
  const int almacen = P.cveAlmacenTrabajo;
  // A numbering another register drew meanwhile, or a row another register's sale changed
  // (stock, customer, card): the whole save runs again over the committed data.
  db::TReintentos r;
  r.Intentos = P.Intentos;
  r.MsMaximo = P.MsMaximo;
  r.EsReintentable = [](const std::exception& e) { return dynamic_cast<const EConflictoFolio*>(&e) != nullptr; };
  r.AlFallar = [&] { inicial.Restaura(Venta); };
  r.Agotado = [](const std::string& causa) { throw EVentaOcupada(causa); };
  r.AlReintentar = [](const std::string& causa) {
    synlog::Log(synlog::sllInfo, QStringLiteral("La venta se guarda de nuevo: ") + QString::fromStdString(causa));
  };
  TGuardado resultado;
  db::ConReintentos(conn, r, [&] {
    TGuardado g;
    auto paso = [&](int n) {
      if (P.DespuesDePaso) P.DespuesDePaso(n);
    };
    paso(0);  // a run of the save begins
    // The lines' articles as stored now: the steps below save and move the stock of each as
    // it is, and none of an article no longer stored.
    VentaDetalle::ReleeArticulos(conn, Venta);
    // The figures the header stores: a return's total as what is left of its sale allows.
    const TParametros p = ParametrosGuardados(conn, Venta, Config, P);
    // What each line moves (the base units its unit holds, a kit's components), read once: the
    // stock movement, the lines' rows and the stock history take the same figures.
    const VentaDetalle::TLineasLeidas leidas = VentaDetalle::LeeLineas(conn, Venta);
    // 1. Stock history: the ticket as it is handed over (the header is written with the sale's
    // key once there is one, and the before snapshot under the stock locks, below).
    TVenta VentaLog;
    VentaLog.Assign(&Venta);
    VentasLogHistory::TMonitorLog MonitorLog(conn);
    MonitorLog.UsaLineas(&leidas);
    const QDateTime ahora = QDateTime::currentDateTime();
    paso(1);
    // 2. Header.
    GuardaVenta(conn, Venta, Pagos, p, g);
    paso(2);
    // 3. and 4. The history header, linked to the sale (a return's says so), in one row; the
    // quantities moved.
    MonitorLog.GenerateLogID(Venta.Comprobante == kDevolucion ? rezConsts::eDevolucion : rezConsts::eVenta, almacen,
                             Venta.Venta.toInt());
    MonitorLog.SaveHistoryData(&VentaLog, almacen, 0, rezConsts::seOnChange, rezConsts::eVenta,
                               HoraTexto(g.FechaHora.time()), FechaTexto(g.FechaHora.date()));
    paso(4);
    // The sale's customer still stored, and the credit the sale gives within what it may still
    // owe when the shop checks the limit (as the settings say now).
    VerificaCliente(conn, Venta, Pagos, Factura, p);
    // 6. Payments.
    if (Factura.IsPagoCredito())
      GuardaCredito(conn, Venta, Pagos, Factura, p, g);
    else
      GuardaPagos(conn, Venta, Pagos, p, g);
    // A return credits the debt of the sale it returns first.
    AbonaDevolucion(conn, Venta, p, g);
    paso(6);
    // 8. The order the sale delivers.
    CambiarEstatusPedido(conn, Venta);
    paso(8);
    // 9. Balance in favour.
    GuardaSaldoAFavor(conn, Venta, Pagos);
    paso(9);
    // 10. Line taxes.
    VentaDetalle::GuardaImpuestos(conn, Venta);
    paso(10);
    // The open ticket is saved: its rows go with the same commit.
    TSql(conn, QStringLiteral("DELETE FROM ventasareas WHERE ticket = :ticket AND caja = :caja AND usuario = :usuario"))
        .p(QStringLiteral("ticket"), Venta.Ticket)
        .p(QStringLiteral("caja"), p.iCaja)
        .p(QStringLiteral("usuario"), p.iUsuario)
        .Ejecuta();
    paso(13);
    // What other registers' saves contend for comes last, so registers overlap in everything
    // above and hold these rows only for the few statements to the commit. Nothing outside
    // the transaction sees the order of its statements.
    // The stock rows (and articles) the lines move, locked in article order, and the stock
    // before this sale as the locks return it: the history's before snapshot.
    // Selling without stock forbidden: the stock check of the sales screen refuses a line
    // that takes more than the warehouse holds, and the save refuses it again under the
    // stock's lock. Returns put stock back; an order is not checked.
    const bool prohibeNegativa = Config.MsgBajoInventario && Config.sCantidadNegativa == QLatin1String("N") &&
                                 Venta.Comprobante != kPedido;
    const TExistencias existencias = MueveExistencias(conn, Venta, leidas, almacen, prohibeNegativa);
    MonitorLog.UsaExistencias(&existencias.antes, &existencias.sinFila);
    MonitorLog.SaveHistoryData(&VentaLog, almacen, 0, rezConsts::seBeforeChange, rezConsts::eVenta,
                               HoraTexto(ahora.time()), FechaTexto(ahora.date()));
    // 7. Lines (their stock moved just above).
    VentaDetalle::GuardaDetalleVenta(conn, Venta, almacen, false, leidas);
    // A return that takes back the last pieces of a layaway ends it.
    CierraApartadoDevuelto(conn, Venta);
    paso(7);
    // The stock as this sale's movements left it, as the stock updates returned it.
    MonitorLog.UsaExistencias(&existencias.despues);
    const QDateTime final = QDateTime::currentDateTime();
    MonitorLog.SaveHistoryData(&VentaLog, almacen, 0, rezConsts::seAfterChange, rezConsts::eVenta,
                               HoraTexto(final.time()), FechaTexto(final.date()));
    paso(12);
    // 5. Document and number (the numbering's counter row is the other shared row).
    GuardaComprobante(conn, Venta, p, g);
    paso(5);
    // 11. Points and electronic money (they carry the document number); a return gives back
    // what its sale earned on the goods returned.
    GuardaMonederoElectronico(conn, Venta, Pagos, Config, p, g);
    QuitaGanadoDevuelto(conn, Venta, Config, g);
    paso(11);
    // The leaves the payment was given, as stored now: a user who gave one and was deactivated,
    // deleted or lost the privilege since stores nothing.
    for (const Autoriza::TAutorizacion& a : P.Autorizaciones) Autoriza::ConfirmaAutorizacion(conn, a);
    // Who sells, as stored now: a user deactivated, deleted or no longer granted "Ventas"
    // since his screen opened stores nothing.
    VerificaVendedor(conn, P.iUsuario);
    resultado = g;
  });
  return resultado;
}

EVentaOcupada::EVentaOcupada(const std::string& causa)
    : std::runtime_error(
          "No se pudo guardar la venta: otras cajas están guardando al mismo tiempo ventas de los mismos "
          "artículos o del mismo folio. La venta sigue en pantalla; cóbrela de nuevo."),
      Causa(QString::fromStdString(causa)) {}

} // namespace VentaGuardado
