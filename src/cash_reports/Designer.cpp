/*
 * Edits report templates and previews them, in one widget with a design tab and a preview tab.
 * Menu and toolbar commands change the TDocumento, whose signals come back here to bring the page
 * tabs, the inspector and the enabled state of the commands up to date. Switching to the preview
 * tab serialises the document, unsaved edits included, into frxReport1 and prepares it again.
 * FPagina and FEncontrados hold raw pointers into the document's node tree, so they are reset or
 * checked when that tree changes. The widgets must be created in the order designer, menu,
 * toolbars, preview, since later steps connect to objects of the earlier ones.
 */
#include "cash_reports/Designer.h"

#include "cash_reports/DesignerArboles.h"
#include "cash_reports/DesignerDialogos.h"
#include "cash_reports/DesignerInspector.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Preview.h"
#include "platform/report/design/Documento.h"
#include "platform/report/design/Lienzo.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>

using report::design::TDocumento;
using report::design::TNodo;

namespace Designer {

namespace {

// The section of the configuration file that holds the recent files under the keys Archivo1 to
// Archivo10, the newest at Archivo1.
const QString kSeccionRecientes = QStringLiteral("EditorReportes");
// Bounds both the keys read and the list written, so raising it needs no other change here.
constexpr int kMaxRecientes = 10;
const QString kTituloEditor = QStringLiteral("Editor de reportes de Tolvar");
// The zoom box's two modes, entries 7 and 8 after the six percentages.
const QString kAnchoPagina = QStringLiteral("Ancho de página");
// ZoomCBClick recognises the two modes by comparing the box's text with these same constants, so
// the entries of the box and the comparison cannot drift apart.
const QString kPaginaCompleta = QStringLiteral("Página completa");

// The connection the preview reads through: the program's own, as every print job hands the
// engine, when each database node of the template names the program's database (the shipped
// templates and new ones say "localhost:base/ventas.fdb", the program folder's file). A
// template that names another database, by its path or on a server, reads its own.
db::TZConnection* ConexionVistaPrevia(const report::TfrxTemplate& plantilla)
{
  // Without a data module or an open connection there is nothing to lend, and the report is
  // prepared with a null Connection.
  if (!dm::dmDatos || !dm::dmDatos->sqlBase.Connected())
    return nullptr;
  // canonicalFilePath resolves links and relative parts, so two spellings of one file compare
  // equal. It is empty when no such file exists on this machine, as for a database name that is
  // not a local path; stopping there also keeps two empty paths from passing as a match below.
  const QString delPrograma = QFileInfo(dm::dmDatos->sqlBase.Database).canonicalFilePath();
  if (delPrograma.isEmpty())
    return nullptr;
  // One node that names another database is enough to refuse the shared connection for the whole
  // template. A template without database nodes passes the loop and gets the program's connection.
  for (const report::TfrxDatabase& base : plantilla.Databases) {
    const report::TDatabaseLocation donde = report::ParseDatabaseName(base.DatabaseName);
    if (!donde.Local || QFileInfo(donde.Path).canonicalFilePath() != delPrograma)
      return nullptr;
  }
  return &dm::dmDatos->sqlBase;
}

// Creates a menu command owned by parent. The object name is the handle by which the command can
// be looked up, and an empty shortcut leaves the action without one.
QAction* Accion(QObject* parent, const char* nombre, const QString& texto, const QKeySequence& atajo = {})
{
  auto* a = new QAction(texto, parent);
  a->setObjectName(QLatin1String(nombre));
  if (!atajo.isEmpty()) {
    a->setShortcut(atajo);
    // With this context a shortcut answers while the focus is in a widget the action was added to,
    // or in one of its children. CreaMenu adds the commands to DesignerSheet for that reason; with
    // the default window context they would also answer from the preview tab.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  return a;
}

// Accepts null and answers false for it. EditCmd opens the text editor for these two classes and
// sends other objects to the inspector.
bool EsMemo(const TNodo* n)
{
  return n && (n->Clase == QLatin1String("TfrxMemoView") || n->Clase == QLatin1String("TfrxSysMemoView"));
}

} // namespace

// Turns the text of the zoom box into a factor: "87,5 %" loses its percent sign and blanks, the
// comma becomes a point, and 87.5 / 100 gives 0.875. There are three outcomes: a value; no value
// with ok true for an empty text, meaning leave the zoom alone; and no value with ok false for a
// text that is not a number.
std::optional<double> ZoomDeTexto(const QString& texto, bool* ok)
{
  if (ok)
    *ok = true;
  QString t = texto;
  // Just the first percent sign is dropped. "50%%" keeps its second one, fails the conversion and
  // is reported as not numeric.
  if (const int i = t.indexOf(QLatin1Char('%')); i >= 0)
    t[i] = QLatin1Char(' ');
  t.remove(QLatin1Char(' '));
  if (t.isEmpty())
    return std::nullopt;
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool bien = false;
  const double v = t.toDouble(&bien);
  if (!bien) {
    if (ok)
      *ok = false;
    return std::nullopt;
  }
  return v / 100.0;
}

// Reads the numbered keys in order and skips the empty ones, so a gap in the numbering shortens
// the list instead of ending it.
QStringList ArchivosRecientes()
{
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  QStringList r;
  for (int i = 1; i <= kMaxRecientes; ++i) {
    const QString a = ini.ReadString(kSeccionRecientes, QStringLiteral("Archivo%1").arg(i), QString());
    if (!a.isEmpty())
      r << a;
  }
  return r;
}

// Moves or adds a file to the top of the list. With A, B, C stored, opening C gives C, A, B; a new
// file on a full list of ten pushes out the oldest.
void AgregaArchivoReciente(const QString& archivo)
{
  QStringList r = ArchivosRecientes();
  // Stored as an absolute path, so a file given once relatively and once in full makes one entry,
  // and the entry stays valid when the working directory changes.
  const QString ruta = QFileInfo(archivo).absoluteFilePath();
  r.removeAll(ruta);
  r.prepend(ruta);
  while (r.size() > kMaxRecientes)
    r.removeLast();
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // The section is emptied before it is rewritten, because the new numbering starts at 1 without
  // gaps. If the file held just Archivo1 and Archivo5, writing a list of three over it would leave
  // the old Archivo5 behind as a fourth entry.
  ini.EraseSection(kSeccionRecientes);
  for (int i = 0; i < r.size(); ++i)
    ini.WriteString(kSeccionRecientes, QStringLiteral("Archivo%1").arg(i + 1), r[i]);
}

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

  // The order matters. CreaMenu connects actions to the canvas made by CreaDisenador, and
  // CreaBarras uses both the actions of CreaMenu and the docks of CreaDisenador.
  CreaDisenador();
  CreaMenu();
  CreaBarras();
  CreaVistaPrevia();

