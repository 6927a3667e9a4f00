// The printer combos of the settings window list the printers of the shop's printing server
// (here a private CUPS server with two queues), and a chosen printer is stored by its name.
#include "support/CupsPrivado.h"
#include "support/TestEnv.h"

#include "core/dm.h"
#include "core/rezConsts.h"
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

  // The ticket printer chosen in the window is in force at once, and once the window is closed
  // it is the one stored: a choice cancelled leaves the printer stored when the window opened
  // (none included), one applied stays.
  void impresoraDeTicketsAlCerrar_data()
  {
    QTest::addColumn<QString>("guardada");   // [Config] PrinterTicketName when the window opens
    QTest::addColumn<bool>("aplica");        // "Aplicar" before "Cancelar"
    QTest::addColumn<QString>("queda");
    QTest::newRow("ninguna, cancelada") << QString() << false << QString();
    QTest::newRow("otra, cancelada") << "TICKET-CAJA1" << false << "TICKET-CAJA1";
    QTest::newRow("ninguna, aplicada") << QString() << true << "LASER-OFICINA";
  }
  void impresoraDeTicketsAlCerrar()
  {
    QFETCH(QString, guardada);
    QFETCH(bool, aplica);
    QFETCH(QString, queda);
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    if (guardada.isEmpty())
      ini.DeleteKey(QStringLiteral("Config"), QStringLiteral("PrinterTicketName"));
    else
      ini.WriteString(QStringLiteral("Config"), QStringLiteral("PrinterTicketName"), guardada);
    rezConsts::sPrinterTicketName = guardada;
    {
      TfrmConfig dlg;
      dlg.show();
      dlg.findChild<QComboBox*>(QStringLiteral("cmbPrinters"))->setCurrentText(QStringLiteral("LASER-OFICINA"));
      QCOMPARE(rezConsts::sPrinterTicketName, QStringLiteral("LASER-OFICINA"));
      if (aplica)
        dlg.btnAplicar->click();
      dlg.btnCancelar->click();
      QVERIFY(!dlg.isVisible());
    }
    QCOMPARE(rezConsts::sPrinterTicketName, queda);
    QCOMPARE(ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterTicketName"), {}), queda);
  }
};

TOLVAR_TEST_MAIN(TstConfigImpresoras)
#include "tst_ConfigImpresoras.moc"
