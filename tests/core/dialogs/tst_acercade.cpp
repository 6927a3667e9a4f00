// The about box: version texts and its remembered position.
#include "core/dialogs/AcercaDe.h"

#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

using AcercaDe::TfrmAcercaDe;

// Opens the about box modally over a program folder made for the test and looks at it from a
// handler queued beforehand, since ExecModal does not return until the dialog closes. The version
// test compares the texts and closes with Aceptar. The position test seeds config.ini before the
// dialog is built, captures the position while it is open and reads the keys again after closing.
class tst_acercade : public QObject {
  Q_OBJECT

  static ini::TIniFile Ini(const testenv::ProgramFolder& c) { return ini::TIniFile(c.file(QStringLiteral("config.ini"))); }

private Q_SLOTS:
  void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("4.1.0.7")); }

  void version()
  {
    testenv::ProgramFolder carpeta;
    TfrmAcercaDe acerca;
    ui::DialogTester::queueModal([](QDialog& d) {
      auto& a = static_cast<TfrmAcercaDe&>(d);
      QCOMPARE(a.lblVersion->text(), QStringLiteral("Versión: 4.1.0.7"));
      QCOMPARE(a.windowTitle(), QStringLiteral("Tolvar Punto de Venta 4.1.0.7"));
      QCOMPARE(a.lblProgramName->text(), QStringLiteral("Tolvar Punto de Venta Lite 4.1"));
      QTest::mouseClick(a.btnAceptar, Qt::LeftButton);
    });
    QCOMPARE(ui::ExecModal(acerca), int(QDialog::Accepted));
  }

  void posicion_data()
  {
    QTest::addColumn<QString>("posx");
    QTest::addColumn<QString>("posy");
    QTest::addColumn<bool>("aplicada");
    QTest::newRow("ambas") << "130" << "90" << true;
    // One key alone makes no position. The opening position is left unchecked here; the write-back
    // still is.
    QTest::newRow("sólo Posx") << "130" << "" << false;
    QTest::newRow("ninguna") << "" << "" << false;
  }
  void posicion()
  {
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    QFETCH(bool, aplicada);
    testenv::ProgramFolder carpeta;
    if (!posx.isEmpty())
      Ini(carpeta).WriteString(QStringLiteral("Acercade"), QStringLiteral("Posx"), posx);
    if (!posy.isEmpty())
      Ini(carpeta).WriteString(QStringLiteral("Acercade"), QStringLiteral("Posy"), posy);
    TfrmAcercaDe acerca;
    // Moved after construction, so finding 130,90 in the handler shows that the stored position is
    // applied on opening and wins over this one.
    acerca.move(11, 22);
    QPoint vista;
    ui::DialogTester::queueModalResult([&vista](QDialog& d) {
      vista = d.pos();
      return int(QDialog::Rejected);
    });
    ui::ExecModal(acerca);
    if (aplicada)
      QCOMPARE(vista, QPoint(130, 90));
    // Written back at every close, where it was.
    QCOMPARE(Ini(carpeta).ReadString(QStringLiteral("Acercade"), QStringLiteral("Posx"), QString()),
             QString::number(vista.x()));
    QCOMPARE(Ini(carpeta).ReadString(QStringLiteral("Acercade"), QStringLiteral("Posy"), QString()),
             QString::number(vista.y()));
  }
};

TOLVAR_TEST_MAIN(tst_acercade)
#include "tst_acercade.moc"
