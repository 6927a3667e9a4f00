#pragma once
// The open tickets of the sales screen in memory: the list of open tickets (TVentasManager),
// one ticket with its header and lines (TVenta), the ticket line (TArticuloItem) and the units
// a line can be sold in (TEquivalencia, TEquivalenciasManager). Besides the data, the unit
// holds the arithmetic every pricing step shares and that needs no database: the line price
// (AplicaPrecio), the rounding to halves, the split of a price that includes its taxes into
// base, IVA and IEPS, and the ticket totals.
//
// Rounding: every product that the pricing stores is cut to four decimals by the calling
// thread's money rounding mode (money::threadRoundingMode()), which the sales screen sets to
// RoundingMode::Down on its thread; products are computed exactly first, so only that final
// cut counts (10.00 less 33.3333 % is 6.6666, 116.00 without its 16 % IVA is exactly 100).
//
// Taxes of a line live in its tax list (ImpuestosManager): CalculaImpuestos and SubTotal set
// each tax's ImporteImpuesto from the line's net price, after the line discount. The line's
// own IVA and IEPS fields stay 0; whoever stores a line's tax amounts takes them from the tax
// list, so lines, tax rows and the ticket header agree.
//
// Namesake classes live in other units; outside this one name them with the unit:
// VentasTypes::TArticuloItem.
#include "catalogue/ImpuestosTypes.h"
#include "core/Conjunto.h"
#include "core/Renglon.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace VentasTypes {

// The document type of a return.
inline const QString kDevolucion = QStringLiteral("DEVOLUCION");

using money::Currency;

// The list errors ("El Indice es incorrecto", "No se encontró el elemento").
class EListaError : public std::runtime_error {
public:
  explicit EListaError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromUtf8(what()); }
};

// How complete the CFDI data of a line is.
enum TArticuloRequerimientoSatEstate {
  arNone,
  arAssignedClaveSat,
  arNoAssignedClaveSat,
  arNoAssignedClaveObjetoImpuesto,
  arAssignedClaveObjetoImpuesto,
  arAssignedImpuestos,
  arNoAssignedImpuestos,
  arAssignedClaveObjetoImpuesto02,
  arNoAssignedImpuestos02
};

// A set of TArticuloRequerimientoSatEstate.
using TArticuloRequerimientoSatEstates = Documentos::TConjunto<TArticuloRequerimientoSatEstate>;

class TVenta;
class TVentasManager;

// One unit the article of a line can be sold in.
class TEquivalencia {
public:
  QString Nombre;   // unit name
  int Unidad = 0;   // unidades.clave
  QString Articulo; // article key as text

  void Assign(const TEquivalencia* Source);
};

// The units of one line; owns its items.
class TEquivalenciasManager {
public:
  TEquivalenciasManager() = default;
  ~TEquivalenciasManager() { Clear(); }
  TEquivalenciasManager(const TEquivalenciasManager&) = delete;
  TEquivalenciasManager& operator=(const TEquivalenciasManager&) = delete;

  // Appends the item; the list owns it from now on. Returns it.
  TEquivalencia* Add(std::unique_ptr<TEquivalencia> Item);
  // Creates an empty unit, appends it and returns it.
  TEquivalencia* Add();
  // Frees every item, last to first, and forgets the focused one.
  void Clear();
  // The first item whose name is exactly Nombre (case counts), or null.
  TEquivalencia* FindEqFromName(const QString& Nombre) const;
  // The first item of that unit key, or null.
  TEquivalencia* FindEqFromUnit(int Unidad) const;
  int Count() const { return int(FItems.size()); }
  // A bad index raises "El Indice es incorrecto".
  TEquivalencia* Items(int Index) const;
  const std::vector<std::unique_ptr<TEquivalencia>>& List() const { return FItems; }
  // A line builds its own unit list; copying one list into another is never needed.
  void Assign(const TEquivalenciasManager*) {}

  TEquivalencia* FocusedEq() const { return FFocusedEq; }
  void SetFocusedEq(TEquivalencia* Value) { FFocusedEq = Value; }

private:
  std::vector<std::unique_ptr<TEquivalencia>> FItems;
  TEquivalencia* FFocusedEq = nullptr;
};

// One ticket line. Amounts are Currency; percentages are Currency in percent (3.5 is 3.5 %).
// Its Id (TRenglon) is never copied by Assign.
class TArticuloItem : public Documentos::TRenglon {
public:
  TArticuloItem();
  ~TArticuloItem();

