// The purchase screen where an administrator waits on it, among 100 000 articles of the demo
// shop's folder, on a database as the program creates it (forced writes on).
//
// BM_Escaneo/renglon:N times the scan that adds the N-th line of a purchase (1st, 30th,
// 100th): the code in the box resolved into a line (equivalence, article, supplier cost, price,
// warehouse, units, taxes), its ComprasBackupDet row written and the grid row painted, with the
// quantity and cost prompts off. A scan must cost the same however long the purchase already
// is. Besides the mean, the counters give the median time of one scan ("mediana_ms"), the mean
// of its two halves: the code resolved into a stored line ("codigo_ms") and the grid painting
// it ("rejilla_ms"), and the pages and transactions a scan writes.
//
// BM_RenglonGuardado times the stored row alone (one insert into ComprasBackupDet, committed).
//
// BM_Apertura times opening the screen as the menu does: the window built, the purchases this
// register and user left open reopened (RecuperaComprasGuardadas: three stored purchases of 200
// lines each, the first one's lines read and shown) and the first tab painted.
#include "support/EscriturasForzadas.h"
#include "support/MedidaEscaneo.h"
#include "support/Tienda.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <deque>
#include <string>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using Compras::TfrmCompras;

constexpr int kArticles = 100000;
// The stored purchases the opening finds, and their lines.
constexpr int kComprasGuardadas = 3;
constexpr int kLineasGuardadas = 200;

