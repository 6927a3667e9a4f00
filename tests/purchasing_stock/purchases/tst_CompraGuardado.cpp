// The purchase save and cancellation, without the screen: the rows a saved purchase leaves
// (header, payments, instalments, lines, costs, prices, stock per receiving warehouse, stock
// history, open rows gone), modifications and cancellations, refusals, a failure at every
// step leaving the database as it was, a conflict rerunning the save, a purchase and a sale
// of one article at once, and the day's cash cut before and after a cancellation.
#include "support/CatalogoCompras.h"
#include "support/TicketFixture.h"
#include "support/Ventanas.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/cut/CorteItems.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "catalogue/Existencias.h"
#include "catalogue/lists/Equivalencias.h"
#include "catalogue/sat/Cfdi.Classes.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/ConfigVentas.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>

using ComprasTypes::TCompra;
using money::Currency;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }
Currency c(const QString& texto) { return *Currency::parse(texto); }

// A failure made on purpose inside the save.
struct EFallaInyectada : std::runtime_error {
  EFallaInyectada() : std::runtime_error("falla inyectada") {}
};

} // namespace

class TestCompraGuardado : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<testenv::CatalogoCompras> cat_;
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  QString texto(const QString& sql, const QVariantList& args = {}) {
    db::TSql s(conn(), sql);
    for (int i = 0; i < args.size(); ++i) s.p(QStringLiteral("p%1").arg(i), args[i]);
    QStringList filas;
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      QStringList campos;
      for (int i = 0; i < q.FieldCount(); ++i) campos << (q.Fields(i).IsNull() ? QStringLiteral("null") : q.Fields(i).AsString().trimmed());
      filas << campos.join(QLatin1Char('|'));
    }
    return filas.join(QLatin1Char(';'));
  }
  int entero(const QString& sql, const QVariantList& args = {}) { return texto(sql, args).toInt(); }
  Currency stock(int almacen, int articulo) { return testenv::StockDe(conn(), almacen, articulo); }

  // Everything a save or a cancellation may write.
  QString estado() {
    QStringList partes;
    for (const char* sql :
         {"SELECT clave, proveedor, documento, estatus, total, tipo FROM compras ORDER BY clave",
          "SELECT compra, orden, articulo, cantidad, almacen FROM comprasdet ORDER BY compra, orden",
          "SELECT compra, tipopago, importe FROM compraspago ORDER BY compra, tipopago",
          "SELECT clave, compra, importe, numpago, estatus FROM xpagar ORDER BY clave",
          "SELECT COUNT(*) FROM HistorialExistencia", "SELECT COUNT(*) FROM HistorialExistenciaDet",
          "SELECT ticket, orden, clave FROM ComprasBackupDet ORDER BY ticket, orden",
          "SELECT cveAlmacen, cveArticulo, existencia FROM almacen_existencia ORDER BY cveAlmacen, cveArticulo",
          "SELECT clave, ult_costo, costoprom, precio1, ultcompra FROM articulos ORDER BY clave",
          "SELECT articulo, unidad, precio FROM precios ORDER BY articulo, unidad, precio",
          "SELECT articulo, proveedor, costo FROM articulo_proveedores ORDER BY articulo, proveedor, costo",
          "SELECT articulo, unidad_equi, costo_equi FROM equivalencias ORDER BY articulo, unidad_equi",
          "SELECT clave, ultcompra FROM proveedores ORDER BY clave"})
      partes << texto(QString::fromLatin1(sql));
    return partes.join(QLatin1Char('\n'));
  }

  // The open rows of the purchase, as the screen wrote them while it was captured.
  void guardaAbiertas(const TCompra& compra) {
    ComprasAreas::TComprasAreas areas(conn());
    areas.Caja = 1;
    areas.Usuario = 1;
    for (const auto& l : compra.List()) areas.GuardaRenglon(compra, *l);
  }

  // A purchase of 3 pieces of Normal at 10 in TIENDA, 2 boxes of Cajas at 120 in BODEGA, a kit
  // and a not-stocked line; its key.
  int compraDeCuatro(TCompra& compra, const QString& documento, CompraGuardado::TParametros* fuera = nullptr) {
    testenv::PreparaCompra(compra, cat_->Proveedor, documento);
    compra.Ticket = 5;
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("3"), c("10"), 0, cat_->Tienda);
    testenv::RenglonCompra(conn(), compra, cat_->Cajas, c("2"), c("120"), cat_->Caja, cat_->Bodega);
    testenv::RenglonCompra(conn(), compra, cat_->Kit, c("1"), c("50"), 0, cat_->Tienda);
    testenv::RenglonCompra(conn(), compra, cat_->SinExistencia, c("1"), c("20"), 0, cat_->Tienda);
    guardaAbiertas(compra);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    p.bCompraAbierta = true;
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    if (fuera) *fuera = p;
    return CompraGuardado::GuardaCompra(conn(), compra, pagos, p).Clave;
  }

  // The save refused with the message: nothing stored, the purchase without a key.
  void rechazada(TCompra& compra, const CompraGuardado::TParametros& p, const QString& mensaje) {
    const QString antes = estado();
    try {
      CompraGuardado::GuardaCompra(conn(), compra, {}, p);
      QFAIL("saved");
    } catch (const CompraGuardado::ECompraError& e) {
      QCOMPARE(e.Mensaje(), mensaje);
    }
    QCOMPARE(estado(), antes);
    QCOMPARE(compra.Clave, 0);
  }

  // A purchase of 2 pieces of Normal at 10 in TIENDA, paid in cash (pagos): its parameters.
  CompraGuardado::TParametros compraDeDos(TCompra& compra, const QString& documento, PagoTypes::TPagosManager& pagos) {
    testenv::PreparaCompra(compra, cat_->Proveedor, documento);
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("2"), c("10"), 0, cat_->Tienda);
    const CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    testenv::PagoContado(pagos, p.rTotal);
    return p;
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    cat_ = std::make_unique<testenv::CatalogoCompras>(conn());
  }
  void cleanup() {
    cat_.reset();
    testenv::CierraDemo(folder_);
  }

  void compraDeContado() {
    TCompra compra;
    CompraGuardado::TParametros p;
    const int clave = compraDeCuatro(compra, QStringLiteral("F-001"), &p);
    QVERIFY(clave > 0);
    QCOMPARE(compra.Clave, clave);
    // 3 × 10 + 16 % IVA, 2 × 120, 50, 20: 30 + 4.80 + 240 + 50 + 20 = 344.80 → 345.00.
    QCOMPARE(p.rTotal.toString(), c("345").toString());
    QCOMPARE(texto(QStringLiteral("SELECT proveedor, documento, estatus, total, caja, usuario, iva, tipo, descuento "
                                  "FROM compras WHERE clave = :p0"),
                   {clave}),
             QStringLiteral("%1|F-001|A|345|1|1|4.8|M|0").arg(cat_->Proveedor));
    QCOMPARE(texto(QStringLiteral("SELECT tipopago, importe FROM compraspago WHERE compra = :p0"), {clave}),
             QStringLiteral("1|345"));
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM xpagar WHERE compra = :p0"), {clave}), 0);
    QCOMPARE(texto(QStringLiteral("SELECT orden, articulo, cantidad, unidad, costo, iva, almacen, cantidad_cnt FROM "
                                  "comprasdet WHERE compra = :p0 ORDER BY orden"),
                   {clave}),
             QStringLiteral("0|%1|3|%2|10|16|%3|S;1|%4|2|%5|120|0|%6|S;"
                            "2|%7|1|%2|50|0|%3|S;3|%8|1|%2|20|0|%3|S")
                 .arg(cat_->Normal).arg(cat_->Pieza).arg(cat_->Tienda).arg(cat_->Cajas).arg(cat_->Caja)
                 .arg(cat_->Bodega).arg(cat_->Kit).arg(cat_->SinExistencia));
    const QStringList guids =
        texto(QStringLiteral("SELECT uuid FROM comprasdet WHERE compra = :p0"), {clave}).split(QLatin1Char(';'));
    QCOMPARE(guids.size(), 4);
    for (const QString& g : guids) {
      QCOMPARE(g.size(), 38);
      QVERIFY(g.startsWith(QLatin1Char('{')) && g.endsWith(QLatin1Char('}')));
    }
    QCOMPARE(QSet<QString>(guids.begin(), guids.end()).size(), 4);
    QCOMPARE(entero(QStringLiteral("SELECT ultcompra FROM proveedores WHERE clave = :p0"), {cat_->Proveedor}), clave);
    // Stock in each line's receiving warehouse: 2 boxes of 12 are 24 pieces in BODEGA.
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("3").toString());
    QCOMPARE(stock(cat_->Bodega, cat_->Cajas).toString(), c("24").toString());
    QCOMPARE(stock(cat_->Tienda, cat_->Cajas).toString(), Currency().toString());
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cveArticulo IN (:p0, :p1)"),
                    {cat_->Kit, cat_->SinExistencia}),
             0);
    // History: one header linked to the purchase, three rows per line that moved stock (the
    // kit and the not-stocked line moved none, so they have none: their stock before and after
    // would not differ by the quantity bought).
    const int historial =
        entero(QStringLiteral("SELECT clave FROM HistorialExistencia WHERE cveMovto = :p0 AND evento = 0"), {clave});
    QVERIFY(historial > 0);
    QCOMPARE(texto(QStringLiteral("SELECT modulo, orden, articulo, unidad, existencia, cantidadequi FROM "
                                  "HistorialExistenciaDet WHERE historial = :p0 ORDER BY modulo, orden"),
                   {historial}),
             QStringLiteral("0|0|%1|0|0|1;0|1|%2|0|0|1;"
                            "1|0|%1|%3|3|1;1|1|%2|%4|2|12;"
                            "2|0|%1|%3|3|1;2|1|%2|%3|24|1")
                 .arg(cat_->Normal).arg(cat_->Cajas).arg(cat_->Pieza).arg(cat_->Caja));
    // The open purchase's rows went with the commit.
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE ticket = 5")), 0);
  }

  // One line of one article under test, and what its article, prices and supplier cost become.
  void costos_data() {
    QTest::addColumn<QString>("pxp");          // articulos.precio_x_porcentaje
    QTest::addColumn<Currency>("porcentaje");  // articulos.porcentaje_precio
    QTest::addColumn<bool>("iva");             // the article carries IVA 16
    QTest::addColumn<bool>("caja");            // bought by the box of 12 (use_porc 1, 20 %)
    // The supplier already has a cost for it (5): the cost known before the purchase, which
    // the average takes.
    QTest::addColumn<bool>("surtido");
    QTest::addColumn<Currency>("ultimo");      // ult_costo and costoprom before
    QTest::addColumn<Currency>("costo");
    QTest::addColumn<Currency>("descuento");
    // After: ult_costo, costoprom, precio1, piece price, box price, supplier cost, costo_equi.
    QTest::addColumn<QString>("esperado");
    const Currency cero;
    QTest::newRow("promedio con el costo anterior") << "0" << cero << false << false << false << c("10") << c("20") << cero
                                                    << "20|15|15|15|-|20|-";
    QTest::newRow("sin costo anterior") << "0" << cero << false << false << false << cero << c("20") << cero
                                        << "20|20|15|15|-|20|-";
    QTest::newRow("el descuento divide") << "0" << cero << false << false << true << cero << c("110") << c("10")
                                         << "100|57.5|15|15|-|110|-";
    QTest::newRow("costo cero no toca los costos") << "0" << cero << false << false << true << c("7") << cero << cero
                                                   << "7|7|15|15|-|0|-";
    QTest::newRow("precio por porcentaje") << "1" << c("50") << true << false << false << cero << c("10") << cero
                                           << "10|10|17.4|17.4|-|10|-";
    // The article window's price for the same cost and margin, to the cent: 10 × 1.33 × 1.16 =
    // 15.428 → 15.43; 10 × 1.12345 × 1.16 = 13.032 → 13.03 (the margin is not cut first).
    QTest::newRow("precio por margen al centavo") << "1" << c("33") << true << false << false << cero << c("10") << cero
                                                  << "10|10|15.43|15.43|-|10|-";
    QTest::newRow("margen con decimales") << "1" << c("12.345") << true << false << false << cero << c("10") << cero
                                          << "10|10|13.03|13.03|-|10|-";
    QTest::newRow("precio por porcentaje sin costo") << "1" << c("50") << true << false << false << c("7") << cero
                                                     << cero << "7|7|15|15|-|0|-";
    // The box: 120 for 12 pieces is 10 a piece; the piece's price follows it, the box's own
    // price follows its use_porc (120 + 20 %), the supplier cost is per piece.
    QTest::newRow("precio por porcentaje de la caja") << "1" << c("50") << true << true << true << cero << c("120")
                                                      << cero << "10|7.5|17.4|17.4|144|10|120";
    QTest::newRow("caja sin costo") << "0" << cero << false << true << false << c("7") << cero << cero
                                    << "7|7|15|15|170|0|0";
    QTest::newRow("caja sin costo ya surtida") << "0" << cero << false << true << true << c("7") << cero << cero
                                               << "7|7|15|15|170|5|0";
  }
  void costos() {
    QFETCH(QString, pxp);
    QFETCH(Currency, porcentaje);
    QFETCH(bool, iva);
    QFETCH(bool, caja);
    QFETCH(bool, surtido);
    QFETCH(Currency, ultimo);
    QFETCH(Currency, costo);
    QFETCH(Currency, descuento);
    QFETCH(QString, esperado);
    const int art = cat_->Articulo(QStringLiteral("ARTICULO DE COSTOS"), 3, ultimo);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET precio_x_porcentaje = :x, porcentaje_precio = :p WHERE clave = :a"))
        .p(QStringLiteral("x"), pxp)
        .c(QStringLiteral("p"), porcentaje)
        .p(QStringLiteral("a"), art)
        .Ejecuta();
    if (iva)
      db::TSql(conn(), QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, :i)"))
          .p(QStringLiteral("a"), art)
          .p(QStringLiteral("i"), cat_->Iva16)
          .Ejecuta();
    if (caja) cat_->CajaDe(art, Currency(12), QStringLiteral("1"), c("20"));
    if (surtido)
      db::TSql(conn(), QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (:a, :p, 5)"))
          .p(QStringLiteral("a"), art)
          .p(QStringLiteral("p"), cat_->Proveedor)
          .Ejecuta();
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("COSTOS"));
    testenv::RenglonCompra(conn(), compra, art, c("1"), costo, caja ? cat_->Caja : 0, cat_->Tienda, descuento);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE"));
    p.bArtProveedor = true;
    CompraGuardado::GuardaCompra(conn(), compra, {}, p);

    const QString piezaYCaja =
        texto(QStringLiteral("SELECT precio FROM precios WHERE articulo = :p0 AND unidad = :p1"), {art, cat_->Pieza}) +
        QLatin1Char('|') +
        (caja ? texto(QStringLiteral("SELECT precio FROM precios WHERE articulo = :p0 AND unidad = :p1"), {art, cat_->Caja})
              : QStringLiteral("-"));
    const QString proveedor =
        texto(QStringLiteral("SELECT costo FROM articulo_proveedores WHERE articulo = :p0 AND proveedor = :p1"),
              {art, cat_->Proveedor});
    const QString equi = caja ? texto(QStringLiteral("SELECT costo_equi FROM equivalencias WHERE articulo = :p0"), {art})
                              : QStringLiteral("-");
    QCOMPARE(texto(QStringLiteral("SELECT ult_costo, costoprom, precio1 FROM articulos WHERE clave = :p0"), {art}) +
                 QLatin1Char('|') + piezaYCaja + QLatin1Char('|') + proveedor + QLatin1Char('|') + equi,
             esperado);
    QCOMPARE(entero(QStringLiteral("SELECT ultcompra FROM articulos WHERE clave = :p0"), {art}), compra.Clave);
    // One supplier row whatever it was before.
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulo_proveedores WHERE articulo = :p0"), {art}), 1);
  }

  // A line returned to the supplier (negative quantity) takes its pieces out of the store; it
  // is no purchase at its cost. The article's last and average costs, its prices, the box's
  // cost and price and the supplier's cost stay those its purchases left, whatever cost the
  // returned line carries and wherever it stands in the purchase. The article costs 10 (its
  // supplier's cost too), is priced by a 50 % margin with IVA 16 (15 as stored), and its box
  // of 12 (use_porc 1, 20 %) is priced 170.
  void devolucionNoEsCosto_data() {
    QTest::addColumn<bool>("caja");              // the lines are boxes of 12
    QTest::addColumn<QList<int>>("cantidades");  // per line, in order; negative: returned
    QTest::addColumn<QList<int>>("costos");      // per line
    // After: ult_costo, costoprom, precio1, piece price, box price, supplier cost, costo_equi,
    // and the stock moved.
    QTest::addColumn<QString>("esperado");
    QTest::newRow("solo devolucion") << false << QList<int>{-2} << QList<int>{8} << "10|10|15|15|-|10|-|-2.00";
    QTest::newRow("compra y luego devolucion")
        << false << QList<int>{3, -1} << QList<int>{12, 8} << "12|11|20.88|20.88|-|12|-|2.00";
    QTest::newRow("devolucion y luego compra")
        << false << QList<int>{-1, 3} << QList<int>{8, 12} << "12|11|20.88|20.88|-|12|-|2.00";
    QTest::newRow("caja devuelta") << true << QList<int>{-1} << QList<int>{96} << "10|10|15|15|170|10|0|-12.00";
  }
  void devolucionNoEsCosto() {
    QFETCH(bool, caja);
    QFETCH(QList<int>, cantidades);
    QFETCH(QList<int>, costos);
    QFETCH(QString, esperado);
    const int art = cat_->Articulo(QStringLiteral("ARTICULO DEVUELTO"), 3, c("10"));
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET precio_x_porcentaje = '1', porcentaje_precio = 50 "
                                    "WHERE clave = :a"))
        .p(QStringLiteral("a"), art)
        .Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, :i)"))
        .p(QStringLiteral("a"), art)
        .p(QStringLiteral("i"), cat_->Iva16)
        .Ejecuta();
    if (caja) cat_->CajaDe(art, Currency(12), QStringLiteral("1"), c("20"));
    db::TSql(conn(), QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (:a, :p, 10)"))
        .p(QStringLiteral("a"), art)
        .p(QStringLiteral("p"), cat_->Proveedor)
        .Ejecuta();
    const Currency antes = stock(cat_->Tienda, art);
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("DEVOLUCION"));
    for (int i = 0; i < cantidades.size(); ++i)
      testenv::RenglonCompra(conn(), compra, art, Currency(cantidades[i]), Currency(costos[i]), caja ? cat_->Caja : 0,
                             cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE"));
    p.bArtProveedor = true;
    CompraGuardado::GuardaCompra(conn(), compra, {}, p);

    const QString precio = QStringLiteral("SELECT precio FROM precios WHERE articulo = :p0 AND unidad = :p1");
    QCOMPARE(texto(QStringLiteral("SELECT ult_costo, costoprom, precio1 FROM articulos WHERE clave = :p0"), {art}) +
                 QLatin1Char('|') + texto(precio, {art, cat_->Pieza}) + QLatin1Char('|') +
                 (caja ? texto(precio, {art, cat_->Caja}) : QStringLiteral("-")) + QLatin1Char('|') +
                 texto(QStringLiteral("SELECT costo FROM articulo_proveedores WHERE articulo = :p0 AND proveedor = :p1"),
                       {art, cat_->Proveedor}) +
                 QLatin1Char('|') +
                 (caja ? texto(QStringLiteral("SELECT costo_equi FROM equivalencias WHERE articulo = :p0"), {art})
                       : QStringLiteral("-")) +
                 QLatin1Char('|') + (stock(cat_->Tienda, art) - antes).toString(),
             esperado);
  }

  // The cost known before the purchase, which the average takes, is the one stored when the
  // purchase is saved: the supplier's registered cost of the article, else the article's last
  // cost. A purchase of the article saved at another workstation after these lines were
  // captured (an open purchase may wait for days) counts; every line of the article in this
  // purchase takes the cost known before the purchase, not the one an earlier line stored.
  void costoAnteriorAlGuardar_data() {
    QTest::addColumn<QString>("otra");       // the other workstation's supplier: none, the same, another
    QTest::addColumn<QList<int>>("costos");  // this purchase's lines of the article, one piece each
    QTest::addColumn<QString>("esperado");   // ult_costo|costoprom afterwards
    // The article's last cost is 10 when the lines are captured; the other workstation buys
    // one at 33 less 10 %: last cost 30, the supplier's cost 33.
    QTest::newRow("nadie más") << QString() << QList<int>{20} << "20|15";
    QTest::newRow("otra estación, el mismo proveedor") << "mismo" << QList<int>{20} << "20|26.5";
    QTest::newRow("otra estación, otro proveedor") << "otro" << QList<int>{20} << "20|25";
    QTest::newRow("dos renglones del artículo") << "mismo" << QList<int>{20, 40} << "40|36.5";
  }
  void costoAnteriorAlGuardar() {
    QFETCH(QString, otra);
    QFETCH(QList<int>, costos);
    QFETCH(QString, esperado);
    const int art = cat_->Articulo(QStringLiteral("ARTICULO DE COSTO ANTERIOR"), 3, c("10"));
    TCompra aqui;
    testenv::PreparaCompra(aqui, cat_->Proveedor, QStringLiteral("CAPTURADA ANTES"));
    for (int costo : costos) testenv::RenglonCompra(conn(), aqui, art, c("1"), Currency(costo), 0, cat_->Tienda);
    if (!otra.isEmpty()) {
      int proveedor = cat_->Proveedor;
      if (otra == QLatin1String("otro")) {
        proveedor = entero(QStringLiteral("SELECT MAX(clave) + 1 FROM proveedores"));
        db::TSql(conn(), QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (:c, 'OTRO', 'A')"))
            .p(QStringLiteral("c"), proveedor)
            .Ejecuta();
      }
      TCompra alla;
      testenv::PreparaCompra(alla, proveedor, QStringLiteral("OTRA ESTACION"));
      testenv::RenglonCompra(conn(), alla, art, c("1"), c("33"), 0, cat_->Tienda, c("10"));
      CompraGuardado::GuardaCompra(conn(), alla, {},
                                   testenv::ParametrosCompra(alla, cat_->Tienda, QStringLiteral("AJUSTE")));
    }
    CompraGuardado::GuardaCompra(conn(), aqui, {}, testenv::ParametrosCompra(aqui, cat_->Tienda, QStringLiteral("AJUSTE")));
    QCOMPARE(texto(QStringLiteral("SELECT ult_costo, costoprom FROM articulos WHERE clave = :p0"), {art}), esperado);
  }

  // The article's pricing changed at another register after the line was captured (the open
  // purchase may wait for days): the save prices by the article as stored, not by the line's
  // copy of its margin.
  void margenCambiadoDespues_data() {
    QTest::addColumn<QString>("pxp");          // stored after the capture
    QTest::addColumn<Currency>("porcentaje");  // stored after the capture
    QTest::addColumn<QString>("precio");       // precio1 and the piece's price afterwards
    QTest::newRow("ya no sigue al costo") << "0" << c("50") << "20";
    QTest::newRow("otro margen") << "1" << c("30") << "15.08";
    QTest::newRow("ahora sigue al costo") << "1" << c("25") << "14.5";
  }
  void margenCambiadoDespues() {
    QFETCH(QString, pxp);
    QFETCH(Currency, porcentaje);
    QFETCH(QString, precio);
    const int art = cat_->Articulo(QStringLiteral("ARTICULO DE MARGEN"), 3, c("7"));
    db::TSql(conn(), QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, :i)"))
        .p(QStringLiteral("a"), art)
        .p(QStringLiteral("i"), cat_->Iva16)
        .Ejecuta();
    // Captured as priced by a margin of 50 % ("ahora sigue al costo": captured at a fixed price).
    const bool antesFijo = QTest::currentDataTag() == QByteArray("ahora sigue al costo");
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET precio_x_porcentaje = :x, porcentaje_precio = 50 WHERE clave = :a"))
        .p(QStringLiteral("x"), antesFijo ? QStringLiteral("0") : QStringLiteral("1"))
        .p(QStringLiteral("a"), art)
        .Ejecuta();
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("MARGEN"));
    testenv::RenglonCompra(conn(), compra, art, c("1"), c("10"), 0, cat_->Tienda);
    // The article window of another register: a fixed price of 20, or another margin.
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET precio_x_porcentaje = :x, porcentaje_precio = :p, precio1 = 20 "
                                    "WHERE clave = :a"))
        .p(QStringLiteral("x"), pxp)
        .c(QStringLiteral("p"), porcentaje)
        .p(QStringLiteral("a"), art)
        .Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE precios SET precio = 20 WHERE articulo = :a")).p(QStringLiteral("a"), art).Ejecuta();
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE"));
    CompraGuardado::GuardaCompra(conn(), compra, {}, p);
    QCOMPARE(texto(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :p0"), {art}) + QLatin1Char('|') +
                 texto(QStringLiteral("SELECT precio FROM precios WHERE articulo = :p0 AND unidad = :p1"), {art, cat_->Pieza}),
             precio + QLatin1Char('|') + precio);
  }

  // A purchase that changes the public price of a kit's component (priced by a margin of 50 %
  // over its cost, no tax) records it in the kit as the article window does: the kit rows of
  // the article carry its public price; a purchase that leaves the price leaves them.
  void precioEnLosJuegos_data() {
    QTest::addColumn<QString>("pxp");
    QTest::addColumn<bool>("caja");        // bought by the box of 12
    QTest::addColumn<Currency>("costo");
    QTest::addColumn<QString>("precio");   // precio1 and the kit rows' price afterwards
    QTest::newRow("sigue al costo") << "1" << false << c("20") << "30";
    QTest::newRow("por caja") << "1" << true << c("240") << "30";
    QTest::newRow("precio fijo") << "0" << false << c("20") << "15";
  }
  void precioEnLosJuegos() {
    QFETCH(QString, pxp);
    QFETCH(bool, caja);
    QFETCH(Currency, costo);
    QFETCH(QString, precio);
    const int art = cat_->Articulo(QStringLiteral("ARTICULO DE JUEGO"), 3, c("7"));
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET precio_x_porcentaje = :x, porcentaje_precio = 50 WHERE clave = :a"))
        .p(QStringLiteral("x"), pxp)
        .p(QStringLiteral("a"), art)
        .Ejecuta();
    if (caja) cat_->CajaDe(art, Currency(12));
    const int otro = cat_->Articulo(QStringLiteral("OTRO JUEGO"), 1);
    for (int kit : {cat_->Kit, otro})
      db::TSql(conn(), QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (:k, :a, 2, 15)"))
          .p(QStringLiteral("k"), kit)
          .p(QStringLiteral("a"), art)
          .Ejecuta();
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("JUEGOS"));
    testenv::RenglonCompra(conn(), compra, art, c("1"), costo, caja ? cat_->Caja : 0, cat_->Tienda);
    CompraGuardado::GuardaCompra(conn(), compra, {}, testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE")));
    QCOMPARE(texto(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :p0"), {art}), precio);
    QCOMPARE(texto(QStringLiteral("SELECT clave, cantidad, precio FROM juegos WHERE articulo = :p0 ORDER BY clave"), {art}),
             QStringLiteral("%1|2|%3;%2|2|%3").arg(cat_->Kit).arg(otro).arg(precio));
    // The kit's other component keeps its own price.
    QCOMPARE(texto(QStringLiteral("SELECT precio FROM juegos WHERE clave = :p0 AND articulo = :p1"), {cat_->Kit, cat_->Normal}),
             QStringLiteral("1"));
  }

  // The box bought at a cost: its price follows its own percentage exactly as the equivalences
  // window prices it (no percentage cut to four decimals first).
  void precioDeLaCaja_data() {
    QTest::addColumn<Currency>("porcentaje");
    QTest::addColumn<Currency>("costo");
    QTest::addColumn<QString>("precio");
    QTest::newRow("veinte") << c("20") << c("120") << "144";
    QTest::newRow("con decimales") << c("12.345") << c("120") << "134.814";
    QTest::newRow("un tercio") << c("33.3333") << c("100") << "133.3333";
  }
  void precioDeLaCaja() {
    QFETCH(Currency, porcentaje);
    QFETCH(Currency, costo);
    QFETCH(QString, precio);
    const int art = cat_->Articulo(QStringLiteral("ARTICULO DE CAJA"), 3, c("7"));
    cat_->CajaDe(art, Currency(12), QStringLiteral("1"), porcentaje);
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("CAJA"));
    testenv::RenglonCompra(conn(), compra, art, c("1"), costo, cat_->Caja, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE"));
    CompraGuardado::GuardaCompra(conn(), compra, {}, p);
    QCOMPARE(texto(QStringLiteral("SELECT precio FROM precios WHERE articulo = :p0 AND unidad = :p1"), {art, cat_->Caja}),
             precio);
    QCOMPARE(Equivalencias::PrecioConPorcentaje(costo, porcentaje).toString(), c(precio.toLatin1().constData()).toString());
  }

  void credito_data() {
    QTest::addColumn<int>("pagos");
    QTest::addColumn<Currency>("parcialidad");
    QTest::addColumn<Currency>("interes");
    QTest::addColumn<QString>("esperado");   // importe, numpago, proximopago offset in days, interes
    QTest::newRow("tres de 33.33") << 3 << c("33.33") << c("5")
                                   << "33.33|1/3|0|0;33.33|2/3|15|0;33.34|3/3|30|0";
    QTest::newRow("uno solo lleva el interes") << 1 << c("100") << c("5") << "100|1/1|0|5";
  }
  void credito() {
    QFETCH(int, pagos);
    QFETCH(Currency, parcialidad);
    QFETCH(Currency, interes);
    QFETCH(QString, esperado);
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("CREDITO-1"));
    testenv::RenglonCompra(conn(), compra, cat_->Granel, c("1"), c("100"), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    QCOMPARE(p.rTotal.toString(), c("100").toString());
    PagoTypes::TPagosManager pagosCompra;
    const QDate primero(2026, 3, 1);
    testenv::PagoCredito(pagosCompra, pagos, parcialidad, c("100"), 15, primero, interes);
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagosCompra, p).Clave;
    db::TSql s(conn(), QStringLiteral("SELECT importe, numpago, proximopago, interes, proveedor, plazo, estatus, pagado "
                                      "FROM xpagar WHERE compra = :c ORDER BY clave"));
    QStringList filas;
    for (db::TZQuery& q = s.p(QStringLiteral("c"), clave).Abre(); !q.Eof(); q.Next()) {
      QCOMPARE(q.Fields(4).AsInteger(), cat_->Proveedor);
      QCOMPARE(q.Fields(5).AsInteger(), 15);
      QCOMPARE(q.Fields(6).AsString(), QStringLiteral("A"));
      filas << QStringLiteral("%1|%2|%3|%4")
                   .arg(q.Fields(0).AsString(), q.Fields(1).AsString().trimmed())
                   .arg(primero.daysTo(q.Fields(2).AsDate()))
                   .arg(q.Fields(3).AsString());
    }
    QCOMPARE(filas.join(QLatin1Char(';')), esperado);
    QCOMPARE(texto(QStringLiteral("SELECT tipopago, importe FROM compraspago WHERE compra = :p0"), {clave}),
             QStringLiteral("3|100"));
  }

  // The type decides payments and history; stock moves for every type.
  void tipos_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("letra");
    QTest::addColumn<int>("pagos");       // compraspago rows
    QTest::addColumn<int>("historial");   // headers linked to the purchase
    QTest::newRow("mercancia") << "MERCANCIA" << "M" << 1 << 1;
    QTest::newRow("ajuste sin pagos") << "AJUSTE" << "A" << 0 << 1;
    QTest::newRow("gasto sin historial") << "GASTO" << "G" << 1 << 0;
  }
  void tipos() {
    QFETCH(QString, comprobante);
    QFETCH(QString, letra);
    QFETCH(int, pagos);
    QFETCH(int, historial);
    const int historias = entero(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia"));
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("TIPO"));
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("4"), c("10"), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, comprobante);
    PagoTypes::TPagosManager pagosCompra;
    testenv::PagoContado(pagosCompra, p.rTotal);
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagosCompra, p).Clave;
    QCOMPARE(texto(QStringLiteral("SELECT tipo FROM compras WHERE clave = :p0"), {clave}), letra);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM compraspago WHERE compra = :p0"), {clave}), pagos);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cveMovto = :p0"), {clave}), historial);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia")), historias + historial);
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("4").toString());
  }

  // The article's type changed at another register after the line was captured (the open
  // purchase may wait for days): the stock moves by the article as stored, and so does what
  // the line records for its cancellation.
  void tipoCambiadoDespues_data() {
    QTest::addColumn<int>("capturado");   // the type when the line was captured
    QTest::addColumn<int>("guardado");    // the type when the purchase is saved
    QTest::addColumn<QString>("existencia");
    QTest::newRow("ya no lleva existencia") << 3 << 2 << "0";
    QTest::newRow("ahora lleva existencia") << 2 << 3 << "4";
    QTest::newRow("ahora es un juego") << 3 << 1 << "0";
  }
  void tipoCambiadoDespues() {
    QFETCH(int, capturado);
    QFETCH(int, guardado);
    QFETCH(QString, existencia);
    const int art = cat_->Articulo(QStringLiteral("ARTICULO DE TIPO CAMBIADO"), capturado, c("10"));
    const Currency antes = stock(cat_->Tienda, art);
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("TIPO CAMBIADO"));
    testenv::RenglonCompra(conn(), compra, art, c("4"), c("10"), 0, cat_->Tienda);
    QCOMPARE(compra.GetItem(0)->Tipo, capturado);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET tipo = :t WHERE clave = :a"))
        .p(QStringLiteral("t"), guardado)
        .p(QStringLiteral("a"), art)
        .Ejecuta();
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, {},
                                                   testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE")))
                          .Clave;
    QCOMPARE((stock(cat_->Tienda, art) - antes).toString(), c(qPrintable(existencia)).toString());
    QCOMPARE(texto(QStringLiteral("SELECT FactorExistencia FROM comprasdet WHERE compra = :p0"), {clave}),
             existencia == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1"));
  }

  // The box changed at another workstation after the line was captured: the stock, the unit
  // cost the article's costs take and what the line records for its cancellation follow the
  // box as stored at the save; a box removed meanwhile stops the save, naming the line. A
  // modification's line keeps the box its stored purchase was received with.
  void cajaCambiadaDespues_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("existencia");   // Bodega's stock of Cajas after the save
    QTest::addColumn<QString>("factor");       // comprasdet.FactorExistencia of the line
    QTest::addColumn<QString>("ultCosto");     // articulos.ult_costo
    QTest::newRow("la caja ahora trae 24") << "24" << "48" << "24" << "5";
    // Its open rows keep the box it was captured with: a rerun after a conflict checks them
    // against the line as captured.
    QTest::newRow("trae 24, con sus filas abiertas y un conflicto") << "conflicto" << "48" << "24" << "5";
    QTest::newRow("la caja ya no existe") << "borrada" << QString() << QString() << QString();
    QTest::newRow("modificación: la caja con que se recibió") << "modifica" << "36" << "12" << "10";
  }
  void cajaCambiadaDespues() {
    QFETCH(QString, caso);
    QFETCH(QString, existencia);
    QFETCH(QString, factor);
    QFETCH(QString, ultCosto);
    TCompra compra;
    if (caso == QLatin1String("modifica")) {
      // Stored with 2 boxes of 12: 24 pieces in Bodega.
      TCompra guardada;
      testenv::PreparaCompra(guardada, cat_->Proveedor, QStringLiteral("CAJA CAMBIADA"));
      testenv::RenglonCompra(conn(), guardada, cat_->Cajas, c("2"), c("120"), cat_->Caja, cat_->Bodega);
      compra.Clave = CompraGuardado::GuardaCompra(conn(), guardada, {},
                                                  testenv::ParametrosCompra(guardada, cat_->Tienda, QStringLiteral("AJUSTE")))
                         .Clave;
      compra.IsModify = true;
    }
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("CAJA CAMBIADA"));
    testenv::RenglonCompra(conn(), compra, cat_->Cajas, caso == QLatin1String("modifica") ? c("3") : c("2"), c("120"),
                           cat_->Caja, cat_->Bodega);
    QCOMPARE(compra.GetItem(0)->CantidadEqui, c("12"));
    db::TSql(conn(), caso == QLatin1String("borrada")
                         ? QStringLiteral("DELETE FROM equivalencias WHERE articulo = :a AND unidad_equi = :u")
                         : QStringLiteral("UPDATE equivalencias SET cantidad_base = 24 WHERE articulo = :a AND "
                                          "unidad_equi = :u"))
        .p(QStringLiteral("a"), cat_->Cajas)
        .p(QStringLiteral("u"), cat_->Caja)
        .Ejecuta();
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE"));
    int corridas = 0;
    if (caso == QLatin1String("conflicto")) {
      compra.Ticket = 7;
      guardaAbiertas(compra);
      p.bCompraAbierta = true;
      p.DespuesDePaso = [&](int n) {
        if (n == 0) ++corridas;
        if (n == 6 && corridas == 1)
          throw db::EZDatabaseError(QStringLiteral("update conflicts with concurrent update"), 335544451);
      };
    }
    if (caso == QLatin1String("borrada")) {
      rechazada(compra, p,
                QStringLiteral("El renglón 1 (REFRESCO DE COMPRAS) es de una unidad que su artículo ya no tiene: "
                               "cambie su unidad o quítelo, y guarde de nuevo."));
      QCOMPARE(compra.GetItem(0)->CantidadEqui, c("12"));
      return;
    }
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, {}, p).Clave;
    QCOMPARE(corridas, caso == QLatin1String("conflicto") ? 2 : 0);
    QCOMPARE(stock(cat_->Bodega, cat_->Cajas).toString(), c(existencia).toString());
    QCOMPARE(c(texto(QStringLiteral("SELECT FactorExistencia FROM comprasdet WHERE compra = :p0"), {clave})).toString(),
             c(factor).toString());
    QCOMPARE(c(texto(QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = :p0"), {cat_->Cajas})).toString(),
             c(ultCosto).toString());
    // Its cancellation takes back what it moved.
    QVERIFY(CompraGuardado::CancelarDocumento(conn(), clave, testenv::ParametrosCompra(compra, cat_->Tienda)));
    QCOMPARE(stock(cat_->Bodega, cat_->Cajas).toString(), c("0").toString());
  }

  // Texts go in as typed; the key is the inserted row's, not another purchase of the same
  // document.
  void textosYClave() {
    const QString documento = QStringLiteral("O'HARA-1 ; --");
    TCompra primera;
    testenv::PreparaCompra(primera, cat_->Proveedor, documento);
    testenv::RenglonCompra(conn(), primera, cat_->Normal, c("1"), c("10"), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(primera, cat_->Tienda, QStringLiteral("AJUSTE"));
    const int uno = CompraGuardado::GuardaCompra(conn(), primera, {}, p).Clave;
    TCompra segunda;
    testenv::PreparaCompra(segunda, cat_->Proveedor, documento);
    testenv::RenglonCompra(conn(), segunda, cat_->Normal, c("2"), c("10"), 0, cat_->Tienda);
    PagoTypes::TPagosManager pagosCompra;
    testenv::PagoContado(pagosCompra, c("20"));
    pagosCompra.List().front()->SetReferencia(QStringLiteral("REF 'X'"));
    const int dos =
        CompraGuardado::GuardaCompra(conn(), segunda, pagosCompra, testenv::ParametrosCompra(segunda, cat_->Tienda)).Clave;
    QVERIFY(dos != uno);
    QCOMPARE(texto(QStringLiteral("SELECT documento FROM compras WHERE clave = :p0"), {dos}), documento);
    QCOMPARE(texto(QStringLiteral("SELECT referencia FROM compraspago WHERE compra = :p0"), {dos}),
             QStringLiteral("REF 'X'"));
    QCOMPARE(entero(QStringLiteral("SELECT SUM(cantidad) FROM comprasdet WHERE compra = :p0"), {dos}), 2);
    QCOMPARE(CompraGuardado::BuscaCompraActiva(conn(), cat_->Proveedor, documento), uno);
  }

  // The save refuses what it cannot store, before writing anything.
  void rechazos_data() {
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin proveedor") << 0 << "Selecciona un proveedor.";
    QTest::newRow("sin documento") << 1 << "El documento debe llevar un identificador válido";
    QTest::newRow("proveedor que no existe") << 2 << "Introduce un proveedor válido";
    QTest::newRow("sin renglones") << 3 << "La compra no tiene artículos.";
    // Deleted at another workstation after the header was chosen: its row stays, inactive.
    QTest::newRow("proveedor dado de baja")
        << 4 << "El proveedor de esta compra fue dado de baja en el catálogo: elija otro proveedor y guarde de nuevo.";
    // A row without a status (written by hand or by another program) is not offered by any
    // supplier list, so it takes no purchase either.
    QTest::newRow("proveedor sin estatus")
        << 5 << "El proveedor de esta compra fue dado de baja en el catálogo: elija otro proveedor y guarde de nuevo.";
    // The article window of another workstation gave the article another base unit (its price
    // row moves with it) after the line was captured in the old one: a piece would enter the
    // stock as one of the new unit, and the price by margin would miss the base price row.
    QTest::newRow("unidad base cambiada") << 6
                                          << "El renglón 1 (CUADERNO DE COMPRAS) es de una unidad que su artículo ya no "
                                             "tiene: cambie su unidad o quítelo, y guarde de nuevo.";
  }
  void rechazos() {
    QFETCH(int, caso);
    QFETCH(QString, mensaje);
    TCompra compra;
    testenv::PreparaCompra(compra, caso == 0 ? 0 : caso == 2 ? 99999 : cat_->Proveedor,
                           caso == 1 ? QString() : QStringLiteral("R-1"));
    if (caso != 3) testenv::RenglonCompra(conn(), compra, cat_->Normal, c("1"), c("10"), 0, cat_->Tienda);
    if (caso == 4 || caso == 5)
      db::TSql(conn(), caso == 4 ? QStringLiteral("UPDATE proveedores SET estatus = 'I' WHERE clave = :p")
                                 : QStringLiteral("UPDATE proveedores SET estatus = NULL WHERE clave = :p"))
          .p(QStringLiteral("p"), cat_->Proveedor)
          .Ejecuta();
    if (caso == 6) {
      db::TSql(conn(), QStringLiteral("UPDATE articulos SET unidade = :u WHERE clave = :a"))
          .p(QStringLiteral("u"), cat_->Caja)
          .p(QStringLiteral("a"), cat_->Normal)
          .Ejecuta();
      db::TSql(conn(), QStringLiteral("UPDATE precios SET unidad = :u WHERE articulo = :a AND unidad = :p"))
          .p(QStringLiteral("u"), cat_->Caja)
          .p(QStringLiteral("a"), cat_->Normal)
          .p(QStringLiteral("p"), cat_->Pieza)
          .Ejecuta();
    }
    rechazada(compra, testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE")), mensaje);
  }

  // A modification cancels the stored purchase and stores the new one in the same commit.
  void modificacion() {
    TCompra compra;
    const int vieja = compraDeCuatro(compra, QStringLiteral("MOD-1"));
    const QDateTime capturada = QDateTime::fromString(
        texto(QStringLiteral("SELECT FechaHora FROM compras WHERE clave = :p0"), {vieja}), Qt::ISODate);
    TCompra nueva;
    testenv::PreparaCompra(nueva, cat_->Proveedor, QStringLiteral("MOD-1"));
    nueva.IsModify = true;
    nueva.Clave = vieja;
    nueva.Ticket = 6;
    nueva.FechaCaptura = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    nueva.Hora = QDateTime(QDate(2026, 1, 2), QTime(9, 30, 15));
    testenv::RenglonCompra(conn(), nueva, cat_->Normal, c("5"), c("10"), 0, cat_->Tienda);
    testenv::RenglonCompra(conn(), nueva, cat_->Cajas, c("1"), c("120"), cat_->Caja, cat_->Bodega);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(nueva, cat_->Tienda, QStringLiteral("AJUSTE"));
    const int clave = CompraGuardado::GuardaCompra(conn(), nueva, {}, p).Clave;
    Q_UNUSED(capturada);
    QVERIFY(clave != vieja);
    QCOMPARE(texto(QStringLiteral("SELECT clave, estatus FROM compras WHERE documento = 'MOD-1' ORDER BY clave")),
             QStringLiteral("%1|C;%2|A").arg(vieja).arg(clave));
    QCOMPARE(texto(QStringLiteral("SELECT FechaHora, fecha_cap, hora FROM compras WHERE clave = :p0"), {clave}),
             texto(QStringLiteral("SELECT CAST('2026-01-02 09:30:15' AS TIMESTAMP), CAST('2026-01-02' AS DATE), "
                                  "CAST('09:30:15' AS TIME) FROM rdb$database")));
    // Stock as the new purchase has it.
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("5").toString());
    QCOMPARE(stock(cat_->Bodega, cat_->Cajas).toString(), c("12").toString());
    // The cancellation's history names the old purchase, the save's the new one.
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cveMovto = :p0 AND evento = 1"),
                    {vieja}),
             1);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cveMovto = :p0 AND evento = 0"),
                    {clave}),
             1);
    // The old purchase cannot be modified again: nothing changes.
    TCompra otra;
    testenv::PreparaCompra(otra, cat_->Proveedor, QStringLiteral("MOD-1"));
    otra.IsModify = true;
    otra.Clave = vieja;
    testenv::RenglonCompra(conn(), otra, cat_->Normal, c("9"), c("10"), 0, cat_->Tienda);
    const QString antes = estado();
    QVERIFY_THROWS_EXCEPTION(CompraGuardado::ECompraNoActiva, CompraGuardado::GuardaCompra(conn(), otra, {}, p));
    QCOMPARE(estado(), antes);
    QCOMPARE(otra.Clave, vieja);
  }

  // One open purchase on two workstations of the same register and user, its lines the rows
  // of ComprasBackupDet: a save stores the lines on screen only while the rows still hold
  // exactly them. The purchase saved at the other workstation, or a line removed, changed or
  // added there meanwhile, stops the save with nothing stored: never stored twice, never
  // stored as this screen does not show it.
  void compraEnDosEstaciones_data() {
    QTest::addColumn<QString>("otra");      // what the other workstation did meanwhile
    QTest::addColumn<QString>("mensaje");   // the refusal; empty: saved
    const QString cambiada = QStringLiteral(
        "Otra estación quitó, cambió o agregó artículos de esta compra mientras se capturaba aquí: no se guardó "
        "nada. Se muestra la compra como está ahora; revísela y guárdela de nuevo.");
    QTest::newRow("nada") << QString() << QString();
    // A row stored without a warehouse stands for the screen's, which its line took.
    QTest::newRow("fila sin almacén") << "sinAlmacen" << QString();
    QTest::newRow("la guardó") << "guarda"
                               << "Esta compra ya fue guardada o descartada en otra estación: no se guardó de nuevo.";
    QTest::newRow("quitó un renglón") << "quita" << cambiada;
    QTest::newRow("cambió una cantidad") << "cantidad" << cambiada;
    QTest::newRow("cambió el almacén") << "almacen" << cambiada;
    QTest::newRow("agregó un renglón") << "agrega" << cambiada;
    // The header the rows hold is the purchase the other workstation shows.
    const QString encabezado = QStringLiteral(
        "Otra estación cambió el proveedor, el documento, la fecha o el tipo de esta compra mientras se capturaba "
        "aquí: no se guardó nada. Se muestra la compra como está ahora; revísela y guárdela de nuevo.");
    QTest::newRow("cambió el proveedor") << "proveedor" << encabezado;
    QTest::newRow("cambió el documento") << "documento" << encabezado;
    QTest::newRow("cambió la fecha") << "fecha" << encabezado;
    QTest::newRow("cambió el tipo") << "tipo" << encabezado;
    QTest::newRow("la volvió modificación de otra") << "modifica" << encabezado;
  }
  void compraEnDosEstaciones() {
    QFETCH(QString, otra);
    QFETCH(QString, mensaje);
    TCompra aqui, alla;   // the same open purchase, as each workstation holds it
    for (TCompra* c : {&aqui, &alla}) {
      testenv::PreparaCompra(*c, cat_->Proveedor, QStringLiteral("DOS-ESTACIONES"));
      c->Ticket = 3;
      testenv::RenglonCompra(conn(), *c, cat_->Normal, Currency(2), Currency(10), 0, cat_->Tienda);
      testenv::RenglonCompra(conn(), *c, cat_->Cajas, Currency(1), Currency(120), cat_->Caja, cat_->Bodega);
    }
    guardaAbiertas(aqui);
    ComprasAreas::TComprasAreas areas(conn());
    areas.Caja = 1;
    areas.Usuario = 1;
    if (otra == QLatin1String("guarda")) {
      CompraGuardado::TParametros p = testenv::ParametrosCompra(alla, cat_->Tienda, QStringLiteral("AJUSTE"));
      p.bCompraAbierta = true;
      QVERIFY(CompraGuardado::GuardaCompra(conn(), alla, {}, p).Clave > 0);
    } else if (otra == QLatin1String("quita")) {
      QVERIFY(areas.EliminaRenglon(alla, *alla.GetItem(0)));
    } else if (otra == QLatin1String("cantidad") || otra == QLatin1String("almacen")) {
      ComprasTypes::TArticuloItem& l = *alla.GetItem(0);
      const ComprasAreas::THuella fila(l);
      if (otra == QLatin1String("cantidad")) l.Cantidad = Currency(5);
      else l.cveAlmacenToSave = cat_->Bodega;
      ComprasTypes::RecalculaRenglon(l);
      areas.ActualizaRenglon(alla, l, fila);
    } else if (otra == QLatin1String("sinAlmacen")) {
      db::TSql(conn(), QStringLiteral("UPDATE ComprasBackupDet SET cvealmacentosave = 0 WHERE ticket = 3 AND orden = 0"))
          .Ejecuta();
    } else if (otra == QLatin1String("proveedor") || otra == QLatin1String("documento") ||
               otra == QLatin1String("fecha") || otra == QLatin1String("tipo") || otra == QLatin1String("modifica")) {
      if (otra == QLatin1String("proveedor")) alla.CveProveedor = cat_->Proveedor + 1;
      else if (otra == QLatin1String("documento")) alla.NombreDocumento = QStringLiteral("DOS-ESTACIONES-B");
      else if (otra == QLatin1String("fecha")) alla.Fecha = alla.Fecha.addDays(-1);
      else if (otra == QLatin1String("tipo")) alla.TipoDocumento = QStringLiteral("GASTO");
      else {
        TCompra guardada;
        alla.Clave = compraDeCuatro(guardada, QStringLiteral("OTRA GUARDADA"));
        alla.IsModify = true;
      }
      areas.ActualizaEncabezado(alla);
    } else if (otra == QLatin1String("agrega")) {
      areas.GuardaRenglon(alla, *testenv::RenglonCompra(conn(), alla, cat_->Normal, Currency(1), Currency(10), 0,
                                                        cat_->Tienda));
    }

    CompraGuardado::TParametros p = testenv::ParametrosCompra(aqui, cat_->Tienda, QStringLiteral("AJUSTE"));
    p.bCompraAbierta = true;
    if (mensaje.isEmpty()) {
      QVERIFY(CompraGuardado::GuardaCompra(conn(), aqui, {}, p).Clave > 0);
      QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("2").toString());
      QCOMPARE(stock(cat_->Bodega, cat_->Cajas).toString(), c("12").toString());
      QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE ticket = 3")), 0);
      return;
    }
    rechazada(aqui, p, mensaje);
    QVERIFY(!conn().InTransaction());
    // Saved once, by the workstation that saved it.
    if (otra == QLatin1String("guarda")) {
      QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM compras WHERE documento = 'DOS-ESTACIONES'")), 1);
      QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("2").toString());
    }
  }

  // A cancellation takes back what the save moved, from the warehouse that received it, once.
  void cancelacion() {
    TCompra compra;
    const int clave = compraDeCuatro(compra, QStringLiteral("CAN-1"));
    // A returned line of another purchase: its cancellation gives the piece back.
    TCompra devolucion;
    testenv::PreparaCompra(devolucion, cat_->Proveedor, QStringLiteral("CAN-2"));
    testenv::RenglonCompra(conn(), devolucion, cat_->Normal, c("-1"), c("10"), 0, cat_->Tienda);
    const int dev = CompraGuardado::GuardaCompra(
                        conn(), devolucion, {}, testenv::ParametrosCompra(devolucion, cat_->Tienda, QStringLiteral("AJUSTE")))
                        .Clave;
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("2").toString());

    // The screen works in another warehouse: the boxes still leave BODEGA.
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Bodega);
    QVERIFY(CompraGuardado::CancelarDocumento(conn(), clave, p));
    QCOMPARE(texto(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p0"), {clave}), QStringLiteral("C"));
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("-1").toString());
    QCOMPARE(stock(cat_->Bodega, cat_->Cajas).toString(), Currency().toString());
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cveArticulo IN (:p0, :p1)"),
                    {cat_->Kit, cat_->SinExistencia}),
             0);
    // Its history: linked, quantities per stored line that moved stock (the kit and the
    // not-stocked line moved none), the stock of each line's own warehouse.
    const int h =
        entero(QStringLiteral("SELECT clave FROM HistorialExistencia WHERE cveMovto = :p0 AND evento = 1"), {clave});
    QVERIFY(h > 0);
    QCOMPARE(texto(QStringLiteral("SELECT orden, articulo, existencia, cantidadequi FROM HistorialExistenciaDet "
                                  "WHERE historial = :p0 AND modulo = 1 ORDER BY orden, articulo"),
                   {h}),
             QStringLiteral("0|%1|3|1;1|%2|2|12").arg(cat_->Normal).arg(cat_->Cajas));
    QCOMPARE(texto(QStringLiteral("SELECT modulo, orden, articulo, existencia FROM HistorialExistenciaDet "
                                  "WHERE historial = :p0 AND modulo <> 1 ORDER BY modulo, orden"),
                   {h}),
             QStringLiteral("0|0|%1|2;0|1|%2|24;2|0|%1|-1;2|1|%2|0")
                 .arg(cat_->Normal).arg(cat_->Cajas));

    // A second cancellation finds nothing active and changes nothing.
    const QString antes = estado();
    QVERIFY(!CompraGuardado::CancelarDocumento(conn(), clave, p));
    QCOMPARE(estado(), antes);
    QCOMPARE(CompraGuardado::BuscaCompraActiva(conn(), cat_->Proveedor, QStringLiteral("CAN-1")), 0);

    QVERIFY(CompraGuardado::CancelarDocumento(conn(), dev, p));
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), Currency().toString());
  }

  // A cancellation takes back what the save moved, by what the stored line says, whatever
  // the catalogue became meanwhile; its history has a row only for what moved. A line stored
  // before its factor was kept (null) is taken back as the save then did it, and one stored
  // without its warehouse from the warehouse of the screen that cancels it.
  void cancelaLoQueSeMovio_data() {
    QTest::addColumn<QString>("cambio");         // run between the save and the cancellation
    QTest::addColumn<int>("cajaAlGuardar");      // the box size when the purchase is saved
    QTest::addColumn<int>("movidos");            // quantity rows of the cancellation's history
    QTest::newRow("caja de 12 que pasa a 10") << "UPDATE equivalencias SET cantidad_base = 10" << 12 << 2;
    QTest::newRow("caja de 0") << "" << 0 << 2;
    QTest::newRow("artículo que deja de llevar existencia") << "UPDATE articulos SET tipo = 2 WHERE clave = :normal"
                                                         << 12 << 2;
    QTest::newRow("kit que pasa a artículo normal") << "UPDATE articulos SET tipo = 3 WHERE clave = :kit" << 12 << 2;
    QTest::newRow("renglones guardados sin factor") << "UPDATE comprasdet SET factorexistencia = NULL" << 12 << 2;
    // A line stored without its warehouse (null or 0) received in the warehouse the screen
    // works in, as a line that names none is saved: it is taken back from there.
    QTest::newRow("renglón guardado sin almacén") << "UPDATE comprasdet SET almacen = NULL WHERE articulo = :normal"
                                                 << 12 << 2;
    QTest::newRow("renglón guardado con almacén 0") << "UPDATE comprasdet SET almacen = 0 WHERE articulo = :normal"
                                                   << 12 << 2;
  }
  void cancelaLoQueSeMovio() {
    QFETCH(QString, cambio);
    QFETCH(int, cajaAlGuardar);
    QFETCH(int, movidos);
    db::TSql(conn(), QStringLiteral("UPDATE equivalencias SET cantidad_base = :f WHERE articulo = :a"))
        .p(QStringLiteral("f"), cajaAlGuardar)
        .p(QStringLiteral("a"), cat_->Cajas)
        .Ejecuta();
    const QString antes = texto(QStringLiteral("SELECT cveAlmacen, cveArticulo, existencia FROM almacen_existencia "
                                               "WHERE existencia <> 0 ORDER BY cveAlmacen, cveArticulo"));
    // 5 pieces of Normal, 2 boxes of Cajas, a kit (its components are Normal and Cajas).
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("CAN-9"));
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("5"), c("10"), 0, cat_->Tienda);
    testenv::RenglonCompra(conn(), compra, cat_->Cajas, c("2"), c("120"), cat_->Caja, cat_->Bodega);
    testenv::RenglonCompra(conn(), compra, cat_->Kit, c("3"), c("50"), 0, cat_->Tienda);
    const CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE"));
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, {}, p).Clave;
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("5").toString());
    QCOMPARE(stock(cat_->Bodega, cat_->Cajas).toString(), Currency(cajaAlGuardar ? 2 * cajaAlGuardar : 2).toString());
    if (!cambio.isEmpty()) {
      db::TSql s(conn(), cambio);
      if (cambio.contains(QLatin1String(":normal"))) s.p(QStringLiteral("normal"), cat_->Normal);
      if (cambio.contains(QLatin1String(":kit"))) s.p(QStringLiteral("kit"), cat_->Kit);
      s.Ejecuta();
    }
    QVERIFY(CompraGuardado::CancelarDocumento(conn(), clave, p));
    QCOMPARE(texto(QStringLiteral("SELECT cveAlmacen, cveArticulo, existencia FROM almacen_existencia "
                                  "WHERE existencia <> 0 ORDER BY cveAlmacen, cveArticulo")),
             antes);
    const int h =
        entero(QStringLiteral("SELECT clave FROM HistorialExistencia WHERE cveMovto = :p0 AND evento = 1"), {clave});
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM HistorialExistenciaDet WHERE historial = :p0 AND modulo = 1"),
                    {h}),
             movidos);
    // Before less the quantity moved is after, for every line of the history.
    QCOMPARE(texto(QStringLiteral("SELECT a.articulo FROM HistorialExistenciaDet a "
                                  "JOIN HistorialExistenciaDet m ON (m.historial = a.historial AND m.orden = a.orden "
                                  "AND m.modulo = 1) JOIN HistorialExistenciaDet b ON (b.historial = a.historial AND "
                                  "b.orden = a.orden AND b.modulo = 0) WHERE a.historial = :p0 AND a.modulo = 2 "
                                  "AND b.existencia - m.existencia * m.cantidadequi <> a.existencia"),
                   {h}),
             QString());
  }

  // A purchase whose payables have payments is neither cancelled nor replaced.
  void abonos_data() {
    QTest::addColumn<bool>("modifica");
    QTest::newRow("cancelar") << false;
    QTest::newRow("modificar") << true;
  }
  void abonos() {
    QFETCH(bool, modifica);
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("ABONOS"));
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("3"), c("20"), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagosCompra;
    testenv::PagoCredito(pagosCompra, 2, c("34.8"), c("69.6"), 30, QDate(2026, 3, 1));
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagosCompra, p).Clave;
    QVERIFY(!CompraGuardado::TieneAbonos(conn(), clave));
    // A payment on the second instalment.
    db::TSql(conn(), QStringLiteral("INSERT INTO xpagarpagos (xpagar, numero, importe, tipopago, caja, fecha, hora) "
                                    "SELECT MAX(clave), 1, 10, 1, 1, CURRENT_DATE, CURRENT_TIME FROM xpagar "
                                    "WHERE compra = :c"))
        .p(QStringLiteral("c"), clave)
        .Ejecuta();
    QVERIFY(CompraGuardado::TieneAbonos(conn(), clave));
    const QString antes = estado();
    try {
      if (modifica) {
        TCompra nueva;
        testenv::PreparaCompra(nueva, cat_->Proveedor, QStringLiteral("ABONOS"));
        nueva.IsModify = true;
        nueva.Clave = clave;
        testenv::RenglonCompra(conn(), nueva, cat_->Normal, c("1"), c("20"), 0, cat_->Tienda);
        CompraGuardado::GuardaCompra(conn(), nueva, pagosCompra, testenv::ParametrosCompra(nueva, cat_->Tienda));
      } else {
        CompraGuardado::CancelarDocumento(conn(), clave, p);
      }
      QFAIL("not refused");
    } catch (const CompraGuardado::ECompraConAbonos& e) {
      QCOMPARE(e.Mensaje(), CompraGuardado::MensajeAbonos());
    }
    QCOMPARE(estado(), antes);
  }

  // A payment on the purchase's payable made at another workstation while the cancellation
  // runs: either the payment stands and the purchase stays active, or the purchase is
  // cancelled and the payment was refused; never a cancelled purchase with money paid on it.
  void abonoDuranteLaCancelacion() {
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("ABONO A LA VEZ"));
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("3"), c("20"), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagosCompra;
    testenv::PagoCredito(pagosCompra, 2, c("34.8"), c("69.6"), 30, QDate(2026, 3, 1));
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagosCompra, p).Clave;
    std::thread abono;
    std::atomic<bool> empezado{false};
    QString errorAbono;
    p.DespuesDePaso = [&](int n) {
      if (n != 21 || abono.joinable()) return;
      abono = std::thread([&] {
        try {
          auto otra = folder_->connect();
          db::TTransaccion tr(*otra);
          empezado = true;
          db::TSql(*otra, QStringLiteral("UPDATE xpagar SET pagado = pagado + 10 WHERE clave = "
                                         "(SELECT MAX(clave) FROM xpagar WHERE compra = :c)"))
              .p(QStringLiteral("c"), clave)
              .Ejecuta();
          db::TSql(*otra, QStringLiteral("INSERT INTO xpagarpagos (xpagar, numero, importe, tipopago, caja, fecha, hora) "
                                         "SELECT MAX(clave), 1, 10, 1, 2, CURRENT_DATE, CURRENT_TIME FROM xpagar "
                                         "WHERE compra = :c"))
              .p(QStringLiteral("c"), clave)
              .Ejecuta();
          tr.Commit();
        } catch (const std::exception& e) {
          errorAbono = QString::fromUtf8(e.what());
          empezado = true;
        }
      });
      while (!empezado) QThread::msleep(5);
      QThread::msleep(300);
    };
    bool cancelada = false;
    try {
      cancelada = CompraGuardado::CancelarDocumento(conn(), clave, p);
    } catch (const CompraGuardado::ECompraConAbonos&) {
    }
    QVERIFY(abono.joinable());
    abono.join();
    const bool pagada = CompraGuardado::TieneAbonos(conn(), clave);
    const QString estatus = texto(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p0"), {clave});
    QVERIFY2(cancelada != pagada, qPrintable(QStringLiteral("cancelada %1, pagada %2, abono: %3")
                                                 .arg(cancelada).arg(pagada).arg(errorAbono)));
    QCOMPARE(estatus, cancelada ? QStringLiteral("C") : QStringLiteral("A"));
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), (cancelada ? Currency() : c("3")).toString());
    // The refused payment was told so, not lost in silence.
    if (cancelada) QVERIFY(!errorAbono.isEmpty());
  }

  // A failure at any step of a modification's save, or of a cancellation, leaves rows, stock,
  // costs and prices as they were, and the purchase in memory as it came.
  void fallaEnUnPaso_data() {
    QTest::addColumn<int>("paso");
    for (int paso : {1, 2, 3, 4, 5, 6, 7, 8}) QTest::addRow("guardado paso %d", paso) << paso;
    for (int paso : {21, 22, 23, 24, 25}) QTest::addRow("cancelacion paso %d", paso) << paso;
  }
  void fallaEnUnPaso() {
    QFETCH(int, paso);
    TCompra compra;
    const int vieja = compraDeCuatro(compra, QStringLiteral("FALLA"));
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET precio_x_porcentaje = '1', porcentaje_precio = 30 "
                                    "WHERE clave = :a"))
        .p(QStringLiteral("a"), cat_->Normal)
        .Ejecuta();
    TCompra nueva;
    testenv::PreparaCompra(nueva, cat_->Proveedor, QStringLiteral("FALLA"));
    nueva.IsModify = true;
    nueva.Clave = vieja;
    nueva.Ticket = 7;
    testenv::RenglonCompra(conn(), nueva, cat_->Normal, c("4"), c("12"), 0, cat_->Tienda);
    testenv::RenglonCompra(conn(), nueva, cat_->Cajas, c("1"), c("130"), cat_->Caja, cat_->Bodega);
    guardaAbiertas(nueva);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(nueva, cat_->Tienda);
    PagoTypes::TPagosManager pagosCompra;
    testenv::PagoCredito(pagosCompra, 2, c("50"), p.rTotal, 30, QDate(2026, 3, 1));
    int vistos = 0;
    p.DespuesDePaso = [&](int n) {
      if (n == paso) {
        ++vistos;
        throw EFallaInyectada();
      }
    };
    const QString antes = estado();
    QVERIFY_THROWS_EXCEPTION(EFallaInyectada, paso < 20 ? (void)CompraGuardado::GuardaCompra(conn(), nueva, pagosCompra, p)
                                                        : (void)CompraGuardado::CancelarDocumento(conn(), vieja, p));
    QCOMPARE(vistos, 1);
    QCOMPARE(estado(), antes);
    QCOMPARE(nueva.Clave, vieja);
    QVERIFY(!conn().InTransaction());
    // And the same save without the failure goes through.
    p.DespuesDePaso = nullptr;
    if (paso < 20)
      QVERIFY(CompraGuardado::GuardaCompra(conn(), nueva, pagosCompra, p).Clave > vieja);
    else
      QVERIFY(CompraGuardado::CancelarDocumento(conn(), vieja, p));
  }

  // A row another register changed meanwhile reruns the whole save: one purchase, whole.
  void conflictoRepiteElGuardado() {
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("CONFLICTO"));
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("2"), c("10"), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagosCompra;
    testenv::PagoContado(pagosCompra, p.rTotal);
    int corridas = 0;
    p.DespuesDePaso = [&](int n) {
      if (n == 0) ++corridas;
      if (n == 6 && corridas == 1)
        throw db::EZDatabaseError(QStringLiteral("update conflicts with concurrent update"), 335544451);
    };
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagosCompra, p).Clave;
    QCOMPARE(corridas, 2);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM compras WHERE documento = 'CONFLICTO'")), 1);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM compraspago WHERE compra = :p0"), {clave}), 1);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cveMovto = :p0"), {clave}), 1);
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), c("2").toString());
  }

  // The register's box stays held beyond the program's lock wait (its cut, or a sale at it,
  // being saved): the purchase is refused and the user told why, nothing is stored and the
  // purchase is as it came; once the box is free, it saves.
  void cajaOcupada() {
    TCompra compra;
    PagoTypes::TPagosManager pagosCompra;
    const CompraGuardado::TParametros p = compraDeDos(compra, QStringLiteral("OCUPADA"), pagosCompra);
    auto otra = folder_->connect();
    std::optional<db::TTransaccion> corte(std::in_place, *otra);
    db::TSql(*otra, QStringLiteral("SELECT numero FROM cajas WHERE numero = 1 WITH LOCK")).Escalar();
    const QString antes = estado();
    const int espera = conn().LockTimeout;
    conn().LockTimeout = 0;  // not waiting, the lock wait runs out at once
    QString error;
    try {
      CompraGuardado::GuardaCompra(conn(), compra, pagosCompra, p);
    } catch (const CompraGuardado::ECompraCajaOcupada& e) {
      error = e.Mensaje();
    }
    conn().LockTimeout = espera;
    QCOMPARE(error, QStringLiteral("No se pudo guardar la compra: la caja 1 estuvo ocupada todo este tiempo con su "
                                   "corte, una venta u otra compra. La compra no se guardó y sigue en pantalla; "
                                   "guárdela de nuevo."));
    QCOMPARE(estado(), antes);
    QCOMPARE(compra.Clave, 0);
    QVERIFY(!conn().InTransaction());
    corte.reset();
    QVERIFY(CompraGuardado::GuardaCompra(conn(), compra, pagosCompra, p).Clave > 0);
  }

  // A cut stored by a workstation whose clock runs ten minutes ahead of this one's: a purchase
  // stored after it is stamped in the second after that cut's end, so the next cut of the box
  // pays it out, instead of it falling into the window that cut already closed.
  void trasCorteAdelantado() {
    const QDateTime fin = QDateTime::currentDateTime().addSecs(600);
    CorteRegistros::GuardarCorteZ(conn(), fin.addSecs(-3600), fin, QStringLiteral("1"), QStringLiteral("1"));
    TCompra compra;
    PagoTypes::TPagosManager pagos;
    const CompraGuardado::TParametros p = compraDeDos(compra, QStringLiteral("ADELANTADO"), pagos);
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagos, p).Clave;
    const QDateTime segundo(fin.date(), QTime(fin.time().hour(), fin.time().minute(), fin.time().second()));
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT FechaHora FROM compras WHERE clave = :c"))
                 .p(QStringLiteral("c"), clave)
                 .Escalar()
                 .toDateTime(),
             segundo.addSecs(1));
  }

  // A purchase on one connection and a sale on another, of one article, at the same moment:
  // the sale waits for the purchase's stock row and then runs again; both movements count.
  void compraYVentaALaVez_data() {
    QTest::addColumn<bool>("conFila");   // the article already has a stock row
    QTest::newRow("con fila de existencia") << true;
    QTest::newRow("sin fila de existencia") << false;
  }
  void compraYVentaALaVez() {
    QFETCH(bool, conFila);
    if (conFila) Existencias::Suma(conn(), cat_->Tienda, cat_->Normal, c("10"));
    const QString codigo = testenv::CodigoDe(conn(), QStringLiteral("CUADERNO DE COMPRAS"));
    QVERIFY(!codigo.isEmpty());
    std::atomic<bool> guardando{false};

    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("A LA VEZ"));
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("6"), c("10"), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, QStringLiteral("AJUSTE"));
    std::thread venta;
    QString errorVenta;
    p.DespuesDePaso = [&](int n) {
      if (n != 6 || venta.joinable()) return;
      // The purchase holds the stock row now; the sale starts and must wait for it.
      venta = std::thread([&] {
        try {
          // A connection belongs to the thread that opens it.
          auto otra = folder_->connect();
          VentasTypes::TVenta v;
          v.Comprobante = QStringLiteral("TICKET");
          v.TipoComprobante = VentaGuardado::LetraComprobante(v.Comprobante);
          v.VentaRef = QStringLiteral("null");
          v.Ticket = 1;
          testenv::AgregaLinea(*otra, v, codigo, c("2"));
          VentaGuardado::TParametros vp;
          vp.iCaja = 2;
          vp.iUsuario = 1;
          vp.CveClienteGeneral = 1;
          vp.cveAlmacenTrabajo = cat_->Tienda;
          const VentasTypes::TTotalesVenta t = VentasTypes::Totales(v, false);
          vp.rSubtotal = t.rSubtotal;
          vp.rIva = t.rIva;
          vp.rIeps = t.rIeps;
          vp.rTotal = t.rTotal;
          PagoTypes::TPagosManager pagos;
          testenv::PagoContado(pagos, t.rTotal);
          ConfigVentas::TConfigVentas config;
          config.NotaGlobal = config.AjusteGlobal = config.CotizacionGlobal = config.DevolucionGlobal =
              config.PedidoGlobal = QStringLiteral("S");
          Cfdi::Classes::TclsFactura factura;
          factura.SetIsPagoCredito(false);
          guardando = true;
          VentaGuardado::GuardaDatos(*otra, v, pagos, factura, config, vp);
        } catch (const std::exception& e) {
          errorVenta = QString::fromUtf8(e.what());
          guardando = true;
        }
      });
      while (!guardando) QThread::msleep(5);
      QThread::msleep(300);
    };
    CompraGuardado::GuardaCompra(conn(), compra, {}, p);
    QVERIFY(venta.joinable());
    venta.join();
    QCOMPARE(errorVenta, QString());
    QCOMPARE(stock(cat_->Tienda, cat_->Normal).toString(), (conFila ? c("14") : c("4")).toString());
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cveArticulo = :p0 AND "
                                   "cveAlmacen = :p1"),
                    {cat_->Normal, cat_->Tienda}),
             1);
  }

  // The day's cut: a cash purchase under supplier payments, an expense under expenses; once
  // cancelled, neither.
  void corteDelDia() {
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
    auto corte = [&] {
      CorteItems::TResultadosCorte r;
      const QDateTime hoy(QDate::currentDate(), QTime(0, 0));
      const QStringList errores = CorteItems::CorreItems(hoy, hoy.addDays(1), 1, r);
      if (!errores.isEmpty()) qWarning("%s", qPrintable(errores.join(QLatin1Char(','))));
      return std::pair{r[CorteItems::icPagoProveedores].Total, r[CorteItems::icPagoGastos].Total};
    };
    const auto [proveedores0, gastos0] = corte();

    TCompra mercancia;
    testenv::PreparaCompra(mercancia, cat_->Proveedor, QStringLiteral("CORTE-M"));
    testenv::RenglonCompra(conn(), mercancia, cat_->Granel, c("1"), c("100"), 0, cat_->Tienda);
    CompraGuardado::TParametros pm = testenv::ParametrosCompra(mercancia, cat_->Tienda);
    PagoTypes::TPagosManager pagosM;
    testenv::PagoContado(pagosM, pm.rTotal);
    const int m = CompraGuardado::GuardaCompra(conn(), mercancia, pagosM, pm).Clave;

    const int articuloGasto = cat_->Articulo(QStringLiteral("LUZ DEL LOCAL"), 4);
    TCompra gasto;
    testenv::PreparaCompra(gasto, cat_->Proveedor, QStringLiteral("CORTE-G"));
    testenv::RenglonCompra(conn(), gasto, articuloGasto, c("1"), c("30"), 0, cat_->Tienda);
    CompraGuardado::TParametros pg = testenv::ParametrosCompra(gasto, cat_->Tienda, QStringLiteral("GASTO"));
    PagoTypes::TPagosManager pagosG;
    testenv::PagoContado(pagosG, pg.rTotal);
    const int g = CompraGuardado::GuardaCompra(conn(), gasto, pagosG, pg).Clave;

    const auto [proveedores1, gastos1] = corte();
    QCOMPARE((proveedores1 - proveedores0).toString(), c("100").toString());
    QCOMPARE((gastos1 - gastos0).toString(), c("30").toString());
    QVERIFY(CompraGuardado::CancelarDocumento(conn(), m, pm));
    QVERIFY(CompraGuardado::CancelarDocumento(conn(), g, pg));
    const auto [proveedores2, gastos2] = corte();
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    QCOMPARE(proveedores2.toString(), proveedores0.toString());
    QCOMPARE(gastos2.toString(), gastos0.toString());
  }

  // What the cut counts as paid from the drawer is the cash that left it: the purchase's total
  // (taxes included) less what other kinds paid, once per purchase however many cash rows it
  // has; merchandise among the supplier payments, expenses among the expenses, each listed
  // (an expense once per article) with rows that add up to what the cut counts.
  void corteCuentaElEfectivoQueSalio_data() {
    QTest::addColumn<QString>("comprobante");
    // Each line's cost, one unit; "+iva" for an article with IVA 16 %; a leading "-": that unit
    // returned to the supplier.
    QTest::addColumn<QString>("lineas");
    QTest::addColumn<QString>("contado");  // cash payments, separated by blanks
    QTest::addColumn<QString>("credito");  // the credit's amount, or empty
    QTest::addColumn<QString>("tarjeta");  // the card payment, or empty
    QTest::addColumn<QString>("salio");    // negative: what came into the drawer
    QTest::addColumn<int>("renglones");    // rows the list gains
    QTest::newRow("contado y credito") << "MERCANCIA" << "100" << "40" << "60" << "" << "40" << 1;
    QTest::newRow("dos pagos de contado") << "MERCANCIA" << "100" << "50 50" << "" << "" << "100" << 1;
    QTest::newRow("contado con cambio") << "MERCANCIA" << "100" << "120" << "" << "" << "100" << 1;
    QTest::newRow("solo credito") << "MERCANCIA" << "100" << "" << "100" << "" << "0" << 0;
    QTest::newRow("con tarjeta") << "MERCANCIA" << "100" << "" << "" << "100" << "0" << 0;
    QTest::newRow("con IVA de contado") << "MERCANCIA" << "100+iva" << "116" << "" << "" << "116" << 1;
    QTest::newRow("gasto de contado") << "GASTO" << "100" << "100" << "" << "" << "100" << 1;
    QTest::newRow("gasto con tarjeta") << "GASTO" << "100" << "" << "" << "100" << "0" << 0;
    QTest::newRow("gasto a credito") << "GASTO" << "100" << "" << "100" << "" << "0" << 0;
    QTest::newRow("gasto de contado y a credito") << "GASTO" << "100" << "40" << "60" << "" << "40" << 1;
    QTest::newRow("gasto de contado con cambio") << "GASTO" << "100" << "120" << "" << "" << "100" << 1;
    QTest::newRow("gasto con IVA de contado") << "GASTO" << "100+iva" << "116" << "" << "" << "116" << 1;
    QTest::newRow("gasto de dos articulos, contado y tarjeta")
        << "GASTO" << "100+iva 50" << "66" << "" << "100" << "66" << 2;
    // Goods handed back to the supplier for cash: the drawer received it.
    QTest::newRow("devolucion al proveedor en efectivo") << "MERCANCIA" << "-100" << "-100" << "" << "" << "-100" << 1;
    QTest::newRow("devolucion mayor que lo comprado") << "MERCANCIA" << "30 -100" << "-70" << "" << "" << "-70" << 1;
    QTest::newRow("devolucion en efectivo y a la tarjeta")
        << "MERCANCIA" << "-100" << "-40" << "" << "-60" << "-40" << 1;
    QTest::newRow("gasto devuelto en efectivo") << "GASTO" << "-100+iva" << "-116" << "" << "" << "-116" << 1;
  }
  void corteCuentaElEfectivoQueSalio() {
    QFETCH(QString, comprobante);
    QFETCH(QString, lineas);
    QFETCH(QString, contado);
    QFETCH(QString, credito);
    QFETCH(QString, tarjeta);
    QFETCH(QString, salio);
    QFETCH(int, renglones);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
    // Each item's total, the sum of its list's rows and their number.
    struct TSalida {
      Currency total, suma;
      int renglones = 0;
    };
    auto corte = [&] {
      CorteCajaTypes::TListaDetalle lstProveedores(CorteCajaTypes::tlProveedores), lstGastos(CorteCajaTypes::tlGastos);
      CorteItems::TListasCorte listas;
      listas.lstProveedores = &lstProveedores;
      listas.lstGastos = &lstGastos;
      CorteItems::TResultadosCorte r;
      const QDateTime hoy(QDate::currentDate(), QTime(0, 0));
      const QStringList errores = CorteItems::CorreItems(hoy, hoy.addDays(1), 1, r, listas);
      if (!errores.isEmpty()) qWarning("%s", qPrintable(errores.join(QLatin1Char(','))));
      TSalida proveedores{r[CorteItems::icPagoProveedores].Total, {}, lstProveedores.Count()};
      for (int i = 0; i < lstProveedores.Count(); ++i)
        proveedores.suma += Currency::fromDouble(lstProveedores.Item<CorteCajaTypes::TProveedorItem>(i)->Importe());
      TSalida gastos{r[CorteItems::icPagoGastos].Total, {}, lstGastos.Count()};
      for (int i = 0; i < lstGastos.Count(); ++i) gastos.suma += lstGastos.Item<CorteCajaTypes::TGastoItem>(i)->Importe();
      return std::pair{proveedores, gastos};
    };
    const auto [proveedores0, gastos0] = corte();

    const bool gasto = comprobante == QLatin1String("GASTO");
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("CORTE-P"));
    for (const QString& linea : lineas.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const bool iva = linea.endsWith(QLatin1String("+iva"));
      int articulo = iva ? cat_->Normal : cat_->Granel;
      if (gasto) {
        articulo = cat_->Articulo(QStringLiteral("GASTO DE CORTE %1").arg(compra.Count()), 4);
        if (iva)
          db::TSql(conn(), QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, :i)"))
              .p(QStringLiteral("a"), articulo)
              .p(QStringLiteral("i"), cat_->Iva16)
              .Ejecuta();
      }
      const bool devuelto = linea.startsWith(QLatin1Char('-'));
      testenv::RenglonCompra(conn(), compra, articulo, devuelto ? c("-1") : c("1"),
                             c(linea.section(QLatin1Char('+'), 0, 0).mid(devuelto ? 1 : 0)), 0, cat_->Tienda);
    }
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda, comprobante);
    PagoTypes::TPagosManager pagos;
    for (const QString& importe : contado.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      testenv::PagoContado(pagos, c(importe));
    if (!credito.isEmpty()) testenv::PagoCredito(pagos, 1, c(credito), c(credito), 30, QDate::currentDate().addDays(30));
    if (!tarjeta.isEmpty()) testenv::PagoTarjeta(pagos, c(tarjeta));
    CompraGuardado::GuardaCompra(conn(), compra, pagos, p);

    const auto [proveedores1, gastos1] = corte();
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    const TSalida& cuenta0 = gasto ? gastos0 : proveedores0;
    const TSalida& cuenta1 = gasto ? gastos1 : proveedores1;
    const TSalida& otra0 = gasto ? proveedores0 : gastos0;
    const TSalida& otra1 = gasto ? proveedores1 : gastos1;
    QCOMPARE((cuenta1.total - cuenta0.total).toString(), c(salio).toString());
    QCOMPARE((cuenta1.suma - cuenta0.suma).toString(), c(salio).toString());
    QCOMPARE(cuenta1.renglones - cuenta0.renglones, renglones);
    QCOMPARE(otra1.total.toString(), otra0.total.toString());
    QCOMPARE(otra1.renglones, otra0.renglones);
  }

  // A cash purchase changed or cancelled: the cut counts the cash the drawer gave or got back
  // once, in the cut of the box the change was made in. Without a cut in between, the change
  // and the purchase are in the same cut (only what was finally paid); after a cut that counted
  // the purchase, the next cut counts the difference (a cancellation hands the whole cash back).
  void corteDespuesDeModificar_data() {
    QTest::addColumn<bool>("conCorte");    // a cut of the box closed between the purchase and the change
    QTest::addColumn<QString>("nuevo");    // the modification's cash; empty: the purchase is cancelled
    QTest::addColumn<QString>("despues");  // what the cut that covers the change counts
    QTest::newRow("modificada a mas en el mismo corte") << false << "150" << "150";
    QTest::newRow("cancelada en el mismo corte") << false << "" << "0";
    QTest::newRow("modificada a mas despues del corte") << true << "150" << "50";
    QTest::newRow("modificada a menos despues del corte") << true << "60" << "-40";
    QTest::newRow("cancelada despues del corte") << true << "" << "-100";
  }
  void corteDespuesDeModificar() {
    QFETCH(bool, conCorte);
    QFETCH(QString, nuevo);
    QFETCH(QString, despues);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
    auto proveedores = [&](const QDateTime& ini, const QDateTime& fin) {
      CorteItems::TResultadosCorte r;
      const QStringList errores = CorteItems::CorreItems(ini, fin, 1, r);
      if (!errores.isEmpty()) qWarning("%s", qPrintable(errores.join(QLatin1Char(','))));
      return r[CorteItems::icPagoProveedores].Total;
    };
    TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("CORTE-MOD"));
    testenv::RenglonCompra(conn(), compra, cat_->Granel, c("1"), c("100"), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    const CompraGuardado::TGuardado vieja = CompraGuardado::GuardaCompra(conn(), compra, pagos, p);
    QDateTime inicio(vieja.FechaHora.date(), QTime(0, 0));
    if (conCorte) {
      // The box's cut, closed right at the purchase: it counted its 100.
      const QDateTime fin = vieja.FechaHora;
      QCOMPARE(proveedores(inicio, fin).toString(), c("100").toString());
      db::TSql(conn(), QStringLiteral("INSERT INTO cortes (fecha, hora, fechahorainicial, fechahorafinal, usuario, caja) "
                                      "VALUES (:fecha, :hora, :ini, :fin, 1, 1)"))
          .p(QStringLiteral("fecha"), fin.date())
          .p(QStringLiteral("hora"), fin.time())
          .p(QStringLiteral("ini"), inicio)
          .p(QStringLiteral("fin"), fin)
          .Ejecuta();
      inicio = fin;
    }
    if (nuevo.isEmpty()) {
      QVERIFY(CompraGuardado::CancelarDocumento(conn(), vieja.Clave, p));
    } else {
      TCompra nueva;
      testenv::PreparaCompra(nueva, cat_->Proveedor, QStringLiteral("CORTE-MOD"));
      nueva.IsModify = true;
      nueva.Clave = vieja.Clave;
      nueva.FechaCaptura = QDateTime(vieja.FechaHora.date(), QTime(0, 0));
      nueva.Hora = vieja.FechaHora;
      testenv::RenglonCompra(conn(), nueva, cat_->Granel, c("1"), c(nuevo), 0, cat_->Tienda);
      CompraGuardado::TParametros pn = testenv::ParametrosCompra(nueva, cat_->Tienda);
      PagoTypes::TPagosManager pagosNueva;
      testenv::PagoContado(pagosNueva, pn.rTotal);
      CompraGuardado::GuardaCompra(conn(), nueva, pagosNueva, pn);
    }
    const Currency cuenta = proveedores(inicio, inicio.addDays(2));
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    QCOMPARE(cuenta.toString(), c(despues).toString());
  }
};

TOLVAR_TEST_MAIN(TestCompraGuardado)
#include "tst_CompraGuardado.moc"
