// Pricing one ticket line as the sales screen does after a code is scanned, among 100 000
// articles: quantity tiers, the promotion pass, the volume discount, the stock check, the
// line price, its taxes (IVA 16 % and IEPS 8 % included in the price) and the ticket totals
// with the ticket-total discount.
#include "support/Corrida.h"
#include "support/EscriturasForzadas.h"
#include "support/Tienda.h"
#include "core/dm.h"
#include "platform/db/ZConnection.h"
#include "platform/ui/Dialogs.h"
#include "sales/motor/MotorPrecios.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

using money::Currency;

namespace {

constexpr int kArticles = 100000;
// Every 10th article has quantity tiers for its unit; every 50th an article promotion.
constexpr int kCadaEscala = 10;
constexpr int kCadaPromocion = 50;

bench::OpcionesTienda opciones() {
  bench::OpcionesTienda o;
  o.carpetaDemo = false;
  o.prefijo = QStringLiteral("750");
  o.descripcion = QStringLiteral("'ARTICULO ' || :i");
  o.precio = QStringLiteral("10 + :i * 0.0001");
  o.costo = QStringLiteral(":p");
  o.categoria = QStringLiteral("1 + MOD(:i, 100)");
  o.departamento = QStringLiteral("1 + MOD(:i, 20)");
  o.existencia = QStringLiteral("MOD(:i, 40)");
  o.unidad = 1;
  // Quantity tiers for the unit (prices 0, 1 and 2 below the article's), a volume discount
  // and an article promotion, each on its share of the articles.
  o.porArticulo = QStringLiteral(
                      "IF (MOD(:i, %1) = 0) THEN BEGIN "
                      "  INSERT INTO multiprecios (clave, articulo, unidad) VALUES (:a, :a, 1); "
                      "  INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (:a, :p, 1, 5, 0); "
                      "  INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (:a, :p - 1, 6, 10, 1); "
                      "  INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (:a, :p - 2, 11, 999, 2); "
                      "END "
                      "IF (MOD(:i, 100) = 1) THEN "
                      "  INSERT INTO descuentos (articulo, volumen, porcentaje, cantidad, fechaini, fechafin) "
                      "  VALUES (:a, 2, 5, 0, CURRENT_DATE - 10, CURRENT_DATE + 10); "
                      "IF (MOD(:i, %2) = 1) THEN BEGIN "
                      "  INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, fechafin, "
                      "    horaini, horafin) VALUES (:i, 3, 2, 0, 0, CURRENT_DATE - 10, CURRENT_DATE + 10, '00:00', '23:59'); "
                      "  INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) VALUES (:i, :a, 1, :p, 2); "
                      "END ")
                      .arg(kCadaEscala)
                      .arg(kCadaPromocion);
  // A category (7) and a department (9) promotion, and the ticket-total discounts.
  for (int g : {1, 2})
    o.despues << QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, "
                                "fechafin, horaini, horafin) VALUES (%1, 3, 2, 0, %2, CURRENT_DATE - 10, CURRENT_DATE + 10, "
                                "'00:00', '23:59')")
                     .arg(kArticles + g)
                     .arg(g)
              << QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) "
                                "VALUES (%1, %2, 1, 0, 2)")
                     .arg(kArticles + g)
                     .arg(g == 1 ? 7 : 9);
  o.despues << QStringLiteral("INSERT INTO descuentos (total, porcentaje, fechaini, fechafin) VALUES (500, 5, CURRENT_DATE - 10, CURRENT_DATE + 10)")
            << QStringLiteral("INSERT INTO descuentos (total, porcentaje, fechaini, fechafin) VALUES (1000, 10, CURRENT_DATE - 10, CURRENT_DATE + 10)");
  return o;
}

// A bare database with the 100 000 articles, read on a connection of the bench's own.
struct Shop {
  bench::TiendaArticulos tienda{opciones()};
  db::TZConnection& conn = tienda.conn;
  const std::vector<int>& claves = tienda.claves;

  Shop() { conn.Connect(); }
};

Shop& shop() {
  static Shop s;
  return s;
}

// One line as the code entry builds it: article, unit, price, quantity and its two taxes.
VentasTypes::TArticuloItem* linea(VentasTypes::TVenta& v, int indice) {
  auto* l = v.Add();
  l->Clave = shop().claves[size_t(indice)];
  l->ClaveUnidad = l->UnidadBase = 1;
  l->PrecioOriginal = l->Precio = Currency::fromRaw(100000 + indice);
  l->Cantidad = Currency(3);
  l->Tipo = 3;
  l->Categoria = 1 + indice % 100;
  l->Departamento = 1 + indice % 20;
  l->DescuentoAutomatico = true;
  l->ControlInventario = true;
  for (const auto& [clave, tasa] : {std::pair{QStringLiteral("002"), 16}, std::pair{QStringLiteral("003"), 8}}) {
    auto* t = l->ImpuestosManager().Add();
    t->SetClaveSat(clave);
    t->SetImpuesto(Currency(tasa));
  }
  return l;
}

