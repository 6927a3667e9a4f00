/*
 * Loads the settings of the sales screen and writes its layout back. CargaConfiguracion goes
 * through config.ini first, then table config, and last looks up the warehouse whose name came
 * from the ini file, so that lookup cannot move ahead of the file. Most values land in
 * TConfigVentas, a few in shared rezConsts variables. GuardaLayout later compares the screen's
 * state with the TSaveConfig kept from the load and passes the grid columns to GuardaColumnas,
 * which takes its section and keys as arguments and so is not tied to this screen.
 */
#include "sales/ConfigVentas.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"

#include <stdexcept>

namespace ConfigVentas {

namespace {

const QString kConfig = QStringLiteral("Config");
// Used both to load and to save, as kCustomVentas is, so the two sides always meet in the same
// section.
const QString kVentas = QStringLiteral("Ventas");
const QString kExtra = QStringLiteral("Extra");
const QString kRez = QStringLiteral("REZ");
const QString kEtiquetadora = QStringLiteral("Etiquetadora");
const QString kCustomVentas = QStringLiteral("CustomVentas");

// Characters a warehouse name holds (almacenes.nombre).
constexpr int kLargoNombreAlmacen = 50;

// "S" flags are on only for that exact text.
bool esS(const ini::TIniFile& f, const QString& seccion, const QString& clave, const QString& def = QString()) {
  // A missing key yields def, so the flag is off unless a caller passes "S" as the default. A
  // lower-case "s" or a "1" is off too.
  return f.ReadString(seccion, clave, def) == QLatin1String("S");
}

// A number with "." as decimal separator; text that is not one gives the default.
Currency numero(const ini::TIniFile& f, const QString& seccion, const QString& clave, Currency def) {
  const auto v = Currency::parse(f.ReadString(seccion, clave, QString()));
  // The test is on whether the parse succeeded, not on the amount, so a stored 0 is kept and not
  // replaced by def.
  return v ? *v : def;
}

// A column that FindField does not find becomes an empty text, so table config may lack it and the
// load still goes on. Empty then reads as off in the "S" flags and as TICKET in ComprobanteDef.
QString texto(db::TZQuery& q, const char* campo) {
  const db::TZField* f = q.FindField(QString::fromLatin1(campo));
  return f ? f->AsString() : QString();
}

} // namespace

// The match is exact, so "f" gives TICKET just as an empty text does.
QString ComprobanteDef(const QString& Letra) {
  if (Letra == QLatin1String("N")) return QStringLiteral("NOTA");
  if (Letra == QLatin1String("F")) return QStringLiteral("FACTURA");
  if (Letra == QLatin1String("C")) return QStringLiteral("COTIZACION");
  if (Letra == QLatin1String("A")) return QStringLiteral("AJUSTE");
  return QStringLiteral("TICKET");
}

// CargaConfiguracion passes the file it already has open, which keeps the key and its default in
// one place for both forms.
bool LeeRedondeo(const ini::TIniFile& f) { return f.ReadBool(kConfig, QStringLiteral("Redondeo"), false); }

// Opens the file anew at each call, so it sees a change saved after CargaConfiguracion ran, while
// bRedondeo still holds the value loaded then.
bool LeeRedondeo() { return LeeRedondeo(ini::TIniFile(os::programPath(QStringLiteral("config.ini")))); }

void TConfigVentas::CargaConfiguracion(db::TZConnection& Conexion) {
  {
    // The file object lives only in this block and is gone before the first query runs.
    const ini::TIniFile f(os::programPath(QStringLiteral("config.ini")));
    CampoNombreCliente = f.ReadInteger(kConfig, QStringLiteral("CampoNombreCliente"), 0);
    ClienteMostrador =
        f.ReadString(kConfig, QStringLiteral("ClienteMostrador"), QStringLiteral("VENTA AL PUBLICO EN GENERAL")).trimmed();
    BasculaEtiquetadora = f.ReadBool(kEtiquetadora, QStringLiteral("BasculaEtiquetadora"), false);
    ModoBasculaEtiquetadora = f.ReadInteger(kEtiquetadora, QStringLiteral("ModoBasculaEtiquetadora"), 0);
    InicioCodigoBasculaEtiquetadora = f.ReadString(kEtiquetadora, QStringLiteral("InicioCodigoBasculaEtiquetadora"), QString());
    CaracteresCodigoBasculaEtiquetadora =
        f.ReadInteger(kEtiquetadora, QStringLiteral("CaracteresCodigoBasculaEtiquetadora"), 0);
    CaracteresPesoBasculaEtiquetadora = f.ReadInteger(kEtiquetadora, QStringLiteral("CaracteresPesoBasculaEtiquetadora"), 0);
    FindInCode = f.ReadBool(kConfig, QStringLiteral("FindInCode"), false);
    ShowVentaSemanal = f.ReadBool(kVentas, QStringLiteral("ShowVentaSemanal"), false);
    // Shared by the program, like sPrinterTicketName and cMaxVenta below: loading a second
    // TConfigVentas changes them for users of the first as well.
    rezConsts::bCobrarEnter = f.ReadBool(kConfig, QStringLiteral("CobrarEnter"), false);
    bPromociones = f.ReadBool(kConfig, QStringLiteral("Promociones"), false);
    bShowBascula = f.ReadBool(kRez, QStringLiteral("ShowBascula"), false);
    sLogo = f.ReadString(QStringLiteral("Empresa"), QStringLiteral("FacturaLogo"), QString());
    // Read as text so that an empty key can be told from a wrong one: empty leaves iCaja as it
    // was, "3" stores 3 and "3a" throws. At the throw the fields above are already loaded and
    // those below still hold their earlier values.
    const QString caja = f.ReadString(kConfig, QStringLiteral("Caja"), QString());
    if (!caja.isEmpty()) {
      bool ok = false;
      const int n = caja.toInt(&ok);
      if (!ok) throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(caja).toStdString());
      iCaja = n;
    }
    bCantidadAuto = esS(f, kConfig, QStringLiteral("Cantidad"));
    bCodigoEnter = esS(f, kConfig, QStringLiteral("CodigoEnter"));
    MsgBajoInventario = esS(f, kConfig, QStringLiteral("MsgBajoInventario"));
    MsgCredencialVencida = f.ReadBool(kConfig, QStringLiteral("MsgCredencialVencida"), false);
    bRedondeo = LeeRedondeo(f);
    bRedondeoTotal = f.ReadBool(kConfig, QStringLiteral("RedondeoTotal"), false);
    Layout.Barra = esS(f, kVentas, QStringLiteral("Barra"));
    bAgrupar = esS(f, kConfig, QStringLiteral("Agrupar"));
    bUpdatePrecio = esS(f, kConfig, QStringLiteral("UpdatePrecios"));
    bEtiquetaPrecio = f.ReadBool(kVentas, QStringLiteral("EtiquetaPrecio"), false);
    ExclusionGeneral = f.ReadBool(QStringLiteral("MonederoElectronico"), QStringLiteral("ExclusionGeneral"), false);
    // Converted only when there is text, so an empty key never reaches StrToTypPrinter.
    const QString tipo = f.ReadString(kConfig, QStringLiteral("TipoPrinter"), QString());
    if (!tipo.isEmpty()) TipoImpresora = rezFunc::StrToTypPrinter(tipo);
    const QString tipoNotas = f.ReadString(kConfig, QStringLiteral("TipoPrinterNotas"), QString());
    if (!tipoNotas.isEmpty()) TipoImpresoraNotas = rezFunc::StrToTypPrinter(tipoNotas);
    const QString impresora = f.ReadString(kConfig, QStringLiteral("PrinterTicketName"), QString());
    if (!impresora.isEmpty()) rezConsts::sPrinterTicketName = impresora;
    EnableCajon = esS(f, kConfig, QStringLiteral("EnableCajon"), QStringLiteral("N"));
    Layout.EnablePrint = esS(f, kVentas, QStringLiteral("EnablePrint"), QStringLiteral("N"));
    ShowDlgPrinter = f.ReadBool(kExtra, QStringLiteral("ExVShowDlgPrintTicket"), true);
    PlaySound = f.ReadBool(kExtra, QStringLiteral("PlaySound"), false);
    PPuntos = numero(f, kExtra, QStringLiteral("PPuntos"), Currency(1));
    PPesos = numero(f, kExtra, QStringLiteral("PPesos"), Currency(1));
    EnablePuntosPromocion = f.ReadBool(kExtra, QStringLiteral("PuntosPromocion"), false);
    IDCard = f.ReadString(kExtra, QStringLiteral("IDCard"), QString());
    IDCard2 = f.ReadString(kExtra, QStringLiteral("IDCard2"), QString());
    From1 = f.ReadString(kExtra, QStringLiteral("From1"), QString());
    To1 = f.ReadString(kExtra, QStringLiteral("To1"), QString());
    From2 = f.ReadString(kExtra, QStringLiteral("From2"), QString());
    To2 = f.ReadString(kExtra, QStringLiteral("To2"), QString());
    PromocionChoice = f.ReadInteger(kExtra, QStringLiteral("Choice"), 0);
    // Depends on PromocionChoice read just above; a missing key gives 0 and so the points wording.
    sMsgPuntos = PromocionChoice != 0 ? QStringLiteral("Monedero Electrónico: ") : QStringLiteral("Puntos Acumulados: ");
    PorcentajeDE = f.ReadFloat(kExtra, QStringLiteral("PorcentajeDE"), 1.0);
    SensorPesoMinimo = numero(f, kConfig, QStringLiteral("SensorPesoMinimo"), Currency());
    PesoManual = f.ReadBool(kRez, QStringLiteral("PesoManual"), false);
    AutoPrecio = f.ReadBool(kRez, QStringLiteral("AutoPrecio"), false);
    Enfoque = f.ReadBool(kConfig, QStringLiteral("Enfoque"), false);
    CTRLF7 = f.ReadBool(kRez, QStringLiteral("CTRLF7"), false);
    EnableSensorPesoMinimo = f.ReadBool(kConfig, QStringLiteral("EnableSensorPesoMinimo"), false);
    sAlmacenTrabajo = f.ReadString(kConfig, QStringLiteral("Almacen"), QString());
    rezConsts::cMaxVenta = numero(f, kVentas, QStringLiteral("MaxVenta"), Currency(500));
    const QString captions = QStringLiteral("CaptionPrecios");
    // Both lists start over here, so a second load does not repeat entries. Level 1 has a fixed
    // caption and no key.
    PreciosCombo = QStringList{QStringLiteral("Precio Público")};
    NivelesCombo = QList<int>{1};
    int nivel = 1;
    for (const auto& [clave, def] : {std::pair{QStringLiteral("CaptionPrecio2"), QStringLiteral("Precio Menudeo")},
                                     std::pair{QStringLiteral("CaptionPrecio3"), QStringLiteral("Precio Mayoreo")},
                                     std::pair{QStringLiteral("CaptionPrecio4"), QStringLiteral("Precio Costo")}}) {
      // Counted before the caption is tested, so a skipped level still uses up its number. With
      // CaptionPrecio3 blank, NivelesCombo ends as 1, 2, 4 and the third entry of PreciosCombo is
      // level 4.
      ++nivel;
      const QString caption = f.ReadString(captions, clave, def);
      if (!caption.isEmpty()) {
        PreciosCombo << caption;
        NivelesCombo << nivel;
      }
    }
    // Emptied first, then each pass appends one value to both lists, so index i stands for
    // kColumnasGrid[i], the order GuardaLayout relies on.
    Layout.Anchos.clear();
    Layout.Posiciones.clear();
    for (const QString& columna : kColumnasGrid) {
      Layout.Anchos << f.ReadInteger(kCustomVentas, QStringLiteral("wd") + columna, 0);
      // The default -1 marks a position never recorded, which GuardaColumnas writes even if it has
      // not changed. The width's default 0 has no such meaning.
      Layout.Posiciones << f.ReadInteger(kCustomVentas, QStringLiteral("pos") + columna, -1);
    }
  }

