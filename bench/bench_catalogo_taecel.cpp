// The top-up catalogue download as the administrator waits on it: 300 carriers (each with an
// input field, its own logo already in the logo folder) and 5 000 products from the loopback
// HTTPS fake of the service, replacing the stored catalogue in one transaction. Reports the
// median ("mediana_ms"); it should stay under 5 s.
#include "online/topups/TaecelCatalogo.h"
#include "support/Corrida.h"
#include "support/ServiciosFalsos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Builds the whole reply in memory. Carrier IDs run from 1 to carriers, and every logo link starts
// with url, so the caller needs the fake service's address before calling this. carriers must not
// be zero when there are products, because it is the divisor below.
QByteArray Catalogo(const QString& url, int carriers, int productos) {
  QJsonArray c, p;
  for (int i = 1; i <= carriers; ++i)
    c.append(QJsonObject{{"ID", QString::number(i)}, {"Nombre", QStringLiteral("carrier %1").arg(i)}, {"BolsaID", "1"},
                         {"CategoriaID", "1"}, {"Tipo", "1"}, {"Logotipo", url + QStringLiteral("/logos/l%1.png").arg(i)},
                         {"Promos", "promo"},
                         {"Campos", QJsonArray{QJsonObject{{"Nombre", "Número"}, {"Campo", "telefono"}, {"Min", "10"},
                                                           {"Max", "10"}, {"Formato", "1"}, {"Obligatorio", "1"}}}},
                         {"Comision", QJsonObject{{"ID", QString::number(i)}, {"CargoTrans", "1.5"}, {"TipoCargo", "1"},
                                                  {"AbonoTrans", "0"}, {"TipoAbono", "0"}, {"ComisionCliente", "0"},
                                                  {"Status", "1"}}}});
  // Products are dealt to the carriers in turn, and the + 1 keeps each CarrierID on an existing
  // carrier. With 300 carriers, product 299 goes to carrier 300 and product 300 to carrier 1; 5
  // 000 products give 16 or 17 to each.
  for (int i = 1; i <= productos; ++i)
    p.append(QJsonObject{{"BolsaID", "1"}, {"CategoriaID", "1"}, {"CarrierID", QString::number(1 + i % carriers)},
                         {"Codigo", QStringLiteral("P%1").arg(i)}, {"Monto", "50"}, {"Vigencia", "30 dias"},
                         {"Descripcion", "Recarga de tiempo aire"}});
  // The single purse and category both have ID 1, which every carrier and product above refers to,
  // so these values must change together.
  const QJsonObject data{{"bolsas", QJsonArray{QJsonObject{{"ID", "1"}, {"Nombre", "TA"}}}},
                         {"categorias", QJsonArray{QJsonObject{{"ID", "1"}, {"Nombre", "C"}, {"Icono", "i"}}}},
                         {"carriers", c},
                         {"productos", p}};
  return QJsonDocument(QJsonObject{{"success", true}, {"error", 0}, {"message", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

void BM_CatalogoTaecel(benchmark::State& state) {
  bench::TiendaTaecel tienda;
  // Returning here keeps the code below from querying a database that did not open.
  if (!tienda.abierta) {
    state.SkipWithError("no database");
    return;
  }
  // The logos of an earlier download.
  QDir().mkpath(rezConsts::sRutaAplicacion + QStringLiteral("Imagenes/Taecel"));
  for (int i = 1; i <= 300; ++i) {
    QFile f(rezConsts::sRutaAplicacion + QStringLiteral("Imagenes/Taecel/L%1.PNG").arg(i));
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(2048, char(i)));
  }
  // The reply is built once, before any clock starts, so making the JSON is not part of the
  // figure.
  tienda.servicio.guion(TaecelApi::Articulos::TTaecelProductsManager::kRuta,
                        {{200, Catalogo(tienda.servicio.url(), 300, 5000)}});
  std::vector<double> ms;
  for (auto _ : state) {
    QElapsedTimer reloj;
    reloj.start();
    // A new manager for each run, so no state held in the object passes from one download to the
    // next.
    TaecelApi::Articulos::TTaecelProductsManager().getProducts(nullptr);
    ms.push_back(reloj.nsecsElapsed() / 1e6);
  }
  // Counted once after the last run. Since each download replaces the catalogue, three runs must
  // still leave 5 000 rows; runs that piled up would leave 15 000.
  const QString productos = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM TaecelProductos")).Escalar().toString();
  if (productos != QLatin1String("5000")) state.SkipWithError(qPrintable(QStringLiteral("productos: ") + productos));
  if (!ui::DialogTester::records().isEmpty()) state.SkipWithError(qPrintable(ui::DialogTester::records().first().text));
  bench::PublicaMediana(state, ms);
}
BENCHMARK(BM_CatalogoTaecel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
