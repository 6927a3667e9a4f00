// The invoice data of a sale: empty at birth, and a copy that takes the keys and appends the
// payments after those already there.
#include "support/TestEnv.h"

#include "catalogue/sat/Cfdi.Classes.h"

using Cfdi::Classes::TclsFactura;
using money::Currency;

// QtTest runs each private slot as a test of its own. One checks a newly built invoice; the other
// fills an invoice, assigns it to one that already holds data and then compares keys, amount and
// payments one by one.
class TestCfdiClasses : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void vacia()
  {
    TclsFactura f;
    QVERIFY(!f.IsPagoCredito());
    QCOMPARE(f.PagosManager()->Count(), 0);
    QVERIFY(f.ImporteTotal().isZero());
    QVERIFY(f.ClaveFormaPago().isEmpty() && f.ClaveUsoCFDI().isEmpty() && f.TipoCambio().isEmpty() &&
            f.ClaveMoneda().isEmpty() && f.Moneda().isEmpty());
  }

  void asignar()
  {
    TclsFactura origen, destino;
    origen.SetIsPagoCredito(true);
    // The amount goes in as a raw integer and is read back with raw(), so no rounding or text
    // format enters the comparison.
    origen.SetImporteTotal(Currency::fromRaw(5805000));
    origen.SetClaveFormaPago(QStringLiteral("99"));
    origen.SetClaveUsoCFDI(QStringLiteral("G03"));
    origen.SetTipoCambio(QStringLiteral("18.50"));
    origen.SetClaveMoneda(QStringLiteral("USD"));
    origen.SetMoneda(QStringLiteral("Dólar americano"));
    for (const char* n : {"CREDITO", "EFECTIVO"}) origen.PagosManager()->Add()->SetNombre(QString::fromLatin1(n));
    // The target starts with a payment and a use key of its own: TARJETA must stay first in the
    // list, while S01 must give way to G03.
    destino.PagosManager()->Add()->SetNombre(QStringLiteral("TARJETA"));
    destino.SetClaveUsoCFDI(QStringLiteral("S01"));

    destino.Assign(origen);
    // Were the invoice to append its own payments, the three names checked below would become six.
    destino.Assign(destino);   // itself: nothing
    QVERIFY(destino.IsPagoCredito());
    QCOMPARE(destino.ImporteTotal().raw(), 5805000);
    QCOMPARE(destino.ClaveFormaPago(), QStringLiteral("99"));
    QCOMPARE(destino.ClaveUsoCFDI(), QStringLiteral("G03"));
    QCOMPARE(destino.TipoCambio(), QStringLiteral("18.50"));
    QCOMPARE(destino.ClaveMoneda(), QStringLiteral("USD"));
    QCOMPARE(destino.Moneda(), QStringLiteral("Dólar americano"));
    QStringList nombres;
    for (const auto& p : destino.PagosManager()->List()) nombres << p->Nombre();
    QCOMPARE(nombres, (QStringList{"TARJETA", "CREDITO", "EFECTIVO"}));
    QCOMPARE(origen.PagosManager()->Count(), 2);
    // Both entries are named CREDITO, so only their identity is compared: the copy must hold a
    // payment of its own, not share the source's.
    QVERIFY(destino.PagosManager()->Items(1) != origen.PagosManager()->Items(0));
  }
};

TOLVAR_TEST_MAIN(TestCfdiClasses)
#include "tst_CfdiClasses.moc"
