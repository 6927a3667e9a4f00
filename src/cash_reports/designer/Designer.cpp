/*
 * Builds the report editor's window, a design tab and a preview tab, around one TDocumento. The
 * document's signals drive the rest: a change refreshes the pages and the state, a replacement
 * also drops the page and search results held here, and a new selection feeds the inspector. The
 * constructor connects them before it asks for the first report, so what that emits already
 * reaches the window.
 */
#include "cash_reports/designer/Designer.h"

#include "cash_reports/designer/DesignerInspector.h"
#include "core/Modulos.h"
#include "platform/report/Preview.h"
#include "platform/report/design/Documento.h"
#include "platform/report/design/Lienzo.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

using report::design::TDocumento;
using report::design::TNodo;

namespace Designer {

// --- Creation ----------------------------------------------------------------------------

TfrmDesigner::TfrmDesigner(QWidget* parent) : QWidget(parent), FDocumento(new TDocumento(this))
{
  setObjectName(QStringLiteral("frmDesigner"));
  setWindowTitle(QStringLiteral("Editor de Reportes"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  // Keeps the menu in this layout; on macOS Qt would otherwise move it to the system menu bar.
  MainMenu->setNativeMenuBar(false);
  layout->addWidget(MainMenu);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  DesignerSheet = new QWidget;
  DesignerSheet->setObjectName(QStringLiteral("DesignerSheet"));
  PreviewSheet = new QWidget;
  PreviewSheet->setObjectName(QStringLiteral("PreviewSheet"));
  PageControl1->addTab(DesignerSheet, QStringLiteral("Diseñador"));
  PageControl1->addTab(PreviewSheet, QStringLiteral("Vista previa"));
  layout->addWidget(PageControl1, 1);

  // The controls are made before the connections because the handlers use them, as the selection
  // handler does Inspector.
  CreaDisenador();
  CreaMenu();
  CreaBarras();
  CreaVistaPrevia();

  connect(FDocumento, &TDocumento::cambiado, this, [this] {
    LlenaPaginas();
    ActualizaEstado();
  });
  connect(FDocumento, &TDocumento::documentoReemplazado, this, [this] {
    // The page and the found objects belong to the report just replaced, so they are dropped
    // before the refresh can use them.
    FPagina = nullptr;
    FEncontrados.clear();
    LlenaPaginas();
    ActualizaEstado();
    ActualizaTitulo();
  });
  connect(FDocumento, &TDocumento::seleccionCambiada, this, [this] {
    const auto sel = Seleccion();
    // With nothing selected the inspector shows the current page; without a page either, it gets
    // an empty list.
    Inspector->MuestraNodos(sel.empty() && FPagina ? std::vector<TNodo*>{FPagina} : sel);
    ActualizaEstado();
  });
  connect(FDocumento->Pila(), &QUndoStack::cleanChanged, this, [this] { ActualizaTitulo(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmDesigner::PageControl1Change);

  FDocumento->NuevoReporte();
  FDocumento->MarcaGuardado();
  PageControl1->setCurrentWidget(DesignerSheet);
  // The page canvas is the control the editor opens with: its keys move and edit the objects.
  FLienzo->setFocus();
}

TfrmDesigner::~TfrmDesigner()
{
  // The preview refers to the report: it goes first, and the boxes that would drive it as
  // the focus leaves them on the way out stay quiet.
  for (QObject* o : std::initializer_list<QObject*>{ZoomCB, ZoomCB->lineEdit(), PageE, PageControl1})
    o->blockSignals(true);
  // Left to the base destructor, children go in the order they were added, and FDocumento was
  // added first.
  delete frxPreview1;
  frxPreview1 = nullptr;
}

// --- Title -------------------------------------------------------------------------------

void TfrmDesigner::ActualizaTitulo()
{
  // Only the file name is shown, so reportes/corte.xml reads corte.xml.
  const QString archivo = FDocumento->Archivo();
  aDesigner->setWindowTitle(archivo.isEmpty() ? QStringLiteral("Sin nombre") : QFileInfo(archivo).fileName());
}

// --- Registration ------------------------------------------------------------------------

void Registra(Modulos::TRegistro& registro)
{
  registro.RegistraModulo<TfrmDesigner>(QStringLiteral("mnuCodigos"), false, true,
                                        [](TfrmDesigner* frm) { frm->setWindowTitle(QStringLiteral("Editor de Reportes")); });
}

} // namespace Designer
