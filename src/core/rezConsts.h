#pragma once
// Process-wide settings, the logged-in user and the few objects every part of the program
// shares (the worker-connection pool, the scale, the helpers object).
//
// The settings below are copied from config.ini by CargaConfiguracionGlobal so that hot
// paths (sales, printing, the drawer) do not reopen the file; every other setting is read
// where it is used. They are written on the main thread (start-up and the reloads after the
// settings windows) and read by any thread without a lock: worker threads only read values
// that do not change while they run.
#include "platform/money/Currency.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

class QWidget;

namespace FixedConnPool {
class TFixedConnectionPool;
}
namespace rezUtils {
class cUtils;
}
namespace BasculaUnit {
class TBascula;
}

namespace rezConsts {

enum TUserType { tuAdmin, tuVendedor };

// Kind of event of a stock-history entry.
enum TModuloEvent {
  eCompra,
  eCancelarCompra,
  eVenta,
  eCancelarVenta,
  eDevolucion,
  eMerma,
  eTransferenciaEntrada,
  eTransferenciaSalida,
  eCancelarTransferenciaEntrada,
  eCancelarTransferenciaSalida,
  eActualizador,
  eInventario,
  eGastoInterno,
  eTransferenciaEntradaMovil,
  eTransferenciaSalidaMovil,
  eCancelarTransferenciaEntradaMovil,
  eCancelarTransferenciaSalidaMovil
};

// Phase of a stock snapshot.
enum TStatusEvent { seBeforeChange, seOnChange, seAfterChange };

// The number format every amount is written and parsed with, whatever the machine's locale.
struct TFormatSettings {
  QChar ThousandSeparator = u',';
  QChar DecimalSeparator = u'.';
  QChar DateSeparator = u'/';
  QChar TimeSeparator = u':';
  QString CurrencyString = QStringLiteral("$");
  QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
};

// --- Settings loaded from config.ini by CargaConfiguracionGlobal --------------------------

// The workstation's settings file: config.ini in the program folder.
QString ArchivoConfiguracion();

// The register number a [Config] Caja text names: empty is register 1. A text that is no whole
// number from 1 up (a letter, a fraction, 0, a negative) throws with a message for the user:
// cash recorded under such a number would belong to no register and no cut would count it.
int CajaConfigurada(const QString& texto);
// The workstation's register: [Config] Caja of config.ini, as above.
int CajaConfigurada();
// The same reading for the windows that count, show or store under the register without
// recording cash: an empty text is `vacia` (0 where it means every register, 1 where it means
// the first), the text "0" is accepted only where empty means 0, and a text that names no
// register throws with MensajeCajaNoValida.
int CajaDeEstacion(const QString& texto, int vacia);
// [Config] Caja of config.ini, as above.
int CajaDeEstacion(int vacia);
// The message CajaConfigurada throws for a register number that is none.
QString MensajeCajaInvalida(const QString& texto);
// The same for a window that stores documents under the register, naming no cash.
QString MensajeCajaNoValida(const QString& texto);

extern bool bImprimirEtiqueta;
extern money::Currency cComisionTarjeta;
extern QString sPrinterTicketName;        // kept when the key is empty
extern QString sPrinterNameDocumentos;    // kept when the key is empty
extern QString sPrinterNameNotas;         // kept when the key is empty
extern int iIndexPrinterConection;        // 0 drawer by port file, 1 by the ticket printer
extern QString sPuertoCajon;
extern QByteArray sSonidoError;           // the whole wave file named by [Extra] SonidoError
extern bool bUseCajonSerial;
extern QString sPuertoCajonSerial;
extern QString sComandoBasculaSerial;
extern QString sUrlUpdates;
extern bool bEnabledUpdates;
extern bool bCobrarEnter;
extern bool bRedondeoMultiprecios;
extern money::Currency cMaxVenta;
extern int iHostBodegaTipoConeccion;
extern QString sHostName;
extern QString sHostPuerto;
extern QString sUrlApiBodega;             // "http://" + sHostName + ":" + sHostPuerto + "/api/"
extern bool bCashDrawerBloqueoSistema;
extern bool bIsRecargasEnabled;
extern bool bIsAutoClose;
extern bool bEnableComisionTarjeta;
extern int iTipoCobroComision;
extern QString sCodigoServicioEntrega;
extern bool bShowPanelImageArticulos;
extern bool bShowPanelImageVentas;
extern bool bBascula;
extern bool bMostrarCamposIva;
extern bool bMostrarArticulosSAT;
extern QString sDirFacturas;
extern bool bFacturarAbonos;
extern bool bEquipoPrincipal;
extern bool bEnableFacturacion;
extern QString sAlmacenActual;            // name of the working warehouse
extern QString sWebSocketUrlAWS;
extern QString sPuertoWebSocket;
extern QString sUrlWebSocket;             // "ws://" + sHostName + ":" + sPuertoWebSocket
extern bool bCapturaNumerosSerie;
extern bool bTolvarSync;
extern bool bTipoPrecioL;
extern bool bTipoPrecioM;

// --- Set at start-up --------------------------------------------------------------------

// The program folder, ending with "/" (os::programFolder() when InicializaGlobales ran).
extern QString sRutaAplicacion;
// The root of the file system the program folder is on, ending with "/".
extern QString sUnidadAplicacion;
// "Lunes" .. "Domingo", without accents.
extern std::array<QString, 7> aDiasSemana;
extern TFormatSettings FormatoNumerico;
extern rezUtils::cUtils* oUtils;
extern FixedConnPool::TFixedConnectionPool* PoolConexiones;
// The scale. Its class comes with the serial devices; until then this stays empty
// (see Inicializacion).
extern BasculaUnit::TBascula* oBascula;

// Counter of the debug dumps (dmLogUnit::GuardaLogDepuracion); reset by InicializaGlobales.
extern std::atomic<int> iContadorLogDepuracion;

// --- The logged-in user and run-time flags ------------------------------------------------

extern QString sNombreUsuarioActual;
extern QString sLoginUsuarioActual;
extern int32_t iUsuarioActual;
extern TUserType TipoUsuarioActual;
extern QWidget* hVentanaPrincipal;
// Read by every thread that logs (the database echo of the log).
extern std::atomic<bool> bLoggingActivo;
extern bool bImagenesProductos;
extern bool bActualizacionAutomatica;

// Pool sizes the program runs with.
inline constexpr int kPoolConexiones = 10;
inline constexpr int64_t kPoolTimeoutMs = 10000;
inline constexpr int kPoolLimpiezaMinutos = 5;

// Day names, program folder, settings, helpers object, debug-dump counter, number format.
void InicializaGlobales();

// Copies the settings of config.ini into the globals above (one read of the file, keys in a
// fixed order). Run at start-up and after the settings windows close.
void CargaConfiguracionGlobal();

// What the unit does when the program starts: the pool's clean-up event, the pool
// (10 connections, 10000 ms, clean-up every 5 minutes), the scale, then InicializaGlobales.
// main() calls it before any window exists. Calling it again starts afresh.
void Inicializacion();
// At the end of the program: the scale, the pool (its clean-up thread is stopped and joined
// first), the helpers object, the text globals, the pool's event.
void Finalizacion();

} // namespace rezConsts
