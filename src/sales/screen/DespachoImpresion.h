#pragma once
// What happens to a saved sale document at the printer and the cash drawer: the decision
// alone, with no window and no database, so that every combination of the settings can be
// checked. The sales screen (TfrmVentas::ImprimeComprobante) fills TEntrada, asks Decide,
// pulses the drawer, asks the cashier when told to, and hands the document to Envia.
//
//   TEntrada e{"TICKET", ModoImpresion(ini value), Config.TipoImpresora, ...};
//   TDecision d = Decide(e);
//   if (d.AbreCajon) ... ;  if (d.Pregunta && !yes) return;  Envia(d.Destino, documento);
//
// The table, by document type (PrintActive = the screen's print switch, ShowDlg = [Extra]
// ExVShowDlgPrintTicket):
//   TICKET      only with TipoImpresora tpPrnWindows; ShowDlg → ask (print on yes), else
//               PrintActive → print; PrintMode 0 directly, 1 on a thread, other: nothing
//               (the question is still asked).
//   NOTA        PrintActive or ShowDlg, TipoImpresoraNotas tpPrnWindows → thread, any mode.
//   APARTADO    PrintActive or ShowDlg, TipoImpresora tpPrnWindows → directly, any mode.
//   COTIZACION  likewise → directly, any mode.
//   DEVOLUCION  PrintActive or ShowDlg, TipoImpresora tpPrnWindows → mode 0 directly,
//               1 on a thread, other: nothing.
//   FACTURA, AJUSTE, PEDIDO: never printed here. Only the ticket ever asks.
// The drawer, once per sale, only with EnableCajon. A paid document (TICKET, NOTA, FACTURA,
// APARTADO) opens it whatever the printer kind when one of its payments is of a kind that
// opens the drawer (tipopago.abrircajon), and also when a payment puts money in it (cash,
// dollars, vouchers, a plain kind) unless it is a ticket without a system ticket printer; a
// document paid only by card, credit, credit note, balance in favour or electronic money
// leaves it shut, as there is nothing to take or hand back. A document saved without payment
// (COTIZACION, AJUSTE, DEVOLUCION, PEDIDO) opens it always. A type not in the lists does
// nothing at all.
#include "core/rezFunc.h"

#include <QString>

namespace PagoTypes {
class TPagosManager;
}

namespace DespachoImpresion {

enum class TDestino {
  Ninguno,
  TicketDirecto,
  TicketHilo,
  NotaHilo,
  ApartadoDirecto,
  CotizacionDirecto,
  DevolucionDirecto,
  DevolucionHilo
};

struct TEntrada {
  QString Tipo;                                           // the document type's name
  int PrintMode = 0;                                      // [Config] PrintMode
  rezFunc::TypPrinter TipoImpresora = rezFunc::tpPrnWindows;
  rezFunc::TypPrinter TipoImpresoraNotas = rezFunc::tpPrnWindows;
  bool EnableCajon = false;
  bool PrintActive = false;                               // the print switch
  bool ShowDlgPrinter = true;
  bool PagoAbreCajon = false;                             // a payment's kind opens the drawer
  bool PagoEnCajon = false;                               // a payment puts money in the drawer
};

struct TDecision {
  bool AbreCajon = false;
  bool Pregunta = false;                                  // print only when the cashier says yes
  TDestino Destino = TDestino::Ninguno;
  bool operator==(const TDecision&) const = default;
};

TDecision Decide(const TEntrada& e);

// [Config] PrintMode as read: a value that is no whole number is 0.
int ModoImpresion(const QString& valor);

// The documents the payment dialog is taken for (TICKET, NOTA, FACTURA, APARTADO).
bool DocumentoConPago(const QString& Tipo);
// True when one of the payments is of a kind that opens the drawer.
bool PagosAbrenCajon(const PagoTypes::TPagosManager& Pagos);
// True when one of the payments puts money in the drawer: any mode but card, credit, credit
// note, balance in favour and electronic money.
bool PagosEnCajon(const PagoTypes::TPagosManager& Pagos);

// The document handed to the printouts.
struct TDocumento {
  QString Comprobante;   // the type's name
  QString Caja;
  QString Numero;
  int CveCard = 0;
};

// Hands the document to the destination's printout through the hooks of GanchosVenta
// (an empty hook does nothing). Ninguno does nothing.
void Envia(TDestino Destino, const TDocumento& Documento);

QString NombreDestino(TDestino Destino);

} // namespace DespachoImpresion
