/*
 * Prints, previews or saves the program's documents on request: sale documents, cash cuts, labels,
 * payments, notes, transfers, service orders and lists. A printout is normally set up as a
 * TPrincipal, which joins one TTrabajo with a query on the main connection; the method adjusts the
 * job and returns the result of Ejecuta. Where a record must exist first, Busca looks it up and
 * leaves it in a shared object that Variables reads later. Printer names read from config.ini stay
 * in members such as PrnNameDocumentos, so one call can influence the next on the same instance.
 */
#include "cash_reports/ReimprimirImpresion.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/documents/Reportes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QDir>
#include <QFileInfo>

namespace ReimprimirImpresion {

using ImpresionComun::TChequeo;
using ImpresionComun::TSalida;
using ImpresionComun::TTrabajo;
using ImpresionComun::TVariables;

namespace {

const QString kPrimeraLinea = QStringLiteral("No se encontró ninguna impresora configurada en el sistema.");
const QString kMenuConfiguracion = QStringLiteral("Configure una impresora en el menu Configuración->Dispositivos");
const QString kMenuSistema = QStringLiteral("Configure una impresora en el menu Sistema->Configuración->Dispositivos");

// Null while the data module does not exist. Ejecuta's own fallback to the program's connection
// needs dmDatos as well, so such a job runs without a connection.
db::TZConnection* ConexionPrincipal() { return dm::dmDatos ? &dm::dmDatos->sqlBase : nullptr; }

// Builds a new reader on each call, so no settings are held between one printout and the next.
ini::TIniFile Configuracion() { return ini::TIniFile(rezConsts::ArchivoConfiguracion()); }

// Trimmed, so that a value made of blanks counts as empty in the callers' isEmpty tests.
QString LeeConfig(const QString& llave) {
  return Configuracion().ReadString(QStringLiteral("Config"), llave, QString()).trimmed();
}

// A printer kind as stored; an empty key reads as the Windows printer.
rezFunc::TypPrinter LeeTipo(const QString& llave) {
  const QString valor = LeeConfig(llave);
  return valor.isEmpty() ? rezFunc::tpPrnWindows : rezFunc::StrToTypPrinter(valor);
}

// n is written even on failure, when it becomes 0, so callers must look at the result and not at
// n. " 007 " gives true and 7; "12A" gives false and 0.
bool EsEntero(const QString& s, qint64& n) {
  bool ok = false;
  n = s.trimmed().toLongLong(&ok);
  return ok;
}

// The types whose numbering scope config keeps, each in a column <TIPO>GLOBAL. Only these
// names ever reach the SQL text.
bool TipoConocido(const QString& tipo) {
  // Upper case and compared exactly, so the caller upper-cases first. A name added here needs its
  // column in config, because ImprimeComprobante builds the column name from it: NOTA reads
  // NOTAGLOBAL.
  static const char* const kTipos[] = {"FACTURA", "NOTA", "TICKET", "AJUSTE", "COTIZACION", "DEVOLUCION", "PEDIDO", "APARTADO"};
  for (const char* t : kTipos)
    if (tipo == QLatin1String(t)) return true;
  return false;
}

// An active sale document by letter and number, within the cash box when numbered per box,
// across boxes otherwise (the box's own first, when two boxes hold the number).
Reportes::TImporte BuscaDocumento(db::TZQuery& q, const QString& Letra, const QString& Numero, const QString& Caja,
                                  bool PorCaja) {
  // Numbering per box leaves the whole look-up to Reportes; the query below serves the numbering
  // shared by all boxes.
  if (PorCaja) return Reportes::ImporteDocumento(q, Letra, Numero, Caja);
  Reportes::TImporte r;
  qint64 numero = 0, caja = 0;
  // A number that is not whole cannot match, so it ends as not found without touching the
  // database.
  if (!EsEntero(Numero, numero)) return r;
  // An unreadable cash box does not stop the search. It leaves out the ordering and its parameter
  // together; setting :caja without the text that uses it, or the reverse, would break the query.
  const bool conCaja = EsEntero(Caja, caja);
  q.Close();
  // The sale comes through a LEFT JOIN, so an active document without a sale row still counts as
  // found, with null sale columns.
  q.SQL.setText(QStringLiteral("SELECT v.clave, v.total, v.redondeo FROM comprobantes c "
                               "LEFT JOIN ventas v ON c.venta = v.clave "
                               "WHERE c.tipo = :tipo AND c.numero = :numero AND c.estatus = 'A'") +
                (conCaja ? Reportes::kPrimeroDeLaCaja : QString()));
  // The type is stored as one letter: "COTIZACION" would be sent as "C".
  q.ParamByName(QStringLiteral("tipo")).setAsString(Letra.left(1));
  q.ParamByName(QStringLiteral("numero")).setAsInt64(numero);
  if (conCaja) q.ParamByName(QStringLiteral("caja")).setAsInt64(caja);
  q.Open();
  // One row is read even when two boxes hold the number, so the ordering added above decides which
  // document wins.
  if (!q.Eof()) {
    r.Encontrado = true;
    r.Venta = q.Fields(0).AsInteger();
    r.Total = q.Fields(1).AsCurrency();
    r.Redondeo = q.Fields(2).AsCurrency();
  }
  // The row is copied into r before this point because the same query object is handed to
  // RedondeoLineas next.
  q.Close();
  if (r.Encontrado) r.RedondeoLineas = Reportes::RedondeoLineas(q, r.Venta);
  return r;
}

// A job on the main thread's connection with a local query for its lookups: the template (its
// [Reportes] key, how it is checked and the message when it is missing) and the variables,
// one copy on the ticket printer. The printouts change the rest where theirs differ.
struct TPrincipal {
  TTrabajo t;
  // The Busca functions capture this query by reference, so the TPrincipal must stay in place,
  // neither moved nor destroyed, until Ejecuta returns.
  db::TZQuery q{ConexionPrincipal()};
  // An empty llave is valid when the caller then sets ArchivoPlantilla, as OrdenServicio and
  // ImprimeListadoClientes do; with neither, the job ends as SinPlantilla.
  TPrincipal(const QString& llave, const QString& mensaje, TChequeo chequeo = TChequeo::LlaveYArchivo,
             std::function<void(TVariables&)> variables = {}) {
    t.Conexion = ConexionPrincipal();
    t.Impresora = rezConsts::sPrinterTicketName;
    t.LlavePlantilla = llave;
    t.Chequeo = chequeo;
    t.Mensaje = mensaje;
    // The fixed number of copies while LlaveCopias is empty. Once a printout sets that key, this 1
    // becomes the value used when config.ini lacks it.
    t.Copias = 1;
    t.Variables = std::move(variables);
  }
};

// In this format mm is the month and nn the minutes; writing mm in the time part would print the
// wrong figure.
QString Fecha(const QDateTime& f) { return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), f); }

} // namespace

