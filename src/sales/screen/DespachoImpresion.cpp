/*
 * Works out, for a finished sales document, whether the cash drawer opens, whether to ask about
 * printing and which print route applies. Decide only computes a TDecision from its input; Envia
 * carries out a route by calling the hook registered for it. The remaining functions classify
 * document types and payments, parse the print mode and name the routes.
 */
#include "sales/screen/DespachoImpresion.h"

#include "sales/GanchosVenta.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentasTypes.h"

namespace DespachoImpresion {

namespace {

const QString kTicket = QStringLiteral("TICKET");
const QString kNota = QStringLiteral("NOTA");
const QString kFactura = QStringLiteral("FACTURA");
const QString kApartado = QStringLiteral("APARTADO");
const QString kCotizacion = QStringLiteral("COTIZACION");
using VentasTypes::kDevolucion;
const QString kAjuste = QStringLiteral("AJUSTE");
const QString kPedido = QStringLiteral("PEDIDO");

// Shares no type with DocumentoConPago. A type found in neither list gets an untouched TDecision
// from Decide.
bool SinPago(const QString& tipo)
{
  return tipo == kCotizacion || tipo == kAjuste || tipo == kDevolucion || tipo == kPedido;
}

} // namespace

bool DocumentoConPago(const QString& Tipo)
{
  return Tipo == kTicket || Tipo == kNota || Tipo == kFactura || Tipo == kApartado;
}

bool PagosAbrenCajon(const PagoTypes::TPagosManager& Pagos)
{
  for (int i = 0; i < Pagos.Count(); ++i)
    if (Pagos.Items(i)->AbrirCajon())
      return true;
  return false;
}

// One payment outside the five listed modes is enough, so card plus another mode gives true. An
// empty list gives false, and a new mode counts as drawer money unless it is added here.
bool PagosEnCajon(const PagoTypes::TPagosManager& Pagos)
{
  using namespace PagoTypes;
  for (int i = 0; i < Pagos.Count(); ++i) {
    const QString& modo = Pagos.Items(i)->Modo();
    if (modo != kModoTarjeta && modo != kModoCredito && modo != kModoNotaCredito && modo != kModoSaldoAFavor &&
        modo != kModoMonedero)
      return true;
  }
  return false;
}

// Text that is not a number gives 0, the direct route in Decide. Other numbers pass unchanged: 5
// selects no route for a ticket or a return.
int ModoImpresion(const QString& valor)
{
  bool ok = false;
  const int modo = valor.trimmed().toInt(&ok);
  return ok ? modo : 0;
}

TDecision Decide(const TEntrada& e)
{
  TDecision d;
  const QString& tipo = e.Tipo;
  const bool windows = e.TipoImpresora == rezFunc::tpPrnWindows;
  // EnableCajon is required in both cases. With PagoEnCajon alone, a TICKET on a printer that is
  // not Windows leaves the drawer shut, while a NOTA opens it.
  if (DocumentoConPago(tipo))
    d.AbreCajon = e.EnableCajon && (e.PagoAbreCajon || (e.PagoEnCajon && (tipo != kTicket || windows)));
  else if (SinPago(tipo))
    d.AbreCajon = e.EnableCajon;
  else
    return d;

  if (tipo == kTicket) {
    if (!windows)
      return d;
    // The dialog setting outranks PrintActive, and the route is still filled in beside the
    // question.
    if (e.ShowDlgPrinter)
      d.Pregunta = true;
    else if (!e.PrintActive)
      return d;
    if (e.PrintMode == 0)
      d.Destino = TDestino::TicketDirecto;
    else if (e.PrintMode == 1)
      d.Destino = TDestino::TicketHilo;
    return d;
  }

  if (tipo == kFactura || tipo == kAjuste || tipo == kPedido)
    return d;
  // Here ShowDlgPrinter merely lets printing go on; Pregunta is set for tickets alone.
  if (!e.PrintActive && !e.ShowDlgPrinter)
    return d;

  // Notes have their own printer setting, so they must be handled before the test on the general
  // printer.
  if (tipo == kNota) {
    if (e.TipoImpresoraNotas == rezFunc::tpPrnWindows)
      d.Destino = TDestino::NotaHilo;
  } else if (!windows) {
    return d;
  } else if (tipo == kApartado) {
    d.Destino = TDestino::ApartadoDirecto;
  } else if (tipo == kCotizacion) {
    d.Destino = TDestino::CotizacionDirecto;
  } else if (tipo == kDevolucion) {
    if (e.PrintMode == 0)
      d.Destino = TDestino::DevolucionDirecto;
    else if (e.PrintMode == 1)
      d.Destino = TDestino::DevolucionHilo;
  }
  return d;
}

// A route whose hook is not set does nothing and reports nothing. The threaded routes share
// IniciaHilo, which tells them apart by Destino.
void Envia(TDestino Destino, const TDocumento& Documento)
{
  const auto& g = GanchosVenta::DestinosImpresion();
  const QString& c = Documento.Comprobante;
  switch (Destino) {
  case TDestino::Ninguno:
    return;
  case TDestino::TicketDirecto:
    if (g.TicketDirecto)
      g.TicketDirecto(c, Documento.Caja, Documento.Numero, Documento.CveCard);
    return;
  case TDestino::ApartadoDirecto:
    if (g.ApartadoDirecto)
      g.ApartadoDirecto(Documento.Caja, Documento.Numero);
    return;
  case TDestino::CotizacionDirecto:
    if (g.CotizacionDirecto)
      g.CotizacionDirecto(c, Documento.Caja, Documento.Numero);
    return;
  case TDestino::DevolucionDirecto:
    if (g.DevolucionDirecto)
      g.DevolucionDirecto(c, Documento.Caja, Documento.Numero);
    return;
  case TDestino::TicketHilo:
  case TDestino::NotaHilo:
    if (g.IniciaHilo)
      g.IniciaHilo(Destino, c, Documento.Caja, Documento.Numero, Documento.CveCard);
    return;
  case TDestino::DevolucionHilo:
    // A return's thread carries no card.
    if (g.IniciaHilo)
      g.IniciaHilo(Destino, c, Documento.Caja, Documento.Numero, 0);
    return;
  }
}

QString NombreDestino(TDestino Destino)
{
  // A new TDestino value needs a case here and in Envia; without one the name comes back empty.
  switch (Destino) {
  case TDestino::Ninguno: return QStringLiteral("Ninguno");
  case TDestino::TicketDirecto: return QStringLiteral("TicketDirecto");
  case TDestino::TicketHilo: return QStringLiteral("TicketHilo");
  case TDestino::NotaHilo: return QStringLiteral("NotaHilo");
  case TDestino::ApartadoDirecto: return QStringLiteral("ApartadoDirecto");
  case TDestino::CotizacionDirecto: return QStringLiteral("CotizacionDirecto");
  case TDestino::DevolucionDirecto: return QStringLiteral("DevolucionDirecto");
  case TDestino::DevolucionHilo: return QStringLiteral("DevolucionHilo");
  }
  return {};
}

} // namespace DespachoImpresion
