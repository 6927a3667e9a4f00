// A stored cash cut: the cut row and its count row together or not at all, consecutive cuts
// of a box that touch, the end of a box's last cut, and the amounts the count row keeps.
#include "support/Ventanas.h"

#include "cash_reports/cut/CorteRegistros.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"

#include <QThread>

#include <optional>
#include <thread>

using CorteRegistros::TConteo;
using CorteRegistros::TMontosCorte;
using money::Currency;


namespace {
Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }
QDateTime T(int d, int h, int m = 0, int s = 0) { return QDateTime(QDate(2026, 3, d), QTime(h, m, s)); }
} // namespace

class TestCorteRegistros : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  int cuenta(const QString& tabla) { return db::TSql(conn(), "SELECT COUNT(*) FROM " + tabla).Escalar().toInt(); }

private Q_SLOTS:
  void init()
  {
    testenv::AbreDemo(folder_);
    db::TSql(conn(), "DELETE FROM cortes").Ejecuta();
    db::TSql(conn(), "DELETE FROM corteusuarios").Ejecuta();
  }
  void cleanup() { testenv::CierraDemo(folder_); }

  // System amount: the drawer total shown, cash in and sales less cash out, layaway cash and
  // card cash-outs included; card and voucher sales are not cash.
  void importeSistema_data()
  {
    QTest::addColumn<TMontosCorte>("montos");
    QTest::addColumn<Currency>("sistema");
    QTest::addColumn<Currency>("enCaja");
    TMontosCorte m;
    QTest::newRow("sin montos") << m << Currency() << Currency();
    m.CantidadInicial = c("500");
    m.CantidadAdicional = c("200");
    m.AbonoClientes = c("120");
    m.EfectivoVentas = c("150");
    m.RecargaEfectivo = c("20");
    m.RetirosEfectivo = c("305");
    m.PagosProveedores = c("550");
    m.PagosGastos = c("25");
    m.Devoluciones = c("35.75");
    QTest::newRow("entradas y salidas") << m << c("74.25") << c("74.25");
    m.AbonoApartadosEfectivoClientes = c("50");
    m.RetirosEfectivoTarjeta = c("40");
    m.PagosTarjeta = c("999");
    m.AbonosTarjeta = c("60");
    m.PagosVales = c("80.25");
    QTest::newRow("apartados en efectivo y retiros con tarjeta") << m << c("84.25") << c("84.25");
  }
  void importeSistema()
  {
    QFETCH(TMontosCorte, montos);
    QFETCH(Currency, sistema);
    QFETCH(Currency, enCaja);
    QCOMPARE(montos.ImporteSistema().toString(), sistema.toString());
    QCOMPARE(montos.CalculaTotalEnCaja().toString(), enCaja.toString());
    QCOMPARE(montos.CalculaTotalEnCaja().toString(),
             (montos.TotalEntradas() + montos.EfectivoVentas - montos.TotalSalidas()).toString());
  }

  void conteo_data()
  {
    QTest::addColumn<TConteo>("conteo");
    QTest::addColumn<Currency>("total");
    QTest::newRow("nada") << TConteo{} << Currency();
    QTest::newRow("uno de cada") << TConteo{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, {}} << c("1888.5");
    TConteo tres;
    tres.B05 = 3;
    QTest::newRow("tres monedas de 50 centavos") << tres << c("1.5");
  }
  void conteo()
  {
    QFETCH(TConteo, conteo);
    QFETCH(Currency, total);
    QCOMPARE(conteo.Total().toString(), total.toString());
  }

  // Counted 88.50 against 100.75 expected: the difference is stored exactly as −12.25.
  void diferenciaNegativa()
  {
    TMontosCorte m;
    m.CantidadInicial = c("100.75");
    TConteo k;
    k.B50 = k.B20 = k.B10 = k.B5 = k.B2 = k.B1 = k.B05 = 1;
    const auto g = CorteRegistros::GuardaCorte(conn(), T(2, 8), T(2, 20, 15, 30), 7, 3, 9, m, k);
    QCOMPARE(g.Diferencia.toString(), c("-12.25").toString());
    db::TSql su(conn(), "SELECT * FROM corteusuarios");
    db::TZQuery& q = su.Abre();
    QCOMPARE(q.FieldByName("diferencia").AsCurrency().raw(), -122500);
    QCOMPARE(q.FieldByName("importeusuario").AsCurrency().toString(), c("88.5").toString());
    QCOMPARE(q.FieldByName("importesistema").AsCurrency().toString(), c("100.75").toString());
    QCOMPARE(q.FieldByName("usuario").AsInteger(), 9);
    QCOMPARE(q.FieldByName("fecha").AsDate(), QDate(2026, 3, 2));
    QCOMPARE(q.FieldByName("hora").AsTime(), QTime(20, 15, 30));
    QCOMPARE(q.FieldByName("fechainicial").AsDateTime(), T(2, 8));
    QCOMPARE(q.FieldByName("fechafinal").AsDateTime(), T(2, 20, 15, 30));
    QCOMPARE(q.FieldByName("b1000").AsInteger(), 0);
    QCOMPARE(q.FieldByName("b50").AsInteger(), 1);
    QCOMPARE(q.FieldByName("b05").AsInteger(), 1);
    db::TSql sc(conn(), "SELECT * FROM cortes");
    db::TZQuery& cor = sc.Abre();
    QCOMPARE(cor.FieldByName("usuario").AsInteger(), 7);
    QCOMPARE(cor.FieldByName("caja").AsInteger(), 3);
    QCOMPARE(cor.FieldByName("fecha").AsDate(), QDate(2026, 3, 2));
    QCOMPARE(cor.FieldByName("hora").AsTime(), QTime(20, 15, 30));
    QCOMPARE(cor.FieldByName("fechahorainicial").AsDateTime(), T(2, 8));
    QCOMPARE(cor.FieldByName("fechahorafinal").AsDateTime(), T(2, 20, 15, 30));
  }

  // Two cuts of a box in a row: the second starts where the first ended; the first cut of a
  // box starts at the zero date-time; an all-boxes cut is bounded by any box's last cut.
  void cortesSeguidos()
  {
    QCOMPARE(CorteRegistros::FinUltimoCorte(conn(), 1), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    QCOMPARE(CorteRegistros::FinUltimoCorte(conn(), 0), CorteRegistros::FechaCero());
    const QDateTime ini1 = CorteRegistros::FinUltimoCorte(conn(), 1);
    CorteRegistros::GuardaCorte(conn(), ini1, T(3, 14), 1, 1, 1, {}, {});
    const QDateTime ini2 = CorteRegistros::FinUltimoCorte(conn(), 1);
    QCOMPARE(ini2, T(3, 14));
    CorteRegistros::GuardaCorte(conn(), ini2, T(3, 21), 1, 1, 1, {}, {});
    CorteRegistros::GuardaCorte(conn(), CorteRegistros::FinUltimoCorte(conn(), 2), T(3, 18), 1, 2, 1, {}, {});
    QCOMPARE(CorteRegistros::FinUltimoCorte(conn(), 1), T(3, 21));
    QCOMPARE(CorteRegistros::FinUltimoCorte(conn(), 2), T(3, 18));
    QCOMPARE(CorteRegistros::FinUltimoCorte(conn(), 0), T(3, 21));
    QCOMPARE(testenv::scalar(conn(), "SELECT COUNT(*) FROM cortes c WHERE c.caja = 1 AND EXISTS (SELECT 1 FROM cortes p "
                                     "WHERE p.caja = 1 AND p.FechaHoraFinal = c.FechaHoraInicial)"),
             QStringLiteral("1"));
    QCOMPARE(cuenta("cortes"), 3);
    QCOMPARE(cuenta("corteusuarios"), 3);
  }

  // Two workstations cut the same box at once (the end-of-day cut of box 1 at the office, the
  // shift cut at box 1): both computed from the same start, and the second to store would count
  // the first one's movements again. It waits while the first is being stored, is refused with
  // nothing written, and computed again starts where the first one ended. Also for a box's
  // very first cut, and for a cut of every box against a cut of box 1 (a cut of every box
  // closes box 1 too).
  void corteSimultaneoDeLaCaja_data()
  {
    QTest::addColumn<bool>("previo");
    QTest::addColumn<bool>("aLaVez");
    QTest::addColumn<int>("cajaOtra");
    QTest::addColumn<int>("cajaEsta");
    QTest::newRow("la otra ya guardó") << true << false << 1 << 1;
    QTest::newRow("la otra guarda a la vez") << true << true << 1 << 1;
    QTest::newRow("primer corte, a la vez") << false << true << 1 << 1;
    QTest::newRow("la otra guarda todas las cajas a la vez") << true << true << 0 << 1;
    QTest::newRow("la otra ya guardó todas las cajas") << true << false << 0 << 1;
    QTest::newRow("todas las cajas mientras la otra guarda la caja") << true << true << 1 << 0;
    QTest::newRow("primer corte de la caja mientras la otra guarda todas") << false << true << 0 << 1;
    QTest::newRow("primer corte de todas mientras la otra guarda la caja") << false << true << 1 << 0;
  }
  void corteSimultaneoDeLaCaja()
  {
    QFETCH(bool, previo);
    QFETCH(bool, aLaVez);
    QFETCH(int, cajaOtra);
    QFETCH(int, cajaEsta);
    if (previo)
      CorteRegistros::GuardaCorte(conn(), CorteRegistros::FechaCero(), T(5, 10), 1, 1, 1, {}, {});
    const int antes = cuenta("cortes");
    // Both workstations read their start and compute their amounts from it.
    const QDateTime iniOtra = CorteRegistros::FinUltimoCorte(conn(), cajaOtra);
    const QDateTime ini = CorteRegistros::FinUltimoCorte(conn(), cajaEsta);
    // A cut of another box is no matter to a cut of box 1.
    const bool deOtraCaja = cajaOtra != 0 && cajaEsta != 0;
    if (deOtraCaja)
      CorteRegistros::GuardaCorte(conn(), CorteRegistros::FinUltimoCorte(conn(), 2), T(5, 13), 1, 2, 1, {}, {});

    auto otra = folder_->connect();
    std::optional<db::TTransaccion> guardando;
    if (aLaVez)
      guardando.emplace(*otra);
    TMontosCorte m;
    m.CantidadInicial = c("500");
    CorteRegistros::GuardaCorte(*otra, iniOtra, T(5, 14), 2, cajaOtra, 2, m, {});

    bool guardo = false;
    QString error;
    std::thread esta([&] {
      try {
        auto cn = folder_->connect();
        CorteRegistros::GuardaCorte(*cn, ini, T(5, 14, 0, 3), 1, cajaEsta, 1, m, {});
        guardo = true;
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
    });
    if (aLaVez) {
      QThread::msleep(500);   // this workstation is storing its cut now
      guardando->Commit();
    }
    esta.join();
    QVERIFY(!guardo);
    QVERIFY2(error.contains(cajaEsta != 0 ? QStringLiteral("otra estación guardó un corte de la caja %1").arg(cajaEsta)
                                          : QStringLiteral("otra estación guardó un corte de alguna de las cajas")),
             qPrintable(error));
    const int otras = deOtraCaja ? 2 : 1;
    QCOMPARE(cuenta("cortes"), antes + otras);
    QCOMPARE(cuenta("corteusuarios"), antes + otras);
    QCOMPARE(CorteRegistros::FinUltimoCorte(conn(), cajaEsta), T(5, 14));
    // Done again, the cut starts where the other one ended.
    CorteRegistros::GuardaCorte(conn(), CorteRegistros::FinUltimoCorte(conn(), cajaEsta), T(5, 14, 0, 3), 1, cajaEsta,
                                1, {}, {});
    QCOMPARE(cuenta("cortes"), antes + otras + 1);
    // Only one stored cut of box 1 (of its own or of every box) covers the time both computed.
    QCOMPARE(db::TSql(conn(), "SELECT COUNT(*) FROM cortes WHERE (caja = 1 OR caja = 0) AND FechaHoraInicial < :fin AND "
                              "FechaHoraFinal > :ini")
                 .p(QStringLiteral("fin"), T(5, 14))
                 .p(QStringLiteral("ini"), std::max(ini, iniOtra))
                 .Escalar()
                 .toInt(),
             1);
  }

  // The box stays held beyond the program's lock wait (a sale at it being saved): the cut is
  // refused with the cashier's reason and nothing written.
  void cajaOcupada() {
    auto otra = folder_->connect();
    db::TTransaccion vendiendo(*otra);
    db::TSql(*otra, QStringLiteral("SELECT numero FROM cajas WHERE numero = 1 WITH LOCK")).Escalar();
    const int espera = conn().LockTimeout;
    conn().LockTimeout = 0;  // not waiting, the lock wait runs out at once
    QString error;
    try {
      CorteRegistros::GuardaCorte(conn(), CorteRegistros::FechaCero(), T(6, 10), 1, 1, 1, {}, {});
    } catch (const CorteRegistros::ECajaOcupada& e) {
      error = QString::fromUtf8(e.what());
    }
    conn().LockTimeout = espera;
    QCOMPARE(error, QStringLiteral("La caja 1 siguió ocupada guardando una venta, una compra u otro corte.\nEl "
                                   "corte no se guardó; hágalo de nuevo en un momento."));
    QVERIFY(!conn().InTransaction());
    QCOMPARE(cuenta("cortes"), 0);
    QCOMPARE(cuenta("corteusuarios"), 0);
  }

  // A count row that cannot be written leaves no cut row behind, so the next cut still
  // starts where the last complete one ended.
  void fallaConteoSinCorte()
  {
    CorteRegistros::GuardaCorte(conn(), CorteRegistros::FechaCero(), T(4, 10), 1, 1, 1, {}, {});
    conn().ExecuteDirect("CREATE EXCEPTION E_CONTEO 'conteo rechazado'");
    conn().ExecuteDirect("CREATE TRIGGER CORTEUSUARIOS_PRUEBA FOR CORTEUSUARIOS BEFORE INSERT AS "
                         "BEGIN EXCEPTION E_CONTEO; END");
    QVERIFY_THROWS_EXCEPTION(db::EZDatabaseError,
                             CorteRegistros::GuardaCorte(conn(), T(4, 10), T(4, 18), 1, 1, 1, {}, {}));
    QVERIFY(!conn().InTransaction());
    QCOMPARE(cuenta("cortes"), 1);
    QCOMPARE(cuenta("corteusuarios"), 1);
    QCOMPARE(CorteRegistros::FinUltimoCorte(conn(), 1), T(4, 10));
  }
};

TOLVAR_TEST_MAIN(TestCorteRegistros)
#include "tst_CorteRegistros.moc"
