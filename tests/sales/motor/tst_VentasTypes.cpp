// The open ticket in memory: the line price with card commission and discount, the split of a
// price with its taxes into base, IVA and IEPS, rounding to halves, the ticket totals to the
// ten-thousandth under the sales screen's round-down mode, and the owning lists.
#include "support/TestEnv.h"

#include "sales/motor/VentasTypes.h"

using money::Currency;
using money::RoundingMode;
using namespace VentasTypes;

namespace {

// Checks the arithmetic of an open ticket purely in memory. linea adds a line to a TVenta, and
// precia takes it through the price, the base without taxes and the tax amounts; Totales then adds
// the lines up for the header. Cases that depend on cutting hold a ModoVentas, because the
// rounding mode belongs to the thread and not to the ticket. Expected figures are literals to four
// decimals, so a change in where a value is cut shows up in the last digit. The cases at the end
// cover copying, removal and lookup in the lists.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// The sales screen's thread cuts every stored product down; restored after each case.
class ModoVentas {
public:
  // The member initialiser reads the old mode before the body changes it. A failed QCOMPARE
  // returns from the slot early, and the destructor still puts the mode back for the next case.
  ModoVentas() : antes_(money::threadRoundingMode()) { money::setThreadRoundingMode(RoundingMode::Down); }
  ~ModoVentas() { money::setThreadRoundingMode(antes_); }

private:
  RoundingMode antes_;
};

// The key is stored as given, with its leading zeros, and the rate is a percentage. The new entry
// belongs to the line's tax list.
void agregaImpuesto(TArticuloItem& l, const QString& claveSat, const char* tasa) {
  auto* t = l.ImpuestosManager().Add();
  t->SetClaveSat(claveSat);
  t->SetImpuesto(c(tasa));
}

// A line priced the way the sales screen prices it: price, taxes split, amounts.
TArticuloItem* linea(TVenta& v, const char* precio, const char* cantidad, int tipo = 3) {
  // The ticket owns the line; the pointer is only for filling it in. The line has no amount until
  // precia runs. Types used here are 0 for bulk, 1 for kits, 2 for articles not stocked and 3 for
  // normal ones.
  TArticuloItem* l = v.Add();
  l->PrecioOriginal = c(precio);
  l->Precio = l->PrecioOriginal;
  l->Cantidad = c(cantidad);
  l->Tipo = tipo;
  return l;
}

// The order matters: the base is taken from the price after commission and discount, and the tax
// amounts from that base. Rounding to halves enters only in the first step.
void precia(TArticuloItem& l, bool redondeo = false) {
  AplicaPrecio(l, redondeo);
  CalculaPrecioBase(l);
  CalculaImpuestos(l);
}

} // namespace

