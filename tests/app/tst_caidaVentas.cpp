// A register killed in the middle of its sales leaves only whole sales behind. A child
// process saves sale after sale on a demo folder: each ticket's lines are priced by the
// pricing engine and written as open-ticket rows (ventasareas) first, as the screen does,
// then the ticket is paid (cash with change, card, cash and card, dollars and cash) through
// the sale save. The child is killed with SIGKILL at a random moment, over and over; after
// each kill the test opens the database and checks:
//   - every sale is whole: its document, its payments (paid minus change is the total), as
//     many lines as the ticket had, a tax row per line tax, its stock-history header;
//   - no row of a sale whose header is missing;
//   - every sale the child reported as committed is there;
//   - the stock is the starting stock less what the stored sales took;
//   - no paid ticket is still among the open tickets.
//
// Ticket k (1, 2, ...) of the whole run is the k-th sale; it has 1 + k % 3 lines. So after a
// kill, with C sales stored, tickets 1..C are paid and only a ticket above C may still have
// open-ticket rows. A new child first drops the open ticket the last one left unpaid.
//
// The same executable is the child: "--guarda FOLDER SEED" saves until it is killed,
// appending "sale ticket" to FOLDER/hechas.txt (synced) after each commit returns. The
// embedded database takes one process at a time: the test connects only while no child runs.
#include "catalogue/Existencias.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "sales/ConfigVentas.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/VentasAreas.h"
#include "sales/motor/VentasTypes.h"
#include "catalogue/sat/Cfdi.Classes.h"
#include "support/Caida.h"
#include "support/TestEnv.h"
#include "support/TicketFixture.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <random>
#include <unistd.h>
#include <vector>

using money::Currency;

