// The process from start to end: the single-instance guard (also against another process),
// the database gate, the start-up notice and the login in their order, the logged-in user,
// a refused login, and the end.
#include "app/Aplicacion.h"
#include "app/Programa.h"

#include "core/users/Acceso.h"
#include "app/MainForm.h"
#include "core/dm.h"
#include "core/startup/frmSplashLite.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mensajes.h"
#include "support/Arranque.h"
#include "fakes/CatalogoNubeFake.h"
#include "catalogue/articles/ArticulosNube.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "core/data/FixedConnPool.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include <QtTest>
#include <QtWidgets>
#include <QTcpServer>

namespace {

const char* kVariableBloqueo = "TOLVAR_TEST_BLOQUEO";

// The start-up notice read to the end, then "Aceptar".
void AceptaAviso()
{
  ui::DialogTester::queueModal([](QDialog& d) {
    auto& aviso = static_cast<frmSplashLite::TFormSplashLite&>(d);
    for (int i = 0; i < 5; ++i)
      aviso.Timer1Timer();
    QTest::mouseClick(aviso.btnAceptar, Qt::LeftButton);
  });
}

// The user types login and password into the login window and presses "Aceptar", again
// for each attempt while the window stays open.
void RespondeLogin(const QList<QPair<QString, QString>>& intentos)
{
  ui::DialogTester::queueModal([intentos](QDialog& d) {
    auto& acceso = static_cast<Acceso::TfrmAcceso&>(d);
    for (const auto& [login, contra] : intentos) {
      if (!acceso.isVisible())
        return;
      acceso.cmbUserName->setEditText(QString());
      QTest::keyClicks(acceso.cmbUserName, login);
      acceso.txtPassword->clear();
      QTest::keyClicks(acceso.txtPassword, contra);
      QTest::mouseClick(acceso.btnAceptar, Qt::LeftButton);
    }
  });
}
void RespondeLogin(const QString& login, const QString& contra) { RespondeLogin({{login, contra}}); }

using testenv::Arranque;

} // namespace

