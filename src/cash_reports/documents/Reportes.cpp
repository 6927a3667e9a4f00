/*
 * Prints sale documents, serial numbers and phone top-ups, either directly on the caller's thread
 * or in background threads that borrow a pooled connection. The Prepara functions, used by both
 * ways, fill a job with its template settings and callbacks: Busca finds the document and
 * Variables hands its figures to the template. Where both are set, Busca leaves its findings in an
 * object shared with Variables, so it has to run first. Several callbacks hold the query by
 * reference, so the query must outlive them. Two atomic counters follow the live threads and the
 * exits that stopped waiting for them.
 */
#include "cash_reports/documents/Reportes.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezUtils.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Espera.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>

#include <atomic>
#include <functional>
#include <cstdlib>

namespace Reportes {

using ImpresionComun::TTrabajo;
using ImpresionComun::TVariables;

namespace {

// The whole trimmed text has to be a number: an empty text, "12a" or a value too large for 64 bits
// gives false and leaves n at 0.
bool EsEntero(const QString& s, qint64& n) {
  bool ok = false;
  n = s.trimmed().toLongLong(&ok);
  return ok;
}

// The kinds whose numbering scope config keeps, each a column <TIPO>GLOBAL. Only these
// names ever reach the SQL text.
QString ColumnaGlobal(const QString& Comprobante) {
  static const char* const kTipos[] = {"FACTURA", "NOTA", "TICKET", "AJUSTE", "COTIZACION", "DEVOLUCION", "PEDIDO", "APARTADO"};
  const QString tipo = rezUtils::cUtils().GetTipoDocumento(Comprobante.trimmed().toUpper());
  for (const char* t : kTipos)
    if (tipo == QLatin1String(t)) return tipo + QStringLiteral("GLOBAL");
  // A kind outside the list follows the setting of the tickets.
  return QStringLiteral("TICKETGLOBAL");
}

// Null while the data module does not exist, so callers have to cope with a job or query that has
// no connection.
db::TZConnection* ConexionPrincipal() { return dm::dmDatos ? &dm::dmDatos->sqlBase : nullptr; }

// Read from the configuration file on each call, so a changed printer applies to the next note;
// empty when none is configured.
QString ImpresoraNotas() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  return ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterNameNotas"), QString()).trimmed();
}

void MuestraError(const QString& texto) { ui::MessageBox(texto, ImpresionComun::kTituloError, ui::MB_OK); }

// --- The jobs of each printout, shared by the procedures and the threads --------------------

// The ticket: lookup by number (and cash box), then its amount.
void PreparaTicket(TTrabajo& t, db::TZQuery& q, const QString& Comprobante, const QString& Caja,
                   const QString& Numero, int CveCard, bool SiemprePorCaja, bool ConLetra) {
  // Shared because this function returns before the job runs: Busca writes the sale's data here
  // and Variables reads it later, and both lambdas keep it alive.
  auto venta = std::make_shared<TImporte>();
  t.LlavePlantilla = QStringLiteral("TicketVenta");
  t.LlaveCopias = QStringLiteral("CopiasTicket");
  t.Busca = [&q, venta, Comprobante, Caja, Numero, SiemprePorCaja] {
    // With SiemprePorCaja the config table is not queried at all.
    const bool porCaja = SiemprePorCaja || NumeracionPorCaja(q, Comprobante);
    const int clave = BuscaTicket(q, Numero, Caja, porCaja);
    // A false result means no ticket matched; the sale's data is then not loaded.
    if (clave <= 0) return false;
    *venta = DatosVenta(q, clave);
    return true;
  };
  t.Variables = [venta, Caja, Numero, CveCard, ConLetra](TVariables& v) {
    v.Texto(QStringLiteral("Numero"), Numero);
    v.Texto(QStringLiteral("Caja"), Caja);
    VariablesVenta(v, *venta);
    v.Entero(QStringLiteral("CveCard"), CveCard);
    if (ConLetra) v.Texto(QStringLiteral("NumLetra"), NumLetra(venta->Neto()));
  };
}

// The amount in words: the procedures use the shared conversion, the threads their own.
using TLetra = std::function<QString(money::Currency)>;

// A note or a quotation: its amount; not found → the message and nothing printed.
void PreparaNotaCotizacion(TTrabajo& t, db::TZQuery& q, const QString& Letra, const QString& Caja,
                           const QString& Numero, bool EsNota, const TLetra& Letra_) {
  auto imp = std::make_shared<TImporte>();
  t.Busca = [&q, imp, Letra, Caja, Numero, EsNota] {
    *imp = ImporteDocumento(q, Letra, Numero, Caja);
    if (imp->Encontrado) return true;
    MuestraError(EsNota ? ImpresionComun::MensajeNotaNoEncontrada(Numero, Caja)
                        : ImpresionComun::MensajeCotizacionNoEncontrada(Numero, Caja));
    return false;
  };
  t.Variables = [imp, Caja, Numero, EsNota, Letra_](TVariables& v) {
    // The note's template gets these two values as text, the quotation's as integers.
    if (EsNota) {
      v.Texto(QStringLiteral("Numero"), Numero);
      v.Texto(QStringLiteral("Caja"), Caja);
    } else {
      v.Entero(QStringLiteral("Numero"), Numero);
      v.Entero(QStringLiteral("Caja"), Caja);
    }
    // The conversion comes from the caller, so a background job can use its thread's own word
    // tables instead of the shared converter.
    v.Texto(QStringLiteral("NumLetra"), Letra_(imp->Neto()));
    VariableRedondeo(v, imp->RedondeoLineas);
  };
}

void PreparaCotizacion(TTrabajo& t, db::TZQuery& q, const QString& Comprobante, const QString& Caja,
                       const QString& Numero, const TLetra& Letra_) {
  t.LlavePlantilla = QStringLiteral("Cotizacion");
  t.Copias = 1;
  t.Mensaje = ImpresionComun::kSinCotizacion;
  // Only the first letter selects the document: "cotizacion" becomes "C", and a blank Comprobante
  // also counts as "C".
  const QString letra = Comprobante.trimmed().isEmpty() ? QStringLiteral("C") : Comprobante.trimmed().left(1).toUpper();
  PreparaNotaCotizacion(t, q, letra, Caja, Numero, false, Letra_);
}

void PreparaDevolucion(TTrabajo& t, db::TZQuery& q, const QString& Caja, const QString& Numero) {
  t.LlavePlantilla = QStringLiteral("Devolucion");
  t.Copias = 1;
  // No Busca is set here: the return is looked up while the variables are filled.
  // ImprimeDevolucionDirecto adds its own check, whereas the thread prints without one.
  t.Variables = [&q, Caja, Numero](TVariables& v) { VariablesDevolucion(v, q, Caja, Numero); };
}

void PreparaApartado(TTrabajo& t, db::TZQuery& q, const QString& Caja, const QString& Numero) {
  auto ap = std::make_shared<TApartado>();
  t.LlavePlantilla = QStringLiteral("Apartado");
  t.Copias = 1;
  t.Busca = [&q, ap, Caja, Numero] {
    *ap = BuscaApartado(q, Caja, Numero);
    return ap->Encontrado();
  };
  // Numero and Caja come from the numbers BuscaApartado parsed, not from the caller's text.
  t.Variables = [ap](TVariables& v) {
    v.Entero(QStringLiteral("Venta"), ap->Venta);
    v.Entero(QStringLiteral("Numero"), ap->Numero);
    v.Entero(QStringLiteral("Caja"), ap->Caja);
    v.Dinero(QStringLiteral("Anticipo"), ap->Anticipo);
    v.Dinero(QStringLiteral("Saldo"), ap->Saldo);
    VariableRedondeo(v, ap->RedondeoLineas);
  };
}

// Counts thread objects from construction to destruction, not just those that are running.
std::atomic<int> gVivos{0};
// How many times the exit stopped waiting for print threads still at work.
std::atomic<int> gAbandonos{0};

} // namespace

