// The invoicing companion programs from the settings window: starting and closing the
// watchdog, closing the invoicing program, starting the watchdog with the session, and the
// server program, which is never started twice.
#include "support/SoloLectura.h"
#include "support/TestEnv.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/log/SynLog.h"
#include "platform/os/Process.h"
#include "platform/os/Programas.h"
#include "platform/ui/Dialogs.h"
#include "settings/config/Config.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include <mutex>

using Config::TfrmConfig;
using ui::DialogTester;

class TstConfigProgramas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<QTemporaryDir> xdg_;
  os::RecordingProgramas programas_;
  std::unique_ptr<os::ProgramasOverride> override_;
  QString velmor_;

  QString rutaAutoinicio() const { return xdg_->path() + QStringLiteral("/autostart/Velmor-Facturacion.desktop"); }
  static void creaArchivo(const QString& ruta)
  {
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
  }
  // A program that leaves a mark beside itself (ruta + ".corrio") with how many arguments it got.
  static void creaProgramaQueMarca(const QString& ruta)
  {
    QVERIFY(QDir().mkpath(QFileInfo(ruta).absolutePath()));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho \"$#\" > \"$0.corrio\"\n");
    f.close();
    QVERIFY(QFile::setPermissions(ruta, QFile::permissions(ruta) | QFile::ExeOwner));
  }
  // That program ran, and with no arguments.
  static void corrioSinArgumentos(const QString& ruta)
  {
    // Read until it is written whole: the program runs on its own.
    const auto marca = [&ruta] {
      QFile f(ruta + QStringLiteral(".corrio"));
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(marca(), QByteArray("0\n"), 5000);
  }

private Q_SLOTS:
  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    xdg_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", xdg_->path().toLocal8Bit());
    programas_ = os::RecordingProgramas();
    override_ = std::make_unique<os::ProgramasOverride>(&programas_);
    velmor_ = folder_->file(QStringLiteral("Velmor/velmor"));
    QDir().mkpath(folder_->file(QStringLiteral("Velmor")));
    creaArchivo(velmor_);
    DialogTester::clear();
  }
  void cleanup()
  {
    QThreadPool::globalInstance()->waitForDone();
    override_.reset();
    DialogTester::clear();
    delete dm::dmDatos;
    folder_.reset();
  }

  void iniciarVelmor_data()
  {
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("acepta");
    QTest::addColumn<QStringList>("iniciados");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("starts the file") << "velmor" << true << QStringList{"<velmor>"} << QString();
    QTest::newRow("wrong path") << "/no/existe/velmor" << true << QStringList{}
                                << "No se encontró el programa Velmor: /no/existe/velmor";
    QTest::newRow("empty path") << "" << true << QStringList{} << "No se encontró el programa Velmor: ";
    QTest::newRow("start fails") << "velmor" << false << QStringList{"<velmor>"}
                                 << "No se pudo ejecutar la aplicación";
  }
  void iniciarVelmor()
  {
    QFETCH(QString, ruta);
    QFETCH(bool, acepta);
    QFETCH(QStringList, iniciados);
    QFETCH(QString, mensaje);
    if (ruta == QLatin1String("velmor"))
      ruta = velmor_;
    iniciados.replaceInStrings(QStringLiteral("<velmor>"), velmor_);
    programas_.Acepta = acepta;
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QLineEdit*>(QStringLiteral("txtVelmor"))->setText(ruta);
    dlg.findChild<QPushButton*>(QStringLiteral("btnStartVelmor"))->click();
    // Each start is the program alone, without arguments.
    QList<QStringList> esperados;
    for (const QString& programa : iniciados)
      esperados << QStringList{programa};
    QCOMPARE(programas_.Iniciados, esperados);
    QCOMPARE(DialogTester::last().text, mensaje);
  }

  // The system starts exactly the file configured, whatever its path holds (blanks, quotes,
  // "$", accents): the watchdog from its box, the server from a program folder with blanks.
  void iniciaLaRutaConfigurada_data()
  {
    QTest::addColumn<QString>("programa");   // "velmor" or "servidor"
    QTest::addColumn<QString>("carpeta");
    QTest::newRow("Velmor with blanks") << "velmor" << "Velmor nuevo";
    QTest::newRow("Velmor with quotes and $") << "velmor" << "Velmor \"v2\" $HOME";
    QTest::newRow("Velmor with a quote") << "velmor" << "Velmor \" y  dos";
    QTest::newRow("server in a folder with blanks") << "servidor" << "Tolvar Punto de Venta";
    QTest::newRow("server in a folder with quotes") << "servidor" << "Tolvar \"PDV\" año";
  }
  void iniciaLaRutaConfigurada()
  {
    QFETCH(QString, programa);
    QFETCH(QString, carpeta);
    override_.reset();   // the real system
    const QString dir = folder_->file(carpeta);
    const QString archivo = dir + (programa == QLatin1String("velmor") ? QStringLiteral("/velmor") : QStringLiteral("/tpdvsvr"));
    creaProgramaQueMarca(archivo);
    rezConsts::bEquipoPrincipal = rezConsts::bEnableFacturacion = true;
    TfrmConfig dlg;
    dlg.show();
    const QString folder = os::programFolder();
    if (programa == QLatin1String("velmor")) {
      dlg.findChild<QLineEdit*>(QStringLiteral("txtVelmor"))->setText(archivo);
      dlg.findChild<QPushButton*>(QStringLiteral("btnStartVelmor"))->click();
    } else {
      os::setProgramFolder(dir);
      dlg.findChild<QCheckBox*>(QStringLiteral("chkEquipoPrincpal"))->setChecked(true);
      dlg.findChild<QCheckBox*>(QStringLiteral("chkEnableFacturacion"))->setChecked(true);
      dlg.findChild<QPushButton*>(QStringLiteral("btnStartWebSocket"))->click();
      QThreadPool::globalInstance()->waitForDone();
      os::setProgramFolder(folder);
    }
    QCOMPARE(DialogTester::last().text, QString());
    corrioSinArgumentos(archivo);
  }

  // Closing asks the configured program to end; nothing running says so.
  void cerrar_data()
  {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<bool>("corriendo");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("Velmor running") << "btnCloseVelmor" << "txtVelmor" << true << QString();
    QTest::newRow("Velmor not running") << "btnCloseVelmor" << "txtVelmor" << false << "Velmor no está en ejecución.";
    QTest::newRow("invoicing running") << "btnCloseFacturador" << "txtFacturador" << true << QString();
    QTest::newRow("invoicing not running") << "btnCloseFacturador" << "txtFacturador" << false
                                           << "El Facturador no está en ejecución.";
  }
  void cerrar()
  {
    QFETCH(QString, boton);
    QFETCH(QString, caja);
    QFETCH(bool, corriendo);
    QFETCH(QString, mensaje);
    const QString programa = folder_->file(QStringLiteral("prog"));
    if (corriendo)
      programas_.EnMarcha << programa;
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QLineEdit*>(caja)->setText(programa);
    dlg.findChild<QPushButton*>(boton)->click();
    QCOMPARE(programas_.Terminados, QStringList{programa});
    QVERIFY(!programas_.Corriendo(programa));
    QCOMPARE(DialogTester::last().text, mensaje);
  }

  // The system's own companion handling ends a real process by its program file.
  void terminaProcesoReal()
  {
    const QString copia = folder_->file(QStringLiteral("velmor-real"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), copia));
    QFile::setPermissions(copia, QFile::permissions(copia) | QFile::ExeOwner);
    os::ProgramasSistema sistema;
    QVERIFY(sistema.Inicia({copia, QStringLiteral("60")}));
    QTRY_VERIFY_WITH_TIMEOUT(sistema.Corriendo(copia), 5000);
    QCOMPARE(sistema.Termina(copia), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!sistema.Corriendo(copia), 5000);
  }

  // "Iniciar Velmor con Windows." writes and removes the session's autostart entry at once.
  void autoinicio()
  {
    TfrmConfig dlg;
    dlg.show();
    QCheckBox* start = dlg.findChild<QCheckBox*>(QStringLiteral("chkStart"));
    start->click();   // on without a program: nothing to start, and said so
    QVERIFY(!QFile::exists(rutaAutoinicio()));
    QCOMPARE(DialogTester::last().text, QStringLiteral("No se encontró el programa Velmor: "));
    start->click();   // off with no entry: nothing changes
    QVERIFY(!QFile::exists(rutaAutoinicio()));
    DialogTester::clear();
    dlg.findChild<QLineEdit*>(QStringLiteral("txtVelmor"))->setText(QStringLiteral("/no/existe/velmor"));
    start->click();   // on with a wrong path
    QVERIFY(!QFile::exists(rutaAutoinicio()));
    QCOMPARE(DialogTester::last().text, QStringLiteral("No se encontró el programa Velmor: /no/existe/velmor"));
    start->click();
    DialogTester::clear();
    dlg.findChild<QLineEdit*>(QStringLiteral("txtVelmor"))->setText(velmor_);
    start->click();   // on
    QFile f(rutaAutoinicio());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Exec=\"" + velmor_.toUtf8() + "\""));
    f.close();
    start->click();   // off
    QVERIFY(!QFile::exists(rutaAutoinicio()));
    QCOMPARE(DialogTester::records().size(), 0);
  }

  // An entry that cannot be removed (its folder read-only) is told: unchecking the box must not
  // leave the watchdog starting with the session unsaid.
  void autoinicioQueNoSeQuitaSeAvisa()
  {
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QLineEdit*>(QStringLiteral("txtVelmor"))->setText(velmor_);
    QCheckBox* start = dlg.findChild<QCheckBox*>(QStringLiteral("chkStart"));
    start->click();
    QVERIFY(QFile::exists(rutaAutoinicio()));
    {
      testenv::SoloLectura ro(QFileInfo(rutaAutoinicio()).absolutePath());
      if (!ro.Activo())
        QSKIP("a read-only folder needs root (mount --bind)");
      start->click();
      QVERIFY(QFile::exists(rutaAutoinicio()));
    }
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(DialogTester::last().text,
             QStringLiteral("No se pudo quitar el inicio automático de Velmor de ") + os::carpetaAutoinicio());
  }

  // The session's autostart entry starts exactly the configured file, whatever its path holds:
  // the session's own launcher (gio) reads the entry and runs it.
  void autoinicioArrancaElArchivo_data()
  {
    QTest::addColumn<QString>("carpeta");
    QTest::newRow("blanks and accents") << "Velmor facturación";
    QTest::newRow("quotes") << "Velmor \"nuevo\"";
    QTest::newRow("dollar and backquote") << "Velmor $HOME `id`";
    QTest::newRow("backslash") << "Velmor \\n dos";
    QTest::newRow("line break") << "Velmor\nExec=otro";
  }
  void autoinicioArrancaElArchivo()
  {
    QFETCH(QString, carpeta);
    const QString velmor = folder_->file(carpeta) + QStringLiteral("/velmor");
    creaProgramaQueMarca(velmor);
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QLineEdit*>(QStringLiteral("txtVelmor"))->setText(velmor);
    dlg.findChild<QCheckBox*>(QStringLiteral("chkStart"))->click();
    QCOMPARE(DialogTester::last().text, QString());
    QVERIFY(QFile::exists(rutaAutoinicio()));
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/bin/gio")), "gio (libglib2.0-bin) is needed: run scripts/setup.sh");
    const os::ResultadoPrograma r =
        os::runAndWait(QStringLiteral("/usr/bin/gio"), {QStringLiteral("launch"), rutaAutoinicio()}, {}, 20000);
    QVERIFY2(r.codigoSalida == 0, qPrintable(QString::fromLocal8Bit(r.errores)));
    corrioSinArgumentos(velmor);
  }

  // Opening the window with the stored switch on writes the entry again when the file exists.
  void autoinicioAlAbrir()
  {
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    ini.WriteString(QStringLiteral("Facturacion"), QStringLiteral("Start"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Facturacion"), QStringLiteral("Velmor"), velmor_);
    TfrmConfig dlg;
    QVERIFY(QFile::exists(rutaAutoinicio()));
    QVERIFY(QFile::remove(rutaAutoinicio()));
    // With the file gone, opening writes nothing and says nothing: only a click is answered.
    QVERIFY(QFile::remove(velmor_));
    TfrmConfig otra;
    otra.show();
    QVERIFY(!QFile::exists(rutaAutoinicio()));
    QCOMPARE(DialogTester::records().size(), 0);
  }

  // With "Iniciar Velmor con Windows." on, the session starts the watchdog stored: a new path
  // saved rewrites the entry at once (the next session starts the new file, not the old one,
  // which may be gone); a new path cancelled leaves the entry as it was.
  void autoinicioSigueLaRutaGuardada_data()
  {
    QTest::addColumn<bool>("acepta");
    QTest::newRow("aceptar") << true;
    QTest::newRow("cancelar") << false;
  }
  void autoinicioSigueLaRutaGuardada()
  {
    QFETCH(bool, acepta);
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    ini.WriteString(QStringLiteral("Facturacion"), QStringLiteral("Start"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Facturacion"), QStringLiteral("Velmor"), velmor_);
    for (const char* k : {"CopiasAjuste", "CopiasCotizacion", "CopiasFactura", "CopiasNota", "CopiasTicket",
                          "CopiasDevolucion", "CopiasNotaCredito", "CopiasPedido"})
      ini.WriteString(QStringLiteral("Reportes"), QLatin1String(k), QStringLiteral("1"));
    const QString nuevo = folder_->file(QStringLiteral("Velmor nuevo/velmor"));
    creaProgramaQueMarca(nuevo);
    auto entrada = [this] {
      QFile f(rutaAutoinicio());
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
      TfrmConfig dlg;
      dlg.show();
      QVERIFY(entrada().contains("Exec=\"" + velmor_.toUtf8() + "\""));
      dlg.findChild<QLineEdit*>(QStringLiteral("txtVelmor"))->setText(nuevo);
      (acepta ? dlg.btnAceptar : dlg.btnCancelar)->click();
      QVERIFY(!dlg.isVisible());
    }
    QCOMPARE(DialogTester::records().size(), 0);
    QVERIFY2(entrada().contains("Exec=\"" + (acepta ? nuevo : velmor_).toUtf8() + "\""), entrada().constData());
  }

  void servidor_data()
  {
    QTest::addColumn<bool>("guardado");   // the settings globals
    QTest::addColumn<bool>("marcado");    // the two boxes of the window
    QTest::addColumn<int>("inicios");
    QTest::newRow("saved and checked") << true << true << 1;
    QTest::newRow("checked, not saved") << false << true << 0;
    QTest::newRow("saved, unchecked") << true << false << 0;
  }
  void servidor()
  {
    QFETCH(bool, guardado);
    QFETCH(bool, marcado);
    QFETCH(int, inicios);
    creaArchivo(os::programPath(QStringLiteral("tpdvsvr")));
    rezConsts::bEquipoPrincipal = guardado;
    rezConsts::bEnableFacturacion = guardado;
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QCheckBox*>(QStringLiteral("chkEquipoPrincpal"))->setChecked(marcado);
    dlg.findChild<QCheckBox*>(QStringLiteral("chkEnableFacturacion"))->setChecked(marcado);
    QPushButton* boton = dlg.findChild<QPushButton*>(QStringLiteral("btnStartWebSocket"));
    boton->click();
    boton->click();   // a server already running is not started again
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(programas_.Iniciados.size(), inicios);
    if (inicios)
      QCOMPARE(programas_.Iniciados.first(), QStringList{os::programPath(QStringLiteral("tpdvsvr"))});
    else
      QVERIFY(!DialogTester::last().text.isEmpty());
  }

  // Pressing the button says why no server started: its file is missing, or the system did
  // not start it (on the main thread, once the task is done). One already running is left
  // alone, and nothing is said.
  void servidorQueNoArrancaSeAvisa_data()
  {
    QTest::addColumn<bool>("existe");
    QTest::addColumn<bool>("acepta");
    QTest::addColumn<bool>("corriendo");
    QTest::addColumn<int>("inicios");
    QTest::addColumn<QString>("mensaje");   // "<ruta>": the server's path
    QTest::newRow("file missing") << false << true << false << 0 << "No se encontró el servidor de Facturación: <ruta>";
    QTest::newRow("start fails") << true << false << false << 1 << "No se pudo ejecutar la aplicación";
    QTest::newRow("already running") << true << true << true << 0 << QString();
  }
  void servidorQueNoArrancaSeAvisa()
  {
    QFETCH(bool, existe);
    QFETCH(bool, acepta);
    QFETCH(bool, corriendo);
    QFETCH(int, inicios);
    QFETCH(QString, mensaje);
    const QString servidor = os::programPath(QStringLiteral("tpdvsvr"));
    if (existe)
      creaArchivo(servidor);
    programas_.Acepta = acepta;
    if (corriendo)
      programas_.EnMarcha << servidor;
    rezConsts::bEquipoPrincipal = rezConsts::bEnableFacturacion = true;
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QCheckBox*>(QStringLiteral("chkEquipoPrincpal"))->setChecked(true);
    dlg.findChild<QCheckBox*>(QStringLiteral("chkEnableFacturacion"))->setChecked(true);
    DialogTester::clear();
    dlg.findChild<QPushButton*>(QStringLiteral("btnStartWebSocket"))->click();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(programas_.Iniciados.size(), inicios);
    if (mensaje.isEmpty()) {
      QTest::qWait(50);
      QCOMPARE(DialogTester::records().size(), 0);
      return;
    }
    mensaje.replace(QStringLiteral("<ruta>"), servidor);
    QTRY_COMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::records().size(), 1);
  }

  // A server that cannot be started leaves its error in the log.
  void servidorQueNoArrancaQuedaEnBitacora()
  {
    std::mutex m;
    QStringList errores;
    synlog::TSynLog::Family().SetLevel(synlog::TSynLogInfos::All());
    synlog::TSynLog::Family().SetEchoCustom([&](synlog::TSynLog*, synlog::TSynLogInfo nivel, const QString& texto) {
      std::lock_guard<std::mutex> candado(m);
      if (nivel == synlog::sllError)
        errores << texto;
      return true;
    });
    creaArchivo(os::programPath(QStringLiteral("tpdvsvr")));
    rezConsts::bEquipoPrincipal = rezConsts::bEnableFacturacion = true;
    programas_.Acepta = false;
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QCheckBox*>(QStringLiteral("chkEquipoPrincpal"))->setChecked(true);
    dlg.findChild<QCheckBox*>(QStringLiteral("chkEnableFacturacion"))->setChecked(true);
    dlg.findChild<QPushButton*>(QStringLiteral("btnStartWebSocket"))->click();
    QThreadPool::globalInstance()->waitForDone();
    synlog::TSynLog::Family().SetEchoCustom({});
    std::lock_guard<std::mutex> candado(m);
    QVERIFY2(errores.join(QLatin1Char('\n')).contains(QStringLiteral("No se pudo ejecutar el servidor de Facturación")),
             qPrintable(errores.join(QLatin1Char('\n'))));
  }
};

TOLVAR_TEST_MAIN(TstConfigProgramas)
#include "tst_ConfigProgramas.moc"
