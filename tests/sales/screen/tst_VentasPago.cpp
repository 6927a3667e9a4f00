// The pay key of the sales screen, as a cashier uses it: F2 opens the payment dialog, the sale
// is saved whole (header, document, payments, lines, stock, open-ticket rows gone), the
// change shows and a fresh ticket waits; the documents saved without payment ask first; a
// save that fails leaves the ticket on screen and nothing of it in the database.
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/Ventas.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Ventas::TfrmVentas;
using ui::DialogTester;

namespace {

db::TZConnection& base() { return dm::dmDatos->sqlBase; }

QString valor(const QString& sql) { return testenv::scalar(base(), sql); }

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");   // 19.50

int existencia(const QString& descripcion)
{
  return valor(QStringLiteral("SELECT CAST(SUM(ae.existencia) AS INTEGER) FROM almacen_existencia ae "
                              "JOIN articulos a ON a.clave = ae.cveArticulo WHERE a.desc_larga = '%1'")
                   .arg(descripcion))
      .toInt();
}

// Pays with the payment kind named, handing over importe, and accepts; the change dialog is
// read and closed.
void pagaCon(const QString& tipo, const QString& importe, QString* cambio)
{
  DialogTester::queueModal([tipo, importe](QDialog& d) {
    auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
    const int i = pago.cmbTipo->findText(tipo);
    QVERIFY2(i >= 0, qPrintable(tipo));
    pago.cmbTipo->setCurrentIndex(i);
    pago.txtImporte->setFocus();
    pago.txtImporte->selectAll();
    QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
    fakes::Teclea(pago.txtImporte, importe);
    testenv::clic(pago.btnAceptar);
  });
  DialogTester::queueModal([cambio](QDialog& d) {
    auto& c = dynamic_cast<Cambio::TfrmCambio&>(d);
    if (cambio)
      *cambio = c.rCambio.toString();
    c.accept();
  });
}

} // namespace

class TestVentasPago : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  void ventaDeContado()
  {
    const int antes = existencia(kAtun);
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal.toString(), QStringLiteral("39.00"));
    const int ticket = frm->CurrentTicket->Ticket;
    QString cambio;
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("50"), &cambio);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);

    QCOMPARE(cambio, QStringLiteral("11.00"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT total FROM ventas")).toDouble(), 39.0);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'T'")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventaspago")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT SUM(cantidad) FROM ventasdet")).toDouble(), 2.0);
    QCOMPARE(existencia(kAtun), antes - 2);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = %1").arg(ticket)),
             QStringLiteral("0"));
    // A fresh ticket, the day's count and the default document.
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(frm->txtTotal->text(), QStringLiteral("$0.00"));
    QCOMPARE(frm->lblCountVenta->text(), QStringLiteral("# Ventas: 1"));
    QCOMPARE(frm->txtComprobante->text(), QStringLiteral("TICKET"));
    QVERIFY(!frm->SystemStates.Contains(Ventas::stSavingVenta));
  }

  void enterConLaCajaVacia()
  {
    rezConsts::bCobrarEnter = true;
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    rezConsts::bCobrarEnter = true;
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("19.50"), nullptr);
    QTest::keyClick(frm->txtCodigo, Qt::Key_Return);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("1"));
    rezConsts::bCobrarEnter = false;
  }

  void pagoCancelado()
  {
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    DialogTester::queueModal([](QDialog& d) { testenv::clic(dynamic_cast<Pago::TfrmPago&>(d).btnCancelar); });
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("0"));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QVERIFY(!frm->SystemStates.Contains(Ventas::stSavingVenta));
    QVERIFY(!frm->SystemStates.Contains(Ventas::stShowingData));
  }

  // The documents saved without payment ask first; their change is 0.
  void sinPago_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("caption");
    QTest::newRow("cotización") << "COTIZACION" << "Se guardará la cotización" << "Cotización";
    QTest::newRow("ajuste") << "AJUSTE" << "Se guardará el ajuste" << "Ajuste";
  }
  void sinPago()
  {
    QFETCH(QString, tipo);
    QFETCH(QString, texto);
    QFETCH(QString, caption);
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    frm->txtComprobante->setText(tipo);
    frm->CurrentTicket->TipoComprobante = tipo.left(1);

    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDCANCEL);
    frm->mnuPagarClick();
    QCOMPARE(DialogTester::last().text, texto);
    QCOMPARE(DialogTester::last().caption, caption);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("0"));
    QCOMPARE(frm->CurrentTicket->Count(), 1);

    DialogTester::queueAnswer(ui::IDOK);
    QString cambio;
    DialogTester::queueModal([&cambio](QDialog& d) {
      cambio = dynamic_cast<Cambio::TfrmCambio&>(d).rCambio.toString();
      d.accept();
    });
    frm->mnuPagarClick();
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventaspago")), QStringLiteral("0"));
    QCOMPARE(cambio, QStringLiteral("0.00"));
  }

  void pedidoSinCliente()
  {
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    frm->txtComprobante->setText(QStringLiteral("PEDIDO"));
    DialogTester::clear();
    frm->mnuPagarClick();
    QCOMPARE(DialogTester::last().text, QStringLiteral("Introduzca un cliente"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Pedido"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("0"));
  }

  // A step that fails inside the save leaves nothing of the sale and the ticket as it was,
  // its open-ticket rows included.
  void guardadoFallido()
  {
    base().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla de prueba'"));
    base().ExecuteDirect(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR VENTASDET BEFORE INSERT AS BEGIN "
                                        "EXCEPTION E_PRUEBA; END"));
    const int antes = existencia(kAtun);
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    const int ticket = frm->CurrentTicket->Ticket;
    DialogTester::clear();
    DialogTester::queueModal([](QDialog& d) {
      auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
      pago.cmbTipo->setCurrentIndex(pago.cmbTipo->findText(QStringLiteral("EFECTIVO")));
      pago.txtImporte->setFocus();
      pago.txtImporte->selectAll();
      QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
      fakes::Teclea(pago.txtImporte, QStringLiteral("50"));
      testenv::clic(pago.btnAceptar);
    });
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("falla de prueba")), qPrintable(testenv::textos().join(" / ")));
    for (const char* tabla : {"ventas", "comprobantes", "ventaspago", "ventasdet", "historialexistencia"})
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))), QStringLiteral("0"));
    QCOMPARE(existencia(kAtun), antes);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = %1").arg(ticket)),
             QStringLiteral("1"));
    QVERIFY(!frm->SystemStates.Contains(Ventas::stSavingVenta));
    QVERIFY(!frm->SystemStates.Contains(Ventas::stShowingData));
  }
};

TOLVAR_TEST_MAIN(TestVentasPago)
#include "tst_VentasPago.moc"
