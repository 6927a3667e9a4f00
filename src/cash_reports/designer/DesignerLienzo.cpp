// Part of the report editor (TfrmDesigner, Designer.h).
// The report editor's canvas: the designer page with the canvas, its page tabs and the
// docks (inspector, data tree, report tree); the page shown, the band that receives new
// objects, new bands and the alignment of the selection.
#include "cash_reports/designer/Designer.h"
#include "cash_reports/designer/DesignerArboles.h"
#include "cash_reports/designer/DesignerInspector.h"
#include "platform/report/design/Comandos.h"
#include "platform/report/design/Documento.h"
#include "platform/report/design/Lienzo.h"

#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTabBar>
#include <QUndoStack>
#include <QVBoxLayout>

using report::design::TDocumento;
using report::design::TNodo;

namespace Designer {

namespace {

// The keys of the page's objects (delete, cut, copy, paste, select all) are the panel's own in
// the object inspector and the data tree: a row there is a property or a field, not an object,
// and those keys must not remove or copy the objects of the page. (The report tree lists the
// objects themselves, and the menu's entries act wherever the focus is.)
class TTeclasDelPanel : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (e->type() != QEvent::ShortcutOverride)
      return false;
    auto* k = static_cast<QKeyEvent*>(e);
    for (const QKeySequence::StandardKey s : {QKeySequence::Delete, QKeySequence::Cut, QKeySequence::Copy,
                                             QKeySequence::Paste, QKeySequence::SelectAll})
      if (k->matches(s)) {
        e->accept();
        return true;
      }
    return false;
  }
};

} // namespace

// --- Creation ----------------------------------------------------------------------------

void TfrmDesigner::CreaDisenador()
{
  auto* layout = new QVBoxLayout(DesignerSheet);
  layout->setContentsMargins(0, 0, 0, 0);
  aDesigner = new QMainWindow(DesignerSheet);
  // A main window is a top-level window unless told otherwise: here it is a page's child.
  aDesigner->setWindowFlags(Qt::Widget);
  aDesigner->setObjectName(QStringLiteral("aDesigner"));
  layout->addWidget(aDesigner);

  auto* centro = new QWidget(aDesigner);
  auto* lc = new QVBoxLayout(centro);
  lc->setContentsMargins(0, 0, 0, 0);
  lc->setSpacing(0);
  tabPaginas = new QTabBar(centro);
  tabPaginas->setObjectName(QStringLiteral("tabPaginas"));
  tabPaginas->setShape(QTabBar::RoundedSouth);
  FLienzo = new report::design::TLienzo(FDocumento, centro);
  FLienzo->setObjectName(QStringLiteral("Lienzo"));
  lc->addWidget(FLienzo, 1);
  lc->addWidget(tabPaginas);
  aDesigner->setCentralWidget(centro);
  connect(tabPaginas, &QTabBar::currentChanged, this, [this](int i) {
    if (FActualizando || i < 0)
      return;
    const auto paginas = FDocumento->Paginas();
    if (i < int(paginas.size()))
      MuestraPagina(paginas[size_t(i)]);
  });
  connect(FLienzo, &report::design::TLienzo::editaObjeto, this, [this](TNodo* n) {
    FDocumento->Selecciona({n});
    EditCmd();
  });

  auto dock = [this](const char* nombre, const QString& titulo, QWidget* contenido, Qt::DockWidgetArea area) {
    auto* d = new QDockWidget(titulo, aDesigner);
    d->setObjectName(QLatin1String(nombre));
    d->setWidget(contenido);
    aDesigner->addDockWidget(area, d);
    return d;
  };
  Inspector = new DesignerInspector::TInspector(FDocumento, aDesigner);
  ArbolDatos = new DesignerArboles::TArbolDatos(FDocumento, aDesigner);
  ArbolReporte = new DesignerArboles::TArbolReporte(FDocumento, aDesigner);
  dockInspector = dock("dockInspector", QStringLiteral("Inspector de objetos"), Inspector, Qt::LeftDockWidgetArea);
  dockArbolReporte = dock("dockArbolReporte", QStringLiteral("Árbol del reporte"), ArbolReporte, Qt::RightDockWidgetArea);
  dockArbolDatos = dock("dockArbolDatos", QStringLiteral("Árbol de datos"), ArbolDatos, Qt::RightDockWidgetArea);
  auto* teclas = new TTeclasDelPanel(aDesigner);
  dockInspector->installEventFilter(teclas);
  dockArbolDatos->installEventFilter(teclas);
  connect(ArbolDatos, &DesignerArboles::TArbolDatos::campoElegido, FLienzo, &report::design::TLienzo::InsertaCampo);
  connect(ArbolReporte, &DesignerArboles::TArbolReporte::paginaElegida, this, [this](TNodo* p) {
    if (p != FPagina)
      MuestraPagina(p);
  });
}

