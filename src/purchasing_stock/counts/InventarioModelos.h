#pragma once
// The two grids of the count window: the header list and the lines of the open count. A
// capture into a long count touches a handful of rows, so the line model is told exactly
// which rows came, went or changed (never a reset for one line).
#include "purchasing_stock/counts/InventarioTypes.h"

#include <QAbstractTableModel>

#include <functional>

namespace Inventario {

class TfrmInventario;

class TModeloInventarios : public QAbstractTableModel {
  Q_OBJECT
public:
  TModeloInventarios(InventarioTypes::TInventariosManager* Lista, QObject* Padre);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // Cambio refills the list; the rows follow.
  void Reinicia(const std::function<void()>& Cambio);

private:
  InventarioTypes::TInventariosManager* FLista;
};

class TModeloLineas : public QAbstractTableModel {
  Q_OBJECT
public:
  TModeloLineas(TfrmInventario* Ventana, QObject* Padre);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void Reinicia(const std::function<void()>& Cambio);
  // Cambio puts one line at Fila into the list.
  void Inserta(int Fila, const std::function<void()>& Cambio);
  // Cambio takes the line at Fila out of the list.
  void Quita(int Fila, const std::function<void()>& Cambio);
  // The rows of these lines are painted again.
  void Cambia(const std::vector<InventarioTypes::TArticuloItem*>& Lineas);
  void RepintaTodo();

private:
  TfrmInventario* F;
};

} // namespace Inventario
