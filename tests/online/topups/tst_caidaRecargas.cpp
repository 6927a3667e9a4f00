// A register killed while it sells top-ups never loses one the service accepted. A child
// process sells top-up after top-up against the loopback HTTPS fake (which lives in this
// process, so it outlives every child): the 'ENVIANDO' row, the request, the status polling,
// then the payments and commission of a completed or pending one, as the top-up screen
// stores them. It is killed with SIGKILL at a random moment, over and over (also while the
// request waits for its answer, after the 'ENVIANDO' row is committed); after each kill the
// test checks:
//   - every request the fake answered has its row (with its TransID, or still 'ENVIANDO');
//   - every transaction the fake was asked the status of is in TAECELRECARGAS, once;
//   - no TransID twice;
//   - no payment or commission row without its top-up, none for one still 'ENVIANDO';
//   - a top-up is paid whole or not at all.
// At the end the pending ones are asked for again (ConciliaPendientes) and each gets the
// service's final status; a completed one without its payment (a kill between the answer and
// the payment) is listed for the cashier.
//
// The same executable is the child: "--guarda FOLDER SEED" sells until it is killed. The
// kills run in four batches ("--lote N") on folders of their own.
#include "core/data/FixedConnPool.h"
#include "cash_reports/cut/items/cteRecargas.h"
#include "core/rezConsts.h"
#include "fakes/TaecelFake.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.RecargasPagos.h"
#include "online/topups/TaecelApi.Request.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "support/Caida.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSet>
#include <QSslCertificate>
#include <QtTest>

#include <random>

using fakes::TaecelFake;
using money::Currency;
using TaecelApi::Request::TTaecelRequestManager;

namespace {

constexpr int kRondas = 25;

QVariant Valor(db::TZConnection& cn, const QString& sql) { return db::TSql(cn, sql).Escalar(); }

int Vende(const QString& carpeta, unsigned semilla) {
  testenv::Etapa(carpeta, "started");
  os::setProgramFolder(carpeta);
  QFile pem(QString::fromLocal8Bit(qgetenv("CAIDA_CERTIFICADO")));
  if (!pem.open(QIODevice::ReadOnly)) return 2;
  TaecelApi::DM::ConfiaCertificados(QSslCertificate::fromData(pem.readAll(), QSsl::Pem));
  TTaecelRequestManager::kPausaMs = 20;
  db::TZConnection cn;
  cn.Database = carpeta + QStringLiteral("/base/ventas.fdb");
  cn.Connect();
  testenv::Etapa(carpeta, "attached");
  std::mt19937 rng(semilla);
  testenv::Listo(carpeta);
  for (;;) {
    TTaecelRequestManager m;
    m.Producto = QStringLiteral("TEL050");
    m.Referencia = QStringLiteral("55%1").arg(rng() % 100000000, 8, 10, QLatin1Char('0'));
    m.BolsaId = 1;
    m.Usuario = 1;
    m.Monto = QStringLiteral("50");
    // A pending top-up is paid like a made one and stored with its pending row.
    if (!m.sendRequestTXN(cn) && !(m.Pendiente && m.ClaveRecarga != 0)) continue;
    TaecelApi::Request::TResultRequest r;
    r.ClaveRecarga = m.ClaveRecarga;
    r.Fecha = m.Fecha;
    r.Comision = Currency(1);
    TaecelApi::PagoTypes::TPagosManager pagos;
    auto* efectivo = pagos.Add();
    efectivo->Clave = 1;
    efectivo->Importe = Currency(30);
    auto* tarjeta = pagos.Add();
    tarjeta->Clave = 2;
    tarjeta->Importe = Currency(20);
    TaecelApi::RecargasPagos::GuardaPagos(cn, r, pagos, 1);
  }
}

} // namespace

class tst_caidaRecargas : public QObject {
  Q_OBJECT

  std::unique_ptr<TaecelFake> fake_;

