// The purchase model without a screen or a database: the document totals and their half-unit
// rounding, the line arithmetic, the list operations with their errors, and the key choice
// of a new purchase tab.
#include "support/TestEnv.h"
#include "support/DineroQTest.h"

#include "purchasing_stock/purchases/ComprasTypes.h"

#include <functional>

using namespace ComprasTypes;
using money::Currency;

namespace {

// Parses a decimal literal such as 10.24 into a Currency. The result of parse is dereferenced
// unchecked, so pass only text that is a valid amount.
Currency C(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// A line with a tax of each rate that is not zero (IVA "002", IEPS "003").
TArticuloItem* Renglon(TCompra& compra, Currency cantidad, Currency costo, Currency descuento = Currency(),
                       Currency iva = Currency(), Currency ieps = Currency()) {
  // The purchase owns the line that Add returns; the pointer handed back to the test is good only
  // while that line exists.
  TArticuloItem* r = compra.Add();
  // Count already includes the new line, so the first one gets Index 0.
  r->Index = compra.Count() - 1;
  r->Cantidad = cantidad;
  r->Costo = costo;
  r->Descuento = descuento;
  // One base unit per purchased unit keeps the unit cost equal to Costo; renglon() covers other
  // equivalences.
  r->CantidadEqui = Currency(1);
  // A zero rate adds no tax entry at all, so such a line has an empty tax list instead of an entry
  // at 0 %.
  if (!iva.isZero()) {
    auto* t = r->ImpuestosManager().Add();
    t->SetClaveSat(QStringLiteral("002"));
    t->SetImpuesto(iva);
  }
  if (!ieps.isZero()) {
    auto* t = r->ImpuestosManager().Add();
    t->SetClaveSat(QStringLiteral("003"));
    t->SetImpuesto(ieps);
  }
  // Only a quantity below zero makes the line a return; the quantity 0 used in removeRenumera
  // stays an ordinary line.
  if (cantidad < Currency()) r->Estatus = teDevolucion;
  // Both calculations run last, once quantity, cost, discount and tax entries are in place. A test
  // that changes the line afterwards gets no recalculation from here.
  CalculaImpuestos(*r);
  RecalculaRenglon(*r);
  return r;
}

// Runs f and gives back the text of the EListaError it throws. No error gives an empty string,
// which matches none of the expected messages, so a missing error fails the comparison. Exceptions
// of other types pass through.
template <typename F>
QString MensajeDe(F&& f) {
  try {
    f();
  } catch (const EListaError& e) {
    return e.Message();
  }
  return QString();
}

} // namespace

// Qt Test runs each slot that has a _data partner once per row, and QTEST compares a value with
// the column named in its second argument. The class has no fields: every slot builds its own
// purchase or manager, so the slots can run in any order.
class TestComprasTypes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The first five columns are the inputs handed to Renglon, the last four the expected totals.
  // Only total is rounded to halves; subtotal, iva and ieps keep their decimals.
  void totales_data() {
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<Currency>("costo");
    QTest::addColumn<Currency>("descuento");
    QTest::addColumn<Currency>("tasaIva");
    QTest::addColumn<Currency>("tasaIeps");
    QTest::addColumn<Currency>("subtotal");
    QTest::addColumn<Currency>("iva");
    QTest::addColumn<Currency>("ieps");
    QTest::addColumn<Currency>("total");
    const Currency c0;
    // A positive total goes to the nearest half and a tie goes up: a fraction below .25 drops to
    // .00, from .25 up to .75 it becomes .50, and from .75 on it reaches the next whole number.
    // These four rows sit on both sides of the two limits.
    QTest::newRow("10.24 baja a 10.00") << Currency(1) << C("10.24") << c0 << c0 << c0 << C("10.24") << c0 << c0 << C("10.00");
    QTest::newRow("10.25 sube a 10.50") << Currency(1) << C("10.25") << c0 << c0 << c0 << C("10.25") << c0 << c0 << C("10.50");
    QTest::newRow("10.74 baja a 10.50") << Currency(1) << C("10.74") << c0 << c0 << c0 << C("10.74") << c0 << c0 << C("10.50");
    QTest::newRow("10.75 sube a 11.00") << Currency(1) << C("10.75") << c0 << c0 << c0 << C("10.75") << c0 << c0 << C("11.00");
    // Negative totals follow another rule: the whole fraction is dropped towards zero. The nearest
    // half to -10.60 would be -10.50, but the result is -10.00.
    QTest::newRow("-10.60 pierde la fraccion") << Currency(-1) << C("10.60") << c0 << c0 << c0 << C("-10.60") << c0 << c0
                                               << C("-10.00");
    // 3 × 10 = 30 less 100 % leaves a net of 0, and since taxes are taken on the net, the 16 % and
    // 8 % rates give 0 as well.
    QTest::newRow("descuento 100 da 0") << Currency(3) << Currency(10) << Currency(100) << Currency(16) << Currency(8) << c0
                                        << c0 << c0 << c0;
    // 2 × 50 = 100, less 10 % = 90; IVA 16 % = 14.40, IEPS 8 % = 7.20; 111.60 shows 111.50.
    QTest::newRow("impuestos sobre el neto") << Currency(2) << Currency(50) << Currency(10) << Currency(16) << Currency(8)
                                             << Currency(90) << C("14.40") << C("7.20") << C("111.50");
    // Four-decimal steps: 3 × 3.3333 = 9.9999, less 1.5 % = 9.8499 (0.149998 rounds to 0.15).
    QTest::newRow("cuatro decimales") << Currency(3) << C("3.3333") << C("1.5") << c0 << c0 << C("9.8499") << c0 << c0
                                      << C("10.00");
  }
  void totales() {
    QFETCH(Currency, cantidad);
    QFETCH(Currency, costo);
    QFETCH(Currency, descuento);
    QFETCH(Currency, tasaIva);
    QFETCH(Currency, tasaIeps);
    TCompra compra;
    TArticuloItem* r = Renglon(compra, cantidad, costo, descuento, tasaIva, tasaIeps);
    const TTotalesCompra t = CalculaTotales(compra);
    QTEST(t.SubTotal, "subtotal");
    QTEST(t.Iva, "iva");
    QTEST(t.Ieps, "ieps");
    QTEST(t.Total, "total");
    // The amount the grid shows is the line's share of the subtotal, one formula.
    QTEST(r->Importe, "subtotal");
  }

