/*
 * Defines the process-wide settings and shared objects and gives them their lifetime.
 * Inicializacion builds the connection pool and the scale, then InicializaGlobales sets the
 * folders and day names, loads config.ini through CargaConfiguracionGlobal and creates the helpers
 * object; Finalizacion takes it all down and empties the texts. CargaConfiguracionGlobal can run
 * again at any later moment, and a few settings then keep their old value when their key is empty.
 * The register number is not among the globals: its readers open config.ini on each call and share
 * NumeroDeCaja, differing in what an empty text means and in the message they throw.
 */
#include "core/rezConsts.h"

#include "core/devices/BasculaUnit.h"
#include "core/data/FixedConnPool.h"
#include "core/rezUtils.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace rezConsts {

bool bImprimirEtiqueta = false;
money::Currency cComisionTarjeta;
QString sPrinterTicketName;
QString sPrinterNameDocumentos;
QString sPrinterNameNotas;
int iIndexPrinterConection = 0;
QString sPuertoCajon;
QByteArray sSonidoError;
bool bUseCajonSerial = false;
QString sPuertoCajonSerial;
QString sComandoBasculaSerial;
QString sUrlUpdates;
bool bEnabledUpdates = true;
bool bCobrarEnter = false;
bool bRedondeoMultiprecios = false;
// CargaConfiguracionGlobal falls back to the same 500 when the key is missing, so the two must
// change together.
money::Currency cMaxVenta(500);
int iHostBodegaTipoConeccion = 0;
QString sHostName;
QString sHostPuerto;
QString sUrlApiBodega;
bool bCashDrawerBloqueoSistema = false;
bool bIsRecargasEnabled = false;
bool bIsAutoClose = false;
bool bEnableComisionTarjeta = false;
int iTipoCobroComision = 0;
QString sCodigoServicioEntrega;
bool bShowPanelImageArticulos = false;
bool bShowPanelImageVentas = false;
bool bBascula = false;
bool bMostrarCamposIva = false;
bool bMostrarArticulosSAT = false;
QString sDirFacturas;
bool bFacturarAbonos = false;
bool bEquipoPrincipal = false;
bool bEnableFacturacion = false;
QString sAlmacenActual;
QString sWebSocketUrlAWS;
QString sPuertoWebSocket;
QString sUrlWebSocket;
bool bCapturaNumerosSerie = false;
bool bTolvarSync = false;
// Both price flags are false until CargaConfiguracionGlobal has read a price type.
bool bTipoPrecioL = false;
bool bTipoPrecioM = false;

QString sRutaAplicacion;
QString sUnidadAplicacion;
std::array<QString, 7> aDiasSemana;
TFormatSettings FormatoNumerico;
// These three pointers own their objects: they are null before Inicializacion and again after
// Finalizacion.
rezUtils::cUtils* oUtils = nullptr;
FixedConnPool::TFixedConnectionPool* PoolConexiones = nullptr;
BasculaUnit::TBascula* oBascula = nullptr;
std::atomic<int> iContadorLogDepuracion{0};

QString sNombreUsuarioActual;
QString sLoginUsuarioActual;
int32_t iUsuarioActual = 0;
TUserType TipoUsuarioActual = tuAdmin;
QWidget* hVentanaPrincipal = nullptr;
std::atomic<bool> bLoggingActivo{false};
bool bImagenesProductos = false;
bool bActualizacionAutomatica = false;

namespace {

// Amounts are kept as decimal text and read as floating point; a value no amount can hold
// leaves the default rather than stopping the start-up.
money::Currency readMoney(const ini::TIniFile& f, const QString& section, const QString& key, int def) {
  const double v = f.ReadFloat(section, key, def);
  try {
    // Only an amount out of range is caught here; the fallback is built from the whole number def,
    // with no floating-point step.
    return money::Currency::fromDouble(v);
  } catch (const std::overflow_error&) {
    return money::Currency(def);
  }
}

// A printer whose key is emptied in config.ini therefore stays in use through later reloads, until
// Finalizacion clears the name.
void readPrinterName(const ini::TIniFile& f, const QString& key, QString& target) {
  const QString v = f.ReadString(QStringLiteral("Config"), key, QString());
  if (!v.isEmpty()) target = v;
}

// A relative name is looked for in the program folder, not in the working directory, which depends
// on how the program was launched.
QString fileOfProgram(const QString& name) {
  if (QDir::isAbsolutePath(name)) return name;
  return os::programPath(name);
}

} // namespace

