#pragma once
// The print procedures other windows call for a printout of their own: the sale documents
// (by type, number and cash box), the cash cut, the purchase ticket, the article labels, the
// customer-account and layaway payments, promissory and credit notes, stock transfers,
// service orders, the customer list, code sheets and the saved total-inventory report.
// The reprint window owns one of these and forwards its Print button to it; any other caller
// makes one, calls one Imprime... and lets it go:
//
//   ReimprimirImpresion::TImpresionesReimprimir imp;
//   imp.ImprimeComprobante("TICKET", "1", "25", 0);
//
// Everything runs on the main thread, on the data module's connection, through the common
// print job (ImpresionComun::TTrabajo): each job reads config.ini afresh, makes its own
// template copy and report object, and binds every value of its lookups.
#include "cash_reports/cut/CorteRegistros.h"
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
// A missing note template names its [Reportes] key; so does a missing inventory template.
QString MensajeSinNota(const QString& Llave);
QString MensajeSinLlave(const QString& Llave);
inline const QString kSinAbono = QStringLiteral("El archivo de Abono especificado no existe.");
inline const QString kSinAbonoClientes = QStringLiteral("El archivo de Abono de clientes especificado no existe.");
inline const QString kSinAbonoApartado = QStringLiteral("El archivo de Abono de Apartados especificado no existe.");
inline const QString kSinPagare = QStringLiteral("El archivo de pagaré especificado no existe");
inline const QString kSinNotaCredito = QStringLiteral("El archivo de la nota de crédito especificado no existe");
inline const QString kSinTransferencia = QStringLiteral("El archivo de ticket de transferencia especificado no existe");
inline const QString kSinOrdenServicio = QStringLiteral("El archivo de Orden de Servicio especificado no existe.");
inline const QString kSinListadoClientes = QStringLiteral("El archivo de listado de clientes no existe");
inline const QString kSinRetiro = QStringLiteral("El archivo de retiro especificado no existe");
inline const QString kSinCancela = QStringLiteral("El archivo del reporte de cancelación especificado no existe");
// Fixed template files of the template folder.
inline const QString kPlantillaOrdenVacia = QStringLiteral("OrdenServicioVacio.fr3");
inline const QString kPlantillaListadoClientes = QStringLiteral("ListadoClientes.fr3");
// No printer for the label lists (caption kTituloImpresora, error icon): the code labels
// name the menu by the printer choice (0 or 1), the price labels always the second form.
inline const QString kTituloImpresora = QStringLiteral("Error de impresora");
QString MensajeSinImpresoraCodigos(int Eleccion);
QString MensajeSinImpresoraPrecios();

// The amounts of a cash cut, as the cut windows hand them over: every line the end-of-day
// window shows, and its totals as CorteRegistros::TMontosCorte computes them.
struct TImportesCorte {
  money::Currency EfectivoInicial;
  money::Currency EfectivoAdicional;
  money::Currency AbonoClientesEfectivo;
  money::Currency AbonoClientesTarjeta;
  money::Currency AnticiposEfectivo;
  money::Currency VentasEfectivo;
  money::Currency VentasTarjeta;
  money::Currency RetiroEfectivo;
  money::Currency PagoProveedores;
  money::Currency Gastos;
  money::Currency Devoluciones;
  money::Currency RecargasEfectivo;
  money::Currency RecargasTarjeta;
  money::Currency AbonoApartadosEfectivo;
  money::Currency AbonoApartadosTarjeta;
  money::Currency RetiroEfectivoTarjeta;
  money::Currency VentasVales;
  money::Currency Dolares;
  money::Currency TotalEntradas;
  money::Currency TotalSalidas;
  money::Currency TotalTarjeta;
  money::Currency TotalEnCaja;

  // The lines and totals of a cut's amounts.
  static TImportesCorte De(const CorteRegistros::TMontosCorte& Montos, money::Currency Dolares);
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

  // A cash cut on the printer of [Config] TipoPrinterCorte. Preview shows it (a preview needs
  // no printer, so a printer kind "none" shows it too), otherwise one copy is printed; with a
  // printer kind "none" nothing is printed and the cashier is told to configure a printer
  // (caption kTituloImpresora). The start of a box's first cut prints as "Sin corte
  // anterior" (FechaInicialShow). TipoCorte does not change the printout.
  TResultado ImprimeCorte(const QDateTime& FechaInicial, const QDateTime& FechaFinal, const QString& Usuario,
                          const TImportesCorte& Importes, bool Preview, int TipoCorte, int Caja);
  // The same, with the amounts in the order the cut windows list them (the other lines 0,
  // the totals computed from these).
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

  // --- Payments, promissory and credit notes (ticket printer, one copy unless told) ----------

