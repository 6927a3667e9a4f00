// Part of the report editor (TfrmDesigner, Designer.h).
// The report editor's "Vista previa" page: the engine's preview of the template as it stands,
// its toolbar, zoom box, page box and search.
#include "cash_reports/designer/Designer.h"
#include "core/dm.h"
#include "platform/report/Preview.h"
#include "platform/report/design/Documento.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>

using report::design::TDocumento;
using report::design::TNodo;

namespace Designer {

namespace {

// The zoom box's two modes, entries 7 and 8 after the six percentages.
const QString kAnchoPagina = QStringLiteral("Ancho de página");
// Both strings serve as label and key: CreaVistaPrevia puts them in the zoom box and ZoomCBClick
// recognises the mode by comparing the box's text with them, so the two places have to use the
// same constants.
const QString kPaginaCompleta = QStringLiteral("Página completa");

// The connection the preview reads through: the program's own, as every print job hands the
// engine, when each database node of the template names the program's database (the shipped
// templates and new ones say "localhost:base/ventas.fdb", the program folder's file). A
// template that names another database, by its path or on a server, reads its own.
db::TZConnection* ConexionVistaPrevia(const report::TfrxTemplate& plantilla)
{
  if (!dm::dmDatos || !dm::dmDatos->sqlBase.Connected())
    return nullptr;
  // canonicalFilePath resolves links and relative parts, so two spellings of one file compare
  // equal. It gives an empty string for a file that does not exist on this machine, and then the
  // preview is not given the program's connection.
  const QString delPrograma = QFileInfo(dm::dmDatos->sqlBase.Database).canonicalFilePath();
  if (delPrograma.isEmpty())
    return nullptr;
  // A single node naming another database is enough to refuse the program's connection, since the
  // report has one Connection for all its nodes. A template without database nodes passes the loop
  // and gets it.
  for (const report::TfrxDatabase& base : plantilla.Databases) {
    const report::TDatabaseLocation donde = report::ParseDatabaseName(base.DatabaseName);
    if (!donde.Local || QFileInfo(donde.Path).canonicalFilePath() != delPrograma)
      return nullptr;
  }
  return &dm::dmDatos->sqlBase;
}
} // namespace

// --- Zoom box ----------------------------------------------------------------------------

std::optional<double> ZoomDeTexto(const QString& texto, bool* ok)
{
  // There are three outcomes: a factor with ok true; nothing with ok true for an empty box, which
  // leaves the zoom alone; and nothing with ok false for text that is no number.
  if (ok)
    *ok = true;
  QString t = texto;
  // The first percent sign alone is blanked out, so "150%%" still fails as a number. Blanks are
  // then removed throughout, and "1 50 %" reads as 150.
  if (const int i = t.indexOf(QLatin1Char('%')); i >= 0)
    t[i] = QLatin1Char(' ');
  t.remove(QLatin1Char(' '));
  if (t.isEmpty())
    return std::nullopt;
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool bien = false;
  const double v = t.toDouble(&bien);
  // The parser also reads "nan" and "inf", which are no zoom factor.
  if (!bien || !std::isfinite(v)) {
    if (ok)
      *ok = false;
    return std::nullopt;
  }
  return v / 100.0;
}

// --- Creation ----------------------------------------------------------------------------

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
  // TfrxPreviewForm is a dialog, which Qt would open as a window of its own; the Widget flag makes
  // it an ordinary child that the layout can place on the page.
  frxPreview1->setWindowFlags(Qt::Widget);
  frxPreview1->ShowToolbar(false);
  layout->addWidget(frxPreview1, 1);
  // Escape in the preview closes it like the close item.
  connect(frxPreview1, &QDialog::rejected, this, [this] {
    // QDialog hides itself when rejected. Without showing it again here, the page would have an
    // empty space where the preview belongs until the next rebuild.
    frxPreview1->show();
    CancelBClick();
  });
  connect(frxPreview1, &report::TfrxPreviewForm::PageChanged, this, &TfrmDesigner::frxPreview1PageChanged);
  StatusBar = new QStatusBar(PreviewSheet);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(StatusBar);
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
  // In an editable combo box the keys go to its inner line edit, so the filter is installed there
  // and eventFilter compares with lineEdit(), not with ZoomCB.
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
  connect(frxPreview1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { RightMenu->popup(frxPreview1->mapToGlobal(p)); });

