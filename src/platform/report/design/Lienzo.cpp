/*
 * Shows one page of a report design in a scrolling widget and turns mouse, keyboard and drop input
 * into edits of the document. The document owns the nodes; its signals come back here to replace a
 * lost page pointer, mark the cached drawing stale and repaint. Positions live in three systems:
 * widget pixels, page units from the paper's corner, and each node's own rectangle, counted from
 * its band or from the area inside the margins. A mouse press chooses a drag mode, moves only
 * preview it, and the release makes the edit. Several node pointers are kept between events, so
 * they are looked up in the document or page order before use.
 */
#include "platform/report/design/Lienzo.h"

#include "platform/report/ObjectItems.h"
#include "platform/report/design/Comandos.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <functional>

namespace report::design {

namespace {

constexpr double kRegla = 20;       // ruler strip, widget pixels
constexpr double kBorde = 10;       // grey border around the paper, widget pixels
constexpr double kTira = 16;        // band caption strip above the band, report units
constexpr double kManija = 5;       // handle size, widget pixels
constexpr double kMinimo = 4;       // a drag shorter than this (widget pixels) is a click
const QSizeF kTamanoNuevo(100, 20); // an object placed without a drag, report units
const QSizeF kTamanoCampo(120, 18); // the text a data field is placed as

const QString kGuiasH = QStringLiteral("HGuides.Text");
const QString kGuiasV = QStringLiteral("VGuides.Text");

// Reads one number per line. Runs of line breaks count as one separator and lines that are not
// numbers are dropped, so "10", an empty line, "abc" and "25.5" give 10 and 25.5. Without a page
// the list is empty.
std::vector<double> leeGuias(const TNodo* pagina, const QString& atributo) {
  std::vector<double> out;
  if (!pagina) return out;
  static const QRegularExpression separador(QStringLiteral("[\r\n]+"));
  for (const QString& s : pagina->Atributo(atributo).split(separador, Qt::SkipEmptyParts)) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (ok) out.push_back(v);
  }
  return out;
}

// Writes the form leeGuias reads back. The text has to come out the same for the same values,
// because guardaGuias compares it with the stored attribute to decide whether anything changed.
// Ten significant digits are kept.
QString escribeGuias(const std::vector<double>& v) {
  QStringList l;
  for (double x : v) l << QString::number(x, 'g', 10);
  return l.join(QStringLiteral("\r\n"));
}

// Compares addresses and never looks inside a node, so it may be asked about a pointer whose node
// has been deleted.
bool contiene(const std::vector<TNodo*>& v, const TNodo* n) { return std::find(v.begin(), v.end(), n) != v.end(); }

// Lines have no area: they are hit and drawn with a little room around them.
QRectF holgado(const QRectF& r, double h) {
  return r.normalized().adjusted(r.width() < h ? -h : 0, r.height() < h ? -h : 0, r.width() < h ? h : 0,
                                 r.height() < h ? h : 0);
}

} // namespace

// The page's objects turned into drawing items by the engine's own object drawing; objects
// the engine does not draw are listed apart and shown as hatched boxes.
class TDibujoPagina {
public:
  // Must stay declared before Items, which is constructed with a reference to it.
  TfrxPreviewPages Paginas;
  TObjectItems Items{Paginas};
  struct TDesconocido {
    QRectF Rect;
    QString Clase;
  };
  std::vector<TDesconocido> Desconocidos;

  // Starts again with a single blank page. It has to run before Agrega, which draws on the last
  // page.
  void Limpia(double anchoMm, double altoMm) {
    Paginas.Clear();
    Items.Reset();
    Desconocidos.clear();
    Paginas.AddPage(anchoMm, altoMm);
  }
  // The rectangle is in page units from the paper's corner, not the node's own coordinates. When
  // ParseObject gives nothing back, the class name is kept with the rectangle so that pintaPagina
  // can label the box.
  void Agrega(const TNodo* n, const QRectF& r) {
    std::unique_ptr<TfrxObject> o = ParseObject(n->Clase, n->Atributos);
    if (!o) {
      Desconocidos.push_back({r, n->Clase});
      return;
    }
    Items.AddObject(Paginas.LastPage(), *o, r, Items.DesignContent(*o));
  }
};

