/*
 * Paints a strip of overlapping, slanted tabs with optional close boxes, pictures and an add
 * button, and turns mouse input into tab changes. All geometry is computed afresh from the
 * widget's width, the offsets and the number of tabs, and painting and hit testing use the same
 * shapes, so the two must change together. Mouse handlers record what is hot, pressed or dragged
 * in shared fields, and the drawing methods read those fields on the next repaint. The owner
 * learns of changes through callbacks, each of which may be left unset. Closing a tab with the
 * mouse needs the owner's consent through OnCloseTab.
 */
#include "core/controls/rkAeroTabs.h"

#include <QActionGroup>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace rkAeroTabs {

namespace {

// The limits apply to a tab's width without the overlap, which TabWidth adds afterwards.
constexpr int kMinTab = 12;
constexpr int kMaxTab = 192;
constexpr int kButtonRoom = 24;
constexpr int kStripHeight = 25;
constexpr int kDragDistance = 20;
constexpr int kImageMinWidth = 80;
constexpr int kHintMs = 12000;

// Colours are written as alpha, red, green, blue; a fill with alpha below FF lets the strip's
// background show through.
const QColor kTabFill = QColor::fromRgba(0xC4D8D8DB);
const QColor kTabEdge = QColor::fromRgba(0xFF989898);
const QColor kHotFill = QColor::fromRgba(0xE0F0F0F4);
const QColor kHotEdge = QColor::fromRgba(0xFFB0B0B0);
const QColor kCaption = QColor(0x40, 0x40, 0x40);
const QColor kBaseLine = QColor(0x80, 0x80, 0x80);
const QColor kCloseGlyph = QColor::fromRgba(0xFF9C9C9C);
const QColor kCloseHot = QColor::fromRgba(0xFFC03434);
const QColor kCloseDown = QColor::fromRgba(0xFF343434);

// Halves each channel with integer division and gives an opaque colour: (255, 200, 101) becomes
// (127, 100, 50).
QColor HalfDark(const QColor& c) { return QColor(c.red() / 2, c.green() / 2, c.blue() / 2); }

int IntSqrt(int v) { return static_cast<int>(std::sqrt(static_cast<double>(v))); }

} // namespace

TrkAeroTabs::TrkAeroTabs(QWidget* parent) : QWidget(parent)
{
  FColor = palette().color(QPalette::Base);
  FColorBackground = palette().color(QPalette::Button);
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  setFont(f);
  // Without tracking, move events come only while a button is held, and nothing would light up
  // under a passing pointer.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(FTabOffsetTop + kStripHeight);
}

TrkAeroTabs::~TrkAeroTabs() = default;

// ---- list of tabs ----------------------------------------------------------

void TrkAeroTabs::TabChanged()
{
  if (OnTabChange)
    OnTabChange(this);
}

void TrkAeroTabs::AddTab(const QString& ATab) { AddObject(ATab, nullptr); }

// The new tab becomes the active one before TabChanged runs, so the handler already sees it
// selected. The strip stores AObject as a bare pointer and does not delete it.
void TrkAeroTabs::AddObject(const QString& ATab, void* AObject)
{
  FTabs.append(TTab{ATab, AObject});
  FActiveTab = TabCount() - 1;
  update();
  TabChanged();
}

void TrkAeroTabs::InsertTab(int AIndex, const QString& ATab) { InsertObj(AIndex, ATab, nullptr); }

// AIndex must name an existing tab, which moves one place right. An index equal to the count is
// refused, so appending, or filling an empty strip, goes through AddObject.
void TrkAeroTabs::InsertObj(int AIndex, const QString& ATab, void* AObject)
{
  if (AIndex < 0 || AIndex >= TabCount())
    return;
  FTabs.insert(AIndex, TTab{ATab, AObject});
  FActiveTab = AIndex;
  update();
  TabChanged();
}

void TrkAeroTabs::DeleteTab(int AIndex)
{
  if (AIndex < 0 || AIndex >= TabCount())
    return;
  FTabs.removeAt(AIndex);
  // Keeps the active index inside the shortened list: with three tabs and index 2 active, deleting
  // the last gives 1. An empty list leaves 0, which is why paintEvent checks the index again.
  if (FActiveTab >= TabCount())
    FActiveTab = std::max(TabCount() - 1, 0);
  // The indexes after the deleted tab have shifted, so the remembered hot tab no longer holds
  // until the next mouse move.
  FHotIdx = -1;
  TabChanged();
  update();
}

