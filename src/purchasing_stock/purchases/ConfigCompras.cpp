/*
 * Moves the settings of the purchase screen between config.ini, the database and memory.
 * RecuperaConfig loads the switches, the register and the work warehouse, and keeps two of the
 * values in SaveConfig for comparison at closing. LeePersonalizacion reads the look of the grid,
 * buttons and fonts, and GuardaConfig writes back what differs from the kept record. Reading and
 * writing the columns both walk ColumnasCompras(), so lists of widths and positions must follow
 * the order of that table.
 */
#include "purchasing_stock/purchases/ConfigCompras.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"

#include <stdexcept>

namespace ConfigCompras {

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kCompras = QStringLiteral("Compras");
const QString kExtra = QStringLiteral("Extra");
const QString kRez = QStringLiteral("REZ");

// RecuperaConfig compares the stored text with exactly "S", so a lower-case "s" would read back as
// false.
QString SN(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }

// A whole number kept as text: empty gives 0, anything else must be a whole number.
int EnteroTexto(const QString& texto) {
  // Outer spaces go first, so " 12 " gives 12 and a text of spaces gives 0, while "12.5" leaves ok
  // false and throws.
  const QString t = texto.trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  const int v = t.toInt(&ok);
  if (!ok) throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(t).toStdString());
  return v;
}

// The register purchases are stored under: empty is 0; a text that is no whole number from 0
// up is told in Spanish, as a purchase under it would be counted by no cut.
int CajaCompras(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  const int v = t.toInt(&ok);
  // toInt accepts "-1", so the sign needs its own test; "0" and "3" pass. The message receives the
  // text as stored, outer spaces included.
  if (!ok || v < 0) throw std::invalid_argument(rezConsts::MensajeCajaNoValida(texto).toStdString());
  return v;
}

// Reads the number as text, so that a bad value reaches EnteroTexto and throws. The default is a
// text as well and goes through the same parsing.
int EnteroClave(const ini::TIniFile& f, const QString& clave, const QString& defecto) {
  return EnteroTexto(f.ReadString(kSeccionCustom, clave, defecto));
}

// The prefix p goes before each key name: "H" reads HNombreFuente, HTamanoFuente and HBold, and an
// empty p reads the bare names. The caller supplies the size and colour defaults; a bad size
// throws.
TFuente LeeFuente(const ini::TIniFile& f, const QString& p, const QString& tamano, const QString& color) {
  TFuente r;
  r.Nombre = f.ReadString(kSeccionCustom, p + QStringLiteral("NombreFuente"), QStringLiteral("Verdana"));
  r.Tamano = EnteroClave(f, p + QStringLiteral("TamanoFuente"), tamano);
  r.Color = f.ReadString(kSeccionCustom, p + QStringLiteral("ColorFuente"), color);
  r.Bold = f.ReadBool(kSeccionCustom, p + QStringLiteral("Bold"), false);
  r.Italic = f.ReadBool(kSeccionCustom, p + QStringLiteral("Italic"), false);
  r.Underline = f.ReadBool(kSeccionCustom, p + QStringLiteral("Underline"), false);
  r.StrikeOut = f.ReadBool(kSeccionCustom, p + QStringLiteral("StrikeOut"), false);
  return r;
}

} // namespace

