#include "cash_reports/ReimprimirImpresion.h"

#include "cash_reports/Reportes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

namespace ReimprimirImpresion {

using ImpresionComun::TTrabajo;
using ImpresionComun::TVariables;

namespace {

const QString kPrimeraLinea = QStringLiteral("No se encontró ninguna impresora configurada en el sistema.");
const QString kMenuConfiguracion = QStringLiteral("Configure una impresora en el menu Configuración->Dispositivos");
const QString kMenuSistema = QStringLiteral("Configure una impresora en el menu Sistema->Configuración->Dispositivos");

db::TZConnection* ConexionPrincipal() { return dm::dmDatos ? &dm::dmDatos->sqlBase : nullptr; }

ini::TIniFile Configuracion() { return ini::TIniFile(rezConsts::ArchivoConfiguracion()); }

QString LeeConfig(const QString& llave) {
  return Configuracion().ReadString(QStringLiteral("Config"), llave, QString()).trimmed();
}

// A printer kind as stored; an empty key reads as the Windows printer.
rezFunc::TypPrinter LeeTipo(const QString& llave) {
  const QString valor = LeeConfig(llave);
  return valor.isEmpty() ? rezFunc::tpPrnWindows : rezFunc::StrToTypPrinter(valor);
}

bool EsEntero(const QString& s, qint64& n) {
  bool ok = false;
  n = s.trimmed().toLongLong(&ok);
  return ok;
}

// The types whose numbering scope config keeps, each in a column <TIPO>GLOBAL. Only these
// names ever reach the SQL text.
bool TipoConocido(const QString& tipo) {
  static const char* const kTipos[] = {"FACTURA", "NOTA", "TICKET", "AJUSTE", "COTIZACION", "DEVOLUCION", "PEDIDO", "APARTADO"};
  for (const char* t : kTipos)
    if (tipo == QLatin1String(t)) return true;
  return false;
}

// An active sale document by letter and number, within the cash box when numbered per box,
// across boxes otherwise.
Reportes::TImporte BuscaDocumento(db::TZQuery& q, const QString& Letra, const QString& Numero, const QString& Caja,
                                  bool PorCaja) {
  if (PorCaja) return Reportes::ImporteDocumento(q, Letra, Numero, Caja);
  Reportes::TImporte r;
  qint64 numero = 0;
  if (!EsEntero(Numero, numero)) return r;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT v.clave, v.total, v.redondeo FROM comprobantes c "
                               "LEFT JOIN ventas v ON c.venta = v.clave "
                               "WHERE c.tipo = :tipo AND c.numero = :numero AND c.estatus = 'A'"));
  q.ParamByName(QStringLiteral("tipo")).setAsString(Letra.left(1));
  q.ParamByName(QStringLiteral("numero")).setAsInt64(numero);
  q.Open();
  if (!q.Eof()) {
    r.Encontrado = true;
    r.Venta = q.Fields(0).AsInteger();
    r.Total = q.Fields(1).AsCurrency();
    r.Redondeo = q.Fields(2).AsCurrency();
  }
  q.Close();
  return r;
}

// A job on the main thread's connection with a local query for its lookups.
struct TPrincipal {
  TTrabajo t;
  db::TZQuery q{ConexionPrincipal()};
  TPrincipal() {
    t.Conexion = ConexionPrincipal();
    t.Impresora = rezConsts::sPrinterTicketName;
  }
};

QString Fecha(const QDateTime& f) { return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), f); }

} // namespace

QString MensajeSinNota(const QString& Llave) { return QStringLiteral("El archivo ") + Llave + QStringLiteral(" no existe"); }

QString MensajeSinImpresoraCodigos(int Eleccion) {
  return kPrimeraLinea + QStringLiteral("\r\n") + (Eleccion == 0 ? kMenuConfiguracion : kMenuSistema);
}

QString MensajeSinImpresoraPrecios() { return kPrimeraLinea + QStringLiteral("\r\n") + kMenuSistema + QLatin1Char('.'); }

TImpresionesReimprimir::TImpresionesReimprimir() {
  const ini::TIniFile ini = Configuracion();
  const QString caja = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()).trimmed();
  bool ok = false;
  const int n = caja.toInt(&ok);
  iCaja = ok ? n : 1;
  const QString documentos = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QString());
  if (!documentos.isEmpty()) PrnNameDocumentos = documentos;
}