void TrkAeroTabs::SetTabs(const TTabList& value)
{
  FTabs = value;
  // The active index survives the new list when it still fits: going from five tabs to two turns
  // index 4 into 1, while index 1 stays.
  if (FActiveTab >= TabCount())
    FActiveTab = std::max(TabCount() - 1, 0);
  TabChanged();
  update();
}

QString TrkAeroTabs::TabCaption(int Index) const
{
  return Index >= 0 && Index < TabCount() ? FTabs.at(Index).Caption : QString();
}

void TrkAeroTabs::SetTabCaption(int Index, const QString& Caption)
{
  if (Index < 0 || Index >= TabCount())
    return;
  FTabs[Index].Caption = Caption;
  update();
}

void* TrkAeroTabs::TabObject(int Index) const
{
  return Index >= 0 && Index < TabCount() ? FTabs.at(Index).Object : nullptr;
}

void TrkAeroTabs::SetTabObject(int Index, void* Object)
{
  if (Index >= 0 && Index < TabCount())
    FTabs[Index].Object = Object;
}

// Answers the first match. Tabs added without an object hold null, so searching for null finds the
// first of those.
int TrkAeroTabs::IndexOfObject(const void* Object) const
{
  for (int i = 0; i < TabCount(); ++i)
    if (FTabs.at(i).Object == Object)
      return i;
  return -1;
}

// Selecting the tab that is already active still calls OnTabChange, so handlers must bear repeated
// calls.
void TrkAeroTabs::SetActiveTab(int value)
{
  if (value < 0 || value >= TabCount()) {
    FActiveTab = 0;
  } else {
    FActiveTab = value;
    TabChanged();
  }
  update();
}

// ---- look ------------------------------------------------------------------

void TrkAeroTabs::SetColor(const QColor& value)
{
  FColor = value;
  update();
}

void TrkAeroTabs::SetColorBackground(const QColor& value)
{
  FColorBackground = value;
  update();
}

void TrkAeroTabs::SetFont(const QFont& value)
{
  setFont(value);
  update();
}

void TrkAeroTabs::SetShowButton(bool value)
{
  FShowButton = value;
  update();
}

void TrkAeroTabs::SetShowClose(bool value)
{
  FShowClose = value;
  update();
}

void TrkAeroTabs::SetShowImages(bool value)
{
  FShowImages = value;
  update();
}

void TrkAeroTabs::SetImages(const QList<QPixmap>& value)
{
  FImages = value;
  update();
}

void TrkAeroTabs::SetTabOffset(int value)
{
  FTabOffset = value;
  update();
}

void TrkAeroTabs::SetTabOffsetTop(int value)
{
  FTabOffsetTop = value;
  // The height follows the top offset so that the tabs themselves stay 25 pixels high.
  setFixedHeight(FTabOffsetTop + kStripHeight);
  update();
}

// ---- geometry --------------------------------------------------------------

int TrkAeroTabs::TabWidth() const
{
  int available = width() - FTabOffset - TabOverLap;
  if (FShowButton)
    available -= kButtonRoom;
  const int n = TabCount();
  const int each = n > 0 ? available / n : kMaxTab;
  return std::clamp(each, kMinTab, kMaxTab) + TabOverLap;
}

int TrkAeroTabs::TabLeft(int Index) const
{
  // Neighbours stand one width less the overlap apart, so each tab's right slope lies over the
  // next tab's left slope.
  return FTabOffset + Index * (TabWidth() - TabOverLap);
}

// Points run from the bottom left over the top to the bottom right. DrawTab relies on this order:
// it leaves the outline open at the bottom and takes the first and last points as the ends of the
// base.
QPolygon TrkAeroTabs::TabPolygon(int Index) const
{
  const int x0 = TabLeft(Index);
  const int x1 = x0 + TabWidth();
  const int t = FTabOffsetTop;
  const int b = height() - 1;
  return QPolygon({QPoint(x0, b), QPoint(x0 + 3, b - 4), QPoint(x0 + 11, t + 3),
                   QPoint(x0 + 13, t + 1), QPoint(x0 + 15, t), QPoint(x1 - 15, t),
                   QPoint(x1 - 13, t + 1), QPoint(x1 - 11, t + 3), QPoint(x1 - 3, b - 4),
                   QPoint(x1, b)});
}

QRect TrkAeroTabs::CloseBoxRect(int Index) const
{
  const int x1 = TabLeft(Index) + TabWidth();
  const int middle = (FTabOffsetTop + height() - 1) / 2;
  // The box ends short of the tab's right slope. CaptionRect stops the text at 31 pixels from the
  // right edge, two before this box begins, so a change here needs one there.
  return QRect(x1 - 29, middle - 6, 12, 12);
}