// Names the config.ini key and not a file: for "Nota" the text is "El archivo Nota no existe".
QString MensajeSinLlave(const QString& Llave) { return QStringLiteral("El archivo ") + Llave + QStringLiteral(" no existe"); }

QString MensajeSinNota(const QString& Llave) { return MensajeSinLlave(Llave); }

// Choice 0 points to the shorter menu path and any other value to the longer one. The text ends
// without a full stop, unlike the one for prices.
QString MensajeSinImpresoraCodigos(int Eleccion) {
  return kPrimeraLinea + QStringLiteral("\r\n") + (Eleccion == 0 ? kMenuConfiguracion : kMenuSistema);
}

// Serves the price label list and also the cash cut, which shows it when there is no printer.
QString MensajeSinImpresoraPrecios() { return kPrimeraLinea + QStringLiteral("\r\n") + kMenuSistema + QLatin1Char('.'); }

TImpresionesReimprimir::TImpresionesReimprimir() {
  const ini::TIniFile ini = Configuracion();
  const QString caja = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()).trimmed();
  bool ok = false;
  const int n = caja.toInt(&ok);
  // A missing or unreadable Caja falls back to box 1: "3" gives 3, while "" and "A" give 1.
  iCaja = ok ? n : 1;
  const QString documentos = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QString());
  // An empty setting leaves the member at its initial value instead of overwriting it with an
  // empty name.
  if (!documentos.isEmpty()) PrnNameDocumentos = documentos;
}

// --- Sale documents ------------------------------------------------------------------------------

TResultado TImpresionesReimprimir::ImprimeComprobante(const QString& sComprobante, const QString& sCaja,
                                                      const QString& sNumero, int cveCard) {
  // Held in a named local so that it lives until the method returns; as an unnamed temporary it
  // would end on this line.
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeComprobante"));
  // " ticket " and "TICKET" are treated alike for the choice below, while the document methods
  // receive sComprobante as the caller wrote it.
  const QString tipo = sComprobante.trimmed().toUpper();
  // Must come before the query: tipo becomes part of a column name, which cannot be passed as a
  // parameter, so the fixed list is what limits the SQL text.
  if (tipo.isEmpty() || !TipoConocido(tipo)) return TResultado::NoEncontrado;
  {
    // The inner block ends this query before the print job starts its own work on the same
    // connection.
    db::TZQuery q(ConexionPrincipal());
    q.SQL.setText(QStringLiteral("SELECT ") + tipo + QStringLiteral("GLOBAL AS Aglobal FROM config"));
    q.Open();
    const QString valor = q.Eof() ? QString() : q.FieldByName(QStringLiteral("Aglobal")).AsString().trimmed();
    // No row in config, a null or a blank value all count as "S". The member is set before the
    // dispatch below, so the document methods run with the scope of the type being printed.
    sGlobal = valor.isEmpty() ? QStringLiteral("S") : valor;
  }
  if (tipo == QLatin1String("TICKET")) return ImprimeTicketVenta(sComprobante, sCaja, sNumero, cveCard);
  if (tipo == QLatin1String("APARTADO")) return ImprimeApartado(sCaja, sNumero);
  if (tipo == QLatin1String("NOTA")) return ImprimeNota(sComprobante, sCaja, sNumero);
  if (tipo == QLatin1String("COTIZACION")) return ImprimeCotizacion(sComprobante, sCaja, sNumero);
  if (tipo == QLatin1String("DEVOLUCION")) return ImprimeDevolucion(sComprobante, sCaja, sNumero);
  return TResultado::NoEncontrado;   // FACTURA, AJUSTE, PEDIDO: not printed from here
}

