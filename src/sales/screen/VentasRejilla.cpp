#include "sales/screen/VentasRejilla.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/articles/Articulos.h"
#include "core/users/Autoriza.h"
#include "core/devices/BasculaUnit.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/PantallaDocumento.h"
#include "core/Renglon.h"
#include "platform/db/Sql.h"
#include "platform/ui/Formats.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasAreas.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeView>

#include <stdexcept>

namespace VentasRejilla {

using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

// The line a weight was asked for travels with the screen as a property: the scale answers
// later, and the answer must reach that line only while it is still in the shown ticket.
const char* const kRenglonPeso = "RenglonPesoId";

const QStringList& CaptionsPorOmision()
{
  static const QStringList captions = {QString(),
                                       QString(),
                                       QStringLiteral("Código"),
                                       QStringLiteral("Articulo"),
                                       QStringLiteral("Cantidad"),
                                       QStringLiteral("Unidad"),
                                       QStringLiteral("Precio Unit."),
                                       QStringLiteral("Descuento"),
                                       QStringLiteral("Precio Neto"),
                                       QStringLiteral("Importe"),
                                       QStringLiteral("Existencia")};
  return captions;
}

QString TextoCelda(const TArticuloItem& r, int Columna)
{
  const QString formato = QStringLiteral("#,##0.00");
  switch (Columna) {
  case colCodigo:
    return r.IsEquivalencia ? r.CodigoEq : r.Codigo;
  case colArticulo:
    return r.Articulo;
  case colCantidad:
    return ui::FormatCurr(formato, r.Cantidad);
  case colUnidad:
    return r.NombreUnidad;
  case colPrecio:
    return ui::FormatCurr(formato, r.Precio);
  case colDescuento:
    return ui::FormatCurr(formato, r.Descuento) + QStringLiteral("%");
  case colPrecioNeto:
    return ui::FormatCurr(formato, r.PrecioNeto);
  case colImporte:
    return ui::FormatCurr(formato, r.Importe);
  case colExistencia:
    // No stock, or less than none, asks the cashier to check the shelf.
    return r.Existencia > money::Currency() ? ui::FormatCurr(formato, r.Existencia) : QStringLiteral("CHECK");
  default:
    return QString();
  }
}

// --- A document screen's lines -------------------------------------------------------------

TDocumentoPantalla::TDocumentoPantalla(const Documentos::TPantallaDocumento& Pantalla, int Columnas)
    : FPantalla(Pantalla), FColumnas(Columnas)
{
}

quint64 TDocumentoPantalla::IdLinea(int Linea) const { return Renglon(Linea).Id; }

QVariant TDocumentoPantalla::Dato(int Linea, int Columna, int Rol) const
{
  switch (Rol) {
  case Qt::DisplayRole:
    try {
      return Texto(Linea, Columna);
    } catch (const std::exception&) {
      return QString();   // a value that does not format leaves the cell empty
    }
  case Qt::TextAlignmentRole:
    if (Numerica(Columna))
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
  case Qt::BackgroundRole: {
    const QColor linea = ColorLinea(Linea);
    if (linea.isValid())
      return linea;
    const QList<QColor>& colores = FPantalla.ColoresColumnas;
    if (Columna < colores.size() && colores.at(Columna).isValid())
      return colores.at(Columna);
    return {};
  }
  default:
    return {};
  }
}

QVariant TDocumentoPantalla::Titulo(int Columna) const
{
  if (Columna < FPantalla.CaptionsColumnas.size())
    return FPantalla.CaptionsColumnas.at(Columna);
  return TituloPorOmision(Columna);
}

// --- Rows of a document --------------------------------------------------------------------

TModeloRejilla::TModeloRejilla(IDocumentoRejilla* Documento, QObject* Padre)
    : QAbstractTableModel(Padre), FDocumento(Documento)
{
}

int TModeloRejilla::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(FFilas.size());
}

int TModeloRejilla::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() || !FDocumento ? 0 : FDocumento->Columnas();
}

int TModeloRejilla::Linea(int Fila) const
{
  if (!FDocumento || Fila < 0 || Fila >= int(FFilas.size()))
    return -1;
  const quint64 id = FFilas[size_t(Fila)].Id;
  // Between a change of the document and the next Sincroniza the line may sit elsewhere or be
  // gone; a row never shows another line's values.
  const int n = FDocumento->Lineas();
  if (Fila < n && FDocumento->IdLinea(Fila) == id)
    return Fila;
  for (int i = 0; i < n; ++i)
    if (FDocumento->IdLinea(i) == id)
      return i;
  return -1;
}

