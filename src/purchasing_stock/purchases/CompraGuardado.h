#pragma once
// What saving and cancelling a purchase write, without widgets. The purchase screen calls
// these after its dialogs (payment or adjustment question, header dialog) and prints, opens
// the drawer and shows the change only after they return:
//
//   CompraGuardado::TParametros p;            // user, register, warehouse, type, totals
//   p.sComprobante = txtComprobante->text();  // "MERCANCIA", "GASTO" or "AJUSTE"
//   const ComprasTypes::TTotalesCompra t = ComprasTypes::CalculaTotales(*CurrentCompra);
//   p.rTotal = t.Total; p.rIva = t.Iva; p.rIeps = t.Ieps; p.rDescuento = t.Descuento;
//   const CompraGuardado::TGuardado g = CompraGuardado::GuardaCompra(conn, *CurrentCompra, pagos, p);
//   // CurrentCompra->Clave == g.Clave: print the ticket of it, then clear the tab
//
//   if (CompraGuardado::CancelarDocumento(conn, clave, p)) ...   // F9, by the key found
//
// One save is one transaction (joined when the connection already has one): the cancellation
// of the purchase a modification replaces, the stock-history header and its three snapshots,
// the compras header (its key from INSERT ... RETURNING), the supplier's last purchase, the
// payments and the credit instalments, the lines with their costs, prices and stock, and the
// deletion of the purchase's open rows (ComprasBackupDet of p.iCaja, p.iUsuario and the
// purchase's Ticket). A failure rolls every row back and reaches the caller with the purchase
// as it came; another register's save of the same rows (an update conflict or a lock time-out)
// reruns the whole save, up to p.Intentos times within p.MsMaximo (then ECompraOcupada).
//
// Stored conventions:
//   - compras.tipo is the type's first letter ("M", "G", "A"); estatus 'A' active, 'C'
//     cancelled; FechaHora the capture moment (the stored one again for a modification),
//     FechaHoraGuarda the moment the row was stored (SelloCaja::MomentoCaja), and a cancelled
//     row (directly or replaced by a modification) FechaHoraCancela and CajaCancela, the
//     moment and p.iCaja of its cancellation. A save or cancellation takes the box's lock of
//     p.iCaja (VentaGuardado::BloqueaCaja) before its stamp and keeps it to its commit, so a
//     cut of the box asked for meanwhile waits for it: the purchase's cash is in exactly one
//     cut, and a cancellation's in the cut of its moment (ECompraCajaOcupada when the box stays
//     held beyond the lock wait).
//   - comprasdet.iva and .ieps hold the line's tax RATES (percent); the document's amounts
//     (compras.iva, .ieps, .total) are the totals handed in, which come from the tax lists.
//   - Stock moves only for lines whose article type is neither 1 (kit) nor 2 (not stocked),
//     by Cantidad × CantidadEqui base units (a CantidadEqui of 0 counts as 1) in the line's
//     receiving warehouse. The type and, for a line of another unit than the article's own,
//     the box size (equivalencias.cantidad_base, its row locked) are read as stored at the
//     save, and the line's unit cost follows the size (a modification's line in a unit its
//     stored purchase received keeps the size that purchase moved); a line in a unit the
//     article no longer has is refused (ECompraError) with nothing stored. comprasdet.factorexistencia keeps that factor (0 for a line that
//     moved nothing), and a cancellation takes back exactly Cantidad × that factor from the
//     warehouse each stored line names, whatever the article's type or box size became since.
//   - An expense ("GASTO") writes no stock history but moves stock like any purchase; an
//     adjustment ("AJUSTE") writes no payment.
//   - A purchase whose payables (xpagar) have payments (xpagarpagos) is neither cancelled nor
//     replaced: ECompraConAbonos, checked inside the transaction.
//
// Every value is bound; every statement goes to the log at the info level first.
#include "core/users/Vigencia.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace db {
class TZConnection;
}
namespace ComprasTypes {
class TCompra;
}
namespace PagoTypes {
class TPagosManager;
}