  Currency CostoPromedio;        // articulos.costoprom
  QString NombreUnidad;          // unit sold
  int Clave = 0;                 // articulos.clave
  bool ControlInventario = false;// the stock row controls quantity
  Currency IEPS;                 // kept 0: the line's IEPS lives in its tax list
  Currency Costo;                // articulos.ult_costo
  Currency DescuentoUsuario;     // discount given by the cashier (or a promotion), percent
  // The line's own discount, percent (the cashier's, or the sold line's for a loaded sale; the one
  // its open-ticket row keeps): a promotion replaces it while it applies
  // and the line takes it back when the promotion lapses.
  Currency DescuentoManual;
  QString Notas;
  Currency IVA;                  // kept 0: the line's IVA lives in its tax list
  Currency CantidadPromocion;
  Currency Importe;              // line amount
  QString Comentario;
  int ClaveUnidad = 0;           // unit sold (unidades.clave)
  Currency ComisionProveedor;
  Currency CantidadVendida;
  Currency Descuento;            // discount in force, percent
  QString Codigo;                // main code of the article
  QDateTime Fecha;               // when the line was added
  Currency Precio;               // unit price in force, card commission included
  int cveCuenta = 0;
  bool DescuentoAutomatico = false; // articulos.desc_auto = "S"
  Currency DescuentoFechas;      // volume discount found for the line, percent
  QString Articulo;              // articulos.desc_larga
  int Promocion = 0;
  Currency PrecioSinIva;
  int Categoria = 0;
  bool IsEquivalencia = false;   // sold in a unit other than the base unit
  int Departamento = 0;
  Currency ComisionLocal;
  bool IsExcluido = false;       // earns no loyalty points
  Currency DescuentoEfectivo;    // money discount of the promotion applied
  Currency Cantidad;             // quantity in the unit sold
  int Orden = 0;                 // position in the ticket, from 0
  // For a line of a return: the position (ventasdet.orden) of the sold line it gives back in
  // the returned sale; -1 for every other line. Kept apart from Orden, which follows the line
  // when earlier lines are deleted.
  int OrdenVentaRef = -1;
  Currency Existencia;           // stock of the working warehouse when the line was added
  int Tipo = 0;                  // 0 bulk, 1 kit, 2 not stocked, 3 normal
  Currency PrecioNeto;           // unit price after the discount
  bool UseSN = false;
  TVenta* Parent = nullptr;      // not owned
  void* Tag = nullptr;           // the grid row that shows the line, not owned
  QString SerialNumber;
  bool IsSerialNumber = false;
  Currency PrecioPromocion;
  Currency PrecioBackup;         // price before the last promotion or manual change
  Currency PrecioOriginal;       // base unit price without commission (lines without tiers)
  Currency ComisionTarjeta;      // card commission, percent
  Currency PrecioComisionTarjeta;// base price with card commission
  bool UseBascula = false;
  bool IsMultiPrecio = false;    // the article and unit have quantity tiers
  QString CodigoEq;              // equivalence code typed for the line
  int UnidadBase = 0;
  QString NombreUnidadBase;
  int MultiPrecio = 0;           // MultiPrecios.clave of a stored line
  bool IsPrecioByMargenUtilidad = false;
  Currency MargenUtilidad;
  QString CantidadVendidaSemanal;
  TArticuloRequerimientoSatEstates SatStates;
  QString ClaveObjetoImpuesto;
  QString ClaveSat;

  // The tier price chosen by the quantity tiers, without card commission: the base of
  // AplicaPrecio for a tier line, so recomputing never adds the commission twice.
  Currency PrecioMultiPrecio;
  // IsExcluido was set by a tier (not by a promotion or a unit rule); a tier that earns points
  // or a unit without tiers takes it back.
  bool IsExcluidoMultiPrecio = false;
  // IsExcluido was set by the promotion pass (the line meets a promotion), not by its unit or
  // its tier: a pass in which the line meets none takes it back.
  bool IsExcluidoPromocion = false;

  TEquivalenciasManager& EqManager() { return *FEqManager; }
  const TEquivalenciasManager& EqManager() const { return *FEqManager; }
  ImpuestosTypes::TImpuestosManager& ImpuestosManager() { return *FImpuestosManager; }
  const ImpuestosTypes::TImpuestosManager& ImpuestosManager() const { return *FImpuestosManager; }