QVariant TModeloRejilla::data(const QModelIndex& index, int role) const
{
  if (!index.isValid())
    return {};
  const int linea = Linea(index.row());
  if (linea < 0)
    return {};
  return FDocumento->Dato(linea, index.column(), role);
}

QVariant TModeloRejilla::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (!FDocumento || orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= FDocumento->Columnas())
    return {};
  return FDocumento->Titulo(section);
}

TModeloRejilla::TFila TModeloRejilla::FilaDe(int Linea) const
{
  return TFila{FDocumento->IdLinea(Linea), FDocumento->Valores(Linea)};
}

void TModeloRejilla::AvisaCambios(int Desde, int Hasta)
{
  if (Desde <= Hasta)
    emit dataChanged(index(Desde, 0), index(Hasta, columnCount() - 1));
}

void TModeloRejilla::Sincroniza() { Sigue(true); }

void TModeloRejilla::SincronizaFilas() { Sigue(false); }

void TModeloRejilla::Sigue(bool Valores)
{
  const size_t antes = FFilas.size();
  const size_t ahora = FDocumento ? size_t(FDocumento->Lineas()) : 0;
  auto id = [this](size_t i) { return FDocumento->IdLinea(int(i)); };

  // The rows that still show the same lines at the start and at the end of the document.
  size_t inicio = 0;
  while (inicio < antes && inicio < ahora && FFilas[inicio].Id == id(inicio))
    ++inicio;
  size_t fin = 0;
  while (fin < antes - inicio && fin < ahora - inicio && FFilas[antes - 1 - fin].Id == id(ahora - 1 - fin))
    ++fin;

  if (inicio == 0 && fin == 0 && antes > 0 && ahora > 0) {
    // Another document: no row stays.
    beginResetModel();
    FFilas.clear();
    for (size_t i = 0; i < ahora; ++i)
      FFilas.push_back(FilaDe(int(i)));
    endResetModel();
    return;
  }

  // Rows in between: the old ones go, the new ones come.
  if (antes - fin > inicio) {
    beginRemoveRows(QModelIndex(), int(inicio), int(antes - fin - 1));
    FFilas.erase(FFilas.begin() + std::ptrdiff_t(inicio), FFilas.begin() + std::ptrdiff_t(antes - fin));
    endRemoveRows();
  }
  if (ahora - fin > inicio) {
    beginInsertRows(QModelIndex(), int(inicio), int(ahora - fin - 1));
    std::vector<TFila> nuevas;
    for (size_t i = inicio; i < ahora - fin; ++i)
      nuevas.push_back(FilaDe(int(i)));
    FFilas.insert(FFilas.begin() + std::ptrdiff_t(inicio), nuevas.begin(), nuevas.end());
    endInsertRows();
  }

  if (!Valores)
    return;
  // The rows kept whose values changed (pricing may touch other lines: promotions, the
  // ticket-total discount), told in runs of neighbouring rows.
  int desde = -1;
  for (size_t i = 0; i < ahora; ++i) {
    const bool kept = i < inicio || i >= ahora - fin;
    bool cambio = false;
    if (kept) {
      QVariantList v = FDocumento->Valores(int(i));
      if (v != FFilas[i].Valores) {
        FFilas[i].Valores = std::move(v);
        cambio = true;
      }
    }
    if (cambio && desde < 0)
      desde = int(i);
    if (!cambio && desde >= 0) {
      AvisaCambios(desde, int(i) - 1);
      desde = -1;
    }
  }
  if (desde >= 0)
    AvisaCambios(desde, int(ahora) - 1);
}

void TModeloRejilla::RepintaTodo()
{
  Sincroniza();
  for (size_t i = 0; i < FFilas.size(); ++i) {
    const int linea = Linea(int(i));
    if (linea >= 0)
      FFilas[i] = FilaDe(linea);
  }
  AvisaCambios(0, rowCount() - 1);
}

void TModeloRejilla::RepintaEncabezado() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

// --- The till's ticket ---------------------------------------------------------------------

class TModeloRenglones::TTicket : public TDocumentoPantalla {
public:
  explicit TTicket(Ventas::TfrmVentas* Ventas) : TDocumentoPantalla(*Ventas, colCount), FVentas(Ventas) {}

  int Lineas() const override { return FVentas->CurrentTicket ? FVentas->CurrentTicket->Count() : 0; }

