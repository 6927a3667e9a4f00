// The save of a paid sale against the cheapest write the database can do, in the same run and
// on the same database (the demo shop in a temporary program folder, embedded engine):
//   BM_VentaContado  a 5-line cash TICKET through VentaGuardado::GuardaDatos, committed;
//   BM_InsertaFila   one bare row inserted and committed in a transaction of its own.
// The argument is forced writes (1: on, what a till pays; 0: off, the engine's own work); the
// figures with them off carry the label "escrituras forzadas: no" and are no till's figure.
// BM_VentaContado's counters "paso_N_ms" give the mean time up to step N of the save and
// "commit_ms" the commit, to show where the time goes; run both and compare the means.
#include "support/Corrida.h"
#include "ProgramFolder.h"
#include "support/EscriturasForzadas.h"
#include "catalogue/Cfdi.Classes.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"
#include "sales/ConfigVentas.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

struct Tienda {
  QTemporaryDir dir;
  TZConnection conn;
  int almacen = 0;
  std::vector<Articulo> articulos;

  explicit Tienda(bool forcedWrites) {
    setup::FolderOptions opciones;
    opciones.demoData = true;
    opciones.forcedWrites = forcedWrites;
    setup::CreateProgramFolder(dir.path(), opciones);
    os::setProgramFolder(dir.path());
    conn.Database = dir.filePath(QStringLiteral("base/ventas.fdb"));
    conn.Connect();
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

Tienda& tienda(bool forcedWrites) {
  static std::map<bool, std::unique_ptr<Tienda>> tiendas;
  auto& t = tiendas[forcedWrites];
  if (!t) t = std::make_unique<Tienda>(forcedWrites);
  return *t;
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

// Says beside a figure taken with forced writes off that it is not what a till pays.
void Etiqueta(benchmark::State& state) {
  if (state.range(0) == 0) state.SetLabel("escrituras forzadas: no");
}

void BM_VentaContado(benchmark::State& state) {
  Tienda& t = tienda(state.range(0) != 0);
  Etiqueta(state);
  ConfigVentas::TConfigVentas config;
  config.NotaGlobal = config.AjusteGlobal = config.CotizacionGlobal = config.DevolucionGlobal = config.PedidoGlobal =
      QStringLiteral("S");
  config.PromocionChoice = 0;
  Cfdi::Classes::TclsFactura factura;
  factura.SetIsPagoCredito(false);
  std::map<int, double> pasos;  // step -> total ms up to it from the previous one
  double commit = 0;
  QElapsedTimer reloj;
  qint64 marca = 0;
  std::set<int> pasosVistos;  // the steps the last save ran
  bench::ConteoPaginas paginas(t.conn);
  paginas.Empieza();
  for (auto _ : state) {
    state.PauseTiming();
    VentasTypes::TVenta v;
    llenaTicket(t, v);
    VentaGuardado::TParametros p;
    p.iCaja = 1;
    p.iUsuario = 1;
    p.CveClienteGeneral = 1;
    p.cveAlmacenTrabajo = t.almacen;
    const VentasTypes::TTotalesVenta tot = VentasTypes::Totales(v, false);
    p.rSubtotal = tot.rSubtotal;
    p.rIva = tot.rIva;
    p.rIeps = tot.rIeps;
    p.rTotal = tot.rTotal;
    p.DespuesDePaso = [&](int n) {
      const qint64 ahora = reloj.nsecsElapsed();
      pasos[n] += double(ahora - marca) / 1e6;
      marca = ahora;
      pasosVistos.insert(n);
    };
    PagoTypes::TPagosManager pagos;
    PagoTypes::TPagoItem* pago = pagos.Add();
    pago->SetClave(1);
    pago->SetModo(PagoTypes::kModoContado);
    pago->SetImporte(tot.rTotal);
    pasosVistos.clear();
    state.ResumeTiming();
    reloj.start();
    marca = 0;
    VentaGuardado::GuardaDatos(t.conn, v, pagos, factura, config, p);
    commit += double(reloj.nsecsElapsed() - marca) / 1e6;
    // Steps 0 to 13 but 3 (a return's history), each once per run of the save.
    if (pasosVistos.size() != 13) {
      state.SkipWithError("the save did not run every step");
      break;
    }
  }
  const double n = double(state.iterations());
  for (const auto& [paso, ms] : pasos) state.counters[QStringLiteral("paso_%1_ms").arg(paso, 2, 10, QLatin1Char('0')).toStdString()] = ms / n;
  state.counters["commit_ms"] = commit / n;
  state.counters["paginas_venta"] = paginas.PorOperacion(state.iterations());
}
BENCHMARK(BM_VentaContado)->ArgName("escrituras_forzadas")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_InsertaFila(benchmark::State& state) {
  Tienda& t = tienda(state.range(0) != 0);
  Etiqueta(state);
  int i = 0;
  bench::ConteoPaginas paginas(t.conn);
  paginas.Empieza();
  for (auto _ : state) {
    t.conn.StartTransaction();
    db::TSql(t.conn, QStringLiteral("INSERT INTO bench_fila (id, monto, texto) VALUES (:i, :m, :t)"))
        .p(QStringLiteral("i"), i)
        .c(QStringLiteral("m"), Currency(i % 1000))
        .p(QStringLiteral("t"), QStringLiteral("FILA %1").arg(i))
        .Ejecuta();
    t.conn.Commit();
    ++i;
  }
  state.counters["paginas_fila"] = paginas.PorOperacion(state.iterations());
}
BENCHMARK(BM_InsertaFila)->ArgName("escrituras_forzadas")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) { return bench::CorreConVentanas(argc, argv); }