TLienzo::TLienzo(TDocumento* documento, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(documento), dibujo_(std::make_unique<TDibujoPagina>()) {
  setObjectName(QStringLiteral("Lienzo"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // Move events are needed with no button down too: mouseMoveEvent reports the position and
  // changes the cursor over handles and band edges.
  viewport()->setMouseTracking(true);
  connect(doc_, &TDocumento::cambiado, this, [this] {
    // The edit may have removed the page being shown. This is settled first, because
    // recuerdaElegido and actualizaTamano both walk pagina_. The first remaining page takes its
    // place, or none if the document has no pages.
    if (pagina_ && !doc_->Contiene(pagina_)) pagina_ = nullptr;
    if (!pagina_) {
      const auto paginas = doc_->Paginas();
      pagina_ = paginas.empty() ? nullptr : paginas.front();
    }
    recuerdaElegido();
    sucio_ = true;
    actualizaTamano();
    viewport()->update();
  });
  // A new document makes the old page, the remembered element and its order meaningless;
  // MuestraPagina drops them all.
  connect(doc_, &TDocumento::documentoReemplazado, this, [this] {
    const auto paginas = doc_->Paginas();
    MuestraPagina(paginas.empty() ? nullptr : paginas.front());
  });
  connect(doc_, &TDocumento::seleccionCambiada, this, [this] {
    recuerdaElegido();
    viewport()->update();
    emit seleccionCambiada();
  });
  const auto paginas = doc_->Paginas();
  pagina_ = paginas.empty() ? nullptr : paginas.front();
  actualizaTamano();
}

// Defined here, where TDibujoPagina is complete, because the unique_ptr needs the full type to
// delete it.
TLienzo::~TLienzo() = default;

// A page that is not in the document is treated as no page. The remembered element and a drag
// under way belong to the page being left, so both are forgotten.
void TLienzo::MuestraPagina(TNodo* pagina) {
  pagina_ = pagina && doc_->Contiene(pagina) ? pagina : nullptr;
  elegido_ = nullptr;
  ordenElegido_.clear();
  arrastre_ = TArrastre::Ninguno;
  sucio_ = true;
  actualizaTamano();
  viewport()->update();
}

void TLienzo::PonZoom(double zoom) {
  // The lower limit also keeps the zoom away from zero, since PuntoEnPagina and NodoEn divide by
  // it.
  zoom_ = std::clamp(zoom, 0.1, 10.0);
  actualizaTamano();
  viewport()->update();
}

void TLienzo::PonRejilla(bool mostrar, double paso, bool ajustar) {
  rejilla_ = mostrar;
  // A step of zero or less is ignored and the former one kept: lugarLibre divides by the step, and
  // the grid loops in pintaPagina advance by it and would not end with zero.
  if (paso > 0) paso_ = paso;
  ajustar_ = ajustar;
  viewport()->update();
}

void TLienzo::PonReglas(bool mostrar) {
  reglas_ = mostrar;
  actualizaTamano();
  viewport()->update();
}

void TLienzo::PonGuias(bool mostrar) {
  guias_ = mostrar;
  viewport()->update();
}

std::vector<double> TLienzo::GuiasHorizontales() const { return leeGuias(pagina_, kGuiasH); }
std::vector<double> TLienzo::GuiasVerticales() const { return leeGuias(pagina_, kGuiasV); }

// Writes only the lists whose text differs, both inside one macro so that they are undone
// together. With nothing changed it returns before opening the macro, leaving no empty step on the
// undo stack.
void TLienzo::guardaGuias(const std::vector<double>& h, const std::vector<double>& v) {
  if (!pagina_) return;
  const QString th = escribeGuias(h), tv = escribeGuias(v);
  const bool cambiaH = th != pagina_->Atributo(kGuiasH), cambiaV = tv != pagina_->Atributo(kGuiasV);
  if (!cambiaH && !cambiaV) return;
  TMacro paso(doc_->Pila(), QStringLiteral("Guías"));
  if (cambiaH) doc_->PonPropiedad(pagina_, kGuiasH, th);
  if (cambiaV) doc_->PonPropiedad(pagina_, kGuiasV, tv);
}

void TLienzo::EliminaGuias() { guardaGuias({}, {}); }

void TLienzo::PonHerramienta(const QString& clase) {
  herramienta_ = clase;
  viewport()->setCursor(clase.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
}

TNodo* TLienzo::insertaObjeto(TNodo* banda, QRectF r) {
  // Copied first, because the next call clears herramienta_.
  const QString clase = herramienta_;
  PonHerramienta({});
  r = r.normalized();
  // A line is stored flat, whatever height the drag had. The rectangle is normalized before this,
  // so a drag upwards or to the left is accepted as well.
  if (clase == QLatin1String("TfrxLineView")) r.setHeight(0);
  TNodo* nuevo = doc_->AgregaObjeto(banda, clase, r);
  emit herramientaTerminada();
  return nuevo;
}

// Moves the selection by delta, in page units, with its first node deciding for all. enDestino
// receives that node's corner as counted from the new band and returns where it should land there;
// it is called only when the node changes band.
void TLienzo::mueve(const std::vector<TNodo*>& sel, QPointF delta, const std::function<QPointF(QPointF)>& enDestino) {
  if (sel.empty()) return;
  // Bands move only up and down, so a purely sideways move of a band ends at the next test.
  if (sel.front()->EsBanda()) delta.setX(0);
  if (delta.isNull()) return;
  // Objects whose first lands on another band go over to that band.
  TNodo* destino = nullptr;
  if (sel.front()->EsObjeto() && sel.front()->Padre && sel.front()->Padre->EsBanda()) {
    // BandaEn takes widget pixels, hence the conversion. Its answer includes the caption strip, so
    // a corner dropped on a band's caption goes to that band. The same band, or a dialog page,
    // leaves destino null and makes this a plain move.
    destino = BandaEn(PuntoEnLienzo(rectNodo(sel.front()).topLeft() + delta));
    if (destino == sel.front()->Padre || (destino && !destino->EsBanda())) destino = nullptr;
  }
  if (!destino) {
    doc_->Mueve(sel, delta);
    return;
  }
  // From here positions count from the new band's corner. With that band at 200 and the first node
  // at 110 on the page, antes is -90. If enDestino returns 30, the nodes that go along shift by
  // 120, and one at 115 lands at 35, still 5 below the first.
  const QPointF base = rectNodo(destino).topLeft();
  const QPointF antes = rectNodo(sel.front()).topLeft() - base;
  const QPointF despues = enDestino(antes);
  // The objects of its band (with their groups) go along with it; the selection's objects of
  // other bands move as far on their own bands.
  const TNodo* origen = sel.front()->Padre;
  // Grupo can bring in nodes that are not selected, and two selected nodes may share a group, so
  // duplicates are filtered; a node handled twice would be shifted twice.
  std::vector<TNodo*> viajan, otros;
  for (TNodo* n : sel)
    if (n->Padre == origen)
      for (TNodo* g : doc_->Grupo(n))
        if (!contiene(viajan, g)) viajan.push_back(g);
  for (TNodo* n : sel)
    if (!contiene(viajan, n)) otros.push_back(n);
  // Changing band and moving the others form one undo step.
  TMacro paso(doc_->Pila(), QStringLiteral("Mover"));
  for (TNodo* n : viajan)
    if (n->EsObjeto() && n->Padre && n->Padre->EsBanda())
      doc_->PasaABanda(n, destino, rectNodo(n).topLeft() - base + (despues - antes));
  if (!otros.empty()) doc_->Mueve(otros, delta);
}

// Chooses where an object goes when no point is given: the band of the first selected node on this
// page that is or has one, then the dialog page itself, then the first band. Null means no page,
// or a report page without bands.
TNodo* TLienzo::BandaDestino() const {
  for (TNodo* n : doc_->Seleccion()) {
    // What stays selected on a page no longer shown is out of sight.
    if (!pagina_ || n->Pagina() != pagina_) continue;
    if (n->EsBanda()) return n;
    if (n->Padre && n->Padre->EsBanda()) return n->Padre;
  }
  if (!pagina_) return nullptr;
  if (pagina_->EsDialogo()) return pagina_;
  const auto bandas = doc_->Bandas(pagina_);
  return bandas.empty() ? nullptr : bandas.front();
}

QRectF TLienzo::lugarLibre(TNodo* banda, QSizeF tamano) const {
  // Below the lowest object, on the grid (the grid step even when the grid does not snap).
  double top = 0;
  for (TNodo* o : doc_->Objetos(banda)) top = std::max(top, o->Rect().normalized().bottom());
  // Rounds up to the next grid line. With a step of 8, a bottom of 24 stays at 24 and one of 25
  // goes to 32. The small subtraction keeps a bottom that rounding left just over a multiple from
  // skipping a whole step. An empty band gives 0.
  return QRectF(QPointF(0, std::ceil(top / paso_ - 1e-9) * paso_), tamano);
}

// Makes room before adding: with a band 20 high and a rectangle ending at 34, the band is taken to
// 34 first. The macro joins the growth and the new object in one undo step, and agrega may open
// its own macro inside it.
TNodo* TLienzo::agregaEnLugar(TNodo* banda, const QRectF& r, const std::function<TNodo*()>& agrega) {
  // A band, or a dialog page, whose height its objects count from.
  if (r.bottom() <= banda->Rect().height()) return agrega();
  TMacro paso(doc_->Pila(), QStringLiteral("Agregar objeto"));
  doc_->CreceHasta(banda, r.bottom());
  return agrega();
}

// Places the chosen tool's object without the mouse. The free place is worked out before
// insertaObjeto, which ends the tool; if there is no tool or no band, nothing changes and the tool
// stays as it was.
TNodo* TLienzo::InsertaEnBanda() {
  TNodo* banda = BandaDestino();
  if (herramienta_.isEmpty() || !banda) return nullptr;
  const QRectF r = lugarLibre(banda, kTamanoNuevo);
  return agregaEnLugar(banda, r, [&] { return insertaObjeto(banda, r); });
}

// A dialog page passes without a message, because BandaDestino returns the page itself there.
bool TLienzo::hayBanda() const {
  if (BandaDestino()) return true;
  ui::MessageDlg(QStringLiteral("La página no tiene bandas: agregue una con el botón \"Banda\" y vuelva a "
                                "presionar Enter. No se agregó ningún objeto."),
                 ui::mtInformation, ui::mbOK);
  return false;
}

TNodo* TLienzo::InsertaCampo(const QString& campo) {
  if (campo.isEmpty() || !hayBanda()) return nullptr;
  TNodo* banda = BandaDestino();
  const QRectF r = lugarLibre(banda, kTamanoCampo);
  TNodo* memo = agregaEnLugar(banda, r, [&] { return agregaCampo(banda, r, campo); });
  if (memo) muestraNodo(memo);
  return memo;
}

// Shared by InsertaCampo and dropEvent. The field name goes into a memo between brackets, so Total
// becomes [Total], and the macro makes undo take away the object and its text together.
TNodo* TLienzo::agregaCampo(TNodo* banda, const QRectF& r, const QString& campo) {
  TMacro paso(doc_->Pila(), QStringLiteral("Agregar campo"));
  TNodo* memo = doc_->AgregaObjeto(banda, QStringLiteral("TfrxMemoView"), r);
  if (memo) doc_->PonTexto(memo, QLatin1Char('[') + campo + QLatin1Char(']'));
  return memo;
}

// --- Geometry ----------------------------------------------------------------------------

QPointF TLienzo::origen() const {
  // Widget position of the paper's top-left corner. It turns negative once scrolled far enough:
  // with rulers shown and the bar at 50 it is 20 + 10 - 50 = -20.
  const double r = reglas_ ? kRegla : 0;
  return QPointF(r + kBorde - horizontalScrollBar()->value(), r + kBorde - verticalScrollBar()->value());
}

// Only the page is scaled by the zoom; the ruler strip and the border on both sides keep their
// pixel size.
QSizeF TLienzo::tamanoContenido() const {
  const QRectF p = rectPagina();
  const double r = reglas_ ? kRegla : 0;
  return QSizeF(r + 2 * kBorde + p.width() * zoom_, r + 2 * kBorde + p.height() * zoom_);
}

QRectF TLienzo::rectPagina() const {
  if (!pagina_) return {};
  if (pagina_->EsDialogo()) return QRectF(0, 0, pagina_->Numero(QStringLiteral("Width"), 300),
                                          pagina_->Numero(QStringLiteral("Height"), 200));
  const double ancho = pagina_->Numero(QStringLiteral("PaperWidth"), 210) * kUnitsPerMm;
  double alto = pagina_->Numero(QStringLiteral("PaperHeight"), 297) * kUnitsPerMm;
  // Roll paper and long designs: the page grows to show every band.
  const double margenes = (pagina_->Numero(QStringLiteral("TopMargin"), 10) +
                           pagina_->Numero(QStringLiteral("BottomMargin"), 10)) * kUnitsPerMm;
  // Uses the band's own rectangle and not rectNodo, which goes through rectCliente back to this
  // method and would recurse without end. Band positions count from the top margin, so both
  // margins are added to the band's bottom.
  for (TNodo* b : doc_->Bandas(pagina_)) alto = std::max(alto, b->Rect().bottom() + margenes + kTira);
  return QRectF(0, 0, ancho, alto);
}

// The paper less its margins. Its top-left corner is the zero point for bands, for objects placed
// directly on the page, for guides and for the reported cursor position. A dialog page has no
// margins.
QRectF TLienzo::rectCliente() const {
  const QRectF p = rectPagina();
  if (!pagina_ || pagina_->EsDialogo()) return p;
  const double l = pagina_->Numero(QStringLiteral("LeftMargin"), 10) * kUnitsPerMm;
  const double r = pagina_->Numero(QStringLiteral("RightMargin"), 10) * kUnitsPerMm;
  const double t = pagina_->Numero(QStringLiteral("TopMargin"), 10) * kUnitsPerMm;
  const double b = pagina_->Numero(QStringLiteral("BottomMargin"), 10) * kUnitsPerMm;
  return p.adjusted(l, t, -r, -b);
}

// Turns a node's own rectangle into page units. With the client corner at (40, 40), a band at top
// 50 and an object at (10, 5) inside it, the object lies at (50, 95). The call for the parent goes
// one level deep, since a band returns from the branch below.
QRectF TLienzo::rectNodo(const TNodo* n) const {
  if (!n) return {};
  const QRectF c = rectCliente();
  if (n->EsBanda()) {
    const QRectF r = n->Rect();
    // A band without a width of its own spans the whole client area.
    return QRectF(c.left() + r.left(), c.top() + r.top(), r.width() > 0 ? r.width() : c.width(), r.height());
  }
  const QRectF r = n->Rect();
  if (n->Padre && n->Padre->EsBanda()) return r.translated(rectNodo(n->Padre).topLeft());
  return r.translated(c.topLeft());
}

// This and PuntoEnPagina are exact inverses: with the origin at (30, 30) and zoom 2, page point
// (10, 5) is widget point (50, 40).
QPointF TLienzo::PuntoEnLienzo(QPointF p) const { return origen() + p * zoom_; }
QPointF TLienzo::PuntoEnPagina(QPointF p) const { return (p - origen()) / zoom_; }

QRectF TLienzo::RectEnLienzo(const TNodo* nodo) const {
  const QRectF r = rectNodo(nodo);
  return QRectF(PuntoEnLienzo(r.topLeft()), r.size() * zoom_);
}

// Snapping depends on ajustar_ alone; showing the grid dots is a separate setting.
double TLienzo::ajusta(double v) const { return ajustar_ ? TDocumento::AjustaRejilla(v, paso_) : v; }

// The order is the drawing order: objects band by band, then those placed directly on the page.
// NodoEn relies on it by searching from the end, so the object drawn last is the one hit.
std::vector<TNodo*> TLienzo::objetosPagina() const {
  std::vector<TNodo*> out;
  if (!pagina_) return out;
  for (TNodo* b : doc_->Bandas(pagina_))
    for (TNodo* o : doc_->Objetos(b)) out.push_back(o);
  for (auto& h : pagina_->Hijos)
    if (h->EsObjeto()) out.push_back(h.get());
  return out;
}

TNodo* TLienzo::NodoEn(QPointF p) const {
  const QPointF u = PuntoEnPagina(p);
  // Three widget pixels expressed in page units, so thin lines are equally easy to hit at any
  // zoom: 1.5 units at zoom 2.
  const double holgura = 3 / zoom_;
  const auto objetos = objetosPagina();
  for (auto it = objetos.rbegin(); it != objetos.rend(); ++it)
    if (holgado(rectNodo(*it), holgura).contains(u)) return *it;
  // A band is taken by its caption strip; its empty paper starts a selection box.
  TNodo* banda = BandaEn(p);
  if (banda && banda->EsBanda() && u.y() < rectNodo(banda).top()) return banda;
  return nullptr;
}

// Takes widget pixels and counts the caption strip as part of the band. The search runs backwards
// so that a later band wins where its strip lies over the one before: with a band from 0 to 50 and
// the next at 55, the strip starts at 39 and takes the points from there on. On a dialog page the
// result is the page, so callers have to check EsBanda.
TNodo* TLienzo::BandaEn(QPointF p) const {
  if (!pagina_) return nullptr;
  const QPointF u = PuntoEnPagina(p);
  if (pagina_->EsDialogo()) return rectPagina().contains(u) ? pagina_ : nullptr;
  const auto bandas = doc_->Bandas(pagina_);
  for (auto it = bandas.rbegin(); it != bandas.rend(); ++it) {
    const QRectF r = rectNodo(*it);
    if (r.adjusted(0, -kTira, 0, 0).contains(u)) return *it;
  }
  return nullptr;
}

// Takes a rectangle in widget pixels, so the handles keep their size at any zoom. The order of the
// points is the handle number used by manijaEn, redimensionado and the cursor table in
// mouseMoveEvent; change them together.
std::vector<QRectF> TLienzo::manijas(const QRectF& r) const {
  const double m = kManija;
  const QPointF pts[8] = {r.topLeft(),    QPointF(r.center().x(), r.top()),    r.topRight(),
                          QPointF(r.right(), r.center().y()),                  r.bottomRight(),
                          QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
  std::vector<QRectF> out;
  for (const QPointF& c : pts) out.emplace_back(c.x() - m / 2, c.y() - m / 2, m, m);
  return out;
}

TNodo* TLienzo::bordeBanda(QPointF p) const {
  if (!pagina_ || pagina_->EsDialogo()) return nullptr;
  for (TNodo* b : doc_->Bandas(pagina_)) {
    const QRectF r = RectEnLienzo(b);
    if (p.x() >= r.left() && p.x() <= r.right() && std::abs(p.y() - r.bottom()) <= 3) return b;
  }
  return nullptr;
}

// Handles answer only when a single object is selected, or -1 is returned. Two extra pixels on
// each side make a 9 pixel target out of a 5 pixel handle; where targets overlap on a small
// object, the lower number wins.
int TLienzo::manijaEn(QPointF p) const {
  const auto& sel = doc_->Seleccion();
  if (sel.size() != 1 || !sel.front()->EsObjeto()) return -1;
  const auto ms = manijas(RectEnLienzo(sel.front()));
  for (size_t i = 0; i < ms.size(); ++i)
    if (ms[i].adjusted(-2, -2, 2, 2).contains(p)) return int(i);
  return -1;
}

// Handles clockwise from the top-left: 0 TL, 1 T, 2 TR, 3 R, 4 BR, 5 B, 6 BL, 7 L. The
// moved edges land on the grid.
QRectF TLienzo::redimensionado(const QRectF& r, int manija, QPointF d) const {
  // Works in the node's own coordinates, with d in page units. Only the edges belonging to the
  // handle are snapped; the others keep their value even when off the grid.
  double l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
  if (manija == 0 || manija == 6 || manija == 7) l = ajusta(l + d.x());
  if (manija == 2 || manija == 3 || manija == 4) rr = ajusta(rr + d.x());
  if (manija == 0 || manija == 1 || manija == 2) t = ajusta(t + d.y());
  if (manija == 4 || manija == 5 || manija == 6) b = ajusta(b + d.y());
  // An edge dragged past the opposite one turns the rectangle over: without snapping, edges 10 and
  // 30 with the right one moved by -50 give -20 to 10.
  return QRectF(QPointF(l, t), QPointF(rr, b)).normalized();
}

// The scroll range is what the content exceeds the viewport by: 1000.4 pixels of content in a 600
// pixel viewport give 401. It has to be called after a change of page, zoom, rulers or widget
// size.
void TLienzo::actualizaTamano() {
  const QSizeF c = tamanoContenido();
  const QSize v = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(c.width())) - v.width()));
  horizontalScrollBar()->setPageStep(v.width());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(c.height())) - v.height()));
  verticalScrollBar()->setPageStep(v.height());
  verticalScrollBar()->setSingleStep(20);
  updateGeometry();
  viewport()->update();
}

