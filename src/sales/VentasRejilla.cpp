#include "sales/VentasRejilla.h"

#include "sales/Ventas.h"

#include <QKeyEvent>
#include <QTreeView>

namespace VentasRejilla {

TModeloRenglones::TModeloRenglones(Ventas::TfrmVentas* Ventas, QTreeView* Vista)
    : QAbstractTableModel(Vista), FVentas(Ventas), FVista(Vista)
{
}

int TModeloRenglones::rowCount(const QModelIndex& parent) const
{
  if (parent.isValid() || !FVentas->CurrentTicket)
    return 0;
  return FVentas->CurrentTicket->Count();
}

int TModeloRenglones::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 11; }

QVariant TModeloRenglones::data(const QModelIndex&, int) const { return {}; }

QVariant TModeloRenglones::headerData(int, Qt::Orientation, int) const { return {}; }

void TModeloRenglones::Reinicia()
{
  beginResetModel();
  endResetModel();
}

void TModeloRenglones::RepintaFila(int Fila)
{
  if (Fila >= 0 && Fila < rowCount())
    emit dataChanged(index(Fila, 0), index(Fila, columnCount() - 1));
}

void TModeloRenglones::RepintaTodo()
{
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

} // namespace VentasRejilla

namespace Ventas {

void TfrmVentas::RefrescaLista() { Modelo->Reinicia(); }
void TfrmVentas::SeleccionaRenglon()
{
  const int n = Modelo->rowCount();
  if (n == 0)
    return;
  int fila = CurrentTicket && CurrentTicket->FocusedItem ? CurrentTicket->IndexOf(CurrentTicket->FocusedItem) : -1;
  if (fila < 0 || fila >= n)
    fila = n - 1;
  const QModelIndex i = Modelo->index(fila, 3);
  lstArticulos->setCurrentIndex(i);
  lstArticulos->scrollTo(i);
}

void TfrmVentas::RepintaRenglon(const TArticuloItem* Renglon)
{
  if (CurrentTicket && Renglon)
    Modelo->RepintaFila(CurrentTicket->IndexOf(Renglon));
}
void TfrmVentas::lstArticulosChange() {}
void TfrmVentas::lstArticulosDblClick() {}
void TfrmVentas::LimpiaEquivalencias() {}
void TfrmVentas::BuscaDescripcion(const QString&) {}
void TfrmVentas::RS232ReceiveCallBack(const QString&) {}
void TfrmVentas::SolicitarPeso1Click() {}
void TfrmVentas::txtDescripcionKeyPress(QKeyEvent*, bool&) {}
void TfrmVentas::txtDescripcionKeyDown(QKeyEvent*, bool&) {}
void TfrmVentas::txtDescripcionKeyUp(QKeyEvent*) {}
void TfrmVentas::PasaTeclaRejilla(QKeyEvent*) {}

} // namespace Ventas