  // A purchase with no lines has totals of zero and raises no error, both through its own SubTotal
  // and through CalculaTotales.
  void vacia() {
    TCompra compra;
    const TTotal st = compra.SubTotal();
    QCOMPARE(st.SubTotal, Currency());
    QCOMPARE(CalculaTotales(compra).Total, Currency());
  }

  // A returned line lowers the subtotal and the taxes; taxes of other keys count for neither,
  // and each line's taxes add up by key.
  void devolucionEImpuestosPorClave() {
    TCompra compra;
    Renglon(compra, Currency(5), Currency(10), Currency(), Currency(16));
    Renglon(compra, Currency(-2), Currency(10), Currency(), Currency(16));
    TArticuloItem* otro = Renglon(compra, Currency(1), Currency(20), Currency(), Currency(), Currency(8));
    // This entry is added after Renglon has done its calculations. Its key is neither 002 nor 003,
    // so its 10 % of 20 = 2.00 must show up in no total: 50 + 4.80 + 1.60 is still 56.40 before
    // rounding.
    auto* isr = otro->ImpuestosManager().Add();
    isr->SetClaveSat(QStringLiteral("001"));
    isr->SetImpuesto(Currency(10));
    const TTotalesCompra t = CalculaTotales(compra);
    QCOMPARE(t.SubTotal, Currency(50));       // 50 − 20 + 20
    QCOMPARE(t.Iva, C("4.80"));               // 8.00 − 3.20
    QCOMPARE(t.Ieps, C("1.60"));
    QCOMPARE(t.Total, C("56.50"));            // 56.40
    // The entry still reports its own amount, although the document totals leave it out.
    QCOMPARE(isr->ImporteImpuesto(), Currency(2));
    // The line keeps the rates of its taxes, not amounts.
    QCOMPARE(otro->IEPS, Currency(8));
    QCOMPARE(otro->IVA, Currency());
  }

