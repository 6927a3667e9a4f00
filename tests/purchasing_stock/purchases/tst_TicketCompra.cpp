// The ticket of a purchase saved on the purchase screen: with the print question answered
// "Aceptar", the shipped template prints on the ticket printer the supplier, the document, the
// lines and the total of the purchase just stored; answered "Cancelar", nothing prints.
#include "support/BancoImpresion.h"
#include "support/ComandosVentas.h"
#include "support/ComprasGuardadas.h"
#include "support/PantallaCompras.h"
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"

#include "cash_reports/Functions.h"
#include "core/dm.h"
#include "fakes/PdfTools.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"

#include <QRegularExpression>
#include <QTest>

class TestTicketCompra : public QObject {
  Q_OBJECT

  testenv::TBancoImpresion banco_;

private slots:
  void initTestCase()
  {
    QVERIFY(banco_.Prepara());
    Functions::Inicializa();   // the template's functions, as the program registers them at start-up
  }
  void cleanupTestCase() { Functions::Finaliza(); }
  void init()
  {
    QVERIFY(banco_.Abre(false));   // the shipped templates
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
  }
  void cleanup()
  {
    QCOMPARE(ui::DialogTester::pendingModals(), 0);
    QVERIFY(banco_.Cierra());
  }

  void ticket_data()
  {
    QTest::addColumn<bool>("imprime");
    QTest::newRow("Aceptar") << true;
    QTest::newRow("Cancelar") << false;
  }
  void ticket()
  {
    QFETCH(bool, imprime);
    testenv::ProveedorCompra(QStringLiteral("DISTRIBUIDORA NORTE"));
    const int articulo = testenv::ArticuloCompra(QStringLiteral("PC-TORNILLO"), QStringLiteral("TORNILLO DE PRUEBA"), 3,
                                                 QStringLiteral("12.5"));
    testenv::CajaCompra(articulo, QStringLiteral("PC-CAJATOR"), QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("4*PC-TORNILLO"));
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-CAJATOR"));
    testenv::Documento(*frm, QStringLiteral("DISTRIBUIDORA NORTE"), QStringLiteral("FN-7731"));
    const int compra = testenv::GuardaEnEfectivo(*frm, imprime);
    QVERIFY(compra > 0);
    frm.reset();

    const auto trabajos = banco_.sink().jobs();
    if (!imprime) {
      QVERIFY(trabajos.isEmpty());
      return;
    }
    QCOMPARE(trabajos.size(), 1);
    QCOMPARE(trabajos[0].printer, QStringLiteral("TICKET"));
    const QString texto = fakes::PdfText(trabajos[0].pdf);
    for (const char* esperado : {"DISTRIBUIDORA NORTE", "FN-7731", "TORNILLO DE PRUEBA", "$50.00", "$250.00", "$300.00"})
      QVERIFY2(texto.contains(QLatin1String(esperado)), qPrintable(QLatin1String(esperado) + QStringLiteral(" in:\n") + texto));
  }

  // A discount on the lines: the screen's "Descuento:" box, the stored header and the ticket
  // show the amount the lines' discounts took off, so that the ticket's lines at cost less its
  // discount plus its taxes make its total.
  void ticketConDescuento()
  {
    testenv::ProveedorCompra(QStringLiteral("DISTRIBUIDORA NORTE"));
    testenv::ArticuloCompra(QStringLiteral("PC-TORNILLO"), QStringLiteral("TORNILLO DE PRUEBA"), 3, QStringLiteral("12.5"));
    testenv::ArticuloCompra(QStringLiteral("PC-TUERCA"), QStringLiteral("TUERCA DE PRUEBA"), 3, QStringLiteral("3"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("4*PC-TORNILLO"));
    testenv::TecleaNumero(QStringLiteral("10"));
    testenv::PulsaCompra(*frm, Qt::Key_G, Qt::ControlModifier);   // 10 % on every line
    testenv::CapturaCompra(*frm, QStringLiteral("10*PC-TUERCA"));  // takes the 10 %, then none
    testenv::TecleaNumero(QStringLiteral("0"));
    testenv::PulsaCompra(*frm, Qt::Key_F8);
    // 4 × 12.50 = 50 less 10 %, and 10 × 3 = 30.
    QCOMPARE(frm->txtSubTotal->text(), QStringLiteral("75.00"));
    QCOMPARE(frm->txtDescuento->text(), QStringLiteral("5.00"));
    testenv::Documento(*frm, QStringLiteral("DISTRIBUIDORA NORTE"), QStringLiteral("FN-7732"));
    const int compra = testenv::GuardaEnEfectivo(*frm, true);
    QVERIFY(compra > 0);
    frm.reset();
    QCOMPARE(db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT descuento, total FROM compras WHERE clave = :c"))
                 .p(QStringLiteral("c"), compra)
                 .Abre()
                 .Fields(0)
                 .AsCurrency(),
             money::Currency(5));
    const auto trabajos = banco_.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    const QString texto = fakes::PdfText(trabajos[0].pdf);
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Descuento:\\s*\\$5\\.00"))), qPrintable(texto));
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("TOTAL:\\s*\\$75\\.00"))), qPrintable(texto));
  }

  // A ticket the engine cannot prepare (its template calls a function nobody registered) is
  // reported; the purchase is stored all the same.
  void ticketQueFalla()
  {
    Functions::Finaliza();
    testenv::ProveedorCompra(QStringLiteral("DISTRIBUIDORA NORTE"));
    testenv::ArticuloCompra(QStringLiteral("PC-TORNILLO"), QStringLiteral("TORNILLO DE PRUEBA"), 3, QStringLiteral("5"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-TORNILLO"));
    testenv::Documento(*frm, QStringLiteral("DISTRIBUIDORA NORTE"), QStringLiteral("FN-1"));
    const int compra = testenv::GuardaEnEfectivo(*frm, true);
    Functions::Inicializa();
    QVERIFY(compra > 0);
    QVERIFY(banco_.sink().jobs().isEmpty());
    QVERIFY(testenv::textos().contains(QStringLiteral("Error: No se pudo imprimir el ticket de la compra %1.").arg(compra)));
    QCOMPARE(frm->CurrentCompra->Count(), 0);
  }
};

TOLVAR_TEST_MAIN(TestTicketCompra)
#include "tst_TicketCompra.moc"