  // A payment on a customer's account: the customer, the balance before and after and the
  // amount paid, with the logged-in user as the seller. [Reportes] XCobrarAbono.
  TResultado ImprimeAbono(int Cliente, money::Currency SaldoAnterior, money::Currency SaldoActual,
                          money::Currency Abono);
  // A stored customer-account payment by its key, on the same template.
  TResultado ImprimeAbono(int cveAbono);
  // Every payment of a layaway (apartados.clave): [Reportes] AbonoApartado, one copy.
  TResultado ImprimeAbonosApartado(int cveApartado);
  // One payment of a layaway: [Reportes] AbonoApartado, [Reportes] CopiasAbonoApartados copies.
  TResultado ImprimeAbonoApartado(int cveApartado, int CveAbono);
  // The promissory note of a sale (ventas.clave): [Reportes] Pagare.
  TResultado ImprimePagare(int nVenta);
  // A credit note of the cash box with status "A" or "U": [Reportes] NotaCredito with the sale
  // it belongs to and the user who made that sale. Not found: nothing printed, nothing shown.
  TResultado ImprimeNotaCredito(int Caja, int Numero);

  // --- Transfers, service orders, lists ---------------------------------------------------------

  // A stock transfer on the printer of [Config] TipoPrinterTransferencias; a printer kind
  // "none" prints nothing and says nothing. [Reportes] Transferencias.
  TResultado ImprimeTransferencia(int iTransferencia);
  // A service order on the documents printer: [Reportes] OrdenServicio.
  TResultado ImprimeOrdenServicio(int OrdenServicio);
  // The blank service-order form ("OrdenServicioVacio.fr3") on the documents printer.
  TResultado ImprimeOrdenServicioVacio(int OrdenServicio);
  // The same form as a PDF file, opened once written; nothing is printed. No FileName: nothing.
  TResultado ExportarToPDFOrdenServicioVacio(int OrdenServicio, const QString& FileName);
  // The customer list ("ListadoClientes.fr3"), previewed.
  TResultado ImprimeListadoClientes();
  // A code sheet: the template file FileName itself (no copy), with Codigo, previewed on the
  // documents printer. A file that does not load does nothing.
  TResultado ImprimeCodigos(const QString& FileName, const QString& Codigo);
  // The total inventory value by code ([Reportes] InvValorTotalCodigo, every warehouse)
  // prepared and saved in the program folder's Inventarios/ as NombreArchivoInventario();
  // nothing is printed. The file written is left in ArchivoInventario.
  TResultado SaveInventarioTotal();
  // "InvTotal - dd-mm-yyyy hh-nn-ss.fp3" of the moment given.
  static QString NombreArchivoInventario(const QDateTime& Momento = QDateTime::currentDateTime());

  // The withdrawal template ([Reportes] DirReportes + Retiro) made ready in
  // PlantillaPreparada; nothing is printed. The arguments are not used.
  TResultado ImprimeRetiros(const QString& sCaja, const QString& sFecha, const QString& sHora);
  // The cancellation template ([Reportes] Cancela, a path of its own; relative to the program
  // folder) made ready in PlantillaPreparada; nothing is printed. The arguments are not used.
  TResultado ImprimeCancela(const QString& sComprobante, const QString& sCaja, const QString& sNumero);

  // The iToken-th piece (from 1) of sCadena cut at sSeparador; past the last piece, the last.
  static QString GetToken(QString sCadena, const QString& sSeparador, int iToken);

  // Numbering scope of the document type last looked up: "N" numbers per cash box.
  QString sGlobal;
  rezFunc::TypPrinter TipoPrinterDocumentos = rezFunc::tpPrnWindows;
  rezFunc::TypPrinter TipoPrinterNotas = rezFunc::tpPrnWindows;
  // Printer of the cash cut: [Config] PrinterNameDocumentos, replaced by the printer choice.
  QString PrnNameDocumentos;
  int iCaja = 1;
  // The saved total-inventory report of the last SaveInventarioTotal.
  QString ArchivoInventario;
  // The template file the last ImprimeRetiros or ImprimeCancela made ready.
  QString PlantillaPreparada;

private:
  bool PorCaja() const { return sGlobal == QLatin1String("N"); }
  // The printer choice of the cut and the labels (Llave: the [Config] choice key). False when
  // the printer kind is "none". Eleccion gets the choice read.
  bool EligeImpresora(const QString& Llave, int* Eleccion = nullptr);
  // [Config] TipoPrinterDocumentos and, when set, PrinterNameDocumentos.
  void LeeImpresoraDocumentos();
  TResultado OrdenServicio(int OrdenServicio, bool Vacia, const QString& ArchivoPdf);
  TResultado NotaCotizacion(bool EsNota, const QString& sComprobante, const QString& sCaja, const QString& sNumero);
};

} // namespace ReimprimirImpresion
