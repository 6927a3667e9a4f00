// The purchase header dialog as the administrator fills it: each refusal with its message
// (no supplier to choose, no document, an empty or unknown supplier text, payments on the
// payables of the purchase named for cancelling, a moved date without privilege A04), what an
// accepted dialog hands back, and the length of a document number.
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/CompraDoc.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using CompraDoc::TfrmCompraDoc;
using ui::DialogTester;

namespace {

// Read from dm::dmDatos on every call rather than kept, so each query uses the connection the data
// module holds at that moment, whichever case is running.
db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

// Compared character for character, the \r line breaks included. aceptar_data puts "Error: " in
// front to get the recorded message.
const QString kAbonos = QStringLiteral("Esta compra está relacionada con cuentas por pagar,\rse tienen que cancelar los "
                                       "abonos en cuentas por pagar,\rantes de poder cancelarla.");

// Searches the dialogs recorded so far for a modal one named frmAutoriza. It tells whether
// authorization was asked for, whatever the answer was.
bool autorizacionPedida()
{
  for (const ui::DialogRecord& d : DialogTester::records())
    if (d.kind == ui::DialogKind::Modal && d.objectName == QLatin1String("frmAutoriza"))
      return true;
  return false;
}

// Selecting and deleting first makes the text replace what the field held. An empty texto
// therefore leaves the field blank, which the cases without a document or supplier rely on.
void escribe(QLineEdit* e, const QString& texto)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

// A stored active purchase of the supplier with payables; pagada names the payable row (1 or
// 2) that has a payment, 0 none; -1 gives the purchase no payable at all.
int compraGuardada(int proveedor, const QString& documento, int pagada)
{
  db::TSql ins(conn(), QStringLiteral("INSERT INTO compras (proveedor, documento, fecha, estatus, total, tipo) "
                                      "VALUES (:p, :d, CURRENT_DATE, 'A', 100, 'M') RETURNING clave"));
  ins.p(QStringLiteral("p"), proveedor).p(QStringLiteral("d"), documento).Ejecuta();
  const int compra = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
  // With pagada at -1 the loop never runs. Otherwise it stores two payables of 50, numbered "1/2"
  // and "2/2", which add up to the purchase total of 100.
  for (int i = 1; pagada >= 0 && i <= 2; ++i) {
    db::TSql x(conn(), QStringLiteral("INSERT INTO xpagar (compra, proveedor, importe, numpago, estatus) "
                                      "VALUES (:c, :p, 50, :n, 'A') RETURNING clave"));
    x.p(QStringLiteral("c"), compra).p(QStringLiteral("p"), proveedor).p(QStringLiteral("n"), QStringLiteral("%1/2").arg(i)).Ejecuta();
    // i starts at 1, so a pagada of 0 matches neither row and both stay unpaid. The payment is 10
    // out of 50: a partial payment already counts for the cancel check.
    if (i == pagada)
      db::TSql(conn(), QStringLiteral("INSERT INTO xpagarpagos (xpagar, numero, importe, tipopago, caja, fecha) "
                                      "VALUES (:x, 1, 10, 1, 1, CURRENT_DATE)"))
          .p(QStringLiteral("x"), x.q.FieldByName(QStringLiteral("clave")).AsInteger())
          .Ejecuta();
  }
  return compra;
}

} // namespace

class TestCompraDoc : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Supplier keys, set again by init before each case and compared with the sClave that the dialog
  // hands back.
  int uno_ = 0, dos_ = 0, tres_ = 0;

