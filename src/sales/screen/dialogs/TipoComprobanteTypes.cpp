/*
 * Keeps an owning list of chooser entries beside a raw pointer to the focused one. Whatever
 * removes an entry also resets that pointer when it refers to the entry, so it never outlives what
 * it points to.
 */
#include "sales/screen/dialogs/TipoComprobanteTypes.h"

#include <stdexcept>

namespace TipoComprobanteTypes {

void TTipoComprobanteManager::Add(std::unique_ptr<TTipoComprobante> Item) { FItems.push_back(std::move(Item)); }

TTipoComprobante* TTipoComprobanteManager::Add()
{
  FItems.push_back(std::make_unique<TTipoComprobante>());
  return FItems.back().get();
}

void TTipoComprobanteManager::Clear()
{
  FocusedItem = nullptr;
  while (!FItems.empty())
    FItems.pop_back();
}

void TTipoComprobanteManager::Delete(int Index)
{
  if (Index < 0 || Index >= Count())
    throw std::runtime_error("El Indice es incorrecto");
  if (FocusedItem == FItems[static_cast<size_t>(Index)].get())
    FocusedItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

void TTipoComprobanteManager::Remove(const TTipoComprobante* Item)
{
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].get() == Item) {
      // Goes through Delete for its focus check, and returns at once because the erase has shifted
      // the later indexes.
      Delete(i);
      return;
    }
  throw std::runtime_error("No se encontró el elemento");
}

TTipoComprobante* TTipoComprobanteManager::FindItem(const QString& Nombre) const
{
  for (const auto& i : FItems)
    if (i->Nombre() == Nombre)
      return i.get();
  return nullptr;
}

} // namespace TipoComprobanteTypes
