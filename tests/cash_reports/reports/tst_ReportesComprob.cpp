// The document report dialog: the typed range is checked (the faulty date's day edit takes the
// focus back), the document letter taken from the choice, the date edits move on when full and
// complete themselves when left, and the settings come back from [RepComprobantes].
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"

#include "cash_reports/reports/ReportesComprob.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using ReportesComprob::TfrmReportesComprob;

// Drives the dialog as a user would, with key presses, clicks and focus changes, and then reads
// back its edits, the texts it keeps, the messages caught by testenv or the configuration file.
// Tests paired with a _data slot run once for each row. The dialog takes its settings when it is
// constructed, so a test writes them first and builds a new window to see them.
class TestReportesComprob : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  // Splitting keeps empty parts, so "/01/2024" gives an empty day, "01" and "2024". value() yields
  // an empty string for a part that is not there instead of failing.
  static void fecha(QLineEdit* dia, QLineEdit* mes, QLineEdit* anio, const QString& texto) {
    const QStringList p = texto.split(QLatin1Char('/'));
    dia->setText(p.value(0));
    mes->setText(p.value(1));
    anio->setText(p.value(2));
  }
  // On screen and active, so that leaving an edit is noticed.
  static void abre(QWidget& w) {
    testenv::muestra(&w);
    w.activateWindow();
    // A failed check returns from this helper only: the test is marked as failed, but its caller
    // runs on.
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }
  // The default "<nada>" tells a key that is missing from one stored empty. The file is opened
  // anew on each call, after the dialog has written it.
  static QString leeIni(const QString& llave) {
    return ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("RepComprobantes"), llave,
                                                                       QStringLiteral("<nada>"));
  }