  // The unit cost and the amount follow every change of the line.
  void renglon_data() {
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<Currency>("costo");
    QTest::addColumn<Currency>("equi");
    QTest::addColumn<Currency>("descuento");
    QTest::addColumn<Currency>("precio");
    QTest::addColumn<Currency>("unitario");
    QTest::addColumn<Currency>("importe");
    QTest::addColumn<Currency>("utilidad");
    // Utilidad is the percentage over cost for the whole purchased unit: (150 − 120) / 120 = 25 %.
    // The unit cost is the cost divided by the equivalence, 120 / 12 = 10, and plays no part in
    // that margin.
    QTest::newRow("caja de 12 a costo base 10") << Currency(1) << Currency(120) << Currency(12) << Currency() << Currency(150)
                                               << Currency(10) << Currency(120) << Currency(25);
    // The discount lowers only the amount, 4 × 25 = 100 less 10 % = 90. The margin is taken on the
    // undiscounted cost: (30 − 25) / 25 = 20 %.
    QTest::newRow("costo editado con descuento") << Currency(4) << Currency(25) << Currency(1) << Currency(10) << Currency(30)
                                                << Currency(25) << Currency(90) << Currency(20);
    // With a cost of 0 there is nothing to divide by, so the margin is the fixed value -1.
    QTest::newRow("costo 0 da margen -1") << Currency(2) << Currency() << Currency(1) << Currency() << Currency(30)
                                          << Currency() << Currency() << Currency(-1);
  }
  void renglon() {
    QFETCH(Currency, cantidad);
    QFETCH(Currency, costo);
    QFETCH(Currency, equi);
    QFETCH(Currency, descuento);
    QFETCH(Currency, precio);
    // The line belongs to no purchase, which shows that RecalculaRenglon needs nothing beyond the
    // line's own fields.
    TArticuloItem r;
    r.Cantidad = cantidad;
    r.Costo = costo;
    r.CantidadEqui = equi;
    r.Descuento = descuento;
    r.Precio = precio;
    // The rate is set directly on the field, with no tax entry behind it, and RecalculaRenglon
    // works from it.
    r.IVA = Currency(16);
    RecalculaRenglon(r);
    QTEST(r.CostoUnitario, "unitario");
    QTEST(r.Importe, "importe");
    QTEST(r.Utilidad, "utilidad");
    // IVATotal is taken on cost × quantity before the discount. The row with 4 × 25 and 10 % off
    // gives 16.00, whereas the Iva of CalculaTotales is based on the net amount.
    QCOMPARE(r.IVATotal, Currency(16) / Currency(100) * (costo * cantidad));
  }

  void cuentaArticulos() {
    TCompra compra;
    TArticuloItem* a = Renglon(compra, C("1.5"), Currency(10));
    a->Tipo = 0;
    TArticuloItem* b = Renglon(compra, C("1.5"), Currency(10));
    b->Tipo = 0;
    TArticuloItem* c = Renglon(compra, Currency(3), Currency(10));
    c->Tipo = 3;
    Renglon(compra, Currency(7), Currency(10))->Tipo = 4;   // an expense item counts nothing
    // Each line of 1.5 contributes 1, so the count is 1 + 1 + 3 = 5. Adding the quantities first
    // would give 3 + 3 = 6.
    QCOMPARE(CuentaArticulos(compra).Compra, 5);
    // Status and sign are changed together, as Renglon does for a return. The 3 pieces leave
    // Compra, 5 − 3 = 2, and appear in Devueltos as a positive 3.
    c->Estatus = teDevolucion;
    c->Cantidad = Currency(-3);
    QCOMPARE(CuentaArticulos(compra).Compra, 2);
    QCOMPARE(CuentaArticulos(compra).Devueltos, 3);
  }

