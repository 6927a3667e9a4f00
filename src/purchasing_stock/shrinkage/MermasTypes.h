#pragma once
// The lines of the shrinkage window: one article taken out of stock without a sale, in the
// article's base unit, with its unit cost when the line was made.
#include "platform/money/Currency.h"

#include <QString>

#include <memory>
#include <vector>

namespace MermasTypes {

using money::Currency;

class TArticuloItem {
public:
  // Copies every field of Source.
  void Assign(const TArticuloItem& Source) { *this = Source; }
  // Cantidad x Costo, to four decimals.
  void Recalcula() { CostoTotal = Cantidad * Costo; }

  QString NombreUnidad;
  int Clave = 0;
  bool ControlInventario = false;   // its stock row in the warehouse is stock-controlled
  Currency Costo;
  int ClaveUnidad = 0;
  QString Articulo;
  Currency CostoTotal;
  Currency Cantidad = Currency(1);
  int Tipo = 0;                      // 0 bulk (sold by weight)
  int Orden = 0;                     // its position in the list
  int Renglon = 0;                   // its pending row's own key (MermasBackup.Renglon)
};

class TArticulosManager {
public:
  TArticuloItem* Add();
  TArticuloItem* Add(std::unique_ptr<TArticuloItem> Item);
  // Appends a copy of every line of Source (the list is not emptied first).
  void Assign(const TArticulosManager& Source);
  void Clear();
  // Frees one line ("El Indice es incorrecto").
  void Delete(int Index);
  int IndexOf(const TArticuloItem* Item) const;
  // Frees the line and renumbers the rest ("No se encontró el elemento").
  void Remove(TArticuloItem* Item);
  TArticuloItem* Items(int Index) const { return FItems.at(size_t(Index)).get(); }
  int Count() const { return int(FItems.size()); }

  TArticuloItem* FocusedItem = nullptr;

private:
  std::vector<std::unique_ptr<TArticuloItem>> FItems;
};

} // namespace MermasTypes
