// Baselines of what a cashier waits on at the database: finding an article by its code
// among 100 000, and writing rows one commit each against one transaction for all.
#include "support/Tienda.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using db::TZConnection;
using db::TZQuery;
using money::Currency;

namespace {

// Times article look-ups and row inserts against one database that is built on first use and
// shared by the four benchmarks. The look-up pair runs the same join with the code bound or
// written into the text, and the insert pair shares one insert loop, run inside or outside an
// explicit transaction. Inserted rows stay in bench_rows, so the table grows as the run goes on.
constexpr int kArticles = 100000;

bench::OpcionesTienda opciones() {
  bench::OpcionesTienda o;
  o.carpetaDemo = false;
  o.prefijo = QStringLiteral("750");
  o.descripcionCorta = QStringLiteral("'ARTICULO ' || :i");
  o.descripcion = QStringLiteral("'ARTICULO DE PRUEBA NUMERO ' || :i");
  // An SQL expression over the article number :i, giving each article its own price: number 50000
  // gets 10 + 5 = 15, with a cost of 13.
  o.precio = QStringLiteral("10 + :i * 0.0001");
  o.costo = QStringLiteral("8 + :i * 0.0001");
  o.despues << QStringLiteral("CREATE TABLE bench_rows (id INTEGER, monto NUMERIC(18,4), texto VARCHAR(50))");
  return o;
}

// A bare database with the 100 000 articles and a table of its own for the writes. Forced
// writes are on: the single-commit figures must show what a till pays.
struct Shop {
  // Must stay declared before conn, whose initializer takes the address of a member of tienda.
  bench::TiendaArticulos tienda{opciones()};
  TZConnection* conn = &tienda.conn;

  Shop() { conn->Connect(); }
};

// The first call builds the shop; each benchmark makes it before its loop, so that cost is not
// timed.
Shop& shop() {
  static Shop s;
  return s;
}

// 7919 shares no factor with 100 000, so the codes jump about the table and none repeats within
// 100 000 calls: 0, 7919, 15838, and for n = 13, 102947 wraps to 2947. The product is 64-bit
// because an int would overflow past n = 271181.
QString codeOf(int64_t n) { return shop().tienda.Codigo(int((n * 7919) % kArticles)); }

const QString kLookup = QStringLiteral(
    "SELECT a.clave, a.desc_corta, a.precio1, a.iva, a.ieps, a.tipo FROM codigos c "
    "JOIN articulos a ON a.clave = c.articulo WHERE c.codigo = %1 AND a.estatus = 'A'");

void BM_LookupByCode_Bound(benchmark::State& state) {
  Shop& s = shop();
  TZQuery q(s.conn);
  // Set once, outside the loop, so an iteration changes only the parameter's value.
  q.SQL.setText(kLookup.arg(QStringLiteral(":codigo")));
  int64_t n = 0;
  for (auto _ : state) {
    q.ParamByName(QStringLiteral("codigo")).setAsString(codeOf(n++));
    q.Open();
    if (q.RecordCount() != 1) state.SkipWithError("article not found");
    benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("precio1")).AsCurrency());
  }
}
BENCHMARK(BM_LookupByCode_Bound)->Unit(benchmark::kMicrosecond);

// The composed-text form: a new statement text per look-up, prepared each time.
void BM_LookupByCode_ComposedText(benchmark::State& state) {
  Shop& s = shop();
  TZQuery q(s.conn);
  int64_t n = 0;
  for (auto _ : state) {
    q.SQL.setText(kLookup.arg(QLatin1Char('\'') + codeOf(n++) + QLatin1Char('\'')));
    q.Open();
    if (q.RecordCount() != 1) state.SkipWithError("article not found");
    benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("precio1")).AsCurrency());
  }
}
BENCHMARK(BM_LookupByCode_ComposedText)->Unit(benchmark::kMicrosecond);

void insertRows(TZConnection& conn, int count, int base) {
  TZQuery q(&conn);
  q.SQL.setText(QStringLiteral("INSERT INTO bench_rows (id, monto, texto) VALUES (:id, :m, :t)"));
  for (int i = 0; i < count; ++i) {
    q.ParamByName(QStringLiteral("id")).setAsInteger(base + i);
    q.ParamByName(QStringLiteral("m")).setAsCurrency(Currency::fromRaw(199900));
    q.ParamByName(QStringLiteral("t")).setAsString(QStringLiteral("renglón de venta"));
    q.ExecSQL();
  }
}

void BM_Insert1000_OneTransaction(benchmark::State& state) {
  Shop& s = shop();
  int base = 0;
  for (auto _ : state) {
    // Without this explicit transaction the rows would commit one by one, as in
    // BM_Insert1000_CommitEach.
    s.conn->StartTransaction();
    insertRows(*s.conn, 1000, base);
    s.conn->Commit();
    base += 1000;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Insert1000_OneTransaction)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Insert1000_CommitEach(benchmark::State& state) {
  Shop& s = shop();
  // Starts far above the ids 0 to 4999 that the five one-transaction iterations write.
  int base = 10000000;
  for (auto _ : state) {
    insertRows(*s.conn, 1000, base);
    base += 1000;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Insert1000_CommitEach)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