// --- Lookups -------------------------------------------------------------------------------------

bool NumeracionPorCaja(db::TZQuery& q, const QString& Comprobante) {
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT ") + ColumnaGlobal(Comprobante) + QStringLiteral(" AS Aglobal FROM config"));
  q.Open();
  // Only "N" means that each cash box has its own numbering; any other value, or an empty config
  // table, means one numbering for all boxes.
  const bool porCaja = !q.Eof() && q.FieldByName(QStringLiteral("Aglobal")).AsString() == QLatin1String("N");
  q.Close();
  return porCaja;
}

// Returns the key of the sale, or 0 when the number is not an integer or no active ticket matches.
int BuscaTicket(db::TZQuery& q, const QString& Numero, const QString& Caja, bool PorCaja) {
  qint64 numero = 0, caja = 0;
  if (!EsEntero(Numero, numero)) return 0;
  const bool conCaja = EsEntero(Caja, caja);
  // With numbering per box the same number can exist in several boxes, so without a valid box
  // there is no way to choose one.
  if (PorCaja && !conCaja) return 0;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT c.venta FROM comprobantes c WHERE c.tipo = 'T' AND c.numero = :numero "
                               "AND c.estatus = 'A'") +
                (PorCaja ? QStringLiteral(" AND c.caja = :caja")
                         : conCaja ? kPrimeroDeLaCaja : QString()));
  q.ParamByName(QStringLiteral("numero")).setAsInt64(numero);
  // When Caja is not a number the SQL text gets no box clause, so there is no parameter to set
  // either.
  if (conCaja) q.ParamByName(QStringLiteral("caja")).setAsInt64(caja);
  q.Open();
  const int venta = q.Eof() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return venta;
}

