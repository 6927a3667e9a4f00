// The backup at exit of the 100 000-article shop with the real gbak, as the closing program
// runs it once every connection is closed: one run must stay under 20 s (the cashier waits for
// it when closing the till).
#include "support/Tienda.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "settings/Respaldo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

constexpr double kSegundosMaximos = 20.0;

struct Shop {
  bench::TiendaArticulos tienda;   // the demo shop's folder with the articles; no connection open
  QString carpeta;
  Shop() {
    carpeta = tienda.dir.path() + QStringLiteral("/Respaldos del día/");
    QDir().mkpath(carpeta);
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("REZ"), QStringLiteral("BackupDir"), carpeta);
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

void BM_RespaldoAlSalir(benchmark::State& state) {
  Shop& s = shop();
  QDateTime reloj(QDate(2026, 12, 9), QTime(19, 45));
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(reloj));
    const double segundos = t.elapsed() / 1000.0;
    if (!r.Ok) {
      state.SkipWithError(r.Error.toUtf8().constData());
      break;
    }
    if (segundos > kSegundosMaximos) {
      state.SkipWithError("the backup took more than 20 s");
      break;
    }
    state.PauseTiming();
    for (const QFileInfo& f : QDir(s.carpeta).entryInfoList(QDir::Files)) {
      state.counters["MB"] = double(f.size()) / (1024 * 1024);
      QFile::remove(f.filePath());
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RespaldoAlSalir)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