QSize TLienzo::sizeHint() const {
  const QSizeF c = tamanoContenido();
  return QSize(int(std::ceil(c.width())), int(std::ceil(c.height())));
}

void TLienzo::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  actualizaTamano();
}

// The whole viewport is painted again instead of being shifted, because the rulers stay in place
// while their marks follow the page.
void TLienzo::scrollContentsBy(int, int) { viewport()->update(); }

// --- Painting ----------------------------------------------------------------------------

void TLienzo::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
  if (pagina_) pintaPagina(p);
  // Painted last, so that the rulers cover the part of the page scrolled beneath them.
  if (reglas_) pintaReglas(p);
}

void TLienzo::pintaReglas(QPainter& p) {
  const QColor fondo(0xF0, 0xF0, 0xF0);
  p.fillRect(QRectF(0, 0, viewport()->width(), kRegla), fondo);
  p.fillRect(QRectF(0, 0, kRegla, viewport()->height()), fondo);
  p.setPen(QColor(0x60, 0x60, 0x60));
  p.drawLine(QPointF(0, kRegla), QPointF(viewport()->width(), kRegla));
  p.drawLine(QPointF(kRegla, 0), QPointF(kRegla, viewport()->height()));
  QFont f = font();
  f.setPixelSize(9);
  p.setFont(f);
  // Marks every millimetre from the paper's corner, numbers every centimetre.
  const QPointF o = origen();
  const double porMm = kUnitsPerMm * zoom_;
  // Below two pixels per millimetre the marks would run together, so only every fifth is drawn.
  const int cada = porMm < 2 ? 5 : 1;
  for (int mm = 0;; mm += cada) {
    const double x = o.x() + mm * porMm;
    if (x > viewport()->width()) break;
    const double largo = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : 3;
    p.drawLine(QPointF(x, kRegla - largo), QPointF(x, kRegla));
    if (mm % 10 == 0 && mm > 0) p.drawText(QPointF(x + 2, 10), QString::number(mm / 10));
  }
  for (int mm = 0;; mm += cada) {
    const double y = o.y() + mm * porMm;
    if (y > viewport()->height()) break;
    const double largo = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : 3;
    p.drawLine(QPointF(kRegla - largo, y), QPointF(kRegla, y));
    if (mm % 10 == 0 && mm > 0) p.drawText(QPointF(2, y + 10), QString::number(mm / 10));
  }
  // Covers the corner again, where marks of both rulers end up when the page is scrolled.
  p.fillRect(QRectF(0, 0, kRegla, kRegla), fondo);
}

