#pragma once
// The preview window: the prepared pages one at a time, with page navigation, zoom,
// print and PDF export. Shown modally through the dialog service.
#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace report {

class TfrxReport;

class TfrxPreviewForm : public QDialog {
  Q_OBJECT
public:
  explicit TfrxPreviewForm(TfrxReport& report, QWidget* parent = nullptr);

  int PageNo() const { return page_ + 1; }     // 1-based
  int PageCount() const;
  double Zoom() const { return zoom_; }         // 1.0 = actual size

  void First();
  void Prior();
  void Next();
  void Last();
  void SetPage(int pageNo);
  void SetZoom(double zoom);
  void ZoomIn();
  void ZoomOut();
  void PageWidth();   // the page's width fills the view
  void WholePage();   // the whole page fits in the view
  // Print with the report's print options.
  bool PrintReport();
  // Asks for a file name (through the dialog service) and exports.
  bool ExportPdf();
  bool ExportPdfTo(const QString& fileName);

  // What the page label shows, "Página 1 de 3".
  QString PageLabelText() const;

  // A window that puts the preview inside one of its pages brings its own toolbar.
  void ShowToolbar(bool show);
  // The first page from `from` (1-based) on whose texts contain `text`; 0 when none.
  int FindText(const QString& text, int from, bool caseSensitive = false) const;

Q_SIGNALS:
  // After every drawing: the page shown (1-based), the page count and the zoom.
  void PageChanged(int pageNo, int pageCount);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void render();
  void updateControls();
  QToolButton* addButton(const QString& name, const QString& text, const QString& tip);

  TfrxReport& report_;
  int page_ = 0;
  double zoom_ = 1.0;
  enum class Fit { None, Width, Page } fit_ = Fit::Width;
  QScrollArea* scroll_ = nullptr;
  QLabel* image_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QWidget* toolbar_ = nullptr;
};

} // namespace report