QPolygon TrkAeroTabs::ButtonPolygon() const
{
  // X is the right end of the last tab. The shape reaches from X - 4 to X + 20, which fits in the
  // 24 pixels TabWidth sets aside as long as the tabs are not held at their minimum width.
  const int X = TabOverLap + FTabOffset + TabCount() * (TabWidth() - TabOverLap);
  const int t = FTabOffsetTop;
  return QPolygon({QPoint(X + 3, t + 21), QPoint(X, t + 19), QPoint(X - 4, t + 8),
                   QPoint(X - 3, t + 6), QPoint(X + 13, t + 6), QPoint(X + 16, t + 8),
                   QPoint(X + 20, t + 19), QPoint(X + 20, t + 21)});
}

int TrkAeroTabs::GetTabAtXY(int x, int y) const
{
  const int n = TabCount();
  if (n == 0 || x < FTabOffset)
    return -1;
  const int width = TabWidth();
  // The step is never below kMinTab, so the division further down cannot be by zero.
  const int step = width - TabOverLap;
  if (x > TabLeft(n - 1) + width)
    return -1;
  // The last tab reaches one overlap beyond its step, where the division would give n, hence the
  // limit. Tabs are painted from right to left, so in an overlap the left neighbour lies on top
  // unless the right one is active.
  int k = std::min((x - FTabOffset) / step, n - 1);
  // In the overlap of two neighbours the point is on the one drawn on top.
  if (k > 0 && x < TabLeft(k) + TabOverLap && FActiveTab != k)
    k = k - 1;
  // The column alone is not enough: points beside the slopes or above the tab belong to no tab.
  return TabPolygon(k).containsPoint(QPoint(x, y), Qt::OddEvenFill) ? k : -1;
}

int TrkAeroTabs::CloseBoxAt(const QPoint& p) const
{
  if (!FShowClose)
    return -1;
  const int k = GetTabAtXY(p.x(), p.y());
  return k >= 0 && CloseBoxRect(k).contains(p) ? k : -1;
}

bool TrkAeroTabs::OnButton(const QPoint& p) const
{
  return FShowButton && ButtonPolygon().containsPoint(p, Qt::OddEvenFill);
}

// Gives the room for picture and text together; DrawTab moves the left side on when it draws a
// picture.
QRect TrkAeroTabs::CaptionRect(int Index) const
{
  const int x0 = TabLeft(Index);
  const int x1 = x0 + TabWidth();
  const int right = FShowClose ? x1 - 31 : x1 - TabOverLap;
  return QRect(QPoint(x0 + TabOverLap, FTabOffsetTop), QPoint(right, height() - 1));
}

// ---- mouse -----------------------------------------------------------------

void TrkAeroTabs::mousePressEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    FDragging = false;
    FCanDrag = false;
    FDragTab = -1;
    FCloseDown = false;
    FTabX = -1;
    // The close box is tested before the tab, so pressing it neither selects the tab nor starts a
    // drag. FTabX keeps the pressed tab until the release.
    if (const int close = CloseBoxAt(p); close >= 0) {
      FTabX = close;
      FCloseDown = true;
      FHotClose = true;
    } else if (const int tab = GetTabAtXY(p.x(), p.y()); tab >= 0) {
      SetActiveTab(tab);
      FDragTab = tab;
      FDragPoint = p;
      FCanDrag = true;
    }
    FButtonDown = FShowButton && OnButton(p);
    update();
  } else if (event->button() == Qt::RightButton) {
    const QPoint global = event->globalPosition().toPoint();
    if (FPopupMenu)
      FPopupMenu->popup(global);
    else
      ShowDefaultPopup(global);
  }
}

