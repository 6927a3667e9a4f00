#pragma once
// The settings of the sales screen: what CargaConfiguracion reads from config.ini beside the
// program and from the one row of table config, and the screen's layout record (TSaveConfig)
// whose changes are written back when the screen closes. The screen applies the values to
// its controls; the pricing engine takes its part with TMotorPrecios::AplicaConfiguracion.
#include "core/rezFunc.h"
#include "platform/money/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class TZConnection;
}
namespace ini {
class TIniFile;
}

namespace ConfigVentas {

using money::Currency;

// A screen's layout as read when it opened (the action bar, the print switch, and the width
// and position of each personalised grid column, in the screen's column order), so that only
// the changes are written back. The sales screen keeps its [Ventas] and [CustomVentas] values
// here (columns in kColumnasGrid order), the purchase screen its [Compras] and [CustomCompras].
struct TSaveConfig {
  bool Barra = false;
  bool EnablePrint = false;
  QList<int> Anchos;
  QList<int> Posiciones;  // below 0: never recorded (written back whatever it is)
};

// Grid columns 2 to 10 in order, by their key suffix (wd<Nombre>, pos<Nombre>).
inline const QStringList kColumnasGrid = {"Codigo",      "Articulo",  "Cantidad", "Unidad",    "PrecioUnit",
                                          "Descuento",   "PrecioNeto", "Importe", "Existencia"};

struct TConfigVentas {
  // config.ini, in the order it is read.
  int CampoNombreCliente = 0;
  QString ClienteMostrador = QStringLiteral("VENTA AL PUBLICO EN GENERAL");
  bool BasculaEtiquetadora = false;
  int ModoBasculaEtiquetadora = 0;
  QString InicioCodigoBasculaEtiquetadora;
  int CaracteresCodigoBasculaEtiquetadora = 0;
  int CaracteresPesoBasculaEtiquetadora = 0;
  bool FindInCode = false;
  bool ShowVentaSemanal = false;
  bool bPromociones = false;
  bool bShowBascula = false;
  QString sLogo;
  int iCaja = 0;               // kept when [Config] Caja is empty
  bool bCantidadAuto = false;
  bool bCodigoEnter = false;
  bool MsgBajoInventario = false;
  bool MsgCredencialVencida = false;
  bool bRedondeo = false;
  bool bRedondeoTotal = false;
  bool bAgrupar = false;
  bool bUpdatePrecio = false;
  bool bEtiquetaPrecio = false;
  bool ExclusionGeneral = false;
  rezFunc::TypPrinter TipoImpresora = rezFunc::tpPrnWindows;      // kept when the key is empty
  rezFunc::TypPrinter TipoImpresoraNotas = rezFunc::tpPrnWindows; // likewise
  bool EnableCajon = false;
  bool ShowDlgPrinter = true;
  bool PlaySound = false;
  Currency PPuntos = Currency(1);
  Currency PPesos = Currency(1);
  bool EnablePuntosPromocion = false;
  QString IDCard, IDCard2;
  QString From1, To1, From2, To2;
  int PromocionChoice = 0;
  QString sMsgPuntos;
  // Percentage of a sale credited as electronic money ([Extra] PorcentajeDE).
  double PorcentajeDE = 1.0;
  Currency SensorPesoMinimo;
  bool PesoManual = false;
  bool AutoPrecio = false;
  bool Enfoque = false;
  bool CTRLF7 = false;
  bool EnableSensorPesoMinimo = false;
  QString sAlmacenTrabajo;
  // "Precio Público" and every price-level caption that is not empty, level 1 first.
  QStringList PreciosCombo;
  // The price level (1 to 4) of each entry of PreciosCombo: a level whose caption is blank has
  // no entry, so an entry's position is not its level.
  QList<int> NivelesCombo;
  TSaveConfig Layout;

  // Table config.
  Currency rMoneda;
  int FDiasApartado = 0;       // only when the column DIASAPARTADO exists
  bool bLetras = false;
  bool bLimiteCred = false;
  QString sComprobanteDef = QStringLiteral("TICKET");
  int iPrecio = 1;
  int PrecioDef = 1;
  QString FacturaGlobal, NotaGlobal, TicketGlobal, AjusteGlobal, CotizacionGlobal, DevolucionGlobal, PedidoGlobal;
  QString sCantidadNegativa;

  // Working warehouse (unchanged when its name is not in almacenes).
  int cveAlmacenTrabajo = 0;
  int cveAlmacen = 0;

  // Reads config.ini of the program folder, then table config and the working warehouse on
  // Conexion. Also refreshes the shared bCobrarEnter, sPrinterTicketName (when the key is
  // set) and cMaxVenta. A Caja that is not an integer throws std::invalid_argument; database
  // errors propagate.
  void CargaConfiguracion(db::TZConnection& Conexion);
};

// [Config] Redondeo: bulk line amounts rounded to halves. The second form reads config.ini
// beside the program now.
bool LeeRedondeo(const ini::TIniFile& f);
bool LeeRedondeo();

// The document name of a config.comprobantedef letter: N NOTA, F FACTURA, C COTIZACION,
// A AJUSTE, anything else TICKET.
QString ComprobanteDef(const QString& Letra);

// Writes the layout when the screen closes: [Ventas] Barra always, EnablePrint when it
// changed, and each grid column's width and position when it changed (positions also when
// the recorded one is negative). Anchos and Posiciones follow kColumnasGrid.
void GuardaLayout(ini::TIniFile& Ini, const TSaveConfig& Guardado, bool Barra, bool EnablePrint,
                  const QList<int>& Anchos, const QList<int>& Posiciones);

// The width and position keys of one personalised grid column.
struct TClavesColumna {
  QString Ancho;
  QString Posicion;
};
// Writes under Seccion the width (position) of column i when it differs from the one kept in
// Guardado, or none was kept; columns past the end of Anchos (Posiciones) are left alone.
void GuardaColumnas(ini::TIniFile& Ini, const QString& Seccion, const QList<TClavesColumna>& Claves,
                    const TSaveConfig& Guardado, const QList<int>& Anchos, const QList<int>& Posiciones);

} // namespace ConfigVentas