  QVariantList Valores(int Linea) const override
  {
    const TArticuloItem& r = Item(Linea);
    return {r.IsEquivalencia ? r.CodigoEq : r.Codigo, r.Articulo, r.NombreUnidad, qint64(r.Cantidad.raw()),
            qint64(r.Precio.raw()), qint64(r.Descuento.raw()), qint64(r.PrecioNeto.raw()),
            qint64(r.Importe.raw()), qint64(r.Existencia.raw()), FaltaSat(r)};
  }

protected:
  const Documentos::TRenglon& Renglon(int Linea) const override { return Item(Linea); }
  QString Texto(int Linea, int Columna) const override { return TextoCelda(Item(Linea), Columna); }
  bool Numerica(int Columna) const override
  {
    return Columna == colCantidad || Columna == colPrecio || Columna == colDescuento || Columna == colPrecioNeto ||
           Columna == colImporte || Columna == colExistencia;
  }
  QColor ColorLinea(int Linea) const override { return FaltaSat(Item(Linea)) ? ColorFaltaSat() : QColor(); }
  QString TituloPorOmision(int Columna) const override { return CaptionsPorOmision().at(Columna); }

private:
  const TArticuloItem& Item(int Linea) const { return *FVentas->CurrentTicket->Items(Linea); }

  // The line is painted in the missing-CFDI colour while the screen shows those checks.
  bool FaltaSat(const TArticuloItem& r) const
  {
    return FVentas->SystemStates.Contains(Ventas::stMostrarArticulosSat) && rezConsts::bMostrarArticulosSAT &&
           r.SatStates.Contains(FVentas->ArticuloRequerimientoSat);
  }

  Ventas::TfrmVentas* FVentas;
};

TModeloRenglones::TModeloRenglones(Ventas::TfrmVentas* Ventas, QTreeView* Vista)
    : TModeloRejilla(nullptr, Vista), FTicket(std::make_unique<TTicket>(Ventas)), FVentas(Ventas)
{
  FijaDocumento(FTicket.get());
}

TModeloRenglones::~TModeloRenglones() = default;

TArticuloItem* TModeloRenglones::Renglon(int Fila) const
{
  const int linea = Linea(Fila);
  return linea < 0 ? nullptr : FVentas->CurrentTicket->Items(linea);
}

// --- The view ------------------------------------------------------------------------------

TRejillaRenglones::TRejillaRenglones(QWidget* parent) : QTreeView(parent)
{
  verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: palette(midlight); width: 16px; margin: 0; }"
      "QScrollBar::handle:vertical { background: palette(mid); min-height: 24px; margin: 1px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
  // The horizontal bar of a grid wider than the window (the purchase's columns) is painted
  // again with the rows around it at every line: flat as well.
  horizontalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:horizontal { background: palette(midlight); height: 16px; margin: 0; }"
      "QScrollBar::handle:horizontal { background: palette(mid); min-width: 24px; margin: 1px; }"
      "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
      "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
}

QRect TRejillaRenglones::FranjaFilas(int Fila, int Hasta) const
{
  if (!model() || Fila < 0 || Fila >= model()->rowCount())
    return {};
  // Any shown column gives the row's place.
  int col = 0;
  while (col < model()->columnCount() && isColumnHidden(col))
    ++col;
  const QRect arriba = visualRect(model()->index(Fila, col));
  if (!arriba.isValid())
    return {};
  int abajo = viewport()->height();
  if (Hasta >= Fila) {
    const QRect ultima = visualRect(model()->index(Hasta, col));
    if (ultima.isValid())
      abajo = ultima.bottom() + 1;
  }
  return QRect(0, arriba.top(), viewport()->width(), qMax(0, abajo - arriba.top()));
}

void TRejillaRenglones::AjustaColumnas(int Desde, int Hasta)
{
  if (!model() || Desde < 0 || Hasta < Desde)
    return;
  QHeaderView* h = header();
  const QFontMetrics fm(font());
  for (int col = colCodigo; col < model()->columnCount(); ++col) {
    if (col == colArticulo || h->isSectionHidden(col))
      continue;
    int ancho = 0;
    for (int fila = Desde; fila <= Hasta; ++fila) {
      const QModelIndex i = model()->index(fila, col);
      // The delegate lays the text out to measure it, which costs as much as painting it;
      // the text's own advance tells first whether the cell can need more than it has.
      const QVariant fuente = i.data(Qt::FontRole);
      const int texto = fuente.isValid() ? -1 : fm.horizontalAdvance(i.data(Qt::DisplayRole).toString());
      if (texto >= 0 && FMargenCelda >= 0 && texto + FMargenCelda <= h->sectionSize(col))
        continue;
      const int medido = sizeHintForIndex(i).width();
      if (texto >= 0)
        FMargenCelda = qMax(FMargenCelda, medido - texto);
      ancho = qMax(ancho, medido);
    }
    if (ancho > h->sectionSize(col))
      h->resizeSection(col, ancho);
  }
}

