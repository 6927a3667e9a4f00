/*
 * Draws a framed notice with an optional icon and a caption that is wrapped or cut to the room
 * available. The options object holds the look; a setter that changes something calls OnChange,
 * which the panel ties to a repaint. Painting works out everything again from the current size,
 * font and options: BorderArea gives the inner area, TextRect takes the icon off it and
 * CaptionLines fits the text into the rest. Only the built-in icon is kept between paints. Mouse
 * events go out through optional callbacks.
 */
#include "core/controls/FthHint.h"

#include <QApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace FthHint {

namespace {

constexpr int kIconSize = 16;

// A second warning sign, unlike the style's: an orange disc with "!".
QPixmap Warning2Icon()
{
  QPixmap pix(kIconSize, kIconSize);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF0, 0x8C, 0x00));
  // The half-pixel inset keeps the smoothed edge inside the pixmap: the disc runs from 0.5 to 15.5
  // of 16 pixels.
  p.drawEllipse(QRectF(0.5, 0.5, kIconSize - 1, kIconSize - 1));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(kIconSize / 2.0, 4), QPointF(kIconSize / 2.0, 9));
  p.drawPoint(QPointF(kIconSize / 2.0, 12));
  return pix;
}

QPixmap BuiltInIcon(TFourthHintPanelImage kind)
{
  QStyle::StandardPixmap sp;
  switch (kind) {
  case piError:
    sp = QStyle::SP_MessageBoxCritical;
    break;
  case piInformation:
    sp = QStyle::SP_MessageBoxInformation;
    break;
  case piQuestion:
    sp = QStyle::SP_MessageBoxQuestion;
    break;
  case piWarning:
    sp = QStyle::SP_MessageBoxWarning;
    break;
  case piWarning2:
    return Warning2Icon();
  // piCustom lands here with a null pixmap; Icon() takes the custom picture instead.
  default:
    return QPixmap();
  }
  return QApplication::style()->standardIcon(sp).pixmap(kIconSize, kIconSize);
}

// Tabs to the next multiple of eight columns, as the notice always showed them.
QString ExpandTabs(const QString& text)
{
  QString out;
  int column = 0;
  for (const QChar ch : text) {
    if (ch == u'\t') {
      // For "ab" and a tab the column is 2, so 6 spaces follow and the next character sits at
      // column 8. At column 8 exactly a tab adds a full 8.
      const int spaces = 8 - column % 8;
      out += QString(spaces, u' ');
      column += spaces;
    } else {
      out += ch;
      // Only the line separator restarts the count, so CaptionLines turns its newlines into
      // separators before calling this.
      column = ch == QChar::LineSeparator ? 0 : column + 1;
    }
  }
  return out;
}

} // namespace

// ---- options ---------------------------------------------------------------

TFourthHintPanelOptions::TFourthHintPanelOptions()
{
  // The colours are read once from the application palette; a later palette change does not alter
  // them.
  const QPalette palette = QApplication::palette();
  FBackgroundColor = palette.color(QPalette::ToolTipBase);
  FBorderColor = palette.color(QPalette::Dark);
  FImage = BuiltInIcon(FPanelImage);
}

void TFourthHintPanelOptions::Changed()
{
  if (OnChange)
    OnChange();
}

void TFourthHintPanelOptions::SetBackgroundColor(const QColor& value)
{
  if (value == FBackgroundColor)
    return;
  FBackgroundColor = value;
  Changed();
}

void TFourthHintPanelOptions::SetBorderColor(const QColor& value)
{
  if (value == FBorderColor)
    return;
  FBorderColor = value;
  Changed();
}

void TFourthHintPanelOptions::SetLeftBorder(int value)
{
  if (value == FLeftBorder)
    return;
  FLeftBorder = value;
  Changed();
}

void TFourthHintPanelOptions::SetTopBorder(int value)
{
  if (value == FTopBorder)
    return;
  FTopBorder = value;
  Changed();
}

