// Payments in memory: copies between lists append in order and never share an item, a copy
// is not bound to the source's grid row, and the JSON form carries every field.
#include "support/TestEnv.h"

#include "sales/PagoTypes.h"

using money::Currency;
using PagoTypes::TPagoItem;
using PagoTypes::TPagosManager;
using PagoTypes::TTiposPagosManager;

namespace {

// The list creates and keeps the item. The pointer returned is only for further setters, such as
// SetTag(9) below, and callers must not delete it.
TPagoItem* Pago(TPagosManager& lista, const QString& nombre, int importe)
{
  TPagoItem* p = lista.Add();
  p->SetNombre(nombre);
  p->SetImporte(Currency(importe));
  return p;
}

QStringList Nombres(const TPagosManager& lista)
{
  // Names come out in list order, so comparing the result checks the order of the items as well as
  // their presence.
  QStringList r;
  for (const auto& p : lista.List()) r << p->Nombre();
  return r;
}

} // namespace

class TestPagoTypes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void asignarAgregaDetras()
  {
    TPagosManager origen, destino;
    Pago(destino, QStringLiteral("A"), 1);
    Pago(destino, QStringLiteral("B"), 2);
    // A tag on the source only: C lands at index 2 of destino, behind A and B, and its copy must
    // still show tag 0.
    Pago(origen, QStringLiteral("C"), 3)->SetTag(9);
    Pago(origen, QStringLiteral("D"), 4);
    Pago(origen, QStringLiteral("E"), 5);
    destino.Assign(origen);
    QCOMPARE(Nombres(destino), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(destino.Items(2)->Tag(), 0);
    // Different pointers, and then a cleared source: if the lists shared items, E at index 4 could
    // no longer be read with its amount of 5.
    QVERIFY(destino.Items(2) != origen.Items(0));
    origen.Clear();
    QCOMPARE(destino.Items(4)->Importe(), Currency(5));

    // A list of payment kinds is another class: nothing is copied, in either direction.
    TTiposPagosManager tipos;
    tipos.Add()->SetNombre(QStringLiteral("EFECTIVO"));
    destino.Assign(tipos);
    tipos.Assign(destino);
    QCOMPARE(destino.Count(), 5);
    QCOMPARE(tipos.Count(), 1);
    // Assigning a list to itself must leave 5 items; appending its own items would give 10.
    destino.Assign(destino);
    QCOMPARE(destino.Count(), 5);
  }

  void vaciar()
  {
    TPagosManager lista;
    // Clearing an empty list is allowed, and an index with no item gives nullptr.
    lista.Clear();
    QCOMPARE(lista.Count(), 0);
    QCOMPARE(lista.Items(0), nullptr);
    // Clear must also drop the focused item, or the list would go on pointing at an item it no
    // longer holds.
    lista.SetFocusedItem(Pago(lista, QStringLiteral("A"), 1));
    lista.Clear();
    QCOMPARE(lista.Count(), 0);
    QCOMPARE(lista.FocusedItem(), nullptr);
  }

  void copiaTodoMenosLaFila()
  {
    TPagoItem p;
    p.SetClave(3);
    p.SetModo(PagoTypes::kModoDolares);
    // Raw amounts keep the sample consistent: 105000 at a rate of 18 gives the 1890000 set as the
    // real amount.
    p.SetDolares(Currency::fromRaw(105000));
    p.SetTipoCambio(Currency(18));
    p.SetImporteReal(Currency::fromRaw(1890000));
    p.SetClaveSat(QStringLiteral("01"));
    p.SetAbrirCajon(true);
    p.SetTag(4);
    TPagoItem c;
    // The target's tag differs both from the source's 4 and from the 0 of a new item, so copying
    // the tag and resetting it would each be noticed.
    c.SetTag(1);
    c.Assign(p);
    QCOMPARE(c.Clave(), 3);
    QCOMPARE(c.Modo(), QStringLiteral("DOLARES"));
    QCOMPARE(c.Dolares().raw(), 105000);
    QCOMPARE(c.ImporteReal().raw(), 1890000);
    QCOMPARE(c.ClaveSat(), QStringLiteral("01"));
    QVERIFY(c.AbrirCajon());
    QCOMPARE(c.Tag(), 1);
  }

  void json()
  {
    TPagoItem p;
    p.SetClave(2);
    p.SetNombre(QStringLiteral("CRÉDITO 30 DÍAS"));
    p.SetModo(PagoTypes::kModoCredito);
    p.SetImporte(Currency::fromRaw(12345678));
    // A third of the amount: 3 x 4115226 = 12345678, in line with the 3 payments set below.
    p.SetMontoParcialidades(Currency::fromRaw(4115226));
    p.SetFechaPrimerPago(QStringLiteral("15/02/2026"));
    p.SetPagos(3);
    p.SetClaveSat(QStringLiteral("99"));
    const QString texto = p.ToJsonString();
    // The exact text pins the key's spelling, the value being a string and the absence of spaces
    // around the colon.
    QVERIFY(texto.contains(QStringLiteral("\"claveSat\":\"99\"")));
    const auto q = TPagoItem::FromJsonString(texto);
    QCOMPARE(q->Clave(), 2);
    QCOMPARE(q->Nombre(), p.Nombre());
    QCOMPARE(q->Modo(), QStringLiteral("CREDITO"));
    QCOMPARE(q->Importe().raw(), 12345678);
    QCOMPARE(q->MontoParcialidades().raw(), 4115226);
    QCOMPARE(q->FechaPrimerPago(), QStringLiteral("15/02/2026"));
    QCOMPARE(q->Pagos(), 3);
    // Valid JSON whose top level is an array is refused by an exception, not turned into an empty
    // item.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TPagoItem::FromJsonString(QStringLiteral("[1, 2]")));
  }
};

TOLVAR_TEST_MAIN(TestPagoTypes)
#include "tst_PagoTypes.moc"
