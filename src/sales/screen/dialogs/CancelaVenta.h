#pragma once
// Cancelling a stored sale (the sales screen's "Cancelar venta anterior", Ctrl+Z): the sale,
// its document, its receivable instalments and, for a layaway, its layaway row and lines
// become 'C', and the stock its save took goes back to the work warehouse, with the
// stock-history entry of the cancellation:
//
//   if (!CancelaVenta::CancelaVenta(conn, venta, QStringLiteral("TICKET"), cveAlmacenTrabajo))
//     ... the sale is gone or was cancelled meanwhile: nothing was written ...
//
// Everything runs in one transaction on the connection given (joined when the caller has
// one): a failing statement leaves the sale active and the stock as it was. The stock rows it
// moves are locked in article order (the order of every sale, purchase and count) before the
// stock history reads them, so the history's "before" is the stock this cancellation moved; a
// row another register holds is waited for, and when that register's save commits the
// cancellation runs again over what it committed. When other registers keep the rows for
// longer than the retries last, ECancelacionOcupada says so in Spanish, with nothing written.
//
// What goes back is what the save moved, read from the stored rows, never from today's
// catalogue: each line still held by the customer (quantity less returned) in base units by
// the factor stored with it (ventasdet.cantidadequi), each kit component by its own stored row
// (in the share of the kit not returned), nothing for a kit line itself nor for an article
// without stock (tipo 2). A warehouse without a stock row for the article gets one.
//
// A sale that delivered an order (ventas.pedido) moved no stock when it was saved: its
// cancellation gives none back and makes the order active again, ready to be delivered, holding
// its goods again: what the sale's returns put on the shelf leaves the stock again.
//
// The customer's money the sale used comes back: the balance in favour, the credit notes and
// the card's electronic money or points spent on it (and what the sale earned on the card, less
// what its returns took back, goes, down to what the card holds), and its cash and vouchers (with the cash received on the account of its credit up to
// the cancellation), less what the sale's returns already handed back in cash (counted first against the balance, then the card, then the notes,
// then the cash and vouchers: a note the returns paid part of stays used and the rest of it comes
// back in cash; a voucher goes back whole against the change given for it, and the customer
// gives back in cash what the returns paid out of it). The balance goes back to the customer
// whose balance paid as a layaway's payment row records it; for any other sale, to the customer
// the sale names.
//
// Not reversed: the payments, the payments on account and dollars stay recorded (the cash cut
// of the cancelling box hands back what an earlier cut counted, and the cash paid on the
// account, by the moment and box of the cancellation), a layaway's payment rows, the articles'
// last sale and the returns made against the sale.
#include "core/users/Autoriza.h"
#include "platform/db/ZConnection.h"
#include "platform/money/Currency.h"

#include <QString>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace CancelaVenta {

// One stored row of a sale as the cancellation reads it.
struct TRenglonVendido {
  int Orden = 0;
  int Juego = 0;               // 0 the line itself, 1, 2, ... its kit components
  int Articulo = 0;
  int Tipo = 3;                // articulos.tipo: 0 bulk, 1 kit, 2 not stocked, 3 normal
  money::Currency Cantidad;    // as stored: in the line's unit, a component's in base units
  money::Currency Devolucion;  // returned so far (lines only)
  money::Currency Factor;      // base units in the line's unit (cantidadequi)
};

// What one row gives back to stock, in base units; the kit line of a component row (same
// Orden, Juego 0) tells what share of the kit the customer still holds. Zero: nothing moves.
money::Currency CantidadRegresa(const TRenglonVendido& Renglon, const TRenglonVendido* Kit);

// What the returns of a sale put back on the shelf from one of its stored rows, in base units,
// by the formula that moved it: a line's returned quantity in the base units its sale took per
// unit, a kit component's share of the kits returned; nothing for a kit line or an article
// without stock. A sale that delivered an order takes it off again when cancelled: the order,
// open again, holds those goods.
money::Currency CantidadDevuelta(const TRenglonVendido& Renglon, const TRenglonVendido* Kit);

// The components the returns of a kit line stored without component rows (the line of a sale
// that delivered an order) put back: the kit's make-up now times the kits returned, as those
// returns moved them.
std::vector<std::pair<int, money::Currency>> ComponentesDevueltos(db::TZConnection& conn, const TRenglonVendido& Kit);

// The part of sale Venta's cash and vouchers (each voucher for what it paid) that its active
// returns already paid back out of a drawer, once they have counted against the balance in
// favour, the card's money and the credit notes the sale used, less what of a credit note the
// returns paid part of (the note stays used) the customer still paid: a cancellation hands back
// the sale's cash and its vouchers whole (taking back the change given against them) less this
// amount, in cash; the cash cut counts it so.
money::Currency EfectivoPagadoEnDevoluciones(db::TZConnection& conn, int Venta);

// The condition that a payment on a customer's account (XCOBRARPAGOS) of payment kind tp (a
// tipopago alias, joined on its kind) brought cash into the drawer: every mode but the card's
// and the credit note's, whichever kind of that mode it was paid with; a payment of no kind is
// cash. The cash cut's customer-payment item and AbonosEnEfectivo both count by it.
QString SqlAbonoEnEfectivo(const QString& tp);

// The cash received on the account of sale Venta's credit (XCOBRARPAGOS rows of its xcobrar
// instalments, SqlAbonoEnEfectivo, as the cash cut counts them), for a cancelled sale only
// those stamped up to its cancellation: its cancellation hands that cash back, and the cash cut
// of the cancelling box counts it going out.
money::Currency AbonosEnEfectivo(db::TZConnection& conn, int Venta);

// Cancels sale Venta whose document type name is TipoComp (its comprobantes row of that
// letter is cancelled) at cash box Caja (0: the sale's own box). The sale keeps the moment and
// the box of its cancellation (FechaHoraCancela, CajaCancela), stamped under that box's lock
// (VentaGuardado::BloqueaCaja, ECancelacionOcupada when it is not granted): a sale counted by
// an earlier cash cut has its money handed back out of that box's drawer, and exactly one cut
// of that box counts it. False, with nothing written, when the sale does not exist or is no
// longer active, or has no active document of that type any more (another register converted
// it meanwhile).
// What the sale earned on the customer's card and the card has spent since cannot be taken back:
// the card gives what it holds and stays at zero; TarjetaNoRetirado (when given) receives what
// could not be taken, for the cashier.
// With Autorizacion, the leave the command was given (V05, by the cashier or a supervisor) is
// confirmed first in the transaction (Autoriza::ConfirmaAutorizacion): a user deactivated or
// deprived of it while the chooser and the question were open cancels nothing
// (Autoriza::EAutorizacionRetirada).
bool CancelaVenta(db::TZConnection& conn, int Venta, const QString& TipoComp, int cveAlmacenTrabajo, int Caja = 0,
                  money::Currency* TarjetaNoRetirado = nullptr, const Autoriza::TAutorizacion* Autorizacion = nullptr);

// Called inside the cancellation's transaction once the sale is marked cancelled with its
// moment, before anything else is written (tests hold the cancellation open there); empty by
// default.
extern std::function<void()> TrasMarcar;

// Other registers kept moving the same stock rows for longer than the cancellation retries;
// or (with the box) the cancelling box stayed held by its cut, a sale or a purchase beyond the
// lock wait. Nothing was written.
struct ECancelacionOcupada : std::runtime_error {
  ECancelacionOcupada();
  explicit ECancelacionOcupada(int Caja);
};

} // namespace CancelaVenta