void TRejillaRenglones::LlenaCon(int Columna)
{
  FColumnaLlena = Columna;
  FAnchoDado = Columna >= 0 ? header()->sectionSize(Columna) : 0;
  if (!FConectada) {
    FConectada = true;
    connect(header(), &QHeaderView::sectionResized, this, [this](int Columna, int, int Nuevo) {
      if (FLlenando)
        return;
      if (Columna == FColumnaLlena)
        FAnchoDado = Nuevo;
      Llena();
    });
    connect(header(), &QHeaderView::sectionCountChanged, this, [this] { Llena(); });
  }
  Llena();
}

int TRejillaRenglones::AnchoDado(int Columna) const
{
  return Columna == FColumnaLlena && Columna >= 0 ? FAnchoDado : header()->sectionSize(Columna);
}

void TRejillaRenglones::Llena()
{
  QHeaderView* h = header();
  if (FLlenando || FColumnaLlena < 0 || FColumnaLlena >= h->count() || h->isSectionHidden(FColumnaLlena))
    return;
  int otras = 0;
  for (int col = 0; col < h->count(); ++col)
    if (col != FColumnaLlena && !h->isSectionHidden(col))
      otras += h->sectionSize(col);
  const int ancho = qMax(FAnchoDado, viewport()->width() - otras);
  if (ancho == h->sectionSize(FColumnaLlena))
    return;
  FLlenando = true;
  h->resizeSection(FColumnaLlena, ancho);
  FLlenando = false;
}

bool TRejillaRenglones::viewportEvent(QEvent* event)
{
  const bool r = QTreeView::viewportEvent(event);
  if (event->type() == QEvent::Resize) {
    Llena();
    if (AlCambiarTamano)
      AlCambiarTamano();
  }
  return r;
}

void TRejillaRenglones::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
  if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid()) {
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  // The base view repaints the whole grid for more than one cell; the rows told are enough.
  QTreeView::dataChanged(topLeft, topLeft, roles);
  AjustaColumnas(topLeft.row(), bottomRight.row());
  viewport()->update(FranjaFilas(topLeft.row(), bottomRight.row()));
}

void TRejillaRenglones::verticalScrollbarValueChanged(int value)
{
  if (viewport()->testAttribute(Qt::WA_Hover)) {
    QTreeView::verticalScrollbarValueChanged(value);
    return;
  }
  // The base's other work: a model that brings its rows in parts gets the next part once the
  // grid is scrolled to its end.
  if (model() && value == verticalScrollBar()->maximum() && model()->canFetchMore(rootIndex()))
    model()->fetchMore(rootIndex());
}

void TRejillaRenglones::rowsInserted(const QModelIndex& parent, int start, int end)
{
  if (!parent.isValid()) {
    // Added after every other row: nothing below them moves.
    if (end + 1 < model()->rowCount())
      FSoloAlFinal = false;
    FDesdeFila = FDesdeFila < 0 ? start : qMin(FDesdeFila, start);
  }
  QTreeView::rowsInserted(parent, start, end);
  if (!parent.isValid())
    AjustaColumnas(start, end);
}

void TRejillaRenglones::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
  if (!parent.isValid()) {
    FSoloAlFinal = false;
    FDesdeFila = FDesdeFila < 0 ? start : qMin(FDesdeFila, start);
  }
  QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void TRejillaRenglones::setSelectionModel(QItemSelectionModel* Seleccion)
{
  QTreeView::setSelectionModel(Seleccion);
  if (!model() || header()->selectionModel() != Seleccion)
    return;
  QItemSelectionModel* anterior = FSeleccionEncabezado;
  FSeleccionEncabezado = new QItemSelectionModel(model(), header());
  header()->setSelectionModel(FSeleccionEncabezado);
  if (anterior)
    anterior->deleteLater();
}

void TRejillaRenglones::reset()
{
  // A new set of rows: everything is laid out and painted, and the columns fit all of them.
  FDesdeFila = -1;
  FSoloAlFinal = true;
  QTreeView::reset();
  if (model() && model()->rowCount() > 0)
    AjustaColumnas(0, model()->rowCount() - 1);
}