void TLienzo::pintaPagina(QPainter& p) {
  const QRectF pag = rectPagina();
  const QRectF cli = rectCliente();
  auto w = [&](const QRectF& r) { return QRectF(PuntoEnLienzo(r.topLeft()), r.size() * zoom_); };
  const bool dialogo = pagina_->EsDialogo();

  p.fillRect(w(pag), dialogo ? QColor(0xEC, 0xE9, 0xD8) : QColor(Qt::white));
  if (!dialogo) {
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
    p.drawRect(w(cli));
  }
  const auto bandas = dialogo ? std::vector<TNodo*>{} : doc_->Bandas(pagina_);

  // Bands: the area, and the caption strip above it with the band's name.
  QFont ft = font();
  ft.setPixelSize(std::max(7, int(std::lround(10 * zoom_))));
  p.setFont(ft);
  for (TNodo* b : bandas) {
    const QRectF r = w(rectNodo(b));
    const QRectF tira(r.left(), r.top() - kTira * zoom_, r.width(), kTira * zoom_);
    p.fillRect(tira, contiene(doc_->Seleccion(), b) ? QColor(0xB8, 0xD0, 0xF0) : QColor(0xDC, 0xE6, 0xF2));
    p.setPen(QColor(0x30, 0x30, 0x50));
    QString titulo = b->Nombre();
    // DataSetName is shown when present; otherwise the value of DataSet serves as its default.
    const QString ds = b->Atributo(QStringLiteral("DataSetName"), b->Atributo(QStringLiteral("DataSet")));
    if (!ds.isEmpty()) titulo += QStringLiteral(": ") + ds;
    p.drawText(tira.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, titulo);
    p.setPen(QPen(QColor(0xA0, 0xB0, 0xC8), 1, Qt::DashLine));
    p.drawRect(r);
  }

  // Grid dots over the bands (over the whole form on a dialog page).
  if (rejilla_ && paso_ * zoom_ >= 4) {
    QPolygonF puntos;
    const std::vector<QRectF> zonas = [&] {
      std::vector<QRectF> z;
      if (dialogo) z.push_back(pag);
      for (TNodo* b : bandas) z.push_back(rectNodo(b));
      return z;
    }();
    for (const QRectF& z : zonas)
      for (double y = 0; y <= z.height(); y += paso_)
        for (double x = 0; x <= z.width(); x += paso_) puntos << PuntoEnLienzo(z.topLeft() + QPointF(x, y));
    p.setPen(QColor(0xB0, 0xB0, 0xB0));
    p.drawPoints(puntos);
  }

  // Objects, drawn as the engine draws them.
  if (sucio_) {
    // The objects are rebuilt only after the document or page changed. They are stored in page
    // units and the zoom is applied when rendering, so scrolling, zooming and selecting reuse the
    // result.
    dibujo_->Limpia(pag.width() / kUnitsPerMm, pag.height() / kUnitsPerMm);
    for (TNodo* o : objetosPagina()) dibujo_->Agrega(o, rectNodo(o));
    sucio_ = false;
  }
  // The painter is shifted to the paper's corner for the engine's drawing only. What follows uses
  // widget coordinates, so the shift must be undone first.
  p.save();
  p.translate(origen());
  p.setRenderHint(QPainter::TextAntialiasing);
  dibujo_->Paginas.RenderPage(0, p, zoom_);
  p.restore();
  for (const auto& d : dibujo_->Desconocidos) {
    const QRectF r = w(d.Rect);
    p.setPen(QPen(QColor(0x90, 0x40, 0x40), 1));
    p.setBrush(QBrush(QColor(0xC0, 0x80, 0x80), Qt::BDiagPattern));
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
    p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, d.Clase);
  }
  // Every object's outline, so that objects without frame or text can still be found.
  p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1, Qt::DotLine));
  for (TNodo* o : objetosPagina()) p.drawRect(w(rectNodo(o)));

  if (guias_) {
    p.setPen(QPen(QColor(0x20, 0x60, 0xE0), 1));
    // Guides are stored from the client area's corner, as mouseReleaseEvent saves them, but are
    // drawn across the whole paper.
    for (double y : GuiasHorizontales()) {
      const double wy = PuntoEnLienzo(QPointF(0, cli.top() + y)).y();
      p.drawLine(QPointF(w(pag).left(), wy), QPointF(w(pag).right(), wy));
    }
    for (double x : GuiasVerticales()) {
      const double wx = PuntoEnLienzo(QPointF(cli.left() + x, 0)).x();
      p.drawLine(QPointF(wx, w(pag).top()), QPointF(wx, w(pag).bottom()));
    }
  }
  pintaSeleccion(p);
}