// Asks the platform layer for the folder instead of using sRutaAplicacion, so it also works before
// InicializaGlobales has set that text and after Finalizacion has cleared it.
QString ArchivoConfiguracion() { return os::programPath(QStringLiteral("config.ini")); }

// The text is quoted as it was written, spaces included, so the user can find it in config.ini.
// This wording says that the cash was not recorded, so it fits only callers that stop before
// recording it.
QString MensajeCajaInvalida(const QString& texto) {
  return QStringLiteral("El número de caja de esta estación (config.ini, [Config] Caja) no es válido: \"%1\". "
                        "El efectivo no se registró; corrija el número de caja en la configuración.")
      .arg(texto);
}

QString MensajeCajaNoValida(const QString& texto) {
  return QStringLiteral("El número de caja de esta estación (config.ini, [Config] Caja) no es válido: \"%1\". "
                        "Corrija el número de caja en la configuración.")
      .arg(texto);
}

namespace {
// The register a [Config] Caja text names; -1 when it names none.
int NumeroDeCaja(const QString& texto, int vacia) {
  const QString numero = texto.trimmed();
  // The caller's meaning for an empty text passes unchecked. It must not be negative, because both
  // callers take a negative result for an invalid register.
  if (numero.isEmpty()) return vacia;
  bool ok = false;
  const int caja = numero.toInt(&ok);
  // With vacia 1, " 3 " gives 3 while "0", "-2", "1.5" and "A" give -1; with vacia 0, "0" gives 0.
  // A number too large for an int fails the conversion and gives -1 as well.
  return ok && (caja >= 1 || caja == vacia) ? caja : -1;
}
} // namespace

// For code that records cash: empty means register 1 and "0" is refused. The exception carries
// UTF-8, the encoding in which rezFunc::MuestraErrorAplicacion reads it back.
int CajaConfigurada(const QString& texto) {
  const int caja = NumeroDeCaja(texto, 1);
  if (caja < 0) throw std::runtime_error(MensajeCajaInvalida(texto).toStdString());
  return caja;
}

int CajaDeEstacion(const QString& texto, int vacia) {
  const int caja = NumeroDeCaja(texto, vacia);
  if (caja < 0) throw std::runtime_error(MensajeCajaNoValida(texto).toStdString());
  return caja;
}

// Opens config.ini on each call, so a corrected register number counts at once, without
// CargaConfiguracionGlobal.
int CajaDeEstacion(int vacia) {
  const ini::TIniFile f(ArchivoConfiguracion());
  return CajaDeEstacion(f.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()), vacia);
}

int CajaConfigurada() {
  const ini::TIniFile f(ArchivoConfiguracion());
  return CajaConfigurada(f.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()));
}

