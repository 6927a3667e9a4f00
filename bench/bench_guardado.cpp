// The save of a paid sale as the till pays it, against the cheapest write the database can
// do, in the same run, on the same database: a shop with a year of sales (support/TiendaAnual,
// forced writes on).
//   BM_VentaContado     a 5-line cash TICKET through VentaGuardado::GuardaDatos, committed, with
//                       the ticket's open-ticket rows stored beforehand as the screen leaves
//                       them; each save follows one bare row inserted and committed in a
//                       transaction of its own (the floor).
//   BM_PaginasPorTabla  the pages one save and one bare insert change in the database file,
//                       by table and index (support/PaginasPorTabla); times nothing.
// BM_VentaContado's counters, per run: the medians of the whole save ("venta_ms"), of its
// commit ("commit_ms"), of the work before the commit ("fuera_ms") and of the bare insert
// ("fila_ms"); the pages each writes ("paginas_venta", "paginas_fila", from the engine's
// MON$IO_STATS, net of the probe's own); each of the save's figures as a ratio to the floor's
// ("x_venta", "x_commit", "x_fuera", "x_paginas"); the 90th percentile of the save
// ("venta_p90_ms"); and "paso_N_ms", the mean time up to step N of the save. Five runs: the
// aggregates give their median and spread.
//
//   build/bench/bench_guardado
//   TOLVAR_BENCH_VENTAS=30000 build/bench/bench_guardado   (a smaller year)
#include "support/Corrida.h"
#include "support/EscriturasForzadas.h"
#include "support/PaginasPorTabla.h"
#include "support/TiendaAnual.h"
#include "catalogue/sat/Cfdi.Classes.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "sales/ConfigVentas.h"
#include "sales/PagoTypes.h"
#include "sales/screen/VentasAreas.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <vector>

using db::TZConnection;
using money::Currency;

namespace {

const char* const kArticulos[] = {
    "LAPIZ DEL NO. 2 LA PLUMA 1 PZA",           "BORRADOR BLANCO ESCOLAR PLUS 1 PZA",
    "SACAPUNTAS METALICO ESCOLAR PLUS 1 PZA",   "ESPONJA CON FIBRA LIMPIMAX 1 PZA",
    "ESCOBA DE PLASTICO EL BARRENDERO 1 PZA",
};

// What a line needs from the catalogue, read once.
struct Articulo {
  int clave = 0, unidad = 0, tipo = 0;
  bool control = false;
  QString codigo, descripcion;
  Currency precio, costo;
  struct Impuesto {
    int clave;
    QString nombre, clavesat, tipofactor;
    Currency tasa;
  };
  std::vector<Impuesto> impuestos;
};

// The shop with a year of sales, its TIENDA warehouse, the five articles every ticket sells
// and the open tickets of caja 1, user 1.
struct Tienda {
  bench::TiendaAnual& anual;
  TZConnection& conn;
  int almacen = 0;
  std::vector<Articulo> articulos;
  VentasAreas::TVentasAreas areas;

