#pragma once
// The save of a paid ticket: the sale header, its document and number, payments, credit,
// lines and stock, order status, balance in favour, line taxes and loyalty points, plus the
// stock-history snapshots, all in one database transaction on the connection given:
//
//   VentaGuardado::TParametros p;          // caja, user, walk-in customer, totals, change
//   ...
//   VentaGuardado::TGuardado g = VentaGuardado::GuardaDatos(conn, venta, pagos, factura, config, p);
//   // g.Venta, g.sNumComp, g.FechaHora for printing and the change dialog
//
// Either every row of the sale is written (and the ticket's open-ticket rows are gone) or
// none is: a failing step rolls the whole save back and the exception reaches the caller
// with the ticket unchanged in the database.
//
// Numbering. NOTA, AJUSTE, COTIZACION, DEVOLUCION, PEDIDO and APARTADO numbers are drawn from
// table FOLIOS, one row per (document letter, caja; caja -1 for a numbering over every caja).
// The save updates that row first, so two registers drawing the same numbering queue on it;
// a register that finds the row changed by a save committed meanwhile gets EConflictoFolio,
// and GuardaDatos runs the whole save again. The number is one more than the highest stored
// document of that numbering or the row's last number drawn (a starting number set by hand
// lives there), whichever is higher, so documents stored by other means are never numbered
// twice; emptying comprobantes and FOLIOS (the data reset) starts over at 1. TICKET and FACTURA numbers are the keys of new
// ComprobanteTicket / ComprobanteFactura rows.
//
// Each step is a function of its own, for callers that need only one of them; every
// statement runs on the connection given with bound values, and joins its transaction.
#include "core/users/Vigencia.h"
#include "platform/db/ZConnection.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace VentasTypes {
class TVenta;
struct TPorDevolver;
}
namespace PagoTypes {
class TPagosManager;
}
namespace Cfdi::Classes {
class TclsFactura;
}
namespace ConfigVentas {
struct TConfigVentas;
}

