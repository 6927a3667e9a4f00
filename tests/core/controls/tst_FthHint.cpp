/*
 * Checks a hint panel through what it draws: pixels of a grabbed image, counted paint events, and
 * the geometry and text lines the panel reports. make() builds a panel in known colours with an
 * 8-pixel red icon, the tests change its options or caption, and InkColumns() and InkRows() then
 * find the dark text pixels in the image. Option defaults and change signals are tested on objects
 * of their own, since make() already alters several options. The panel member lasts for one test
 * function or data row; cleanup() destroys it before the next one starts.
 */
#include "support/Programa.h"
#include "core/controls/FthHint.h"

#include <QtTest>
#include <QtWidgets>

using namespace FthHint;

namespace {

// Counts the paint events a widget receives.
class PaintSpy : public QObject {
public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (e->type() == QEvent::Paint)
      ++paints;
    // False lets the event go on to the widget, so counting does not stop the painting that is
    // being counted.
    return false;
  }
};

// The pixel checks rely on the default size of 8: an icon that starts at 4 ends at 11.
QPixmap Solid(QColor c, int size = 8)
{
  QPixmap pix(size, size);
  pix.fill(c);
  return pix;
}

// The columns of the image that hold a pixel of the text colour.
QList<int> InkColumns(const QImage& image, const QRect& within)
{
  QList<int> columns;
  // Only black text falls below a lightness of 100. The blue frame and the red icon both have
  // about 127 and white has 255, so none of them counts as ink. Softened glyph edges count only
  // where they are dark enough.
  for (int x = within.left(); x <= within.right(); ++x)
    for (int y = within.top(); y <= within.bottom(); ++y)
      if (image.pixelColor(x, y).lightness() < 100) {
        columns << x;
        // One dark pixel settles the column, so each column is listed once, in rising order, and
        // first() and last() are the edges of the text.
        break;
      }
  return columns;
}

QList<int> InkRows(const QImage& image, const QRect& within)
{
  // Works like InkColumns() with the loops swapped: rows come out once each, from top to bottom.
  QList<int> rows;
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x)
      if (image.pixelColor(x, y).lightness() < 100) {
        rows << y;
        break;
      }
  return rows;
}

} // namespace

class tst_FthHint : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<TFourthHintPanel> panel;

  // A panel with a white background, a black frame and text, and an 8-pixel
  // red custom icon, so pixels tell where everything went.
  void make(QSize size = QSize(171, 36))
  {
    // Each call replaces the former panel, so a test starts from the default options plus the
    // settings below.
    panel = std::make_unique<TFourthHintPanel>();
    QPalette pal = panel->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(pal);
    panel->Options()->SetBackgroundColor(Qt::white);
    // Blue rather than black keeps the frame apart from the text when ink is searched.
    panel->Options()->SetBorderColor(QColor(0, 0, 255));
    panel->Options()->SetCustomPanelImage(Solid(Qt::red));
    panel->Options()->SetPanelImage(piCustom);
    panel->resize(size);
  }

private Q_SLOTS:
  void cleanup() { panel.reset(); }

  void defaults();
  void optionSettersSignalOnlyChanges();
  void captionRepaintsOnlyWhenChanged();
  void frameIconAndTextPlaces();
  void transparentColourShowsBackground();
  void builtInIcons_data();
  void builtInIcons();
  void nullCustomImageIgnored();
  void wrappingAndEllipsis_data();
  void wrappingAndEllipsis();
  void alignment_data();
  void alignment();
  void mouseEvents();
};

