// The sales screen's side of the cash-withdrawal watcher: the reminder that blinks thirty times,
// the lock that leaves only the withdrawal button, the unlock that gives the document type's
// rules back, and the reminder's amount as settings give it.
#include "support/Programa.h"
#include "support/PantallaVentas.h"

#include "core/Mensajes.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "sales/GanchosVenta.h"
#include "sales/screen/Ventas.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using money::Currency;

class TestVentasBloqueo : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  Currency maxVenta_;

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    maxVenta_ = rezConsts::cMaxVenta;
  }
  void cleanup() {
    rezConsts::cMaxVenta = maxVenta_;
    testenv::CierraDemo(folder_);
  }

  // Steps: a message number (1925 lock, 1926 unlock, 1927 hide, 1928 reminder) or "tN" for N
  // ticks of the blink timer. Then what the cashier sees.
  void mensajes_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<bool>("aviso");       // the panel is visible
    QTest::addColumn<QString>("texto");    // its caption
    QTest::addColumn<bool>("parpadea");
    QTest::addColumn<bool>("entrada");     // code box enabled
    QTest::addColumn<bool>("cobrar");      // btn1 enabled
    QTest::addColumn<bool>("precio");      // btn2 enabled

    const QString recordatorio = QStringLiteral("Favor de hacer Retiro de Caja de $500");
    const QString bloqueado = QStringLiteral("El sistema se encuentra bloqueado.");
    QTest::newRow("recordatorio") << "TICKET" << QStringList{"1928"} << true << recordatorio << true << true << true << true;
    QTest::newRow("un tic lo oculta") << "TICKET" << QStringList{"1928", "t1"} << false << recordatorio << true << true << true
                                      << true;
    QTest::newRow("treinta tics y se detiene")
        << "TICKET" << QStringList{"1928", "t29"} << false << recordatorio << true << true << true << true;
    QTest::newRow("al tic treinta queda oculto")
        << "TICKET" << QStringList{"1928", "t30"} << false << recordatorio << false << true << true << true;
    QTest::newRow("segundo recordatorio no reinicia la cuenta")
        << "TICKET" << QStringList{"1928", "t10", "1928", "t20"} << false << recordatorio << false << true << true << true;
    QTest::newRow("ocultar") << "TICKET" << QStringList{"1928", "t3", "1927"} << false << recordatorio << false << true << true
                             << true;
    QTest::newRow("bloqueo durante el recordatorio")
        << "TICKET" << QStringList{"1928", "t3", "1925"} << true << bloqueado << false << false << false << false;
    QTest::newRow("bloqueo sin recordatorio")
        << "TICKET" << QStringList{"1925"} << true << bloqueado << false << false << false << false;
    QTest::newRow("desbloqueo") << "TICKET" << QStringList{"1925", "1926"} << false << bloqueado << false << true << true
                                << true;
    QTest::newRow("desbloqueo respeta la devolución")
        << "DEVOLUCION" << QStringList{"1925", "1926"} << false << bloqueado << false << false << true << false;
    QTest::newRow("recordatorio estando bloqueado")
        << "TICKET" << QStringList{"1925", "1928"} << true << recordatorio << true << false << false << false;
  }
  void mensajes() {
    QFETCH(QString, comprobante);
    QFETCH(QStringList, pasos);
    QFETCH(bool, aviso);
    QFETCH(QString, texto);
    QFETCH(bool, parpadea);
    QFETCH(bool, entrada);
    QFETCH(bool, cobrar);
    QFETCH(bool, precio);
    auto frm = testenv::AbreVentas(false);
    frm->txtComprobante->setText(comprobante);
    frm->Botones();
    for (const QString& p : pasos) {
      if (p.startsWith(QLatin1Char('t'))) {
        for (int i = 0; i < p.mid(1).toInt(); ++i)
          frm->BlinkTimerTimer();
      } else {
        Mensajes::PostMessageVentana(frm.get(), p.toInt());
        QCoreApplication::sendPostedEvents(frm.get());
      }
    }
    QCOMPARE(frm->RetiroHint->isVisible(), aviso);
    QCOMPARE(frm->RetiroHint->Caption(), texto);
    QCOMPARE(frm->BlinkTimer->isActive(), parpadea);
    QCOMPARE(frm->txtCodigo->isEnabled(), entrada);
    QCOMPARE(frm->btn1->isEnabled(), cobrar);
    QCOMPARE(frm->btn2->isEnabled(), precio);
    // The withdrawal button is never locked.
    if (auto* retiro = frm->pnlBotones->findChild<QPushButton*>(QStringLiteral("btn10")))
      QVERIFY(retiro->isEnabled());
  }

  // The lock leaves the keyboard with the screen: F11, the way out of the lock, works from
  // where the cashier's keys go, without the mouse; after the unlock the code box has the keys
  // again, so the next code scanned reaches it.
  void tecladoDuranteElBloqueo() {
    auto& caja = GanchosVenta::ComandosCaja();
    const auto retirar = caja.Retirar;
    int retiros = 0;
    caja.Retirar = [&](const GanchosVenta::TContextoCaja& c) {
      ++retiros;
      c.CodigoFoco();
    };
    const auto restablece = qScopeGuard([&] { caja.Retirar = retirar; });
    auto frm = testenv::AbreVentas(false);
    frm->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm->window()));
    frm->CodigoFoco();
    QCOMPARE(QApplication::focusWidget(), frm->txtCodigo);
    auto mensaje = [&](int m) {
      Mensajes::PostMessageVentana(frm.get(), m);
      QCoreApplication::sendPostedEvents(frm.get());
    };
    // The keys go to the focused widget, or to the window when none has the focus.
    auto teclado = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : frm->window(); };

    mensaje(Mensajes::WM_LOCKWINDOW);
    QVERIFY(!frm->txtCodigo->isEnabled());
    QTest::keyClick(teclado(), Qt::Key_F11);
    QCOMPARE(retiros, 1);
    QTest::keyClick(teclado(), Qt::Key_F11);
    QCOMPARE(retiros, 2);

    mensaje(Mensajes::WM_UNLOCKWINDOW);
    QCOMPARE(QApplication::focusWidget(), frm->txtCodigo);
  }

  // The reminder's amount as config.ini gives it: a plain number, no thousands separator, no fixed decimals.
  void importeDelRecordatorio_data() {
    QTest::addColumn<QString>("maxVenta");
    QTest::addColumn<QString>("texto");
    QTest::newRow("500") << "500" << "Favor de hacer Retiro de Caja de $500";
    QTest::newRow("1500.5") << "1500.5" << "Favor de hacer Retiro de Caja de $1500.5";
    QTest::newRow("750.25") << "750.25" << "Favor de hacer Retiro de Caja de $750.25";
  }
  void importeDelRecordatorio() {
    QFETCH(QString, maxVenta);
    QFETCH(QString, texto);
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteString(QStringLiteral("Ventas"), QStringLiteral("MaxVenta"), maxVenta);
    ini.UpdateFile();
    auto frm = testenv::AbreVentas(false);
    Mensajes::PostMessageVentana(frm.get(), Mensajes::WM_EVENTRETIRO);
    QCoreApplication::sendPostedEvents(frm.get());
    QCOMPARE(frm->RetiroHint->Caption(), texto);
  }
};

TOLVAR_QTEST_MAIN(TestVentasBloqueo)
#include "tst_VentasBloqueo.moc"
