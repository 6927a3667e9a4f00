#include "platform/report/ObjectItems.h"

#include <QImage>

namespace report {

void TObjectItems::Reset() {
  fontIndex_.clear();
  metrics_.clear();
  imageIndex_.clear();
}

int TObjectItems::FontFor(const TfrxFont& f) {
  const QString key = f.Name + QLatin1Char('|') + QString::number(f.PixelSize) + QLatin1Char('|') +
                      QString::number(int(f.Bold) | int(f.Italic) << 1 | int(f.Underline) << 2 | int(f.StrikeOut) << 3);
  const auto it = fontIndex_.constFind(key);
  if (it != fontIndex_.constEnd()) return *it;
  TPreparedFont pf;
  pf.Family = f.Name;
  pf.PixelSize = f.PixelSize;
  pf.Bold = f.Bold;
  pf.Italic = f.Italic;
  pf.Underline = f.Underline;
  pf.StrikeOut = f.StrikeOut;
  const int index = out_.AddFont(pf);
  fontIndex_.insert(key, index);
  if (metrics_.size() <= size_t(index)) metrics_.resize(size_t(index) + 1);
  if (!metrics_[size_t(index)]) metrics_[size_t(index)] = std::make_unique<QFontMetricsF>(pf.ScaledFont());
  return index;
}

QStringList TObjectItems::Wrap(const QString& text, int font, double width, bool wordWrap) const {
  QStringList lines;
  const QFontMetricsF& m = Metrics(font);
  const double avail = width * kTextScale;
  for (const QString& para : text.split(QLatin1Char('\n'))) {
    if (!wordWrap || m.horizontalAdvance(para) <= avail) {
      lines << para;
      continue;
    }
    QString line;
    const QStringList words = para.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
      QString word = words[i];
      const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (m.horizontalAdvance(candidate) <= avail) {
        line = candidate;
        continue;
      }
      if (!line.isEmpty()) {
        lines << line;
        line.clear();
      }
      while (m.horizontalAdvance(word) > avail && word.size() > 1) {
        int n = 1;
        while (n < word.size() && m.horizontalAdvance(word.left(n + 1)) <= avail) ++n;
        lines << word.left(n);
        word = word.mid(n);
      }
      line = word;
    }
    lines << line;
  }
  return lines;
}

double TObjectItems::TextHeight(const TfrxObject& o, const TObjectContent& c) const {
  const int n = int(c.lines.size());
  return 2 * o.GapY + n * LineHeight(c.font) + std::max(0, n - 1) * o.LineSpacing;
}

namespace {
double textWidth(const TfrxObject& o) { return std::max(1.0, o.Rect.width() - 2 * o.GapX); }
}

void TObjectItems::LayoutText(const TfrxObject& o, const QString& text, TObjectContent& c) {
  c.font = FontFor(o.Font);
  c.lines = Wrap(text, c.font, textWidth(o), o.WordWrap);
}

bool TObjectItems::Overflows(const TfrxObject& o, const TObjectContent& c, double height) const {
  if (TextHeight(o, c) > height + 0.5) return true;
  for (const QString& line : c.lines)
    if (Metrics(c.font).horizontalAdvance(line) > textWidth(o) * kTextScale + 0.5) return true;
  return false;
}

int TObjectItems::ImageFromBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) return -1;
  const qint64 key = qint64(qHashBits(bytes.constData(), size_t(bytes.size()), 7));
  const auto it = imageIndex_.constFind(key);
  if (it != imageIndex_.constEnd()) return *it;
  QImage img;
  if (!img.loadFromData(bytes)) {
    imageIndex_.insert(key, -1);
    return -1;
  }
  const int index = out_.AddImage(img, key);
  imageIndex_.insert(key, index);
  return index;
}