  void removeRenumera_data() {
    QTest::addColumn<int>("quitado");
    QTest::addColumn<QList<int>>("quedan");   // the first Cantidad of the lines left, in order
    QTest::newRow("primero") << 0 << QList<int>{1, 2, 3};
    QTest::newRow("segundo") << 1 << QList<int>{0, 2, 3};
    QTest::newRow("ultimo") << 3 << QList<int>{0, 1, 2};
  }
  void removeRenumera() {
    QFETCH(int, quitado);
    QFETCH(QList<int>, quedan);
    TCompra compra;
    // Each line's quantity equals its starting position, so it identifies the line after Index has
    // been renumbered.
    for (int i = 0; i < 4; ++i) Renglon(compra, Currency(i), Currency(1));
    TArticuloItem* r = compra.GetItem(quitado);
    compra.FocusedItem = r;
    // Remove hands ownership to the caller. Keeping the result in fuera keeps the line alive, so r
    // can still be compared below.
    std::unique_ptr<TArticuloItem> fuera = compra.Remove(r);
    QCOMPARE(fuera.get(), r);
    // The focus was on the removed line, so it has to be cleared; otherwise the purchase would
    // point at a line it no longer owns.
    QVERIFY(compra.FocusedItem == nullptr);
    QCOMPARE(compra.Count(), 3);
    for (int i = 0; i < compra.Count(); ++i) {
      QCOMPARE(compra.GetItem(i)->Index, i);
      QCOMPARE(compra.GetItem(i)->Cantidad, Currency(quedan[i]));
    }
    QCOMPARE(compra.IndexOf(r), -1);
  }

  void errores_data() {
    // The number is a position in the casos array of errores(), so rows and lambdas must be kept
    // in the same order.
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("Delete -1") << 0 << "El Indice es incorrecto";
    QTest::newRow("Delete Count") << 1 << "El Indice es incorrecto";
    QTest::newRow("GetItem Count") << 2 << "El Indice es incorrecto";
    QTest::newRow("Remove ajeno") << 3 << "No se encontró el elemento";
    QTest::newRow("Manager Delete") << 4 << "El Indice es incorrecto";
    QTest::newRow("Manager Remove ajeno") << 5 << "No se encontró el elemento";
    QTest::newRow("Manager Items") << 6 << "El Indice es incorrecto";
  }
  void errores() {
    QFETCH(int, caso);
    TCompra compra;
    Renglon(compra, Currency(1), Currency(1));
    TArticuloItem ajeno;
    TComprasManager manager;
    manager.Add();
    TCompra otra;
    // Only the lambda chosen by the row is run. The purchase and the manager hold one element
    // each, so index 1 is the first one out of range, and ajeno and otra belong to neither list.
    const std::function<void()> casos[] = {
        [&] { compra.Delete(-1); },
        [&] { compra.Delete(1); },
        [&] { compra.GetItem(1); },
        [&] { compra.Remove(&ajeno); },
        [&] { manager.Delete(1); },
        [&] { manager.Remove(&otra); },
        [&] { manager.Items(-1); },
    };
    QTEST(MensajeDe(casos[caso]), "mensaje");
    // A refused operation must leave both lists as they were.
    QCOMPARE(compra.Count(), 1);
    QCOMPARE(manager.Count(), 1);
  }

  // Initialize empties the document but keeps what ties it to its tab: Ticket, TicketNumber and
  // Loaded survive, while keys, names, discount and lines go back to their defaults.
  void initialize() {
    TCompra compra;
    compra.Ticket = 7;
    compra.TicketNumber = 2;
    compra.Loaded = true;
    compra.Clave = 15;
    compra.CveProveedor = 3;
    compra.TipoDocumento = kGasto;
    compra.NombreProveedor = QStringLiteral("PROVEEDOR");
    compra.NombreDocumento = QStringLiteral("F-1");
    compra.Descuento = Currency(5);
    // The focus points at a line that Initialize discards, so the pointer has to be reset along
    // with the list.
    compra.FocusedItem = Renglon(compra, Currency(1), Currency(1));
    compra.Initialize();
    QCOMPARE(compra.Count(), 0);
    QVERIFY(compra.FocusedItem == nullptr);
    QCOMPARE(compra.Ticket, 7);
    QCOMPARE(compra.TicketNumber, 2);
    QVERIFY(compra.Loaded);
    QCOMPARE(compra.Clave, 0);
    QCOMPARE(compra.CveProveedor, 0);
    QCOMPARE(compra.TipoDocumento, QStringLiteral("M"));
    QVERIFY(compra.NombreProveedor.isEmpty() && compra.NombreDocumento.isEmpty());
    QCOMPARE(compra.Descuento, Currency());
  }

