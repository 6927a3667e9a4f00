// TolvarBackup, the scheduled task's program, with the real gbak: its backup restores with
// gbak -c under either [REZ] ModoRespaldo; with the fixed name a failing gbak keeps the previous
// VentasBackup.fbk; a failure or an open program on an embedded database exits non-zero with
// its log line and makes no file; and the built program itself, run as the task runs it, beside
// the program where the wizard looks for it.
#include "support/TestEnv.h"

#include "app/Programa.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"
#include "settings/Respaldo.h"
#include "settings/RespaldoProgramado.h"
#include "settings/config/schedule/TaskSchedDlg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QtTest>

#include <signal.h>

namespace {

const QDateTime kReloj(QDate(2026, 12, 9), QTime(19, 45, 12));
const QByteArray kViejo = "respaldo anterior";

} // namespace

class tst_TolvarBackup : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  int restauradas_ = 0;

  QString carpeta() { return folder_->file(QStringLiteral("respaldos")); }
  QString enCarpeta(const QString& nombre) { return carpeta() + QLatin1Char('/') + nombre; }
  QStringList archivos() { return QDir(carpeta()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  void escribe(const QString& seccion, const QString& clave, const QString& valor) {
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(seccion, clave, valor);
  }
  QByteArray contenido(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void escribeArchivo(const QString& archivo, const QByteArray& datos) {
    QFile f(archivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(datos);
  }
  // Restores a backup with gbak -c into a new file and reads the known row back.
  QString restaura(const QString& fbk) {
    const QString fdb = folder_->file(QStringLiteral("restaurada %1.fdb").arg(++restauradas_));
    const os::ResultadoPrograma r = os::runAndWait(QStringLiteral("/usr/bin/gbak"), {QStringLiteral("-c"), fbk, fdb});
    if (r.codigoSalida != 0) return QString::fromLocal8Bit(r.errores);
    db::TZConnection c;
    c.Database = fdb;
    c.Connect();
    return testenv::scalar(c, QStringLiteral("SELECT nombre FROM empresa"));
  }
  // A stand-in gbak: notes that it ran, writes a partial file where it was told to and fails.
  QString gbakQueFalla() {
    const QString s = folder_->file(QStringLiteral("gbak falso.sh"));
    QFile f(s);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho \"$@\" > \"$0.args\"\necho medio > \"$3\"\necho 'gbak: ERROR:disco lleno' >&2\nexit 1\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return s;
  }
  // The run in this process, its log line kept.
  int ejecuta(const std::function<bool()>& programaCerrado, QString* linea) {
    return RespaldoProgramado::Ejecuta(programaCerrado, kReloj, [linea](const QString& t) { *linea = t; });
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(QDir().mkpath(carpeta()));
    escribe(QStringLiteral("REZ"), QStringLiteral("BackupDir"), carpeta() + QLatin1Char('/'));
    auto c = folder_->connect();
    c->ExecuteDirect(QStringLiteral("DELETE FROM empresa"));
    c->ExecuteDirect(QStringLiteral("INSERT INTO empresa (nombre) VALUES ('RESPALDO CONOCIDO')"));
    Respaldo::ProgramaGbak() = QStringLiteral("/usr/bin/gbak");
  }
  void cleanup() {
    Respaldo::ProgramaGbak() = QStringLiteral("/usr/bin/gbak");
    folder_.reset();
  }

  // A good backup under each mode: its name, the previous files, and it restores.
  void respaldo_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QStringList>("previos");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QStringList>("quedan");
    QTest::newRow("nombre unico") << "0" << QStringList() << "backup-0912-1945.fbk"
                                  << QStringList{"backup-0912-1945.fbk"};
    QTest::newRow("nombre unico, VentasBackup no se toca")
        << "0" << QStringList{"VentasBackup.fbk"} << "backup-0912-1945.fbk"
        << QStringList{"VentasBackup.fbk", "backup-0912-1945.fbk"};
    QTest::newRow("modo desconocido: nombre unico") << "7" << QStringList() << "backup-0912-1945.fbk"
                                                    << QStringList{"backup-0912-1945.fbk"};
    QTest::newRow("nombre fijo, primero") << "1" << QStringList() << "VentasBackup.fbk"
                                          << QStringList{"VentasBackup.fbk"};
    QTest::newRow("nombre fijo, reemplaza") << "1" << QStringList{"VentasBackup.fbk", "backup-0912-1945.fbk"}
                                            << "VentasBackup.fbk"
                                            << QStringList{"VentasBackup.fbk", "backup-0912-1945.fbk"};
  }
  void respaldo() {
    QFETCH(QString, modo);
    QFETCH(QStringList, previos);
    QFETCH(QString, esperado);
    QFETCH(QStringList, quedan);
    escribe(QStringLiteral("REZ"), QStringLiteral("ModoRespaldo"), modo);
    for (const QString& p : previos) escribeArchivo(enCarpeta(p), kViejo);
    QString linea;
    QCOMPARE(ejecuta([] { return true; }, &linea), int(RespaldoProgramado::kRespaldoHecho));
    QCOMPARE(linea, QStringLiteral("TolvarBackup: respaldo terminado: ") + enCarpeta(esperado));
    QCOMPARE(archivos(), quedan);   // no temporary file left
    for (const QString& p : previos)
      if (p != esperado) QCOMPARE(contenido(enCarpeta(p)), kViejo);
    QCOMPARE(restaura(enCarpeta(esperado)), QStringLiteral("RESPALDO CONOCIDO"));
  }

  // A failure exits non-zero with its log line; the previous files stay as they were and no
  // partial file is left.
  void falla_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("fijo, gbak falla") << "1" << "gbak" << "gbak: ERROR:disco lleno";
    QTest::newRow("fijo, base inexistente") << "1" << "base" << "gbak: ERROR:";
    QTest::newRow("unico, gbak falla") << "0" << "gbak" << "gbak: ERROR:disco lleno";
    QTest::newRow("fijo, sin carpeta") << "1" << "carpeta" << "No existe la carpeta de respaldo";
  }
  void falla() {
    QFETCH(QString, modo);
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    escribe(QStringLiteral("REZ"), QStringLiteral("ModoRespaldo"), modo);
    escribeArchivo(enCarpeta(QStringLiteral("VentasBackup.fbk")), kViejo);
    if (caso == QLatin1String("gbak")) Respaldo::ProgramaGbak() = gbakQueFalla();
    if (caso == QLatin1String("base")) QVERIFY(QFile::remove(folder_->ventas()));
    if (caso == QLatin1String("carpeta"))
      escribe(QStringLiteral("REZ"), QStringLiteral("BackupDir"), folder_->file(QStringLiteral("no hay/")));
    QStringList log;
    synlog::TSynLog::Family().SetLevel(synlog::TSynLogInfos::All());
    synlog::TSynLog::Family().SetEchoCustom([&log](synlog::TSynLog*, synlog::TSynLogInfo nivel, const QString& t) {
      if (nivel == synlog::sllError) log << t;
      return true;
    });
    QString linea;
    const int codigo = ejecuta([] { return true; }, &linea);
    synlog::TSynLog::Family().SetEchoCustom({});
    QCOMPARE(codigo, int(RespaldoProgramado::kRespaldoFallido));
    QVERIFY2(linea.startsWith(QStringLiteral("TolvarBackup: no se pudo respaldar la base de datos: ")),
             qPrintable(linea));
    QVERIFY2(linea.contains(motivo), qPrintable(linea));
    QCOMPARE(log, QStringList{linea});
    QCOMPARE(archivos(), QStringList{QStringLiteral("VentasBackup.fbk")});
    QCOMPARE(contenido(enCarpeta(QStringLiteral("VentasBackup.fbk"))), kViejo);
  }

  // A run that made no backup is said at the program's next start, once, with when and why;
  // a good run clears what an earlier one left.
  void avisoAlIniciar_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("gbak falla") << "gbak" << "gbak: ERROR:disco lleno";
    QTest::newRow("programa abierto") << "abierto" << "Tolvar Punto de Venta estaba abierto";
    QTest::newRow("bueno tras una falla") << "bueno" << "";
  }
  void avisoAlIniciar() {
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    ui::DialogTester::clear();
    QString linea;
    if (caso == QLatin1String("bueno")) {
      Respaldo::ProgramaGbak() = gbakQueFalla();
      ejecuta([] { return true; }, &linea);
      Respaldo::ProgramaGbak() = QStringLiteral("/usr/bin/gbak");
    }
    if (caso == QLatin1String("gbak")) Respaldo::ProgramaGbak() = gbakQueFalla();
    ejecuta([&caso] { return caso != QLatin1String("abierto"); }, &linea);
    const bool avisado = RespaldoProgramado::AvisaRespaldoFallido();
    QCOMPARE(avisado, !motivo.isEmpty());
    if (avisado) {
      QCOMPARE(ui::DialogTester::records().size(), 1);
      const ui::DialogRecord m = ui::DialogTester::last();
      QCOMPARE(m.caption, RespaldoProgramado::kTituloAviso);
      QVERIFY2(m.text.startsWith(QStringLiteral("El respaldo programado del 09/12/2026 19:45 no se hizo:")),
               qPrintable(m.text));
      QVERIFY2(m.text.contains(motivo), qPrintable(m.text));
    } else {
      QCOMPARE(ui::DialogTester::records().size(), 0);
    }
    // Said once.
    QVERIFY(!RespaldoProgramado::AvisaRespaldoFallido());
    ui::DialogTester::clear();
  }

  // Without [REZ] BackupDir, a fresh folder: the default folder is made and the backup done.
  void carpetaPorOmision() {
    escribe(QStringLiteral("REZ"), QStringLiteral("BackupDir"), QString());
    QVERIFY(!QFileInfo::exists(folder_->file(QStringLiteral("Backup"))));
    QString linea;
    QCOMPARE(ejecuta([] { return true; }, &linea), int(RespaldoProgramado::kRespaldoHecho));
    QVERIFY2(linea.contains(folder_->file(QStringLiteral("Backup/backup-0912-1945.fbk"))), qPrintable(linea));
  }

  // A server that takes the connection and never answers: the run ends at its limit (in
  // this process), and the built program ends at once on SIGTERM, gbak with it; either way
  // the lock is free afterwards, so the program starts, and the backup before is kept.
  void servidorQueNoResponde_data() {
    QTest::addColumn<bool>("senal");
    QTest::newRow("limite de tiempo") << false;
    QTest::newRow("SIGTERM al programa") << true;
  }
  void servidorQueNoResponde() {
    QFETCH(bool, senal);
    QTcpServer mudo;   // the handshake completes in the backlog; nothing is ever answered
    QVERIFY(mudo.listen(QHostAddress::LocalHost));
    escribe(QStringLiteral("REZ"), QStringLiteral("ModoRespaldo"), QStringLiteral("1"));
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Remota"));
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Puerto"), QString::number(mudo.serverPort()));
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Base"), QStringLiteral("/datos/ventas.fdb"));
    escribeArchivo(enCarpeta(QStringLiteral("VentasBackup.fbk")), kViejo);
    QTemporaryDir sesion;
    QElapsedTimer reloj;
    reloj.start();
    if (!senal) {
      Respaldo::Limites().MsMaximo = 2000;
      QString linea;
      const int codigo = ejecuta(
          [&] {
            Programa::TInstanciaUnica propia(sesion.path());
            return propia.Adquiere();
          },
          &linea);
      Respaldo::Limites() = Respaldo::TLimites();
      QCOMPARE(codigo, int(RespaldoProgramado::kRespaldoFallido));
      QVERIFY2(linea.contains(QStringLiteral("gbak no terminó en")), qPrintable(linea));
    } else {
      const QString instalado = folder_->file(QStringLiteral("TolvarBackup"));
      QVERIFY(QFile::copy(TOLVAR_BACKUP_PROGRAM, instalado));
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sesion.path());
      p.setProcessEnvironment(env);
      p.start(instalado, {});
      QVERIFY(p.waitForStarted());
      // gbak is running: its partial file is there.
      QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(enCarpeta(QStringLiteral(".VentasBackup.fbk.parcial"))), 20000);
      QTest::qWait(500);
      Programa::TInstanciaUnica mientras(sesion.path(), folder_->file(QString()));
      QVERIFY(!mientras.Adquiere());
      ::kill(pid_t(p.processId()), SIGTERM);
      QVERIFY(p.waitForFinished(10000));
      QCOMPARE(p.exitCode(), int(RespaldoProgramado::kRespaldoFallido));
      QVERIFY2(p.readAllStandardError().contains(Respaldo::kCancelado.toUtf8()), "sin el motivo");
      QVERIFY(QFile::exists(RespaldoProgramado::ArchivoAviso()));
    }
    QVERIFY2(reloj.elapsed() < 30000, qPrintable(QString::number(reloj.elapsed())));
    // No gbak left behind.
    QTRY_COMPARE_WITH_TIMEOUT(os::runAndWait(QStringLiteral("/usr/bin/pgrep"), {QStringLiteral("-f"), mudo.serverPort() > 0 ? QStringLiteral("127.0.0.1/%1:").arg(mudo.serverPort()) : QString()}).codigoSalida, 1, 5000);
    Programa::TInstanciaUnica programa(sesion.path(), folder_->file(QString()));
    QVERIFY(programa.Adquiere());
    QCOMPARE(archivos(), QStringList{QStringLiteral("VentasBackup.fbk")});
    QCOMPARE(contenido(enCarpeta(QStringLiteral("VentasBackup.fbk"))), kViejo);
  }

  // An embedded database is backed up only while the program is closed, as its lock says; a
  // server elsewhere is backed up whatever runs here, and the lock is not asked.
  void embebida_data() {
    QTest::addColumn<QString>("conexion");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<bool>("abierto");
    QTest::addColumn<bool>("preguntaCandado");
    QTest::addColumn<int>("codigo");
    using RespaldoProgramado::kProgramaAbierto;
    using RespaldoProgramado::kRespaldoFallido;
    using RespaldoProgramado::kRespaldoHecho;
    QTest::newRow("local, cerrado") << "Local" << "" << false << true << int(kRespaldoHecho);
    QTest::newRow("local, abierto") << "Local" << "" << true << true << int(kProgramaAbierto);
    QTest::newRow("localhost, abierto") << "Remota" << "localhost" << true << true << int(kProgramaAbierto);
    // The stand-in gbak answers for the unreachable server.
    QTest::newRow("servidor, abierto") << "Remota" << "10.255.255.1" << true << false << int(kRespaldoFallido);
  }
  void embebida() {
    QFETCH(QString, conexion);
    QFETCH(QString, servidor);
    QFETCH(bool, abierto);
    QFETCH(bool, preguntaCandado);
    QFETCH(int, codigo);
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), conexion);
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), servidor);
    const bool remota = conexion == QLatin1String("Remota") && servidor != QLatin1String("localhost");
    if (remota) Respaldo::ProgramaGbak() = gbakQueFalla();
    // The program's lock, held by "the program" when it is open; the run takes its own.
    QTemporaryDir bloqueo;
    Programa::TInstanciaUnica programa(bloqueo.path());
    if (abierto) QVERIFY(programa.Adquiere());
    std::optional<Programa::TInstanciaUnica> respaldo;
    bool preguntado = false;
    QString linea;
    const int r = ejecuta(
        [&] {
          preguntado = true;
          respaldo.emplace(bloqueo.path());
          return respaldo->Adquiere();
        },
        &linea);
    QCOMPARE(r, codigo);
    QCOMPARE(preguntado, preguntaCandado);
    QCOMPARE(QFile::exists(folder_->file(QStringLiteral("gbak falso.sh.args"))), remota);
    if (codigo == RespaldoProgramado::kProgramaAbierto) {
      QCOMPARE(linea, QStringLiteral("TolvarBackup: respaldo no realizado: la base de datos es local y Tolvar Punto "
                                     "de Venta está abierto; se respalda solo con el programa cerrado."));
      QCOMPARE(archivos(), QStringList());
    }
    if (codigo == RespaldoProgramado::kRespaldoHecho) {
      QCOMPARE(archivos(), QStringList{QStringLiteral("backup-0912-1945.fbk")});
      // The backup holds the lock to its end: the program does not start meanwhile.
      QVERIFY(!programa.Adquiere());
    }
  }

  // An embedded database whose lock file cannot be made (its folder gone): the run fails
  // naming the file, and the note for the program says so; nothing is backed up, and the
  // program is not said to be open.
  void candadoSinArchivo() {
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Local"));
    QTemporaryDir bloqueo;
    const QString carpeta = bloqueo.path() + QStringLiteral("/no existe");
    Programa::TInstanciaUnica respaldo(carpeta);
    QString linea;
    const int r = RespaldoProgramado::Ejecuta(
        std::function<RespaldoProgramado::TCandado()>([&] {
          if (respaldo.Adquiere()) return RespaldoProgramado::TCandado{true, QString()};
          return RespaldoProgramado::TCandado{false, respaldo.Retenida() ? QString() : respaldo.Archivo()};
        }),
        kReloj, [&linea](const QString& t) { linea = t; });
    QCOMPARE(r, int(RespaldoProgramado::kRespaldoFallido));
    QCOMPARE(linea, QStringLiteral("TolvarBackup: respaldo no realizado: no se pudo crear el archivo de bloqueo %1; "
                                   "revise que la carpeta exista y se pueda escribir en ella.")
                        .arg(respaldo.Archivo()));
    QCOMPARE(archivos(), QStringList());
    const ini::TIniFile aviso(RespaldoProgramado::ArchivoAviso());
    QVERIFY(aviso.ReadString(QStringLiteral("RespaldoProgramado"), QStringLiteral("Motivo"), QString())
                .startsWith(QStringLiteral("No se pudo crear el archivo de bloqueo ")));
  }

  // The built program as the task runs it: installed beside the program, where the wizard's
  // default points; a good run exits 0 with a backup that restores; a failure exits non-zero
  // with its line on standard error and in the program log; with the program open, nothing.
  void programa() {
    const QString instalado = folder_->file(QStringLiteral("TolvarBackup"));
    QCOMPARE(QFileInfo(TOLVAR_BACKUP_PROGRAM).fileName(), QFileInfo(TaskSchedDlg::ProgramaRespaldo()).fileName());
    QCOMPARE(QFileInfo(TOLVAR_BACKUP_PROGRAM).absolutePath(), QFileInfo(TOLVAR_PDV_PROGRAM).absolutePath());
    QCOMPARE(TaskSchedDlg::ProgramaRespaldo(), instalado);
    QVERIFY(QFile::copy(TOLVAR_BACKUP_PROGRAM, instalado));
    QTemporaryDir sesion;   // the session's runtime folder, where the program keeps its lock
    const QStringList entorno{QStringLiteral("XDG_RUNTIME_DIR=") + sesion.path()};
    escribe(QStringLiteral("REZ"), QStringLiteral("ModoRespaldo"), QStringLiteral("1"));

    os::ResultadoPrograma r = os::runAndWait(instalado, {}, entorno, 60000);
    QVERIFY2(r.codigoSalida == 0, r.errores.constData());
    QVERIFY2(r.errores.contains("TolvarBackup: respaldo terminado: "), r.errores.constData());
    QCOMPARE(archivos(), QStringList{QStringLiteral("VentasBackup.fbk")});
    QCOMPARE(restaura(enCarpeta(QStringLiteral("VentasBackup.fbk"))), QStringLiteral("RESPALDO CONOCIDO"));
    const QByteArray bueno = contenido(enCarpeta(QStringLiteral("VentasBackup.fbk")));

    QVERIFY(QFile::rename(folder_->ventas(), folder_->file(QStringLiteral("base/otra.fdb"))));
    r = os::runAndWait(instalado, {}, entorno, 60000);
    QCOMPARE(r.codigoSalida, int(RespaldoProgramado::kRespaldoFallido));
    const QByteArray esperada = "TolvarBackup: no se pudo respaldar la base de datos: gbak termin";
    QVERIFY2(r.errores.contains(esperada), r.errores.constData());
    const QStringList logs =
        QDir(folder_->file(QStringLiteral("Log"))).entryList({QStringLiteral("TolvarBackup *.log")});
    QCOMPARE(logs.size(), 1);
    QVERIFY(contenido(folder_->file(QStringLiteral("Log/")) + logs.first()).contains(esperada));
    QCOMPARE(contenido(enCarpeta(QStringLiteral("VentasBackup.fbk"))), bueno);
    QVERIFY(QFile::rename(folder_->file(QStringLiteral("base/otra.fdb")), folder_->ventas()));

    Programa::TInstanciaUnica abierto(sesion.path());
    QVERIFY(abierto.Adquiere());
    r = os::runAndWait(instalado, {}, entorno, 60000);
    QCOMPARE(r.codigoSalida, int(RespaldoProgramado::kProgramaAbierto));
    QVERIFY2(r.errores.contains("Tolvar Punto de Venta est\xc3\xa1 abierto"), r.errores.constData());
    QCOMPARE(contenido(enCarpeta(QStringLiteral("VentasBackup.fbk"))), bueno);
  }
};

TOLVAR_TEST_MAIN(tst_TolvarBackup)

#include "tst_TolvarBackup.moc"
