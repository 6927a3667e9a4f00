#pragma once
// Models of read-only lists whose rows are records the model owns: the list is replaced whole
// after each search (Asigna), a row's record is found by its number (Item).
//   TModeloFilas<T>: the concrete list gives the titles (headerData) and the cells.
//   TModeloLista<T>: the column captions are given at creation, and the list says what each
//   column shows (Texto):
//
//   class TModeloGastos : public ui::TModeloLista<TGastoItem> {
//     QVariant Texto(const TGastoItem& item, int columna) const override { ... }
//   };
//   auto* modelo = new TModeloGastos({"Código", "Descripción"}, this);
#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <vector>

namespace ui {

// A read-only list of records whose rows own their items; the concrete list gives the titles
// (headerData) and the cells: their texts (Celda) and which columns align right (ADerecha), or
// all of data() when it shows more than that (colours).
template <class T>
class TModeloFilas : public QAbstractTableModel {
public:
  explicit TModeloFilas(int Columnas, QObject* parent = nullptr) : QAbstractTableModel(parent), columnas_(Columnas) {}

  void Asigna(std::vector<std::unique_ptr<T>> Items) {
    beginResetModel();
    items_ = std::move(Items);
    endResetModel();
  }
  void Clear() { Asigna({}); }
  // Takes a row out; a row that is not there changes nothing.
  void Quita(int row) {
    if (!Item(row)) return;
    beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    endRemoveRows();
  }
  // The item of a row; null outside the rows.
  const T* Item(int row) const { return row >= 0 && row < int(items_.size()) ? items_[size_t(row)].get() : nullptr; }
  const std::vector<std::unique_ptr<T>>& Items() const { return items_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columnas_; }
  QVariant data(const QModelIndex& index, int role) const override {
    const T* item = Item(index.row());
    if (!item) return {};
    if (role == Qt::TextAlignmentRole)
      return ADerecha(index.column()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    return role == Qt::DisplayRole ? Celda(*item, index.column()) : QVariant();
  }

protected:
  virtual QVariant Celda(const T& item, int columna) const { return {}; }
  virtual bool ADerecha(int columna) const { return false; }

private:
  int columnas_;
  std::vector<std::unique_ptr<T>> items_;
};

template <class T>
class TModeloLista : public TModeloFilas<T> {
public:
  TModeloLista(QStringList titulos, QObject* parent)
      : TModeloFilas<T>(int(titulos.size()), parent), titulos_(std::move(titulos)) {}

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section >= 0 && section < int(titulos_.size()) ? titulos_.at(section) : QString();
  }

protected:
  // What column columna of the row of item shows.
  virtual QVariant Texto(const T& item, int columna) const = 0;
  QVariant Celda(const T& item, int columna) const override { return Texto(item, columna); }

private:
  QStringList titulos_;
};

} // namespace ui