  connect(PrintB, &QAction::triggered, this, &TfrmDesigner::PrintBClick);
  connect(OpenB, &QAction::triggered, this, &TfrmDesigner::OpenBClick);
  connect(SaveB, &QAction::triggered, this, &TfrmDesigner::SaveBClick);
  connect(PdfB, &QAction::triggered, this, &TfrmDesigner::PdfBClick);
  connect(FindB, &QAction::triggered, this, &TfrmDesigner::FindBClick);
  connect(ZoomPlusB, &QAction::triggered, this, &TfrmDesigner::ZoomPlusBClick);
  connect(ZoomMinusB, &QAction::triggered, this, &TfrmDesigner::ZoomMinusBClick);
  // activated comes from the user's choice and not from changes made by code, so RefrescaZoom can
  // rewrite the box without starting this again. The index is set first so that ZoomCBClick reads
  // the text of the entry just chosen.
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

// --- Zoom and page boxes -----------------------------------------------------------------

bool TfrmDesigner::eventFilter(QObject* objeto, QEvent* evento)
{
  // Both boxes act on Enter, from the main keyboard or the keypad. Returning true ends the key
  // there, so it does not go on to the line edit or a parent widget.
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

// --- Preview -----------------------------------------------------------------------------

void TfrmDesigner::PageControl1Change(int indice)
{
  // The preview is rebuilt at each switch to its page, so edits made since the last visit show up;
  // the other pages need nothing done here.
  if (PageControl1->widget(indice) == PreviewSheet)
    PreparaVistaPrevia();
}

// Rebuilds the whole preview from the document: load, choose the connection, prepare, then set the
// toolbar and the pop-up menu by the result and show the first page whole. A failed load skips the
// preparing but not the rest, so the actions and the menu are still brought up to date.
void TfrmDesigner::PreparaVistaPrevia()
{
  // clear() drops the toolbar's actions from the menu without deleting them, since the menu does
  // not own them; the separator the menu created itself goes away.
  RightMenu->clear();
  frxReport1.Clear();
  frxReport1.PrintOptions.ShowDialog = true;
  // No connection is kept from the previous run. The right one can be chosen after the load and
  // not before, because ConexionVistaPrevia reads the database nodes of the loaded template.
  frxReport1.Connection = nullptr;
  if (frxReport1.LoadFromBytes(FDocumento->Bytes(), FDocumento->Archivo())) {
    frxReport1.Connection = ConexionVistaPrevia(*frxReport1.Template());
    frxReport1.PrepareReport();
  }
  // Without prepared pages there is nothing to print, save, export, search or page through.
  // Opening a prepared report, zoom, page settings and closing stay available.
  const bool hay = frxReport1.PreviewPages().Count() > 0;
  for (QAction* a : {PrintB, SaveB, ExportB, PdfB, FindB, FirstB, PriorB, NextB, LastB})
    a->setEnabled(hay);
  // The pop-up menu repeats the toolbar's first group of plain buttons.
  int separadores = 0;
  // Sep1 is repeated as a separator and Sep2 ends the walk, so the menu gets the visible actions
  // from Print to Find and then the two zoom steps. ZoomCB is skipped as a widget action. The menu
  // holds the same QAction objects, so their enabled state and handlers are shared with the
  // toolbar.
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
  PageE->setText(paginas ? QString::number(pagina) : QString());
}

void TfrmDesigner::PrintBClick() { frxReport1.Print(); }

// Replaces the prepared pages with those of a saved file and leaves FDocumento alone; the next
// switch to this page prepares the template again and the opened pages are gone.
void TfrmDesigner::OpenBClick()
{
  QFileDialog dlg(this, QStringLiteral("Abrir reporte preparado"), QString(), QStringLiteral("Reporte preparado (*.fp3)"));
  dlg.setObjectName(QStringLiteral("dlgAbrirPreparado"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::ExistingFile);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return;
  QString error;
  if (!frxReport1.PreviewPages().LoadFromFile(dlg.selectedFiles().first(), &error)) {
    ui::MessageDlg(QStringLiteral("No se pudo abrir \"%1\": %2").arg(dlg.selectedFiles().first(), error), ui::mtError, ui::mbOK);
    return;
  }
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
  if (!ui::InputQuery(QStringLiteral("Buscar"), QStringLiteral("Texto a buscar:"), texto) || texto.isEmpty())
    return;
  // A repeated search goes on after the page shown.
  const int desde = texto == FTextoBuscadoVista ? frxPreview1->PageNo() + 1 : 1;
  FTextoBuscadoVista = texto;
  // FindText answers with a page number, and 0 stands for not found. With the text shown on page
  // 3, the repeated search starts at 4; if nothing follows, the second call starts at page 1 and
  // can come back to page 3.
  int pagina = frxPreview1->FindText(texto, desde);
  if (pagina == 0 && desde > 1)
    pagina = frxPreview1->FindText(texto, 1);
  if (pagina == 0) {
    ui::MessageDlg(QStringLiteral("No se encontró \"%1\".").arg(texto), ui::mtInformation, ui::mbOK);
    return;
  }
  frxPreview1->SetPage(pagina);
}

// One step is a quarter of full size: 1.0 becomes 1.25 and the box then reads 125%. RefrescaZoom
// reads the zoom back from the preview, so the box shows the value in force whatever SetZoom made
// of the request.
void TfrmDesigner::ZoomPlusBClick()
{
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
  frxPreview1->setFocus();
  const QString texto = ZoomCB->currentText();
  if (texto == kAnchoPagina) {
    frxPreview1->PageWidth();
  } else if (texto == kPaginaCompleta) {
    frxPreview1->WholePage();
  } else {
    // An empty box changes nothing, and text that is no number brings a message. In both cases the
    // refresh at the end puts the current percentage back.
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
  // Rounded to a whole percent for display: a zoom of 0.875 shows as 88%. After a page-width or
  // whole-page choice, the mode's name is replaced by the percentage it came to.
  ZoomCB->setEditText(QString::number(std::lround(frxPreview1->Zoom() * 100)) + QLatin1Char('%'));
}

void TfrmDesigner::PageSettingsBClick()
{
  PageSettingsCmd();
  PreparaVistaPrevia();
}

void TfrmDesigner::DesignerBClick() { PageControl1->setCurrentWidget(DesignerSheet); }

void TfrmDesigner::PageEKeyPress()
{
  bool ok = false;
  // toInt fails on an empty box and on a number too large for int; then the page stays as it is.
  // The focus goes back to the preview either way.
  const int pagina = PageE->text().toInt(&ok);
  if (ok)
    frxPreview1->SetPage(pagina);
  frxPreview1->setFocus();
}

void TfrmDesigner::CancelBClick() { PageControl1->setCurrentWidget(DesignerSheet); }

} // namespace Designer