// --- Page and selection ------------------------------------------------------------------

std::vector<TNodo*> TfrmDesigner::Seleccion() const { return FDocumento->Seleccion(); }

void TfrmDesigner::MuestraPagina(TNodo* pagina)
{
  FPagina = pagina;
  FLienzo->MuestraPagina(pagina);
  // What was chosen on another page goes out of sight with it: the commands and keys of the
  // selection must not reach it.
  std::vector<TNodo*> enPagina;
  for (TNodo* n : Seleccion())
    if (n->Pagina() == pagina)
      enPagina.push_back(n);
  FDocumento->Selecciona(enPagina);
  const auto paginas = FDocumento->Paginas();
  const auto it = std::find(paginas.begin(), paginas.end(), pagina);
  FActualizando = true;
  if (it != paginas.end())
    tabPaginas->setCurrentIndex(int(it - paginas.begin()));
  FActualizando = false;
  if (Seleccion().empty())
    Inspector->MuestraNodos(pagina ? std::vector<TNodo*>{pagina} : std::vector<TNodo*>{});
  ActualizaEstado();
}

void TfrmDesigner::LlenaPaginas()
{
  const auto paginas = FDocumento->Paginas();
  FActualizando = true;
  while (tabPaginas->count() > int(paginas.size()))
    tabPaginas->removeTab(tabPaginas->count() - 1);
  for (size_t i = 0; i < paginas.size(); ++i) {
    const QString titulo = paginas[i]->Nombre().isEmpty() ? paginas[i]->Clase : paginas[i]->Nombre();
    if (int(i) < tabPaginas->count())
      tabPaginas->setTabText(int(i), titulo);
    else
      tabPaginas->addTab(titulo);
  }
  FActualizando = false;
  // The page shown is gone (deleted, undone, another file): show the first report page.
  if (!FPagina || !FDocumento->Contiene(FPagina)) {
    TNodo* primera = nullptr;
    for (TNodo* p : paginas)
      if (!primera || (p->EsPaginaReporte() && !primera->EsPaginaReporte()))
        primera = p;
    MuestraPagina(primera);
  } else {
    // The canvas follows the document by itself; only the page tabs are brought in step.
    const auto it = std::find(paginas.begin(), paginas.end(), FPagina);
    FActualizando = true;
    tabPaginas->setCurrentIndex(int(it - paginas.begin()));
    FActualizando = false;
  }
}

TNodo* TfrmDesigner::BandaDestino() const { return FLienzo->BandaDestino(); }

void TfrmDesigner::Alinea(int modo)
{
  std::vector<TNodo*> sel;
  for (TNodo* n : Seleccion())
    if (n->EsObjeto())
      sel.push_back(n);
  if (sel.size() < 2)
    return;
  const QRectF ref = sel.front()->Rect();
  report::design::TMacro paso(FDocumento->Pila(), QStringLiteral("Alinear"));
  for (size_t i = 1; i < sel.size(); ++i) {
    const QRectF r = sel[i]->Rect();
    QPointF delta;
    QRectF nuevo = r;
    switch (modo) {
      case 0: delta = {ref.left() - r.left(), 0}; break;
      case 1: delta = {ref.center().x() - r.center().x(), 0}; break;
      case 2: delta = {ref.right() - r.right(), 0}; break;
      case 3: delta = {0, ref.top() - r.top()}; break;
      case 4: delta = {0, ref.center().y() - r.center().y()}; break;
      case 5: delta = {0, ref.bottom() - r.bottom()}; break;
      case 6: nuevo.setWidth(ref.width()); break;
      case 7: nuevo.setHeight(ref.height()); break;
    }
    if (!delta.isNull())
      FDocumento->Mueve({sel[i]}, delta);
    else if (nuevo != r)
      FDocumento->Redimensiona(sel[i], nuevo);
  }
}

void TfrmDesigner::AgregaBanda(const QString& clase)
{
  if (!FPagina || !FPagina->EsPaginaReporte())
    return;
  if (TNodo* banda = FDocumento->AgregaBanda(FPagina, clase, FDocumento->TopBandaNueva(FPagina)))
    FDocumento->Selecciona({banda});
}

} // namespace Designer