void TRejillaRenglones::doItemsLayout()
{
  const int desde = FDesdeFila;
  const bool soloAlFinal = FSoloAlFinal;
  FDesdeFila = -1;
  FSoloAlFinal = true;
  QWidget* v = viewport();
  if (desde < 0 || !v->updatesEnabled()) {
    QTreeView::doItemsLayout();
    return;
  }
  // The item layout ends by repainting the whole viewport; only the rows from the first
  // inserted or removed one down have moved. The attribute, unlike setUpdatesEnabled, drops
  // that repaint without asking for another when it is cleared.
  // The header lays its sections out again with the rows and repaints itself whole; with as
  // many sections as columns, nothing of it changed (a section resized paints itself).
  QWidget* encabezado = header()->viewport();
  const bool mismoEncabezado = model() && header()->count() == model()->columnCount() && encabezado->updatesEnabled();
  v->setAttribute(Qt::WA_UpdatesDisabled, true);
  if (mismoEncabezado)
    encabezado->setAttribute(Qt::WA_UpdatesDisabled, true);
  QTreeView::doItemsLayout();
  v->setAttribute(Qt::WA_UpdatesDisabled, false);
  if (mismoEncabezado)
    encabezado->setAttribute(Qt::WA_UpdatesDisabled, false);
  const int filas = model() ? model()->rowCount() : 0;
  const QRect franja = FranjaFilas(qMin(desde, filas - 1), soloAlFinal ? filas - 1 : -1);
  // With no row left at or after it, what was below the last row is cleared.
  v->update(franja.isValid() ? franja : v->rect());
}

int AnchoDado(const QTreeView& Vista, int Columna)
{
  if (const auto* r = qobject_cast<const TRejillaRenglones*>(&Vista))
    return r->AnchoDado(Columna);
  return Vista.header()->sectionSize(Columna);
}

void PesoPedidoPara(Ventas::TfrmVentas& Ventas, const TArticuloItem& Renglon)
{
  BasculaUnit::TBascula* b = rezConsts::oBascula;
  // Read continuously, the readings the port already holds (the till was busy) come in first,
  // while no request is open (this one replaces any earlier one): the newest of them is the
  // weight, none of the older ones.
  if (b && b->TipoEscaneo() != 0) {
    Ventas.RQPeso = false;
    b->RecibePendiente();
  }
  Ventas.RQPeso = true;
  Ventas.setProperty(kRenglonPeso, QVariant::fromValue(Renglon.Id));
  Ventas.PesoRechazoAvisado = false;
  if (!b)
    return;
  // A scale that sends nothing is told (the line keeps its quantity and the request stays
  // open, so the weight is taken when the scale sends it); what asked for the weight (a code
  // being entered) still completes.
  if (b->TipoEscaneo() != 0) {
    // Read continuously: the last text is the weight only while the scale keeps sending;
    // an older one is what an unplugged scale last weighed.
    if (const std::optional<QByteArray> peso = b->PesoReciente())
      // A reading refused here is told; the request stays open for the next reading.
      rezFunc::ProtegeAccion([&] { Ventas.RS232ReceiveCallBack(QString::fromLatin1(*peso)); });
    else
      BasculaUnit::AvisaSinRespuesta();
    return;
  }
  b->Send(QStringLiteral("P"));
  BasculaUnit::EsperaRespuesta(&Ventas, [&Ventas] { return Ventas.RQPeso; });
}

bool UnidadSePesa(int Unidad)
{
  return db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT Use FROM UseBascula WHERE unidad = :unidad"))
             .p(QStringLiteral("unidad"), Unidad)
             .Escalar()
             .toInt() == 1;
}

void DescartaPesoPedido(Ventas::TfrmVentas& Ventas, const TArticuloItem& Renglon)
{
  if (!Ventas.RQPeso)
    return;
  // Without a recorded request the reading goes to the focused line.
  const QVariant pedido = Ventas.property(kRenglonPeso);
  const bool delRenglon = pedido.isValid() ? pedido.toULongLong() == Renglon.Id
                                           : Ventas.CurrentTicket && Ventas.CurrentTicket->FocusedItem == &Renglon;
  if (!delRenglon)
    return;
  Ventas.RQPeso = false;
  Ventas.setProperty(kRenglonPeso, QVariant());
  BasculaUnit::RespuestaRecibida(&Ventas);
}

bool MismasUnidades(const QToolBar& Barra, std::initializer_list<const QMenu*> Menus,
                    const VentasTypes::TEquivalenciasManager* Unidades)
{
  const qsizetype n = Unidades ? Unidades->Count() : 0;
  const QList<QAction*> barra = Barra.actions();
  if (n == 0) {
    for (const QMenu* menu : Menus)
      if (!menu->isEmpty())
        return false;
    return barra.size() == 1 && barra.front()->text() == QLatin1String("N/A");
  }
  if (barra.size() != 2 * n - 1)
    return false;
  for (const QMenu* menu : Menus) {
    const QList<QAction*> a = menu->actions();
    if (a.size() < n)
      return false;
    for (qsizetype k = 0; k < n; ++k) {
      const VentasTypes::TEquivalencia* eq = Unidades->Items(int(k));
      if (a[k]->data() != QVariant(eq->Unidad) || a[k]->text() != eq->Nombre)
        return false;
    }
  }
  return true;
}

} // namespace VentasRejilla

