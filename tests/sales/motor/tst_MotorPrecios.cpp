// The pricing steps that read the database, each on a fresh demo shop: quantity tiers and
// their fallback, card commission on a tier line, promotions by article, category and
// department, the volume and ticket-total discounts and the stock warnings.
#include "support/TestEnv.h"

#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"
#include "sales/motor/MotorPrecios.h"

using money::Currency;
using money::RoundingMode;
using MotorPrecios::TMotorPrecios;
using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

const QDateTime kAhora(QDate(2024, 6, 15), QTime(12, 30, 40));

class ModoVentas {
public:
  ModoVentas() : antes_(money::threadRoundingMode()) { money::setThreadRoundingMode(RoundingMode::Down); }
  ~ModoVentas() { money::setThreadRoundingMode(antes_); }

private:
  RoundingMode antes_;
};

// A demo shop with an engine on its database, the sales screen's rounding and a fixed clock.
struct Tienda {
  testenv::ProgramFolder folder;
  std::unique_ptr<db::TZConnection> conn = folder.connect();
  TMotorPrecios motor{conn.get()};
  ModoVentas modo;

  Tienda() { motor.Ahora = [] { return kAhora; }; }

  void exec(const QString& sql) {
    db::TZQuery q(conn.get());
    q.SQL.setText(sql);
    q.ExecSQL();
  }
  int entero(const QString& sql) { return testenv::scalar(*conn, sql).toInt(); }

  // Tiers 1–5 at 10.00, 6–10 at 9.00, 11–999 at 8.00 for article 500, unit 1.
  void escalas() {
    exec("INSERT INTO multiprecios (clave, articulo, unidad) VALUES (77, 500, 1)");
    exec("INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (77, 10, 1, 5, 0)");
    exec("INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (77, 9, 6, 10, 1)");
    exec("INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (77, 8, 11, 999, 2)");
  }

  void promocion(int clave, int agrupacion, int articulo, int unidad, const char* n, const char* m, int tipo = 0,
                 const char* precio = "10", int restriccion = 0, const char* desde = "2024-06-01",
                 const char* hasta = "2024-06-30", const char* horaIni = "00:00", const char* horaFin = "23:59") {
    exec(QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, "
                        "fechafin, horaini, horafin) VALUES (%1, %2, %3, %4, %5, '%6', '%7', '%8', '%9')")
             .arg(clave).arg(n, m).arg(tipo).arg(agrupacion).arg(desde, hasta, horaIni, horaFin));
    exec(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) "
                        "VALUES (%1, %2, %3, %4, %5)")
             .arg(clave).arg(articulo).arg(unidad).arg(precio).arg(restriccion));
  }

  void descuento(const QString& columnas, const QString& valores) {
    exec(QStringLiteral("INSERT INTO descuentos (fechaini, fechafin, %1) VALUES ('2024-06-01', '2024-06-30', %2)")
             .arg(columnas, valores));
  }
};

TArticuloItem* linea(TVenta& v, int articulo, const char* precio, const char* cantidad, int tipo = 3,
                     int categoria = 40, int departamento = 50) {
  TArticuloItem* l = v.Add();
  l->Clave = articulo;
  l->ClaveUnidad = 1;
  l->UnidadBase = 1;
  l->PrecioOriginal = l->Precio = c(precio);
  l->Cantidad = c(cantidad);
  l->Tipo = tipo;
  l->Categoria = categoria;
  l->Departamento = departamento;
  l->DescuentoAutomatico = true;
  return l;
}

} // namespace

