#pragma once
// The report designer's page canvas: one page of the document drawn as the engine would
// print it (paper, margins, bands with their caption strips, objects), with the mouse and
// keyboard editing of its objects. Every change goes through the document's commands, so
// the undo stack sees it; the canvas itself keeps only view state (zoom, grid, guides
// shown, the drag in progress). It scrolls the page itself, the rulers staying in view.
#include "platform/report/design/Documento.h"

#include <QPointF>
#include <QRectF>
#include <QAbstractScrollArea>
#include <functional>
#include <memory>
#include <vector>

namespace report::design {

class TDibujoPagina;

class TLienzo : public QAbstractScrollArea {
  Q_OBJECT

public:
  TLienzo(TDocumento* documento, QWidget* parent = nullptr);
  ~TLienzo() override;

  void MuestraPagina(TNodo* pagina);
  TNodo* Pagina() const { return pagina_; }

  void PonZoom(double zoom);
  double Zoom() const { return zoom_; }
  // Grid step in report units (pixels at 96 per inch).
  void PonRejilla(bool mostrar, double paso, bool ajustar);
  bool MuestraRejilla() const { return rejilla_; }
  double PasoRejilla() const { return paso_; }
  bool AjustaRejilla() const { return ajustar_; }
  void PonReglas(bool mostrar);
  bool Reglas() const { return reglas_; }
  void PonGuias(bool mostrar);
  bool Guias() const { return guias_; }
  // Guides of the shown page (page units, from the page's top-left corner inside the
  // margins); they are stored with the page.
  std::vector<double> GuiasHorizontales() const;
  std::vector<double> GuiasVerticales() const;
  void EliminaGuias();

  // Insert mode: the next click or drag on a band creates an object of this class; an
  // empty class goes back to selecting.
  void PonHerramienta(const QString& clase);
  QString Herramienta() const { return herramienta_; }
  // The band new and pasted objects go to: the selected band or the band of a selected
  // object on the page shown, else the page's first band (a dialog page holds its objects
  // itself).
  TNodo* BandaDestino() const;
  // Enter's way of placing the chosen tool's object: at the left of the target band (or dialog
  // page), below what it holds, growing to hold it. The new object, or null.
  TNodo* InsertaEnBanda();
  // A data field (Dataset."Campo") placed the same way as a text showing it, brought into
  // view. The new text, or null when the page has no band (the user is told).
  TNodo* InsertaCampo(const QString& campo);

  // Where a node (band or object) is on the viewport, and a point of the page in viewport
  // coordinates: for the window's status bar and for tests that click.
  QRectF RectEnLienzo(const TNodo* nodo) const;
  QPointF PuntoEnLienzo(QPointF puntoPagina) const;
  QPointF PuntoEnPagina(QPointF puntoLienzo) const;
  // Object under a widget point (the topmost first), or the band whose caption strip is
  // there; null on empty paper.
  TNodo* NodoEn(QPointF puntoLienzo) const;
  // The band whose strip or area holds the point (the dialog page itself on a dialog).
  TNodo* BandaEn(QPointF puntoLienzo) const;

  // The whole page at the zoom, rulers and border included.
  QSize sizeHint() const override;

signals:
  void editaObjeto(report::design::TNodo* nodo);
  void herramientaTerminada();
  void seleccionCambiada();
  void posicionCursor(QPointF puntoPagina);

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  enum class TArrastre { Ninguno, Mover, Redimensionar, Seleccionar, Insertar, GuiaH, GuiaV };

  // Page geometry in report units.
  QRectF rectPagina() const;        // the paper
  QRectF rectCliente() const;       // inside the margins: bands and guides count from here
  QRectF rectNodo(const TNodo* n) const;   // a band or object on the page
  QPointF origen() const;           // viewport position of the paper's corner
  QSizeF tamanoContenido() const;
  double ajusta(double v) const;
  std::vector<TNodo*> objetosPagina() const;
  std::vector<QRectF> manijas(const QRectF& r) const;   // eight handles, widget coordinates
  int manijaEn(QPointF p) const;
  TNodo* bordeBanda(QPointF p) const;   // band whose lower edge is under the point
  QRectF redimensionado(const QRectF& r, int manija, QPointF delta) const;
  // Page Down and Page Up: the element after (`paso` 1) or before (-1) the first selected one
  // among the page's bands and objects, in the report tree's order, round from the last to
  // the first; it alone (with its group) is selected and brought into view. After the chosen
  // element was deleted, the one after or before the place it had.
  void eligeSiguiente(int paso);
  // The page's bands and objects in the report tree's order.
  std::vector<TNodo*> ordenPagina() const;
  // Keeps the first selected element and the page's order while it is on the page, so that
  // the keys know where it was once it is deleted.
  void recuerdaElegido();
  // The first element still on the page after (`paso` 1) or before (-1) the place of the
  // chosen element, when that one is gone; null otherwise.
  TNodo* vecinoDelEliminado(int paso) const;
  // Scrolls the least that shows the node (a band with its caption strip).
  void muestraNodo(const TNodo* n);
  // The selection moved by `delta` (report units; bands only up and down), in one step. When
  // the first object lands on another band of the page, it goes over to it with the objects of
  // its band: the first to `enDestino(where it was, relative to that band)`, those keeping
  // their distance to it; objects of other bands stay on theirs.
  void mueve(const std::vector<TNodo*>& sel, QPointF delta, const std::function<QPointF(QPointF)>& enDestino);
  // Where Enter puts a new object of `tamano` on `banda`: at its left, below what it holds.
  QRectF lugarLibre(TNodo* banda, QSizeF tamano) const;
  // There is a band to place on; if not, the user is told nothing was placed.
  bool hayBanda() const;
  // `agrega` (which adds an object at `r`) with the growth of the band, or of the dialog page,
  // to hold `r` (so that it stays in sight) and the bands below it pushed down by as much, in
  // one undo step.
  TNodo* agregaEnLugar(TNodo* banda, const QRectF& r, const std::function<TNodo*()>& agrega);
  // A text showing a data field at `r` on `banda`, in one undo step.
  TNodo* agregaCampo(TNodo* banda, const QRectF& r, const QString& campo);
  // The chosen tool's object at `r` (relative to `banda`); insert mode ends.
  TNodo* insertaObjeto(TNodo* banda, QRectF r);
  void guardaGuias(const std::vector<double>& h, const std::vector<double>& v);
  void actualizaTamano();

  void pintaReglas(class QPainter& p);
  void pintaPagina(class QPainter& p);
  void pintaSeleccion(class QPainter& p);

  TDocumento* doc_;
  TNodo* pagina_ = nullptr;
  std::unique_ptr<TDibujoPagina> dibujo_;
  bool sucio_ = true;
  double zoom_ = 1.0;
  bool rejilla_ = true;
  double paso_ = 4;
  bool ajustar_ = true;
  bool reglas_ = true;
  bool guias_ = true;
  QString herramienta_;

  TArrastre arrastre_ = TArrastre::Ninguno;
  QPointF inicio_;                  // widget point where the drag began
  QPointF actual_;
  int manija_ = -1;
  TNodo* bandaInsercion_ = nullptr;
  std::vector<TNodo*> antesRubber_;  // selection kept by a Shift rubber band
  TNodo* elegido_ = nullptr;         // last chosen element, compared only, never followed
  std::vector<TNodo*> ordenElegido_; // the page's order while it was there
};

} // namespace report::design