// Builds its own panel because make() would overwrite the colours and the icon kind checked here.
void tst_FthHint::defaults()
{
  TFourthHintPanel hint;
  QCOMPARE(hint.size(), QSize(171, 36));
  TFourthHintPanelOptions* o = hint.Options();
  QCOMPARE(o->LeftBorder(), 3);
  QCOMPARE(o->TopBorder(), 3);
  QCOMPARE(o->RightBorder(), 3);
  QCOMPARE(o->PanelImage(), piInformation);
  QVERIFY(!o->Icon().isNull());
  QVERIFY(!o->TransparentColor().isValid());
  QVERIFY(o->WordWrap());
  QCOMPARE(o->VertAlignment(), vaTop);
  QCOMPARE(o->HorzAlignment(), haLeft);
  QCOMPARE(o->BackgroundColor(), QApplication::palette().color(QPalette::ToolTipBase));
  QVERIFY(hint.Caption().isEmpty());
}

void tst_FthHint::optionSettersSignalOnlyChanges()
{
  // The options object works without a panel; OnChange is its only link to the outside here.
  TFourthHintPanelOptions o;
  int changes = 0;
  o.OnChange = [&] { ++changes; };
  // These four values equal the defaults, so setting them must not signal.
  o.SetLeftBorder(3);
  o.SetWordWrap(true);
  o.SetPanelImage(piInformation);
  o.SetHorzAlignment(haLeft);
  QCOMPARE(changes, 0);
  o.SetLeftBorder(5);
  o.SetWordWrap(false);
  o.SetPanelImage(piError);
  o.SetVertAlignment(vaBottom);
  o.SetTransparentColor(Qt::magenta);
  // Five setters with new values give exactly five signals, one for each.
  QCOMPARE(changes, 5);
}

void tst_FthHint::captionRepaintsOnlyWhenChanged()
{
  make();
  panel->SetCaption(QStringLiteral("Retire efectivo de la caja"));
  panel->show();
  QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
  // Lets the paints of the first showing finish before the spy is installed, or they would be
  // counted as repaints.
  QCoreApplication::processEvents();
  PaintSpy spy;
  panel->installEventFilter(&spy);

  panel->SetCaption(QStringLiteral("Retire efectivo de la caja"));
  // A repaint request is handled later by the event loop, so checking at once would prove nothing.
  // The wait gives a wrong repaint time to arrive.
  QTest::qWait(50);
  QCOMPARE(spy.paints, 0);

  panel->SetCaption(QStringLiteral("Promoción 2x1"));
  QTRY_VERIFY(spy.paints > 0);
  // Back to zero, so that the next check can only be met by the option change and not by the new
  // caption.
  spy.paints = 0;
  panel->Options()->SetHorzAlignment(haRight); // an option change repaints as well
  QTRY_VERIFY(spy.paints > 0);
}

void tst_FthHint::frameIconAndTextPlaces()
{
  make();
  panel->SetCaption(QStringLiteral("WWWW"));
  // grab() renders the panel into a pixmap without showing it, so this test needs no exposed
  // window.
  const QImage image = panel->grab().toImage();
  QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 255));
  QCOMPARE(image.pixelColor(170, 35), QColor(0, 0, 255));
  QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
  // Icon at the top left inside the borders: 3 + 1 pixels in.
  QCOMPARE(image.pixelColor(4, 4), QColor(Qt::red));
  // The icon covers pixels 4 to 11 in both directions, so 11 is its last red pixel and 12 is
  // background again.
  QCOMPARE(image.pixelColor(11, 11), QColor(Qt::red));
  QCOMPARE(image.pixelColor(12, 12), QColor(Qt::white));
  QCOMPARE(image.pixelColor(3, 4), QColor(Qt::white));
  // Text starts after the icon and the right border: 4 + 8 + 3.
  QCOMPARE(panel->TextRect(), QRect(QPoint(15, 4), QPoint(166, 31)));
  // The scan runs over x 1 to 169 and y 1 to 34, leaving out the one-pixel frame. The text area's
  // right edge follows the same sum as the left: 170 - 1 - 3 = 166.
  const QList<int> ink = InkColumns(image, QRect(1, 1, 169, 34));
  QVERIFY(!ink.isEmpty());
  QVERIFY(ink.first() >= 15);
  // A glyph may start a few pixels inside its cell, hence a range of five pixels instead of an
  // exact column.
  QVERIFY(ink.first() < 20);
}

