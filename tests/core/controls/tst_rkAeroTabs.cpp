/*
 * Drives a TrkAeroTabs strip with QtTest mouse and help events and checks its layout, selection,
 * closing, dragging, menus and painting. make() builds and shows a strip and hooks its events to
 * the counters changes and adds; a test then acts, reads the strip's state back and compares the
 * counters, which tells a silent change from an announced one. Some tests zero changes again after
 * their own set-up, because SetActiveTab counts too. Most positions are asked of the strip itself,
 * so the clicks follow its layout; the hit and paint tests use fixed pixels.
 */
#include "support/Programa.h"
#include "core/controls/rkAeroTabs.h"

#include <QtTest>
#include <QtWidgets>

using rkAeroTabs::TrkAeroTabs;

// QtTest runs the private slots on one single object, so strip and the counters outlive a test;
// cleanup() and the zeroing in make() keep tests apart. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class tst_rkAeroTabs : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<TrkAeroTabs> strip;
  int changes = 0;
  int adds = 0;

  // A shown 500-pixel strip with the tabs Venta 1..n, tab 0 active, events counted.
  void make(int n, int width = 500)
  {
    strip = std::make_unique<TrkAeroTabs>();
    strip->resize(width, 25);
    for (int i = 1; i <= n; ++i)
      strip->AddTab(QStringLiteral("Venta %1").arg(i));
    // Adding can move the selection, as insertAndAdd shows for AddObject, so the starting tab is
    // set explicitly. The handlers are hooked only after this, which keeps the filling out of the
    // counts.
    strip->SetActiveTab(0);
    strip->show();
    QVERIFY(QTest::qWaitForWindowExposed(strip.get()));
    changes = 0;
    adds = 0;
    strip->OnTabChange = [this](QObject* sender) {
      QCOMPARE(sender, strip.get());
      ++changes;
    };
    strip->OnAddClick = [this](QObject*) { ++adds; };
  }
  QPoint tabCentre(int i) const
  {
    // The polygon starts at the tab's bottom left corner, so half a tab width further is its
    // middle. With three tabs of 170 pixels tabCentre(2) is 306 + 85 = 391, well clear of the
    // overlap with tab 1.
    const int x0 = strip->TabPolygon(i).first().x();
    return QPoint(x0 + strip->TabWidth() / 2, 16);
  }

private Q_SLOTS:
  void cleanup() { strip.reset(); }

  void defaults();
  void geometry_data();
  void geometry();
  void hitTest_data();
  void hitTest();
  void clickOnTabFiresOnce();
  void activeTabOutOfRangeSelectsFirstSilently();
  void deleteActiveLastTab();
  void insertAndAdd();
  void setTabsKeepsActiveInRange();
  void closeBoxKeepsOrDeletes_data();
  void closeBoxKeepsOrDeletes();
  void closeNeedsPressAndReleaseOnSameBox();
  void plusButtonFiresAddClick();
  void noButtonWhenHidden();
  void dragMovesTabAfterTwentyPixels();
  void builtInPopup();
  void ownPopupReplacesBuiltIn();
  void hintOnlyForCutCaptions();
  void heightFollowsTabOffsetTop();
  void activeTabPaintedOnTop();
};

void tst_rkAeroTabs::defaults()
{
  TrkAeroTabs tabs;
  QCOMPARE(tabs.ActiveTab(), 0);
  QVERIFY(tabs.ShowButton());
  QVERIFY(tabs.ShowClose());
  QVERIFY(!tabs.ShowImages());
  QCOMPARE(tabs.TabOffset(), 0);
  QCOMPARE(tabs.TabOffsetTop(), 0);
  QCOMPARE(tabs.height(), 25);
  QCOMPARE(tabs.Font().pointSize(), 8);
  QCOMPARE(tabs.TabCount(), 0);
}

