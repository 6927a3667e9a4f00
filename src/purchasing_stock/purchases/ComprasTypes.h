#pragma once
// The purchases the purchase screen is capturing, in memory: the list of open purchases
// (TComprasManager, one per tab), one purchase with its header and lines (TCompra), the
// purchase line (TArticuloItem) and the totals record (TTotal). Besides the data, the unit
// holds the arithmetic of a purchase that needs no database and no screen: the line amount,
// margin and unit cost, the line's tax rates, the document totals and the half-unit rounding
// of the total the screen shows and the save stores.
//
// Money, quantities and percentages are Currency; every product or quotient is rounded to
// four decimals (half away from zero).
//
// A line's IVA and IEPS hold the RATES (percent) of its taxes with SAT key 002 and 003; the
// document's tax amounts come from the tax list of each line (SubTotal sets every tax's
// ImporteImpuesto from the line's net amount, IVA and IEPS add them up).
//
// Namesake classes live in other units; outside this one name them with the unit:
// ComprasTypes::TArticuloItem.
#include "catalogue/ImpuestosTypes.h"
#include "core/Conjunto.h"
#include "core/Renglon.h"
#include "core/users/Vigencia.h"
#include "platform/money/Currency.h"
#include "purchasing_stock/LineaCompra.h"
#include "sales/motor/VentasTypes.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace ComprasTypes {

using money::Currency;

// The list errors: "El Indice es incorrecto" (bad position), "No se encontró el elemento"
// (an object not in the list). The same class the ticket model raises.
using EListaError = VentasTypes::EListaError;
// The units a line can be bought in (name, unit key, article key as text); the ticket's class.
using VentasTypes::TEquivalencia;
using VentasTypes::TEquivalenciasManager;

// Status of a line.
enum TEstatusArticulo {
  teNormal,
  teDevolucion // returned to the supplier; its quantity is negative
};

// States of the purchase screen (its SystemStates).
enum TSystemComprasEstate {
  stNone,
  stLoadingComprasGuardadas,
  stSavingCompra,
  stFindingCode,
  stLoadingConfig,
  stReadyToCapture,
  stDeleteCompra,
  stShowingData
};

// A set of TSystemComprasEstate.
using TSystemComprasEstates = Documentos::TConjunto<TSystemComprasEstate>;

// Document types of a purchase, by name (the type box) and by letter (stored).
inline const QString kMercancia = QStringLiteral("MERCANCIA");
inline const QString kGasto = QStringLiteral("GASTO");
inline const QString kAjuste = QStringLiteral("AJUSTE");
// "A" AJUSTE, "G" GASTO, "M" MERCANCIA; any other text is given back unchanged (so a name
// stays a name).
QString NombreComprobante(const QString& Letra);

class TCompra;

// One purchase line.
class TArticuloItem : public Documentos::TRenglon {
public:
  // Every field 0, false or empty; empty unit and tax lists.
  TArticuloItem();
  ~TArticuloItem();

  TEstatusArticulo Estatus = teNormal;
  Currency CantidadEqui;           // base units in one purchase unit (1 for the article's own unit)
  QString NombreUnidad;            // purchase unit
  int Clave = 0;                   // articulos.clave
  bool ControlInventario = false;  // articulos.cantidad_cnt = "S"
  Currency Porcentaje;             // articulos.porcentaje_precio
  Currency IEPS;                   // rate (percent) of the line's taxes of SAT key 003
  QString PxP;                     // articulos.precio_x_porcentaje; "1": the price follows the cost
  Currency Costo;                  // cost of one purchase unit
  Currency IVA;                    // rate (percent) of the line's taxes of SAT key 002
  Currency Importe;                // Cantidad × Costo × (1 − Descuento / 100)
  int Unidad = 0;                  // purchase unit (unidades.clave)
  Currency Utilidad;               // (Precio − Costo) / Costo × 100; −1 when Costo is 0
  Currency Descuento;              // discount percent
  QString Codigo;
  QDateTime Fecha;                 // not set by the purchase screen
  Currency Precio;                 // selling price of the article in the purchase unit
  Currency CostoUnitario;          // Costo / CantidadEqui
  Currency IEPSTotal;              // IEPS / 100 × Costo × Cantidad
  bool DescuentoAutomatico = false;// not set by the purchase screen
  QString Articulo;                // articulos.desc_larga
  Currency CantidadToMod;          // quantity in the stored purchase the line was copied from
  bool IsEquivalencia = false;     // the purchase unit is an equivalence unit
  Currency UltimoCosto;            // base-unit cost known before this purchase
  Currency IVATotal;               // IVA / 100 × Costo × Cantidad
  int cveAlmacenToSave = 0;        // warehouse that receives the stock
  QString NombreUnidadBase;
  Currency CantidadEquiToMod;      // CantidadEqui of the copied stored line
  Currency Cantidad;               // in purchase units; negative for a returned line
  int Index = 0;                   // position in the purchase, from 0 (= ComprasBackupDet.orden)
  int Tipo = 0;                    // 0 bulk, 1 kit, 2 not stocked, 3 normal, 4 expense item
  QString NombreAlmacenToSave;
  int UnidadBase = 0;
  void* Tag = nullptr;             // the grid row that shows the line, not owned
  int ErrorCode = 0;               // 1: a transfer line's unit matched no unit of the article