void TrkAeroTabs::mouseMoveEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  const int hot = GetTabAtXY(p.x(), p.y());
  const int close = CloseBoxAt(p);
  // While a close box is held, FTabX stays on it, and the box looks pressed only when the pointer
  // is over that same one. Otherwise FTabX follows the pointer.
  if (!FCloseDown)
    FTabX = close;
  const bool hotClose = close >= 0 && close == FTabX;
  const bool hotButton = OnButton(p);
  if (hot != FHotIdx || hotClose != FHotClose || hotButton != FHotButton) {
    FHotIdx = hot;
    FHotClose = hotClose;
    FHotButton = hotButton;
    update();
  }

  if ((event->buttons() & Qt::LeftButton) && FCanDrag && !FDragging) {
    const QPoint d = p - FDragPoint;
    // The root is cut to a whole number, so the drag starts at 21 pixels: a move of (12, 16) gives
    // 20 and does not count, (15, 15) gives 21 and does. Smaller moves remain plain clicks.
    if (IntSqrt(d.x() * d.x() + d.y() * d.y()) > kDragDistance)
      FDragging = true;
  }
  // The list is reordered during the drag, not on release. Tabs have equal widths, so the moved
  // tab then lies under the pointer and nothing more happens until another tab is reached. Moving
  // index 1 to 3 turns A B C D into A C D B. The check against the count covers a list that a
  // handler has shortened meanwhile.
  if (FDragging && hot >= 0 && hot != FDragTab && FDragTab >= 0 && FDragTab < TabCount()) {
    FTabs.move(FDragTab, hot);
    FDragTab = hot;
    SetActiveTab(hot);
  }
}

void TrkAeroTabs::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton)
    return;
  const QPoint p = event->position().toPoint();
  // Both results are taken before the fields are cleared below. A click counts only when press and
  // release fall on the same close box, or both on the add button.
  const bool addClick = FButtonDown && OnButton(p);
  const int closeIndex = FCloseDown && CloseBoxAt(p) == FTabX ? FTabX : -1;

  FDragging = false;
  FCanDrag = false;
  FDragTab = -1;
  FHotIdx = -1;
  FTabX = -1;
  FHotClose = false;
  FCloseDown = false;
  FHotButton = false;
  FButtonDown = false;
  update();

  // Handlers run last, when the press state is already reset, so they may open windows or change
  // the tabs without leaving a drag or press behind.
  if (addClick && OnAddClick)
    OnAddClick(this);
  if (closeIndex >= 0 && OnCloseTab) {
    // The tab stays unless the handler sets close to true.
    bool close = false;
    OnCloseTab(this, closeIndex, close);
    if (close)
      DeleteTab(closeIndex);
  }
}

void TrkAeroTabs::leaveEvent(QEvent* event)
{
  FHotIdx = -1;
  FHotClose = false;
  FHotButton = false;
  // A close box still held keeps its tab, so coming back to it and releasing still closes.
  if (!FCloseDown)
    FTabX = -1;
  update();
  QWidget::leaveEvent(event);
}

void TrkAeroTabs::ShowDefaultPopup(const QPoint& globalPos)
{
  // popup returns at once, so the menu has to outlive this call. It is replaced on the next right
  // click, which also brings the list of tabs up to date.
  delete FDefPopup;
  FDefPopup = new QMenu(this);
  FDefPopup->setObjectName(QStringLiteral("DefPopup"));
  FDefPopup->addAction(QStringLiteral("Nueva venta"), this, [this] {
    if (OnAddClick)
      OnAddClick(this);
  });
  FDefPopup->addSeparator();
  auto* group = new QActionGroup(FDefPopup);
  group->setExclusive(true);
  for (int i = 0; i < TabCount(); ++i) {
    QString caption = FTabs.at(i).Caption;
    caption.replace(u'&', QStringLiteral("&&")); // captions show as typed
    // The index is fixed when the menu is built; SetActiveTab checks it against the list as it is
    // when the item is chosen.
    QAction* item = FDefPopup->addAction(caption, this, [this, i] { SetActiveTab(i); });
    item->setCheckable(true);
    item->setChecked(i == FActiveTab);
    group->addAction(item);
  }
  FDefPopup->popup(globalPos);
}

bool TrkAeroTabs::event(QEvent* event)
{
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int k = GetTabAtXY(help->pos().x(), help->pos().y());
    if (k >= 0) {
      // A hint appears only when the caption is estimated not to fit: a tab 150 wide with a close
      // box and no picture leaves 119, so a caption of 130 pixels gets one.
      int room = TabWidth();
      if (FShowImages && TabWidth() > kImageMinWidth)
        room -= 34;
      if (FShowClose)
        room -= 31;
      const QString& caption = FTabs.at(k).Caption;
      if (room < fontMetrics().horizontalAdvance(caption)) {
        QToolTip::showText(help->globalPos(), caption, this, TabPolygon(k).boundingRect(),
                           kHintMs);
        return true;
      }
    }
    // Reached between tabs and on captions that fit, where a hint left from another tab must go.
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

void TrkAeroTabs::changeEvent(QEvent* event)
{
  if (event->type() == QEvent::FontChange)
    update();
  QWidget::changeEvent(event);
}

// ---- drawing ---------------------------------------------------------------

void TrkAeroTabs::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), FColorBackground);
  painter.setRenderHint(QPainter::Antialiasing, true);

  const int n = TabCount();
  const int active = FActiveTab >= 0 && FActiveTab < n ? FActiveTab : -1;
  // The order of painting gives the overlap: right to left puts each inactive tab over its right
  // neighbour, and the active one comes after the base line to cover it. GetTabAtXY depends on
  // this order.
  for (int i = n - 1; i >= 0; --i)
    if (i != active)
      DrawTab(painter, i, false);

  const int bottom = height() - 1;
  // Smoothing is off for the base line so that it stays a sharp single pixel.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(kBaseLine);
  painter.drawLine(0, bottom, width(), bottom);
  painter.setRenderHint(QPainter::Antialiasing, true);

  if (active >= 0)
    DrawTab(painter, active, true);
  if (FShowButton)
    DrawButton(painter);
}