void tst_rkAeroTabs::geometry_data()
{
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("tabs");
  QTest::addColumn<bool>("button");
  QTest::addColumn<int>("offset");
  QTest::addColumn<int>("tabWidth");

  // Widths are whole-number results of (width - offset - 17 - 24) / tabs + 17, where 17 is the
  // overlap of neighbours and 24 drops out without the button. The quotient is held between 12 and
  // 192: one tab at 800 gives 759, cut to 192, and 259 / 40 = 6 is raised to 12.
  QTest::newRow("three tabs") << 500 << 3 << true << 0 << 170;  // (500-17-24)/3 + 17
  QTest::newRow("no button") << 500 << 3 << false << 0 << 178; // (500-17)/3 + 17
  QTest::newRow("offset") << 500 << 3 << true << 20 << 163;    // (500-20-17-24)/3 + 17
  QTest::newRow("one tab capped") << 800 << 1 << true << 0 << 192 + 17;
  QTest::newRow("many tabs floor") << 300 << 40 << true << 0 << 12 + 17;
}

void tst_rkAeroTabs::geometry()
{
  QFETCH(int, width);
  QFETCH(int, tabs);
  QFETCH(bool, button);
  QFETCH(int, offset);
  QFETCH(int, tabWidth);
  make(tabs, width);
  strip->SetShowButton(button);
  strip->SetTabOffset(offset);
  QCOMPARE(strip->TabWidth(), tabWidth);
  // The remainder picks tab 1, or tab 0 when it is the only one. Tabs start tabWidth - 17 apart,
  // so at 170 pixels the second runs from 153 to 323.
  const QPolygon second = strip->TabPolygon(1 % tabs);
  QCOMPARE(second.first().x(), offset + (1 % tabs) * (tabWidth - 17));
  QCOMPARE(second.last().x() - second.first().x(), tabWidth);
  QCOMPARE(second.first().y(), 24);
  if (tabs == 40) // past the floor the tabs run off the right end
    QVERIFY(strip->TabPolygon(39).last().x() > width);
}

void tst_rkAeroTabs::hitTest_data()
{
  QTest::addColumn<int>("active");
  QTest::addColumn<QPoint>("point");
  QTest::addColumn<int>("tab");

  // Three tabs of 170 pixels, starting at 0, 153 and 306; the strip is 25 high.
  QTest::newRow("middle of first") << 1 << QPoint(80, 12) << 0;
  QTest::newRow("middle of last") << 0 << QPoint(400, 12) << 2;
  // x = 160 lies both in tab 0 (0 to 170) and in tab 1 (153 to 323). The active tab wins if it is
  // one of the two; otherwise the left one does.
  QTest::newRow("overlap, left active") << 0 << QPoint(160, 12) << 0;
  QTest::newRow("overlap, right active") << 1 << QPoint(160, 12) << 1;
  QTest::newRow("overlap, neither active") << 2 << QPoint(160, 12) << 0;
  QTest::newRow("top left corner cut") << 0 << QPoint(2, 1) << -1;
  // The last tab ends at 306 + 170 = 476, so 490 belongs to no tab and gives -1.
  QTest::newRow("right of last tab") << 0 << QPoint(490, 20) << -1;
  QTest::newRow("left of offset") << 0 << QPoint(-1, 20) << -1;
}

void tst_rkAeroTabs::hitTest()
{
  QFETCH(int, active);
  QFETCH(QPoint, point);
  QFETCH(int, tab);
  make(3);
  strip->SetActiveTab(active);
  QCOMPARE(strip->GetTabAtXY(point.x(), point.y()), tab);
}

void tst_rkAeroTabs::clickOnTabFiresOnce()
{
  make(3);
  // A click is a press and a release; a strip that announced the selection on both would count 2.
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, tabCentre(2));
  QCOMPARE(strip->ActiveTab(), 2);
  QCOMPARE(changes, 1);
}

