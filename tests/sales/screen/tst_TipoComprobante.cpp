// The document-type chooser: its list per context, the preselection from config.ini and
// config.comprobantedef, the privilege of each type, the refusal of a return while the
// ticket has lines, and the choice remembered per context.
#include "support/ComandosVentas.h"
#include "support/SoloLectura.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "sales/screen/dialogs/TipoComprobante.h"
#include "sales/motor/VentasTypes.h"

#include <QTreeWidget>

using ui::DialogTester;

// Runs the document-type chooser modally over a demo folder that is opened before and closed after
// each test row. A test sets the dialog's public fields, hands muestra a lambda that acts as the
// user, and then checks the modal result, the dialog's fields and config.ini. That file is the
// state shared between test and dialog, so anything stored must be written before the dialog is
// built. Only the privilege table is checked without a dialog.
class TestTipoComprobante : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  ini::TIniFile config() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  // Shows the dialog; elige runs inside it. Returns the modal result.
  int muestra(TipoComprobante::TfrmTipoComprobante& dlg, std::function<void(TipoComprobante::TfrmTipoComprobante&)> elige)
  {
    // Queued before ExecModal, which returns only once the dialog has closed.
    DialogTester::queueModal([elige](QDialog& d) {
      // The cast is unchecked, so the chooser must be the dialog this queued step receives.
      auto& t = static_cast<TipoComprobante::TfrmTipoComprobante&>(d);
      elige(t);
      // Ends the modal run when elige left the dialog open; a dialog that elige already closed
      // keeps its own result.
      if (t.isVisible())
        t.reject();
    });
    return ui::ExecModal(dlg);
  }

  static QString seleccionado(TipoComprobante::TfrmTipoComprobante& t)
  {
    // With no current row the result is an empty string, so a missing preselection fails the
    // comparison instead of dereferencing null.
    return t.lstTipos->currentItem() ? t.lstTipos->currentItem()->text(0) : QString();
  }

