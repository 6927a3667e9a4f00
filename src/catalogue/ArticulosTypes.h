#pragma once
// The article in memory: the rows of the article search grid with their further units, the
// kit, alternate-code and supplier lines of the article window, and the pure computations of
// the window (prices and margin, kit totals, code rules, missing quantities, row colours), kept
// here so they can be tested without widgets.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ArticulosTypes {

using money::Currency;

// The list errors of the item-and-list classes ("El Indice es incorrecto",
// "No se encontró el elemento").
class EListaError : public std::runtime_error {
public:
  explicit EListaError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

// One further unit of an article row (a box of 12). The search fills UnidadEqui,
// NombreUnidadEqui and CantidadBase.
class TArticulosItemEq {
public:
  double CantidadEqui = 0;
  int Clave = 0;
  int UnidadEquiOld = 0;
  QString NombreUnidadEqui;
  QString NombreArticulo;
  QString Codigo;
  Currency Precio;
  double CantidadBase = 0;  // base units in one of this unit
  int UnidadEqui = 0;       // unidades.clave of this unit
  QString CodigoEqui;
  QString NombreUnidadBase;
  int UnidadBase = 0;
};

// One article row of the search grid (and of the price-list window).
class TArticuloItem {
public:
  TArticuloItem() = default;
  TArticuloItem(const TArticuloItem&) = delete;
  TArticuloItem& operator=(const TArticuloItem&) = delete;

  QString NombreUnidad;
  int Clave = 0;
  bool ControlInventario = false;
  QString NombreUbicacion;
  Currency Costo;
  QString DescCorta;
  Currency DescuentoUsuario;
  Currency Importe;
  int ClaveUnidad = 0;
  Currency Descuento;
  QString Codigo;
  QDateTime Fecha;
  Currency Precio;
  Currency Maximo;
  bool DescuentoAutomatico = false;
  Currency Faltante;
  Currency DescuentoFechas;
  QString Articulo;
  int Categoria = 0;
  int Departamento = 0;
  Currency Minimo;
  QString DescLarga;
  Currency Cantidad;
  int Orden = 0;
  Currency Existencia;
  int Tipo = 0;
  int Posicion = 0;
  QString ClaveSat;
  int Tag = -1;  // the grid row that shows the item
  QString Guid;
  Currency Precio2;
  Currency Precio3;
  Currency Precio4;
  Currency PrecioPublico;
  bool TieneEquivalencia = false;

  // The article's other units, larger CantidadBase first (owned).
  std::vector<std::unique_ptr<TArticulosItemEq>>& ItemsEq() { return FItemsEq; }
  const std::vector<std::unique_ptr<TArticulosItemEq>>& ItemsEq() const { return FItemsEq; }
  TArticulosItemEq* AddItemEq();
  // Larger CantidadBase first; equal ones keep their order.
  void OrdenaItemsEq();

  // Copies NombreUnidad through Tag; Guid, the price levels, PrecioPublico, TieneEquivalencia
  // and the unit list stay (each item keeps its own list). A null source changes nothing.
  void Assign(const TArticuloItem* Source);

private:
  std::vector<std::unique_ptr<TArticulosItemEq>> FItemsEq;
};

// Owning list of article rows.
class TArticulosManager {
public:
  TArticulosManager() = default;
  ~TArticulosManager();
  TArticulosManager(const TArticulosManager&) = delete;
  TArticulosManager& operator=(const TArticulosManager&) = delete;

  const std::vector<std::unique_ptr<TArticuloItem>>& Items() const { return FItems; }
  TArticuloItem* Item(int Index) const;  // throws "El Indice es incorrecto"
  int Count() const { return int(FItems.size()); }

  void Add(std::unique_ptr<TArticuloItem> Item);
  TArticuloItem* Add();
  // Frees every item, last first; forgets the current item.
  void Clear();
  void Delete(int Index);
  void Remove(TArticuloItem* Item);
  int IndexOf(const TArticuloItem* Item) const;
  // Appends a copy (Assign) of every item of Source.
  void Assign(const TArticulosManager* Source);

  TArticuloItem* CurrentItem() const { return FCurrentItem; }
  void SetCurrentItem(TArticuloItem* Item) { FCurrentItem = Item; }

private:
  void ActualizaOrden();
  std::vector<std::unique_ptr<TArticuloItem>> FItems;
  TArticuloItem* FCurrentItem = nullptr;
};

// One component line of a kit.
class TJuegoItem {
public:
  int Clave = 0;   // component key
  Currency Costo;  // component's last cost
  int Unidad = 0;  // component's base unit
  QString Codigo;
  Currency Precio;  // price of one component
  Currency TotalCosto;
  Currency Cantidad;
  Currency TotalPrecio;
  int Tipo = 0;  // component's type; set for lines added in this edit only
  QString Descripcion;
  QString NombreUnidad;

