#pragma once
// The lines of one article in the open count, gathered: the group's total in base units
// (CantidadTotal) is what the count writes into the stock, and its difference against the
// system stock (Diferencia) is what every line of the article shows. The system stock is the
// first line's: later lines never change it, and when the first line is taken out the line
// that is first then gives it, as the count's stored rows give it when the count is opened
// again.
#include "platform/money/Currency.h"
#include "purchasing_stock/counts/InventarioTypes.h"

#include <memory>
#include <vector>

namespace InventarioGroups {

using money::Currency;
using InventarioTypes::TArticuloItem;

class TGroup {
public:
  TGroup() = default;
  ~TGroup() = default;

  // The first line sets the system stock, the article and its base unit.
  void Add(TArticuloItem* Item);
  // Takes a line out without freeing it ("El Indice es incorrecto").
  void Delete(int Index);
  // Takes the line out and invalidates ("No se encontró el elemento").
  void Remove(TArticuloItem* Item);
  void Clear();
  // Copies the key, difference, flags and base unit and shares Source's lines.
  void Assign(const TGroup& Source);
  TArticuloItem* GetLast() const { return FItems.empty() ? nullptr : FItems.back(); }
  int Count() const { return int(FItems.size()); }
  TArticuloItem* Items(int Index) const;
  int IndexOf(const TArticuloItem* Item) const;
  // A line's quantity changed: the totals are computed again when next read.
  void Invalidate() { Calculated = false; }

  Currency CantidadTotal();
  Currency Diferencia();
  void SetDiferencia(Currency Value) { FDiferencia = Value; }
  Currency CantidadTotalSys() const;
  int CveUnidad() const { return FCveUnidad; }

  int Clave = 0;
  bool Stored = false;
  bool IsSpecial = false;

protected:
  bool Calculated = false;
  bool CalculatedDif = false;

private:
  void Calcula();
  std::vector<TArticuloItem*> FItems;   // owned by the line list
  Currency FCantidadTotal;
  Currency FDiferencia;
  Currency FCantidadTotalSys;
  int FCveUnidad = 0;
};

class TGroupsManager {
public:
  TGroup* Add();
  TGroup* Add(std::unique_ptr<TGroup> Group);
  // Appends a copy of each group of Source.
  void Assign(const TGroupsManager& Source);
  void Clear();
  void Delete(int Index);
  int IndexOf(const TGroup* Group) const;
  void Remove(TGroup* Group);
  TGroup* Items(int Index) const;
  int Count() const { return int(FItems.size()); }
  // The first group of the article, or null.
  TGroup* FindGroup(int Clave) const;

  TGroup* CurrentGroup = nullptr;   // not used by counts

private:
  std::vector<std::unique_ptr<TGroup>> FItems;
};

} // namespace InventarioGroups