void TLienzo::pintaSeleccion(QPainter& p) {
  const auto& sel = doc_->Seleccion();
  for (TNodo* n : sel) {
    // Bands get no handles; pintaPagina marks a selected one by the colour of its caption.
    if (!n->EsObjeto() || n->Padre == nullptr) continue;
    const QRectF r = RectEnLienzo(n);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(0, 0, 0));
    for (const QRectF& m : manijas(r)) p.drawRect(m);
    p.setBrush(Qt::NoBrush);
  }
  // The rest previews a drag in progress from the two mouse positions; the document is not touched
  // until the button is released.
  const QPointF d = actual_ - inicio_;
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1, Qt::DashLine));
  switch (arrastre_) {
    case TArrastre::Mover:
      for (TNodo* n : sel) p.drawRect(RectEnLienzo(n).translated(n->EsBanda() ? QPointF(0, d.y()) : d));
      break;
    case TArrastre::Redimensionar:
      if (!sel.empty()) {
        const TNodo* n = sel.front();
        // redimensionado must receive the node's own rectangle, so that the preview snaps exactly
        // as the release will. This offset then takes the result to page units.
        const QPointF base = rectNodo(n).topLeft() - n->Rect().topLeft();
        const QRectF r = redimensionado(n->Rect(), manija_, d / zoom_).translated(base);
        p.drawRect(QRectF(PuntoEnLienzo(r.topLeft()), QSizeF(n->EsBanda() ? rectNodo(n).width() : r.width(), r.height()) * zoom_));
      }
      break;
    case TArrastre::Seleccionar:
    case TArrastre::Insertar:
      p.drawRect(QRectF(inicio_, actual_).normalized());
      break;
    case TArrastre::GuiaH:
      p.drawLine(QPointF(0, actual_.y()), QPointF(viewport()->width(), actual_.y()));
      break;
    case TArrastre::GuiaV:
      p.drawLine(QPointF(actual_.x(), 0), QPointF(actual_.x(), viewport()->height()));
      break;
    case TArrastre::Ninguno: break;
  }
}