// The demo shop's folder with the 100 000 articles, the data module connected to it, the
// administrator logged in, and the prompts that may follow a new purchase line off: no
// quantity prompt ([Compras] Cantidad), every article may be bought ([Compras] ArtProveedor),
// and every article has a cost, so no cost prompt either.
struct Shop {
  bench::TiendaArticulos tienda;
  Shop() {
    {
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      ini.WriteString(QStringLiteral("Compras"), QStringLiteral("Cantidad"), QStringLiteral("N"));
      ini.WriteBool(QStringLiteral("Compras"), QStringLiteral("ArtProveedor"), false);
      ini.UpdateFile();
    }
    if (!dm::ConectaBaseDatos())
      qFatal("cannot open the benchmark database");
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

// The next code of the run: spread over the table, never the same article twice in a purchase.
QString siguienteCodigo() {
  static uint64_t n = 0;
  return shop().tienda.Codigo(int((n++ * 7919u) % kArticles));
}

// The screen as the menu opens it: built, the stored purchases reopened, shown.
std::unique_ptr<TfrmCompras> pantalla() {
  auto frm = std::make_unique<TfrmCompras>(nullptr);
  frm->resize(1366, 700);
  frm->RecuperaComprasGuardadas();
  frm->show();
  bench::ProcesaEventos();
  return frm;
}

// The shown purchase without lines, in memory and in its rows.
void empiezaCompra(TfrmCompras& frm) {
  frm.Areas->EliminaCompraGuardada(*frm.CurrentCompra);
  frm.CurrentCompra->FocusedItem = nullptr;
  frm.CurrentCompra->Clear();
  frm.RefrescaLista();
  frm.CalculaTotales();
  frm.CuentaArticulos();
  bench::ProcesaEventos();
}

// What the dialog service showed since the last clear, one line each.
QString dialogos() {
  QStringList r;
  for (const ui::DialogRecord& d : ui::DialogTester::records())
    r << d.caption + QStringLiteral(": ") + d.text;
  return r.join(QStringLiteral(" | "));
}

// Ends the run with the message; the library keeps the text's address, so the text lives on.
void falla(benchmark::State& state, const QString& mensaje) {
  static std::deque<std::string> textos;
  textos.push_back(mensaje.toStdString());
  state.SkipWithError(textos.back().c_str());
}

// A scan as the administrator makes it: the code in the box, Enter.
ComprasTypes::TArticuloItem* escanea(TfrmCompras& frm) {
  const int antes = frm.CurrentCompra->Count();
  frm.txtCodigo->setText(siguienteCodigo());
  bench::ProcesaEventos();
  frm.AgregaArticulo();
  bench::ProcesaEventos();   // the grid row is painted
  return frm.CurrentCompra->Count() == antes + 1 ? frm.CurrentCompra->FocusedItem : nullptr;
}

// Deletes the line as F12 does, answering its question.
void eliminaRenglon(TfrmCompras& frm, ComprasTypes::TArticuloItem* r) {
  frm.CurrentCompra->FocusedItem = r;
  ui::DialogTester::queueAnswer(ui::IDOK);
  frm.mnuEliminarClick();
  ui::DialogTester::clear();
  bench::ProcesaEventos();
}

void BM_Escaneo(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);
  ui::DialogTester::clear();
  const int renglon = int(state.range(0));
  auto frm = pantalla();
  empiezaCompra(*frm);
  bench::MedidaEscaneo medida(dm::dmDatos->sqlBase);
  for (auto _ : state) {
    state.PauseTiming();
    // The purchase holds the lines before this one: built once, untimed.
    if (frm->CurrentCompra->Count() != renglon - 1) {
      empiezaCompra(*frm);
      while (frm->CurrentCompra->Count() < renglon - 1)
        if (!escanea(*frm)) {
          falla(state, QStringLiteral("a code was not added: ") + dialogos());
          break;
        }
    }
    ui::DialogTester::clear();
    frm->txtCodigo->setText(siguienteCodigo());
    bench::ProcesaEventos();
    medida.Mide(state, [&] { frm->AgregaArticulo(); });
    // A prompt or a warning would make this another measure than a plain scan.
    if (!ui::DialogTester::records().isEmpty())
      falla(state, QStringLiteral("the scan showed a dialog: ") + dialogos());
    else if (frm->CurrentCompra->Count() != renglon || frm->Modelo->rowCount() != renglon)
      state.SkipWithError("the code was not added as a new line");
    else
      eliminaRenglon(*frm, frm->CurrentCompra->FocusedItem);   // back to the lines before it, untimed
    state.ResumeTiming();
  }
  empiezaCompra(*frm);
  // Pages: the line's row is stored as it is added. Transactions: reads start none; the
  // stored row starts one.
  medida.Publica(state);
}
BENCHMARK(BM_Escaneo)->ArgName("renglon")->Arg(1)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(200);

// The stored row of a scan alone: one ComprasBackupDet row inserted and committed, with the
// pages that commit writes ("paginas"). Each row goes under a position of its own past the
// purchase's lines; the rows go with the purchase afterwards.
void BM_RenglonGuardado(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);
  ui::DialogTester::clear();
  auto frm = pantalla();
  empiezaCompra(*frm);
  ComprasTypes::TArticuloItem* linea = escanea(*frm);
  if (!linea) {
    falla(state, QStringLiteral("no line: ") + dialogos());
    return;
  }
  ComprasTypes::TArticuloItem r;
  r.Clave = linea->Clave;
  r.Codigo = linea->Codigo;
  r.Articulo = linea->Articulo;
  r.Cantidad = linea->Cantidad;
  r.Costo = linea->Costo;
  r.CostoUnitario = linea->CostoUnitario;
  r.UltimoCosto = linea->UltimoCosto;
  r.Tipo = linea->Tipo;
  r.NombreUnidad = r.NombreUnidadBase = linea->NombreUnidad;
  r.Unidad = r.UnidadBase = linea->Unidad;
  r.CantidadEqui = linea->CantidadEqui;
  r.Precio = linea->Precio;
  r.Importe = linea->Importe;
  r.IVA = linea->IVA;
  r.IEPS = linea->IEPS;
  r.Utilidad = linea->Utilidad;
  r.cveAlmacenToSave = linea->cveAlmacenToSave;
  r.NombreAlmacenToSave = linea->NombreAlmacenToSave;
  bench::ConteoPaginas paginas(dm::dmDatos->sqlBase);
  qint64 escritas = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const qint64 antes = bench::PaginasEscritas(dm::dmDatos->sqlBase);
    r.Index = 1000 + n;
    state.ResumeTiming();
    frm->Areas->GuardaRenglon(*frm->CurrentCompra, r);
    state.PauseTiming();
    escritas += bench::PaginasEscritas(dm::dmDatos->sqlBase) - antes - paginas.Propias();
    ++n;
    state.ResumeTiming();
  }
  state.counters["paginas"] = double(escritas) / n;
  empiezaCompra(*frm);
}
BENCHMARK(BM_RenglonGuardado)->Unit(benchmark::kMillisecond)->Iterations(200);

