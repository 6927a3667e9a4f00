#pragma once
// The drawing items of one template object. The engine turns each object of a printed
// band into items of the prepared page through this, and the report designer's canvas
// draws the objects of a template the same way, so both show an object alike.
#include "platform/report/Barcode.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

// What an object shows once its content is known.
struct TObjectContent {
  QStringList lines;   // memo: the text broken into lines that fit the width
  bool clip = false;   // the text does not fit the object: clipped to it
  int font = -1;
  TBarcode bar;
  int image = -1;      // picture: an image of the prepared report
  QSizeF imageSize;
};

class TObjectItems {
public:
  explicit TObjectItems(TfrxPreviewPages& out) : out_(out) {}

  // Forgets the fonts and images indexed so far (after the prepared report was cleared).
  void Reset();

  // Index of the font in the prepared report, added when new.
  int FontFor(const TfrxFont& f);
  const QFontMetricsF& Metrics(int font) const { return *metrics_[size_t(font)]; }
  double LineHeight(int font) const { return Metrics(font).height() / kTextScale; }
  // Lines of a text within a width (report units), breaking at blanks, and inside a word
  // only when it alone is wider than the line.
  QStringList Wrap(const QString& text, int font, double width, bool wordWrap) const;
  // Height a memo needs for its lines, gaps included.
  double TextHeight(const TfrxObject& o, const TObjectContent& c) const;
  // Breaks a memo's text into the lines of its width, in its font.
  void LayoutText(const TfrxObject& o, const QString& text, TObjectContent& c);
  // Whether the laid-out text overflows the object at this height or its width.
  bool Overflows(const TfrxObject& o, const TObjectContent& c, double height) const;
  // Index of an image file's bytes in the prepared report; -1 when they are no image.
  int ImageFromBytes(const QByteArray& bytes);

  // The content of an object as it stands in the template, before any report runs: the
  // text as written (expressions in their delimiters), a field as [Dataset."Field"], the
  // stored picture, the barcode of its text or of a sample code.
  TObjectContent DesignContent(const TfrxObject& o);

  // Adds the items of the object drawn in r (page units) to the page.
  void AddObject(TPreparedPage& page, const TfrxObject& o, const QRectF& r, const TObjectContent& c);

private:
  void addFrame(TPreparedPage& page, const TfrxObject& o, const QRectF& r);
  void addFill(TPreparedPage& page, const QRectF& r, const QColor& c);
  void addTextLines(TPreparedPage& page, const TfrxObject& o, const QStringList& lines, int font, const QRectF& r,
                    THAlign align, TVAlign valign, bool clip);

  TfrxPreviewPages& out_;
  QHash<QString, int> fontIndex_;
  std::vector<std::unique_ptr<QFontMetricsF>> metrics_;
  QHash<qint64, int> imageIndex_;
};

} // namespace report
