/*
 * Keeps finished report pages as lists of drawing items and replays them through a QPainter. Items
 * name their font and image by index into tables shared by the whole report, so adding, merging
 * and loading have to keep indexes and tables in step. PageImage rasterises a page through
 * RenderPage, which can equally draw on another painter. SaveToFile and LoadFromFile go through
 * the fields in one fixed order, and a load replaces the current contents only after the whole
 * stream has been read.
 */
#include "platform/report/PreparedReport.h"
#include "platform/os/Archivos.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QSaveFile>
#include <cmath>

namespace report {

namespace {
constexpr quint32 kMagic = 0x54505650;   // "TPVP"
// Raise this when the fields or their order change in SaveToFile and LoadFromFile: the reader
// accepts exactly this number.
constexpr quint32 kVersion = 1;
}

QFont TPreparedFont::ScaledFont() const {
  QFont f(Family);
  // Rounding after the enlargement keeps fractions: 13.3 becomes 133 pixels. The lower bound is
  // there because Qt rejects a pixel size of zero.
  f.setPixelSize(std::max(1, int(std::lround(PixelSize * kTextScale))));
  f.setBold(Bold);
  f.setItalic(Italic);
  f.setUnderline(Underline);
  f.setStrikeOut(StrikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

void TfrxPreviewPages::Clear() {
  pages_.clear();
  fonts_.clear();
  images_.clear();
  imageKeys_.clear();
  masterRecords_ = 0;
}

// The reference points into the page vector, so adding further pages, clearing or loading can
// invalidate it.
TPreparedPage& TfrxPreviewPages::AddPage(double widthMm, double heightMm) {
  pages_.emplace_back();
  pages_.back().WidthMm = widthMm;
  pages_.back().HeightMm = heightMm;
  return pages_.back();
}

// Indexes in the other report refer to its own tables, so its fonts and images are added here
// first and their new positions noted. If its font 0 already sits at 3 here, fontMap[0] is 3 and
// its items are rewritten to 3. It must be a different object, because pages_ grows while
// other.pages_ is being walked.
void TfrxPreviewPages::Append(const TfrxPreviewPages& other) {
  std::vector<int> fontMap, imageMap;
  for (const TPreparedFont& f : other.fonts_) fontMap.push_back(AddFont(f));
  for (size_t i = 0; i < other.images_.size(); ++i) imageMap.push_back(AddImage(other.images_[i], other.imageKeys_[i]));
  for (TPreparedPage page : other.pages_) {
    for (TPreparedItem& it : page.Items) {
      if (it.font >= 0) it.font = fontMap[size_t(it.font)];
      if (it.image >= 0) it.image = imageMap[size_t(it.image)];
    }
    pages_.push_back(std::move(page));
  }
  masterRecords_ += other.masterRecords_;
}

int TfrxPreviewPages::AddFont(const TPreparedFont& f) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == f) return int(i);
  fonts_.push_back(f);
  return int(fonts_.size() - 1);
}

// The key alone decides whether an image is already present; pixels are not compared, so different
// pictures need different keys. images_ and imageKeys_ grow together, which makes a position in
// one valid in the other.
int TfrxPreviewPages::AddImage(const QImage& image, qint64 key) {
  for (size_t i = 0; i < imageKeys_.size(); ++i)
    if (imageKeys_[i] == key) return int(i);
  images_.push_back(image);
  imageKeys_.push_back(key);
  return int(images_.size() - 1);
}

void TfrxPreviewPages::RenderPage(int index, QPainter& p, double scale) const {
  const TPreparedPage& page = Page(index);
  std::vector<QFont> fonts;
  fonts.reserve(fonts_.size());
  // Built once per call and in the order of fonts_, so an item's font number indexes this list
  // directly.
  for (const TPreparedFont& f : fonts_) fonts.push_back(f.ScaledFont());

  p.save();
  p.scale(scale, scale);
  for (const TPreparedItem& it : page.Items) {
    QPen pen(QColor::fromRgba(it.color));
    pen.setWidthF(it.penWidth);
    pen.setStyle(Qt::PenStyle(it.penStyle));
    // Flat caps end a line exactly at its endpoints instead of extending it by half the pen width.
    pen.setCapStyle(Qt::FlatCap);
    switch (it.kind) {
      case TPreparedItem::Kind::Text: {
        if (it.font < 0) break;
        p.save();
        // The clip is in page coordinates, so it must be set before the translation and scaling
        // below.
        if (!it.clip.isNull()) p.setClipRect(it.clip);
        p.translate(it.rect.topLeft());
        // Undoes the enlargement of ScaledFont: a 13 unit font was made 130 pixels high and draws
        // as 13 units again. Translating first keeps the item's position from being shrunk too.
        p.scale(1.0 / kTextScale, 1.0 / kTextScale);
        p.setFont(fonts[size_t(it.font)]);
        p.setPen(QColor::fromRgba(it.color));
        p.drawText(QPointF(0, 0), it.text);
        p.restore();
        break;
      }
      case TPreparedItem::Kind::Fill:
        p.fillRect(it.rect, QColor::fromRgba(it.fill));
        break;
      case TPreparedItem::Kind::Frame:
      case TPreparedItem::Kind::Ellipse:
      case TPreparedItem::Kind::RoundRect:
      case TPreparedItem::Kind::Triangle:
      case TPreparedItem::Kind::Diamond: {
        // Qt draws a pen of width zero as a thin hairline, so having no outline takes an explicit
        // NoPen.
        p.setPen(it.penWidth > 0 ? pen : QPen(Qt::NoPen));
        p.setBrush(qAlpha(it.fill) ? QBrush(QColor::fromRgba(it.fill)) : QBrush(Qt::NoBrush));
        const QRectF& r = it.rect;
        if (it.kind == TPreparedItem::Kind::Frame) {
          p.drawRect(r);
        } else if (it.kind == TPreparedItem::Kind::Ellipse) {
          p.drawEllipse(r);
        } else if (it.kind == TPreparedItem::Kind::RoundRect) {
          // One eighth of the shorter side: an area of 80 by 40 gets a corner radius of 5.
          const double radius = std::min(r.width(), r.height()) / 8;
          p.drawRoundedRect(r, radius, radius);
        } else if (it.kind == TPreparedItem::Kind::Triangle) {
          p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        } else {
          p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                   QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        }
        p.setBrush(Qt::NoBrush);
        break;
      }
      case TPreparedItem::Kind::Line:
        p.setPen(pen);
        p.drawLine(it.rect.topLeft(), it.rect.bottomRight());
        break;
      case TPreparedItem::Kind::Image:
        if (it.image >= 0 && it.image < int(images_.size())) p.drawImage(it.rect, images_[size_t(it.image)]);
        break;
    }
  }
  p.restore();
}

QImage TfrxPreviewPages::PageImage(int index, double scale) const {
  const TPreparedPage& page = Page(index);
  // Rounded up so that a partial last pixel is kept, and at least 1 because an empty image cannot
  // be painted on. A width of 210 mm is 793.7 units, hence 794 pixels at scale 1.
  const QSize size(std::max(1, int(std::ceil(page.WidthMm * kUnitsPerMm * scale))),
                   std::max(1, int(std::ceil(page.HeightMm * kUnitsPerMm * scale))));
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  RenderPage(index, p, scale);
  return img;
}

QString TfrxPreviewPages::PageText(int index) const {
  QStringList lines;
  for (const TPreparedItem& it : Page(index).Items)
    if (it.kind == TPreparedItem::Kind::Text) lines << it.text;
  return lines.join(QLatin1Char('\n'));
}

bool TfrxPreviewPages::SaveToFile(const QString& fileName, QString* error) const {
  // QSaveFile writes to a temporary file, so leaving early discards the new data and keeps an
  // existing file as it was.
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("No se pudo escribir \"%1\": %2").arg(fileName, f.errorString());
    return false;
  }
  QDataStream out(&f);
  // Must equal the version set in LoadFromFile, since the encoding of Qt types depends on it.
  out.setVersion(QDataStream::Qt_6_0);
  out << kMagic << kVersion;
  out << quint32(fonts_.size());
  for (const TPreparedFont& font : fonts_)
    out << font.Family << font.PixelSize << font.Bold << font.Italic << font.Underline << font.StrikeOut;
  // The image keys are not written; loading derives new ones from the PNG bytes.
  out << quint32(images_.size());
  for (const QImage& img : images_) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    out << png;
  }
  out << quint32(pages_.size());
  for (const TPreparedPage& page : pages_) {
    out << page.WidthMm << page.HeightMm << quint32(page.Items.size());
    for (const TPreparedItem& it : page.Items)
      out << quint8(it.kind) << it.rect << it.clip << it.text << it.font << it.color << it.fill << it.penWidth
          << it.penStyle << it.image;
  }
  if (out.status() != QDataStream::Ok || !os::ConfirmaArchivo(f)) {
    if (error) *error = QStringLiteral("No se pudo escribir \"%1\"").arg(fileName);
    return false;
  }
  return true;
}

