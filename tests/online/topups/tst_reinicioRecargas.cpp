// The notice that a paid top-up was refused by the service survives a program that stops dead.
// A top-up left pending was paid; the service, asked again by the background check, refuses
// it. A program process runs that check on the test's folder and is killed with SIGKILL while
// the notice is on screen, before anyone acknowledged it. The next start's check must tell
// the same top-up and what was taken, once; after it was acknowledged, nothing is told again.
// That check runs on its own when the program starts with top-ups on: the main window's first
// showing after the login starts it in the background, whether or not anyone opens a top-up
// window; with top-ups off nothing is asked.
//
// The same executable is the program: started with "--programa FOLDER STAGE" it runs the
// check on that folder ("escribe": killed with the notice on screen; "lee": the notices told
// go to FOLDER/despues.txt). The service is the loopback fake of this process, whose
// certificate the program trusts through RECARGAS_CERTIFICADO. The embedded database takes
// one process at a time, so the test process opens it only while no child runs.
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/TaecelFake.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Request.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "support/PrincipalPrueba.h"
#include "support/Reinicio.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include <QMessageBox>
#include <QSslCertificate>
#include <QtTest>
#include <QtWidgets>

using fakes::RespuestaTaecel;
using fakes::TaecelFake;

namespace {

// The one top-up of the database, with the service's credentials: TX-80, left pending and
// paid, so the customer's money is in the drawer.
void PendientePagada(db::TZConnection& cn)
{
  auto sql = [&cn](const QString& s) { db::TSql(cn, s).Ejecuta(); };
  sql(QStringLiteral("DELETE FROM TAECELRECARGAS"));
  sql(QStringLiteral("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')"));
  sql(QStringLiteral("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Codigo, Monto, Caja, FechaLocal) "
                     "VALUES ('TX-80', 'PENDIENTE', '5512345678', 'TEL050', '50.00', 1, "
                     "TIMESTAMP '2026-03-04 10:11:12')"));
  sql(QStringLiteral("INSERT INTO TaecelPagos (venta, tipopago, importe, orden) "
                     "SELECT Clave, 1, 55, 0 FROM TAECELRECARGAS WHERE TransID = 'TX-80'"));
}

// The service's refusal of TX-80, and what the cashier is told of it.
const RespuestaTaecel kRechazo{200, TaecelFake::status(false, "TX-80", "Fracasada", "Número no válido", 12)};
const QString kAviso = QStringLiteral("Recargas: El servicio rechazó recargas que ya se cobraron; devuelva al cliente lo "
                                      "cobrado:\rTransID TX-80, número 5512345678, monto 50.00, cobrado 55.00, caja 1, "
                                      "04/03/2026 10:11");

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

