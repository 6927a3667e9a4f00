// Start-up as the cashier sees it: from the moment the program is started to its first window
// on the screen (the start-up notice), on a shop of 100 000 articles (the demo shop's program
// folder with the articles added). Each run is a new process, this program started again with
// "--arranque <folder>": it starts the way main() does and ends at once when the first window
// is shown; the time is taken by the parent, from starting the process to the child's word.
// One run first, not counted, so every counted run finds the files in the system's cache.
// TOLVAR_BENCH_ARRANQUES sets the number of counted runs (5). TOLVAR_BENCH_ENVOLTURA runs each
// start under another program to see where its time goes, e.g. "strace -f -tt -o /tmp/arranque".
#include "support/Corrida.h"
#include "support/Tienda.h"

#include "app/Aplicacion.h"
#include "app/Programa.h"
#include "platform/os/Paths.h"
#include "platform/os/Senales.h"
#include "platform/os/ZonaHoraria.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The child: reports the first top-level window shown, and ends there.
class TPrimeraVentana : public QObject {
public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && w->isWindow()) {
        std::printf("ventana %s\n", o->metaObject()->className());
        std::fflush(stdout);
        _exit(0);
      }
    }
    return false;
  }
};

int Hijo(int argc, char** argv, const QString& carpeta) {
  os::BloqueaSenalesTerminacion();
  os::ZonaHorariaUnaVez();
  Aplicacion::TAplicacion app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral("4.1.0.0"));
  os::setProgramFolder(carpeta);
  TPrimeraVentana filtro;
  app.installEventFilter(&filtro);
  Programa::Ejecuta(app);
  std::printf("sin ventana\n");
  return 1;
}

bench::TiendaArticulos& Tienda() {
  static bench::TiendaArticulos tienda([] {
    bench::OpcionesTienda o;
    o.carpetaDemo = true;
    return o;
  }());
  return tienda;
}

// Milliseconds from starting the program to its first window.
double UnArranque(const QString& programa, const QString& carpeta, QString& ventana) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer reloj;
  reloj.start();
  QStringList argumentos = QProcess::splitCommand(qEnvironmentVariable("TOLVAR_BENCH_ENVOLTURA"));
  argumentos << programa << QStringLiteral("--arranque") << carpeta;
  p.start(argumentos.takeFirst(), argumentos);
  if (!p.waitForStarted(10000)) qFatal("cannot start %s", qPrintable(programa));
  QByteArray salida;
  while (!salida.contains('\n') && p.waitForReadyRead(30000)) salida += p.readAllStandardOutput();
  const double ms = double(reloj.nsecsElapsed()) / 1e6;
  p.waitForFinished(10000);
  ventana = QString::fromUtf8(salida).trimmed();
  if (!ventana.startsWith(QStringLiteral("ventana "))) qFatal("the program showed no window: %s", qPrintable(ventana));
  return ms;
}

void BM_Arranque(benchmark::State& state) {
  const QString carpeta = Tienda().dir.path();
  const QString programa = QCoreApplication::applicationFilePath();
  const int corridas = qEnvironmentVariableIsSet("TOLVAR_BENCH_ARRANQUES") ? qEnvironmentVariableIntValue("TOLVAR_BENCH_ARRANQUES") : 5;
  QString ventana;
  UnArranque(programa, carpeta, ventana);  // not counted
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < corridas; ++i) ms.push_back(UnArranque(programa, carpeta, ventana));
    state.SetIterationTime(ms.back() / 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  bench::PublicaMediana(state, ms);
  state.counters["min_ms"] = ms.front();
  state.counters["max_ms"] = ms.back();
  state.counters["corridas"] = double(ms.size());
  state.SetLabel(ventana.mid(8).toStdString());
  QString todas;
  for (double m : ms) todas += QStringLiteral(" %1").arg(m, 0, 'f', 0);
  std::fprintf(stderr, "Arranques (ms):%s\n", qPrintable(todas));
}
BENCHMARK(BM_Arranque)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--arranque") == 0) return Hijo(argc, argv, QString::fromLocal8Bit(argv[2]));
  return bench::CorreConVentanas(argc, argv);
}
