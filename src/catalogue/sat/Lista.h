#pragma once
// The owning list shared by the SAT catalogue rows (product keys, tax regimes, uses of CFDI,
// countries, payment forms, currencies, tax objects). Each catalogue names its own list class
// after this one; the list owns its items and remembers the row the user moved to last.
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Sat::Lista {

// Raised by the list operations given a bad position or a foreign item.
class ESatLista : public std::runtime_error {
public:
  explicit ESatLista(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

QString IndiceIncorrecto();   // "El Indice es incorrecto"
QString NoEncontrado();       // "No se encontró el elemento"

// TItem needs a default constructor and Assign(const TItem&).
template <class TItem>
class TListaSat {
public:
  using Item = TItem;

  TListaSat() = default;
  ~TListaSat() { Clear(); }
  TListaSat(const TListaSat&) = delete;
  TListaSat& operator=(const TListaSat&) = delete;

  // Creates an empty item, appends it and returns it (the list keeps it).
  TItem* Add() { return Add(std::make_unique<TItem>()); }
  // Appends the item; the list owns it from now on. Returns it.
  TItem* Add(std::unique_ptr<TItem> Item)
  {
    FItems.push_back(std::move(Item));
    return FItems.back().get();
  }

  // Appends a copy of each item of Source (by the item's Assign), keeping the items already
  // here. Null or the list itself changes nothing.
  void Assign(const TListaSat* Source)
  {
    if (!Source || Source == this) return;
    for (const auto& origen : Source->FItems) Add()->Assign(*origen);
  }
  void Assign(const TListaSat& Source) { Assign(&Source); }

  // Frees every item, last to first, and forgets the focused item.
  void Clear()
  {
    FFocusedItem = nullptr;
    while (!FItems.empty()) FItems.pop_back();
  }
  // Frees and removes the item at Index.
  void Delete(int Index)
  {
    CompruebaIndice(Index);
    if (FFocusedItem == FItems[size_t(Index)].get()) FFocusedItem = nullptr;
    FItems.erase(FItems.begin() + Index);
  }
  // -1 when the item is not in the list.
  int IndexOf(const TItem* Item) const
  {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == Item) return int(i);
    return -1;
  }
  void Remove(const TItem* Item)
  {
    const int i = IndexOf(Item);
    if (i < 0) throw ESatLista(NoEncontrado());
    Delete(i);
  }

  int Count() const { return int(FItems.size()); }
  TItem* Items(int Index) const
  {
    CompruebaIndice(Index);
    return FItems[size_t(Index)].get();
  }

  // The item last moved to in a grid, or null.
  TItem* FocusedItem() const { return FFocusedItem; }
  void SetFocusedItem(TItem* Value) { FFocusedItem = Value; }

private:
  void CompruebaIndice(int Index) const
  {
    if (Index < 0 || Index >= Count()) throw ESatLista(IndiceIncorrecto());
  }

  std::vector<std::unique_ptr<TItem>> FItems;
  TItem* FFocusedItem = nullptr;
};

} // namespace Sat::Lista