bool TfrxPreviewPages::LoadFromFile(const QString& fileName, QString* error) {
  QFile f(fileName);
  auto bad = [&](const QString& why) {
    if (error) *error = QStringLiteral("No se pudo leer el reporte preparado \"%1\": %2").arg(fileName, why);
    return false;
  };
  if (!f.open(QIODevice::ReadOnly)) return bad(f.errorString());
  QDataStream in(&f);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0, version = 0, n = 0;
  in >> magic >> version;
  // A file too short for the header also ends here, because failed reads leave zeros.
  if (magic != kMagic || version != kVersion) return bad(QStringLiteral("no es un reporte preparado"));
  // Reading into a separate object leaves the current report untouched on any failure. Its record
  // count starts at 0, so a successful load resets MasterRecords.
  TfrxPreviewPages loaded;
  in >> n;
  for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
    TPreparedFont font;
    in >> font.Family >> font.PixelSize >> font.Bold >> font.Italic >> font.Underline >> font.StrikeOut;
    loaded.fonts_.push_back(font);
  }
  in >> n;
  for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
    QByteArray png;
    in >> png;
    QImage img;
    img.loadFromData(png, "PNG");
    loaded.images_.push_back(img);
    // The fixed seed gives identical PNG data the same key, so Append can merge pictures of two
    // loaded reports. These keys need not match those callers pass to AddImage.
    loaded.imageKeys_.push_back(qint64(qHashBits(png.constData(), size_t(png.size()), 11)));
  }
  in >> n;
  for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
    TPreparedPage page;
    quint32 count = 0;
    in >> page.WidthMm >> page.HeightMm >> count;
    // The count comes from the file, so the advance reservation is capped at 1048576 items; a
    // longer list still grows through push_back.
    page.Items.reserve(std::min<quint32>(count, 1u << 20));
    for (quint32 k = 0; k < count && in.status() == QDataStream::Ok; ++k) {
      TPreparedItem it;
      quint8 kind = 0;
      in >> kind >> it.rect >> it.clip >> it.text >> it.font >> it.color >> it.fill >> it.penWidth >> it.penStyle >>
          it.image;
      // Tested on the raw byte before the cast. Image is the last enumerator, so a kind added
      // after it has to move this limit.
      if (kind > quint8(TPreparedItem::Kind::Image)) return bad(QStringLiteral("el archivo está dañado"));
      it.kind = TPreparedItem::Kind(kind);
      // Negative numbers mean none and pass. The upper bound matters because RenderPage indexes
      // its fonts without checking it.
      if (it.font >= int(loaded.fonts_.size()) || it.image >= int(loaded.images_.size()))
        return bad(QStringLiteral("el archivo está dañado"));
      page.Items.push_back(std::move(it));
    }
    loaded.pages_.push_back(std::move(page));
  }
  // The loops above stop quietly at the first failed read; a truncated file is reported here,
  // before anything is replaced.
  if (in.status() != QDataStream::Ok) return bad(QStringLiteral("el archivo está incompleto"));
  *this = std::move(loaded);
  return true;
}

} // namespace report