namespace {

// Kills of one batch; each round takes a child start-up (about a second on a busy machine),
// its saves and a check. The kills run as batches 1..4 (support/Caida.h), each a test of its
// own on its own folder, so that they run side by side.
constexpr int kRondas = 50;

constexpr int kCaja = 1;
constexpr int kUsuario = 1;

const char* const kArticulos[] = {"LAPIZ DEL NO. 2 LA PLUMA 1 PZA", "BORRADOR BLANCO ESCOLAR PLUS 1 PZA",
                                  "LECHE ENTERA VACA FELIZ 1 L", "CHOCOLATE CON LECHE CACAOTAL 40 G"};

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

QVariant Valor(db::TZConnection& cn, const QString& sql, const QVariantList& args = {})
{
  db::TSql s(cn, sql);
  for (int i = 0; i < args.size(); ++i)
    s.p(QStringLiteral("p%1").arg(i), args[i]);
  return s.Escalar();
}

Currency Dinero(db::TZConnection& cn, const QString& sql, const QVariantList& args = {})
{
  const QVariant v = Valor(cn, sql, args);
  return v.isValid() && !v.isNull() ? *Currency::parse(v.toString()) : Currency();
}

// --- The child: a register paying ticket after ticket ---

void Paga(std::mt19937& rng, PagoTypes::TPagosManager& pagos, VentaGuardado::TParametros& p)
{
  auto agrega = [&](int clave, const QString& modo, Currency importe) {
    PagoTypes::TPagoItem* i = pagos.Add();
    i->SetClave(clave);
    i->SetModo(modo);
    i->SetImporte(importe);
    return i;
  };
  const Currency total = p.rTotal;
  switch (rng() % 4) {
  case 0: {   // cash, rounded up to the next 50.00, the rest handed back
    const Currency cincuenta = c("50");
    Currency pagado = cincuenta;
    while (pagado < total)
      pagado = pagado + cincuenta;
    agrega(1, PagoTypes::kModoContado, pagado);
    p.rCambio = pagado - total;
    break;
  }
  case 1: {   // card
    PagoTypes::TPagoItem* t = agrega(2, PagoTypes::kModoTarjeta, total);
    t->SetReferencia(QStringLiteral("4321"));
    break;
  }
  case 2: {   // part cash, the rest on card
    const Currency efectivo = total > c("10") ? c("10") : total;
    agrega(1, PagoTypes::kModoContado, efectivo);
    if (total > efectivo)
      agrega(2, PagoTypes::kModoTarjeta, total - efectivo);
    break;
  }
  default: {  // 5 dollars at 19.00, the rest in cash
    const Currency pesos = total > c("95") ? c("95") : total;
    PagoTypes::TPagoItem* d = agrega(4, PagoTypes::kModoDolares, pesos);
    d->SetDolares(c("5"));
    d->SetImporteReal(pesos);
    if (total > pesos)
      agrega(1, PagoTypes::kModoContado, total - pesos);
    break;
  }
  }
}

int Guarda(const QString& carpeta, unsigned semilla)
{
  testenv::Etapa(carpeta, "started");
  os::setProgramFolder(carpeta);
  db::TZConnection cn;
  cn.Database = carpeta + QStringLiteral("/base/ventas.fdb");
  cn.Connect();
  testenv::Etapa(carpeta, "attached");
  rezConsts::iUsuarioActual = kUsuario;
  const int antes = QString::fromLatin1(qgetenv("CAIDA_VENTA0")).toInt();
  const int tienda = Valor(cn, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).toInt();
  QStringList codigos;
  for (const char* a : kArticulos)
    codigos << testenv::CodigoDe(cn, QString::fromUtf8(a));

  // The ticket the last child left unpaid goes; the next ticket follows the stored sales.
  db::TSql(cn, QStringLiteral("DELETE FROM ventasareas WHERE caja = :c AND usuario = :u"))
      .p(QStringLiteral("c"), kCaja)
      .p(QStringLiteral("u"), kUsuario)
      .Ejecuta();
  testenv::Etapa(carpeta, "open ticket dropped");
  int ticket = Valor(cn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > :p0"), {antes}).toInt();

  ConfigVentas::TConfigVentas config;
  config.NotaGlobal = config.AjusteGlobal = config.CotizacionGlobal = config.DevolucionGlobal = config.PedidoGlobal =
      QStringLiteral("S");
  config.PromocionChoice = 0;
  Cfdi::Classes::TclsFactura factura;
  factura.SetIsPagoCredito(false);
  MotorPrecios::TMotorPrecios motor(&cn);
  motor.AutoPrecio = true;
  motor.cveAlmacenTrabajo = tienda;
  VentasAreas::TVentasAreas areas(cn);
  areas.Caja = kCaja;
  areas.Usuario = kUsuario;

  std::mt19937 rng(semilla);
  testenv::Listo(carpeta);
  for (;;) {
    ++ticket;
    VentasTypes::TVenta v;
    v.Comprobante = rng() % 2 ? QStringLiteral("TICKET") : QStringLiteral("NOTA");
    v.TipoComprobante = VentaGuardado::LetraComprobante(v.Comprobante);
    v.VentaRef = QStringLiteral("null");
    v.Ticket = ticket;
    for (int i = 0; i < 1 + ticket % 3; ++i) {
      VentasTypes::TArticuloItem* l =
          testenv::AgregaLinea(cn, v, codigos.at(int(rng() % codigos.size())), Currency(int(1 + rng() % 4)));
      motor.AplicaMultiPrecio(*l);
      motor.CalculaPrecioBase(*l);
      motor.AplicaPrecio(*l);
      motor.CalculaImpuestos(*l);
      v.SubTotal();
      areas.GuardaRenglon(v, *l);
    }
    motor.AplicaDescuentoTotal(v);
    VentaGuardado::TParametros p;
    p.iCaja = kCaja;
    p.iUsuario = kUsuario;
    p.CveClienteGeneral = 1;
    p.cveAlmacenTrabajo = tienda;
    const VentasTypes::TTotalesVenta t = VentasTypes::Totales(v, false);
    p.rSubtotal = t.rSubtotal;
    p.rIva = t.rIva;
    p.rIeps = t.rIeps;
    p.rTotal = t.rTotal;
    PagoTypes::TPagosManager pagos;
    Paga(rng, pagos, p);
    const VentaGuardado::TGuardado g = VentaGuardado::GuardaDatos(cn, v, pagos, factura, config, p);
    testenv::Anota(carpeta + QStringLiteral("/hechas.txt"), QStringLiteral("%1 %2\n").arg(g.Venta).arg(ticket).toLatin1());
  }
}

} // namespace

class tst_caidaVentas : public QObject {
  Q_OBJECT

