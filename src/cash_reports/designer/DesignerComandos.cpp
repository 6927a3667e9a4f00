// Part of the report editor (TfrmDesigner, Designer.h).
// The report editor's commands: its menu bar and shortcuts, the state of its items, undo and
// redo, the file commands (new, open, save, recent files, page set-up), the edit commands
// (clipboard, delete, select, edit, find and replace) and the report menu.
#include "cash_reports/designer/Designer.h"
#include "cash_reports/designer/DesignerArboles.h"
#include "cash_reports/designer/DesignerDialogos.h"
#include "cash_reports/designer/DesignerInspector.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/design/Documento.h"
#include "platform/report/design/Lienzo.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QUndoStack>

using report::design::TDocumento;
using report::design::TNodo;

namespace Designer {

namespace {

// The list is kept under keys Archivo1 to Archivo10 of this section, Archivo1 being the newest.
const QString kSeccionRecientes = QStringLiteral("EditorReportes");
constexpr int kMaxRecientes = 10;
const QString kTituloEditor = QStringLiteral("Editor de reportes de Tolvar");

// Creates a menu item whose object name is the member's name. The shortcut works only while the
// focus is in a widget the action was added to, or in a child of it; having that widget as QObject
// parent isn't enough, which is why CreaMenu ends by adding the items to DesignerSheet.
QAction* Accion(QObject* parent, const char* nombre, const QString& texto, const QKeySequence& atajo = {})
{
  auto* a = new QAction(texto, parent);
  a->setObjectName(QLatin1String(nombre));
  if (!atajo.isEmpty()) {
    a->setShortcut(atajo);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  return a;
}

// Tells the objects EditCmd opens in the text dialog from those it leaves to the inspector. The
// class name must match exactly, and null gives false.
bool EsMemo(const TNodo* n)
{
  return n && (n->Clase == QLatin1String("TfrxMemoView") || n->Clase == QLatin1String("TfrxSysMemoView"));
}

} // namespace

// --- Recent files ------------------------------------------------------------------------

QStringList ArchivosRecientes()
{
  // A missing or empty key is skipped, not taken as the end: with Archivo1 and Archivo3 alone, two
  // entries come back. Whether the files still exist is not checked here.
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  QStringList r;
  for (int i = 1; i <= kMaxRecientes; ++i) {
    const QString a = ini.ReadString(kSeccionRecientes, QStringLiteral("Archivo%1").arg(i), QString());
    if (!a.isEmpty())
      r << a;
  }
  return r;
}

// The list is a convenience: a config.ini that cannot be written keeps it as it was, and the
// template opened or saved stays so.
void AgregaArchivoReciente(const QString& archivo)
{
  // The path is made absolute first, so that one template reached by a relative and an absolute
  // path counts once. With ten entries, opening the fourth again moves it to the top and leaves
  // ten; a new one makes eleven and the oldest drops out.
  QStringList r = ArchivosRecientes();
  const QString ruta = QFileInfo(archivo).absoluteFilePath();
  r.removeAll(ruta);
  r.prepend(ruta);
  while (r.size() > kMaxRecientes)
    r.removeLast();
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    // Erased before writing, so that a list shorter than the stored one leaves no old keys behind.
    // The rest of config.ini is not touched.
    ini.EraseSection(kSeccionRecientes);
    for (int i = 0; i < r.size(); ++i)
      ini.WriteString(kSeccionRecientes, QStringLiteral("Archivo%1").arg(i + 1), r[i]);
  } catch (const ini::EIniFileException&) {
  }
}

// --- Menu bar ----------------------------------------------------------------------------

void TfrmDesigner::CreaMenu()
{
  // Each menu opens with Alt and its underlined letter ("A&yuda": the A is the file menu's);
  // while the editor has the focus its letters go before the main menu bar's.
  File1 = MainMenu->addMenu(QStringLiteral("&Archivo"));
  // MainMenu, FDocumento, FLienzo and DesignerSheet have to exist before this method runs: the
  // items are connected to them or added to them as they are made.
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
  mnuMRU = File1->addMenu(QStringLiteral("Archivos recientes"));
  mnuMRU->setObjectName(QStringLiteral("mnuMRU"));
  File1->addSeparator();
  File1->addAction(ExitMI);
  // The recent files are read again each time the menu opens, so the list also shows what another
  // editor window or run has added to config.ini.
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
    // Answering No to the question also leads here, with the changes unsaved, so the document is
    // marked as saved before the window goes.
    FDocumento->MarcaGuardado();
    // Inside a parent the window is destroyed, but only once control is back in the event loop:
    // the action that is sending this signal is its child and must outlive the call.
    if (parentWidget())
      deleteLater();
    else
      close();
  });

  Edit1 = MainMenu->addMenu(QStringLiteral("&Edición"));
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
  // Undo and redo are bound to the stack object that Pila() returns at this moment. They skip the
  // window's own commands, so anything that must follow an undo has to listen to the document or
  // to the stack.
  connect(UndoMI, &QAction::triggered, FDocumento->Pila(), &QUndoStack::undo);
  connect(RedoMI, &QAction::triggered, FDocumento->Pila(), &QUndoStack::redo);
  connect(CutMI, &QAction::triggered, this, &TfrmDesigner::CutCmd);
  connect(CopyMI, &QAction::triggered, this, &TfrmDesigner::CopyCmd);
  connect(PasteMI, &QAction::triggered, this, &TfrmDesigner::PasteCmd);
  connect(DeleteMI, &QAction::triggered, this, &TfrmDesigner::DeleteCmd);
  connect(DeletePageMI, &QAction::triggered, this, &TfrmDesigner::DeletePageCmd);
  connect(SelectAllMI, &QAction::triggered, this, &TfrmDesigner::SelectAllCmd);
  // Here and in the commands below the selection is read when the item is triggered, not when the
  // menu is built.
  connect(GroupMI, &QAction::triggered, this, [this] { FDocumento->Agrupa(Seleccion()); });
  connect(UngroupMI, &QAction::triggered, this, [this] { FDocumento->Desagrupa(Seleccion()); });
  connect(EditMI, &QAction::triggered, this, &TfrmDesigner::EditCmd);
  connect(FindMI, &QAction::triggered, this, &TfrmDesigner::FindCmd);
  connect(ReplaceMI, &QAction::triggered, this, &TfrmDesigner::ReplaceCmd);
  connect(FindNextMI, &QAction::triggered, this, &TfrmDesigner::FindNextCmd);
  connect(BringtoFrontMI, &QAction::triggered, this, [this] { FDocumento->AlFrente(Seleccion()); });
  connect(SendtoBackMI, &QAction::triggered, this, [this] { FDocumento->AlFondo(Seleccion()); });

  Report1 = MainMenu->addMenu(QStringLiteral("&Reportes"));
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

  View1 = MainMenu->addMenu(QStringLiteral("&Ver"));
  View1->setObjectName(QStringLiteral("View1"));
  ToolbarsMenu = View1->addMenu(QStringLiteral("Barras de herramientas"));
  ToolbarsMenu->setObjectName(QStringLiteral("ToolbarsMenu"));
  // This is the submenu's own action, not one made by Accion. Since it has a menu, the loop at the
  // end of the method passes over it, and the items inside the submenu are not added to
  // DesignerSheet either.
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
  for (QAction* a : {RulersMI, GuidesMI}) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  // Connected after setChecked, so the initial check marks send nothing to the canvas. They have
  // to agree with the state in which the canvas starts.
  connect(RulersMI, &QAction::toggled, FLienzo, &report::design::TLienzo::PonReglas);
  connect(GuidesMI, &QAction::toggled, FLienzo, &report::design::TLienzo::PonGuias);
  connect(DeleteGuidesMI, &QAction::triggered, FLienzo, &report::design::TLienzo::EliminaGuias);
  connect(OptionsMI, &QAction::triggered, this, &TfrmDesigner::OptionsCmd);

  Help1 = MainMenu->addMenu(QStringLiteral("A&yuda"));
  Help1->setObjectName(QStringLiteral("Help1"));
  HelpContentsMI = Accion(this, "HelpContentsMI", QStringLiteral("Contenido de la ayuda..."), QKeySequence(Qt::Key_F1));
  AboutFastReportMI = Accion(this, "AboutFastReportMI", QStringLiteral("Acerca del editor de reportes..."));
  Help1->addActions({HelpContentsMI, AboutFastReportMI});
  connect(HelpContentsMI, &QAction::triggered, this, &TfrmDesigner::HelpContentsCmd);
  connect(AboutFastReportMI, &QAction::triggered, this, &TfrmDesigner::AboutCmd);

  // The designer's shortcuts belong to its page: the preview and the main window keep theirs.
  // A key the main menu also binds (Ctrl+O, Ctrl+A, Ctrl+P ...) is the page's while the focus
  // is in it: the main window gives way to the focused work window's shortcuts.
  for (QMenu* m : {File1, Edit1, Report1, View1, Help1})
    for (QAction* a : m->actions())
      if (!a->isSeparator() && !a->menu())
        DesignerSheet->addAction(a);
}

