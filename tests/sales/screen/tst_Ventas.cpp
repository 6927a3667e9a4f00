// The sales screen as the shell opens it: built over the demo shop, its header and controls.
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/GanchosVenta.h"
#include "sales/screen/Ventas.h"

#include <QScopeGuard>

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

  // The week's sales of the focused article show only where the screen works them out.
  void ventaSemanal_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("visible");
    QTest::newRow("apagada") << "0" << false;
    QTest::newRow("encendida") << "1" << true;
  }
  void ventaSemanal() {
    QFETCH(QString, valor);
    QFETCH(bool, visible);
    ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Ventas"), QStringLiteral("ShowVentaSemanal"), valor);
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->lblVentasSemana->isVisible(), visible);
  }

  // "Recargas Telefónicas" (Ctrl+T) is offered only where the shop has the top-ups switched on:
  // before, the window opened from any register whose top-ups were off.
  void recargasSoloHabilitadas_data() {
    QTest::addColumn<bool>("habilitadas");
    QTest::newRow("apagadas") << false;
    QTest::newRow("encendidas") << true;
  }
  void recargasSoloHabilitadas() {
    QFETCH(bool, habilitadas);
    int abiertas = 0;
    auto& abre = GanchosVenta::AbreRecargas();
    const auto antes = abre;
    const bool antesHabilitadas = rezConsts::bIsRecargasEnabled;
    auto restaura = qScopeGuard([&abre, antes, antesHabilitadas] {
      abre = antes;
      rezConsts::bIsRecargasEnabled = antesHabilitadas;
    });
    abre = [&abiertas](QWidget*, int32_t, const QString&, int, int) { ++abiertas; };
    rezConsts::bIsRecargasEnabled = habilitadas;
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->mnuRecargasTelefonicas->isEnabled(), habilitadas);
    testenv::Pulsa(*frm, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(abiertas, habilitadas ? 1 : 0);
  }

  // A screen that cannot open (here a register number that is no number) still lets go of the
  // cash-withdrawal watcher it attached to: before, the watcher stayed held and no later
  // opening of the screen had it work out the drawer again.
  void aperturaFallidaSueltaAlVigilante() {
    auto& vigilante = GanchosVenta::VigilanteRetiro();
    const auto antes = vigilante;
    auto restaura = qScopeGuard([&vigilante, antes] { vigilante = antes; });
    int abiertos = 0, calculos = 0;
    vigilante.BeginUpdate = [&abiertos] { ++abiertos; };
    vigilante.EndUpdate = [&abiertos, &calculos] {
      if (--abiertos == 0)
        ++calculos;
    };
    ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("dos"));
    QVERIFY_THROWS_EXCEPTION(std::exception, testenv::AbreVentas());
    QCOMPARE(abiertos, 0);
    QCOMPARE(calculos, 1);
  }
};

TOLVAR_TEST_MAIN(TestVentas)
#include "tst_Ventas.moc"