// Lines per stored purchase of the screen's register and user, by purchase.
QList<int> lineasGuardadas(const TfrmCompras& frm) {
  QList<int> r;
  db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE caja = :caja "
                                                  "AND usuario = :usuario GROUP BY ticket ORDER BY ticket"));
  s.p(QStringLiteral("caja"), frm.iCaja).p(QStringLiteral("usuario"), frm.iUsuario);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    r << q.Fields(0).AsInteger();
  return r;
}

// Three purchases of 200 lines left open by this register and user, scanned in at the screen
// as the administrator does (Ctrl+N for the second and third).
bool guardaCompras() {
  const QList<int> esperadas(kComprasGuardadas, kLineasGuardadas);
  auto frm = pantalla();
  if (lineasGuardadas(*frm) == esperadas)
    return true;
  for (int c = 0; c < kComprasGuardadas; ++c) {
    if (c > 0)
      frm->mnuNuevaCompraClick();
    empiezaCompra(*frm);
    for (int i = 0; i < kLineasGuardadas; ++i)
      if (!escanea(*frm))
        return false;
  }
  return lineasGuardadas(*frm) == esperadas;
}

void BM_Apertura(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);
  ui::DialogTester::clear();
  if (!guardaCompras()) {
    falla(state, QStringLiteral("the stored purchases could not be made: ") + dialogos());
    return;
  }
  std::vector<double> tiempos;
  double construccion = 0, recupera = 0, pintado = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto frm = std::make_unique<TfrmCompras>(nullptr);
    frm->resize(1366, 700);
    const qint64 creada = t.nsecsElapsed();
    frm->RecuperaComprasGuardadas();
    const qint64 recuperada = t.nsecsElapsed();
    frm->show();
    bench::ProcesaEventos();   // the first tab painted
    const qint64 mostrada = t.nsecsElapsed();
    state.PauseTiming();
    tiempos.push_back(double(mostrada) / 1e6);
    construccion += double(creada) / 1e6;
    recupera += double(recuperada - creada) / 1e6;
    pintado += double(mostrada - recuperada) / 1e6;
    if (frm->TaskBar->TabCount() != kComprasGuardadas || !frm->CurrentCompra ||
        frm->CurrentCompra->Count() != kLineasGuardadas || frm->Modelo->rowCount() != kLineasGuardadas)
      state.SkipWithError("the stored purchases were not reopened");
    if (!ui::DialogTester::records().isEmpty())
      falla(state, QStringLiteral("the opening showed a dialog: ") + dialogos());
    frm.reset();
    bench::ProcesaEventos();
    state.ResumeTiming();
  }
  if (!tiempos.empty()) {
    // The first opening of the process prepares every statement; later ones find them prepared.
    state.counters["primera_ms"] = tiempos.front();
    const double n = double(tiempos.size());
    std::sort(tiempos.begin(), tiempos.end());
    state.counters["mediana_ms"] = tiempos[tiempos.size() / 2];
    state.counters["construccion_ms"] = construccion / n;
    state.counters["recupera_ms"] = recupera / n;
    state.counters["pintado_ms"] = pintado / n;
  }
}
BENCHMARK(BM_Apertura)->Unit(benchmark::kMillisecond)->Iterations(20);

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
