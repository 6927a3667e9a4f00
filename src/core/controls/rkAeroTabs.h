#pragma once
// A browser-style strip of overlapping tabs, each with a close box, a "+"
// button after the last one and a pop-up menu of the tabs. The sales and
// purchase windows keep one tab per open document in it; the strip holds only
// the captions, the documents' pointers and the active index, and the windows
// react to its events.
#include <QMenu>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPolygon>
#include <QWidget>

#include <functional>

class QMenu;
class QPainter;

namespace rkAeroTabs {

using TNotifyEvent = std::function<void(QObject* Sender)>;
// A close box was clicked; setting Close deletes the tab.
using TOnTabCloseEvent = std::function<void(QObject* Sender, int Index, bool& Close)>;
using TOnGetImageIndexEvent = std::function<void(QObject* Sender, int Tab, int& Index)>;

// One tab: its caption and the document it stands for (not owned).
struct TTab {
  QString Caption;
  void* Object = nullptr;
  bool operator==(const TTab&) const = default;
};
using TTabList = QList<TTab>;

class TrkAeroTabs : public QWidget {
  Q_OBJECT

public:
  static constexpr int TabOverLap = 17;

  explicit TrkAeroTabs(QWidget* parent = nullptr);
  ~TrkAeroTabs() override;

  void AddTab(const QString& ATab);
  void AddObject(const QString& ATab, void* AObject);
  void InsertTab(int AIndex, const QString& ATab);
  void InsertObj(int AIndex, const QString& ATab, void* AObject);
  void DeleteTab(int AIndex);
  int GetTabAtXY(int x, int y) const;

  const TTabList& Tabs() const { return FTabs; }
  void SetTabs(const TTabList& value);
  int TabCount() const { return static_cast<int>(FTabs.size()); }
  QString TabCaption(int Index) const;
  void SetTabCaption(int Index, const QString& Caption);
  void* TabObject(int Index) const;
  void SetTabObject(int Index, void* Object);
  int IndexOfObject(const void* Object) const;

  int ActiveTab() const { return FActiveTab; }
  void SetActiveTab(int value);

  QColor Color() const { return FColor; }
  void SetColor(const QColor& value);
  QColor ColorBackground() const { return FColorBackground; }
  void SetColorBackground(const QColor& value);
  QFont Font() const { return font(); }
  void SetFont(const QFont& value);
  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool value);
  bool ShowClose() const { return FShowClose; }
  void SetShowClose(bool value);
  bool ShowImages() const { return FShowImages; }
  void SetShowImages(bool value);
  const QList<QPixmap>& Images() const { return FImages; }
  void SetImages(const QList<QPixmap>& value);
  int TabOffset() const { return FTabOffset; }
  void SetTabOffset(int value);
  int TabOffsetTop() const { return FTabOffsetTop; }
  void SetTabOffsetTop(int value);

  // The strip's own pop-up menu; while none is set a right click shows the
  // built-in one ("Nueva venta" and the tabs).
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* value) { FPopupMenu = value; }
  // The built-in pop-up while it is open (rebuilt each time), else none.
  QMenu* DefaultPopup() const { return FDefPopup; }

  // Geometry, for the windows and the tests.
  int TabWidth() const; // overlap included
  QPolygon TabPolygon(int Index) const;
  QRect CloseBoxRect(int Index) const;
  QPolygon ButtonPolygon() const;

  TNotifyEvent OnTabChange;
  TNotifyEvent OnAddClick;
  TOnTabCloseEvent OnCloseTab;
  TOnGetImageIndexEvent OnGetImageIndex;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void TabChanged();
  int TabLeft(int Index) const;
  int CloseBoxAt(const QPoint& p) const;
  bool OnButton(const QPoint& p) const;
  void ShowDefaultPopup(const QPoint& globalPos);
  QRect CaptionRect(int Index) const;
  void DrawTab(QPainter& painter, int Index, bool active);
  void DrawCloseBox(QPainter& painter, int Index);
  void DrawButton(QPainter& painter);

  TTabList FTabs;
  int FActiveTab = 0;
  QColor FColor;
  QColor FColorBackground;
  bool FShowButton = true;
  bool FShowClose = true;
  bool FShowImages = false;
  QList<QPixmap> FImages;
  int FTabOffset = 0;
  int FTabOffsetTop = 0;

  int FHotIdx = -1;
  int FTabX = -1;
  bool FHotClose = false;
  bool FCloseDown = false;
  bool FHotButton = false;
  bool FButtonDown = false;
  int FDragTab = -1;
  QPoint FDragPoint;
  bool FCanDrag = false;
  bool FDragging = false;

  QPointer<QMenu> FPopupMenu;
  QPointer<QMenu> FDefPopup;
};

} // namespace rkAeroTabs