// Needs no setup or cleanup slots: each case builds its own tickets and lists, and what the cases
// share is the thread's rounding mode.
class TestVentasTypes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // --- Rounding to halves ------------------------------------------------------------------

  void redondeaAMedios_data() {
    QTest::addColumn<Currency>("importe");
    QTest::addColumn<Currency>("esperado");
    // The rows sit on both sides of each limit: a fraction under .25 drops to .00, from .25 up to
    // .75 it becomes .50, and from .75 it goes to the next whole number. 12.2499 shows that the
    // value is not rounded to cents first, which would make it 12.25 and then 12.50.
    QTest::newRow("12.24") << c("12.24") << c("12.00");
    QTest::newRow("12.25") << c("12.25") << c("12.50");
    QTest::newRow("12.74") << c("12.74") << c("12.50");
    QTest::newRow("12.75") << c("12.75") << c("13.00");
    QTest::newRow("12.00") << c("12.00") << c("12.00");
    QTest::newRow("-3.80 conserva su entero") << c("-3.80") << c("-3.00");
    QTest::newRow("12.2499") << c("12.2499") << c("12.00");
    QTest::newRow("99.80") << c("99.80") << c("100.00");
  }
  void redondeaAMedios() {
    QFETCH(Currency, importe);
    QFETCH(Currency, esperado);
    // Line amounts and ticket totals go through two functions that must agree on all these values.
    QCOMPARE(RedondeaImporte(importe), esperado);
    QCOMPARE(RedondeaTotal(importe), esperado);
  }

  // A stored sale keeps its lines' price, discount and quantity and what they came to, not the
  // rounding setting it was priced with: the lines rounded that add up to that sum tell it was
  // on; where the sum cannot tell, the setting now decides. Each line's amount is then the one
  // the pricing step gave it.
  void redondeoDeVentaGuardada_data() {
    QTest::addColumn<QStringList>("lineas");   // "tipo precio cantidad descuento"
    QTest::addColumn<bool>("redondeoVenta");
    QTest::addColumn<bool>("redondeoAhora");
    QTest::addColumn<bool>("esperado");
    // Unrounded, the lines come to 10.40, 55.65, 25.00 and 37.2073, in all 128.2573. Rounded, the
    // three bulk ones become 10.50, 55.50 and 37.00 and the sum is 128.00. The two sums differ, so
    // the stored one tells which setting was used.
    const QStringList granel{"0 26 0.4 0", "0 159 0.35 0", "3 12.50 2 0", "0 31.90 1.333 12.5"};
    QTest::newRow("redondeada, ajuste apagado después") << granel << true << false << true;
    QTest::newRow("sin redondear, ajuste encendido después") << granel << false << true << false;
    QTest::newRow("redondeada, mismo ajuste") << granel << true << true << true;
    QTest::newRow("sin redondear, mismo ajuste") << granel << false << false << false;
    // Nothing to round: the setting now.
    QTest::newRow("sin granel, ajuste encendido") << QStringList{"3 12.50 2 0"} << false << true << true;
    QTest::newRow("sin granel, ajuste apagado") << QStringList{"3 12.50 2 0"} << true << false << false;
    // 10.30 gives 10.50 and 10.20 gives 10.00: both sums are the same.
    QTest::newRow("redondeos que se anulan") << QStringList{"0 10.30 1 0", "0 10.20 1 0"} << true << false << false;
  }
  void redondeoDeVentaGuardada() {
    QFETCH(QStringList, lineas);
    QFETCH(bool, redondeoVenta);
    QFETCH(bool, redondeoAhora);
    QFETCH(bool, esperado);
    // Has to be in place before the first line is priced: 31.90 less 12.5 % times 1.333 is
    // 37.2073625, and the amount depends on the cut.
    ModoVentas modo;
    TVenta v;
    std::vector<TLineaGuardada> guardadas;
    Currency suma;
    for (const QString& texto : lineas) {
      const QStringList campos = texto.split(QLatin1Char(' '));
      TArticuloItem* l = linea(v, qPrintable(campos[1]), qPrintable(campos[2]), campos[0].toInt());
      l->Descuento = c(qPrintable(campos[3]));
      // Priced with the setting in force at the time of the sale; the present setting comes in
      // only at the final check.
      precia(*l, redondeoVenta);
      suma += l->Importe;
      // Keeps just what a stored line has: type, quantity, price and discount. The amount is left
      // out and has to be worked out again from these.
      guardadas.push_back({l->Tipo, l->Cantidad, l->Precio, l->Descuento});
      QCOMPARE(ImporteGuardado(guardadas.back(), redondeoVenta), l->Importe);
    }
    // Takes the lines, their sum and the present setting, which decides only when rounded and
    // unrounded lines give the same sum.
    QCOMPARE(RedondeoGuardado(guardadas, suma, redondeoAhora), esperado);
  }

  // --- The line price ---------------------------------------------------------------------

  void aplicaPrecio_data() {
    QTest::addColumn<Currency>("precio");
    QTest::addColumn<Currency>("comision");
    QTest::addColumn<Currency>("descuento");
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("redondeo");
    QTest::addColumn<Currency>("precioFinal");
    QTest::addColumn<Currency>("neto");
    QTest::addColumn<Currency>("importe");
    // 10 less 33.3333 % is 6.66667; cutting gives 6.6666 where rounding would give 6.6667.
    QTest::newRow("descuento 33.3333: neto cortado, no redondeado")
        << c("10") << c("0") << c("33.3333") << c("1") << 3 << false << c("10") << c("6.6666") << c("6.6666");
    QTest::newRow("comisión 3.5") << c("10") << c("3.5") << c("0") << c("1") << 3 << false << c("10.35") << c("10.35")
                                  << c("10.35");
    // The discount applies to the price with commission: 10 x 1.035 = 10.35, less 10 % = 9.315,
    // and times 2 = 18.63.
    QTest::newRow("comisión y descuento 10")
        << c("10") << c("3.5") << c("10") << c("2") << 3 << false << c("10.35") << c("9.315") << c("18.63");
    // Only the amount goes to halves; the unit price and the net price stay at 12.30.
    QTest::newRow("granel a medios") << c("12.30") << c("0") << c("0") << c("1") << 0 << true << c("12.30")
                                     << c("12.30") << c("12.50");
    // Same price with rounding on, but type 3: the setting reaches bulk lines only.
    QTest::newRow("normal no se redondea") << c("12.30") << c("0") << c("0") << c("1") << 3 << true << c("12.30")
                                           << c("12.30") << c("12.30");
    QTest::newRow("granel sin Redondeo") << c("12.30") << c("0") << c("0") << c("1") << 0 << false << c("12.30")
                                         << c("12.30") << c("12.30");
    // 0.755 kg at 17.99: 13.58245 is cut to 13.5824.
    QTest::newRow("peso por precio cortado") << c("17.99") << c("0") << c("0") << c("0.755") << 0 << false
                                             << c("17.99") << c("17.99") << c("13.5824");
  }
  void aplicaPrecio() {
    QFETCH(Currency, precio);
    QFETCH(Currency, comision);
    QFETCH(Currency, descuento);
    QFETCH(Currency, cantidad);
    QFETCH(int, tipo);
    QFETCH(bool, redondeo);
    ModoVentas modo;
    TArticuloItem l;
    l.PrecioOriginal = precio;
    l.Precio = precio;
    l.ComisionTarjeta = comision;
    l.Descuento = descuento;
    l.Cantidad = cantidad;
    l.Tipo = tipo;
    AplicaPrecio(l, redondeo);
    QTEST(l.Precio, "precioFinal");
    // This field follows the final price even when there is no commission.
    QCOMPARE(l.PrecioComisionTarjeta, l.Precio);
    QTEST(l.PrecioNeto, "neto");
    QTEST(l.Importe, "importe");
    // Again: the price starts from the base price, so nothing compounds.
    AplicaPrecio(l, redondeo);
    QTEST(l.Precio, "precioFinal");
    QTEST(l.Importe, "importe");
  }

  // Taking the commission off has to bring back exactly 10. That works because the price is worked
  // out again from PrecioOriginal; starting from Precio would leave 10.35.
  void comisionSeQuitaYPone() {
    ModoVentas modo;
    TArticuloItem l;
    l.PrecioOriginal = l.Precio = c("10");
    l.Cantidad = c("1");
    l.ComisionTarjeta = c("3.5");
    AplicaPrecio(l, false);
    QCOMPARE(l.Precio, c("10.35"));
    l.ComisionTarjeta = Currency();
    AplicaPrecio(l, false);
    QCOMPARE(l.Precio, c("10"));
    QCOMPARE(l.Importe, c("10"));
  }

  // --- Taxes included in the price ----------------------------------------------------------

  void impuestos_data() {
    QTest::addColumn<Currency>("precio");
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<Currency>("descuento");
    // claves and tasas are parallel lists: the rate at one position belongs to the key at the same
    // position.
    QTest::addColumn<QStringList>("claves");
    QTest::addColumn<QStringList>("tasas");
    QTest::addColumn<double>("precioBase");
    QTest::addColumn<Currency>("subtotal");
    QTest::addColumn<Currency>("iva");
    QTest::addColumn<Currency>("ieps");
    QTest::addColumn<Currency>("total");
    QTest::newRow("116 x 2 con IVA 16") << c("116") << c("2") << c("0") << QStringList{"002"} << QStringList{"16"}
                                        << 100.0 << c("200") << c("32") << c("0") << c("232");
    // Both taxes are taken on the same base, so their rates add: 124 / 1.24 = 100, giving 16 and
    // 8. Charging one on top of the other would divide by 1.16 x 1.08 instead.
    QTest::newRow("124 con IVA 16 e IEPS 8") << c("124") << c("1") << c("0") << QStringList{"002", "003"}
                                             << QStringList{"16", "8"} << 100.0 << c("100") << c("16") << c("8")
                                             << c("124");
    // A tax with a key other than 002 or 003 still lowers the base, 116 / 1.16 = 100, but its 16
    // appears in neither IVA nor IEPS. The total stays at 116, more than the subtotal and the two
    // taxes together.
    QTest::newRow("clave 001: entra en la base, sin importe")
        << c("116") << c("1") << c("0") << QStringList{"001"} << QStringList{"16"} << 100.0 << c("100") << c("0")
        << c("0") << c("116");
    // Keys are compared as whole text, so a missing zero is enough to keep a tax out of IVA. The
    // two rates still add to 16 for the base.
    QTest::newRow("claves 02 y 2 no son IVA")
        << c("116") << c("1") << c("0") << QStringList{"02", "2"} << QStringList{"8", "8"} << 100.0 << c("100")
        << c("0") << c("0") << c("116");
    QTest::newRow("sin impuestos") << c("50") << c("3") << c("0") << QStringList{} << QStringList{} << 50.0
                                   << c("150") << c("0") << c("0") << c("150");
    // The taxes follow the price after the line discount: 116 less 10 % is 104.40, base 90.
    QTest::newRow("después del descuento") << c("116") << c("2") << c("10") << QStringList{"002"}
                                           << QStringList{"16"} << 90.0 << c("180") << c("28.8") << c("0")
                                           << c("208.8");
    // 10 / 1.16 = 8.62068965...: each amount is cut once, from the exact base.
    QTest::newRow("base periódica, cortada") << c("10") << c("3") << c("0") << QStringList{"002"}
                                             << QStringList{"16"} << 10.0 / 1.16 << c("25.862") << c("4.1379")
                                             << c("0") << c("30");
  }
  void impuestos() {
    QFETCH(Currency, precio);
    QFETCH(Currency, cantidad);
    QFETCH(Currency, descuento);
    QFETCH(QStringList, claves);
    QFETCH(QStringList, tasas);
    QFETCH(double, precioBase);
    ModoVentas modo;
    TVenta v;
    // Price and quantity start at zero and are replaced below. Setting PrecioOriginal is enough,
    // since AplicaPrecio fills Precio from it.
    TArticuloItem* l = linea(v, "0", "0");
    l->PrecioOriginal = precio;
    l->Cantidad = cantidad;
    l->Descuento = descuento;
    for (int i = 0; i < claves.size(); ++i) agregaImpuesto(*l, claves[i], tasas[i].toLatin1().constData());
    precia(*l);
    // The base is a double and is not cut, hence a tolerance; 10 / 1.16 has no exact value.
    QVERIFY(qAbs(l->PrecioBase() - precioBase) < 1e-9);
    // Pricing leaves these two fields at zero. The amounts are in the tax list and are read
    // through ImporteIVA and ImporteIEPS.
    QCOMPARE(l->IVA, Currency());
    QCOMPARE(l->IEPS, Currency());
    // The total is what is charged, not the sum of the parts: for 3 units at 10 with IVA 16, the
    // parts are 25.862 and 4.1379, or 29.9999, and the total is 30.
    const TTotalesVenta t = Totales(v, false);
    QTEST(t.rSubtotal, "subtotal");
    QTEST(t.rIva, "iva");
    QTEST(t.rIeps, "ieps");
    QTEST(t.rTotal, "total");
    // The tax list carries the same amounts the header adds up; other keys get none.
    QCOMPARE(l->ImporteIVA(), t.rIva);
    QCOMPARE(l->ImporteIEPS(), t.rIeps);
    for (const auto& imp : l->ImpuestosManager().List())
      if (imp->ClaveSat() != QLatin1String("002") && imp->ClaveSat() != QLatin1String("003"))
        QCOMPARE(imp->ImporteImpuesto(), Currency());
  }

  void precioBaseDirecto() {
    // A line whose base price is given: 10 x 2 at IVA 16 % carries 3.2.
    ModoVentas modo;
    TVenta v;
    TArticuloItem* l = v.Add();
    agregaImpuesto(*l, QStringLiteral("002"), "16");
    l->SetPrecioBase(c("10"));
    l->Cantidad = c("2");
    // Called for its effect, not its result: this line never went through precia, and its tax
    // amount is checked right after.
    v.SubTotal();
    QCOMPARE(l->ImpuestosManager().Items(0)->ImporteImpuesto(), c("3.2"));
    QCOMPARE(v.IVA(), c("3.2"));
  }

  void fraccionesSeCortan() {
    // 3 x 3.44443 would be 10.33329: stored 10.3332, never rounded up.
    ModoVentas modo;
    TVenta v;
    TArticuloItem* l = v.Add();
    // The base is set directly, with no price behind it, so the subtotal depends only on base,
    // quantity and the cut.
    l->SetPrecioBase(c("3.4444"));
    l->Cantidad = c("3");
    QCOMPARE(v.SubTotal(), c("10.3332"));
    // 1 / 3 of a 1.00 base per unit: 0.33333... is 0.3333.
    l->SetPrecioBase(c("1"), c("200"));
    // The 200 is a percentage, so the base is 1 / (1 + 2). The quantity has to go back from 3 to
    // 1: three thirds would come to about 1 and hide the cut.
    l->Cantidad = c("1");
    QCOMPARE(v.SubTotal(), c("0.3333"));
  }

  void totales_data() {
    QTest::addColumn<bool>("redondeoTotal");
    QTest::addColumn<Currency>("total");
    QTest::newRow("sin redondeo") << false << c("99.80");
    // 49.90 x 2 = 99.80, and a fraction of .80 goes up to the next whole number.
    QTest::newRow("redondeo a medios") << true << c("100.00");
  }
  void totales() {
    QFETCH(bool, redondeoTotal);
    ModoVentas modo;
    TVenta v;
    precia(*linea(v, "49.90", "2"));
    QTEST(Totales(v, redondeoTotal).rTotal, "total");
    // Rounding the total changes only the result of Totales; the ticket itself still answers
    // 99.80.
    QCOMPARE(v.Total(), c("99.80"));
  }

  // What the customer pays is split into subtotal, IVA and IEPS: line by line and for the
  // ticket, base + IVA + IEPS is the amount charged, short only by the ten-thousandths each
  // figure cuts (at most one per figure). Lines are "precio cantidad tipo descuento claves",
  // the taxes as clave:tasa joined by "+"; bulk lines (type 0) rounded to halves when
  // redondeo is on.
  void cifrasDelTicket_data() {
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<bool>("redondeo");
    QTest::addColumn<bool>("redondeoTotal");
    QTest::addColumn<bool>("devolucion");
    QTest::addColumn<Currency>("total");
    // The lines come to 232, 50, 124, 33.75 and 138, which is 577.75. The fourth is 12.50 less 10
    // %, 11.25, times 3.
    const QStringList mixto{"116 2 3 0 002:16", "50 1 3 0 002:0", "124 1 3 0 002:16+003:8", "12.50 3 3 10 002:16",
                            "138 1 1 0 002:16"};
    QTest::newRow("IVA 16 y 0, IEPS 8, descuento, paquete") << mixto << false << false << false << c("577.75");
    QTest::newRow("232 con IVA 16 e IEPS 8") << QStringList{"232 1 3 0 002:16+003:8"} << false << false << false
                                             << c("232");
    // 1.950 kg at 29.00 is 56.55, charged 56.50; 0.355 kg at 23.90 is 8.4845, charged 8.50.
    QTest::newRow("granel redondeado a medios")
        << (mixto + QStringList{"29 1.95 0 0 002:16", "23.90 0.355 0 0 002:16+003:8"}) << true << false << false
        << c("642.75");
    // Same lines as the row before with rounding off: 577.75 + 56.55 + 8.4845 = 642.7845.
    QTest::newRow("granel sin redondeo")
        << (mixto + QStringList{"29 1.95 0 0 002:16", "23.90 0.355 0 0 002:16+003:8"}) << false << false << false
        << c("642.7845");
    // The discount comes before the rounding: 26 less 5 % is 24.70, times 0.4 is 9.88, charged as
    // 10.00. Rounding first would turn 10.40 into 10.50.
    QTest::newRow("granel redondeado con descuento") << QStringList{"26 0.4 0 5 002:16"} << true << false << false
                                                     << c("10");
    QTest::newRow("total redondeado a medios") << QStringList{"49.90 2 3 0 002:16"} << false << true << false
                                               << c("100");
    // A return keeps positive amounts: 56.50 for the bulk line plus 116.
    QTest::newRow("devolución con granel redondeado")
        << QStringList{"29 1.95 0 0 002:16", "116 1 3 0 002:16"} << true << false << true << c("172.50");
  }
  void cifrasDelTicket() {
    QFETCH(QStringList, lineas);
    QFETCH(bool, redondeo);
    QFETCH(bool, redondeoTotal);
    QFETCH(bool, devolucion);
    ModoVentas modo;
    TVenta v;
    if (devolucion) {
      v.Comprobante = QStringLiteral("DEVOLUCION");
      v.TipoComprobante = QStringLiteral("D");
    }
    // The smallest step a Currency can hold, one ten-thousandth. It is the unit of the allowed
    // shortfall below.
    const Currency corte = Currency::fromRaw(1);
    for (const QString& texto : lineas) {
      const QStringList p = texto.split(QLatin1Char(' '));
      TArticuloItem* l = linea(v, p[0].toLatin1().constData(), p[1].toLatin1().constData(), p[2].toInt());
      l->Descuento = c(p[3].toLatin1().constData());
      // Each piece is clave:tasa, so 002:16+003:8 adds two taxes to the same line.
      for (const QString& t : p[4].split(QLatin1Char('+')))
        agregaImpuesto(*l, t.section(QLatin1Char(':'), 0, 0), t.section(QLatin1Char(':'), 1).toLatin1().constData());
      precia(*l, redondeo);
      const Currency partes = l->ImporteBase(Currency(100), RoundingMode::Down) + l->ImporteIVA() + l->ImporteIEPS();
      // The parts may fall short but must not exceed the amount, by at most one step for each of
      // the three figures. For 232 with 16 and 8 they are 187.0967, 29.9354 and 14.9677, together
      // 231.9998, which is 2 steps short.
      QVERIFY2(partes <= l->Importe && l->Importe - partes <= corte * 3,
               qPrintable(texto + QStringLiteral(": ") + partes.toSqlText() + QStringLiteral(" de ") +
                          l->Importe.toSqlText()));
    }
    const TTotalesVenta t = Totales(v, redondeoTotal);
    QTEST(t.rTotal, "total");
    // The rounding of the ticket total is taken out first, as the taxes are split from the line
    // amounts: a total of 100 with 0.20 of rounding is compared as 99.80.
    const Currency cobrado = t.rTotal - t.rRedondeo, partes = t.rSubtotal + t.rIva + t.rIeps;
    // The allowance grows with the ticket: three cut figures for each line.
    QVERIFY2(partes <= cobrado && cobrado - partes <= corte * (3 * int(lineas.size())),
             qPrintable(partes.toSqlText() + QStringLiteral(" de ") + cobrado.toSqlText()));
    // The line rows carry what the header adds up.
    Currency iva, ieps;
    for (const auto& l : v.List()) {
      iva += l->ImporteIVA();
      ieps += l->ImporteIEPS();
    }
    QCOMPARE(iva, t.rIva);
    QCOMPARE(ieps, t.rIeps);
  }

  void cuentaArticulos() {
    ModoVentas modo;
    TVenta v;
    // An empty ticket gives zeros for each figure instead of failing.
    QCOMPARE(v.SubTotal(), Currency());
    QCOMPARE(v.IVA(), Currency());
    QCOMPARE(v.IEPS(), Currency());
    QCOMPARE(v.Total(), Currency());
    QCOMPARE(v.CountArticulos(), 0);
    precia(*linea(v, "10", "2.5", 0));   // bulk: one article whatever it weighs
    precia(*linea(v, "10", "3", 3));
    precia(*linea(v, "10", "2", 1));     // kit
    precia(*linea(v, "10", "4", 2));     // not stocked
    v.SubTotal();
    QCOMPARE(v.CountArticulos(), 6);
    // Half a unit of a normal article brings the sum to 6.5, which shows that the fraction is
    // dropped from the count and not rounded up.
    precia(*linea(v, "10", "0.5", 3));
    v.SubTotal();
    QCOMPARE(v.CountArticulos(), 6);     // 6.5 counts as 6
  }

  // --- Lists ------------------------------------------------------------------------------------

  void asignaCopiaLineasYFoco() {
    TVenta origen(2, 500, 5, QStringLiteral("7"), QStringLiteral("TICKET"), 3);
    for (int i = 0; i < 3; ++i) {
      TArticuloItem* l = linea(origen, "10", "1");
      l->Codigo = QString::number(i);
      agregaImpuesto(*l, QStringLiteral("002"), "16");
      // Gives the line an equivalence as well as a tax, so that both nested lists are seen to be
      // copied.
      l->EqManager().Add()->Nombre = QStringLiteral("PIEZA");
      l->SetPrecioBase(c("8.6206"));
    }
    // Points at a line inside the source; a plain copy of this pointer would still lead there
    // after Assign.
    origen.FocusedItem = origen.Items(1);
    TVenta copia;
    copia.Assign(&origen);
    QCOMPARE(copia.Count(), 3);
    QCOMPARE(copia.TipoComprobante, QStringLiteral("T"));
    QCOMPARE(copia.Cliente, 3);
    for (int i = 0; i < 3; ++i) {
      // A different address means the copy owns lines of its own; the tax lists are checked the
      // same way below.
      QVERIFY(copia.Items(i) != origen.Items(i));
      QCOMPARE(copia.Items(i)->Codigo, QString::number(i));
      QVERIFY(&copia.Items(i)->ImpuestosManager() != &origen.Items(i)->ImpuestosManager());
      QCOMPARE(copia.Items(i)->ImpuestosManager().Count(), 1);
      QCOMPARE(copia.Items(i)->EqManager().Count(), 1);
      QCOMPARE(copia.Items(i)->PrecioBase(), origen.Items(i)->PrecioBase());
    }
    // The copy's focus is its own line, so it survives the source being emptied.
    QCOMPARE(copia.FocusedItem, copia.Items(1));
    // Destroys the source's lines, so the next check reads the focused line when only the copy is
    // left.
    origen.Clear();
    QCOMPARE(copia.FocusedItem->Codigo, QStringLiteral("1"));
  }

  void errores() {
    TVenta v;
    TArticuloItem* l = v.Add();
    // Never added to the ticket, so Remove has to refuse it instead of leaving the list as it was
    // in silence.
    TArticuloItem ajena;
    try {
      v.Remove(&ajena);
      QFAIL("sin error");
    } catch (const EListaError& e) {
      QCOMPARE(e.Message(), QStringLiteral("No se encontró el elemento"));
    }
    try {
      // The count is one past the last valid index, here 1 with a single line.
      v.Delete(v.Count());
      QFAIL("sin error");
    } catch (const EListaError& e) {
      QCOMPARE(e.Message(), QStringLiteral("El Indice es incorrecto"));
    }
    // A line taken out is handed back, not destroyed.
    auto fuera = v.Remove(l);
    // Remove returns the owner of the line, so l stays valid for as long as fuera lives.
    QCOMPARE(fuera.get(), l);
    QCOMPARE(v.Count(), 0);

    TVentasManager m;
    // The manager takes ownership of the ticket; its only valid index is then 0, which makes
    // Delete(1) fail.
    m.Add(std::make_unique<TVenta>());
    QVERIFY_THROWS_EXCEPTION(EListaError, m.Delete(1));
    TVenta otra;
    QVERIFY_THROWS_EXCEPTION(EListaError, m.Remove(&otra));
    m.Remove(m.Items(0));
    QCOMPARE(m.Count(), 0);
  }

  void inicializaYContenido() {
    TVenta v(1, 100, 5, QStringLiteral("9"), QStringLiteral("NOTA"), 4);
    QCOMPARE(v.VentaRef, QStringLiteral("null"));
    // The receipt type is the first letter of the receipt name; an empty name gives an empty type,
    // as the last check shows.
    QCOMPARE(v.TipoComprobante, QStringLiteral("N"));
    QCOMPARE(v.Ticket, -1);
    QVERIFY(v.IsNewIDCard);
    TArticuloItem* l = v.Add();
    l->Codigo = QStringLiteral(" 750 ");
    l->Articulo = QStringLiteral("ARROZ ");
    v.Add()->Codigo = QStringLiteral("2");
    // Code and article are trimmed and joined by a dash, and each line ends in a semicolon, the
    // last one too. A line without an article keeps its dash.
    QCOMPARE(v.GetContent(), QStringLiteral("750-ARROZ;2-;"));
    v.IsPagoTarjeta = true;
    v.FocusedItem = l;
    // Clears what belongs to the customer and the payment, and the focus, but keeps the two lines,
    // the receipt name and the price type. Callers that want an empty ticket have to clear the
    // lines as well.
    v.Initialize();
    QCOMPARE(v.Cliente, 0);
    QCOMPARE(v.ClavePedido, QString());
    QVERIFY(!v.IsPagoTarjeta);
    QCOMPARE(v.FocusedItem, nullptr);
    QCOMPARE(v.Count(), 2);
    QCOMPARE(v.Comprobante, QStringLiteral("NOTA"));
    QCOMPARE(v.TipoPrecio, 1);
    QCOMPARE(TVenta(1, 0, 0, QString(), QString(), 0).TipoComprobante, QString());
  }

  void equivalencias() {
    TEquivalenciasManager m;
    auto* a = m.Add();
    a->Nombre = QStringLiteral("Caja");
    a->Unidad = 4;
    auto* b = m.Add();
    b->Nombre = QStringLiteral("caja");
    b->Unidad = 4;
    // The name has to match in case: the second entry is found, not "Caja" before it, and "CAJA"
    // finds nothing.
    QCOMPARE(m.FindEqFromName(QStringLiteral("caja")), b);
    QCOMPARE(m.FindEqFromName(QStringLiteral("CAJA")), nullptr);
    // Two entries share unit 4 and the first one added wins, so the order of the list matters. A
    // unit that is not there gives a null pointer, which callers have to check.
    QCOMPARE(m.FindEqFromUnit(4), a);
    QCOMPARE(m.FindEqFromUnit(5), nullptr);
  }
};

// As Q_OBJECT is used in this .cpp file, the moc output included below must come after the class.
TOLVAR_TEST_MAIN(TestVentasTypes)
#include "tst_VentasTypes.moc"
