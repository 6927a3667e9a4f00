#pragma once
// The settings of the purchase screen: what RecuperaConfig reads from config.ini beside the
// program and from the one row of table config; the grid columns of config.ini [CustomCompras]
// (one table of keys and defaults, for the screen and for its customisation dialog); and the
// write-back of what the user changed on the screen when it closes (GuardaConfig).
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "sales/ConfigVentas.h"

#include <QList>
#include <QString>

namespace db {
class TZConnection;
}
namespace ini {
class TIniFile;
}

namespace ConfigCompras {

// The layout record kept at load time (Barra, EnablePrint, and the width and position of each
// grid column in ColumnasCompras() order), so that only changes are written back.
using TSaveConfig = ConfigVentas::TSaveConfig;

inline const QString kSeccionCustom = QStringLiteral("CustomCompras");

// One personalised grid column. The colour, caption and visible keys are named after what the
// column shows ("cl" / "lbl" / "chk" + Contenido); the width and position keys belong to the
// column index, as stored files have them (column 11, Utilidad, is sized by wdIeps).
struct TColumnaCompras {
  int Columna;            // grid column, 2 to 14
  QString Contenido;      // key suffix of colour, caption and visible keys
  QString Color;          // default colour text
  QString Caption;        // default caption
  QString ClaveAncho;     // width key
  int Ancho;              // default width
  QString ClavePosicion;  // position key
  int Posicion;           // default position
};
// Columns 2 to 14 in order: Código, Articulo, Cantidad, Unidad, Costo, Descuento, Importe,
// Precio, IVA, Utilidad, Notas, Almacén, IEPS.
const QList<TColumnaCompras>& ColumnasCompras();

// Grid column indexes.
enum ColumnaCompras {
  colBlanco0,
  colBlanco1,
  colCodigo,
  colArticulo,
  colCantidad,
  colUnidad,
  colCosto,
  colDescuento,
  colImporte,
  colPrecio,
  colIva,
  colUtilidad,
  colNotas,
  colAlmacen,
  colIeps,
  colCount
};

// A grid column as [CustomCompras] sets it.
struct TColumnaLeida {
  QString Color;          // colour text ("$00FFFFFF", "clNavy"); empty: keep the column's colour
  QString Caption;        // empty: keep the heading
  bool Visible = true;
  int Ancho = 0;
  int Posicion = 0;
};

// A font as [CustomCompras] sets it (prefix "", "H" or "L").
struct TFuente {
  QString Nombre;
  int Tamano = 0;
  QString Color;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// Everything the screen applies from [CustomCompras] (CargaPersonalizacion).
struct TPersonalizacion {
  QList<TColumnaLeida> Columnas;  // ColumnasCompras() order
  QString clSeleccion;            // selected row; empty: keep
  int btnAlto = 0;                // empty text gives 0
  int btnAncho = 0;
  TFuente Botones;                // NombreFuente, TamanoFuente, ColorFuente (clBlack), ...
  TFuente Encabezado;             // H...
  TFuente Lista;                  // L...
};
// Reads [CustomCompras] with the defaults of the columns table and of the other keys. A
// TamanoFuente (or btnAlto, btnAncho, HTamanoFuente, LTamanoFuente) text that is not a whole
// number throws std::invalid_argument.
TPersonalizacion LeePersonalizacion(const ini::TIniFile& Ini);

// The returned-line colour, $0099A7F7 as a colour text ("Cancelada").
inline const QString kColorDevolucion = QStringLiteral("$0099A7F7");
inline constexpr int kColorDevolucionValor = 10070007;

struct TConfigCompras {
  // config.ini, in the order it is read.
  bool FindInCode = false;           // [Config] FindInCode
  bool IsEnabledCobrarEnter = false; // [Config] CobrarEnterCompras
  int iCaja = 0;                     // [Config] Caja; 0 when empty
  bool Barra = false;                // [Compras] Barra = "S"
  bool bCantidadAuto = false;        // [Compras] Cantidad = "S"
  bool bArtProveedor = false;        // [Compras] ArtProveedor
  bool ShowDlgPrinter = true;        // [Extra] ExCShowDlgPrintTicket
  bool EnablePrint = false;          // [Config] PrintTicketCompra (chkPrintActive)
  bool EnableCajon = false;          // [Config] EnableCajon = "S"
  bool EnableBascula = false;        // [REZ] Bascula
  bool PesoManual = false;           // [REZ] PesoManual
  QString sAlmacenTrabajo;           // [Config] Almacen

  // Table config.
  QString sComprobanteDef = ComprasTypes::kMercancia; // comprobantecompras, as a name
  bool bLetras = false;              // letraencodigo = "S"

  // The work warehouse (unchanged when its name is not in almacenes).
  int cveAlmacenTrabajo = 0;
  int cveAlmacen = 0;

  // Barra and EnablePrint as read; the screen fills the column widths and positions it
  // applied (or takes them from LeePersonalizacion).
  TSaveConfig SaveConfig;

  // Reads config.ini of the program folder, then table config and the work warehouse on
  // Conexion. A Caja that is not a whole number throws std::invalid_argument; database errors
  // propagate.
  void RecuperaConfig(db::TZConnection& Conexion);
};

// The screen's close (FormClose steps 2 to 4): [Compras] Barra when the bar's state differs
// from Guardado.Barra; the width and position of each column (ColumnasCompras() order) under
// its keys when they differ from the values kept; [Config] PrintTicketCompra when the switch
// differs from Guardado.EnablePrint. Nothing else is written.
void GuardaConfig(ini::TIniFile& Ini, const TSaveConfig& Guardado, bool Barra, bool EnablePrint,
                  const QList<int>& Anchos, const QList<int>& Posiciones);

} // namespace ConfigCompras
