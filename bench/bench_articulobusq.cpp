// The article picker as a cashier uses it from the sales screen: a description typed there
// opens the picker with that search, among 100 000 articles with their codes, prices, taxes and
// stock rows, in a bare main database as the program creates it (forced writes on).
// TOLVAR_BENCH_ARTICULOS=1000000 runs the same cases among a million articles; that shop is
// built once and kept in the build folder (bench/cache), later runs copy it.
#include "platform/os/ZonaHoraria.h"
#include "support/Tienda.h"
#include "catalogue/ArticuloBusq.h"
#include "catalogue/IndiceDescripciones.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <algorithm>
#include <benchmark/benchmark.h>

using db::TZConnection;
using db::TZQuery;

namespace {

// The most articles a description search lists; past it the picker says the list is cut.
constexpr int kListados = 300;

int Articulos() {
  static const int n = qEnvironmentVariableIsSet("TOLVAR_BENCH_ARTICULOS") ? qEnvironmentVariableIntValue("TOLVAR_BENCH_ARTICULOS")
                                                                          : 100000;
  return n;
}
const int kArticles = Articulos();

const char* const kMarcas[] = {"LA ESPIGA", "DON PANCHO", "GRANO REAL", "EL FARO", "SOL DE MAYO", "LA PERLA", "SAN JUAN", "EL CAMPO"};
const char* const kCosas[] = {"ARROZ", "FRIJOL", "AZUCAR", "ACEITE", "JABON", "GALLETAS", "REFRESCO", "CAFE", "SAL", "AVENA"};

QString descripcion(int i) {
  return QStringLiteral("%1 %2 %3 G NUMERO %4")
      .arg(QLatin1String(kCosas[i % 10]), QLatin1String(kMarcas[(i / 10) % 8]))
      .arg(100 + (i % 7) * 50)
      .arg(i);
}

// How many articles hold every word.
int conTodas(const QStringList& palabras) {
  int n = 0;
  for (int i = 0; i < kArticles; ++i) {
    const QString d = descripcion(i);
    if (std::all_of(palabras.begin(), palabras.end(), [&](const QString& p) { return d.contains(p); })) ++n;
  }
  return n;
}

// The description of article i in SQL, over the block's :i: the same text as descripcion(i).
QString descripcionSql() {
  auto lista = [](const char* const* nombres, int n) {
    QString r;
    for (int k = 0; k < n - 1; ++k) r += QStringLiteral("%1, '%2', ").arg(k).arg(QLatin1String(nombres[k]));
    return r + QStringLiteral("'%1'").arg(QLatin1String(nombres[n - 1]));
  };
  return QStringLiteral("DECODE(MOD(:i, 10), %1) || ' ' || DECODE(MOD(:i / 10, 8), %2) || ' ' || "
                        "(100 + MOD(:i, 7) * 50) || ' G NUMERO ' || :i")
      .arg(lista(kCosas, 10), lista(kMarcas, 8));
}

bench::OpcionesTienda opciones() {
  bench::OpcionesTienda o;
  o.carpetaDemo = false;
  o.prefijo = QStringLiteral("750");
  o.descripcion = descripcionSql();
  o.precio = QStringLiteral("10 + :i * 0.0001");
  o.costo = QStringLiteral("8 + :i * 0.0001");
  o.existencia = QStringLiteral("MOD(:i, 40)");
  o.articulos = kArticles;
  o.cache = QStringLiteral("articulobusq");
  return o;
}

// A bare database with the articles and the data module on it.
struct Shop {
  bench::TiendaArticulos tienda{opciones()};