  Tienda() : anual(bench::Tienda()), conn(anual.conn), areas(anual.conn) {
    areas.Caja = 1;
    areas.Usuario = 1;
    conn.ExecuteDirect(QStringLiteral("CREATE TABLE bench_fila (id INTEGER, monto NUMERIC(18,4), texto VARCHAR(50))"));
    almacen = db::TSql(conn, QStringLiteral("SELECT FIRST 1 clave FROM almacenes WHERE nombre = 'TIENDA'")).Escalar().toInt();
    for (const char* desc : kArticulos) {
      Articulo a;
      db::TSql s(conn, QStringLiteral("SELECT a.clave, a.unidade, a.tipo, a.cantidad_cnt, a.desc_larga, a.precio1, "
                                      "a.ult_costo, (SELECT FIRST 1 o.codigo FROM codigos o WHERE o.articulo = a.clave "
                                      "AND o.tipo = 'P'), (SELECT p.precio FROM precios p WHERE p.articulo = a.clave "
                                      "AND p.unidad = a.unidade) FROM articulos a WHERE a.desc_larga = :d"));
      db::TZQuery& q = s.p(QStringLiteral("d"), QString::fromUtf8(desc)).Abre();
      if (q.Eof()) qFatal("demo article missing: %s", desc);
      a.clave = q.Fields(0).AsInteger();
      a.unidad = q.Fields(1).AsInteger();
      a.tipo = q.Fields(2).AsInteger();
      a.control = q.Fields(3).AsString() == QStringLiteral("S");
      a.descripcion = q.Fields(4).AsString();
      a.precio = q.Fields(8).IsNull() ? q.Fields(5).AsCurrency() : q.Fields(8).AsCurrency();
      a.costo = q.Fields(6).AsCurrency();
      a.codigo = q.Fields(7).AsString();
      db::TSql t(conn, QStringLiteral("SELECT i.clave, i.nombre, i.clavesat, i.impuesto, i.tipofactor FROM "
                                      "articulosimpuestos ai JOIN impuestos i ON i.clave = ai.impuesto "
                                      "WHERE ai.articulo = :a ORDER BY i.clavesat"));
      for (db::TZQuery& r = t.p(QStringLiteral("a"), a.clave).Abre(); !r.Eof(); r.Next())
        a.impuestos.push_back({r.Fields(0).AsInteger(), r.Fields(1).AsString(), r.Fields(2).AsString(),
                               r.Fields(4).AsString(), r.Fields(3).AsCurrency()});
      articulos.push_back(std::move(a));
    }
  }
};

Tienda& tienda() {
  static Tienda t;
  return t;
}

// A 5-line ticket as the sales screen leaves it when paid.
void llenaTicket(const Tienda& t, VentasTypes::TVenta& v) {
  v.Comprobante = QStringLiteral("TICKET");
  v.TipoComprobante = VentaGuardado::LetraComprobante(v.Comprobante);
  v.VentaRef = QStringLiteral("null");
  v.Ticket = 1;
  for (const Articulo& a : t.articulos) {
    VentasTypes::TArticuloItem* l = v.Add();
    l->Clave = a.clave;
    l->Codigo = a.codigo;
    l->Articulo = a.descripcion;
    l->UnidadBase = l->ClaveUnidad = a.unidad;
    l->Costo = a.costo;
    l->Tipo = a.tipo;
    l->ControlInventario = a.control;
    l->Cantidad = Currency(1);
    l->Orden = v.Count() - 1;
    l->Fecha = QDateTime::currentDateTime();
    l->PrecioOriginal = a.precio;
    for (const auto& imp : a.impuestos) {
      ImpuestosTypes::TImpuesto* i = l->ImpuestosManager().Add();
      i->SetClave(imp.clave);
      i->SetNombre(imp.nombre);
      i->SetClaveSat(imp.clavesat);
      i->SetImpuesto(imp.tasa);
      i->SetTipoFactor(imp.tipofactor);
    }
    VentasTypes::AplicaPrecio(*l, false);
    VentasTypes::CalculaPrecioBase(*l);
  }
  v.SubTotal();
}

double Mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Percentil90(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * 9 / 10)];
}

// What the save is handed besides the ticket, as the sales screen hands it.
struct Cobro {
  ConfigVentas::TConfigVentas config;
  Cfdi::Classes::TclsFactura factura;
  VentaGuardado::TParametros p;
  PagoTypes::TPagosManager pagos;

  Cobro(const Tienda& t, VentasTypes::TVenta& v) {
    config.NotaGlobal = config.AjusteGlobal = config.CotizacionGlobal = config.DevolucionGlobal = config.PedidoGlobal =
        QStringLiteral("S");
    config.PromocionChoice = 0;
    factura.SetIsPagoCredito(false);
    p.iCaja = 1;
    p.iUsuario = 1;
    p.CveClienteGeneral = 1;
    p.cveAlmacenTrabajo = t.almacen;
    const VentasTypes::TTotalesVenta tot = VentasTypes::Totales(v, false);
    p.rSubtotal = tot.rSubtotal;
    p.rIva = tot.rIva;
    p.rIeps = tot.rIeps;
    p.rTotal = tot.rTotal;
    PagoTypes::TPagoItem* pago = pagos.Add();
    pago->SetClave(1);
    pago->SetModo(PagoTypes::kModoContado);
    pago->SetImporte(tot.rTotal);
  }
};

// The ticket's open-ticket rows, as the screen stored them line by line while it was scanned.
void guardaRenglones(Tienda& t, const VentasTypes::TVenta& v) {
  for (const auto& l : v.List()) t.areas.GuardaRenglon(v, *l);
}

// One bare row inserted and committed in a transaction of its own.
void insertaFila(Tienda& t, int i) {
  t.conn.StartTransaction();
  db::TSql(t.conn, QStringLiteral("INSERT INTO bench_fila (id, monto, texto) VALUES (:i, :m, :t)"))
      .p(QStringLiteral("i"), i)
      .c(QStringLiteral("m"), Currency(i % 1000))
      .p(QStringLiteral("t"), QStringLiteral("FILA %1").arg(i))
      .Ejecuta();
  t.conn.Commit();
}