void TrkAeroTabs::DrawTab(QPainter& painter, int Index, bool active)
{
  const QPolygon outline = TabPolygon(Index);
  QColor fill = kTabFill, edge = kTabEdge;
  if (active) {
    fill = FColor;
    edge = HalfDark(FColor);
  } else if (Index == FHotIdx) {
    fill = kHotFill;
    edge = kHotEdge;
  }

  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPolygon(outline);
  // The outline is open at the bottom, where the tab meets the base line.
  painter.setPen(QPen(edge, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(outline);
  if (active) {
    // Paints over the base line between the two lower corners, so the active tab runs into the
    // area below it.
    const QPoint left = outline.first(), right = outline.last();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(FColor);
    painter.drawLine(left.x() + 1, left.y(), right.x() - 1, right.y());
    painter.setRenderHint(QPainter::Antialiasing, true);
  }

  QRect text = CaptionRect(Index);
  if (FShowImages && !FImages.isEmpty() && OnGetImageIndex && TabWidth() > kImageMinWidth) {
    // Starting from -1, a handler that sets nothing, or an index outside the list, leaves the tab
    // without a picture and the text keeps the full room.
    int image = -1;
    OnGetImageIndex(this, Index, image);
    if (image >= 0 && image < FImages.size()) {
      const QPixmap& pix = FImages.at(image);
      painter.drawPixmap(text.left(), text.center().y() - pix.height() / 2, pix);
      text.setLeft(text.left() + pix.width() + 4);
    }
  }
  if (text.width() > 0) {
    painter.setPen(active ? QColor(Qt::black) : kCaption);
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(FTabs.at(Index).Caption, Qt::ElideRight,
                                                   text.width(), Qt::TextSingleLine);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }

  if (FShowClose)
    DrawCloseBox(painter, Index);
}

void TrkAeroTabs::DrawCloseBox(QPainter& painter, int Index)
{
  const QRectF box = CloseBoxRect(Index);
  // Moving off a held box clears FHotClose, so the cross goes back to its plain look and shows
  // that a release there will not close.
  const bool under = FTabX == Index && FHotClose;
  QColor glyph = kCloseGlyph;
  if (under) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(FCloseDown ? kCloseDown : kCloseHot);
    painter.drawEllipse(box);
    glyph = Qt::white;
  }
  // Taking 3.5 from every side of the 12-pixel box leaves a cross 5 pixels wide.
  const QRectF cross = box.adjusted(3.5, 3.5, -3.5, -3.5);
  painter.setPen(QPen(glyph, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.topRight(), cross.bottomLeft());
}

void TrkAeroTabs::DrawButton(QPainter& painter)
{
  const QPolygon outline = ButtonPolygon();
  const QRect bounds = outline.boundingRect();
  // The pressed look needs the pointer still over the button, matching the release test that
  // decides whether OnAddClick runs.
  if (FButtonDown && FHotButton) {
    QRadialGradient gradient(bounds.center(), bounds.width() / 2.0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor::fromRgba(0xFFDCDCDC));
    painter.setBrush(gradient);
    painter.setPen(QPen(kTabEdge, 1));
  } else if (FHotButton) {
    painter.setBrush(kHotFill);
    painter.setPen(QPen(kHotEdge, 1));
  } else {
    painter.setBrush(kTabFill);
    painter.setPen(QPen(kTabEdge, 1));
  }
  painter.drawPolygon(outline);

  // The centre is taken in floating point so that both strokes of the plus reach 4 units to each
  // side of it.
  const QPointF c = QRectF(bounds).center();
  painter.setPen(QPen(kCaption, 2));
  painter.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
  painter.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
}

} // namespace rkAeroTabs