void tst_FthHint::transparentColourShowsBackground()
{
  make();
  QPixmap two(8, 8);
  two.fill(Qt::red);
  // The temporary painter ends with this statement, so the pixmap is finished before it is handed
  // over. Columns 0 to 3 are green and 4 to 7 stay red.
  QPainter(&two).fillRect(0, 0, 4, 8, Qt::green);
  panel->Options()->SetCustomPanelImage(two);
  panel->Options()->SetTransparentColor(Qt::green);
  const QImage image = panel->grab().toImage();
  // With the icon starting at 4, x = 5 is its column 1, green and so replaced by the background,
  // while x = 9 is its column 5 and stays red.
  QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
  QCOMPARE(image.pixelColor(9, 5), QColor(Qt::red));
}

void tst_FthHint::builtInIcons_data()
{
  QTest::addColumn<int>("kind");
  QTest::newRow("error") << int(piError);
  QTest::newRow("information") << int(piInformation);
  QTest::newRow("question") << int(piQuestion);
  QTest::newRow("warning") << int(piWarning);
  QTest::newRow("warning2") << int(piWarning2);
}

void tst_FthHint::builtInIcons()
{
  QFETCH(int, kind);
  make();
  panel->Options()->SetPanelImage(static_cast<TFourthHintPanelImage>(kind));
  const QPixmap icon = panel->Options()->Icon();
  QVERIFY(!icon.isNull());
  // The custom picture is kept, only not drawn.
  QVERIFY(!panel->Options()->CustomPanelImage().isNull());
  // The text start follows the width of the icon in use: frame and left border (4), the icon, then
  // the right border (3).
  QCOMPARE(panel->TextRect().left(), 4 + icon.width() + 3);
}

void tst_FthHint::nullCustomImageIgnored()
{
  make();
  // A null pixmap must leave the stored picture alone, so the 8 by 8 one from make() is still
  // there.
  panel->Options()->SetCustomPanelImage(QPixmap());
  QCOMPARE(panel->Options()->CustomPanelImage().size(), QSize(8, 8));
}

void tst_FthHint::wrappingAndEllipsis_data()
{
  QTest::addColumn<bool>("wrap");
  QTest::addColumn<int>("height");
  QTest::addColumn<QString>("caption");
  // -1 stands for "more than one line", since the exact number depends on the font.
  QTest::addColumn<int>("lines");
  QTest::addColumn<bool>("cut");

  const QString longText = QStringLiteral(
      "Se recomienda hacer un retiro de efectivo de la caja antes de continuar con las ventas "
      "del turno");
  QTest::newRow("short fits") << true << 36 << QStringLiteral("Retiro") << 1 << false;
  QTest::newRow("wraps in tall panel") << true << 200 << longText << -1 << false;
  QTest::newRow("wraps and cuts") << true << 36 << longText << -1 << true;
  // The height has room for many lines, but without wrapping the text stays on one and is cut at
  // the width.
  QTest::newRow("single line cut") << false << 200 << longText << 1 << true;
  QTest::newRow("line break kept") << true << 200 << QStringLiteral("Uno\r\nDos") << 2 << false;
}

void tst_FthHint::wrappingAndEllipsis()
{
  QFETCH(bool, wrap);
  QFETCH(int, height);
  QFETCH(QString, caption);
  QFETCH(int, lines);
  QFETCH(bool, cut);
  make(QSize(171, height));
  panel->Options()->SetWordWrap(wrap);
  panel->SetCaption(caption);
  const QStringList shown = panel->CaptionLines();
  if (lines > 0)
    QCOMPARE(shown.size(), lines);
  else
    QVERIFY(shown.size() > 1);
  const int room = panel->TextRect().width();
  for (const QString& line : shown)
    QVERIFY2(panel->fontMetrics().horizontalAdvance(line) <= room, qPrintable(line));
  // The ellipsis ends the last line exactly when text was left out.
  QCOMPARE(shown.last().endsWith(QChar(0x2026)), cut);
  // Only whole lines count. At height 36 the text area is 28 pixels high, so a line spacing of 15
  // gives one row. The max() below allows one line even where none fits completely.
  const int rows = panel->TextRect().height() / panel->fontMetrics().lineSpacing();
  QVERIFY(shown.size() <= std::max(rows, 1));
  // Wrapping may drop the spaces at a line's end, so both sides are compared with their white
  // space collapsed; "Uno\r\nDos" becomes "Uno Dos" on both.
  if (!cut) // nothing lost
    QCOMPARE(shown.join(u' ').simplified(), QString(caption).replace("\r\n", " ").simplified());
}