  // Unit price without taxes. Held exactly as a fraction of ten-thousandths so that the
  // amounts derived from it (subtotal, IVA, IEPS) are cut only once.
  double PrecioBase() const;
  void SetPrecioBase(Currency Value);
  // PrecioNeto / (1 + SumaTasas / 100), exact.
  void SetPrecioBase(Currency Neto, Currency SumaTasas);
  // The amount charged for the line when it is not its net price times its quantity (a bulk
  // line rounded to halves): the amounts below then split that amount. Set by
  // CalculaPrecioBase; the SetPrecioBase overloads take it back.
  void SetImporteCobrado(Currency Importe);
  // PrecioBase × Cantidad × Factor / 100 (Factor 100 gives the base amount), cut to four
  // decimals by Mode; for a line charged another amount (SetImporteCobrado), that amount
  // × Factor / (100 + the rates), so base + IVA + IEPS is what the customer pays for it.
  Currency ImporteBase(Currency Factor, money::RoundingMode Mode) const;

  // The line's IVA and IEPS amounts as its tax list holds them (CalculaImpuestos or SubTotal
  // set them): what a stored line, its tax rows and the ticket header carry.
  Currency ImporteIVA() const;
  Currency ImporteIEPS() const;

  // Copies every field but IsPrecioByMargenUtilidad, MargenUtilidad, CantidadVendidaSemanal,
  // SatStates, ClaveObjetoImpuesto and ClaveSat; Parent and Tag as references. Appends a copy
  // of each tax and each unit of Source after the ones already here. Null or itself: nothing.
  void Assign(const TArticuloItem* Source);

private:
  std::unique_ptr<TEquivalenciasManager> FEqManager;
  std::unique_ptr<ImpuestosTypes::TImpuestosManager> FImpuestosManager;
  // PrecioBase in ten-thousandths = FBaseNum / FBaseDen.
  __int128 FBaseNum = 0;
  int64_t FBaseDen = 1;
  // The share of an amount that is base: FParte / FBaseDen (1 / 1 without taxes).
  int64_t FParte = 1;
  // What the amount charged adds to net price × quantity, in ten-thousandths squared
  // (0 unless SetImporteCobrado gave another amount).
  __int128 FAjuste = 0;
};

// The article count of a ticket, as the screen shows it under the grid and the printed ticket
// prints it: a bulk line (type 0) counts once whatever its weight, a kit or normal line
// (types 1 and 3) counts its quantity, a line without stock (type 2) nothing; the sum is
// rounded down to a whole number.
class TCuentaArticulos {
public:
  void Suma(int Tipo, Currency Cantidad);
  int Total() const;

private:
  Currency FSuma;
};

// What a return may still give back of the sale it refers to, as stored: the part of the
// sale's total its active returns have not given back, and, per sold line (its orden), the
// quantity the customer still holds. Leido is false until the sale is read
// (VentaGuardado::LeePorDevolver).
struct TPorDevolver {
  bool Leido = false;
  Currency Importe;
  std::map<int, Currency> Cantidades;
};

// One ticket.
class TVenta {
public:
  // An empty ticket, every field zero or empty (used for copies).
  TVenta() = default;
  TVenta(int aTipoPrecio, double aLimiteCredito, double aDescuento, const QString& aClavePedido,
         const QString& aComprobante, int aCliente);
  ~TVenta();
  TVenta(const TVenta&) = delete;
  TVenta& operator=(const TVenta&) = delete;

  int Ticket = 0;
  int Number = 0;                // tab number; caption "Ticket - " + (Number + 1)
  int Cliente = 0;
  QString TipoComprobante;       // F, N, T, A, C, D, P, R
  QString Venta;                 // ventas.clave once saved
  QString ClavePedido;
  double Descuento = 0;          // the customer's discount, percent
  double LimiteCredito = 0;
  QString Factura;
  QString Comprobante;           // "TICKET", "NOTA", ...
  QString VentaRef;              // "null" when none
  QString NombreCliente;
  int TipoPrecio = 0;            // 1 to 4
  int PrecioCliente = 0;
  int ImporteDevolucionAccion = 0;
  int CveIDCard = 0;
  int Tag = 0;
  TVentasManager* Parent = nullptr;
  bool Loaded = false;
  QString NombreVendedor;
  int Vendedor = 0;
  TArticuloItem* FocusedItem = nullptr; // not owned
  QString IDCard;
  Currency MonederoElectronico;
  QDateTime FechaUVenta;
  bool IsNewIDCard = false;
  bool IsPagoTarjeta = false;
  // "Eliminar descuentos" was used on this ticket: no automatic discount is computed for it.
  bool SinDescuento = false;
  // "Cobrar los artículos al costo" priced this ticket's lines at cost; the command again
  // prices them back at the catalogue.
  bool AlCosto = false;
  int CveApartado = 0;
  int DaysToApartado = 0;
  int TicketDB = 0;
  Currency ImportePagoMonederoElectronico;
  Currency ImporteTotalExcluido;
  Currency ImportePagoContado;
  // A return: what the sale it refers to still has to give back, as loaded with its lines.
  TPorDevolver PorDevolver;

