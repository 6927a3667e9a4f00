#pragma once
// The ticket grid of the sales screen: a table model over the lines of the screen's current
// ticket, one row per line in ticket order, texts computed when asked.
//
// A scan must cost the same on the first line as on the hundredth, so the grid follows the
// ticket row by row: the model remembers which line each row shows and what it showed, and
// Sincroniza tells the view only the rows inserted, removed or changed since (never a reset for
// a line). The view paints again only those rows, and widens a column when a row it is told
// about does not fit, without measuring the others.
//
// Columns 0 and 1 are narrow and empty; 2 to 10 show the code, article, quantity, unit, unit
// price, discount, net price, amount and stock. Captions and column colours come from the
// screen's personalisation (CaptionsColumnas, ColoresColumnas); a line missing the CFDI data
// the invoice checks look for is painted in the warning colour while those checks show it.
#include <QAbstractTableModel>
#include <QColor>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/money/Currency.h"

namespace VentasTypes {
class TArticuloItem;
class TEquivalenciasManager;
}

class QMenu;
class QToolBar;

namespace Ventas {
class TfrmVentas;
}

namespace Documentos {
class TPantallaDocumento;
class TRenglon;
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

// Whether a screen's unit items already offer Unidades (none: the toolbar's single "N/A" item
// and no unit item in the menus), in its order and with its names: the toolbar holds the units
// with separators between them, each menu starts with one item per unit. Rebuilding the items
// re-lays out the toolbar and repaints the window, so a screen keeps them when the newly
// selected line has the same units (most lines are bought and sold by the piece).
bool MismasUnidades(const QToolBar& Barra, std::initializer_list<const QMenu*> Menus,
                    const VentasTypes::TEquivalenciasManager* Unidades);

// Asks the scale's next weight for the line (RQPeso): "P" to a scale read on request; the last
// reading, at once, from a scale read continuously. The answer goes to that line while it is
// still in the screen's shown ticket, whichever line the cashier is on by then, and to no
// line once it has left the ticket. A reading that is no weight is told once per request and
// the request stays open. Every request for a line's weight goes through here.
void PesoPedidoPara(Ventas::TfrmVentas& Ventas, const VentasTypes::TArticuloItem& Renglon);
// The line's quantity or unit was set otherwise (typed, or another unit chosen): a weight still
// asked for it is no longer awaited, so a late reading never replaces what the cashier set nor
// counts kilos in the new unit. A request for another line stays open.
void DescartaPesoPedido(Ventas::TfrmVentas& Ventas, const VentasTypes::TArticuloItem& Renglon);
// Whether a unit is weighed on the scale (table UseBascula, Use = 1; no row: not weighed), for a
// line whose unit is set other than by a scan (a unit change, a ticket taken up again).
bool UnidadSePesa(int Unidad);

// The width given to a column of a grid (TRejillaRenglones::AnchoDado; for any other view,
// the column's width).
int AnchoDado(const QTreeView& Vista, int Columna);

// What a grid of document lines shows: the lines in document order, each known by an Id that
// stays with the line while it is in the document, and their cells. The till's ticket and a
// purchase are both shown through one of these by TModeloRejilla and TRejillaRenglones.
class IDocumentoRejilla {
public:
  virtual ~IDocumentoRejilla() = default;
  virtual int Columnas() const = 0;
  virtual int Lineas() const = 0;
  virtual quint64 IdLinea(int Linea) const = 0;
  // The values a line's cells and colours come from: equal lists paint the same row.
  virtual QVariantList Valores(int Linea) const = 0;
  // A cell of a line (display text, alignment, background, ...).
  virtual QVariant Dato(int Linea, int Columna, int Rol) const = 0;
  virtual QVariant Titulo(int Columna) const = 0;
};

// A document screen's lines in its grid. The cells every screen paints alike come from here:
// amounts aligned to the right, the whole line in a colour of its own when it has one, else the
// screen's colour for the column, and the screen's captions. The screen gives its lines, their
// texts and which columns hold amounts.
class TDocumentoPantalla : public IDocumentoRejilla {
public:
  TDocumentoPantalla(const Documentos::TPantallaDocumento& Pantalla, int Columnas);

  int Columnas() const override { return FColumnas; }
  quint64 IdLinea(int Linea) const override;
  QVariant Dato(int Linea, int Columna, int Rol) const override;
  QVariant Titulo(int Columna) const override;

protected:
  virtual const Documentos::TRenglon& Renglon(int Linea) const = 0;
  virtual QString Texto(int Linea, int Columna) const = 0;
  virtual bool Numerica(int Columna) const = 0;
  // The colour of the whole line, or an invalid colour when it takes the columns' colours.
  virtual QColor ColorLinea(int Linea) const = 0;
  // The caption of a column the screen has not personalised.
  virtual QString TituloPorOmision(int Columna) const = 0;

private:
  const Documentos::TPantallaDocumento& FPantalla;
  const int FColumnas;
};

// The rows of a document's lines, over an IDocumentoRejilla (not owned).
class TModeloRejilla : public QAbstractTableModel {
  Q_OBJECT

public:
  TModeloRejilla(IDocumentoRejilla* Documento, QObject* Padre);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The position in the document of the line a row shows, or -1 when that line has left the
  // document since the last Sincroniza.
  int Linea(int Fila) const;

