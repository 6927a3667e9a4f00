/*
 * Keeps units in the order added and scans them from the front, so the earliest duplicate wins a
 * lookup. Pointers handed out survive growth of the vector but not Clear.
 */
#include "catalogue/lists/EquivalenciasTypes.h"

namespace EquivalenciasTypes {

TEquivalencia* TEquivalenciasManager::Add() { return Add(std::make_unique<TEquivalencia>()); }

TEquivalencia* TEquivalenciasManager::Add(std::unique_ptr<TEquivalencia> Equivalencia) {
  if (!Equivalencia) return nullptr;
  FItems.push_back(std::move(Equivalencia));
  return FItems.back().get();
}

void TEquivalenciasManager::Clear() {
  while (!FItems.empty()) {
    // The focus is borrowed from the list, so it is nulled before its item is freed.
    if (FFocusedEq == FItems.back().get()) FFocusedEq = nullptr;
    FItems.pop_back();
  }
}

TEquivalencia* TEquivalenciasManager::FindEqFromUnit(int Unidad) const {
  for (const auto& item : FItems)
    if (item->Unidad() == Unidad) return item.get();
  return nullptr;
}

TEquivalencia* TEquivalenciasManager::FindEqFromName(const QString& Nombre) const {
  for (const auto& item : FItems)
    if (item->Nombre() == Nombre) return item.get();
  return nullptr;
}

} // namespace EquivalenciasTypes