  TEquivalenciasManager& EqManager() { return *FEqManager; }
  const TEquivalenciasManager& EqManager() const { return *FEqManager; }
  ImpuestosTypes::TImpuestosManager& ImpuestosManager() { return *FImpuestosManager; }
  const ImpuestosTypes::TImpuestosManager& ImpuestosManager() const { return *FImpuestosManager; }

private:
  std::unique_ptr<TEquivalenciasManager> FEqManager;
  std::unique_ptr<ImpuestosTypes::TImpuestosManager> FImpuestosManager;
};

// --- Line arithmetic (one formula each, for every path that changes a line) ---------------

// NetoLinea: purchasing_stock/LineaCompra.h.
Currency NetoRenglon(const TArticuloItem& Renglon);
// (Precio − Costo) / Costo × 100, or −1 when Costo is 0.
Currency UtilidadRenglon(const TArticuloItem& Renglon);
// After any change of quantity, cost, discount, unit, weight or status: CostoUnitario
// (Costo / CantidadEqui; Costo when CantidadEqui is 0), Importe (NetoRenglon), Utilidad,
// IVATotal and IEPSTotal (rate / 100 × Costo × Cantidad).
void RecalculaRenglon(TArticuloItem& Renglon);
// IVA := the sum of the rates of the line's taxes of SAT key "002", IEPS of "003" (keys
// compared without regard to case).
void CalculaImpuestos(TArticuloItem& Renglon);

// The totals record. SubTotal fills SubTotal and Total; Iva, Ieps and Count stay 0.
struct TTotal {
  Currency SubTotal;
  Currency Total;
  Currency Iva;
  Currency Ieps;
  int Count = 0;
};

// One open purchase; owns its lines.
class TCompra {
public:
  // No lines; TipoDocumento "M"; Fecha, FechaCaptura and Hora now.
  TCompra();
  ~TCompra();
  TCompra(const TCompra&) = delete;
  TCompra& operator=(const TCompra&) = delete;

  int Tag = 0;
  int CveProveedor = 0;            // proveedores.clave; 0: none chosen
  QDateTime Hora;                  // capture time of the stored purchase being modified
  QString TipoDocumento;           // "M" at creation; the tab's document type
  QString NombreProveedor;
  QDateTime Fecha;                 // document date
  QDateTime FechaCaptura;
  QString NombreDocumento;         // the supplier's document number; empty: none
  Currency Descuento;              // general discount percent, the default of new lines
  TArticuloItem* FocusedItem = nullptr; // a line of this purchase, or none (not owned)
  bool IsIvaChecked = false;
  int TicketNumber = 0;            // tab caption "Compra - " + (TicketNumber + 1)
  int Ticket = 0;                  // key of the purchase's rows in ComprasBackupDet
  bool Loaded = false;             // the lines were read from ComprasBackupDet
  bool IsModify = false;           // replaces the stored purchase Clave
  int Clave = 0;                   // compras.clave; 0 for a new purchase
  // The leaves the header dialog was given, confirmed again by the save: A03 to open the stored
  // purchase for modification (while IsModify), A04 for a document date moved from today.
  std::optional<Autoriza::TAutorizacion> AutorizacionModifica;
  std::optional<Autoriza::TAutorizacion> AutorizacionFecha;

  int Count() const { return int(FItems.size()); }
  const std::vector<std::unique_ptr<TArticuloItem>>& List() const { return FItems; }

  // Creates a line, appends it and returns it; the caller sets its Index.
  TArticuloItem* Add();
  // Appends an existing line; the purchase owns it from now on.
  TArticuloItem* Add(std::unique_ptr<TArticuloItem> Item);
  // Takes the line at Index out of the list and hands it back; a bad index raises
  // "El Indice es incorrecto". Forgets it as FocusedItem.
  std::unique_ptr<TArticuloItem> Delete(int Index);
  // Takes the line out and renumbers the lines after it (ReBuildIndex); a line not in the
  // purchase raises "No se encontró el elemento". The caller frees it (drops the pointer).
  std::unique_ptr<TArticuloItem> Remove(const TArticuloItem* Item);
  // Index := list position for every line from aIndex on; nothing past the last line.
  void ReBuildIndex(int aIndex);
  // The line at Index; a bad index raises "El Indice es incorrecto".
  TArticuloItem* GetItem(int Index) const;
  // The list position, or −1.
  int IndexOf(const TArticuloItem* Item) const;
  // Frees every line, last first, and forgets FocusedItem.
  void Clear();
  // Clear, then Clave 0, Descuento 0, CveProveedor 0, TipoDocumento "M", no supplier name,
  // no document, no FocusedItem, no leaves. Dates, Ticket, TicketNumber, IsModify and Loaded
  // stay.
  void Initialize();
  // Copies nothing: a purchase is never duplicated.
  void Assign(const TCompra*) {}

