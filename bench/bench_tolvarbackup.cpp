// TolvarBackup, the scheduled task's program, on the 100 000-article shop: the built program
// installed in the shop's folder and run as the task runs it (its own process, the program
// closed, the fixed name VentasBackup.fbk replaced each time). One run, from start to exit,
// must stay under 20 s, as the backup at exit.
#include "support/Tienda.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr double kSegundosMaximos = 20.0;

struct Shop {
  bench::TiendaArticulos tienda;   // the demo shop's folder with the articles; no connection open
  QString carpeta, programa;
  QTemporaryDir sesion;            // the session's runtime folder: the program's lock, free
  Shop() {
    carpeta = tienda.dir.path() + QStringLiteral("/Respaldos/");
    QDir().mkpath(carpeta);
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(QStringLiteral("REZ"), QStringLiteral("BackupDir"), carpeta);
    f.WriteString(QStringLiteral("REZ"), QStringLiteral("ModoRespaldo"), QStringLiteral("1"));
    programa = tienda.dir.path() + QStringLiteral("/TolvarBackup");
    QFile::copy(QStringLiteral(TOLVAR_BACKUP_PROGRAM), programa);
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

void BM_TolvarBackup(benchmark::State& state) {
  Shop& s = shop();
  const QStringList entorno{QStringLiteral("XDG_RUNTIME_DIR=") + s.sesion.path()};
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const os::ResultadoPrograma r = os::runAndWait(s.programa, {}, entorno, 120000);
    const double segundos = t.elapsed() / 1000.0;
    if (r.codigoSalida != 0) {
      state.SkipWithError((r.error + QString::fromLocal8Bit(r.errores)).toUtf8().constData());
      break;
    }
    if (segundos > kSegundosMaximos) {
      state.SkipWithError("TolvarBackup took more than 20 s");
      break;
    }
    state.counters["MB"] = double(QFileInfo(s.carpeta + QStringLiteral("VentasBackup.fbk")).size()) / (1024 * 1024);
  }
}
BENCHMARK(BM_TolvarBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
