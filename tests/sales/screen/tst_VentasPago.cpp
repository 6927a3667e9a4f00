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

// The payment dialog: the payment kind named, importe handed over, accepted.
void aceptaPago(const QString& tipo, const QString& importe)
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
}

// Pays with the payment kind named, handing over importe, and accepts; the change dialog is
// read and closed.
void pagaCon(const QString& tipo, const QString& importe, QString* cambio)
{
  aceptaPago(tipo, importe);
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

  // The back office removes the box of pencils while a ticket sells one box: paid on the open
  // ticket, or after the till was started again, the sale is refused in Spanish with nothing
  // stored (a box would otherwise take one pencil from the stock, priced as twelve), and the
  // ticket stays for the cashier to change.
  void unidadEliminadaMientrasSeVende_data()
  {
    QTest::addColumn<bool>("reinicia");
    QTest::newRow("en el ticket abierto") << false;
    QTest::newRow("al reabrir el ticket") << true;
  }
  void unidadEliminadaMientrasSeVende()
  {
    QFETCH(bool, reinicia);
    const QString lapiz = QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA");
    const QString caja = QStringLiteral("(SELECT clave FROM unidades WHERE nombre = 'CAJA')");
    const QString articulo = QStringLiteral("(SELECT clave FROM articulos WHERE desc_larga = '%1')").arg(lapiz);
    const QString codigoCaja = valor(QStringLiteral("SELECT codigo FROM equivalencias WHERE articulo = %1 AND "
                                                    "unidad_equi = %2").arg(articulo, caja));
    QVERIFY(!codigoCaja.isEmpty());
    const int antes = existencia(lapiz);
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, codigoCaja);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QVERIFY(frm->CurrentTicket->List()[0]->IsEquivalencia);
    const int ticket = frm->CurrentTicket->Ticket;
    // "Eliminar" of the equivalences window.
    for (const char* sql : {"DELETE FROM equivalencias WHERE articulo = %1 AND unidad_equi = %2",
                            "DELETE FROM precios WHERE articulo = %1 AND unidad = %2"})
      base().ExecuteDirect(QString::fromLatin1(sql).arg(articulo, caja));
    if (reinicia) {
      frm.reset();
      frm = testenv::AbreVentas();
      QCOMPARE(frm->CurrentTicket->Count(), 1);
    }
    DialogTester::clear();
    aceptaPago(QStringLiteral("EFECTIVO"), QStringLiteral("500"));
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);

    QCOMPARE(DialogTester::last().text,
             QStringLiteral("La unidad CAJA ya no es una unidad de %1: se eliminó en otra estación. La venta no se "
                            "guardó; cambie la unidad del renglón o elimínelo.")
                 .arg(lapiz));
    for (const char* tabla : {"ventas", "comprobantes", "ventaspago", "ventasdet"})
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))), QStringLiteral("0"));
    QCOMPARE(existencia(lapiz), antes);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = %1").arg(ticket)),
             QStringLiteral("1"));
  }

  // The back office changes the kit a ticket sells: made a plain article (its unit changed, its
  // component lines gone), the sale moves the article's own stock as it is now instead of
  // nothing at all; no longer stored (the data reset deleted it), the sale is refused in
  // Spanish with nothing stored and the ticket stays.
  void articuloCambiadoMientrasSeVende_data()
  {
    QTest::addColumn<QStringList>("cambios");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("kit hecho artículo normal")
        << QStringList{QStringLiteral("UPDATE articulos SET tipo = 3, unidade = (SELECT clave FROM unidades WHERE "
                                      "nombre = 'PIEZA') WHERE clave = %1"),
                       QStringLiteral("DELETE FROM juegos WHERE clave = %1")}
        << QString();
    QTest::newRow("kit borrado") << QStringList{QStringLiteral("DELETE FROM articulos WHERE clave = %1")}
                                 << QStringLiteral("El artículo KIT ESCOLAR BASICO ya no existe: se eliminó en otra "
                                                   "estación. La venta no se guardó; elimine el renglón.");
  }
  void articuloCambiadoMientrasSeVende()
  {
    QFETCH(QStringList, cambios);
    QFETCH(QString, mensaje);
    const QString kit = QStringLiteral("KIT ESCOLAR BASICO");
    const QString clave = valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = '%1'").arg(kit));
    const QString lapiz = QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA");   // two in the kit
    const int kitAntes = existencia(kit), lapizAntes = existencia(lapiz);
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kit));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const int ticket = frm->CurrentTicket->Ticket;
    for (const QString& sql : cambios)
      base().ExecuteDirect(sql.arg(clave));
    DialogTester::clear();
    if (mensaje.isEmpty()) {
      pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("500"), nullptr);
    } else {
      aceptaPago(QStringLiteral("EFECTIVO"), QStringLiteral("500"));
    }
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);

    QCOMPARE(existencia(lapiz), lapizAntes);
    if (mensaje.isEmpty()) {
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("1"));
      QCOMPARE(valor(QStringLiteral("SELECT LIST(articulo || ':' || juego) FROM ventasdet")), clave + QStringLiteral(":0"));
      QCOMPARE(existencia(kit), kitAntes - 1);
      return;
    }
    QCOMPARE(DialogTester::last().text, mensaje);
    for (const char* tabla : {"ventas", "comprobantes", "ventaspago", "ventasdet"})
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))), QStringLiteral("0"));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = %1").arg(ticket)),
             QStringLiteral("1"));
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
    aceptaPago(QStringLiteral("EFECTIVO"), QStringLiteral("50"));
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
