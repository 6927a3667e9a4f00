// The count window where counters wait on it, among the 100 000 articles of the demo shop's
// folder, on a database as the program creates it (forced writes on).
//
// BM_Escaneo times one scanned code into an open count of 5 000 lines: the code resolved
// (equivalence, article and its stock row in the count's warehouse, units), its
// InventarioBackup row written and the grid row painted. A scan must not grow with the count.
// "mediana_ms" is the median scan.
//
// BM_CargaCategoria/N times "Cargar listado de artículos" of a category of N articles (1 000
// and 5 000) into an empty count: every article captured through the code box with its row,
// the rows committed together. Each of the five loads starts from the count emptied again
// ("Eliminar todos", untimed); "mediana_ms" is the median load, "ms_por_articulo" (the median
// over the size) should stay flat across the sizes, and "transacciones" is the number of
// transactions one load started.
#include "support/Corrida.h"
#include "support/EscriturasForzadas.h"
#include "support/MedidaEscaneo.h"
#include "support/Tienda.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/counts/InventarioCargaArticulos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using Inventario::TfrmInventario;

constexpr int kArticles = 100000;
constexpr int kLineas = 5000;
// The categories of the loads: their size, key and name; the keys of one load are consecutive.
struct Categoria {
  int articulos;
  int clave;
  int desde;   // the first article (its position in the shop)
  const char* nombre;
  const char* conteo;
};
constexpr Categoria kCategorias[] = {{1000, 76, 30000, "CATEGORIA MIL", "VACIO MIL"},
                                     {5000, 77, 20000, "CATEGORIA CONTEO", "VACIO"}};