class tst_programa : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }

  // Run as a child process by instanciaUnicaEntreProcesos: holds the lock until killed.
  void sostieneBloqueo()
  {
    const QString carpeta = qEnvironmentVariable(kVariableBloqueo);
    if (carpeta.isEmpty())
      QSKIP("only as the other process of instanciaUnicaEntreProcesos");
    Programa::TInstanciaUnica instancia(carpeta);
    QVERIFY(instancia.Adquiere());
    std::fputs("listo\n", stdout);
    std::fflush(stdout);
    QThread::sleep(60);
  }

  void instanciaUnicaEntreProcesos()
  {
    QTemporaryDir carpeta;
    QProcess otro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kVariableBloqueo), carpeta.path());
    otro.setProcessEnvironment(env);
    otro.start(QCoreApplication::applicationFilePath(), testenv::ArgumentosHijo({QStringLiteral("sostieneBloqueo")}));
    QByteArray salida;
    QDeadlineTimer limite(20000);
    while (!salida.contains("listo") && !limite.hasExpired() && otro.waitForReadyRead(int(limite.remainingTime())))
      salida += otro.readAllStandardOutput();
    QVERIFY2(salida.contains("listo"), salida.constData());

    Programa::TInstanciaUnica segunda(carpeta.path());
    QVERIFY(!Programa::VerificaInstanciaUnica(segunda));
    const ui::DialogRecord aviso = ui::DialogTester::last();
    QCOMPARE(aviso.text, QStringLiteral("El sistema Tolvar Punto de Venta Lite 4.1 ya se está ejecutando"));
    QCOMPARE(aviso.caption, QStringLiteral("Información"));
    QCOMPARE(otro.state(), QProcess::Running);

    // A copy that dies without cleaning up does not lock the register out.
    otro.kill();
    QVERIFY(otro.waitForFinished(10000));
    QVERIFY(Programa::VerificaInstanciaUnica(segunda));
  }

  // One lock per program folder: a copy on another folder (another shop, another user's
  // folder) neither blocks nor is blocked; the same folder, however spelt, is.
  void bloqueoPorCarpetaDePrograma()
  {
    QTemporaryDir bloqueos, tienda1, tienda2;
    Programa::TInstanciaUnica primera(bloqueos.path(), tienda1.path());
    QVERIFY(primera.Adquiere());
    Programa::TInstanciaUnica otraTienda(bloqueos.path(), tienda2.path());
    QVERIFY(otraTienda.Adquiere());
    Programa::TInstanciaUnica mismaTienda(bloqueos.path(), tienda1.path() + QStringLiteral("/./"));
    QVERIFY(!mismaTienda.Adquiere());
    QVERIFY(QFile::link(tienda1.path(), bloqueos.path() + QStringLiteral("/enlace")));
    Programa::TInstanciaUnica porEnlace(bloqueos.path(), bloqueos.path() + QStringLiteral("/enlace"));
    QVERIFY(!porEnlace.Adquiere());
    QVERIFY(QFileInfo(primera.Archivo()).fileName() != QFileInfo(otraTienda.Archivo()).fileName());
  }

  // Without the session's folder and with a temporary folder that does not exist, the lock
  // still has one place for every copy on a program folder, wherever each was started from
  // (a launcher and a terminal start it in different current folders).
  void bloqueoSinCarpetaTemporal()
  {
    QTemporaryDir tienda, dondeUno, dondeOtro;
    const QString actual = QDir::currentPath();
    const bool habiaSesion = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const bool habiaTemporal = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray sesion = qgetenv("XDG_RUNTIME_DIR"), temporal = qgetenv("TMPDIR");
    const auto restaura = qScopeGuard([&] {
      QDir::setCurrent(actual);
      if (habiaSesion) qputenv("XDG_RUNTIME_DIR", sesion); else qunsetenv("XDG_RUNTIME_DIR");
      if (habiaTemporal) qputenv("TMPDIR", temporal); else qunsetenv("TMPDIR");
    });
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tienda.filePath(QStringLiteral("no-existe"))));
    const QString carpeta = Programa::CarpetaBloqueo();
    QVERIFY2(QDir::isAbsolutePath(carpeta) && QFileInfo(carpeta).isDir(), qPrintable(carpeta));
    QVERIFY(QDir::setCurrent(dondeUno.path()));
    Programa::TInstanciaUnica primera(QString(), tienda.path());
    QVERIFY(primera.Adquiere());
    QVERIFY(QDir::setCurrent(dondeOtro.path()));
    Programa::TInstanciaUnica segunda(QString(), tienda.path());
    QVERIFY(!segunda.Adquiere());
  }

  // A lock that cannot be made at all (its folder is not one) is said as such: nothing else
  // runs, and the message is not that another copy does.
  void bloqueoQueNoSePuedeCrear()
  {
    QTemporaryDir carpeta;
    QFile archivo(carpeta.filePath(QStringLiteral("no-es-carpeta")));
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    Programa::TInstanciaUnica instancia(archivo.fileName(), carpeta.path());
    QVERIFY(!Programa::VerificaInstanciaUnica(instancia));
    QCOMPARE(ui::DialogTester::records().size(), 1);
    const ui::DialogRecord aviso = ui::DialogTester::last();
    QVERIFY2(aviso.text.contains(instancia.Archivo()), qPrintable(aviso.text));
    QCOMPARE(aviso.caption, QStringLiteral("Error"));
  }

  void segundaCopiaTerminaSinVentanas()
  {
    QTemporaryDir carpetaBloqueo;
    testenv::ProgramFolder carpeta;
    Programa::TInstanciaUnica primera(carpetaBloqueo.path());
    QVERIFY(primera.Adquiere());
    QCOMPARE(Programa::Ejecuta(*qApp, carpetaBloqueo.path()), 0);
    QCOMPARE(ui::DialogTester::records().size(), 1);
    QCOMPARE(ui::DialogTester::last().caption, QStringLiteral("Información"));
    QVERIFY(!MainForm::frmMainForm);
    QVERIFY(!dm::dmDatos);
    QVERIFY(primera.Adquiere());
  }

  void sinBaseDeDatos()
  {
    testenv::ProgramFolder carpeta;
    QVERIFY(QFile::remove(carpeta.ventas()));
    Arranque a;
    QVERIFY(!a.inicia());
    QCOMPARE(a.codigo, 1);
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QCOMPARE(r.size(), 2);
    QCOMPARE(r.at(0).text, QStringLiteral("No se puede conectar con la base de datos"));
    QCOMPARE(r.at(0).caption, QStringLiteral("Error"));
    QCOMPARE(r.at(1).kind, ui::DialogKind::MessageDlg);
    QCOMPARE(r.at(1).dlgType, ui::mtError);
    QCOMPARE(r.at(1).text, QStringLiteral("No se pudo conectar con la base de datos, comuníquese con Soporte Técnico."));
    QVERIFY(!MainForm::frmMainForm);
  }

  // A damaged database file (cut in half): a message that names the file, an exit code that
  // says so, and the file exactly as it was.
  void baseDanada_data()
  {
    QTest::addColumn<QString>("dano");
    QTest::newRow("cortada a la mitad") << "mitad";
    QTest::newRow("solo la cabecera") << "cabecera";
    QTest::newRow("vacia") << "vacia";
    QTest::newRow("otro archivo") << "basura";
  }
  void baseDanada()
  {
    QFETCH(QString, dano);
    testenv::ProgramFolder carpeta;
    QFile archivo(carpeta.ventas());
    QVERIFY(archivo.open(QIODevice::ReadWrite));
    if (dano == QLatin1String("mitad"))
      QVERIFY(archivo.resize(archivo.size() / 2));
    else if (dano == QLatin1String("cabecera"))
      QVERIFY(archivo.resize(8192));
    else if (dano == QLatin1String("vacia"))
      QVERIFY(archivo.resize(0));
    else {
      QVERIFY(archivo.resize(0));
      archivo.write(QByteArray(300000, 'x').prepend("%PDF-1.4\n"));
    }
    archivo.close();
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const QByteArray antes = archivo.readAll();
    archivo.close();

    Arranque a;
    QVERIFY(!a.inicia());
    QVERIFY(a.codigo != 0);
    QVERIFY(!MainForm::frmMainForm);
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QVERIFY(!r.isEmpty());
    QVERIFY2(r.first().text.contains(QDir::toNativeSeparators(carpeta.ventas())), qPrintable(r.first().text));
    for (const ui::DialogRecord& d : r)
      QVERIFY2(d.objectName != QStringLiteral("frmAcceso"), "no login over a damaged database");
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QVERIFY(archivo.readAll() == antes);
  }

  // A register whose database is on a server never looks at a leftover local file: a damaged
  // one does not stop it (here the server cannot be reached, and that is what it says).
  void baseRemotaNoMiraElArchivoLocal()
  {
    testenv::ProgramFolder carpeta;
    QFile archivo(carpeta.ventas());
    QVERIFY(archivo.open(QIODevice::ReadWrite));
    QVERIFY(archivo.resize(archivo.size() / 2));
    archivo.close();
    {
      ini::TIniFile ini(carpeta.file(QStringLiteral("config.ini")));
      ini.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Remota"));
      ini.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1/1"));
      ini.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Base"), QStringLiteral("/srv/tienda/ventas.fdb"));
    }
    Arranque a;
    QVERIFY(!a.inicia());
    QVERIFY(a.codigo != 0);
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QVERIFY(!r.isEmpty());
    for (const ui::DialogRecord& d : r)
      QVERIFY2(!d.text.contains(QDir::toNativeSeparators(carpeta.ventas())), qPrintable(d.text));
  }

  void loginCanceladoTerminaConCero()
  {
    testenv::ProgramFolder carpeta;
    Arranque a;
    AceptaAviso();
    QVERIFY(!a.inicia());
    QCOMPARE(a.codigo, 0);
    QVERIFY(!dm::dmDatos);
    QVERIFY(!MainForm::frmMainForm);
    QVERIFY(!rezConsts::hVentanaPrincipal);
  }

  void avisoYLoginEnOrden()
  {
    testenv::ProgramFolder carpeta;
    rezConsts::sLoginUsuarioActual.clear();
    Arranque a;
    AceptaAviso();
    RespondeLogin(QStringLiteral("admin"), QStringLiteral("quilt"));
    QVERIFY(a.inicia());
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QVERIFY(r.size() >= 2);
    QCOMPARE(r.at(0).objectName, QStringLiteral("FormSplashLite"));
    QCOMPARE(r.at(0).answer, int(QDialog::Accepted));
    QCOMPARE(r.at(1).objectName, QStringLiteral("frmAcceso"));
    QCOMPARE(rezConsts::sLoginUsuarioActual, QStringLiteral("ADMIN"));
    QCOMPARE(rezConsts::sNombreUsuarioActual, QStringLiteral("ADMINISTRADOR"));
    QCOMPARE(rezConsts::iUsuarioActual, 1);
    QCOMPARE(rezConsts::TipoUsuarioActual, rezConsts::tuAdmin);

    // Nothing shows before the message loop; the first showing puts the user and the
    // company in place.
    QVERIFY(!a.principal->isVisible());
    a.principal->show();
    QCOMPARE(a.principal->sUsuario, QStringLiteral("ADMIN"));
    QCOMPARE(a.principal->iUsuario, 1);
    QCOMPARE(a.principal->windowTitle(), QStringLiteral("Tolvar Punto de Ventas - ABARROTES LA ESPERANZA"));
    QVERIFY(a.principal->close());
    QVERIFY(!dm::dmDatos->sqlBase.Connected());
  }

  void loginInsisteTrasContrasenaIncorrecta()
  {
    testenv::ProgramFolder carpeta;
    Arranque a;
    AceptaAviso();
    RespondeLogin({{QStringLiteral("ADMIN"), QStringLiteral("QUILT")}, {QStringLiteral("admin"), QStringLiteral("quilt")}});
    QVERIFY(a.inicia());
    QStringList textos;
    for (const ui::DialogRecord& r : ui::DialogTester::records())
      if (r.kind == ui::DialogKind::MessageBox)
        textos << r.text;
    QCOMPARE(textos, QStringList({QStringLiteral("Contraseña incorrecta")}));
  }

  // A workstation not yet set up: the wizard comes before anything else; cancelling it ends
  // the program before the database is opened, unless the workstation is the server.
  void asistenteCanceladoTermina_data()
  {
    QTest::addColumn<QString>("isServidor");
    QTest::addColumn<bool>("sigue");
    QTest::newRow("caja") << "N" << false;
    QTest::newRow("servidor") << "S" << true;
  }
  void asistenteCanceladoTermina()
  {
    QFETCH(QString, isServidor);
    QFETCH(bool, sigue);
    testenv::ProgramFolder carpeta(QStringLiteral("blank"));
    ini::TIniFile ini(carpeta.file(QStringLiteral("config.ini")));
    QVERIFY(!ini.ReadBool(QStringLiteral("Config"), QStringLiteral("StartUp"), true));
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("IsServidor"), isServidor);
    Arranque a;
    ui::DialogTester::queueModalResult(QDialog::Rejected);   // the wizard: cancelled
    AceptaAviso();
    RespondeLogin(QStringLiteral("admin"), QStringLiteral("quilt"));
    QCOMPARE(a.inicia() != nullptr, sigue);
    QCOMPARE(a.codigo, 0);
    QCOMPARE(ui::DialogTester::records().first().objectName, QStringLiteral("frmAsistenteInicial"));
    QCOMPARE(ini.ReadBool(QStringLiteral("Config"), QStringLiteral("StartUp"), false), sigue);
    if (!sigue) {
      QCOMPARE(ui::DialogTester::records().size(), 1);
      QVERIFY(!dm::dmDatos);
    }
  }

  void loggingSegunConfig_data()
  {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("activo");
    QTest::newRow("S") << "S" << true;
    QTest::newRow("N") << "N" << false;
  }
  void loggingSegunConfig()
  {
    QFETCH(QString, valor);
    QFETCH(bool, activo);
    testenv::ProgramFolder carpeta;
    {
      auto c = carpeta.connect();
      c->ExecuteDirect(QStringLiteral("UPDATE config SET logging = '%1'").arg(valor));
    }
    rezConsts::bLoggingActivo = false;
    Arranque a;
    AceptaAviso();
    RespondeLogin(QStringLiteral("admin"), QStringLiteral("quilt"));
    QVERIFY(a.inicia());
    QCOMPARE(rezConsts::bLoggingActivo.load(), activo);
    rezConsts::bLoggingActivo = false;
  }

  // An article saved just before the exit: the program ends after the shared catalogue was
  // told about it, even when the service takes a while to answer; a service that never
  // answers is broken off, and the exit neither waits out the network's limits nor leaves the
  // notification running.
  void terminaTrasAvisarAlCatalogo_data()
  {
    QTest::addColumn<bool>("mudo");
    QTest::addColumn<int>("enviadas");
    QTest::newRow("servicio lento") << false << 1;
    QTest::newRow("servicio que no contesta") << true << 0;
  }
  void terminaTrasAvisarAlCatalogo()
  {
    QFETCH(bool, mudo);
    QFETCH(int, enviadas);
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    fakes::CatalogoNubeFake nube;
    const fakes::NombresNube nombres = fakes::CatalogoNubeFake::nombres();
    fakes::GuionNube lento;
    lento.demoraMs = 800;
    lento.cuerpo = R"({"status":200,"result":"ok"})";
    nube.setGuion(nombres.Pendiente, lento);
    QTcpServer sordo;
    QVERIFY(sordo.listen(QHostAddress::LocalHost, 0));
    ArticulosNube::ConfiguraServicio(
        mudo ? fakes::CatalogoNubeFake::servicioEn(QStringLiteral("https://127.0.0.1:%1/api/").arg(sordo.serverPort()))
             : nube.servicio());
    rezConsts::Inicializacion();
    ArticulosNube::TDatosNube datos;
    QCOMPARE(int(ArticulosNube::NotificaGuardado(datos, QStringLiteral("7501112223334"), QStringLiteral("ATOLE"),
                                                 QStringLiteral("ATOLE DE VAINILLA"))),
             int(ArticulosNube::nfPendiente));
    QElapsedTimer reloj;
    reloj.start();
    Programa::Termina();
    const qint64 tardo = reloj.elapsed();
    const bool ninguna = ArticulosNube::EsperaNotificaciones(0);
    ArticulosNube::QuitaServicio();
    QVERIFY(ArticulosNube::EsperaNotificaciones(30000));
    QVERIFY(ninguna);
    QVERIFY2(tardo < 7000, qPrintable(QString::number(tardo)));
    QCOMPARE(nube.peticiones(nombres.Pendiente).size(), enviadas);
  }

  // A cash-in-drawer total started by the last sale is still waiting for a pooled connection
  // when the program ends: the exit waits for it (at most the pool's wait and a little more)
  // before the pool goes, so no thread is left waiting on a pool that is gone.
  void terminaTrasElTotalDeCaja()
  {
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    rezConsts::Inicializacion();
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(1, 1500, 5);
    FixedConnPool::TConnectionRef ocupada = rezConsts::PoolConexiones->GetConnection();
    QVERIFY(ocupada);
    auto* hilo = new ValuesInBoxUnit::TCajaThread(nullptr);
    hilo->start();
    QTest::qWait(100);
    QCOMPARE(ValuesInBoxUnit::TCajaThread::Vivos(), 1);
    Programa::Termina();
    const bool ninguno = ValuesInBoxUnit::TCajaThread::Vivos() == 0;
    ocupada.reset();
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 10000);
    QVERIFY(ninguno);
  }

  // The program's application object is the last guard: an exception that escapes a slot or
  // an event handler anywhere shows the application's error box and the program goes on.
  void excepcionSinAtender_data()
  {
    QTest::addColumn<bool>("conocida");
    QTest::newRow("std::exception") << true;
    QTest::newRow("anything else") << false;
  }
  void excepcionSinAtender()
  {
    QFETCH(bool, conocida);
    QVERIFY(dynamic_cast<Aplicacion::TAplicacion*>(QCoreApplication::instance()));
    ui::DialogTester::clear();
    bool despues = false;
    QTimer::singleShot(0, qApp, [conocida] {
      if (conocida)
        throw std::runtime_error("falla de prueba");
      throw 7;
    });
    QTimer::singleShot(20, qApp, [&despues] { despues = true; });
    QTRY_VERIFY(despues);
    QCOMPARE(testenv::mensajes(), QStringList{ui::ApplicationTitle() + QStringLiteral(": ") +
                                              (conocida ? QStringLiteral("falla de prueba") : QStringLiteral("Error inesperado."))});
    QCOMPARE(ui::DialogTester::last().flags, ui::MB_OK | ui::MB_ICONERROR);
  }
};

// The program's own application object, as main() makes it.
int principal_tst_programa(int argc, char** argv)
{
  Aplicacion::TAplicacion app(argc, argv);
  testenv::initTestProcess();
  tst_programa tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}
#include "tst_programa.moc"

TOLVAR_PRINCIPAL(principal_tst_programa)