// --- Mouse -------------------------------------------------------------------------------

void TLienzo::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pagina_) return QAbstractScrollArea::mousePressEvent(e);
  setFocus(Qt::MouseFocusReason);
  const QPointF pt = e->position();
  inicio_ = actual_ = pt;
  // The tests below run from the most specific target to the least: rulers, chosen tool, handles,
  // band edge, node, empty paper. The first that applies returns; if it starts no drag, the mode
  // stays at Ninguno and the release edits nothing.
  arrastre_ = TArrastre::Ninguno;
  const bool shift = e->modifiers() & Qt::ShiftModifier;

  if (reglas_ && (pt.y() < kRegla || pt.x() < kRegla)) {
    // A horizontal guide is pulled out of the top ruler and a vertical one out of the left ruler.
    // The corner where they meet starts nothing.
    if (pt.y() < kRegla && pt.x() > kRegla) arrastre_ = TArrastre::GuiaH;
    else if (pt.x() < kRegla && pt.y() > kRegla) arrastre_ = TArrastre::GuiaV;
    return;
  }
  if (!herramienta_.isEmpty()) {
    // The band under the press is kept, so the object belongs to it even if the drag ends over
    // another. A press outside the bands starts nothing and leaves the tool chosen.
    bandaInsercion_ = BandaEn(pt);
    if (bandaInsercion_) arrastre_ = TArrastre::Insertar;
    return;
  }
  // Tested before the nodes, because handles stick out of their object and may lie over a
  // neighbour.
  const int m = manijaEn(pt);
  if (m >= 0) {
    manija_ = m;
    arrastre_ = TArrastre::Redimensionar;
    return;
  }
  TNodo* n = NodoEn(pt);
  // An object lying on the band's edge goes first; the edge is taken only where nothing else, or
  // the band itself, is hit.
  if (TNodo* banda = bordeBanda(pt); banda && (!n || n == banda)) {
    // The lower edge of a band changes its height.
    doc_->Selecciona({banda});
    // Handle 5 moves the bottom edge alone. The band was selected by itself just before, since the
    // release resizes only a single selected node.
    manija_ = 5;
    arrastre_ = TArrastre::Redimensionar;
    return;
  }
  if (n) {
    const std::vector<TNodo*> grupo = n->EsObjeto() ? doc_->Grupo(n) : std::vector<TNodo*>{n};
    std::vector<TNodo*> sel = doc_->Seleccion();
    if (shift) {
      // Shift adds or removes the whole group and starts no drag.
      if (contiene(sel, n)) {
        std::erase_if(sel, [&](TNodo* x) { return contiene(grupo, x); });
      } else {
        for (TNodo* g : grupo)
          if (!contiene(sel, g)) sel.push_back(g);
      }
      doc_->Selecciona(sel);
      return;
    }
    // A press on a node already selected keeps the selection, so that several nodes can be dragged
    // together.
    if (!contiene(sel, n)) doc_->Selecciona(grupo);
    arrastre_ = TArrastre::Mover;
    return;
  }
  // What Shift keeps is set aside here, and the release adds the boxed objects to it.
  antesRubber_ = shift ? doc_->Seleccion() : std::vector<TNodo*>{};
  if (!shift) doc_->Selecciona({});
  arrastre_ = TArrastre::Seleccionar;
}