namespace Ventas {

namespace {

// The line of the ticket with that Id, or null when it left the ticket.
TArticuloItem* RenglonPorId(const TVenta* Venta, quint64 Id)
{
  if (!Venta)
    return nullptr;
  for (const auto& r : Venta->List())
    if (r->Id == Id)
      return r.get();
  return nullptr;
}

// The ticket's focused line when it is still one of its lines.
TArticuloItem* RenglonEnfocado(const TVenta* Venta)
{
  if (!Venta || !Venta->FocusedItem || Venta->IndexOf(Venta->FocusedItem) < 0)
    return nullptr;
  return Venta->FocusedItem;
}

// Takes the items off the menu or toolbar from the one at Desde on; the ones it owns are freed.
void VaciaAcciones(QWidget* w, qsizetype Desde = 0)
{
  const QList<QAction*> acciones = w->actions();
  for (qsizetype i = Desde; i < acciones.size(); ++i) {
    w->removeAction(acciones[i]);
    if (acciones[i]->parent() == w)
      acciones[i]->deleteLater();
  }
}

} // namespace

void TfrmVentas::RefrescaLista() { Modelo->Sincroniza(); }

void TfrmVentas::SeleccionaRenglon()
{
  const int n = Modelo->rowCount();
  if (n == 0)
    return;
  int fila = CurrentTicket && CurrentTicket->FocusedItem ? CurrentTicket->IndexOf(CurrentTicket->FocusedItem) : -1;
  if (fila < 0 || fila >= n)
    fila = n - 1;
  const QModelIndex i = Modelo->index(fila, VentasRejilla::colArticulo);
  lstArticulos->setCurrentIndex(i);
  lstArticulos->scrollTo(i);
}

void TfrmVentas::RepintaRenglon(const TArticuloItem* Renglon)
{
  // Whatever changed with the line (and with the others: pricing one may touch them) is
  // painted again, and nothing else.
  if (Renglon)
    Modelo->Sincroniza();
}

void TfrmVentas::lstArticulosChange()
{
  const QModelIndex actual = lstArticulos->currentIndex();
  TArticuloItem* r = actual.isValid() ? Modelo->Renglon(actual.row()) : nullptr;
  if (r) {
    CurrentTicket->FocusedItem = r;
    lblVentasSemana->setText(r->CantidadVendidaSemanal);
    // A line sold below its cost shows its selection in the warning colour. The palette is
    // set only when a colour changes: setting it repaints the whole grid and its header.
    const QColor seleccion = r->Precio >= r->Costo ? SelectionColor : ErrorPrecioColor;
    QPalette p = lstArticulos->palette();
    bool cambia = false;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
      cambia = cambia || p.color(g, QPalette::Highlight) != seleccion ||
               p.color(g, QPalette::HighlightedText) != SelectionTextColor;
      p.setColor(g, QPalette::Highlight, seleccion);
      p.setColor(g, QPalette::HighlightedText, SelectionTextColor);
    }
    if (cambia)
      lstArticulos->setPalette(p);
  } else {
    // No line in focus (the last one deleted, an empty ticket shown): no article's weekly
    // sales stay on show.
    lblVentasSemana->setText(ui::FormatFloat(QStringLiteral("#,##0.00"), 0));
  }
  // The units on show stay when the line has the same ones (most lines of a ticket are sold
  // by the piece): rebuilding them re-lays out the toolbar and repaints the window.
  if (VentasRejilla::MismasUnidades(*EqToolbar, {UnidadesPopupMenu, mnuEquivalencias}, r ? &r->EqManager() : nullptr))
    return;
  const int n = r ? int(r->EqManager().Count()) : 0;
  if (n == 0) {
    // The items go later: this may run inside the handler of one of them.
    for (QWidget* w : {static_cast<QWidget*>(UnidadesPopupMenu), static_cast<QWidget*>(mnuEquivalencias)})
      VaciaAcciones(w);
    EqToolbar->setUpdatesEnabled(false);
    LimpiaEquivalencias();
    EqToolbar->setUpdatesEnabled(true);
    return;
  }