  // The manager forgets its current purchase when that one is freed.
  void managerCurrent() {
    TComprasManager manager;
    TCompra* a = manager.Add();
    TCompra* b = manager.Add();
    manager.SetCurrentCompra(b);
    manager.Remove(a);
    QCOMPARE(manager.CurrentCompra(), b);
    // Removing a moved b to position 0 without changing the current purchase, which shows that the
    // manager follows the purchase and not its position. This call now frees b itself.
    manager.Delete(0);
    QVERIFY(manager.CurrentCompra() == nullptr);
  }

  void claves_data() {
    QTest::addColumn<QList<int>>("guardados");
    QTest::addColumn<QList<int>>("abiertos");   // Ticket of each open purchase; TicketNumber = position
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("numero");
    // The ticket is a saved one that is not open; when all saved ones are open, it is one past
    // them, 8 after 3 and 7. With nothing saved or open it starts at 0. The saved lists here are
    // in ascending order.
    QTest::newRow("nada abierto ni guardado") << QList<int>{} << QList<int>{} << 0 << 0;
    QTest::newRow("guardados 3 y 7, ninguno abierto") << QList<int>{3, 7} << QList<int>{} << 3 << 0;
    QTest::newRow("3 abierto: sigue 7") << QList<int>{3, 7} << QList<int>{3} << 7 << 1;
    QTest::newRow("3 y 7 abiertos: 8") << QList<int>{3, 7} << QList<int>{3, 7} << 8 << 2;
    QTest::newRow("un guardado cerrado vuelve") << QList<int>{0, 1, 2} << QList<int>{0, 2} << 1 << 2;
  }
  void claves() {
    QFETCH(QList<int>, guardados);
    QFETCH(QList<int>, abiertos);
    TComprasManager manager;
    for (int i = 0; i < abiertos.size(); ++i) {
      TCompra* c = manager.Add();
      c->Ticket = abiertos[i];
      c->TicketNumber = i;
    }
    QTEST(ObtieneTicket(guardados, manager), "ticket");
    QTEST(SiguienteNumeroCompra(manager), "numero");
  }

  // Numbers 1, 2, 3 with number 2 closed: the next new tab is number 4.
  void numeroTrasCerrar() {
    TComprasManager manager;
    // From C++17 on, the right side of an assignment is evaluated first, so the number is computed
    // before Add inserts the new purchase. The stored numbers are 0, 1 and 2, one less than those
    // shown.
    for (int i = 0; i < 3; ++i) manager.Add()->TicketNumber = SiguienteNumeroCompra(manager);
    // Numbers 0 and 2 remain and the next is 3, shown as 4. Using the count of open purchases
    // would give 2 again, a duplicate.
    manager.Delete(1);
    QCOMPARE(SiguienteNumeroCompra(manager) + 1, 4);
  }

  void nombreComprobante_data() {
    QTest::addColumn<QString>("letra");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("A") << "A" << "AJUSTE";
    QTest::newRow("G") << "G" << "GASTO";
    QTest::newRow("M") << "M" << "MERCANCIA";
    // A letter without a name of its own is returned unchanged.
    QTest::newRow("otro") << "X" << "X";
  }
  void nombreComprobante() {
    QFETCH(QString, letra);
    QTEST(NombreComprobante(letra), "nombre");
  }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after the class.
TOLVAR_TEST_MAIN(TestComprasTypes)
#include "tst_ComprasTypes.moc"
