// "Reimprimir" of the purchase query: the listed purchase's ticket reaches the ticket printer
// through the shipped template, with the purchase's document and total on it.
#include "support/BancoImpresion.h"
#include "support/CatalogoCompras.h"
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"

#include "cash_reports/Functions.h"
#include "fakes/PdfTools.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/queries/ConsulCompra.h"
#include "sales/PagoTypes.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

using money::Currency;

// Stores one purchase directly through the save code, then finds it in the query window and
// reprints it from there. The print bench is prepared once and opened and closed around each test,
// and its sink collects the print jobs that the test reads back as PDF text.
class TestConsulCompraTicket : public QObject {
  Q_OBJECT

  testenv::TBancoImpresion banco_;

private slots:
  void initTestCase() {
    QVERIFY(banco_.Prepara());
    // The templates call functions registered here; without them the ticket cannot be prepared.
    Functions::Inicializa();
  }
  void cleanupTestCase() { Functions::Finaliza(); }
  void init() {
    QVERIFY(banco_.Abre(false));   // the shipped templates
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
  }
  void cleanup() {
    QCOMPARE(ui::DialogTester::pendingModals(), 0);
    QVERIFY(banco_.Cierra());
  }

  void reimprime() {
    testenv::CatalogoCompras cat(banco_.conn());
    ComprasTypes::TCompra compra;
    testenv::PreparaCompra(compra, cat.Proveedor, QStringLiteral("FAC-4417"));
    testenv::RenglonCompra(banco_.conn(), compra, cat.Normal, Currency(3), Currency(10), 0, cat.Tienda);
    // Taken after the line is added, since the payment below has to cover the total of the
    // finished purchase.
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat.Tienda);
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    const int clave = CompraGuardado::GuardaCompra(banco_.conn(), compra, pagos, p).Clave;
    QVERIFY(clave > 0);
    // Saving this way prints nothing, so the single job found later can only come from the
    // reprint.
    QVERIFY(banco_.sink().jobs().isEmpty());

    ConsulCompra::TfrmConsulCompra w;
    w.resize(1300, 750);
    testenv::muestra(&w);
    w.InicializaModulo();
    testenv::clic(w.btnBuscar);
    QCOMPARE(w.Filas().size(), size_t(1));
    // The reprint works on the listed purchase, so its row is made current before the click.
    w.lstCompras->setCurrentIndex(w.lstCompras->model()->index(0, 0));
    testenv::clic(w.btnReimprimir);

    // Checked before the jobs, so a reported printing error shows its own text instead of just a
    // wrong job count.
    QCOMPARE(testenv::textos(), QStringList());
    const auto trabajos = banco_.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    QCOMPARE(trabajos[0].printer, QStringLiteral("TICKET"));
    const QString texto = fakes::PdfText(trabajos[0].pdf);
    // Two fixed decimals and no thousands separator: a total of 30 is looked for as "$30.00".
    const QString total = QStringLiteral("$") + QString::number(p.rTotal.toDouble(), 'f', 2);
    for (const QString& esperado : {QStringLiteral("FAC-4417"), total})
      QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral(" in:\n") + texto));
  }
};

TOLVAR_TEST_MAIN(TestConsulCompraTicket)
#include "tst_ConsulCompraTicket.moc"
