#pragma once
// The ticket grid of the sales screen: a table model over the lines of the screen's current
// ticket, one row per line in ticket order, texts computed when asked.
//
// Columns 0 and 1 are narrow and empty; 2 to 10 show the code, article, quantity, unit, unit
// price, discount, net price, amount and stock. Captions and column colours come from the
// screen's personalisation (CaptionsColumnas, ColoresColumnas); a line missing the CFDI data
// the invoice checks look for is painted in the warning colour while those checks show it.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

class QTreeView;

namespace VentasTypes {
class TArticuloItem;
}

namespace Ventas {
class TfrmVentas;
}

namespace VentasRejilla {

enum Columna {
  colBlanco0,
  colBlanco1,
  colCodigo,
  colArticulo,
  colCantidad,
  colUnidad,
  colPrecio,
  colDescuento,
  colPrecioNeto,
  colImporte,
  colExistencia,
  colCount
};

// The captions of the columns when the screen has none personalised.
const QStringList& CaptionsPorOmision();

// The colour of a line whose CFDI data is incomplete ($0099A7F7).
inline QColor ColorFaltaSat() { return QColor(0xF7, 0xA7, 0x99); }

// The text of one cell of a line (empty for columns 0 and 1 and unknown columns).
QString TextoCelda(const VentasTypes::TArticuloItem& Renglon, int Columna);

// Asks the scale's next weight for the line (RQPeso): the answer goes to that line while it is
// still in the screen's shown ticket, whichever line the cashier is on by then, and to no
// line once it has left the ticket. Every request for a line's weight goes through here.
void PesoPedidoPara(Ventas::TfrmVentas& Ventas, const VentasTypes::TArticuloItem& Renglon);

class TModeloRenglones : public QAbstractTableModel {
  Q_OBJECT

public:
  TModeloRenglones(Ventas::TfrmVentas* Ventas, QTreeView* Vista);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The line of a row, or null.
  VentasTypes::TArticuloItem* Renglon(int Fila) const;

  // The rows follow the current ticket again (RefrescaLista).
  void Reinicia();
  // One row's cells are painted again.
  void RepintaFila(int Fila);
  // Every row's cells are painted again (the rows stay).
  void RepintaTodo();
  // The captions were personalised again.
  void RepintaEncabezado();

private:
  Ventas::TfrmVentas* FVentas;
  QTreeView* FVista;
};

} // namespace VentasRejilla