// A missing key puts its setting back to the default given here, so removing a key takes effect at
// the next reload. The exceptions are the printer names, the error sound and the price type, which
// keep their value when there is nothing to read.
void CargaConfiguracionGlobal() {
  const ini::TIniFile f(ArchivoConfiguracion());
  const QString config = QStringLiteral("Config");

  bImprimirEtiqueta = f.ReadBool(config, QStringLiteral("ImprimirEtiqueta"), false);
  cComisionTarjeta = readMoney(f, config, QStringLiteral("ComisionTarjeta"), 0);
  readPrinterName(f, QStringLiteral("PrinterTicketName"), sPrinterTicketName);
  readPrinterName(f, QStringLiteral("PrinterNameDocumentos"), sPrinterNameDocumentos);
  readPrinterName(f, QStringLiteral("PrinterNameNotas"), sPrinterNameNotas);
  iIndexPrinterConection = f.ReadInteger(config, QStringLiteral("IndexPrinterConection"), 0);
  sPuertoCajon = f.ReadString(config, QStringLiteral("PuertoCajon"), QString());

  const QString sonido = f.ReadString(QStringLiteral("Extra"), QStringLiteral("SonidoError"), QString());
  if (!sonido.isEmpty()) {
    QFile wav(fileOfProgram(sonido));
    // A sound that is missing or cannot be opened is no error: the bytes loaded earlier, if there
    // are some, remain.
    if (QFileInfo(wav).isFile() && wav.open(QIODevice::ReadOnly)) sSonidoError = wav.readAll();
  }

  bUseCajonSerial = f.ReadBool(QStringLiteral("REZ"), QStringLiteral("UseCajonSerial"), false);
  sPuertoCajonSerial = f.ReadString(QStringLiteral("REZ"), QStringLiteral("PuertoCajonSerial"), QString());
  sComandoBasculaSerial = f.ReadString(QStringLiteral("REZ"), QStringLiteral("ComandoBasculaSerial"), QString());
  sUrlUpdates = f.ReadString(QStringLiteral("Updates"), QStringLiteral("UrlUpdates"), QString());
  bEnabledUpdates = f.ReadBool(QStringLiteral("Updates"), QStringLiteral("EnabledUpdates"), true);
  bCobrarEnter = f.ReadBool(config, QStringLiteral("CobrarEnter"), false);
  bRedondeoMultiprecios = f.ReadBool(QStringLiteral("General"), QStringLiteral("RedondeoMultiprecios"), false);
  cMaxVenta = readMoney(f, QStringLiteral("Ventas"), QStringLiteral("MaxVenta"), 500);

  const QString bodega = QStringLiteral("ImpresionBodega");
  iHostBodegaTipoConeccion = f.ReadInteger(bodega, QStringLiteral("HostBodegaTipoConeccion"), 0);
  sHostName = f.ReadString(bodega, QStringLiteral("HostName"), QStringLiteral("localhost"));
  sHostPuerto = f.ReadString(bodega, QStringLiteral("HostPuerto"), QStringLiteral("8080"));
  sUrlApiBodega = QStringLiteral("http://") + sHostName + QLatin1Char(':') + sHostPuerto + QStringLiteral("/api/");

  bCashDrawerBloqueoSistema = f.ReadBool(QStringLiteral("config"), QStringLiteral("CashDrawerBloqueoSistema"), false);
  // The drawer's own section wins over the older [REZ] key read above, even when absent.
  bUseCajonSerial = f.ReadBool(QStringLiteral("CAJONSERIAL"), QStringLiteral("UseCajonSerial"), false);
  bIsRecargasEnabled = f.ReadBool(QStringLiteral("TaecelConfig"), QStringLiteral("IsRecargasEnabled"), false);
  bIsAutoClose = f.ReadBool(QStringLiteral("TaecelConfig"), QStringLiteral("IsAutoClose"), false);
  bEnableComisionTarjeta = f.ReadBool(config, QStringLiteral("EnableComisionTarjeta"), false);
  iTipoCobroComision = f.ReadInteger(config, QStringLiteral("TipoCobroComision"), 0);
  sCodigoServicioEntrega = f.ReadString(config, QStringLiteral("CodigoServicioEntrega"), QString());
  bShowPanelImageArticulos = f.ReadBool(QStringLiteral("Articulos"), QStringLiteral("ShowPanelImageArticulos"), false);
  bShowPanelImageVentas = f.ReadBool(QStringLiteral("Ventas"), QStringLiteral("ShowPanelImageVentas"), false);
  bBascula = f.ReadBool(QStringLiteral("REZ"), QStringLiteral("Bascula"), false);
  bMostrarCamposIva = f.ReadBool(QStringLiteral("Ventas"), QStringLiteral("MostrarCamposIva"), false);
  bMostrarArticulosSAT = f.ReadBool(QStringLiteral("Ventas"), QStringLiteral("MostrarArticulosSAT"), false);
  sDirFacturas = f.ReadString(QStringLiteral("Empresa"), QStringLiteral("DirFacturas"), QString());
  bFacturarAbonos = f.ReadBool(config, QStringLiteral("FacturarAbonos"), false);
  bEquipoPrincipal = f.ReadBool(config, QStringLiteral("EquipoPrincipal"), false);
  bEnableFacturacion = f.ReadBool(config, QStringLiteral("EnableFacturacion"), false);
  sAlmacenActual = f.ReadString(config, QStringLiteral("Almacen"), QString());
  sWebSocketUrlAWS = f.ReadString(QStringLiteral("Sucursales"), QStringLiteral("WebSocketUrlAWS"), QString());
  sPuertoWebSocket = f.ReadString(QStringLiteral("WebSocket"), QStringLiteral("PuertoWebSocket"), QStringLiteral("2815"));
  sUrlWebSocket = QStringLiteral("ws://") + sHostName + QLatin1Char(':') + sPuertoWebSocket;
  bCapturaNumerosSerie = f.ReadBool(config, QStringLiteral("CapturaNumerosSerie"), false);
  bTolvarSync = f.ReadBool(config, QStringLiteral("TolvarSync"), false);

  const QString tipoPrecio = f.ReadString(config, QStringLiteral("TipoPrecio"), QStringLiteral("L"));
  if (!tipoPrecio.isEmpty()) {
    // Only the exact text "M" selects M; another non-empty text, "m" included, counts as L, so
    // exactly one flag is true afterwards. An empty text leaves both as they were.
    bTipoPrecioL = tipoPrecio != QLatin1String("M");
    bTipoPrecioM = tipoPrecio == QLatin1String("M");
  }
}

