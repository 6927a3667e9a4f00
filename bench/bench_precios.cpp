// Pricing one ticket line as the sales screen does after a code is scanned, among 100 000
// articles: quantity tiers, the promotion pass, the volume discount, the stock check, the
// line price, its taxes (IVA 16 % and IEPS 8 % included in the price) and the ticket totals
// with the ticket-total discount.
#include "ProgramFolder.h"
#include "support/EscriturasForzadas.h"
#include "core/dm.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "sales/motor/MotorPrecios.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

using db::TZConnection;
using db::TZQuery;
using money::Currency;

namespace {

constexpr int kArticles = 100000;
// Every 10th article has quantity tiers for its unit; every 50th an article promotion.
constexpr int kCadaEscala = 10;
constexpr int kCadaPromocion = 50;

struct Shop {
  QTemporaryDir dir;
  QString path;
  TZConnection conn;
  std::vector<int> claves;

  Shop() {
    os::setProgramFolder(dir.path());
    path = dir.filePath(QStringLiteral("ventas.fdb"));
    setup::CreateDatabaseFromScripts(path, setup::VentasScripts(setup::defaultSourceDir(), true), false);
    conn.Database = path;
    conn.Connect();
    conn.StartTransaction();
    auto exec = [&](const QString& sql) {
      TZQuery q(&conn);
      q.SQL.setText(sql);
      q.ExecSQL();
    };
    exec(QStringLiteral("INSERT INTO impuestos (clave, nombre, impuesto, tipofactor, clavesat) VALUES (901, 'IVA', 16, 'Tasa', '002')"));
    exec(QStringLiteral("INSERT INTO impuestos (clave, nombre, impuesto, tipofactor, clavesat) VALUES (902, 'IEPS', 8, 'Tasa', '003')"));
    TZQuery art(&conn);
    art.SQL.setText(QStringLiteral(
        "INSERT INTO articulos (desc_corta, desc_larga, precio1, ult_costo, costoprom, tipo, estatus, iva, ieps, "
        "categoria, departamento, unidade, minimo) VALUES (:d, :d, :p, :p, :p, 3, 'A', 16, 8, :cat, :dep, 1, 2) "
        "RETURNING clave"));
    TZQuery imp(&conn);
    imp.SQL.setText(QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, :i)"));
    TZQuery ex(&conn);
    ex.SQL.setText(QStringLiteral(
        "INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia, cantidad_cnt) "
        "VALUES (1, :a, 1, :e, 'S')"));
    TZQuery mp(&conn);
    mp.SQL.setText(QStringLiteral("INSERT INTO multiprecios (clave, articulo, unidad) VALUES (:c, :a, 1)"));
    TZQuery mpd(&conn);
    mpd.SQL.setText(QStringLiteral(
        "INSERT INTO multipreciosdet (multiprecio, precio, minimo, maximo, orden) VALUES (:c, :p, :mn, :mx, :o)"));
    TZQuery vol(&conn);
    vol.SQL.setText(QStringLiteral(
        "INSERT INTO descuentos (articulo, volumen, porcentaje, cantidad, fechaini, fechafin) "
        "VALUES (:a, 2, 5, 0, CURRENT_DATE - 10, CURRENT_DATE + 10)"));
    TZQuery pro(&conn);
    pro.SQL.setText(QStringLiteral(
        "INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, fechafin, horaini, "
        "horafin) VALUES (:c, 3, 2, 0, :g, CURRENT_DATE - 10, CURRENT_DATE + 10, '00:00', '23:59')"));
    TZQuery prd(&conn);
    prd.SQL.setText(QStringLiteral(
        "INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) VALUES (:c, :a, 1, :p, 2)"));
    for (int i = 0; i < kArticles; ++i) {
      const Currency precio = Currency::fromRaw(100000 + i);
      art.ParamByName(QStringLiteral("d")).setAsString(QStringLiteral("ARTICULO %1").arg(i));
      art.ParamByName(QStringLiteral("p")).setAsCurrency(precio);
      art.ParamByName(QStringLiteral("cat")).setAsInteger(1 + i % 100);
      art.ParamByName(QStringLiteral("dep")).setAsInteger(1 + i % 20);
      art.ExecSQL();
      const int clave = art.FieldByName(QStringLiteral("clave")).AsInteger();
      claves.push_back(clave);
      for (int impuesto : {901, 902}) {
        imp.ParamByName(QStringLiteral("a")).setAsInteger(clave);
        imp.ParamByName(QStringLiteral("i")).setAsInteger(impuesto);
        imp.ExecSQL();
      }
      ex.ParamByName(QStringLiteral("a")).setAsInteger(clave);
      ex.ParamByName(QStringLiteral("e")).setAsInteger(i % 40);
      ex.ExecSQL();
      if (i % kCadaEscala == 0) {
        mp.ParamByName(QStringLiteral("c")).setAsInteger(clave);
        mp.ParamByName(QStringLiteral("a")).setAsInteger(clave);
        mp.ExecSQL();
        const int tramos[3][3] = {{1, 5, 0}, {6, 10, 1}, {11, 999, 2}};
        for (int t = 0; t < 3; ++t) {
          mpd.ParamByName(QStringLiteral("c")).setAsInteger(clave);
          mpd.ParamByName(QStringLiteral("p")).setAsCurrency(precio - Currency(t));
          mpd.ParamByName(QStringLiteral("mn")).setAsInteger(tramos[t][0]);
          mpd.ParamByName(QStringLiteral("mx")).setAsInteger(tramos[t][1]);
          mpd.ParamByName(QStringLiteral("o")).setAsInteger(tramos[t][2]);
          mpd.ExecSQL();
        }
      }
      if (i % 100 == 1) {
        vol.ParamByName(QStringLiteral("a")).setAsInteger(clave);
        vol.ExecSQL();
      }
      if (i % kCadaPromocion == 1) {
        pro.ParamByName(QStringLiteral("c")).setAsInteger(i);
        pro.ParamByName(QStringLiteral("g")).setAsInteger(0);
        pro.ExecSQL();
        prd.ParamByName(QStringLiteral("c")).setAsInteger(i);
        prd.ParamByName(QStringLiteral("a")).setAsInteger(clave);
        prd.ParamByName(QStringLiteral("p")).setAsCurrency(precio);
        prd.ExecSQL();
      }
    }
    // A category and a department promotion, and the ticket-total discounts.
    for (int g : {1, 2}) {
      pro.ParamByName(QStringLiteral("c")).setAsInteger(kArticles + g);
      pro.ParamByName(QStringLiteral("g")).setAsInteger(g);
      pro.ExecSQL();
      prd.ParamByName(QStringLiteral("c")).setAsInteger(kArticles + g);
      prd.ParamByName(QStringLiteral("a")).setAsInteger(g == 1 ? 7 : 9);
      prd.ParamByName(QStringLiteral("p")).setAsCurrency(Currency());
      prd.ExecSQL();
    }
    exec(QStringLiteral("INSERT INTO descuentos (total, porcentaje, fechaini, fechafin) VALUES (500, 5, CURRENT_DATE - 10, CURRENT_DATE + 10)"));
    exec(QStringLiteral("INSERT INTO descuentos (total, porcentaje, fechaini, fechafin) VALUES (1000, 10, CURRENT_DATE - 10, CURRENT_DATE + 10)"));
    conn.Commit();
    // Loaded without forced writes; they are on before anything is timed.
    bench::ActivaEscriturasForzadas(path);
  }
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

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