  // Written by SubTotal.
  Currency Total() const { return FTotal; }
  Currency IEPS() const { return FIEPS; }
  Currency IVA() const { return FIVA; }
  int CountArticulos() const { return FCountArticulos; }

  // Creates a line, appends it and returns it.
  TArticuloItem* Add();
  // Appends an existing line; the ticket owns it from now on.
  TArticuloItem* Add(std::unique_ptr<TArticuloItem> Item);
  // Copies the header fields a saved copy needs and a new copy of every line. The copy's
  // focused line is its own copy of the source's focused line.
  void Assign(const TVenta* Source);
  // Frees every line, last to first.
  void Clear();
  // Takes the line out of the ticket and hands it back; a bad index raises
  // "El Indice es incorrecto".
  std::unique_ptr<TArticuloItem> Delete(int Index);
  // Same for a line; one not in the ticket raises "No se encontró el elemento".
  std::unique_ptr<TArticuloItem> Remove(const TArticuloItem* Item);
  // A bad index raises "El Indice es incorrecto".
  TArticuloItem* Items(int Index) const;
  int IndexOf(const TArticuloItem* Item) const;
  int Count() const { return int(FItems.size()); }
  const std::vector<std::unique_ptr<TArticuloItem>>& List() const { return FItems; }

  // Ready for the next sale: the customer, card, seller and discount data are cleared;
  // lines, document type and price level stay.
  void Initialize();
  // "codigo-articulo;" for every line.
  QString GetContent() const;
  // A return (DEVOLUCION): its lines give back what was sold, at the sold price and discount.
  bool EsDevolucion() const;
  // Sets every tax amount of every line, IVA, IEPS, Total and CountArticulos, and returns the
  // sum of the prices without taxes.
  Currency SubTotal();

private:
  std::vector<std::unique_ptr<TArticuloItem>> FItems;
  Currency FTotal;
  Currency FIEPS;
  Currency FIVA;
  int FCountArticulos = 0;
};

// The open tickets of the screen; owns them.
class TVentasManager {
public:
  TVentasManager() = default;
  ~TVentasManager() { Clear(); }
  TVentasManager(const TVentasManager&) = delete;
  TVentasManager& operator=(const TVentasManager&) = delete;

  TVenta* Add(std::unique_ptr<TVenta> Venta);
  // Frees every ticket, last to first.
  void Clear();
  // Frees the ticket at Index; a bad index raises "El Indice es incorrecto".
  void Delete(int Index);
  // Frees the ticket; one not in the list raises "No se encontró el elemento".
  void Remove(const TVenta* Venta);
  int IndexOf(const TVenta* Venta) const;
  TVenta* Items(int Index) const;
  int Count() const { return int(FItems.size()); }
  void Assign(const TVentasManager*) {}

  TVenta* CurrentVenta() const { return FCurrentVenta; }
  void SetCurrentVenta(TVenta* Value) { FCurrentVenta = Value; }

private:
  std::vector<std::unique_ptr<TVenta>> FItems;
  TVenta* FCurrentVenta = nullptr;
};

// --- Shared arithmetic of the line and ticket pricing -----------------------------------

// Rounding to halves of the currency unit: a fraction below .25 is dropped, .25 to below .75
// gives .50, .75 and above the next whole; a negative amount keeps its whole part.
// RedondeaTotal serves the ticket total, RedondeaImporte line amounts.
Currency RedondeaTotal(Currency Importe);
Currency RedondeaImporte(Currency Importe);

// Price × (1 + Porcentaje / 100) and Price × (1 − Porcentaje / 100), exact, then cut by Mode.
Currency AumentaPorcentaje(Currency Precio, Currency Porcentaje, money::RoundingMode Mode);
Currency QuitaPorcentaje(Currency Precio, Currency Porcentaje, money::RoundingMode Mode);

// The rounding mode the sales screen prices with on its thread: a figure of a stored sale
// computed again elsewhere (a query, a report) is cut the same way.
inline constexpr money::RoundingMode kRedondeoVentas = money::RoundingMode::Down;

// A line's net price (Precio less Descuento percent) and its amount (the net price times
// Cantidad), each cut to four decimals by Mode: the figures AplicaPrecio gives a line before
// any rounding to halves.
struct TNetoEImporte {
  Currency PrecioNeto, Importe;
};
TNetoEImporte NetoEImporte(Currency Precio, Currency Descuento, Currency Cantidad, money::RoundingMode Mode);

