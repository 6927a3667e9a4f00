#include "catalogue/ArticuloBusqTypes.h"

namespace ArticuloBusqTypes {

namespace {
const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");
} // namespace

void TArticuloItem::Assign(const TArticuloItem& Source) {
  if (&Source == this) return;
  *this = Source;
}

void TArticuloItem::Assign(const TArticuloItem* Source) {
  if (Source) Assign(*Source);
}

TArticuloItem* TArticulosManager::Add() { return Add(std::make_unique<TArticuloItem>()); }

TArticuloItem* TArticulosManager::Add(std::unique_ptr<TArticuloItem> Item) {
  if (!Item) return nullptr;
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

void TArticulosManager::Assign(const TArticulosManager* Source) {
  if (!Source || Source == this) return;
  for (const auto& item : Source->FItems) Add()->Assign(*item);
}

void TArticulosManager::Clear() {
  FFocusedItem = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

void TArticulosManager::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EArticulosError(kIndiceIncorrecto);
  if (FFocusedItem == FItems[size_t(Index)].get()) FFocusedItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

int TArticulosManager::IndexOf(const TArticuloItem* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return int(i);
  return -1;
}

void TArticulosManager::Remove(const TArticuloItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) throw EArticulosError(kNoEncontrado);
  Delete(index);
}

TArticuloItem* TArticulosManager::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EArticulosError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

} // namespace ArticuloBusqTypes
