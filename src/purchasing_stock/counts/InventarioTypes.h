#pragma once
// The in-memory count: count headers (TInventarioItem, listed by TInventariosManager), count
// lines (TArticuloItem, owned by TArticulosManager) and the equivalence units of a line's
// article (TArticulosItemEq). Each line keeps its counted quantity in the unit it was counted
// in (ExistenciaReal) and in base units (ExistenciaRealBase); the lines of one article are
// gathered in a group (InventarioGroups) whose total is what the count writes into the stock.
//
// The lists follow the item-and-list pattern of the other models: a bad position raises
// "El Indice es incorrecto", an object not in the list "No se encontró el elemento".
//
// Namesake classes live in other units (ComprasTypes, VentasTypes); outside this one name
// them with the unit: InventarioTypes::TArticuloItem.
#include "platform/money/Currency.h"
#include "sales/motor/VentasTypes.h"

#include <QString>

#include <memory>
#include <vector>

namespace InventarioTypes {

using money::Currency;
using EListaError = VentasTypes::EListaError;

// --- Count headers ---------------------------------------------------------------------------

class TInventarioItem {
public:
  int Clave = 0;          // inventario.clave
  int CveAlmacen = 0;     // inventario.almacen; 0 when the header has none
  QString Fecha;          // "dd/mm/yyyy"
  bool Aplicado = false;  // inventario.aplicado is "S"
  QString NombreAlmacen;  // trimmed
  QString Descripcion;    // inventario.descrip, trimmed: the count's or the location's name
  int Orden = 0;          // position in the list
  void* Tag = nullptr;    // the list row that shows it (not owned)

  // Copies every field but Tag; a null Source copies nothing.
  void Assign(const TInventarioItem* Source);
};

class TInventariosManager {
public:
  TInventarioItem* Add();
  TInventarioItem* Add(std::unique_ptr<TInventarioItem> Item);
  // Appends a copy of each header of Source.
  void Assign(const TInventariosManager& Source);
  void Clear();
  void Delete(int Index);
  int IndexOf(const TInventarioItem* Item) const;
  // Frees the header and renumbers the others' Orden by position.
  void Remove(TInventarioItem* Item);
  TInventarioItem* Items(int Index) const;
  int Count() const { return int(FItems.size()); }
  // The header with that key, or null.
  TInventarioItem* Busca(int Clave) const;

  TInventarioItem* FocusedItem = nullptr;   // not owned

private:
  std::vector<std::unique_ptr<TInventarioItem>> FItems;
};

// --- Equivalence units of a counted article --------------------------------------------------

class TArticulosItemEq {
public:
  double CantidadEqui = 0;
  int Clave = 0;
  int UnidadEquiOld = 0;
  QString NombreUnidadEqui;   // trimmed
  QString NombreArticulo;
  QString Codigo;
  double Precio = 0;
  Currency CantidadBase;      // base units in one equivalence unit
  int UnidadEqui = 0;         // the equivalence unit's key
  QString CodigoEqui;
  QString NombreUnidadBase;
  int UnidadBase = 0;
};

// --- Count lines -----------------------------------------------------------------------------

// The platform's streaming value kinds; a line only carries one along.
enum TValueType { vaNull, vaInt, vaCurrency, vaString };

class TArticuloItem {
public:
  TArticuloItem();
  ~TArticuloItem();
  TArticuloItem(const TArticuloItem&) = delete;
  TArticuloItem& operator=(const TArticuloItem&) = delete;

  QString NombreUnidad;          // the unit the line is counted in
  int CveArticulo = 0;
  Currency Diferencia;           // ExistenciaRealBase - ExistenciaSysBase
  int CveUnidad = 0;             // the line's unit (base or equivalence unit)
  QString Codigo;                // the code shown
  TValueType ValueType = vaNull; // carried by Assign only
  Currency Precio;               // carried by Assign only
  Currency ExistenciaReal;       // counted, in the line's unit
  QString Articulo;              // desc_larga, trimmed
  int Orden = 0;                 // 0-based position in the line list
  int Tipo = 0;                  // article type; 0 bulk is weighed
  bool Changed = false;          // the quantity changed after the capture
  Currency ExistenciaSys;        // system stock in base units when captured or reopened
  int Stored = 0;                // 1 once written into the stock
  int Pass = 0;                  // the apply pass recorded (0 or 1)
  int Renglon = 0;               // the key of its InventarioBackup row (0: none known)
  Currency CantidadGuardada;     // the counted quantity its row held when this window last read or wrote it
  QString ExistenciaSysEqu;      // ExistenciaSys as a quantity text
  std::vector<std::unique_ptr<TArticulosItemEq>> ItemsEq;   // the article's equivalence units
  QString NombreUnidadBase;
  int CveUnidadBase = 0;
  Currency ExistenciaSysBase;    // what the group compares with
  Currency ExistenciaRealBase;   // factor of CveUnidad x ExistenciaReal
  QString ExistenciaRealEqu;     // ExistenciaRealBase as a quantity text
  void* Tag = nullptr;           // the grid row (not owned)

  // Tells lines apart for the grid while they live (never reused within a run).
  const quint64 Id;

  // Copies the keys, texts, quantities and flags (not the base and text fields, ItemsEq, Tag).
  void Assign(const TArticuloItem* Source);
  // Adds an equivalence unit (the line owns it).
  TArticulosItemEq* AgregaEquivalencia(int UnidadEqui, const QString& Nombre, Currency CantidadBase);
  // The texts and the difference after ExistenciaRealBase, ExistenciaSys or ItemsEq changed.
  void Recalcula();
};

enum TInvItemAttachMode { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };

class TArticulosManager {
public:
  TArticuloItem* Add();
  TArticuloItem* Add(std::unique_ptr<TArticuloItem> Item);
  void Assign(const TArticulosManager& Source);
  void Clear();
  void Delete(int Index);
  int IndexOf(const TArticuloItem* Item) const;
  // Places Item at Index (0..Count).
  void Insert(int Index, std::unique_ptr<TArticuloItem> Item);
  // A new empty line placed relative to Item (see TInvItemAttachMode); with amNoWhere the
  // caller owns it (release it from the returned pointer's owner: see Suelto).
  TArticuloItem* InsertItem(TArticuloItem* Item, TInvItemAttachMode Mode);
  // Frees the line and renumbers every remaining line's Orden by position.
  void Remove(TArticuloItem* Item);
  TArticuloItem* Items(int Index) const;
  int Count() const { return int(FItems.size()); }
  // Every line's Orden := its position.
  void Renumera();
  // The line InsertItem(amNoWhere) returned last, handed over to the caller.
  std::unique_ptr<TArticuloItem> Suelto();

  TArticuloItem* FocusedItem = nullptr;   // not owned

private:
  std::vector<std::unique_ptr<TArticuloItem>> FItems;
  std::unique_ptr<TArticuloItem> FSuelto;
};

// --- Quantity text ---------------------------------------------------------------------------

// Q in its shortest decimal form: 30, 1.25, -3.5.
QString NumeroCorto(Currency Q);
// Q (base units) broken down into the line's equivalence units in ItemsEq order: with a box of
// 12 pieces, 30 gives "2 CAJA 6 PIEZA (30)" and 5 gives "5 PIEZA". Units whose factor is below
// 1 take no part (their whole part would be 0).
QString TextoCantidad(Currency Q, const TArticuloItem& Linea);

} // namespace InventarioTypes