void tst_rkAeroTabs::activeTabOutOfRangeSelectsFirstSilently()
{
  make(3);
  strip->SetActiveTab(2);
  changes = 0;
  // An index outside the tabs falls back to tab 0 and stays silent, even though the active tab
  // really moves from 2 to 0 here. The last call, with a valid index, shows the event is still
  // hooked.
  strip->SetActiveTab(5);
  QCOMPARE(strip->ActiveTab(), 0);
  QCOMPARE(changes, 0);
  strip->SetActiveTab(-1);
  QCOMPARE(strip->ActiveTab(), 0);
  QCOMPARE(changes, 0);
  strip->SetActiveTab(1);
  QCOMPARE(changes, 1);
}

void tst_rkAeroTabs::deleteActiveLastTab()
{
  make(3);
  strip->SetActiveTab(2);
  changes = 0;
  // Removing the active tab at the end leaves index 2 without a tab, so the selection steps back
  // to 1, and that move is announced once.
  strip->DeleteTab(2);
  QCOMPARE(strip->TabCount(), 2);
  QCOMPARE(strip->ActiveTab(), 1);
  QCOMPARE(changes, 1);
  strip->DeleteTab(7); // out of range: nothing
  QCOMPARE(strip->TabCount(), 2);
  QCOMPARE(changes, 1);
}

void tst_rkAeroTabs::insertAndAdd()
{
  make(2);
  int ticket = 7;
  // Inserting selects the new tab and fires one change. The object is kept as a bare pointer for
  // the caller to recognise the tab by, and it must still be found at index 1 after another tab is
  // appended.
  strip->InsertObj(1, QStringLiteral("Apartado"), &ticket);
  QCOMPARE(strip->TabCaption(1), QStringLiteral("Apartado"));
  QCOMPARE(strip->TabObject(1), &ticket);
  QCOMPARE(strip->ActiveTab(), 1);
  QCOMPARE(changes, 1);
  strip->InsertTab(3, QStringLiteral("fuera")); // only indexes of existing tabs
  strip->InsertTab(-1, QStringLiteral("fuera"));
  QCOMPARE(strip->TabCount(), 3);
  QCOMPARE(changes, 1);
  strip->AddObject(QStringLiteral("Venta 3"), nullptr);
  QCOMPARE(strip->ActiveTab(), 3);
  QCOMPARE(strip->IndexOfObject(&ticket), 1);
  QCOMPARE(changes, 2);
}

void tst_rkAeroTabs::setTabsKeepsActiveInRange()
{
  make(4);
  strip->SetActiveTab(3);
  changes = 0;
  // Here the active index is brought down to the last remaining tab, 3 to 1, and announced, unlike
  // SetActiveTab, which goes to tab 0 silently.
  strip->SetTabs({{QStringLiteral("A"), nullptr}, {QStringLiteral("B"), nullptr}});
  QCOMPARE(strip->ActiveTab(), 1);
  QCOMPARE(changes, 1);
}

void tst_rkAeroTabs::closeBoxKeepsOrDeletes_data()
{
  QTest::addColumn<bool>("agree");
  QTest::newRow("handler keeps") << false;
  QTest::newRow("handler closes") << true;
}

void tst_rkAeroTabs::closeBoxKeepsOrDeletes()
{
  QFETCH(bool, agree);
  make(3);
  QList<int> asked;
  // The handler decides through the close reference, which arrives false, so a handler that leaves
  // it alone keeps the tab. When it agrees, Venta 3 slides into index 1.
  strip->OnCloseTab = [&](QObject*, int index, bool& close) {
    QVERIFY(!close);
    asked << index;
    close = agree;
  };
  const QPoint box = strip->CloseBoxRect(1).center();
  QCOMPARE(strip->GetTabAtXY(box.x(), box.y()), 1);
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, box);
  QCOMPARE(asked, QList<int>{1});
  QCOMPARE(strip->TabCount(), agree ? 2 : 3);
  // Pressing a close box does not select its tab.
  QCOMPARE(strip->ActiveTab(), 0);
  QCOMPARE(strip->TabCaption(1), agree ? QStringLiteral("Venta 3") : QStringLiteral("Venta 2"));
}