void TLienzo::mouseMoveEvent(QMouseEvent* e) {
  actual_ = e->position();
  emit posicionCursor(PuntoEnPagina(actual_) - rectCliente().topLeft());
  if (arrastre_ != TArrastre::Ninguno) viewport()->update();
  else if (herramienta_.isEmpty()) {
    const int m = manijaEn(actual_);
    static const Qt::CursorShape formas[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // Reached only without a drag or a tool, so the cross cursor of a chosen tool is left alone.
    viewport()->setCursor(m >= 0 ? formas[m] : bordeBanda(actual_) ? Qt::SizeVerCursor : Qt::ArrowCursor);
  }
}

void TLienzo::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(e);
  actual_ = e->position();
  const TArrastre arrastre = arrastre_;
  // Cleared before the edit, since the document's signals may repaint and would otherwise still
  // find a drag to preview.
  arrastre_ = TArrastre::Ninguno;
  const QPointF d = actual_ - inicio_;
  // Both directions must stay under the limit: 2 by 3 pixels is a click, 0 by 5 is a drag.
  const bool corto = std::abs(d.x()) < kMinimo && std::abs(d.y()) < kMinimo;
  const QPointF du = d / zoom_;
  switch (arrastre) {
    case TArrastre::Mover: {
      const auto sel = doc_->Seleccion();
      if (corto || sel.empty()) break;
      // The first selected node lands on the grid; the rest keep their distance to it. On
      // another band the grid counts from that band's corner.
      const QRectF ref = sel.front()->Rect();
      // The difference made by snapping the first node becomes the shift for all: if its left edge
      // goes from 13 to 24, each selected node moves 11, and one at 50 goes to 61. The function
      // passed along snaps again, counting from the new band's corner.
      mueve(sel, QPointF(ajusta(ref.left() + du.x()) - ref.left(), ajusta(ref.top() + du.y()) - ref.top()),
            [&](QPointF antes) { return QPointF(ajusta(antes.x() + du.x()), ajusta(antes.y() + du.y())); });
      break;
    }
    case TArrastre::Redimensionar: {
      const auto sel = doc_->Seleccion();
      if (corto || sel.size() != 1) break;
      const QRectF r = redimensionado(sel.front()->Rect(), manija_, du);
      // A resize that snaps back to the same rectangle makes no edit.
      if (r != sel.front()->Rect()) doc_->Redimensiona(sel.front(), r);
      break;
    }
    case TArrastre::Seleccionar: {
      if (corto) break;
      const QRectF zona(PuntoEnPagina(inicio_), PuntoEnPagina(actual_));
      std::vector<TNodo*> sel = antesRubber_;
      for (TNodo* o : objetosPagina())
        if (holgado(rectNodo(o), 1).intersects(zona.normalized()))
          for (TNodo* g : doc_->Grupo(o))
            if (!contiene(sel, g)) sel.push_back(g);
      doc_->Selecciona(sel);
      break;
    }
    case TArrastre::Insertar: {
      TNodo* banda = bandaInsercion_;
      bandaInsercion_ = nullptr;
      // The document may have changed while the button was down, so the band is looked up before
      // anything is read from it.
      if (!banda || !doc_->Contiene(banda)) break;
      const QPointF base = banda->EsBanda() ? rectNodo(banda).topLeft() : rectCliente().topLeft();
      const QPointF a = PuntoEnPagina(inicio_) - base, b = PuntoEnPagina(actual_) - base;
      // A click: an object of the usual size at the grid point under it.
      const QRectF r = corto ? QRectF(QPointF(ajusta(a.x()), ajusta(std::max(0.0, a.y()))), kTamanoNuevo)
                             : QRectF(QPointF(ajusta(a.x()), ajusta(a.y())), QPointF(ajusta(b.x()), ajusta(b.y())));
      insertaObjeto(banda, r);
      break;
    }
    case TArrastre::GuiaH:
    case TArrastre::GuiaV: {
      const QPointF u = PuntoEnPagina(actual_);
      // A guide released outside the paper is dropped.
      if (!rectPagina().contains(u)) break;
      const QPointF c = u - rectCliente().topLeft();
      std::vector<double> h = GuiasHorizontales(), v = GuiasVerticales();
      if (arrastre == TArrastre::GuiaH) h.push_back(ajusta(c.y()));
      else v.push_back(ajusta(c.x()));
      guardaGuias(h, v);
      break;
    }
    case TArrastre::Ninguno: break;
  }
  viewport()->update();
}

void TLienzo::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(e);
  TNodo* n = NodoEn(e->position());
  if (n) emit editaObjeto(n);
}

// --- Keyboard ----------------------------------------------------------------------------

void TLienzo::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  // Leaves one thing at a time: first the chosen tool, and the selection on a later press. A drag
  // under way is given up too, so its release edits nothing.
  if (k == Qt::Key_Escape) {
    if (!herramienta_.isEmpty()) {
      PonHerramienta({});
      emit herramientaTerminada();
    } else {
      doc_->Selecciona({});
    }
    arrastre_ = TArrastre::Ninguno;
    viewport()->update();
    return;
  }
  if ((k == Qt::Key_Return || k == Qt::Key_Enter) && !herramienta_.isEmpty()) {
    // Without a band the tool stays chosen for one to be added first.
    if (hayBanda())
      if (TNodo* nuevo = InsertaEnBanda()) muestraNodo(nuevo);
    viewport()->update();
    return;
  }
  if (k == Qt::Key_PageDown || k == Qt::Key_PageUp) {
    eligeSiguiente(k == Qt::Key_PageDown ? 1 : -1);
    return;
  }
  if (k == Qt::Key_Delete) {
    if (!doc_->Seleccion().empty()) doc_->Elimina(doc_->Seleccion());
    return;
  }
  if (k != Qt::Key_Left && k != Qt::Key_Right && k != Qt::Key_Up && k != Qt::Key_Down) return QAbstractScrollArea::keyPressEvent(e);
  // A copy holding only objects and bands, because the selection may contain a page and the edits
  // below may change it.
  std::vector<TNodo*> sel;
  for (TNodo* n : doc_->Seleccion())
    if (n->EsObjeto() || n->EsBanda()) sel.push_back(n);
  if (sel.empty()) return;
  // Arrows move by the grid step; with Ctrl by one pixel; with Shift they change the size.
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  // The step is in page units, so what it covers on screen follows the zoom.
  const double paso = ctrl || !ajustar_ ? 1 : paso_;
  const QPointF d(k == Qt::Key_Left ? -paso : k == Qt::Key_Right ? paso : 0,
                  k == Qt::Key_Up ? -paso : k == Qt::Key_Down ? paso : 0);
  if (!shift) {
    // Keys add the plain step without snapping: with a step of 8, an object at 13 goes to 21 and
    // keeps its offset from the grid.
    mueve(sel, d, [d](QPointF antes) { return antes + d; });
  } else {
    // One undo step for all the nodes. Sizes stop at zero: a width of 5 reduced by 8 becomes 0.
    TMacro paso(doc_->Pila(), QStringLiteral("Cambiar tamaño"));
    for (TNodo* n : sel) {
      QRectF r = n->Rect();
      r.setWidth(std::max(0.0, r.width() + d.x()));
      r.setHeight(std::max(0.0, r.height() + d.y()));
      doc_->Redimensiona(n, r);
    }
  }
  // The view follows what the keys move.
  if (doc_->Contiene(sel.front())) muestraNodo(sel.front());
}

