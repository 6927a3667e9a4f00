// The card cash-back dialog: the commission and total it shows and the values it hands back.
#include "support/TestEnv.h"

#include "core/rezConsts.h"
#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/dialogs/RetiroTarjeta.h"

#include <QLineEdit>
#include <QPushButton>

using ui::DialogTester;

// Drives the dialog the way a cashier would: each test queues a lambda with DialogTester, then
// ui::ExecModal runs the dialog while the lambda types and presses buttons. Results are read from
// the dialog object afterwards. Settings reach the dialog through config.ini in the test's own
// program folder, so they are written before the dialog is constructed.
class TestRetiroTarjeta : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Opens config.ini anew on each call, so a read after the dialog has closed doesn't reuse an
  // earlier object. Needs folder_, which exists only between init and cleanup.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

private Q_SLOTS:
  // Qt Test calls this before each data row too, so a rate or maximum written for one row doesn't
  // carry over to the next.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::InicializaGlobales();
    DialogTester::clear();
  }
  void cleanup() {
    // Counted before clear() empties the queue, and compared last: a failing QCOMPARE returns at
    // once, which would otherwise skip the clean-up. A non-zero count means a queued lambda never
    // ran.
    const int pendientes = DialogTester::pendingModals();
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  void commission_data() {
    QTest::addColumn<QString>("tasa");        // [Config] ComisionRetiroTarjeta ("-": none)
    QTest::addColumn<QStringList>("tecleos"); // typed one after the other
    QTest::addColumn<QString>("comision");    // shown
    QTest::addColumn<QString>("total");       // shown
    QTest::addColumn<QString>("importe");     // getImporte
    QTest::addColumn<QString>("getComision");
    QTest::newRow("3.5 % de 200") << "3.5" << QStringList{"200.00"} << "7.00" << "207.00" << "200.0000" << "7.0000";
    // Two entries: 200.00 sets the commission to 7.00, then 0 changes only the amount handed back;
    // the commission and the displayed total stay as they were.
    QTest::newRow("volver a cero conserva la comisión") << "3.5" << QStringList{"200.00", "0"} << "7.00" << "207.00"
                                                        << "0.0000" << "7.0000";
    QTest::newRow("sin tasa configurada") << "-" << QStringList{"150"} << "0.00" << "150.00" << "150.0000" << "0.0000";
    // The card is charged in cents: the commission handed back is the one shown, and the
    // total is the amount plus that commission.
    QTest::newRow("centavos de comisión") << "2.5" << QStringList{"33.33"} << "0.83" << "34.16" << "33.3300" << "0.8300";
    // 0.30 at 2.5 % is 0.0075, which rounds up to 0.01, giving a total of 0.31.
    QTest::newRow("medio centavo sube") << "2.5" << QStringList{"0.30"} << "0.01" << "0.31" << "0.3000" << "0.0100";
    // 123.45 at 3.5 % is 4.32075, which rounds down to 4.32; getComision gives 4.3200, not the
    // unrounded figure.
    QTest::newRow("fracción de centavo baja") << "3.5" << QStringList{"123.45"} << "4.32" << "127.77" << "123.4500"
                                              << "4.3200";
    QTest::newRow("total de centavos redondeados") << "1.5" << QStringList{"10.33"} << "0.15" << "10.48" << "10.3300"
                                                   << "0.1500";
    // Cash is handed out in cents: a third decimal is not taken.
    QTest::newRow("tres decimales") << "2" << QStringList{"100.125"} << "2.00" << "102.12" << "100.1200" << "2.0000";
  }
  void commission() {
    QFETCH(QString, tasa);
    QFETCH(QStringList, tecleos);
    QFETCH(QString, comision);
    QFETCH(QString, total);
    QFETCH(QString, importe);
    QFETCH(QString, getComision);
    // With "-" the key isn't written, so that row exercises the dialog's own default.
    if (tasa != QLatin1String("-")) ini().WriteString(QStringLiteral("Config"), QStringLiteral("ComisionRetiroTarjeta"), tasa);
    RetiroTarjeta::TfrmRetiroTarjeta dlg;
    // Queued before ExecModal, which blocks until the dialog closes. The captured locals outlive
    // that call.
    DialogTester::queueModal([&](QDialog& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Retiros con Tarjeta"));
      auto* txtImporte = d.findChild<QLineEdit*>(QStringLiteral("txtImporte"));
      for (const QString& t : tecleos) {
        // Selecting the old text makes the next entry replace it; otherwise "0" would be added to
        // "200.00".
        txtImporte->selectAll();
        fakes::Teclea(txtImporte, t);
      }
      QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("txtComision"))->text(), comision);
      QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("txtImporteTotal"))->text(), total);
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    QCOMPARE(ui::ExecModal(dlg), ui::mrOk);
    QCOMPARE(dlg.getImporte().toSqlText(), importe);
    QCOMPARE(dlg.getComision().toSqlText(), getComision);
    // Passing the rate through Currency gives both sides the same four-decimal form: "3.5" becomes
    // "3.5000".
    QCOMPARE(dlg.getPorcentajeComision().toSqlText(), tasa == QLatin1String("-") ? QStringLiteral("0.0000")
                                                                                 : money::Currency::parse(tasa)->toSqlText());
  }

  // Cash handed out is bounded like every amount typed at this workstation ([Config]
  // CantidadMaxima, 10000000 without it): an amount past it (a barcode scanned into the box,
  // cut to the box's twelve digits) is refused with the number prompt's message and the
  // dialog stays open for another amount; nothing is handed back for it.
  void amountAboveMaximum_data() {
    QTest::addColumn<QString>("maxima");    // [Config] CantidadMaxima ("-": none)
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("rechazado");
    // The limit is inclusive: exactly 10000000.00 passes, and the next row, one cent higher, is
    // refused.
    QTest::newRow("al máximo por omisión") << "-" << "10000000.00" << false;
    QTest::newRow("un centavo más") << "-" << "10000000.01" << true;
    QTest::newRow("código de barras escaneado") << "-" << "7501234567890" << true;
    QTest::newRow("máximo de la estación") << "5000" << "5000.01" << true;
    QTest::newRow("dentro del máximo de la estación") << "5000" << "4999.99" << false;
  }
  void amountAboveMaximum() {
    QFETCH(QString, maxima);
    QFETCH(QString, tecleado);
    QFETCH(bool, rechazado);
    if (maxima != QLatin1String("-")) ini().WriteString(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), maxima);
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("ComisionRetiroTarjeta"), QStringLiteral("2"));
    RetiroTarjeta::TfrmRetiroTarjeta dlg;
    bool abierto = false;
    QString seleccion;
    DialogTester::queueModal([&](QDialog& d) {
      auto* txtImporte = d.findChild<QLineEdit*>(QStringLiteral("txtImporte"));
      fakes::Teclea(txtImporte, tecleado);
      QTest::keyClick(txtImporte, Qt::Key_Return);
      // Return accepts a valid amount and closes the dialog, so one still visible has refused the
      // entry.
      abierto = d.isVisible();
      // Read before the selectAll() below, which would itself produce a selection and make the
      // later check meaningless.
      seleccion = txtImporte->selectedText();
      // A refused row still has to end in mrOk, so a valid 100 is entered; at 2 % it yields the
      // commission of 2.0000 checked below.
      if (abierto) {
        // Another amount, within the maximum, is taken.
        txtImporte->selectAll();
        fakes::Teclea(txtImporte, QStringLiteral("100"));
        QTest::keyClick(txtImporte, Qt::Key_Return);
      }
    });
    QCOMPARE(ui::ExecModal(dlg), ui::mrOk);
    QCOMPARE(abierto, rechazado);
    QStringList mensajes;
    // The dialog's own Modal record is skipped, leaving just the messages it raised. The
    // comparison covers the whole list, so a repeated message fails too.
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind != ui::DialogKind::Modal) mensajes << r.text;
    QCOMPARE(mensajes, rechazado ? QStringList{QStringLiteral("La cantidad es Incorrecta!!!")} : QStringList{});
    if (rechazado) {
      QVERIFY(!seleccion.isEmpty());
      QCOMPARE(dlg.getImporte().toSqlText(), QStringLiteral("100.0000"));
      QCOMPARE(dlg.getComision().toSqlText(), QStringLiteral("2.0000"));
    } else {
      // Compared as Currency values because the typed text has two decimals and toSqlText() gives
      // four.
      QCOMPARE(dlg.getImporte(), *money::Currency::parse(tecleado));
    }
  }

  // Cancelling must store the position as well. The inner block destroys the dialog before the ini
  // is read, so saving at close or on destruction both satisfy the test. Only the presence of Posx
  // and Posy is checked, not the values 140 and 90.
  void positionIsKept() {
    {
      RetiroTarjeta::TfrmRetiroTarjeta dlg;
      DialogTester::queueModal([](QDialog& d) {
        d.move(140, 90);
        d.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
      });
      ui::ExecModal(dlg);
    }
    QVERIFY(!ini().ReadString(QStringLiteral("RetiroTarjeta"), QStringLiteral("Posx"), QString()).isEmpty());
    QVERIFY(!ini().ReadString(QStringLiteral("RetiroTarjeta"), QStringLiteral("Posy"), QString()).isEmpty());
  }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
TOLVAR_TEST_MAIN(TestRetiroTarjeta)
#include "tst_RetiroTarjeta.moc"
