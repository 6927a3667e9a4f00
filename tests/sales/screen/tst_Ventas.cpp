// The sales screen as the shell opens it: built over the demo shop, its header and controls.
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"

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
};

TOLVAR_TEST_MAIN(TestVentas)
#include "tst_Ventas.moc"