// --- Sale documents ------------------------------------------------------------------------------

TResultado TImpresionesReimprimir::ImprimeComprobante(const QString& sComprobante, const QString& sCaja,
                                                      const QString& sNumero, int cveCard) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeComprobante"));
  const QString tipo = sComprobante.trimmed().toUpper();
  if (tipo.isEmpty() || !TipoConocido(tipo)) return TResultado::NoEncontrado;
  {
    db::TZQuery q(ConexionPrincipal());
    q.SQL.setText(QStringLiteral("SELECT ") + tipo + QStringLiteral("GLOBAL AS Aglobal FROM config"));
    q.Open();
    const QString valor = q.Eof() ? QString() : q.FieldByName(QStringLiteral("Aglobal")).AsString().trimmed();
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
  TPrincipal p;
  auto venta = std::make_shared<Reportes::TImporte>();
  const bool porCaja = PorCaja();
  db::TZQuery& q = p.q;
  p.t.LlavePlantilla = QStringLiteral("TicketVenta");
  p.t.LlaveCopias = QStringLiteral("CopiasTicket");
  p.t.Mensaje = ImpresionComun::kSinTicketVenta;
  p.t.Busca = [&q, venta, sCaja, sNumero, porCaja] {
    const int clave = Reportes::BuscaTicket(q, sNumero, sCaja, porCaja);
    if (clave <= 0) return false;
    *venta = Reportes::ImporteVenta(q, clave);
    venta->Venta = clave;
    return true;
  };
  p.t.Variables = [venta, sCaja, sNumero, cveCard](TVariables& v) {
    v.Texto(QStringLiteral("Numero"), sNumero);
    v.Texto(QStringLiteral("Caja"), sCaja);
    v.Entero(QStringLiteral("Venta"), venta->Venta);
    v.Texto(QStringLiteral("NumLetra"), Reportes::NumLetra(venta->Neto()));
    v.Entero(QStringLiteral("CveCard"), cveCard);
  };
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::NotaCotizacion(bool EsNota, const QString& sComprobante, const QString& sCaja,
                                                  const QString& sNumero) {
  TPrincipal p;
  const QString tipo = sComprobante.trimmed().toUpper();
  const QString letra = tipo.isEmpty() ? (EsNota ? QStringLiteral("N") : QStringLiteral("C")) : tipo.left(1);
  if (EsNota) {
    TipoPrinterNotas = LeeTipo(QStringLiteral("TipoPrinterNotas"));
    p.t.LlavePlantilla = QStringLiteral("Nota");
    p.t.Chequeo = ImpresionComun::TChequeo::SoloLlave;
    p.t.Mensaje = MensajeSinNota(p.t.LlavePlantilla);
    p.t.Impresora = LeeConfig(QStringLiteral("PrinterNameNotas"));   // empty: the default printer
  } else {
    TipoPrinterDocumentos = LeeTipo(QStringLiteral("TipoPrinterDocumentos"));
    const QString documentos = LeeConfig(QStringLiteral("PrinterNameDocumentos"));
    if (!documentos.isEmpty()) PrnNameDocumentos = documentos;
    p.t.LlavePlantilla = QStringLiteral("Cotizacion");
    p.t.Mensaje = ImpresionComun::kSinCotizacion;
  }
  p.t.Copias = 1;
  auto imp = std::make_shared<Reportes::TImporte>();
  const bool porCaja = PorCaja();
  db::TZQuery& q = p.q;
  p.t.Busca = [&q, imp, letra, sCaja, sNumero, porCaja, EsNota] {
    *imp = BuscaDocumento(q, letra, sNumero, sCaja, porCaja);
    if (imp->Encontrado) return true;
    ui::MessageBox(EsNota ? ImpresionComun::MensajeNotaNoEncontrada(sNumero, sCaja)
                          : ImpresionComun::MensajeCotizacionNoEncontrada(sNumero, sCaja),
                   ImpresionComun::kTituloError, ui::MB_OK);
    return false;
  };
  p.t.Variables = [imp, sCaja, sNumero](TVariables& v) {
    v.Entero(QStringLiteral("Numero"), sNumero);
    v.Entero(QStringLiteral("Caja"), sCaja);
    v.Texto(QStringLiteral("NumLetra"), Reportes::NumLetra(imp->Neto()));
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
  TPrincipal p;
  const bool porCaja = PorCaja();
  db::TZQuery& q = p.q;
  p.t.LlavePlantilla = QStringLiteral("Devolucion");
  p.t.Copias = 1;
  p.t.Mensaje = ImpresionComun::kSinDevolucion;
  p.t.Busca = [&q, sCaja, sNumero, porCaja] {
    if (porCaja) return Reportes::BuscaDevolucion(q, sNumero, sCaja) > 0;
    return BuscaDocumento(q, QStringLiteral("D"), sNumero, sCaja, false).Encontrado;
  };
  p.t.Variables = [sCaja, sNumero](TVariables& v) {
    v.Texto(QStringLiteral("Numero"), sNumero);
    v.Texto(QStringLiteral("Caja"), sCaja);
  };
  return p.t.Ejecuta();
}

TResultado TImpresionesReimprimir::ImprimeApartado(const QString& sCaja, const QString& sTicket) {
  TPrincipal p;
  auto ap = std::make_shared<Reportes::TApartado>();
  db::TZQuery& q = p.q;
  p.t.LlavePlantilla = QStringLiteral("Apartado");
  p.t.Copias = 1;
  p.t.Chequeo = ImpresionComun::TChequeo::SoloLlave;
  p.t.Mensaje = ImpresionComun::kSinApartado;
  p.t.Busca = [&q, ap, sCaja, sTicket] {
    *ap = Reportes::BuscaApartado(q, sCaja, sTicket);
    return ap->Encontrado();
  };
  p.t.Variables = [ap](TVariables& v) {
    v.Dinero(QStringLiteral("Anticipo"), ap->Anticipo);
    v.Dinero(QStringLiteral("Saldo"), ap->Saldo);
    v.Entero(QStringLiteral("Numero"), ap->Numero);
    v.Entero(QStringLiteral("Caja"), ap->Caja);
    v.Entero(QStringLiteral("Venta"), ap->Venta);
  };
  return p.t.Ejecuta();
}

// --- Printer choice ------------------------------------------------------------------------------

bool TImpresionesReimprimir::EligeImpresora(const QString& Llave, int* Eleccion) {
  const ini::TIniFile ini = Configuracion();
  const int eleccion = ini.ReadInteger(QStringLiteral("Config"), Llave, 0);
  if (Eleccion) *Eleccion = eleccion;
  QString candidato;
  if (eleccion == 0) {
    // Nothing in the program writes PrinterName: when it is empty, choice 0 is the ticket
    // printer the settings window does store.
    candidato = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterName"), QString()).trimmed();
    if (candidato.isEmpty()) candidato = rezConsts::sPrinterTicketName;
  } else if (eleccion == 1) {
    candidato = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QString()).trimmed();
  } else {
    return true;   // no choice: the kind is not looked at
  }
  const QString tipo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString()).trimmed();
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
  if (!EligeImpresora(QStringLiteral("TipoPrinterCorte"))) return TResultado::NoEncontrado;
  TPrincipal p;
  p.t.LlavePlantilla = QStringLiteral("Corte");
  p.t.Copias = 1;
  p.t.Mensaje = kSinCorte;
  p.t.Impresora = PrnNameDocumentos;
  p.t.Salida = Preview ? ImpresionComun::TSalida::Vista : ImpresionComun::TSalida::Imprime;
  const TImportesCorte im = Importes;
  const QString inicial = Fecha(FechaInicial), final_ = Fecha(FechaFinal);
  p.t.Variables = [im, inicial, final_, Usuario, Caja](TVariables& v) {
    v.Entero(QStringLiteral("Caja"), Caja);
    v.Dinero(QStringLiteral("EfectivoInicial"), im.EfectivoInicial);
    v.Dinero(QStringLiteral("EfectivoAdicional"), im.EfectivoAdicional);
    v.Dinero(QStringLiteral("Devoluciones"), im.Devoluciones);
    v.Dinero(QStringLiteral("AbonoClientesEfectivo"), im.AbonoClientesEfectivo);
    v.Dinero(QStringLiteral("AbonoClientesTarjeta"), im.AbonoClientesTarjeta);
    v.Dinero(QStringLiteral("VentasEfectivo"), im.VentasEfectivo);
    v.Dinero(QStringLiteral("VentasTarjeta"), im.VentasTarjeta);
    v.Dinero(QStringLiteral("RetiroEfectivo"), im.RetiroEfectivo);
    v.Dinero(QStringLiteral("PagoProveedores"), im.PagoProveedores);
    v.Dinero(QStringLiteral("Gastos"), im.Gastos);
    v.Texto(QStringLiteral("Usuario"), Usuario);
    v.Texto(QStringLiteral("FechaInicial"), inicial);
    v.Texto(QStringLiteral("FechaFinal"), final_);
    v.Texto(QStringLiteral("FechaInicialShow"), inicial);
    v.Texto(QStringLiteral("FechaFinalShow"), final_);
    v.Dinero(QStringLiteral("RecargasEfectivo"), im.RecargasEfectivo);
    v.Dinero(QStringLiteral("RecargasTarjeta"), im.RecargasTarjeta);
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
  TImportesCorte im;
  im.EfectivoInicial = EfectivoInicial;
  im.EfectivoAdicional = EfectivoAdicional;
  im.AbonoClientesEfectivo = AbonoClientesEfectivo;
  im.AbonoClientesTarjeta = AbonoClientesTarjeta;
  im.VentasEfectivo = VentasEfectivo;
  im.VentasTarjeta = VentasTarjeta;
  im.RetiroEfectivo = RetiroEfectivo;
  im.PagoProveedores = PagoProveedores;
  im.Gastos = Gastos;
  im.Devoluciones = Devoluciones;
  im.RecargasEfectivo = RecargasEfectivo;
  im.RecargasTarjeta = RecargasTarjeta;
  return ImprimeCorte(FechaInicial, FechaFinal, Usuario, im, Preview, TipoCorte, Caja);
}

TResultado TImpresionesReimprimir::ImprimeTicketCompra(int Compra) {
  TPrincipal p;
  p.t.LlavePlantilla = QStringLiteral("TicketCompra");
  p.t.Copias = 1;
  p.t.Mensaje = kSinTicketCompra;
  p.t.Variables = [Compra](TVariables& v) { v.Entero(QStringLiteral("Compra"), Compra); };
  return p.t.Ejecuta();
}

// --- Labels --------------------------------------------------------------------------------------
// The label printouts look at the label printer choice only to learn whether there is a
// printer at all; they print on the ticket printer.

TResultado TImpresionesReimprimir::ImprimeEtiquetaPrecio(int Articulo, money::Currency Comision) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeEtiquetaPrecio"));
  if (!EligeImpresora(QStringLiteral("TipoPrinterEtiquetas"))) return TResultado::NoEncontrado;
  const int vista = Configuracion().ReadInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 0);
  TPrincipal p;
  p.t.LlavePlantilla = QStringLiteral("EtiquetaPrecio");
  p.t.Copias = 1;
  p.t.Mensaje = kSinEtiquetaPrecio;
  p.t.Salida = vista == 0   ? ImpresionComun::TSalida::Vista
               : vista == 1 ? ImpresionComun::TSalida::Imprime
                            : ImpresionComun::TSalida::Ninguna;
  p.t.Variables = [Articulo, Comision](TVariables& v) {
    v.Entero(QStringLiteral("Articulo"), Articulo);
    v.Dinero(QStringLiteral("Comision"), Comision);
  };
  return p.t.Ejecuta();
}

namespace {

// The two list printouts: previewed with the print dialog on.
TResultado Lista(const QString& llave, const QString& mensaje) {
  TPrincipal p;
  p.t.LlavePlantilla = llave;
  p.t.Copias = 1;
  p.t.Mensaje = mensaje;
  p.t.MuestraDialogo = true;
  p.t.Salida = ImpresionComun::TSalida::Vista;
  return p.t.Ejecuta();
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
  return Lista(QStringLiteral("EtiquetaPrecios"), kSinEtiquetaPrecio);
}

TResultado TImpresionesReimprimir::ImprimeEtiquetaCodigos() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ImprimeEtiquetaCodigos"));
  int eleccion = 0;
  if (!EligeImpresora(QStringLiteral("TipoPrinterEtiquetas"), &eleccion)) {
    SinImpresora(MensajeSinImpresoraCodigos(eleccion));
    return TResultado::NoEncontrado;
  }
  return Lista(QStringLiteral("EtiquetaCodigos"), kSinEtiquetaCodigos);
}

} // namespace ReimprimirImpresion