  // TotalPrecio := Precio × Cantidad, TotalCosto := Costo × Cantidad (four decimals).
  void CalculaTotales();
};

class TCodigoItem {
public:
  QString Codigo;
};

// One supplier line of an article.
class TProveedorItem {
public:
  int Clave = 0;
  Currency Costo;
  QString Nombre;
};

// --- Kits -------------------------------------------------------------------------------------

using TJuegoLineas = std::vector<std::unique_ptr<TJuegoItem>>;

struct TTotalesJuego {
  Currency Costo;   // sum of Costo × Cantidad
  Currency Precio;  // sum of Precio × Cantidad
};
// Summed from the exact products, rounded once at the end.
TTotalesJuego CalculaTotalesJuego(const TJuegoLineas& lineas);

// The quantity typed in the kit grid: a number greater than 0 and not above `maximo`, the
// largest amount the window allows (es-MX form, four decimals kept); nothing for anything else.
// Past it a line's totals would no longer fit an amount.
std::optional<Currency> CantidadJuego(const QString& texto, Currency maximo);

// Index of the first line that is itself a kit (Tipo 1), -1 when none.
int BuscaJuegoAnidado(const TJuegoLineas& lineas);
// "El artículo <descripción> es un juego. No es posible incluir un juego dentro de otro"
QString MensajeJuegoAnidado(const QString& descripcion);
// The refusal to make an article a kit while it is a component of another kit.
QString MensajeComponenteDeJuego(const QString& descripcion, const QString& juego);

// --- Codes ------------------------------------------------------------------------------------

// A main code may hold only "-", ".", "0".."9", "A".."Z", "a".."z" and "´" (blanks are invalid).
bool CodigoInvalido(const QString& codigo);
// Checks an alternate code about to be added to the list (already trimmed). Empty answer:
// the code may be added; otherwise the message to show. An empty code answers an empty
// message too; the caller tests for that first.
QString ValidaCodigoAlterno(const QString& codigo, const QStringList& lista, bool bLetras);

// --- Prices and margin ----------------------------------------------------------------------
//
// The money fields of the "Precios" page. Every computation is done on the exact decimal
// values and rounded once: to four decimals by the thread's rounding mode, and the public
// price of the margin mode then to cents (half away from zero).
class TPreciosArticulo {
public:
  Currency Costo;          // last cost of one base unit
  Currency Iva;            // percent
  Currency Ieps;           // percent
  Currency Porcentaje;     // margin over the cost, percent
  Currency PrecioPublico;  // taxes included
  Currency PrecioNeto;     // without taxes, not stored
  bool Margen = false;     // the public price follows cost and margin