TResultado TImpresionesReimprimir::ImprimeTicketVenta(const QString& sComprobante, const QString& sCaja,
                                                      const QString& sNumero, int cveCard) {
  Q_UNUSED(sComprobante);
  // Uses the default check, so an empty key and a missing file both show this message.
  TPrincipal p(QStringLiteral("TicketVenta"), ImpresionComun::kSinTicketVenta);
  // Shared by the two functions below: Busca fills it and Variables reads it. Ejecuta calls them
  // in that order and skips Variables when Busca fails, so the amounts are never read unfilled.
  auto venta = std::make_shared<Reportes::TImporte>();
  const bool porCaja = PorCaja();
  db::TZQuery& q = p.q;
  // Without the key one copy is printed; a stored 0 prints none.
  p.t.LlaveCopias = QStringLiteral("CopiasTicket");
  p.t.Busca = [&q, venta, sCaja, sNumero, porCaja] {
    // A key of 0 or less means no such ticket. The job then ends as NoEncontrado with no message,
    // unlike notes and quotations, which tell the user.
    const int clave = Reportes::BuscaTicket(q, sNumero, sCaja, porCaja);
    if (clave <= 0) return false;
    *venta = Reportes::DatosVenta(q, clave);
    return true;
  };
  p.t.Variables = [venta, sCaja, sNumero, cveCard](TVariables& v) {
    // Number and box go in as text, so "0012" keeps its zeros. NotaCotizacion sends them as whole
    // numbers, where the same value becomes 12; a template's expressions depend on that type.
    v.Texto(QStringLiteral("Numero"), sNumero);
    v.Texto(QStringLiteral("Caja"), sCaja);
    Reportes::VariablesVenta(v, *venta);
    v.Texto(QStringLiteral("NumLetra"), Reportes::NumLetra(venta->Neto()));
    v.Entero(QStringLiteral("CveCard"), cveCard);
  };
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::NotaCotizacion(bool EsNota, const QString& sComprobante, const QString& sCaja,
                                                  const QString& sNumero) {
  const QString llave = EsNota ? QStringLiteral("Nota") : QStringLiteral("Cotizacion");
  // A note whose key is set but whose file is missing is reported by the template copy; a
  // quotation shows its own message for both cases.
  TPrincipal p(llave, EsNota ? MensajeSinNota(llave) : ImpresionComun::kSinCotizacion,
               EsNota ? TChequeo::SoloLlave : TChequeo::LlaveYArchivo);
  const QString tipo = sComprobante.trimmed().toUpper();
  // The search uses the first letter of the type received, and N or C when that is blank. It is
  // not checked against EsNota, so a caller passing "TICKET" to ImprimeNota would look for a "T"
  // document.
  const QString letra = tipo.isEmpty() ? (EsNota ? QStringLiteral("N") : QStringLiteral("C")) : tipo.left(1);
  if (EsNota) {
    TipoPrinterNotas = LeeTipo(QStringLiteral("TipoPrinterNotas"));
    // Replaces the ticket printer set by TPrincipal, even with an empty name.
    p.t.Impresora = LeeConfig(QStringLiteral("PrinterNameNotas"));   // empty: the default printer
  } else {
    LeeImpresoraDocumentos();   // read, but the quotation stays on the ticket printer
  }
  auto imp = std::make_shared<Reportes::TImporte>();
  const bool porCaja = PorCaja();
  db::TZQuery& q = p.q;
  p.t.Busca = [&q, imp, letra, sCaja, sNumero, porCaja, EsNota] {
    *imp = BuscaDocumento(q, letra, sNumero, sCaja, porCaja);
    if (imp->Encontrado) return true;
    // Ejecuta says nothing when Busca returns false, so the message has to be shown here.
    ui::MessageBox(EsNota ? ImpresionComun::MensajeNotaNoEncontrada(sNumero, sCaja)
                          : ImpresionComun::MensajeCotizacionNoEncontrada(sNumero, sCaja),
                   ImpresionComun::kTituloError, ui::MB_OK);
    return false;
  };
  p.t.Variables = [imp, sCaja, sNumero](TVariables& v) {
    v.Entero(QStringLiteral("Numero"), sNumero);
    v.Entero(QStringLiteral("Caja"), sCaja);
    v.Texto(QStringLiteral("NumLetra"), Reportes::NumLetra(imp->Neto()));
    // The flag travels apart from the amounts: Neto() supplies the words above, and this variable
    // passes on what RedondeoLineas found for the sale.
    Reportes::VariableRedondeo(v, imp->RedondeoLineas);
  };
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeNota(const QString& sComprobante, const QString& sCaja, const QString& sNumero) {
  return NotaCotizacion(true, sComprobante, sCaja, sNumero);
}

TResultado TImpresionesReimprimir::ImprimeCotizacion(const QString& sComprobante, const QString& sCaja,
                                                     const QString& sNumero) {
  return NotaCotizacion(false, sComprobante, sCaja, sNumero);
}

TResultado TImpresionesReimprimir::ImprimeDevolucion(const QString& sComprobante, const QString& sCaja,
                                                     const QString& sNumero) {
  Q_UNUSED(sComprobante);
  TPrincipal p(QStringLiteral("Devolucion"), ImpresionComun::kSinDevolucion);
  const bool porCaja = PorCaja();
  db::TZQuery& q = p.q;
  // Answers whether the return exists and keeps nothing from the row. Numbering per box has its
  // own search; otherwise the document is sought as type "D" across boxes.
  p.t.Busca = [&q, sCaja, sNumero, porCaja] {
    if (porCaja) return Reportes::BuscaDevolucion(q, sNumero, sCaja) > 0;
    return BuscaDocumento(q, QStringLiteral("D"), sNumero, sCaja, false).Encontrado;
  };
  // Receives the same query Busca used, with the box and number again, since no shared object
  // carries data between the two steps here.
  p.t.Variables = [&q, sCaja, sNumero](TVariables& v) { Reportes::VariablesDevolucion(v, q, sCaja, sNumero); };
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeApartado(const QString& sCaja, const QString& sTicket) {
  TPrincipal p(QStringLiteral("Apartado"), ImpresionComun::kSinApartado, TChequeo::SoloLlave);
  auto ap = std::make_shared<Reportes::TApartado>();
  db::TZQuery& q = p.q;
  // Box and ticket go straight to BuscaApartado; this search does not consult the numbering scope,
  // unlike those of the other sale documents.
  p.t.Busca = [&q, ap, sCaja, sTicket] {
    *ap = Reportes::BuscaApartado(q, sCaja, sTicket);
    return ap->Encontrado();
  };
  // Number, box and sale come from the record found and not from the arguments, so they agree with
  // the amounts printed beside them.
  p.t.Variables = [ap](TVariables& v) {
    v.Dinero(QStringLiteral("Anticipo"), ap->Anticipo);
    v.Dinero(QStringLiteral("Saldo"), ap->Saldo);
    v.Entero(QStringLiteral("Numero"), ap->Numero);
    v.Entero(QStringLiteral("Caja"), ap->Caja);
    v.Entero(QStringLiteral("Venta"), ap->Venta);
    Reportes::VariableRedondeo(v, ap->RedondeoLineas);
  };
  return p.t.Ejecuta();
}

// --- Printer choice ------------------------------------------------------------------------------

bool TImpresionesReimprimir::EligeImpresora(const QString& Llave, int* Eleccion) {
  // Returns false in one case, when TipoPrinter reads as tpPrnNone. A true result does not mean
  // that PrnNameDocumentos changed: that takes choice 0 or 1 together with the Windows kind. With
  // choice 1, "Laser" as PrinterNameDocumentos and the Windows kind, the member becomes "Laser".
  const ini::TIniFile ini = Configuracion();
  const int eleccion = ini.ReadInteger(QStringLiteral("Config"), Llave, 0);
  // Written before the returns below, so the caller knows the choice even when the answer is
  // false; ImprimeEtiquetaCodigos picks its message by it.
  if (Eleccion) *Eleccion = eleccion;
  QString candidato;
  if (eleccion == 0) {
    // Nothing in the program writes PrinterName: when it is empty, choice 0 is the ticket
    // printer the settings window does store.
    candidato = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterName"), QString()).trimmed();
    if (candidato.isEmpty()) candidato = rezConsts::sPrinterTicketName;
  } else if (eleccion == 1) {
    // May be empty, and the Windows case assigns it all the same; for a job an empty name means
    // the default printer.
    candidato = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QString()).trimmed();
  } else {
    return true;   // no choice: the kind is not looked at
  }
  const QString tipo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString()).trimmed();
  // Without a stored kind the candidate is dropped and the member stays as it was. LeeTipo
  // differs: it reads an empty kind as the Windows printer.
  if (tipo.isEmpty()) return true;
  switch (rezFunc::StrToTypPrinter(tipo)) {
  case rezFunc::tpPrnWindows:
    PrnNameDocumentos = candidato;
    return true;
  case rezFunc::tpPrnNone:
    return false;
  default:
    return true;   // a native printer (or an unknown kind) keeps the printer as it was
  }
}

// --- Cash cut and purchase ticket ----------------------------------------------------------------

TResultado TImpresionesReimprimir::ImprimeCorte(const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                                                const QString& Usuario, const TImportesCorte& Importes, bool Preview,
                                                int TipoCorte, int Caja) {
  Q_UNUSED(TipoCorte);
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeCorte"));
  // EligeImpresora stands on the left so that it runs for previews too, since it also sets the
  // printer used below. With the operands swapped, a preview would keep the printer of an earlier
  // call.
  if (!EligeImpresora(QStringLiteral("TipoPrinterCorte")) && !Preview) {
    ui::MessageBox(MensajeSinImpresoraPrecios(), kTituloImpresora, ui::MB_OK | ui::MB_ICONERROR);
    // The same result as a document not found; the caller cannot tell the two apart by it.
    return TResultado::NoEncontrado;
  }
  TPrincipal p(QStringLiteral("Corte"), kSinCorte);
  p.t.Impresora = PrnNameDocumentos;
  p.t.Salida = Preview ? TSalida::Vista : TSalida::Imprime;
  // The job's function gets its own copies of the amounts and texts, so it depends on no argument
  // of the caller.
  const TImportesCorte im = Importes;
  const QString inicial = Fecha(FechaInicial), final_ = Fecha(FechaFinal);
  // The start goes to the template twice: as the exact moment in FechaInicial and as this text in
  // FechaInicialShow. The end uses one text for both of its variables.
  const QString inicialShow = CorteCajaTypes::TextoInicioCorte(FechaInicial);
  p.t.Variables = [im, inicial, inicialShow, final_, Usuario, Caja](TVariables& v) {
    // The variable names are what the template refers to; renaming one here without changing the
    // template leaves its expression without a value.
    v.Entero(QStringLiteral("Caja"), Caja);
    v.Dinero(QStringLiteral("EfectivoInicial"), im.EfectivoInicial);
    v.Dinero(QStringLiteral("EfectivoAdicional"), im.EfectivoAdicional);
    v.Dinero(QStringLiteral("Devoluciones"), im.Devoluciones);
    v.Dinero(QStringLiteral("AbonoClientesEfectivo"), im.AbonoClientesEfectivo);
    v.Dinero(QStringLiteral("AbonoClientesTarjeta"), im.AbonoClientesTarjeta);
    v.Dinero(QStringLiteral("AnticiposEfectivo"), im.AnticiposEfectivo);
    v.Dinero(QStringLiteral("VentasEfectivo"), im.VentasEfectivo);
    v.Dinero(QStringLiteral("VentasTarjeta"), im.VentasTarjeta);
    v.Dinero(QStringLiteral("RetiroEfectivo"), im.RetiroEfectivo);
    v.Dinero(QStringLiteral("PagoProveedores"), im.PagoProveedores);
    v.Dinero(QStringLiteral("Gastos"), im.Gastos);
    v.Texto(QStringLiteral("Usuario"), Usuario);
    v.Texto(QStringLiteral("FechaInicial"), inicial);
    v.Texto(QStringLiteral("FechaFinal"), final_);
    v.Texto(QStringLiteral("FechaInicialShow"), inicialShow);
    v.Texto(QStringLiteral("FechaFinalShow"), final_);
    v.Dinero(QStringLiteral("RecargasEfectivo"), im.RecargasEfectivo);
    v.Dinero(QStringLiteral("RecargasTarjeta"), im.RecargasTarjeta);
    v.Dinero(QStringLiteral("AbonoApartadosEfectivo"), im.AbonoApartadosEfectivo);
    v.Dinero(QStringLiteral("AbonoApartadosTarjeta"), im.AbonoApartadosTarjeta);
    v.Dinero(QStringLiteral("RetiroEfectivoTarjeta"), im.RetiroEfectivoTarjeta);
    v.Dinero(QStringLiteral("VentasVales"), im.VentasVales);
    v.Dinero(QStringLiteral("Dolares"), im.Dolares);
    // The totals arrive computed in Importes; nothing is added up here.
    v.Dinero(QStringLiteral("TotalEntradas"), im.TotalEntradas);
    v.Dinero(QStringLiteral("TotalSalidas"), im.TotalSalidas);
    v.Dinero(QStringLiteral("TotalTarjeta"), im.TotalTarjeta);
    v.Dinero(QStringLiteral("TotalEnCaja"), im.TotalEnCaja);
  };
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeCorte(const QDateTime& FechaInicial, const QDateTime& FechaFinal,
                                                const QString& Usuario, money::Currency EfectivoInicial,
                                                money::Currency EfectivoAdicional, money::Currency AbonoClientesEfectivo,
                                                money::Currency AbonoClientesTarjeta, money::Currency VentasEfectivo,
                                                money::Currency VentasTarjeta, money::Currency RetiroEfectivo,
                                                money::Currency PagoProveedores, money::Currency Gastos,
                                                money::Currency Devoluciones, money::Currency RecargasEfectivo,
                                                money::Currency RecargasTarjeta, bool Preview, int TipoCorte, int Caja) {
  // The amounts share one type, so two arguments in the wrong order still compile. Devoluciones
  // comes after Gastos in the parameters, not beside the other cash entries. Amounts without a
  // parameter, such as vouchers and layaway payments, keep the starting values of TMontosCorte.
  CorteRegistros::TMontosCorte m;
  m.CantidadInicial = EfectivoInicial;
  m.CantidadAdicional = EfectivoAdicional;
  m.AbonoClientes = AbonoClientesEfectivo;
  m.AbonosTarjeta = AbonoClientesTarjeta;
  m.EfectivoVentas = VentasEfectivo;
  m.PagosTarjeta = VentasTarjeta;
  m.RetirosEfectivo = RetiroEfectivo;
  m.PagosProveedores = PagoProveedores;
  m.PagosGastos = Gastos;
  m.Devoluciones = Devoluciones;
  m.RecargaEfectivo = RecargasEfectivo;
  m.RecargaTarjeta = RecargasTarjeta;
  // Going through De gives this form the same totals as the other one. Dollars have no parameter
  // here and go in as a default amount.
  return ImprimeCorte(FechaInicial, FechaFinal, Usuario, TImportesCorte::De(m, money::Currency()), Preview, TipoCorte,
                      Caja);
}

TImportesCorte TImportesCorte::De(const CorteRegistros::TMontosCorte& m, money::Currency Dolares) {
  // The names differ between the two structures: AbonoClientes is the cash part and AbonosTarjeta
  // the card part of customer payments, and the Pagos fields with Tarjeta and Vales become sales.
  TImportesCorte im;
  im.EfectivoInicial = m.CantidadInicial;
  im.EfectivoAdicional = m.CantidadAdicional;
  im.AbonoClientesEfectivo = m.AbonoClientes;
  im.AbonoClientesTarjeta = m.AbonosTarjeta;
  im.AnticiposEfectivo = m.AnticiposEfectivo;
  im.VentasEfectivo = m.EfectivoVentas;
  im.VentasTarjeta = m.PagosTarjeta;
  im.RetiroEfectivo = m.RetirosEfectivo;
  im.PagoProveedores = m.PagosProveedores;
  im.Gastos = m.PagosGastos;
  im.Devoluciones = m.Devoluciones;
  im.RecargasEfectivo = m.RecargaEfectivo;
  im.RecargasTarjeta = m.RecargaTarjeta;
  im.AbonoApartadosEfectivo = m.AbonoApartadosEfectivoClientes;
  im.AbonoApartadosTarjeta = m.AbonoApartadosTarjetaClientes;
  im.RetiroEfectivoTarjeta = m.RetirosEfectivoTarjeta;
  im.VentasVales = m.PagosVales;
  im.Dolares = Dolares;
  // The totals come from the methods of m, so they follow the same amounts copied above. Dolares
  // is not part of m and does not enter them; it is printed as a figure of its own.
  im.TotalEntradas = m.TotalEntradas();
  im.TotalSalidas = m.TotalSalidas();
  im.TotalTarjeta = m.TotalTarjeta();
  im.TotalEnCaja = m.CalculaTotalEnCaja();
  return im;
}

TResultado TImpresionesReimprimir::ImprimeTicketCompra(int Compra) {
  // The temporary TPrincipal lives until the end of the full statement, so Ejecuta still has its
  // job and query. There is no Busca: whether the purchase exists is left to the template's
  // queries.
  return TPrincipal(QStringLiteral("TicketCompra"), kSinTicketCompra, TChequeo::LlaveYArchivo,
                    [Compra](TVariables& v) { v.Entero(QStringLiteral("Compra"), Compra); })
      .t.Ejecuta();
}

// --- Labels --------------------------------------------------------------------------------------
// The label printouts look at the label printer choice only to learn whether there is a
// printer at all; they print on the ticket printer.

TResultado TImpresionesReimprimir::ImprimeEtiquetaPrecio(int Articulo, money::Currency Comision) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeEtiquetaPrecio"));
  // Ends without a message, while the list form without arguments shows one for the same
  // situation.
  if (!EligeImpresora(QStringLiteral("TipoPrinterEtiquetas"))) return TResultado::NoEncontrado;
  // 0 or a missing key previews, 1 prints, and any other number prepares the label without putting
  // it out.
  const int vista = Configuracion().ReadInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 0);
  TPrincipal p(QStringLiteral("EtiquetaPrecio"), kSinEtiquetaPrecio, TChequeo::LlaveYArchivo,
               [Articulo, Comision](TVariables& v) {
                 v.Entero(QStringLiteral("Articulo"), Articulo);
                 v.Dinero(QStringLiteral("Comision"), Comision);
               });
  p.t.Salida = vista == 0 ? TSalida::Vista : vista == 1 ? TSalida::Imprime : TSalida::Ninguna;
  const TResultado r = p.t.Ejecuta();
  // Nothing else tells the cashier: the sales screen's command and the article window go on.
  if (p.t.Salida != TSalida::Ninguna)
    ImpresionComun::AvisaSiNoSalio(r, p.t.Impresora,
                                   QStringLiteral("No se pudo %1 la etiqueta de precio del artículo %2.")
                                       .arg(p.t.Salida == TSalida::Vista ? QStringLiteral("mostrar") : QStringLiteral("imprimir"))
                                       .arg(Articulo));
  return r;
}

