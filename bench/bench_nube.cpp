// The article window's cloud look-up of a new code as the cashier waits on it: a fresh token
// and the barcode look-up, each over a new HTTPS connection (TLS handshake included), against
// the loopback fake of the service. Reports the median of the look-ups ("mediana_ms").
#include "online/cloud/ApiRestCatalogo.h"
#include "support/Corrida.h"
#include "support/ServiciosFalsos.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_BusquedaNube(benchmark::State& state) {
  bench::NubeFalsa falsa;
  falsa.nube.agregaProducto(QStringLiteral("7509876543210"), QStringLiteral("JABON ROSA"),
                            QStringLiteral("JABON DE TOCADOR ROSA"));
  ApiRest::Catalogo::TClienteApiRest cliente;
  std::vector<double> ms;
  for (auto _ : state) {
    QElapsedTimer reloj;
    reloj.start();
    const ArticulosNube::TRespuestaToken token = cliente.GenerateToken();
    const ArticulosNube::TProductoNube p = cliente.GetProduct(token.result, QStringLiteral("7509876543210"));
    ms.push_back(reloj.nsecsElapsed() / 1e6);
    if (token.status != 200 || p.status != 200) {
      state.SkipWithError("the look-up did not find the code");
      break;
    }
  }
  bench::PublicaMediana(state, ms);
}
BENCHMARK(BM_BusquedaNube)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
