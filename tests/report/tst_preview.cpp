// The preview window, driven the way a person uses it: page buttons and keys, zoom, the
// PDF export with its file dialog and the print button.
#include "support/TestEnv.h"

#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

using report::TfrxPreviewForm;
using report::TfrxReport;

namespace {

// QVERIFY2 returns only from this helper, so a missing or disabled button marks the test as failed
// while the calling handler carries on with its next step.
void click(QDialog& d, const char* name) {
  auto* b = d.findChild<QToolButton*>(QLatin1String(name));
  QVERIFY2(b, name);
  QVERIFY2(b->isEnabled(), name);
  b->click();
}

// The label is dereferenced without a check, so the dialog passed in must contain lblPagina.
QString pageLabel(QDialog& d) { return d.findChild<QLabel*>(QStringLiteral("lblPagina"))->text(); }

} // namespace

class TestPreview : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  // Loaded and prepared once in initTestCase, then shared by navigatesPages, zooms and
  // exportsAndPrints; changing its pages or print options affects all three.
  TfrxReport rpt_;

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(rpt_.LoadFromFile(testenv::fuente(QStringLiteral("/tests/fixtures/reports/Listado.fr3"))));
    rpt_.PrintOptions.ShowDialog = false;
    // exportsAndPrints depends on both options: it queues no handler for a print dialog and
    // expects its job on this printer.
    rpt_.PrintOptions.Printer = QStringLiteral("LASER");
    QVERIFY(rpt_.PrepareReport());
    QCOMPARE(rpt_.PreviewPages().Count(), 3);
  }

  // The handler is queued before the preview opens, because ShowPreparedReport hands control to
  // it. The pages visited are 1, 2, 3, 2, 1 by button, then 2 and 3 by key.
  void navigatesPages() {
    ui::DialogTestScope dialogs;
    ui::DialogTester::queueModal([](QDialog& d) {
      QCOMPARE(pageLabel(d), QStringLiteral("Página 1 de 3"));
      QVERIFY(!d.findChild<QToolButton*>(QStringLiteral("btnAnterior"))->isEnabled());
      click(d, "btnSiguiente");
      QCOMPARE(pageLabel(d), QStringLiteral("Página 2 de 3"));
      click(d, "btnUltima");
      QCOMPARE(pageLabel(d), QStringLiteral("Página 3 de 3"));
      QVERIFY(!d.findChild<QToolButton*>(QStringLiteral("btnSiguiente"))->isEnabled());
      click(d, "btnAnterior");
      QCOMPARE(pageLabel(d), QStringLiteral("Página 2 de 3"));
      click(d, "btnPrimera");
      QCOMPARE(pageLabel(d), QStringLiteral("Página 1 de 3"));
      QTest::keyClick(&d, Qt::Key_PageDown);
      QCOMPARE(pageLabel(d), QStringLiteral("Página 2 de 3"));
      QTest::keyClick(&d, Qt::Key_End, Qt::ControlModifier);
      QCOMPARE(pageLabel(d), QStringLiteral("Página 3 de 3"));
      click(d, "btnCerrar");
    });
    rpt_.ShowPreparedReport();
    // Zero pending handlers proves that the queued one ran; otherwise its checks could be skipped
    // without any failure.
    QCOMPARE(ui::DialogTester::pendingModals(), 0);
    QCOMPARE(ui::DialogTester::last().objectName, QStringLiteral("frmVistaPrevia"));
  }

  void zooms() {
    TfrxPreviewForm form(rpt_);
    form.resize(800, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* image = form.findChild<QLabel*>(QStringLiteral("imgPagina"));
    form.SetZoom(1.0);
    // A4 at 96 units per inch.
    QVERIFY(qAbs(image->width() - 794) <= 1);
    // 297 mm / 25.4 * 96 is 1122.5 and 210 mm gives 793.7, so one pixel of tolerance absorbs the
    // rounding.
    QVERIFY(qAbs(image->height() - 1123) <= 1);
    form.ZoomIn();
    QCOMPARE(form.Zoom(), 1.25);
    QVERIFY(qAbs(image->width() - 992) <= 2);
    form.ZoomOut();
    // One step up and two down from 1.0 must end at 0.75.
    form.ZoomOut();
    QCOMPARE(form.Zoom(), 0.75);
    auto* box = form.findChild<QComboBox*>(QStringLiteral("cmbZoom"));
    box->setCurrentIndex(box->findText(QStringLiteral("200%")));
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // sent by hand.
    Q_EMIT box->activated(box->currentIndex());
    QCOMPARE(form.Zoom(), 2.0);
    form.WholePage();
    QVERIFY(image->height() <= form.findChild<QWidget*>(QStringLiteral("scrPagina"))->height());
  }

  void exportsAndPrints() {
    fakes::PrinterSinkScope printer;
    ui::DialogTestScope dialogs;
    const QString pdf = tmp_.filePath(QStringLiteral("vista.pdf"));
    ui::DialogTester::queueModal([&](QDialog& d) {
      // Queued from inside the preview's handler and before the export click, since the file
      // dialog opens during that click. The cast below is unchecked, so the next modal has to be a
      // QFileDialog.
      ui::DialogTester::queueModalResult([&](QDialog& fileDialog) {
        auto& fd = static_cast<QFileDialog&>(fileDialog);
        fd.selectFile(pdf);
        return int(QDialog::Accepted);
      });
      click(d, "btnExportarPdf");
      click(d, "btnImprimir");
      d.reject();
    });
    rpt_.ShowPreparedReport();
    QVERIFY(QFile::exists(pdf));
    const QString text = fakes::PdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Página 3 de 3")));
    QCOMPARE(fakes::PdfPageSizes(pdf).size(), 3);
    const auto jobs = printer.sink().jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].printer, QStringLiteral("LASER"));
    QCOMPARE(jobs[0].pageSizesMm.size(), 3);
  }

  void showReportPreparesFirst() {
    ui::DialogTestScope dialogs;
    TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(testenv::fuente(QStringLiteral("/tests/fixtures/reports/Listado.fr3"))));
    // Starts at 0 so that the final comparison fails if the handler never runs.
    int pages = 0;
    ui::DialogTester::queueModal([&](QDialog& d) {
      pages = static_cast<TfrxPreviewForm&>(d).PageCount();
      d.reject();
    });
    // No PrepareReport call comes before this one, so the three pages must come from ShowReport
    // itself.
    rpt.ShowReport();
    QCOMPARE(pages, 3);
  }
};

TOLVAR_TEST_MAIN(TestPreview)
#include "tst_preview.moc"