namespace {

// The two list printouts: previewed with the print dialog on. A template that does not load
// or prepare is told (nombre names the list): the article window's command goes on.
TResultado Lista(const QString& llave, const QString& mensaje, const QString& nombre) {
  // Both lists keep the ticket printer from TPrincipal; the printer found by EligeImpresora is not
  // passed on.
  TPrincipal p(llave, mensaje);
  p.t.MuestraDialogo = true;
  p.t.Salida = TSalida::Vista;
  const TResultado r = p.t.Ejecuta();
  // A preview does not end as SinSalida, so this speaks for a template that did not load or
  // prepare. A missing template was already told by the job with mensaje, and is not told twice.
  ImpresionComun::AvisaSiNoSalio(r, p.t.Impresora, QStringLiteral("No se pudo mostrar la lista de ") + nombre +
                                                       QLatin1Char('.'));
  return r;
}

void SinImpresora(const QString& texto) {
  ui::MessageBox(texto, kTituloImpresora, ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace

TResultado TImpresionesReimprimir::ImprimeEtiquetaPrecio() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeEtiquetaPrecio"));
  if (!EligeImpresora(QStringLiteral("TipoPrinterEtiquetas"))) {
    SinImpresora(MensajeSinImpresoraPrecios());
    return TResultado::NoEncontrado;
  }
  // EtiquetaPrecios is the list and EtiquetaPrecio, without the s, the label of one article: two
  // keys with two templates that share the missing-file message.
  return Lista(QStringLiteral("EtiquetaPrecios"), kSinEtiquetaPrecio, QStringLiteral("etiquetas de precios"));
}

TResultado TImpresionesReimprimir::ImprimeEtiquetaCodigos() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeEtiquetaCodigos"));
  int eleccion = 0;
  if (!EligeImpresora(QStringLiteral("TipoPrinterEtiquetas"), &eleccion)) {
    // Uses the choice filled in by the failed call above: 0 gives the shorter menu path, another
    // value the longer one.
    SinImpresora(MensajeSinImpresoraCodigos(eleccion));
    return TResultado::NoEncontrado;
  }
  return Lista(QStringLiteral("EtiquetaCodigos"), kSinEtiquetaCodigos, QStringLiteral("etiquetas de códigos"));
}

void TImpresionesReimprimir::LeeImpresoraDocumentos() {
  TipoPrinterDocumentos = LeeTipo(QStringLiteral("TipoPrinterDocumentos"));
  const QString documentos = LeeConfig(QStringLiteral("PrinterNameDocumentos"));
  // An empty setting keeps the current name, which may come from the constructor or from an
  // earlier EligeImpresora on this instance.
  if (!documentos.isEmpty()) PrnNameDocumentos = documentos;
}

// --- Payments, promissory and credit notes -------------------------------------------------------

TResultado TImpresionesReimprimir::ImprimeAbono(int Cliente, money::Currency SaldoAnterior,
                                                money::Currency SaldoActual, money::Currency Abono) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeAbono"));
  // Taken when the payment is printed, so the receipt names the user logged in at that moment.
  const QString vendedor = rezConsts::sNombreUsuarioActual;
  return TPrincipal(QStringLiteral("XCobrarAbono"), kSinAbono, TChequeo::SoloLlave,
                    [=](TVariables& v) {
                      v.Dinero(QStringLiteral("SaldoAnterior"), SaldoAnterior);
                      v.Dinero(QStringLiteral("SaldoActual"), SaldoActual);
                      v.Dinero(QStringLiteral("Abono"), Abono);
                      v.Entero(QStringLiteral("Cliente"), Cliente);
                      v.Texto(QStringLiteral("Vendedor"), vendedor);
                    })
      .t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeAbono(int cveAbono) {
  // Same template key as the form with balances, but here the template gets just the payment's key
  // and must find the amounts itself. A template for XCobrarAbono therefore has to cope with
  // either set of variables.
  return TPrincipal(QStringLiteral("XCobrarAbono"), kSinAbonoClientes, TChequeo::SoloLlave,
                    [cveAbono](TVariables& v) { v.Entero(QStringLiteral("cveAbono"), cveAbono); })
      .t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeAbonosApartado(int cveApartado) {
  // Shares its template with ImprimeAbonoApartado but does not define cveAbono, and prints one
  // copy because no copies key is set.
  return TPrincipal(QStringLiteral("AbonoApartado"), kSinAbonoApartado, TChequeo::SoloLlave,
                    [cveApartado](TVariables& v) { v.Entero(QStringLiteral("cveApartado"), cveApartado); })
      .t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeAbonoApartado(int cveApartado, int CveAbono) {
  TPrincipal p(QStringLiteral("AbonoApartado"), kSinAbonoApartado, TChequeo::SoloLlave,
               [cveApartado, CveAbono](TVariables& v) {
                 v.Entero(QStringLiteral("cveApartado"), cveApartado);
                 v.Entero(QStringLiteral("cveAbono"), CveAbono);
               });
  // Applies to the print of a single payment; without the key it stays at one copy.
  p.t.LlaveCopias = QStringLiteral("CopiasAbonoApartados");
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimePagare(int nVenta) {
  // An empty key shows the message; a file that is missing is reported by the template copy
  // instead.
  return TPrincipal(QStringLiteral("Pagare"), kSinPagare, TChequeo::SoloLlave,
                    [nVenta](TVariables& v) { v.Entero(QStringLiteral("Venta"), nVenta); })
      .t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeNotaCredito(int Caja, int Numero) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeNotaCredito"));
  // Filled by Busca and read by Variables, which is handed to the constructor first but runs
  // later, once Busca has succeeded.
  struct TNota {
    int Venta = 0;
    QString Usuario;   // who made the sale
    bool RedondeoLineas = false;
  };
  auto nota = std::make_shared<TNota>();
  TPrincipal p(QStringLiteral("NotaCredito"), kSinNotaCredito, TChequeo::LlaveYArchivo,
               [nota, Caja, Numero](TVariables& v) {
                 v.Entero(QStringLiteral("Numero"), Numero);
                 v.Entero(QStringLiteral("Caja"), Caja);
                 v.Entero(QStringLiteral("Venta"), nota->Venta);
                 v.Texto(QStringLiteral("Usuario"), nota->Usuario);
                 Reportes::VariableRedondeo(v, nota->RedondeoLineas);
               });
  db::TZQuery& q = p.q;
  p.t.Busca = [&q, nota, Caja, Numero] {
    // An active or used credit note of the cash box, through the document it was issued with.
    q.Close();
    // The box is matched on the credit note and not on the document, because note numbers are
    // looked up within their box.
    q.SQL.setText(QStringLiteral("SELECT c.venta FROM comprobantes c "
                                 "JOIN notascredito n ON (c.clave = n.comprobante AND n.numero = :numero AND "
                                 "n.estatus IN ('A', 'U') AND n.caja = :caja)"));
    q.ParamByName(QStringLiteral("numero")).setAsInt64(Numero);
    q.ParamByName(QStringLiteral("caja")).setAsInt64(Caja);
    q.Open();
    // A document without a sale counts as not found, since the template is driven by the sale's
    // key.
    const bool hay = !q.Eof() && !q.Fields(0).IsNull();
    nota->Venta = hay ? q.Fields(0).AsInteger() : 0;
    // The sale's key is already copied, and the same query object takes a new text next.
    q.Close();
    if (!hay) return false;
    // The user comes through a LEFT JOIN: a sale whose user row is gone still prints, with no
    // name, while a missing sale ends the job.
    q.SQL.setText(QStringLiteral("SELECT v.clave, u.nombre FROM ventas v "
                                 "LEFT JOIN usuarios u ON (u.clave = v.usuario) WHERE v.clave = :venta"));
    q.ParamByName(QStringLiteral("venta")).setAsInt64(nota->Venta);
    q.Open();
    const bool venta = !q.Eof();
    if (venta) nota->Usuario = q.FieldByName(QStringLiteral("nombre")).AsString();
    q.Close();
    if (venta) nota->RedondeoLineas = Reportes::RedondeoLineas(q, nota->Venta);
    return venta;
  };
  return p.t.Ejecuta();
}

// --- Transfers, service orders, lists ------------------------------------------------------------

TResultado TImpresionesReimprimir::ImprimeTransferencia(int iTransferencia) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeTransferencia"));
  // The transfer printer: the choice gives a candidate and the printer kind decides; a native
  // printer, no kind or another choice print on the default printer.
  const ini::TIniFile ini = Configuracion();
  const int eleccion = ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("TipoPrinterTransferencias"), 0);
  QString candidato;
  // The same reading as EligeImpresora, but into local variables, so printing a transfer leaves
  // PrnNameDocumentos untouched for later calls.
  if (eleccion == 0) {
    candidato = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterName"), QString()).trimmed();
    if (candidato.isEmpty()) candidato = rezConsts::sPrinterTicketName;   // as the cash cut does
  } else if (eleccion == 1) {
    candidato = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QString()).trimmed();
  }
  QString impresora;
  const QString tipo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString()).trimmed();
  if (!tipo.isEmpty()) {
    switch (rezFunc::StrToTypPrinter(tipo)) {
    case rezFunc::tpPrnNone:
      // No printer at all ends the job without a message.
      return TResultado::NoEncontrado;
    case rezFunc::tpPrnWindows:
      if (eleccion == 0 || eleccion == 1) impresora = candidato;
      break;
    default:
      break;
    }
  }
  TPrincipal p(QStringLiteral("Transferencias"), kSinTransferencia, TChequeo::LlaveYArchivo,
               [iTransferencia](TVariables& v) { v.Entero(QStringLiteral("Transferencia"), iTransferencia); });
  // Assigned even when empty, since TPrincipal starts with the ticket printer and would otherwise
  // print there.
  p.t.Impresora = impresora;
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::OrdenServicio(int OrdenServicio, bool Vacia, const QString& ArchivoPdf) {
  // Must run before PrnNameDocumentos is used below, so that the printer stored now is taken and
  // not the one read when the object was created.
  LeeImpresoraDocumentos();
  // The blank order passes no key, because its template is a fixed file name set on the next line.
  // Ejecuta lets ArchivoPlantilla replace the key's value, and both are looked for in the same
  // template folder.
  TPrincipal p(Vacia ? QString() : QStringLiteral("OrdenServicio"), kSinOrdenServicio, TChequeo::LlaveYArchivo,
               [OrdenServicio](TVariables& v) { v.Entero(QStringLiteral("OrdenServicio"), OrdenServicio); });
  if (Vacia) p.t.ArchivoPlantilla = kPlantillaOrdenVacia;
  p.t.Impresora = PrnNameDocumentos;
  // A file name is what selects the PDF: nothing goes to the printer, and the file is opened once
  // written.
  if (!ArchivoPdf.isEmpty()) {
    p.t.Salida = TSalida::Pdf;
    p.t.ArchivoPdf = ArchivoPdf;
    p.t.AbrePdf = true;
  }
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeOrdenServicio(int OrdenServicio) {
  // this-> is needed: the parameter has the method's name and hides it, so a plain call would try
  // to call an int.
  return this->OrdenServicio(OrdenServicio, false, QString());
}

TResultado TImpresionesReimprimir::ImprimeOrdenServicioVacio(int OrdenServicio) {
  return this->OrdenServicio(OrdenServicio, true, QString());
}

TResultado TImpresionesReimprimir::ExportarToPDFOrdenServicioVacio(int OrdenServicio, const QString& FileName) {
  // Without a file name there is nothing to write to (and the engine would ask for one).
  if (FileName.trimmed().isEmpty()) return TResultado::SinSalida;
  // The blank name was ruled out above because OrdenServicio reads an empty one as a request to
  // print.
  return this->OrdenServicio(OrdenServicio, true, FileName);
}

TResultado TImpresionesReimprimir::ImprimeListadoClientes() {
  TPrincipal p(QString(), kSinListadoClientes);
  // A fixed file name in the template folder; no config.ini key can change it.
  p.t.ArchivoPlantilla = kPlantillaListadoClientes;
  p.t.Impresora.clear();   // the default printer
  p.t.Salida = TSalida::Vista;
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeCodigos(const QString& FileName, const QString& Codigo) {
  // The sheet is its own file: loaded as it is, its queries on the main connection.
  report::TfrxReport rpt;
  // Failures show nothing by themselves, so the caller has to act on the result.
  rpt.EngineOptions.SilentMode = true;
  rpt.Connection = ConexionPrincipal();
  // FileName is used as given: it is not joined to the template folder and no patched copy is
  // made, unlike the printouts that go through TTrabajo.
  if (FileName.isEmpty() || !rpt.LoadFromFile(FileName)) return TResultado::NoCargado;
  TVariables v(rpt.Variables);
  v.Texto(QStringLiteral("Codigo"), Codigo);   // a code prints as typed, leading zeros and all
  rpt.PrintOptions.ShowDialog = false;
  rpt.PrintOptions.Printer = PrnNameDocumentos;
  if (!rpt.PrepareReport()) return TResultado::NoPreparado;
  rpt.ShowPreparedReport();
  return TResultado::Hecho;
}

QString TImpresionesReimprimir::NombreArchivoInventario(const QDateTime& Momento) {
  // Hyphens replace the colons of the time, which Windows does not allow in file names. The name
  // is precise to the second, so two calls within one second give the same name.
  return QStringLiteral("InvTotal - ") + ui::FormatDateTime(QStringLiteral("dd-mm-yyyy hh-nn-ss"), Momento) +
         QStringLiteral(".fp3");
}

TResultado TImpresionesReimprimir::SaveInventarioTotal() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.SaveInventarioTotal"));
  // One constant serves as the template key and as the name in the message, so the two cannot
  // drift apart.
  const QString llave = QStringLiteral("InvValorTotalCodigo");
  TPrincipal p(llave, MensajeSinLlave(llave), TChequeo::SoloLlave);
  // Stored before the job runs, so the path is set even when nothing was saved; check the result
  // before using it.
  ArchivoInventario = os::programPath(QStringLiteral("Inventarios/")) + NombreArchivoInventario();
  p.t.Salida = TSalida::Archivo;
  p.t.ArchivoPreparado = ArchivoInventario;
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeRetiros(const QString& sCaja, const QString& sFecha, const QString& sHora) {
  Q_UNUSED(sCaja);
  Q_UNUSED(sFecha);
  Q_UNUSED(sHora);
  // Cleared first so that a failed call does not leave the path of an earlier one behind.
  PlantillaPreparada.clear();
  const QString archivo = ImpresionComun::LeeAjustes(QStringLiteral("Retiro")).Ruta();
  // With an empty key the path is the template folder alone, which is not a file, so this test
  // covers that case too.
  if (!QFileInfo(archivo).isFile()) {
    ui::MessageBox(kSinRetiro, ImpresionComun::kTituloError, ui::MB_OK);
    return TResultado::SinPlantilla;
  }
  PlantillaPreparada = archivo;
  return TResultado::Hecho;
}

TResultado TImpresionesReimprimir::ImprimeCancela(const QString& sComprobante, const QString& sCaja,
                                                  const QString& sNumero) {
  Q_UNUSED(sComprobante);
  Q_UNUSED(sCaja);
  Q_UNUSED(sNumero);
  PlantillaPreparada.clear();
  // Resolved here and not by LeeAjustes: a relative value starts at the program folder, not at
  // DirReportes. "Plantillas\Cancela.fr3" becomes Plantillas/Cancela.fr3 under the program folder.
  QString archivo = Configuracion().ReadString(QStringLiteral("Reportes"), QStringLiteral("Cancela"), QString()).trimmed();
  archivo.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The empty value is left alone so that the test below still sees it as empty instead of as the
  // program folder.
  if (!archivo.isEmpty() && QDir::isRelativePath(archivo)) archivo = os::programPath(archivo);
  if (archivo.isEmpty() || !QFileInfo(archivo).isFile()) {
    ui::MessageBox(kSinCancela, ImpresionComun::kTituloError, ui::MB_OK);
    return TResultado::SinPlantilla;
  }
  PlantillaPreparada = archivo;
  return TResultado::Hecho;
}

QString TImpresionesReimprimir::GetToken(QString sCadena, const QString& sSeparador, int iToken) {
  // With no separator the text cannot be divided and is returned whole, whichever piece was asked
  // for.
  if (sSeparador.isEmpty()) return sCadena;
  // Pieces count from 1, and 0 or less acts as 1. For "a|b|c" with "|" and piece 2, one pass
  // removes "a|" and the cut below gives "b"; piece 5 runs out of separators and gives "c".
  // sCadena is the method's own copy, so the caller's text is not shortened.
  for (int i = 1; i < iToken; ++i) {
    const qsizetype p = sCadena.indexOf(sSeparador);
    if (p < 0) break;   // the last piece stays
    sCadena.remove(0, p + sSeparador.size());
  }
  const qsizetype p = sCadena.indexOf(sSeparador);
  return p < 0 ? sCadena : sCadena.left(p);
}

} // namespace ReimprimirImpresion