  db::TZQuery q(&Conexion);
  // Asks Firebird's system catalogue whether config has this column, because FieldByName is used
  // for it further down. The catalogue holds unquoted names in upper case, so the literals must be
  // upper case to match.
  q.SQL.Add(QStringLiteral("SELECT RDB$FIELD_NAME AS field_name"));
  q.SQL.Add(QStringLiteral("FROM RDB$RELATION_FIELDS"));
  q.SQL.Add(QStringLiteral("WHERE RDB$RELATION_NAME = 'CONFIG'"));
  q.SQL.Add(QStringLiteral("AND RDB$FIELD_NAME = 'DIASAPARTADO';"));
  q.Open();
  // Kept in a variable because the same query object is reused for the next statement.
  const bool conDiasApartado = !q.IsEmpty();
  q.Close();

  q.SQL.setText(QStringLiteral("SELECT * FROM config"));
  q.Open();
  // With no row in config, all the fields below keep the values they had before the call.
  if (!q.IsEmpty()) {
    rMoneda = q.FieldByName(QStringLiteral("monedamenor")).AsCurrency();
    if (conDiasApartado) FDiasApartado = q.FieldByName(QStringLiteral("DiasApartado")).AsInteger();
    bLetras = texto(q, "letraencodigo") == QLatin1String("S");
    bLimiteCred = texto(q, "limitecred") == QLatin1String("S");
    sComprobanteDef = ComprobanteDef(texto(q, "comprobantedef"));
    const int precio = q.FieldByName(QStringLiteral("precio")).AsInteger();
    // A stored 0 becomes level 1, the lowest in NivelesCombo; a stored 3 puts 3 in both fields.
    iPrecio = PrecioDef = precio == 0 ? 1 : precio;
    FacturaGlobal = texto(q, "facturaglobal");
    NotaGlobal = texto(q, "notaglobal");
    TicketGlobal = texto(q, "Ticketglobal");
    AjusteGlobal = texto(q, "ajusteglobal");
    CotizacionGlobal = texto(q, "cotizacionglobal");
    DevolucionGlobal = texto(q, "devolucionglobal");
    PedidoGlobal = texto(q, "pedidoglobal");
    sCantidadNegativa = texto(q, "cantidadnegativa");
  }
  q.Close();