// --- State of the commands ---------------------------------------------------------------

void TfrmDesigner::ActualizaEstado()
{
  // Works the state out afresh from the selection, the undo stack and the search text, so it can
  // be called at any time once the menu and the toolbars exist. With one object chosen, edit is on
  // and group off; with three, the other way round.
  const auto sel = Seleccion();
  const bool hay = !sel.empty();
  UndoMI->setEnabled(FDocumento->Pila()->canUndo());
  RedoMI->setEnabled(FDocumento->Pila()->canRedo());
  for (QAction* a : {CutMI, CopyMI, DeleteMI, BringtoFrontMI, SendtoBackMI, UngroupMI})
    a->setEnabled(hay);
  GroupMI->setEnabled(sel.size() > 1);
  EditMI->setEnabled(sel.size() == 1);
  // The last page can't be deleted; DeletePageCmd makes the same test.
  DeletePageMI->setEnabled(FPagina && FDocumento->Paginas().size() > 1);
  FindNextMI->setEnabled(!FTextoBuscado.isEmpty());
  MarcaBotonesBits();
}

// --- File commands -----------------------------------------------------------------------

bool TfrmDesigner::PreguntaGuardar()
{
  // An unmodified document passes without a question. Commands that replace or close the document
  // call this first and stop when it gives false.
  if (!FDocumento->Modificado())
    return true;
  const QString nombre = FDocumento->Archivo().isEmpty() ? QStringLiteral("Sin nombre") : QFileInfo(FDocumento->Archivo()).fileName();
  switch (ui::MessageDlg(QStringLiteral("¿Desea guardar los cambios de \"%1\"?").arg(nombre), ui::mtConfirmation,
                         ui::mbYesNoCancel)) {
    // The answer is whether the file was really written: cancelling the file dialog or failing to
    // write also stops the caller, so the changes aren't lost.
    case ui::mrYes: return SaveCmd();
    case ui::mrNo: return true;
    // Cancel, or any other way out of the question, keeps the document open.
    default: return false;
  }
}

