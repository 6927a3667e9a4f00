// A scan at the sales screen, from the code in the box to the priced line on the grid: code
// resolution (equivalence, article of the working warehouse, units, taxes), pricing, the
// open-ticket row written and the grid row, among 100 000 articles of the demo shop's folder.
// Besides the mean, the counter "mediana_ms" gives the median time of one scan.
#include "ProgramFolder.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "sales/Ventas.h"
#include "sales/VentasAreas.h"
#include "sales/motor/VentasTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using db::TZConnection;
using db::TZQuery;
using money::Currency;

namespace {

constexpr int kArticles = 100000;
// Lines on the ticket before it is started again, as a long sale would have.
constexpr int kRenglonesPorTicket = 40;

QString codigo(int i) { return QStringLiteral("779%1").arg(i, 10, 10, QLatin1Char('0')); }

struct Shop {
  QTemporaryDir dir;

  Shop() {
    setup::FolderOptions opciones;
    opciones.demoData = true;
    opciones.forcedWrites = false;
    setup::CreateProgramFolder(dir.path(), opciones);
    os::setProgramFolder(dir.path());
    TZConnection conn;
    conn.Database = dir.filePath(QStringLiteral("base/ventas.fdb"));
    conn.Connect();
    auto clave = [&conn](const QString& sql) { return db::TSql(conn, sql).Escalar().toInt(); };
    const int pieza = clave(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'PIEZA'"));
    const int almacen = clave(QStringLiteral("SELECT FIRST 1 clave FROM almacenes WHERE nombre = 'TIENDA'"));
    const int iva = clave(QStringLiteral("SELECT FIRST 1 clave FROM impuestos WHERE nombre = 'IVA16'"));
    const int ieps = clave(QStringLiteral("SELECT FIRST 1 clave FROM impuestos WHERE nombre = 'IEPS8'"));
    // One block on the server: 100 000 articles with their code, price row, two taxes and
    // stock row, without a round trip per row.
    conn.ExecuteDirect(QStringLiteral(
        "EXECUTE BLOCK AS "
        "DECLARE i INTEGER = 0; DECLARE a INTEGER; DECLARE p NUMERIC(18,4); "
        "BEGIN "
        "  WHILE (i < %1) DO BEGIN "
        "    p = 10 + MOD(i, 400) * 0.05; "
        "    INSERT INTO articulos (desc_corta, desc_larga, precio1, precio2, precio3, precio4, ult_costo, costoprom, "
        "      desc_auto, tipo, estatus, iva, ieps, categoria, departamento, unidade, clavesat, claveobjetoimpuesto, "
        "      precio_x_porcentaje, use_sn) "
        "    VALUES ('ARTICULO DE PRUEBA ' || :i, 'ARTICULO DE PRUEBA ' || :i, :p, :p, :p, :p, :p * 0.7, :p * 0.7, "
        "      'S', 3, 'A', 16, 8, 1, 1, %2, '50202306', '02', '0', '0') RETURNING clave INTO :a; "
        "    INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, '779' || LPAD(:i, 10, '0'), 'P'); "
        "    INSERT INTO precios (articulo, unidad, precio) VALUES (:a, %2, :p); "
        "    INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, %4); "
        "    INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, %5); "
        "    INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia, minimo, maximo, "
        "      cantidad_cnt) VALUES (%3, :a, 1, 50, 2, 80, 'S'); "
        "    i = i + 1; "
        "  END "
        "END")
                           .arg(kArticles)
                           .arg(pieza)
                           .arg(almacen)
                           .arg(iva)
                           .arg(ieps));
    conn.Disconnect();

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

void BM_Escaneo(benchmark::State& state) {
  shop();
  ui::DialogTester::setEnabled(true);   // any warning answers itself
  auto frm = pantalla();
  std::vector<double> tiempos;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (frm->CurrentTicket->Count() >= kRenglonesPorTicket)
      empiezaTicket(*frm);
    frm->txtCodigo->setText(codigo(int((uint64_t(n++) * 7919u) % kArticles)));
    QApplication::processEvents();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    VentasTypes::TArticuloItem* r = frm->AgregaArticulo();
    QApplication::processEvents();   // the grid row is painted
    tiempos.push_back(double(t.nsecsElapsed()) / 1e6);
    if (!r)
      state.SkipWithError("the code was not added");
  }
  empiezaTicket(*frm);
  std::sort(tiempos.begin(), tiempos.end());
  if (!tiempos.empty())
    state.counters["mediana_ms"] = tiempos[tiempos.size() / 2];
}
BENCHMARK(BM_Escaneo)->Unit(benchmark::kMillisecond)->Iterations(400);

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