  QString revisa(db::TZConnection& cn) {
    // Every request the fake answered left a row: with its TransID, or 'ENVIANDO' when the
    // kill came before the answer was stored.
    const int pedidas = int(fake_->peticiones(TaecelFake::kRequest).size());
    const int filas = Valor(cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS WHERE TransID IS NOT NULL OR "
                                               "Status = 'ENVIANDO'"))
                          .toInt();
    if (filas < pedidas) return QStringLiteral("%1 requests answered, %2 rows").arg(pedidas).arg(filas);
    QSet<QString> consultadas;
    for (const auto& p : fake_->peticiones(TaecelFake::kStatus)) consultadas << p.campo(QStringLiteral("transID"));
    for (const QString& t : consultadas) {
      const int n = db::TSql(cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS WHERE TransID = :t"))
                        .p(QStringLiteral("t"), t)
                        .Escalar()
                        .toInt();
      if (n != 1) return QStringLiteral("transaction %1 asked for is stored %2 times").arg(t).arg(n);
    }
    if (Valor(cn, QStringLiteral("SELECT COUNT(*) FROM (SELECT TransID FROM TAECELRECARGAS WHERE TransID IS NOT NULL GROUP BY TransID "
                                 "HAVING COUNT(*) > 1)"))
            .toInt())
      return QStringLiteral("a TransID stored twice");
    for (const QString& t : {QStringLiteral("TaecelPagos x WHERE NOT EXISTS (SELECT 1 FROM TAECELRECARGAS r WHERE r.Clave = x.venta)"),
                             QStringLiteral("Comisiones x WHERE NOT EXISTS (SELECT 1 FROM TAECELRECARGAS r WHERE r.Clave = x.CveMovto)"),
                             QStringLiteral("TaecelPagos x JOIN TAECELRECARGAS r ON r.Clave = x.venta WHERE r.Status = 'ENVIANDO'")})
      if (const int n = Valor(cn, QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt())
        return QStringLiteral("%1 rows of %2").arg(n).arg(t);
    // A top-up is paid whole or not at all.
    if (Valor(cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS r WHERE EXISTS (SELECT 1 FROM TaecelPagos p "
                                 "WHERE p.venta = r.Clave) AND (SELECT COUNT(*) FROM TaecelPagos p WHERE p.venta = r.Clave) <> 2"))
            .toInt())
      return QStringLiteral("a top-up with only some of its payments");
    return {};
  }

private Q_SLOTS:
  void ningunaRecargaAceptadaSePierde() {
    testenv::ProgramFolder carpeta;
    QVERIFY(testenv::SinBarrido(carpeta.path() + QStringLiteral("/base/ventas.fdb")));
    {
      auto cn = carpeta.connect();
      db::TSql(*cn, QStringLiteral("DELETE FROM TAECELRECARGAS")).Ejecuta();
      db::TSql(*cn, QStringLiteral("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')")).Ejecuta();
    }
    fake_ = std::make_unique<TaecelFake>();
    QVERIFY(fake_->listo());
    fake_->apunta(carpeta.file(QStringLiteral("config.ini")));
    // The request's answer takes a while: kills land after the 'ENVIANDO' row and before it.
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest(QStringLiteral("K%1-{n}").arg(testenv::LoteCaida())),
                                         false, 40}});
    // The outcome comes late, and now and then only after a failed attempt: kills land in
    // every step.
    fake_->guion(TaecelFake::kStatus, {{500, "x", false, 10},
                                       {200, TaecelFake::status(true, QStringLiteral("{transID}"), QStringLiteral("Exitosa")), false, 25}});
    testenv::TCaida caida;
    caida.Carpeta = carpeta.path();
    caida.Rondas = kRondas;
    caida.Entorno.insert(QStringLiteral("CAIDA_CERTIFICADO"), fake_->archivoCertificado());
    caida.Revisa = [&](db::TZConnection& cn) { return revisa(cn); };
    caida.Guardados = [&](db::TZConnection& cn) { return Valor(cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS")).toInt(); };
    const QString falla = testenv::MataEnRondas(caida);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));

    // After the restart: the pending ones are asked for again and completed.
    {
      auto cn = carpeta.connect();
      qInfo("%d top-ups pending after the last kill",
            Valor(*cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS WHERE Status = 'PENDIENTE'")).toInt());
    }
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(120000));
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    auto cn = carpeta.connect();
    QCOMPARE(revisa(*cn), QString());
    // Final, or sent without an answer stored and still open for the cashier.
    QCOMPARE(Valor(*cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS WHERE Status <> 'Exitosa' AND NOT "
                                       "(Status = 'ENVIANDO' AND TransID IS NULL)"))
                 .toInt(),
             0);
    QVERIFY(Valor(*cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS")).toInt() > 0);
    // A completed top-up without its payment can only come from a kill between the answer and
    // the payment, at most one per kill, and each is listed for the cashier.
    const int sinPago = Valor(*cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS r WHERE r.Status = 'Exitosa' AND "
                                                  "NOT EXISTS (SELECT 1 FROM TaecelPagos p WHERE p.venta = r.Clave)"))
                            .toInt();
    qInfo("%d completed top-ups unpaid after %d kills", sinPago, kRondas);
    QVERIFY(sinPago <= kRondas);
    QCOMPARE(cteRecargas::RecargasSinPago(*cn, 1).size(), sinPago);
    cn.reset();
    fake_.reset();
  }
};

int principal_tst_caidaRecargas(int argc, char** argv) {
  return testenv::MainCaida(argc, argv, Vende, [](int argc, char** argv) {
    tst_caidaRecargas tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_caidaRecargas.moc"

TOLVAR_PRINCIPAL(principal_tst_caidaRecargas)