int BuscaDevolucion(db::TZQuery& q, const QString& Numero, const QString& Caja) {
  qint64 numero = 0, caja = 0;
  // Both values are required here: returns are searched by number within one box, with no fallback
  // to the other boxes.
  if (!EsEntero(Numero, numero) || !EsEntero(Caja, caja)) return 0;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT c.venta FROM comprobantes c WHERE c.tipo = 'D' AND c.numero = :numero "
                               "AND c.estatus = 'A' AND c.caja = :caja"));
  q.ParamByName(QStringLiteral("numero")).setAsInt64(numero);
  q.ParamByName(QStringLiteral("caja")).setAsInt64(caja);
  q.Open();
  const int venta = q.Eof() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return venta;
}

void VariablesDevolucion(TVariables& v, db::TZQuery& q, const QString& Caja, const QString& Numero) {
  v.Texto(QStringLiteral("Numero"), Numero);
  v.Texto(QStringLiteral("Caja"), Caja);
  // When no return is found the key is 0, and the template still receives its variables, filled
  // from a default TDevuelto and a rounding flag of 0.
  const int devolucion = BuscaDevolucion(q, Numero, Caja);
  const VentaGuardado::TDevuelto d =
      devolucion > 0 && q.Connection ? VentaGuardado::DevueltoPorDevolucion(*q.Connection, devolucion)
                                     : VentaGuardado::TDevuelto{};
  v.Dinero(QStringLiteral("EfectivoDevuelto"), d.Efectivo);
  v.Dinero(QStringLiteral("AbonadoACuenta"), d.Abonado);
  VariableRedondeo(v, RedondeoLineas(q, devolucion));
}

TImporte ImporteDocumento(db::TZQuery& q, const QString& Letra, const QString& Numero, const QString& Caja) {
  TImporte r;
  qint64 numero = 0, caja = 0;
  // Text that is not a number gives a result with Encontrado unset, and the database is not
  // touched.
  if (!EsEntero(Numero, numero) || !EsEntero(Caja, caja)) return r;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT v.clave, v.total, v.redondeo FROM comprobantes c "
                               "LEFT JOIN ventas v ON c.venta = v.clave "
                               "WHERE c.tipo = :tipo AND c.numero = :numero AND c.estatus = 'A' AND c.caja = :caja"));
  // The type column is compared with a single letter, so a full name such as "NOTA" is cut to "N".
  q.ParamByName(QStringLiteral("tipo")).setAsString(Letra.left(1));
  q.ParamByName(QStringLiteral("numero")).setAsInt64(numero);
  q.ParamByName(QStringLiteral("caja")).setAsInt64(caja);
  q.Open();
  if (!q.Eof()) {
    // The LEFT JOIN returns a row even when the document has no matching sale, so Encontrado says
    // that the document exists, not that its sale does.
    r.Encontrado = true;
    r.Venta = q.Fields(0).AsInteger();
    r.Total = q.Fields(1).AsCurrency();
    r.Redondeo = q.Fields(2).AsCurrency();
  }
  q.Close();
  if (r.Encontrado) r.RedondeoLineas = RedondeoLineas(q, r.Venta);
  return r;
}

// Fills the total and the rounding only; the article count and the line rounding flag are added by
// DatosVenta.
TImporte ImporteVenta(db::TZQuery& q, int Venta) {
  TImporte r;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT v.total, v.redondeo FROM ventas v WHERE v.clave = :venta"));
  q.ParamByName(QStringLiteral("venta")).setAsInteger(Venta);
  q.Open();
  if (!q.Eof()) {
    r.Encontrado = true;
    r.Venta = Venta;
    r.Total = q.Fields(0).AsCurrency();
    r.Redondeo = q.Fields(1).AsCurrency();
  }
  q.Close();
  return r;
}

TImporte DatosVenta(db::TZQuery& q, int Venta) {
  TImporte r = ImporteVenta(q, Venta);
  // Set again because ImporteVenta leaves it unset when the sale has no row, and the template
  // still needs the key.
  r.Venta = Venta;
  r.Articulos = ArticulosVenta(q, Venta);
  r.RedondeoLineas = RedondeoLineas(q, Venta);
  return r;
}