  // An edit may have added, removed or renamed pages, or changed what can be undone, so both the
  // tabs and the commands are refreshed.
  connect(FDocumento, &TDocumento::cambiado, this, [this] {
    LlenaPaginas();
    ActualizaEstado();
  });
  // The nodes of the former document are no longer to be used, so the pointers to them are dropped
  // first. With FPagina null, LlenaPaginas picks a page of the new document to show.
  connect(FDocumento, &TDocumento::documentoReemplazado, this, [this] {
    FPagina = nullptr;
    FEncontrados.clear();
    LlenaPaginas();
    ActualizaEstado();
    ActualizaTitulo();
  });
  // With nothing selected the inspector shows the properties of the page on screen, so a click on
  // an empty spot gives access to them.
  connect(FDocumento, &TDocumento::seleccionCambiada, this, [this] {
    const auto sel = Seleccion();
    Inspector->MuestraNodos(sel.empty() && FPagina ? std::vector<TNodo*>{FPagina} : sel);
    ActualizaEstado();
  });
  connect(FDocumento->Pila(), &QUndoStack::cleanChanged, this, [this] { ActualizaTitulo(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmDesigner::PageControl1Change);

  // Called after the signals are connected, so the first blank report fills the tabs, canvas and
  // inspector through the same handlers as a report opened later. Marking it saved keeps an
  // untouched editor from asking to save it.
  FDocumento->NuevoReporte();
  FDocumento->MarcaGuardado();
  PageControl1->setCurrentWidget(DesignerSheet);
}

TfrmDesigner::~TfrmDesigner()
{
  // The preview refers to the report: it goes first, and the boxes that would drive it as
  // the focus leaves them on the way out stay quiet.
  for (QObject* o : std::initializer_list<QObject*>{ZoomCB, ZoomCB->lineEdit(), PageE, PageControl1})
    o->blockSignals(true);
  // Child widgets are otherwise deleted by the QWidget base destructor, which runs after the
  // members of this class are gone. Deleting the preview here also takes it off its parent's list,
  // so it is not deleted twice.
  delete frxPreview1;
  frxPreview1 = nullptr;
}

// Builds the design tab as a main window inside the tab, which gives it toolbars and dock areas of
// its own. The canvas with the page tabs below it is the central widget, and the inspector and the
// two trees are docked at its sides.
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
  // currentChanged also fires when the code itself adds, removes or selects tabs, which
  // FActualizando marks, and with -1 when no tab is left. In other cases the tab's index is the
  // page's index in Paginas(), an order LlenaPaginas keeps.
  connect(tabPaginas, &QTabBar::currentChanged, this, [this](int i) {
    if (FActualizando || i < 0)
      return;
    const auto paginas = FDocumento->Paginas();
    if (i < int(paginas.size()))
      MuestraPagina(paginas[size_t(i)]);
  });
  // EditCmd works on the selection and not on a given node, so the object is made the sole
  // selection first.
  connect(FLienzo, &report::design::TLienzo::editaObjeto, this, [this](TNodo* n) {
    FDocumento->Selecciona({n});
    EditCmd();
  });

  // Wraps a panel in a dock of the inner main window, which owns it from then on. The docks are
  // returned because CreaBarras ties each to its command in the view menu.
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
  // The comparison avoids redrawing the page already shown, and stops a choice that merely echoes
  // the current page from going round again.
  connect(ArbolReporte, &DesignerArboles::TArbolReporte::paginaElegida, this, [this](TNodo* p) {
    if (p != FPagina)
      MuestraPagina(p);
  });
}

// Creates the commands as children of this widget and puts them into menus. The toolbars reuse the
// same action objects, so one setEnabled in ActualizaEstado reaches the menu entry, the toolbar
// button and the shortcut together.
void TfrmDesigner::CreaMenu()
{
  File1 = MainMenu->addMenu(QStringLiteral("Archivo"));
  File1->setObjectName(QStringLiteral("File1"));
  NewMI = Accion(this, "NewMI", QStringLiteral("Nuevo..."));
  NewReportMI = Accion(this, "NewReportMI", QStringLiteral("Nuevo reporte"), QKeySequence::New);
  NewPageMI = Accion(this, "NewPageMI", QStringLiteral("Nueva página"));
  NewDialogMI = Accion(this, "NewDialogMI", QStringLiteral("Nuevo diálogo"));
  OpenMI = Accion(this, "OpenMI", QStringLiteral("Abrir..."), QKeySequence::Open);
  SaveMI = Accion(this, "SaveMI", QStringLiteral("Guardar"), QKeySequence::Save);
  SaveasMI = Accion(this, "SaveasMI", QStringLiteral("Guardar como..."));
  PreviewMI = Accion(this, "PreviewMI", QStringLiteral("Vista previa"), QKeySequence(Qt::CTRL | Qt::Key_P));
  PagesettingsMI = Accion(this, "PagesettingsMI", QStringLiteral("Configurar página..."));
  ExitMI = Accion(this, "ExitMI", QStringLiteral("Salir"));
  File1->addActions({NewMI, NewReportMI, NewPageMI, NewDialogMI});
  File1->addSeparator();
  File1->addActions({OpenMI, SaveMI, SaveasMI});
  File1->addSeparator();
  File1->addActions({PreviewMI, PagesettingsMI});
  File1->addSeparator();
  // Stays empty here; File1Click fills it each time the file menu is about to open.
  mnuMRU = File1->addMenu(QStringLiteral("Archivos recientes"));
  mnuMRU->setObjectName(QStringLiteral("mnuMRU"));
  File1->addSeparator();
  File1->addAction(ExitMI);
  connect(File1, &QMenu::aboutToShow, this, &TfrmDesigner::File1Click);
  connect(NewMI, &QAction::triggered, this, &TfrmDesigner::NewItemCmd);
  connect(NewReportMI, &QAction::triggered, this, &TfrmDesigner::NewReportCmd);
  connect(NewPageMI, &QAction::triggered, this, &TfrmDesigner::NewPageCmd);
  connect(NewDialogMI, &QAction::triggered, this, &TfrmDesigner::NewDialogCmd);
  connect(OpenMI, &QAction::triggered, this, &TfrmDesigner::OpenCmd);
  connect(SaveMI, &QAction::triggered, this, [this] { SaveCmd(); });
  connect(SaveasMI, &QAction::triggered, this, [this] { SaveAsCmd(); });
  connect(PreviewMI, &QAction::triggered, this, &TfrmDesigner::PreviewCmd);
  connect(PagesettingsMI, &QAction::triggered, this, &TfrmDesigner::PageSettingsCmd);
  // "Salir" closes the editor after the same question as closing its tab; the tab bar lets
  // go of a window that is destroyed.
  connect(ExitMI, &QAction::triggered, this, [this] {
    if (!FormCloseQuery())
      return;
    // Marked as saved after the user's answer, so that a "No" is not followed by the same question
    // if closing the window checks FormCloseQuery again.
    FDocumento->MarcaGuardado();
    // Inside a parent the editor is a page and removes itself; on its own it is a window to close.
    // deleteLater waits for the event loop, because this code still runs within a signal of an
    // action the editor owns.
    if (parentWidget())
      deleteLater();
    else
      close();
  });

  Edit1 = MainMenu->addMenu(QStringLiteral("Edición"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  UndoMI = Accion(this, "UndoMI", QStringLiteral("Deshacer"), QKeySequence::Undo);
  RedoMI = Accion(this, "RedoMI", QStringLiteral("Rehacer"), QKeySequence(Qt::CTRL | Qt::Key_Y));
  CutMI = Accion(this, "CutMI", QStringLiteral("Cortar"), QKeySequence::Cut);
  CopyMI = Accion(this, "CopyMI", QStringLiteral("Copiar"), QKeySequence::Copy);
  PasteMI = Accion(this, "PasteMI", QStringLiteral("Pegar"), QKeySequence::Paste);
  DeleteMI = Accion(this, "DeleteMI", QStringLiteral("Eliminar"), QKeySequence::Delete);
  DeletePageMI = Accion(this, "DeletePageMI", QStringLiteral("Eliminar página"));
  SelectAllMI = Accion(this, "SelectAllMI", QStringLiteral("Seleccionar todo"), QKeySequence::SelectAll);
  GroupMI = Accion(this, "GroupMI", QStringLiteral("Agrupar"), QKeySequence(Qt::CTRL | Qt::Key_G));
  UngroupMI = Accion(this, "UngroupMI", QStringLiteral("Desagrupar"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  EditMI = Accion(this, "EditMI", QStringLiteral("Editar"), QKeySequence(Qt::CTRL | Qt::Key_E));
  FindMI = Accion(this, "FindMI", QStringLiteral("Buscar"), QKeySequence::Find);
  ReplaceMI = Accion(this, "ReplaceMI", QStringLiteral("Reemplazar"), QKeySequence(Qt::CTRL | Qt::Key_R));
  FindNextMI = Accion(this, "FindNextMI", QStringLiteral("Buscar siguiente"), QKeySequence(Qt::Key_F3));
  BringtoFrontMI = Accion(this, "BringtoFrontMI", QStringLiteral("Traer al frente"));
  SendtoBackMI = Accion(this, "SendtoBackMI", QStringLiteral("Enviar al fondo"));
  Edit1->addActions({UndoMI, RedoMI});
  Edit1->addSeparator();
  Edit1->addActions({CutMI, CopyMI, PasteMI, DeleteMI, DeletePageMI, SelectAllMI});
  Edit1->addSeparator();
  Edit1->addActions({GroupMI, UngroupMI, EditMI});
  Edit1->addSeparator();
  Edit1->addActions({FindMI, ReplaceMI, FindNextMI});
  Edit1->addSeparator();
  Edit1->addActions({BringtoFrontMI, SendtoBackMI});
  connect(UndoMI, &QAction::triggered, FDocumento->Pila(), &QUndoStack::undo);
  connect(RedoMI, &QAction::triggered, FDocumento->Pila(), &QUndoStack::redo);
  connect(CutMI, &QAction::triggered, this, &TfrmDesigner::CutCmd);
  connect(CopyMI, &QAction::triggered, this, &TfrmDesigner::CopyCmd);
  connect(PasteMI, &QAction::triggered, this, &TfrmDesigner::PasteCmd);
  connect(DeleteMI, &QAction::triggered, this, &TfrmDesigner::DeleteCmd);
  connect(DeletePageMI, &QAction::triggered, this, &TfrmDesigner::DeletePageCmd);
  connect(SelectAllMI, &QAction::triggered, this, &TfrmDesigner::SelectAllCmd);
  // The selection is read when the command is triggered, not when it is connected, so it is the
  // current one.
  connect(GroupMI, &QAction::triggered, this, [this] { FDocumento->Agrupa(Seleccion()); });
  connect(UngroupMI, &QAction::triggered, this, [this] { FDocumento->Desagrupa(Seleccion()); });
  connect(EditMI, &QAction::triggered, this, &TfrmDesigner::EditCmd);
  connect(FindMI, &QAction::triggered, this, &TfrmDesigner::FindCmd);
  connect(ReplaceMI, &QAction::triggered, this, &TfrmDesigner::ReplaceCmd);
  connect(FindNextMI, &QAction::triggered, this, &TfrmDesigner::FindNextCmd);
  connect(BringtoFrontMI, &QAction::triggered, this, [this] { FDocumento->AlFrente(Seleccion()); });
  connect(SendtoBackMI, &QAction::triggered, this, [this] { FDocumento->AlFondo(Seleccion()); });

  Report1 = MainMenu->addMenu(QStringLiteral("Reportes"));
  Report1->setObjectName(QStringLiteral("Report1"));
  DataMI = Accion(this, "DataMI", QStringLiteral("Datos..."));
  VariablesMI = Accion(this, "VariablesMI", QStringLiteral("Variables..."));
  StylesMI = Accion(this, "StylesMI", QStringLiteral("Estilos..."));
  ReportOptionsMI = Accion(this, "ReportOptionsMI", QStringLiteral("Opciones..."));
  Report1->addActions({DataMI, VariablesMI, StylesMI, ReportOptionsMI});
  connect(DataMI, &QAction::triggered, this, &TfrmDesigner::ReportDataCmd);
  connect(VariablesMI, &QAction::triggered, this, &TfrmDesigner::VariablesCmd);
  connect(StylesMI, &QAction::triggered, this, &TfrmDesigner::ReportStylesCmd);
  connect(ReportOptionsMI, &QAction::triggered, this, &TfrmDesigner::ReportOptionsCmd);

  View1 = MainMenu->addMenu(QStringLiteral("Ver"));
  View1->setObjectName(QStringLiteral("View1"));
  ToolbarsMenu = View1->addMenu(QStringLiteral("Barras de herramientas"));
  ToolbarsMenu->setObjectName(QStringLiteral("ToolbarsMenu"));
  ToolbarsMI = ToolbarsMenu->menuAction();
  ToolbarsMI->setObjectName(QStringLiteral("ToolbarsMI"));
  StandardMI = Accion(this, "StandardMI", QStringLiteral("Estándar"));
  TextMI = Accion(this, "TextMI", QStringLiteral("Texto"));
  FrameMI = Accion(this, "FrameMI", QStringLiteral("Marco"));
  AlignmentPaletteMI = Accion(this, "AlignmentPaletteMI", QStringLiteral("Paleta de alineación"));
  ObjectInspectorMI = Accion(this, "ObjectInspectorMI", QStringLiteral("Inspector de objetos"));
  DataTreeMI = Accion(this, "DataTreeMI", QStringLiteral("Árbol de datos"));
  ReportTreeMI = Accion(this, "ReportTreeMI", QStringLiteral("Árbol del reporte"));
  ToolbarsMenu->addActions({StandardMI, TextMI, FrameMI, AlignmentPaletteMI, ObjectInspectorMI, DataTreeMI, ReportTreeMI});
  RulersMI = Accion(this, "RulersMI", QStringLiteral("Reglas"));
  GuidesMI = Accion(this, "GuidesMI", QStringLiteral("Guías"));
  DeleteGuidesMI = Accion(this, "DeleteGuidesMI", QStringLiteral("Eliminar guías"));
  OptionsMI = Accion(this, "OptionsMI", QStringLiteral("Opciones..."));
  View1->addActions({RulersMI, GuidesMI, DeleteGuidesMI});
  View1->addSeparator();
  View1->addAction(OptionsMI);
  // Checked before the connections below are made, so setting the initial state does not call the
  // canvas.
  for (QAction* a : {RulersMI, GuidesMI}) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  connect(RulersMI, &QAction::toggled, FLienzo, &report::design::TLienzo::PonReglas);
  connect(GuidesMI, &QAction::toggled, FLienzo, &report::design::TLienzo::PonGuias);
  connect(DeleteGuidesMI, &QAction::triggered, FLienzo, &report::design::TLienzo::EliminaGuias);
  connect(OptionsMI, &QAction::triggered, this, &TfrmDesigner::OptionsCmd);

  Help1 = MainMenu->addMenu(QStringLiteral("Ayuda"));
  Help1->setObjectName(QStringLiteral("Help1"));
  HelpContentsMI = Accion(this, "HelpContentsMI", QStringLiteral("Contenido de la ayuda..."), QKeySequence(Qt::Key_F1));
  AboutFastReportMI = Accion(this, "AboutFastReportMI", QStringLiteral("Acerca del editor de reportes..."));
  Help1->addActions({HelpContentsMI, AboutFastReportMI});
  connect(HelpContentsMI, &QAction::triggered, this, &TfrmDesigner::HelpContentsCmd);
  connect(AboutFastReportMI, &QAction::triggered, this, &TfrmDesigner::AboutCmd);

  // The designer's shortcuts belong to its page: the preview and the main window keep theirs.
  for (QMenu* m : {File1, Edit1, Report1, View1, Help1})
    for (QAction* a : m->actions())
      if (!a->isSeparator() && !a->menu())
        DesignerSheet->addAction(a);
}

void TfrmDesigner::CreaBarras()
{
  // Makes a toolbar and ties its visibility to a command of the view menu. The command is checked
  // before it is connected, as the new bar needs no call to become visible.
  auto barra = [this](const char* nombre, const QString& titulo, QAction* conmuta) {
    auto* t = new QToolBar(titulo, aDesigner);
    t->setObjectName(QLatin1String(nombre));
    aDesigner->addToolBar(Qt::TopToolBarArea, t);
    conmuta->setCheckable(true);
    conmuta->setChecked(true);
    connect(conmuta, &QAction::toggled, t, &QWidget::setVisible);
    return t;
  };
  tbEstandar = barra("tbEstandar", QStringLiteral("Estándar"), StandardMI);
  tbEstandar->addActions({NewReportMI, OpenMI, SaveMI, PreviewMI});
  tbEstandar->addSeparator();
  tbEstandar->addActions({CutMI, CopyMI, PasteMI, UndoMI, RedoMI});
  tbEstandar->addSeparator();
  // Insert tools: the next click or drag on a band creates the object.
  const std::pair<const char*, std::pair<QString, QString>> herramientas[] = {
      {"btnTexto", {QStringLiteral("Texto"), QStringLiteral("TfrxMemoView")}},
      {"btnLinea", {QStringLiteral("Línea"), QStringLiteral("TfrxLineView")}},
      {"btnFigura", {QStringLiteral("Figura"), QStringLiteral("TfrxShapeView")}},
      {"btnImagen", {QStringLiteral("Imagen"), QStringLiteral("TfrxPictureView")}},
      {"btnCodigoBarras", {QStringLiteral("Código de barras"), QStringLiteral("TfrxBarCodeView")}}};
  // These buttons just arm the canvas with a class name; the document does not change until the
  // user clicks or drags on the page.
  for (const auto& [nombre, h] : herramientas) {
    QAction* a = tbEstandar->addAction(h.first);
    a->setObjectName(QLatin1String(nombre));
    const QString clase = h.second;
    connect(a, &QAction::triggered, this, [this, clase] { FLienzo->PonHerramienta(clase); });
  }
  mnuBandas = new QMenu(QStringLiteral("Banda"), this);
  mnuBandas->setObjectName(QStringLiteral("mnuBandas"));
  const std::pair<QString, QString> bandas[] = {
      {QStringLiteral("Título del reporte"), QStringLiteral("TfrxReportTitle")},
      {QStringLiteral("Encabezado de página"), QStringLiteral("TfrxPageHeader")},
      {QStringLiteral("Encabezado"), QStringLiteral("TfrxHeader")},
      {QStringLiteral("Datos maestros"), QStringLiteral("TfrxMasterData")},
      {QStringLiteral("Datos de detalle"), QStringLiteral("TfrxDetailData")},
      {QStringLiteral("Encabezado de grupo"), QStringLiteral("TfrxGroupHeader")},
      {QStringLiteral("Pie de grupo"), QStringLiteral("TfrxGroupFooter")},
      {QStringLiteral("Pie"), QStringLiteral("TfrxFooter")},
      {QStringLiteral("Hija"), QStringLiteral("TfrxChild")},
      {QStringLiteral("Resumen del reporte"), QStringLiteral("TfrxReportSummary")},
      {QStringLiteral("Pie de página"), QStringLiteral("TfrxPageFooter")}};
  // The class name serves as the action's object name and as the argument of AgregaBanda. The
  // lambda keeps a copy of it, since the array is local and gone by the time an entry is chosen.
  for (const auto& [texto, clase] : bandas) {
    QAction* a = mnuBandas->addAction(texto);
    a->setObjectName(clase);
    connect(a, &QAction::triggered, this, [this, c = clase] { AgregaBanda(c); });
  }
  auto* btnBandas = new QToolButton(tbEstandar);
  btnBandas->setObjectName(QStringLiteral("btnBandas"));
  btnBandas->setText(QStringLiteral("Banda"));
  btnBandas->setMenu(mnuBandas);
  btnBandas->setPopupMode(QToolButton::InstantPopup);
  tbEstandar->addWidget(btnBandas);

  tbTexto = barra("tbTexto", QStringLiteral("Texto"), TextMI);
  cbFuente = new QFontComboBox(tbTexto);
  cbFuente->setObjectName(QStringLiteral("cbFuente"));
  tbTexto->addWidget(cbFuente);
  cbTamano = new QComboBox(tbTexto);
  cbTamano->setObjectName(QStringLiteral("cbTamano"));
  cbTamano->setEditable(true);
  // A size typed by hand is applied but not added to the list, which keeps to the fixed sizes.
  cbTamano->setInsertPolicy(QComboBox::NoInsert);
  for (int p : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    cbTamano->addItem(QString::number(p));
  tbTexto->addWidget(cbTamano);
  connect(cbFuente, &QFontComboBox::textActivated, this, [this](const QString& f) { PonPropiedadSeleccion(QStringLiteral("Font.Name"), f); });
  // A text that is not a number, or is zero or less, is dropped without a message and the fonts
  // stay as they are.
  connect(cbTamano, &QComboBox::textActivated, this, [this](const QString& t) {
    bool ok = false;
    const double puntos = t.toDouble(&ok);
    if (!ok || puntos <= 0)
      return;
    // Sizes are kept as the file keeps them: a negative height in pixels, or points.
    PonFuente([puntos](TNodo* n, QString& atributo, QString& valor) {
      // A node that carries its size in points alone keeps that form; any other gets a height in
      // pixels at 96 per inch. 12 points give 12 × 96 / 72 = 16, stored as -16, and 10 points give
      // 13.33, stored as -13. Decided for each node, so a mixed selection keeps both forms.
      if (n->TieneAtributo(QStringLiteral("Font.Size")) && !n->TieneAtributo(QStringLiteral("Font.Height"))) {
        atributo = QStringLiteral("Font.Size");
        valor = QString::number(puntos);
      } else {
        atributo = QStringLiteral("Font.Height");
        valor = QString::number(-std::lround(puntos * 96.0 / 72.0));
      }
    });
  });
  // The numbers are bits, and each must agree with the position of its name in the list of
  // CambiaEstilo: 1 is position 0 (fsBold), 2 is position 1 (fsItalic), 4 is position 2
  // (fsUnderline).
  const std::pair<const char*, std::pair<QString, int>> estilos[] = {
      {"btnNegrita", {QStringLiteral("Negrita"), 1}},
      {"btnCursiva", {QStringLiteral("Cursiva"), 2}},
      {"btnSubrayado", {QStringLiteral("Subrayado"), 4}}};
  for (const auto& [nombre, e] : estilos) {
    QAction* a = tbTexto->addAction(e.first);
    a->setObjectName(QLatin1String(nombre));
    a->setCheckable(true);
    const int bit = e.second;
    connect(a, &QAction::triggered, this, [this, bit](bool activo) { CambiaEstilo(bit, activo); });
  }
  tbTexto->addSeparator();
  // Each button writes one fixed value to one attribute. The horizontal and vertical groups use
  // different attributes, so choosing one leaves the other as it was.
  const std::pair<const char*, std::pair<QString, std::pair<QString, QString>>> alineaciones[] = {
      {"btnIzquierda", {QStringLiteral("Izquierda"), {QStringLiteral("HAlign"), QStringLiteral("haLeft")}}},
      {"btnCentro", {QStringLiteral("Centro"), {QStringLiteral("HAlign"), QStringLiteral("haCenter")}}},
      {"btnDerecha", {QStringLiteral("Derecha"), {QStringLiteral("HAlign"), QStringLiteral("haRight")}}},
      {"btnJustificado", {QStringLiteral("Justificado"), {QStringLiteral("HAlign"), QStringLiteral("haBlock")}}},
      {"btnArriba", {QStringLiteral("Arriba"), {QStringLiteral("VAlign"), QStringLiteral("vaTop")}}},
      {"btnEnMedio", {QStringLiteral("En medio"), {QStringLiteral("VAlign"), QStringLiteral("vaCenter")}}},
      {"btnAbajo", {QStringLiteral("Abajo"), {QStringLiteral("VAlign"), QStringLiteral("vaBottom")}}}};
  for (const auto& [nombre, al] : alineaciones) {
    QAction* a = tbTexto->addAction(al.first);
    a->setObjectName(QLatin1String(nombre));
    const auto par = al.second;
    connect(a, &QAction::triggered, this, [this, par] { PonPropiedadSeleccion(par.first, par.second); });
  }
  tbTexto->addSeparator();
  // A button that opens a list of the colours known to ui. The chosen name itself is written as
  // the attribute's value, and the same helper serves text, frame and fill because the attribute
  // is a parameter.
  auto menuColor = [this](QToolBar* t, const char* nombre, const QString& texto, const QString& atributo) {
    auto* b = new QToolButton(t);
    b->setObjectName(QLatin1String(nombre));
    b->setText(texto);
    b->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(b);
    for (const QString& c : ui::NombresColores()) {
      QAction* a = m->addAction(c);
      connect(a, &QAction::triggered, this, [this, atributo, c] { PonPropiedadSeleccion(atributo, c); });
    }
    b->setMenu(m);
    t->addWidget(b);
  };
  menuColor(tbTexto, "btnColorTexto", QStringLiteral("Color del texto"), QStringLiteral("Font.Color"));

  tbMarco = barra("tbMarco", QStringLiteral("Marco"), FrameMI);
  // Bits of Frame.Typ, in the order of the names in CambiaMarco: left 1, right 2, top 4, bottom 8.
  const std::pair<const char*, std::pair<QString, int>> lineas[] = {
      {"btnMarcoIzquierdo", {QStringLiteral("Línea izquierda"), 1}},
      {"btnMarcoDerecho", {QStringLiteral("Línea derecha"), 2}},
      {"btnMarcoSuperior", {QStringLiteral("Línea superior"), 4}},
      {"btnMarcoInferior", {QStringLiteral("Línea inferior"), 8}}};
  for (const auto& [nombre, l] : lineas) {
    QAction* a = tbMarco->addAction(l.first);
    a->setObjectName(QLatin1String(nombre));
    a->setCheckable(true);
    const int bits = l.second;
    connect(a, &QAction::triggered, this, [this, bits](bool activo) { CambiaMarco(bits, activo); });
  }
  QAction* todas = tbMarco->addAction(QStringLiteral("Todas las líneas"));
  todas->setObjectName(QStringLiteral("btnMarcoTodo"));
  // 15 is 1 + 2 + 4 + 8, the four sides. This and the next command replace the whole value, unlike
  // the four buttons above, which change one bit and keep the others.
  connect(todas, &QAction::triggered, this, [this] { PonPropiedadSeleccion(QStringLiteral("Frame.Typ"), QStringLiteral("15")); });
  QAction* ninguna = tbMarco->addAction(QStringLiteral("Sin líneas"));
  ninguna->setObjectName(QStringLiteral("btnMarcoNada"));
  connect(ninguna, &QAction::triggered, this, [this] { PonPropiedadSeleccion(QStringLiteral("Frame.Typ"), QStringLiteral("0")); });
  cbAnchoMarco = new QComboBox(tbMarco);
  cbAnchoMarco->setObjectName(QStringLiteral("cbAnchoMarco"));
  cbAnchoMarco->setEditable(true);
  cbAnchoMarco->setInsertPolicy(QComboBox::NoInsert);
  cbAnchoMarco->addItems({QStringLiteral("0.1"), QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("1.5"),
                          QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
  tbMarco->addWidget(cbAnchoMarco);
  // Accepts a decimal comma and stores a point: "1,5" is written as "1.5". Zero, negative and
  // non-numeric widths are ignored.
  connect(cbAnchoMarco, &QComboBox::textActivated, this, [this](const QString& t) {
    QString v = t;
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    if (v.toDouble(&ok) > 0 && ok)
      PonPropiedadSeleccion(QStringLiteral("Frame.Width"), v);
  });
  menuColor(tbMarco, "btnColorMarco", QStringLiteral("Color del marco"), QStringLiteral("Frame.Color"));
  menuColor(tbMarco, "btnColorRelleno", QStringLiteral("Color de relleno"), QStringLiteral("Color"));

  tbAlineacion = barra("tbAlineacion", QStringLiteral("Paleta de alineación"), AlignmentPaletteMI);
  const std::pair<const char*, QString> palas[] = {
      {"btnAlinIzquierdas", QStringLiteral("Alinear a la izquierda")},
      {"btnAlinCentrosH", QStringLiteral("Centrar horizontalmente")},
      {"btnAlinDerechas", QStringLiteral("Alinear a la derecha")},
      {"btnAlinSuperiores", QStringLiteral("Alinear arriba")},
      {"btnAlinCentrosV", QStringLiteral("Centrar verticalmente")},
      {"btnAlinInferiores", QStringLiteral("Alinear abajo")},
      {"btnMismoAncho", QStringLiteral("Mismo ancho")},
      {"btnMismoAlto", QStringLiteral("Mismo alto")}};
  // The position in the list above is the number Alinea switches on, from 0 for the left edges to
  // 7 for the same height. Moving an entry means changing the cases there as well.
  int modo = 0;
  for (const auto& [nombre, texto] : palas) {
    QAction* a = tbAlineacion->addAction(texto);
    a->setObjectName(QLatin1String(nombre));
    connect(a, &QAction::triggered, this, [this, modo] { Alinea(modo); });
    ++modo;
  }

  // Ties a dock and its menu command both ways, since a dock can also be closed by its own button.
  auto conmutaDock = [](QAction* a, QDockWidget* d) {
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::toggled, d, &QWidget::setVisible);
    // visibilityChanged also fires when the dock merely stops being seen, for example when the
    // editor's tab is left. isHidden tells whether the dock itself was hidden, and the window test
    // ignores changes while the whole window is not shown; without them the command would lose its
    // mark although the user closed nothing.
    connect(d, &QDockWidget::visibilityChanged, a, [a, d](bool) {
      if (!d->isHidden() != a->isChecked() && d->window()->isVisible())
        a->setChecked(!d->isHidden());
    });
  };
  conmutaDock(ObjectInspectorMI, dockInspector);
  conmutaDock(DataTreeMI, dockArbolDatos);
  conmutaDock(ReportTreeMI, dockArbolReporte);
}

// Builds the preview tab: the engine's preview form embedded without its own toolbar, with a
// toolbar and status bar of this class around it. The form is bound to frxReport1 once, so later
// previews reload that same object instead of replacing it.
void TfrmDesigner::CreaVistaPrevia()
{
  auto* layout = new QVBoxLayout(PreviewSheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ToolBar = new QToolBar(PreviewSheet);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  layout->addWidget(ToolBar);
  frxPreview1 = new report::TfrxPreviewForm(frxReport1, PreviewSheet);
  frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
  // The preview form is a dialog, which would open as a separate window; this flag makes it an
  // ordinary child of the tab.
  frxPreview1->setWindowFlags(Qt::Widget);
  frxPreview1->ShowToolbar(false);
  layout->addWidget(frxPreview1, 1);
  // Escape in the preview closes it like the close item.
  connect(frxPreview1, &QDialog::rejected, this, [this] {
    // Rejecting a dialog hides it. It is shown again at once, so the tab is not blank the next
    // time it is opened, and then the view goes back to the designer.
    frxPreview1->show();
    CancelBClick();
  });
  connect(frxPreview1, &report::TfrxPreviewForm::PageChanged, this, &TfrmDesigner::frxPreview1PageChanged);
  StatusBar = new QStatusBar(PreviewSheet);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(StatusBar);
    // Three panels, numbered 0 to 2. The last one takes the spare width, and the first has a fixed
    // width for the page label that frxPreview1PageChanged writes.
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
  }
  StatusPanels[0]->setFixedWidth(200);
  if (screen() && screen()->logicalDotsPerInch() > 96)
    StatusBar->setFixedHeight(24);
  layout->addWidget(StatusBar);

  auto boton = [this](const char* nombre, const QString& texto, const QString& ayuda) {
    QAction* a = ToolBar->addAction(texto);
    a->setObjectName(QLatin1String(nombre));
    a->setToolTip(ayuda);
    a->setStatusTip(ayuda);
    return a;
  };
  PrintB = boton("PrintB", QStringLiteral("Imprimir"), QStringLiteral("Imprimir el reporte"));
  OpenB = boton("OpenB", QStringLiteral("Abrir"), QStringLiteral("Abrir un reporte preparado"));
  SaveB = boton("SaveB", QStringLiteral("Guardar"), QStringLiteral("Guardar el reporte preparado"));
  ExportB = boton("ExportB", QStringLiteral("Exportar"), QStringLiteral("Exportar el reporte"));
  ExportPopup = new QMenu(this);
  ExportPopup->setObjectName(QStringLiteral("ExportPopup"));
  ExportB->setMenu(ExportPopup);
  if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(ExportB)))
    b->setPopupMode(QToolButton::InstantPopup);
  PdfB = boton("PdfB", QStringLiteral("PDF"), QStringLiteral("Exportar a PDF"));
  EmailB = boton("EmailB", QStringLiteral("Correo"), QStringLiteral("Enviar por correo"));
  FindB = boton("FindB", QStringLiteral("Buscar"), QStringLiteral("Buscar texto"));
  ToolBar->addSeparator()->setObjectName(QStringLiteral("Sep1"));
  ZoomPlusB = boton("ZoomPlusB", QStringLiteral("+"), QStringLiteral("Acercar"));
  ZoomCB = new QComboBox(ToolBar);
  ZoomCB->setObjectName(QStringLiteral("ZoomCB"));
  ZoomCB->setEditable(true);
  ZoomCB->setInsertPolicy(QComboBox::NoInsert);
  ZoomCB->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                    QStringLiteral("150%"), QStringLiteral("200%"), kAnchoPagina, kPaginaCompleta});
  ZoomCB->setMinimumContentsLength(12);
  // The filter catches Return in the edit field; a zoom typed by hand is applied there, as
  // activated covers the choice of a list entry.
  ZoomCB->lineEdit()->installEventFilter(this);
  ToolBar->addWidget(ZoomCB);
  ZoomMinusB = boton("ZoomMinusB", QStringLiteral("-"), QStringLiteral("Alejar"));
  FullScreenBtn = boton("FullScreenBtn", QStringLiteral("Pantalla completa"), QString());
  ToolBar->addSeparator()->setObjectName(QStringLiteral("Sep2"));
  OutlineB = boton("OutlineB", QStringLiteral("Índice"), QString());
  ThumbB = boton("ThumbB", QStringLiteral("Miniaturas"), QString());
  OutlineB->setCheckable(true);
  ThumbB->setCheckable(true);
  PageSettingsB = boton("PageSettingsB", QStringLiteral("Página"), QStringLiteral("Configurar página"));
  DesignerB = boton("DesignerB", QStringLiteral("Diseñar"), QStringLiteral("Editar en el diseñador"));
  ToolBar->addSeparator()->setObjectName(QStringLiteral("Sep3"));
  FirstB = boton("FirstB", QStringLiteral("|<"), QStringLiteral("Primera página"));
  PriorB = boton("PriorB", QStringLiteral("<"), QStringLiteral("Página anterior"));
  PageE = new QLineEdit(ToolBar);
  PageE->setObjectName(QStringLiteral("PageE"));
  PageE->setMaximumWidth(60);
  // Lets the box hold digits or nothing. An empty text and a number too large for an int still get
  // through, and PageEKeyPress leaves the page alone for both.
  PageE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), PageE));
  PageE->installEventFilter(this);
  ToolBar->addWidget(PageE);
  NextB = boton("NextB", QStringLiteral(">"), QStringLiteral("Página siguiente"));
  LastB = boton("LastB", QStringLiteral(">|"), QStringLiteral("Última página"));
  CancelB = boton("CancelB", QStringLiteral("Cerrar"), QStringLiteral("Cerrar la vista previa"));