// The amount a line keeps: Importe, rounded to halves (RedondeaImporte) for a bulk line
// (Tipo 0) when bRedondeo ([Config] Redondeo); any other line's as it is.
Currency ImporteDeLinea(Currency Importe, int Tipo, bool bRedondeo);

// A sold line as ventasdet keeps it (precio with the card commission, descuento in percent),
// with its article's type.
struct TLineaGuardada {
  int Tipo = 3;
  Currency Cantidad, Precio, Descuento;
};
// Its amount as the sale priced, showed and charged it: the pricing step's net price and
// amount (NetoEImporte, cut as the sales screen cuts), then ImporteDeLinea.
Currency ImporteGuardado(const TLineaGuardada& Linea, bool bRedondeo);
// Whether a stored sale rounded its bulk lines to halves. The sale keeps what its lines came
// to (ventas.total − ventas.redondeo, SumaLineas) but not the setting it was priced with: the
// lines rounded that add up to it, where the lines as priced do not, tell it was on, and the
// other way round off. When both or neither give it (no bulk line, or roundings that cancel
// out), bRedondeoActual (the setting now) decides.
bool RedondeoGuardado(const std::vector<TLineaGuardada>& Lineas, Currency SumaLineas, bool bRedondeoActual);

// The one pricing step of a line, which every path that changes a line's price, discount,
// quantity or unit ends in: from its base (the tier price of a tier line, else
// PrecioOriginal) the card commission, the net price after the discount, the amount (bulk
// lines, Tipo 0, round it to halves when bRedondeo), then the price without taxes and the
// tax amounts of that net price (CalculaPrecioBase, CalculaImpuestos). No database; throws
// money::ECurrencyOverflow when an amount of the line would not fit.
void AplicaPrecio(TArticuloItem& Item, bool bRedondeo);

// A new base price for the line (a manual price, a price level, a unit, a chosen price):
// Precio, PrecioOriginal and, on a tier line, the tier price AplicaPrecio starts from. The
// caller prices the line afterwards.
void FijaPrecio(TArticuloItem& Item, Currency Precio);
// The base price AplicaPrecio starts from (the tier price on a tier line, else PrecioOriginal):
// the line's price without card commission, as FijaPrecio takes it.
Currency PrecioSinComision(const TArticuloItem& Item);

// The price without taxes and the tax amounts of the line's current net price: the end of
// AplicaPrecio, for a path that set the net price itself (a promotion).
void CalculaImpuestosLinea(TArticuloItem& Item);

// PrecioBase = PrecioNeto / (1 + sum of the line's tax rates / 100); every tax of the list
// counts, whatever its key.
void CalculaPrecioBase(TArticuloItem& Item);

// The line's IVA and IEPS fields become 0 and each tax of key "002" or "003" gets its amount
// PrecioBase × Cantidad × rate / 100; other keys keep theirs.
void CalculaImpuestos(TArticuloItem& Item);

// The figures the sales screen shows under its grid.
struct TTotalesVenta {
  Currency rSubtotal;   // sum of the prices without taxes
  Currency rIva;
  Currency rIeps;
  Currency rTotal;      // amount to pay: taxes are included in the prices
  Currency rRedondeo;   // what rounding the total added: the lines plus it give rTotal
  int CountArticulos = 0;
};

// The ticket totals from its lines as they stand (SubTotal), the total rounded to halves
// when bRedondeoTotal; a return's total then as TotalDevolucion gives it with the ticket's
// PorDevolver.
TTotalesVenta Totales(TVenta& Venta, bool bRedondeoTotal);

// What a return hands back, so that all the returns of a sale together give back exactly what
// was paid for it, never more: the return that takes back everything the customer still holds
// of the sale gives back all that is left of its total (Resto.Importe); any other its own total
// (Calculado: its lines' amounts, rounded as any ticket total), but no more than is left. A
// total of 0 or less (no quantity, or a negative one) and a sale not read stay Calculado.
Currency TotalDevolucion(const TVenta& Venta, const TPorDevolver& Resto, Currency Calculado);

// Whether the ticket can hold its lines with Nuevo, priced, in place of Reemplazado (added to
// them when Reemplazado is null): every line's price × quantity, every line's amount and
// every quantity, each summed whatever its sign (the first two plus the unit the total may be
// rounded by), fit in an amount.
// Discounts only take off and the taxes are parts of the amount, so every figure the ticket
// then computes, shows, stores and prints fits too. The check a command makes before it
// changes a line.
bool CabeEnTicket(const TVenta& Venta, const TArticuloItem* Reemplazado, const TArticuloItem& Nuevo);

} // namespace VentasTypes