void tst_rkAeroTabs::closeNeedsPressAndReleaseOnSameBox()
{
  make(3);
  int asked = 0;
  strip->OnCloseTab = [&](QObject*, int, bool& close) {
    ++asked;
    close = true;
  };
  // Both ends of this click lie on close boxes, but of different tabs, so the handler must not
  // even be asked.
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, strip->CloseBoxRect(0).center());
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, strip->CloseBoxRect(1).center());
  QCOMPARE(asked, 0);
  QCOMPARE(strip->TabCount(), 3);

  strip->SetShowClose(false);
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->CloseBoxRect(2).center());
  QCOMPARE(asked, 0);
  QCOMPARE(strip->ActiveTab(), 2); // without close boxes the spot is part of the tab
}

void tst_rkAeroTabs::plusButtonFiresAddClick()
{
  make(2);
  // The button lies outside the tabs, hence -1 from the hit test, and clicking it must leave the
  // selection and its count untouched.
  const QPoint plus = strip->ButtonPolygon().boundingRect().center();
  QCOMPARE(strip->GetTabAtXY(plus.x(), plus.y()), -1);
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, plus);
  QCOMPARE(adds, 1);
  QCOMPARE(changes, 0);
  // Pressed on the button but released elsewhere: nothing.
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, plus);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(490, 5));
  QCOMPARE(adds, 1);
}

void tst_rkAeroTabs::noButtonWhenHidden()
{
  make(2);
  strip->SetShowButton(false);
  QTest::mouseClick(strip.get(), Qt::LeftButton, {},
                    strip->ButtonPolygon().boundingRect().center());
  QCOMPARE(adds, 0);
}

void tst_rkAeroTabs::dragMovesTabAfterTwentyPixels()
{
  make(3);
  // The addresses of three locals mark the tabs, so the test can follow each one through the
  // reordering.
  int first = 1, second = 2, third = 3;
  strip->SetTabObject(0, &first);
  strip->SetTabObject(1, &second);
  strip->SetTabObject(2, &third);

  const QPoint start = tabCentre(0);
  QTest::mousePress(strip.get(), Qt::LeftButton, {}, start);
  // Within 20 pixels nothing moves, even over the neighbour's edge.
  QTest::mouseMove(strip.get(), start + QPoint(19, 0));
  QCOMPARE(strip->TabObject(0), &first);
  // The pointer is now 391 - 85 = 306 pixels from the press, past the threshold. Tab 0 lands at
  // index 2 during the move itself, before any release, the other two shift left, and the
  // selection travels with the dragged tab.
  QTest::mouseMove(strip.get(), tabCentre(2));
  QCOMPARE(strip->TabObject(2), &first);
  QCOMPARE(strip->TabObject(0), &second);
  QCOMPARE(strip->TabObject(1), &third);
  QCOMPARE(strip->ActiveTab(), 2);
  QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, tabCentre(2));
  QCOMPARE(strip->TabCaption(2), QStringLiteral("Venta 1"));
  // After the release moving does not drag.
  QTest::mouseMove(strip.get(), tabCentre(0));
  QCOMPARE(strip->TabObject(2), &first);
}

