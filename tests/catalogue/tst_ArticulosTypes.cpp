// The article in memory without a window: prices and margin to the cent, kit totals and
// quantities, the code rules, missing quantities, row colours and the owning list of search rows.
#include "support/TestEnv.h"

#include "catalogue/ArticulosTypes.h"

using namespace ArticulosTypes;
using money::Currency;
using money::RoundingMode;


namespace {

// Reads the amount from decimal text, so no binary floating point gets into the expected figures.
// The parse result is dereferenced without a check, so the literal must be a valid amount.
Currency c(const char* texto) {
  return *Currency::parse(QString::fromLatin1(texto));
}

// Restores the thread's rounding mode when a case changed it.
class ModoRedondeo {
public:
  // The old mode is read in the initializer list, before the body sets the new one; the other way
  // round the destructor would restore the wrong mode.
  explicit ModoRedondeo(RoundingMode m) : antes_(money::threadRoundingMode()) { money::setThreadRoundingMode(m); }
  // Runs on the early return of a failed QCOMPARE too, so one failing row cannot pass its rounding
  // mode on to the next.
  ~ModoRedondeo() { money::setThreadRoundingMode(antes_); }

private:
  RoundingMode antes_;
};

// Builds a kit line ready to be moved into TJuegoLineas. The totals are derived from cost, price
// and quantity, so CalculaTotales comes after those are set.
std::unique_ptr<TJuegoItem> linea(const char* costo, const char* precio, const char* cantidad, int tipo = 0) {
  auto j = std::make_unique<TJuegoItem>();
  j->Costo = c(costo);
  j->Precio = c(precio);
  j->Cantidad = c(cantidad);
  j->Tipo = tipo;
  j->CalculaTotales();
  return j;
}

}  // namespace