private slots:
  void init()
  {
    testenv::AbreDemo(folder_);
    // Has to run before the three suppliers are set up: it takes those already in the demo data
    // out of the active ones, so that encabezadoDeLaCompra can count exactly 3 entries in the
    // list.
    db::TSql(conn(), QStringLiteral("UPDATE proveedores SET estatus = 'I'")).Ejecuta();
    uno_ = testenv::ProveedorCompra(QStringLiteral("ABARROTES UNO"));
    dos_ = testenv::ProveedorCompra(QStringLiteral("BEBIDAS DOS"));
    tres_ = testenv::ProveedorCompra(QStringLiteral("CARNES TRES"));
  }
  void cleanup()
  {
    // An answer still queued here means that an expected dialog never opened, and that fails the
    // case.
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  void aceptar_data()
  {
    QTest::addColumn<bool>("cancela");         // cancel mode (F9)
    QTest::addColumn<bool>("activos");         // the suppliers are active
    QTest::addColumn<QString>("proveedor");    // typed into the supplier list; "=" picks BEBIDAS DOS
    QTest::addColumn<QString>("documento");
    QTest::addColumn<int>("dias");             // the date moved by so many days
    QTest::addColumn<bool>("a04");             // the user holds A04
    QTest::addColumn<int>("pagada");           // the stored purchase F-1 of BEBIDAS DOS (see compraGuardada)
    QTest::addColumn<QStringList>("esperados");
    QTest::addColumn<bool>("aceptado");

    const QString eProv = QStringLiteral("Error: Selecciona un proveedor");
    const QString eDoc = QStringLiteral("Error: Introduce el número de documento");
    const QString eValido = QStringLiteral("Error: Introduce un proveedor válido");
    const QString eFecha = QStringLiteral("Error: No cuenta con permiso para cambiar la fecha de compra.");
    const QString eAbonos = QStringLiteral("Error: ") + kAbonos;
    // The list has no BEBIDAS DOS to find, and the expected message differs from eValido, which is
    // for a text that matches no supplier while there are some to choose.
    QTest::newRow("sin proveedores activos") << false << false << "=" << "F-1" << 0 << true << -1 << QStringList{eProv} << false;
    QTest::newRow("sin documento") << false << true << "=" << "" << 0 << true << -1 << QStringList{eDoc} << false;
    QTest::newRow("proveedor en blanco") << false << true << "" << "F-1" << 0 << true << -1 << QStringList{eValido} << false;
    QTest::newRow("proveedor desconocido") << false << true << "NADIE SA" << "F-1" << 0 << true << -1 << QStringList{eValido} << false;
    // Lower case text must still resolve to CARNES TRES. A04 is absent here too, which does no
    // harm while the date stays put.
    QTest::newRow("proveedor escrito") << false << true << "carnes tres" << "F-1" << 0 << false << -1 << QStringList{} << true;
    QTest::newRow("fecha movida sin A04") << false << true << "=" << "F-1" << 1 << false << -1 << QStringList{eFecha} << false;
    QTest::newRow("fecha movida con A04") << false << true << "=" << "F-1" << -1 << true << -1 << QStringList{} << true;
    QTest::newRow("misma fecha sin A04") << false << true << "=" << "F-1" << 0 << false << -1 << QStringList{} << true;
    // Both messages are expected, the document first, so a refused document must not stop the date
    // from being checked.
    QTest::newRow("sin documento y fecha sin A04") << false << true << "=" << "" << 1 << false << -1 << QStringList{eDoc, eFecha} << false;
    QTest::newRow("cancelar con abono") << true << true << "=" << "F-1" << 0 << true << 1 << QStringList{eAbonos} << false;
    // The payment is on payable 2/2 alone, so looking only at the first payable would not be
    // enough.
    QTest::newRow("cancelar con abono en el segundo pago") << true << true << "=" << "F-1" << 0 << true << 2 << QStringList{eAbonos} << false;
    QTest::newRow("cancelar sin abonos") << true << true << "=" << "F-1" << 0 << true << 0 << QStringList{} << true;
    QTest::newRow("cancelar sin cuentas por pagar") << true << true << "=" << "F-1" << 0 << true << -1 << QStringList{} << true;
    // The same payment that blocks a cancellation does not matter when the dialog is opened to
    // add.
    QTest::newRow("alta de una compra con abonos") << false << true << "=" << "F-1" << 0 << true << 1 << QStringList{} << true;
  }
  void aceptar()
  {
    QFETCH(bool, cancela);
    QFETCH(bool, activos);
    QFETCH(QString, proveedor);
    QFETCH(QString, documento);
    QFETCH(int, dias);
    QFETCH(bool, a04);
    QFETCH(int, pagada);
    QFETCH(QStringList, esperados);
    QFETCH(bool, aceptado);
    if (!activos)
      db::TSql(conn(), QStringLiteral("UPDATE proveedores SET estatus = 'I'")).Ejecuta();
    // User 1 is the one given to the dialog in iUsuario below, so the privilege is gone before the
    // dialog can look for it.
    if (!a04)
      db::TSql(conn(), QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A04'")).Ejecuta();
    // Stored in every case, even with pagada at -1. Supplier and document are the ones the cancel
    // cases enter, so that ClaveCompra can find this purchase.
    const int compra = compraGuardada(dos_, QStringLiteral("F-1"), pagada);

    TfrmCompraDoc dlg;
    dlg.sTitulo = cancela ? QStringLiteral("Cancelar compra") : QStringLiteral("Documento");
    dlg.TApertura = cancela ? CompraDoc::taCancel : CompraDoc::taAdd;
    dlg.iUsuario = 1;
    // Queued before ExecModal, which does not return until the dialog closes. The answer fills in
    // the fields and presses Aceptar from inside the open dialog.
    DialogTester::queueModalResult([&](QDialog&) {
      if (proveedor == QLatin1String("="))
        dlg.cmbDescProv->setCurrentIndex(dlg.cmbDescProv->findText(QStringLiteral("BEBIDAS DOS")));
      else
        escribe(dlg.cmbDescProv->lineEdit(), proveedor);
      escribe(dlg.txtDocumento, documento);
      dlg.dtInicio->setDate(QDate::currentDate().addDays(dias));
      testenv::clic(dlg.btnAceptar);
      return CompraDoc::mrCancelar;   // a refusal keeps the dialog open: the administrator gives up
    });
    // A supervisor is asked when the user lacks A04: nobody authorizes.
    if (!a04 && dias != 0)
      DialogTester::queueModalResult(QDialog::Rejected);
    const int r = ui::ExecModal(dlg);

    // The whole list is compared, so an extra message or a different order fails as well.
    QCOMPARE(testenv::mensajes(), esperados);
    QCOMPARE(r, aceptado ? CompraDoc::mrAceptar : CompraDoc::mrCancelar);
    // Authorization is expected only when the date moves and A04 is absent. With dias at 0 nobody
    // is asked.
    QCOMPARE(autorizacionPedida(), !a04 && dias != 0);
    QCOMPARE(dlg.windowTitle(), dlg.sTitulo);
    if (!aceptado) {
      QVERIFY(dlg.sClave.isEmpty());
      return;
    }
    // The only accepted case with a typed supplier is "carnes tres", hence tres_; the accepted "="
    // cases give dos_.
    const bool escrito = proveedor != QLatin1String("=");
    QCOMPARE(dlg.sClave, QString::number(escrito ? tres_ : dos_));
    QCOMPARE(dlg.sNombreProv, escrito ? QStringLiteral("CARNES TRES") : QStringLiteral("BEBIDAS DOS"));
    QCOMPARE(dlg.sDocumento, documento);
    QCOMPARE(dlg.GetFecha(), QDate::currentDate().addDays(dias));
    QCOMPARE(dlg.sFecha, QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")));
    QVERIFY(!dlg.GetIvaChecked());
    QVERIFY(!dlg.bDescuento);
    if (cancela)
      QCOMPARE(dlg.ClaveCompra(), compra);
  }

  // F2 reopens the dialog on the purchase's header: the third supplier shows and is handed
  // back untouched; a document number stops at 13 characters, typed in capitals.
  void encabezadoDeLaCompra()
  {
    TfrmCompraDoc dlg;
    dlg.sTitulo = QStringLiteral("Documento");
    dlg.iUsuario = 1;
    dlg.SetProveedor(QStringLiteral("CARNES TRES"));
    dlg.SetDocumento(QStringLiteral("A-1"));
    DialogTester::queueModalResult([&](QDialog&) {
      // QCOMPARE leaves with a plain return when it fails, which does not fit a lambda that
      // returns a result, so it gets a void lambda of its own.
      [&] { QCOMPARE(dlg.cmbDescProv->currentText(), QStringLiteral("CARNES TRES")); }();
      // 16 characters are typed: the first 13, in capitals, give FAC-123456789, and xyz is
      // dropped.
      escribe(dlg.txtDocumento, QStringLiteral("fac-123456789xyz"));
      testenv::clic(dlg.btnAceptar);
      return CompraDoc::mrCancelar;
    });
    // mrAceptar although the queued answer returns mrCancelar: the accepted click has already
    // settled the result.
    QCOMPARE(ui::ExecModal(dlg), CompraDoc::mrAceptar);
    QCOMPARE(dlg.cmbDescProv->count(), 3);
    QCOMPARE(dlg.sClave, QString::number(tres_));
    QCOMPARE(dlg.sDocumento, QStringLiteral("FAC-123456789"));
    QCOMPARE(dlg.sDocumento.size(), CompraDoc::kLargoDocumento);
    QVERIFY(testenv::mensajes().isEmpty());
  }

  // Cancelar, Escape and the close box hand back nothing.
  void cancelar()
  {
    TfrmCompraDoc dlg;
    DialogTester::queueModal([&](QDialog&) {
      // Typed so that the empty sDocumento below proves the text was not handed back, rather than
      // never entered.
      escribe(dlg.txtDocumento, QStringLiteral("X-9"));
      QTest::keyClick(dlg.txtDocumento, Qt::Key_Escape);
    });
    QCOMPARE(ui::ExecModal(dlg), CompraDoc::mrCancelar);
    QVERIFY(dlg.sDocumento.isEmpty());
    QVERIFY(dlg.sClave.isEmpty());
  }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output is included below, after the
// declaration it needs.
TOLVAR_TEST_MAIN(TestCompraDoc)
#include "tst_CompraDoc.moc"
