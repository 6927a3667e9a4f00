// The amount-and-comment prompt: what it accepts, refuses and hands back.
#include "support/TestEnv.h"

#include "core/dialogs/CantidadComent.h"
#include "core/rezConsts.h"
#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>

using ui::DialogTester;

// Checks the amount prompt by scripting it: each test sets the dialog's fields, queues a lambda
// that types and clicks as the cashier would, then calls ExecModal, which runs that lambda on the
// open dialog. Results are read back from the return code, rCantidad, Importe() and Comentario.
// The lambda must be queued before ExecModal and must end by closing the prompt.
class TestCantidadComent : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Opens config.ini anew on each call, so it needs the folder that init() creates.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::InicializaGlobales();
    DialogTester::clear();
  }
  void cleanup() {
    // Counted before clear() and compared last: a failing QCOMPARE returns at once, and by then
    // the dialogs and the folder are already released for the next test. Anything but 0 means a
    // queued lambda never met its dialog.
    const int pendientes = DialogTester::pendingModals();
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  void accept_data() {
    QTest::addColumn<QString>("maxima");      // [Config] CantidadMaxima ("-": none)
    QTest::addColumn<bool>("decimales");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("comentario");
    QTest::addColumn<QString>("importe");     // accepted amount, "rechazo" when refused
    QTest::addColumn<QString>("guardado");    // comment handed back
    QTest::newRow("bajo el máximo por omisión") << "-" << true << "9999999.99" << "fondo" << "9999999.9900" << "FONDO";
    QTest::newRow("sobre el máximo por omisión") << "-" << true << "10000000.01" << "" << "rechazo" << "";
    // The limit is inclusive: with 1000 configured, 1000 passes and 1000.5 in the next row is
    // refused.
    QTest::newRow("máximo configurado, justo") << "1000" << true << "1000" << "" << "1000.0000" << "";
    QTest::newRow("máximo configurado, encima") << "1000" << true << "1000.5" << "" << "rechazo" << "";
    QTest::newRow("sin decimales toma la parte entera") << "-" << false << "25.75" << "ñandú" << "25.0000" << "ÑANDÚ";
    // Only the upper limit refuses an amount; -30.5 comes back with its sign.
    QTest::newRow("negativo no se rechaza") << "-" << true << "-30.5" << "" << "-30.5000" << "";
    // Cash is in centavos: a third place is not taken.
    QTest::newRow("más de dos decimales") << "-" << true << "150.1259" << "" << "150.1200" << "";
    QTest::newRow("solo un signo no es número") << "-" << true << "-" << "" << "rechazo" << "";
  }
  void accept() {
    QFETCH(QString, maxima);
    QFETCH(bool, decimales);
    QFETCH(QString, tecleado);
    QFETCH(QString, comentario);
    QFETCH(QString, importe);
    QFETCH(QString, guardado);
    // Written before the dialog is constructed, so the limit is in place however early the dialog
    // reads it.
    if (maxima != QLatin1String("-")) ini().WriteString(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), maxima);
    CantidadComent::TfrmCantidadComent dlg;
    dlg.sTitulo = QStringLiteral("Depósito de efectivo en caja");
    dlg.bDecimales = decimales;
    const bool rechazo = importe == QLatin1String("rechazo");
    // Captures by reference are sound here because ExecModal runs the lambda while these locals
    // are alive. A failed check inside returns from the lambda only, not from accept().
    DialogTester::queueModal([&](QDialog& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Depósito de efectivo en caja"));
      auto* txtCantidad = d.findChild<QLineEdit*>(QStringLiteral("txtCantidad"));
      QVERIFY(d.focusWidget() == txtCantidad);
      fakes::Teclea(txtCantidad, tecleado);
      if (!comentario.isEmpty()) fakes::Teclea(d.findChild<QLineEdit*>(QStringLiteral("txtComent")), comentario);
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
      if (!rechazo) return;
      QVERIFY(d.isVisible());
      QCOMPARE(DialogTester::last().text, QStringLiteral("La cantidad es Incorrecta!!!"));
      QCOMPARE(DialogTester::last().dlgType, ui::mtConfirmation);
      // While the refused prompt is still open rCantidad holds 1; the -1 checked below appears
      // only once it is cancelled.
      QCOMPARE(dlg.rCantidad, 1.0);
      QVERIFY(d.focusWidget() == txtCantidad);
      // A refusal leaves the prompt open, so it has to be cancelled for ExecModal to return.
      d.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
    });
    const int r = ui::ExecModal(dlg);
    if (rechazo) {
      QCOMPARE(r, int(QDialog::Rejected));
      QCOMPARE(dlg.rCantidad, -1.0);
      QVERIFY(!dlg.Importe());
      return;
    }
    QCOMPARE(r, ui::mrOk);
    QVERIFY(dlg.Importe());
    QCOMPARE(dlg.Importe()->toSqlText(), importe);
    QCOMPARE(dlg.rCantidad, dlg.Importe()->toDouble());
    QCOMPARE(dlg.Comentario, guardado);
  }

  void emptyAmountDoesNothing() {
    CantidadComent::TfrmCantidadComent dlg;
    dlg.bDecimales = true;
    DialogTester::queueModal([](QDialog& d) {
      d.findChild<QLineEdit*>(QStringLiteral("txtCantidad"))->clear();
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
      QVERIFY(d.isVisible());
      // A second record would mean a message was shown: an empty amount is ignored silently,
      // unlike a lone sign, which is refused with one.
      QVERIFY(DialogTester::records().size() == 1);   // only the prompt itself
      d.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Rejected));
    QCOMPARE(dlg.rCantidad, -1.0);
  }

  void startingAmountIsShownSelected_data() {
    QTest::addColumn<bool>("decimales");
    QTest::addColumn<QString>("mostrado");
    QTest::newRow("con decimales") << true << "12.50";
    // The starting 12.5 loses its fraction here, while the row above pads it to two places.
    QTest::newRow("sin decimales") << false << "12";
  }
  void startingAmountIsShownSelected() {
    QFETCH(bool, decimales);
    QFETCH(QString, mostrado);
    CantidadComent::TfrmCantidadComent dlg;
    // rCantidad works both ways: set beforehand it is the amount offered, afterwards it is the
    // result.
    dlg.rCantidad = 12.5;
    dlg.bDecimales = decimales;
    DialogTester::queueModal([&](QDialog& d) {
      auto* txtCantidad = d.findChild<QLineEdit*>(QStringLiteral("txtCantidad"));
      QCOMPARE(txtCantidad->text(), mostrado);
      // With the whole text selected, the first key typed replaces the offered amount instead of
      // adding to it.
      QCOMPARE(txtCantidad->selectedText(), mostrado);
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    QCOMPARE(ui::ExecModal(dlg), ui::mrOk);
  }
};

TOLVAR_TEST_MAIN(TestCantidadComent)
#include "tst_CantidadComent.moc"
