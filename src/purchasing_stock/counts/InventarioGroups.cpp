/*
 * Gathers count lines by article and compares their summed real stock with the system stock. A
 * group borrows its lines by pointer, while the manager owns its groups and frees them on removal.
 * Changing a group's lines only marks its totals stale, and the next read of total or difference
 * sums them again. Indexes out of range and removals of absent elements throw EListaError.
 */
#include "purchasing_stock/counts/InventarioGroups.h"

#include <algorithm>

namespace InventarioGroups {

namespace {
const QString kIndiceIncorrecto = QStringLiteral("El Indice es incorrecto");
const QString kNoEncontrado = QStringLiteral("No se encontró el elemento");
} // namespace

void TGroup::Add(TArticuloItem* Item)
{
  // Must run before the push, while the list can still be empty. A group emptied and refilled
  // takes its key, unit and system stock from the new first line.
  if (FItems.empty()) {
    FCantidadTotalSys = Item->ExistenciaSysBase;
    Clave = Item->CveArticulo;
    FCveUnidad = Item->CveUnidadBase;
  }
  FItems.push_back(Item);
  Calculated = false;
}

void TGroup::Delete(int Index)
{
  if (Index < 0 || Index >= Count())
    throw InventarioTypes::EListaError(kIndiceIncorrecto);
  // Keeps the leaving line's system stock, which CantidadTotalSys returns if no line is left. Must
  // precede the erase, after which front() is another line or none.
  if (Index == 0)
    FCantidadTotalSys = FItems.front()->ExistenciaSysBase;
  FItems.erase(FItems.begin() + Index);
  Calculated = false;
}

int TGroup::IndexOf(const TArticuloItem* Item) const
{
  // Compares addresses, so two lines of the same article stay distinct.
  const auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TArticuloItem* TGroup::Items(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw InventarioTypes::EListaError(kIndiceIncorrecto);
  return FItems[size_t(Index)];
}

void TGroup::Remove(TArticuloItem* Item)
{
  const int i = IndexOf(Item);
  if (i < 0)
    throw InventarioTypes::EListaError(kNoEncontrado);
  Delete(i);
  Invalidate();
}

void TGroup::Clear()
{
  if (!FItems.empty())
    FCantidadTotalSys = FItems.front()->ExistenciaSysBase;
  FItems.clear();
  Calculated = false;
}

void TGroup::Assign(const TGroup& Source)
{
  Clave = Source.Clave;
  FDiferencia = Source.FDiferencia;
  Stored = Source.Stored;
  FCveUnidad = Source.FCveUnidad;
  IsSpecial = Source.IsSpecial;
  for (TArticuloItem* l : Source.FItems)
    FItems.push_back(l);
  Calculated = false;
}

void TGroup::Calcula()
{
  if (Calculated)
    return;
  Currency total;
  for (const TArticuloItem* l : FItems)
    total += l->ExistenciaRealBase;
  FCantidadTotal = total;
  // With real stock 4 and 5 and a first line whose system stock is 10, the total is 9 and the
  // difference -1. Both stay cached until Calculated is cleared.
  FDiferencia = total - CantidadTotalSys();
  Calculated = true;
}

// The first line's, as it stands now; with no line left, that of the last line that was first.
Currency TGroup::CantidadTotalSys() const
{
  return FItems.empty() ? FCantidadTotalSys : FItems.front()->ExistenciaSysBase;
}

Currency TGroup::CantidadTotal()
{
  Calcula();
  return FCantidadTotal;
}

Currency TGroup::Diferencia()
{
  Calcula();
  return FDiferencia;
}

TGroup* TGroupsManager::Add() { return Add(std::make_unique<TGroup>()); }

TGroup* TGroupsManager::Add(std::unique_ptr<TGroup> Group)
{
  FItems.push_back(std::move(Group));
  // The pointer survives growth of the vector, since only the unique_ptr moves, and is valid until
  // the group is deleted.
  return FItems.back().get();
}

void TGroupsManager::Assign(const TGroupsManager& Source)
{
  for (const auto& g : Source.FItems)
    Add()->Assign(*g);
}

void TGroupsManager::Clear()
{
  CurrentGroup = nullptr;
  FItems.clear();
}

void TGroupsManager::Delete(int Index)
{
  if (Index < 0 || Index >= Count())
    throw InventarioTypes::EListaError(kIndiceIncorrecto);
  // The erase frees the group, so CurrentGroup would dangle.
  if (CurrentGroup == FItems[size_t(Index)].get())
    CurrentGroup = nullptr;
  FItems.erase(FItems.begin() + Index);
}

int TGroupsManager::IndexOf(const TGroup* Group) const
{
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Group)
      return int(i);
  return -1;
}

void TGroupsManager::Remove(TGroup* Group)
{
  const int i = IndexOf(Group);
  if (i < 0)
    throw InventarioTypes::EListaError(kNoEncontrado);
  Delete(i);
}

TGroup* TGroupsManager::Items(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw InventarioTypes::EListaError(kIndiceIncorrecto);
  return FItems[size_t(Index)].get();
}

TGroup* TGroupsManager::FindGroup(int Clave) const
{
  // A new group has Clave 0 until its first line arrives or Assign copies a key.
  for (const auto& g : FItems)
    if (g->Clave == Clave)
      return g.get();
  return nullptr;
}

} // namespace InventarioGroups