// The price cases fill a TPreciosArticulo, call a single recalculation and check both the fields
// it derives and those it must leave alone. The remaining cases call free functions or build small
// lists of their own. The only state outside a case is the thread's rounding mode, which
// ModoRedondeo puts back.
class TestArticulosTypes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // --- Prices and margin ---------------------------------------------------------------

  void precioPorMargen_data() {
    // The net price is cost × (1 + margin/100), and the public price is the net price × (1 + (IVA
    // + IEPS)/100), rounded to cents. For cost 10, margin 25 and IVA 16 that gives 12.5 and then
    // 14.50.
    QTest::addColumn<Currency>("costo");
    QTest::addColumn<Currency>("porcentaje");
    QTest::addColumn<Currency>("iva");
    QTest::addColumn<Currency>("ieps");
    QTest::addColumn<RoundingMode>("modo");
    QTest::addColumn<Currency>("neto");
    QTest::addColumn<Currency>("publico");
    const auto n = RoundingMode::Nearest;
    QTest::newRow("costo 10, margen 25, IVA 16")
        << c("10") << c("25") << c("16") << c("0") << n << c("12.5") << c("14.50");
    // 10 × 1.33 = 13.3, and 13.3 × 1.16 = 15.428, which becomes 15.43. Only the public price goes
    // to cents; the net price keeps up to four decimals.
    QTest::newRow("costo 10, margen 33, IVA 16: a centavos")
        << c("10") << c("33") << c("16") << c("0") << n << c("13.3") << c("15.43");
    // The two rates are added before multiplying: 12.5 × 1.24 = 15.50. Applying one on top of the
    // other would give 15.66.
    QTest::newRow("IVA 16 e IEPS 8 suman") << c("10") << c("25") << c("16") << c("8") << n << c("12.5") << c("15.50");
    QTest::newRow("sin impuestos") << c("80") << c("25") << c("0") << c("0") << n << c("100") << c("100");
    // 1.005 is exact: the cent rounds half away from zero.
    QTest::newRow("medio centavo hacia arriba")
        << c("1") << c("0.5") << c("0") << c("0") << n << c("1.005") << c("1.01");
    QTest::newRow("tres decimales del costo")
        << c("3.33") << c("0") << c("16") << c("0") << n << c("3.33") << c("3.86");
    // 7.33 × 1.125 = 8.24625 and × 1.16 = 9.56565: four decimals by the thread's mode, then cents.
    QTest::newRow("cuatro decimales, al par")
        << c("7.33") << c("12.5") << c("16") << c("0") << n << c("8.2462") << c("9.57");
    // 0.0001 × 1.5 = 0.00015 lies halfway between two four-decimal values. Down cuts it to 0.0001,
    // while the next row, in Nearest mode, takes the even neighbour 0.0002. Together with 8.24625
    // going to 8.2462 above, this shows ties going to the even digit in both directions.
    QTest::newRow("cuatro decimales, hacia abajo")
        << c("0.0001") << c("50") << c("0") << c("0") << RoundingMode::Down << c("0.0001") << c("0.00");
    QTest::newRow("cuatro decimales, al par sube")
        << c("0.0001") << c("50") << c("0") << c("0") << n << c("0.0002") << c("0.00");
    // 20 × 2 = 40, and the rates add up to 42.5, so 40 × 1.425 = 57.00.
    QTest::newRow("margen de 100 con IEPS 26.5")
        << c("20") << c("100") << c("16") << c("26.5") << n << c("40") << c("57.00");
  }
  void precioPorMargen() {
    QFETCH(Currency, costo);
    QFETCH(Currency, porcentaje);
    QFETCH(Currency, iva);
    QFETCH(Currency, ieps);
    QFETCH(RoundingMode, modo);
    QFETCH(Currency, neto);
    QFETCH(Currency, publico);
    // Must be in place before the calculation and stay alive through it, since the four-decimal
    // step reads the thread's mode.
    ModoRedondeo m(modo);
    TPreciosArticulo p;
    p.Costo = costo;
    p.Porcentaje = porcentaje;
    p.Iva = iva;
    p.Ieps = ieps;
    p.CalculaPorMargen();
    QCOMPARE(p.PrecioNeto, neto);
    QCOMPARE(p.PrecioPublico, publico);
    // The margin is an input here and must not be worked out again from the rounded prices.
    QCOMPARE(p.Porcentaje, porcentaje);
  }

  // A public price typed gives the net price and, with a cost, the margin over it.
  void precioPublicoTecleado_data() {
    // The reverse path: net = public / (1 + taxes/100), then margin = (net / cost − 1) × 100. 116
    // / 1.16 = 100, and 100 / 80 gives 25.
    QTest::addColumn<Currency>("publico");
    QTest::addColumn<Currency>("costo");
    QTest::addColumn<Currency>("iva");
    QTest::addColumn<Currency>("ieps");
    QTest::addColumn<Currency>("neto");
    QTest::addColumn<Currency>("porcentaje");
    QTest::newRow("116 con IVA 16 y costo 80") << c("116") << c("80") << c("16") << c("0") << c("100") << c("25");
    QTest::newRow("14.50 con IVA 16 y costo 10") << c("14.5") << c("10") << c("16") << c("0") << c("12.5") << c("25");
    // Without a cost there is nothing to divide by, so the margin keeps the 7 that the case sets
    // beforehand, while the net price is still calculated.
    QTest::newRow("sin costo el margen se queda") << c("116") << c("0") << c("16") << c("0") << c("100") << c("7");
    // 10 / 1.16 = 8.62069 is stored as 8.6207, but the margin comes from the unrounded quotient:
    // 8.62069 / 3 gives 187.3563, where the stored net price would give 187.3567.
    QTest::newRow("margen con decimales") << c("10") << c("3") << c("16") << c("0") << c("8.6207") << c("187.3563");
    // A price below cost gives a negative margin, not zero: 50 / 80 − 1 = −37.5 %.
    QTest::newRow("precio por debajo del costo") << c("50") << c("80") << c("0") << c("0") << c("50") << c("-37.5");
  }
  void precioPublicoTecleado() {
    QFETCH(Currency, publico);
    QFETCH(Currency, costo);
    QFETCH(Currency, iva);
    QFETCH(Currency, ieps);
    QFETCH(Currency, neto);
    QFETCH(Currency, porcentaje);
    TPreciosArticulo p;
    p.PrecioPublico = publico;
    p.Costo = costo;
    p.Iva = iva;
    p.Ieps = ieps;
    // A starting margin that no calculated row expects, so a margin left untouched can be told
    // from a new one.
    p.Porcentaje = c("7");
    p.CambiaPrecioPublico();
    QCOMPARE(p.PrecioNeto, neto);
    QCOMPARE(p.Porcentaje, porcentaje);
    // What the person typed is never rewritten by the calculation.
    QCOMPARE(p.PrecioPublico, publico);
  }

  // Outside the margin mode a new cost or tax keeps the public price and moves the margin.
  void costoFueraDeMargen() {
    TPreciosArticulo p;
    p.PrecioPublico = c("116");
    p.Iva = c("16");
    p.Costo = c("80");
    // A stale margin, to be replaced by the one that follows from the prices: 116 / 1.16 = 100
    // against a cost of 80 is 25.
    p.Porcentaje = c("1");
    p.CalculaPorcentajeDePrecio();
    QCOMPARE(p.Porcentaje, c("25"));
    QCOMPARE(p.PrecioNeto, c("100"));
    QCOMPARE(p.PrecioPublico, c("116"));
    // With the cost back at zero the margin cannot be derived, so the 9 set below must survive.
    p.Costo = Currency();
    p.Porcentaje = c("9");
    p.CalculaPorcentajeDePrecio();
    QCOMPARE(p.Porcentaje, c("9"));
  }

  // The value handler of IVA in margin mode leaves the product unrounded; typing rounds it.
  void ivaPorValorSinRedondear() {
    TPreciosArticulo p;
    p.Costo = c("10");
    p.Porcentaje = c("33");
    p.Iva = c("16");
    p.CalculaPorMargenSinRedondeo();
    QCOMPARE(p.PrecioPublico, c("15.428"));
    QCOMPARE(p.PrecioNeto, c("13.3"));
    // Same inputs and same net price; the only difference is the final step to cents, which takes
    // 15.428 to 15.43.
    p.CalculaPorMargen();
    QCOMPARE(p.PrecioPublico, c("15.43"));
  }

  // "Calcular %" works from the public price with taxes, not from the net price.
  void calculaPorcentaje_data() {
    // The margin here is (public / cost − 1) × 100, taxes included: 14.5 / 10 gives 45.
    // CambiaPrecioPublico gives 25 for the same figures, because it removes the IVA first.
    QTest::addColumn<Currency>("publico");
    QTest::addColumn<Currency>("costo");
    QTest::addColumn<Currency>("porcentaje");
    QTest::newRow("14.50 sobre 10") << c("14.5") << c("10") << c("45");
    QTest::newRow("116 sobre 80") << c("116") << c("80") << c("45");
    QTest::newRow("sin costo no cambia") << c("116") << c("0") << c("12");
  }
  void calculaPorcentaje() {
    QFETCH(Currency, publico);
    QFETCH(Currency, costo);
    QFETCH(Currency, porcentaje);
    TPreciosArticulo p;
    p.PrecioPublico = publico;
    p.Costo = costo;
    p.Iva = c("16");
    // The value that must remain when the cost is zero.
    p.Porcentaje = c("12");
    p.CalculaPorcentaje();
    QCOMPARE(p.Porcentaje, porcentaje);
  }

  void marcaMargenSoloNeto() {
    TPreciosArticulo p;
    p.Costo = c("10");
    p.Porcentaje = c("25");
    p.Iva = c("16");
    // Cost, margin and IVA would lead to 14.50, so 99 shows whether switching the mode on touches
    // the public price. Only the net price is brought up to date.
    p.PrecioPublico = c("99");
    p.MarcaMargen(true);
    QVERIFY(p.Margen);
    QCOMPARE(p.PrecioNeto, c("12.5"));
    QCOMPARE(p.PrecioPublico, c("99"));  // follows at the next change of cost or margin
    p.MarcaMargen(false);
    QVERIFY(!p.Margen);
  }

  // The net price is worked back from the public price with both rates added: 15.5 / 1.24 = 12.5.
  // No cost or margin is needed for it.
  void netoAlCargar() {
    TPreciosArticulo p;
    p.PrecioPublico = c("15.5");
    p.Iva = c("16");
    p.Ieps = c("8");
    p.CalculaNetoCargado();
    QCOMPARE(p.PrecioNeto, c("12.5"));
  }

  void importeFueraDeRangoNoDesborda() {
    // The cost is already half of what 64 bits can hold, and each percentage multiplies it about
    // nine million times. The function must throw and not hand back a wrapped price.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, PublicoPorMargen(Currency::fromRaw(INT64_MAX / 2), c("900000000"),
                                                                   c("900000000"), c("0"), true));
  }

  // --- Kits ----------------------------------------------------------------------------

  void totalesJuego() {
    // The costs are 2.1 × 1.5 = 3.15 and 0.5 × 1.5 = 0.75, together 3.9. Adding up the rounded
    // line prices would give 10 and not 9.9999.
    TJuegoLineas l;
    l.push_back(linea("2.1", "3.3333", "1.5"));
    l.push_back(linea("0.5", "3.3333", "1.5"));
    // Each line alone rounds to 5.0000; the kit adds the exact products: 9.9999.
    QCOMPARE(l[0]->TotalPrecio, c("5"));
    const TTotalesJuego t = CalculaTotalesJuego(l);
    QCOMPARE(t.Precio, c("9.9999"));
    QCOMPARE(t.Costo, c("3.9"));
    // A kit without lines totals zero and is not an error.
    l.clear();
    const TTotalesJuego vacio = CalculaTotalesJuego(l);
    QVERIFY(vacio.Precio.isZero());
    QVERIFY(vacio.Costo.isZero());
  }

  void cantidadJuego_data() {
    // A quantity must be above zero and no higher than the limit the caller passes, here 10000000,
    // which is itself allowed. For refused rows the amount column is only a filler and is not
    // compared.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valida");
    QTest::addColumn<Currency>("cantidad");
    QTest::newRow("entero") << "2" << true << c("2");
    QTest::newRow("decimal") << "1.5" << true << c("1.5");
    QTest::newRow("con miles como la muestra el editor") << "1,234.50" << true << c("1234.5");
    QTest::newRow("cero") << "0" << false << Currency();
    QTest::newRow("negativa") << "-1" << false << Currency();
    QTest::newRow("texto") << "abc" << false << Currency();
    QTest::newRow("vacia") << "" << false << Currency();
    QTest::newRow("la maxima permitida") << "10000000" << true << c("10000000");
    QTest::newRow("sobre la maxima") << "10000000.0001" << false << Currency();
    // A barcode scanned into the quantity field reads as a perfectly good number; the upper limit
    // is what stops it.
    QTest::newRow("un codigo de barras") << "7501234567890" << false << Currency();
  }
  void cantidadJuego() {
    QFETCH(QString, texto);
    QFETCH(bool, valida);
    QFETCH(Currency, cantidad);
    const std::optional<Currency> r = CantidadJuego(texto, c("10000000"));
    // Checked before the value is read, since an empty optional must not be dereferenced.
    QCOMPARE(r.has_value(), valida);
    if (valida)
      QCOMPARE(*r, cantidad);
  }

  // Only type 1 counts as a kit: the line of type 3 gives -1, for none found. With kits at
  // positions 1 and 2 the answer is the first, 1.
  void juegoDentroDeJuego() {
    TJuegoLineas l;
    l.push_back(linea("1", "1", "1", 3));
    QCOMPARE(BuscaJuegoAnidado(l), -1);
    l.push_back(linea("1", "1", "1", 1));
    l.push_back(linea("1", "1", "1", 1));
    QCOMPARE(BuscaJuegoAnidado(l), 1);
    QCOMPARE(MensajeJuegoAnidado(QStringLiteral("DESPENSA BASICA")),
             QStringLiteral("El artículo DESPENSA BASICA es un juego. No es posible incluir un juego dentro de otro"));
  }

  // --- Codes ---------------------------------------------------------------------------

  void codigoInvalido_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("invalido");
    QTest::newRow("digitos") << "7501234567890" << false;
    QTest::newRow("letras, guion y punto") << "ABC-12.x" << false;
    QTest::newRow("acento agudo") << "AB\u00B4C" << false;
    QTest::newRow("blanco al inicio") << " 123" << true;
    QTest::newRow("blanco en medio") << "12 3" << true;
    QTest::newRow("enie") << "A\u00D1O" << true;
    QTest::newRow("coma") << "1,2" << true;
    QTest::newRow("apostrofo") << "12'3" << true;
  }
  void codigoInvalido() {
    QFETCH(QString, codigo);
    QFETCH(bool, invalido);
    QCOMPARE(CodigoInvalido(codigo), invalido);
  }

  void codigoAlterno_data() {
    // Each refusal has its own message. The first two rows allow letters, so their refusal can
    // only come from the blank or the repetition, and the last two rows are the accepted codes.
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("letras");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("con blanco") << "12 34" << true << "El código no debe tener espacios.";
    QTest::newRow("ya en la lista") << "111" << true << "El código ya se encuentra en la lista de códigos alternos.";
    QTest::newRow("letras sin permiso") << "AB12" << false << "El código contiene caracteres no válidos.";
    // Without the permission for letters only digits pass: the point is refused too, even though
    // CodigoInvalido lets it through.
    QTest::newRow("punto sin permiso de letras") << "12.5" << false << "El código contiene caracteres no válidos.";
    QTest::newRow("letras con permiso") << "AB12" << true << "";
    QTest::newRow("digitos") << "333" << false << "";
  }
  void codigoAlterno() {
    QFETCH(QString, codigo);
    QFETCH(bool, letras);
    QFETCH(QString, mensaje);
    QCOMPARE(ValidaCodigoAlterno(codigo, {QStringLiteral("111"), QStringLiteral("222")}, letras), mensaje);
  }

  // --- Stock and colours -----------------------------------------------------------------

  void faltantes_data() {
    // Each figure is a difference that stops at zero: minimum − stock, maximum − stock, and stock
    // − maximum. Stock 3 with limits 5 and 50 lacks 2 and 47; stock 60.5 exceeds the maximum by
    // 10.5.
    QTest::addColumn<Currency>("existencia");
    QTest::addColumn<Currency>("minimo");
    QTest::addColumn<Currency>("maximo");
    QTest::addColumn<Currency>("paraMinimo");
    QTest::addColumn<Currency>("paraMaximo");
    QTest::addColumn<Currency>("sobregirada");
    QTest::newRow("debajo del minimo") << c("3") << c("5") << c("50") << c("2") << c("47") << c("0");
    QTest::newRow("entre limites") << c("20") << c("5") << c("50") << c("0") << c("30") << c("0");
    QTest::newRow("sobre el maximo") << c("60.5") << c("5") << c("50") << c("0") << c("0") << c("10.5");
    // Negative stock counts as missing even with both limits at zero: 0 − (−2) = 2.
    QTest::newRow("negativa") << c("-2") << c("0") << c("0") << c("2") << c("2") << c("0");
  }
  void faltantes() {
    QFETCH(Currency, existencia);
    QFETCH(Currency, minimo);
    QFETCH(Currency, maximo);
    QFETCH(Currency, paraMinimo);
    QFETCH(Currency, paraMaximo);
    QFETCH(Currency, sobregirada);
    const TFaltantes f = CalculaFaltantes(existencia, minimo, maximo);
    QCOMPARE(f.ParaMinimo, paraMinimo);
    QCOMPARE(f.ParaMaximo, paraMaximo);
    QCOMPARE(f.Sobregirada, sobregirada);
  }

  void colores() {
    QCOMPARE(ColorTipo(0), 9758701);
    QCOMPARE(ColorTipo(1), 10070007);
    QCOMPARE(ColorTipo(2), 14466981);
    QCOMPARE(ColorTipo(3), 12569271);
    // A type outside 0 to 3 gives -1 in place of a colour.
    QCOMPARE(ColorTipo(4), -1);
    // Stock takes its colours from the types: negative uses that of type 1, zero that of type 2
    // and positive that of type 3. Changing one of these shared values affects both functions.
    QCOMPARE(ColorExistencia(c("-1")), 10070007);
    QCOMPARE(ColorExistencia(Currency()), 14466981);
    QCOMPARE(ColorExistencia(c("0.5")), 12569271);
  }

  // --- The owning list -------------------------------------------------------------------

  void indiceIncorrecto() {
    TArticulosManager m;
    m.Add();
    m.Add();
    for (int i : {-1, 2}) {
      try {
        m.Delete(i);
        // Reached only if Delete accepts the index; without this line a silent success would pass
        // the case.
        QFAIL("Delete should refuse the index");
      } catch (const EListaError& e) {
        QCOMPARE(e.Message(), QStringLiteral("El Indice es incorrecto"));
      }
    }
    QCOMPARE(m.Count(), 2);
  }

  void removeAjenoYOrden() {
    TArticulosManager m;
    TArticulosManager otra;
    TArticuloItem* a = m.Add();
    TArticuloItem* b = m.Add();
    TArticuloItem* d = m.Add();
    a->Clave = 1;
    b->Clave = 2;
    d->Clave = 3;
    try {
      // The row belongs to otra, which still frees it after m has refused it.
      m.Remove(otra.Add());
      QFAIL("Remove should refuse an item of another list");
    } catch (const EListaError& e) {
      QCOMPARE(e.Message(), QStringLiteral("No se encontró el elemento"));
    }
    // The row about to go is made current first, so that Remove has a pointer to reset.
    m.SetCurrentItem(b);
    m.Remove(b);
    QCOMPARE(m.Count(), 2);
    // Orden follows the position: once b is gone, the row with key 3 moves from 2 to 1 and has to
    // be renumbered.
    QCOMPARE(m.Item(0)->Orden, 0);
    QCOMPARE(m.Item(1)->Orden, 1);
    QCOMPARE(m.Item(1)->Clave, 3);
    QVERIFY(m.CurrentItem() == nullptr);  // never left pointing at a freed row
  }

  // Assign copies only part of a row. Key, code, stock and tag come across, while the target keeps
  // its own Guid, Precio2, PrecioPublico, equivalence flag and equivalent units. A new field has
  // to be placed on one side or the other.
  void assignDejaLoPropio() {
    TArticuloItem origen;
    origen.Clave = 7;
    origen.Codigo = QStringLiteral("750");
    origen.DescLarga = QStringLiteral("ARROZ");
    origen.Existencia = c("30");
    origen.Tag = 4;
    origen.Guid = QStringLiteral("{ORIGEN}");
    origen.Precio2 = c("9");
    origen.PrecioPublico = c("10");
    origen.TieneEquivalencia = true;
    origen.AddItemEq()->CantidadBase = 12;
    TArticuloItem destino;
    destino.Guid = QStringLiteral("{DESTINO}");
    destino.Precio2 = c("1");
    // Two units against one in the source: the size stays 2, so the source's units neither
    // replaced them, which would give 1, nor were appended, which would give 3.
    destino.AddItemEq();
    destino.AddItemEq();
    destino.Assign(&origen);
    QCOMPARE(destino.Clave, 7);
    QCOMPARE(destino.Codigo, QStringLiteral("750"));
    QCOMPARE(destino.Existencia, c("30"));
    QCOMPARE(destino.Tag, 4);
    QCOMPARE(destino.Guid, QStringLiteral("{DESTINO}"));
    QCOMPARE(destino.Precio2, c("1"));
    QVERIFY(destino.PrecioPublico.isZero());
    QVERIFY(!destino.TieneEquivalencia);
    QCOMPARE(destino.ItemsEq().size(), size_t(2));

    TArticulosManager m, copia;
    m.Add()->Assign(&origen);
    // A row already in place shows that the list's Assign appends: the copy lands at index 1 and
    // the count is 2.
    copia.Add();
    copia.Assign(&m);
    QCOMPARE(copia.Count(), 2);
    QCOMPARE(copia.Item(1)->Codigo, QStringLiteral("750"));
  }

  // The units are added as 6, 12, 1.5, 50 and sorted in place to 50, 12, 6, 1.5. AddItemEq returns
  // a unit that stays in the article, so its base can be set straight away.
  void unidadesDeMayorAMenor() {
    TArticuloItem a;
    for (double base : {6.0, 12.0, 1.5, 50.0})
      a.AddItemEq()->CantidadBase = base;
    a.OrdenaItemsEq();
    QCOMPARE(a.ItemsEq()[0]->CantidadBase, 50.0);
    QCOMPARE(a.ItemsEq()[1]->CantidadBase, 12.0);
    QCOMPARE(a.ItemsEq()[3]->CantidadBase, 1.5);
  }
};

TOLVAR_TEST_MAIN(TestArticulosTypes)
#include "tst_ArticulosTypes.moc"
