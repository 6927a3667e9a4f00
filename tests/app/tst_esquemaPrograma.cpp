// The program started on a shop's database of the older schema: the start-up upgrades it
// before the log-in and the till sells a ticket with the next number from the merged stock
// row. A database of a newer schema ends the start-up with its message, before the log-in,
// and is not written.
#include "app/Programa.h"

#include "app/MainForm.h"
#include "core/users/Acceso.h"
#include "core/data/EsquemaBase.h"
#include "core/dm.h"
#include "core/startup/frmSplashLite.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "support/BaseAnterior.h"
#include "support/PantallaVentas.h"
#include "support/Arranque.h"
#include "support/TestEnv.h"
#include "support/VentasGuardadas.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// The start-up notice read to the end, then "Aceptar".
void AceptaAviso()
{
  // Handlers are queued before the program starts, because inicia() opens the dialogs itself. The
  // cast is unchecked, so this handler must meet the notice and not the log-in: call AceptaAviso
  // before EntraComoAdmin.
  ui::DialogTester::queueModal([](QDialog& d) {
    auto& aviso = static_cast<frmSplashLite::TFormSplashLite&>(d);
    // Calls the tick handler directly, so the test does not wait for real time to pass.
    for (int i = 0; i < 5; ++i)
      aviso.Timer1Timer();
    QTest::mouseClick(aviso.btnAceptar, Qt::LeftButton);
  });
}

void EntraComoAdmin()
{
  ui::DialogTester::queueModal([](QDialog& d) {
    auto& acceso = static_cast<Acceso::TfrmAcceso&>(d);
    // keyClicks adds to whatever text is present, so a preselected user name has to go first; the
    // password box is cleared for the same reason.
    acceso.cmbUserName->setEditText(QString());
    QTest::keyClicks(acceso.cmbUserName, QStringLiteral("admin"));
    acceso.txtPassword->clear();
    QTest::keyClicks(acceso.txtPassword, QStringLiteral("quilt"));
    QTest::mouseClick(acceso.btnAceptar, Qt::LeftButton);
  });
}

using testenv::Arranque;

// Reads through the program's own connection, so it serves only while dm::dmDatos is connected.
QString Valor(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }

} // namespace

class tst_esquemaPrograma : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }
  // A handler still queued here means an expected dialog never opened, and the test fails.
  void cleanup() { QCOMPARE(ui::DialogTester::pendingModals(), 0); }

  void unaBaseAnteriorVendeUnTicket()
  {
    testenv::ProgramFolder carpeta;
    // The old database must be in the folder before inicia(), which is where the upgrade happens.
    testenv::PonBaseAnterior(carpeta);
    const testenv::DatosBaseAnterior& d = testenv::BaseAnterior();
    Arranque a;
    AceptaAviso();
    EntraComoAdmin();
    QVERIFY(a.inicia());
    QCOMPARE(a.codigo, 0);
    // Any record that is not a modal form, such as an error message box, fails the test and shows
    // its text.
    for (const ui::DialogRecord& r : ui::DialogTester::records())
      QVERIFY2(r.kind == ui::DialogKind::Modal, qPrintable(r.text));
    QCOMPARE(EsquemaBase::VersionBase(dm::dmDatos->sqlBase), EsquemaBase::kVersionEsquema);

    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {d.codigoLapiz});
    QVERIFY(v.venta > 0);
    // Numbering carries on across the upgrade: if the old base ended at ticket 41, this sale must
    // be 42.
    QCOMPARE(v.numero, d.ultimoTicket + 1);
    QCOMPARE(Valor(QStringLiteral("SELECT tipo FROM comprobantes WHERE venta = %1").arg(v.venta)), QStringLiteral("T"));
    // One row for this article in warehouse 1 shows that the upgrade left no duplicates.
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cvealmacen = 1 AND cvearticulo = %1")
                       .arg(d.articuloLapiz)),
             QStringLiteral("1"));
    // Vende was given the code once, so stock drops by exactly one unit.
    QCOMPARE(testenv::Existencia(d.codigoLapiz), d.existenciaLapiz - money::Currency(1));
  }

  void unaBaseMasNuevaNoAbre()
  {
    testenv::ProgramFolder carpeta;
    {
      // The inner block ends this connection's scope before the program starts.
      auto conn = carpeta.connect();
      // One above kVersionEsquema is the nearest version that counts as newer.
      db::TSql(*conn, QStringLiteral("UPDATE versionesquema SET version = :v"))
          .p(QStringLiteral("v"), EsquemaBase::kVersionEsquema + 1)
          .Ejecuta();
    }
    Arranque a;
    QVERIFY(!a.inicia());
    QCOMPARE(a.codigo, 1);
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QCOMPARE(r.size(), 1);   // no start-up notice, no log-in
    QCOMPARE(r.at(0).kind, ui::DialogKind::MessageDlg);
    QCOMPARE(r.at(0).dlgType, ui::mtError);
    QVERIFY2(r.at(0).text.startsWith(QStringLiteral("La base de datos es de una versión más reciente del sistema")),
             qPrintable(r.at(0).text));
    QVERIFY(!MainForm::frmMainForm);
    QVERIFY(!dm::dmDatos->sqlBase.Connected());
    // The program's connection is closed, so a new one checks that the stored version is still the
    // raised one.
    auto conn = carpeta.connect();
    QCOMPARE(testenv::scalar(*conn, QStringLiteral("SELECT version FROM versionesquema")),
             QString::number(EsquemaBase::kVersionEsquema + 1));
  }
};

TOLVAR_TEST_MAIN(tst_esquemaPrograma)
#include "tst_esquemaPrograma.moc"
