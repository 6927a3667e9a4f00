// The change dialog: the change and the document it shows, the document line hidden for
// callers without one, the keys that close it, and the remembered position.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/Cambio.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using Cambio::TfrmCambio;
using money::Currency;
using ui::DialogTester;

// Drives TfrmCambio as a caller does: build it, set its fields, run it through ui::ExecModal, then
// look at what it displayed, returned and stored. ExecModal blocks, so a test first queues a
// handler with DialogTester::queueModal; the handler acts on the open dialog and copies what it
// sees into locals that are compared afterwards. Qt Test runs init and cleanup around each data
// row, so a config.ini changed by one row does not reach the next. The position tests write the
// [Cambio] section before building the dialog and read it back after it closes.
class TestCambio : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  QString Ini() const { return folder_->file(QStringLiteral("config.ini")); }
  QByteArray ContenidoIni() const
  {
    // A file that cannot be opened gives the same empty bytes as an empty one, so a comparison of
    // two reads also holds when there is no file.
    QFile f(Ini());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    // A handler still queued here means that a dialog the test expected never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  void dialogo_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("documento");   // Visibility
    QTest::addColumn<QString>("tecla");    // Aceptar, Enter, Escape
    QTest::addColumn<QString>("visto");
    QTest::addColumn<int>("resultado");
    QTest::newRow("cambio de un ticket") << "150" << true << "Aceptar" << "150.00" << int(QDialog::Accepted);
    QTest::newRow("centavos") << "76.6" << true << "Enter" << "76.60" << int(QDialog::Accepted);
    QTest::newRow("sin cambio") << "0" << true << "Aceptar" << "0.00" << int(QDialog::Accepted);
    QTest::newRow("sin documento") << "20.50" << false << "Escape" << "20.50" << int(QDialog::Rejected);
    QTest::newRow("miles") << "1234.5" << true << "Enter" << "1234.50" << int(QDialog::Accepted);
  }
  // The caller's order matters: the line's visibility, its texts and rCambio are all set before
  // ExecModal, and the amount is read as text once the dialog is open, so 76.6 has to show as
  // 76.60.
  void dialogo()
  {
    QFETCH(QString, cambio);
    QFETCH(bool, documento);
    QFETCH(QString, tecla);
    QFETCH(QString, visto);
    QFETCH(int, resultado);
    TfrmCambio d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Cambio"));
    QVERIFY(d.Visibility());
    d.SetVisibility(documento);
    d.lblComprobante->setText(QStringLiteral("TICKET"));
    d.txtComprobante->setText(QStringLiteral("125"));
    d.rCambio = Currency::parse(cambio).value();
    QString texto;
    bool lineaVisible = false;
    DialogTester::queueModal([&](QDialog&) {
      texto = d.txtCambio->text();
      // isVisible is true only while the dialog itself is on screen, so it has to be read in here
      // and not after ExecModal returns.
      lineaVisible = d.lblComprobante->isVisible();
      QCOMPARE(d.txtComprobante->isVisible(), lineaVisible);
      QVERIFY(d.txtCambio->isReadOnly());
      QVERIFY(d.txtComprobante->isReadOnly());
      if (tecla == QLatin1String("Aceptar")) testenv::clic(d.btnAceptar);
      else QTest::keyClick(&d, tecla == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
    });
    QCOMPARE(ui::ExecModal(d), resultado);
    QCOMPARE(texto, visto);
    QCOMPARE(lineaVisible, documento);
    QCOMPARE(d.lblComprobante->text(), QStringLiteral("TICKET"));
  }

  void visibilidad()
  {
    TfrmCambio d;
    d.SetVisibility(false);
    // This dialog is never opened, so isVisible would be false in any case; isHidden tells whether
    // the widget itself was hidden.
    QVERIFY(d.lblComprobante->isHidden() && d.txtComprobante->isHidden());
    // The same value again changes nothing, even when the caller showed the label itself.
    d.lblComprobante->show();
    d.SetVisibility(false);
    QVERIFY(!d.lblComprobante->isHidden());
    QVERIFY(d.txtComprobante->isHidden());
    d.SetVisibility(true);
    QVERIFY(!d.lblComprobante->isHidden() && !d.txtComprobante->isHidden());
    QVERIFY(d.Visibility());
  }

  // [Cambio] Posx / Posy: applied when both are there; each written only when it changed.
  void posicion_data()
  {
    QTest::addColumn<QString>("posx");   // stored, "" none
    QTest::addColumn<QString>("posy");
    QTest::addColumn<QPoint>("mueve");   // moved to while open; (-1,-1) not moved
    QTest::addColumn<QString>("posxFinal");
    QTest::addColumn<QString>("posyFinal");
    QTest::newRow("sin sección y sin mover") << "" << "" << QPoint(-1, -1) << "" << "";
    // The leading zeros reveal a needless write: 050 is read as 50, and storing that number again
    // would leave "50" in the file.
    QTest::newRow("guardada y sin mover") << "050" << "060" << QPoint(-1, -1) << "050" << "060";
    // Only x differs from the stored 50,60, so Posx becomes "70" while Posy keeps its original
    // text "060".
    QTest::newRow("solo a lo ancho") << "050" << "060" << QPoint(70, 60) << "70" << "060";
    QTest::newRow("solo a lo alto") << "050" << "060" << QPoint(50, 90) << "050" << "90";
    QTest::newRow("sin sección y movida") << "" << "" << QPoint(33, 44) << "33" << "44";
    QTest::newRow("solo una guardada") << "050" << "" << QPoint(-1, -1) << "050" << "";
  }
  void posicion()
  {
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    QFETCH(QPoint, mueve);
    QFETCH(QString, posxFinal);
    QFETCH(QString, posyFinal);
    {
      ini::TIniFile f(Ini());
      f.EraseSection(QStringLiteral("Cambio"));
      // An empty column leaves the key out altogether instead of writing it with an empty value.
      if (!posx.isEmpty()) f.WriteString(QStringLiteral("Cambio"), QStringLiteral("Posx"), posx);
      if (!posy.isEmpty()) f.WriteString(QStringLiteral("Cambio"), QStringLiteral("Posy"), posy);
    }
    // Taken after the setup and before the dialog exists, so the last check covers its constructor
    // as well as its closing.
    const QByteArray antes = ContenidoIni();
    TfrmCambio d;
    // The dialog has not been opened yet, so this requires the constructor to apply the stored
    // position.
    if (!posx.isEmpty() && !posy.isEmpty()) QCOMPARE(d.pos(), QPoint(posx.toInt(), posy.toInt()));
    DialogTester::queueModal([&](QDialog&) {
      if (mueve != QPoint(-1, -1)) d.move(mueve);
      testenv::clic(d.btnAceptar);
    });
    ui::ExecModal(d);
    const ini::TIniFile f(Ini());
    QCOMPARE(f.ReadString(QStringLiteral("Cambio"), QStringLiteral("Posx"), QString()), posxFinal);
    QCOMPARE(f.ReadString(QStringLiteral("Cambio"), QStringLiteral("Posy"), QString()), posyFinal);
    // Compares the whole file, so a change outside the two keys fails too.
    if (mueve == QPoint(-1, -1)) QCOMPARE(ContenidoIni(), antes);
  }

  // A place kept while a second monitor was attached (or a larger resolution, or a damaged
  // value) opens the modal dialog on the screen there is, where the cashier sees it and Enter
  // closes it; the place it had then is the one kept.
  void posicionFueraDePantalla_data()
  {
    QTest::addColumn<QString>("posx");
    QTest::addColumn<QString>("posy");
    QTest::newRow("monitor a la derecha") << "2500" << "100";
    QTest::newRow("monitor a la izquierda") << "-1700" << "100";
    QTest::newRow("debajo de la pantalla") << "100" << "5000";
    // These values lie 647 below the largest 32-bit int, so adding a larger width or height to
    // them would overflow.
    QTest::newRow("enorme") << "2147483000" << "2147483000";
  }
  void posicionFueraDePantalla()
  {
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    {
      ini::TIniFile f(Ini());
      f.EraseSection(QStringLiteral("Cambio"));
      f.WriteString(QStringLiteral("Cambio"), QStringLiteral("Posx"), posx);
      f.WriteString(QStringLiteral("Cambio"), QStringLiteral("Posy"), posy);
    }
    TfrmCambio d;
    QRect marco;
    DialogTester::queueModal([&](QDialog&) {
      // The frame is measured while the dialog is open and includes the title bar and borders,
      // which must also fit on the screen.
      marco = d.frameGeometry();
      testenv::clic(d.btnAceptar);
    });
    ui::ExecModal(d);
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(pantalla.contains(marco), qPrintable(QStringLiteral("%1,%2").arg(marco.x()).arg(marco.y())));
    const ini::TIniFile f(Ini());
    // The default of -1 stands for a missing key, so a position that was not stored fails against
    // the on-screen one.
    QCOMPARE(f.ReadInteger(QStringLiteral("Cambio"), QStringLiteral("Posx"), -1), d.x());
    QCOMPARE(f.ReadInteger(QStringLiteral("Cambio"), QStringLiteral("Posy"), -1), d.y());
  }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below.
TOLVAR_TEST_MAIN(TestCambio)
#include "tst_Cambio.moc"