void TFourthHintPanelOptions::SetRightBorder(int value)
{
  if (value == FRightBorder)
    return;
  FRightBorder = value;
  Changed();
}

void TFourthHintPanelOptions::SetPanelImage(TFourthHintPanelImage value)
{
  if (value == FPanelImage)
    return;
  FPanelImage = value;
  // The style is asked for the icon only here and in the constructor, so repaints reuse the stored
  // pixmap.
  FImage = BuiltInIcon(value);
  Changed();
}

// This does not select the picture: it is drawn only while PanelImage is piCustom. There is no
// comparison with the old one, so each non-null call reports a change.
void TFourthHintPanelOptions::SetCustomPanelImage(const QPixmap& value)
{
  if (value.isNull())
    return;
  FCustomPanelImage = value.copy();
  Changed();
}

void TFourthHintPanelOptions::SetTransparentColor(const QColor& value)
{
  if (value == FTransparentColor)
    return;
  FTransparentColor = value;
  Changed();
}

void TFourthHintPanelOptions::SetWordWrap(bool value)
{
  if (value == FWordWrap)
    return;
  FWordWrap = value;
  Changed();
}

void TFourthHintPanelOptions::SetVertAlignment(TFourthHintPanelVertAlignment value)
{
  if (value == FVertAlignment)
    return;
  FVertAlignment = value;
  Changed();
}

void TFourthHintPanelOptions::SetHorzAlignment(TFourthHintPanelHorzAlignment value)
{
  if (value == FHorzAlignment)
    return;
  FHorzAlignment = value;
  Changed();
}

QPixmap TFourthHintPanelOptions::Icon() const
{
  if (FPanelImage != piCustom)
    return FImage;
  QPixmap pix = FCustomPanelImage;
  // Pixels of the transparent colour are masked out on a local copy, so the stored picture stays
  // whole and the colour can be changed later.
  if (!pix.isNull() && FTransparentColor.isValid())
    pix.setMask(pix.createMaskFromColor(FTransparentColor, Qt::MaskInColor));
  return pix;
}

// ---- panel -----------------------------------------------------------------

TFourthHintPanel::TFourthHintPanel(QWidget* parent)
    : QWidget(parent), FOptions(std::make_unique<TFourthHintPanelOptions>())
{
  // Replacing this callback from outside would stop the options from repainting the panel.
  FOptions->OnChange = [this] { update(); };
  resize(171, 36);
}

TFourthHintPanel::~TFourthHintPanel() = default;

void TFourthHintPanel::SetCaption(const QString& value)
{
  if (value == FCaption)
    return;
  FCaption = value;
  update();
}

QRect TFourthHintPanel::BorderArea() const
{
  // The extra pixel is the frame line. LeftBorder serves both sides and TopBorder both top and
  // bottom: with borders of 3, a 171 by 36 panel leaves 163 by 28.
  const int h = FOptions->LeftBorder() + 1;
  const int v = FOptions->TopBorder() + 1;
  return rect().adjusted(h, v, -h, -v);
}

QRect TFourthHintPanel::TextRect() const
{
  QRect area = BorderArea();
  const QPixmap icon = FOptions->Icon();
  // RightBorder is the gap between icon and caption. With the default borders and a 16-pixel icon,
  // the text starts at 4 + 16 + 3 = 23.
  if (!icon.isNull())
    area.setLeft(area.left() + icon.width() + FOptions->RightBorder());
  return area;
}

