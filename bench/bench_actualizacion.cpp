// The release download as the shop waits on it: a 20 MB file streamed from the loopback fake
// of the cloud service into a new temporary folder over HTTPS, then checked (length, announced
// size, SHA-256 of the file on disk). Reports the median of the runs ("mediana_ms").
#include "online/cloud/ApiRestUpdate.h"
#include "online/cloud/InstaladorActualizacion.h"
#include "platform/crypto/Sha256.h"
#include "support/Corrida.h"
#include "support/ServiciosFalsos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_DescargaActualizacion(benchmark::State& state) {
  bench::NubeFalsa falsa;
  fakes::GuionNube archivo;
  archivo.cuerpo = QByteArray(20 * 1024 * 1024, '\0');
  for (qsizetype i = 0; i < archivo.cuerpo.size(); i += 4096)
    archivo.cuerpo[i] = char(i / 4096);
  archivo.tipo = "application/octet-stream";
  falsa.nube.setGuion(ApiRest::Constantes::NombreArchivo(), archivo);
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
  bench::PublicaMediana(state, ms);
}
BENCHMARK(BM_DescargaActualizacion)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
