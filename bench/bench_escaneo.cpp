// A scan at the sales screen, from the code in the box to the priced line on the grid: code
// resolution (equivalence, article of the working warehouse, units, taxes), pricing, the
// open-ticket row written and the grid row painted, among 100 000 articles of the demo shop's
// folder, on a database as the program creates it (forced writes on).
// BM_Escaneo/renglon:N times the scan that adds the N-th line of a ticket (1st, 30th, 100th):
// a scan must cost the same however long the ticket already is. Besides the mean, the counters
// give the median time of one scan ("mediana_ms") and the mean of its two halves: the code
// resolved into a stored, priced line ("codigo_ms") and the grid painting it ("rejilla_ms").
// These run on the offscreen platform. BM_EscaneoX/renglon:N then runs the same scans on a real
// X server: the program starts Xvfb on a free display (a child process, stopped at the end)
// and runs itself again on it; there each scan is timed from the Return key event sent to
// the code box to the grid row painted and the X server done with it (a round trip), with
// "codigo_ms" up to the key handler's return (the row committed) and "rejilla_ms" the rest.
// Five runs of each: the aggregates give their median and spread.
#include "platform/os/ZonaHoraria.h"
#include "support/EscriturasForzadas.h"
#include "support/MedidaEscaneo.h"
#include "support/Tienda.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasAreas.h"
#include "sales/motor/VentasTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kArticles = 100000;

// The demo shop's folder with the 100 000 articles, the data module connected to it and the
// administrator logged in.
struct Shop {
  bench::TiendaArticulos tienda;
  Shop() {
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

QString codigo(int i) { return shop().tienda.Codigo(i); }

// The screen with one empty ticket shown.
std::unique_ptr<Ventas::TfrmVentas> pantalla() {
  auto frm = std::make_unique<Ventas::TfrmVentas>(nullptr);
  frm->resize(1366, 700);
  auto v = std::make_unique<VentasTypes::TVenta>(1, 0, 0, QString(), QStringLiteral("TICKET"), 0);
  v->Ticket = 1;
  v->TipoComprobante = QStringLiteral("T");
  VentasTypes::TVenta* venta = frm->VentasManager->Add(std::move(v));
  frm->VentasManager->SetCurrentVenta(venta);
  frm->CurrentTicket = venta;
  frm->show();
  frm->RefrescaLista();
  return frm;
}

void empiezaTicket(Ventas::TfrmVentas& frm) {
  frm.Areas->EliminaVentaGuardada(*frm.CurrentTicket);
  frm.CurrentTicket->FocusedItem = nullptr;
  frm.CurrentTicket->Clear();
  frm.RefrescaLista();
  frm.CalculaTotales();
}

// The next code of the run: spread over the table, never the same article twice in a ticket.
QString siguienteCodigo() {
  static uint64_t n = 0;
  return codigo(int((n++ * 7919u) % kArticles));
}

VentasTypes::TArticuloItem* escanea(Ventas::TfrmVentas& frm) {
  frm.txtCodigo->setText(siguienteCodigo());
  bench::ProcesaEventos();
  VentasTypes::TArticuloItem* r = frm.AgregaArticulo();
  bench::ProcesaEventos();   // the grid row is painted
  return r;
}

void BM_Escaneo(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);   // any warning answers itself
  const int renglon = int(state.range(0));
  auto frm = pantalla();
  bench::MedidaEscaneo medida(dm::dmDatos->sqlBase);
  for (auto _ : state) {
    state.PauseTiming();
    // The ticket holds the lines before this one: built once, untimed.
    if (frm->CurrentTicket->Count() != renglon - 1) {
      empiezaTicket(*frm);
      while (frm->CurrentTicket->Count() < renglon - 1)
        if (!escanea(*frm)) {
          state.SkipWithError("a code was not added");
          break;
        }
    }
    frm->txtCodigo->setText(siguienteCodigo());
    bench::ProcesaEventos();
    VentasTypes::TArticuloItem* r = nullptr;
    medida.Mide(state, [&] { r = frm->AgregaArticulo(); });
    if (!r || frm->CurrentTicket->Count() != renglon)
      state.SkipWithError("the code was not added as a new line");
    else
      frm->EliminaArticulo(r, false);   // back to the lines before it, untimed
    bench::ProcesaEventos();
    state.ResumeTiming();
  }
  empiezaTicket(*frm);
  // Pages: the open ticket's line is stored as it is added. Transactions: reads start none;
  // the stored line starts one.
  medida.Publica(state);
}

// The stored line of a scan alone: the open-ticket row inserted and committed, with the pages
// that commit writes ("paginas").
void BM_RenglonGuardado(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);
  auto frm = pantalla();
  frm->txtCodigo->setText(siguienteCodigo());
  VentasTypes::TArticuloItem* r = frm->AgregaArticulo();
  if (!r) {
    state.SkipWithError("no line");
    return;
  }
  bench::ConteoPaginas paginas(dm::dmDatos->sqlBase);
  qint64 escritas = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const qint64 antes = bench::PaginasEscritas(dm::dmDatos->sqlBase);
    state.ResumeTiming();
    r->Orden = 1000 + n;
    frm->Areas->GuardaRenglon(*frm->CurrentTicket, *r);
    state.PauseTiming();
    escritas += bench::PaginasEscritas(dm::dmDatos->sqlBase) - antes - paginas.Propias();
    ++n;
    state.ResumeTiming();
  }
  state.counters["paginas"] = double(escritas) / n;
  empiezaTicket(*frm);
}