void VariablesVenta(TVariables& v, const TImporte& Datos) {
  v.Entero(QStringLiteral("Venta"), Datos.Venta);
  v.Entero(QStringLiteral("Articulos"), Datos.Articulos);
  VariableRedondeo(v, Datos.RedondeoLineas);
}

bool RedondeoLineas(db::TZQuery& q, int Venta) {
  // Checked in this order so that a key of 0 from a failed lookup, or a query without a
  // connection, reads as not rounded instead of reaching the database.
  return Venta > 0 && q.Connection && VentaDetalle::RedondeoDeVenta(*q.Connection, Venta);
}

void VariableRedondeo(TVariables& v, bool Redondeo) { v.Entero(QStringLiteral("RedondeoLineas"), Redondeo ? 1 : 0); }

// Lines with a non-zero juego are left out, while null and 0 both count. The type of each article
// goes along with its quantity because TCuentaArticulos decides how the two add up.
int ArticulosVenta(db::TZQuery& q, int Venta) {
  VentasTypes::TCuentaArticulos cuenta;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT a.tipo, d.cantidad FROM ventasdet d "
                               "JOIN articulos a ON (a.clave = d.articulo) "
                               "WHERE d.venta = :venta AND COALESCE(d.juego, 0) = 0"));
  q.ParamByName(QStringLiteral("venta")).setAsInteger(Venta);
  q.Open();
  for (; !q.Eof(); q.Next())
    cuenta.Suma(q.Fields(0).AsInteger(), q.Fields(1).AsCurrency());
  q.Close();
  return cuenta.Total();
}

// Works in two steps: the active document of type R gives the sale, then the sale gives its active
// layaway. Failing either step returns the result before any amount is computed.
TApartado BuscaApartado(db::TZQuery& q, const QString& Caja, const QString& Numero) {
  TApartado r;
  qint64 numero = 0, caja = 0;
  if (!EsEntero(Numero, numero) || !EsEntero(Caja, caja)) return r;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT c.venta FROM comprobantes c WHERE c.tipo = 'R' AND c.numero = :numero "
                               "AND c.estatus = 'A' AND c.caja = :caja"));
  q.ParamByName(QStringLiteral("numero")).setAsInt64(numero);
  q.ParamByName(QStringLiteral("caja")).setAsInt64(caja);
  q.Open();
  const int venta = q.Eof() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  if (venta <= 0) return r;
  // The condition on a.estatus drops rows without a layaway, so the LEFT JOIN to apartados acts as
  // an inner one; the customer may still be missing.
  q.SQL.setText(QStringLiteral("SELECT c.cliente, cl.nombre, c.venta, c.numero, c.fecha, a.total "
                               "FROM comprobantes c "
                               "LEFT JOIN apartados a ON (a.venta = c.venta) "
                               "LEFT JOIN clientes cl ON (a.cliente = cl.clave) "
                               "WHERE c.tipo = 'R' AND a.estatus = 'A' AND a.venta = :venta "
                               "ORDER BY c.numero, c.cliente, cl.nombre"));
  q.ParamByName(QStringLiteral("venta")).setAsInteger(venta);
  q.Open();
  if (!q.Eof()) {
    // The key, number and box are set only once the layaway row is there; the number and box are
    // the ones searched for, already parsed.
    r.Venta = venta;
    r.Numero = int(numero);
    r.Caja = int(caja);
    r.Total = q.FieldByName(QStringLiteral("total")).AsCurrency();
  }
  q.Close();
  if (!r.Encontrado() || !q.Connection) return r;
  r.Anticipo = ImporteContadoVenta(*q.Connection, venta);
  // What is left to pay: a total of 500 with 150 paid in CONTADO modes leaves 350.
  r.Saldo = r.Total - r.Anticipo;
  r.RedondeoLineas = RedondeoLineas(q, venta);
  return r;
}

money::Currency ImporteContadoVenta(db::TZConnection& Conexion, int Venta) {
  // A query of its own, so the caller's query and its SQL text are left alone.
  db::TZQuery q(&Conexion);
  q.SQL.setText(QStringLiteral("SELECT SUM(vp.importe) AS importe FROM ventaspago vp "
                               "LEFT JOIN tipopago tp ON (vp.tipopago = tp.clave) "
                               "WHERE vp.venta = :venta AND tp.modo = 'CONTADO'"));
  q.ParamByName(QStringLiteral("venta")).setAsInteger(Venta);
  q.Open();
  // SUM without GROUP BY returns one row even when no payment matches, and that row holds NULL;
  // the Eof test alone would not catch a sale without such payments.
  if (q.Eof() || q.Fields(0).IsNull()) return {};
  return q.Fields(0).AsCurrency();
}

