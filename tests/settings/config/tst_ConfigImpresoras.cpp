// The printer combos of the settings window list the printers of the shop's printing server
// (here a private CUPS server with two queues), and a chosen printer is stored by its name.
#include "support/CupsPrivado.h"
#include "support/TestEnv.h"

#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "settings/config/Config.h"

#include <QComboBox>
#include <QPushButton>

using Config::TfrmConfig;

class TstConfigImpresoras : public QObject {
  Q_OBJECT

  testenv::OyenteTcp ticket_;
  std::unique_ptr<testenv::CupsPrivado> cups_;
  std::unique_ptr<testenv::ProgramFolder> folder_;

private Q_SLOTS:
  void initTestCase()
  {
    // No printer may be asked for before the private server is set.
    if (testenv::CupsPrivado::Programa().isEmpty())
      QFAIL("cupsd no está instalado: los paquetes cups-daemon, cups y cups-filters se instalan con bash "
            "scripts/setup.sh");
    QVERIFY(ticket_.Inicia());
    cups_ = std::make_unique<testenv::CupsPrivado>();
    QString error;
    QVERIFY2(cups_->Inicia(&error), qPrintable(error));
    for (const char* n : {"TICKET-CAJA1", "LASER-OFICINA"})
      QVERIFY2(cups_->AgregaImpresora(QLatin1String(n), ticket_.Uri(), QStringLiteral("raw"), &error), qPrintable(error));
  }
  void cleanupTestCase() { cups_.reset(); }

  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    for (const char* k : {"CopiasAjuste", "CopiasCotizacion", "CopiasFactura", "CopiasNota", "CopiasTicket",
                          "CopiasDevolucion", "CopiasNotaCredito", "CopiasPedido"})
      ini.WriteString(QStringLiteral("Reportes"), QLatin1String(k), QStringLiteral("1"));
  }
  void cleanup()
  {
    ui::DialogTester::clear();
    delete dm::dmDatos;
    folder_.reset();
  }

  void listaLasImpresorasDelServidor_data()
  {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("clave");
    QTest::newRow("tickets") << "cmbPrinters" << "PrinterTicketName";
    QTest::newRow("documents") << "cmbPrintersDocumentos" << "PrinterNameDocumentos";
    QTest::newRow("notes") << "cmbPrintersNotas" << "PrinterNameNotas";
  }
  void listaLasImpresorasDelServidor()
  {
    QFETCH(QString, combo);
    QFETCH(QString, clave);
    {
      TfrmConfig dlg;
      dlg.show();
      QComboBox* cb = dlg.findChild<QComboBox*>(combo);
      QStringList nombres;
      for (int i = 0; i < cb->count(); ++i)
        nombres << cb->itemText(i);
      QVERIFY2(nombres.contains(QStringLiteral("TICKET-CAJA1")) && nombres.contains(QStringLiteral("LASER-OFICINA")),
               qPrintable(nombres.join(QLatin1Char(','))));
      cb->setCurrentText(QStringLiteral("LASER-OFICINA"));
      dlg.btnAceptar->click();
      QVERIFY(!dlg.isVisible());
    }
    QCOMPARE(ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).ReadString(QStringLiteral("Config"), clave, {}),
             QStringLiteral("LASER-OFICINA"));
  }
};

TOLVAR_TEST_MAIN(TstConfigImpresoras)
#include "tst_ConfigImpresoras.moc"
