#pragma once
// The sets that the promotion pass of the sales screen forms from the lines of a ticket.
// A promotion gives a discount to lines that together make a complete set: N units for the
// price of M (kind 0) or N units for a fixed amount M (other kinds), on one article and unit
// (grouping 0), on the articles of a category (1) or of a department (2).
//
// TPromotionItem is one set being formed (it points at ticket lines, never owns them);
// TPromotionGroup holds the sets of one promotion; TPromotionContainer holds the groups of one
// pass and is emptied at the start of the next. The pass itself, which reads the promotion
// tables, is TMotorPrecios::AplicaPromociones; the arithmetic on the sets is here.
#include "platform/money/Currency.h"
#include "sales/motor/VentasTypes.h"

#include <memory>
#include <vector>

namespace PromotionGroups {

using money::Currency;
using VentasTypes::EListaError;
using VentasTypes::TArticuloItem;

// promociones.agrupacion
enum TAgrupacion : unsigned char { taArticulo = 0, taCategoria = 1, taDepartamento = 2 };

class TPromotionItem {
public:
  TPromotionItem() = default;
  // Empties the list; the lines belong to the ticket.
  ~TPromotionItem() { Clear(); }
  TPromotionItem(const TPromotionItem&) = delete;
  TPromotionItem& operator=(const TPromotionItem&) = delete;

  unsigned char Agrupacion = taArticulo;
  int Unidad = 0;          // promocionesdet.unidad
  int Promocion = 0;       // grouping 0: the promotion key; 1 and 2: the category or department
  int Clave = 0;           // promociones.clave
  int Tipo = 0;            // 0 units, other: amount
  Currency CantidadVendida;   // M
  Currency CantidadPromocion; // N
  Currency Precio;         // price basis while the set is incomplete
  int UnidadArticulo = 0;  // unit of the first line
  int ClaveArticulo = 0;   // article of the first line
  Currency Descuento;      // percent
  bool IsActive = false;
  Currency DescuentoEfectivo;
  bool IsAvailable = true; // incomplete: takes further lines
  Currency PrecioPromocion;

  void AddItem(TArticuloItem* Line) { FItems.push_back(Line); }
  bool ItemExists(const TArticuloItem* Line) const;
  int Count() const { return int(FItems.size()); }
  // A bad index raises "El Indice es incorrecto".
  TArticuloItem* GetItem(int Index) const;
  // A line not in the set raises "El Indice es incorrecto".
  void RemoveNode(const TArticuloItem* Line);
  void Clear() { FItems.clear(); }
  const std::vector<TArticuloItem*>& Items() const { return FItems; }

private:
  std::vector<TArticuloItem*> FItems;
};

// Whether an item of a category or department group may take a line, by the row's
// restriccion and unit (PromocionUnidad −1 means any unit).
bool CoincideRestriccion(const TPromotionItem& Item, int Articulo, Currency Precio, int Restriccion,
                         int UnidadLinea, int PromocionUnidad, int Clave);

class TPromotionGroup {
public:
  TPromotionGroup() = default;
  TPromotionGroup(const TPromotionGroup&) = delete;
  TPromotionGroup& operator=(const TPromotionGroup&) = delete;

  int ID = 0; // the promotion key

