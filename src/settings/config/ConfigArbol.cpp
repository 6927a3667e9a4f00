/*
 * Builds and edits a tree in which each item owns its children through unique_ptr and points back
 * to its holder through Parent. Both Add forms go through Insert, and Remove goes through Delete,
 * so those two keep the list and Parent in step. An item that already hangs somewhere must be
 * detached with Delete before it is inserted again.
 */
#include "settings/config/ConfigArbol.h"

#include <algorithm>

namespace TreeOptionItem {

TOptionItem::TOptionItem() = default;
TOptionItem::~TOptionItem() = default;

TOptionItem* TOptionItem::GetItem(int Index) const
{
  if (!FItems || Index < 0 || Index >= int(FItems->size()))
    throw EOptionItem(QStringLiteral("El Indice es incorrecto"));
  return (*FItems)[size_t(Index)].get();
}

TOptionItem* TOptionItem::Add()
{
  return Add(new TOptionItem);
}

TOptionItem* TOptionItem::Add(TOptionItem* Item)
{
  Insert(Count(), Item);
  return Item;
}

void TOptionItem::Insert(int Index, TOptionItem* Item)
{
  if (Item->Parent)
    throw EOptionItem(QStringLiteral("No se Puede agregar el Elemento"));
  if (!FItems)
    FItems = std::make_unique<std::vector<std::unique_ptr<TOptionItem>>>();
  // An index out of range is moved to the nearest end, not refused: with 3 children, 9 inserts at
  // 3 and -1 at 0.
  Index = std::clamp(Index, 0, int(FItems->size()));
  FItems->insert(FItems->begin() + Index, std::unique_ptr<TOptionItem>(Item));
  Item->Parent = this;
}

TOptionItem* TOptionItem::Delete(int Index)
{
  if (!FItems || Index < 0 || Index >= int(FItems->size()))
    throw EOptionItem(QStringLiteral("El Indice es incorrecto"));
  // Released before the erase, which would otherwise destroy the item the caller is to receive.
  TOptionItem* item = (*FItems)[size_t(Index)].release();
  FItems->erase(FItems->begin() + Index);
  item->Parent = nullptr;
  return item;
}

void TOptionItem::Remove(TOptionItem* Item)
{
  const int i = IndexOf(Item);
  if (i < 0)
    throw EOptionItem(QStringLiteral("No se encontró el elemento"));
  delete Delete(i);
}

int TOptionItem::IndexOf(const TOptionItem* Item) const
{
  if (!FItems)
    return -1;
  for (size_t i = 0; i < FItems->size(); ++i)
    if ((*FItems)[i].get() == Item)
      return int(i);
  return -1;
}

void TOptionItem::Clear()
{
  if (FItems)
    FItems->clear();
}

void TOptionItem::Assign(const TOptionItem& Source)
{
  Caption = Source.Caption;
  Panel = Source.Panel;
  for (int i = 0; i < Source.Count(); ++i)
    Add()->Assign(*Source.GetItem(i));
}

// Climbs from the item, testing the mark of each parent and not the item's own. A parent that has
// no Parent is the root, so the item just below it is the answer.
TOptionItem* TOptionItem::getOwner()
{
  TOptionItem* item = this;
  while (item->Parent) {
    if (item->Parent->IsOwner)
      return item->Parent;
    if (!item->Parent->Parent)
      return item;
    item = item->Parent;
  }
  return item;
}

void TOptionsManager::Assign(const TOptionsManager& Source)
{
  for (int i = 0; i < Source.Count(); ++i)
    Add()->Assign(*Source.Items->GetItem(i));
}

} // namespace TreeOptionItem
