// Laying a long report out on sheets: page header and footer on every page, a header band
// that repeats on each new page, page numbers with the total, the summary on the last page,
// and no row lost or printed twice at the page breaks.
#include "support/TestEnv.h"

#include "fakes/PdfTools.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using report::TfrxReport;

class TestLayout : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  QStringList pages_;   // text of each page of the PDF

  static QString fixture() { return testenv::fuente(QStringLiteral("/tests/fixtures/reports/Listado.fr3")); }

private Q_SLOTS:
  void initTestCase() {
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(fixture()));
    QVERIFY2(rpt.PrepareReport(), qPrintable(rpt.ErrorText()));
    const QString pdf = tmp_.filePath(QStringLiteral("listado.pdf"));
    QVERIFY(report::ExportToPdf(rpt.PreviewPages(), pdf));
    pages_ = fakes::PdfText(pdf).split(QLatin1Char('\f'));
    while (!pages_.isEmpty() && pages_.last().trimmed().isEmpty()) pages_.removeLast();
    const QList<QSizeF> sizes = fakes::PdfPageSizes(pdf);
    QCOMPARE(sizes.size(), pages_.size());
    for (const QSizeF& s : sizes) {   // A4 sheets, not endless
      QVERIFY(qAbs(s.width() - 595.28) < 0.5);
      QVERIFY(qAbs(s.height() - 841.89) < 0.5);
    }
  }

  void everyPageHasItsFrame_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("primera") << 1 << QStringList{"Listado de prueba", "Columna de renglones", "Renglón 1 ", "Página 1 de 3"};
    QTest::newRow("segunda") << 2 << QStringList{"Listado de prueba", "Columna de renglones", "Página 2 de 3"};
    QTest::newRow("última") << 3 << QStringList{"Listado de prueba", "Columna de renglones", "Renglón 130 ",
                                                 "Fin del listado: 130 renglones, suma 17030", "Página 3 de 3"};
  }
  void everyPageHasItsFrame() {
    QFETCH(int, page);
    QFETCH(QStringList, expected);
    QCOMPARE(pages_.size(), 3);
    const QString text = pages_[page - 1].simplified() + QLatin1Char(' ');
    for (const QString& e : expected) QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" | ") + text));
    // The footer is the last thing on the page: no row ran into it.
    QStringList lines = pages_[page - 1].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    QVERIFY(lines.last().trimmed().startsWith(QStringLiteral("Suma de la página")));
    // The summary only once, at the end.
    QCOMPARE(text.contains(QStringLiteral("Fin del listado")), page == 3);
  }

  void noRowLostOrRepeated() {
    static const QRegularExpression row(QStringLiteral("Renglón (\\d+)\\s+(\\d+)"));
    QList<int> seen;
    for (const QString& page : pages_) {
      auto it = row.globalMatch(page);
      while (it.hasNext()) {
        const auto m = it.next();
        const int n = m.captured(1).toInt();
        QCOMPARE(m.captured(2).toInt(), n * 2);   // Line# inside an expression
        seen << n;
      }
    }
    QList<int> all;
    for (int i = 1; i <= 130; ++i) all << i;
    QCOMPARE(seen, all);
  }

  void pageFooterTotalsItsOwnRows() {
    static const QRegularExpression row(QStringLiteral("Renglón (\\d+)"));
    static const QRegularExpression total(QStringLiteral("Suma de la página: (\\d+)"));
    for (const QString& page : pages_) {
      int sum = 0;
      auto it = row.globalMatch(page);
      while (it.hasNext()) sum += it.next().captured(1).toInt();
      const auto m = total.match(page);
      QVERIFY(m.hasMatch());
      QCOMPARE(m.captured(1).toInt(), sum);
    }
  }

  void preparingWithoutClearingAppends() {
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(fixture()));
    QVERIFY(rpt.PrepareReport());
    const int once = rpt.PreviewPages().Count();
    QVERIFY(rpt.PrepareReport(false));
    QCOMPARE(rpt.PreviewPages().Count(), once * 2);
    QVERIFY(rpt.PreviewPages().PageText(once).contains(QStringLiteral("Renglón 1")));
    QVERIFY(rpt.PrepareReport());
    QCOMPARE(rpt.PreviewPages().Count(), once);
  }

  void aRollPageGrowsWithItsContent() {
    // The same rows on an endless 80 mm page: one page, as long as its rows.
    QFile f(fixture());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    xml.replace("PaperWidth=\"210\" PaperHeight=\"297\"", "PaperWidth=\"80\" PaperHeight=\"100\" EndlessHeight=\"True\"");
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromBytes(xml, fixture()));
    QVERIFY(rpt.PrepareReport());
    QCOMPARE(rpt.PreviewPages().Count(), 1);
    const report::TPreparedPage& page = rpt.PreviewPages().Page(0);
    QCOMPARE(page.WidthMm, 80.0);
    // 130 rows of 18 units plus the bands around them and the margins.
    const double expected = 10 + 10 + (24 + 20 + 130 * 18 + 20 + 20) / report::kUnitsPerMm;
    QVERIFY2(qAbs(page.HeightMm - expected) < 0.5, qPrintable(QString::number(page.HeightMm)));
    QVERIFY(rpt.PreviewPages().PageText(0).contains(QStringLiteral("Página 1 de 1")));
  }
};

TOLVAR_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
