// The save of a paid ticket over the demo shop: the rows of a cash sale, each payment mode,
// the document numbering per type and caja (and two registers drawing at once), loyalty
// points and electronic money, and a save that fails at any step leaving nothing behind.
#include "support/Programa.h"
#include "support/TestEnv.h"
#include "support/TicketFixture.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"

#include "cash_reports/cut/CorteLote.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "catalogue/sat/Cfdi.Classes.h"
#include "catalogue/Existencias.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/screen/dialogs/CancelaVenta.h"
#include "sales/ConfigVentas.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QTest>
#include <atomic>
#include <map>
#include <optional>
#include <functional>
#include <thread>

using money::Currency;
using PagoTypes::TPagoItem;
using PagoTypes::TPagosManager;
using VentaGuardado::TGuardado;
using VentaGuardado::TParametros;
using VentasTypes::TVenta;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

const char* kLapiz = "LAPIZ DEL NO. 2 LA PLUMA 1 PZA";  // IVA 16 %
const char* kBorrador = "BORRADOR BLANCO ESCOLAR PLUS 1 PZA";
const char* kKit = "KIT ESCOLAR BASICO";   // 2 pencils and 1 eraser

// Tables a sale writes, counted before and after a save.
const QStringList kTablas = {"ventas", "comprobantes", "ComprobanteTicket", "ComprobanteFactura", "ventaspago",
                             "ControlDolares", "xcobrar", "ventasdet", "VentasDetImpuestos", "apartados",
                             "ApartadosAbonoGeneral", "HistorialExistencia", "HistorialExistenciaDet", "folios",
                             "PAGOSMONEDERO", "MONEDERO_HISTORIAL", "puntos"};

// The step a test makes fail.
struct EPasoFallido : std::runtime_error {
  EPasoFallido() : std::runtime_error("paso fallido") {}
};

} // namespace