  // The items already there take the line's units; only another number of units adds or
  // takes away items (each item added to the toolbar builds a button). An item's k-th place
  // keeps its Ctrl+k, and what it does reads its unit from the item.
  auto nuevo = [this](QWidget* dueno, Qt::ShortcutContext contexto, int k) {
    auto* a = new QAction(dueno);
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::number(k + 1)));
    a->setShortcutContext(contexto);
    connect(a, &QAction::triggered, this,
            [this, a] { rezFunc::ProtegeAccion([this, a] { CambiaUnidad(a->data().toInt()); }); });
    dueno->addAction(a);
    return a;
  };
  const VentasTypes::TEquivalenciasManager& unidades = r->EqManager();
  // Shown in the menus; the keys themselves reach the toolbar item.
  for (QMenu* menu : {UnidadesPopupMenu, mnuEquivalencias}) {
    const QList<QAction*> hay = menu->actions();
    for (int k = 0; k < n; ++k) {
      QAction* a = k < hay.size() ? hay[k] : nuevo(menu, Qt::WidgetShortcut, k);
      a->setText(unidades.Items(k)->Nombre);
      a->setData(unidades.Items(k)->Unidad);
    }
    VaciaAcciones(menu, n);
  }
  EqToolbar->setUpdatesEnabled(false);
  // The toolbar holds the units with separators between them, or the single "N/A" item.
  if (const QAction* primera = EqToolbar->actions().value(0); !primera || !primera->data().isValid())
    VaciaAcciones(EqToolbar);
  const QList<QAction*> barra = EqToolbar->actions();
  for (int k = 0; k < n; ++k) {
    QAction* t = nullptr;
    if (2 * k < barra.size()) {
      t = barra[2 * k];
    } else {
      if (k > 0)
        EqToolbar->addSeparator();
      t = nuevo(EqToolbar, Qt::WindowShortcut, k);
    }
    t->setText(unidades.Items(k)->Nombre + QStringLiteral("       Ctrl+") + QString::number(k + 1));
    t->setData(unidades.Items(k)->Unidad);
  }
  VaciaAcciones(EqToolbar, 2 * n - 1);
  EqToolbar->setUpdatesEnabled(true);
}

void TfrmVentas::LimpiaEquivalencias()
{
  VaciaAcciones(EqToolbar);
  auto* na = new QAction(QStringLiteral("N/A"), EqToolbar);
  EqToolbar->addAction(na);
}

void TfrmVentas::lstArticulosDblClick()
{
  TArticuloItem* r = RenglonEnfocado(CurrentTicket);
  if (!r)
    return;
  const QString mensaje =
      QStringLiteral("(Caja ") + QString::number(iCaja) + QStringLiteral(", artículo: ") + r->Articulo + QStringLiteral(")");
  Autoriza::TAutorizacion autorizacion{QStringLiteral("V22"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, mensaje, false, &autorizacion.Usuario))
    return;
  const quint64 id = r->Id;
  const int clave = r->Clave;
  // The article window confirms the leave when it saves: it may stay open while it is taken away.
  if (!Articulos::TfrmArticulos::AbreParaModificar(this, clave, &autorizacion))
    return;
  // The article window may have run a while: the line must still be in the ticket.
  r = RenglonPorId(CurrentTicket, id);
  if (!r)
    return;
  // The line is read again from the changed article in the quantity and unit it has.
  const QString codigo = r->IsEquivalencia && !r->CodigoEq.isEmpty() ? r->CodigoEq : r->Codigo;
  AgregaArticulo(r->Cantidad.toSqlText() + QStringLiteral("*") + codigo, r);
}

void TfrmVentas::BuscaDescripcion(const QString& Texto)
{
  rezFunc::QuitaComillasEdit(txtDescripcion);
  ArticuloBusq::TfrmArticuloBusq picker(this);
  picker.sArticulo = Texto.trimmed();
  picker.ShowModal();
  if (picker.bSelec) {
    const QString codigo = picker.GetCodigo();
    if (Config.Enfoque)
      KeyFocus = tkCodigo;
    const QString caja = txtCodigo->text();
    const int asterisco = caja.indexOf(QLatin1Char('*'));
    if (asterisco >= 0) {
      // A quantity typed before the search stays in front of the code.
      txtCodigo->setText(caja.left(asterisco + 1) + codigo);
      if (asterisco == 0) {
        txtCodigo->selectAll();
        txtCodigo->setFocus();
      }
    } else {
      txtCodigo->setText(codigo);
    }
    AgregaArticulo();
  } else {
    txtCodigo->clear();
    if (Config.Enfoque)
      KeyFocus = tkCodigo;
  }
  txtDescripcion->clear();
  CodigoFoco();
}