  // What the database held before the first child.
  int venta0_ = 0;
  int historial0_ = 0;
  std::map<int, Currency> stock0_;   // article -> stock in TIENDA
  int tienda_ = 0;
  int revisadas_ = 0;                // sales already found whole

  // Every check of one round; the first fault found, empty when none.
  QString revisa(db::TZConnection& cn, const QString& carpeta)
  {
    // Sales stored since the start, in order: the k-th is ticket k.
    QList<int> ventas;
    {
      db::TSql s(cn, QStringLiteral("SELECT clave FROM ventas WHERE clave > :v ORDER BY clave"));
      for (db::TZQuery& q = s.p(QStringLiteral("v"), venta0_).Abre(); !q.Eof(); q.Next())
        ventas << q.Fields(0).AsInteger();
    }
    // Sales checked after an earlier kill are not read again: no later save touches them.
    for (int k = revisadas_ + 1; k <= ventas.size(); ++k) {
      const int v = ventas.at(k - 1);
      const QVariantList a = {v};
      const QString de = QStringLiteral("sale %1 (ticket %2): ").arg(v).arg(k);
      if (Valor(cn, QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE venta = :p0"), a).toInt() != 1)
        return de + QStringLiteral("no single document");
      const int lineas = Valor(cn, QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), a).toInt();
      if (lineas != 1 + k % 3)
        return de + QStringLiteral("%1 lines, the ticket had %2").arg(lineas).arg(1 + k % 3);
      const int impuestos = Valor(cn, QStringLiteral("SELECT COUNT(*) FROM VentasDetImpuestos WHERE venta = :p0"), a).toInt();
      const int esperados = Valor(cn, QStringLiteral("SELECT COUNT(*) FROM ventasdet d JOIN articulosimpuestos ai "
                                                     "ON ai.articulo = d.articulo WHERE d.venta = :p0"),
                                  a)
                                .toInt();
      if (impuestos != esperados)
        return de + QStringLiteral("%1 tax rows, %2 expected").arg(impuestos).arg(esperados);
      if (Valor(cn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cvemovto = :p0"), a).toInt() != 1)
        return de + QStringLiteral("no single stock-history header");
      if (Valor(cn, QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE venta = :p0"), a).toInt() < 1)
        return de + QStringLiteral("no payment");
      const Currency pagado = Dinero(cn, QStringLiteral("SELECT SUM(importe) FROM ventaspago WHERE venta = :p0"), a);
      const Currency cambio = Dinero(cn, QStringLiteral("SELECT cambio FROM ventas WHERE clave = :p0"), a);
      const Currency total = Dinero(cn, QStringLiteral("SELECT total FROM ventas WHERE clave = :p0"), a);
      if (pagado - cambio != total)
        return de + QStringLiteral("paid %1 less change %2 is not the total %3")
                        .arg(pagado.toString(), cambio.toString(), total.toString());
    }
    // No row of a sale without its header.
    for (const QString& t : {QStringLiteral("comprobantes"), QStringLiteral("ventaspago"), QStringLiteral("ventasdet"),
                             QStringLiteral("VentasDetImpuestos"), QStringLiteral("ControlDolares")}) {
      const int huerfanas =
          Valor(cn, QStringLiteral("SELECT COUNT(*) FROM %1 x WHERE x.venta > :p0 AND NOT EXISTS "
                                   "(SELECT 1 FROM ventas v WHERE v.clave = x.venta)")
                        .arg(t),
                {venta0_})
              .toInt();
      if (huerfanas)
        return QStringLiteral("%1 rows of %2 without their sale").arg(huerfanas).arg(t);
    }
    const int historiales =
        Valor(cn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia h WHERE h.clave > :p0 AND NOT EXISTS "
                                 "(SELECT 1 FROM ventas v WHERE v.clave = h.cvemovto)"),
              {historial0_})
            .toInt();
    if (historiales)
      return QStringLiteral("%1 stock-history headers without their sale").arg(historiales);
    // What the child reported committed is stored, under its ticket.
    QFile hechas(carpeta + QStringLiteral("/hechas.txt"));
    if (hechas.open(QIODevice::ReadOnly)) {
      for (const QByteArray& l : hechas.readAll().split('\n')) {
        const QList<QByteArray> c = l.split(' ');
        if (c.size() != 2)
          continue;
        const int k = c.at(1).toInt();
        if (k < 1 || k > ventas.size() || ventas.at(k - 1) != c.at(0).toInt())
          return QStringLiteral("reported sale %1 of ticket %2 is not stored").arg(QString::fromLatin1(c.at(0))).arg(k);
      }
    }
    // The stock: the start less the stored sales.
    for (const auto& [articulo, inicial] : stock0_) {
      const Currency vendido =
          Dinero(cn, QStringLiteral("SELECT SUM(cantidad) FROM ventasdet WHERE venta > :p0 AND articulo = :p1"),
                 {venta0_, articulo});
      const Currency ahora = Existencias::Existencia(cn, tienda_, articulo);
      if (ahora != inicial - vendido)
        return QStringLiteral("article %1: stock %2, expected %3 less %4 sold")
            .arg(articulo)
            .arg(ahora.toString(), inicial.toString(), vendido.toString());
    }
    // Only a ticket not yet paid may be open.
    const int abiertas =
        Valor(cn, QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE caja = :p0 AND usuario = :p1 AND ticket <= :p2"),
              {kCaja, kUsuario, int(ventas.size())})
            .toInt();
    if (abiertas)
      return QStringLiteral("%1 open-ticket rows of paid tickets").arg(abiertas);
    revisadas_ = int(ventas.size());
    return {};
  }

private Q_SLOTS:
  void soloVentasCompletasTrasMatarElGuardado()
  {
    testenv::ProgramFolder carpeta;
    // The test and its children take turns on the file. Killed children leave transactions
    // behind, and after some rounds the engine of the checking process would start an
    // automatic sweep there, which keeps the file open after the check detaches, so the next
    // child could not open it ("already opened with engine instance"). This database is
    // never swept automatically.
    QVERIFY(testenv::SinBarrido(carpeta.path() + QStringLiteral("/base/ventas.fdb")));
    {
      auto cn = carpeta.connect();
      venta0_ = Valor(*cn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM ventas")).toInt();
      historial0_ = Valor(*cn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM HistorialExistencia")).toInt();
      tienda_ = Valor(*cn, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).toInt();
      for (const char* a : kArticulos) {
        const int art = Valor(*cn, QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :p0"),
                              {QString::fromUtf8(a)})
                            .toInt();
        QVERIFY2(art > 0, a);
        stock0_[art] = Existencias::Existencia(*cn, tienda_, art);
      }
    }
    testenv::TCaida caida;
    caida.Carpeta = carpeta.path();
    caida.Rondas = kRondas;
    caida.Entorno.insert(QStringLiteral("CAIDA_VENTA0"), QString::number(venta0_));
    caida.Revisa = [&](db::TZConnection& cn) { return revisa(cn, carpeta.path()); };
    caida.Guardados = [&](db::TZConnection& cn) {
      return Valor(cn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > :p0"), {venta0_}).toInt();
    };
    const QString falla = testenv::MataEnRondas(caida);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
  }
};

int principal_tst_caidaVentas(int argc, char** argv)
{
  return testenv::MainCaida(argc, argv, Guarda, [](int argc, char** argv) {
    tst_caidaVentas tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_caidaVentas.moc"

TOLVAR_PRINCIPAL(principal_tst_caidaVentas)