class TestVentaGuardado : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;
  int tienda_ = 0;
  ConfigVentas::TConfigVentas config_;
  Cfdi::Classes::TclsFactura factura_;

  db::TZConnection& conn() { return *conn_; }
  QVariant valor(const QString& sql, const QVariantList& args = {}) { return valorEn(conn(), sql, args); }
  static QVariant valorEn(db::TZConnection& cn, const QString& sql, const QVariantList& args = {}) {
    db::TSql s(cn, sql);
    for (int i = 0; i < args.size(); ++i) s.p(QStringLiteral("p%1").arg(i), args[i]);
    return s.Escalar();
  }
  int cuenta(const QString& sql, const QVariantList& args = {}) { return valor(sql, args).toInt(); }
  Currency dinero(const QString& sql, const QVariantList& args = {}) {
    const QVariant v = valor(sql, args);
    return v.isValid() ? *Currency::parse(v.toString()) : Currency();
  }
  std::map<QString, int> conteos() {
    std::map<QString, int> r;
    for (const QString& t : kTablas) r[t] = cuenta(QStringLiteral("SELECT COUNT(*) FROM ") + t);
    return r;
  }
  int articulo(const char* desc) {
    return valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :p0"), {QString::fromUtf8(desc)}).toInt();
  }
  int cliente() { return cuenta(QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > 1")); }

  // A ticket of the type with one line of each article given, at the price given.
  static void llena(db::TZConnection& cn, TVenta& v, const QString& comprobante, const char* precio = "0",
                    const char* cantidad = "2", const char* descripcion = kLapiz) {
    v.Comprobante = comprobante;
    v.TipoComprobante = VentaGuardado::LetraComprobante(comprobante);
    v.VentaRef = QStringLiteral("null");
    v.Ticket = 3;
    const QString codigo = testenv::CodigoDe(cn, QString::fromUtf8(descripcion));
    testenv::AgregaLinea(cn, v, codigo, c(cantidad), 0, c(precio));
    v.SubTotal();
  }
  static TParametros parametrosDe(TVenta& v, int almacen, int caja = 1) {
    TParametros p;
    p.iCaja = caja;
    p.iUsuario = 1;
    p.CveClienteGeneral = 1;
    p.cveAlmacenTrabajo = almacen;
    const VentasTypes::TTotalesVenta t = VentasTypes::Totales(v, false);
    p.rSubtotal = t.rSubtotal;
    p.rIva = t.rIva;
    p.rIeps = t.rIeps;
    p.rTotal = t.rTotal;
    return p;
  }
  static TPagoItem* pago(TPagosManager& pagos, int clave, const QString& modo, Currency importe) {
    TPagoItem* p = pagos.Add();
    p->SetClave(clave);
    p->SetModo(modo);
    p->SetImporte(importe);
    return p;
  }
  TGuardado guarda(TVenta& v, const TPagosManager& pagos, const TParametros& p) {
    return VentaGuardado::GuardaDatos(conn(), v, pagos, factura_, config_, p);
  }
  // Open-ticket rows of ticket 3 (the one saved) and ticket 4 (another one), caja 1, user 1.
  void ticketsAbiertos() {
    for (int ticket : {3, 3, 4})
      db::TSql(conn(), QStringLiteral("INSERT INTO ventasareas (ticket, caja, usuario, orden) VALUES (:t, 1, 1, 0)"))
          .p(QStringLiteral("t"), ticket)
          .Ejecuta();
  }
  int abiertos(int ticket) { return cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = :p0"), {ticket}); }
  // A customer with 500.00 in favour and the card C-500 holding 500.00, under the card scheme
  // given ([Extra] Choice), earning nothing: only what is spent moves. The customer's key; the
  // card's in tarjeta.
  int clienteConSaldo(int esquema, int& tarjeta) {
    config_.PromocionChoice = esquema;
    config_.IDCard = QString();
    config_.PorcentajeDE = 0;
    const int cte = cliente();
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET saldoafavor = 500 WHERE clave = :c")).p(QStringLiteral("c"), cte).Ejecuta();
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('C-500', 500) RETURNING clave"));
    t.Ejecuta();
    tarjeta = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
    return cte;
  }

  // The card scheme given ([Extra] Choice) earning: a point per 10 pesos of the total, or 5 % of
  // the cash as electronic money (no percentage table).
  void esquemaQueGana(int esquema) {
    config_.PromocionChoice = esquema;
    config_.IDCard = QStringLiteral("77");
    config_.PPesos = c("10");
    config_.PPuntos = Currency(1);
    config_.PorcentajeDE = 5.0;
  }

  // "Verificar el LIMITE DE CRÉDITO del cliente." as the settings window stores it.
  void limiteGuardado(bool revisa) {
    db::TSql(conn(), QStringLiteral("UPDATE config SET limitecred = :s"))
        .p(QStringLiteral("s"), revisa ? QStringLiteral("S") : QStringLiteral("N"))
        .Ejecuta();
  }

  // A NOTA of one line to the customer, on credit for its whole total in one instalment due in
  // 30 days.
  TGuardado ventaACredito(db::TZConnection& cn, int cte, const char* importe, int caja = 1) {
    TVenta v;
    llena(cn, v, QStringLiteral("NOTA"), importe, "1");
    v.Cliente = cte;
    TPagosManager lista;
    TPagoItem* p = pago(lista, 3, PagoTypes::kModoCredito, c(importe));
    p->SetPagos(1);
    p->SetPlazo(30);
    p->SetFechaPrimerPago(QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    p->SetMontoParcialidades(c(importe));
    p->SetMontoConIntereses(c(importe));
    return VentaGuardado::GuardaDatos(cn, v, lista, factura_, config_, parametrosDe(v, tienda_, caja));
  }

  // An order of pencils at 10.00 to the customer (saved again over the stored order when
  // pedido is given): the order's sale key.
  int guardaPedido(const char* cantidad, int pedido = 0, const char* descripcion = kLapiz) {
    TVenta v;
    llena(conn(), v, QStringLiteral("PEDIDO"), "10", cantidad, descripcion);
    v.Cliente = cliente();
    if (pedido > 0) v.ClavePedido = QString::number(pedido);
    TPagosManager sin;
    guarda(v, sin, parametrosDe(v, tienda_));
    return v.Venta.toInt();
  }
  // The TICKET of 3 pencils at 10.00 paid in cash that delivers the order: its sale key.
  int entregaPedido(int pedido, const char* descripcion = kLapiz) {
    TVenta venta;
    llena(conn(), venta, QStringLiteral("TICKET"), "10", "3", descripcion);
    venta.Cliente = cliente();
    venta.ClavePedido = QString::number(pedido);
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("30"));
    guarda(venta, pagos, parametrosDe(venta, tienda_));
    return venta.Venta.toInt();
  }
  // The pencils' stock in the shop.
  Currency existenciaLapiz() {
    return dinero(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cveArticulo = :p0 AND cveAlmacen = :p1"),
                  {articulo(kLapiz), tienda_});
  }
  // A save on a connection of its own while another register's save, in tr, is not committed
  // yet: tr commits once the save waits for it. What the save gave back; its failure in error.
  Currency guardaTrasLaOtra(std::unique_ptr<db::TTransaccion>& tr, QString& error,
                            const std::function<Currency(db::TZConnection&)>& guarda) {
    Currency r(-1);
    std::thread caja([&] {
      try {
        auto cn = folder_->connect();
        r = guarda(*cn);
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    });
    QThread::msleep(500);   // the save is waiting for the other now
    tr->Commit();
    tr.reset();
    caja.join();
    return r;
  }

  // The stored numbering scope of every numbered type ("S" shared, "N" per caja).
  void ambitos(const QString& global) {
    db::TSql(conn(), QStringLiteral("UPDATE config SET notaglobal = :g, ajusteglobal = :g, cotizacionglobal = :g, "
                                    "devolucionglobal = :g, pedidoglobal = :g"))
        .p(QStringLiteral("g"), global)
        .Ejecuta();
  }

  // One document of the type saved at each caja in turn: the numbers they got, each checked
  // against its stored row.
  void numerosGuardados(const QString& comprobante, const QList<int>& cajas, QList<int>& obtenidos) {
    for (int caja : cajas) {
      TVenta v;
      llena(conn(), v, comprobante, "10", "1");
      v.Cliente = cliente();
      if (comprobante == QLatin1String("DEVOLUCION")) v.Items(0)->Cantidad = Currency();
      TPagosManager pagos;
      pago(pagos, 1, PagoTypes::kModoContado, c("10"));
      const TGuardado g = guarda(v, pagos, parametrosDe(v, tienda_, caja));
      obtenidos << g.sNumComp.toInt();
      QCOMPARE(cuenta(QStringLiteral("SELECT numero FROM comprobantes WHERE venta = :p0"), {v.Venta.toInt()}), obtenidos.last());
      QCOMPARE(cuenta(QStringLiteral("SELECT caja FROM comprobantes WHERE venta = :p0"), {v.Venta.toInt()}), caja);
    }
  }

  // The two schemes of a loyalty card ([Extra] Choice) as the rows of a data table.
  static void esquemasDeTarjeta() {
    QTest::addColumn<int>("esquema");
    QTest::newRow("puntos") << 0;
    QTest::newRow("dinero electrónico") << 1;
  }

  // The card's history accounts for its balance: every row moves SaldoAnterior to Saldo by its
  // amount in its type's direction, and what the rows add up to is how far the card moved from
  // the balance it was given by hand.
  void historialCuadra(const QString& idcard, Currency inicial) {
    db::TSql h(conn(), QStringLiteral("SELECT tipo, importe, saldoanterior, saldo FROM MONEDERO_HISTORIAL "
                                      "WHERE credencial = :c"));
    Currency movido;
    for (db::TZQuery& q = h.p(QStringLiteral("c"), idcard).Abre(); !q.Eof(); q.Next()) {
      const QString tipo = q.Fields(0).AsString();
      const Currency importe = q.Fields(1).AsCurrency();
      const bool suma = tipo == QLatin1String("G") || tipo == QLatin1String("R");
      QVERIFY2(suma || tipo == QLatin1String("P") || tipo == QLatin1String("D") || tipo == QLatin1String("C"),
               qPrintable(tipo));
      QVERIFY(importe > Currency());
      QCOMPARE(q.Fields(3).AsCurrency(), suma ? q.Fields(2).AsCurrency() + importe : q.Fields(2).AsCurrency() - importe);
      movido += suma ? importe : Currency() - importe;
    }
    QCOMPARE(inicial + movido, dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = :p0"), {idcard}));
  }

  // Card 7700123 with the balance given by hand (no history row): its key.
  int tarjeta7700123(const char* saldo) {
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('7700123', :s) RETURNING clave"));
    t.c(QStringLiteral("s"), c(saldo)).Ejecuta();
    return t.q.FieldByName(QStringLiteral("clave")).AsInteger();
  }
  // Card 7700123 spends at another sale all it holds but quedan, with its history row as a sale
  // writes it.
  void gasta7700123(Currency quedan) {
    const Currency antes = dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'"));
    db::TSql(conn(), QStringLiteral("UPDATE puntos SET puntos = :q WHERE idcard = '7700123'")).c(QStringLiteral("q"), quedan).Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO MONEDERO_HISTORIAL (credencial, venta, importe, tipo, saldoanterior, saldo) "
                                    "VALUES ('7700123', 999, :g, 'P', :a, :q)"))
        .c(QStringLiteral("g"), antes - quedan)
        .c(QStringLiteral("a"), antes)
        .c(QStringLiteral("q"), quedan)
        .Ejecuta();
  }

  // 100.00 cash and 20 dollars worth 380.00.
  void pagaConDolares(TPagosManager& pagos) {
    pago(pagos, 1, PagoTypes::kModoContado, c("100"));
    TPagoItem* d = pago(pagos, 4, PagoTypes::kModoDolares, c("380"));
    d->SetDolares(c("20"));
    d->SetImporteReal(c("380"));
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    tienda_ = valor(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).toInt();
    config_ = ConfigVentas::TConfigVentas();
    config_.NotaGlobal = config_.AjusteGlobal = config_.CotizacionGlobal = config_.DevolucionGlobal =
        config_.PedidoGlobal = QStringLiteral("S");
    config_.PromocionChoice = 0;
    factura_.SetIsPagoCredito(false);
  }
  void cleanup() {
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  // A walk-in cash sale: header, document, payment, lines, taxes, stock history, and the
  // open ticket's rows gone with the same commit.
  void ventaContado() {
    ticketsAbiertos();
    const int lapiz = articulo(kLapiz);
    const Currency stock0 = Existencias::Existencia(conn(), tienda_, lapiz);
    const auto antes = conteos();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "116");
    TParametros p = parametrosDe(v, tienda_);
    p.rCambio = c("68");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("300"));
    const TGuardado g = guarda(v, pagos, p);

    QVERIFY(!v.Venta.isEmpty());
    QCOMPARE(g.Venta, v.Venta);
    const int venta = v.Venta.toInt();
    db::TSql s(conn(), QStringLiteral("SELECT caja, numero, total, subtotal, iva, cambio, estatus, cliente, usuario, "
                                      "ventaref, vendedor, uuid, fechahora, fecha FROM ventas WHERE clave = :v"));
    db::TZQuery& q = s.p(QStringLiteral("v"), venta).Abre();
    QCOMPARE(q.FieldByName(QStringLiteral("caja")).AsInteger(), 1);
    QCOMPARE(q.FieldByName(QStringLiteral("numero")).AsInteger(), 0);
    QCOMPARE(q.FieldByName(QStringLiteral("total")).AsCurrency(), c("232"));
    QCOMPARE(q.FieldByName(QStringLiteral("subtotal")).AsCurrency(), c("200"));
    QCOMPARE(q.FieldByName(QStringLiteral("iva")).AsCurrency(), c("32"));
    QCOMPARE(q.FieldByName(QStringLiteral("cambio")).AsCurrency(), c("68"));
    QCOMPARE(q.FieldByName(QStringLiteral("estatus")).AsString(), QStringLiteral("A"));
    QCOMPARE(q.FieldByName(QStringLiteral("cliente")).AsInteger(), 1);  // the walk-in customer
    QVERIFY(q.FieldByName(QStringLiteral("ventaref")).IsNull());
    QVERIFY(q.FieldByName(QStringLiteral("vendedor")).IsNull());
    QCOMPARE(q.FieldByName(QStringLiteral("uuid")).AsString().size(), 38);
    QCOMPARE(q.FieldByName(QStringLiteral("fechahora")).AsDateTime().toSecsSinceEpoch(), g.FechaHora.toSecsSinceEpoch());
    QCOMPARE(v.Cliente, 1);

    // The ticket number is the key of its generator row.
    QCOMPARE(g.sNumComp, valor(QStringLiteral("SELECT MAX(clave) FROM ComprobanteTicket")).toString());
    db::TSql d(conn(), QStringLiteral("SELECT tipo, numero, cliente, estatus, caja FROM comprobantes WHERE venta = :v"));
    db::TZQuery& qd = d.p(QStringLiteral("v"), venta).Abre();
    QCOMPARE(qd.RecordCount(), 1);
    QCOMPARE(qd.FieldByName(QStringLiteral("tipo")).AsString(), QStringLiteral("T"));
    QCOMPARE(qd.FieldByName(QStringLiteral("numero")).AsInteger(), g.sNumComp.toInt());
    QCOMPARE(qd.FieldByName(QStringLiteral("cliente")).AsInteger(), 1);

    db::TSql pg(conn(), QStringLiteral("SELECT tipopago, importe, orden, notacredito FROM ventaspago WHERE venta = :v"));
    db::TZQuery& qp = pg.p(QStringLiteral("v"), venta).Abre();
    QCOMPARE(qp.RecordCount(), 1);
    QCOMPARE(qp.FieldByName(QStringLiteral("tipopago")).AsInteger(), 1);
    QCOMPARE(qp.FieldByName(QStringLiteral("importe")).AsCurrency(), c("300"));
    QCOMPARE(qp.FieldByName(QStringLiteral("orden")).AsInteger(), 0);
    QVERIFY(qp.FieldByName(QStringLiteral("notacredito")).IsNull());

    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :p0"), {venta}), 1);
    QVERIFY(cuenta(QStringLiteral("SELECT COUNT(*) FROM VentasDetImpuestos WHERE venta = :p0"), {venta}) >= 1);
    QCOMPARE(Existencias::Existencia(conn(), tienda_, lapiz), stock0 - c("2"));
    // One history header linked to the sale, with its before, on-change and after rows.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cvemovto = :p0"), {venta}), 1);
    QCOMPARE(conteos()["HistorialExistenciaDet"], antes.at("HistorialExistenciaDet") + 3);
    // The walk-in customer's totals stay.
    QCOMPARE(dinero(QStringLiteral("SELECT acumulado FROM clientes WHERE clave = 1")), Currency());
    QCOMPARE(abiertos(3), 0);
    QCOMPARE(abiertos(4), 1);
  }

  // Without a walk-in customer configured a sale without customer stores none.
  void sinClienteMostrador() {
    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"), "10", "1");
    TParametros p = parametrosDe(v, tienda_);
    p.CveClienteGeneral = 0;
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    guarda(v, pagos, p);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p0"), {v.Venta.toInt()}), QVariant());
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM comprobantes WHERE venta = :p0"), {v.Venta.toInt()}), QVariant());
  }

  // A named customer and seller: their last sale and the customer's accumulated amount; card
  // payment with its reference and commission.
  void clienteVendedorTarjeta() {
    const int cte = cliente();
    const int vendedor = cuenta(QStringLiteral("SELECT MIN(clave) FROM vendedores"));
    const Currency acumulado0 = dinero(QStringLiteral("SELECT acumulado FROM clientes WHERE clave = :p0"), {cte});
    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"), "116");
    v.Cliente = cte;
    v.Vendedor = vendedor;
    TPagosManager pagos;
    TPagoItem* t = pago(pagos, 2, PagoTypes::kModoTarjeta, c("232"));
    t->SetReferencia(QStringLiteral("4321"));
    t->SetComision(c("5.80"));
    const TGuardado g = guarda(v, pagos, parametrosDe(v, tienda_));
    const int venta = v.Venta.toInt();
    QCOMPARE(g.sNumComp, QStringLiteral("1"));
    QCOMPARE(cuenta(QStringLiteral("SELECT ultimacompra FROM clientes WHERE clave = :p0"), {cte}), venta);
    QCOMPARE(dinero(QStringLiteral("SELECT acumulado FROM clientes WHERE clave = :p0"), {cte}), acumulado0 + c("232"));
    QCOMPARE(cuenta(QStringLiteral("SELECT ultventa FROM vendedores WHERE clave = :p0"), {vendedor}), venta);
    QCOMPARE(valor(QStringLiteral("SELECT referencia FROM ventaspago WHERE venta = :p0"), {venta}).toString(),
             QStringLiteral("4321"));
    QCOMPARE(dinero(QStringLiteral("SELECT comision FROM ventaspago WHERE venta = :p0"), {venta}), c("5.80"));
    QCOMPARE(cuenta(QStringLiteral("SELECT cliente FROM comprobantes WHERE venta = :p0"), {venta}), cte);
  }

  // 100.00 cash and 20 dollars worth 380.00: the dollars go under the default kind.
  void dolares() {
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "240", "2");
    TPagosManager pagos;
    pagaConDolares(pagos);
    guarda(v, pagos, parametrosDe(v, tienda_));
    const int venta = v.Venta.toInt();
    const int pagodef = cuenta(QStringLiteral("SELECT pagodef FROM config"));
    db::TSql s(conn(), QStringLiteral("SELECT tipopago, importe, orden FROM ventaspago WHERE venta = :v ORDER BY orden"));
    db::TZQuery& q = s.p(QStringLiteral("v"), venta).Abre();
    QCOMPARE(q.RecordCount(), 2);
    q.Next();
    QCOMPARE(q.FieldByName(QStringLiteral("orden")).AsInteger(), 1);
    QCOMPARE(q.FieldByName(QStringLiteral("tipopago")).AsInteger(), pagodef);
    QCOMPARE(q.FieldByName(QStringLiteral("importe")).AsCurrency(), c("380"));
    QCOMPARE(dinero(QStringLiteral("SELECT dolares FROM ControlDolares WHERE venta = :p0"), {venta}), c("20"));
    // The caller's payment list is left as it was.
    QCOMPARE(pagos.Items(1)->Clave(), 4);
  }

  // The pesos of the dollars go under the shop's default kind; with none set (the kinds were
  // emptied and the settings name none) or one that is gone, they would be stored under a kind
  // no cut counts: the sale is refused whole and says why.
  void dolaresSinTipoPorOmision_data() {
    QTest::addColumn<QString>("cambio");
    QTest::newRow("sin tipo por omisión") << "UPDATE config SET pagodef = NULL";
    QTest::newRow("tipo por omisión borrado") << "UPDATE config SET pagodef = 999";
  }
  void dolaresSinTipoPorOmision() {
    QFETCH(QString, cambio);
    db::TSql(conn(), cambio).Ejecuta();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "240", "2");
    TPagosManager pagos;
    pagaConDolares(pagos);
    const auto antes = conteos();
    try {
      guarda(v, pagos, parametrosDe(v, tienda_));
      QFAIL("the dollars were stored under no payment kind");
    } catch (const VentaGuardado::ESinTipoPagoPorOmision& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("No hay un tipo de pago por omisión de ventas con el cual guardar los pesos de los "
                              "dólares recibidos: elíjalo en la configuración. La venta no se guardó y sigue en "
                              "pantalla."));
    }
    QCOMPARE(conteos(), antes);
    QVERIFY(v.Venta.isEmpty());
  }

  // A credit note pays: its key on the payment row, the note used up; another note stays.
  void notaCredito() {
    auto nota = [&](int numero) {
      db::TSql s(conn(), QStringLiteral("INSERT INTO notascredito (numero, caja, importe, estatus) "
                                        "VALUES (:n, 1, 50, 'A') RETURNING clave"));
      s.p(QStringLiteral("n"), numero).Ejecuta();
      return s.q.FieldByName(QStringLiteral("clave")).AsInteger();
    };
    const int usada = nota(1), otra = nota(2);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "25", "2");
    TPagosManager pagos;
    TPagoItem* n = pago(pagos, 5, PagoTypes::kModoNotaCredito, c("50"));
    n->SetCveNotaCredito(usada);
    guarda(v, pagos, parametrosDe(v, tienda_));
    QCOMPARE(cuenta(QStringLiteral("SELECT notacredito FROM ventaspago WHERE venta = :p0"), {v.Venta.toInt()}), usada);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM notascredito WHERE clave = :p0"), {usada}).toString(), QStringLiteral("U"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM notascredito WHERE clave = :p0"), {otra}).toString(), QStringLiteral("A"));

    // Another register took the same note while it was still active on this one's screen: the
    // note is used up, so this sale is refused whole and the note pays once.
    const auto antes = conteos();
    TVenta w;
    llena(conn(), w, QStringLiteral("TICKET"), "25", "2");
    QVERIFY_THROWS_EXCEPTION(VentaGuardado::ENotaCreditoUsada, guarda(w, pagos, parametrosDe(w, tienda_)));
    QCOMPARE(conteos(), antes);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE notacredito = :p0"), {usada}), 1);
  }

  // Cancelling a sale gives back the customer's money it used: the balance in favour, the
  // credit note (active again), and the card's points or electronic money spent on it.
  void cancelarDevuelveDineroDelCliente_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<int>("esquema");   // [Extra] Choice of the card
    QTest::newRow("saldo a favor") << PagoTypes::kModoSaldoAFavor << 0;
    QTest::newRow("nota de crédito") << PagoTypes::kModoNotaCredito << 0;
    QTest::newRow("puntos") << PagoTypes::kModoMonedero << 0;
    QTest::newRow("dinero electrónico") << PagoTypes::kModoMonedero << 1;
  }
  void cancelarDevuelveDineroDelCliente() {
    QFETCH(QString, modo);
    QFETCH(int, esquema);
    int tarjeta = 0;
    const int cte = clienteConSaldo(esquema, tarjeta);
    db::TSql n(conn(), QStringLiteral("INSERT INTO notascredito (numero, caja, importe, estatus) VALUES (7, 1, 50, 'A') "
                                      "RETURNING clave"));
    n.Ejecuta();
    const int nota = n.q.FieldByName(QStringLiteral("clave")).AsInteger();
    // A second sale with the same card and balance, which stays.
    for (int vez = 0; vez < 2; ++vez) {
      TVenta v;
      llena(conn(), v, QStringLiteral("TICKET"), "25", "2");
      v.Cliente = cte;
      v.CveIDCard = tarjeta;
      TPagosManager pagos;
      const int clave = modo == PagoTypes::kModoSaldoAFavor ? 6 : modo == PagoTypes::kModoNotaCredito ? 5 : 7;
      TPagoItem* p = pago(pagos, clave, modo, vez == 0 ? c("50") : c("20"));
      if (modo == PagoTypes::kModoNotaCredito) {
        // The second sale pays that part in cash: the note stays active.
        if (vez == 1) {
          p->SetClave(1);
          p->SetModo(PagoTypes::kModoContado);
        }
        p->SetCveNotaCredito(nota);
      }
      if (vez == 1) pago(pagos, 1, PagoTypes::kModoContado, c("30"));
      guarda(v, pagos, parametrosDe(v, tienda_));
      if (vez == 1) break;
      QVERIFY(CancelaVenta::CancelaVenta(conn(), v.Venta.toInt(), QStringLiteral("TICKET"), tienda_));
    }
    const Currency segunda = modo == PagoTypes::kModoNotaCredito ? Currency() : c("20");
    QCOMPARE(dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :p0"), {cte}),
             c("500") - (modo == PagoTypes::kModoSaldoAFavor ? segunda : Currency()));
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = 'C-500'")),
             c("500") - (modo == PagoTypes::kModoMonedero ? segunda : Currency()));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM notascredito WHERE clave = :p0"), {nota}).toString(),
             QStringLiteral("A"));
  }

  // 5 pencils at 10.00, paid partly or wholly with the customer's balance or card money, some
  // returned (the return hands their 10.00 each out in cash), then the sale cancelled: the
  // customer's money comes back only for what the returns did not already give back, never
  // twice. The returns count first against that money, the cash handed back stays as the cut
  // counts it.
  void cancelarTrasDevolucion_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<int>("esquema");           // [Extra] Choice of the card
    QTest::addColumn<QString>("pagado");        // with the customer's money; the rest in cash
    QTest::addColumn<QString>("devueltas");
    QTest::addColumn<QString>("saldoFinal");    // of the balance or card, from 500.00
    QTest::newRow("saldo a favor, 2 devueltas") << PagoTypes::kModoSaldoAFavor << 0 << "50" << "2" << "480";
    QTest::newRow("puntos, 2 devueltas") << PagoTypes::kModoMonedero << 0 << "50" << "2" << "480";
    QTest::newRow("dinero electrónico, 2 devueltas") << PagoTypes::kModoMonedero << 1 << "50" << "2" << "480";
    QTest::newRow("saldo y efectivo, 1 devuelta") << PagoTypes::kModoSaldoAFavor << 0 << "20" << "1" << "490";
    QTest::newRow("saldo y efectivo, 3 devueltas") << PagoTypes::kModoSaldoAFavor << 0 << "20" << "3" << "480";
    QTest::newRow("todas devueltas") << PagoTypes::kModoSaldoAFavor << 0 << "50" << "5" << "450";
  }
  void cancelarTrasDevolucion() {
    QFETCH(QString, modo);
    QFETCH(int, esquema);
    QFETCH(QString, pagado);
    QFETCH(QString, devueltas);
    QFETCH(QString, saldoFinal);
    int tarjeta = 0;
    const int cte = clienteConSaldo(esquema, tarjeta);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "5");
    v.Cliente = cte;
    v.CveIDCard = tarjeta;
    TPagosManager pagos;
    pago(pagos, modo == PagoTypes::kModoSaldoAFavor ? 6 : 7, modo, c(pagado.toLatin1().constData()));
    const Currency efectivo = c("50") - c(pagado.toLatin1().constData());
    if (efectivo > Currency()) pago(pagos, 1, PagoTypes::kModoContado, efectivo);
    guarda(v, pagos, parametrosDe(v, tienda_));
    const int vendida = v.Venta.toInt();
    TVenta d;
    llena(conn(), d, QStringLiteral("DEVOLUCION"), "10", devueltas.toLatin1().constData());
    d.VentaRef = QString::number(vendida);
    d.Cliente = cte;
    d.Items(0)->OrdenVentaRef = 0;
    TPagosManager sin;
    guarda(d, sin, parametrosDe(d, tienda_));
    QVERIFY(CancelaVenta::CancelaVenta(conn(), vendida, QStringLiteral("TICKET"), tienda_));
    const QString saldo = modo == PagoTypes::kModoSaldoAFavor
                              ? QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :p0")
                              : QStringLiteral("SELECT puntos FROM puntos WHERE clave = :p0");
    QCOMPARE(dinero(saldo, {modo == PagoTypes::kModoSaldoAFavor ? cte : tarjeta}).toString(),
             c(saldoFinal.toLatin1().constData()).toString());
  }

  // The sale's document was converted to an invoice or renumbered before the sale was cancelled
  // (the old document cancelled, a new one active with the old one's moment): the points spent
  // on the sale still come back, once, whatever document the cancellation names.
  void cancelarDevuelvePuntosDeDocumentoRenumerado_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("tipoNuevo");
    QTest::addColumn<QList<int>>("numeros");   // the new numbers, one after another
    QTest::newRow("ticket convertido a factura") << QStringLiteral("TICKET") << QStringLiteral("F") << QList<int>{900};
    QTest::newRow("nota renumerada") << QStringLiteral("NOTA") << QStringLiteral("N") << QList<int>{900};
    QTest::newRow("nota renumerada y vuelta a su número") << QStringLiteral("NOTA") << QStringLiteral("N")
                                                           << QList<int>{900, 0};   // 0: the first number again
  }
  void cancelarDevuelvePuntosDeDocumentoRenumerado() {
    QFETCH(QString, comprobante);
    QFETCH(QString, tipoNuevo);
    QFETCH(QList<int>, numeros);
    config_.PromocionChoice = 0;
    config_.IDCard = QString();
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('C-500', 500) RETURNING clave"));
    t.Ejecuta();
    TVenta v;
    llena(conn(), v, comprobante, "25", "2");
    v.CveIDCard = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
    TPagosManager pagos;
    pago(pagos, 7, PagoTypes::kModoMonedero, c("50"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = 'C-500'")), c("450"));
    const int venta = v.Venta.toInt();
    const int primero = cuenta(QStringLiteral("SELECT MIN(numero) FROM comprobantes WHERE venta = :p0"), {venta});
    // As the reprint window writes a renumbering: the active document cancelled, a new one
    // with the old one's date, box and moment.
    for (int n : numeros) {
      const int numero = n == 0 ? primero : n;
      db::TSql(conn(), QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, FechaHora)\n"
                                      "SELECT venta, :tipo, :numero, cliente, fecha, 'A', caja, FechaHora FROM comprobantes\n"
                                      "WHERE venta = :venta AND estatus = 'A'"))
          .p(QStringLiteral("tipo"), tipoNuevo)
          .p(QStringLiteral("numero"), numero)
          .p(QStringLiteral("venta"), venta)
          .Ejecuta();
      db::TSql(conn(), QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :venta AND estatus = 'A' "
                                      "AND NOT (tipo = :tipo AND numero = :numero)"))
          .p(QStringLiteral("tipo"), tipoNuevo)
          .p(QStringLiteral("numero"), numero)
          .p(QStringLiteral("venta"), venta)
          .Ejecuta();
    }
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE venta = :p0 AND estatus = 'A'"), {venta}), 1);
    const QString nombreNuevo = tipoNuevo == QLatin1String("F") ? QStringLiteral("FACTURA") : QStringLiteral("NOTA");
    QVERIFY(CancelaVenta::CancelaVenta(conn(), venta, nombreNuevo, tienda_));
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = 'C-500'")), c("500"));
    // Cancelled once: a second cancellation changes nothing.
    QVERIFY(!CancelaVenta::CancelaVenta(conn(), venta, nombreNuevo, tienda_));
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = 'C-500'")), c("500"));
  }

  // A card number stored twice (a second, empty puntos row): cancelling a sale the card paid
  // gives its points or electronic money back once, to the card's row the till takes (the
  // first), never to every row of the number.
  void cancelarDevuelvePuntosUnaVez_data() {
    esquemasDeTarjeta();
  }
  void cancelarDevuelvePuntosUnaVez() {
    QFETCH(int, esquema);
    int tarjeta = 0;
    clienteConSaldo(esquema, tarjeta);
    db::TSql otra(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('C-500', 0) RETURNING clave"));
    otra.Ejecuta();
    const int segunda = otra.q.FieldByName(QStringLiteral("clave")).AsInteger();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "25", "2");
    v.CveIDCard = tarjeta;
    TPagosManager pagos;
    pago(pagos, 7, PagoTypes::kModoMonedero, c("50"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    QVERIFY(CancelaVenta::CancelaVenta(conn(), v.Venta.toInt(), QStringLiteral("TICKET"), tienda_));
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE clave = :p0"), {tarjeta}), c("500"));
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE clave = :p0"), {segunda}), Currency());
  }

  // A sale of 157.50 earns on the card (points at 10 pesos a point on its total, or 5 % of its
  // cash as electronic money), paying part with the card or not; cancelled, it leaves the card
  // as it was before the sale: what it earned goes, what it spent comes back. A card typed
  // without a row got one with the points earned, and is left with none. The ticket may still
  // show the number of a card read before (the customer's own card took its place): the sale and
  // its cancellation move the card of the ticket's card key only.
  void cancelarQuitaLoGanado_data() {
    QTest::addColumn<int>("esquema");
    QTest::addColumn<QString>("inicial");   // the card's balance before the sale; empty: no row
    QTest::addColumn<QString>("pagado");    // with the card; the rest in cash
    QTest::addColumn<QString>("tras");      // the card's balance after the sale
    QTest::addColumn<bool>("otroNumero");   // the ticket shows card 7700999's number
    for (bool otro : {false, true}) {
      const QString n = otro ? QStringLiteral(", otro número en el ticket") : QString();
      QTest::newRow(qPrintable("puntos" + n)) << 0 << "500" << "0" << "515.75" << otro;
      QTest::newRow(qPrintable("puntos pagando con puntos" + n)) << 0 << "500" << "50" << "465.75" << otro;
      QTest::newRow(qPrintable("dinero electrónico" + n)) << 1 << "500" << "0" << "507.875" << otro;
      QTest::newRow(qPrintable("dinero electrónico pagando con él" + n)) << 1 << "500" << "50" << "455.375" << otro;
    }
    QTest::newRow("puntos de tarjeta nueva") << 0 << "" << "0" << "15.75" << false;
  }
  void cancelarQuitaLoGanado() {
    QFETCH(int, esquema);
    QFETCH(QString, inicial);
    QFETCH(QString, pagado);
    QFETCH(QString, tras);
    QFETCH(bool, otroNumero);
    esquemaQueGana(esquema);
    db::TSql(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('7700999', 100)")).Ejecuta();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "157.50", "1");
    TParametros p = parametrosDe(v, tienda_);
    p.sTarjeta = QStringLiteral("7700123");
    if (!inicial.isEmpty()) {
      db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('7700123', :p) RETURNING clave"));
      t.c(QStringLiteral("p"), *Currency::parse(inicial)).Ejecuta();
      v.CveIDCard = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
      v.IDCard = otroNumero ? QStringLiteral("7700999") : QStringLiteral("7700123");
    }
    TPagosManager pagos;
    const Currency conTarjeta = *Currency::parse(pagado);
    if (conTarjeta > Currency()) pago(pagos, 7, PagoTypes::kModoMonedero, conTarjeta);
    pago(pagos, 1, PagoTypes::kModoContado, c("157.50") - conTarjeta);
    guarda(v, pagos, p);
    const QString saldo = QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'");
    QCOMPARE(dinero(saldo).toString(), Currency::parse(tras)->toString());
    const Currency antes = inicial.isEmpty() ? Currency() : *Currency::parse(inicial);
    historialCuadra(QStringLiteral("7700123"), antes);
    QVERIFY(CancelaVenta::CancelaVenta(conn(), v.Venta.toInt(), QStringLiteral("TICKET"), tienda_));
    QCOMPARE(dinero(saldo).toString(), antes.toString());
    historialCuadra(QStringLiteral("7700123"), antes);
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700999'")).toString(), c("100").toString());
  }

  // A sale of 5 pencils at 10.00 in cash with card 7700123 (100.00 before it) earns 5.00 points
  // (one per 10 pesos) or 2.50 of electronic money (5 %). Each return takes back the sale's
  // earnings on the pieces returned, by the sale's own rate; once all are returned the card is
  // back at 100.00, whatever the steps. With a price of 10.00 and 7 pesos a point, 3 pieces earn
  // 4.2857, and the three returns of one piece take 1.4286, 1.4286 and 1.4285. A sale cancelled
  // after some returns takes back only what they left on the card. The card's history accounts
  // for every move.
  void devolucionQuitaLoGanado_data() {
    QTest::addColumn<int>("esquema");
    QTest::addColumn<QString>("pesos");           // [Extra] PPesos
    QTest::addColumn<QString>("piezas");          // sold
    QTest::addColumn<QStringList>("devueltas");   // one return each
    QTest::addColumn<bool>("cancela");            // the sale is cancelled after the returns
    QTest::addColumn<QStringList>("saldos");      // the card after the sale, each return, the cancellation
    QTest::addColumn<QString>("monedero");        // paid with the card's money (from 100.00); the rest in cash
    QTest::newRow("puntos, todas de una vez") << 0 << "10" << "5" << QStringList{"5"} << false
                                              << QStringList{"105", "100"} << "0";
    QTest::newRow("puntos, dos de cinco") << 0 << "10" << "5" << QStringList{"2"} << false << QStringList{"105", "103"}
                                          << "0";
    QTest::newRow("puntos, dos y luego tres") << 0 << "10" << "5" << QStringList{"2", "3"} << false
                                              << QStringList{"105", "103", "100"} << "0";
    QTest::newRow("puntos, de una en una, redondeo") << 0 << "7" << "3" << QStringList{"1", "1", "1"} << false
                                                     << QStringList{"104.2857", "102.8571", "101.4285", "100"} << "0";
    QTest::newRow("puntos, dos de cinco y cancelada") << 0 << "10" << "5" << QStringList{"2"} << true
                                                      << QStringList{"105", "103", "100"} << "0";
    QTest::newRow("dinero electrónico, todas") << 1 << "10" << "5" << QStringList{"5"} << false
                                               << QStringList{"102.5", "100"} << "0";
    QTest::newRow("dinero electrónico, una y luego cuatro") << 1 << "10" << "5" << QStringList{"1", "4"} << false
                                                            << QStringList{"102.5", "102", "100"} << "0";
    QTest::newRow("dinero electrónico, una y cancelada") << 1 << "10" << "5" << QStringList{"1"} << true
                                                         << QStringList{"102.5", "102", "100"} << "0";
    // Electronic money is earned on the cash only (1.25 on 25.00 of cash): a return hands back
    // all of its total in cash, so the card keeps no more than the share of the cash the
    // returns left in the sale, not the share of the goods.
    QTest::newRow("dinero electrónico, mitad con monedero, dos y luego tres")
        << 1 << "10" << "5" << QStringList{"2", "3"} << false << QStringList{"76.25", "75.25", "75"} << "25";
    QTest::newRow("dinero electrónico, mitad con monedero, una y cancelada")
        << 1 << "10" << "5" << QStringList{"1"} << true << QStringList{"76.25", "75.75", "90"} << "25";
  }
  void devolucionQuitaLoGanado() {
    QFETCH(int, esquema);
    QFETCH(QString, pesos);
    QFETCH(QString, piezas);
    QFETCH(QStringList, devueltas);
    QFETCH(bool, cancela);
    QFETCH(QStringList, saldos);
    QFETCH(QString, monedero);
    esquemaQueGana(esquema);
    config_.PPesos = *Currency::parse(pesos);
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('7700123', 100) RETURNING clave"));
    t.Ejecuta();
    const QString saldo = QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'");
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", piezas.toLatin1().constData());
    v.CveIDCard = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
    v.IDCard = QStringLiteral("7700123");
    TPagosManager pagos;
    const Currency conTarjeta = *Currency::parse(monedero);
    if (conTarjeta > Currency()) pago(pagos, 7, PagoTypes::kModoMonedero, conTarjeta);
    pago(pagos, 1, PagoTypes::kModoContado, c("10") * piezas.toInt() - conTarjeta);
    guarda(v, pagos, parametrosDe(v, tienda_));
    QCOMPARE(dinero(saldo), *Currency::parse(saldos[0]));
    for (int i = 0; i < devueltas.size(); ++i) {
      TVenta d;
      llena(conn(), d, QStringLiteral("DEVOLUCION"), "10", devueltas[i].toLatin1().constData());
      d.VentaRef = v.Venta;
      d.Items(0)->OrdenVentaRef = 0;
      TPagosManager sin;
      const TGuardado g = guarda(d, sin, parametrosDe(d, tienda_));
      QCOMPARE(g.TarjetaNoRetirado, Currency());
      QCOMPARE(dinero(saldo), *Currency::parse(saldos[i + 1]));
    }
    if (cancela) {
      Currency noRetirado(-1);
      QVERIFY(CancelaVenta::CancelaVenta(conn(), v.Venta.toInt(), QStringLiteral("TICKET"), tienda_, 0, &noRetirado));
      QCOMPARE(noRetirado, Currency());
      QCOMPARE(dinero(saldo), *Currency::parse(saldos.last()));
    }
    historialCuadra(QStringLiteral("7700123"), Currency(100));
  }

  // The card (10.00 before the sale, 15.00 after it) spent the points the sale earned before the
  // goods came back: the return takes what the card still holds of them, never leaving it below
  // zero, and says how much it could not take; the history still accounts for the balance.
  void devolucionConPuntosGastados_data() {
    QTest::addColumn<QString>("quedan");      // on the card when the goods come back
    QTest::addColumn<QString>("saldo");       // after the return of all 5
    QTest::addColumn<QString>("noRetirado");
    QTest::newRow("gastó todo") << "0" << "0" << "5";
    QTest::newRow("le quedan 2") << "2" << "0" << "3";
    QTest::newRow("le quedan 7") << "7" << "2" << "0";
  }
  void devolucionConPuntosGastados() {
    QFETCH(QString, quedan);
    QFETCH(QString, saldo);
    QFETCH(QString, noRetirado);
    esquemaQueGana(0);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "5");
    v.CveIDCard = tarjeta7700123("10");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("50"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    gasta7700123(*Currency::parse(quedan));
    TVenta d;
    llena(conn(), d, QStringLiteral("DEVOLUCION"), "10", "5");
    d.VentaRef = v.Venta;
    d.Items(0)->OrdenVentaRef = 0;
    TPagosManager sin;
    const TGuardado g = guarda(d, sin, parametrosDe(d, tienda_));
    QCOMPARE(g.TarjetaNoRetirado, *Currency::parse(noRetirado));
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'")), *Currency::parse(saldo));
    historialCuadra(QStringLiteral("7700123"), Currency(10));
  }

  // The card (100.00 before a sale of 157.50 that earns 15.75 points or 7.875 of electronic money,
  // paying 50.00 with the card or nothing) spent, before the sale is cancelled, all but what is
  // given: the cancellation gives back what the sale paid with the card first, then takes back
  // what the sale earned, down to what the card holds, never below zero, and tells what it could
  // not take. Every move leaves its history row.
  void cancelarConPuntosGastados_data() {
    QTest::addColumn<int>("esquema");
    QTest::addColumn<QString>("pagado");      // with the card
    QTest::addColumn<QString>("quedan");      // on the card when the sale is cancelled
    QTest::addColumn<QString>("saldo");       // after the cancellation
    QTest::addColumn<QString>("noRetirado");
    QTest::newRow("puntos, gastó todo") << 0 << "0" << "0" << "0" << "15.75";
    QTest::newRow("puntos, le quedan 10") << 0 << "0" << "10" << "0" << "5.75";
    QTest::newRow("puntos, le quedan 20") << 0 << "0" << "20" << "4.25" << "0";
    QTest::newRow("puntos pagando con puntos, gastó todo") << 0 << "50" << "0" << "34.25" << "0";
    QTest::newRow("dinero electrónico, gastó todo") << 1 << "0" << "0" << "0" << "7.875";
    QTest::newRow("dinero electrónico pagando con él, gastó todo") << 1 << "50" << "0" << "44.625" << "0";
  }
  void cancelarConPuntosGastados() {
    QFETCH(int, esquema);
    QFETCH(QString, pagado);
    QFETCH(QString, quedan);
    QFETCH(QString, saldo);
    QFETCH(QString, noRetirado);
    esquemaQueGana(esquema);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "157.50", "1");
    v.CveIDCard = tarjeta7700123("100");
    TPagosManager pagos;
    const Currency conTarjeta = *Currency::parse(pagado);
    if (conTarjeta > Currency()) pago(pagos, 7, PagoTypes::kModoMonedero, conTarjeta);
    pago(pagos, 1, PagoTypes::kModoContado, c("157.50") - conTarjeta);
    guarda(v, pagos, parametrosDe(v, tienda_));
    gasta7700123(*Currency::parse(quedan));
    Currency faltante(-1);
    QVERIFY(CancelaVenta::CancelaVenta(conn(), v.Venta.toInt(), QStringLiteral("TICKET"), tienda_, 0, &faltante));
    QCOMPARE(faltante, *Currency::parse(noRetirado));
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'")), *Currency::parse(saldo));
    historialCuadra(QStringLiteral("7700123"), Currency(100));
  }

  // The card's points or electronic money were read by the payment dialog; another register's
  // sale spent them before this one was saved. The sale paying with more than the card holds
  // now is refused whole, and the card never goes below zero.
  void monederoGastadoEnOtraCaja_data() {
    esquemasDeTarjeta();
  }
  void monederoGastadoEnOtraCaja() {
    QFETCH(int, esquema);
    config_.PromocionChoice = esquema;
    config_.IDCard = QString();
    config_.PorcentajeDE = 0;
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('C-40', 40) RETURNING clave"));
    t.Ejecuta();
    const int tarjeta = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
    const auto antes = conteos();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "25", "2");
    v.CveIDCard = tarjeta;
    TPagosManager pagos;
    pago(pagos, 7, PagoTypes::kModoMonedero, c("50"));
    QVERIFY_THROWS_EXCEPTION(VentaGuardado::EMonederoInsuficiente, guarda(v, pagos, parametrosDe(v, tienda_)));
    QCOMPARE(conteos(), antes);
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE clave = :p0"), {tarjeta}), c("40"));
  }

  // 1000.00 with interest to 1100.00 in 3 instalments of 366.66, every 15 days; a single
  // instalment stores no interest; the invoice on credit writes the one credit payment.
  void credito_data() {
    QTest::addColumn<int>("pagos");
    QTest::addColumn<bool>("factura");
    QTest::addColumn<QStringList>("esperado");  // numpago importe interes dias
    QTest::newRow("tres") << 3 << false
                          << QStringList{"1/3 366.66 10.00 0", "2/3 366.66 10.00 15", "3/3 366.68 10.00 30"};
    QTest::newRow("uno") << 1 << false << QStringList{"1/1 1,100.00 0.00 0"};
    QTest::newRow("factura a credito") << 3 << true
                                       << QStringList{"1/3 366.66 10.00 0", "2/3 366.66 10.00 15", "3/3 366.68 10.00 30"};
  }
  void credito() {
    QFETCH(int, pagos);
    QFETCH(bool, factura);
    QFETCH(QStringList, esperado);
    const int cte = cliente();
    TVenta v;
    llena(conn(), v, factura ? QStringLiteral("FACTURA") : QStringLiteral("NOTA"), "500", "2");
    v.Cliente = cte;
    TPagosManager lista;
    // An invoice's down payment in cash: stored as paid, the credit taking the rest of the
    // invoice total.
    if (factura) pago(lista, 1, PagoTypes::kModoContado, c("1"));
    TPagoItem* p = pago(lista, 3, PagoTypes::kModoCredito, c("1000"));
    const QDate primero = QDate::currentDate().addDays(30);
    p->SetPagos(pagos);
    p->SetPlazo(15);
    p->SetInteres(c("10"));
    p->SetIntMoratorio(c("3"));
    p->SetTipoInteres(QStringLiteral("SIMPLE"));
    p->SetTipoPlazo(1);
    p->SetFechaPrimerPago(primero.toString(QStringLiteral("dd/MM/yyyy")));
    p->SetMontoParcialidades(c("366.66"));
    p->SetMontoConIntereses(c("1100"));
    if (pagos == 1) p->SetMontoParcialidades(c("1100"));
    factura_.SetIsPagoCredito(factura);
    factura_.SetImporteTotal(c("1000"));
    guarda(v, lista, parametrosDe(v, tienda_));
    const int venta = v.Venta.toInt();

    db::TSql s(conn(), QStringLiteral("SELECT numpago, importe, interes, proximopago, cliente, orden, intmoratorio, "
                                      "estatus FROM xcobrar WHERE venta = :v ORDER BY orden"));
    db::TZQuery& q = s.p(QStringLiteral("v"), venta).Abre();
    QStringList filas;
    for (int k = 1; !q.Eof(); q.Next(), ++k) {
      filas << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.Fields(0).AsString(), q.Fields(1).AsCurrency().toString(), q.Fields(2).AsCurrency().toString())
                   .arg(primero.daysTo(q.Fields(3).AsDate()));
      QCOMPARE(q.Fields(4).AsInteger(), cte);
      QCOMPARE(q.Fields(5).AsInteger(), k);
      QCOMPARE(q.Fields(6).AsCurrency(), c("3"));
      QCOMPARE(q.Fields(7).AsString(), QStringLiteral("A"));
    }
    QCOMPARE(filas, esperado);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE venta = :p0"), {venta}), factura ? 2 : 1);
    QCOMPARE(dinero(QStringLiteral("SELECT importe FROM ventaspago WHERE venta = :p0 AND tipopago = 3"), {venta}),
             factura ? c("999") : c("1000"));
    if (factura)
      QCOMPARE(dinero(QStringLiteral("SELECT importe FROM ventaspago WHERE venta = :p0 AND tipopago = 1"), {venta}),
               c("1"));
  }

  // The customer (limit 1000.00) had its available credit read by this register's payment
  // dialog; another register's credit sale to it was stored before this one. With the limit
  // checked, this sale is refused whole when its credit no longer fits what the customer
  // may still owe; it fits to the cent, and payments received on account free credit again.
  void creditoSobreElLimite_data() {
    QTest::addColumn<bool>("revisaLimite");
    QTest::addColumn<QString>("otraCaja");  // financed by the other register's sale
    QTest::addColumn<QString>("abonado");   // paid on that account since
    QTest::addColumn<bool>("rechazada");    // this sale's 600.00 on credit
    QTest::newRow("cabe") << true << "300" << "0" << false;
    QTest::newRow("justo el límite") << true << "400" << "0" << false;
    QTest::newRow("otra caja lo agotó") << true << "600" << "0" << true;
    QTest::newRow("por un centavo") << true << "400.01" << "0" << true;
    QTest::newRow("abonos liberan crédito") << true << "600" << "200" << false;
    QTest::newRow("sin revisar el límite") << false << "600" << "0" << false;
  }
  void creditoSobreElLimite() {
    QFETCH(bool, revisaLimite);
    QFETCH(QString, otraCaja);
    QFETCH(QString, abonado);
    QFETCH(bool, rechazada);
    config_.bLimiteCred = revisaLimite;
    limiteGuardado(revisaLimite);
    const int cte = cliente();
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET limitecredito = 1000 WHERE clave = :c")).p(QStringLiteral("c"), cte).Ejecuta();
    QCOMPARE(VentaGuardado::CreditoDisponible(conn(), cte), c("1000"));
    const TGuardado otra = ventaACredito(conn(), cte, otraCaja.toLatin1().constData(), 2);
    db::TSql(conn(), QStringLiteral("UPDATE xcobrar SET pagado = :p WHERE venta = :v"))
        .c(QStringLiteral("p"), c(abonado.toLatin1().constData()))
        .p(QStringLiteral("v"), otra.Venta.toInt())
        .Ejecuta();
    const Currency disponible = c("1000") - (c(otraCaja.toLatin1().constData()) - c(abonado.toLatin1().constData()));
    QCOMPARE(VentaGuardado::CreditoDisponible(conn(), cte), disponible);
    const auto antes = conteos();
    if (!rechazada) {
      ventaACredito(conn(), cte, "600");
      QCOMPARE(conteos()["xcobrar"], antes.at("xcobrar") + 1);
      return;
    }
    try {
      ventaACredito(conn(), cte, "600");
      QFAIL("the credit passed the customer's limit");
    } catch (const VentaGuardado::ECreditoInsuficiente& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("El cliente ya no tiene crédito suficiente: otra caja le vendió a crédito después de que "
                              "se leyó su límite. Crédito disponible: $%1. La venta no se guardó; cóbrela de nuevo.")
                   .arg(disponible.toString()));
    }
    QCOMPARE(conteos(), antes);
  }

  // Two registers sell on credit to the same customer (limit 1000.00) at the same moment, each
  // 600.00: the second waits for the first's commit and is refused; the customer never owes
  // more than the limit.
  void creditoEnDosCajas() {
    config_.bLimiteCred = true;
    limiteGuardado(true);
    const int cte = cliente();
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET limitecredito = 1000 WHERE clave = :c")).p(QStringLiteral("c"), cte).Ejecuta();
    std::optional<db::TTransaccion> tr(std::in_place, conn());
    ventaACredito(conn(), cte, "600");
    QString error;
    std::thread otra([&] {
      try {
        auto cn = folder_->connect();
        ventaACredito(*cn, cte, "600", 2);
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    });
    QThread::msleep(500);  // the other register is waiting for the customer now
    tr->Commit();
    tr.reset();
    otra.join();
    QVERIFY2(error.startsWith(QStringLiteral("El cliente ya no tiene crédito suficiente")), qPrintable(error));
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(importe - pagado) FROM xcobrar WHERE cliente = :p0 AND estatus = 'A'"), {cte}),
             c("600"));
  }

  // The sales screen read "Verificar el LIMITE DE CRÉDITO" when it opened; another workstation's
  // settings changed it since. The save follows the setting as stored when it runs: a sale of
  // 1,200.00 on credit to a customer with a limit of 1,000.00 is refused once the check is on,
  // and stored once it is off.
  void limiteComoEstaGuardado_data() {
    QTest::addColumn<bool>("pantalla");   // as the screen read it
    QTest::addColumn<bool>("guardado");   // as stored when the sale is saved
    QTest::addColumn<bool>("rechazada");
    QTest::newRow("se activó en otra caja") << false << true << true;
    QTest::newRow("se desactivó en otra caja") << true << false << false;
  }
  void limiteComoEstaGuardado() {
    QFETCH(bool, pantalla);
    QFETCH(bool, guardado);
    QFETCH(bool, rechazada);
    config_.bLimiteCred = pantalla;
    limiteGuardado(guardado);
    const int cte = cliente();
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET limitecredito = 1000 WHERE clave = :c")).p(QStringLiteral("c"), cte).Ejecuta();
    const auto antes = conteos();
    QString error;
    try {
      ventaACredito(conn(), cte, "1200");
    } catch (const VentaGuardado::ECreditoInsuficiente& e) {
      error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error.startsWith(QStringLiteral("El cliente ya no tiene crédito suficiente")), rechazada);
    QCOMPARE(conteos()["xcobrar"], antes.at("xcobrar") + (rechazada ? 0 : 1));
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(importe - pagado) FROM xcobrar WHERE cliente = :p0 AND estatus = 'A'"), {cte}),
             rechazada ? Currency() : c("1200"));
  }

  // The customer on the ticket was deleted at another workstation before the sale was saved:
  // on credit (whether or not the limit is checked) or in cash, nothing is stored (no sale nor
  // debt of a customer that no longer exists) and the cashier is told why.
  void creditoAClienteBorrado_data() {
    QTest::addColumn<bool>("revisaLimite");
    QTest::addColumn<bool>("credito");
    QTest::newRow("sin revisar el límite") << false << true;
    QTest::newRow("revisando el límite") << true << true;
    QTest::newRow("de contado") << false << false;
  }
  void creditoAClienteBorrado() {
    QFETCH(bool, revisaLimite);
    QFETCH(bool, credito);
    config_.bLimiteCred = revisaLimite;
    limiteGuardado(revisaLimite);
    db::TSql alta(conn(), QStringLiteral("INSERT INTO clientes (nombre, precio, limitecredito) VALUES ('CLIENTE BORRADO', "
                                         "1, 5000) RETURNING clave"));
    alta.Ejecuta();
    const int cte = alta.q.FieldByName(QStringLiteral("clave")).AsInteger();
    db::TSql(conn(), QStringLiteral("DELETE FROM clientes WHERE clave = :c")).p(QStringLiteral("c"), cte).Ejecuta();
    const auto antes = conteos();
    try {
      if (credito) {
        ventaACredito(conn(), cte, "300");
      } else {
        TVenta v;
        llena(conn(), v, QStringLiteral("TICKET"), "300", "1");
        v.Cliente = cte;
        TPagosManager pagos;
        pago(pagos, 1, PagoTypes::kModoContado, c("300"));
        guarda(v, pagos, parametrosDe(v, tienda_));
      }
      QFAIL("the sale was stored to a customer that no longer exists");
    } catch (const VentaGuardado::EClienteCreditoBorrado& e) {
      QVERIFY(credito);
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("El cliente %1 ya no existe: se borró en otra caja mientras se cobraba. La venta a "
                              "crédito no se guardó; elija el cliente de nuevo.")
                   .arg(cte));
    } catch (const VentaGuardado::EClienteBorrado& e) {
      QVERIFY(!credito);
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("El cliente %1 ya no existe: se borró en otra caja mientras se cobraba. La venta no se "
                              "guardó; elija el cliente de nuevo o quítelo.")
                   .arg(cte));
    }
    QCOMPARE(conteos(), antes);
  }

  // A return takes the customer of the sale it gives back: that customer deleted since the sale
  // does not stop the return.
  void devolucionDeClienteBorrado() {
    db::TSql alta(conn(), QStringLiteral("INSERT INTO clientes (nombre, precio) VALUES ('CLIENTE BORRADO', 1) "
                                         "RETURNING clave"));
    alta.Ejecuta();
    const int cte = alta.q.FieldByName(QStringLiteral("clave")).AsInteger();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "2");
    v.Cliente = cte;
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("20"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    db::TSql(conn(), QStringLiteral("DELETE FROM clientes WHERE clave = :c")).p(QStringLiteral("c"), cte).Ejecuta();
    TVenta d;
    llena(conn(), d, QStringLiteral("DEVOLUCION"), "10", "1");
    d.Cliente = cte;
    d.VentaRef = v.Venta;
    d.Items(0)->OrdenVentaRef = 0;
    TPagosManager sin;
    guarda(d, sin, parametrosDe(d, tienda_));
    QVERIFY(d.Venta.toInt() > 0);
  }

  // An unreadable first due date stops the save: nothing of the sale stays.
  void creditoSinFecha() {
    const auto antes = conteos();
    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"));
    TPagosManager lista;
    TPagoItem* p = pago(lista, 3, PagoTypes::kModoCredito, c("13"));
    p->SetPagos(2);
    QVERIFY_THROWS_EXCEPTION(std::exception, guarda(v, lista, parametrosDe(v, tienda_)));
    QCOMPARE(conteos(), antes);
    QVERIFY(v.Venta.isEmpty());
  }

  // Two balance payments of 50.00 and 25.00 take 75.00 off the customer's balance.
  void saldoAFavor() {
    const int cte = cliente();
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET saldoafavor = 200 WHERE clave = :c")).p(QStringLiteral("c"), cte).Ejecuta();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "37.50", "2");
    v.Cliente = cte;
    TPagosManager pagos;
    pago(pagos, 6, PagoTypes::kModoSaldoAFavor, c("50"));
    pago(pagos, 6, PagoTypes::kModoSaldoAFavor, c("25"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    QCOMPARE(dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :p0"), {cte}), c("125"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE venta = :p0"), {v.Venta.toInt()}), 2);

    // Another register's screen read the 200.00 before this sale: 150.00 of it no longer
    // exists, so that sale is refused whole and the balance never goes below zero.
    const auto antes = conteos();
    TVenta w;
    llena(conn(), w, QStringLiteral("TICKET"), "75", "2");
    w.Cliente = cte;
    TPagosManager otros;
    pago(otros, 6, PagoTypes::kModoSaldoAFavor, c("150"));
    QVERIFY_THROWS_EXCEPTION(VentaGuardado::ESaldoAFavorInsuficiente, guarda(w, otros, parametrosDe(w, tienda_)));
    QCOMPARE(conteos(), antes);
    QCOMPARE(dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :p0"), {cte}), c("125"));
  }

  // A return: it refers to the sale returned, stores no change, puts the stock back, and its
  // stock history says it is a return.
  void devolucion() {
    const QString codigo = testenv::CodigoDe(conn(), QString::fromUtf8(kLapiz));
    testenv::VentaFixture f;
    f.renglones = {{codigo, c("3")}};
    const int vendida = testenv::EscribeVenta(conn(), f);
    const int lapiz = articulo(kLapiz);
    const Currency stock0 = Existencias::Existencia(conn(), tienda_, lapiz);
    TVenta v;
    llena(conn(), v, QStringLiteral("DEVOLUCION"), "10", "1");
    v.VentaRef = QString::number(vendida);
    v.Items(0)->OrdenVentaRef = 0;
    TParametros p = parametrosDe(v, tienda_);
    p.rCambio = c("5");
    TPagosManager sin;
    const TGuardado g = guarda(v, sin, p);
    const int venta = v.Venta.toInt();
    QCOMPARE(g.sNumComp, QStringLiteral("1"));
    QCOMPARE(cuenta(QStringLiteral("SELECT ventaref FROM ventas WHERE clave = :p0"), {venta}), vendida);
    QCOMPARE(dinero(QStringLiteral("SELECT cambio FROM ventas WHERE clave = :p0"), {venta}), Currency());
    QCOMPARE(valor(QStringLiteral("SELECT tipo FROM comprobantes WHERE venta = :p0"), {venta}).toString(), QStringLiteral("D"));
    QCOMPARE(Existencias::Existencia(conn(), tienda_, lapiz), stock0 + c("1"));
    QCOMPARE(dinero(QStringLiteral("SELECT devolucion FROM ventasdet WHERE venta = :p0 AND juego = 0"), {vendida}), c("1"));
    QCOMPARE(cuenta(QStringLiteral("SELECT evento FROM HistorialExistencia WHERE cvemovto = :p0"), {venta}),
             int(rezConsts::eDevolucion));
  }

  // A return against a sale on credit in three instalments (1100.00 with interest; nothing
  // paid yet): the 500.00 returned is credited to the instalments oldest first, under the credit
  // note's payment kind with the return's moment and box, and nothing is handed back in cash.
  // With no payment kind of that mode the return is refused whole, saying why.
  void devolucionAbonaAlCredito_data() {
    QTest::addColumn<bool>("conNota");
    QTest::newRow("abona a las parcialidades") << true;
    QTest::newRow("sin tipo de pago nota de credito") << false;
  }
  void devolucionAbonaAlCredito() {
    QFETCH(bool, conNota);
    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"), "500", "2");
    v.Cliente = cliente();
    TPagosManager lista;
    TPagoItem* p = pago(lista, 3, PagoTypes::kModoCredito, c("1000"));
    p->SetPagos(3);
    p->SetPlazo(15);
    p->SetFechaPrimerPago(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    p->SetMontoParcialidades(c("366.66"));
    p->SetMontoConIntereses(c("1100"));
    guarda(v, lista, parametrosDe(v, tienda_));
    const int vendida = v.Venta.toInt();
    if (!conNota)
      db::TSql(conn(), QStringLiteral("UPDATE tipopago SET modo = 'OTRO' WHERE modo = 'NOTA DE CREDITO'")).Ejecuta();

    TVenta d;
    llena(conn(), d, QStringLiteral("DEVOLUCION"), "500", "1");
    d.VentaRef = QString::number(vendida);
    d.Cliente = v.Cliente;
    d.Items(0)->OrdenVentaRef = 0;
    TPagosManager sin;
    const QString pagado = QStringLiteral("SELECT LIST(pagado, ' ') FROM (SELECT pagado FROM xcobrar WHERE venta = :p0 "
                                          "ORDER BY orden)");
    if (!conNota) {
      try {
        guarda(d, sin, parametrosDe(d, tienda_, 2));
        QFAIL("the return was stored");
      } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QStringLiteral("No hay un tipo de pago de modo NOTA DE CREDITO con el cual abonar la devolución a lo "
                                "que el cliente debe de la venta. La devolución no se guardó."));
      }
      QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventas WHERE ventaref = :p0"), {vendida}), 0);
      QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM xcobrarpagos")), 0);
      QCOMPARE(valor(pagado, {vendida}).toString(), QStringLiteral("0.0000 0.0000 0.0000"));
      return;
    }
    const TGuardado g = guarda(d, sin, parametrosDe(d, tienda_, 2));
    QCOMPARE(g.EfectivoDevolucion, Currency());
    QCOMPARE(valor(pagado, {vendida}).toString(), QStringLiteral("366.6600 133.3400 0.0000"));
    db::TSql s(conn(), QStringLiteral("SELECT xcp.importe, xcp.tipopago, xcp.caja, xcp.FechaHora FROM xcobrarpagos xcp "
                                      "JOIN xcobrar xc ON xc.clave = xcp.xcobrar ORDER BY xc.orden"));
    QStringList filas;
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      filas << QStringLiteral("%1 %2 %3")
                   .arg(q.Fields(0).AsCurrency().toString())
                   .arg(q.Fields(1).AsInteger())
                   .arg(q.Fields(2).AsInteger());
      QCOMPARE(q.Fields(3).AsDateTime(), g.FechaHora);
    }
    QCOMPARE(filas, (QStringList{QStringLiteral("366.66 5 2"), QStringLiteral("133.34 5 2")}));
  }

  // Documents saved without payments write none and store no change.
  void sinPagos_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::newRow("ajuste") << "AJUSTE";
    QTest::newRow("cotizacion") << "COTIZACION";
    QTest::newRow("pedido") << "PEDIDO";
  }
  void sinPagos() {
    QFETCH(QString, comprobante);
    const int cte = cliente();
    const Currency acumulado0 = dinero(QStringLiteral("SELECT acumulado FROM clientes WHERE clave = :p0"), {cte});
    TVenta v;
    llena(conn(), v, comprobante);
    v.Cliente = cte;
    TParametros p = parametrosDe(v, tienda_);
    p.rCambio = c("10");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("20"));
    const TGuardado g = guarda(v, pagos, p);
    const int venta = v.Venta.toInt();
    QCOMPARE(g.sNumComp, QStringLiteral("1"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE venta = :p0"), {venta}), 0);
    QCOMPARE(dinero(QStringLiteral("SELECT cambio FROM ventas WHERE clave = :p0"), {venta}), Currency());
    QCOMPARE(dinero(QStringLiteral("SELECT acumulado FROM clientes WHERE clave = :p0"), {cte}), acumulado0);
  }

  // Numbering per type and caja: with the type's flag "N" each caja counts on its own, with
  // "S" they share one sequence; layaways always share; a stored document of the numbering
  // is never numbered again.
  void numeracion_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("global");
    QTest::addColumn<int>("previo");      // a stored document of caja 1 with this number (0 none)
    QTest::addColumn<QList<int>>("cajas"); // cajas of the saves in order
    QTest::addColumn<QList<int>>("numeros");
    QTest::newRow("nota por caja") << "NOTA" << "N" << 0 << QList<int>{1, 2, 1, 2, 2} << QList<int>{1, 1, 2, 2, 3};
    QTest::newRow("nota global") << "NOTA" << "S" << 0 << QList<int>{1, 2, 1} << QList<int>{1, 2, 3};
    QTest::newRow("nota desde la mayor") << "NOTA" << "S" << 7 << QList<int>{2, 1} << QList<int>{8, 9};
    QTest::newRow("nota por caja desde la mayor") << "NOTA" << "N" << 7 << QList<int>{2, 1} << QList<int>{1, 8};
    QTest::newRow("cotizacion por caja") << "COTIZACION" << "N" << 0 << QList<int>{1, 2} << QList<int>{1, 1};
    QTest::newRow("devolucion por caja") << "DEVOLUCION" << "N" << 0 << QList<int>{2, 2} << QList<int>{1, 2};
    QTest::newRow("ajuste global") << "AJUSTE" << "S" << 0 << QList<int>{1, 2} << QList<int>{1, 2};
    QTest::newRow("pedido por caja") << "PEDIDO" << "N" << 0 << QList<int>{1, 2} << QList<int>{1, 1};
    QTest::newRow("apartado siempre global") << "APARTADO" << "N" << 0 << QList<int>{1, 2} << QList<int>{1, 2};
  }
  void numeracion() {
    QFETCH(QString, comprobante);
    QFETCH(QString, global);
    QFETCH(int, previo);
    QFETCH(QList<int>, cajas);
    QFETCH(QList<int>, numeros);
    ambitos(global);
    const QString letra = VentaGuardado::LetraComprobante(comprobante);
    if (previo) {
      testenv::VentaFixture f;
      f.tipo = letra;
      f.numero = previo;
      f.caja = 1;
      testenv::EscribeVenta(conn(), f);
    }
    QList<int> obtenidos;
    numerosGuardados(comprobante, cajas, obtenidos);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(obtenidos, numeros);
  }

  // The numbering scope is the one stored when the document is saved: a sales tab opened
  // before the settings (another workstation) switched a type between per-caja and shared
  // numbering numbers as now stored, and never repeats a number of the numbering in force.
  void numeracionComoEstaGuardada_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("enLaPestana");   // the flags as the tab loaded them
    QTest::addColumn<QString>("guardado");      // the flags as stored when saving
    QTest::addColumn<QList<int>>("cajas");
    QTest::addColumn<QList<int>>("numeros");
    QTest::newRow("nota, ahora compartida") << "NOTA" << "N" << "S" << QList<int>{2, 1} << QList<int>{1, 2};
    QTest::newRow("nota, ahora por caja") << "NOTA" << "S" << "N" << QList<int>{2, 1} << QList<int>{1, 1};
    QTest::newRow("ajuste, ahora compartido") << "AJUSTE" << "N" << "S" << QList<int>{2, 1} << QList<int>{1, 2};
    QTest::newRow("cotizacion, ahora compartida") << "COTIZACION" << "N" << "S" << QList<int>{2, 1} << QList<int>{1, 2};
    QTest::newRow("cotizacion, ahora por caja") << "COTIZACION" << "S" << "N" << QList<int>{2, 1} << QList<int>{1, 1};
    QTest::newRow("devolucion, ahora compartida") << "DEVOLUCION" << "N" << "S" << QList<int>{2, 1} << QList<int>{1, 2};
    QTest::newRow("pedido, ahora compartido") << "PEDIDO" << "N" << "S" << QList<int>{2, 1} << QList<int>{1, 2};
  }
  void numeracionComoEstaGuardada() {
    QFETCH(QString, comprobante);
    QFETCH(QString, enLaPestana);
    QFETCH(QString, guardado);
    QFETCH(QList<int>, cajas);
    QFETCH(QList<int>, numeros);
    ambitos(guardado);
    config_.NotaGlobal = config_.AjusteGlobal = config_.CotizacionGlobal = config_.DevolucionGlobal =
        config_.PedidoGlobal = enLaPestana;
    QList<int> obtenidos;
    numerosGuardados(comprobante, cajas, obtenidos);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(obtenidos, numeros);
  }

  // Once the documents and their FOLIOS rows are emptied (the data reset's "&Comprobantes")
  // the next note is number 1 again.
  void numeracionTrasVaciarComprobantes() {
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    for (int i = 0; i < 2; ++i) {
      TVenta v;
      llena(conn(), v, QStringLiteral("NOTA"), "10", "1");
      guarda(v, pagos, parametrosDe(v, tienda_));
    }
    QCOMPARE(cuenta(QStringLiteral("SELECT MAX(numero) FROM comprobantes WHERE tipo = 'N'")), 2);
    db::TSql(conn(), QStringLiteral("DELETE FROM comprobantes")).Ejecuta();
    db::TSql(conn(), QStringLiteral("DELETE FROM folios")).Ejecuta();
    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"), "10", "1");
    QCOMPARE(guarda(v, pagos, parametrosDe(v, tienda_)).sNumComp, QStringLiteral("1"));
  }

  // TICKET and FACTURA numbers come from their own generator rows, whatever the caja.
  void ticketYFactura() {
    QList<int> tickets, facturas;
    for (int caja : {1, 2}) {
      for (const char* tipo : {"TICKET", "FACTURA"}) {
        TVenta v;
        llena(conn(), v, QString::fromLatin1(tipo), "10", "1");
        TPagosManager pagos;
        pago(pagos, 1, PagoTypes::kModoContado, c("10"));
        const TGuardado g = guarda(v, pagos, parametrosDe(v, tienda_, caja));
        const QString tabla = QLatin1String(tipo) == QLatin1String("TICKET") ? "ComprobanteTicket" : "ComprobanteFactura";
        QCOMPARE(cuenta(QStringLiteral("SELECT caja FROM ") + tabla + QStringLiteral(" WHERE clave = :p0"), {g.sNumComp.toInt()}),
                 caja);
        (QLatin1String(tipo) == QLatin1String("TICKET") ? tickets : facturas) << g.sNumComp.toInt();
      }
    }
    QCOMPARE(tickets[1], tickets[0] + 1);
    QCOMPARE(facturas[1], facturas[0] + 1);
  }

  // An order saved again keeps its key, number and first date; the sale that delivers it
  // marks it used and gets a number of its own.
  void pedido() {
    TVenta v;
    llena(conn(), v, QStringLiteral("PEDIDO"), "10", "1");
    v.Cliente = cliente();
    TPagosManager sin;
    const TGuardado g1 = guarda(v, sin, parametrosDe(v, tienda_));
    const int pedido = v.Venta.toInt();
    const QDateTime fecha1 = valor(QStringLiteral("SELECT fechahora FROM ventas WHERE clave = :p0"), {pedido}).toDateTime();

    TVenta otra;
    llena(conn(), otra, QStringLiteral("PEDIDO"), "10", "3");
    otra.Cliente = cliente();
    otra.ClavePedido = QString::number(pedido);
    TParametros p = parametrosDe(otra, tienda_);
    const TGuardado g2 = guarda(otra, sin, p);
    QCOMPARE(otra.Venta, QString::number(pedido));
    QCOMPARE(g2.sNumComp, g1.sNumComp);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE venta = :p0"), {pedido}), 1);
    QCOMPARE(dinero(QStringLiteral("SELECT subtotal FROM ventas WHERE clave = :p0"), {pedido}), p.rSubtotal);
    QCOMPARE(valor(QStringLiteral("SELECT fechahora FROM ventas WHERE clave = :p0"), {pedido}).toDateTime(), fecha1);
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(cantidad) FROM ventasdet WHERE venta = :p0"), {pedido}), c("3"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :p0"), {pedido}).toString(), QStringLiteral("A"));

    TVenta venta;
    llena(conn(), venta, QStringLiteral("NOTA"), "10", "3");
    venta.Cliente = cliente();
    venta.ClavePedido = QString::number(pedido);
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("30"));
    const TGuardado g3 = guarda(venta, pagos, parametrosDe(venta, tienda_));
    QVERIFY(venta.Venta.toInt() != pedido);
    QCOMPARE(g3.sNumComp, QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :p0"), {pedido}).toString(), QStringLiteral("U"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM comprobantes WHERE venta = :p0"), {pedido}).toString(),
             QStringLiteral("U"));
  }

  // Another register saves a return of part of the sale (not yet committed) while the sale is
  // cancelled: the cancellation waits for it and gives back only what the customer still held,
  // so the shelf ends where it started; when the return is undone, the whole sale comes back.
  void cancelarMientrasOtraCajaDevuelve_data() {
    QTest::addColumn<bool>("confirma");
    QTest::newRow("la devolución se guarda") << true;
    QTest::newRow("la devolución se deshace") << false;
  }
  void cancelarMientrasOtraCajaDevuelve() {
    QFETCH(bool, confirma);
    const int lapiz = articulo(kLapiz);
    const Currency stock0 = Existencias::Existencia(conn(), tienda_, lapiz);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "5");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("50"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    const int vendida = v.Venta.toInt();
    QCOMPARE(Existencias::Existencia(conn(), tienda_, lapiz), stock0 - c("5"));

    auto otra = folder_->connect();
    auto tr = std::make_unique<db::TTransaccion>(*otra);
    TVenta d;
    llena(*otra, d, QStringLiteral("DEVOLUCION"), "10", "2");
    d.VentaRef = QString::number(vendida);
    d.Items(0)->OrdenVentaRef = 0;
    TPagosManager sin;
    VentaGuardado::GuardaDatos(*otra, d, sin, factura_, config_, parametrosDe(d, tienda_, 2));
    QString error;
    bool cancelada = false;
    std::thread caja([&] {
      try {
        auto cn = folder_->connect();
        cancelada = CancelaVenta::CancelaVenta(*cn, vendida, QStringLiteral("TICKET"), tienda_);
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    });
    QThread::msleep(500);   // the cancellation is waiting for the return now
    if (confirma)
      tr->Commit();
    tr.reset();
    caja.join();
    QCOMPARE(error, QString());
    QVERIFY(cancelada);
    QCOMPARE(Existencias::Existencia(conn(), tienda_, lapiz), stock0);
  }

  // A return loaded before another register cancelled the sale, or returned the same goods,
  // is refused whole when it is saved: what the customer no longer holds is not taken back
  // (nor its money handed out) a second time.
  void devolucionDeLoQueYaNoSeTiene_data() {
    QTest::addColumn<bool>("cancelada");
    QTest::addColumn<QString>("primera");   // returned first by the other register
    QTest::newRow("venta cancelada en otra caja") << true << "0";
    QTest::newRow("devuelta ya en otra caja") << false << "4";
  }
  void devolucionDeLoQueYaNoSeTiene() {
    QFETCH(bool, cancelada);
    QFETCH(QString, primera);
    const int lapiz = articulo(kLapiz);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "5");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("50"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    const int vendida = v.Venta.toInt();
    auto devuelve = [&](const char* cantidad) {
      TVenta d;
      llena(conn(), d, QStringLiteral("DEVOLUCION"), "10", cantidad);
      d.VentaRef = QString::number(vendida);
      d.Items(0)->OrdenVentaRef = 0;
      TPagosManager sin;
      guarda(d, sin, parametrosDe(d, tienda_, 2));
    };
    if (cancelada)
      QVERIFY(CancelaVenta::CancelaVenta(conn(), vendida, QStringLiteral("TICKET"), tienda_));
    else
      devuelve(primera.toLatin1().constData());
    const Currency stock = Existencias::Existencia(conn(), tienda_, lapiz);
    const auto antes = conteos();
    QVERIFY_THROWS_EXCEPTION(VentaDetalle::EDevolucionSinVenta, devuelve("2"));
    QCOMPARE(conteos(), antes);
    QCOMPARE(Existencias::Existencia(conn(), tienda_, lapiz), stock);
    QCOMPARE(dinero(QStringLiteral("SELECT devolucion FROM ventasdet WHERE venta = :p0 AND juego = 0"), {vendida}),
             cancelada ? Currency() : c(primera.toLatin1().constData()));
    // What the customer still holds can be returned.
    if (!cancelada) {
      devuelve("1");
      QCOMPARE(Existencias::Existencia(conn(), tienda_, lapiz), stock + c("1"));
    }
  }

  // Cancelling the sale that delivered an order undoes exactly what the delivery did: no stock
  // moved then, none moves now, and the order is active again for its delivery.
  void cancelarEntregaDePedido() {
    const int pedido = guardaPedido("3");
    const Currency trasPedido = existenciaLapiz();

    const int entrega = entregaPedido(pedido);
    QCOMPARE(cuenta(QStringLiteral("SELECT pedido FROM ventas WHERE clave = :p0"), {entrega}), pedido);
    QVERIFY(!valor(QStringLiteral("SELECT pedido FROM ventas WHERE clave = :p0"), {pedido}).isValid());
    QCOMPARE(existenciaLapiz(), trasPedido);

    QVERIFY(CancelaVenta::CancelaVenta(conn(), entrega, QStringLiteral("TICKET"), tienda_));
    QCOMPARE(existenciaLapiz(), trasPedido);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :p0"), {entrega}).toString(), QStringLiteral("C"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :p0"), {pedido}).toString(), QStringLiteral("A"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM comprobantes WHERE venta = :p0"), {pedido}).toString(),
             QStringLiteral("A"));
    // The stock history of the cancellation moves nothing either.
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(d.existencia) FROM historialexistenciadet d JOIN historialexistencia h "
                                   "ON h.clave = d.historial WHERE h.cveMovto = :p0 AND h.evento = :p1 AND d.modulo = :p2"),
                    {entrega, int(rezConsts::eCancelarVenta), int(rezConsts::seOnChange)}),
             Currency());
  }

  // An order of 3 delivered, 1 of them returned (the return puts it on the shelf), then the
  // delivery cancelled: the order is active again and holds its 3 pieces, so what the return
  // put on the shelf leaves the stock again (for a kit, the components of one kit, which the
  // delivery stored no rows of); delivered once more, the stock is as after the first delivery.
  void cancelarEntregaDePedidoDevuelta_data() {
    QTest::addColumn<QString>("vendido");
    QTest::addColumn<QStringList>("existencias");   // the articles whose stock moves
    QTest::addColumn<QStringList>("devuelto");      // what the return put back of each
    QTest::addColumn<QString>("tomado");            // the pieces the cancellation takes, in all
    QTest::newRow("piezas") << QString::fromUtf8(kLapiz) << QStringList{QString::fromUtf8(kLapiz)} << QStringList{"1"}
                            << "1";
    // 8 pieces in a kit: 2 notebooks, 2 pencils, a pen, an eraser, a sharpener, a colour set.
    QTest::newRow("kit") << QString::fromUtf8(kKit) << QStringList{QString::fromUtf8(kLapiz), QString::fromUtf8(kBorrador)}
                         << QStringList{"2", "1"} << "8";
  }
  void cancelarEntregaDePedidoDevuelta() {
    QFETCH(QString, vendido);
    QFETCH(QStringList, existencias);
    QFETCH(QStringList, devuelto);
    QFETCH(QString, tomado);
    const QByteArray desc = vendido.toUtf8();
    auto stock = [&] {
      QStringList r;
      for (const QString& a : existencias)
        r << Existencias::Existencia(conn(), tienda_, articulo(a.toUtf8().constData())).toString();
      return r;
    };
    auto mas = [&](const QStringList& base, bool suma) {
      QStringList r;
      for (int i = 0; i < base.size(); ++i)
        r << (*Currency::parse(base[i]) + (suma ? c(devuelto[i].toLatin1().constData()) : Currency())).toString();
      return r;
    };
    const int pedido = guardaPedido("3", 0, desc.constData());
    const QStringList trasPedido = stock();
    const int entrega = entregaPedido(pedido, desc.constData());
    TVenta d;
    llena(conn(), d, QStringLiteral("DEVOLUCION"), "10", "1", desc.constData());
    d.VentaRef = QString::number(entrega);
    d.Cliente = cliente();
    d.Items(0)->OrdenVentaRef = 0;
    TPagosManager sin;
    guarda(d, sin, parametrosDe(d, tienda_));
    QCOMPARE(stock(), mas(trasPedido, true));

    QVERIFY(CancelaVenta::CancelaVenta(conn(), entrega, QStringLiteral("TICKET"), tienda_));
    QCOMPARE(stock(), trasPedido);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :p0"), {pedido}).toString(), QStringLiteral("A"));
    // The stock history of the cancellation records what it took.
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(d.existencia * d.cantidadequi) FROM historialexistenciadet d "
                                   "JOIN historialexistencia h ON h.clave = d.historial WHERE h.cveMovto = :p0 "
                                   "AND h.evento = :p1 AND d.modulo = :p2"),
                    {entrega, int(rezConsts::eCancelarVenta), int(rezConsts::seOnChange)}).toString(),
             (Currency() - c(tomado.toLatin1().constData())).toString());
    entregaPedido(pedido, desc.constData());
    QCOMPARE(stock(), trasPedido);
  }

  // Two registers loaded the same open order; the first delivers it. The second register's
  // delivery is refused whole (the goods already left with the first), and after the first
  // delivery is cancelled the order can be delivered again, once.
  void pedidoEntregadoUnaVez() {
    const int pedido = guardaPedido("3");
    const int primera = entregaPedido(pedido);
    const auto antes = conteos();
    QVERIFY_THROWS_EXCEPTION(VentaGuardado::EPedidoEntregado, entregaPedido(pedido));
    QCOMPARE(conteos(), antes);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventas WHERE pedido = :p0"), {pedido}), 1);

    QVERIFY(CancelaVenta::CancelaVenta(conn(), primera, QStringLiteral("TICKET"), tienda_));
    const int segunda = entregaPedido(pedido);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :p0"), {pedido}).toString(), QStringLiteral("U"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventas WHERE pedido = :p0 AND estatus = 'A'"), {pedido}), 1);
    QCOMPARE(cuenta(QStringLiteral("SELECT pedido FROM ventas WHERE clave = :p0"), {segunda}), pedido);
  }

  // Two registers loaded the same open order; the first delivers it and the second, still
  // holding it as an order, saves it again with other quantities. The delivered order is not
  // rewritten: its lines, its stock and its status stay as the delivery left them, and the
  // cashier is told; once the delivery is cancelled the order can be changed again.
  void pedidoEntregadoNoSeCambia() {
    const int pedido = guardaPedido("3");
    const Currency total = dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = :p0"), {pedido});
    const int entrega = entregaPedido(pedido);
    const Currency trasEntrega = existenciaLapiz();
    const auto antes = conteos();

    QVERIFY_THROWS_EXCEPTION(VentaGuardado::EPedidoEntregado, guardaPedido("5", pedido));
    QCOMPARE(conteos(), antes);
    QCOMPARE(existenciaLapiz(), trasEntrega);
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(cantidad) FROM ventasdet WHERE venta = :p0"), {pedido}), c("3"));
    QCOMPARE(dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = :p0"), {pedido}), total);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :p0"), {pedido}).toString(), QStringLiteral("U"));

    QVERIFY(CancelaVenta::CancelaVenta(conn(), entrega, QStringLiteral("TICKET"), tienda_));
    QCOMPARE(guardaPedido("5", pedido), pedido);
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(cantidad) FROM ventasdet WHERE venta = :p0"), {pedido}), c("5"));
    QCOMPARE(existenciaLapiz(), trasEntrega - c("2"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :p0"), {pedido}).toString(), QStringLiteral("A"));
  }

  // Selling without stock forbidden, 3 pencils on the shelf: both registers' screens let
  // their lines in, another register saves 2 pencils first (committed, or still saving: this
  // save waits for its lock), then this one saves its line. A line that takes more than is left
  // stores nothing and keeps the ticket; a return, an order, an article without stock control
  // or a shop that sells without stock go below zero as before.
  void ultimasPiezasEnDosCajas_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("renglon");      // article of this register's line
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("piezas");       // the pencils it takes
    QTest::addColumn<bool>("guardando");      // the other register's save is still open
    QTest::addColumn<QString>("negativa");    // config.cantidadnegativa
    QTest::addColumn<bool>("aviso");          // [Config] MsgBajoInventario
    QTest::addColumn<bool>("controla");       // the pencils' stock row controls its quantity
    QTest::addColumn<bool>("rechaza");
    const QString lapiz = QString::fromUtf8(kLapiz), kit = QString::fromUtf8(kKit);
    QTest::newRow("ya vendida en otra caja") << "TICKET" << lapiz << "2" << "2" << false << "N" << true << true << true;
    QTest::newRow("otra caja guardando") << "TICKET" << lapiz << "2" << "2" << true << "N" << true << true << true;
    QTest::newRow("nota") << "NOTA" << lapiz << "2" << "2" << true << "N" << true << true << true;
    QTest::newRow("kit por sus piezas") << "TICKET" << kit << "1" << "2" << true << "N" << true << true << true;
    QTest::newRow("queda justo") << "TICKET" << lapiz << "1" << "1" << true << "N" << true << true << false;
    QTest::newRow("negativa permitida") << "TICKET" << lapiz << "2" << "2" << true << "S" << true << true << false;
    QTest::newRow("sin aviso de existencia") << "TICKET" << lapiz << "2" << "2" << true << "N" << false << true << false;
    QTest::newRow("sin control de existencia") << "TICKET" << lapiz << "2" << "2" << true << "N" << true << false << false;
    QTest::newRow("pedido") << "PEDIDO" << lapiz << "2" << "2" << true << "N" << true << true << false;
  }
  void ultimasPiezasEnDosCajas() {
    QFETCH(QString, comprobante);
    QFETCH(QString, renglon);
    QFETCH(QString, cantidad);
    QFETCH(QString, piezas);
    QFETCH(bool, guardando);
    QFETCH(QString, negativa);
    QFETCH(bool, aviso);
    QFETCH(bool, controla);
    QFETCH(bool, rechaza);
    const int lapiz = articulo(kLapiz);
    Existencias::Fija(conn(), tienda_, lapiz, c("3"));
    Existencias::Fija(conn(), tienda_, articulo(kBorrador), c("10"));
    if (!controla)
      db::TSql(conn(), QStringLiteral("UPDATE almacen_existencia SET cantidad_cnt = 'N' WHERE cveArticulo = :a"))
          .p(QStringLiteral("a"), lapiz)
          .Ejecuta();
    config_.sCantidadNegativa = negativa;
    config_.MsgBajoInventario = aviso;

    // Both tickets as the screens hold them, before either is saved.
    TVenta otra, v;
    llena(conn(), otra, QStringLiteral("TICKET"), "10", "2");
    const QByteArray cant = cantidad.toLatin1(), desc = renglon.toUtf8();
    llena(conn(), v, comprobante, "10", cant.constData(), desc.constData());
    if (comprobante == QLatin1String("PEDIDO")) v.Cliente = cliente();
    TPagosManager pagosOtra, pagos, sin;
    pago(pagosOtra, 1, PagoTypes::kModoContado, c("20"));
    pago(pagos, 1, PagoTypes::kModoContado, VentasTypes::Totales(v, false).rTotal);
    const bool sinPago = comprobante == QLatin1String("PEDIDO");

    auto cn2 = folder_->connect();
    auto tr = std::make_unique<db::TTransaccion>(*cn2);
    VentaGuardado::GuardaDatos(*cn2, otra, pagosOtra, factura_, config_, parametrosDe(otra, tienda_, 2));
    auto guardaEsta = [&](db::TZConnection& cn) {
      VentaGuardado::GuardaDatos(cn, v, sinPago ? sin : pagos, factura_, config_, parametrosDe(v, tienda_, 1));
      return Currency();
    };
    QString error;
    if (guardando) {
      guardaTrasLaOtra(tr, error, guardaEsta);
    } else {
      tr->Commit();
      tr.reset();
      try {
        guardaEsta(conn());
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    }
    const Currency quedan = Existencias::Existencia(conn(), tienda_, lapiz);
    const int deEsta = cuenta(QStringLiteral("SELECT COUNT(*) FROM ventas WHERE caja = 1"));
    if (rechaza) {
      QCOMPARE(error, QStringLiteral("Artículo sin disponibilidad en el almacén: de %1 quedan 1 (se vendió o se "
                                     "ajustó mientras la venta estaba en pantalla). La venta no se guardó y sigue en "
                                     "pantalla; corrija la cantidad o elimine el renglón.")
                          .arg(QString::fromUtf8(kLapiz)));
      QCOMPARE(quedan, c("1"));
      QCOMPARE(deEsta, 0);
      QCOMPARE(Existencias::Existencia(conn(), tienda_, articulo(kBorrador)), c("10"));
      QVERIFY(v.Venta.isEmpty());   // the ticket stays on screen as it was
      QCOMPARE(v.Count(), 1);
    } else {
      QCOMPARE(error, QString());
      QCOMPARE(deEsta, 1);
      QCOMPARE(quedan, c("1") - c(piezas.toLatin1().constData()));
    }
  }

  // The stock history of a sale whose article stands on two lines and whose other article has
  // no stock row in the warehouse yet: the first moves once by both lines, and each of its
  // lines' before and after rows shows the stock before and after the whole sale; the second
  // gets its row, holding what was sold, and its before rows say it had none (no unit, 0).
  void historiaDeExistencias() {
    const int lapiz = articulo(kLapiz);
    const int borrador = articulo(kBorrador);
    const auto existencia = [&](int art) {
      return dinero(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cveArticulo = :p0 AND cveAlmacen = :p1"),
                    {art, tienda_});
    };
    const Currency inicial = existencia(lapiz);
    {
      db::TTransaccion tr(conn());
      db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cveArticulo = :a AND cveAlmacen = :w"))
          .p(QStringLiteral("a"), borrador)
          .p(QStringLiteral("w"), tienda_)
          .Ejecuta();
      tr.Commit();
    }
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "2");
    testenv::AgregaLinea(conn(), v, testenv::CodigoDe(conn(), QString::fromUtf8(kBorrador)), c("4"), 0, c("5"));
    testenv::AgregaLinea(conn(), v, testenv::CodigoDe(conn(), QString::fromUtf8(kLapiz)), c("3"), 0, c("10"));
    v.SubTotal();
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, VentasTypes::Totales(v, false).rTotal);
    guarda(v, pagos, parametrosDe(v, tienda_));

    QCOMPARE(existencia(lapiz), inicial - c("5"));
    QCOMPARE(existencia(borrador), c("-4"));
    db::TSql filas(conn(), QStringLiteral(
                               "SELECT d.modulo, d.articulo, d.unidad, d.existencia FROM historialexistenciadet d "
                               "JOIN historialexistencia h ON h.clave = d.historial WHERE h.cveMovto = :v "
                               "AND d.modulo IN (:antes, :despues) ORDER BY d.modulo, d.orden"));
    filas.p(QStringLiteral("v"), v.Venta.toInt())
        .p(QStringLiteral("antes"), int(rezConsts::seBeforeChange))
        .p(QStringLiteral("despues"), int(rezConsts::seAfterChange));
    QStringList vistas;
    for (db::TZQuery& q = filas.Abre(); !q.Eof(); q.Next())
      vistas << QStringLiteral("%1 %2 %3 %4")
                    .arg(q.Fields(0).AsInteger() == int(rezConsts::seBeforeChange) ? QStringLiteral("antes")
                                                                                    : QStringLiteral("después"))
                    .arg(q.Fields(1).AsInteger() == lapiz ? QStringLiteral("lápiz") : QStringLiteral("borrador"))
                    .arg(q.Fields(2).AsInteger() == 0 ? QStringLiteral("sin unidad") : QStringLiteral("unidad"))
                    .arg(q.Fields(3).AsCurrency().toString());
    const QString ini = inicial.toString(), fin = (inicial - c("5")).toString();
    QCOMPARE(vistas, QStringList({QStringLiteral("antes lápiz unidad ") + ini, QStringLiteral("antes borrador sin unidad ") + Currency().toString(),
                                  QStringLiteral("antes lápiz unidad ") + ini, QStringLiteral("después lápiz unidad ") + fin,
                                  QStringLiteral("después borrador unidad ") + c("-4").toString(), QStringLiteral("después lápiz unidad ") + fin}));
  }

  // A ticket of more articles than one statement writes (the history rows of a phase and the
  // last-sale keys go 50 to a statement): every article gets its three history rows, the
  // quantities and stock to the ten-thousandth, and the sale as its last.
  void muchasLineas() {
    db::TSql arts(conn(), QStringLiteral("SELECT FIRST 60 o.codigo, a.clave FROM articulos a JOIN codigos o ON "
                                         "o.articulo = a.clave AND o.tipo = 'P' WHERE a.tipo NOT IN (1, 2) ORDER BY a.clave"));
    QStringList codigos;
    QList<int> claves;
    for (db::TZQuery& q = arts.Abre(); !q.Eof(); q.Next()) {
      if (claves.contains(q.Fields(1).AsInteger())) continue;  // one line per article
      codigos << q.Fields(0).AsString();
      claves << q.Fields(1).AsInteger();
    }
    QVERIFY2(QSet<int>(claves.begin(), claves.end()).size() > 50, "the demo shop has more than 50 stocked articles");
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "1", "1");
    v.Clear();
    for (const QString& codigo : codigos) testenv::AgregaLinea(conn(), v, codigo, c("1.2345"), 0, c("1"));
    v.SubTotal();
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, VentasTypes::Totales(v, false).rTotal);
    guarda(v, pagos, parametrosDe(v, tienda_));
    const int venta = v.Venta.toInt();
    const int distintos = int(QSet<int>(claves.begin(), claves.end()).size());
    const QString porFase = QStringLiteral("SELECT COUNT(DISTINCT d.articulo) FROM historialexistenciadet d JOIN "
                                           "historialexistencia h ON h.clave = d.historial WHERE h.cveMovto = :p0 "
                                           "AND d.modulo = :p1");
    for (auto fase : {rezConsts::seBeforeChange, rezConsts::seOnChange, rezConsts::seAfterChange})
      QCOMPARE(cuenta(porFase, {venta, int(fase)}), distintos);
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(d.existencia) FROM historialexistenciadet d JOIN historialexistencia h "
                                   "ON h.clave = d.historial WHERE h.cveMovto = :p0 AND d.modulo = :p1"),
                    {venta, int(rezConsts::seOnChange)}),
             c("1.2345") * int(codigos.size()));
    // Per article, before less the quantity is after.
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM historialexistenciadet b JOIN historialexistencia h ON "
                                   "h.clave = b.historial JOIN historialexistenciadet a ON a.historial = b.historial "
                                   "AND a.articulo = b.articulo AND a.modulo = :p2 WHERE h.cveMovto = :p0 AND "
                                   "b.modulo = :p1 AND b.existencia - 1.2345 = a.existencia"),
                    {venta, int(rezConsts::seBeforeChange), int(rezConsts::seAfterChange)}),
             int(codigos.size()));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE ultventa = :p0"), {venta}), distintos);
  }

  // A layaway: its header, one abono per payment, the first abono recorded.
  void apartado() {
    TVenta v;
    llena(conn(), v, QStringLiteral("APARTADO"), "50", "2");
    v.Cliente = cliente();
    v.DaysToApartado = 30;
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("20"));
    pago(pagos, 2, PagoTypes::kModoTarjeta, c("10"));
    const TGuardado g = guarda(v, pagos, parametrosDe(v, tienda_));
    QVERIFY(v.CveApartado > 0);
    QCOMPARE(g.CveApartado, v.CveApartado);
    QCOMPARE(cuenta(QStringLiteral("SELECT venta FROM apartados WHERE clave = :p0"), {v.CveApartado}), v.Venta.toInt());
    QCOMPARE(cuenta(QStringLiteral("SELECT daystoapartado FROM apartados WHERE clave = :p0"), {v.CveApartado}), 30);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ApartadosAbonoGeneral WHERE apartado = :p0"), {v.CveApartado}), 2);
    const int primero = cuenta(QStringLiteral("SELECT MIN(clave) FROM ApartadosAbonoGeneral WHERE apartado = :p0"), {v.CveApartado});
    QCOMPARE(cuenta(QStringLiteral("SELECT cveprimerabono FROM apartados WHERE clave = :p0"), {v.CveApartado}), primero);
    QCOMPARE(dinero(QStringLiteral("SELECT saldoanterior FROM ApartadosAbonoGeneral WHERE clave = :p0"), {primero}), c("100"));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE venta = :p0"), {v.Venta.toInt()}), 2);
  }

  // A layaway cancelled: its layaway row and its lines say so (the sale and its document too),
  // another layaway stays active, and a second cancellation changes nothing.
  void apartadoCancelado() {
    std::vector<int> ventas, apartados;
    for (int vez = 0; vez < 2; ++vez) {
      TVenta v;
      llena(conn(), v, QStringLiteral("APARTADO"), "50", "2");
      testenv::AgregaLinea(conn(), v, testenv::CodigoDe(conn(), QString::fromUtf8(kLapiz)), c("1"), 0, c("50"));
      v.SubTotal();
      v.Cliente = cliente();
      TPagosManager pagos;
      pago(pagos, 1, PagoTypes::kModoContado, c("20"));
      guarda(v, pagos, parametrosDe(v, tienda_));
      ventas.push_back(v.Venta.toInt());
      apartados.push_back(v.CveApartado);
    }
    QVERIFY(CancelaVenta::CancelaVenta(conn(), ventas[0], QStringLiteral("APARTADO"), tienda_));
    auto estados = [this](int apartado) {
      return valor(QStringLiteral("SELECT a.estatus || ':' || LIST(d.estatus, '') FROM apartados a "
                                  "JOIN apartadosdet d ON d.apartado = a.clave WHERE a.clave = :p0 GROUP BY a.estatus"),
                   {apartado})
          .toString();
    };
    QCOMPARE(estados(apartados[0]), QStringLiteral("C:CC"));
    QCOMPARE(estados(apartados[1]), QStringLiteral("A:AA"));
    QVERIFY(!CancelaVenta::CancelaVenta(conn(), ventas[0], QStringLiteral("APARTADO"), tienda_));
    QCOMPARE(estados(apartados[0]), QStringLiteral("C:CC"));
  }

  // A layaway of two lines (2 and 1 pencils at 50.00, 150.00) to the customer, with a cash
  // payment made: its sale and layaway keys.
  std::pair<int, int> apartadoDeDosRenglones(int cte, const QString& pagado) {
    TVenta v;
    llena(conn(), v, QStringLiteral("APARTADO"), "50", "2");
    testenv::AgregaLinea(conn(), v, testenv::CodigoDe(conn(), QString::fromUtf8(kLapiz)), c("1"), 0, c("50"));
    v.SubTotal();
    v.Cliente = cte;
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c(pagado.toLatin1().constData()));
    guarda(v, pagos, parametrosDe(v, tienda_));
    return {v.Venta.toInt(), v.CveApartado};
  }
  // A return of that layaway's sale, the pieces given per line (0 leaves the line out).
  static void devolucionDe(db::TZConnection& cn, TVenta& d, int venta, int cte, const QList<int>& piezas) {
    d.Comprobante = QStringLiteral("DEVOLUCION");
    d.TipoComprobante = QStringLiteral("D");
    d.VentaRef = QString::number(venta);
    d.Cliente = cte;
    d.Ticket = 3;
    const QString codigo = testenv::CodigoDe(cn, QString::fromUtf8(kLapiz));
    for (int orden = 0; orden < piezas.size(); ++orden) {
      testenv::AgregaLinea(cn, d, codigo, Currency(piezas[orden]), 0, c("50"));
      d.Items(orden)->OrdenVentaRef = orden;
    }
    d.SubTotal();
  }
  // The layaway's state and its lines', as "A:AA".
  QString estadoApartado(int apartado) {
    return valor(QStringLiteral("SELECT a.estatus || ':' || LIST(d.estatus, '') FROM apartados a "
                                "JOIN apartadosdet d ON d.apartado = a.clave WHERE a.clave = :p0 GROUP BY a.estatus"),
                 {apartado})
        .toString();
  }

  // That layaway returned in the returns given (pieces per line): while the customer still
  // holds goods of it the layaway and its lines stay active; once every piece has come back,
  // whether the layaway was paid in part or whole, in one return or over several, it is
  // cancelled with its lines (its payments and what the returns credited stay as they are):
  // nothing is held for the customer any more, nor owed. Another layaway of the customer stays
  // active.
  void apartadoDevueltoCompleto_data() {
    QTest::addColumn<QString>("pagado");
    QTest::addColumn<QList<QList<int>>>("devoluciones");
    QTest::addColumn<QStringList>("estados");   // of the layaway and its lines after each return
    QTest::addColumn<QString>("efectivo");      // handed back in cash by all the returns
    QTest::newRow("pagado en parte, todo en una devolucion")
        << "20" << QList<QList<int>>{{2, 1}} << QStringList{QStringLiteral("C:CC")} << "20";
    QTest::newRow("pagado completo, todo en una devolucion")
        << "150" << QList<QList<int>>{{2, 1}} << QStringList{QStringLiteral("C:CC")} << "150";
    QTest::newRow("pagado en parte, un renglon y luego el otro")
        << "100" << QList<QList<int>>{{2, 0}, {0, 1}} << QStringList{QStringLiteral("A:AA"), QStringLiteral("C:CC")}
        << "100";
    QTest::newRow("pagado en parte, por piezas")
        << "60" << QList<QList<int>>{{1, 1}, {1, 0}}
        << QStringList{QStringLiteral("A:AA"), QStringLiteral("C:CC")} << "60";
    QTest::newRow("pagado en parte, queda una pieza")
        << "60" << QList<QList<int>>{{2, 0}} << QStringList{QStringLiteral("A:AA")} << "10";
  }
  void apartadoDevueltoCompleto() {
    QFETCH(QString, pagado);
    QFETCH(QList<QList<int>>, devoluciones);
    QFETCH(QStringList, estados);
    QFETCH(QString, efectivo);
    const int cte = cliente();
    const auto [venta, apartado] = apartadoDeDosRenglones(cte, pagado);
    const int otro = apartadoDeDosRenglones(cte, pagado).second;
    Currency devuelto;
    for (int i = 0; i < devoluciones.size(); ++i) {
      TVenta d;
      devolucionDe(conn(), d, venta, cte, devoluciones[i]);
      TPagosManager sin;
      devuelto += guarda(d, sin, parametrosDe(d, tienda_)).EfectivoDevolucion;
      QCOMPARE(estadoApartado(apartado), estados[i]);
    }
    QCOMPARE(devuelto, c(efectivo.toLatin1().constData()));
    QCOMPARE(estadoApartado(otro), QStringLiteral("A:AA"));
  }

  // Two registers return the last pieces of one layaway at once, one line each: the second
  // waits for the first's commit and then sees its pieces back, so the layaway ends cancelled;
  // the cash they hand back is what was paid.
  void apartadoDevueltoEnDosCajas() {
    const int cte = cliente();
    const auto [venta, apartado] = apartadoDeDosRenglones(cte, QStringLiteral("20"));
    auto otra = folder_->connect();
    auto tr = std::make_unique<db::TTransaccion>(*otra);
    TVenta primera;
    devolucionDe(*otra, primera, venta, cte, {2, 0});
    TPagosManager sin;
    const Currency enOtra =
        VentaGuardado::GuardaDatos(*otra, primera, sin, factura_, config_, parametrosDe(primera, tienda_, 2))
            .EfectivoDevolucion;
    QString error;
    const Currency enEsta = guardaTrasLaOtra(tr, error, [&](db::TZConnection& cn) {
      TVenta segunda;
      devolucionDe(cn, segunda, venta, cte, {0, 1});
      return VentaGuardado::GuardaDatos(cn, segunda, sin, factura_, config_, parametrosDe(segunda, tienda_, 1))
          .EfectivoDevolucion;
    });
    QCOMPARE(error, QString());
    QCOMPARE(enOtra + enEsta, c("20"));
    QCOMPARE(estadoApartado(apartado), QStringLiteral("C:CC"));
  }

  // Two registers return the rest of a sale whose total was rounded (3 pencils at 33.40 are
  // 100.20, paid 100.00) at once: one loaded its return of 1 pencil (33.50 on its screen) before
  // the other saved its return of 2 (67.00). It waits for the other's commit and then hands back
  // what is left of the sale, 33.00, not what its screen had: together exactly what was paid.
  void devolucionesEnDosCajasDeVentaRedondeada() {
    config_.bRedondeoTotal = true;
    auto redondeados = [this](TVenta& v, int caja) {
      TParametros p = parametrosDe(v, tienda_, caja);
      const VentasTypes::TTotalesVenta t = VentasTypes::Totales(v, true);
      p.rTotal = t.rTotal;
      p.rRedondeo = t.rRedondeo;
      return p;
    };
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "33.40", "3");
    TPagosManager efectivo;
    pago(efectivo, 1, PagoTypes::kModoContado, c("100"));
    QCOMPARE(redondeados(v, 1).rTotal, c("100"));
    guarda(v, efectivo, redondeados(v, 1));
    const int venta = v.Venta.toInt();
    // A return of that sale as the screen loads it.
    auto devolucion = [venta](db::TZConnection& cn, TVenta& d, const char* piezas) {
      llena(cn, d, QStringLiteral("DEVOLUCION"), "33.40", piezas);
      d.VentaRef = QString::number(venta);
      d.Items(0)->OrdenVentaRef = 0;
      d.PorDevolver = VentaGuardado::LeePorDevolver(cn, venta);
    };
    TVenta ultima;
    devolucion(conn(), ultima, "1");
    const TParametros enPantalla = redondeados(ultima, 1);
    QCOMPARE(enPantalla.rTotal, c("33.50"));

    auto otra = folder_->connect();
    auto tr = std::make_unique<db::TTransaccion>(*otra);
    TVenta dos;
    devolucion(*otra, dos, "2");
    TPagosManager sin;
    const Currency enOtra =
        VentaGuardado::GuardaDatos(*otra, dos, sin, factura_, config_, redondeados(dos, 2)).EfectivoDevolucion;
    QCOMPARE(enOtra, c("67"));
    QString error;
    const Currency enEsta = guardaTrasLaOtra(tr, error, [&](db::TZConnection& cn) {
      return VentaGuardado::GuardaDatos(cn, ultima, sin, factura_, config_, enPantalla).EfectivoDevolucion;
    });
    QCOMPARE(error, QString());
    QCOMPARE(enEsta, c("33"));
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(total) FROM ventas WHERE ventaref = :p0"), {venta}), c("100"));
  }

  // A layaway paid from a customer's balance in favour, its sale and document later given to
  // another customer (the sales query's change of customer, or a document reprinted under
  // another customer), then cancelled: the balance goes back to the customer whose balance
  // paid, as its layaway payment records, not to the one the sale names now.
  void apartadoCanceladoDevuelveSaldoAQuienPago() {
    int tarjeta = 0;
    const int pagador = clienteConSaldo(0, tarjeta);
    const int otro = cuenta(QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > :p0"), {pagador});
    QVERIFY(otro > pagador);
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET saldoafavor = 100 WHERE clave = :c")).p(QStringLiteral("c"), otro).Ejecuta();
    TVenta v;
    llena(conn(), v, QStringLiteral("APARTADO"), "50", "2");
    v.Cliente = pagador;
    TPagosManager pagos;
    pago(pagos, 6, PagoTypes::kModoSaldoAFavor, c("30"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    QCOMPARE(dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :p0"), {pagador}), c("470"));
    for (const char* sql : {"UPDATE ventas SET cliente = :c WHERE clave = :v", "UPDATE comprobantes SET cliente = :c WHERE venta = :v"})
      db::TSql(conn(), QString::fromLatin1(sql)).p(QStringLiteral("c"), otro).p(QStringLiteral("v"), v.Venta.toInt()).Ejecuta();
    QVERIFY(CancelaVenta::CancelaVenta(conn(), v.Venta.toInt(), QStringLiteral("APARTADO"), tienda_));
    QCOMPARE(dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :p0"), {pagador}), c("500"));
    QCOMPARE(dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :p0"), {otro}), c("100"));
  }

  // Two registers drawing the same numbering: the second waits for nobody (no-wait
  // transaction here), meets the first's locked counter, is told so with nothing of its sale
  // left, and once the first commits it gets the next number.
  void dosCajasMismoFolio() {
    auto otra = folder_->connect();
    otra->LockTimeout = 0;
    TVenta a, b;
    llena(conn(), a, QStringLiteral("NOTA"), "10", "1");
    llena(*otra, b, QStringLiteral("NOTA"), "10", "1");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    const TParametros pa = parametrosDe(a, tienda_, 1);
    TParametros pb = parametrosDe(b, tienda_, 2);
    pb.Intentos = 1;

    db::TTransaccion tr(conn());
    const TGuardado ga = guarda(a, pagos, pa);  // joins the open transaction: not committed yet
    const int ventas0 = cuenta(QStringLiteral("SELECT COUNT(*) FROM ventas"));
    try {
      VentaGuardado::GuardaDatos(*otra, b, pagos, factura_, config_, pb);
      QFAIL("the second register's save went through");
    } catch (const VentaGuardado::EVentaOcupada& e) {
      // The cashier reads why in Spanish, not the engine's text.
      QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("No se pudo guardar la venta: otras cajas")),
               e.what());
      QVERIFY(!e.Causa.isEmpty());
    }
    QVERIFY(b.Venta.isEmpty());
    tr.Commit();
    QCOMPARE(valorEn(*otra, QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt(), ventas0);
    const TGuardado gb = VentaGuardado::GuardaDatos(*otra, b, pagos, factura_, config_, pb);
    QCOMPARE(ga.sNumComp, QStringLiteral("1"));
    QCOMPARE(gb.sNumComp, QStringLiteral("2"));
  }

  // A register that waits for the other's counter (as registers do) and sees it committed
  // meanwhile runs its save again and takes the next number; both when the counter row
  // already exists and when both registers start it.
  void esperaLaOtraCaja_data() {
    QTest::addColumn<bool>("contadorPrevio");
    QTest::newRow("contador existente") << true;
    QTest::newRow("contador nuevo") << false;
  }
  void esperaLaOtraCaja() {
    QFETCH(bool, contadorPrevio);
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    int base = 0;
    if (contadorPrevio) {
      TVenta v;
      llena(conn(), v, QStringLiteral("NOTA"), "10", "1");
      base = guarda(v, pagos, parametrosDe(v, tienda_)).sNumComp.toInt();
    }
    TVenta a;
    llena(conn(), a, QStringLiteral("NOTA"), "10", "1");
    db::TTransaccion tr(conn());
    const TGuardado ga = guarda(a, pagos, parametrosDe(a, tienda_, 1));
    QString numeroB, error;
    std::thread otra([&] {
      try {
        auto cn = folder_->connect();
        TVenta b;
        llena(*cn, b, QStringLiteral("NOTA"), "10", "1");
        numeroB = VentaGuardado::GuardaDatos(*cn, b, pagos, factura_, config_, parametrosDe(b, tienda_, 2)).sNumComp;
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    });
    QThread::msleep(500);  // the other register is waiting on the counter now
    tr.Commit();
    otra.join();
    QCOMPARE(error, QString());
    QCOMPARE(ga.sNumComp.toInt(), base + 1);
    QCOMPARE(numeroB.toInt(), base + 2);
    // The stock history of the two sales adds up: each one's before less what it moved is its
    // after, and the register that waited starts from the stock the first one left.
    auto fase = [&](int venta, rezConsts::TStatusEvent modulo) {
      return dinero(QStringLiteral("SELECT d.existencia * d.cantidadequi FROM historialexistenciadet d JOIN "
                                   "historialexistencia h ON h.clave = d.historial WHERE h.cveMovto = :p0 AND "
                                   "d.modulo = :p1"),
                    {venta, int(modulo)});
    };
    const int ventaB = cuenta(QStringLiteral("SELECT venta FROM comprobantes WHERE tipo = 'N' AND numero = :p0"),
                              {base + 2});
    for (int venta : {ga.Venta.toInt(), ventaB})
      QCOMPARE(fase(venta, rezConsts::seBeforeChange) - fase(venta, rezConsts::seOnChange),
               fase(venta, rezConsts::seAfterChange));
    QCOMPARE(fase(ventaB, rezConsts::seBeforeChange), fase(ga.Venta.toInt(), rezConsts::seAfterChange));
  }

  // Another register sells the same article while this save runs. Before this save reaches
  // its lines, the other sale goes through and this save's history starts from the stock it
  // left; once this save has moved the stock, the row is its own until it commits (the other
  // register waits; here, not waiting, it is refused). Either way before - moved = after.
  void historialBajoBloqueo_data() {
    QTest::addColumn<int>("paso");
    QTest::addColumn<bool>("otraGuarda");
    QTest::newRow("antes de las lineas") << 2 << true;
    QTest::newRow("con la existencia movida") << 7 << false;
  }
  void historialBajoBloqueo() {
    QFETCH(int, paso);
    QFETCH(bool, otraGuarda);
    auto otra = folder_->connect();
    otra->LockTimeout = 0;
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    TVenta a;
    llena(conn(), a, QStringLiteral("TICKET"), "10", "2");
    TParametros pa = parametrosDe(a, tienda_);
    QString otraVenta, otraError;
    pa.DespuesDePaso = [&](int n) {
      if (n != paso) return;
      TVenta b;
      llena(*otra, b, QStringLiteral("TICKET"), "10", "3");
      TParametros pb = parametrosDe(b, tienda_, 2);
      pb.Intentos = 1;
      try {
        VentaGuardado::GuardaDatos(*otra, b, pagos, factura_, config_, pb);
        otraVenta = b.Venta;
      } catch (const VentaGuardado::EVentaOcupada& e) {
        otraError = QString::fromUtf8(e.what());
      }
    };
    const TGuardado g = guarda(a, pagos, pa);
    QCOMPARE(!otraVenta.isEmpty(), otraGuarda);
    QCOMPARE(otraError.isEmpty(), otraGuarda);
    auto fase = [&](const QString& venta, rezConsts::TStatusEvent modulo) {
      return dinero(QStringLiteral("SELECT d.existencia * d.cantidadequi FROM historialexistenciadet d JOIN "
                                   "historialexistencia h ON h.clave = d.historial WHERE h.cveMovto = :p0 AND "
                                   "d.modulo = :p1"),
                    {venta.toInt(), int(modulo)});
    };
    QCOMPARE(fase(g.Venta, rezConsts::seBeforeChange) - fase(g.Venta, rezConsts::seOnChange),
             fase(g.Venta, rezConsts::seAfterChange));
    if (otraGuarda) QCOMPARE(fase(g.Venta, rezConsts::seBeforeChange), fase(otraVenta, rezConsts::seAfterChange));
    QCOMPARE(fase(g.Venta, rezConsts::seAfterChange),
             dinero(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cveArticulo = :p0 AND cveAlmacen = :p1"),
                    {articulo(kLapiz), tienda_}));
  }

  // Another workstation keeps an article's stock row (a count being applied, a save that
  // stalled): the save waits about the connection's lock time-out for it, not once more for
  // every rerun of the lock statement, then says the register is busy with nothing stored;
  // the row let go, the same ticket is saved.
  void existenciaRetenidaEnOtraCaja() {
    const auto antes = conteos();
    auto otra = folder_->connect();
    std::optional<db::TTransaccion> retiene(std::in_place, *otra);
    QCOMPARE(db::TSql(*otra, QStringLiteral("UPDATE almacen_existencia SET existencia = existencia "
                                            "WHERE cveArticulo = :a AND cveAlmacen = :b"))
                 .p(QStringLiteral("a"), articulo(kLapiz))
                 .p(QStringLiteral("b"), tienda_)
                 .Ejecuta(),
             1);
    conn().LockTimeout = 1;
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "1");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    TParametros p = parametrosDe(v, tienda_);
    p.Intentos = 1;
    QElapsedTimer reloj;
    reloj.start();
    try {
      guarda(v, pagos, p);
      QFAIL("the sale was saved with its stock row held");
    } catch (const VentaGuardado::EVentaOcupada&) {
    }
    QVERIFY2(reloj.elapsed() < 8000, qPrintable(QStringLiteral("waited %1 ms").arg(reloj.elapsed())));
    QCOMPARE(conteos(), antes);
    QVERIFY(v.Venta.isEmpty());
    retiene.reset();
    QVERIFY(!guarda(v, pagos, p).Venta.isEmpty());
    QCOMPARE(conteos()["ventas"], antes.at("ventas") + 1);
  }

  // Another workstation removes the article's stock row (the data reset of the stock) and
  // commits while this save waits for the row: the save goes on over the data as committed,
  // makes the row afresh with what it moved, and its history starts from no stock.
  void existenciaBorradaMientrasEspera() {
    const int lapiz = articulo(kLapiz);
    auto otra = folder_->connect();
    db::TTransaccion borra(*otra);
    QCOMPARE(db::TSql(*otra, QStringLiteral("DELETE FROM almacen_existencia WHERE cveArticulo = :a AND cveAlmacen = :b"))
                 .p(QStringLiteral("a"), lapiz)
                 .p(QStringLiteral("b"), tienda_)
                 .Ejecuta(),
             1);
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    QString venta, error;
    std::thread caja([&] {
      try {
        auto cn = folder_->connect();
        TVenta v;
        llena(*cn, v, QStringLiteral("TICKET"), "10", "1");
        venta = VentaGuardado::GuardaDatos(*cn, v, pagos, factura_, config_, parametrosDe(v, tienda_, 2)).Venta;
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    });
    QThread::msleep(500);  // the save is waiting for the stock row now
    borra.Commit();
    caja.join();
    QCOMPARE(error, QString());
    QVERIFY(!venta.isEmpty());
    QCOMPARE(dinero(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cveArticulo = :p0 AND cveAlmacen = :p1"),
                    {lapiz, tienda_}),
             c("-1"));
  }

  // Two registers saving notes at the same moment, each on its own connection and thread,
  // waiting for each other as a shop's registers do: every note gets its own number.
  void cajasSimultaneas() {
    const int porCaja = 6;
    std::vector<int> numeros[2];
    QString errores[2];
    auto caja = [&](int i) {
      try {
        auto cn = folder_->connect();
        for (int k = 0; k < porCaja; ++k) {
          TVenta v;
          llena(*cn, v, QStringLiteral("NOTA"), "10", "1");
          TPagosManager pagos;
          pago(pagos, 1, PagoTypes::kModoContado, c("10"));
          TParametros p = parametrosDe(v, tienda_, i + 1);
          p.Intentos = 50;
          const TGuardado g = VentaGuardado::GuardaDatos(*cn, v, pagos, factura_, config_, p);
          numeros[i].push_back(g.sNumComp.toInt());
        }
      } catch (const std::exception& e) {
        errores[i] = QString::fromUtf8(e.what());
      }
    };
    std::thread t0(caja, 0), t1(caja, 1);
    t0.join();
    t1.join();
    QCOMPARE(errores[0], QString());
    QCOMPARE(errores[1], QString());
    QSet<int> todos;
    for (const auto& n : numeros)
      for (int x : n) todos.insert(x);
    QCOMPARE(todos.size(), 2 * porCaja);
    for (int x = 1; x <= 2 * porCaja; ++x) QVERIFY2(todos.contains(x), qPrintable(QString::number(x)));
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(DISTINCT numero) FROM comprobantes WHERE tipo = 'N'")), 2 * porCaja);
  }

  // The box stays held beyond the program's lock wait (its cut being stored, or another sale
  // at it): the sale is refused and the cashier told why, nothing is stored and the ticket is
  // as it came; once the box is free, the same ticket saves.
  void cajaOcupada() {
    const auto antes = conteos();
    auto otra = folder_->connect();
    std::optional<db::TTransaccion> corte(std::in_place, *otra);
    db::TSql(*otra, QStringLiteral("SELECT numero FROM cajas WHERE numero = 1 WITH LOCK")).Escalar();
    conn().LockTimeout = 0;  // not waiting, the lock wait runs out at once
    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"), "10", "1");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    const TParametros p = parametrosDe(v, tienda_);
    try {
      guarda(v, pagos, p);
      QFAIL("the sale was saved with its box held");
    } catch (const VentaGuardado::ECajaOcupada& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("No se pudo guardar la venta: la caja 1 estuvo ocupada todo este tiempo con su corte, "
                              "otra venta o una compra. La venta no se guardó y sigue en pantalla; cóbrela de "
                              "nuevo."));
    }
    QCOMPARE(conteos(), antes);
    QVERIFY(v.Venta.isEmpty());
    corte.reset();
    QCOMPARE(guarda(v, pagos, p).sNumComp, QStringLiteral("1"));
    QCOMPARE(conteos()["ventas"], antes.at("ventas") + 1);
  }

  // After the data reset emptied the boxes, two workstations take the lock of the same box at
  // once: the second waits for the first's commit or rollback, and the box has its one row
  // back either way.
  void cajaBorradaSeBloqueaUnaVez_data() {
    QTest::addColumn<bool>("confirma");
    QTest::newRow("la primera se guarda") << true;
    QTest::newRow("la primera se deshace") << false;
  }
  void cajaBorradaSeBloqueaUnaVez() {
    QFETCH(bool, confirma);
    conn().ExecuteDirect(QStringLiteral("DELETE FROM cajas"));
    auto primera = folder_->connect();
    auto tr = std::make_unique<db::TTransaccion>(*primera);
    QVERIFY(VentaGuardado::BloqueaCaja(*primera, 3));
    std::atomic<bool> bloqueada{false};
    QString error;
    std::thread segunda([&] {
      try {
        auto cn = folder_->connect();
        db::TTransaccion t(*cn);
        bloqueada = VentaGuardado::BloqueaCaja(*cn, 3);
        t.Commit();
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    });
    QThread::msleep(700);
    const bool esperaba = !bloqueada && error.isEmpty();
    if (confirma)
      tr->Commit();
    tr.reset();
    segunda.join();
    QVERIFY(esperaba);
    QCOMPARE(error, QString());
    QVERIFY(bloqueada.load());
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM cajas WHERE numero = 3")), 1);
  }

  // After the data reset emptied the boxes, a box's first document gives its row back and holds
  // its lock: a cut of every box taken at that moment finds that row and waits for the document
  // (here its lock wait runs out at once), instead of finding no row to wait for.
  void cajaBorradaDetieneCorteDeTodas() {
    conn().ExecuteDirect(QStringLiteral("DELETE FROM cajas"));
    auto venta = folder_->connect();
    db::TTransaccion vendiendo(*venta);
    QVERIFY(VentaGuardado::BloqueaCaja(*venta, 3));
    auto corte = folder_->connect();
    corte->LockTimeout = 0;  // not waiting, the lock wait runs out at once
    db::TTransaccion cortando(*corte);
    QVERIFY(!VentaGuardado::BloqueaCaja(*corte, 0));
  }

  // A cut stored by a workstation whose clock runs ten minutes ahead (of the box, or of every
  // box): a sale stored after it falls into the window of the next cut of its box and into that
  // of the next cut of every box, each taken at once, instead of into the closed window of the
  // cut stored before it.
  void ventaTrasCorteAdelantado_data() {
    QTest::addColumn<int>("cajaCorte");
    QTest::newRow("corte de la caja") << 1;
    QTest::newRow("corte de todas") << 0;
  }
  void ventaTrasCorteAdelantado() {
    QFETCH(int, cajaCorte);
    const QDateTime adelantado = QDateTime::currentDateTime().addSecs(600);
    CorteRegistros::GuardarCorteZ(conn(), adelantado.addSecs(-3600), adelantado, QStringLiteral("1"),
                                  QString::number(cajaCorte));
    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"), "10", "1");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    const TGuardado g = guarda(v, pagos, parametrosDe(v, tienda_));
    const QDateTime sello = valor(QStringLiteral("SELECT FechaHora FROM ventas WHERE clave = :p0"), {g.Venta.toInt()})
                                .toDateTime();
    QCOMPARE(sello, g.FechaHora);
    for (int caja : {1, 0}) {
      const QDateTime inicio = CorteRegistros::FinUltimoCorte(conn(), caja);
      const QDateTime fin = CorteLote::FinCorteNuevo(conn(), caja);
      QVERIFY2(sello > inicio && sello <= fin, qPrintable(QStringLiteral("caja %1: %2 fuera de (%3, %4]")
                                                              .arg(caja)
                                                              .arg(sello.toString(Qt::ISODateWithMs),
                                                                   inicio.toString(Qt::ISODateWithMs),
                                                                   fin.toString(Qt::ISODateWithMs))));
    }
  }

  // A cut of the sale's box stored after the sale by a workstation whose clock runs ten minutes
  // ahead: the sale's cancellation, stored after that cut, is stamped after its end, so the next
  // cut of the box hands the sale's money back, instead of no cut.
  void cancelacionTrasCorteAdelantado() {
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "1");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    guarda(v, pagos, parametrosDe(v, tienda_));
    const QDateTime adelantado = QDateTime::currentDateTime().addSecs(600);
    CorteRegistros::GuardarCorteZ(conn(), adelantado.addSecs(-3600), adelantado, QStringLiteral("1"),
                                  QStringLiteral("1"));
    QVERIFY(CancelaVenta::CancelaVenta(conn(), v.Venta.toInt(), QStringLiteral("TICKET"), tienda_));
    const QDateTime sello =
        valor(QStringLiteral("SELECT FechaHoraCancela FROM ventas WHERE clave = :p0"), {v.Venta.toInt()}).toDateTime();
    QVERIFY2(sello > CorteRegistros::FinUltimoCorte(conn(), 1) && sello <= CorteLote::FinCorteNuevo(conn(), 1),
             qPrintable(sello.toString(Qt::ISODateWithMs)));
  }

  // Another workstation makes the pencils' box one of 10 instead of 12 while a sale of 2 boxes
  // is being saved: the stock moved, the line's row (factor and cost) and the stock history's
  // quantity moved take the one factor the save read, 12.
  void unFactorPorGuardado_data() {
    QTest::addColumn<int>("paso");
    QTest::newRow("tras el historial del movimiento") << 4;
    QTest::newRow("antes de mover la existencia") << 13;
  }
  void unFactorPorGuardado() {
    QFETCH(int, paso);
    const int lapiz = articulo(kLapiz);
    const int caja = testenv::UnidadDe(conn(), QStringLiteral("CAJA"));
    QVERIFY(caja > 0);
    db::TSql(conn(), QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_base, unidad_base) "
                                    "VALUES (:a, :u, 12, (SELECT unidade FROM articulos WHERE clave = :a))"))
        .p(QStringLiteral("a"), lapiz)
        .p(QStringLiteral("u"), caja)
        .Ejecuta();
    const Currency costo = dinero(QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = :p0"), {lapiz});
    const Currency stock0 = Existencias::Existencia(conn(), tienda_, lapiz);
    TVenta v;
    v.Comprobante = QStringLiteral("TICKET");
    v.TipoComprobante = VentaGuardado::LetraComprobante(v.Comprobante);
    v.VentaRef = QStringLiteral("null");
    v.Ticket = 3;
    testenv::AgregaLinea(conn(), v, testenv::CodigoDe(conn(), QString::fromUtf8(kLapiz)), c("2"), caja, c("100"));
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("200"));
    TParametros p = parametrosDe(v, tienda_);
    auto otra = folder_->connect();
    p.DespuesDePaso = [&](int n) {
      if (n != paso) return;
      db::TSql(*otra, QStringLiteral("UPDATE equivalencias SET cantidad_base = 10 WHERE articulo = :a AND unidad_equi = :u"))
          .p(QStringLiteral("a"), lapiz)
          .p(QStringLiteral("u"), caja)
          .Ejecuta();
    };
    guarda(v, pagos, p);
    QCOMPARE(valor(QStringLiteral("SELECT cantidad_base FROM equivalencias WHERE articulo = :p0"), {lapiz}).toString(),
             QStringLiteral("10"));

    const int venta = v.Venta.toInt();
    QCOMPARE(stock0 - Existencias::Existencia(conn(), tienda_, lapiz), c("24"));
    QCOMPARE(dinero(QStringLiteral("SELECT cantidadequi FROM ventasdet WHERE venta = :p0"), {venta}), c("12"));
    QCOMPARE(dinero(QStringLiteral("SELECT costo FROM ventasdet WHERE venta = :p0"), {venta}), costo * 12);
    QCOMPARE(dinero(QStringLiteral("SELECT d.cantidadequi FROM historialexistenciadet d "
                                   "JOIN historialexistencia h ON (h.clave = d.historial) "
                                   "WHERE h.cvemovto = :p0 AND d.modulo = :p1"),
                    {venta, int(rezConsts::seOnChange)}),
             c("12"));
  }

  // Another workstation makes the school kit one of 3 pencils instead of 2 while a sale of one
  // kit is being saved: the pencils' stock moved, the kit's component row and the stock
  // history's quantity moved take the one make-up the save read, 2 pencils.
  void unaComposicionPorGuardado_data() { unFactorPorGuardado_data(); }
  void unaComposicionPorGuardado() {
    QFETCH(int, paso);
    const int lapiz = articulo(kLapiz);
    const int kit = articulo(kKit);
    QCOMPARE(dinero(QStringLiteral("SELECT cantidad FROM juegos WHERE clave = :p0 AND articulo = :p1"), {kit, lapiz}),
             c("2"));
    const Currency stock0 = Existencias::Existencia(conn(), tienda_, lapiz);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "50", "1", kKit);
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("50"));
    TParametros p = parametrosDe(v, tienda_);
    auto otra = folder_->connect();
    p.DespuesDePaso = [&](int n) {
      if (n != paso) return;
      db::TSql(*otra, QStringLiteral("UPDATE juegos SET cantidad = 3 WHERE clave = :k AND articulo = :a"))
          .p(QStringLiteral("k"), kit)
          .p(QStringLiteral("a"), lapiz)
          .Ejecuta();
    };
    guarda(v, pagos, p);
    QCOMPARE(dinero(QStringLiteral("SELECT cantidad FROM juegos WHERE clave = :p0 AND articulo = :p1"), {kit, lapiz}),
             c("3"));

    const int venta = v.Venta.toInt();
    QCOMPARE(stock0 - Existencias::Existencia(conn(), tienda_, lapiz), c("2"));
    QCOMPARE(dinero(QStringLiteral("SELECT cantidad FROM ventasdet WHERE venta = :p0 AND juego > 0 AND articulo = :p1"),
                    {venta, lapiz}),
             c("2"));
    QCOMPARE(dinero(QStringLiteral("SELECT d.existencia FROM historialexistenciadet d "
                                   "JOIN historialexistencia h ON (h.clave = d.historial) "
                                   "WHERE h.cvemovto = :p0 AND d.modulo = :p1 AND d.articulo = :p2"),
                    {venta, int(rezConsts::seOnChange), lapiz}),
             c("2"));
  }

  // A numbering conflict met once makes the save run again: one sale, one document.
  void reintentaTrasConflicto() {
    const auto antes = conteos();
    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"), "10", "1");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("10"));
    TParametros p = parametrosDe(v, tienda_);
    int veces = 0;
    p.DespuesDePaso = [&](int paso) {
      if (paso == 5 && veces++ == 0) throw VentaGuardado::EConflictoFolio(QStringLiteral("prueba"));
    };
    const TGuardado g = guarda(v, pagos, p);
    QCOMPARE(veces, 2);
    QCOMPARE(g.sNumComp, QStringLiteral("1"));
    QCOMPARE(conteos()["ventas"], antes.at("ventas") + 1);
    QCOMPARE(conteos()["comprobantes"], antes.at("comprobantes") + 1);
  }

  // A failure after any step leaves no row of the sale, the stock as it was and the open
  // ticket's rows in place; the ticket keeps its own values.
  void fallaEnUnPaso_data() {
    QTest::addColumn<int>("paso");
    for (int paso : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
      QTest::newRow(qPrintable(QStringLiteral("paso %1").arg(paso))) << paso;
  }
  void fallaEnUnPaso() {
    QFETCH(int, paso);
    config_.PromocionChoice = 1;
    ticketsAbiertos();
    db::TSql tarjeta(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('T-1', 100) RETURNING clave"));
    tarjeta.Ejecuta();
    const int lapiz = articulo(kLapiz);
    const Currency stock0 = Existencias::Existencia(conn(), tienda_, lapiz);
    const auto antes = conteos();

    TVenta v;
    llena(conn(), v, QStringLiteral("NOTA"), "116", "2");
    v.Cliente = 0;
    v.Vendedor = cuenta(QStringLiteral("SELECT MIN(clave) FROM vendedores"));
    v.CveIDCard = tarjeta.q.FieldByName(QStringLiteral("clave")).AsInteger();
    v.IDCard = QStringLiteral("T-1");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("200"));
    pago(pagos, 7, PagoTypes::kModoMonedero, c("32"));
    TParametros p = parametrosDe(v, tienda_);
    p.DespuesDePaso = [paso](int n) {
      if (n == paso) throw EPasoFallido();
    };
    QVERIFY_THROWS_EXCEPTION(EPasoFallido, guarda(v, pagos, p));

    QCOMPARE(conteos(), antes);
    QCOMPARE(Existencias::Existencia(conn(), tienda_, lapiz), stock0);
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = 'T-1'")), c("100"));
    QCOMPARE(valor(QStringLiteral("SELECT MAX(ultventa) FROM vendedores")), QVariant());
    QCOMPARE(abiertos(3), 2);
    QVERIFY(v.Venta.isEmpty());
    QCOMPARE(v.Cliente, 0);

    // The same ticket saves afterwards.
    p.DespuesDePaso = nullptr;
    const TGuardado g = guarda(v, pagos, p);
    QCOMPARE(g.sNumComp, QStringLiteral("1"));
    QCOMPARE(abiertos(3), 0);
  }

  // Points: 157.50 at 10 pesos a point gives 15.75 on the card; no points without the card
  // prefix set or with 0 pesos per point; a card typed without its row gets one.
  void puntos_data() {
    QTest::addColumn<QString>("idcard");
    QTest::addColumn<QString>("ppesos");
    QTest::addColumn<bool>("conFila");
    QTest::addColumn<QString>("esperado");  // points on the card after the sale; empty: no row
    QTest::newRow("diez pesos por punto") << "77" << "10" << true << "15.75";
    QTest::newRow("sin prefijo de tarjeta") << "" << "10" << true << "0";
    QTest::newRow("cero pesos por punto") << "77" << "0" << true << "0";
    QTest::newRow("tarjeta sin fila") << "77" << "10" << false << "15.75";
  }
  void puntos() {
    QFETCH(QString, idcard);
    QFETCH(QString, ppesos);
    QFETCH(bool, conFila);
    QFETCH(QString, esperado);
    config_.PromocionChoice = 0;
    config_.IDCard = idcard;
    config_.PPesos = *Currency::parse(ppesos);
    config_.PPuntos = Currency(1);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "157.50", "1");
    TParametros p = parametrosDe(v, tienda_);
    QCOMPARE(p.rTotal, c("157.50"));
    p.sTarjeta = QStringLiteral("7700123");
    if (conFila) {
      db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('7700123', 0) RETURNING clave"));
      t.Ejecuta();
      v.CveIDCard = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
      v.IDCard = QStringLiteral("7700123");
    }
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("157.50"));
    const TGuardado g = guarda(v, pagos, p);
    if (idcard.isEmpty()) {
      QCOMPARE(valor(QStringLiteral("SELECT uventa FROM puntos WHERE idcard = '7700123'")), QVariant());
      return;
    }
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM puntos WHERE idcard = '7700123'")), 1);
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'")), *Currency::parse(esperado));
    QCOMPARE(valor(QStringLiteral("SELECT uventa FROM puntos WHERE idcard = '7700123'")).toString(), g.sNumComp);
    QCOMPARE(valor(QStringLiteral("SELECT fechauventa FROM puntos WHERE idcard = '7700123'")).toDate(), g.FechaHora.date());
  }

  // Only a sale moves the card: a quotation, an order or an adjustment with the
  // card earns neither points nor electronic money.
  void puntosSoloEnVentas_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<int>("esquema");       // 0 points, 1 electronic money
    QTest::addColumn<QString>("esperado");  // the card's balance after the save (from 500)
    for (int esquema : {0, 1}) {
      const QString e = esquema == 0 ? QStringLiteral("puntos: ") : QStringLiteral("monedero: ");
      QTest::newRow(qPrintable(e + "ticket")) << "TICKET" << esquema << (esquema == 0 ? "515.75" : "507.875");
      for (const char* doc : {"COTIZACION", "PEDIDO", "AJUSTE"})
        QTest::newRow(qPrintable(e + doc)) << doc << esquema << "500";
    }
  }
  void puntosSoloEnVentas() {
    QFETCH(QString, comprobante);
    QFETCH(int, esquema);
    QFETCH(QString, esperado);
    esquemaQueGana(esquema);
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('7700123', 500) RETURNING clave"));
    t.Ejecuta();
    TVenta v;
    llena(conn(), v, comprobante, "157.50", "1");
    v.CveIDCard = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
    v.IDCard = QStringLiteral("7700123");
    TParametros p = parametrosDe(v, tienda_);
    p.sTarjeta = v.IDCard;
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("157.50"));
    guarda(v, pagos, p);
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '7700123'")), *Currency::parse(esperado));
    if (comprobante != QLatin1String("TICKET"))
      QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM MONEDERO_HISTORIAL")), 0);
  }

  // Electronic money: 300.00 cash and 50.00 of the card's money, 20.00 of excluded lines, a
  // 5 % band from 0 to 500: the card loses 50.00 and gains 14.00 on a base of 280.00. The
  // bands' edges and an empty table, and a sale without cash.
  void monedero_data() {
    QTest::addColumn<QString>("contado");
    QTest::addColumn<QString>("pagoMonedero");
    QTest::addColumn<bool>("tabla");
    QTest::addColumn<QString>("ganado");
    QTest::newRow("ejemplo") << "300" << "50" << true << "14";
    QTest::newRow("justo en el limite") << "520" << "0" << true << "25";   // base 500: first band, 5 %
    QTest::newRow("sobre todas las bandas") << "1520" << "0" << true << "150"; // base 1500: last band, 10 %
    QTest::newRow("sin tabla usa el porcentaje") << "300" << "50" << false << "5.60"; // 2 % of 280
    QTest::newRow("sin efectivo") << "0" << "50" << true << "0";
  }
  void monedero() {
    QFETCH(QString, contado);
    QFETCH(QString, pagoMonedero);
    QFETCH(bool, tabla);
    QFETCH(QString, ganado);
    config_.PromocionChoice = 1;
    config_.PorcentajeDE = 2.0;
    if (tabla) {
      db::TSql(conn(), QStringLiteral("INSERT INTO tabuladorDE (TotalInicial, TotalFinal, porcentaje) VALUES (500, 1000, 10)")).Ejecuta();
      db::TSql(conn(), QStringLiteral("INSERT INTO tabuladorDE (TotalInicial, TotalFinal, porcentaje) VALUES (0, 500, 5)")).Ejecuta();
    }
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('M-9', 100) RETURNING clave"));
    t.Ejecuta();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "10", "1");
    const QString codigo = testenv::CodigoDe(conn(), QString::fromUtf8(kBorrador));
    VentasTypes::TArticuloItem* excluida = testenv::AgregaLinea(conn(), v, codigo, c("1"), 0, c("20"));
    excluida->IsExcluido = true;
    QCOMPARE(excluida->Importe, c("20"));
    v.CveIDCard = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
    v.IDCard = QStringLiteral("M-9");
    TPagosManager pagos;
    if (*Currency::parse(contado) > Currency()) pago(pagos, 1, PagoTypes::kModoContado, *Currency::parse(contado));
    if (*Currency::parse(pagoMonedero) > Currency())
      pago(pagos, 7, PagoTypes::kModoMonedero, *Currency::parse(pagoMonedero));
    else
      pago(pagos, 2, PagoTypes::kModoTarjeta, c("5"));
    const TGuardado g = guarda(v, pagos, parametrosDe(v, tienda_));

    const Currency pagado = *Currency::parse(pagoMonedero), gano = *Currency::parse(ganado);
    QCOMPARE(v.ImporteTotalExcluido, c("20"));
    QCOMPARE(v.ImportePagoContado, *Currency::parse(contado));
    QCOMPARE(v.ImportePagoMonederoElectronico, pagado);
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = 'M-9'")), c("100") - pagado + gano);
    QCOMPARE(cuenta(QStringLiteral("SELECT COUNT(*) FROM PAGOSMONEDERO")), pagado > Currency() ? 1 : 0);
    db::TSql h(conn(), QStringLiteral("SELECT tipo, importe, saldoanterior, saldo, venta, credencial FROM MONEDERO_HISTORIAL "
                                      "ORDER BY tipo DESC"));
    QStringList filas;
    for (db::TZQuery& q = h.Abre(); !q.Eof(); q.Next()) {
      filas << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.Fields(0).AsString(), q.Fields(1).AsCurrency().toString(), q.Fields(2).AsCurrency().toString(),
                        q.Fields(3).AsCurrency().toString());
      QCOMPARE(q.Fields(4).AsString(), g.sNumComp);
      QCOMPARE(q.Fields(5).AsString(), QStringLiteral("M-9"));
    }
    QStringList esperadas;
    if (pagado > Currency())
      esperadas << QStringLiteral("P %1 100.00 %2").arg(pagado.toString(), (c("100") - pagado).toString());
    if (gano > Currency())
      esperadas << QStringLiteral("G %1 %2 %3")
                       .arg(gano.toString(), (c("100") - pagado).toString(), (c("100") - pagado + gano).toString());
    QCOMPARE(filas, esperadas);
  }

  // The card kind the payment dialog offered was removed, given another mode or taken off the
  // sales at another workstation before the sale was saved: the sale is refused whole, naming
  // the kind, instead of storing a payment that no cut counts as it was taken.
  void tipoDePagoCambiadoEnOtraCaja_data() {
    QTest::addColumn<QString>("cambio");
    QTest::newRow("borrado") << "DELETE FROM tipopago WHERE clave = 2";
    QTest::newRow("ahora de efectivo") << "UPDATE tipopago SET modo = 'CONTADO' WHERE clave = 2";
    QTest::newRow("solo para compras") << "UPDATE tipopago SET aplica = 'C' WHERE clave = 2";
  }
  void tipoDePagoCambiadoEnOtraCaja() {
    QFETCH(QString, cambio);
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "50", "2");
    TPagosManager pagos;
    pago(pagos, 1, PagoTypes::kModoContado, c("40"));
    pago(pagos, 2, PagoTypes::kModoTarjeta, c("60"))->SetNombre(QStringLiteral("TARJETA"));
    auto otra = folder_->connect();
    db::TSql(*otra, cambio).Ejecuta();
    const auto antes = conteos();
    try {
      guarda(v, pagos, parametrosDe(v, tienda_));
      QFAIL("the sale was stored with a payment kind that changed");
    } catch (const VentaGuardado::ETipoPagoCambiado& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("El tipo de pago TARJETA se borró, cambió de modo o dejó de aceptarse en ventas en "
                              "otra caja mientras se cobraba. La venta no se guardó; cóbrela de nuevo."));
    }
    QCOMPARE(conteos(), antes);
    QVERIFY(v.Venta.isEmpty());
  }

  // Another register's sale takes 30.00 of the card's 100.00 and commits while this save is
  // storing the card's movements, just before this one spends or earns (5 % of the cash). The history
  // starts from the 70.00 the card held when this save changed it, each row's balance is
  // the one before it less or plus its amount, and the last one is what the card holds.
  void monederoHistorialConOtraCaja_data() {
    QTest::addColumn<QString>("pagoMonedero");
    QTest::addColumn<QString>("momento");  // the log line after which the other register commits
    QTest::addColumn<QStringList>("esperadas");
    QTest::newRow("al pagar con el monedero") << "50" << "se hizo un pago con monedero electronico de: "
                                              << QStringList{"P 50.00 70.00 20.00", "G 12.50 20.00 32.50"};
    QTest::newRow("al ganar dinero electrónico") << "0" << "Buscamos el porcentaje de monedero en el tabulador"
                                                 << QStringList{"G 15.00 70.00 85.00"};
  }
  void monederoHistorialConOtraCaja() {
    QFETCH(QString, pagoMonedero);
    QFETCH(QString, momento);
    QFETCH(QStringList, esperadas);
    config_.PromocionChoice = 1;
    config_.PorcentajeDE = 5.0;
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('M-7', 100) RETURNING clave"));
    t.Ejecuta();
    const int tarjeta = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
    TVenta v;
    llena(conn(), v, QStringLiteral("TICKET"), "150", "2");
    v.CveIDCard = tarjeta;
    v.IDCard = QStringLiteral("M-7");
    TPagosManager pagos;
    const Currency monedero = *Currency::parse(pagoMonedero);
    pago(pagos, 1, PagoTypes::kModoContado, c("300") - monedero);
    if (monedero > Currency()) pago(pagos, 7, PagoTypes::kModoMonedero, monedero);

    auto otra = folder_->connect();
    otra->LockTimeout = 0;  // a row this save holds is refused at once, never waited for here
    bool gastada = false;
    QString error;
    // Every log line is echoed to the test while the save runs; the level and the echo are
    // put back however it ends.
    struct Eco {
      synlog::TSynLogInfos nivel = synlog::TSynLog::Family().Level();
      explicit Eco(synlog::TOnLogEcho eco) {
        synlog::TSynLog::Family().SetLevel(synlog::TSynLogInfos::All());
        synlog::TSynLog::Family().SetEchoCustom(std::move(eco));
      }
      ~Eco() {
        synlog::TSynLog::Family().SetEchoCustom({});
        synlog::TSynLog::Family().SetLevel(nivel);
      }
    };
    {
      const Eco eco([&](synlog::TSynLog*, synlog::TSynLogInfo, const QString& texto) {
        if (gastada || !texto.startsWith(momento)) return true;
        gastada = true;
        try {
          db::TSql(*otra, QStringLiteral("UPDATE puntos SET puntos = puntos - 30 WHERE clave = :c"))
              .p(QStringLiteral("c"), tarjeta)
              .Ejecuta();
        } catch (const std::exception& e) {
          error = QString::fromUtf8(e.what());
        }
        return true;
      });
      guarda(v, pagos, parametrosDe(v, tienda_));
    }
    QVERIFY(gastada);
    QCOMPARE(error, QString());

    db::TSql h(conn(), QStringLiteral("SELECT tipo, importe, saldoanterior, saldo FROM MONEDERO_HISTORIAL "
                                      "WHERE credencial = 'M-7' ORDER BY tipo DESC"));
    QStringList filas;
    for (db::TZQuery& q = h.Abre(); !q.Eof(); q.Next())
      filas << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.Fields(0).AsString(), q.Fields(1).AsCurrency().toString(), q.Fields(2).AsCurrency().toString(),
                        q.Fields(3).AsCurrency().toString());
    QCOMPARE(filas, esperadas);
    QCOMPARE(dinero(QStringLiteral("SELECT puntos FROM puntos WHERE clave = :p0"), {tarjeta}).toString(),
             esperadas.last().section(QLatin1Char(' '), 3, 3));
  }
};

TOLVAR_QTEST_MAIN(TestVentaGuardado)
#include "tst_VentaGuardado.moc"
