// The notice that a paid top-up was refused by the service survives a program that stops dead.
// A top-up left pending was paid; the service, asked again by the background check, refuses
// it. A program process runs that check on the test's folder and is killed with SIGKILL while
// the notice is on screen, before anyone acknowledged it. The next start's check must tell
// the same top-up and what was taken, once; after it was acknowledged, nothing is told again.
//
// The same executable is the program: started with "--programa FOLDER STAGE" it runs the
// check on that folder ("escribe": killed with the notice on screen; "lee": the notices told
// go to FOLDER/despues.txt). The service is the loopback fake of this process, whose
// certificate the program trusts through RECARGAS_CERTIFICADO. The embedded database takes
// one process at a time, so the test process opens it only while no child runs.
#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "fakes/TaecelFake.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Request.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "support/Reinicio.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include <QMessageBox>
#include <QSslCertificate>
#include <QtTest>
#include <QtWidgets>

using fakes::TaecelFake;

namespace {

int EjecutaPrograma(const QString& carpeta, const QString& etapa)
{
  os::setProgramFolder(carpeta);
  QFile pem(qEnvironmentVariable("RECARGAS_CERTIFICADO"));
  if (!pem.open(QIODevice::ReadOnly))
    return 2;
  TaecelApi::DM::ConfiaCertificados(QSslCertificate::fromData(pem.readAll(), QSsl::Pem));
  TaecelApi::Request::TTaecelRequestManager::kPausaMs = 10;
  rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
  if (etapa == QLatin1String("escribe")) {
    // The boxes are real ones here: the power goes while the first one is on screen.
    ui::DialogTester::setEnabled(false);
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&vigia, &carpeta] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* caja = qobject_cast<QMessageBox*>(w);
        if (caja && caja->isVisible()) {
          vigia.stop();
          testenv::EsperaSerMatado(carpeta, caja->windowTitle() + QStringLiteral(": ") + caja->text());
        }
      }
    });
    vigia.start(20);
    TaecelApi::Request::ConciliaPendientes();
    (void)TaecelApi::Request::EsperaConciliacion(60000);
    return testenv::EsperaSerMatado(carpeta, QStringLiteral("sin aviso"));
  }
  ui::DialogTester::clear();
  TaecelApi::Request::ConciliaPendientes();
  const bool termino = TaecelApi::Request::EsperaConciliacion(60000);
  testenv::EscribeTexto(carpeta + QStringLiteral("/despues.txt"), testenv::mensajes().join(QLatin1Char('\n')));
  delete rezConsts::PoolConexiones;
  rezConsts::PoolConexiones = nullptr;
  return termino ? 0 : 3;
}

} // namespace

class tst_reinicioRecargas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void rechazoCobradoSeAvisaTrasMatarElPrograma()
  {
    testenv::ProgramFolder carpeta;
    QString fecha;
    {
      auto cn = carpeta.connect();
      auto sql = [&cn](const QString& s) { db::TSql(*cn, s).Ejecuta(); };
      sql(QStringLiteral("DELETE FROM TAECELRECARGAS"));
      sql(QStringLiteral("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')"));
      // Pending and paid: the customer's money is in the drawer.
      sql(QStringLiteral("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Codigo, Monto, Caja, FechaLocal) "
                         "VALUES ('TX-80', 'PENDIENTE', '5512345678', 'TEL050', '50.00', 1, "
                         "TIMESTAMP '2026-03-04 10:11:12')"));
      sql(QStringLiteral("INSERT INTO TaecelPagos (venta, tipopago, importe, orden) "
                         "SELECT Clave, 1, 55, 0 FROM TAECELRECARGAS WHERE TransID = 'TX-80'"));
    }
    TaecelFake fake;
    QVERIFY(fake.listo());
    fake.apunta(carpeta.file(QStringLiteral("config.ini")));
    fake.guion(TaecelFake::kStatus, {{200, TaecelFake::status(false, "TX-80", "Fracasada", "Número no válido", 12)}});
    qputenv("RECARGAS_CERTIFICADO", QFile::encodeName(fake.archivoCertificado()));
    const QString aviso = QStringLiteral("Recargas: El servicio rechazó recargas que ya se cobraron; devuelva al cliente lo "
                                         "cobrado:\rTransID TX-80, número 5512345678, monto 50.00, cobrado 55.00, caja 1, "
                                         "04/03/2026 10:11");

    QString falla = testenv::EscribeYMata(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("antes.txt"))), aviso);

    // The next start tells it again: nobody acknowledged it.
    falla = testenv::LeeTrasReinicio(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("despues.txt"))), aviso);
    QCOMPARE(testenv::scalar(*carpeta.connect(), QStringLiteral("SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-80'")),
             QStringLiteral("Fracasada"));

    // Acknowledged there: a later start tells nothing more.
    falla = testenv::LeeTrasReinicio(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("despues.txt"))), QString());
    QCOMPARE(fake.peticiones(TaecelFake::kStatus).size(), 2);
    qunsetenv("RECARGAS_CERTIFICADO");
  }
};

int principal_tst_reinicioRecargas(int argc, char** argv)
{
  return testenv::MainReinicio(argc, argv, EjecutaPrograma, [](int argc, char** argv) {
    tst_reinicioRecargas tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_reinicioRecargas.moc"

TOLVAR_PRINCIPAL(principal_tst_reinicioRecargas)
