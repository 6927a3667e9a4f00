// The fifteen sums of a cash cut over one day of a box: each item's cash and card parts to
// the cent for the box and for every box, the rows handed back to the detail lists, and an
// item that fails while the others still give their results.
#include "support/DiaCorte.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/cut/CorteItems.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "cash_reports/CteThreadUnit.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"

#include <QColor>

using CorteCajaTypes::TListaDetalle;
using CteThreadUnit::TCorteComun;
using CteThreadUnit::TResults;
using money::Currency;
using testenv::DiaCorte;


class TestCorteItems : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  DiaCorte dia_;

  // A result record at a value no item writes.
  static TResults Inicial()
  {
    TResults t;
    t.Total = Currency(-1);
    t.Tarjeta = Currency(-1);
    return t;
  }
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  // One item alone on its thread; its result record starts at a value no item writes.
  TResults CorreUno(int indice, int caja, QString* error = nullptr)
  {
    CorteItems::TResultadosCorte r;
    r.fill(Inicial());
    std::vector<TCorteComun*> items = CorteItems::CreaItems(DiaCorte::Inicio(), DiaCorte::Fin(), caja, r);
    TCorteComun* t = items[size_t(indice)];
    for (TCorteComun* otro : items)
      if (otro != t) delete otro;
    t->start();
    t->wait();
    if (error) *error = t->Error();
    delete t;
    return r[size_t(indice)];
  }

  // Sales Ventas cancelled at box Caja at FechaHora, with their documents.
  void Cancela(const QList<int>& Ventas, const QDateTime& FechaHora, int Caja)
  {
    for (int venta : Ventas) {
      db::TSql(conn(), QStringLiteral("UPDATE ventas SET estatus = 'C', FechaHoraCancela = :fh, CajaCancela = :caja "
                                      "WHERE clave = :v"))
          .p(QStringLiteral("fh"), FechaHora)
          .p(QStringLiteral("caja"), Caja)
          .p(QStringLiteral("v"), venta)
          .Ejecuta();
      db::TSql(conn(), QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :v"))
          .p(QStringLiteral("v"), venta)
          .Ejecuta();
    }
  }

private Q_SLOTS:
  void initTestCase()
  {
    testenv::AbreDemo(folder_);
    dia_ = testenv::EscribeDiaCorte(conn());
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
  }
  void cleanupTestCase()
  {
    QCOMPARE(TCorteComun::Vivos(), 0);
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    testenv::CierraDemo(folder_);
  }
  void cleanup() { TCorteComun::AntesDeConsulta = nullptr; }

  void item_data()
  {
    QTest::addColumn<int>("indice");
    QTest::addColumn<int>("caja");
    QTest::addColumn<Currency>("total");
    QTest::addColumn<Currency>("tarjeta");
    const char* nombres[CorteItems::kItems] = {
        "TAnticipoContado", "TEfectivoAbonosClientes", "TEfectivoAdicional", "TEfectivoDevoluciones", "TEfectivoInicial",
        "TPagoGastos", "TPagoProveedores", "TAbonosApartados", "TRetiroEfectivo", "TVentasTarjetaCredito",
        "TVentasTotales", "TVentasVales", "TRetiroEfectivoTarjeta", "TRecargasTotales", "TDolares"};
    for (int i = 0; i < CorteItems::kItems; ++i) {
      const TResults& c = DiaCorte::kEsperadoCaja[size_t(i)];
      const TResults& t = DiaCorte::kEsperadoTodas[size_t(i)];
      QTest::addRow("%s caja %d", nombres[i], DiaCorte::kCaja) << i << DiaCorte::kCaja << c.Total << c.Tarjeta;
      QTest::addRow("%s todas las cajas", nombres[i]) << i << 0 << t.Total << t.Tarjeta;
    }
  }
  void item()
  {
    QFETCH(int, indice);
    QFETCH(int, caja);
    QFETCH(Currency, total);
    QFETCH(Currency, tarjeta);
    QString error;
    const TResults r = CorreUno(indice, caja, &error);
    QCOMPARE(error, QString());
    QCOMPARE(r.Total.toString(), total.toString());
    QCOMPARE(r.Tarjeta.toString(), tarjeta.toString());
  }

  // What each payment kind brings into the drawer, in a window of its own (four days before
  // the fixture's day, box 1):
  //   "V 100 50 VALES:100"   a ticket of 100 with change 50, its payments in order (kind:importe
  //                          as the sale stores it: what each payment covered)
  //   "R 348 0 EFECTIVO:348" a layaway's sale and payments, and each payment as a layaway payment
  //   "E C 4"                an entradaefectivo row of the tipo given
  void cajonPorTipoDePago_data()
  {
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<QStringList>("esperado");   // "item total tarjeta"
    const QString vales = QStringLiteral("%1 %2 0.00").arg(CorteItems::icVentasVales);
    const QString efectivo = QStringLiteral("%1 %2 0.00").arg(CorteItems::icVentasTotales);
    const QString apartados = QStringLiteral("%1 %2 %3").arg(CorteItems::icAbonosApartados);
    const QString adicional = QStringLiteral("%1 %2 0.00").arg(CorteItems::icEfectivoAdicional);
    // A voucher of 150 on 100: the drawer holds the voucher whole and gave 50 of its cash.
    QTest::newRow("cambio de un vale") << QStringList{"V 100 50 VALES:100"}
                                       << QStringList{vales.arg("150.00"), efectivo.arg("-50.00")};
    QTest::newRow("efectivo y un vale con cambio")
        << QStringList{"V 100 30 EFECTIVO:30 VALES:70"} << QStringList{vales.arg("100.00"), efectivo.arg("0.00")};
    // The change of a sale completed in cash came out of the cash already netted.
    QTest::newRow("vale y efectivo con cambio")
        << QStringList{"V 100 10 VALES:50 EFECTIVO:50"} << QStringList{vales.arg("50.00"), efectivo.arg("50.00")};
    QTest::newRow("vale exacto") << QStringList{"V 100 0 VALES:100"}
                                 << QStringList{vales.arg("100.00"), efectivo.arg("0.00")};
    // A card cash-back's commission is charged to the card: it never entered the drawer.
    QTest::newRow("comisión de un retiro con tarjeta")
        << QStringList{"E C 4", "E A 25"} << QStringList{adicional.arg("25.00")};
    // Every opening cash of the window is cash put into the drawer, whatever order they come in.
    const QString inicial = QStringLiteral("%1 %2 0.00").arg(CorteItems::icEfectivoInicial);
    QTest::newRow("dos aperturas en la ventana") << QStringList{"E I 500", "E I 300"} << QStringList{inicial.arg("800.00")};
    QTest::newRow("una apertura en la ventana") << QStringList{"E I 500", "E A 20"} << QStringList{inicial.arg("500.00")};
    // Layaway payments count where their kind belongs; a voucher is among the voucher sales once.
    QTest::newRow("abonos de apartado por tipo")
        << QStringList{"R 100 0 EFECTIVO:100", "R 100 0 TARJETA:100", "R 100 0 SALDO A FAVOR:100",
                       "R 100 0 MONEDERO ELECTRONICO:100", "R 100 0 VALES:100", "R 100 0 DOLARES:100"}
        << QStringList{apartados.arg("200.00", "100.00"), vales.arg("100.00"), efectivo.arg("0.00")};
  }
  void cajonPorTipoDePago()
  {
    QFETCH(QStringList, movimientos);
    QFETCH(QStringList, esperado);
    const QDateTime inicio = DiaCorte::Inicio().addDays(-4);
    const QDateTime cuando = inicio.addSecs(3600);
    // Every row starts from an empty window.
    const QString ventas = QStringLiteral("(SELECT clave FROM ventas WHERE FechaHora > :a AND FechaHora <= :b)");
    for (const QString& sql :
         {QStringLiteral("DELETE FROM ventaspago WHERE venta IN ") + ventas,
          QStringLiteral("DELETE FROM comprobantes WHERE venta IN ") + ventas,
          QStringLiteral("DELETE FROM ventas WHERE FechaHora > :a AND FechaHora <= :b"),
          QStringLiteral("DELETE FROM ApartadosAbonoGeneral WHERE FechaHora > :a AND FechaHora <= :b"),
          QStringLiteral("DELETE FROM entradaefectivo WHERE FechaHora > :a AND FechaHora <= :b")})
      db::TSql(conn(), sql).p(QStringLiteral("a"), inicio).p(QStringLiteral("b"), inicio.addSecs(7200)).Ejecuta();
    auto tipoPago = [this](const QString& nombre) {
      return db::TSql(conn(), QStringLiteral("SELECT clave FROM tipopago WHERE nombre = :n"))
          .p(QStringLiteral("n"), nombre)
          .Escalar()
          .toInt();
    };
    for (const QString& m : movimientos) {
      const QStringList p = m.split(QLatin1Char(' '));
      if (p.at(0) == QLatin1String("E")) {
        db::TSql(conn(), QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, FechaHora, usuario, importe, caja, "
                                        "tipo) VALUES (:f, :h, :fh, 1, :i, 1, :t)"))
            .p(QStringLiteral("f"), cuando.date())
            .p(QStringLiteral("h"), cuando.time())
            .p(QStringLiteral("fh"), cuando)
            .c(QStringLiteral("i"), *Currency::parse(p.at(2)))
            .p(QStringLiteral("t"), p.at(1))
            .Ejecuta();
        continue;
      }
      testenv::VentaFixture v;
      v.tipo = p.at(0) == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("T");
      v.fecha = cuando.date();
      v.hora = cuando.time();
      v.total = *Currency::parse(p.at(1));
      const int venta = testenv::EscribeVenta(conn(), v);
      db::TSql(conn(), QStringLiteral("UPDATE ventas SET cambio = :c WHERE clave = :v"))
          .c(QStringLiteral("c"), *Currency::parse(p.at(2)))
          .p(QStringLiteral("v"), venta)
          .Ejecuta();
      const QStringList pagos = m.section(QLatin1Char(' '), 3).split(QLatin1Char(':'));
      // "KIND NAME:importe KIND:importe": the names may hold blanks.
      QString nombre = pagos.at(0);
      for (int i = 1; i < pagos.size(); ++i) {
        const QString resto = pagos.at(i);
        const int blanco = resto.indexOf(QLatin1Char(' '));
        const Currency importe = *Currency::parse(blanco < 0 ? resto : resto.left(blanco));
        const int tipo = tipoPago(nombre);
        QVERIFY2(tipo > 0, qPrintable(nombre));
        db::TSql(conn(), QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) "
                                        "VALUES (:v, :t, :i, :o)"))
            .p(QStringLiteral("v"), venta)
            .p(QStringLiteral("t"), tipo)
            .c(QStringLiteral("i"), importe)
            .p(QStringLiteral("o"), i - 1)
            .Ejecuta();
        if (v.tipo == QLatin1String("R"))
          db::TSql(conn(), QStringLiteral("INSERT INTO ApartadosAbonoGeneral (cliente, fecha, hora, importe, caja, "
                                          "usuario, tipopago, fechahora) VALUES (1, :f, :h, :i, 1, 1, :t, :fh)"))
              .p(QStringLiteral("f"), cuando.date())
              .p(QStringLiteral("h"), cuando.time())
              .c(QStringLiteral("i"), importe)
              .p(QStringLiteral("t"), tipo)
              .p(QStringLiteral("fh"), cuando)
              .Ejecuta();
        nombre = blanco < 0 ? QString() : resto.mid(blanco + 1);
      }
    }
    CorteItems::TResultadosCorte r;
    QCOMPARE(CorteItems::CorreItems(inicio, inicio.addSecs(7200), DiaCorte::kCaja, r), QStringList());
    QStringList visto;
    for (const QString& e : esperado) {
      const int i = e.section(QLatin1Char(' '), 0, 0).toInt();
      visto << QStringLiteral("%1 %2 %3").arg(i).arg(r[size_t(i)].Total.toSqlText().chopped(2),
                                                     r[size_t(i)].Tarjeta.toSqlText().chopped(2));
    }
    QCOMPARE(visto, esperado);
  }

  // A stored cut computed again later (chosen in the list of cuts, reprinted) counts what it
  // counted when it was taken: the sales of its window cancelled after it ended still count
  // there, each in its payment kind, with the change given against a voucher and the dollars
  // received. The cut of the window of the cancellation hands their money back.
  void cancelacionPosteriorNoCambiaElCorte()
  {
    const QDateTime inicio = DiaCorte::Inicio().addDays(-6);
    const QDateTime cuando = inicio.addSecs(3600);
    const QDateTime fin = inicio.addSecs(7200);
    const QDateTime cancela = inicio.addSecs(10800);
    const QDateTime fin2 = inicio.addSecs(14400);
    auto tipoPago = [this](const char* nombre) {
      return db::TSql(conn(), QStringLiteral("SELECT clave FROM tipopago WHERE nombre = :n"))
          .p(QStringLiteral("n"), QString::fromLatin1(nombre))
          .Escalar()
          .toInt();
    };
    // A ticket and its payment rows (kind, importe), with the change given.
    QList<int> ventas;
    auto vende = [&](const char* total, const char* cambio, const QList<QPair<const char*, const char*>>& pagos) {
      testenv::VentaFixture v;
      v.fecha = cuando.date();
      v.hora = cuando.time();
      v.total = *Currency::parse(QLatin1String(total));
      const int venta = testenv::EscribeVenta(conn(), v);
      db::TSql(conn(), QStringLiteral("UPDATE ventas SET cambio = :c WHERE clave = :v"))
          .c(QStringLiteral("c"), *Currency::parse(QLatin1String(cambio)))
          .p(QStringLiteral("v"), venta)
          .Ejecuta();
      int orden = 0;
      for (const auto& [tipo, importe] : pagos)
        db::TSql(conn(), QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) VALUES (:v, :t, :i, :o)"))
            .p(QStringLiteral("v"), venta)
            .p(QStringLiteral("t"), tipoPago(tipo))
            .c(QStringLiteral("i"), *Currency::parse(QLatin1String(importe)))
            .p(QStringLiteral("o"), orden++)
            .Ejecuta();
      ventas << venta;
      return venta;
    };
    vende("100", "0", {{"EFECTIVO", "100"}});
    vende("80", "0", {{"TARJETA", "80"}});
    vende("60", "40", {{"VALES", "60"}});   // a 100.00 voucher
    // 97.50 paid with 10 USD at 17.50, as the sale stores them: the pesos under the cash kind.
    const int dolares = vende("97.50", "77.50", {{"EFECTIVO", "97.50"}});
    db::TSql(conn(), QStringLiteral("INSERT INTO ControlDolares (venta, dolares, tipocambio) VALUES (:v, 10, 17.50)"))
        .p(QStringLiteral("v"), dolares)
        .Ejecuta();

    CorteItems::TResultadosCorte r;
    QCOMPARE(CorteItems::CorreItems(inicio, fin, DiaCorte::kCaja, r), QStringList());
    const auto tomado = CorteRegistros::TMontosCorte::DeResultados(r);
    QCOMPARE(tomado.EfectivoVentas.toString(), Currency::parse(QStringLiteral("157.50"))->toString());
    QCOMPARE(tomado.PagosTarjeta.toString(), Currency(80).toString());
    QCOMPARE(tomado.PagosVales.toString(), Currency(100).toString());
    QCOMPARE(tomado.Dolares.toString(), Currency(10).toString());

    // All four cancelled at the box after the cut.
    Cancela(ventas, cancela, 1);
    QCOMPARE(CorteItems::CorreItems(inicio, fin, DiaCorte::kCaja, r), QStringList());
    const auto otraVez = CorteRegistros::TMontosCorte::DeResultados(r);
    QCOMPARE(otraVez.EfectivoVentas.toString(), tomado.EfectivoVentas.toString());
    QCOMPARE(otraVez.PagosTarjeta.toString(), tomado.PagosTarjeta.toString());
    QCOMPARE(otraVez.PagosVales.toString(), tomado.PagosVales.toString());
    QCOMPARE(otraVez.Dolares.toString(), tomado.Dolares.toString());
    QCOMPARE(otraVez.PesosDolares.toString(), tomado.PesosDolares.toString());
    QCOMPARE(otraVez.CalculaTotalEnCaja().toString(), tomado.CalculaTotalEnCaja().toString());

    // The next window hands it all back.
    QCOMPARE(CorteItems::CorreItems(fin, fin2, DiaCorte::kCaja, r), QStringList());
    const auto siguiente = CorteRegistros::TMontosCorte::DeResultados(r);
    QCOMPARE(siguiente.EfectivoVentas.toString(), (Currency() - tomado.EfectivoVentas).toString());
    QCOMPARE(siguiente.PagosVales.toString(), (Currency() - tomado.PagosVales).toString());
    QCOMPARE(siguiente.Dolares.toString(), (Currency() - tomado.Dolares).toString());
  }

  // A sale of box 1 cancelled at box 2 within the same hours (the supervisor cancels from the
  // office register): box 1's drawer took its money and keeps it, box 2's drawer handed it
  // back. Each box's cut counts what its own drawer did: box 1 the sale, box 2 the refund; the
  // cut of every box counts neither.
  void canceladaEnOtraCaja()
  {
    const QDateTime inicio = DiaCorte::Inicio().addDays(-8);
    const QDateTime cuando = inicio.addSecs(3600);
    const QDateTime cancela = inicio.addSecs(4200);
    const QDateTime fin = inicio.addSecs(7200);
    auto efectivo = db::TSql(conn(), QStringLiteral("SELECT clave FROM tipopago WHERE nombre = 'EFECTIVO'")).Escalar().toInt();
    // 100.00 in cash; 97.50 paid with 10 USD at 17.50 (the pesos under the cash kind).
    QList<int> ventas;
    for (const char* total : {"100", "97.50"}) {
      testenv::VentaFixture v;
      v.fecha = cuando.date();
      v.hora = cuando.time();
      v.total = *Currency::parse(QLatin1String(total));
      const int venta = testenv::EscribeVenta(conn(), v);
      db::TSql(conn(), QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) VALUES (:v, :t, :i, 0)"))
          .p(QStringLiteral("v"), venta)
          .p(QStringLiteral("t"), efectivo)
          .c(QStringLiteral("i"), v.total)
          .Ejecuta();
      ventas << venta;
    }
    db::TSql(conn(), QStringLiteral("INSERT INTO ControlDolares (venta, dolares, tipocambio) VALUES (:v, 10, 17.50)"))
        .p(QStringLiteral("v"), ventas.last())
        .Ejecuta();
    Cancela(ventas, cancela, 2);
    QStringList visto;
    for (int caja : {1, 2, 0}) {
      CorteItems::TResultadosCorte r;
      QCOMPARE(CorteItems::CorreItems(inicio, fin, caja, r), QStringList());
      const auto m = CorteRegistros::TMontosCorte::DeResultados(r);
      visto << QStringLiteral("caja %1: %2 %3 USD").arg(caja).arg(m.EfectivoVentas.toSqlText().chopped(2),
                                                                    m.Dolares.toSqlText().chopped(2));
    }
    QCOMPARE(visto, QStringList({"caja 1: 197.50 10.00 USD", "caja 2: -197.50 -10.00 USD", "caja 0: 0.00 0.00 USD"}));
  }

  // A layaway's down payment of 100 at box 1, before or in the window, and the layaway
  // cancelled (at box 1 or 2) in the window, after it, or never. Its payment goes back to the
  // customer like a cancelled sale's: counted by the window that took it only while the
  // layaway stands, handed back by the window of the cancellation at the box that cancelled.
  void apartadoCancelado_data()
  {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("pago");          // "antes" or "dentro" of the window
    QTest::addColumn<QString>("cancelacion");   // "ninguna", "dentro", "despues"
    QTest::addColumn<int>("cajaCancela");
    QTest::addColumn<QStringList>("esperado");  // item 8 per box: cash, card
    QTest::newRow("activo") << "EFECTIVO" << "dentro" << "ninguna" << 1
                            << QStringList{"caja 1: 100.00 0.00", "caja 2: 0.00 0.00", "caja 0: 100.00 0.00"};
    QTest::newRow("pagado y cancelado en la ventana")
        << "EFECTIVO" << "dentro" << "dentro" << 1
        << QStringList{"caja 1: 0.00 0.00", "caja 2: 0.00 0.00", "caja 0: 0.00 0.00"};
    QTest::newRow("cancelado después de la ventana")
        << "EFECTIVO" << "dentro" << "despues" << 1
        << QStringList{"caja 1: 100.00 0.00", "caja 2: 0.00 0.00", "caja 0: 100.00 0.00"};
    QTest::newRow("pagado antes, cancelado en la ventana")
        << "EFECTIVO" << "antes" << "dentro" << 1
        << QStringList{"caja 1: -100.00 0.00", "caja 2: 0.00 0.00", "caja 0: -100.00 0.00"};
    QTest::newRow("cancelado en otra caja")
        << "EFECTIVO" << "dentro" << "dentro" << 2
        << QStringList{"caja 1: 100.00 0.00", "caja 2: -100.00 0.00", "caja 0: 0.00 0.00"};
    QTest::newRow("pagado antes, cancelado en otra caja")
        << "EFECTIVO" << "antes" << "dentro" << 2
        << QStringList{"caja 1: 0.00 0.00", "caja 2: -100.00 0.00", "caja 0: -100.00 0.00"};
    QTest::newRow("con tarjeta, cancelado en la ventana")
        << "TARJETA" << "dentro" << "dentro" << 1
        << QStringList{"caja 1: 0.00 0.00", "caja 2: 0.00 0.00", "caja 0: 0.00 0.00"};
    QTest::newRow("con tarjeta antes, cancelado en la ventana")
        << "TARJETA" << "antes" << "dentro" << 1
        << QStringList{"caja 1: 0.00 -100.00", "caja 2: 0.00 0.00", "caja 0: 0.00 -100.00"};
  }
  void apartadoCancelado()
  {
    QFETCH(QString, modo);
    QFETCH(QString, pago);
    QFETCH(QString, cancelacion);
    QFETCH(int, cajaCancela);
    QFETCH(QStringList, esperado);
    const QDateTime dia = DiaCorte::Inicio().addDays(-10);
    const QDateTime inicio = dia.addSecs(2 * 3600), fin = dia.addSecs(4 * 3600);
    const QString ventas = QStringLiteral("(SELECT clave FROM ventas WHERE FechaHora >= :a AND FechaHora <= :b)");
    for (const QString& sql : {QStringLiteral("DELETE FROM ventaspago WHERE venta IN ") + ventas,
                               QStringLiteral("DELETE FROM comprobantes WHERE venta IN ") + ventas,
                               QStringLiteral("DELETE FROM apartados WHERE venta IN ") + ventas,
                               QStringLiteral("DELETE FROM ventas WHERE FechaHora >= :a AND FechaHora <= :b"),
                               QStringLiteral("DELETE FROM ApartadosAbonoGeneral WHERE FechaHora >= :a AND FechaHora <= :b")})
      db::TSql(conn(), sql).p(QStringLiteral("a"), dia).p(QStringLiteral("b"), dia.addSecs(6 * 3600)).Ejecuta();
    const QDateTime cuando = dia.addSecs(pago == QLatin1String("antes") ? 3600 : 3 * 3600);
    const int tipo = db::TSql(conn(), QStringLiteral("SELECT clave FROM tipopago WHERE nombre = :n"))
                         .p(QStringLiteral("n"), modo)
                         .Escalar()
                         .toInt();
    testenv::VentaFixture v;
    v.tipo = QStringLiteral("R");
    v.fecha = cuando.date();
    v.hora = cuando.time();
    v.total = Currency(100);
    const int venta = testenv::EscribeVenta(conn(), v);
    db::TSql(conn(), QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) VALUES (:v, :t, 100, 0)"))
        .p(QStringLiteral("v"), venta)
        .p(QStringLiteral("t"), tipo)
        .Ejecuta();
    db::TSql apartado(conn(), QStringLiteral("INSERT INTO apartados (venta, cliente, referencia, total, estatus) "
                                             "VALUES (:v, 1, 0, 100, 'A') RETURNING clave"));
    apartado.p(QStringLiteral("v"), venta).Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO ApartadosAbonoGeneral (apartado, cliente, fecha, hora, importe, caja, "
                                    "usuario, tipopago, fechahora) VALUES (:a, 1, :f, :h, 100, 1, 1, :t, :fh)"))
        .p(QStringLiteral("a"), apartado.q.FieldByName(QStringLiteral("clave")).AsInteger())
        .p(QStringLiteral("f"), cuando.date())
        .p(QStringLiteral("h"), cuando.time())
        .p(QStringLiteral("t"), tipo)
        .p(QStringLiteral("fh"), cuando)
        .Ejecuta();
    if (cancelacion != QLatin1String("ninguna"))
      Cancela({venta}, dia.addSecs(cancelacion == QLatin1String("dentro") ? 3 * 3600 + 1800 : 5 * 3600), cajaCancela);
    QStringList visto;
    for (int caja : {1, 2, 0}) {
      CorteItems::TResultadosCorte r;
      QCOMPARE(CorteItems::CorreItems(inicio, fin, caja, r), QStringList());
      const TResults& a = r[CorteItems::icAbonosApartados];
      visto << QStringLiteral("caja %1: %2 %3").arg(caja).arg(a.Total.toSqlText().chopped(2), a.Tarjeta.toSqlText().chopped(2));
    }
    QCOMPARE(visto, esperado);
  }

  // A window without movements: every sum is 0 (a SUM over no rows too).
  void sinMovimientos()
  {
    CorteItems::TResultadosCorte r;
    r.fill(Inicial());
    const QDateTime ini = DiaCorte::Inicio().addDays(-3);
    QCOMPARE(CorteItems::CorreItems(ini, ini.addSecs(3600), 0, r), QStringList());
    for (const TResults& x : r) {
      QCOMPARE(x.Total.toString(), Currency().toString());
      QCOMPARE(x.Tarjeta.toString(), Currency().toString());
    }
  }

  // The whole batch as a window runs it: fifteen threads on ten connections, the rows of the
  // six lists handed back, and the system amount of the box's cut.
  void lote()
  {
    TListaDetalle clientes(CorteCajaTypes::tlClientes), gastos(CorteCajaTypes::tlGastos),
        proveedores(CorteCajaTypes::tlProveedores), apartados(CorteCajaTypes::tlAbonosApartados),
        retiros(CorteCajaTypes::tlRetiros), retirosTarjeta(CorteCajaTypes::tlRetirosTarjeta);
    // A list keeps nothing from an earlier batch.
    retiros.Agrega(std::make_unique<CorteCajaTypes::TRetiroItem>());
    CorteItems::TListasCorte listas{&clientes, &gastos, &proveedores, &apartados, &retiros, &retirosTarjeta};
    CorteItems::TResultadosCorte r;
    QCOMPARE(CorteItems::CorreItems(DiaCorte::Inicio(), DiaCorte::Fin(), DiaCorte::kCaja, r, listas), QStringList());
    for (int i = 0; i < CorteItems::kItems; ++i) {
      QCOMPARE(r[size_t(i)].Total.toString(), DiaCorte::kEsperadoCaja[size_t(i)].Total.toString());
      QCOMPARE(r[size_t(i)].Tarjeta.toString(), DiaCorte::kEsperadoCaja[size_t(i)].Tarjeta.toString());
    }
    QCOMPARE(CorteRegistros::TMontosCorte::DeResultados(r).ImporteSistema().toString(),
             DiaCorte::kImporteSistemaCaja.toString());

    auto filas = [](const TListaDetalle& l) {
      QStringList out;
      for (int f = 0; f < l.rowCount(); ++f) {
        QStringList celdas;
        for (int c = 0; c < l.columnCount(); ++c)
          celdas << l.index(f, c).data().toString();
        out << celdas.join(QLatin1Char('|'));
      }
      out.sort();
      return out;
    };
    const QString cli = DiaCorte::kCliente, usr = DiaCorte::kUsuario, prov = DiaCorte::kProveedor;
    QCOMPARE(filas(clientes), (QStringList{cli + "|$   30.00|NOTA DE CREDITO", cli + "|$   60.00|TARJETA",
                                           cli + "|$  120.00|EFECTIVO"}));
    QCOMPARE(filas(gastos), QStringList{dia_.Gasto + "|$   25.00"});
    QCOMPARE(filas(proveedores), (QStringList{prov + "|$  150.00", prov + "|$  400.00"}));
    QCOMPARE(filas(apartados), (QStringList{cli + "|$   50.00|1", cli + "|$   70.00|2"}));
    QCOMPARE(filas(retiros), (QStringList{usr + "|$    5.00", usr + "|$  300.00"}));
    QCOMPARE(filas(retirosTarjeta), QStringList{usr + "|$   40.00"});
    QCOMPARE(clientes.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tipo de Pago"));

    // Withdrawals in time order; a payment on a supplier account is painted apart.
    QCOMPARE(retiros.Item<CorteCajaTypes::TRetiroItem>(0)->Importe().toString(), Currency(300).toString());
    for (int f = 0; f < proveedores.Count(); ++f) {
      const auto* p = proveedores.Item<CorteCajaTypes::TProveedorItem>(f);
      QCOMPARE(p->Tipo(), p->Importe() == 150.0 ? 1 : 0);
      const QVariant fondo = proveedores.index(f, 0).data(Qt::BackgroundRole);
      if (p->Tipo() == 1)
        QCOMPARE(fondo.value<QColor>(), QColor(0xF7, 0xA7, 0x99));
      else
        QVERIFY(!fondo.isValid());
    }
  }

  // One item failing: the batch still ends, the failed item's record keeps its value and
  // tells why, the other fourteen give their results.
  void fallaUnItem()
  {
    TCorteComun::AntesDeConsulta = [](const QString& clase) {
      if (clase == QLatin1String("TVentasTotales"))
        throw std::runtime_error("consulta interrumpida");
    };
    CorteItems::TResultadosCorte r;
    r.fill(Inicial());
    const QStringList errores = CorteItems::CorreItems(DiaCorte::Inicio(), DiaCorte::Fin(), DiaCorte::kCaja, r);
    QCOMPARE(errores, QStringList{QStringLiteral("TVentasTotales: consulta interrumpida")});
    QCOMPARE(r[CorteItems::icVentasTotales].Total.toString(), Currency(-1).toString());
    QCOMPARE(r[CorteItems::icVentasTarjetaCredito].Total.toString(),
             DiaCorte::kEsperadoCaja[CorteItems::icVentasTarjetaCredito].Total.toString());
  }

  // Without a pool no connection can be had: every item ends without a result.
  void sinConexiones()
  {
    FixedConnPool::TFixedConnectionPool* pool = rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    CorteItems::TResultadosCorte r;
    const QStringList errores = CorteItems::CorreItems(DiaCorte::Inicio(), DiaCorte::Fin(), DiaCorte::kCaja, r);
    rezConsts::PoolConexiones = pool;
    QCOMPARE(errores.size(), CorteItems::kItems);
  }
};

TOLVAR_TEST_MAIN(TestCorteItems)
#include "tst_CorteItems.moc"