// The order PageDown and PageUp follow: each band, then its objects, then those placed directly on
// the page. Unlike objetosPagina, it includes the bands.
std::vector<TNodo*> TLienzo::ordenPagina() const {
  std::vector<TNodo*> orden;
  if (!pagina_) return orden;
  if (!pagina_->EsDialogo())
    for (TNodo* b : doc_->Bandas(pagina_)) {
      orden.push_back(b);
      for (TNodo* o : doc_->Objetos(b)) orden.push_back(o);
    }
  for (auto& h : pagina_->Hijos)
    if (h->EsObjeto()) orden.push_back(h.get());
  return orden;
}

// Remembers the first selected node and the page order while that node is still in it. After a
// deletion neither is replaced until another node is selected, so vecinoDelEliminado can still
// find the old place.
void TLienzo::recuerdaElegido() {
  const auto& sel = doc_->Seleccion();
  TNodo* n = sel.empty() ? nullptr : sel.front();
  // Only pointers are compared here: a node an edit took away may be gone for good.
  std::vector<TNodo*> orden = ordenPagina();
  if (n && contiene(orden, n)) elegido_ = n;
  if (elegido_ && contiene(orden, elegido_)) ordenElegido_ = std::move(orden);
}

// Looks from the deleted element's old place for the nearest one that still exists, going round at
// the ends. With A, B, C, D remembered and D deleted, a step of 1 gives A and a step of -1 gives
// C. Null when nothing was remembered or the element is still on the page.
TNodo* TLienzo::vecinoDelEliminado(int paso) const {
  const std::vector<TNodo*> orden = ordenPagina();
  if (!elegido_ || contiene(orden, elegido_)) return nullptr;
  const auto it = std::find(ordenElegido_.begin(), ordenElegido_.end(), elegido_);
  if (it == ordenElegido_.end()) return nullptr;
  const int total = int(ordenElegido_.size());
  int i = int(it - ordenElegido_.begin());
  for (int vueltas = 1; vueltas < total; ++vueltas) {
    // The second remainder is for negative steps: from 0 with 4 elements, -1 % 4 is -1 in C++, and
    // adding 4 turns it into 3.
    i = ((i + paso) % total + total) % total;
    if (contiene(orden, ordenElegido_[size_t(i)])) return ordenElegido_[size_t(i)];
  }
  return nullptr;
}

void TLienzo::eligeSiguiente(int paso) {
  const std::vector<TNodo*> orden = ordenPagina();
  if (orden.empty()) return;
  const auto& sel = doc_->Seleccion();
  // With the chosen element deleted, the keys go on from where it was.
  if (sel.empty())
    if (TNodo* n = vecinoDelEliminado(paso)) {
      doc_->Selecciona(n->EsObjeto() ? doc_->Grupo(n) : std::vector<TNodo*>{n});
      muestraNodo(n);
      return;
    }
  const int total = int(orden.size());
  const auto actual = sel.empty() ? orden.end() : std::find(orden.begin(), orden.end(), sel.front());
  // With no starting element the index begins just outside the list, so the first step lands on
  // the first element going forward and on the last going back.
  int i = actual == orden.end() ? (paso > 0 ? -1 : total) : int(actual - orden.begin());
  // The members of the chosen group are passed over together.
  for (int vueltas = 0; vueltas < total; ++vueltas) {
    i = ((i + paso) % total + total) % total;
    if (!contiene(sel, orden[size_t(i)])) break;
  }
  TNodo* n = orden[size_t(i)];
  doc_->Selecciona(n->EsObjeto() ? doc_->Grupo(n) : std::vector<TNodo*>{n});
  muestraNodo(n);
}

void TLienzo::muestraNodo(const TNodo* n) {
  QRectF r = RectEnLienzo(n);
  // The caption strip lies above the band's rectangle and is brought into view with it.
  if (n->EsBanda()) r.setTop(r.top() - kTira * zoom_);
  const double regla = reglas_ ? kRegla : 0;
  // With room for the selection's handles.
  const QRectF vista = QRectF(viewport()->rect()).adjusted(regla + kManija, regla + kManija, -kManija, -kManija);
  // Its far edge comes into view unless that would hide its near edge.
  auto desplaza = [](QScrollBar* barra, double cerca, double lejos, double inicio, double fin) {
    // With the view from 25 to 595, a node from 580 to 700 scrolls by 105. One from 100 to 900
    // would need 305, which puts its near edge at -205, so it scrolls by 75 and starts at 25
    // instead.
    double d = 0;
    if (lejos > fin) d = std::ceil(lejos - fin);
    if (cerca - d < inicio) d = std::floor(cerca - inicio);
    barra->setValue(barra->value() + int(d));
  };
  desplaza(horizontalScrollBar(), r.left(), r.right(), vista.left(), vista.right());
  desplaza(verticalScrollBar(), r.top(), r.bottom(), vista.top(), vista.bottom());
  viewport()->update();
}

// --- Dropping a data field ---------------------------------------------------------------

void TLienzo::dragEnterEvent(QDragEnterEvent* e) {
  // Entry is accepted by the data format alone; dragMoveEvent then decides by position, so a drag
  // may come in over the border and still reach a band.
  if (e->mimeData()->hasFormat(QString::fromLatin1(kMimeCampo))) e->acceptProposedAction();
}

void TLienzo::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasFormat(QString::fromLatin1(kMimeCampo)) && BandaEn(e->position())) e->acceptProposedAction();
  else e->ignore();
}

void TLienzo::dropEvent(QDropEvent* e) {
  const QString campo = QString::fromUtf8(e->mimeData()->data(QString::fromLatin1(kMimeCampo))).trimmed();
  TNodo* banda = BandaEn(e->position());
  if (campo.isEmpty() || !banda) return e->ignore();
  // The point is counted from the band's corner, or from the page's client corner on a dialog, as
  // for an inserted object; a drop on the caption strip lands at the band's top.
  const QPointF base = banda->EsBanda() ? rectNodo(banda).topLeft() : rectCliente().topLeft();
  const QPointF a = PuntoEnPagina(e->position()) - base;
  agregaCampo(banda, QRectF(QPointF(ajusta(a.x()), ajusta(std::max(0.0, a.y()))), kTamanoCampo), campo);
  e->acceptProposedAction();
}

} // namespace report::design