  Shop() {
    // The counts the searches check come from descripcion(i): the database must hold exactly
    // those texts.
    QHash<int, int> numero;
    for (int i = 0; i < kArticles; ++i) numero.insert(tienda.claves[size_t(i)], i);
    tienda.conn.Connect();
    db::TSql s(tienda.conn, QStringLiteral("SELECT clave, desc_larga, desc_corta FROM articulos"));
    int iguales = 0;
    for (TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      const int i = numero.value(q.Fields(0).AsInteger(), -1);
      if (i < 0) continue;
      const QString d = descripcion(i);
      if (q.Fields(1).AsString() != d || q.Fields(2).AsString() != d.left(50))
        qFatal("article %d reads '%s', not '%s'", i, qPrintable(q.Fields(1).AsString()), qPrintable(d));
      ++iguales;
    }
    s.q.Close();
    tienda.conn.Disconnect();
    if (iguales != kArticles) qFatal("%d articles of %d", iguales, kArticles);
    dm::dmDatos = new dm::TdmDatos;
    if (!dm::dmDatos->ConectaInter(QString(), tienda.ruta, QString(), QStringLiteral("SYSDBA"), QString()))
      qFatal("cannot open the benchmark database");
    rezConsts::bTipoPrecioL = true;
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

// The first description search of the process. The program starts loading the description
// index in the background as soon as its start-up notice is up, whose OK button counts down
// 5 seconds, before the login; the load takes well under that (carga_ms,
// reported beside the figure), so the cashier's first search finds the index ready, and that
// is what is timed: the first search through it. A search that came during the load would not
// wait for it: the engine answers it alone, as in SearchExactWithoutIndex. By then the main
// window and the sales screen have painted text with the program's style and fonts, so the
// bench paints a text box first: what is timed is the picker, not the toolkit's first paint.
// One run, and only meaningful while it is the first benchmark of the process.
// How many articles "NUMERO 4242" names: 11 among 100 000, 111 among a million.
int Numero4242() {
  static const int n = conTodas({QStringLiteral("NUMERO 4242")});
  return n;
}

void BM_Picker_FirstSearch(benchmark::State& state) {
  shop();
  QElapsedTimer reloj;
  reloj.start();
  IndiceDescripciones::PreparaEnSegundoPlano(dm::dmDatos->sqlBase);
  IndiceDescripciones::EsperaCargas();
  state.counters["carga_ms"] = double(reloj.nsecsElapsed()) / 1e6;
  {
    QWidget pantalla;
    auto* codigo = new QLineEdit(&pantalla);
    codigo->setText(QStringLiteral("7501234567890"));
    pantalla.resize(800, 600);
    pantalla.show();
    pantalla.grab();
  }
  // A till that used the picker on an earlier day has its place and its picture switch in
  // config.ini already: closing it then writes nothing.
  {
    ini::TIniFile config(rezConsts::ArchivoConfiguracion());
    config.WriteString(QStringLiteral("ArticuloBusq"), QStringLiteral("Posx"), QStringLiteral("40"));
    config.WriteString(QStringLiteral("ArticuloBusq"), QStringLiteral("Posy"), QStringLiteral("30"));
    config.WriteBool(QStringLiteral("Articulos"), QStringLiteral("EnableImagenesArticulos"), false);
  }
  // Counted before the clock runs: among a million articles the count alone takes longer than
  // the search.
  const int esperados = std::min(Numero4242(), kListados);
  for (auto _ : state) {
    ArticuloBusq::TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("NUMERO 4242");
    dlg.show();
    if (dlg.Articulos().Count() != esperados) state.SkipWithError("unexpected result");
    dlg.hide();
  }
}
BENCHMARK(BM_Picker_FirstSearch)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// Opening the picker with a description from the sales screen: create, show (the first search
// runs while opening), close. The search matches 11 articles (111 among a million).
void BM_Picker_OpenWithDescription(benchmark::State& state) {
  shop();
  const int esperados = std::min(Numero4242(), kListados);
  for (auto _ : state) {
    ArticuloBusq::TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("NUMERO 4242");
    dlg.show();
    if (dlg.Articulos().Count() != esperados) state.SkipWithError("unexpected result");
    dlg.hide();
  }
}
BENCHMARK(BM_Picker_OpenWithDescription)->Unit(benchmark::kMillisecond);

// "Buscar" on an open picker: one description (exact) or its words in any order (tokens).
// encontrados: how many articles hold the words; the picker lists at most kListados of them.
void searchDescription(benchmark::State& state, const QString& texto, bool tokens, int encontrados) {
  shop();
  ArticuloBusq::TfrmArticuloBusq dlg;
  dlg.sArticulo = texto;
  dlg.show();
  dlg.rgTipoBusquedaItems->button(tokens ? 1 : 0)->setChecked(true);
  const bool recortada = encontrados > kListados;
  for (auto _ : state) {
    dlg.btnBuscarClick();
    if (dlg.Articulos().Count() != std::min(encontrados, kListados) || dlg.lblRecortada->isHidden() == recortada)
      state.SkipWithError("unexpected result");
  }
  state.counters["listados"] = dlg.Articulos().Count();
  state.counters["encontrados"] = encontrados;
  dlg.hide();
}
void BM_Picker_SearchExact(benchmark::State& state) { searchDescription(state, QStringLiteral("NUMERO 4242"), false, Numero4242()); }
BENCHMARK(BM_Picker_SearchExact)->Unit(benchmark::kMillisecond);
void BM_Picker_SearchTokens(benchmark::State& state) {
  // Both words in any order: only article 42425 holds them (and 424255 among a million).
  static const int esperados = conTodas({QStringLiteral("42425"), QStringLiteral("GALLETAS")});
  searchDescription(state, QStringLiteral("42425 GALLETAS"), true, esperados);
}
BENCHMARK(BM_Picker_SearchTokens)->Unit(benchmark::kMillisecond);

// A word with a LIKE wildcard: the index narrows by its plain pieces ("NUMERO" and "4242"),
// the engine decides the rest.
void BM_Picker_SearchWildcard(benchmark::State& state) {
  searchDescription(state, QStringLiteral("NUMERO_4242"), false, Numero4242());
}
BENCHMARK(BM_Picker_SearchWildcard)->Unit(benchmark::kMillisecond);

// The same search with the description index off: the engine reads the short copy of every
// description (DESCRIPCIONES_BUSQUEDA) and then only the articles it names. The program asks
// the engine alone only while the index loads, in the first half second after the main
// database opens (carga_ms above), before the log-in can end, or for a text with no plain
// character; this is that figure.
void BM_Picker_SearchExactWithoutIndex(benchmark::State& state) {
  IndiceDescripciones::SetHabilitado(false);
  searchDescription(state, QStringLiteral("NUMERO 4242"), false, Numero4242());
  IndiceDescripciones::SetHabilitado(true);
}
BENCHMARK(BM_Picker_SearchExactWithoutIndex)->Unit(benchmark::kMillisecond);

// Words that hundreds of articles hold (841; 8 411 among a million): the list is cut to its
// first 300 and says so.
void BM_Picker_SearchManyCandidates(benchmark::State& state) {
  shop();
  static const int esperados = conTodas({QStringLiteral("SAL"), QStringLiteral("PERLA"), QStringLiteral("5")});  // 841
  searchDescription(state, QStringLiteral("SAL PERLA 5"), true, esperados);
}
BENCHMARK(BM_Picker_SearchManyCandidates)->Unit(benchmark::kMillisecond);

// Words that 1 250 articles hold (12 500 among a million), more than the engine could take as a
// list of keys: cut the same way, still without the engine reading every article.
void BM_Picker_SearchTooManyCandidates(benchmark::State& state) {
  shop();
  static const int esperados = conTodas({QStringLiteral("CAFE"), QStringLiteral("FARO")});
  searchDescription(state, QStringLiteral("CAFE FARO"), true, esperados);
}
BENCHMARK(BM_Picker_SearchTooManyCandidates)->Unit(benchmark::kMillisecond);

// A search right after another connection wrote to an article and committed: a sale (its
// last-sale key), which the index's counters say changed no description, so it reads no
// article again; or a change of a description (of an article the search does not name, to a
// text no earlier run wrote, that holds none of the search's words), which the index must
// fetch before answering.
void searchAfterChange(benchmark::State& state, bool cambiaTexto) {
  shop();
  const int esperados = std::min(Numero4242(), kListados);
  // Every change of every run a new text: writing a description it already holds changes
  // nothing.
  static int cambios = 0;
  TZConnection otra;
  otra.Database = shop().tienda.ruta;
  otra.Connect();
  TZQuery cambio(&otra);
  cambio.SQL.setText(cambiaTexto ? QStringLiteral("UPDATE articulos SET desc_larga = :v WHERE clave = :c")
                                 : QStringLiteral("UPDATE articulos SET ultventa = :v WHERE clave = :c"));
  ArticuloBusq::TfrmArticuloBusq dlg;
  dlg.sArticulo = QStringLiteral("NUMERO 4242");
  dlg.show();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++n;
    const int i = (n * 7919) % kArticles;
    if (cambiaTexto)
      cambio.ParamByName(QStringLiteral("v")).setAsString(descripcion(i) + QStringLiteral(" NUEVO %1").arg(++cambios));
    else
      cambio.ParamByName(QStringLiteral("v")).setAsInteger(n);
    cambio.ParamByName(QStringLiteral("c")).setAsInteger(shop().tienda.claves[size_t(i)]);
    cambio.ExecSQL();
    state.ResumeTiming();
    dlg.btnBuscarClick();
    if (dlg.Articulos().Count() != esperados) state.SkipWithError("unexpected result");
  }
  dlg.hide();
  otra.Disconnect();
}
void BM_Picker_SearchAfterArticleChange(benchmark::State& state) { searchAfterChange(state, false); }
BENCHMARK(BM_Picker_SearchAfterArticleChange)->Unit(benchmark::kMillisecond);
void BM_Picker_SearchAfterDescriptionChange(benchmark::State& state) { searchAfterChange(state, true); }
BENCHMARK(BM_Picker_SearchAfterDescriptionChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  os::ZonaHorariaUnaVez();  // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete dm::dmDatos;
  return 0;
}