// Entry i describes grid column i + 2, as the table leaves out the two blank columns: entry 9 is
// colUtilidad, which is 11. Changing a key here would cut the link to the values already stored
// under it.
const QList<TColumnaCompras>& ColumnasCompras() {
  // The width and position keys of columns 11 to 14 are those of the column before in the
  // caption order (wdIeps sizes Utilidad, ...): stored files were written that way.
  static const QList<TColumnaCompras> columnas = {
      {colCodigo, QStringLiteral("Codigo"), QStringLiteral("$00FFFFFF"), QStringLiteral("Código"),
       QStringLiteral("wdCodigo"), 150, QStringLiteral("posCodigo"), 2},
      {colArticulo, QStringLiteral("Articulo"), QStringLiteral("$00FFF4EA"), QStringLiteral("Articulo"),
       QStringLiteral("wdArticulo"), 300, QStringLiteral("posArticulo"), 3},
      {colCantidad, QStringLiteral("Cantidad"), QStringLiteral("$00FFFFFF"), QStringLiteral("Cantidad"),
       QStringLiteral("wdCantidad"), 100, QStringLiteral("posCantidad"), 4},
      {colUnidad, QStringLiteral("Unidad"), QStringLiteral("$00E6EAF4"), QStringLiteral("Unidad"),
       QStringLiteral("wdUnidad"), 90, QStringLiteral("posUnidad"), 5},
      {colCosto, QStringLiteral("Costo"), QStringLiteral("$00FFFFFF"), QStringLiteral("Costo"),
       QStringLiteral("wdCosto"), 110, QStringLiteral("posCosto"), 6},
      {colDescuento, QStringLiteral("Descuento"), QStringLiteral("$00ECFAE9"), QStringLiteral("Descuento"),
       QStringLiteral("wdDescuento"), 110, QStringLiteral("posDescuento"), 7},
      {colImporte, QStringLiteral("Importe"), QStringLiteral("$00FFFFFF"), QStringLiteral("Importe"),
       QStringLiteral("wdImporte"), 115, QStringLiteral("posImporte"), 8},
      {colPrecio, QStringLiteral("Precio"), QStringLiteral("$00E6FFFF"), QStringLiteral("Precio"),
       QStringLiteral("wdPrecio"), 115, QStringLiteral("posPrecio"), 9},
      {colIva, QStringLiteral("Iva"), QStringLiteral("$00FFFFFF"), QStringLiteral("IVA"), QStringLiteral("wdIva"), 100,
       QStringLiteral("posIva"), 10},
      {colUtilidad, QStringLiteral("Utilidad"), QStringLiteral("$00FFFFFF"), QStringLiteral("Utilidad"),
       QStringLiteral("wdIeps"), 100, QStringLiteral("posIeps"), 11},
      {colNotas, QStringLiteral("Notas"), QStringLiteral("$00FFFFFF"), QStringLiteral("Notas"),
       QStringLiteral("wdUtilidad"), 100, QStringLiteral("posUtilidad"), 12},
      {colAlmacen, QStringLiteral("Almacen"), QStringLiteral("$00FFF4EA"), QStringLiteral("Almacén"),
       QStringLiteral("wdNotas"), 100, QStringLiteral("posNotas"), 13},
      {colIeps, QStringLiteral("Ieps"), QStringLiteral("$00FFFFFF"), QStringLiteral("IEPS"), QStringLiteral("wdAlmacen"),
       150, QStringLiteral("posAlmacen"), 14},
  };
  // Built once, at the first call, and kept until the program ends, so callers may hold on to the
  // reference.
  return columnas;
}

// Each column mixes two sets of keys. IEPS, for one, reads clIeps, lblIeps and chkIeps, but takes
// its width from wdAlmacen (150 when missing) and its position from posAlmacen.
TPersonalizacion LeePersonalizacion(const ini::TIniFile& Ini) {
  TPersonalizacion r;
  for (const TColumnaCompras& c : ColumnasCompras()) {
    TColumnaLeida l;
    l.Color = Ini.ReadString(kSeccionCustom, QStringLiteral("cl") + c.Contenido, c.Color);
    l.Caption = Ini.ReadString(kSeccionCustom, QStringLiteral("lbl") + c.Contenido, c.Caption);
    l.Visible = Ini.ReadBool(kSeccionCustom, QStringLiteral("chk") + c.Contenido, true);
    l.Ancho = Ini.ReadInteger(kSeccionCustom, c.ClaveAncho, c.Ancho);
    l.Posicion = Ini.ReadInteger(kSeccionCustom, c.ClavePosicion, c.Posicion);
    r.Columnas << l;
  }
  r.clSeleccion = Ini.ReadString(kSeccionCustom, QStringLiteral("clSeleccion"), QStringLiteral("$00FFFFFF"));
  // These two sizes and the font sizes can throw; the caller then gets no result at all, not even
  // the columns read above.
  r.btnAlto = EnteroClave(Ini, QStringLiteral("btnAlto"), QStringLiteral("33"));
  r.btnAncho = EnteroClave(Ini, QStringLiteral("btnAncho"), QStringLiteral("90"));
  r.Botones = LeeFuente(Ini, QString(), QStringLiteral("8"), QStringLiteral("clBlack"));
  r.Encabezado = LeeFuente(Ini, QStringLiteral("H"), QStringLiteral("12"), QStringLiteral("clNavy"));
  r.Lista = LeeFuente(Ini, QStringLiteral("L"), QStringLiteral("12"), QStringLiteral("clNavy"));
  return r;
}