  // What the engine does not have stays hidden: no mail export, no outline or thumbnails;
  // the full-screen item has nothing behind it.
  for (QAction* a : {EmailB, FullScreenBtn, OutlineB, ThumbB})
    a->setVisible(false);

  // The export list: the engine's one filter.
  QAction* exportaPdf = ExportPopup->addAction(QStringLiteral("Archivo PDF..."));
  exportaPdf->setObjectName(QStringLiteral("ExportaPdf"));
  connect(exportaPdf, &QAction::triggered, this, &TfrmDesigner::PdfBClick);

  RightMenu = new QMenu(this);
  RightMenu->setObjectName(QStringLiteral("RightMenu"));
  frxPreview1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu opens where the pointer is. Its entries are put in by PreparaVistaPrevia, so they
  // follow the toolbar's state at the last preparation.
  connect(frxPreview1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { RightMenu->popup(frxPreview1->mapToGlobal(p)); });

  connect(PrintB, &QAction::triggered, this, &TfrmDesigner::PrintBClick);
  connect(OpenB, &QAction::triggered, this, &TfrmDesigner::OpenBClick);
  connect(SaveB, &QAction::triggered, this, &TfrmDesigner::SaveBClick);
  connect(PdfB, &QAction::triggered, this, &TfrmDesigner::PdfBClick);
  connect(FindB, &QAction::triggered, this, &TfrmDesigner::FindBClick);
  connect(ZoomPlusB, &QAction::triggered, this, &TfrmDesigner::ZoomPlusBClick);
  connect(ZoomMinusB, &QAction::triggered, this, &TfrmDesigner::ZoomMinusBClick);
  // RefrescaZoom overwrites the edit field with a percentage while the index stays on the entry
  // chosen before. Setting the index puts the entry's text back, so that ZoomCBClick, which reads
  // the text, sees "Ancho de página" and not the old percentage.
  connect(ZoomCB, &QComboBox::activated, this, [this](int i) {
    ZoomCB->setCurrentIndex(i);
    ZoomCBClick();
  });
  connect(PageSettingsB, &QAction::triggered, this, &TfrmDesigner::PageSettingsBClick);
  connect(DesignerB, &QAction::triggered, this, &TfrmDesigner::DesignerBClick);
  connect(FirstB, &QAction::triggered, frxPreview1, &report::TfrxPreviewForm::First);
  connect(PriorB, &QAction::triggered, frxPreview1, &report::TfrxPreviewForm::Prior);
  connect(NextB, &QAction::triggered, frxPreview1, &report::TfrxPreviewForm::Next);
  connect(LastB, &QAction::triggered, frxPreview1, &report::TfrxPreviewForm::Last);
  connect(CancelB, &QAction::triggered, this, &TfrmDesigner::CancelBClick);
}

// --- Designer state ----------------------------------------------------------------------

std::vector<TNodo*> TfrmDesigner::Seleccion() const { return FDocumento->Seleccion(); }

// Makes a page the current one for the canvas, the tabs and the commands. A null page is allowed
// and leaves the tab as it is. The selection is not changed here, so the inspector moves to the
// page just when nothing is selected.
void TfrmDesigner::MuestraPagina(TNodo* pagina)
{
  FPagina = pagina;
  FLienzo->MuestraPagina(pagina);
  const auto paginas = FDocumento->Paginas();
  const auto it = std::find(paginas.begin(), paginas.end(), pagina);
  // Selecting the tab emits currentChanged, whose handler would call this method again; the flag
  // makes it return at once.
  FActualizando = true;
  if (it != paginas.end())
    tabPaginas->setCurrentIndex(int(it - paginas.begin()));
  FActualizando = false;
  if (Seleccion().empty())
    Inspector->MuestraNodos(pagina ? std::vector<TNodo*>{pagina} : std::vector<TNodo*>{});
  ActualizaEstado();
}

// Brings the tabs in step with the document by reusing those there are: extra ones are removed
// from the end, the others renamed, missing ones added. With tabs A, B, C and pages A, C, the last
// tab goes and the second is renamed to C. The flag keeps these changes from switching the page
// shown.
void TfrmDesigner::LlenaPaginas()
{
  const auto paginas = FDocumento->Paginas();
  FActualizando = true;
  while (tabPaginas->count() > int(paginas.size()))
    tabPaginas->removeTab(tabPaginas->count() - 1);
  for (size_t i = 0; i < paginas.size(); ++i) {
    // A page without a name shows its class instead, so no tab is blank.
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
    // Takes the first page of any kind and replaces it just once, by the first report page: for
    // dialog, report 1, report 2 the choice is report 1. A document with dialogs alone shows its
    // first dialog, and one without pages passes null on.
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

// Sets which commands can be used now. This matters for the keyboard too, because AccionDeTecla
// skips disabled actions and leaves their keys to others.
void TfrmDesigner::ActualizaEstado()
{
  const auto sel = Seleccion();
  const bool hay = !sel.empty();
  UndoMI->setEnabled(FDocumento->Pila()->canUndo());
  RedoMI->setEnabled(FDocumento->Pila()->canRedo());
  for (QAction* a : {CutMI, CopyMI, DeleteMI, BringtoFrontMI, SendtoBackMI, UngroupMI})
    a->setEnabled(hay);
  // Grouping needs two objects or more, and editing works on exactly one, the same condition
  // EditCmd checks.
  GroupMI->setEnabled(sel.size() > 1);
  EditMI->setEnabled(sel.size() == 1);
  // The last page cannot be deleted, so there is a page left to show; DeletePageCmd repeats the
  // test.
  DeletePageMI->setEnabled(FPagina && FDocumento->Paginas().size() > 1);
  FindNextMI->setEnabled(!FTextoBuscado.isEmpty());
}

void TfrmDesigner::ActualizaTitulo()
{
  const QString archivo = FDocumento->Archivo();
  aDesigner->setWindowTitle(archivo.isEmpty() ? QStringLiteral("Sin nombre") : QFileInfo(archivo).fileName());
}

// Chooses where pasted objects go: the first selected node that is a band or lies directly in one
// decides; failing that, a dialog page itself, or the first band of the report page. Null means
// there is no place, and PasteCmd then does nothing.
TNodo* TfrmDesigner::BandaDestino() const
{
  for (TNodo* n : Seleccion()) {
    if (n->EsBanda())
      return n;
    if (n->Padre && n->Padre->EsBanda())
      return n->Padre;
  }
  if (!FPagina)
    return nullptr;
  // A dialog page holds its objects without bands, so the page is the container.
  if (FPagina->EsDialogo())
    return FPagina;
  const auto bandas = FDocumento->Bandas(FPagina);
  return bandas.empty() ? nullptr : bandas.front();
}

// Hands the whole selection over in one call with one value. Where the new value depends on what
// each node holds, as with bits or font sizes, PonFuente is used instead.
void TfrmDesigner::PonPropiedadSeleccion(const QString& atributo, const QString& valor)
{
  const auto sel = Seleccion();
  if (!sel.empty())
    FDocumento->PonPropiedades(sel, atributo, valor);
}

// Lets cambia choose an attribute and value for each selected node. Leaving the attribute empty
// skips the node, and a node that already holds the value is not written. The macro makes the
// changes one step to undo, so beginMacro and endMacro must stay paired.
void TfrmDesigner::PonFuente(const std::function<void(TNodo*, QString&, QString&)>& cambia)
{
  const auto sel = Seleccion();
  if (sel.empty())
    return;
  FDocumento->Pila()->beginMacro(QStringLiteral("Fuente"));
  for (TNodo* n : sel) {
    QString atributo, valor;
    cambia(n, atributo, valor);
    if (!atributo.isEmpty() && n->Atributo(atributo) != valor)
      FDocumento->PonPropiedad(n, atributo, valor);
  }
  FDocumento->Pila()->endMacro();
}

// Switches one bit of a set attribute on each selected node and keeps its other bits. nombres
// lists the members by bit position. "[fsBold,fsItalic]" is read as 1 + 2 = 3, and switching off
// bold (1) writes "2".
void TfrmDesigner::CambiaBits(const QString& atributo, const QStringList& nombres, int bit, bool activo)
{
  PonFuente([&](TNodo* n, QString& cual, QString& valor) {
    // The file keeps a set either as a number or as the names of its members.
    const QString s = n->Atributo(atributo, QStringLiteral("0"));
    bool ok = false;
    int bits = s.toInt(&ok);
    // A value that is not a number is searched for the member names, without regard to case; a
    // name found at index i sets bit i. The result is written back as a number whichever form was
    // read.
    if (!ok) {
      bits = 0;
      for (int i = 0; i < nombres.size(); ++i)
        if (s.contains(nombres[i], Qt::CaseInsensitive))
          bits |= 1 << i;
    }
    bits = activo ? (bits | bit) : (bits & ~bit);
    cual = atributo;
    valor = QString::number(bits);
  });
}

void TfrmDesigner::CambiaEstilo(int bit, bool activo)
{
  CambiaBits(QStringLiteral("Font.Style"),
             {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")},
             bit, activo);
}

void TfrmDesigner::CambiaMarco(int bits, bool activo)
{
  CambiaBits(QStringLiteral("Frame.Typ"),
             {QStringLiteral("ftLeft"), QStringLiteral("ftRight"), QStringLiteral("ftTop"), QStringLiteral("ftBottom")}, bits,
             activo);
}

// Aligns or resizes the selected objects to the first one selected, which stays put. Bands and
// pages in the selection are left out, and fewer than two objects leave nothing to do.
void TfrmDesigner::Alinea(int modo)
{
  std::vector<TNodo*> sel;
  for (TNodo* n : Seleccion())
    if (n->EsObjeto())
      sel.push_back(n);
  if (sel.size() < 2)
    return;
  const QRectF ref = sel.front()->Rect();
  FDocumento->Pila()->beginMacro(QStringLiteral("Alinear"));
  for (size_t i = 1; i < sel.size(); ++i) {
    const QRectF r = sel[i]->Rect();
    QPointF delta;
    QRectF nuevo = r;
    // Cases 0 to 5 set a shift along one axis and 6 and 7 a new size. With the reference at left
    // 10 and width 100, and an object at left 25 and width 50, case 2 moves it by 110 - 75 = 35
    // and case 1 by 60 - 50 = 10.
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
    // At most one of the two applies, as a case sets either the shift or the size. An object
    // already in place has a null shift and an unchanged rectangle, so no command is recorded for
    // it.
    if (!delta.isNull())
      FDocumento->Mueve({sel[i]}, delta);
    else if (nuevo != r)
      FDocumento->Redimensiona(sel[i], nuevo);
  }
  FDocumento->Pila()->endMacro();
}

void TfrmDesigner::AgregaBanda(const QString& clase)
{
  if (!FPagina || !FPagina->EsPaginaReporte())
    return;
  // A new band goes below the last one.
  double top = 0;
  // The maximum is taken over the bands because their order in the list need not be their order on
  // the page. Bottoms at 120 and 40 put the new band at 140; on an empty page it starts at 0.
  for (TNodo* b : FDocumento->Bandas(FPagina))
    top = std::max(top, b->Rect().bottom() + 20);
  if (TNodo* banda = FDocumento->AgregaBanda(FPagina, clase, top))
    FDocumento->Selecciona({banda});
}

// Return in the zoom or page box applies what was typed. True ends the event there, so neither the
// box nor its parents see the key.
bool TfrmDesigner::eventFilter(QObject* objeto, QEvent* evento)
{
  if (evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (objeto == ZoomCB->lineEdit()) {
        ZoomCBClick();
        return true;
      }
      if (objeto == PageE) {
        PageEKeyPress();
        return true;
      }
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

// The main window's own shortcuts (Ctrl+O, Ctrl+A, Ctrl+P ...) stand for other windows;
// inside the designer page its commands answer those keys instead.
QAction* TfrmDesigner::AccionDeTecla(const QKeyEvent* evento) const
{
  // Keys are claimed just while the focus lies in a child of the design page. In the preview tab
  // this returns null and the keys keep their usual meaning.
  const QWidget* foco = QApplication::focusWidget();
  if (!foco || !DesignerSheet->isAncestorOf(foco))
    return nullptr;
  const QKeySequence tecla(evento->keyCombination());
  // A disabled command does not claim its key, and the whole combination must be equal:
  // Ctrl+Shift+G does not match Ctrl+G.
  for (QAction* a : DesignerSheet->actions())
    if (a->isEnabled() && a->shortcut() == tecla)
      return a;
  return nullptr;
}

bool TfrmDesigner::event(QEvent* evento)
{
  // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes the key arrive as
  // an ordinary key press, which keyPressEvent below turns into the command; without this the main
  // window's shortcut for the same key would take it.
  if (evento->type() == QEvent::ShortcutOverride && AccionDeTecla(static_cast<QKeyEvent*>(evento))) {
    evento->accept();
    return true;
  }
  return QWidget::event(evento);
}

// Runs the command whose key event() claimed. A key press gets here after the focused child has
// ignored it, so a text field that handles the combination itself comes first.
void TfrmDesigner::keyPressEvent(QKeyEvent* evento)
{
  if (QAction* a = AccionDeTecla(evento)) {
    a->trigger();
    return;
  }
  QWidget::keyPressEvent(evento);
}

// --- File commands -----------------------------------------------------------------------

bool TfrmDesigner::PreguntaGuardar()
{
  // True means the caller may go on and drop the current document. An unchanged one needs no
  // question.
  if (!FDocumento->Modificado())
    return true;
  const QString nombre = FDocumento->Archivo().isEmpty() ? QStringLiteral("Sin nombre") : QFileInfo(FDocumento->Archivo()).fileName();
  switch (ui::MessageDlg(QStringLiteral("¿Desea guardar los cambios de \"%1\"?").arg(nombre), ui::mtConfirmation,
                         ui::mbYesNoCancel)) {
    // The result of the save is the answer, so cancelling the file dialog or failing to write
    // stops the caller just as "Cancel" does, and the changes are not lost.
    case ui::mrYes: return SaveCmd();
    case ui::mrNo: return true;
    default: return false;
  }
}

bool TfrmDesigner::FormCloseQuery() { return PreguntaGuardar(); }

// Asks for a template file and returns an empty string when the user cancels. It starts in the
// folder of the open file, or in the Reportes folder of the program for a report not yet saved.
QString TfrmDesigner::PideArchivo(bool guardar)
{
  QString carpeta = FDocumento->Archivo().isEmpty() ? rezConsts::sRutaAplicacion + QStringLiteral("/Reportes")
                                                    : QFileInfo(FDocumento->Archivo()).absolutePath();
  QFileDialog dlg(this, guardar ? QStringLiteral("Guardar reporte") : QStringLiteral("Abrir reporte"), carpeta,
                  QStringLiteral("Reportes (*.fr3)"));
  dlg.setObjectName(guardar ? QStringLiteral("dlgGuardar") : QStringLiteral("dlgAbrir"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A name typed without an extension gets this one: "ticket" is returned as "ticket.fr3".
  dlg.setDefaultSuffix(QStringLiteral("fr3"));
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return {};
  return dlg.selectedFiles().first();
}

// Opens a file without asking about unsaved changes; the callers ask first through
// PreguntaGuardar. A file joins the recent ones after it has been read, so a failed one does not.
bool TfrmDesigner::AbreArchivo(const QString& archivo)
{
  QString error;
  if (!FDocumento->Abre(archivo, &error)) {
    ui::MessageDlg(error, ui::mtError, ui::mbOK);
    return false;
  }
  AgregaArchivoReciente(archivo);
  ActualizaTitulo();
  return true;
}

// The result matters to PreguntaGuardar, which goes on after "Yes" just when the file was written.
// A general message stands in when the document gives no reason of its own.
bool TfrmDesigner::GuardaArchivo(const QString& archivo)
{
  QString error;
  if (!FDocumento->Guarda(archivo, &error)) {
    ui::MessageDlg(error.isEmpty() ? QStringLiteral("No se pudo guardar el reporte \"%1\".").arg(archivo) : error, ui::mtError, ui::mbOK);
    return false;
  }
  AgregaArchivoReciente(archivo);
  ActualizaTitulo();
  return true;
}

void TfrmDesigner::NewItemCmd()
{
  DesignerDialogos::TdlgNuevo dlg(this);
  if (ui::ExecModal(dlg) != QDialog::Accepted)
    return;
  // A new report replaces the document, and NewReportCmd asks about unsaved changes itself. A page
  // or a dialog is added to the open document, so those need no question.
  switch (dlg.Elemento()) {
    case DesignerDialogos::TdlgNuevo::Reporte: NewReportCmd(); break;
    case DesignerDialogos::TdlgNuevo::Pagina: NewPageCmd(); break;
    case DesignerDialogos::TdlgNuevo::Dialogo: NewDialogCmd(); break;
  }
}

void TfrmDesigner::NewReportCmd()
{
  if (!PreguntaGuardar())
    return;
  FDocumento->NuevoReporte();
}

void TfrmDesigner::NewPageCmd()
{
  if (TNodo* p = FDocumento->NuevaPagina())
    MuestraPagina(p);
}

void TfrmDesigner::NewDialogCmd()
{
  if (TNodo* p = FDocumento->NuevoDialogo())
    MuestraPagina(p);
}

void TfrmDesigner::OpenCmd()
{
  // Asked before the file dialog. Cancelling the dialog afterwards leaves the document open as it
  // was.
  if (!PreguntaGuardar())
    return;
  const QString archivo = PideArchivo(false);
  if (!archivo.isEmpty())
    AbreArchivo(archivo);
}

bool TfrmDesigner::SaveCmd()
{
  // A report that has never had a file is saved by asking for a name.
  if (FDocumento->Archivo().isEmpty())
    return SaveAsCmd();
  return GuardaArchivo(FDocumento->Archivo());
}

bool TfrmDesigner::SaveAsCmd()
{
  const QString archivo = PideArchivo(true);
  return !archivo.isEmpty() && GuardaArchivo(archivo);
}

// Changing the tab is enough: its currentChanged signal leads to PageControl1Change, which
// prepares the report.
void TfrmDesigner::PreviewCmd() { PageControl1->setCurrentWidget(PreviewSheet); }

// Paper settings belong to report pages. With a dialog page on screen, or none, the first report
// page of the document is used, and a document without one opens no dialog.
void TfrmDesigner::PageSettingsCmd()
{
  TNodo* pagina = FPagina;
  if (!pagina || !pagina->EsPaginaReporte())
    for (TNodo* p : FDocumento->Paginas())
      if (p->EsPaginaReporte()) {
        pagina = p;
        break;
      }
  if (!pagina)
    return;
  DesignerDialogos::TdlgPagina dlg(pagina, this);
  if (ui::ExecModal(dlg) == QDialog::Accepted)
    dlg.Aplica(*FDocumento, pagina);
}

void TfrmDesigner::File1Click()
{
  // Rebuilt at each opening of the menu, so it shows files added in the meantime. Clearing the
  // menu deletes the actions it owns, and their connections go with them.
  mnuMRU->clear();
  const QStringList recientes = ArchivosRecientes();
  for (int i = 0; i < recientes.size(); ++i) {
    // The ampersand makes the number the entry's access key. The path is put in by the last arg
    // call, so a "%1" inside a file name stays as it is.
    QAction* a = mnuMRU->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(recientes[i]));
    a->setObjectName(QStringLiteral("mnuMRU%1").arg(i + 1));
    a->setData(recientes[i]);
    const QString archivo = recientes[i];
    connect(a, &QAction::triggered, this, [this, archivo] { mnuMRUClick(archivo); });
  }
  mnuMRU->setEnabled(!recientes.isEmpty());
}

void TfrmDesigner::mnuMRUClick(const QString& archivo)
{
  if (PreguntaGuardar())
    AbreArchivo(archivo);
}

// --- Edit commands -----------------------------------------------------------------------

namespace {
// The selected objects as the clipboard's template fragment.
void PonEnPortapapeles(const QByteArray& fragmento)
{
  auto* m = new QMimeData;
  m->setData(QString::fromLatin1(report::design::kMimeObjetos), fragmento);
  // The clipboard takes ownership of the object, so it is not deleted here.
  QApplication::clipboard()->setMimeData(m);
}
} // namespace

void TfrmDesigner::CopyCmd()
{
  const auto sel = Seleccion();
  if (!sel.empty())
    PonEnPortapapeles(FDocumento->Copia(sel));
}

// Corta both returns the fragment and takes the objects out of the document, so it must run once
// and its result must reach the clipboard.
void TfrmDesigner::CutCmd()
{
  const auto sel = Seleccion();
  if (!sel.empty())
    PonEnPortapapeles(FDocumento->Corta(sel));
}

void TfrmDesigner::PasteCmd()
{
  const QMimeData* m = QApplication::clipboard()->mimeData();
  const QString tipo = QString::fromLatin1(report::design::kMimeObjetos);
  // Just the designer's own format is accepted; plain text or a picture on the clipboard is
  // ignored.
  if (!m || !m->hasFormat(tipo))
    return;
  TNodo* banda = BandaDestino();
  if (!banda)
    return;
  const auto pegados = FDocumento->Pega(banda, m->data(tipo));
  // The pasted objects become the selection, ready to be moved, and they decide the target of the
  // next paste through BandaDestino.
  if (!pegados.empty())
    FDocumento->Selecciona(pegados);
}

void TfrmDesigner::DeleteCmd()
{
  const auto sel = Seleccion();
  if (!sel.empty())
    FDocumento->Elimina(sel);
}

void TfrmDesigner::DeletePageCmd()
{
  // Repeats the condition of the menu entry. FPagina is not updated here; LlenaPaginas notices
  // that the document no longer contains it and shows another page.
  if (FPagina && FDocumento->Paginas().size() > 1)
    FDocumento->EliminaPagina(FPagina);
}

void TfrmDesigner::SelectAllCmd()
{
  if (FPagina)
    FDocumento->SeleccionaTodo(FPagina);
}

void TfrmDesigner::EditCmd()
{
  const auto sel = Seleccion();
  if (sel.size() != 1)
    return;
  TNodo* n = sel.front();
  if (EsMemo(n)) {
    DesignerDialogos::TdlgMemo dlg(*FDocumento, n, this);
    // The dialog runs an event loop, so the node is looked up again before it is written. An
    // unchanged text is not stored, which keeps an empty step out of the undo list.
    if (ui::ExecModal(dlg) == QDialog::Accepted && FDocumento->Contiene(n) && dlg.Texto() != n->Atributo(QStringLiteral("Text")))
      FDocumento->PonPropiedad(n, QStringLiteral("Text"), dlg.Texto());
    return;
  }
  // Other objects are edited in the inspector.
  dockInspector->show();
  Inspector->setFocus();
}

// Starts a search from the first hit. Cancelling, or leaving the text empty, keeps the previous
// search for FindNextCmd.
void TfrmDesigner::FindCmd()
{
  DesignerDialogos::TdlgBuscar dlg(false, this);
  dlg.edtBuscar->setText(FTextoBuscado);
  dlg.chkMayusculas->setChecked(FMayusculas);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.edtBuscar->text().isEmpty())
    return;
  FTextoBuscado = dlg.edtBuscar->text();
  FMayusculas = dlg.chkMayusculas->isChecked();
  FEncontrados = FDocumento->Busca(FTextoBuscado, FMayusculas);
  BuscaEn(0);
}

void TfrmDesigner::FindNextCmd()
{
  if (FTextoBuscado.isEmpty())
    return FindCmd();
  // The search is repeated each time because edits since the last one may have removed nodes that
  // FEncontrados still points to. FEncontrado is a position in the list, so the step goes on from
  // that position in the new list.
  FEncontrados = FDocumento->Busca(FTextoBuscado, FMayusculas);
  BuscaEn(FEncontrado + 1);
}

// Shows the hit at the given position. With three hits, repeated F3 shows 0, 1 and 2; then 3 is
// past the end, the message appears and FEncontrado becomes -1, so the next F3 starts again at 0.
void TfrmDesigner::BuscaEn(int desde)
{
  // Comes first because FindCmd has just set the search text, which is what enables the command
  // for the next hit.
  ActualizaEstado();
  if (desde >= int(FEncontrados.size()) || FEncontrados.empty()) {
    FEncontrado = -1;
    ui::MessageDlg(QStringLiteral("No se encontró \"%1\".").arg(FTextoBuscado), ui::mtInformation, ui::mbOK);
    return;
  }
  FEncontrado = desde;
  TNodo* n = FEncontrados[size_t(desde)];
  // Climbs from the hit to its page and shows that page before selecting, so the selected object
  // is on the canvas.
  for (TNodo* p = n; p; p = p->Padre)
    if (p->EsPagina()) {
      if (p != FPagina)
        MuestraPagina(p);
      break;
    }
  FDocumento->Selecciona({n});
}

void TfrmDesigner::ReplaceCmd()
{
  DesignerDialogos::TdlgBuscar dlg(true, this);
  dlg.edtBuscar->setText(FTextoBuscado);
  dlg.chkMayusculas->setChecked(FMayusculas);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.edtBuscar->text().isEmpty())
    return;
  // Text and case option are shared with the search, so F3 afterwards looks for the text just
  // replaced.
  FTextoBuscado = dlg.edtBuscar->text();
  FMayusculas = dlg.chkMayusculas->isChecked();
  const int n = FDocumento->Reemplaza(FTextoBuscado, dlg.edtReemplazar->text(), FMayusculas);
  ui::MessageDlg(n == 0 ? QStringLiteral("No se encontró \"%1\".").arg(FTextoBuscado)
                        : QStringLiteral("Se hicieron %1 reemplazos.").arg(n),
                 ui::mtInformation, ui::mbOK);
}

// --- Report menu -------------------------------------------------------------------------

void TfrmDesigner::ReportDataCmd()
{
  DesignerDialogos::TdlgDatos dlg(*FDocumento, this);
  ui::ExecModal(dlg);
  // The tree is refilled however the dialog was closed, as its result is not looked at and the
  // dialog works on the document itself.
  ArbolDatos->Llena();
}

void TfrmDesigner::VariablesCmd()
{
  DesignerDialogos::TdlgVariables dlg(*FDocumento, this);
  // The dialog collects the changes and writes them to the document in Aplica, so cancelling
  // leaves the variables as they were.
  if (ui::ExecModal(dlg) == QDialog::Accepted)
    dlg.Aplica();
  ArbolDatos->Llena();
}

void TfrmDesigner::ReportStylesCmd()
{
  DesignerDialogos::TdlgEstilos dlg(*FDocumento, this);
  ui::ExecModal(dlg);
}

void TfrmDesigner::ReportOptionsCmd()
{
  DesignerDialogos::TdlgOpcionesReporte dlg(*FDocumento, this);
  if (ui::ExecModal(dlg) == QDialog::Accepted)
    dlg.Aplica();
}

// The grid settings live in this object and are copied into the dialog and, when accepted, back.
// The canvas gets the three values together.
void TfrmDesigner::OptionsCmd()
{
  DesignerDialogos::TdlgOpcionesDisenador dlg(this);
  dlg.chkMostrarRejilla->setChecked(FMostrarRejilla);
  dlg.chkAjustarRejilla->setChecked(FAjustarRejilla);
  dlg.edtPaso->setValue(FPasoRejilla);
  if (ui::ExecModal(dlg) != QDialog::Accepted)
    return;
  FMostrarRejilla = dlg.chkMostrarRejilla->isChecked();
  FAjustarRejilla = dlg.chkAjustarRejilla->isChecked();
  FPasoRejilla = dlg.edtPaso->value();
  FLienzo->PonRejilla(FMostrarRejilla, FPasoRejilla, FAjustarRejilla);
}

void TfrmDesigner::HelpContentsCmd()
{
  ui::MessageBox(
      QStringLiteral(
          "%1\n\n"
          "Abra una plantilla (.fr3) de la carpeta Reportes con \"Archivo\" > \"Abrir...\".\n"
          "Agregue bandas con el botón \"Banda\" y objetos con \"Texto\", \"Línea\", \"Figura\", \"Imagen\" o "
          "\"Código de barras\": el siguiente clic sobre una banda crea el objeto.\n"
          "Arrastre los campos del árbol de datos a una banda para mostrarlos.\n"
          "Mueva los objetos con el ratón o con las flechas (Ctrl: de a un punto; Mayúsculas: cambia el tamaño).\n"
          "Doble clic sobre un texto, o \"Edición\" > \"Editar\", abre su editor con las expresiones disponibles.\n"
          "La página \"Vista previa\" muestra el reporte con los datos de la base de datos.")
          .arg(kTituloEditor),
      QStringLiteral("Ayuda del editor de reportes"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TfrmDesigner::AboutCmd()
{
  ui::MessageBox(QStringLiteral("%1\n\nDiseña, guarda y prueba las plantillas con que Tolvar Punto de Venta "
                                "imprime sus documentos y reportes.")
                     .arg(kTituloEditor),
                 QStringLiteral("Acerca del editor de reportes"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

// --- Preview -----------------------------------------------------------------------------

void TfrmDesigner::PageControl1Change(int indice)
{
  // Runs at each switch to the preview tab, so the preview shows the template as it is now. Going
  // back to the designer does nothing here.
  if (PageControl1->widget(indice) == PreviewSheet)
    PreparaVistaPrevia();
}

void TfrmDesigner::PreparaVistaPrevia()
{
  RightMenu->clear();
  // Starts from an empty report, so pages of the previous preview, or of a prepared file opened
  // there, do not remain if loading fails.
  frxReport1.Clear();
  frxReport1.PrintOptions.ShowDialog = true;
  frxReport1.Connection = nullptr;
  // The template comes from the document in memory, so the preview needs no saved file and shows
  // unsaved edits; the file name goes along with it.
  if (frxReport1.LoadFromBytes(FDocumento->Bytes(), FDocumento->Archivo())) {
    // Chosen after loading, because the decision depends on the database nodes of the loaded
    // template, and before PrepareReport, which reads the data.
    frxReport1.Connection = ConexionVistaPrevia(*frxReport1.Template());
    frxReport1.PrepareReport();
  }
  const bool hay = frxReport1.PreviewPages().Count() > 0;
  for (QAction* a : {PrintB, SaveB, ExportB, PdfB, FindB, FirstB, PriorB, NextB, LastB})
    a->setEnabled(hay);
  // The pop-up menu repeats the toolbar's first group of plain buttons.
  int separadores = 0;
  // Walks the toolbar up to its second separator, so the menu takes the print and search group and
  // then the zoom buttons. Hidden and checkable actions are left out, and so is the zoom box,
  // which is a QWidgetAction. The menu shares the actions, so their enabled state agrees with the
  // toolbar's.
  for (QAction* a : ToolBar->actions()) {
    if (a->isSeparator()) {
      if (++separadores == 2)
        break;
      RightMenu->addSeparator();
      continue;
    }
    if (a->isVisible() && !a->toolTip().isEmpty() && !a->isCheckable() && !qobject_cast<QWidgetAction*>(a))
      RightMenu->addAction(a);
  }
  frxPreview1->show();
  frxPreview1->WholePage();
  frxPreview1->First();
  PideRefrescoZoom();
}

void TfrmDesigner::frxPreview1PageChanged(int pagina, int paginas)
{
  StatusPanels[0]->setText(frxPreview1->PageLabelText());
  // Without pages the box is blank instead of showing a page number.
  PageE->setText(paginas ? QString::number(pagina) : QString());
}

void TfrmDesigner::PrintBClick() { frxReport1.Print(); }

void TfrmDesigner::OpenBClick()
{
  QFileDialog dlg(this, QStringLiteral("Abrir reporte preparado"), QString(), QStringLiteral("Reporte preparado (*.fp3)"));
  dlg.setObjectName(QStringLiteral("dlgAbrirPreparado"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::ExistingFile);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return;
  QString error;
  // The prepared pages are loaded into the report on show, without touching the template in the
  // designer. They last until the preview is prepared again, which clears the report.
  if (!frxReport1.PreviewPages().LoadFromFile(dlg.selectedFiles().first(), &error)) {
    ui::MessageDlg(QStringLiteral("No se pudo abrir \"%1\": %2").arg(dlg.selectedFiles().first(), error), ui::mtError, ui::mbOK);
    return;
  }
  // The window title follows the ReportOptions.Name of the document in the designer, with a
  // general title when that is empty.
  const QString nombre = FDocumento->OpcionReporte(QStringLiteral("ReportOptions.Name"));
  setWindowTitle(nombre.isEmpty() ? QStringLiteral("Vista previa") : nombre);
  for (QAction* a : {PrintB, SaveB, ExportB, PdfB, FindB, FirstB, PriorB, NextB, LastB})
    a->setEnabled(frxReport1.PreviewPages().Count() > 0);
  frxPreview1->First();
}

void TfrmDesigner::SaveBClick()
{
  QFileDialog dlg(this, QStringLiteral("Guardar reporte preparado"), QString(), QStringLiteral("Reporte preparado (*.fp3)"));
  dlg.setObjectName(QStringLiteral("dlgGuardarPreparado"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setDefaultSuffix(QStringLiteral("fp3"));
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return;
  QString error;
  if (!frxReport1.PreviewPages().SaveToFile(dlg.selectedFiles().first(), &error))
    ui::MessageDlg(QStringLiteral("No se pudo guardar \"%1\": %2").arg(dlg.selectedFiles().first(), error), ui::mtError, ui::mbOK);
}

void TfrmDesigner::PdfBClick() { frxPreview1->ExportPdf(); }

void TfrmDesigner::FindBClick()
{
  QString texto = FTextoBuscadoVista;
  // Cancelling or an empty text leaves the last search as it was. The box opens with that text, so
  // accepting it unchanged means search on.
  if (!ui::InputQuery(QStringLiteral("Buscar"), QStringLiteral("Texto a buscar:"), texto) || texto.isEmpty())
    return;
  // A repeated search goes on after the page shown.
  const int desde = texto == FTextoBuscadoVista ? frxPreview1->PageNo() + 1 : 1;
  FTextoBuscadoVista = texto;
  int pagina = frxPreview1->FindText(texto, desde);
  // Wraps round: with page 3 on show, the same text is sought from page 4 and, if FindText answers
  // 0 for not found, once more from page 1. A search that already began at page 1 has covered the
  // report and is not repeated.
  if (pagina == 0 && desde > 1)
    pagina = frxPreview1->FindText(texto, 1);
  if (pagina == 0) {
    ui::MessageDlg(QStringLiteral("No se encontró \"%1\".").arg(texto), ui::mtInformation, ui::mbOK);
    return;
  }
  frxPreview1->SetPage(pagina);
}

void TfrmDesigner::ZoomPlusBClick()
{
  // Zoom is a factor, so 0.25 is 25 points of percentage: 100% becomes 125%. The box is refreshed
  // from the preview's own value and not from this sum.
  frxPreview1->SetZoom(frxPreview1->Zoom() + 0.25);
  PideRefrescoZoom();
}

void TfrmDesigner::ZoomMinusBClick()
{
  frxPreview1->SetZoom(frxPreview1->Zoom() - 0.25);
  PideRefrescoZoom();
}

void TfrmDesigner::ZoomCBClick()
{
  // Takes the focus out of the box, so the arrow and page keys go to the preview again.
  frxPreview1->setFocus();
  const QString texto = ZoomCB->currentText();
  if (texto == kAnchoPagina) {
    frxPreview1->PageWidth();
  } else if (texto == kPaginaCompleta) {
    frxPreview1->WholePage();
  } else {
    // An empty text changes nothing and a text that is not a number brings a message. In both
    // cases the refresh at the end puts the real zoom back in the box.
    bool ok = true;
    const auto zoom = ZoomDeTexto(texto, &ok);
    if (!ok)
      ui::MessageDlg(QStringLiteral("\"%1\" no es un valor numérico válido.").arg(texto), ui::mtError, ui::mbOK);
    else if (zoom)
      frxPreview1->SetZoom(*zoom);
  }
  PideRefrescoZoom();
}

void TfrmDesigner::PideRefrescoZoom()
{
  // The box is rewritten after the event that changed the zoom has finished with it.
  QMetaObject::invokeMethod(this, &TfrmDesigner::RefrescaZoom, Qt::QueuedConnection);
}

void TfrmDesigner::RefrescaZoom()
{
  // Shows the zoom in whole percents: a factor of 0.876 reads "88%", while the preview keeps its
  // exact value.
  ZoomCB->setEditText(QString::number(std::lround(frxPreview1->Zoom() * 100)) + QLatin1Char('%'));
}

void TfrmDesigner::PageSettingsBClick()
{
  PageSettingsCmd();
  // The preview was made from the old page settings, so it is prepared again; this happens even
  // when the dialog was cancelled, and goes back to the first page.
  PreparaVistaPrevia();
}

void TfrmDesigner::DesignerBClick() { PageControl1->setCurrentWidget(DesignerSheet); }

void TfrmDesigner::PageEKeyPress()
{
  bool ok = false;
  const int pagina = PageE->text().toInt(&ok);
  // Text that does not convert, such as an empty box, moves no page, but the focus still returns
  // to the preview.
  if (ok)
    frxPreview1->SetPage(pagina);
  frxPreview1->setFocus();
}

// Closing the preview means going back to the design tab; the prepared report stays in memory
// until the next preparation.
void TfrmDesigner::CancelBClick() { PageControl1->setCurrentWidget(DesignerSheet); }

// --- Registration ------------------------------------------------------------------------

void Registra(Modulos::TRegistro& registro)
{
  // Ties this form's type to the menu entry named mnuCodigos. The callback sets the editor's
  // title, the one the constructor gives and OpenBClick may replace with a report's name.
  registro.RegistraModulo<TfrmDesigner>(QStringLiteral("mnuCodigos"), false, true,
                                        [](TfrmDesigner* frm) { frm->setWindowTitle(QStringLiteral("Editor de Reportes")); });
}

} // namespace Designer