QString NumLetra(money::Currency Importe) { return rezUtils::cUtils().ConvNumero(true, Importe).toUpper(); }

// --- Procedures -----------------------------------------------------------------------------------

void AvisaSiNoSeImprimio(TResultado Resultado, const QString& Comprobante, const QString& Caja, const QString& Numero) {
  // Only these three results are told here. The others return silently, which lets callers pass
  // any result without checking it first.
  if (Resultado != TResultado::SinSalida && Resultado != TResultado::NoCargado && Resultado != TResultado::NoPreparado)
    return;
  const QString tipo = Comprobante.trimmed().isEmpty() ? QStringLiteral("documento") : Comprobante.trimmed();
  // The "PDF" printer tells its own failure (the file it could not write).
  const QString impresora =
      tipo.compare(QLatin1String("NOTA"), Qt::CaseInsensitive) == 0 ? ImpresoraNotas() : rezConsts::sPrinterTicketName;
  // The three texts go in with one arg call, so a percent sign inside one of them is not taken for
  // another placeholder.
  ImpresionComun::AvisaSiNoSalio(Resultado, impresora,
                                 QStringLiteral("No se pudo imprimir el %1 %2 de la caja %3; el documento quedó guardado "
                                                "y puede reimprimirse.")
                                     .arg(tipo, Numero.trimmed(), Caja.trimmed()));
}

namespace {

// Hands the result back unchanged, so a procedure can tell the user and return in one statement.
TResultado Avisa(TResultado Resultado, const QString& Comprobante, const QString& Caja, const QString& Numero) {
  AvisaSiNoSeImprimio(Resultado, Comprobante, Caja, Numero);
  return Resultado;
}

// A job on the main thread's connection, with a local query of its own.
struct TPrincipal {
  // The callbacks stored in the job can refer to q, so this object has to stay alive and in place
  // until Ejecuta returns.
  TTrabajo t;
  db::TZQuery q{ConexionPrincipal()};
  TPrincipal() {
    t.Conexion = ConexionPrincipal();
    t.Impresora = rezConsts::sPrinterTicketName;
  }
};

} // namespace

TResultado ImprimeTicketDirecto(const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard) {
  TPrincipal p;
  // The first flag leaves the numbering scope to the config table; the second adds the amount in
  // words. TTicketThread passes the opposite of both.
  PreparaTicket(p.t, p.q, Comprobante, Caja, Numero, CveCard, false, true);
  p.t.Mensaje = ImpresionComun::kSinTicketVenta;
  return Avisa(p.t.Ejecuta(), Comprobante, Caja, Numero);
}

TResultado ImprimeCotizacionDirecto(const QString& Comprobante, const QString& Caja, const QString& Numero) {
  TPrincipal p;
  PreparaCotizacion(p.t, p.q, Comprobante, Caja, Numero, &NumLetra);
  return Avisa(p.t.Ejecuta(), Comprobante, Caja, Numero);
}

TResultado ImprimeDevolucionDirecto(const QString& Comprobante, const QString& Caja, const QString& Numero) {
  TPrincipal p;
  PreparaDevolucion(p.t, p.q, Caja, Numero);
  p.t.Mensaje = ImpresionComun::kSinDevolucion;
  db::TZQuery& q = p.q;
  // Checks that the return exists before anything is prepared; VariablesDevolucion then looks it
  // up again for its amounts.
  p.t.Busca = [&q, Caja, Numero] { return BuscaDevolucion(q, Numero, Caja) > 0; };
  return Avisa(p.t.Ejecuta(), Comprobante, Caja, Numero);
}

TResultado ImprimeApartadoDirecto(const QString& Caja, const QString& Numero) {
  TPrincipal p;
  PreparaApartado(p.t, p.q, Caja, Numero);
  p.t.Chequeo = ImpresionComun::TChequeo::SoloLlave;
  p.t.Mensaje = ImpresionComun::kSinApartado;
  return Avisa(p.t.Ejecuta(), QStringLiteral("APARTADO"), Caja, Numero);
}

TResultado ExportaCotizacionPDF(const QString& Comprobante, const QString& Caja, const QString& Numero,
                                const QString& FileName) {
  TPrincipal p;
  PreparaCotizacion(p.t, p.q, Comprobante, Caja, Numero, &NumLetra);
  p.t.Salida = ImpresionComun::TSalida::Pdf;
  p.t.ArchivoPdf = FileName;
  p.t.AbrePdf = true;
  p.t.ImprimeTrasPdf = true;
  const TResultado r = p.t.Ejecuta();
  // The user asked for the file: one that was not written is told (with the engine's reason),
  // a print after it that failed as any printout's.
  const bool fallo = r == TResultado::SinSalida || r == TResultado::NoCargado || r == TResultado::NoPreparado;
  if (fallo && !p.t.PdfEscrito()) {
    QString texto = QStringLiteral("No se pudo guardar la cotización %1 de la caja %2 en el archivo \"%3\".")
                        .arg(Numero, Caja, QDir::toNativeSeparators(FileName));
    if (!p.t.Error().isEmpty()) texto += QLatin1Char('\n') + p.t.Error();
    MuestraError(texto);
  } else {
    // Also reached on success, where AvisaSiNoSeImprimio returns without a message.
    AvisaSiNoSeImprimio(r, Comprobante, Caja, Numero);
  }
  return r;
}