// Members are assigned one by one, so an exception leaves the earlier ones changed and the later
// ones as they were. A bad Caja stops the load after FindInCode and IsEnabledCobrarEnter, before
// the database is queried.
void TConfigCompras::RecuperaConfig(db::TZConnection& Conexion) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmCompras.RecuperaConfig;"));
  {
    const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    FindInCode = f.ReadBool(kConfig, QStringLiteral("FindInCode"), false);
    IsEnabledCobrarEnter = f.ReadBool(kConfig, QStringLiteral("CobrarEnterCompras"), false);
    iCaja = CajaCompras(f.ReadString(kConfig, QStringLiteral("Caja"), QString()));
    Barra = f.ReadString(kCompras, QStringLiteral("Barra"), QString()) == QLatin1String("S");
    bCantidadAuto = f.ReadString(kCompras, QStringLiteral("Cantidad"), QString()) == QLatin1String("S");
    bArtProveedor = f.ReadBool(kCompras, QStringLiteral("ArtProveedor"), false);
    ShowDlgPrinter = f.ReadBool(kExtra, QStringLiteral("ExCShowDlgPrintTicket"), true);
    EnablePrint = f.ReadBool(kConfig, QStringLiteral("PrintTicketCompra"), false);
    EnableCajon = f.ReadString(kConfig, QStringLiteral("EnableCajon"), QStringLiteral("N")) == QLatin1String("S");
    EnableBascula = f.ReadBool(kRez, QStringLiteral("Bascula"), false);
    PesoManual = f.ReadBool(kRez, QStringLiteral("PesoManual"), false);
    sAlmacenTrabajo = f.ReadString(kConfig, QStringLiteral("Almacen"), QString());
  }
  // Copied before the screen can change either value, because GuardaConfig decides what to write
  // by comparing with them.
  SaveConfig.Barra = Barra;
  SaveConfig.EnablePrint = EnablePrint;

  {
    db::TSql sel(Conexion, QStringLiteral("SELECT * FROM config"));
    db::TZQuery& q = sel.Abre();
    if (!q.Eof()) {
      // A database without this column still loads: the null pointer is tested and sComprobanteDef
      // keeps its value. A missing letraencodigo gives false.
      const db::TZField* comprobante = q.FindField(QStringLiteral("comprobantecompras"));
      if (comprobante) sComprobanteDef = ComprasTypes::NombreComprobante(rezFunc::Recorta(comprobante->AsString()));
      const db::TZField* letras = q.FindField(QStringLiteral("letraencodigo"));
      bLetras = letras && rezFunc::Recorta(letras->AsString()) == QLatin1String("S");
    }
  }

  // config.ini holds the warehouse by name while the rest works with its key, so this lookup has
  // to come after sAlmacenTrabajo is read.
  const QVariant clave = db::TSql(Conexion, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"))
                             .p(QStringLiteral("nombre"), sAlmacenTrabajo)
                             .Escalar();
  if (clave.isValid()) cveAlmacenTrabajo = clave.toInt();
  // Both keys start out equal, also when the name was not found and cveAlmacenTrabajo kept its
  // earlier value.
  cveAlmacen = cveAlmacenTrabajo;
}

// Guardado is compared but not updated, so a second call with the same record compares with the
// load-time values again.
void GuardaConfig(ini::TIniFile& Ini, const TSaveConfig& Guardado, bool Barra, bool EnablePrint,
                  const QList<int>& Anchos, const QList<int>& Posiciones) {
  if (Barra != Guardado.Barra) Ini.WriteString(kCompras, QStringLiteral("Barra"), SN(Barra));
  QList<ConfigVentas::TClavesColumna> claves;
  // Built in table order, so that entry i of claves, Anchos and Posiciones means the same grid
  // column.
  for (const TColumnaCompras& c : ColumnasCompras()) claves << ConfigVentas::TClavesColumna{c.ClaveAncho, c.ClavePosicion};
  ConfigVentas::GuardaColumnas(Ini, kSeccionCustom, claves, Guardado, Anchos, Posiciones);
  // Stored with WriteBool because RecuperaConfig reads this key with ReadBool, unlike Barra, which
  // is kept as "S" or "N".
  if (EnablePrint != Guardado.EnablePrint) Ini.WriteBool(kConfig, QStringLiteral("PrintTicketCompra"), EnablePrint);
}

} // namespace ConfigCompras