// The environment variable that tells the program it runs on the X server its first run
// started.
constexpr const char* kEnX = "TOLVAR_BENCH_ESCANEO_X";

// Watches the grid's viewport for its next paint.
class Pintado : public QObject {
public:
  bool pintado = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) pintado = true;
    return false;
  }
};

// One scan under X: the Return key event to the code box, then the events until the grid has
// painted and the X server has taken the drawing.
void BM_EscaneoX(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);
  const int renglon = int(state.range(0));
  auto frm = pantalla();
  QElapsedTimer espera;
  espera.start();
  while (!(frm->windowHandle() && frm->windowHandle()->isExposed()) && espera.elapsed() < 5000) bench::ProcesaEventos();
  frm->activateWindow();
  frm->txtCodigo->setFocus();
  bench::ProcesaEventos();
  Pintado vigia;
  frm->lstArticulos->viewport()->installEventFilter(&vigia);
  std::vector<double> tiempos;
  double codigo = 0, rejilla = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (frm->CurrentTicket->Count() != renglon - 1) {
      empiezaTicket(*frm);
      while (frm->CurrentTicket->Count() < renglon - 1)
        if (!escanea(*frm)) {
          state.SkipWithError("a code was not added");
          break;
        }
    }
    frm->txtCodigo->setText(siguienteCodigo());
    bench::ProcesaEventos();
    QGuiApplication::sync();
    vigia.pintado = false;
    const int antes = frm->CurrentTicket->Count();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(frm->txtCodigo, &enter);
    const qint64 resuelto = t.nsecsElapsed();
    while (!vigia.pintado && t.elapsed() < 1000) bench::ProcesaEventos();
    QGuiApplication::sync();
    const qint64 pintado = t.nsecsElapsed();
    state.PauseTiming();
    tiempos.push_back(double(pintado) / 1e6);
    codigo += double(resuelto) / 1e6;
    rejilla += double(pintado - resuelto) / 1e6;
    if (frm->CurrentTicket->Count() != antes + 1 || !vigia.pintado) {
      state.SkipWithError("the code was not added and painted as a new line");
      break;
    }
    frm->EliminaArticulo(frm->CurrentTicket->List().back().get(), false);
    bench::ProcesaEventos();
    state.ResumeTiming();
  }
  frm->lstArticulos->viewport()->removeEventFilter(&vigia);
  empiezaTicket(*frm);
  if (tiempos.empty()) return;
  const double n = double(tiempos.size());
  std::sort(tiempos.begin(), tiempos.end());
  state.counters["mediana_ms"] = tiempos[tiempos.size() / 2];
  state.counters["p90_ms"] = tiempos[std::min(tiempos.size() - 1, tiempos.size() * 9 / 10)];
  state.counters["codigo_ms"] = codigo / n;
  state.counters["rejilla_ms"] = rejilla / n;
}

// Runs this program again on an X server of its own (Xvfb on a free display), with the same
// arguments; its output goes to this one's. False when Xvfb does not start.
bool CorreEnX(int argc, char** argv) {
  QProcess xvfb;
  xvfb.setProgram(QStringLiteral("Xvfb"));
  // -displayfd: Xvfb takes the first free display and writes its number once it listens.
  xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  xvfb.start();
  QString pantalla;
  QElapsedTimer espera;
  espera.start();
  while (pantalla.isEmpty() && espera.elapsed() < 10000 && xvfb.state() != QProcess::NotRunning) {
    xvfb.waitForReadyRead(200);
    pantalla = QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
  }
  if (pantalla.isEmpty()) {
    std::fprintf(stderr, "Xvfb did not start: no figures under X\n");
    xvfb.kill();
    xvfb.waitForFinished();
    return false;
  }
  std::printf("\nUnder X (Xvfb on :%s):\n", qPrintable(pantalla));
  std::fflush(stdout);
  QProcess yo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + pantalla);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QString::fromLatin1(kEnX), QStringLiteral("1"));
  yo.setProcessEnvironment(env);
  yo.setProcessChannelMode(QProcess::ForwardedChannels);
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  yo.start(QCoreApplication::applicationFilePath(), args);
  yo.waitForFinished(-1);
  xvfb.terminate();
  if (!xvfb.waitForFinished(5000)) {
    xvfb.kill();
    xvfb.waitForFinished();
  }
  return yo.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  os::ZonaHorariaUnaVez();  // as the program does
  const bool enX = qEnvironmentVariableIsSet(kEnX);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int argcOriginal = argc;
  std::vector<char*> argvOriginal(argv, argv + argc);
  benchmark::Initialize(&argc, argv);
  if (enX) {
    benchmark::RegisterBenchmark("BM_EscaneoX", BM_EscaneoX)
        ->ArgName("renglon")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(5);
  } else {
    benchmark::RegisterBenchmark("BM_Escaneo", BM_Escaneo)
        ->ArgName("renglon")->Arg(1)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5);
    benchmark::RegisterBenchmark("BM_RenglonGuardado", BM_RenglonGuardado)->Unit(benchmark::kMillisecond)->Iterations(200);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete dm::dmDatos;
  int rc = 0;
  if (!enX && !CorreEnX(argcOriginal, argvOriginal.data())) rc = 1;
  return rc;
}
