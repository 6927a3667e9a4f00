/*
 * Owns the shrinkage lines through unique_ptr, so a line's address stays valid while others come
 * and go; FocusedItem only borrows one and is reset when its line is freed.
 */
#include "purchasing_stock/shrinkage/MermasTypes.h"

#include <stdexcept>

namespace MermasTypes {

TArticuloItem* TArticulosManager::Add() { return Add(std::make_unique<TArticuloItem>()); }

TArticuloItem* TArticulosManager::Add(std::unique_ptr<TArticuloItem> Item)
{
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

void TArticulosManager::Assign(const TArticulosManager& Source)
{
  for (const auto& l : Source.FItems) {
    auto copia = std::make_unique<TArticuloItem>();
    copia->Assign(*l);
    Add(std::move(copia));
  }
}

void TArticulosManager::Clear()
{
  while (!FItems.empty())
    FItems.pop_back();
  FocusedItem = nullptr;
}

void TArticulosManager::Delete(int Index)
{
  if (Index < 0 || Index >= Count())
    throw std::out_of_range("El Indice es incorrecto");
  // Compared before the erase frees the line; afterwards FocusedItem would point at freed memory.
  if (FocusedItem == FItems[size_t(Index)].get())
    FocusedItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

int TArticulosManager::IndexOf(const TArticuloItem* Item) const
{
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].get() == Item)
      return i;
  return -1;
}

void TArticulosManager::Remove(TArticuloItem* Item)
{
  const int i = IndexOf(Item);
  if (i < 0)
    throw std::invalid_argument("No se encontró el elemento");
  Delete(i);
  // Orden follows the position: removing the middle of 0, 1, 2 turns the last line's 2 into 1.
  // Delete alone does not renumber.
  for (int j = 0; j < Count(); ++j)
    FItems[size_t(j)]->Orden = j;
}

} // namespace MermasTypes