TObjectContent TObjectItems::DesignContent(const TfrxObject& o) {
  TObjectContent c;
  switch (o.Kind) {
    case TObjectKind::Memo: {
      QString text = o.Text;
      if (text.isEmpty() && !o.DataField.isEmpty() && !o.DataSet.isEmpty())
        text = QStringLiteral("[%1.\"%2\"]").arg(o.DataSet, o.DataField);
      LayoutText(o, text, c);
      c.clip = Overflows(o, c, o.Rect.height());
      break;
    }
    case TObjectKind::Barcode: {
      c.font = FontFor(o.Font);
      QString code = o.Expression.isEmpty() ? o.Text : o.Expression;
      if (code.isEmpty() && !o.DataField.isEmpty()) code = QStringLiteral("[%1.\"%2\"]").arg(o.DataSet, o.DataField);
      c.bar = EncodeBarcode(o.BarType, code.trimmed(), o.CalcCheckSum);
      if (!c.bar.Valid) {
        // An expression: bars of a sample code under the expression as written.
        const bool ean8 = o.BarType == TBarType::EAN8;
        c.bar = EncodeBarcode(o.BarType == TBarType::Unknown ? TBarType::Code128 : o.BarType,
                              ean8 ? QStringLiteral("1234567") : QStringLiteral("123456789012"), true);
        c.bar.Text = code;
      }
      break;
    }
    case TObjectKind::Picture:
      c.image = ImageFromBytes(o.PictureData);
      if (c.image >= 0) c.imageSize = out_.Image(c.image).size();
      break;
    case TObjectKind::Line:
    case TObjectKind::Shape:
      break;
  }
  return c;
}

void TObjectItems::addFrame(TPreparedPage& page, const TfrxObject& o, const QRectF& r) {
  if (!o.Frame.Typ || o.Frame.Width <= 0) return;
  auto line = [&](QPointF a, QPointF b) {
    TPreparedItem it;
    it.kind = TPreparedItem::Kind::Line;
    it.rect = QRectF(a, b);
    it.color = o.Frame.Color.rgba();
    it.penWidth = float(o.Frame.Width);
    it.penStyle = quint8(o.Frame.Style);
    page.Items.push_back(std::move(it));
  };
  if (o.Frame.Typ & 1) line(r.topLeft(), r.bottomLeft());
  if (o.Frame.Typ & 2) line(r.topRight(), r.bottomRight());
  if (o.Frame.Typ & 4) line(r.topLeft(), r.topRight());
  if (o.Frame.Typ & 8) line(r.bottomLeft(), r.bottomRight());
}

void TObjectItems::addFill(TPreparedPage& page, const QRectF& r, const QColor& c) {
  TPreparedItem it;
  it.kind = TPreparedItem::Kind::Fill;
  it.rect = r;
  it.fill = c.rgba();
  page.Items.push_back(std::move(it));
}

void TObjectItems::addTextLines(TPreparedPage& page, const TfrxObject& o, const QStringList& lines, int font,
                                const QRectF& r, THAlign align, TVAlign valign, bool clip) {
  const QFontMetricsF& m = Metrics(font);
  const double lh = LineHeight(font);
  const int n = int(lines.size());
  const double th = n * lh + std::max(0, n - 1) * o.LineSpacing;
  double top = r.top() + o.GapY;
  if (valign == TVAlign::Bottom) top = r.bottom() - o.GapY - th;
  else if (valign == TVAlign::Center) top = r.top() + (r.height() - th) / 2;
  const double ascent = m.ascent() / kTextScale;
  for (int i = 0; i < n; ++i) {
    const QString& line = lines[i];
    if (line.isEmpty()) continue;
    const double lineTop = top + i * (lh + o.LineSpacing);
    if (clip && lineTop >= r.bottom()) break;
    const double w = m.horizontalAdvance(line) / kTextScale;
    double x = r.left() + o.GapX;
    if (align == THAlign::Right) x = r.right() - o.GapX - w;
    else if (align == THAlign::Center) x = r.left() + (r.width() - w) / 2;
    TPreparedItem it;
    it.kind = TPreparedItem::Kind::Text;
    it.rect = QRectF(x, lineTop + ascent, w, lh);
    if (clip) it.clip = r;
    it.text = line;
    it.font = font;
    it.color = o.Font.Color.rgba();
    page.Items.push_back(std::move(it));
  }
}