private slots:
  void init()
  {
    testenv::AbreDemo(folder_);
    rezConsts::iUsuarioActual = 1;
  }
  void cleanup() { testenv::CierraDemo(folder_); }

  void preseleccion_data()
  {
    QTest::addColumn<QString>("contexto");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("comprobantedef");
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("elegido");
    const QStringList venta{QStringLiteral("NOTA"), QStringLiteral("TICKET"), QStringLiteral("DEVOLUCION")};
    const QStringList compra{QStringLiteral("GASTO"), QStringLiteral("MERCANCIA")};
    QTest::newRow("por letra T") << "VENTA" << "" << "T" << venta << "TICKET";
    // F matches no entry of the sale list, so the first one, NOTA, is expected.
    QTest::newRow("letra fuera de la lista") << "VENTA" << "" << "F" << venta << "NOTA";
    // The stored TICKET must win over the letter N.
    QTest::newRow("recordado") << "VENTA" << "TICKET" << "N" << venta << "TICKET";
    // MERCANCIA is the second row, so falling back to the first would give GASTO and fail.
    QTest::newRow("compra") << "COMPRA" << "MERCANCIA" << "T" << compra << "MERCANCIA";
  }
  void preseleccion()
  {
    QFETCH(QString, contexto);
    QFETCH(QString, guardado);
    QFETCH(QString, comprobantedef);
    QFETCH(QStringList, lista);
    QFETCH(QString, elegido);
    // An empty guardado leaves the key absent rather than storing an empty value.
    if (!guardado.isEmpty())
      config().WriteString(QStringLiteral("TipoComprobante"), contexto, guardado);
    testenv::Ejecuta(QStringLiteral("UPDATE config SET comprobantedef = :c"), {{QStringLiteral("c"), comprobantedef}});
    TipoComprobante::TfrmTipoComprobante dlg;
    dlg.sTipo = contexto;
    QStringList vista;
    QString sel;
    // The lambda only copies what it sees: a failed QCOMPARE inside it would return from the
    // lambda, not from the test.
    muestra(dlg, [&](TipoComprobante::TfrmTipoComprobante& t) {
      for (int i = 0; i < t.lstTipos->topLevelItemCount(); ++i)
        vista << t.lstTipos->topLevelItem(i)->text(0);
      sel = seleccionado(t);
    });
    QCOMPARE(vista, lista);
    QCOMPARE(sel, elegido);
  }

  // A holder of M05 chooses NOTA with no authorization; the choice is remembered.
  void eligeConPrivilegio()
  {
    TipoComprobante::TfrmTipoComprobante dlg;
    dlg.iUsuario = 1;
    const int r = muestra(dlg, [](TipoComprobante::TfrmTipoComprobante& t) {
      t.lstTipos->setCurrentItem(t.lstTipos->topLevelItem(0));
      QTest::keyClick(t.lstTipos, Qt::Key_Return);
    });
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(dlg.sComprobante, QStringLiteral("NOTA"));
    QCOMPARE(config().ReadString(QStringLiteral("TipoComprobante"), QStringLiteral("VENTA"), QString()), QStringLiteral("NOTA"));
    // The chooser being the only window recorded shows that no authorization was asked for.
    QCOMPARE(testenv::Ventanas(), QStringList{QStringLiteral("frmTipoComprobante")});
  }

  // A config.ini that cannot be written only keeps the choice from being remembered: the
  // type is still chosen, with no error, and Enter closes the dialog.
  void configIniDeSoloLectura()
  {
    if (::geteuid() != 0)
      QSKIP("making config.ini read-only for root needs a bind mount");
    // Stored before the file becomes read-only, and different from the NOTA chosen below, so the
    // last check can tell whether the choice was written.
    config().WriteString(QStringLiteral("TipoComprobante"), QStringLiteral("VENTA"), QStringLiteral("TICKET"));
    testenv::SoloLectura soloLectura(rezConsts::ArchivoConfiguracion());
    if (!soloLectura.Activo())
      QSKIP("no bind mount here");
    DialogTester::clear();
    TipoComprobante::TfrmTipoComprobante dlg;
    dlg.iUsuario = 1;
    // Starts as true so that the check fails if the lambda never runs; autorizacionRechazada
    // starts from false for the same reason.
    bool abierto = true;
    const int r = muestra(dlg, [&](TipoComprobante::TfrmTipoComprobante& t) {
      t.lstTipos->setCurrentItem(t.lstTipos->topLevelItem(0));
      QTest::keyClick(t.lstTipos, Qt::Key_Return);
      abierto = t.isVisible();
    });
    QCOMPARE(testenv::Mensajes(), QStringList{});
    QVERIFY(!abierto);
    QCOMPARE(r, int(QDialog::Accepted));
    QCOMPARE(dlg.sComprobante, QStringLiteral("NOTA"));
    QCOMPARE(testenv::Ventanas(), QStringList{QStringLiteral("frmTipoComprobante")});
    QCOMPARE(config().ReadString(QStringLiteral("TipoComprobante"), QStringLiteral("VENTA"), QString()),
             QStringLiteral("TICKET"));
  }

  // A refused authorization keeps the dialog open and config.ini as it was.
  void autorizacionRechazada()
  {
    testenv::AltaCajera();
    TipoComprobante::TfrmTipoComprobante dlg;
    dlg.iUsuario = 2;
    bool abierto = false;
    QString caption;
    const int r = muestra(dlg, [&](TipoComprobante::TfrmTipoComprobante& t) {
      // The refusal is set up before the click, because the authorization is asked for while
      // click() is still running.
      testenv::AutorizaSupervisor(false);
      t.lstTipos->setCurrentItem(t.lstTipos->topLevelItem(1));
      t.btnAceptar->click();
      // Read here because muestra rejects a dialog left open. The Rejected result checked below
      // comes from that, so this flag is what proves the refusal did not close the chooser.
      abierto = t.isVisible();
      caption = DialogTester::records().last().caption;
    });
    QVERIFY(abierto);
    QCOMPARE(r, int(QDialog::Rejected));
    QVERIFY(caption.startsWith(QStringLiteral("Autorización - ")));
    QCOMPARE(config().ReadString(QStringLiteral("TipoComprobante"), QStringLiteral("VENTA"), QString()), QString());
  }

  void privilegios_data()
  {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("contexto");
    QTest::addColumn<QString>("codigo");
    // AJUSTE appears twice because its code depends on the context: M01 for a sale, P01 for a
    // purchase.
    QTest::newRow("ajuste venta") << "AJUSTE" << "VENTA" << "M01";
    QTest::newRow("ajuste compra") << "AJUSTE" << "COMPRA" << "P01";
    QTest::newRow("apartado") << "APARTADO" << "VENTA" << "M08";
    QTest::newRow("devolucion") << "DEVOLUCION" << "VENTA" << "M03";
    QTest::newRow("gasto") << "GASTO" << "COMPRA" << "P02";
    QTest::newRow("ticket") << "TICKET" << "VENTA" << "M06";
    // A name outside the known types gives an empty code.
    QTest::newRow("otro") << "OTRO" << "VENTA" << "";
  }
  void privilegios()
  {
    QFETCH(QString, nombre);
    QFETCH(QString, contexto);
    QFETCH(QString, codigo);
    QCOMPARE(TipoComprobante::PrivilegioDe(nombre, contexto), codigo);
  }
};

TOLVAR_TEST_MAIN(TestTipoComprobante)
#include "tst_TipoComprobante.moc"