bool TfrmDesigner::FormCloseQuery() { return PreguntaGuardar(); }

QString TfrmDesigner::PideArchivo(bool guardar)
{
  // Starts in the folder of the open template, or in the application's Reportes folder while the
  // document has no file yet. An empty result means that the user cancelled.
  QString carpeta = FDocumento->Archivo().isEmpty() ? rezConsts::sRutaAplicacion + QStringLiteral("/Reportes")
                                                    : QFileInfo(FDocumento->Archivo()).absolutePath();
  QFileDialog dlg(this, guardar ? QStringLiteral("Guardar reporte") : QStringLiteral("Abrir reporte"), carpeta,
                  QStringLiteral("Reportes (*.fr3)"));
  dlg.setObjectName(guardar ? QStringLiteral("dlgGuardar") : QStringLiteral("dlgAbrir"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A name typed without extension gets this one: "factura" comes back as "factura.fr3".
  dlg.setDefaultSuffix(QStringLiteral("fr3"));
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return {};
  return dlg.selectedFiles().first();
}

// Replaces the document without asking about unsaved changes, so OpenCmd and mnuMRUClick call
// PreguntaGuardar before it.
bool TfrmDesigner::AbreArchivo(const QString& archivo)
{
  QString error;
  if (!FDocumento->Abre(archivo, &error)) {
    ui::MessageDlg(error, ui::mtError, ui::mbOK);
    return false;
  }
  // Reached only after a successful open: a file that can't be read neither enters the recent list
  // nor changes the title.
  AgregaArchivoReciente(archivo);
  ActualizaTitulo();
  return true;
}

// Both Guardar and Guardar como end here. The question about a file changed on disk comes up only
// when the target is the file the document was opened from or last saved to; its result, like that
// of a failed write, is false, which PreguntaGuardar passes on to stop a close or an open.
bool TfrmDesigner::GuardaArchivo(const QString& archivo)
{
  // The template open here may have been rewritten on disk meanwhile; the editor's copy
  // goes over it only when the user says so.
  if (QFileInfo(archivo) == QFileInfo(FDocumento->Archivo()) && FDocumento->CambioEnDisco()
      && ui::MessageDlg(QStringLiteral("El archivo \"%1\" cambió en el disco desde que se abrió en el editor. "
                                       "¿Desea reemplazarlo con la versión del editor?")
                            .arg(QFileInfo(archivo).fileName()),
                        ui::mtWarning, ui::mbYesNo) != ui::mrYes)
    return false;
  QString error;
  if (!FDocumento->Guarda(archivo, &error)) {
    // Guarda may fail without giving a reason, and then a general message with the path is shown
    // instead of an empty one.
    ui::MessageDlg(error.isEmpty() ? QStringLiteral("No se pudo guardar el reporte \"%1\".").arg(archivo) : error, ui::mtError, ui::mbOK);
    return false;
  }
  // After "Guardar como" the new path is the one to list and to show in the title, hence both
  // steps follow the write.
  AgregaArchivoReciente(archivo);
  ActualizaTitulo();
  return true;
}

void TfrmDesigner::NewItemCmd()
{
  DesignerDialogos::TdlgNuevo dlg(this);
  if (ui::ExecModal(dlg) != QDialog::Accepted)
    return;
  // Only a new report replaces the document, and NewReportCmd asks about saving by itself. A page
  // or a dialog is added to the open one, so no question is needed here.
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
  // When no page comes back, the one on screen stays.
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
  // The question comes before the file dialog: after a Cancel the user isn't asked for a file at
  // all.
  if (!PreguntaGuardar())
    return;
  const QString archivo = PideArchivo(false);
  if (!archivo.isEmpty())
    AbreArchivo(archivo);
}

bool TfrmDesigner::SaveCmd()
{
  // A document that has never been saved has no path, so saving it asks for one.
  if (FDocumento->Archivo().isEmpty())
    return SaveAsCmd();
  return GuardaArchivo(FDocumento->Archivo());
}

bool TfrmDesigner::SaveAsCmd()
{
  const QString archivo = PideArchivo(true);
  // False both when no file was chosen and when writing failed; in the second case GuardaArchivo
  // has already shown why or the user declined to replace the file.
  return !archivo.isEmpty() && GuardaArchivo(archivo);
}

// Only changes the tab. The template is not saved first, so unsaved changes remain in the
// document.
void TfrmDesigner::PreviewCmd() { PageControl1->setCurrentWidget(PreviewSheet); }

void TfrmDesigner::PageSettingsCmd()
{
  // The page settings apply to report pages only. When a dialog page, or none, is on screen, the
  // first report page is taken: with a dialog followed by two report pages, showing the dialog
  // sets up the first of the two. Without any report page the command does nothing.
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
  // Clearing also destroys the actions of the last opening, and their connections with them, so
  // the entries don't pile up.
  mnuMRU->clear();
  const QStringList recientes = ArchivosRecientes();
  for (int i = 0; i < recientes.size(); ++i) {
    // The number after "&" serves as the entry's access key. The path goes in with the last arg,
    // so a "%1" inside a file name is left as it is.
    QAction* a = mnuMRU->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(recientes[i]));
    a->setObjectName(QStringLiteral("mnuMRU%1").arg(i + 1));
    a->setData(recientes[i]);
    // Copied into the lambda, because the list is local and gone by the time the entry is clicked.
    const QString archivo = recientes[i];
    connect(a, &QAction::triggered, this, [this, archivo] { mnuMRUClick(archivo); });
  }
  mnuMRU->setEnabled(!recientes.isEmpty());
}

void TfrmDesigner::mnuMRUClick(const QString& archivo)
{
  // As with OpenCmd, refusing or failing to save leaves the present document open.
  if (PreguntaGuardar())
    AbreArchivo(archivo);
}

// --- Edit commands -----------------------------------------------------------------------

namespace {
// The selected objects as the clipboard's template fragment.
void PonEnPortapapeles(const QByteArray& fragmento)
{
  auto* m = new QMimeData;
  // Only the editor's own type is set, with no plain text, so a text field in another program
  // finds nothing to paste. The clipboard takes ownership of the object.
  m->setData(QString::fromLatin1(report::design::kMimeObjetos), fragmento);
  QApplication::clipboard()->setMimeData(m);
}
} // namespace

void TfrmDesigner::CopyCmd()
{
  // With nothing chosen, the clipboard keeps what it had; the same holds for CutCmd.
  const auto sel = Seleccion();
  if (!sel.empty())
    PonEnPortapapeles(FDocumento->Copia(sel));
}

void TfrmDesigner::CutCmd()
{
  const auto sel = Seleccion();
  // Corta both yields the fragment and takes the objects out, so it is called once and its result
  // goes straight to the clipboard.
  if (!sel.empty())
    PonEnPortapapeles(FDocumento->Corta(sel));
}

void TfrmDesigner::PasteCmd()
{
  // The clipboard is checked before the target band, so that the user isn't told to add a band
  // when there is nothing to paste. Each refusal shows its reason and leaves the document as it
  // was.
  const QMimeData* m = QApplication::clipboard()->mimeData();
  const QString tipo = QString::fromLatin1(report::design::kMimeObjetos);
  const QString sinObjetos = QStringLiteral("El portapapeles no tiene objetos del reporte: copie o corte objetos del "
                                            "reporte antes de pegar. No se pegó nada.");
  if (!m || !m->hasFormat(tipo)) {
    ui::MessageDlg(sinObjetos, ui::mtInformation, ui::mbOK);
    return;
  }
  TNodo* banda = BandaDestino();
  if (!banda) {
    ui::MessageDlg(QStringLiteral("La página no tiene bandas: agregue una con el botón \"Banda\" antes de pegar. "
                                  "No se pegó nada."),
                   ui::mtInformation, ui::mbOK);
    return;
  }
  // The type being present doesn't ensure that the fragment holds objects: an empty result gets
  // the same message as a clipboard without them. Otherwise the pasted objects become the
  // selection, ready to be moved.
  const auto pegados = FDocumento->Pega(banda, m->data(tipo));
  if (pegados.empty())
    ui::MessageDlg(sinObjetos, ui::mtInformation, ui::mbOK);
  else
    FDocumento->Selecciona(pegados);
}

void TfrmDesigner::DeleteCmd()
{
  // The selection is tested again here, so the command doesn't depend on the menu item having been
  // disabled in time.
  const auto sel = Seleccion();
  if (!sel.empty())
    FDocumento->Elimina(sel);
}

void TfrmDesigner::DeletePageCmd()
{
  // With a single page nothing happens, so this command never leaves the document without pages.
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
  // Editing takes exactly one object; with none or several the command does nothing.
  const auto sel = Seleccion();
  if (sel.size() != 1)
    return;
  TNodo* n = sel.front();
  if (EsMemo(n)) {
    // The editor's lines end in "\n"; the file's text is compared and written with its own
    // line ends, so that an unchanged text leaves the template as it was.
    DesignerDialogos::TdlgMemo dlg(*FDocumento, n, this);
    // The node may have left the document while the dialog was open. Contiene is tested before n
    // is read again, as its pointer could be dangling by then; the order of the conditions
    // matters.
    if (ui::ExecModal(dlg) == QDialog::Accepted && FDocumento->Contiene(n) && dlg.Texto() != n->Texto())
      FDocumento->PonTexto(n, dlg.Texto());
    return;
  }
  // Other objects are edited in the inspector.
  dockInspector->show();
  // The user may have closed the dock, so it is shown before its inspector gets the focus.
  Inspector->setFocus();
}

void TfrmDesigner::FindCmd()
{
  DesignerDialogos::TdlgBuscar dlg(false, this);
  // The dialog opens with the last text and case choice. They are replaced only after it is
  // accepted with some text, so cancelling leaves FindNextCmd searching for the earlier one.
  dlg.edtBuscar->setText(FTextoBuscado);
  dlg.chkMayusculas->setChecked(FMayusculas);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.edtBuscar->text().isEmpty())
    return;
  FTextoBuscado = dlg.edtBuscar->text();
  FMayusculas = dlg.chkMayusculas->isChecked();
  FEncontrados = FDocumento->Busca(FTextoBuscado, FMayusculas);
  // A new search starts from its first match, wherever the previous one had got to.
  BuscaEn(0);
}