struct Shop {
  bench::TiendaArticulos tienda;
  int conteoLleno = 0;
  Shop() {
    if (!dm::ConectaBaseDatos())
      qFatal("cannot open the benchmark database");
    rezConsts::iUsuarioActual = 1;
    rezConsts::TipoUsuarioActual = rezConsts::tuAdmin;
    db::TZConnection& c = dm::dmDatos->sqlBase;
    auto nuevo = [&c](const QString& nombre) {
      db::TSql ins(c, QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                     "VALUES (CURRENT_DATE, 'N', 1, :d) RETURNING clave"));
      ins.p(QStringLiteral("d"), nombre).Ejecuta();
      return ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
    };
    conteoLleno = nuevo(QStringLiteral("LLENO"));
    for (const Categoria& k : kCategorias)
      nuevo(QString::fromLatin1(k.conteo));
    // The 5 000 stored lines: articles 0 .. 4 999 in pieces, one row each.
    db::TSql(c, QStringLiteral("INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, cantJuego, "
                               "juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                               "SELECT :inv, 50, a.clave, 1, 0, 'N', '0', a.clave - :desde, 0, 0, a.unidade, 1 "
                               "FROM articulos a WHERE a.clave >= :desde AND a.clave < :hasta"))
        .p(QStringLiteral("inv"), conteoLleno)
        .p(QStringLiteral("desde"), tienda.claves[0])
        .p(QStringLiteral("hasta"), tienda.claves[0] + kLineas)
        .Ejecuta();
    for (const Categoria& k : kCategorias) {
      db::TSql(c, QStringLiteral("INSERT INTO categorias (clave, nombre, tipo) VALUES (:k, :n, 'A')"))
          .p(QStringLiteral("k"), k.clave)
          .p(QStringLiteral("n"), QString::fromLatin1(k.nombre))
          .Ejecuta();
      db::TSql(c, QStringLiteral("UPDATE articulos SET categoria = :k WHERE clave BETWEEN :a AND :b"))
          .p(QStringLiteral("k"), k.clave)
          .p(QStringLiteral("a"), tienda.claves[size_t(k.desde)])
          .p(QStringLiteral("b"), tienda.claves[size_t(k.desde + k.articulos - 1)])
          .Ejecuta();
    }
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

// The engine's next transaction number, read in a transaction of its own (one each call).
qint64 siguienteTransaccion(db::TZConnection& c) {
  db::TTransaccion tr(c);
  const qint64 n = bench::SiguienteTransaccion(c);
  tr.Commit();
  return n;
}

// The window with the count named nombre open.
std::unique_ptr<TfrmInventario> ventana(const QString& nombre) {
  auto frm = std::make_unique<TfrmInventario>(nullptr);
  frm->resize(1366, 700);
  frm->show();
  bench::ProcesaEventos();
  for (int i = 0; i < frm->InventariosManager.Count(); ++i)
    if (frm->InventariosManager.Items(i)->Descripcion == nombre)
      frm->lstInventarios->setCurrentIndex(frm->lstInventarios->model()->index(i, 3));
  frm->btnSeleccionarClick();
  bench::ProcesaEventos();
  return frm;
}

void BM_Escaneo(benchmark::State& state) {
  Shop& s = shop();
  ui::DialogTester::setEnabled(true);
  ui::DialogTester::clear();
  auto frm = ventana(QStringLiteral("LLENO"));
  if (frm->ArticulosManager.Count() != kLineas) {
    state.SkipWithError("the count did not open with its 5 000 lines");
    return;
  }
  std::vector<double> tiempos;
  uint64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // An article outside the count's lines, spread over the table.
    frm->txtCodigo->setText(s.tienda.Codigo(kLineas + int((n++ * 7919u) % (kArticles - kLineas))));
    bench::ProcesaEventos();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    frm->AgregaArticulo();
    bench::ProcesaEventos();
    tiempos.push_back(double(t.nsecsElapsed()) / 1e6);
    state.PauseTiming();
    if (frm->ArticulosManager.Count() != kLineas + 1 || !ui::DialogTester::records().isEmpty()) {
      state.SkipWithError("the code was not added as a plain new line");
      break;
    }
    // Back to 5 000 lines, untimed.
    ui::DialogTester::queueAnswer(ui::IDOK);
    frm->btnDeleteClick();
    ui::DialogTester::clear();
    bench::ProcesaEventos();
    state.ResumeTiming();
  }
  if (!tiempos.empty()) {
    std::sort(tiempos.begin(), tiempos.end());
    state.counters["mediana_ms"] = tiempos[tiempos.size() / 2];
  }
}
BENCHMARK(BM_Escaneo)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_CargaCategoria(benchmark::State& state) {
  shop();
  const Categoria& k = kCategorias[state.range(0) == kCategorias[0].articulos ? 0 : 1];
  ui::DialogTester::setEnabled(true);
  ui::DialogTester::clear();
  auto frm = ventana(QString::fromLatin1(k.conteo));
  db::TZConnection& c = dm::dmDatos->sqlBase;
  qint64 transacciones = 0;
  int lineas = 0;
  std::vector<double> tiempos;
  for (auto _ : state) {
    state.PauseTiming();
    // An empty count again, as "Eliminar todos" leaves it, untimed.
    if (frm->ArticulosManager.Count() > 0) {
      ui::DialogTester::queueAnswer(ui::IDOK);
      frm->btnDeleteAllClick();
      ui::DialogTester::clear();
      bench::ProcesaEventos();
    }
    const QString nombre = QString::fromLatin1(k.nombre);
    ui::DialogTester::queueModal([nombre](QDialog& d) {
      auto& dlg = static_cast<InventarioCargaArticulos::TfrmCargaArticulos&>(d);
      dlg.rgpOrden->button(InventarioCargaArticulos::tdCategoria)->click();
      dlg.cmbCategorias->setCurrentIndex(dlg.cmbCategorias->findText(nombre));
      dlg.btnAceptar->click();
    });
    const qint64 antes = siguienteTransaccion(c);
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    frm->mnuListaArticulosClick();
    bench::ProcesaEventos();
    tiempos.push_back(double(t.nsecsElapsed()) / 1e6);
    state.PauseTiming();
    transacciones = siguienteTransaccion(c) - antes - 1;
    lineas = frm->ArticulosManager.Count();
    bool mensajes = false;   // the load's own dialog aside
    for (const ui::DialogRecord& d : ui::DialogTester::records())
      mensajes = mensajes || d.kind != ui::DialogKind::Modal;
    ui::DialogTester::clear();
    state.ResumeTiming();
    if (lineas != k.articulos || mensajes) {
      state.SkipWithError("the category did not load all its articles, each once and without a message");
      break;
    }
  }
  state.counters["lineas"] = lineas;
  state.counters["transacciones"] = double(transacciones);
  bench::PublicaMediana(state, tiempos);
  if (!tiempos.empty())
    state.counters["ms_por_articulo"] = state.counters["mediana_ms"] / k.articulos;
}
BENCHMARK(BM_CargaCategoria)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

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