  // The rows follow the document again (RefrescaLista): the lines added, removed or changed
  // since the last call become row inserts, removals and changes; only another document,
  // whose lines share no row with the one shown, resets the model.
  void Sincroniza();
  // Only the lines added and removed since the last call become row inserts and removals; the
  // rows kept are compared with their lines at the next Sincroniza. For a change that only
  // added or removed lines and has a Sincroniza to come (a scan, whose totals follow): reading
  // the values of every row kept costs as much as the rest of the grid's work on a long ticket.
  void SincronizaFilas();
  // Every row's cells are painted again (the rows stay), whether their values changed or not:
  // for what a row's values do not show, such as the screen's missing-CFDI colouring.
  void RepintaTodo();
  // The captions were personalised again.
  void RepintaEncabezado();

protected:
  // For a model that builds its document after the base (null: an empty grid).
  void FijaDocumento(IDocumentoRejilla* Documento) { FDocumento = Documento; }

private:
  // What a row shows: the line it belongs to and the values its cells come from.
  struct TFila {
    quint64 Id = 0;
    QVariantList Valores;
  };
  TFila FilaDe(int Linea) const;
  void AvisaCambios(int Desde, int Hasta);
  // The inserts and removals; whether the rows kept are compared too.
  void Sigue(bool Valores);

  IDocumentoRejilla* FDocumento;
  std::vector<TFila> FFilas;
};

// The till's ticket grid: the rows of the screen's current ticket.
class TModeloRenglones : public TModeloRejilla {
  Q_OBJECT

public:
  TModeloRenglones(Ventas::TfrmVentas* Ventas, QTreeView* Vista);
  ~TModeloRenglones() override;

  // The line a row shows, or null when that line has left the ticket since the last Sincroniza.
  VentasTypes::TArticuloItem* Renglon(int Fila) const;

private:
  class TTicket;
  std::unique_ptr<TTicket> FTicket;
  Ventas::TfrmVentas* FVentas;
};

// The view of the ticket grid. A change of one row paints that row's strip; rows appended paint
// only themselves, rows inserted before others or removed paint from the first of them down
// (not the whole grid, which Qt's item layout would otherwise repaint after every insert). A
// column whose new or changed cell does not fit is widened to fit it, except the article
// description, which keeps the width given to it and is shown elided; the columns are never
// measured over every row for a line. The scroll bars are drawn flat in the palette's colours:
// the vertical one changes with every line once the ticket fills the grid, the horizontal one
// (a grid wider than the window, as the purchase's) is painted again with it, and the style's
// shaded bar costs as much to paint as the rows themselves.
//
// A grid told to (LlenaCon) lets one column take the width the others leave free, so no
// blank strip stays at the right while that column's texts are cut.
class TRejillaRenglones : public QTreeView {
  Q_OBJECT

public:
  explicit TRejillaRenglones(QWidget* parent = nullptr);

  void doItemsLayout() override;
  void reset() override;
  // The header gets a selection of its own: it highlights no section, and sharing the grid's
  // would make it repaint its whole width at every change of the current row (every scan).
  void setSelectionModel(QItemSelectionModel* Seleccion) override;

  // Column Columna takes the viewport's width left free by the other shown columns, and
  // never less than the width given to it (by the personalisation, by code or by the
  // cashier dragging its border). The grid keeps it so as the grid, the scroll bar and the
  // other columns change.
  void LlenaCon(int Columna);
  // The width given to a column: for the column that fills the grid, its width before
  // filling (what the personalisation stores), for any other its width.
  int AnchoDado(int Columna) const;
  // Run when the viewport changes its size (after the filling column follows it).
  std::function<void()> AlCambiarTamano;

protected:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  // The rows moved under a resting pointer (a scan scrolls the grid by a row): the base view
  // asks the window system where the pointer is, a round trip to the X server, and paints
  // again the row it left and the row now under it, for the style to highlight the row under
  // the pointer. A style that highlights it has the viewport get hover events; without them
  // nothing shows which row is under the pointer, and the scroll paints only the rows it
  // brings in.
  void verticalScrollbarValueChanged(int value) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  bool viewportEvent(QEvent* event) override;

private:
  // The filling column to the free width (LlenaCon).
  void Llena();
  int FColumnaLlena = -1;
  int FAnchoDado = 0;
  bool FLlenando = false;
  bool FConectada = false;

  // Widens the columns that the rows Desde..Hasta do not fit in. A cell whose text, with the
  // largest margin the delegate has added to a text so far (FMargenCelda), fits its column
  // is not measured by the delegate.
  void AjustaColumnas(int Desde, int Hasta);
  int FMargenCelda = -1;
  QPointer<QItemSelectionModel> FSeleccionEncabezado;
  // The strip of the viewport from the top of row Fila down to the bottom (Hasta = -1) or
  // to the bottom of row Hasta.
  QRect FranjaFilas(int Fila, int Hasta) const;

  // The first row whose place changed since the last item layout, -1 for none, and whether
  // every change since was rows added after the last one (nothing below them moved).
  int FDesdeFila = -1;
  bool FSoloAlFinal = true;
};

} // namespace VentasRejilla