void TfrmVentas::txtDescripcionKeyPress(QKeyEvent* e, bool& Consumida)
{
  const int k = e->key();
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  if (Config.bLetras) {
    Consumida = enter;
    return;
  }
  // Digits and backspace only; the keys that move or leave the box keep working.
  if (k == Qt::Key_Backspace || k == Qt::Key_Tab || k == Qt::Key_Backtab)
    return;
  if (e->matches(QKeySequence::Paste)) {
    Consumida = true;
    return;
  }
  const QString t = e->text();
  if (enter) {
    Consumida = true;
    return;
  }
  if (t.isEmpty() || e->modifiers().testFlag(Qt::ControlModifier) || e->modifiers().testFlag(Qt::AltModifier))
    return;
  if (t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'))
    return;
  Consumida = true;
}

void TfrmVentas::txtDescripcionKeyDown(QKeyEvent* e, bool& Consumida)
{
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    PasaTeclaRejilla(e);
    Consumida = true;
  }
}

void TfrmVentas::txtDescripcionKeyUp(QKeyEvent* e)
{
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !txtDescripcion->text().isEmpty())
    BuscaDescripcion(txtDescripcion->text());
}

void TfrmVentas::RS232ReceiveCallBack(const QString& Texto)
{
  const QString peso = BasculaUnit::SoloPeso(Texto);
  if (Config.bShowBascula)
    lblPesoBascula->setText(peso);
  if (!RQPeso)
    return;
  BasculaUnit::RespuestaRecibida(this);
  // Only a number of 0 or more is a weight (the scale writes it with a point whatever the
  // regional settings say); anything else is refused once and the request stays open.
  const std::optional<Currency> leido = BasculaUnit::PesoDelPedido(Texto, PesoRechazoAvisado);
  if (!leido)
    return;
  const Currency cantidad = *leido;
  const QVariant pedido = property(VentasRejilla::kRenglonPeso);
  if (Config.EnableSensorPesoMinimo && cantidad < Config.SensorPesoMinimo) {
    // The request is used up: the cashier asks again.
    RQPeso = false;
    setProperty(VentasRejilla::kRenglonPeso, QVariant());
    return;
  }
  if (!(cantidad > Currency()) && txtComprobante->text() != QStringLiteral("DEVOLUCION")) {
    // Nothing on the plate yet: no quantity, as a typed 0 is none (a return may give back
    // none of a line). The line keeps what it has; told once per request, which stays open
    // for the weight that follows.
    if (!PesoRechazoAvisado) {
      PesoRechazoAvisado = true;
      ReproduceError();
      ui::MessageBox(QStringLiteral("La cantidad es Incorrecta!!!"), QStringLiteral("Error"),
                     ui::MB_OK | ui::MB_ICONERROR);
    }
    return;
  }
  RQPeso = false;
  setProperty(VentasRejilla::kRenglonPeso, QVariant());

  // The weight goes to the line that asked for it while it is still in the shown ticket;
  // without a recorded request, to the focused line.
  TArticuloItem* r = pedido.isValid() ? RenglonPorId(CurrentTicket, pedido.toULongLong()) : RenglonEnfocado(CurrentTicket);
  if (!r || r->Tipo != 0)
    return;
  if (!CabeCambio(r, [&](TArticuloItem& p) {
        p.Cantidad = cantidad;
        if (Config.AutoPrecio)
          Motor->AplicaMultiPrecio(p);
        Motor->AplicaDescuentoVolumen(p);
      }))
    return;   // the cashier asks again
  const Currency anterior = r->Cantidad;
  r->Cantidad = cantidad;
  if (Config.AutoPrecio)
    Motor->AplicaMultiPrecio(*r);
  Motor->AplicaDescuentoVolumen(*r);
  Motor->VerificaExistencia(*CurrentTicket, *r);
  if (Motor->bEliminaArtSinExistencia && !SystemStates.Contains(stFindingCode)) {
    // Stock may not go negative: the line keeps the quantity it had, as with a typed one, and
    // the refusal is not left behind for the next line entered. (A weight read while the code
    // entry adds the line is refused by the entry's own stock check of the line.)
    Motor->bEliminaArtSinExistencia = false;
    r->Cantidad = anterior;
    if (Config.AutoPrecio)
      Motor->AplicaMultiPrecio(*r);
    Motor->AplicaDescuentoVolumen(*r);
  }
  // The weight may complete or break a promotion's set, as the same quantity typed does.
  AplicaPromociones(*CurrentTicket);
  PreciaRenglon(*r);
}

void TfrmVentas::SolicitarPeso1Click()
{
  TArticuloItem* r = RenglonEnfocado(CurrentTicket);
  if (!r || !rezConsts::bBascula || r->Tipo != 0 || !r->UseBascula)
    return;
  VentasRejilla::PesoPedidoPara(*this, *r);
}

} // namespace Ventas
