// The system's request to end the program (SIGTERM at logout or shutdown, SIGINT from a
// terminal) ends it in order, as the user's own exit does: the program is started as a
// process of its own on a demo folder, the signal is sent once it shows its main window
// (or its login), and the process must exit by itself within a few seconds, normally,
// with its main window's closing run and its database free.
//
// The same executable is the program: started with "--programa FOLDER STAGE" it runs the
// program's entry on that folder, answering the start-up notice and, at stage "principal",
// the login; it writes FOLDER/listo once the stage is reached.
#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/users/Acceso.h"
#include "core/startup/frmSplashLite.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/os/Senales.h"
#include "platform/ui/Dialogs.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

#include <csignal>

namespace {

void MarcaListo(const QString& carpeta)
{
  QFile marca(carpeta + QStringLiteral("/listo"));
  if (marca.open(QIODevice::WriteOnly))
    marca.write("1");
}

// The program itself, driven only as far as the stage asked.
int EjecutaPrograma(QApplication& app, const QString& carpeta, const QString& etapa)
{
  os::setProgramFolder(carpeta);
  ui::DialogTester::queueModal([](QDialog& d) {
    auto& aviso = static_cast<frmSplashLite::TFormSplashLite&>(d);
    for (int i = 0; i < 5; ++i)
      aviso.Timer1Timer();
    QTest::mouseClick(aviso.btnAceptar, Qt::LeftButton);
  });
  if (etapa == QLatin1String("principal")) {
    ui::DialogTester::queueModal([](QDialog& d) {
      auto& acceso = static_cast<Acceso::TfrmAcceso&>(d);
      acceso.cmbUserName->setEditText(QString());
      QTest::keyClicks(acceso.cmbUserName, QStringLiteral("admin"));
      QTest::keyClicks(acceso.txtPassword, QStringLiteral("quilt"));
      QTest::mouseClick(acceso.btnAceptar, Qt::LeftButton);
    });
    auto* espera = new QTimer(&app);
    QObject::connect(espera, &QTimer::timeout, &app, [espera, carpeta] {
      if (MainForm::frmMainForm && MainForm::frmMainForm->isVisible()) {
        espera->stop();
        MarcaListo(carpeta);
      }
    });
    espera->start(50);
  } else {
    // The login stays on screen until something closes it.
    ui::DialogTester::queueModal([carpeta](QDialog& d) {
      MarcaListo(carpeta);
      QEventLoop bucle;
      QTimer revisa;
      QObject::connect(&revisa, &QTimer::timeout, &bucle, [&] {
        if (!d.isVisible())
          bucle.quit();
      });
      revisa.start(20);
      bucle.exec();
    });
  }
  QTemporaryDir bloqueo;
  return Programa::Ejecuta(app, bloqueo.path());
}

} // namespace

class tst_terminacion : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void terminaEnOrden_data()
  {
    QTest::addColumn<int>("senal");
    QTest::addColumn<QString>("etapa");
    QTest::newRow("SIGTERM con la ventana principal") << int(SIGTERM) << "principal";
    QTest::newRow("SIGINT con la ventana principal") << int(SIGINT) << "principal";
    QTest::newRow("SIGTERM en el acceso") << int(SIGTERM) << "acceso";
  }
  void terminaEnOrden()
  {
    QFETCH(int, senal);
    QFETCH(QString, etapa);
    testenv::ProgramFolder carpeta;
    const QString config = carpeta.file(QStringLiteral("config.ini"));
    ini::TIniFile(config).WriteString(QStringLiteral("Config"), QStringLiteral("SkinName"), QStringLiteral("ninguno"));

    QProcess programa;
    programa.setProcessChannelMode(QProcess::ForwardedChannels);
    programa.start(QCoreApplication::applicationFilePath(),
                   testenv::ArgumentosHijo({QStringLiteral("--programa"), carpeta.path(), etapa}));
    QVERIFY(programa.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(carpeta.file(QStringLiteral("listo"))), 60000);
    QTest::qWait(200);

    QElapsedTimer reloj;
    reloj.start();
    QCOMPARE(::kill(pid_t(programa.processId()), senal), 0);
    QVERIFY2(programa.waitForFinished(5000), "the program is still running 5 s after the signal");
    QVERIFY(reloj.elapsed() < 5000);
    QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
    QCOMPARE(programa.exitCode(), 0);

    // The main window's closing ran (it stores the skin after disconnecting) when there
    // was one; the start-up ended without it otherwise.
    const QString skin =
        ini::TIniFile(config).ReadString(QStringLiteral("Config"), QStringLiteral("SkinName"), QString());
    if (etapa == QLatin1String("principal"))
      QVERIFY(skin != QLatin1String("ninguno"));
    else
      QCOMPARE(skin, QStringLiteral("ninguno"));
    // Its database is free and whole.
    auto conexion = carpeta.connect();
    QCOMPARE(testenv::scalar(*conexion, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                                       "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                                       "MON$SYSTEM_FLAG = 0")),
             QStringLiteral("0"));
    QVERIFY(testenv::scalar(*conexion, QStringLiteral("SELECT COUNT(*) FROM articulos")).toInt() > 0);
  }
};

int principal_tst_terminacion(int argc, char** argv)
{
  if (argc >= 4 && qstrcmp(argv[1], "--programa") == 0) {
    os::BloqueaSenalesTerminacion();
    QApplication app(argc, argv);
    testenv::initTestProcess();
    return EjecutaPrograma(app, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  QApplication app(argc, argv);
  testenv::initTestProcess();
  tst_terminacion tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_terminacion.moc"

TOLVAR_PRINCIPAL(principal_tst_terminacion)
