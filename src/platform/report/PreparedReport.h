#pragma once
// A prepared report: the finished pages, each a list of positioned drawing items in
// report units (pixels at 96 per inch). Printing, preview and PDF export all draw the
// same items, and the whole can be saved to a file and loaded back.
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <vector>

class QPainter;

namespace report {

// Report units per millimetre.
inline constexpr double kUnitsPerMm = 96.0 / 25.4;
// Text is laid out and drawn at ten times its size so fractional font sizes stay exact.
inline constexpr double kTextScale = 10.0;

struct TPreparedFont {
  QString Family;
  double PixelSize = 13;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool operator==(const TPreparedFont&) const = default;
  // The font at kTextScale times its size.
  QFont ScaledFont() const;
};

struct TPreparedItem {
  enum class Kind : quint8 { Text, Fill, Frame, Line, Ellipse, RoundRect, Triangle, Diamond, Image };
  Kind kind = Kind::Text;
  // Text: x and baseline y at the top-left; Line: from top-left to bottom-right;
  // the other kinds: the area.
  QRectF rect;
  QRectF clip;             // Text: clipped to this area when not null
  QString text;
  qint32 font = -1;
  QRgb color = qRgb(0, 0, 0);    // text and pen
  QRgb fill = 0;                 // alpha 0: none
  float penWidth = 1;            // 0: no outline
  quint8 penStyle = 1;           // Qt::PenStyle
  qint32 image = -1;
};

struct TPreparedPage {
  double WidthMm = 210, HeightMm = 297;
  std::vector<TPreparedItem> Items;
};

class TfrxPreviewPages {
public:
  int Count() const { return int(pages_.size()); }
  bool IsEmpty() const { return pages_.empty(); }
  void Clear();

  const TPreparedPage& Page(int index) const { return pages_.at(size_t(index)); }
  TPreparedPage& AddPage(double widthMm, double heightMm);
  TPreparedPage& LastPage() { return pages_.back(); }
  std::vector<TPreparedPage>& Pages() { return pages_; }
  const std::vector<TPreparedPage>& Pages() const { return pages_; }

  // Adds the pages of another prepared report after these.
  void Append(const TfrxPreviewPages& other);

  // The records the page's top-level data bands (those over a dataset) printed; 0 tells a
  // report whose queries found nothing to list. Not kept by SaveToFile.
  int MasterRecords() const { return masterRecords_; }
  void AddMasterRecords(int n) { masterRecords_ += n; }

  // Index of an equal font or image, added when new.
  int AddFont(const TPreparedFont& f);
  int AddImage(const QImage& image, qint64 key);
  const TPreparedFont& Font(int index) const { return fonts_.at(size_t(index)); }
  const QImage& Image(int index) const { return images_.at(size_t(index)); }
  int ImageCount() const { return int(images_.size()); }

  // Draws one page with the painter's origin at the page's top-left corner;
  // scale is device pixels per report unit.
  void RenderPage(int index, QPainter& painter, double scale) const;
  // The page drawn on white at the given scale.
  QImage PageImage(int index, double scale) const;
  // The texts of a page in drawing order, one per line (for searching a preview).
  QString PageText(int index) const;

  // A file of our own format; false with the reason in error.
  bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
  bool LoadFromFile(const QString& fileName, QString* error = nullptr);

private:
  std::vector<TPreparedPage> pages_;
  std::vector<TPreparedFont> fonts_;
  std::vector<QImage> images_;
  std::vector<qint64> imageKeys_;
  int masterRecords_ = 0;
};

} // namespace report
