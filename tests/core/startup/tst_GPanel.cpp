/*
 * Paints a gradient panel into an image without showing it and compares single pixels with colours
 * worked out by integer division. Tests that need the full width set the outer bevel to none,
 * choose the end colours, then call Paint and read pixels through Red or pixelColor. The expected
 * figures rest on one rule: a segment is cut into equal bands, and each band takes the colour of
 * its start, so the last pixel stops just short of the end colour unless the bands divide
 * unevenly.
 */
#include "support/Programa.h"
#include "core/startup/GPanel.h"

#include <QtTest>
#include <QtWidgets>

using namespace GPanel;

namespace {

// A flat panel (no bevel) of the given size, painted into an image.
QImage Paint(TGPanel& panel, QSize size)
{
  // The size must be set before the grab, because band widths and the split between segments are
  // computed from it; grab renders a widget that was never shown.
  panel.resize(size);
  return panel.grab().toImage();
}

int Red(const QImage& image, int x, int y) { return image.pixelColor(x, y).red(); }

} // namespace

class tst_GPanel : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void defaults();
  void percentClamped_data();
  void percentClamped();
  void oneSegmentBands_data();
  void oneSegmentBands();
  void twoSegments();
  void verticalRunsTopToBottom();
  void equalColoursPaintNothing();
  void inactivePaintsPanelColour();
  void bevelsShrinkTheGradient();
};

void tst_GPanel::defaults()
{
  TGPanel panel;
  QVERIFY(panel.Active());
  QCOMPARE(panel.Color_1(), panel.Color());
  QCOMPARE(panel.Color_2(), QColor(Qt::white));
  QCOMPARE(panel.Color_3(), QColor(0, 255, 255));
  QVERIFY(panel.Horizontal());
  QCOMPARE(panel.Percent(), 100);
}

void tst_GPanel::percentClamped_data()
{
  QTest::addColumn<int>("given");
  QTest::addColumn<int>("stored");
  // The stored percentage stays within 1 to 100: 0 and -5 become 1, 150 becomes 100.
  QTest::newRow("zero") << 0 << 1;
  QTest::newRow("negative") << -5 << 1;
  QTest::newRow("one") << 1 << 1;
  QTest::newRow("half") << 50 << 50;
  QTest::newRow("hundred") << 100 << 100;
  QTest::newRow("over") << 150 << 100;
}

void tst_GPanel::percentClamped()
{
  QFETCH(int, given);
  QFETCH(int, stored);
  TGPanel panel;
  panel.SetPercent(given);
  QCOMPARE(panel.Percent(), stored);
}

void tst_GPanel::oneSegmentBands_data()
{
  QTest::addColumn<int>("endRed");
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("red");

  // More colour steps than pixels: one-pixel bands, red = 255 * x / 200.
  QTest::newRow("fine first") << 255 << 200 << 0 << 0;
  // 255 * 100 / 200 is 127.5, cut to 127; at x = 199 the result is 253, not 255.
  QTest::newRow("fine middle") << 255 << 200 << 100 << 127;
  QTest::newRow("fine last") << 255 << 200 << 199 << 253;
  // Ten steps over 100 pixels: bands of 10 pixels, band k has red k.
  QTest::newRow("band 0") << 10 << 100 << 9 << 0;
  QTest::newRow("band 1") << 10 << 100 << 10 << 1;
  QTest::newRow("band 9") << 10 << 100 << 99 << 9;
  // Ten steps over 95 pixels: nine bands of 10, then a 5-pixel band of the end colour.
  QTest::newRow("uneven band 8") << 10 << 95 << 89 << 8;
  // Ten steps over 95 pixels round up to bands of 10, so band 8 covers 80 to 89 and the rest, 90
  // to 94, gets the end colour 10 instead of 9.
  QTest::newRow("uneven last") << 10 << 95 << 90 << 10;
  QTest::newRow("uneven end") << 10 << 95 << 94 << 10;
}

void tst_GPanel::oneSegmentBands()
{
  QFETCH(int, endRed);
  QFETCH(int, length);
  QFETCH(int, x);
  QFETCH(int, red);
  TGPanel panel;
  panel.SetBevelOuter(bvNone);
  panel.SetColor_1(QColor(0, 0, 0));
  panel.SetColor_2(QColor(endRed, 0, 0));
  const QImage image = Paint(panel, QSize(length, 20));
  QCOMPARE(Red(image, x, 10), red);
  // A horizontal gradient changes along x alone, so the top and bottom rows must match.
  QCOMPARE(image.pixelColor(x, 0), image.pixelColor(x, 19));
}