  // The shop's paid top-up left pending, the service's status answers, and top-ups on or off.
  static void PreparaServicio(testenv::EntornoPrincipal& e, TaecelFake& fake, bool habilitadas,
                              const QList<fakes::RespuestaTaecel>& guion)
  {
    PendientePagada(dm::dmDatos->sqlBase);
    QVERIFY(fake.listo());
    fake.apunta(e.carpeta.file(QStringLiteral("config.ini")));
    fake.guion(TaecelFake::kStatus, guion);
    ini::TIniFile(e.carpeta.file(QStringLiteral("config.ini")))
        .WriteBool(QStringLiteral("TaecelConfig"), QStringLiteral("IsRecargasEnabled"), habilitadas);
    rezConsts::CargaConfiguracionGlobal();
  }

private Q_SLOTS:
  void rechazoCobradoSeAvisaTrasMatarElPrograma()
  {
    testenv::ProgramFolder carpeta;
    QString fecha;
    PendientePagada(*carpeta.connect());
    TaecelFake fake;
    QVERIFY(fake.listo());
    fake.apunta(carpeta.file(QStringLiteral("config.ini")));
    fake.guion(TaecelFake::kStatus, {kRechazo});
    qputenv("RECARGAS_CERTIFICADO", QFile::encodeName(fake.archivoCertificado()));

    QString falla = testenv::EscribeYMata(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("antes.txt"))), kAviso);

    // The next start tells it again: nobody acknowledged it.
    falla = testenv::LeeTrasReinicio(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("despues.txt"))), kAviso);
    QCOMPARE(testenv::scalar(*carpeta.connect(), QStringLiteral("SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-80'")),
             QStringLiteral("Fracasada"));

    // Acknowledged there: a later start tells nothing more.
    falla = testenv::LeeTrasReinicio(carpeta.path());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QCOMPARE(testenv::LeeTexto(carpeta.file(QStringLiteral("despues.txt"))), QString());
    QCOMPARE(fake.peticiones(TaecelFake::kStatus).size(), 2);
    qunsetenv("RECARGAS_CERTIFICADO");
  }

  // The program starts with a paid top-up left pending that the service now refuses. With
  // top-ups on, the main window's first showing asks about it in the background: the showing
  // is over while the service still holds its answer, and the cashier is told once the answer
  // comes, without opening any top-up window. With top-ups off nothing is asked and nothing
  // is told.
  void arranqueAvisaRechazoCobrado_data()
  {
    QTest::addColumn<bool>("habilitadas");
    QTest::newRow("top-ups on") << true;
    QTest::newRow("top-ups off") << false;
  }
  void arranqueAvisaRechazoCobrado()
  {
    QFETCH(bool, habilitadas);
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    TaecelFake fake;
    PreparaServicio(e, fake, habilitadas, {kRechazo});
    QCOMPARE(rezConsts::bIsRecargasEnabled, habilitadas);

    fake.retiene();
    e.muestra();
    if (habilitadas)
      QTRY_COMPARE_WITH_TIMEOUT(fake.peticiones(TaecelFake::kStatus).size(), 1, 30000);
    QCOMPARE(e.valor(QStringLiteral("SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-80'")),
             QStringLiteral("PENDIENTE"));
    QVERIFY(testenv::mensajes().isEmpty());
    fake.suelta();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(60000));
    QCOMPARE(fake.peticiones(TaecelFake::kStatus).size(), habilitadas ? 1 : 0);
    QCOMPARE(testenv::mensajes(), habilitadas ? QStringList{kAviso} : QStringList());
    QCOMPARE(e.valor(QStringLiteral("SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-80'")),
             habilitadas ? QStringLiteral("Fracasada") : QStringLiteral("PENDIENTE"));
    rezConsts::bIsRecargasEnabled = false;
  }

  // The program closes while the check started at its showing waits for the service: the
  // close waits for that one call, tells nothing while closing, and leaves the paid refused
  // top-up pending, so that the next run tells it; a check started after that runs as usual.
  void cierreDuranteLaConsulta()
  {
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    TaecelFake fake;
    PreparaServicio(e, fake, true, {kRechazo, kRechazo});
    QVERIFY(rezConsts::bIsRecargasEnabled);

    fake.retiene();
    e.muestra();
    QTRY_COMPARE_WITH_TIMEOUT(fake.peticiones(TaecelFake::kStatus).size(), 1, 30000);
    QTimer::singleShot(300, [&fake] { fake.suelta(); });
    QVERIFY(TaecelApi::Request::DetieneConciliacion());
    QVERIFY(testenv::mensajes().isEmpty());
    QCOMPARE(e.valor(QStringLiteral("SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-80'")),
             QStringLiteral("PENDIENTE"));

    TaecelApi::Request::ConciliaPendientes();
    QVERIFY(TaecelApi::Request::EsperaConciliacion(60000));
    QCOMPARE(testenv::mensajes(), QStringList{kAviso});
    QCOMPARE(e.valor(QStringLiteral("SELECT Status FROM TAECELRECARGAS WHERE TransID = 'TX-80'")),
             QStringLiteral("Fracasada"));
    rezConsts::bIsRecargasEnabled = false;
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
