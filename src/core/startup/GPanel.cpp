/*
 * Paints a background from a flat colour, up to two bevel rings and a gradient made of solid
 * bands. The setters store a value and call update(), so a change shows at the next paint event.
 * paintEvent fills the widget, draws the bevels and, while the panel is active, passes its painter
 * to DO_Gradient, which splits the length between two calls of PaintSegment. InnerRect and the
 * bevel loop must agree on the room a bevel takes, or the gradient would cover it or leave a gap.
 */
#include "core/startup/GPanel.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace GPanel {

namespace {

bool Shaded(TPanelBevel bevel) { return bevel == bvRaised || bevel == bvLowered; }

} // namespace

TGPanel::TGPanel(QWidget* parent) : QWidget(parent)
{
  FColor = palette().color(QPalette::Button);
  FColor_1 = FColor;
  // Qt skips erasing the background for an opaque widget, so paintEvent must go on filling the
  // whole rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGPanel::SetActive(bool value)
{
  FActive = value;
  update();
}

void TGPanel::SetColor_1(const QColor& value)
{
  FColor_1 = value;
  update();
}

void TGPanel::SetColor_2(const QColor& value)
{
  FColor_2 = value;
  update();
}

void TGPanel::SetColor_3(const QColor& value)
{
  FColor_3 = value;
  update();
}

void TGPanel::SetHorizontal(bool value)
{
  FHorizontal = value;
  update();
}

void TGPanel::SetPercent(int value)
{
  FPercent = std::clamp(value, 1, 100);
  update();
}

void TGPanel::SetColor(const QColor& value)
{
  FColor = value;
  update();
}

void TGPanel::SetBevelInner(TPanelBevel value)
{
  FBevelInner = value;
  update();
}

void TGPanel::SetBevelOuter(TPanelBevel value)
{
  FBevelOuter = value;
  update();
}

void TGPanel::SetBevelWidth(int value)
{
  // Zero does not switch a bevel off, since the width is raised to 1; bvNone does.
  FBevelWidth = std::max(value, 1);
  update();
}

QRect TGPanel::InnerRect() const
{
  int inset = 0;
  if (Shaded(FBevelOuter))
    inset += FBevelWidth;
  if (Shaded(FBevelInner))
    inset += FBevelWidth;
  return rect().adjusted(inset, inset, -inset, -inset);
}

void TGPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), FColor);

  // Bevels as a panel draws them: outer first, then inner just inside it.
  const QColor light = palette().color(QPalette::Light);
  const QColor dark = palette().color(QPalette::Dark);
  QRect frame = rect();
  for (const TPanelBevel bevel : {FBevelOuter, FBevelInner}) {
    if (!Shaded(bevel))
      continue;
    const QColor topLeft = bevel == bvRaised ? light : dark;
    const QColor bottomRight = bevel == bvRaised ? dark : light;
    for (int i = 0; i < FBevelWidth; ++i) {
      painter.fillRect(frame.left(), frame.top(), frame.width(), 1, topLeft);
      painter.fillRect(frame.left(), frame.top(), 1, frame.height(), topLeft);
      painter.fillRect(frame.left(), frame.bottom(), frame.width(), 1, bottomRight);
      painter.fillRect(frame.right(), frame.top(), 1, frame.height(), bottomRight);
      // Shrinks by one pixel per ring, so the inner bevel starts where the outer one ended.
      frame.adjust(1, 1, -1, -1);
    }
  }

  if (FActive)
    DO_Gradient(painter);
}

void TGPanel::DO_Gradient(QPainter& painter)
{
  const QRect inner = InnerRect();
  const int length = FHorizontal ? inner.width() : inner.height();
  if (length <= 0)
    return;
  if (FPercent == 100) {
    PaintSegment(painter, inner, 0, length, FColor_1, FColor_2);
    return;
  }
  // Integer share: 200 pixels at 40 percent give 80 and 120. The minimum of 1 keeps the first
  // segment visible on tiny panels, where 2 pixels at 40 percent would round to 0.
  const int first = std::max(length * FPercent / 100, 1);
  PaintSegment(painter, inner, 0, first, FColor_1, FColor_2);
  PaintSegment(painter, inner, first, length - first, FColor_2, FColor_3);
}

// Solid bands, as few as the colour difference needs: one pixel wide when
// there are more colour steps than pixels, wider otherwise.
void TGPanel::PaintSegment(QPainter& painter, const QRect& inner, int start, int length,
                           const QColor& from, const QColor& to) const
{
  // Equal colours paint nothing and leave FColor showing. Past this test some channel differs, so
  // d is at least 1 and can divide.
  if (length <= 0 || from.rgb() == to.rgb())
    return;
  const int dr = to.red() - from.red();
  const int dg = to.green() - from.green();
  const int db = to.blue() - from.blue();
  const int d = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  // Rounds up: 250 pixels with 100 colour steps give bands of 3 and n = 83, and the last pass
  // paints the 1 pixel left over.
  const int band = d >= length ? 1 : (length + d - 1) / d;
  const int n = length / band;

  for (int k = 0; k <= n; ++k) {
    const int offset = k * band;
    const int size = k < n ? band : length - offset;
    if (size <= 0)
      break;
    const QColor c((from.red() * 100 + dr * 100 * k / n) / 100,
                   (from.green() * 100 + dg * 100 * k / n) / 100,
                   (from.blue() * 100 + db * 100 * k / n) / 100);
    if (FHorizontal)
      painter.fillRect(inner.left() + start + offset, inner.top(), size, inner.height(), c);
    else
      painter.fillRect(inner.left(), inner.top() + start + offset, inner.width(), size, c);
  }
}

} // namespace GPanel