void tst_FthHint::alignment_data()
{
  QTest::addColumn<int>("horz");
  QTest::addColumn<int>("vert");
  QTest::newRow("left top") << int(haLeft) << int(vaTop);
  QTest::newRow("center center") << int(haCenter) << int(vaCenter);
  QTest::newRow("right bottom") << int(haRight) << int(vaBottom);
}

void tst_FthHint::alignment()
{
  QFETCH(int, horz);
  QFETCH(int, vert);
  // Gives a text area of 181 by 72 pixels (x 15 to 195, y 4 to 75), so the short caption leaves
  // wide gaps that show clearly where it was placed.
  make(QSize(200, 80));
  panel->Options()->SetHorzAlignment(static_cast<TFourthHintPanelHorzAlignment>(horz));
  panel->Options()->SetVertAlignment(static_cast<TFourthHintPanelVertAlignment>(vert));
  panel->SetCaption(QStringLiteral("III"));
  const QImage image = panel->grab().toImage();
  const QRect text = panel->TextRect();
  const QList<int> columns = InkColumns(image, text);
  const QList<int> rows = InkRows(image, text);
  // One check covers both lists: a dark pixel that yields a column yields a row too, so
  // rows.first() is valid as well.
  QVERIFY(!columns.isEmpty());
  const int leftGap = columns.first() - text.left();
  const int rightGap = text.right() - columns.last();
  const int topGap = rows.first() - text.top();
  const int bottomGap = text.bottom() - rows.last();
  switch (horz) {
  case haLeft:
    QVERIFY(leftGap < 5 && rightGap > 100);
    break;
  case haCenter:
    // The tolerance takes up rounding and the blank space beside the glyphs.
    QVERIFY(qAbs(leftGap - rightGap) <= 4);
    break;
  default:
    QVERIFY(rightGap < 5 && leftGap > 100);
  }
  switch (vert) {
  case vaTop:
    QVERIFY(topGap < 6 && bottomGap > 30);
    break;
  case vaCenter:
    QVERIFY(qAbs(topGap - bottomGap) <= 6);
    break;
  default:
    // Capitals leave the part below the baseline empty, so even bottom-aligned text ends a few
    // pixels above the edge.
    QVERIFY(bottomGap < 8 && topGap > 30);
  }
}

void tst_FthHint::mouseEvents()
{
  make();
  panel->show();
  QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
  QStringList trace;
  panel->OnClick = [&](QObject* sender) {
    // A failing QCOMPARE leaves only this lambda, so "click" is then not recorded and the check
    // after the click fails too.
    QCOMPARE(sender, panel.get());
    trace << "click";
  };
  panel->OnMouseEnter = [&](QObject*) { trace << "enter"; };
  panel->OnMouseLeave = [&](QObject*) { trace << "leave"; };
  QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(50, 10));
  QVERIFY(trace.contains("click"));
  // Enter and leave are sent directly, so the test does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(panel.get(), &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(panel.get(), &leave);
  // mid() drops what came before the first "enter", such as the click: click, enter, leave becomes
  // enter, leave.
  QCOMPARE(trace.mid(trace.indexOf("enter")), (QStringList{"enter", "leave"}));
}

TOLVAR_QTEST_MAIN(tst_FthHint)
#include "tst_FthHint.moc"
