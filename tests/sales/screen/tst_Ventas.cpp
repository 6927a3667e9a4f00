// The sales screen as the shell opens it: built over the demo shop, its header and controls.
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"

#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"

#include <QComboBox>
#include <QLineEdit>

class TestVentas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  void abre() {
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->txtUsuario->text().isEmpty(), false);
    QVERIFY(frm->cmbPrecio->count() >= 1);
    QCOMPARE(frm->cmbPrecio->itemText(0), QStringLiteral("Precio Público"));
  }

  // A counter-customer or warehouse name in the settings longer than any name the shop can
  // store names nobody: the screen opens (before, it refused to open with "El campo NOMBRE
  // admite a lo más ... caracteres."), with no counter customer.
  void nombresLargosEnLaConfiguracion_data() {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<int>("largo");
    QTest::newRow("cliente de mostrador") << "ClienteMostrador" << 76;
    QTest::newRow("almacén") << "Almacen" << 51;
  }
  void nombresLargosEnLaConfiguracion() {
    QFETCH(QString, clave);
    QFETCH(int, largo);
    ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Config"), clave, QString(largo, QLatin1Char('V')));
    ui::DialogTester::clear();
    std::unique_ptr<Ventas::TfrmVentas> frm;
    try {
      frm = testenv::AbreVentas();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    QVERIFY2(ui::DialogTester::records().isEmpty(), qPrintable(ui::DialogTester::last().text));
    if (clave == QStringLiteral("ClienteMostrador"))
      QCOMPARE(frm->CveClienteGeneral, 0);
  }
};

TOLVAR_TEST_MAIN(TestVentas)
#include "tst_Ventas.moc"