// Can be repeated without Finalizacion: the settings are read again and the helpers object is
// replaced.
void InicializaGlobales() {
  aDiasSemana = {QStringLiteral("Lunes"),   QStringLiteral("Martes"), QStringLiteral("Miercoles"),
                 QStringLiteral("Jueves"),  QStringLiteral("Viernes"), QStringLiteral("Sabado"),
                 QStringLiteral("Domingo")};
  sRutaAplicacion = os::programFolder();
  sUnidadAplicacion = QDir::rootPath();
  // Paths are made by appending to this text, so the closing slash is added only where rootPath()
  // does not already bring it.
  if (!sUnidadAplicacion.endsWith(QLatin1Char('/'))) sUnidadAplicacion += QLatin1Char('/');
  CargaConfiguracionGlobal();
  // Frees the object of an earlier call; on the first call the pointer is null and the delete does
  // nothing.
  delete oUtils;
  oUtils = new rezUtils::cUtils();
  iContadorLogDepuracion = 0;
  FormatoNumerico = TFormatSettings();
}

void Inicializacion() {
  // One surviving object is enough to show an earlier start; without this the new pointers would
  // overwrite the old ones and leak the pool and the scale.
  if (PoolConexiones || oBascula || oUtils) Finalizacion();
  // The clean-up event has to exist before the pool, whose clean-up thread depends on it.
  FixedConnPool::Inicializacion();
  PoolConexiones = new FixedConnPool::TFixedConnectionPool(kPoolConexiones, kPoolTimeoutMs, kPoolLimpiezaMinutos);
  oBascula = new BasculaUnit::TBascula();
  InicializaGlobales();
}

// Pointers are set to null as their objects go, so the test in Inicializacion sees a clean slate.
// Numbers and flags keep their values, the logged-in user's number and type among them.
void Finalizacion() {
  delete oBascula;
  oBascula = nullptr;
  delete PoolConexiones;
  PoolConexiones = nullptr;
  delete oUtils;
  oUtils = nullptr;

  // The printer names and the sound must be emptied here: CargaConfiguracionGlobal keeps them when
  // their key is empty, so a fresh start would inherit them.
  sPrinterTicketName.clear();
  sPrinterNameDocumentos.clear();
  sPrinterNameNotas.clear();
  sPuertoCajon.clear();
  sSonidoError.clear();
  sPuertoCajonSerial.clear();
  sComandoBasculaSerial.clear();
  sUrlUpdates.clear();
  sHostName.clear();
  sHostPuerto.clear();
  sUrlApiBodega.clear();
  sCodigoServicioEntrega.clear();
  sDirFacturas.clear();
  sAlmacenActual.clear();
  sWebSocketUrlAWS.clear();
  sPuertoWebSocket.clear();
  sUrlWebSocket.clear();
  sRutaAplicacion.clear();
  sUnidadAplicacion.clear();
  sNombreUsuarioActual.clear();
  sLoginUsuarioActual.clear();
  for (QString& d : aDiasSemana) d.clear();
  FormatoNumerico = TFormatSettings();

  // Comes after the pool has been deleted, since the pool's thread may use the event until it is
  // joined.
  FixedConnPool::Finalizacion();
}

} // namespace rezConsts