void tst_GPanel::twoSegments()
{
  TGPanel panel;
  panel.SetBevelOuter(bvNone);
  panel.SetColor_1(QColor(0, 0, 0));
  panel.SetColor_2(QColor(200, 0, 0));
  panel.SetColor_3(QColor(200, 0, 200));
  panel.SetPercent(25);
  const QImage image = Paint(panel, QSize(400, 10));
  // The first 100 pixels go black to red, the other 300 red to purple.
  QCOMPARE(image.pixelColor(0, 5), QColor(0, 0, 0));
  QCOMPARE(Red(image, 50, 5), 200 * 50 / 100);
  QCOMPARE(image.pixelColor(99, 5).blue(), 0);
  QCOMPARE(image.pixelColor(100, 5), QColor(200, 0, 0));
  QCOMPARE(image.pixelColor(250, 5).red(), 200);
  // 200 steps over 300 pixels: bands of 2, band 75 at x = 150 of the segment.
  QCOMPARE(image.pixelColor(250, 5).blue(), 200 * 75 / 150);
  // Pixel 399 is offset 299 of the second segment, hence band 149 of 150: blue is 198.
  QCOMPARE(image.pixelColor(399, 5).blue(), 200 * 149 / 150);
}

void tst_GPanel::verticalRunsTopToBottom()
{
  TGPanel panel;
  panel.SetBevelOuter(bvNone);
  panel.SetHorizontal(false);
  panel.SetColor_1(QColor(0, 0, 0));
  panel.SetColor_2(QColor(255, 0, 0));
  const QImage image = Paint(panel, QSize(30, 200));
  QCOMPARE(Red(image, 15, 0), 0);
  QCOMPARE(Red(image, 15, 100), 127);
  QCOMPARE(image.pixelColor(0, 100), image.pixelColor(29, 100));
}

void tst_GPanel::equalColoursPaintNothing()
{
  TGPanel panel;
  panel.SetBevelOuter(bvNone);
  panel.SetColor(QColor(10, 20, 30));
  panel.SetColor_1(QColor(250, 0, 0));
  panel.SetColor_2(QColor(250, 0, 0));
  const QImage image = Paint(panel, QSize(100, 10));
  QCOMPARE(image.pixelColor(0, 5), QColor(10, 20, 30));
  QCOMPARE(image.pixelColor(99, 5), QColor(10, 20, 30));

  // With two segments only the flat one is skipped.
  panel.SetPercent(50);
  panel.SetColor_3(QColor(250, 0, 250));
  const QImage two = Paint(panel, QSize(100, 10));
  // The first half runs between equal colours, so the panel's own colour shows through there.
  QCOMPARE(two.pixelColor(10, 5), QColor(10, 20, 30));
  QCOMPARE(two.pixelColor(50, 5), QColor(250, 0, 0));
  // Offset 49 of a 50-pixel segment gives 250 * 49 / 50 = 245.
  QCOMPARE(two.pixelColor(99, 5), QColor(250, 0, 250 * 49 / 50));
}

void tst_GPanel::inactivePaintsPanelColour()
{
  TGPanel panel;
  panel.SetBevelOuter(bvNone);
  panel.SetColor(QColor(10, 20, 30));
  // Black differs from the default second colour, white, so an active panel would show black at x
  // = 0.
  panel.SetColor_1(QColor(0, 0, 0));
  panel.SetActive(false);
  const QImage image = Paint(panel, QSize(100, 10));
  QCOMPARE(image.pixelColor(0, 5), QColor(10, 20, 30));
}

void tst_GPanel::bevelsShrinkTheGradient()
{
  TGPanel panel;
  panel.SetBevelOuter(bvRaised);
  panel.SetBevelInner(bvLowered);
  panel.SetBevelWidth(2);
  panel.SetColor_1(QColor(0, 0, 0));
  panel.SetColor_2(QColor(255, 0, 0));
  const QImage image = Paint(panel, QSize(100, 50));
  // Two bevels of width 2 take 4 pixels from each side: 100 - 8 = 92 and 50 - 8 = 42.
  QCOMPARE(panel.InnerRect(), QRect(4, 4, 92, 42));
  QCOMPARE(image.pixelColor(4, 20), QColor(0, 0, 0));
  QVERIFY(image.pixelColor(3, 20) != QColor(0, 0, 0)); // bevel, not gradient
  // x = 95 is the last gradient pixel, offset 91 of 92, so red is 252.
  QCOMPARE(image.pixelColor(95, 20).red(), 255 * 91 / 92);

  panel.SetBevelInner(bvSpace); // a space bevel takes no room
  QCOMPARE(panel.InnerRect(), QRect(2, 2, 96, 46));
}

TOLVAR_QTEST_MAIN(tst_GPanel)
#include "tst_GPanel.moc"
