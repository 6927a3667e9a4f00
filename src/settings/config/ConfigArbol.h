#pragma once
// The option tree of the settings window: each item names a page or a group box of the window
// and hangs from the item it belongs under. The manager owns one hidden root; its children are
// the top-level items.
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QTreeWidgetItem;
class QWidget;

namespace TreeOptionItem {

class TOptionItem;
using TOptionEvent = std::function<void(TOptionItem* OptionItem)>;

class EOptionItem : public std::runtime_error {
public:
  explicit EOptionItem(const QString& mensaje) : std::runtime_error(mensaje.toStdString()) {}
  QString Mensaje() const { return QString::fromStdString(what()); }
};

class TOptionItem {
public:
  TOptionItem();
  ~TOptionItem();
  TOptionItem(const TOptionItem&) = delete;
  TOptionItem& operator=(const TOptionItem&) = delete;

  TOptionItem* Parent = nullptr;
  QString Caption = QStringLiteral("No Asignado");
  QWidget* Panel = nullptr;          // a page or a group box
  QTreeWidgetItem* Tag = nullptr;    // the tree node shown for the item
  QWidget* FirstPanel = nullptr;     // the group box shown when a page item is selected
  TOptionEvent OnEvent;
  bool IsOwner = false;              // its page hosts the group boxes of its children

  int Count() const { return FItems ? int(FItems->size()) : 0; }
  TOptionItem* GetItem(int Index) const;
  TOptionItem* Add();
  TOptionItem* Add(TOptionItem* Item);   // takes ownership
  void Insert(int Index, TOptionItem* Item);
  TOptionItem* Delete(int Index);        // detaches, the caller owns the item
  void Remove(TOptionItem* Item);
  int IndexOf(const TOptionItem* Item) const;
  void Clear();
  void Assign(const TOptionItem& Source);
  // The nearest ancestor marked IsOwner, else the top-level item of the branch.
  TOptionItem* getOwner();

private:
  std::unique_ptr<std::vector<std::unique_ptr<TOptionItem>>> FItems;
};

class TOptionsManager {
public:
  TOptionsManager() : Items(std::make_unique<TOptionItem>()) {}
  std::unique_ptr<TOptionItem> Items;   // the root
  TOptionItem* Add() { return Items->Add(); }
  TOptionItem* Add(TOptionItem* Item) { return Items->Add(Item); }
  int Count() const { return Items->Count(); }
  void Clear() { Items->Clear(); }
  void Assign(const TOptionsManager& Source);
};

} // namespace TreeOptionItem