class TestMotorPrecios : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { money::setThreadRoundingMode(RoundingMode::Nearest); }

  // --- Quantity tiers -------------------------------------------------------------------------

  void escalas_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<Currency>("precio");
    QTest::addColumn<bool>("excluido");
    QTest::newRow("normal 5") << 3 << c("5") << c("10") << false;
    QTest::newRow("normal 6: segundo tramo, sin puntos") << 3 << c("6") << c("9") << true;
    QTest::newRow("normal 1000: el de mayor mínimo") << 3 << c("1000") << c("8") << false;
    QTest::newRow("normal 0.5: el de mayor mínimo, no el menor") << 3 << c("0.5") << c("8") << false;
    QTest::newRow("granel 5") << 0 << c("5") << c("10") << false;
    QTest::newRow("granel 7") << 0 << c("7") << c("9") << true;
    QTest::newRow("granel 6: no pasa del mínimo 6") << 0 << c("6") << c("8") << false;
    QTest::newRow("granel 5.5") << 0 << c("5.5") << c("8") << false;
  }
  void escalas() {
    QFETCH(int, tipo);
    QFETCH(Currency, cantidad);
    Tienda t;
    t.escalas();
    t.motor.AutoPrecio = true;
    TVenta v;
    TArticuloItem* l = linea(v, 500, "12", "1", tipo);
    l->Cantidad = cantidad;
    t.motor.AplicaMultiPrecio(*l);
    QVERIFY(l->IsMultiPrecio);
    QTEST(l->Precio, "precio");
    QTEST(l->IsExcluido, "excluido");
    t.motor.AplicaPrecio(*l);
    QTEST(l->Precio, "precio");
  }

  // The tier that prices the line now gives its no-points mark: 6 pieces (second tier) earn
  // none, back to 5 (first tier) or on to 1000 (third tier, fallback for 0.5) they earn them
  // again, as the ticket taken up after a restart does. A line its unit keeps out of points
  // stays out whatever its tier.
  void escalasMarcaSigueAlTramo_data() {
    QTest::addColumn<Currency>("despues");
    QTest::addColumn<bool>("porUnidad");
    QTest::addColumn<bool>("excluido");
    QTest::newRow("6 a 5") << c("5") << false << false;
    QTest::newRow("6 a 1000") << c("1000") << false << false;
    QTest::newRow("6 a 0.5, tramo de respaldo") << c("0.5") << false << false;
    QTest::newRow("6 a 7") << c("7") << false << true;
    QTest::newRow("6 a 5, sin puntos por su unidad") << c("5") << true << true;
  }
  void escalasMarcaSigueAlTramo() {
    QFETCH(Currency, despues);
    QFETCH(bool, porUnidad);
    Tienda t;
    t.escalas();
    t.motor.AutoPrecio = true;
    TVenta v;
    TArticuloItem* l = linea(v, 500, "12", "6");
    l->IsExcluido = porUnidad;
    t.motor.AplicaMultiPrecio(*l);
    QVERIFY(l->IsExcluido);
    l->Cantidad = despues;
    t.motor.AplicaMultiPrecio(*l);
    QTEST(l->IsExcluido, "excluido");
    // The same line as a restart prices it.
    TArticuloItem* r = linea(v, 500, "12", "1");
    r->Cantidad = despues;
    r->IsExcluido = porUnidad;
    t.motor.AplicaMultiPrecio(*r);
    QCOMPARE(r->IsExcluido, l->IsExcluido);
    QCOMPARE(r->Precio, l->Precio);
  }

  void escalasEmpateYSinEscalas() {
    Tienda t;
    t.motor.AutoPrecio = true;
    t.exec("INSERT INTO multiprecios (clave, articulo, unidad) VALUES (78, 501, 1)");
    t.exec("INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (78, 10, 1, 5, 0)");
    t.exec("INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (78, 7, 10, 20, 1)");
    t.exec("INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (78, 6, 10, 20, 2)");
    TVenta v;
    TArticuloItem* l = linea(v, 501, "12", "50");
    t.motor.AplicaMultiPrecio(*l);
    QCOMPARE(l->Precio, c("6"));   // the later of two equal minimums

    // Tiers whose minimum is below 1 never serve as fallback for a piece line: the price stays.
    t.exec("INSERT INTO multiprecios (clave, articulo, unidad) VALUES (79, 502, 1)");
    t.exec("INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (79, 5, 0, 2, 0)");
    TArticuloItem* m = linea(v, 502, "12", "3");
    t.motor.AplicaMultiPrecio(*m);
    QCOMPARE(m->Precio, c("12"));

    // Without AutoPrecio nothing changes, even with tiers.
    t.motor.AutoPrecio = false;
    TArticuloItem* n = linea(v, 501, "12", "50");
    t.motor.AplicaMultiPrecio(*n);
    QCOMPARE(n->Precio, c("12"));
    QVERIFY(!n->IsMultiPrecio);
  }

  void comisionEnLineaConEscala() {
    Tienda t;
    t.escalas();
    t.motor.AutoPrecio = true;
    TVenta v;
    TArticuloItem* l = linea(v, 500, "12", "3");
    l->ComisionTarjeta = c("3.5");
    // Every change of a line runs both routines again: the tier price is kept apart, so the
    // commission is added once, however often the line is priced.
    for (int i = 0; i < 10; ++i) {
      t.motor.AplicaMultiPrecio(*l);
      t.motor.AplicaPrecio(*l);
      QCOMPARE(l->Precio, c("10.35"));
      QCOMPARE(l->Importe, c("31.05"));
    }
    l->ComisionTarjeta = Currency();
    t.motor.AplicaMultiPrecio(*l);
    t.motor.AplicaPrecio(*l);
    QCOMPARE(l->Precio, c("10"));
    // The same with a quantity that falls on the fallback tier.
    l->Cantidad = c("2000");
    l->ComisionTarjeta = c("3.5");
    for (int i = 0; i < 10; ++i) {
      t.motor.AplicaMultiPrecio(*l);
      t.motor.AplicaPrecio(*l);
      QCOMPARE(l->Precio, c("8.28"));
    }
  }

  void unidadSinEscalas() {
    Tienda t;
    t.escalas();
    t.motor.AutoPrecio = true;
    TVenta v;
    TArticuloItem* l = linea(v, 500, "12", "6");
    t.motor.AplicaMultiPrecio(*l);
    t.motor.AplicaPrecio(*l);
    QVERIFY(l->IsMultiPrecio);
    QVERIFY(l->IsExcluido);
    QCOMPARE(l->Precio, c("9"));
    // The cashier changes the unit to a box without tiers, which comes with its own price.
    l->ClaveUnidad = 2;
    l->PrecioOriginal = l->Precio = c("100");
    t.motor.AplicaMultiPrecio(*l);
    t.motor.AplicaPrecio(*l);
    QVERIFY(!l->IsMultiPrecio);
    QVERIFY(!l->IsExcluido);
    QCOMPARE(l->Precio, c("100"));
    QCOMPARE(l->Importe, c("600"));

    // An exclusion that no tier set stays.
    TArticuloItem* m = linea(v, 600, "5", "1");
    m->IsExcluido = true;
    t.motor.AplicaMultiPrecio(*m);
    QVERIFY(m->IsExcluido);
  }

  // --- Promotions ---------------------------------------------------------------------------------

  void promocionArticulo_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("m");
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<Currency>("descuento");
    QTest::addColumn<Currency>("efectivo");
    QTest::addColumn<bool>("disponible");
    QTest::addColumn<Currency>("importe");
    QTest::newRow("3x2, 3 piezas") << 0 << "2" << c("3") << c("33.3333") << c("10") << false << c("19.9998");
    QTest::newRow("3x2, 2 piezas: incompleto") << 0 << "2" << c("2") << c("0") << c("0") << true << c("20");
    QTest::newRow("3x2, 7 piezas: paga 5") << 0 << "2" << c("7") << c("28.5714") << c("20") << false
                                           << c("49.9996");
    QTest::newRow("3 por 25.00") << 1 << "25" << c("3") << c("16.6666") << c("5") << false << c("24.9999");
  }
  void promocionArticulo() {
    QFETCH(int, tipo);
    QFETCH(QString, m);
    Tienda t;
    t.promocion(1, 0, 500, 1, "3", m.toLatin1().constData(), tipo);
    TVenta v;
    TArticuloItem* l = linea(v, 500, "10", "1");
    QFETCH(Currency, cantidad);
    l->Cantidad = cantidad;
    t.motor.AplicaPromociones(v);
    QTEST(l->Descuento, "descuento");
    QTEST(l->DescuentoEfectivo, "efectivo");
    QCOMPARE(t.motor.PromotionContainer().Count(), 1);
    QTEST(t.motor.PromotionContainer().GetItem(0)->GetItem(0)->IsAvailable, "disponible");
    QVERIFY(l->IsExcluido);
    // The totals that follow keep the promotion through the cashier's discount.
    const auto tot = t.motor.CalculaTotales(v);
    QTEST(l->Descuento, "descuento");
    QTEST(tot.rTotal, "importe");
  }

  void promocionFueraDeHorarioOVencida_data() {
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("horaIni");
    QTest::addColumn<QString>("horaFin");
    QTest::addColumn<bool>("aplica");
    QTest::newRow("vigente") << "2024-06-01" << "2024-06-15" << "12:30" << "12:30" << true;
    QTest::newRow("terminó ayer") << "2024-06-01" << "2024-06-14" << "00:00" << "23:59" << false;
    QTest::newRow("empieza mañana") << "2024-06-16" << "2024-06-30" << "00:00" << "23:59" << false;
    QTest::newRow("horario de la mañana") << "2024-06-01" << "2024-06-30" << "08:00" << "12:29" << false;
    QTest::newRow("horario de la tarde") << "2024-06-01" << "2024-06-30" << "12:31" << "20:00" << false;
  }
  void promocionFueraDeHorarioOVencida() {
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, horaIni);
    QFETCH(QString, horaFin);
    QFETCH(bool, aplica);
    Tienda t;
    t.promocion(1, 0, 500, 1, "3", "2", 0, "10", 0, desde.toLatin1().constData(), hasta.toLatin1().constData(),
                horaIni.toLatin1().constData(), horaFin.toLatin1().constData());
    TVenta v;
    TArticuloItem* l = linea(v, 500, "10", "3");
    t.motor.AplicaPromociones(v);
    QCOMPARE(l->Descuento > Currency(), aplica);
    QCOMPARE(l->IsExcluido, aplica);
  }

  void promocionCategoriaYDepartamento_data() {
    QTest::addColumn<int>("agrupacion");
    QTest::addColumn<int>("restriccion");
    QTest::addColumn<int>("grupos");
    QTest::addColumn<Currency>("descuento");
    QTest::addColumn<Currency>("precioB");
    // Two lines of the category at 10.00 and 12.00, one piece each, 2 for the price of 1.
    QTest::newRow("categoría, restricción 2: precios distintos, dos juegos") << 1 << 2 << 2 << c("0") << c("12");
    QTest::newRow("categoría, restricción 0: artículos distintos, dos juegos") << 1 << 0 << 2 << c("0") << c("12");
    QTest::newRow("departamento: un solo juego al precio menor") << 2 << 2 << 1 << c("50") << c("10");
  }
  void promocionCategoriaYDepartamento() {
    QFETCH(int, agrupacion);
    QFETCH(int, restriccion);
    Tienda t;
    // pd.articulo holds the category (40) or the department (50).
    t.promocion(5, agrupacion, agrupacion == 1 ? 40 : 50, -1, "2", "1", 0, "0", restriccion);
    TVenta v;
    TArticuloItem* a = linea(v, 500, "10", "1");
    TArticuloItem* b = linea(v, 501, "12", "1");
    t.motor.AplicaPromociones(v);
    QTEST(t.motor.PromotionContainer().Count(), "grupos");
    QTEST(a->Descuento, "descuento");
    QTEST(b->Descuento, "descuento");
    QTEST(b->Precio, "precioB");
    QVERIFY(a->IsExcluido && b->IsExcluido);
  }

  void promocionCategoriaMismoPrecioJunta() {
    Tienda t;
    t.promocion(5, 1, 40, -1, "2", "1", 0, "0", 2);
    TVenta v;
    TArticuloItem* a = linea(v, 500, "10", "1");
    TArticuloItem* b = linea(v, 501, "10", "1");
    TArticuloItem* c12 = linea(v, 502, "12", "1");
    t.motor.AplicaPromociones(v);
    QCOMPARE(a->Descuento, c("50"));
    QCOMPARE(b->Descuento, c("50"));
    QCOMPARE(c12->Descuento, Currency());
    QCOMPARE(t.motor.CalculaTotales(v).rTotal, c("22"));
  }

  void promocionElMayorN() {
    Tienda t;
    t.promocion(1, 0, 500, 1, "2", "1");   // 2x1: 50 %
    t.promocion(2, 0, 500, 1, "3", "2");   // 3x2: 33 %
    TVenta v;
    TArticuloItem* l = linea(v, 500, "10", "6");
    t.motor.AplicaPromociones(v);
    QCOMPARE(l->Descuento, c("33.3333"));
  }

  void lineaConEscalasSinPromocion() {
    Tienda t;
    t.escalas();
    t.promocion(1, 0, 500, 1, "3", "2");
    t.motor.AutoPrecio = true;
    TVenta v;
    TArticuloItem* l = linea(v, 500, "10", "3");
    t.motor.AplicaMultiPrecio(*l);
    t.motor.AplicaPromociones(v);
    QCOMPARE(l->Descuento, Currency());
    QVERIFY(!l->IsExcluido);
    QCOMPARE(t.motor.PromotionContainer().Count(), 0);
  }

  // A line that had a promotion and meets none at all on the next pass (the promotion's hours
  // are over, the line is sold in a unit the promotion is not for, its unit now has quantity
  // tiers, or the ticket's discounts were taken off) is charged as a new line would be: its own
  // discount, not the promotion's; and it earns its loyalty points again, as it does once the
  // ticket is taken up after a restart, unless its unit keeps it out of them anyway.
  void promocionQueYaNoAplica_data() {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<Currency>("propio");    // the cashier's discount on the line
    QTest::addColumn<Currency>("importe");   // after the change
    QTest::addColumn<bool>("excluido");      // the line earns no points by its unit
    QTest::newRow("acabó su horario") << "hora" << Currency() << c("30") << false;
    QTest::newRow("acabó su horario, con descuento propio") << "hora" << c("5") << c("28.5") << false;
    QTest::newRow("acabó su horario, sin puntos por su unidad") << "hora" << Currency() << c("30") << true;
    QTest::newRow("otra unidad") << "unidad" << Currency() << c("30") << false;
    QTest::newRow("su unidad tiene escalas") << "escalas" << Currency() << c("30") << false;
    QTest::newRow("descuentos quitados") << "sin descuentos" << Currency() << c("30") << false;
    QTest::newRow("descuentos quitados, sin puntos por su unidad") << "sin descuentos" << Currency() << c("30") << true;
  }
  void promocionQueYaNoAplica() {
    QFETCH(QString, cambio);
    QFETCH(Currency, propio);
    QFETCH(bool, excluido);
    Tienda t;
    t.promocion(1, 0, 500, 1, "3", "2", 0, "10", 0, "2024-06-01", "2024-06-30", "00:00", "12:59");
    TVenta v;
    TArticuloItem* l = linea(v, 500, "10", "3");
    l->Descuento = l->DescuentoUsuario = l->DescuentoManual = propio;
    l->IsExcluido = excluido;
    t.motor.AplicaPromociones(v);
    QCOMPARE(t.motor.CalculaTotales(v).rTotal, c("19.9998"));
    QVERIFY(l->IsExcluido);
    if (cambio == QLatin1String("hora")) {
      t.motor.Ahora = [] { return kAhora.addSecs(3600); };
    } else if (cambio == QLatin1String("sin descuentos")) {
      t.motor.FSinDescuento = true;
    } else if (cambio == QLatin1String("unidad")) {
      l->ClaveUnidad = 2;
    } else {
      t.escalas();
      t.motor.AutoPrecio = true;
      t.motor.AplicaMultiPrecio(*l);
      QVERIFY(l->IsMultiPrecio);
    }
    t.motor.AplicaPromociones(v);
    QCOMPARE(t.motor.PromotionContainer().Count(), 0);
    QCOMPARE(l->DescuentoUsuario, propio);
    QCOMPARE(l->DescuentoEfectivo, Currency());
    // The totals that follow price it from its own discount.
    QTEST(t.motor.CalculaTotales(v).rTotal, "importe");
    QCOMPARE(l->Descuento, propio);
    QCOMPARE(l->Precio, c("10"));
    QCOMPARE(l->IsExcluido, excluido);
    // The promotion back in force marks it again.
    t.motor.Ahora = [] { return kAhora; };
    t.motor.FSinDescuento = false;
    l->ClaveUnidad = 1;
    t.motor.AutoPrecio = false;
    l->IsMultiPrecio = false;
    t.motor.AplicaPromociones(v);
    QVERIFY(l->IsExcluido);
  }

  // A line of a return that gives back a sold line keeps the no-points mark the return gave it,
  // whatever promotions apply today: the pass neither marks nor frees it. The ticket's other
  // lines follow the promotions.
  void devolucionConservaMarca_data() {
    QTest::addColumn<bool>("marcado");   // the mark the return line came with
    QTest::addColumn<bool>("vigente");   // the promotion is in force at the pass
    QTest::newRow("marcado, promoción vencida") << true << false;
    QTest::newRow("marcado, promoción vigente") << true << true;
    QTest::newRow("sin marca, promoción vigente") << false << true;
    QTest::newRow("sin marca, promoción vencida") << false << false;
  }
  void devolucionConservaMarca() {
    QFETCH(bool, marcado);
    QFETCH(bool, vigente);
    Tienda t;
    t.promocion(1, 0, 500, 1, "3", "2", 0, "10", 0, "2024-06-01", "2024-06-30", "00:00", "12:59");
    if (!vigente) t.motor.Ahora = [] { return kAhora.addSecs(3600); };
    TVenta v;
    TArticuloItem* devuelto = linea(v, 500, "10", "3");
    devuelto->OrdenVentaRef = 2;
    devuelto->IsExcluido = marcado;
    TArticuloItem* nuevo = linea(v, 500, "10", "3");
    nuevo->IsExcluido = !vigente;
    nuevo->IsExcluidoPromocion = !vigente;
    t.motor.AplicaPromociones(v);
    QCOMPARE(devuelto->IsExcluido, marcado);
    QCOMPARE(nuevo->IsExcluido, vigente);
    t.motor.FSinDescuento = true;
    t.motor.AplicaPromociones(v);
    QCOMPARE(devuelto->IsExcluido, marcado);
    QVERIFY(!nuevo->IsExcluido);
  }

  // --- Volume and ticket discounts ----------------------------------------------------------

  void descuentoVolumen_data() {
    QTest::addColumn<QString>("columnas");
    QTest::addColumn<QString>("valores");
    QTest::addColumn<Currency>("precio");
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<Currency>("descuento");
    QTest::newRow("volumen 10, cantidad 9") << "articulo, volumen, porcentaje, cantidad" << "500, 10, 5, 0" << c("10")
                                            << c("9") << c("0");
    QTest::newRow("volumen 10, cantidad 10") << "articulo, volumen, porcentaje, cantidad" << "500, 10, 5, 0"
                                             << c("10") << c("10") << c("5");
    QTest::newRow("2.00 por pieza gana a 5 %: 20 %") << "articulo, volumen, porcentaje, cantidad" << "500, 1, 5, 2"
                                                     << c("10") << c("1") << c("20");
    QTest::newRow("por departamento") << "departamento, volumen, porcentaje, cantidad" << "50, 1, 7, 0" << c("10")
                                      << c("1") << c("7");
    QTest::newRow("por categoría") << "categoria, volumen, porcentaje, cantidad" << "40, 1, 8, 0" << c("10")
                                   << c("1") << c("8");
    QTest::newRow("precio 0 toma el porcentaje") << "articulo, volumen, porcentaje, cantidad" << "500, 1, 5, 2"
                                                 << c("0") << c("1") << c("5");
    QTest::newRow("nunca más del 100 %") << "articulo, volumen, porcentaje, cantidad" << "500, 1, 5, 15" << c("10")
                                         << c("1") << c("100");
  }
  void descuentoVolumen() {
    QFETCH(QString, columnas);
    QFETCH(QString, valores);
    QFETCH(Currency, precio);
    QFETCH(Currency, cantidad);
    Tienda t;
    t.descuento(columnas, valores);
    TVenta v;
    TArticuloItem* l = linea(v, 500, "0", "1");
    l->PrecioOriginal = l->Precio = precio;
    l->Cantidad = cantidad;
    t.motor.AplicaDescuentoVolumen(*l);
    QTEST(l->Descuento, "descuento");
    t.motor.AplicaPrecio(*l);
    QVERIFY(l->Importe >= Currency());
  }

  // One change of the ticket (a scan) reads the tiers and the volume discount of a line once:
  // pricing the same line again within it answers from that reading, a line of another
  // quantity reads its own, and once the change is over every call reads again.
  void unCambioLeeUnaVez() {
    Tienda t;
    t.escalas();
    t.motor.AutoPrecio = true;
    t.descuento("articulo, volumen, porcentaje, cantidad", "500, 1, 5, 0");
    TVenta v;
    TArticuloItem* l = linea(v, 500, "12", "1");
    {
      TMotorPrecios::TUnCambio cambio(t.motor);
      t.motor.AplicaMultiPrecio(*l);
      t.motor.AplicaDescuentoVolumen(*l);
      QCOMPARE(l->Precio, c("10"));
      QCOMPARE(l->Descuento, c("5"));
      // The rows change under the change: the same line is priced as it was read.
      t.exec("UPDATE multipreciosdet SET precio = 11 WHERE multiprecio = 77 AND orden = 0");
      t.exec("UPDATE descuentos SET porcentaje = 6");
      TArticuloItem otra;
      otra.Assign(l);
      otra.IsMultiPrecio = false;
      t.motor.AplicaMultiPrecio(otra);
      t.motor.AplicaDescuentoVolumen(otra);
      QCOMPARE(otra.Precio, c("10"));
      QCOMPARE(otra.Descuento, c("5"));
      // Another quantity is another reading of the discount; the tiers of the unit stay.
      otra.Cantidad = c("2");
      t.motor.AplicaMultiPrecio(otra);
      t.motor.AplicaDescuentoVolumen(otra);
      QCOMPARE(otra.Precio, c("10"));
      QCOMPARE(otra.Descuento, c("6"));
    }
    t.motor.AplicaMultiPrecio(*l);
    t.motor.AplicaDescuentoVolumen(*l);
    QCOMPARE(l->Precio, c("11"));
    QCOMPARE(l->Descuento, c("6"));
  }

  void volumenConElTotal() {
    // The volume discount found stays through the totals.
    Tienda t;
    t.descuento("articulo, volumen, porcentaje, cantidad", "500, 1, 20, 0");
    TVenta v;
    TArticuloItem* l = linea(v, 500, "10", "2");
    t.motor.AplicaDescuentoVolumen(*l);
    QCOMPARE(l->DescuentoFechas, c("20"));
    const auto tot = t.motor.CalculaTotales(v);
    QCOMPARE(l->PrecioNeto, c("8"));
    QCOMPARE(tot.rTotal, c("16"));
  }

  void descuentoTotal() {
    Tienda t;
    t.descuento("total, porcentaje", "500, 5");
    t.descuento("total, porcentaje", "1000, 10");
    TVenta v;
    TArticuloItem* a = linea(v, 500, "500", "1");
    TArticuloItem* b = linea(v, 501, "250", "2");
    auto tot = t.motor.CalculaTotales(v);
    QCOMPARE(a->Descuento, c("10"));
    QCOMPARE(b->Descuento, c("10"));
    QCOMPARE(tot.rTotal, c("900"));

    // The ticket gets smaller: the 10 % it had no longer applies, the 5 % row does.
    b->Cantidad = c("0");
    tot = t.motor.CalculaTotales(v);
    QCOMPARE(a->Descuento, c("5"));
    QCOMPARE(tot.rTotal, c("475"));

    // Below every total the lines go back to their own discount.
    a->Cantidad = c("0.5");
    tot = t.motor.CalculaTotales(v);
    QCOMPARE(a->Descuento, Currency());
    QCOMPARE(tot.rTotal, c("250"));
  }

  void descuentoTotalNoMejoraLoDeLasLineas() {
    Tienda t;
    t.descuento("total, porcentaje", "1000, 10");
    TVenta v;
    TArticuloItem* a = linea(v, 500, "500", "1");
    TArticuloItem* b = linea(v, 501, "500", "1");
    a->DescuentoUsuario = b->DescuentoUsuario = c("15");
    const auto tot = t.motor.CalculaTotales(v);
    QCOMPARE(a->Descuento, c("15"));
    QCOMPARE(b->Descuento, c("15"));
    QCOMPARE(tot.rTotal, c("850"));
  }

  // The ticket-total discount is judged on what the lines charge, straight after a promotion
  // pass as at any later totals: a department set of 10.00 and 12.00 (2 for 1.9, 5 %) beside a
  // line of 100.00 makes 122.00, and a card commission of 5 % makes 3 pieces at 100.00 315.00;
  // both reach a 10 % ticket discount, however many times the totals are worked out.
  void descuentoTotalTrasPromocion_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<Currency>("total");
    QTest::newRow("juego del departamento a su precio menor") << "departamento" << c("109.8");
    QTest::newRow("comisión de tarjeta") << "comision" << c("283.5");
  }
  void descuentoTotalTrasPromocion() {
    QFETCH(QString, caso);
    Tienda t;
    TVenta v;
    if (caso == QLatin1String("departamento")) {
      t.promocion(5, 2, 50, -1, "2", "1.9", 0, "0");
      t.descuento("total, porcentaje", "121, 10");
      linea(v, 500, "10", "1");
      linea(v, 501, "12", "1");
      linea(v, 502, "100", "1", 3, 41, 51);
    } else {
      t.promocion(5, 0, 500, 1, "3", "2.9", 0, "100");
      t.descuento("total, porcentaje", "310, 10");
      TArticuloItem* l = linea(v, 500, "100", "3");
      l->ComisionTarjeta = c("5");
      t.motor.AplicaPrecio(*l);
    }
    t.motor.AplicaPromociones(v);
    QTEST(t.motor.CalculaTotales(v).rTotal, "total");
    QTEST(t.motor.CalculaTotales(v).rTotal, "total");
  }
  // The customer's discount is one more a line may take, never one that takes away a larger
  // discount the line has: a 3-for-2 on the line, or the cashier's 20 %, stay under a
  // customer's 5 %; a line with less takes the customer's.
  void descuentoClienteYElDelRenglon_data() {
    QTest::addColumn<QString>("propio");   // "promocion", or the cashier's percentage
    QTest::addColumn<Currency>("descuento");
    QTest::addColumn<Currency>("total");
    QTest::newRow("promoción 3 por 2") << "promocion" << c("33.3333") << c("19.9998");
    QTest::newRow("del cajero, mayor") << "20" << c("20") << c("24");
    QTest::newRow("del cajero, menor") << "2" << c("5") << c("28.5");
    QTest::newRow("ninguno") << "0" << c("5") << c("28.5");
  }
  void descuentoClienteYElDelRenglon() {
    QFETCH(QString, propio);
    Tienda t;
    TVenta v;
    TArticuloItem* l = linea(v, 500, "10", "3");
    if (propio == QLatin1String("promocion")) {
      t.promocion(1, 0, 500, 1, "3", "2");
      t.motor.AplicaPromociones(v);
    } else {
      l->Descuento = l->DescuentoUsuario = l->DescuentoManual = c(qPrintable(propio));
    }
    t.motor.rDescuento = c("5");
    QTEST(t.motor.CalculaTotales(v).rTotal, "total");
    QTEST(l->Descuento, "descuento");
  }

  // A line whose volume discount no longer applies (its quantity dropped below the volume,
  // or the row's dates ended) has none, as a new line of that quantity that day: the
  // percentage found before does not stay behind.
  void volumenQueYaNoAplica_data() {
    QTest::addColumn<QString>("cambio");
    QTest::newRow("menos cantidad") << "cantidad";
    QTest::newRow("fuera de fechas") << "fechas";
  }
  void volumenQueYaNoAplica() {
    QFETCH(QString, cambio);
    Tienda t;
    t.descuento("articulo, volumen, porcentaje, cantidad", "500, 10, 5, 0");
    TVenta v;
    TArticuloItem* l = linea(v, 500, "10", "10");
    t.motor.AplicaDescuentoVolumen(*l);
    QCOMPARE(t.motor.CalculaTotales(v).rTotal, c("95"));
    if (cambio == QLatin1String("cantidad"))
      l->Cantidad = c("9");
    else
      t.motor.Ahora = [] { return kAhora.addDays(16); };
    t.motor.AplicaDescuentoVolumen(*l);
    QCOMPARE(l->DescuentoFechas, Currency());
    const auto tot = t.motor.CalculaTotales(v);
    QCOMPARE(l->Descuento, Currency());
    QCOMPARE(tot.rTotal, cambio == QLatin1String("cantidad") ? c("90") : c("100"));
  }

  void sinDescuentos() {
    Tienda t;
    t.descuento("total, porcentaje", "100, 10");
    t.descuento("articulo, volumen, porcentaje, cantidad", "500, 1, 20, 0");
    t.motor.FSinDescuento = true;
    TVenta v;
    TArticuloItem* l = linea(v, 500, "100", "2");
    t.motor.AplicaDescuentoVolumen(*l);
    t.motor.AplicaPrecio(*l);
    const auto tot = t.motor.CalculaTotales(v);
    QCOMPARE(l->Descuento, Currency());
    QCOMPARE(l->DescuentoFechas, Currency());
    QCOMPARE(tot.rTotal, c("200"));
  }

  // --- Stock check -----------------------------------------------------------------------------------

  void existencia_data() {
    QTest::addColumn<QList<Currency>>("otras");   // other lines of the article
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<int>("unidad");               // 1 piece, 2 box of 12
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("elimina");
    QTest::addColumn<bool>("devolucion");   // the ticket is a return: it puts the stock back
    const QList<Currency> ninguna;
    QTest::newRow("8 de 10, mínimo 3") << ninguna << c("8") << 1 << MotorPrecios::kMsgMinimo << false << false;
    QTest::newRow("11 de 10") << ninguna << c("11") << 1 << MotorPrecios::kMsgSinDisponibilidad << true << false;
    QTest::newRow("5 de 10") << ninguna << c("5") << 1 << QString() << false << false;
    QTest::newRow("4 y 4 de 10: cuenta el artículo entero") << QList<Currency>{c("4")} << c("4") << 1
                                                             << MotorPrecios::kMsgMinimo << false << false;
    QTest::newRow("una caja de 12 de 10") << ninguna << c("1") << 2 << MotorPrecios::kMsgSinDisponibilidad << true
                                          << false;
    QTest::newRow("otra línea devuelve 2") << QList<Currency>{c("-2")} << c("8") << 1
                                           << MotorPrecios::kMsgCantidadInformada << true << false;
    QTest::newRow("devolución de 11 con 10 en el almacén") << ninguna << c("11") << 1 << QString() << false << true;
  }
  void existencia() {
    QFETCH(QList<Currency>, otras);
    QFETCH(Currency, cantidad);
    QFETCH(int, unidad);
    QFETCH(QString, mensaje);
    QFETCH(bool, elimina);
    QFETCH(bool, devolucion);
    ui::DialogTestScope dialogos;
    Tienda t;
    const int articulo = t.entero("SELECT FIRST 1 clave FROM articulos WHERE tipo = 3 ORDER BY clave");
    const int almacen = t.entero("SELECT FIRST 1 clave FROM almacenes ORDER BY clave");
    t.exec(QStringLiteral("DELETE FROM almacen_existencia WHERE cvearticulo = %1").arg(articulo));
    t.exec(QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia, cantidad_cnt) "
                          "VALUES (%1, %2, 10, 'S')").arg(almacen).arg(articulo));
    t.exec(QStringLiteral("UPDATE articulos SET minimo = 3 WHERE clave = %1").arg(articulo));
    t.exec(QStringLiteral("DELETE FROM equivalencias WHERE articulo = %1").arg(articulo));
    t.exec(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_base, unidad_base) "
                          "VALUES (%1, 2, 12, 1)").arg(articulo));
    t.motor.MsgBajoInventario = true;
    t.motor.sCantidadNegativa = QStringLiteral("N");
    t.motor.cveAlmacenTrabajo = almacen;
    TVenta v;
    if (devolucion) v.Comprobante = QStringLiteral("DEVOLUCION");
    for (const Currency& q : otras) linea(v, articulo, "10", "1")->Cantidad = q;
    linea(v, articulo + 1, "10", "50");   // another article does not count
    TArticuloItem* l = linea(v, articulo, "10", "1");
    l->Cantidad = cantidad;
    l->ClaveUnidad = unidad;
    l->IsEquivalencia = unidad != 1;
    l->ControlInventario = true;
    t.motor.VerificaExistencia(v, *l);
    const auto registros = ui::DialogTester::records();
    if (mensaje.isEmpty()) {
      QCOMPARE(registros.size(), 0);
    } else {
      QCOMPARE(registros.size(), 1);
      QCOMPARE(registros[0].text, mensaje);
      QCOMPARE(registros[0].caption, QStringLiteral("Información"));
      QCOMPARE(registros[0].buttons, QStringList{ui::ButtonText(ui::mbOK)});
    }
    QCOMPARE(t.motor.bEliminaArtSinExistencia, elimina);
  }

  // A kit moves the stock of its components, never its own: its check is the components'
  // stock against what the ticket takes of them, and a component sold on its own line counts
  // what the ticket's kits take of it too. Component A: stock 10, minimum 3, two per kit; the
  // kit's own stock row: 0.
  void existenciaJuego_data() {
    QTest::addColumn<QString>("revisa");        // "juego": the kit line; "suelto": the line of A
    QTest::addColumn<Currency>("juegos");       // kits on the ticket
    QTest::addColumn<Currency>("sueltos");      // A on a line of its own (0: no such line)
    QTest::addColumn<QString>("cntComponente"); // cantidad_cnt of A's stock row
    QTest::addColumn<bool>("controlJuego");     // the kit line's own stock control
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("elimina");
    const Currency ninguno;
    QTest::newRow("3 juegos: 6 de 10") << "juego" << c("3") << ninguno << "S" << true << QString() << false;
    QTest::newRow("4 juegos: 8 de 10, mínimo 3") << "juego" << c("4") << ninguno << "S" << false
                                                 << MotorPrecios::kMsgMinimo << false;
    QTest::newRow("6 juegos: 12 de 10") << "juego" << c("6") << ninguno << "S" << false
                                        << MotorPrecios::kMsgSinDisponibilidad << true;
    QTest::newRow("6 juegos, el componente no controla") << "juego" << c("6") << ninguno << "N" << true << QString()
                                                         << false;
    QTest::newRow("2 juegos y 5 sueltos: el juego cuenta los sueltos")
        << "juego" << c("2") << c("5") << "S" << false << MotorPrecios::kMsgMinimo << false;
    QTest::newRow("2 juegos y 5 sueltos: los sueltos cuentan el juego")
        << "suelto" << c("2") << c("5") << "S" << false << MotorPrecios::kMsgMinimo << false;
    QTest::newRow("3 juegos y 5 sueltos: 11 de 10") << "suelto" << c("3") << c("5") << "S" << false
                                                    << MotorPrecios::kMsgSinDisponibilidad << true;
  }
  void existenciaJuego() {
    QFETCH(QString, revisa);
    QFETCH(Currency, juegos);
    QFETCH(Currency, sueltos);
    QFETCH(QString, cntComponente);
    QFETCH(bool, controlJuego);
    QFETCH(QString, mensaje);
    QFETCH(bool, elimina);
    ui::DialogTestScope dialogos;
    Tienda t;
    const int kit = t.entero("SELECT FIRST 1 clave FROM articulos WHERE tipo = 1 ORDER BY clave");
    const int a = t.entero("SELECT FIRST 1 clave FROM articulos WHERE tipo = 3 ORDER BY clave");
    const int almacen = t.entero("SELECT FIRST 1 clave FROM almacenes ORDER BY clave");
    t.exec(QStringLiteral("DELETE FROM juegos WHERE clave = %1").arg(kit));
    t.exec(QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (%1, %2, 2, 10)").arg(kit).arg(a));
    t.exec(QStringLiteral("DELETE FROM almacen_existencia WHERE cvearticulo IN (%1, %2)").arg(kit).arg(a));
    t.exec(QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia, cantidad_cnt) "
                          "VALUES (%1, %2, 10, '%3')").arg(almacen).arg(a).arg(cntComponente));
    t.exec(QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia, cantidad_cnt) "
                          "VALUES (%1, %2, 0, '%3')").arg(almacen).arg(kit).arg(controlJuego ? "S" : "N"));
    t.exec(QStringLiteral("UPDATE articulos SET minimo = 3 WHERE clave = %1").arg(a));
    t.exec(QStringLiteral("UPDATE articulos SET minimo = 0 WHERE clave = %1").arg(kit));
    t.motor.MsgBajoInventario = true;
    t.motor.sCantidadNegativa = QStringLiteral("N");
    t.motor.cveAlmacenTrabajo = almacen;
    TVenta v;
    TArticuloItem* suelto = nullptr;
    if (!sueltos.isZero()) {
      suelto = linea(v, a, "10", "1");
      suelto->Cantidad = sueltos;
      suelto->ControlInventario = cntComponente == QLatin1String("S");
    }
    TArticuloItem* juego = linea(v, kit, "50", "1", 1);
    juego->Cantidad = juegos;
    juego->ControlInventario = controlJuego;
    t.motor.VerificaExistencia(v, revisa == QLatin1String("juego") ? *juego : *suelto);
    const auto registros = ui::DialogTester::records();
    if (mensaje.isEmpty()) {
      QCOMPARE(registros.size(), 0);
    } else {
      QCOMPARE(registros.size(), 1);
      QCOMPARE(registros[0].text, mensaje);
    }
    QCOMPARE(t.motor.bEliminaArtSinExistencia, elimina);
  }

  void existenciaSinRevision() {
    ui::DialogTestScope dialogos;
    Tienda t;
    TVenta v;
    TArticuloItem* l = linea(v, 999999, "10", "5");   // no stock row: stock 0
    l->ControlInventario = true;
    t.motor.VerificaExistencia(v, *l);   // MsgBajoInventario off
    QCOMPARE(ui::DialogTester::records().size(), 0);
    t.motor.MsgBajoInventario = true;
    l->ControlInventario = false;
    t.motor.VerificaExistencia(v, *l);
    QCOMPARE(ui::DialogTester::records().size(), 0);
    l->ControlInventario = true;
    t.motor.sCantidadNegativa = QStringLiteral("S");
    t.motor.VerificaExistencia(v, *l);
    QCOMPARE(ui::DialogTester::last().text, MotorPrecios::kMsgSinDisponibilidad);
    QVERIFY(!t.motor.bEliminaArtSinExistencia);   // negative stock allowed
  }
};

TOLVAR_TEST_MAIN(TestMotorPrecios)
#include "tst_MotorPrecios.moc"