TResultado ImprimeNumerosSerie(int Venta) {
  TPrincipal p;
  p.t.LlavePlantilla = QStringLiteral("NumerosSerie");
  p.t.LlaveCopias = QStringLiteral("CopiasTicket");
  p.t.Mensaje = ImpresionComun::kSinTicketVenta;
  // The sale's key goes straight to the template: there is no Busca, so this procedure does not
  // check that the sale exists.
  p.t.Variables = [Venta](TVariables& v) { v.Entero(QStringLiteral("Venta"), Venta); };
  const TResultado r = p.t.Ejecuta();
  ImpresionComun::AvisaSiNoSalio(r, p.t.Impresora,
                                 QStringLiteral("No se pudieron imprimir los números de serie de la venta %1.").arg(Venta));
  return r;
}

TResultado PrintRecargaTicket(const QString& TransId) {
  TTrabajo t;
  t.LlavePlantilla = QStringLiteral("RecargaTelefonica");
  t.LlaveCopias = QStringLiteral("CopiasRecarga");
  t.Mensaje = ImpresionComun::kSinTicketVenta;
  t.Impresora = rezConsts::sPrinterTicketName;
  // A transaction id is a text: it prints as it is and is never evaluated.
  t.Variables = [TransId](TVariables& v) { v.Texto(QStringLiteral("TransId"), TransId); };
  // The main connection is used only on the application's own thread. Without an application
  // object the call takes the other path, as on any other thread.
  const bool principal = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
  if (principal) {
    t.Conexion = ConexionPrincipal();
    return t.Ejecuta();
  }
  // Another thread: a report object of its own (the job's) and a pooled connection; without
  // a pool the template opens its own database.
  FixedConnPool::TConnectionRef ref;
  if (rezConsts::PoolConexiones) {
    try {
      // A failed request leaves ref empty, and the job goes on with a null connection just as it
      // does without a pool.
      ref = rezConsts::PoolConexiones->GetConnection();
    } catch (const FixedConnPool::EConnPoolException&) {
    }
  }
  t.EnHilo = true;
  t.Conexion = ref ? ref->Connection() : nullptr;
  // Gives the connection back once the pages are prepared. Capturing ref by reference works
  // because Ejecuta runs here, before ref goes out of scope.
  t.Preparado = [&ref] { ref.reset(); };
  return t.Ejecuta();
}

// --- Print threads --------------------------------------------------------------------------------