void BM_VentaContado(benchmark::State& state) {
  Tienda& t = tienda();
  static int fila = 0;
  std::map<int, double> pasos;  // step -> total ms up to it from the previous one
  std::vector<double> venta, commit, fuera, filaMs;
  qint64 paginasVenta = 0, paginasFila = 0;
  const qint64 propias = bench::ConteoPaginas(t.conn).Propias();
  QElapsedTimer reloj;
  qint64 marca = 0;
  std::set<int> pasosVistos;  // the steps the last save ran
  for (auto _ : state) {
    state.PauseTiming();
    VentasTypes::TVenta v;
    llenaTicket(t, v);
    Cobro cobro(t, v);
    cobro.p.DespuesDePaso = [&](int n) {
      const qint64 ahora = reloj.nsecsElapsed();
      pasos[n] += double(ahora - marca) / 1e6;
      marca = ahora;
      pasosVistos.insert(n);
    };
    guardaRenglones(t, v);
    // The floor, just before the save.
    qint64 antes = bench::PaginasEscritas(t.conn);
    reloj.start();
    insertaFila(t, fila++);
    filaMs.push_back(double(reloj.nsecsElapsed()) / 1e6);
    paginasFila += bench::PaginasEscritas(t.conn) - antes - propias;
    pasosVistos.clear();
    antes = bench::PaginasEscritas(t.conn);
    state.ResumeTiming();
    reloj.start();
    marca = 0;
    VentaGuardado::GuardaDatos(t.conn, v, cobro.pagos, cobro.factura, cobro.config, cobro.p);
    const qint64 total = reloj.nsecsElapsed();
    state.PauseTiming();
    paginasVenta += bench::PaginasEscritas(t.conn) - antes - propias;
    venta.push_back(double(total) / 1e6);
    commit.push_back(double(total - marca) / 1e6);   // from the last step to the end: the commit
    fuera.push_back(double(marca) / 1e6);
    state.ResumeTiming();
    // Steps 0 to 13 but 3 (a return's history), each once per run of the save.
    if (pasosVistos.size() != 13) {
      state.SkipWithError("the save did not run every step");
      break;
    }
  }
  const double n = double(state.iterations());
  for (const auto& [paso, ms] : pasos)
    state.counters[QStringLiteral("paso_%1_ms").arg(paso, 2, 10, QLatin1Char('0')).toStdString()] = ms / n;
  const double piso = Mediana(filaMs);
  const double pv = double(paginasVenta) / n, pf = double(paginasFila) / n;
  state.counters["venta_ms"] = Mediana(venta);
  state.counters["venta_p90_ms"] = Percentil90(venta);
  state.counters["commit_ms"] = Mediana(commit);
  state.counters["fuera_ms"] = Mediana(fuera);
  state.counters["fila_ms"] = piso;
  state.counters["paginas_venta"] = pv;
  state.counters["paginas_fila"] = pf;
  state.counters["x_venta"] = Mediana(venta) / piso;
  state.counters["x_commit"] = Mediana(commit) / piso;
  state.counters["x_fuera"] = Mediana(fuera) / piso;
  state.counters["x_paginas"] = pf > 0 ? pv / pf : 0;
}
BENCHMARK(BM_VentaContado)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5);

// The pages a sale and a bare insert change, by what they hold: "venta:<table or index>" and
// "fila:<...>", the mean over the iterations.
void BM_PaginasPorTabla(benchmark::State& state) {
  Tienda& t = tienda();
  static int fila = 1000000;
  bench::PaginasPorTabla mapa(t.conn);
  std::map<QString, double> suma;
  for (auto _ : state) {
    VentasTypes::TVenta v;
    llenaTicket(t, v);
    Cobro cobro(t, v);
    guardaRenglones(t, v);
    mapa.Toma();
    insertaFila(t, fila++);
    for (const auto& [que, n] : mapa.Cambios()) suma[QStringLiteral("fila:") + que] += n;
    VentaGuardado::GuardaDatos(t.conn, v, cobro.pagos, cobro.factura, cobro.config, cobro.p);
    int total = 0;
    for (const auto& [que, n] : mapa.Cambios()) {
      suma[QStringLiteral("venta:") + que] += n;
      total += n;
    }
    suma[QStringLiteral("venta:(total)")] += total;
  }
  for (const auto& [que, n] : suma) state.counters[que.toStdString()] = n / double(state.iterations());
}
BENCHMARK(BM_PaginasPorTabla)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
