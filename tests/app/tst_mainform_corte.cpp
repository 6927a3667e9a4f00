// "Corte de caja" of the main window: a holder of C01 gets the end-of-day cut, anyone else the
// shift cut after a supervisor's C03; a second choice only brings the open tab to the front.
#include "app/MainForm.h"

#include "app/MainTouch.h"
#include "app/Programa.h"
#include "cash_reports/cut/ConteoBilletes.h"
#include "cash_reports/cut/CorteCaja.h"
#include "cash_reports/cut/CorteCajaUsuarios.h"
#include "core/data/FixedConnPool.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ui/Dialogs.h"
#include "support/ComandosVentas.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QToolButton>
#include <QtTest>

#include <memory>

using MainForm::TfrmMainForm;

class tst_mainform_corte : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void abrePorPrivilegio_data()
  {
    QTest::addColumn<int>("usuario");        // 1 holds C01; 2 holds nothing
    QTest::addColumn<bool>("autoriza");      // the supervisor's answer to C03
    QTest::addColumn<QString>("ventana");    // the tab opened, empty for none
    QTest::newRow("C01: corte del dia") << 1 << false << "frmCorteCaja";
    QTest::newRow("sin C01, supervisor autoriza") << 2 << true << "frmCorteCajaUsuarios";
    QTest::newRow("sin C01, supervisor no autoriza") << 2 << false << "";
  }
  void abrePorPrivilegio()
  {
    QFETCH(int, usuario);
    QFETCH(bool, autoriza);
    QFETCH(QString, ventana);
    testenv::ProgramFolder carpeta;
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    testenv::AltaCajera();
    // The cashier may use "Corte de caja" (Módulos, third item); C01 is what she lacks.
    dm::dmDatos->sqlBase.ExecuteDirect(
        QStringLiteral("INSERT INTO permisos (usuario, menu, opciones, permiso) VALUES (2, 0, 6, 4)"));
    rezConsts::iUsuarioActual = usuario;
    {
      auto f = std::make_unique<TfrmMainForm>();
      f->resize(1200, 800);
      f->show();
      ui::DialogTester::clear();
      QVERIFY(f->mnuCorteCaja->isEnabled());
      if (usuario != 1)
        testenv::AutorizaSupervisor(autoriza);
      f->mnuCorteCaja->trigger();
      if (ventana.isEmpty()) {
        QCOMPARE(f->TaskBar->GetFormCount(), 0);
      } else {
        QCOMPARE(f->TaskBar->GetFormCount(), 1);
        QCOMPARE(f->TaskBar->GetActiveForm()->objectName(), ventana);
        QCOMPARE(f->TaskBar->GetActiveForm()->windowTitle(), QStringLiteral("Corte de Caja"));
        // Once open, the command only brings it to the front: no second authorization.
        ui::DialogTester::clear();
        f->mnuCorteCaja->trigger();
        QCOMPARE(f->TaskBar->GetFormCount(), 1);
        QCOMPARE(ui::DialogTester::records().size(), 0);
        if (usuario != 1) {
          auto* corte = qobject_cast<CorteCajaUsuarios::TfrmCorteCajaUsuarios*>(f->TaskBar->GetActiveForm());
          QVERIFY(corte);
          QTRY_COMPARE(corte->focusWidget(), static_cast<QWidget*>(corte->grpBilletes->txt1000));
          // Its cuts confirm the leave it was opened with: the supervisor's C03.
          QVERIFY(corte->AutorizacionApertura);
          QCOMPARE(corte->AutorizacionApertura->Tipo, QStringLiteral("C03"));
          QCOMPARE(corte->AutorizacionApertura->Usuario, 1);
        }
      }
      QCOMPARE(ui::DialogTester::pendingModals(), 0);
    }
    Programa::Termina();
  }

  // The touch menu's "Corte" runs the same command.
  void botonTouch()
  {
    testenv::ProgramFolder carpeta;
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    rezConsts::iUsuarioActual = 1;
    {
      auto f = std::make_unique<TfrmMainForm>();
      f->resize(1200, 800);
      f->show();
      ui::DialogTester::clear();
      f->AbreMenuTouch();
      auto* touch = f->BuscaModulo<MainTouch::TfrmMainTouch>();
      QVERIFY(touch);
      QVERIFY(touch->btnCorte->isEnabled());
      touch->btnCorte->click();
      QVERIFY(f->BuscaModulo<CorteCaja::TfrmCorteCaja>());
      QCOMPARE(ui::DialogTester::pendingModals(), 0);
    }
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(tst_mainform_corte)
#include "tst_mainform_corte.moc"