private slots:
  // Qt Test calls init and cleanup around each data row too, not just around each test function.
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  void rango_data() {
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fin");
    QTest::addColumn<QString>("foco");    // the edit that takes the focus back; "" for a valid range
    QTest::newRow("válido") << "01/07/2004" << "31/07/2004" << "";
    QTest::newRow("bisiesto") << "29/02/2024" << "01/03/2024" << "";
    QTest::newRow("año de dos cifras") << "5/9/23" << "6/9/23" << "";
    QTest::newRow("31 de febrero") << "31/02/2024" << "01/03/2024" << "txtDiaIni";
    QTest::newRow("29 de febrero no bisiesto") << "29/02/2023" << "01/03/2024" << "txtDiaIni";
    // The month is the faulty part here, yet the focus is expected in the day edit of that date.
    QTest::newRow("mes 13 al final") << "01/01/2024" << "01/13/2024" << "txtDiaFin";
    QTest::newRow("día vacío al final") << "01/01/2024" << "/01/2024" << "txtDiaFin";
    QTest::newRow("letras") << "0a/01/2024" << "01/01/2024" << "txtDiaIni";
    // With both dates wrong the start date is reported, and only once: a single message is
    // expected below.
    QTest::newRow("ambos malos") << "00/01/2024" << "32/01/2024" << "txtDiaIni";
  }
  void rango() {
    QFETCH(QString, inicio);
    QFETCH(QString, fin);
    QFETCH(QString, foco);
    TfrmReportesComprob w;
    abre(w);
    fecha(w.txtDiaIni, w.txtMesIni, w.txtAnioIni, inicio);
    fecha(w.txtDiaFin, w.txtMesFin, w.txtAnioFin, fin);
    // The dialog opens with the focus in txtDiaIni. Moving it away first means that a row
    // expecting txtDiaIni passes only if the check itself brought the focus back.
    w.btnImprimir->setFocus();
    testenv::clic(w.btnImprimir);
    if (foco.isEmpty()) {
      QVERIFY(testenv::textos().isEmpty());
      // No choice was clicked, so the letter is that of choice 0, the initial one.
      QCOMPARE(w.sTipo, QStringLiteral("A"));
    } else {
      QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: Introduce una fecha válida")});
      QCOMPARE(w.focusWidget()->objectName(), foco);
      // A refused range must leave the letter unset, so nothing is kept for printing from a failed
      // try.
      QVERIFY(w.sTipo.isEmpty());
    }
    QVERIFY(w.isVisible());
  }

  // The texts kept for the print step: month/day/year and the document letter of the choice.
  void tipo_data() {
    QTest::addColumn<int>("comprobante");
    QTest::addColumn<QString>("letra");
    const QStringList letras{"A", "D", "F", "N", "P", "T"};
    // The position in the list doubles as the button's id in the group: 0 gives "A", 3 gives "N",
    // 5 gives "T".
    for (int i = 0; i < letras.size(); ++i) QTest::newRow(qPrintable(letras[i])) << i << letras[i];
  }
  void tipo() {
    QFETCH(int, comprobante);
    QFETCH(QString, letra);
    TfrmReportesComprob w;
    abre(w);
    w.grpComprobante->button(comprobante)->click();
    testenv::clic(w.btnImprimir);
    QVERIFY(testenv::textos().isEmpty());
    QCOMPARE(w.sTipo, letra);
    // The dates are the dialog's initial ones with day and month swapped: 31/07/2004 on screen
    // becomes 07/31/2004.
    QCOMPARE(w.sFechaIni, QStringLiteral("07/01/2004"));
    QCOMPARE(w.sFechaFin, QStringLiteral("07/31/2004"));
  }

  // Two digits typed in the day move on to the month; an arrow key in a full edit stays.
  void salta() {
    TfrmReportesComprob w;
    abre(w);
    QCOMPARE(w.focusWidget(), w.txtDiaIni);
    w.txtDiaIni->clear();
    QTest::keyClick(w.txtDiaIni, Qt::Key_1);
    QCOMPARE(w.focusWidget(), w.txtDiaIni);
    QTest::keyClick(w.txtDiaIni, Qt::Key_5);
    QCOMPARE(w.focusWidget(), w.txtMesIni);
    QCOMPARE(w.txtDiaIni->text(), QStringLiteral("15"));
    // The month already holds two figures, so a jump triggered by any key in a full edit, rather
    // than by typing, would show here.
    QTest::keyClick(w.txtMesIni, Qt::Key_Left);
    QTest::keyClick(w.txtMesIni, Qt::Key_End);
    QCOMPARE(w.focusWidget(), w.txtMesIni);
    w.txtAnioIni->setFocus();
    // The year edit starts with 2004 in it; selecting it lets the typed figures replace it. The
    // fourth one moves on to the end date.
    w.txtAnioIni->selectAll();
    QTest::keyClicks(w.txtAnioIni, QStringLiteral("2025"));
    QCOMPARE(w.focusWidget(), w.txtDiaFin);
  }

  // Leaving a day or month edit fills it with zeros; leaving a year of up to three figures
  // puts it in this millennium.
  void completa_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("queda");
    QTest::newRow("día 5") << "txtDiaIni" << "5" << "05";
    // An empty day is filled to "00", which is no valid day, while an empty year further down
    // stays empty.
    QTest::newRow("día vacío") << "txtDiaFin" << "" << "00";
    QTest::newRow("mes 9") << "txtMesFin" << "9" << "09";
    QTest::newRow("mes 12") << "txtMesIni" << "12" << "12";
    QTest::newRow("año 4") << "txtAnioIni" << "4" << "2004";
    QTest::newRow("año 24") << "txtAnioFin" << "24" << "2024";
    // The year has 2000 added: 4 gives 2004, 24 gives 2024 and 124 gives 2124. Four figures, as in
    // 1999, stay as typed.
    QTest::newRow("año 124") << "txtAnioIni" << "124" << "2124";
    QTest::newRow("año 1999") << "txtAnioIni" << "1999" << "1999";
    QTest::newRow("año vacío") << "txtAnioFin" << "" << "";
  }
  void completa() {
    QFETCH(QString, edit);
    QFETCH(QString, escrito);
    QFETCH(QString, queda);
    TfrmReportesComprob w;
    abre(w);
    // The edit is found by its object name, so the names in the rows must match those set in the
    // dialog.
    auto* e = w.findChild<QLineEdit*>(edit);
    e->setFocus();
    e->clear();
    if (!escrito.isEmpty()) QTest::keyClicks(e, escrito);
    // Typing a full value such as "12" or "1999" has already moved the focus on, so the edit gets
    // it back before being left.
    e->setFocus();
    QTest::keyClick(&w, Qt::Key_Tab, Qt::NoModifier);
    // Wherever the Tab led, the focus ends outside the edit, so its completion has run before the
    // text is compared.
    w.chkCancelados->setFocus();
    QCOMPARE(e->text(), queda);
    QVERIFY(testenv::textos().isEmpty());
  }

  // A year of letters cannot be completed: the error box, and the text stays.
  void anioLetras() {
    TfrmReportesComprob w;
    abre(w);
    w.txtAnioFin->setFocus();
    w.txtAnioFin->clear();
    QTest::keyClicks(w.txtAnioFin, QStringLiteral("ab"));
    // Two letters do not fill a year edit, so the focus is still there and this line is what
    // leaves it.
    w.chkPreliminar->setFocus();
    QCOMPARE(testenv::textos().size(), 1);
    QVERIFY2(testenv::textos().at(0).contains(QStringLiteral("'ab'")), qPrintable(testenv::textos().at(0)));
    QCOMPARE(w.txtAnioFin->text(), QStringLiteral("ab"));
  }

  // What the dialog starts with, without settings and with them.
  void inicio() {
    {
      TfrmReportesComprob w;
      QCOMPARE(w.txtDiaIni->text() + w.txtMesIni->text() + w.txtAnioIni->text(), QStringLiteral("01072004"));
      QCOMPARE(w.txtDiaFin->text() + w.txtMesFin->text() + w.txtAnioFin->text(), QStringLiteral("31072004"));
      QCOMPARE(w.Comprobante(), 0);
      QVERIFY(!w.chkCancelados->isChecked());
      QVERIFY(!w.chkPreliminar->isChecked());
    }
    const QString s = QStringLiteral("RepComprobantes");
    testenv::PonIni(s, QStringLiteral("FechaIni"), QStringLiteral("05/09/2023"));
    testenv::PonIni(s, QStringLiteral("FechaFin"), QStringLiteral("30/11/2023"));
    testenv::PonIni(s, QStringLiteral("Cancelados"), QStringLiteral("S"));
    // Tipo holds the button's id, not the document letter: 4 is the choice whose letter is "P".
    testenv::PonIni(s, QStringLiteral("Tipo"), QStringLiteral("4"));
    TfrmReportesComprob w;
    QCOMPARE(w.txtDiaIni->text(), QStringLiteral("05"));
    QCOMPARE(w.txtMesIni->text(), QStringLiteral("09"));
    QCOMPARE(w.txtAnioIni->text(), QStringLiteral("2023"));
    QCOMPARE(w.txtDiaFin->text() + w.txtMesFin->text() + w.txtAnioFin->text(), QStringLiteral("30112023"));
    QVERIFY(w.chkCancelados->isChecked());
    QCOMPARE(w.Comprobante(), 4);
    // Only a capital "S" counts as set. A second window is needed because the first has already
    // read its settings.
    testenv::PonIni(s, QStringLiteral("Cancelados"), QStringLiteral("s"));
    TfrmReportesComprob otra;
    QVERIFY(!otra.chkCancelados->isChecked());
  }

  // Closing writes position, choice, flag and both dates as typed.
  void cierre() {
    {
      TfrmReportesComprob w;
      abre(w);
      w.move(150, 90);
      w.grpComprobante->button(5)->click();
      w.chkCancelados->click();
      fecha(w.txtDiaIni, w.txtMesIni, w.txtAnioIni, QStringLiteral("02/03/2025"));
      // The one-figure day checks that closing stores the text as it stands, without the zero that
      // leaving the edit would add.
      fecha(w.txtDiaFin, w.txtMesFin, w.txtAnioFin, QStringLiteral("4/05/2025"));
      // Cancelling also saves the settings; they do not depend on a print having been made.
      testenv::clic(w.btnCancelar);
      QVERIFY(!w.isVisible());
    }
    QCOMPARE(leeIni(QStringLiteral("Posx")), QStringLiteral("150"));
    QCOMPARE(leeIni(QStringLiteral("Posy")), QStringLiteral("90"));
    QCOMPARE(leeIni(QStringLiteral("Tipo")), QStringLiteral("5"));
    QCOMPARE(leeIni(QStringLiteral("Cancelados")), QStringLiteral("S"));
    QCOMPARE(leeIni(QStringLiteral("FechaIni")), QStringLiteral("02/03/2025"));
    QCOMPARE(leeIni(QStringLiteral("FechaFin")), QStringLiteral("4/05/2025"));
    // A new window reads the stored values back, which checks that writing and reading agree on
    // keys and format.
    TfrmReportesComprob w;
    QCOMPARE(w.Comprobante(), 5);
    QVERIFY(w.chkCancelados->isChecked());
    QCOMPARE(w.txtDiaIni->text() + w.txtMesIni->text() + w.txtAnioIni->text(), QStringLiteral("02032025"));
  }
};

TOLVAR_TEST_MAIN(TestReportesComprob)
#include "tst_ReportesComprob.moc"