QStringList TFourthHintPanel::CaptionLines() const
{
  const QRect area = TextRect();
  const QFontMetrics fm = fontMetrics();
  const int width = std::max(area.width(), 0);
  QString text = FCaption;
  // A carriage return and newline pair then counts as a single break.
  text.remove(u'\r');

  if (!FOptions->WordWrap()) {
    text.replace(u'\n', u' ');
    return {fm.elidedText(ExpandTabs(text), Qt::ElideRight, width)};
  }

  // QTextLayout breaks lines at the line separator, not at a newline character.
  text.replace(u'\n', QChar::LineSeparator);
  text = ExpandTabs(text);
  QTextLayout layout(text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QList<QPair<int, int>> spans; // start, length of each line
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    spans.append({line.textStart(), line.textLength()});
  }
  layout.endLayout();

  // An area 28 high with a line spacing of 13 has room for 2 lines. At least one is kept however
  // low the panel is, and the clip in paintEvent cuts what sticks out.
  const int room = std::max(area.height() / std::max(fm.lineSpacing(), 1), 1);
  QStringList lines;
  for (int i = 0; i < spans.size() && i < room; ++i) {
    // With 5 wrapped lines and room for 2, the second is marked last and takes all the text from
    // its start on, so the ellipsis shows that more follows.
    const bool last = i == room - 1 && spans.size() > room;
    // The last line that fits carries the rest of the text, cut with "...".
    QString shown = last ? text.mid(spans[i].first) : text.mid(spans[i].first, spans[i].second);
    shown.replace(QChar::LineSeparator, u' ');
    // The space at the wrap point, or the one that replaced a separator, would push centred and
    // right-aligned lines off.
    if (!last)
      shown = shown.trimmed();
    // Word wrap does not split a word, so one wider than the area is cut here.
    lines.append(fm.elidedText(shown, Qt::ElideRight, width));
  }
  return lines;
}

void TFourthHintPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), FOptions->BackgroundColor());
  painter.setPen(FOptions->BorderColor());
  // A one-pixel outline is drawn one pixel beyond the rectangle's width and height; without the
  // adjustment the right and bottom edges would fall outside.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));

  const QRect area = BorderArea();
  const QPixmap icon = FOptions->Icon();
  if (!icon.isNull())
    painter.drawPixmap(area.topLeft(), icon);

  const QRect text = TextRect();
  const QStringList lines = CaptionLines();
  const int lineHeight = fontMetrics().lineSpacing();
  const int total = static_cast<int>(lines.size()) * lineHeight;
  int y = text.top();
  if (FOptions->VertAlignment() == vaCenter)
    y = text.top() + (text.height() - total) / 2;
  else if (FOptions->VertAlignment() == vaBottom)
    y = text.bottom() + 1 - total;
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (FOptions->HorzAlignment() == haCenter)
    horizontal = Qt::AlignHCenter;
  else if (FOptions->HorzAlignment() == haRight)
    horizontal = Qt::AlignRight;

  painter.setFont(font());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
  painter.setClipRect(text);
  for (const QString& line : lines) {
    painter.drawText(QRect(text.left(), y, text.width(), lineHeight),
                     horizontal | Qt::AlignTop | Qt::TextSingleLine, line);
    y += lineHeight;
  }
}

void TFourthHintPanel::mouseReleaseEvent(QMouseEvent* event)
{
  // Letting go outside the panel is not a click, so a press can be cancelled by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      OnClick)
    OnClick(this);
  // The panel is still used after OnClick returns, so a handler must not delete it directly;
  // deleteLater is the way.
  QWidget::mouseReleaseEvent(event);
}

void TFourthHintPanel::enterEvent(QEnterEvent* event)
{
  if (OnMouseEnter)
    OnMouseEnter(this);
  QWidget::enterEvent(event);
}

void TFourthHintPanel::leaveEvent(QEvent* event)
{
  if (OnMouseLeave)
    OnMouseLeave(this);
  QWidget::leaveEvent(event);
}

void TFourthHintPanel::changeEvent(QEvent* event)
{
  switch (event->type()) {
  case QEvent::FontChange:
  case QEvent::EnabledChange:
  case QEvent::PaletteChange:
    // Line breaks and colours are worked out while painting, so a repaint is enough.
    update();
    break;
  default:
    break;
  }
  QWidget::changeEvent(event);
}

} // namespace FthHint