  // The margin recalculation: Net := C(1+P/100), Pub := that times (1+T) rounded to cents.
  void CalculaPorMargen();
  // A public price typed: Net := Pub/(1+T); with a cost, P from Net and C.
  void CambiaPrecioPublico();
  // Outside the margin mode, with a cost: P from Pub and C, then Net := C(1+P/100).
  void CalculaPorcentajeDePrecio();
  // IVA or IEPS changed by value in margin mode: Net and Pub follow, Pub not rounded to cents.
  void CalculaPorMargenSinRedondeo();
  // The margin box: checked, Net := C(1+P/100) (Pub waits for the next change).
  void MarcaMargen(bool marcado);
  // "Calcular %": P := (Pub/C − 1) × 100 from the public price; nothing without a cost.
  void CalculaPorcentaje();
  // After loading: Net := Pub/(1+T).
  void CalculaNetoCargado();
};

// The single formulas, exposed for the window's field handlers and the tests.
Currency NetoPorMargen(Currency costo, Currency porcentaje);
Currency PublicoPorMargen(Currency costo, Currency porcentaje, Currency iva, Currency ieps, bool aCentavos);
Currency NetoDePublico(Currency publico, Currency iva, Currency ieps);
// (Pub / ((1+T)·C) − 1) × 100; nothing when C is 0.
std::optional<Currency> PorcentajeDePublico(Currency publico, Currency costo, Currency iva, Currency ieps);
// (Pub / C − 1) × 100; nothing when C is 0.
std::optional<Currency> PorcentajeSobreCosto(Currency publico, Currency costo);

// --- Stock ------------------------------------------------------------------------------------

struct TFaltantes {
  Currency ParaMinimo;   // minimum − stock, 0 when negative
  Currency ParaMaximo;   // maximum − stock, 0 when negative
  Currency Sobregirada;  // stock − maximum, 0 when negative
};
TFaltantes CalculaFaltantes(Currency existencia, Currency minimo, Currency maximo);

// --- Row colours (Windows colour numbers, $00BBGGRR) ------------------------------------------

inline constexpr int clGranel = 9758701;            // tipo 0
inline constexpr int clJuego = 10070007;            // tipo 1
inline constexpr int clNoInventariable = 14466981;  // tipo 2
inline constexpr int clNormal = 12569271;           // tipo 3
// The colour of an article type; -1 for a type without one.
int ColorTipo(int tipo);
// The colour of a stock value: below 0 the kit colour, 0 the not-stocked colour, above the normal one.
int ColorExistencia(Currency existencia);

// --- Kit grid ---------------------------------------------------------------------------------

// The column of the kit grid whose quantity is edited in place.
inline constexpr int kColumnaCantidadJuego = 4;

// --- The article as its save writes it -------------------------------------------------------
//
// What the save of the article window needs, read from the form into plain data so the save
// (ArticuloGuardado::GuardaArticulo) runs without widgets. A key held as QVariant is stored as
// NULL when invalid.
// Prints of an article's stored rows, one per group the article window writes as a whole: the
// prices (with the base unit and its price row), the codes, the suppliers, the kit lines and the
// taxes. Two prints differ when another workstation changed that group in between.
struct THuellasArticulo {
  QString Precios;
  QString Codigos;
  QString Proveedores;
  QString Juego;
  QString Impuestos;
};

struct TArticuloRegistro {
  struct TLineaJuego {
    int Articulo = 0;  // component key
    Currency Cantidad;
    Currency Precio;   // price of one component
    bool operator==(const TLineaJuego&) const = default;
  };
  struct TProveedor {
    int Clave = 0;
    Currency Costo;
    bool operator==(const TProveedor&) const = default;
  };

  bool Nuevo = true;          // an insert; otherwise the update of article Clave
  int Clave = 0;
  QString Codigo;             // main code, trimmed
  QStringList CodigosAlternos;
  QString DescCorta;
  QString DescLarga;
  Currency PrecioPublico;     // precio1, also the base unit's row of precios
  Currency Precio2;
  Currency Precio3;
  Currency Precio4;
  Currency Costo;             // ult_costo
  Currency Iva;
  Currency Ieps;
  Currency Porcentaje;        // margin over the cost
  bool PrecioPorPorcentaje = false;
  bool DescuentoAutomatico = false;
  bool Activo = true;
  bool UsaNumeroSerie = false;
  QVariant Categoria;
  QVariant Departamento;
  QVariant Ubicacion;         // of the stock rows
  int Unidad = 0;             // base unit
  int UnidadAnterior = 0;     // base unit the screen loaded (the save reads the stored one under lock)
  int Tipo = 0;               // the base unit's type, the article's (1 a kit)
  QString ClaveSat;
  QString ObjetoImpuesto;
  QString ClaveObjetoImpuesto;
  QString Guid;
  // The attribute names as typed (trimmed): empty is the list's DEFAULT row; a name the list
  // does not hold yet is added to it in the same transaction.
  QString Catalogo;
  QString Marca;
  QString Modelo;
  QString Color;
  QString Talla;
  std::vector<TLineaJuego> Juego;  // written for a kit only
  std::vector<TProveedor> Proveedores;
  QList<int> Impuestos;            // each written once
  // Stock: a new article gets Existencia in its rows; Minimo, Maximo, the location and the
  // quantity control go to the active warehouse's row (AlmacenActivo, 0 or less when none).
  int AlmacenActivo = 0;
  Currency Existencia;
  Currency Minimo;
  Currency Maximo;
  bool ControlCantidad = false;
  // A modification from the window: the record as it showed the article when it loaded it, and
  // the prints of the article's stored rows taken just before (ArticuloGuardado::Huellas). The
  // save then writes what was changed since over the rows re-read under lock; without them every
  // field is written as given.
  std::shared_ptr<const TArticuloRegistro> Mostrado;
  THuellasArticulo Huellas;
};

}  // namespace ArticulosTypes
