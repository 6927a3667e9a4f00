/*
 * Turns the amounts and dates of a cash cut into the text its windows show, and keeps the rows of
 * each detail list in a Qt table model. A caller hands a filled row to Agrega; the view then asks
 * data for a cell, and data passes the column number on to the row's own Columna. Encabezados
 * fixes the captions and, through them, the column count, so their order must match the cases of
 * Columna in the row class that list holds. The setters of a row signal nothing to the model, so a
 * row should be complete before it is added.
 */
#include "cash_reports/cut/CorteCajaTypes.h"

#include "platform/ui/Colores.h"
#include "platform/ui/Formats.h"

#include <QColor>

using money::Currency;

namespace CorteCajaTypes {

namespace {
const QString kFormatoFecha = QStringLiteral("dd/mm/yyyy hh:nn:ss");
}

// The width of 8 is a minimum: 25.5 gives three spaces and "25.50" after the currency sign, while
// 1234567.89 keeps all its ten characters.
QString TextoImporte(double importe) { return ui::CurrencyString() + QString::asprintf("%8.2f", importe); }

QString TextoImporte(Currency importe) { return TextoImporte(importe.toDouble()); }

// The last two characters are cut off, not formatted away: -25.1266 rounds to "-25.1300" and
// leaves "-25.13". This relies on toSqlText writing four decimals.
QString TextoDiferencia(Currency diferencia) { return diferencia.roundTo(2).toSqlText().chopped(2); }

QDateTime FechaCero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0)); }

bool EsFechaCero(const QDateTime& fecha)
{
  // Compared by its parts: a date that old has no reliable offset from UTC.
  return fecha.date() == QDate(1899, 12, 30) && fecha.time() == QTime(0, 0, 0);
}

QString TextoInicioCorte(const QDateTime& fecha)
{
  return EsFechaCero(fecha) ? kSinCorteAnterior : ui::FormatDateTime(kFormatoFecha, fecha);
}

QString TClienteItem::Columna(int columna) const
{
  switch (columna) {
  case 0: return FNombre;
  case 1: return TextoImporte(FImporte);
  case 2: return FTipoPago;
  default: return {};
  }
}

// Column 2 shows FTipoPago; FModoPago and FCveCliente travel with the row but have no column.
QString TSaldoClienteItem::Columna(int columna) const
{
  switch (columna) {
  case 0: return FNombreCliente;
  case 1: return TextoImporte(FImporte);
  case 2: return FTipoPago;
  default: return {};
  }
}

QString TProveedorItem::Columna(int columna) const
{
  switch (columna) {
  case 0: return FNombre;
  case 1: return TextoImporte(FImporte);
  default: return {};
  }
}

QVariant TProveedorItem::Fondo() const
{
  if (FTipo != 1) return {};
  return ui::StringToColor(QStringLiteral("$0099A7F7"));
}

QString TGastoItem::Columna(int columna) const
{
  switch (columna) {
  case 0: return FNombre;
  case 1: return TextoImporte(FImporte);
  default: return {};
  }
}

QString TRetiroItem::Columna(int columna) const
{
  switch (columna) {
  case 0: return FNombreUsuario;
  case 1: return TextoImporte(FImporte);
  default: return {};
  }
}

QString TCorteItem::Columna(int columna) const
{
  switch (columna) {
  case 0: return FCaja;
  case 1: return TextoInicioCorte(FFechaInicial);
  case 2: return ui::FormatDateTime(kFormatoFecha, FFechaFinal);
  case 3: return FUsuario;
  default: return {};
  }
}

QStringList Encabezados(TTipoLista tipo)
{
  const QString importe = QStringLiteral("Importe");
  switch (tipo) {
  case tlClientes:
  case tlAbonosApartados: return {QStringLiteral("Cliente"), importe, QStringLiteral("Tipo de Pago")};
  case tlProveedores: return {QStringLiteral("Proveedor"), importe};
  case tlRetiros:
  case tlRetirosTarjeta: return {QStringLiteral("Usuario"), importe};
  case tlGastos: return {QStringLiteral("Gasto"), importe};
  case tlCortes:
    return {QStringLiteral("Caja"), QStringLiteral("Fecha Inicial"), QStringLiteral("Fecha Final"),
            QStringLiteral("Usuario")};
  }
  return {};
}

TListaDetalle::TListaDetalle(TTipoLista tipo, QObject* parent)
    : QAbstractTableModel(parent), tipo_(tipo), encabezados_(Encabezados(tipo))
{
}

TListaDetalle::~TListaDetalle() = default;

void TListaDetalle::Agrega(std::unique_ptr<TRenglonCorte> renglon)
{
  const int fila = Count();
  // The view must hear of the row before the vector changes. Its index is the count before the
  // push: with three rows held, first and last are both 3.
  beginInsertRows(QModelIndex(), fila, fila);
  renglones_.push_back(std::move(renglon));
  endInsertRows();
}

void TListaDetalle::Limpia()
{
  beginResetModel();
  renglones_.clear();
  endResetModel();
}

// An invalid QModelIndex has row -1, so it ends here as nullptr and data answers with an empty
// value.
TRenglonCorte* TListaDetalle::Renglon(int fila) const
{
  return fila >= 0 && fila < Count() ? renglones_[size_t(fila)].get() : nullptr;
}

// The lists are flat. A QTreeView also asks for the children of a row, and without this zero each
// row would seem to contain the whole list again.
int TListaDetalle::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int TListaDetalle::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(encabezados_.size());
}

QVariant TListaDetalle::data(const QModelIndex& index, int role) const
{
  const TRenglonCorte* r = Renglon(index.row());
  if (!r) return {};
  switch (role) {
  case Qt::DisplayRole: return r->Columna(index.column());
  case Qt::BackgroundRole: return r->Fondo();
  case Qt::TextAlignmentRole:
    // Amounts line up on the right.
    if (tipo_ != tlCortes && index.column() == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  default: return {};
  }
}

QVariant TListaDetalle::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < encabezados_.size())
    return encabezados_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace CorteCajaTypes
