// The stock query windows behind the main window's Consultas menu: "&Compras", "Cardex",
// "Análisis de Inventario" and "Consultas de Inventarios" each open one tab (a second choice
// brings it to the front); the purchase query and the Cardex open having searched once.
#include "app/MainForm.h"

#include "app/Programa.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/queries/AnalisisInventario.h"
#include "purchasing_stock/queries/ConsulCompra.h"
#include "purchasing_stock/queries/ConsultaInventarios.h"
#include "purchasing_stock/queries/Kardex.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using MainForm::TfrmMainForm;

// Triggers four query commands in turn on one main window, so each tab stays open for the next
// step and the final count covers them all. After each first choice the active form is cast to the
// expected window class, which shows both that the tab opened and that it came to the front. The
// first window's pointer is kept for the end, when its command is chosen again from behind the
// other tabs.
class tst_mainform_consultasInventario : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void abreCadaConsulta()
  {
    // Declared first so it is destroyed last, once the window and Programa::Termina() are done
    // with it.
    testenv::ProgramFolder carpeta;
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    rezConsts::iUsuarioActual = 1;
    {
      auto f = std::make_unique<TfrmMainForm>();
      f->resize(1200, 800);
      f->show();
      // Drops whatever start-up recorded, so the zero at the end counts only dialogs raised by the
      // commands.
      ui::DialogTester::clear();
      for (QAction* a : {f->mnuConsCompras, f->SpTBXItem2, f->mnuAnalisisInventario, f->mnuRptActualizaciones})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
      f->mnuConsCompras->trigger();
      auto* compras = qobject_cast<ConsulCompra::TfrmConsulCompra*>(f->TaskBar->GetActiveForm());
      QVERIFY(compras);
      QCOMPARE(compras->pgeGeneral->currentWidget(), compras->tabBusqueda);
      QCOMPARE(compras->txtRegistros->text(), QStringLiteral("0"));   // searched: today has no purchase
      f->SpTBXItem2->trigger();
      auto* cardex = qobject_cast<Kardex::TfrmKardex*>(f->TaskBar->GetActiveForm());
      QVERIFY(cardex);
      QCOMPARE(cardex->txtRegistros->text(), QStringLiteral("0"));
      f->mnuAnalisisInventario->trigger();
      QVERIFY(qobject_cast<AnalisisInventario::TfrmAnalisisInventario*>(f->TaskBar->GetActiveForm()));
      f->mnuRptActualizaciones->trigger();
      auto* conteos = qobject_cast<ConsultaInventarios::TfrmConsultaInventarios*>(f->TaskBar->GetActiveForm());
      QVERIFY(conteos);
      QCOMPARE(conteos->pgeGeneral->currentWidget(), conteos->tabReporteActualizaciones);
      QCOMPARE(f->TaskBar->GetFormCount(), 4);
      // Compras is now behind three other tabs. The count must stay at 4, and comparing pointers
      // rules out a new window put in place of the old one.
      f->mnuConsCompras->trigger();
      QCOMPARE(f->TaskBar->GetFormCount(), 4);
      QCOMPARE(f->TaskBar->GetActiveForm(), static_cast<QWidget*>(compras));
      QCOMPARE(ui::DialogTester::records().size(), 0);
    }
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(tst_mainform_consultasInventario)
#include "tst_mainform_consultasInventario.moc"
