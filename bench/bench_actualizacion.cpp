// The release download as the shop waits on it: a 20 MB file streamed from the loopback fake
// of the cloud service into a new temporary folder over HTTPS, then checked (length, announced
// size, SHA-256 of the file on disk). Reports the median of the runs ("mediana_ms").
#include "fakes/CatalogoNubeFake.h"
#include "online/ApiRestUpdate.h"
#include "online/InstaladorActualizacion.h"
#include "platform/crypto/Sha256.h"
#include "platform/os/Paths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_DescargaActualizacion(benchmark::State& state) {
  QTemporaryDir carpeta;
  os::setProgramFolder(carpeta.path());
  fakes::CatalogoNubeFake nube;
  nube.servicio();   // points config.ini at the fake
  fakes::GuionNube archivo;
  archivo.cuerpo = QByteArray(20 * 1024 * 1024, '\0');
  for (qsizetype i = 0; i < archivo.cuerpo.size(); i += 4096)
    archivo.cuerpo[i] = char(i / 4096);
  archivo.tipo = "application/octet-stream";
  nube.setGuion(ApiRest::Constantes::NombreArchivo(), archivo);
  const QString sha = QString::fromLatin1(crypto::sha256(archivo.cuerpo).toHex());
  const QString size = QString::number(archivo.cuerpo.size());
  std::vector<double> ms;
  for (auto _ : state) {
    QElapsedTimer reloj;
    reloj.start();
    ApiRest::Update::TManagerUpdate m;
    m.WebFileName() = QStringLiteral("setup.deb");
    m.GetUpdateFile(QStringLiteral("TOKEN-1"));
    const bool valida = InstaladorActualizacion::DescargaValida(m.Descargado(), m.FileName(), size, sha,
                                                                InstaladorActualizacion::Sha256Archivo(m.FileName()));
    ms.push_back(reloj.nsecsElapsed() / 1e6);
    QDir(QFileInfo(m.FileName()).absolutePath()).removeRecursively();
    if (!valida) {
      state.SkipWithError("the release did not arrive whole");
      break;
    }
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["mediana_ms"] = ms[ms.size() / 2];
}
BENCHMARK(BM_DescargaActualizacion)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
