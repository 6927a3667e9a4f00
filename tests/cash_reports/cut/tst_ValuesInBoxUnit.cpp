// The cash that should be in the drawer: what each kind of movement adds or takes, the window
// from today's latest cut to now with its open and closed ends, other boxes and days left out;
// and the worker thread, which posts its amount to the main thread and nothing when it fails.
#include "support/Programa.h"
#include "support/MovimientosCaja.h"
#include "support/Ventanas.h"
#include "support/PlantillasPrueba.h"

#include "cash_reports/cut/CorteItems.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"

#include <QScopeGuard>
#include <QThread>

using money::Currency;
using ValuesInBoxUnit::TCajaThread;


namespace {
Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }
} // namespace

class TestValuesInBoxUnit : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  // The movements written, the watcher's amount of box 1 from 08:00:00 to 20:00:00 today and
  // the cut's amounts over the same window.
  std::pair<Currency, CorteRegistros::TMontosCorte> vigilanteYCorte(const QStringList& movimientos) {
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
    testenv::EscribeMovimientos(conn(), movimientos);
    const QDate hoy = QDate::currentDate();
    const Currency vigilante = ValuesInBoxUnit::CalculaEfectivoCaja(conn(), 1, hoy, QTime(8, 0, 0), QTime(20, 0, 0));
    CorteItems::TResultadosCorte r{};
    const QStringList fallas =
        CorteItems::CorreItems(QDateTime(hoy, QTime(8, 0, 0)), QDateTime(hoy, QTime(20, 0, 0)), 1, r);
    if (!fallas.isEmpty())
      qWarning("%s", qPrintable(fallas.join(QLatin1Char(','))));
    return {fallas.isEmpty() ? vigilante : Currency(-999999), CorteRegistros::TMontosCorte::DeResultados(r)};
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() {
    QTRY_COMPARE_WITH_TIMEOUT(TCajaThread::Vivos(), 0, 30000);
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    testenv::CierraDemo(folder_);
  }

  // Box 1, today, from 08:00:00 to 20:00:00.
  void efectivo_data() {
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<Currency>("esperado");
    QTest::newRow("sin movimientos") << QStringList{} << Currency();
    QTest::newRow("efectivo inicial") << QStringList{"I 09:00:00 500"} << c("500");
    // The start is the end of a cut, which counted what was stamped then.
    QTest::newRow("inicial en los dos extremos no cuenta")
        << QStringList{"I 08:00:00 500", "I 20:00:00 300 caja2"} << Currency();
    QTest::newRow("inicial antes del inicio") << QStringList{"I 07:59:59 500"} << Currency();
    QTest::newRow("efectivo adicional") << QStringList{"A 10:00:00 200", "A 11:00:00 50.5"} << c("250.5");
    QTest::newRow("adicional en el extremo no cuenta") << QStringList{"A 08:00:00 200", "A 20:00:00 100"} << Currency();
    QTest::newRow("venta de contado") << QStringList{"V T 10:00:00 150 1"} << c("150");
    QTest::newRow("ventas F N T R de contado")
        << QStringList{"V F 10:00:00 100 1", "V N 10:01:00 20 1", "V T 10:02:00 3 1", "V R 10:03:00 0.25 1"} << c("123.25");
    QTest::newRow("cotización y venta con tarjeta no cuentan")
        << QStringList{"V C 10:00:00 150 1", "V T 10:01:00 80 2"} << Currency();
    QTest::newRow("venta en el segundo del cálculo") << QStringList{"V T 20:00:00 150 1"} << Currency();
    QTest::newRow("venta de otra caja y de ayer")
        << QStringList{"V T 10:00:00 150 1 caja2", "V T 10:00:00 70 1 ayer"} << Currency();
    QTest::newRow("devolución resta") << QStringList{"V T 10:00:00 150 1", "V D 11:00:00 40 1"} << c("110");
    QTest::newRow("devolución cancelada no resta")
        << QStringList{"V T 10:00:00 150 1", "V D 11:00:00 40 1 cancelada"} << c("150");
    QTest::newRow("retiro resta") << QStringList{"I 09:00:00 1000", "R 12:00:00 300"} << c("700");
    QTest::newRow("retiro con tarjeta resta") << QStringList{"I 09:00:00 1000", "RT 12:00:00 100"} << c("900");
    QTest::newRow("retiro de otra caja") << QStringList{"I 09:00:00 1000", "R 12:00:00 300 caja2"} << c("1000");
    QTest::newRow("anticipo en efectivo y con tarjeta")
        << QStringList{"AN 10:00:00 100 EFECTIVO", "AN 10:00:00 60 TARJETA"} << c("100");
    QTest::newRow("abono en efectivo, tarjeta y nota de crédito")
        << QStringList{"AB 10:00:00 100 1", "AB 10:00:00 60 2", "AB 10:00:00 30 5"} << c("100");
    QTest::newRow("pago a proveedor resta") << QStringList{"I 09:00:00 500", "PP 13:00:00 80"} << c("420");
    // The change given against a voucher came out of the drawer in cash; the change of a cash
    // sale never entered it (the payment stores what the sale took).
    QTest::newRow("cambio de un vale resta")
        << QStringList{"I 09:00:00 500", "V T 10:00:00 100 8 15", "V T 10:05:00 100 1 50"} << c("585");
    QTest::newRow("cambio de un vale cancelado o de otra caja no resta")
        << QStringList{"V T 10:00:00 100 8 15 cancelada", "V T 10:00:00 100 8 15 caja2"} << Currency();
    // A sale an earlier cut counted and the box cancelled in the window: its cash went back to
    // the customer, and the change it had given against a voucher came back. Sold and
    // cancelled in the window, or cancelled at another box, it takes nothing from this drawer.
    QTest::newRow("venta anterior cancelada resta")
        << QStringList{"I 09:00:00 500", "V T 07:00:00 100 1", "CV 10:00:00"} << c("400");
    QTest::newRow("vale anterior cancelado devuelve el cambio")
        << QStringList{"V T 07:00:00 100 8 15", "CV 10:00:00"} << c("15");
    // A layaway's cash counts among the sales: cancelled, it went back the same way.
    QTest::newRow("apartado anterior cancelado resta")
        << QStringList{"I 09:00:00 500", "V R 07:00:00 100 1", "CV 10:00:00"} << c("400");
    QTest::newRow("vendida y cancelada en la ventana no cuenta")
        << QStringList{"V T 09:00:00 100 1", "CV 10:00:00"} << Currency();
    // Sold here and cancelled at another box: the other drawer handed the money back.
    QTest::newRow("vendida aquí y cancelada en otra caja cuenta")
        << QStringList{"V T 10:00:00 100 1", "CV 11:00:00 caja2"} << c("100");
    QTest::newRow("cancelada en otra caja o despues no resta")
        << QStringList{"V T 07:00:00 100 1", "CV 10:00:00 caja2", "V T 07:10:00 60 1", "CV 20:00:00"} << Currency();
    QTest::newRow("todo junto")
        << QStringList{"I 09:00:00 500", "A 09:30:00 100", "V T 10:00:00 1000 1", "V D 10:30:00 50 1",
                       "R 11:00:00 400", "AN 12:00:00 20 EFECTIVO", "AB 12:30:00 30 1", "PP 13:00:00 10"}
        << c("1190");
  }
  void efectivo() {
    QFETCH(QStringList, movimientos);
    QFETCH(Currency, esperado);
    testenv::EscribeMovimientos(conn(), movimientos);
    const Currency total =
        ValuesInBoxUnit::CalculaEfectivoCaja(conn(), 1, QDate::currentDate(), QTime(8, 0, 0), QTime(20, 0, 0));
    QCOMPARE(total.toString(), esperado.toString());
  }

  // The watcher and the cash cut count the drawer with the same figures: over the same window
  // the cut's drawer total is the watcher's amount, whatever went into the drawer or out of it.
  void igualQueElCorte_data() {
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<Currency>("esperado");
    QTest::addColumn<Currency>("dolares");
    QTest::addColumn<Currency>("pesosDolares");
    // 500 + 100 + 230 - 15 - 30 - 200 + 20 + 30: the voucher and the card are not cash; the
    // sales of an earlier cut cancelled in this one hand back 80 and 175 in cash and take back
    // the 15 of change of their voucher; the customers left 50 in cash as advances (and 60 by
    // card). The vouchers: the one taken in and the one handed back, each whole; the dollars:
    // 10 handed back, at their rate.
    QTest::newRow("ventas, vales, dólares y anticipos")
        << QStringList{"I 09:00:00 500", "A 09:30:00 100", "V T 10:00:00 100 8 15", "V T 10:05:00 230 1 20",
                       "V T 10:06:00 40 2", "V D 10:30:00 30 1", "R 11:00:00 200", "V T 12:00:00 60 8 5 cancelada",
                       "V T 07:00:00 80 1", "CV 13:00:00", "V T 07:30:00 100 8 15", "CV 13:10:00",
                       "V T 07:40:00 175 1", "USD 10 17.50", "CV 13:20:00", "AN 14:00:00 20 EFECTIVO",
                       "AN 14:05:00 30 CONTADO", "AN 14:10:00 60 TARJETA"}
        << c("395") << Currency(-10) << c("-175");
    // Later payments on a layaway are cash the customer brought to the drawer, the layaway
    // sold in an earlier cut or in this one; by card they are not.
    QTest::newRow("abonos de apartados")
        << QStringList{"V R 07:00:00 300 1", "AP 10:00:00 100 1", "AP 10:30:00 40 2", "V R 11:00:00 50 1",
                       "AP 12:00:00 25 1"}
        << c("175") << Currency() << Currency();
    // A layaway an earlier cut counted, with a later payment, cancelled in this window: both
    // payments go back to the customer out of this drawer.
    QTest::newRow("apartado con abono cancelado")
        << QStringList{"I 09:00:00 500", "V R 07:00:00 100 1", "AP 07:30:00 50 1", "CV 10:00:00"}
        << c("350") << Currency() << Currency();
    // Top-ups and bill payments paid in cash are in the drawer; by card they are not.
    QTest::newRow("recargas y servicios")
        << QStringList{"RC 10:00:00 100 1", "RC 10:10:00 50 2", "RC 10:20:00 30 1 caja2"}
        << c("100") << Currency() << Currency();
    // What left the drawer: purchases paid in cash (not by card), withdrawals, cash handed out
    // against a card, supplier account payments; what came in: deposits and account payments.
    QTest::newRow("entradas y salidas")
        << QStringList{"I 09:00:00 1000", "A 09:10:00 50", "CM 10:00:00 80 1", "CM 10:05:00 30 2",
                       "R 11:00:00 100", "RT 11:30:00 60", "PP 12:00:00 40", "AB 12:30:00 25 1"}
        << c("795") << Currency() << Currency();
    // Goods handed back to a supplier for cash: the purchase's total is negative, and its cash
    // came into the drawer.
    QTest::newRow("devolucion a proveedor en efectivo")
        << QStringList{"I 09:00:00 500", "CM 10:00:00 -80 1", "CM 10:05:00 30 1"} << c("550") << Currency()
        << Currency();
    // A purchase cancelled in the window gives its cash back when an earlier window counted
    // it (or another box stored it); stored and cancelled within the window it counts nothing;
    // cancelled at another box, that box's drawer gets the cash back.
    QTest::newRow("compra cancelada despues del corte que la conto")
        << QStringList{"I 09:00:00 500", "CM 07:00:00 80 1", "CC 10:00:00"} << c("580") << Currency() << Currency();
    QTest::newRow("compra guardada y cancelada en el corte")
        << QStringList{"I 09:00:00 500", "CM 10:00:00 80 1", "CC 10:30:00"} << c("500") << Currency() << Currency();
    QTest::newRow("compra de esta caja cancelada en otra")
        << QStringList{"I 09:00:00 500", "CM 10:00:00 80 1", "CC 10:30:00 caja2"} << c("420") << Currency()
        << Currency();
    QTest::newRow("compra de otra caja cancelada en esta")
        << QStringList{"I 09:00:00 500", "CM 10:00:00 80 1 caja2", "CC 10:30:00"} << c("580") << Currency()
        << Currency();
  }
  void igualQueElCorte() {
    QFETCH(QStringList, movimientos);
    QFETCH(Currency, esperado);
    QFETCH(Currency, dolares);
    QFETCH(Currency, pesosDolares);
    const auto [vigilante, montos] = vigilanteYCorte(movimientos);
    const Currency corte = montos.CalculaTotalEnCaja();
    QCOMPARE(vigilante.toString(), esperado.toString());
    QCOMPARE(montos.PagosVales, Currency());
    QCOMPARE(montos.Dolares, dolares);
    QCOMPARE(montos.PesosDolares, pesosDolares);
    QCOMPARE(corte.toString(), vigilante.toString());
  }

  // A shop may keep several payment kinds of one mode (two cash kinds, two card terminals):
  // each counts where its mode belongs, in the cut and in the watcher.
  void variosTiposDeUnModo_data() {
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<Currency>("cajon");
    QTest::addColumn<Currency>("tarjeta");
    QTest::addColumn<Currency>("vales");
    QTest::newRow("dos tipos de contado")
        << QStringList{"TP 9 CONTADO", "V T 10:00:00 100 1", "V N 10:05:00 60 9"} << c("160") << Currency() << Currency();
    QTest::newRow("dos tipos de tarjeta")
        << QStringList{"TP 10 TARJETA", "V T 10:00:00 70 2", "V T 10:05:00 40 10", "AB 10:10:00 30 10",
                       "AB 10:20:00 25 1"}
        << c("25") << c("140") << Currency();
    QTest::newRow("dos tipos de nota de crédito")
        << QStringList{"TP 11 NOTA DE CREDITO", "AB 10:00:00 20 11", "AB 10:10:00 25 1"} << c("25") << Currency()
        << Currency();
    QTest::newRow("dos tipos de vales")
        << QStringList{"TP 12 VALES", "V T 10:00:00 100 8", "V T 10:05:00 15 12"} << Currency() << Currency() << c("115");
    // The cancellation of a sale on credit hands back the cash paid on its account, not what a
    // card paid.
    QTest::newRow("abono con el segundo tipo de tarjeta de una venta cancelada")
        << QStringList{"TP 10 TARJETA", "I 09:00:00 500", "V T 07:00:00 100 3", "AB 07:30:00 30 10 V",
                       "AB 07:40:00 20 1 V", "CV 10:00:00"}
        << c("480") << Currency() << Currency();
    QTest::newRow("el segundo tipo de contado en recargas, compras y cancelaciones")
        << QStringList{"TP 9 CONTADO", "I 09:00:00 500", "RC 10:00:00 100 9", "CM 10:10:00 80 9", "V T 07:00:00 45 9",
                       "CV 10:20:00"}
        << c("475") << Currency() << Currency();
  }
  void variosTiposDeUnModo() {
    QFETCH(QStringList, movimientos);
    QFETCH(Currency, cajon);
    QFETCH(Currency, tarjeta);
    QFETCH(Currency, vales);
    const auto [vigilante, montos] = vigilanteYCorte(movimientos);
    QCOMPARE(montos.CalculaTotalEnCaja().toString(), cajon.toString());
    QCOMPARE(vigilante.toString(), cajon.toString());
    QCOMPARE(montos.TotalTarjeta().toString(), tarjeta.toString());
    QCOMPARE(montos.PagosVales.toString(), vales.toString());
  }

  // A movement stamped at a cut's end, or within its last second, is counted once: by that cut
  // when it is not after the cut's end, else by the watcher that starts there. The cut up to
  // its end plus the watcher from it count what one cut over both counts.
  void bordeDelCorte_data() {
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<Currency>("vigilante");
    QTest::newRow("apertura en el fin del corte") << QStringList{"I 08:00:00.500 500"} << Currency();
    QTest::newRow("anticipo en el fin del corte") << QStringList{"AN 08:00:00.500 20 EFECTIVO"} << Currency();
    QTest::newRow("venta en el fin del corte") << QStringList{"V T 08:00:00.500 100 1"} << Currency();
    QTest::newRow("retiro en el fin del corte") << QStringList{"R 08:00:00.500 30"} << Currency();
    QTest::newRow("abono de apartado en el fin del corte")
        << QStringList{"V R 07:00:00 100 1", "AP 08:00:00.500 20 1"} << Currency();
    QTest::newRow("recarga en el fin del corte") << QStringList{"RC 08:00:00.500 50 1"} << Currency();
    QTest::newRow("antes del fin, en su segundo") << QStringList{"V T 08:00:00.200 100 1"} << Currency();
    QTest::newRow("después del fin, en su segundo")
        << QStringList{"I 08:00:00.800 500", "V T 08:00:00.900 100 1"} << c("600");
  }
  void bordeDelCorte() {
    QFETCH(QStringList, movimientos);
    QFETCH(Currency, vigilante);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
    testenv::EscribeMovimientos(conn(), movimientos + QStringList{"CORTE 08:00:00.500"});
    const QDate hoy = QDate::currentDate();
    const QDateTime inicio(hoy, QTime(0, 0, 0)), finCorte(hoy, QTime(8, 0, 0, 500)), fin(hoy, QTime(20, 0, 0));
    auto corte = [](const QDateTime& desde, const QDateTime& hasta) {
      CorteItems::TResultadosCorte r{};
      const QStringList fallas = CorteItems::CorreItems(desde, hasta, 1, r);
      return fallas.isEmpty() ? CorteRegistros::TMontosCorte::DeResultados(r).CalculaTotalEnCaja()
                              : Currency(-999999);
    };
    const QTime horaIni = ValuesInBoxUnit::HoraUltimoCorte(conn(), 1, hoy);
    QCOMPARE(horaIni, finCorte.time());
    const Currency despues = ValuesInBoxUnit::CalculaEfectivoCaja(conn(), 1, hoy, horaIni, fin.time());
    QCOMPARE(despues.toString(), vigilante.toString());
    QCOMPARE((corte(inicio, finCorte) + despues).toString(), corte(inicio, fin).toString());
  }

  // The window starts at today's latest cut of the box.
  void ultimoCorte_data() {
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<QTime>("hora");
    QTest::newRow("sin corte") << QStringList{} << QTime(0, 0, 0);
    QTest::newRow("el último de hoy") << QStringList{"CORTE 09:00:00", "CORTE 14:00:00"} << QTime(14, 0, 0);
    QTest::newRow("de ayer y de otra caja no") << QStringList{"CORTE 09:00:00 ayer", "CORTE 10:00:00 caja2"} << QTime(0, 0, 0);
  }
  void ultimoCorte() {
    QFETCH(QStringList, movimientos);
    QFETCH(QTime, hora);
    testenv::EscribeMovimientos(conn(), movimientos);
    QCOMPARE(ValuesInBoxUnit::HoraUltimoCorte(conn(), 1, QDate::currentDate()), hora);
  }

  // The thread counts from today's latest cut to now and posts the amount to its receiver on
  // the main thread.
  void hiloPublicaResultado() {
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    testenv::EscribeMovimientos(conn(),
                                {"R 00:00:01 1000 ayer", "CORTE 00:00:02 ayer", "I 00:00:00 500", "V T 00:00:01 300 1"});
    QObject receptor;
    QList<Currency> recibidos;
    QList<QThread*> hilos;
    auto* h = new TCajaThread(&receptor);
    h->OnNotifyData = [&](Currency v) {
      recibidos << v;
      hilos << QThread::currentThread();
    };
    h->start();
    QTRY_COMPARE_WITH_TIMEOUT(TCajaThread::Vivos(), 0, 30000);
    QCOMPARE(recibidos.size(), 1);
    QCOMPARE(recibidos.first().toString(), c("800").toString());
    QCOMPARE(hilos.first(), QThread::currentThread());
  }

  // The thread counts from the end of the box's latest cut, as the next cut of the box will:
  // what came in after a cut of an earlier day is still in the drawer when no cut closed that
  // day. With no cut at all, everything counts.
  void hiloCuentaDesdeElCorte_data() {
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<Currency>("esperado");
    QTest::newRow("corte de hoy")
        << QStringList{"I 00:00:00 500", "V T 00:00:01 300 1", "CORTE 00:00:02", "A 00:00:03 40"} << c("40");
    QTest::newRow("corte de ayer")
        << QStringList{"V T 19:00:00 70 1 ayer", "CORTE 20:00:00 ayer", "I 20:30:00 500 ayer", "V T 21:00:00 300 1 ayer",
                       "R 22:00:00 100 ayer", "A 00:00:03 40"}
        << c("740");
    QTest::newRow("corte de ayer en otra caja")
        << QStringList{"CORTE 20:00:00 caja2 ayer", "V T 19:00:00 70 1 ayer", "A 00:00:03 40"} << c("110");
    QTest::newRow("sin corte") << QStringList{"V T 10:00:00 70 1 ayer", "A 00:00:03 40"} << c("110");
  }
  void hiloCuentaDesdeElCorte() {
    QFETCH(QStringList, movimientos);
    QFETCH(Currency, esperado);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
    testenv::EscribeMovimientos(conn(), movimientos);
    QObject receptor;
    QList<Currency> recibidos;
    auto* h = new TCajaThread(&receptor);
    h->OnNotifyData = [&](Currency v) { recibidos << v; };
    h->start();
    QTRY_COMPARE_WITH_TIMEOUT(TCajaThread::Vivos(), 0, 30000);
    QCOMPARE(recibidos.size(), 1);
    QCOMPARE(recibidos.first().toString(), esperado.toString());
    // The cut of the box taken now counts the same.
    CorteItems::TResultadosCorte r{};
    QCOMPARE(CorteItems::CorreItems(CorteRegistros::FinUltimoCorte(conn(), 1), QDateTime::currentDateTime(), 1, r),
             QStringList());
    QCOMPARE(CorteRegistros::TMontosCorte::DeResultados(r).CalculaTotalEnCaja().toString(), esperado.toString());
  }

  // The box is this workstation's [Config] Caja; empty is every box. A text that names no box
  // gives no amount but the reason: the drawers of every box, or of none, are not this one's.
  void hiloCajaDeLaEstacion_data() {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("esperado");   // the amount; empty: an error naming the text
    QTest::newRow("vacía: todas") << QString() << QStringLiteral("340");
    QTest::newRow("caja 2") << QStringLiteral(" 2 ") << QStringLiteral("40");
    QTest::newRow("letra") << QStringLiteral("abc") << QString();
    QTest::newRow("negativa") << QStringLiteral("-2") << QString();
    QTest::newRow("fracción") << QStringLiteral("1.5") << QString();
  }
  void hiloCajaDeLaEstacion() {
    QFETCH(QString, caja);
    QFETCH(QString, esperado);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), caja);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    testenv::EscribeMovimientos(conn(), {"V T 00:00:01 300 1", "A 00:00:03 40 caja2"});
    QObject receptor;
    QStringList recibidos, errores;
    auto* h = new TCajaThread(&receptor);
    h->OnNotifyData = [&](Currency v) { recibidos << v.toString(); };
    h->OnError = [&](const QString& m) { errores << m; };
    h->start();
    QTRY_COMPARE_WITH_TIMEOUT(TCajaThread::Vivos(), 0, 30000);
    if (esperado.isEmpty()) {
      QCOMPARE(recibidos, QStringList());
      QCOMPARE(errores, QStringList{rezConsts::MensajeCajaNoValida(caja)});
    } else {
      QCOMPARE(recibidos, QStringList{c(qPrintable(esperado)).toString()});
      QCOMPARE(errores, QStringList());
    }
  }

  // Without a connection (no pool) and for a receiver freed meanwhile nothing arrives, and the
  // thread still frees itself.
  // Nor when one of the cut's sums fails: a drawer amount without it would be wrong.
  void hiloSinResultado_data() {
    QTest::addColumn<bool>("conPool");
    QTest::addColumn<bool>("receptorVivo");
    QTest::addColumn<QString>("falla");
    QTest::newRow("sin conexión") << false << true << QString();
    QTest::newRow("receptor liberado") << true << false << QString();
    QTest::newRow("falla una suma") << true << true << QStringLiteral("TRecargasTotales");
  }
  void hiloSinResultado() {
    QFETCH(bool, conPool);
    QFETCH(bool, receptorVivo);
    QFETCH(QString, falla);
    CteThreadUnit::TCorteComun::AntesDeConsulta = [falla](const QString& clase) {
      if (clase == falla)
        throw std::runtime_error("falla de prueba");
    };
    const auto restaura = qScopeGuard([] { CteThreadUnit::TCorteComun::AntesDeConsulta = nullptr; });
    if (conPool)
      rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    auto receptor = std::make_unique<QObject>();
    int llamadas = 0;
    auto* h = new TCajaThread(receptor.get());
    h->OnNotifyData = [&](Currency) { ++llamadas; };
    if (!receptorVivo)
      receptor.reset();
    h->start();
    QTRY_COMPARE_WITH_TIMEOUT(TCajaThread::Vivos(), 0, 30000);
    QCOMPARE(llamadas, 0);
  }
};

TOLVAR_QTEST_MAIN(TestValuesInBoxUnit)
#include "tst_ValuesInBoxUnit.moc"