  // Sum of the lines' net amounts (NetoRenglon); also sets every line tax's ImporteImpuesto
  // := net × rate / 100. Total = SubTotal; Iva, Ieps, Count 0.
  TTotal SubTotal();
  // Sum of the ImporteImpuesto of the lines' taxes of SAT key "002" ("003"), as the last
  // SubTotal left them: evaluate SubTotal first.
  Currency IVA() const;
  Currency IEPS() const;

private:
  std::vector<std::unique_ptr<TArticuloItem>> FItems;
};

// The open purchases of the screen; owns them.
class TComprasManager {
public:
  TComprasManager() = default;
  ~TComprasManager() { Clear(); }
  TComprasManager(const TComprasManager&) = delete;
  TComprasManager& operator=(const TComprasManager&) = delete;

  // Creates a purchase, appends it and returns it.
  TCompra* Add();
  // Appends an existing purchase; the list owns it from now on.
  TCompra* Add(std::unique_ptr<TCompra> Compra);
  // Frees the purchase at Index; a bad index raises "El Indice es incorrecto".
  void Delete(int Index);
  // Frees the purchase; one not in the list raises "No se encontró el elemento".
  void Remove(const TCompra* Compra);
  // Frees every purchase, last first.
  void Clear();
  void Assign(const TComprasManager*) {}
  int IndexOf(const TCompra* Compra) const;
  // A bad index raises "El Indice es incorrecto".
  TCompra* Items(int Index) const;
  int Count() const { return int(FItems.size()); }
  const std::vector<std::unique_ptr<TCompra>>& List() const { return FItems; }

  // The purchase of the active tab (cleared when it is freed here).
  TCompra* CurrentCompra() const { return FCurrentCompra; }
  void SetCurrentCompra(TCompra* Value) { FCurrentCompra = Value; }
  // The stored open purchases have been reopened.
  bool Loaded = false;

private:
  std::vector<std::unique_ptr<TCompra>> FItems;
  TCompra* FCurrentCompra = nullptr;
};

// --- Document totals (the screen's CalculaTotales) ----------------------------------------

// What the purchase screen shows and the save stores: SubTotal (net of line discounts), the
// line discounts that SubTotal has taken off the lines at cost (Descuento: the sum of each
// line's DescuentoLinea), the IVA and IEPS amounts from the tax lists, and Total = SubTotal +
// Iva + Ieps rounded to the nearest half unit (below .25 down, .25 to below .75 to .50, from
// .75 up; a negative total loses its fraction).
struct TTotalesCompra {
  Currency SubTotal;
  Currency Descuento;
  Currency Iva;
  Currency Ieps;
  Currency Total;
};
TTotalesCompra CalculaTotales(TCompra& Compra);
// The purchase's amounts stay within what the program holds (Currency, NUMERIC(18,4)) with
// Renglon in it, as a new line or as the changed version of one of its lines: every line
// amount, tax and the sums of CalculaTotales. False when one of them would overflow; nothing
// is changed either way.
bool TotalesCaben(const TCompra& Compra, const TArticuloItem& Renglon);
// The one check of every line that enters a purchase or changes in it (typed, copied from a
// stored purchase, read from a transfer file, edited): RecalculaRenglon, then TotalesCaben.
// False when the line's own amounts or the purchase's with it would overflow; the line's
// values are then the caller's to restore or drop.
bool RecalculaSiCabe(const TCompra& Compra, TArticuloItem& Renglon);

// The article counters under the grid: a bulk line (type 0) counts 1, a normal line (type 3)
// its quantity (absolute value for a returned line), other types nothing; normal-status and
// returned lines apart, each rounded to a whole number.
struct TCuentaArticulos {
  int Compra = 0;
  int Devueltos = 0;
};
TCuentaArticulos CuentaArticulos(const TCompra& Compra);

// The key choice of a new purchase tab over the open purchases. ObtieneTicket: the first of
// Guardados (the stored tickets of this register and user, ascending) that no open purchase
// has as Ticket; else the greatest open Ticket + 1; else 0. SiguienteNumeroCompra: the
// greatest open TicketNumber + 1, or 0.
int ObtieneTicket(const QList<int>& Guardados, const TComprasManager& Manager);
int SiguienteNumeroCompra(const TComprasManager& Manager);

} // namespace ComprasTypes