namespace CompraGuardado {

using money::Currency;

// What the purchase screen hands to the save and the cancellation besides the purchase.
struct TParametros {
  int iUsuario = 0;
  int iCaja = 0;
  int cveAlmacenTrabajo = 0;        // the screen's work warehouse: the history header's warehouse
  QString sComprobante;             // type box: "MERCANCIA", "GASTO" or "AJUSTE"
  // The document number as the screen's document box shows it; empty takes the purchase's
  // NombreDocumento.
  QString sDocumento;
  // The totals shown on screen (ComprasTypes::CalculaTotales): stored in the header (rDescuento,
  // the line discounts, in compras.descuento, which the purchase ticket prints).
  Currency rTotal, rIva, rIeps, rDescuento;
  bool bArtProveedor = false;       // [Compras] ArtProveedor: articulo_proveedores follows the cost
                                    // of articles priced by percentage
  // The purchase is an open purchase of the screen, its lines stored one by one in
  // ComprasBackupDet (iCaja, iUsuario, its Ticket): the save re-reads those rows under lock and
  // stores the purchase only while they hold exactly its lines and its header (supplier,
  // document, date, type, the stored purchase it modifies). Another workstation of the same
  // register and user may have saved it, removed, changed or added a line, or changed the
  // header meanwhile (ECompraCambiada, nothing stored). False for a purchase built without
  // open rows.
  bool bCompraAbierta = true;
  // How many times a save (or a cancellation) runs again after another register's save held
  // or changed one of its rows, and for how long at most.
  int Intentos = 100;
  int MsMaximo = 30000;
  // Called after each numbered step, inside the transaction (tests make a step fail with it),
  // with 0 when a run begins (again after a conflict). The steps of GuardaCompra: 1 the
  // replaced purchase cancelled (modification only), 2 history header and the before and
  // on-change snapshots, 3 compras header, 4 supplier's last purchase and history link,
  // 5 payments and instalments, 6 lines with costs, prices and stock, 7 after snapshot,
  // 8 open rows deleted. Of CancelarDocumento: 21 status 'C', 22 history header, before and
  // on-change snapshots and link, 23 stock taken back, 24 payables 'C', 25 after snapshot.
  std::function<void(int Paso)> DespuesDePaso;
  // The leaves the screen was given for what this save or cancellation stores (A06 to cancel,
  // A03 to replace a stored purchase, A04 for a moved date): each is confirmed first in the
  // transaction (Autoriza::ConfirmaAutorizacion), since the screen's dialogs and the purchase
  // itself may have stayed open a while; one taken away raises Autoriza::EAutorizacionRetirada
  // and nothing is stored.
  std::vector<Autoriza::TAutorizacion> Autorizaciones;
};

// What a save leaves for the screen: the new purchase's key (also in Compra.Clave) and the
// timestamp its header carries.
struct TGuardado {
  int Clave = 0;
  QDateTime FechaHora;
};

// A purchase that cannot be saved or cancelled as asked; what() is the user's message.
class ECompraError : public std::runtime_error {
public:
  explicit ECompraError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Mensaje() const { return QString::fromStdString(what()); }
};
// The purchase's payables have payments: the message the header dialog shows for it.
class ECompraConAbonos : public ECompraError {
public:
  ECompraConAbonos();
};
// A modification whose stored purchase is no longer active (cancelled meanwhile, or gone).
class ECompraNoActiva : public ECompraError {
public:
  explicit ECompraNoActiva(int Clave);
};
// Other registers kept changing the same rows: nothing of the purchase is stored.
class ECompraOcupada : public ECompraError {
public:
  explicit ECompraOcupada(const QString& Causa);
  QString Causa;
};

// The open purchase's rows no longer hold the purchase on screen: another workstation saved
// (or discarded) the purchase, Guardada, or removed, changed or added lines, or changed the
// header (Encabezado: supplier, document, date, type, the stored purchase it modifies).
// Nothing is stored.
class ECompraCambiada : public ECompraError {
public:
  explicit ECompraCambiada(bool Guardada, bool Encabezado = false);
  bool Guardada;

protected:
  // A change of what the lines took from the catalogue, told in Mensaje.
  explicit ECompraCambiada(const QString& Mensaje);
};

// The taxes (IVA, IEPS) of a line's article changed in the catalogue since the line was
// captured: the total paid and the stored tax amounts would not be the catalogue's. Nothing is
// stored; the screen shows the purchase again with the taxes as they are now.
class ECompraImpuestos : public ECompraCambiada {
public:
  ECompraImpuestos(const QString& Articulo, money::Currency IvaAntes, money::Currency IepsAntes,
                   money::Currency IvaAhora, money::Currency IepsAhora);
};

// The register's box stayed held (its cut, or a sale or another purchase at it, being saved) beyond the program's
// lock wait: nothing of the purchase is stored.
class ECompraCajaOcupada : public ECompraError {
public:
  explicit ECompraCajaOcupada(int Caja);
};

// The message of ECompraConAbonos, also for the header dialog's check.
QString MensajeAbonos();

// Saves the purchase. Compra.IsModify: the stored purchase Compra.Clave is cancelled first,
// in the same transaction, with its history linked to it (ECompraNoActiva when it is not
// active any more, ECompraConAbonos when its payables have payments). On success
// Compra.Clave := the new key; nothing else of Compra changes (the screen clears it). On
// failure nothing is stored, Compra is as it came and the exception reaches the caller; on
// success its lines keep the type, box size and unit cost the save read.
// A purchase without lines, supplier or document is refused (ECompraError) before anything
// is written; the screen's own checks come first. With P.bCompraAbierta, a purchase whose open
// rows no longer hold exactly its lines and header is refused (ECompraCambiada) with nothing
// written. The supplier is read in the transaction, its row locked: one that no longer exists,
// or was deleted (estatus 'I') since the header was chosen, is refused (ECompraError).
// Every line's article is read again in the transaction, its row locked: one deleted from the
// catalogue (estatus 'I') since the line was captured is refused (ECompraError), and so is a
// line in the article's own unit when that is no longer its base unit (unless a modification's
// stored purchase received it in that unit); a line whose IVA or IEPS rate is no longer the
// catalogue's is refused (ECompraImpuestos), since the totals handed in and paid were figured
// with the old rates.
TGuardado GuardaCompra(db::TZConnection& conn, ComprasTypes::TCompra& Compra, const PagoTypes::TPagosManager& Pagos,
                       const TParametros& P);

// Cancels the stored purchase of key Documento, in one transaction (joined when one is open):
// estatus 'A' to 'C' first, stamped with the moment and box p.iCaja (whose lock it takes,
// ECompraCajaOcupada when not granted), and when no row changed (already cancelled, or no such key) false
// and nothing else. Otherwise the history (eCancelarCompra, linked to Documento), the stock of
// every stocked line taken back from its receiving warehouse, the payables 'C'; true.
// ECompraConAbonos when the purchase's payables have payments: nothing changes.
bool CancelarDocumento(db::TZConnection& conn, int Documento, const TParametros& P);

// The key of the active purchase of the supplier with that document number, or 0.
int BuscaCompraActiva(db::TZConnection& conn, int Proveedor, const QString& Documento);
// True when any payable row of the purchase has a payment.
bool TieneAbonos(db::TZConnection& conn, int Compra);

// The last cost CostoUnitario / (1 + Descuento / 100) and the average cost of a line: the
// mean of its unit cost and the cost of one base unit known before the purchase,
// UltimoCosto (the unit cost alone when none is known, 0 without a cost); each rounded to
// four decimals. The save takes the known cost as stored when it runs: the supplier's
// registered cost of the article, else the article's last cost.
Currency CostoDescuento(Currency CostoUnitario, Currency Descuento);
Currency CostoPromedio(Currency Costo, Currency CantidadEqui, Currency UltimoCosto);

} // namespace CompraGuardado