// Every step the screen runs for a new line, on a ticket holding only that line.
void precia(MotorPrecios::TMotorPrecios& motor, VentasTypes::TVenta& v, VentasTypes::TArticuloItem& l) {
  motor.AplicaMultiPrecio(l);
  motor.AplicaPromociones(v);
  motor.AplicaDescuentoVolumen(l);
  motor.VerificaExistencia(v, l);
  motor.AplicaPrecio(l);
  motor.CalculaPrecioBase(l);
  motor.CalculaImpuestos(l);
  benchmark::DoNotOptimize(motor.CalculaTotales(v));
}

void benchLinea(benchmark::State& state, int primero, int paso) {
  Shop& s = shop();
  money::setThreadRoundingMode(money::RoundingMode::Down);
  ui::DialogTester::setEnabled(true);   // the stock warnings answer themselves
  MotorPrecios::TMotorPrecios motor(&s.conn);
  motor.AutoPrecio = motor.bPromociones = motor.MsgBajoInventario = true;
  motor.cveAlmacenTrabajo = 1;
  int n = 0;
  bench::ConteoPaginas paginas(s.conn);
  paginas.Empieza();
  for (auto _ : state) {
    state.PauseTiming();
    VentasTypes::TVenta v;
    auto* l = linea(v, (primero + paso * n++) % kArticles);
    ui::DialogTester::clear();
    state.ResumeTiming();
    precia(motor, v, *l);
  }
  // A priced line only reads: it should write no page.
  state.counters["paginas_linea"] = paginas.PorOperacion(state.iterations());
}

// An article with a promotion of its own and its category's and department's (its tiers
// are for another article, so the tier lookup finds none and the promotion pass runs).
void BM_PrecioLinea_Promociones(benchmark::State& state) { benchLinea(state, 1, kCadaPromocion * 7); }
BENCHMARK(BM_PrecioLinea_Promociones)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An article with quantity tiers (a tier line takes no promotion).
void BM_PrecioLinea_Escalas(benchmark::State& state) { benchLinea(state, 0, kCadaEscala * 7); }
BENCHMARK(BM_PrecioLinea_Escalas)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each step alone, on a line with tiers (first) or with promotions (the others).
void benchPaso(benchmark::State& state, int primero, int paso,
               const std::function<void(MotorPrecios::TMotorPrecios&, VentasTypes::TVenta&, VentasTypes::TArticuloItem&)>& f) {
  Shop& s = shop();
  money::setThreadRoundingMode(money::RoundingMode::Down);
  ui::DialogTester::setEnabled(true);
  MotorPrecios::TMotorPrecios motor(&s.conn);
  motor.AutoPrecio = motor.bPromociones = motor.MsgBajoInventario = true;
  motor.cveAlmacenTrabajo = 1;
  VentasTypes::TVenta v;
  auto* l = linea(v, primero);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    v.Clear();
    l = linea(v, (primero + paso * n++) % kArticles);
    ui::DialogTester::clear();
    state.ResumeTiming();
    f(motor, v, *l);
  }
}
void BM_Paso_MultiPrecio(benchmark::State& state) {
  benchPaso(state, 0, kCadaEscala * 7, [](auto& m, auto&, auto& l) { m.AplicaMultiPrecio(l); });
}
BENCHMARK(BM_Paso_MultiPrecio)->Unit(benchmark::kMicrosecond);
void BM_Paso_Promociones(benchmark::State& state) {
  benchPaso(state, 1, kCadaPromocion * 7, [](auto& m, auto& v, auto&) { m.AplicaPromociones(v); });
}
BENCHMARK(BM_Paso_Promociones)->Unit(benchmark::kMicrosecond);
void BM_Paso_Volumen(benchmark::State& state) {
  benchPaso(state, 1, kCadaPromocion * 7, [](auto& m, auto&, auto& l) { m.AplicaDescuentoVolumen(l); });
}
BENCHMARK(BM_Paso_Volumen)->Unit(benchmark::kMicrosecond);
void BM_Paso_Existencia(benchmark::State& state) {
  benchPaso(state, 1, kCadaPromocion * 7, [](auto& m, auto& v, auto& l) { m.VerificaExistencia(v, l); });
}
BENCHMARK(BM_Paso_Existencia)->Unit(benchmark::kMicrosecond);
void BM_Paso_Totales(benchmark::State& state) {
  benchPaso(state, 1, kCadaPromocion * 7, [](auto& m, auto& v, auto&) { benchmark::DoNotOptimize(m.CalculaTotales(v)); });
}
BENCHMARK(BM_Paso_Totales)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
