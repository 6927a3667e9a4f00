/*
 * Shows a report's prepared pages one at a time, each drawn as an image inside a scroll area.
 * Navigation and zoom change page_, zoom_ or fit_ and then call render, which works out a fitted
 * zoom where one is wanted, draws the page and ends in updateControls to refresh the toolbar and
 * emit PageChanged. The pages stay in the report, which is held by reference and must outlive the
 * window. Printing and PDF export are handed to that same report.
 */
#include "platform/report/Preview.h"

#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {
// These limits hold for fitted zooms as well, and so bound the image render asks for: an A4 page
// at 8.0 is about 6350 pixels wide before the screen's pixel ratio.
constexpr double kMinZoom = 0.1, kMaxZoom = 8.0;
// Must stay in ascending order, because ZoomIn takes the first larger step from the front and
// ZoomOut the first smaller one from the back.
const double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
}

TfrxPreviewForm::TfrxPreviewForm(TfrxReport& report, QWidget* parent) : QDialog(parent), report_(report) {
  setObjectName(QStringLiteral("frmVistaPrevia"));
  setWindowTitle(QStringLiteral("Vista previa - %1").arg(DisplayName(report.FileName)));
  resize(900, 700);

  auto* layout = new QVBoxLayout(this);
  toolbar_ = new QWidget(this);
  auto* bar = new QHBoxLayout(toolbar_);
  bar->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(toolbar_);

  // updateControls looks buttons up by these object names and uses the result unchecked, so a name
  // has to be changed in both places.
  QToolButton* print = addButton(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir el reporte"));
  QToolButton* pdf = addButton(QStringLiteral("btnExportarPdf"), QStringLiteral("PDF"), QStringLiteral("Exportar a PDF"));
  QToolButton* first = addButton(QStringLiteral("btnPrimera"), QStringLiteral("|<"), QStringLiteral("Primera página"));
  QToolButton* prior = addButton(QStringLiteral("btnAnterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
  pageLabel_ = new QLabel(toolbar_);
  pageLabel_->setObjectName(QStringLiteral("lblPagina"));
  QToolButton* next = addButton(QStringLiteral("btnSiguiente"), QStringLiteral(">"), QStringLiteral("Página siguiente"));
  QToolButton* last = addButton(QStringLiteral("btnUltima"), QStringLiteral(">|"), QStringLiteral("Última página"));
  QToolButton* zoomOut = addButton(QStringLiteral("btnAlejar"), QStringLiteral("-"), QStringLiteral("Alejar"));
  zoomBox_ = new QComboBox(toolbar_);
  zoomBox_->setObjectName(QStringLiteral("cmbZoom"));
  zoomBox_->addItems({QStringLiteral("Ancho de página"), QStringLiteral("Página completa"), QStringLiteral("50%"),
                      QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
  QToolButton* zoomIn = addButton(QStringLiteral("btnAcercar"), QStringLiteral("+"), QStringLiteral("Acercar"));
  QToolButton* close = addButton(QStringLiteral("btnCerrar"), QStringLiteral("Cerrar"), QStringLiteral("Cerrar la vista previa"));

  for (QWidget* w : std::initializer_list<QWidget*>{print, pdf, first, prior, pageLabel_, next, last, zoomOut, zoomBox_, zoomIn})
    bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(close);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("scrPagina"));
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  // Created without a parent because setWidget below passes ownership to the scroll area.
  image_ = new QLabel;
  image_->setObjectName(QStringLiteral("imgPagina"));
  scroll_->setWidget(image_);
  layout->addWidget(scroll_, 1);

  connect(print, &QToolButton::clicked, this, [this] { PrintReport(); });
  connect(pdf, &QToolButton::clicked, this, [this] { ExportPdf(); });
  connect(first, &QToolButton::clicked, this, &TfrxPreviewForm::First);
  connect(prior, &QToolButton::clicked, this, &TfrxPreviewForm::Prior);
  connect(next, &QToolButton::clicked, this, &TfrxPreviewForm::Next);
  connect(last, &QToolButton::clicked, this, &TfrxPreviewForm::Last);
  connect(zoomIn, &QToolButton::clicked, this, &TfrxPreviewForm::ZoomIn);
  connect(zoomOut, &QToolButton::clicked, this, &TfrxPreviewForm::ZoomOut);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  // activated fires for a choice by the user and not for setCurrentIndex, so updateControls can
  // move the box without starting another zoom change.
  connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
    switch (index) {
      case 0: PageWidth(); break;
      case 1: WholePage(); break;
      // Cuts the last character and converts the rest, so "150%" gives 1.5. Entries after the
      // first two must keep this form of a number and one sign.
      default: SetZoom(zoomBox_->itemText(index).chopped(1).toDouble() / 100.0); break;
    }
  });
  // Has to come after the widgets are built, since render uses the scroll area and updateControls
  // the buttons. The fit is repeated in resizeEvent once the view gets its real size.
  PageWidth();
}

QToolButton* TfrxPreviewForm::addButton(const QString& name, const QString& text, const QString& tip) {
  auto* b = new QToolButton(toolbar_);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(tip);
  return b;
}

int TfrxPreviewForm::PageCount() const { return report_.PreviewPages().Count(); }

QString TfrxPreviewForm::PageLabelText() const {
  return QStringLiteral("Página %1 de %2").arg(PageCount() ? PageNo() : 0).arg(PageCount());
}

// Takes a 1-based number and stores it 0-based after clamping: with three pages, 4 is taken as 3
// and page_ becomes 2. Prior and Next rely on this at both ends. An empty report leaves first,
// because a clamp with its upper bound below the lower one is undefined.
void TfrxPreviewForm::SetPage(int pageNo) {
  if (PageCount() == 0) return;
  page_ = std::clamp(pageNo, 1, PageCount()) - 1;
  render();
}

void TfrxPreviewForm::First() { SetPage(1); }
void TfrxPreviewForm::Prior() { SetPage(PageNo() - 1); }
void TfrxPreviewForm::Next() { SetPage(PageNo() + 1); }
void TfrxPreviewForm::Last() { SetPage(PageCount()); }

void TfrxPreviewForm::SetZoom(double zoom) {
  // An explicit zoom ends fitting, so resizing the window no longer changes it.
  fit_ = Fit::None;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  render();
}

void TfrxPreviewForm::ZoomIn() {
  // The 0.001 margin stops a zoom already on a step from choosing that step again through
  // rounding. A fitted 0.83 goes to 1.0; beyond the last step the zoom is multiplied, so 4.0
  // becomes 5.0, until SetZoom stops it at kMaxZoom.
  for (double step : kZoomSteps)
    if (step > zoom_ + 0.001) return SetZoom(step);
  SetZoom(zoom_ * 1.25);
}

void TfrxPreviewForm::ZoomOut() {
  // Below the smallest step the zoom is divided instead: 0.25 becomes 0.2, down to kMinZoom.
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
    if (*it < zoom_ - 0.001) return SetZoom(*it);
  SetZoom(zoom_ / 1.25);
}

void TfrxPreviewForm::PageWidth() {
  fit_ = Fit::Width;
  render();
}

void TfrxPreviewForm::WholePage() {
  fit_ = Fit::Page;
  render();
}

void TfrxPreviewForm::render() {
  const TfrxPreviewPages& pages = report_.PreviewPages();
  // Page throws for an index outside the list, so an empty report only clears the picture and
  // refreshes the controls.
  if (pages.IsEmpty()) {
    image_->clear();
    updateControls();
    return;
  }
  const TPreparedPage& page = pages.Page(page_);
  const double w = page.WidthMm * kUnitsPerMm, h = page.HeightMm * kUnitsPerMm;
  // Keeps 20 pixels free each way around a fitted page. A viewport 900 wide leaves 880, which for
  // an A4 page of 793.7 units gives a zoom of about 1.11.
  const QSize view = scroll_->viewport()->size() - QSize(20, 20);
  // The fitted value overwrites zoom_, so ZoomIn and ZoomOut continue from what is on screen.
  if (fit_ == Fit::Width) zoom_ = std::clamp(view.width() / w, kMinZoom, kMaxZoom);
  else if (fit_ == Fit::Page) zoom_ = std::clamp(std::min(view.width() / w, view.height() / h), kMinZoom, kMaxZoom);
  const double dpr = devicePixelRatioF();
  // Drawn in device pixels and then tagged with the ratio, which keeps dense screens sharp at the
  // same apparent size. At ratio 2 and zoom 1.0, an A4 width is 1588 image pixels shown as 794.
  QImage img = pages.PageImage(page_, zoom_ * dpr);
  img.setDevicePixelRatio(dpr);
  image_->setPixmap(QPixmap::fromImage(img));
  // The scroll area does not resize its widget by default, so the label has to be given the page's
  // size here.
  image_->resize(img.size() / dpr);
  updateControls();
}

void TfrxPreviewForm::ShowToolbar(bool show) { toolbar_->setVisible(show); }

// A start below 1 means the first page, and one past the end gives 0. Texts of separate items are
// joined by line breaks, so a phrase split over two items is not found. An empty text matches the
// first page searched.
int TfrxPreviewForm::FindText(const QString& text, int from, bool caseSensitive) const {
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (int i = std::max(from, 1); i <= PageCount(); ++i)
    if (report_.PreviewPages().PageText(i - 1).contains(text, cs)) return i;
  return 0;
}

void TfrxPreviewForm::updateControls() {
  pageLabel_->setText(PageLabelText());
  // Emitted before the buttons and zoom box are updated, so a receiver should use the arguments
  // and not read those widgets.
  Q_EMIT PageChanged(PageCount() ? PageNo() : 0, PageCount());
  const bool any = PageCount() > 0;
  for (const char* name : {"btnPrimera", "btnAnterior"})
    findChild<QToolButton*>(QLatin1String(name))->setEnabled(any && page_ > 0);
  for (const char* name : {"btnSiguiente", "btnUltima"})
    findChild<QToolButton*>(QLatin1String(name))->setEnabled(any && page_ + 1 < PageCount());
  findChild<QToolButton*>(QStringLiteral("btnImprimir"))->setEnabled(any);
  findChild<QToolButton*>(QStringLiteral("btnExportarPdf"))->setEnabled(any);
  if (fit_ == Fit::Width) {
    zoomBox_->setCurrentIndex(0);
  } else if (fit_ == Fit::Page) {
    zoomBox_->setCurrentIndex(1);
  } else {
    // Matched by rounded percentage: 1.5 selects "150%", while 1.25 has no entry and leaves the
    // box's selection as it was.
    const int match = zoomBox_->findText(QString::number(std::lround(zoom_ * 100)) + QLatin1Char('%'));
    if (match >= 0) zoomBox_->setCurrentIndex(match);
  }
}

bool TfrxPreviewForm::PrintReport() { return report_.Print(); }

bool TfrxPreviewForm::ExportPdf() {
  QFileDialog dlg(this, QStringLiteral("Exportar a PDF"), QString(), QStringLiteral("Archivo PDF (*.pdf)"));
  dlg.setObjectName(QStringLiteral("dlgExportarPdf"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setDefaultSuffix(QStringLiteral("pdf"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  return ExportPdfTo(dlg.selectedFiles().first());
}

// With an empty name, Export opens a file dialog of its own.
bool TfrxPreviewForm::ExportPdfTo(const QString& fileName) {
  TfrxPDFExport pdf;
  pdf.FileName = fileName;
  return report_.Export(pdf);
}

// Home and End turn pages only with Ctrl. Other unhandled keys go to QDialog, which keeps Escape
// closing the window.
void TfrxPreviewForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: Next(); break;
    case Qt::Key_PageUp: Prior(); break;
    case Qt::Key_Home:
      if (event->modifiers() & Qt::ControlModifier) First();
      else QDialog::keyPressEvent(event);
      break;
    case Qt::Key_End:
      if (event->modifiers() & Qt::ControlModifier) Last();
      else QDialog::keyPressEvent(event);
      break;
    case Qt::Key_Plus: ZoomIn(); break;
    case Qt::Key_Minus: ZoomOut(); break;
    default: QDialog::keyPressEvent(event);
  }
}

void TfrxPreviewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Only a fitted zoom depends on the window size; at a fixed zoom the existing picture stays
  // valid.
  if (fit_ != Fit::None) render();
}

} // namespace report
