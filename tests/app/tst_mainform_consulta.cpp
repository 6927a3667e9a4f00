// The sales query behind the main window's "Consultas -> Ventas": the command opens one tab on
// its search tab with the payment kinds loaded, a second choice only brings it to the front,
// the printouts it hands over are in place, and closing the tab keeps its order choice.
#include "app/MainForm.h"

#include "app/Programa.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/queries/ConsulVenta.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using MainForm::TfrmMainForm;

class tst_mainform_consulta : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void abreUnaVezYGuardaElOrden()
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
      QVERIFY(f->mnuConsVentas->isVisible());
      QVERIFY(f->mnuConsVentas->isEnabled());
      // The reprints and the other printouts reach the print subsystem.
      QVERIFY(bool(ConsulVenta::Ganchos().Reimprime));
      QVERIFY(bool(ConsulVenta::Ganchos().ImprimeNumerosSerie));
      QVERIFY(bool(ConsulVenta::Ganchos().ExportaCotizacionPDF));

      f->mnuConsVentas->trigger();
      QCOMPARE(f->TaskBar->GetFormCount(), 1);
      auto* w = qobject_cast<ConsulVenta::TfrmVentasConsulta*>(f->TaskBar->GetActiveForm());
      QVERIFY(w);
      QCOMPARE(w->pgeGeneral->currentWidget(), w->tabBusqueda);
      QVERIFY(w->cmbTipoPago->findText(QStringLiteral("EFECTIVO")) >= 0);
      QVERIFY(w->IsShowing);
      f->mnuConsVentas->trigger();
      QCOMPARE(f->TaskBar->GetFormCount(), 1);

      w->rdgOrdenItems->button(4)->click();
      f->mnuCerrarVentanaClick();
      QCOMPARE(f->TaskBar->GetFormCount(), 0);
      const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      QCOMPARE(ini.ReadString(QStringLiteral("ConsulVenta"), QStringLiteral("Orden"), QString()), QStringLiteral("4"));
      QCOMPARE(ui::DialogTester::records().size(), 0);
    }
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(tst_mainform_consulta)
#include "tst_mainform_consulta.moc"
