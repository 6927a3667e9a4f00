/*
 * Implements the tax record and the list that owns its records. Items live behind unique pointers,
 * so their addresses stay valid while the list grows, until they are deleted or the list is
 * cleared. The focused item is only a pointer into the list, so removals reset it before it can
 * dangle.
 */
#include "catalogue/ImpuestosTypes.h"

#include <algorithm>

namespace ImpuestosTypes {

namespace {
const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");
} // namespace

QString NombreTipoImpuesto(const QString& claveSat)
{
  if (claveSat == kClaveSatIva) return QStringLiteral("IVA");
  if (claveSat == kClaveSatIeps) return QStringLiteral("IEPS");
  return QStringLiteral("INDEFINIDO");
}

void TImpuesto::Assign(const TImpuesto& Source)
{
  if (&Source == this) return;
  FClave = Source.FClave;
  FNombre = Source.FNombre;
  // The row number is copied too, and holds the source's row until the copy's own grid renumbers
  // it.
  Tag = Source.Tag;
  FClaveSat = Source.FClaveSat;
  FImpuesto = Source.FImpuesto;
  FTipoFactor = Source.FTipoFactor;
  FImporteImpuesto = Source.FImporteImpuesto;
}

void TImpuesto::Assign(const TImpuesto* Source)
{
  if (Source) Assign(*Source);
}

TImpuesto* TImpuestosManager::Add()
{
  return Add(std::make_unique<TImpuesto>());
}

TImpuesto* TImpuestosManager::Add(std::unique_ptr<TImpuesto> Item)
{
  if (!Item) return nullptr;
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

void TImpuestosManager::Assign(const TImpuestosManager* Source)
{
  // Appending a list to itself would grow the vector while the loop walks it.
  if (!Source || Source == this) return;
  FItems.reserve(FItems.size() + Source->FItems.size());
  for (const auto& item : Source->FItems)
    Add()->Assign(*item);
}

void TImpuestosManager::Clear()
{
  FFocusedItem = nullptr;
  while (!FItems.empty())
    FItems.pop_back();
}

void TImpuestosManager::Delete(int Index)
{
  if (Index < 0 || Index >= Count()) throw EImpuestosError(kIndiceIncorrecto);
  // Compared before the erase, which frees the item.
  if (FItems[size_t(Index)].get() == FFocusedItem) FFocusedItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

int TImpuestosManager::IndexOf(const TImpuesto* Item) const
{
  // Matches by address, so a copy with the same key is not found.
  const auto it = std::find_if(FItems.begin(), FItems.end(), [Item](const auto& p) { return p.get() == Item; });
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TImpuestosManager::Remove(const TImpuesto* Item)
{
  const int index = Item ? IndexOf(Item) : -1;
  // A null item raises the same error as one from another list.
  if (index < 0) throw EImpuestosError(kNoEncontrado);
  Delete(index);
}

TImpuesto* TImpuestosManager::FindByClave(int Clave) const
{
  for (const auto& item : FItems)
    if (item->Clave() == Clave) return item.get();
  return nullptr;
}

TImpuesto* TImpuestosManager::Items(int Index) const
{
  if (Index < 0 || Index >= Count()) throw EImpuestosError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

} // namespace ImpuestosTypes