TPrintThread::TPrintThread(const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard)
    : FComprobante(Comprobante), FCaja(Caja), FNumero(Numero), FCveCard(CveCard),
      FImpresoraTicket(rezConsts::sPrinterTicketName), FSalida(gAbandonos.load()) {
  // Counted from here, not from start, so that an exit also waits for a thread created but not yet
  // running. The printer name and the abandon count were copied just before, on the creating
  // thread.
  ++gVivos;
  // The object deletes itself when it finishes, so whoever created it must not delete it or keep
  // using the pointer after that.
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

// The query goes before the connection it works on. The count drops last, so Vivos reaches 0 only
// when these objects have let go of their connections.
TPrintThread::~TPrintThread() {
  qryConsulta.reset();
  Connections.reset();
  --gVivos;
}

int TPrintThread::Vivos() { return gVivos.load(); }

// The count falls in the destructor, which deleteLater runs from the event loop of the thread that
// owns the object, so finishing run is not enough to end the wait.
bool TPrintThread::EsperaHilos(int ms) { return os::EsperaHasta([] { return Vivos() == 0; }, ms); }

bool TPrintThread::TerminaHilos(int ms) {
  if (EsperaHilos(ms)) return true;
  // Raised before the log entry: from here on, each thread created earlier sees a count different
  // from its FSalida and shows no dialog.
  ++gAbandonos;
  // The seconds are rounded up, so a wait of 1500 ms is reported as 2.
  synlog::Log(synlog::sllWarning, QStringLiteral("Al salir, %1 impresiones seguían en curso tras %2 segundos de espera; "
                                                 "el programa termina sin ellas")
                                      .arg(Vivos())
                                      .arg((ms + 999) / 1000));
  return false;
}

void TPrintThread::CreaConsulta() {
  // Without a pool there is no query, and run then skips Execute.
  if (!rezConsts::PoolConexiones) return;
  try {
    Connections = rezConsts::PoolConexiones->GetConnection();
  } catch (const FixedConnPool::EConnPoolException&) {
    // The document is stored; the cashier is told it did not print (run).
    Connections.reset();
    FResultado = TResultado::NoPreparado;
  }
  // The query exists only together with a usable connection; a reference that holds none is
  // dropped, so run needs to test just the query.
  if (Connections && Connections->Connection()) qryConsulta = std::make_unique<db::TZQuery>(Connections->Connection());
  else Connections.reset();
}

db::TZConnection* TPrintThread::Conexion() const { return Connections ? Connections->Connection() : nullptr; }

// Takes a connection, lets the derived class build and run its job in Execute, gives the
// connection back and only then reports FResultado.
void TPrintThread::run() {
  // The connection is waited for here, never on the caller's thread: with the pool busy the
  // sales screen goes on, and the document prints once a connection frees up in time.
  CreaConsulta();
  if (qryConsulta) {
    try {
      // An exception must not leave run, because Qt does not carry it to another thread and the
      // program would end.
      Execute();
    } catch (const std::exception& e) {
      // A failed lookup or print ends this one document; the sale is already stored, and the
      // cashier is told it did not print.
      qWarning("Impresión en segundo plano: %s", e.what());
      FResultado = TResultado::NoPreparado;
    }
  }
  // The connection goes back to the pool when the job ends, if it did not at the printer.
  SueltaConexion();
  // Left behind by the exit: the program that would show it is ending.
  if (FSalida != gAbandonos.load()) {
    // A document that printed or was not found needs no entry; any other result is logged in place
    // of the dialog.
    if (FResultado != TResultado::Hecho && FResultado != TResultado::NoEncontrado)
      synlog::Log(synlog::sllWarning, QStringLiteral("Al salir no se imprimió el %1 %2 de la caja %3")
                                          .arg(FComprobante.trimmed(), FNumero.trimmed(), FCaja.trimmed()));
    return;
  }
  // A printer that refused the document is told on the main thread (the dialog service
  // takes it there), after the connection went back.
  try {
    AvisaSiNoSeImprimio(FResultado, FComprobante, FCaja, FNumero);
  } catch (const std::exception& e) {
    qWarning("Impresión en segundo plano: %s", e.what());
  }
}

// The common start of each background job; the Execute methods then add the template, the
// callbacks and, for notes, another printer.
TTrabajo TPrintThread::Trabajo() {
  TTrabajo t;
  t.EnHilo = true;
  t.Conexion = Conexion();
  t.Impresora = FImpresoraTicket;
  // The prepared pages need no database: the printer, however slow, holds no connection.
  t.Preparado = [this] { SueltaConexion(); };
  return t;
}

void TPrintThread::SueltaConexion() {
  // The query is destroyed first because it works on the connection. A second call finds both
  // empty and does nothing, which run relies on after a job that already released them.
  qryConsulta.reset();
  Connections.reset();
}

std::function<QString(money::Currency)> TPrintThread::LetraPropia() {
  // The function keeps a pointer to this thread object, so it must not be used after the thread is
  // deleted.
  return [this](money::Currency c) { return ImporteEnLetra(true, c).toUpper(); };
}

// Keeps the result in FResultado, where run reads it after Execute to decide what to tell the
// cashier.
void TPrintThread::Termina(TTrabajo& t) { FResultado = t.Ejecuta(); }

void TPrintThread::CargaLetras() {
  static const char* const unidades[] = {"un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
                                         "diez", "once", "doce", "trece", "catorce", "quince", "diez y seis",
                                         "diez y siete", "diez y ocho", "diez y nueve", "veinte", "veintiun",
                                         "veintidos", "veintitres", "veinticuatro", "veinticinco", "veintiseis",
                                         "veintisiete", "veintiocho", "veintinueve"};
  static const char* const decenas[] = {"treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
  static const char* const centenas[] = {"ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos",
                                         "seiscientos", "setecientos", "ochocientos", "novecientos"};
  // Shifted by one so that the index is the number itself: sUnidades[21] is "veintiun". The table
  // runs to 29 because the words up to there are not built from a ten and a unit.
  for (int i = 0; i < 29; ++i) sUnidades[i + 1] = QLatin1String(unidades[i]);
  sUnidades[30].clear();
  // The index is the tens digit, starting at 3 for "treinta"; 10 to 29 come from sUnidades.
  for (int i = 0; i < 7; ++i) sDecenas[i + 3] = QLatin1String(decenas[i]);
  for (int i = 0; i < 9; ++i) sCentenas[i + 1] = QLatin1String(centenas[i]);
}

// Splits the number into millions, thousands and the last three digits, calling itself for the
// first two. 1234567 gives 1, 234 and 567: "un millon doscientos treinta y cuatro mil quinientos
// sesenta y siete". Zero gives an empty text, and the word tables must be loaded before the call.
QString TPrintThread::Letras(qint64 n) {
  QString s;
  const qint64 millones = n / 1000000;
  const qint64 miles = (n % 1000000) / 1000;
  const int resto = int(n % 1000);
  const int c = resto / 100, d = (resto % 100) / 10, u = resto % 10;
  if (millones > 0) s += millones == 1 ? QStringLiteral("un millon") : Letras(millones) + QStringLiteral(" millones");
  if (miles > 0) s += QLatin1Char(' ') + Letras(miles) + QStringLiteral(" mil");
  if (c > 0) {
    // Exactly 100 is "cien", while 101 to 199 use "ciento" from the table.
    if (c == 1 && d == 0 && u == 0) s += QStringLiteral(" cien");
    else s += QLatin1Char(' ') + sCentenas[c];
  }
  if (d > 0) {
    if (d > 2) s += QLatin1Char(' ') + sDecenas[d];
    else s += QLatin1Char(' ') + sUnidades[10 * d + u];
  }
  // Skipped for 10 to 29, whose word already includes the unit. For 45 the tens gave "cuarenta"
  // and this adds " y cinco"; for 5 alone there is no "y".
  if (u > 0 && (d == 0 || d > 2)) {
    if (d > 0) s += QStringLiteral(" y");
    s += QLatin1Char(' ') + sUnidades[u];
  }
  // The parts below the millions start with a space, so a number without millions begins with one:
  // 2000 builds " dos mil". Removing it here also keeps double spaces out of the recursive calls.
  if (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
  return s;
}

QString TPrintThread::ImporteEnLetra(bool bPesos, money::Currency Importe) {
  // The tables are filled on the first conversion; an empty "ciento" entry shows that they are not
  // loaded yet.
  if (sCentenas[1].isEmpty()) CargaLetras();
  // Cents first, rounded half away from zero; a negative amount reads as its magnitude.
  const qint64 centavos = std::llabs(Importe.roundTo(2).raw()) / 100;
  // 1234.56 is 123456 cents, which split into 1234 for the words and 56 for the fraction.
  const qint64 entero = centavos / 100;
  QString s = Letras(entero);
  // The cents are written as two digits, so 5 cents read "05/100"; with bPesos false only the
  // words of the whole part are returned.
  if (bPesos) s += QStringLiteral(" pesos ") + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0')) +
                   QStringLiteral("/100 m.n.");
  return s;
}

void TTicketThread::Execute() {
  TTrabajo t = Trabajo();
  // Searches by cash box without reading the config table, and leaves out the amount in words.
  PreparaTicket(t, *qryConsulta, FComprobante, FCaja, FNumero, FCveCard, true, false);
  Termina(t);
}

void TNotaThread::Execute() {
  TTrabajo t = Trabajo();
  t.LlavePlantilla = QStringLiteral("Nota");
  t.Copias = 1;
  t.Chequeo = ImpresionComun::TChequeo::SoloLlave;
  // Replaces the ticket printer set by Trabajo; AvisaSiNoSeImprimio picks the same notes printer
  // for its message when the type is NOTA.
  t.Impresora = ImpresoraNotas();
  PreparaNotaCotizacion(t, *qryConsulta, QStringLiteral("N"), FCaja, FNumero, true, LetraPropia());
  Termina(t);
}

void TCotizacionThread::Execute() {
  TTrabajo t = Trabajo();
  // Uses the same setup as ImprimeCotizacionDirecto, but with this thread's own conversion to
  // words.
  PreparaCotizacion(t, *qryConsulta, FComprobante, FCaja, FNumero, LetraPropia());
  Termina(t);
}

void TDevolucionThread::Execute() {
  TTrabajo t = Trabajo();
  // No Mensaje or Busca is added here, unlike in ImprimeDevolucionDirecto.
  PreparaDevolucion(t, *qryConsulta, FCaja, FNumero);
  Termina(t);
}

void TApartadoThread::Execute() {
  TTrabajo t = Trabajo();
  // Chequeo and Mensaje keep their defaults here, whereas ImprimeApartadoDirecto sets both.
  PreparaApartado(t, *qryConsulta, FCaja, FNumero);
  Termina(t);
}

} // namespace Reportes