void TfrmDesigner::FindNextCmd()
{
  if (FTextoBuscado.isEmpty())
    return FindCmd();
  // The search is run again at each step, not taken from the last list: the document may have
  // changed since, and the stored pointers could belong to deleted nodes.
  FEncontrados = FDocumento->Busca(FTextoBuscado, FMayusculas);
  BuscaEn(FEncontrado + 1);
}

void TfrmDesigner::BuscaEn(int desde)
{
  // FindCmd may just have set the first search text, and this enables "Buscar siguiente" even if
  // nothing matches.
  ActualizaEstado();
  if (desde >= int(FEncontrados.size()) || FEncontrados.empty()) {
    // Going past the end resets the position, so the next F3 starts over. With three matches the
    // positions run 0, 1, 2; the fourth step asks for 3, shows the message and stores -1, and the
    // one after it asks for 0 again.
    FEncontrado = -1;
    ui::MessageDlg(QStringLiteral("No se encontró \"%1\".").arg(FTextoBuscado), ui::mtInformation, ui::mbOK);
    return;
  }
  FEncontrado = desde;
  TNodo* n = FEncontrados[size_t(desde)];
  // A match may lie on a page that isn't on screen, so its page is looked up through its parents
  // and shown before the object is selected. The page already shown is not set again.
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
  // The search text and the case choice are shared with FindCmd: what is replaced here is also
  // what both dialogs offer next time.
  dlg.edtBuscar->setText(FTextoBuscado);
  dlg.chkMayusculas->setChecked(FMayusculas);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.edtBuscar->text().isEmpty())
    return;
  FTextoBuscado = dlg.edtBuscar->text();
  FMayusculas = dlg.chkMayusculas->isChecked();
  // Replaces all matches in one go, without stopping at each. Only the search text must be filled
  // in: an empty replacement is passed on as it is. The count returned chooses the message, 0
  // meaning that the text wasn't found.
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
  // The data tree refills itself only when the whole document is replaced, so it has to be told
  // here. The dialog works on the document directly and its result isn't looked at, hence the
  // refill in either case.
  ArbolDatos->Llena();
}

