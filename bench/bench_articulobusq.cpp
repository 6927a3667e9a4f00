// The article picker as a cashier uses it from the sales screen: a description typed there
// opens the picker with that search, among 100 000 articles with their codes and stock rows.
#include "ProgramFolder.h"
#include "catalogue/ArticuloBusq.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using db::TZConnection;
using db::TZQuery;
using money::Currency;

namespace {

constexpr int kArticles = 100000;

const char* const kMarcas[] = {"LA ESPIGA", "DON PANCHO", "GRANO REAL", "EL FARO", "SOL DE MAYO", "LA PERLA", "SAN JUAN", "EL CAMPO"};
const char* const kCosas[] = {"ARROZ", "FRIJOL", "AZUCAR", "ACEITE", "JABON", "GALLETAS", "REFRESCO", "CAFE", "SAL", "AVENA"};

struct Shop {
  QTemporaryDir dir;
  QString path;

  Shop() {
    os::setProgramFolder(dir.path());
    path = dir.filePath(QStringLiteral("ventas.fdb"));
    setup::CreateDatabaseFromScripts(path, setup::VentasScripts(setup::defaultSourceDir(), true), false);
    TZConnection conn;
    conn.Database = path;
    conn.Connect();
    conn.StartTransaction();
    TZQuery art(&conn);
    art.SQL.setText(QStringLiteral(
        "INSERT INTO articulos (desc_corta, desc_larga, precio1, precio2, ult_costo, costoprom, tipo, estatus, iva, ieps, "
        "categoria, departamento, unidade, ubicacion, catalogo, marca, modelo, color, talla) "
        "VALUES (:c, :l, :p, :p, :u, :u, 3, 'A', 16, 0, 1, 1, 2, 1, 1, 1, 1, 1, 1) RETURNING clave"));
    TZQuery cod(&conn);
    cod.SQL.setText(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, :c, 'P')"));
    TZQuery ex(&conn);
    ex.SQL.setText(QStringLiteral(
        "INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia, cantidad_cnt) VALUES (1, :a, 1, :e, 'S')"));
    for (int i = 0; i < kArticles; ++i) {
      const QString desc = QStringLiteral("%1 %2 %3 G NUMERO %4")
                               .arg(QLatin1String(kCosas[i % 10]), QLatin1String(kMarcas[(i / 10) % 8]))
                               .arg(100 + (i % 7) * 50)
                               .arg(i);
      art.ParamByName(QStringLiteral("c")).setAsString(desc.left(50));
      art.ParamByName(QStringLiteral("l")).setAsString(desc);
      art.ParamByName(QStringLiteral("p")).setAsCurrency(Currency::fromRaw(100000 + i));
      art.ParamByName(QStringLiteral("u")).setAsCurrency(Currency::fromRaw(80000 + i));
      art.ExecSQL();
      const int clave = art.FieldByName(QStringLiteral("clave")).AsInteger();
      cod.ParamByName(QStringLiteral("a")).setAsInteger(clave);
      cod.ParamByName(QStringLiteral("c")).setAsString(QStringLiteral("750%1").arg(i, 10, 10, QLatin1Char('0')));
      cod.ExecSQL();
      ex.ParamByName(QStringLiteral("a")).setAsInteger(clave);
      ex.ParamByName(QStringLiteral("e")).setAsInteger(i % 40);
      ex.ExecSQL();
    }
    conn.Commit();
    conn.Disconnect();

    dm::dmDatos = new dm::TdmDatos;
    if (!dm::dmDatos->ConectaInter(QString(), path, QString(), QStringLiteral("SYSDBA"), QString()))
      qFatal("cannot open the benchmark database");
    rezConsts::bTipoPrecioL = true;
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

// Opening the picker with a description from the sales screen: create, show (the first search
// runs while opening), close. The search matches 11 articles.
void BM_Picker_OpenWithDescription(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    ArticuloBusq::TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("NUMERO 4242");
    dlg.show();
    if (dlg.Articulos().Count() != 11) state.SkipWithError("unexpected result");
    dlg.hide();
  }
}
BENCHMARK(BM_Picker_OpenWithDescription)->Unit(benchmark::kMillisecond);

// "Buscar" on an open picker: one description (exact) or its words in any order (tokens).
void searchDescription(benchmark::State& state, const QString& texto, bool tokens, int esperados) {
  shop();
  ArticuloBusq::TfrmArticuloBusq dlg;
  dlg.sArticulo = texto;
  dlg.show();
  dlg.rgTipoBusquedaItems->button(tokens ? 1 : 0)->setChecked(true);
  for (auto _ : state) {
    dlg.btnBuscarClick();
    if (dlg.Articulos().Count() != esperados) state.SkipWithError("unexpected result");
  }
  dlg.hide();
}
void BM_Picker_SearchExact(benchmark::State& state) { searchDescription(state, QStringLiteral("NUMERO 4242"), false, 11); }
BENCHMARK(BM_Picker_SearchExact)->Unit(benchmark::kMillisecond);
void BM_Picker_SearchTokens(benchmark::State& state) {
  // Both words in any order: only article 42425 holds them.
  searchDescription(state, QStringLiteral("42425 GALLETAS"), true, 1);
}
BENCHMARK(BM_Picker_SearchTokens)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete dm::dmDatos;
  return 0;
}
