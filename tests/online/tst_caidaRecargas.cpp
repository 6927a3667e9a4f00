// A register killed while it sells top-ups never loses one the service accepted. A child
// process sells top-up after top-up against the loopback HTTPS fake (which lives in this
// process, so it outlives every child): the request, the status polling, then the payments
// and commission of a completed one, as the top-up screen stores them. It is killed with
// SIGKILL at a random moment, over and over; after each kill the test checks:
//   - every transaction the fake was asked the status of is in TAECELRECARGAS, once;
//   - no TransID twice;
//   - no payment or commission row without its top-up, none for a top-up still pending.
// At the end the pending ones are asked for again (ConciliaPendientes) and each gets the
// service's final status.
//
// The same executable is the child: "--guarda FOLDER SEED" sells until it is killed.
#include "core/FixedConnPool.h"
#include "core/rezConsts.h"
#include "fakes/TaecelFake.h"
#include "online/TaecelApi.DM.h"
#include "online/TaecelApi.RecargasPagos.h"
#include "online/TaecelApi.Request.h"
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

constexpr int kRondas = 100;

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
    if (!m.sendRequestTXN(cn)) continue;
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
    QSet<QString> consultadas;
    for (const auto& p : fake_->peticiones(TaecelFake::kStatus)) consultadas << p.campo(QStringLiteral("transID"));
    for (const QString& t : consultadas) {
      const int n = db::TSql(cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS WHERE TransID = :t"))
                        .p(QStringLiteral("t"), t)
                        .Escalar()
                        .toInt();
      if (n != 1) return QStringLiteral("transaction %1 asked for is stored %2 times").arg(t).arg(n);
    }
    if (Valor(cn, QStringLiteral("SELECT COUNT(*) FROM (SELECT TransID FROM TAECELRECARGAS GROUP BY TransID "
                                 "HAVING COUNT(*) > 1)"))
            .toInt())
      return QStringLiteral("a TransID stored twice");
    for (const QString& t : {QStringLiteral("TaecelPagos x WHERE NOT EXISTS (SELECT 1 FROM TAECELRECARGAS r WHERE r.Clave = x.venta)"),
                             QStringLiteral("Comisiones x WHERE NOT EXISTS (SELECT 1 FROM TAECELRECARGAS r WHERE r.Clave = x.CveMovto)"),
                             QStringLiteral("TaecelPagos x JOIN TAECELRECARGAS r ON r.Clave = x.venta WHERE r.Status = 'PENDIENTE'")})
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
    fake_->guion(TaecelFake::kRequest, {{200, TaecelFake::exitoRequest(QStringLiteral("K{n}")), false, 15}});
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
    QCOMPARE(Valor(*cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS WHERE Status <> 'Exitosa'")).toInt(), 0);
    QVERIFY(Valor(*cn, QStringLiteral("SELECT COUNT(*) FROM TAECELRECARGAS")).toInt() > 0);
    cn.reset();
    fake_.reset();
  }
};

int main(int argc, char** argv) {
  return testenv::MainCaida(argc, argv, Vende, [](int argc, char** argv) {
    tst_caidaRecargas tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_caidaRecargas.moc"
