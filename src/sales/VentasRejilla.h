#pragma once
// The ticket grid of the sales screen: a table model over the lines of the screen's current
// ticket, one row per line in ticket order, texts computed when asked.
#include <QAbstractTableModel>

class QTreeView;

namespace Ventas {
class TfrmVentas;
}

namespace VentasRejilla {

class TModeloRenglones : public QAbstractTableModel {
  Q_OBJECT

public:
  TModeloRenglones(Ventas::TfrmVentas* Ventas, QTreeView* Vista);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The rows follow the current ticket again (RefrescaLista).
  void Reinicia();
  // One row's cells are painted again.
  void RepintaFila(int Fila);
  // Every row's cells are painted again (the rows stay).
  void RepintaTodo();

private:
  Ventas::TfrmVentas* FVentas;
  QTreeView* FVista;
};

} // namespace VentasRejilla
