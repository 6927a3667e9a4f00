/*
 * Feeds two Qt table views straight from the lists in memory: rows, texts and colours are read
 * from the managers at the moment a view asks, so nothing is cached here. Because the rows are
 * live, the code that alters a list passes the alteration in as a callable, and the model runs it
 * between Qt's begin and end notifications. Values that change without moving rows are announced
 * through dataChanged instead. The line model also reads the window's pass number and article
 * groups, so its cells depend on more than the line itself.
 */
#include "purchasing_stock/counts/InventarioModelos.h"

#include "platform/ui/Formats.h"
#include "purchasing_stock/counts/Inventario.h"

namespace Inventario {

using InventarioTypes::TArticuloItem;

// --- Headers -----------------------------------------------------------------------------------

TModeloInventarios::TModeloInventarios(InventarioTypes::TInventariosManager* Lista, QObject* Padre)
    : QAbstractTableModel(Padre), FLista(Lista)
{
}

// A valid parent means a cell's children; a flat table has none, so it must answer 0.
int TModeloInventarios::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FLista->Count(); }
int TModeloInventarios::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant TModeloInventarios::data(const QModelIndex& index, int role) const
{
  // A row past the end gets an empty value here, since Items would throw EListaError for it.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= FLista->Count())
    return {};
  const InventarioTypes::TInventarioItem* h = FLista->Items(index.row());
  switch (index.column()) {
  case 2:
    return h->Fecha;
  case 3:
    return h->Descripcion;
  case 4:
    return h->NombreAlmacen;
  case 5:
    return h->Aplicado ? QStringLiteral("Si") : QStringLiteral("No");
  default:
    return {};
  }
}

QVariant TModeloInventarios::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  // Positions match the cases in data; columns 0 and 1 have neither heading nor text.
  static const QStringList t = {QString(), QString(), QStringLiteral("Fecha"), QStringLiteral("Descripción"),
                                QStringLiteral("Almacén"), QStringLiteral("Aplicado")};
  return section < t.size() ? t.at(section) : QVariant();
}

// Views drop their selection and current row on a reset, so a caller that wants a row selected
// must set it afterwards.
void TModeloInventarios::Reinicia(const std::function<void()>& Cambio)
{
  beginResetModel();
  Cambio();
  endResetModel();
}

// --- Lines -------------------------------------------------------------------------------------

TModeloLineas::TModeloLineas(TfrmInventario* Ventana, QObject* Padre) : QAbstractTableModel(Padre), F(Ventana) {}

int TModeloLineas::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : F->ArticulosManager.Count();
}
int TModeloLineas::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : clCount; }

QVariant TModeloLineas::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= F->ArticulosManager.Count())
    return {};
  const TArticuloItem* l = F->ArticulosManager.Items(index.row());
  switch (role) {
  case Qt::DisplayRole:
    switch (index.column()) {
    case clCodigo:
      return l->Codigo;
    case clArticulo:
      return l->Articulo;
    case clUnidad:
      return l->NombreUnidad;
    case clExistenciaSistema:
      return l->ExistenciaSysEqu;
    case clExistenciaReal:
      return l->ExistenciaRealEqu;
    case clDiferencia: {
      // Every line of an article shows the article's difference in base units.
      InventarioGroups::TGroup* g = F->GrupoDe(l->CveArticulo);
      // An article counted on two lines with a group difference of -3 shows -3 on both; without a
      // group the line falls back on its own Diferencia.
      return ui::FormatCurr(QStringLiteral("#,##0.00"), g ? g->Diferencia() : l->Diferencia);
    }
    default:
      return {};
    }
  case Qt::TextAlignmentRole:
    if (index.column() == clDiferencia)
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
  case Qt::BackgroundRole:
    // After a first apply: the lines still to be applied.
    if (F->iPass == 1 && l->Stored == 0)
      return ColorPendiente();
    return {};
  default:
    return {};
  }
}

QVariant TModeloLineas::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  static const QStringList t = {QString(),
                                QString(),
                                QStringLiteral("Código"),
                                QStringLiteral("Artículo"),
                                QStringLiteral("Unidad"),
                                QStringLiteral("Existencia Sistema"),
                                QStringLiteral("Existencia Real"),
                                QStringLiteral("Diferencia")};
  return section < t.size() ? t.at(section) : QVariant();
}

void TModeloLineas::Reinicia(const std::function<void()>& Cambio)
{
  beginResetModel();
  Cambio();
  endResetModel();
}

// Fila is the place the line will have once inserted, so the current row count means appending.
// Cambio must add exactly that one line, or views and list disagree on the rows.
void TModeloLineas::Inserta(int Fila, const std::function<void()>& Cambio)
{
  beginInsertRows(QModelIndex(), Fila, Fila);
  Cambio();
  endInsertRows();
}

// Fila is the line's place before Cambio runs, while the list still holds it.
void TModeloLineas::Quita(int Fila, const std::function<void()>& Cambio)
{
  beginRemoveRows(QModelIndex(), Fila, Fila);
  Cambio();
  endRemoveRows();
}

// Announces whole rows, one signal per line. Lines must be alive or null, because IndexOf reads
// their Orden; one that is not in the list is skipped.
void TModeloLineas::Cambia(const std::vector<TArticuloItem*>& Lineas)
{
  for (const TArticuloItem* l : Lineas) {
    const int fila = F->ArticulosManager.IndexOf(l);
    if (fila >= 0)
      emit dataChanged(index(fila, 0), index(fila, clCount - 1));
  }
}

// Needed when something outside the lines changes their look, such as the window's iPass, which
// decides the background. Unlike a reset it keeps the selection. An empty list has no corner cells
// to name, hence the check.
void TModeloLineas::RepintaTodo()
{
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, clCount - 1));
}

} // namespace Inventario