  TPromotionItem* AddPromotionItem();
  // Appends; returns its index.
  int AddGroup(std::unique_ptr<TPromotionItem> Item);
  void InsertGroup(int Index, std::unique_ptr<TPromotionItem> Item);
  void Assign(const TPromotionGroup*) {}
  // Index of the first item whose Promocion is Key, else −1.
  int BuscarPromocion(int Key) const;
  // Index of the first item matching by the restriction rule, else −1.
  int BuscarPromocion(unsigned char Agrupacion, int Articulo, Currency Precio, int Restriccion, int UnidadLinea,
                      int PromocionUnidad, int Clave) const;
  // Appends every item holding the line.
  void GetGroupsFromNode(const TArticuloItem* Line, std::vector<TPromotionItem*>& Lista) const;
  int BuscarItem(const TArticuloItem* Line) const;
  void Clear() { FGroups.clear(); }
  // A bad index raises "El Indice es incorrecto".
  void DeleteGroup(int Index);
  // An item not here raises "No se encontró el elemento".
  void RemoveGroup(const TPromotionItem* Item);
  // The first incomplete item, or null.
  TPromotionItem* GetAvailable() const;
  TPromotionItem* GetItem(int Index) const;
  int IndexOf(const TPromotionItem* Item) const;
  int Count() const { return int(FGroups.size()); }

private:
  std::vector<std::unique_ptr<TPromotionItem>> FGroups;
};

// A promotion row kept between passes. The sales screen never fills the cache; the container
// empties it with its groups.
class TItemCache {
public:
  int Clave = 0;
  Currency CantPromocion;
  Currency CantVendida;
  int Count = 0;
  Currency Precio;
  int Restriccion = 0;
  int Articulo = 0;
  int CveUnidad = 0;
  int Tipo = 0;
  int Agrupacion = 0;
};

class TPromotionCache {
public:
  TPromotionCache() = default;
  TPromotionCache(const TPromotionCache&) = delete;
  TPromotionCache& operator=(const TPromotionCache&) = delete;

  TItemCache* Add();
  void Assign(const TPromotionCache*) {}
  void Clear() { FItems.clear(); }
  void DeleteItem(int Index);
  TItemCache* FindItem(int Clave) const;
  TItemCache* GetItem(int Index) const;
  int IndexOf(const TItemCache* Item) const;
  void InsertItem(int Index, std::unique_ptr<TItemCache> Item);
  void RemoveItem(const TItemCache* Item);
  int Count() const { return int(FItems.size()); }

private:
  std::vector<std::unique_ptr<TItemCache>> FItems;
};

class TPromotionContainer {
public:
  TPromotionContainer() = default;
  TPromotionContainer(const TPromotionContainer&) = delete;
  TPromotionContainer& operator=(const TPromotionContainer&) = delete;

  TPromotionGroup* AddGroup();
  int AddGroup(std::unique_ptr<TPromotionGroup> Group);
  void InsertGroup(int Index, std::unique_ptr<TPromotionGroup> Group);
  void Assign(const TPromotionContainer*) {}
  // The first group of that promotion key, or null.
  TPromotionGroup* FindGroup(int Key) const;
  // The last group of the promotion key Clave holding an item that matches by the
  // restriction rule, or null.
  TPromotionGroup* FindGroup(unsigned char Agrupacion, int Articulo, Currency Precio, int Restriccion,
                             int UnidadLinea, int PromocionUnidad, int Clave) const;
  // Frees every group with its items and empties the cache.
  void Clear();
  // Every item of every group holding the line, in container order.
  void GetGroupsFromNode(const TArticuloItem* Line, std::vector<TPromotionItem*>& Lista) const;
  TPromotionGroup* GetItem(int Index) const;
  int IndexOf(const TPromotionGroup* Group) const;
  void DeleteGroup(int Index);
  void RemoveGroup(const TPromotionGroup* Group);
  int Count() const { return int(FGroups.size()); }
  TPromotionCache& Cache() { return FCache; }

private:
  std::vector<std::unique_ptr<TPromotionGroup>> FGroups;
  TPromotionCache FCache;
};

// --- The arithmetic of the sets ---------------------------------------------------------------

// Discount of the set from its lines' quantities and prices; a complete set gives its lines
// the lowest price among them. Products are cut by the thread's rounding mode.
void CalculaPromocion(TPromotionItem& Item);
// The amount the set's lines would have under it, lines untouched.
Currency SimulaPromocion(const TPromotionItem& Item, bool bRedondeo);
// Chooses the one active set among those holding the line.
void SeleccionaPromocion(const TPromotionContainer& Container, const TArticuloItem* Line, bool bRedondeo);
// The first set holding the line that is active, or null.
TPromotionItem* PromocionActiva(const TPromotionContainer& Container, const TArticuloItem* Line);
// Gives every line of the set the set's price and discount and prices it.
void AplicaPromocionActiva(TPromotionItem* Item, bool bRedondeo);

} // namespace PromotionGroups
