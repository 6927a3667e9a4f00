// Applying a count and saving shrinkage among the 100 000 articles of the demo shop's folder,
// on a database as the program creates it (forced writes on).
//
// BM_Aplica/N times "Afectar existencias" of an open count of N articles (2 000, 5 000 and
// 20 000) whose counted totals match the stock: one transaction with the history, the N stock
// rows, the stored flags and the closing of the count. The apply must grow with the count, not
// with its square: "ms_por_linea" should stay flat across the sizes. BM_GuardaMermas times
// "Guardar" of 50 shrinkage lines.
#include "support/EscriturasForzadas.h"
#include "support/MedidaEscaneo.h"
#include "support/Tienda.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mensajes.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/shrinkage/Mermas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using Inventario::TfrmInventario;

constexpr int kMermas = 50;

struct Shop {
  bench::TiendaArticulos tienda;
  Shop() {
    if (!dm::ConectaBaseDatos())
      qFatal("cannot open the benchmark database");
    rezConsts::iUsuarioActual = 1;
    rezConsts::TipoUsuarioActual = rezConsts::tuAdmin;
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

// A count of lineas articles counted at their stock in warehouse 1; its key.
int conteo(Shop& s, const QString& nombre, int lineas) {
  db::TZConnection& c = dm::dmDatos->sqlBase;
  db::TSql ins(c, QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                 "VALUES (CURRENT_DATE, 'N', 1, :d) RETURNING clave"));
  ins.p(QStringLiteral("d"), nombre).Ejecuta();
  const int clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
  db::TSql(c, QStringLiteral("INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, cantJuego, "
                             "juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                             "SELECT :inv, ae.existencia, a.clave, ae.existencia, 0, 'N', '0', a.clave - :desde, 0, 0, "
                             "a.unidade, ae.existencia FROM articulos a JOIN almacen_existencia ae "
                             "ON (ae.cveArticulo = a.clave AND ae.cveAlmacen = 1) "
                             "WHERE a.clave >= :desde AND a.clave < :hasta"))
      .p(QStringLiteral("inv"), clave)
      .p(QStringLiteral("desde"), s.tienda.claves[40000])
      .p(QStringLiteral("hasta"), s.tienda.claves[40000] + lineas)
      .Ejecuta();
  return clave;
}

void BM_Aplica(benchmark::State& state) {
  Shop& s = shop();
  ui::DialogTester::setEnabled(true);
  static int n = 0;
  const int lineas = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const QString nombre = QStringLiteral("APLICA %1").arg(n++);
    conteo(s, nombre, lineas);
    auto frm = std::make_unique<TfrmInventario>(nullptr);
    frm->resize(1366, 700);
    frm->show();
    bench::ProcesaEventos();
    for (int i = 0; i < frm->InventariosManager.Count(); ++i)
      if (frm->InventariosManager.Items(i)->Descripcion == nombre)
        frm->lstInventarios->setCurrentIndex(frm->lstInventarios->model()->index(i, 3));
    frm->btnSeleccionarClick();
    bench::ProcesaEventos();
    if (frm->ArticulosManager.Count() != lineas) {
      state.SkipWithError("the count did not open with all its lines");
      break;
    }
    ui::DialogTester::clear();
    ui::DialogTester::queueAnswer(ui::IDOK);
    state.ResumeTiming();
    QElapsedTimer reloj;
    reloj.start();
    frm->mnuAfectarClick();
    state.counters["ms_por_linea"] = double(reloj.nsecsElapsed()) / 1e6 / lineas;
    state.PauseTiming();
    if (frm->ArticulosManager.Count() != 0) {
      state.SkipWithError("the count was not applied whole");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Aplica)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GuardaMermas(benchmark::State& state) {
  Shop& s = shop();
  ui::DialogTester::setEnabled(true);
  db::TZConnection& c = dm::dmDatos->sqlBase;
  for (auto _ : state) {
    state.PauseTiming();
    db::TSql(c, QStringLiteral("INSERT INTO MermasBackup (Clave, Articulo, Unidad, NombreUnidad, ControlInventario, "
                               "Costo, Tipo, Orden, Cantidad) SELECT a.clave, a.desc_larga, a.unidade, 'PIEZA', 'N', "
                               "1, 3, a.clave - :desde, 1 FROM articulos a WHERE a.clave >= :desde AND a.clave < :hasta"))
        .p(QStringLiteral("desde"), s.tienda.claves[60000])
        .p(QStringLiteral("hasta"), s.tienda.claves[60000] + kMermas)
        .Ejecuta();
    auto frm = std::make_unique<Mermas::TfrmMermas>(nullptr);
    if (frm->ArticulosManager.Count() != kMermas) {
      state.SkipWithError("the 50 lines did not load");
      break;
    }
    state.ResumeTiming();
    frm->mnuPagarClick();
    state.PauseTiming();
    if (frm->ArticulosManager.Count() != 0) {
      state.SkipWithError("the lines were not saved");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GuardaMermas)->Unit(benchmark::kMillisecond)->Iterations(5);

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