  // A name longer than any warehouse's names none (the engine would refuse to compare it).
  if (rezFunc::CabeEnColumna(sAlmacenTrabajo, kLargoNombreAlmacen)) {
    q.SQL.setText(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"));
    q.ParamByName(QStringLiteral("nombre")).setAsString(sAlmacenTrabajo);
    q.Open();
    if (!q.IsEmpty()) cveAlmacenTrabajo = q.Fields(0).AsInteger();
  }
  // Runs also when the lookup was skipped or found nothing, so both fields are equal afterwards.
  cveAlmacen = cveAlmacenTrabajo;
}

void GuardaLayout(ini::TIniFile& Ini, const TSaveConfig& Guardado, bool Barra, bool EnablePrint,
                  const QList<int>& Anchos, const QList<int>& Posiciones) {
  Ini.WriteString(kVentas, QStringLiteral("Barra"), Barra ? QStringLiteral("S") : QStringLiteral("N"));
  // An unchanged switch is not written, so a key that was absent stays absent.
  if (EnablePrint != Guardado.EnablePrint)
    Ini.WriteString(kVentas, QStringLiteral("EnablePrint"), EnablePrint ? QStringLiteral("S") : QStringLiteral("N"));
  // The keys must be built just as CargaConfiguracion builds them, wdCodigo and posCodigo for the
  // first column, or the next load would not find the values.
  QList<TClavesColumna> claves;
  for (const QString& columna : kColumnasGrid)
    claves << TClavesColumna{QStringLiteral("wd") + columna, QStringLiteral("pos") + columna};
  GuardaColumnas(Ini, kCustomVentas, claves, Guardado, Anchos, Posiciones);
}

void GuardaColumnas(ini::TIniFile& Ini, const QString& Seccion, const QList<TClavesColumna>& Claves,
                    const TSaveConfig& Guardado, const QList<int>& Anchos, const QList<int>& Posiciones) {
  for (int i = 0; i < Claves.size(); ++i) {
    // The size test comes before the comparison, which keeps the index in range and makes a column
    // with no kept width count as changed. A kept 80 that is still 80 writes nothing; one that is
    // now 95 writes 95.
    if (i < Anchos.size() && (i >= Guardado.Anchos.size() || Anchos[i] != Guardado.Anchos[i]))
      Ini.WriteInteger(Seccion, Claves[i].Ancho, Anchos[i]);
    // A negative kept position forces the write: kept -1 and now 2 writes 2, and so would an
    // unchanged -1, whereas kept 4 and still 4 writes nothing.
    if (i < Posiciones.size() &&
        (i >= Guardado.Posiciones.size() || Guardado.Posiciones[i] < 0 || Posiciones[i] != Guardado.Posiciones[i]))
      Ini.WriteInteger(Seccion, Claves[i].Posicion, Posiciones[i]);
  }
}

} // namespace ConfigVentas
