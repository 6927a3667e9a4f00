// The save of a purchase where the administrator waits on F10: a 100-line cash purchase
// (MERCANCIA, 100 articles of the demo shop's folder, each line one box of 12 or 5 pieces, IVA
// 16 %) through CompraGuardado::GuardaCompra: the stock-history header and its three snapshots,
// header, payment, lines with their costs, prices, supplier costs and stock, the open rows
// deleted, committed. On a database as the program creates it (forced writes on), so the
// commit waits for the disk as it does in a shop. Target: under 1 s per purchase.
// The counters "paso_N_ms" give the mean time of step N of the save (the steps of
// CompraGuardado::TParametros::DespuesDePaso) and "commit_ms" the commit.
#include "ProgramFolder.h"
#include "support/Corrida.h"
#include "support/EscriturasForzadas.h"
#include "catalogue/PagoTypes.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/os/Paths.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "purchasing_stock/purchases/ComprasTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <vector>

using db::TZConnection;
using money::Currency;

namespace {

constexpr int kRenglones = 100;

struct Tienda {
  QTemporaryDir dir;
  TZConnection conn;
  int almacen = 0, proveedor = 0, pieza = 0, caja = 0, iva = 0;
  std::vector<int> articulos;

  Tienda() {
    setup::FolderOptions opciones;
    opciones.demoData = true;
    opciones.forcedWrites = false;
    setup::CreateProgramFolder(dir.path(), opciones);
    os::setProgramFolder(dir.path());
    const QString ruta = dir.filePath(QStringLiteral("base/ventas.fdb"));
    conn.Database = ruta;
    conn.Connect();
    almacen = db::TSql(conn, QStringLiteral("SELECT FIRST 1 clave FROM almacenes WHERE nombre = 'TIENDA'")).Escalar().toInt();
    proveedor = db::TSql(conn, QStringLiteral("SELECT MIN(clave) FROM proveedores")).Escalar().toInt();
    pieza = db::TSql(conn, QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = 'PIEZA'")).Escalar().toInt();
    iva = db::TSql(conn, QStringLiteral("SELECT MIN(clave) FROM impuestos WHERE clavesat = '002' AND impuesto = 16"))
              .Escalar()
              .toInt();
    caja = db::TSql(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM unidades")).Escalar().toInt();
    db::TSql(conn, QStringLiteral("INSERT INTO unidades (clave, nombre, tipo, estatus) VALUES (:c, 'CAJA DE BANCO', 3, 'A')"))
        .p(QStringLiteral("c"), caja)
        .Ejecuta();
    // 100 articles of the demo shop with a stock row, each also sold by the box of 12.
    db::TSql s(conn, QStringLiteral("SELECT FIRST 100 a.clave FROM articulos a WHERE a.tipo = 3 AND a.estatus = 'A' "
                                    "AND EXISTS (SELECT 1 FROM almacen_existencia e WHERE e.cveArticulo = a.clave "
                                    "AND e.cveAlmacen = :w) ORDER BY a.clave"));
    for (db::TZQuery& q = s.p(QStringLiteral("w"), almacen).Abre(); !q.Eof(); q.Next()) articulos.push_back(q.Fields(0).AsInteger());
    if (int(articulos.size()) < kRenglones) qFatal("the demo shop has only %d stocked articles", int(articulos.size()));
    for (int a : articulos)
      db::TSql(conn, QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                    "cantidad_base, use_porc, porcentaje) VALUES (:a, :c, 1, :p, 12, '1', 20)"))
          .p(QStringLiteral("a"), a)
          .p(QStringLiteral("c"), caja)
          .p(QStringLiteral("p"), pieza)
          .Ejecuta();
    conn.Disconnect();
    bench::ActivaEscriturasForzadas(ruta);
    conn.Connect();
  }

  // The purchase as the screen leaves it when F10 is pressed: 100 lines, half of them boxes.
  void llena(ComprasTypes::TCompra& compra, int numero) {
    compra.CveProveedor = proveedor;
    compra.NombreDocumento = QStringLiteral("BANCO-%1").arg(numero);
    compra.Ticket = 1;
    for (int i = 0; i < kRenglones; ++i) {
      ComprasTypes::TArticuloItem* l = compra.Add();
      l->Index = i;
      l->Clave = articulos[size_t(i)];
      l->Tipo = 3;
      l->UnidadBase = pieza;
      l->IsEquivalencia = i % 2 == 0;
      l->Unidad = l->IsEquivalencia ? caja : pieza;
      l->CantidadEqui = Currency(l->IsEquivalencia ? 12 : 1);
      l->Cantidad = Currency(l->IsEquivalencia ? 1 : 5);
      l->Costo = Currency(l->IsEquivalencia ? 120 : 10);
      l->UltimoCosto = Currency(9);
      l->PxP = i % 4 == 1 ? QStringLiteral("1") : QStringLiteral("0");
      l->Porcentaje = Currency(30);
      l->ControlInventario = true;
      l->cveAlmacenToSave = almacen;
      ImpuestosTypes::TImpuesto* t = l->ImpuestosManager().Add();
      t->SetClave(iva);
      t->SetNombre(QStringLiteral("IVA"));
      t->SetClaveSat(QStringLiteral("002"));
      t->SetImpuesto(Currency(16));
      ComprasTypes::CalculaImpuestos(*l);
      ComprasTypes::RecalculaRenglon(*l);
    }
  }
};

Tienda& tienda() {
  static std::unique_ptr<Tienda> t;
  if (!t) t = std::make_unique<Tienda>();
  return *t;
}

void BM_GuardaCompra(benchmark::State& state) {
  Tienda& t = tienda();
  if (!bench::EscriturasForzadas(t.conn.Database)) {
    state.SkipWithError("forced writes are off");
    return;
  }
  ComprasAreas::TComprasAreas areas(t.conn);
  areas.Caja = 1;
  areas.Usuario = 1;
  std::map<int, double> pasos;
  double commit = 0;
  QElapsedTimer reloj;
  qint64 marca = 0;
  int numero = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ComprasTypes::TCompra compra;
    t.llena(compra, ++numero);
    for (const auto& l : compra.List()) areas.GuardaRenglon(compra, *l);
    CompraGuardado::TParametros p;
    p.iUsuario = 1;
    p.iCaja = 1;
    p.cveAlmacenTrabajo = t.almacen;
    p.sComprobante = ComprasTypes::kMercancia;
    const ComprasTypes::TTotalesCompra tot = ComprasTypes::CalculaTotales(compra);
    p.rTotal = tot.Total;
    p.rIva = tot.Iva;
    p.rIeps = tot.Ieps;
    p.DespuesDePaso = [&](int n) {
      const qint64 ahora = reloj.nsecsElapsed();
      pasos[n] += double(ahora - marca) / 1e6;
      marca = ahora;
    };
    PagoTypes::TPagosManager pagos;
    PagoTypes::TPagoItem* pago = pagos.Add();
    pago->SetClave(1);
    pago->SetModo(PagoTypes::kModoContado);
    pago->SetImporte(tot.Total);
    state.ResumeTiming();
    reloj.start();
    marca = 0;
    CompraGuardado::GuardaCompra(t.conn, compra, pagos, p);
    commit += double(reloj.nsecsElapsed() - marca) / 1e6;
  }
  const double n = double(state.iterations());
  for (const auto& [paso, ms] : pasos)
    state.counters[QStringLiteral("paso_%1_ms").arg(paso, 2, 10, QLatin1Char('0')).toStdString()] = ms / n;
  state.counters["commit_ms"] = commit / n;
  state.counters["renglones"] = kRenglones;
}
BENCHMARK(BM_GuardaCompra)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

// Offscreen unless a platform is named, so that it runs without a display.
int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