void tst_rkAeroTabs::builtInPopup()
{
  make(3);
  strip->SetActiveTab(1);
  changes = 0;
  QTest::mouseClick(strip.get(), Qt::RightButton, {}, tabCentre(0));
  // The click has already returned while the menu is there to inspect, so the menu must not block.
  // Its entries are the new-sale item, a separator and one item per tab, so tab i sits at items[i
  // + 2] and the active tab 1 is the checked items[3].
  QMenu* menu = strip->DefaultPopup();
  QVERIFY(menu);
  const QList<QAction*> items = menu->actions();
  QCOMPARE(items.size(), 5);
  QCOMPARE(items[0]->text(), QStringLiteral("Nueva venta"));
  QVERIFY(items[1]->isSeparator());
  QCOMPARE(items[2]->text(), QStringLiteral("Venta 1"));
  QVERIFY(!items[2]->isChecked());
  QVERIFY(items[3]->isChecked());
  QCOMPARE(strip->ActiveTab(), 1); // a right click does not select
  items[4]->trigger();
  QCOMPARE(strip->ActiveTab(), 2);
  QCOMPARE(changes, 1);
  items[0]->trigger();
  QCOMPARE(adds, 1);
  menu->close();
}

void tst_rkAeroTabs::ownPopupReplacesBuiltIn()
{
  make(2);
  QMenu own;
  own.addAction(QStringLiteral("Propio"));
  strip->SetPopupMenu(&own);
  QTest::mouseClick(strip.get(), Qt::RightButton, {}, tabCentre(0));
  // With a menu of the caller's set, the strip must not build its own at all.
  QVERIFY(!strip->DefaultPopup());
  QTRY_VERIFY(own.isVisible());
  own.close();
}

void tst_rkAeroTabs::hintOnlyForCutCaptions()
{
  make(2, 200); // tabs of (200-41)/2 = 79 + 17 pixels: room for 96-31 = 65
  strip->SetTabCaption(0, QStringLiteral("Venta de mostrador con un nombre largo"));
  const QPoint centre0 = tabCentre(0);
  QHelpEvent longHelp(QEvent::ToolTip, centre0, strip->mapToGlobal(centre0));
  QApplication::sendEvent(strip.get(), &longHelp);
  QTRY_COMPARE(QToolTip::text(), strip->TabCaption(0));

  // The tip goes away with a delay, so its text is waited out; otherwise the long caption could
  // still be there when the short one is checked.
  QToolTip::hideText();
  QTRY_VERIFY(QToolTip::text().isEmpty());
  const QPoint centre1 = tabCentre(1);
  QHelpEvent shortHelp(QEvent::ToolTip, centre1, strip->mapToGlobal(centre1));
  QApplication::sendEvent(strip.get(), &shortHelp);
  QVERIFY(QToolTip::text().isEmpty());
}

void tst_rkAeroTabs::heightFollowsTabOffsetTop()
{
  make(2);
  strip->SetTabOffsetTop(2);
  QCOMPARE(strip->height(), 27);
  // Point 4 of the polygon is on the top edge, so it moves down with the offset, and the close box
  // follows: 2 + 12 - 6 = 8.
  QCOMPARE(strip->TabPolygon(0).at(4).y(), 2);
  QCOMPARE(strip->CloseBoxRect(0).top(), 2 + 12 - 6);
}

void tst_rkAeroTabs::activeTabPaintedOnTop()
{
  make(3);
  strip->SetColor(QColor(255, 255, 0));
  strip->SetColorBackground(QColor(0, 0, 255));
  strip->SetActiveTab(1);
  // x = 162 is in the overlap from 153 to 170, 498 is past the last tab's end at 476, and 400 is
  // inside inactive tab 2.
  const QImage image = strip->grab().toImage();
  // The overlap of tabs 0 and 1 shows the active tab's fill.
  QCOMPARE(image.pixelColor(162, 14), QColor(255, 255, 0));
  QCOMPARE(image.pixelColor(498, 2), QColor(0, 0, 255));
  // An inactive tab is translucent grey over the background, not the active fill.
  const QColor inactive = image.pixelColor(400, 14);
  QVERIFY(inactive != QColor(255, 255, 0));
  QVERIFY(inactive != QColor(0, 0, 255));
}

TOLVAR_QTEST_MAIN(tst_rkAeroTabs)
#include "tst_rkAeroTabs.moc"
