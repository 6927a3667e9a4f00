#pragma once
// The print procedures other windows call for a printout of their own: the sale documents
// (by type, number and cash box), the cash cut, the purchase ticket and the article labels.
// The reprint window owns one of these and forwards its Print button to it; any other caller
// makes one, calls one Imprime... and lets it go:
//
//   ReimprimirImpresion::TImpresionesReimprimir imp;
//   imp.ImprimeComprobante("TICKET", "1", "25", 0);
//
// Everything runs on the main thread, on the data module's connection, through the common
// print job (ImpresionComun::TTrabajo): each job reads config.ini afresh, makes its own
// template copy and report object, and binds every value of its lookups.
#include "cash_reports/ImpresionComun.h"
#include "core/rezFunc.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

namespace db {
class TZQuery;
}

namespace ReimprimirImpresion {

using ImpresionComun::TResultado;

// Messages of the printouts of this unit (caption "Error" unless told).
inline const QString kSinCorte = QStringLiteral("El archivo de Corte especificado no existe");
inline const QString kSinTicketCompra = QStringLiteral("El archivo de ticket de compra especificado no existe");
inline const QString kSinEtiquetaPrecio = QStringLiteral("El archivo de etiqueta de precios especificado no existe");
inline const QString kSinEtiquetaCodigos = QStringLiteral("El archivo de etiquetas de codigos especificado no existe");
// A missing note template names its [Reportes] key.
QString MensajeSinNota(const QString& Llave);
// No printer for the label lists (caption kTituloImpresora, error icon): the code labels
// name the menu by the printer choice (0 or 1), the price labels always the second form.
inline const QString kTituloImpresora = QStringLiteral("Error de impresora");
QString MensajeSinImpresoraCodigos(int Eleccion);
QString MensajeSinImpresoraPrecios();

// The amounts of a cash cut, as the cut windows hand them over.
struct TImportesCorte {
  money::Currency EfectivoInicial;
  money::Currency EfectivoAdicional;
  money::Currency AbonoClientesEfectivo;
  money::Currency AbonoClientesTarjeta;
  money::Currency VentasEfectivo;
  money::Currency VentasTarjeta;
  money::Currency RetiroEfectivo;
  money::Currency PagoProveedores;
  money::Currency Gastos;
  money::Currency Devoluciones;
  money::Currency RecargasEfectivo;
  money::Currency RecargasTarjeta;
};

class TImpresionesReimprimir {
public:
  // Reads what every printout relies on: the workstation's cash box ([Config] Caja, 1 when
  // empty) and the documents printer ([Config] PrinterNameDocumentos, when set).
  TImpresionesReimprimir();

  // The sale document of the type named ("TICKET", "NOTA", "COTIZACION", "DEVOLUCION",
  // "APARTADO"); first reads that type's numbering scope into sGlobal. FACTURA and any other
  // type print nothing.
  TResultado ImprimeComprobante(const QString& sComprobante, const QString& sCaja, const QString& sNumero, int cveCard);
  // An active ticket (scope by sGlobal): [Reportes] TicketVenta, CopiasTicket copies, the
  // ticket printer. Not found: nothing printed, nothing shown.
  TResultado ImprimeTicketVenta(const QString& sComprobante, const QString& sCaja, const QString& sNumero, int cveCard);
  // An active note: [Reportes] Nota on [Config] PrinterNameNotas (empty: the default
  // printer). Not found: nothing printed and a message.
  TResultado ImprimeNota(const QString& sComprobante, const QString& sCaja, const QString& sNumero);
  // An active quotation: [Reportes] Cotizacion on the ticket printer. Not found: nothing
  // printed and a message.
  TResultado ImprimeCotizacion(const QString& sComprobante, const QString& sCaja, const QString& sNumero);
  // An active return (scope by sGlobal): [Reportes] Devolucion on the ticket printer.
  TResultado ImprimeDevolucion(const QString& sComprobante, const QString& sCaja, const QString& sNumero);
  // An active layaway of the cash box: [Reportes] Apartado with Venta (the sale key), Numero,
  // Caja, Anticipo (cash paid) and Saldo (total − Anticipo), in cents.
  TResultado ImprimeApartado(const QString& sCaja, const QString& sTicket);

  // A cash cut on the printer of [Config] TipoPrinterCorte; a printer kind "none" prints
  // nothing and says nothing. Preview shows it, otherwise one copy is printed. TipoCorte does
  // not change the printout.
  TResultado ImprimeCorte(const QDateTime& FechaInicial, const QDateTime& FechaFinal, const QString& Usuario,
                          const TImportesCorte& Importes, bool Preview, int TipoCorte, int Caja);
  // The same, with the amounts in the order the cut windows list them.
  TResultado ImprimeCorte(const QDateTime& FechaInicial, const QDateTime& FechaFinal, const QString& Usuario,
                          money::Currency EfectivoInicial, money::Currency EfectivoAdicional,
                          money::Currency AbonoClientesEfectivo, money::Currency AbonoClientesTarjeta,
                          money::Currency VentasEfectivo, money::Currency VentasTarjeta, money::Currency RetiroEfectivo,
                          money::Currency PagoProveedores, money::Currency Gastos, money::Currency Devoluciones,
                          money::Currency RecargasEfectivo, money::Currency RecargasTarjeta, bool Preview, int TipoCorte,
                          int Caja);
  // A purchase: [Reportes] TicketCompra, one copy on the ticket printer.
  TResultado ImprimeTicketCompra(int Compra);

  // One article's price label on the ticket printer: [Ventas] PreviewEtiquetaPrecio 0 shows
  // it, 1 prints it, any other value only prepares it. A printer kind "none" ends it silently.
  TResultado ImprimeEtiquetaPrecio(int Articulo, money::Currency Comision);
  // The label list as price labels, previewed with the print dialog on.
  TResultado ImprimeEtiquetaPrecio();
  // The label list as code labels, previewed with the print dialog on.
  TResultado ImprimeEtiquetaCodigos();

  // Numbering scope of the document type last looked up: "N" numbers per cash box.
  QString sGlobal;
  rezFunc::TypPrinter TipoPrinterDocumentos = rezFunc::tpPrnWindows;
  rezFunc::TypPrinter TipoPrinterNotas = rezFunc::tpPrnWindows;
  // Printer of the cash cut: [Config] PrinterNameDocumentos, replaced by the printer choice.
  QString PrnNameDocumentos;
  int iCaja = 1;

private:
  bool PorCaja() const { return sGlobal == QLatin1String("N"); }
  // The printer choice of the cut and the labels (Llave: the [Config] choice key). False when
  // the printer kind is "none". Eleccion gets the choice read.
  bool EligeImpresora(const QString& Llave, int* Eleccion = nullptr);
  TResultado NotaCotizacion(bool EsNota, const QString& sComprobante, const QString& sCaja, const QString& sNumero);
};

} // namespace ReimprimirImpresion
