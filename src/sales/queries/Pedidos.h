#pragma once
// Orders search: lists the open customer orders (document type PEDIDO) by customer, date and
// number, and hands back the sale key of the one chosen, which the sales screen turns into a
// sale.
//
//   Pedidos::TfrmPedidos dlg(this);
//   if (dlg.ShowModal() == ui::mrOk) dlg.ClaveVenta();
//
// Only the modal result OK means an order was chosen. The dialog keeps its position, order and
// check boxes in config.ini [Pedidos].
#include "platform/money/Currency.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QTime>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace Pedidos {

// One row of the result.
struct TPedidoRow {
  int venta = 0;
  int caja = 0;
  int numero = 0;
  QString nombre;
  QDate fecha;
  QTime hora;
  money::Currency iva;
  money::Currency total;
};

// "Caja", "Remisión", "Cliente", "Fecha", "Hora", "I.V.A.", "Total"; the sale key is not shown.
class TPedidosModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Columna { colCaja, colNumero, colCliente, colFecha, colHora, colIva, colTotal, colCount };
  using QAbstractTableModel::QAbstractTableModel;

  void Asigna(std::vector<TPedidoRow> Rows);
  void Clear() { Asigna({}); }
  const TPedidoRow* Row(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<TPedidoRow> rows_;
};

class TfrmPedidos : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPedidos(QWidget* owner = nullptr);

  int ShowModal();
  // ventas.clave of the chosen order; valid after the modal result OK.
  int ClaveVenta() const { return FClaveVenta; }

  void FormShow();
  void FormClose();
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  void chkClienteClick();
  void chkFechaClick();
  void chkPedidoClick();

  QGroupBox* grpBusqueda = nullptr;
  QCheckBox* chkCliente = nullptr;
  QLineEdit* txtCliente = nullptr;
  QCheckBox* chkFecha = nullptr;
  QDateEdit* dtFechaInicio = nullptr;
  QLabel* lblAl = nullptr;
  QDateEdit* dtFechaFinal = nullptr;
  QCheckBox* chkPedido = nullptr;
  QLineEdit* txtPedido = nullptr;
  // "Orden": 0 Cliente, 1 Fecha, 2 Pedido.
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QTableView* grdListado = nullptr;
  const TPedidosModel* Modelo() const { return modelo_; }

  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  void RecuperaConfig();

  TPedidosModel* modelo_ = nullptr;
  int FClaveVenta = 0;
};

} // namespace Pedidos
