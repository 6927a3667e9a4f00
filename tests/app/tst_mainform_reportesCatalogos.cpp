// The report commands appended to the main window's "Reportes" menu: each opens its report
// window as a modal dialog owned by the main window, which is gone again afterwards.
#include "app/MainForm.h"

#include "app/Programa.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ui/Dialogs.h"
#include "support/PrincipalPrueba.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

using MainForm::TfrmMainForm;

namespace {

// The menu tests' main window, at the size these windows were laid out for.
class Entorno : public testenv::EntornoPrincipal {
public:
  TfrmMainForm* muestra(int usuario = 1) { return EntornoPrincipal::muestra(usuario, QSize(1200, 800)); }
};

} // namespace

class tst_mainform_reportesCatalogos : public QObject {
  Q_OBJECT

private slots:
  void comandos_data() {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("catálogos") << "mnuRepCatalogos" << "Catálogos" << "ReportesCatalogos::TfrmReportesCatalogos"
                               << "Reporte de Catálogos";
    QTest::newRow("estadísticas") << "mnuRepEstadisticas" << "Estadísticas"
                                  << "ReportesEstadisticas::TfrmReportesEstadisticas" << "Reportes de Estadísticas";
    QTest::newRow("cuentas por cobrar") << "mnuRepxCobrar" << "Cuentas por cobrar"
                                        << "ReportesxCobrar::TfrmReportesxCobrar" << "Reporte de Cuentas por Cobrar";
    QTest::newRow("comprobantes") << "mnuRepComprobantes" << "Comprobantes" << "ReportesComprob::TfrmReportesComprob"
                                  << "Reporte de comprobantes";
  }
  void comandos() {
    QFETCH(QString, comando);
    QFETCH(QString, texto);
    QFETCH(QString, clase);
    QFETCH(QString, titulo);
    Entorno e;
    QVERIFY(e.conectada);
    TfrmMainForm* f = e.muestra();
    QAction* accion = f->mnuReportes->findChild<QAction*>(comando);
    QVERIFY(accion && accion->isEnabled());
    QCOMPARE(accion->text(), texto);
    QString vista, caption;
    QWidget* duenio = nullptr;
    bool modal = false;
    ui::DialogTester::queueModal([&](QDialog& d) {
      vista = QString::fromLatin1(d.metaObject()->className());
      caption = d.windowTitle();
      duenio = d.parentWidget();
      modal = d.isModal();
      d.reject();
    });
    accion->trigger();
    QCOMPARE(vista, clase);
    QCOMPARE(caption, titulo);
    QCOMPARE(duenio, f);
    QVERIFY(modal);
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
    QCOMPARE(ui::DialogTester::pendingAnswers(), 0);
  }

  // They follow the other report commands, in this order, at the end of the menu.
  void orden() {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    QStringList nombres;
    for (QAction* a : f->mnuReportes->actions())
      if (!a->isSeparator()) nombres << a->objectName();
    QCOMPARE(nombres.mid(nombres.size() - 4),
             (QStringList{"mnuRepCatalogos", "mnuRepEstadisticas", "mnuRepxCobrar", "mnuRepComprobantes"}));
  }
};

TOLVAR_TEST_MAIN(tst_mainform_reportesCatalogos)
#include "tst_mainform_reportesCatalogos.moc"