void TObjectItems::AddObject(TPreparedPage& page, const TfrxObject& o, const QRectF& r, const TObjectContent& c) {
  switch (o.Kind) {
    case TObjectKind::Memo:
      if (o.Fill.isValid()) addFill(page, r, o.Fill);
      if (c.font >= 0) addTextLines(page, o, c.lines, c.font, r, o.HAlign, o.VAlign, c.clip);
      addFrame(page, o, r);
      break;
    case TObjectKind::Line: {
      TPreparedItem it;
      it.kind = TPreparedItem::Kind::Line;
      if (o.Diagonal) it.rect = r;
      else if (o.Rect.width() == 0) it.rect = QRectF(r.topLeft(), r.bottomLeft());
      else it.rect = QRectF(r.topLeft(), QPointF(r.right(), r.top()));
      it.color = o.Frame.Color.rgba();
      it.penWidth = float(std::max(0.1, o.Frame.Width));
      it.penStyle = quint8(o.Frame.Style);
      page.Items.push_back(std::move(it));
      break;
    }
    case TObjectKind::Shape: {
      TPreparedItem it;
      it.kind = o.Shape == TShapeKind::Ellipse          ? TPreparedItem::Kind::Ellipse
                : o.Shape == TShapeKind::RoundRectangle ? TPreparedItem::Kind::RoundRect
                : o.Shape == TShapeKind::Triangle       ? TPreparedItem::Kind::Triangle
                : o.Shape == TShapeKind::Diamond        ? TPreparedItem::Kind::Diamond
                                                        : TPreparedItem::Kind::Frame;
      it.rect = r;
      it.fill = o.Fill.isValid() ? o.Fill.rgba() : 0;
      it.color = o.Frame.Color.rgba();
      it.penWidth = float(o.Frame.Width);
      it.penStyle = quint8(o.Frame.Style);
      page.Items.push_back(std::move(it));
      break;
    }
    case TObjectKind::Picture: {
      if (o.Fill.isValid()) addFill(page, r, o.Fill);
      if (c.image >= 0 && !c.imageSize.isEmpty()) {
        QSizeF size = c.imageSize;   // pixels taken at 96 per inch
        if (o.Stretched) size = o.KeepAspectRatio ? size.scaled(r.size(), Qt::KeepAspectRatio) : r.size();
        QPointF at = r.topLeft();
        if (o.Center) at = QPointF(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2);
        TPreparedItem it;
        it.kind = TPreparedItem::Kind::Image;
        it.rect = QRectF(at, size).intersected(r);
        it.image = c.image;
        page.Items.push_back(std::move(it));
      }
      addFrame(page, o, r);
      break;
    }
    case TObjectKind::Barcode: {
      if (o.Fill.isValid()) addFill(page, r, o.Fill);
      const double textH = c.font >= 0 && (o.ShowText || !c.bar.Valid) ? LineHeight(c.font) : 0;
      if (c.bar.Valid) {
        const double module = r.width() / std::max(1, c.bar.Modules());
        const double barH = std::max(1.0, r.height() - textH);
        double x = r.left();
        for (size_t i = 0; i < c.bar.Widths.size(); ++i) {
          const double w = c.bar.Widths[i] * module;
          if (i % 2 == 0 && w > 0) addFill(page, QRectF(x, r.top(), w, barH), Qt::black);
          x += w;
        }
      }
      if (textH > 0) {
        const QRectF textRect(r.left(), r.bottom() - textH - 2 * o.GapY, r.width(), textH + 2 * o.GapY);
        addTextLines(page, o, QStringList{c.bar.Text}, c.font, textRect, THAlign::Center, TVAlign::Bottom, false);
      }
      addFrame(page, o, r);
      break;
    }
  }
}

} // namespace report