namespace VentaGuardado {

using money::Currency;

// Another register drew the same document numbering at the same moment; the save that gets
// it has been rolled back (by GuardaDatos) and may simply run again.
class EConflictoFolio : public std::runtime_error {
public:
  explicit EConflictoFolio(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The save met other registers' saves of the same rows more times than it tries (or for longer
// than it waits) and was rolled back: nothing of the sale is stored. what() is the cashier's
// message; Causa the engine's last answer, for the log.
class EVentaOcupada : public std::runtime_error {
public:
  explicit EVentaOcupada(const std::string& causa);
  QString Causa;
};

// A credit note of the payments is no longer active (another register's sale used it after the
// cashier typed it): nothing of the sale is stored. what() is the cashier's message.
class ENotaCreditoUsada : public std::runtime_error {
public:
  explicit ENotaCreditoUsada(int Numero)
      : std::runtime_error(QStringLiteral("La nota de crédito %1 ya no está activa: se usó en otra venta. La venta no "
                                          "se guardó; cóbrela de nuevo.")
                               .arg(Numero)
                               .toStdString()) {}
};

// The customer's balance in favour no longer covers the payments from it (another register's
// sale used it after the payment dialog read it): nothing of the sale is stored.
class ESaldoAFavorInsuficiente : public std::runtime_error {
public:
  ESaldoAFavorInsuficiente()
      : std::runtime_error(QStringLiteral("El saldo a favor del cliente ya no alcanza: se usó en otra venta. La venta "
                                          "no se guardó; cóbrela de nuevo.")
                               .toStdString()) {}
};

// The customer's card no longer holds the points or electronic money paid with it (another
// register's sale spent them after the payment dialog read them): nothing of the sale is stored.
class EMonederoInsuficiente : public std::runtime_error {
public:
  EMonederoInsuficiente()
      : std::runtime_error(QStringLiteral("El monedero electrónico de la tarjeta ya no alcanza: se usó en otra venta. "
                                          "La venta no se guardó; cóbrela de nuevo.")
                               .toStdString()) {}
};

// The kind of a payment no longer exists, has another mode or no longer applies to sales
// (changed at another workstation while the payment dialog was open): nothing of the sale is
// stored. what() is the cashier's message.
class ETipoPagoCambiado : public std::runtime_error {
public:
  explicit ETipoPagoCambiado(const QString& Nombre)
      : std::runtime_error(QStringLiteral("El tipo de pago %1 se borró, cambió de modo o dejó de aceptarse en ventas "
                                          "en otra caja mientras se cobraba. La venta no se guardó; cóbrela de nuevo.")
                               .arg(Nombre)
                               .toStdString()) {}
};

// A sale paid partly in dollars stores their pesos under the shop's default payment kind of
// sales; none is set, or the one set is gone: nothing of the sale is stored. what() is the
// cashier's message.
class ESinTipoPagoPorOmision : public std::runtime_error {
public:
  ESinTipoPagoPorOmision()
      : std::runtime_error(QStringLiteral("No hay un tipo de pago por omisión de ventas con el cual guardar los pesos "
                                          "de los dólares recibidos: elíjalo en la configuración. La venta no se "
                                          "guardó y sigue en pantalla.")
                               .toStdString()) {}
};

// The customer's available credit no longer covers the credit of the payments (another
// register's credit sale to it was stored after the payment dialog read it): nothing of the sale
// is stored. what() is the cashier's message, with the credit available now.
class ECreditoInsuficiente : public std::runtime_error {
public:
  explicit ECreditoInsuficiente(Currency Disponible);
};

// With selling without stock forbidden (config.cantidadnegativa "N" and the stock check of
// [Config] MsgBajoInventario on), a line takes more of an article that controls its stock than
// the warehouse holds as this save finds it under the stock row's lock (another register sold
// it since the line was entered): nothing of the sale is stored. what() is the cashier's
// message, naming the article and what is left of it.
class ESinExistencia : public std::runtime_error {
public:
  ESinExistencia(const QString& Articulo, Currency Quedan);
};

// The customer a sale gives credit to is no longer stored (deleted at another workstation after
// it was put on the ticket): nothing of the sale is stored, no debt is left without a debtor.
// what() is the cashier's message.
class EClienteCreditoBorrado : public std::runtime_error {
public:
  explicit EClienteCreditoBorrado(int Cliente)
      : std::runtime_error(QStringLiteral("El cliente %1 ya no existe: se borró en otra caja mientras se cobraba. La "
                                          "venta a crédito no se guardó; elija el cliente de nuevo.")
                               .arg(Cliente)
                               .toStdString()) {}
};

// The same for a sale that gives no credit: nothing of it is stored, no sale is left to a key
// that names no customer. what() is the cashier's message.
class EClienteBorrado : public std::runtime_error {
public:
  explicit EClienteBorrado(int Cliente)
      : std::runtime_error(QStringLiteral("El cliente %1 ya no existe: se borró en otra caja mientras se cobraba. La "
                                          "venta no se guardó; elija el cliente de nuevo o quítelo.")
                               .arg(Cliente)
                               .toStdString()) {}
};

// The order the ticket delivers, or saves again with its changes, is no longer open (another
// register delivered it after this one loaded it): nothing of the ticket is stored. what() is
// the cashier's message; Documento names what was not stored ("La venta", "El pedido").
class EPedidoEntregado : public std::runtime_error {
public:
  explicit EPedidoEntregado(int Numero, const QString& Documento = QStringLiteral("La venta"))
      : std::runtime_error(QStringLiteral("El pedido %1 ya no está pendiente: se entregó en otra venta. %2 no "
                                          "se guardó.")
                               .arg(Numero)
                               .arg(Documento)
                               .toStdString()) {}
};

// The box's lock was not granted within the program's lock wait: a cut of the box, or another
// sale or a purchase at it, held it all that time. Nothing of the sale is stored. what() is the cashier's
// message.
class ECajaOcupada : public std::runtime_error {
public:
  explicit ECajaOcupada(int Caja)
      : std::runtime_error(QStringLiteral("No se pudo guardar la venta: la caja %1 estuvo ocupada todo este tiempo con "
                                          "su corte, otra venta o una compra. La venta no se guardó y sigue en "
                                          "pantalla; cóbrela de nuevo.")
                               .arg(Caja)
                               .toStdString()) {}
};

// The user the sale is saved for is no longer an active user granted "Ventas" (deactivated,
// deleted, or the option taken away while the sales screen stayed open): nothing of the sale
// is stored. what() is the cashier's message.
class EVendedorSinPermiso : public std::runtime_error {
public:
  explicit EVendedorSinPermiso(bool Activo);
};

// The user of a sale, read again in the caller's transaction: an active user granted the
// menu option "Ventas" as committed now, the right the menu opened the screen
// with; otherwise EVendedorSinPermiso. GuardaDatos asks it last in every run, before the commit.
void VerificaVendedor(db::TZConnection& conn, int Usuario);

// What the sales screen hands to the save besides the ticket and its payments.
struct TParametros {
  int iCaja = 0;
  int iUsuario = 0;
  int CveClienteGeneral = 0;   // walk-in customer, 0 when none
  int cveAlmacenTrabajo = 0;
  Currency rSubtotal, rIva, rIeps, rTotal, rRedondeo;
  Currency rCambio;            // change handed back; AJUSTE, COTIZACION, DEVOLUCION, PEDIDO store 0
  QString sTarjeta;            // card number typed in the card box, for a card without a puntos row
  // The leaves the ticket's payment was given (V23, a layaway without its forced advance):
  // GuardaDatos confirms each in its transaction (Autoriza::ConfirmaAutorizacion) before the
  // commit, and a leave taken away meanwhile stores nothing (Autoriza::EAutorizacionRetirada).
  std::vector<Autoriza::TAutorizacion> Autorizaciones;
  // How many times GuardaDatos runs the save when another register's save holds or changed
  // one of its rows (numbering, stock, customer, card), and for how long at most; each run
  // waits for a held row up to the connection's LockTimeout. Then EVentaOcupada.
  int Intentos = 100;
  int MsMaximo = 30000;
  // Called by GuardaDatos after each numbered step, inside the transaction (tests make a
  // step fail with it); with 0 when a run of the save begins (again after a conflict).
  std::function<void(int Paso)> DespuesDePaso;
};

// What a save leaves for the screen: the sale key, the document number and the timestamp
// every row of the sale carries.
struct TGuardado {
  QString Venta;
  QString sNumComp;
  QDateTime FechaHora;
  int CveApartado = 0;
  Currency EfectivoDevolucion;   // a return: the cash it hands back (AbonaDevolucion)
  // A return: what the sale had earned on the customer's card for the goods returned and the
  // card no longer holds (spent since), so it could not be taken back (QuitaGanadoDevuelto).
  Currency TarjetaNoRetirado;
};

// The FOLIOS row of a numbering shared by every caja.
constexpr int kCajaGlobal = -1;

// The next number of a numbering (letter, caja or kCajaGlobal), drawn inside the caller's
// transaction: the FOLIOS row is locked, the number is the higher of the highest stored
// document and the row's number, + 1.
// EConflictoFolio when another register drew the same numbering meanwhile: roll back and run
// the whole sequence again.
int SiguienteFolio(db::TZConnection& conn, const QString& letra, int caja);
// A number chosen by hand for a document of a numbering (a renumbered document): locks the
// FOLIOS row as SiguienteFolio does, so a save drawing the same numbering waits for the
// caller's commit and then draws above it, and records numero when it is above the last
// number drawn. EConflictoFolio as SiguienteFolio.
void TomaFolio(db::TZConnection& conn, const QString& letra, int caja, int numero);
// Tests only: called right before SiguienteFolio or TomaFolio locks a numbering's FOLIOS row,
// with the letter and the caja of the row (kCajaGlobal for a shared numbering).
extern std::function<void(const QString& Letra, int Caja)> AntesDeBloquearFolio;
// Whether a document letter is numbered per caja: its config flag (notaglobal, ajusteglobal,
// cotizacionglobal, devolucionglobal, pedidoglobal) is "N" as stored now, read in the caller's
// transaction, so a save follows the settings another workstation changed since its tab opened.
// False for a layaway (R: always over every caja) and for TICKET and FACTURA (their counters).
bool NumeracionPorCaja(db::TZConnection& conn, const QString& letra);
// The next number of a document letter kept in FOLIOS (NOTA, AJUSTE, COTIZACION, DEVOLUCION,
// PEDIDO, APARTADO) for a document of caja, in the scope stored when its FOLIOS row is locked:
// the settings lock the letter's rows when they switch its scope (BloqueaNumeracion), so a
// switch in progress is waited for and one committed after the scope was first read reruns
// the save (EConflictoFolio) in the new scope.
int FolioDeDocumento(db::TZConnection& conn, const QString& letra, int caja);
// A number chosen by hand for a document of caja of a letter kept in FOLIOS (a renumbered
// document): TomaFolio on the row of the scope stored when that row is locked, read as
// FolioDeDocumento reads it (EConflictoFolio when a switch committed meanwhile). The FOLIOS box
// of that scope: caja, or kCajaGlobal for a shared numbering.
int TomaFolioDeDocumento(db::TZConnection& conn, const QString& letra, int caja, int numero);
// Locks every FOLIOS row of a letter in the caller's transaction, as a switch of its scope
// does: a save drawing a number of it waits for the switch's commit and then reads the new
// scope, and the switch waits for a save in progress.
void BloqueaNumeracion(db::TZConnection& conn, const QString& letra);

// The box's lock: its cajas row (every box's for 0) locked in the caller's transaction,
// waiting for the workstation that holds it with the program's bounded lock wait
// (db::ConEspera); false when that runs out (the caller tells why and stores nothing). A sale
// (and a purchase) holds its box's lock from before its stamp to its commit, and a cut of the box takes it once
// its end is fixed: so every sale stamped up to that end has committed before the cut reads
// its figures, and every sale stamped later belongs to the next cut. A box without a cajas row
// (the data reset empties the table) gets it back first, committed on its own, so a lock of
// every box taken meanwhile waits for the document that holds it.
[[nodiscard]] bool BloqueaCaja(db::TZConnection& conn, int caja);

// What the customer may still take on credit: its credit limit less what it still owes on its
// active credit instalments (importe - pagado of its xcobrar rows in state 'A'). The payment
// dialog shows and checks it; the save checks it again under the customer's lock.
Currency CreditoDisponible(db::TZConnection& conn, int cliente);
// Whether the shop checks its customers' credit limit ("Verificar el LIMITE DE CRÉDITO del
// cliente.", config.limitecred 'S') as stored now, read in the caller's transaction: a save
// follows what another workstation's settings changed since the sales screen read them.
bool LimiteCreditoRevisado(db::TZConnection& conn);

// The letter of a document name (FACTURA F, NOTA N, TICKET T, AJUSTE A, COTIZACION C,
// DEVOLUCION D, PEDIDO P, APARTADO R); empty for an unknown name.
QString LetraComprobante(const QString& Comprobante);
// The customer of the stored sale Venta becomes Cliente (null: none), and with it what the sale
// binds to its customer: the instalments of its credit (what is still owed on the sale is owed
// by its customer) and its layaway (printed, paid and counted in the cut under its customer).
// Without a customer the instalments and the layaway keep theirs: a debt is never left
// without a debtor. A layaway's payments keep the customer who paid them. Runs in the
// caller's transaction; the number of sales changed (0 when there is no such sale).
int CambiaClienteVenta(db::TZConnection& conn, int Venta, const QVariant& Cliente);

// The name of a document letter (F FACTURA, ..., R APARTADO); empty for an unknown letter.
QString NombreComprobante(const QString& Letra);

// Why the stored document of key Comprobante (a list showed it as Letra Numero of cash box
// Caja, the names the text uses) cannot be printed again, as the cashier is told it: it no
// longer exists, it is no longer the active document of its sale (cancelled, used,
// renumbered or converted, also at another register after a list showed it as active; the
// text names the document the sale has now), or, for a layaway document, its layaway is
// closed. Empty when it can be printed: the printouts find only active documents and open
// layaways, so any other document would print nothing, or an empty form, in silence.
QString MotivoSinReimpresion(db::TZConnection& conn, int Comprobante, const QString& Letra, int Numero, int Caja);

// The header: takes the box's lock (BloqueaCaja; ECajaOcupada when it is not granted), then
// sets g.FechaHora (SelloCaja::MomentoCaja of the server's clock), the ticket's Venta (the
// new key, or the order's key for an order saved again, whose old lines give their stock back
// first), its Cliente (the walk-in customer when it had none) and, for a layaway, its CveApartado with the apartados
// row and one ApartadosAbonoGeneral row per payment.
void GuardaVenta(db::TZConnection& conn, VentasTypes::TVenta& Venta, const PagoTypes::TPagosManager& Pagos,
                 const TParametros& P, TGuardado& g);

// The comprobantes row and its number (g.sNumComp); an order saved again keeps its number and
// row. Whether the document's numbering is per caja is read as stored (NumeracionPorCaja).
void GuardaComprobante(db::TZConnection& conn, const VentasTypes::TVenta& Venta, const TParametros& P, TGuardado& g);

// The payment rows of a sale (none for AJUSTE, COTIZACION, DEVOLUCION, PEDIDO), the customer's
// and seller's last sale, dollars, the credit note used and the credit instalments.
void GuardaPagos(db::TZConnection& conn, VentasTypes::TVenta& Venta, const PagoTypes::TPagosManager& Pagos,
                 const TParametros& P, const TGuardado& g);
// An invoice paid on credit: the one CREDITO payment with the invoice total, then GuardaPagos.
void GuardaCredito(db::TZConnection& conn, VentasTypes::TVenta& Venta, const PagoTypes::TPagosManager& Pagos,
                   const Cfdi::Classes::TclsFactura& Factura, const TParametros& P, const TGuardado& g);
// A return (DEVOLUCION of the sale VentaRef) pays back in cash only what the customer had paid
// on that sale beyond its new, lower total: its total first lowers what the customer still owes
// on the sale. That part is credited, under the payment kind of mode NOTA DE CREDITO (which
// brings no cash into a drawer), to the sale's active credit instalments, oldest first (an
// XCOBRARPAGOS row each and their pagado), then to its active layaway (an ApartadosAbonoGeneral
// row), every row with the return's moment and box. Without such a payment kind, and something
// owed, nothing is stored (std::runtime_error with the cashier's message). g.EfectivoDevolucion
// is what the return hands back in cash.
void AbonaDevolucion(db::TZConnection& conn, const VentasTypes::TVenta& Venta, const TParametros& P, TGuardado& g);
// What of a stored return's total (d: the alias of its ventas row in the caller's query)
// AbonaDevolucion credited to the debt of the sale returned, as an SQL expression: the return
// handed back its total less this in cash. The one formula of the cash cut, the withdrawal
// watcher and the cancellation.
QString SqlAbonadoPorDevolucion(const QString& d);
// What a stored return (its ventas key) did with its total: the part credited to the debt of
// the sale returned (SqlAbonadoPorDevolucion) and the rest, handed back in cash, as the
// change dialog showed it and the cash cut counts it. Both 0 for a key that is no sale.
struct TDevuelto {
  Currency Abonado;
  Currency Efectivo;
};
TDevuelto DevueltoPorDevolucion(db::TZConnection& conn, int Devolucion);
// What a return of the sale Venta may still give back: the sale's total less the totals of its
// active returns, and what the customer still holds of each of its lines (the quantity less
// what was returned). Not read (Leido false) for a key that is no sale. The sales screen reads
// it with the return's lines; the save reads it again under the sale's lock.
VentasTypes::TPorDevolver LeePorDevolver(db::TZConnection& conn, int Venta);
// The loyalty card's row of a card number as the till, "Cambio de puntos" and a cancellation all
// take it: the first (lowest key) where the number is stored more than once. SQL with the
// parameter :idcard, giving clave, puntos, uventa and fechauventa.
QString SqlTarjeta();
// Loyalty cards. A card's balance lives in its puntos row; every movement of it also writes one
// MONEDERO_HISTORIAL row whose SaldoAnterior and Saldo are the row's balance before and after, as
// the statement that moved it returned them, so the card's latest history row always tells its
// balance. tipo says what moved it: 'G' a sale earned it, 'P' a sale paid with it, 'D' a return
// took back what its sale had earned on the goods returned, 'C' a cancellation took back what its
// sale had earned, 'R' a cancellation gave back what its sale had paid with it, 'X' points
// exchanged at "Cambio de puntos" (no document: venta 0). importe is
// always the amount moved (never negative); SaldoAnterior and Saldo tell its direction.
//
// The rows of a card table (PAGOSMONEDERO, MONEDERO_HISTORIAL) that a sale wrote, with their
// card number and amount (credencial, importe): recorded with the number of the document the
// sale was saved with and the sale's time stamp. The document may since have been converted or
// renumbered (the old one is kept cancelled), so any document of the sale, of any type or status,
// names the rows. With DeSusDevoluciones, the rows its active returns wrote instead, under their
// own numbers and stamps. Condicion narrows them further (a condition on m, the card table). SQL
// with the parameter :venta (the sale's key).
QString SqlTarjetaDeLaVenta(const QString& Tabla, const QString& Condicion = {}, bool DeSusDevoluciones = false);
// What sale Venta earned on each card ('G') and what its returns took back of it ('D'), by card
// number; only the cards that still hold something of it.
struct TGanadoTarjeta {
  Currency Ganado, Devuelto;
  Currency Queda() const { return Ganado - Devuelto; }
};
std::map<QString, TGanadoTarjeta> GanadoPorTarjeta(db::TZConnection& conn, int Venta);
// A card's movement by Importe (taken off when Quita), on the card's row the till reads for its
// number (SqlTarjeta), with its history row of the type given under the document number and
// moment given. What is taken off never leaves the card below zero: the card gives what it holds
// of it. The amount moved (0 when the card has no row; no history row then).
Currency MueveSaldoTarjeta(db::TZConnection& conn, const QString& Credencial, Currency Importe, bool Quita,
                          const QString& Tipo, int Numero, const QDateTime& Momento);
// "Cambio de puntos": Importe taken off the card's row Clave only when the row still holds it
// (another register may have spent it since it was shown), with its history row 'X' under
// document number 0 and the server's moment, in the caller's transaction. False, with nothing
// written, when the row is gone or holds less.
bool CambiaPuntosTarjeta(db::TZConnection& conn, int Clave, Currency Importe);
// What the active returns of sale Venta handed back in cash: their totals less what of them
// lowered the customer's debt on the sale (SqlAbonadoPorDevolucion). The one figure of the
// return's earnings step and the cancellation.
Currency EfectivoDeSusDevoluciones(db::TZConnection& conn, int Venta);
// A return (DEVOLUCION of the sale VentaRef) takes back from each card what the sale earned on
// the goods returned, by the sale's own rate: after it the card keeps of the sale's earnings the
// share of the sale's total the customer still holds (nothing after a full return), less what
// earlier returns of the sale took. Electronic money ([Extra] Choice not 0), earned on the cash
// paid, keeps no more than its share of the sale's cash (CONTADO) the returns have not handed
// back (EfectivoDeSusDevoluciones). What a card no longer holds (spent since) stays spent:
// g.TarjetaNoRetirado tells how much, for the cashier.
void QuitaGanadoDevuelto(db::TZConnection& conn, const VentasTypes::TVenta& Venta,
                         const ConfigVentas::TConfigVentas& Config, TGuardado& g);

// A return (DEVOLUCION of the sale VentaRef) after which the customer holds nothing of the
// sale's active layaway (every line of the sale wholly returned, as the lines step left them)
// ends that layaway: it and its lines are cancelled ('C'), as a cancelled layaway's are, so it
// is neither held, printed nor collectable as an active layaway; its payments and what the
// returns credited to it stay. Locks the layaway before reading the lines.
void CierraApartadoDevuelto(db::TZConnection& conn, const VentasTypes::TVenta& Venta);
// The order a sale delivers is marked used ('U'); saving the order itself changes nothing.
void CambiarEstatusPedido(db::TZConnection& conn, const VentasTypes::TVenta& Venta);
// The customer's balance in favour loses what the sale took from it.
void GuardaSaldoAFavor(db::TZConnection& conn, const VentasTypes::TVenta& Venta, const PagoTypes::TPagosManager& Pagos);

// Loyalty points ([Extra] Choice 0) or electronic money (1) of the sale; sets the ticket's
// ImportePagoMonederoElectronico, ImportePagoContado and ImporteTotalExcluido.
void GuardaMonederoElectronico(db::TZConnection& conn, VentasTypes::TVenta& Venta,
                               const PagoTypes::TPagosManager& Pagos, const ConfigVentas::TConfigVentas& Config,
                               const TParametros& P, const TGuardado& g);
// Points: Importe / PPesos × PPuntos on the ticket's card (a new puntos row for a card typed
// without one). PPesos 0 gives no points.
void AcumulaPuntos(db::TZConnection& conn, const VentasTypes::TVenta& Venta, const ConfigVentas::TConfigVentas& Config,
                   const TParametros& P, const TGuardado& g, Currency Importe);
// Electronic money: the amount paid with it is charged, a percentage of the cash paid
// (tabuladorDE, or [Extra] PorcentajeDE when the table is empty) is credited.
void GuardaMonedero(db::TZConnection& conn, const VentasTypes::TVenta& Venta, const ConfigVentas::TConfigVentas& Config,
                    const TGuardado& g);

// A sale to a customer of its own, or giving credit, locks the customer's row
// (EClienteCreditoBorrado on credit, EClienteBorrado otherwise, when it is gone) and, giving
// credit, with the credit limit checked as stored now (LimiteCreditoRevisado, not the
// screen's Config.bLimiteCred), reads its available credit as committed: a credit beyond it is
// refused with ECreditoInsuficiente (a second register's credit sale to the customer waits for
// the first's commit and then sees its instalments).
//
// The whole save in one transaction (joined when the connection already has one), in the
// name of a user who is still allowed to sell (VerificaVendedor). The header
// takes the box's lock before the stamp and the save holds it to the commit, so a cut of the
// box asked for meanwhile waits for this sale (ECajaOcupada, with no new run, when the box
// stays held beyond the lock wait). Before the lines it locks the stock rows it will move (and the articles whose last sale it writes), in
// article order, waiting for other registers' saves of them, and writes the before snapshot
// from the stock the locks return; on a conflict or deadlock with another
// register (EConflictoFolio, update conflict, lock time-out) it rolls back and runs again
// after a short random pause, up to P.Intentos times within P.MsMaximo, then EVentaOcupada.
// The steps, in the order they run: stock-history header, header, return event, on-change
// snapshot and link, payments or credit, order status, balance in favour, line taxes, the
// ticket's open-ticket rows deleted; then what other registers contend for, held only to the
// commit: the stock locks and the before snapshot, lines and stock, after snapshot, document
// and number, points (DespuesDePaso gets their numbers in this order: 0, 1, 2, 4, 6, 8, 9,
// 10, 13, 7, 12, 5, 11). Venta.Venta, Cliente and CveApartado are set as the steps leave them; on
// failure the ticket is as it came.
//
// A return (DEVOLUCION of a sale) takes, after the box's lock, the sale's lock (a cancellation
// takes them in that order), reads what is left of the sale (LeePorDevolver, into the ticket's
// PorDevolver) and stores as its total and rounding what VentasTypes::Totales gives with it (P's
// are the screen's): another register's return or cancellation of the same sale waits for this
// commit, or this save waits for it and counts it, so the returns of a sale never hand back
// more than was paid for it.
TGuardado GuardaDatos(db::TZConnection& conn, VentasTypes::TVenta& Venta, const PagoTypes::TPagosManager& Pagos,
                      const Cfdi::Classes::TclsFactura& Factura, const ConfigVentas::TConfigVentas& Config,
                      const TParametros& P);

} // namespace VentaGuardado