void TfrmDesigner::VariablesCmd()
{
  DesignerDialogos::TdlgVariables dlg(*FDocumento, this);
  if (ui::ExecModal(dlg) == QDialog::Accepted)
    dlg.Aplica();
  ArbolDatos->Llena();
}

void TfrmDesigner::ReportStylesCmd()
{
  DesignerDialogos::TdlgEstilos dlg(*FDocumento, this);
  // The data tree lists no styles, so nothing is refilled afterwards.
  ui::ExecModal(dlg);
}

void TfrmDesigner::ReportOptionsCmd()
{
  DesignerDialogos::TdlgOpcionesReporte dlg(*FDocumento, this);
  // Cancelling skips Aplica, and with it the changes entered in the dialog.
  if (ui::ExecModal(dlg) == QDialog::Accepted)
    dlg.Aplica();
}

void TfrmDesigner::OptionsCmd()
{
  DesignerDialogos::TdlgOpcionesDisenador dlg(this);
  // The grid settings belong to this window, not to the template: they aren't undoable changes and
  // don't make the document modified. Nothing here stores them, so a new editor starts from the
  // member defaults: grid shown, snapping on, step 4.
  dlg.chkMostrarRejilla->setChecked(FMostrarRejilla);
  dlg.chkAjustarRejilla->setChecked(FAjustarRejilla);
  dlg.edtPaso->setValue(FPasoRejilla);
  if (ui::ExecModal(dlg) != QDialog::Accepted)
    return;
  FMostrarRejilla = dlg.chkMostrarRejilla->isChecked();
  FAjustarRejilla = dlg.chkAjustarRejilla->isChecked();
  FPasoRejilla = dlg.edtPaso->value();
  // The canvas gets the three values together, and in the order show, step, snap; the two flags
  // are not adjacent.
  FLienzo->PonRejilla(FMostrarRejilla, FPasoRejilla, FAjustarRejilla);
}

