// The start-up notice: five seconds before it can be closed, counted down on its button.
#include "core/startup/frmSplashLite.h"

#include "core/startup/Skins.h"
#include "platform/ini/IniFiles.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

using frmSplashLite::TFormSplashLite;

// Three cases call Timer1Timer by hand, one call for each second, so the whole countdown runs
// without waiting; cuentaConElReloj alone depends on a real tick. The countdown belongs to the
// constructor: the button text and Timer1 are already set before show().
class tst_splashlite : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void cuentaRegresiva()
  {
    // Declared before the notice because the notice's constructor applies the skin from the
    // config.ini of this folder.
    testenv::ProgramFolder carpeta;
    TFormSplashLite aviso;
    QCOMPARE(aviso.btnAceptar->text(), QStringLiteral("Aceptar ( 5 )"));
    QVERIFY(!aviso.btnAceptar->isEnabled());
    QVERIFY(aviso.Timer1->isActive());
    QCOMPARE(aviso.Timer1->interval(), 1000);
    QStringList textos;
    for (int i = 0; i < 4; ++i) {
      // Four ticks take the number from 5 to 1 with the button still disabled; the fifth removes
      // the number, enables the button and stops the timer.
      aviso.Timer1Timer();
      textos << aviso.btnAceptar->text();
      QVERIFY(!aviso.btnAceptar->isEnabled());
    }
    QCOMPARE(textos, QStringList({"Aceptar ( 4 )", "Aceptar ( 3 )", "Aceptar ( 2 )", "Aceptar ( 1 )"}));
    aviso.Timer1Timer();
    QCOMPARE(aviso.btnAceptar->text(), QStringLiteral("Aceptar"));
    QVERIFY(aviso.btnAceptar->isEnabled());
    QVERIFY(!aviso.Timer1->isActive());
    // A late tick changes nothing.
    aviso.Timer1Timer();
    QCOMPARE(aviso.t, int16_t(0));
  }

  // Before the countdown ends neither Escape, the window's close nor the button close it.
  void noSeCierraAntesDeTiempo()
  {
    testenv::ProgramFolder carpeta;
    TFormSplashLite aviso;
    aviso.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aviso));
    QTest::keyClick(&aviso, Qt::Key_Escape);
    QVERIFY(aviso.isVisible());
    // close() returns false when the window refuses the close event.
    QVERIFY(!aviso.close());
    QVERIFY(aviso.isVisible());
    QTest::mouseClick(aviso.btnAceptar, Qt::LeftButton);
    QVERIFY(aviso.isVisible());
    for (int i = 0; i < 5; ++i)
      aviso.Timer1Timer();
    QTest::mouseClick(aviso.btnAceptar, Qt::LeftButton);
    QVERIFY(!aviso.isVisible());
    // Accepted shows that the button ended the dialog, not a rejection.
    QCOMPARE(aviso.result(), int(QDialog::Accepted));
  }

  // Enter pressed during the countdown is not lost: the notice closes when the countdown ends.
  void enterDuranteLaCuenta()
  {
    testenv::ProgramFolder carpeta;
    TFormSplashLite aviso;
    aviso.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aviso));
    QTest::keyClick(&aviso, Qt::Key_Return);
    QVERIFY(aviso.isVisible());
    for (int i = 0; i < 4; ++i)
      aviso.Timer1Timer();
    QVERIFY(aviso.isVisible());
    // The fifth tick acts on the remembered Enter, with no second key press.
    aviso.Timer1Timer();
    QVERIFY(!aviso.isVisible());
    QCOMPARE(aviso.result(), int(QDialog::Accepted));
  }

  void cuentaConElReloj()
  {
    testenv::ProgramFolder carpeta;
    TFormSplashLite aviso;
    // The first tick is due after 1000 ms; the limit of 2500 ms leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(aviso.btnAceptar->text(), QStringLiteral("Aceptar ( 4 )"), 2500);
  }

  void aplicaElSkinDeLaConfiguracion()
  {
    testenv::ProgramFolder carpeta;
    // The temporary TIniFile is gone by the end of this statement, before the notice reads the
    // setting.
    ini::TIniFile(carpeta.file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Config"), QStringLiteral("SkinName"), QStringLiteral("Aluminum"));
    TFormSplashLite aviso;
    QCOMPARE(Skins::SkinActual(), QStringLiteral("Aluminum"));
  }
};

TOLVAR_TEST_MAIN(tst_splashlite)
#include "tst_splashlite.moc"