void TfrmDesigner::HelpContentsCmd()
{
  // The text quotes captions of the menus and toolbars, such as "Archivo" > "Abrir...", and
  // describes keys. Changing one of those in CreaMenu or elsewhere means changing it here too.
  ui::MessageBox(
      QStringLiteral(
          "%1\n\n"
          "Abra una plantilla (.fr3) de la carpeta Reportes con \"Archivo\" > \"Abrir...\".\n"
          "Agregue bandas con el botón \"Banda\" y objetos con \"Texto\", \"Línea\", \"Figura\", \"Imagen\" o "
          "\"Código de barras\": el siguiente clic sobre una banda crea el objeto, o Enter lo pone bajo lo que ya "
          "tiene la banda elegida.\n"
          "Arrastre los campos del árbol de datos a una banda para mostrarlos, o presione Enter sobre el campo.\n"
          "Elija otro objeto o banda con Av Pág y Re Pág; Supr elimina lo elegido.\n"
          "Mueva los objetos con el ratón o con las flechas (Ctrl: de a un punto; Mayúsculas: cambia el tamaño).\n"
          "Doble clic sobre un texto, o \"Edición\" > \"Editar\", abre su editor con las expresiones disponibles.\n"
          "La página \"Vista previa\" muestra el reporte con los datos de la base de datos.")
          .arg(kTituloEditor),
      QStringLiteral("Ayuda del editor de reportes"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TfrmDesigner::AboutCmd()
{
  // The first line comes from kTituloEditor, as in the help text, so the editor's title is changed
  // in one place for both.
  ui::MessageBox(QStringLiteral("%1\n\nDiseña, guarda y prueba las plantillas con que Tolvar Punto de Venta "
                                "imprime sus documentos y reportes.")
                     .arg(kTituloEditor),
                 QStringLiteral("Acerca del editor de reportes"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

} // namespace Designer
