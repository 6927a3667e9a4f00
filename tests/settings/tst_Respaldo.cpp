// The backup at exit with the real gbak: the countdown and Cancelar, the file name at a fixed
// clock and "-2" when taken, a backup that restores (gbak -c) with a known row, folders with
// blanks, and every failure (missing folder, failing or missing gbak) reported with no partial
// file; the password never in gbak's arguments nor the log; and the same on a private
// Firebird server.
#include "support/GbakFalso.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"

#include "core/data/EsquemaBase.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Parcial.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"
#include "settings/Respaldo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using ui::DialogTester;

namespace {

const QDateTime kReloj(QDate(2026, 12, 9), QTime(19, 45, 12));

} // namespace

class tst_Respaldo : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  QString carpeta() { return folder_->file(QStringLiteral("mis respaldos/del día")); }
  void configura(const QString& dir) {
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("REZ"), QStringLiteral("BackupDir"), dir);
  }
  QStringList archivos() { return QDir(carpeta()).entryList(QDir::Files | QDir::Hidden); }
  // The known row, written before the backup and looked for in the restore.
  void filaConocida(db::TZConnection& c) {
    c.ExecuteDirect(QStringLiteral("DELETE FROM empresa"));
    c.ExecuteDirect(QStringLiteral("INSERT INTO empresa (nombre) VALUES ('RESPALDO CONOCIDO')"));
  }
  // Restores a backup with gbak -c into a new file and reads the known row back.
  QString restaura(const QString& fbk, const QStringList& entorno = {}) {
    const QString fdb = folder_->file(QStringLiteral("restaurada %1.fdb").arg(++restauradas_));
    const os::ResultadoPrograma r =
        os::runAndWait(QStringLiteral("/usr/bin/gbak"), {QStringLiteral("-c"), fbk, fdb}, entorno);
    if (r.codigoSalida != 0) return QString::fromLocal8Bit(r.errores);
    db::TZConnection c;
    c.Database = fdb;
    c.Connect();
    return testenv::scalar(c, QStringLiteral("SELECT nombre FROM empresa"));
  }
  int restauradas_ = 0;
  // A stand-in gbak: writes a partial file where it was told to and fails.
  QString gbakQueFalla() {
    return testenv::GbakFalso(folder_->file(QStringLiteral("gbak falso.sh")),
                              "#!/bin/sh\necho \"$@\" > \"$0.args\"\necho medio > \"$3\"\n"
                              "echo 'gbak: ERROR:disco lleno' >&2\n"
                              "echo 'gbak:Exiting before completion due to errors' >&2\nexit 1\n");
  }
  QString gbakColgado() { return testenv::GbakColgado(folder_->file(QStringLiteral("gbak colgado.sh"))); }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(QDir().mkpath(carpeta()));
    configura(carpeta() + QLatin1Char('/'));
    {
      auto c = folder_->connect();
      filaConocida(*c);
    }
    Respaldo::ProgramaGbak() = QStringLiteral("/usr/bin/gbak");
    Respaldo::Limites() = Respaldo::TLimites();
    DialogTester::clear();
  }
  void cleanup() {
    Respaldo::ProgramaGbak() = QStringLiteral("/usr/bin/gbak");
    Respaldo::Limites() = Respaldo::TLimites();
    const int pendientes = DialogTester::pendingModals() + DialogTester::pendingAnswers();
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  void nombre_data() {
    QTest::addColumn<QStringList>("existentes");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("libre") << QStringList() << "backup-0912-1945.fbk";
    QTest::newRow("tomado") << QStringList{"backup-0912-1945.fbk"} << "backup-0912-1945-2.fbk";
    QTest::newRow("dos tomados") << QStringList{"backup-0912-1945.fbk", "backup-0912-1945-2.fbk"} << "backup-0912-1945-3.fbk";
  }
  void nombre() {
    QFETCH(QStringList, existentes);
    QFETCH(QString, esperado);
    for (const QString& e : existentes) {
      QFile f(carpeta() + QLatin1Char('/') + e);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("viejo");
    }
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(kReloj));
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QVERIFY(QFile::exists(carpeta() + QLatin1Char('/') + esperado));
    for (const QString& e : existentes) {
      QFile f(carpeta() + QLatin1Char('/') + e);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), QByteArray("viejo"));
    }
    QCOMPARE(archivos().size(), existentes.size() + 1);   // no temporary file left
    QCOMPARE(restaura(carpeta() + QLatin1Char('/') + esperado), QStringLiteral("RESPALDO CONOCIDO"));
  }

  // Each failure: its reason, no backup file and no partial one.
  void fallas_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("carpeta inexistente") << "carpeta" << "No existe la carpeta de respaldo";
    QTest::newRow("gbak falla") << "falla" << "gbak: ERROR:disco lleno";
    QTest::newRow("sin gbak") << "sin gbak" << "No se encontró el programa de respaldo";
    QTest::newRow("base inexistente") << "base" << "gbak: ERROR:";
  }
  void fallas() {
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    if (caso == QLatin1String("carpeta")) configura(folder_->file(QStringLiteral("no hay/")));
    if (caso == QLatin1String("falla")) Respaldo::ProgramaGbak() = gbakQueFalla();
    if (caso == QLatin1String("sin gbak")) Respaldo::ProgramaGbak() = folder_->file(QStringLiteral("no-gbak"));
    if (caso == QLatin1String("base")) QVERIFY(QFile::remove(folder_->ventas()));
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(kReloj));
    QVERIFY(!r.Ok);
    QVERIFY2(r.Error.contains(motivo), qPrintable(r.Error));
    QCOMPARE(archivos(), QStringList());
  }

  // A full backup disk (a small file system made for the test; where the machine does not
  // allow one, a stand-in gbak that asks for the next volume as the real one does): gbak's
  // question gets end of input, the run ends at once with the reason, the backup already
  // there is kept whole and no partial file is left.
  void discoLleno() {
    const QString punto = folder_->file(QStringLiteral("disco chico"));
    QVERIFY(QDir().mkpath(punto));
    const bool montado =
        ::geteuid() == 0 && os::runAndWait(QStringLiteral("/bin/mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                           QStringLiteral("-o"), QStringLiteral("size=256k"),
                                                                           QStringLiteral("tmpfs"), punto})
                                    .codigoSalida == 0;
    struct Desmonta {
      bool activo;
      QString punto;
      ~Desmonta() {
        if (activo) os::runAndWait(QStringLiteral("/bin/umount"), {punto});
      }
    } desmonta{montado, punto};
    if (!montado) {
      // Writes part of the backup, then waits on its input for the next volume's name.
      const QString s = testenv::GbakFalso(
          folder_->file(QStringLiteral("gbak lleno.sh")),
          "#!/bin/sh\necho medio > \"$3\"\nprintf 'Done with volume #1, \"%s\"\tPress return to reopen that "
          "file, or type a new\n\tname followed by return to open a different file.  Name: ' \"$3\"\n"
          "read nombre || { echo 'ERROR: Backup incomplete' >&2; rm -f \"$3\"; exit 1; }\nwhile :; do sleep 1; done\n");
      QVERIFY(!s.isEmpty());
      Respaldo::ProgramaGbak() = s;
    }
    QFile previo(punto + QStringLiteral("/backup-0812-1945.fbk"));
    QVERIFY(previo.open(QIODevice::WriteOnly));
    previo.write("respaldo anterior");
    previo.close();
    configura(punto + QLatin1Char('/'));
    Respaldo::Limites().MsMaximo = 60000;
    QElapsedTimer reloj;
    reloj.start();
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(kReloj));
    QVERIFY2(reloj.elapsed() < 30000, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY(!r.Ok);
    QVERIFY2(r.Error.startsWith(Respaldo::kDiscoLleno), qPrintable(r.Error));
    QCOMPARE(QDir(punto).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("backup-0812-1945.fbk")});
    QVERIFY(previo.open(QIODevice::ReadOnly));
    QCOMPARE(previo.readAll(), QByteArray("respaldo anterior"));
  }

  // gbak that does not end: ended with its whole process group at the time limit, when its
  // file stops growing, or on cancel; the reason says which; no partial file.
  void gbakQueNoTermina_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("tiempo") << "tiempo" << "gbak no terminó en";
    QTest::newRow("sin avance") << "avance" << "El respaldo dejó de avanzar";
    QTest::newRow("cancelado") << "cancelado" << Respaldo::kCancelado;
  }
  void gbakQueNoTermina() {
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    const QString gbak = gbakColgado();
    Respaldo::ProgramaGbak() = gbak;
    Respaldo::Limites().MsMaximo = caso == QLatin1String("tiempo") ? 2000 : 60000;
    Respaldo::Limites().MsSinAvance = caso == QLatin1String("avance") ? 1500 : -1;
    QElapsedTimer reloj;
    reloj.start();
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(kReloj), [&] {
      return caso == QLatin1String("cancelado") && reloj.elapsed() > 1000;
    });
    QVERIFY2(reloj.elapsed() < 15000, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY(!r.Ok);
    QVERIFY2(r.Error.contains(motivo), qPrintable(r.Error));
    QCOMPARE(testenv::PidsDeGbak(gbak).size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(testenv::GbakTerminado(gbak), 5000);
    QCOMPARE(archivos(), QStringList());
  }

  // The exit window with a gbak that never ends: it ends by itself at the limit with the
  // reason, or at once with Cancelar (Esc) while gbak runs.
  void ventanaTermina_data() {
    QTest::addColumn<bool>("cancela");
    QTest::newRow("limite") << false;
    QTest::newRow("cancelar durante el respaldo") << true;
  }
  void ventanaTermina() {
    QFETCH(bool, cancela);
    const QString gbak = gbakColgado();
    Respaldo::ProgramaGbak() = gbak;
    Respaldo::Limites().MsMaximo = cancela ? 60000 : 3000;
    Respaldo::TfrmRespaldo w;
    w.Reloj = [] { return kReloj; };
    DialogTester::queueModal([&](QDialog& d) {
      if (cancela) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(gbak + QStringLiteral(".pids")), 15000);
        QVERIFY(w.btnCancelar->isEnabled());
        QTest::keyClick(&d, Qt::Key_Escape);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 20000);
    });
    ui::ExecModal(w);
    QVERIFY(w.Ejecutado);
    QVERIFY(!w.Resultado.Ok);
    if (cancela) {
      QCOMPARE(w.Resultado.Error, Respaldo::kCancelado);
    } else {
      const ui::DialogRecord m = DialogTester::last();
      QCOMPARE(m.caption, Respaldo::kTitulo);
      QVERIFY2(m.text.contains(QStringLiteral("gbak no terminó en")), qPrintable(m.text));
    }
    QCOMPARE(testenv::PidsDeGbak(gbak).size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(testenv::GbakTerminado(gbak), 5000);
    QCOMPARE(archivos(), QStringList());
  }

  // Without [REZ] BackupDir the program folder's Backup/ is made; a folder the shop chose is
  // never made (it may be a drive that is not plugged in).
  void carpetaPorOmision() {
    configura(QString());
    QVERIFY(!QFileInfo::exists(folder_->file(QStringLiteral("Backup"))));
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(kReloj));
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(QFileInfo(r.Archivo).absolutePath(), QFileInfo(folder_->file(QStringLiteral("Backup"))).absoluteFilePath());
  }

  // A backup is no more readable than the database it copies, from its first byte.
  void permisos_data() {
    QTest::addColumn<int>("modoBase");
    QTest::addColumn<int>("modoRespaldo");
    QTest::newRow("0660") << 0660 << 0660;
    QTest::newRow("0600") << 0600 << 0600;
    QTest::newRow("0750") << 0750 << 0640;
  }
  void permisos() {
    QFETCH(int, modoBase);
    QFETCH(int, modoRespaldo);
    QCOMPARE(::chmod(QFile::encodeName(folder_->ventas()).constData(), mode_t(modoBase)), 0);
    const mode_t antes = ::umask(022);
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(kReloj));
    ::umask(antes);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(r.Archivo).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), modoRespaldo);
  }

  // A partial file a killed backup left goes at the next backup; one a running backup holds
  // stays.
  void parcialesAbandonados() {
    const QString abandonado = carpeta() + QStringLiteral("/.backup-0101-0101.fbk.parcial");
    const QString enCurso = carpeta() + QStringLiteral("/.backup-0101-0102.fbk.parcial");
    QFile f(abandonado);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("medio");
    f.close();
    const os::TArchivoParcial otro(enCurso, 0600);
    QVERIFY(otro.Creado());
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(kReloj));
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QVERIFY(!QFile::exists(abandonado));
    QVERIFY(QFile::exists(enCurso));
  }

  // The clean-up before a backup removes only partial backups nobody writes; every other file
  // of the folder stays, whatever its name.
  void limpiezaSoloDeRespaldos_data() {
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<bool>("queda");
    QTest::newRow("partial backup") << ".backup-0101-0101.fbk.parcial" << false;
    QTest::newRow("partial fixed-name backup") << ".VentasBackup.fbk.parcial" << false;
    QTest::newRow("another program's partial file") << ".notas de la tienda.txt.parcial" << true;
    QTest::newRow("another program's partial, no extension") << ".descarga.parcial" << true;
    QTest::newRow("a backup") << "backup-0101-0101.fbk" << true;
    QTest::newRow("another database's backup") << "compras 2025.fbk" << true;
    QTest::newRow("a hidden backup") << ".backup-0101-0101.fbk" << true;
  }
  void limpiezaSoloDeRespaldos() {
    QFETCH(QString, archivo);
    QFETCH(bool, queda);
    const QString ruta = carpeta() + QLatin1Char('/') + archivo;
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("ajeno");
    f.close();
    const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(kReloj));
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(QFile::exists(ruta), queda);
  }

  // Two backups of the same minute into one folder (the exit backup and the scheduled one, or
  // two registers sharing the folder): neither takes the other's partial file, and each backup
  // said to be made holds what its own gbak wrote, whole, under a name of its own.
  void dosALaVez() {
    Respaldo::ProgramaGbak() = testenv::GbakFalso(
        folder_->file(QStringLiteral("gbak lento.sh")),
        "#!/bin/sh\nprintf '%s inicio\\n' \"$MARCA\" > \"$3\"\nsleep 2\nprintf '%s fin\\n' \"$MARCA\" >> \"$3\"\n");
    Respaldo::TOrdenGbak a = Respaldo::OrdenRespaldo(kReloj);
    Respaldo::TOrdenGbak b = Respaldo::OrdenRespaldo(kReloj);
    a.Entorno << QStringLiteral("MARCA=A");
    b.Entorno << QStringLiteral("MARCA=B");
    Respaldo::TResultadoGbak ra, rb;
    std::thread primero([&] { ra = Respaldo::EjecutaRespaldo(a); });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    rb = Respaldo::EjecutaRespaldo(b);
    primero.join();
    for (const auto& [r, marca] : {std::pair{ra, QByteArray("A")}, std::pair{rb, QByteArray("B")}}) {
      QVERIFY2(r.Ok, qPrintable(r.Error));
      QFile f(r.Archivo);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), marca + " inicio\n" + marca + " fin\n");
    }
    QVERIFY(ra.Archivo != rb.Archivo);
    QCOMPARE(archivos().size(), 2);
  }

  // A restore proves itself before it replaces anything: a truncated backup, a file that is
  // no backup, a backup of a newer schema, a missing one: the reason, and the database there
  // before untouched with no file beside it. A good one replaces it.
  void restauracion_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("bueno") << "bueno" << "";
    QTest::newRow("cortado a la mitad") << "mitad" << "El respaldo no se pudo restaurar";
    QTest::newRow("no es un respaldo") << "basura" << "El respaldo no se pudo restaurar";
    QTest::newRow("esquema mas nuevo") << "nuevo" << "versión más nueva";
    QTest::newRow("no existe") << "falta" << "No existe el respaldo";
  }
  void restauracion() {
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    const QString fbk = folder_->file(QStringLiteral("respaldo.fbk"));
    {
      auto c = folder_->connect();
      if (caso == QLatin1String("nuevo")) c->ExecuteDirect(QStringLiteral("UPDATE versionesquema SET version = 999"));
      c->ExecuteDirect(QStringLiteral("UPDATE empresa SET nombre = 'DEL RESPALDO'"));
    }
    db::BackupDatabase(folder_->ventas(), fbk);
    if (caso == QLatin1String("mitad")) QVERIFY(QFile::resize(fbk, QFileInfo(fbk).size() / 2));
    if (caso == QLatin1String("basura")) {
      QFile f(fbk);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(200000, 'x'));
    }
    if (caso == QLatin1String("falta")) QVERIFY(QFile::remove(fbk));
    // The database in place: another one, with its own row.
    const QString destino = folder_->file(QStringLiteral("destino/ventas.fdb"));
    QVERIFY(QDir().mkpath(QFileInfo(destino).absolutePath()));
    QVERIFY(QFile::copy(folder_->ventas(), destino));
    {
      db::TZConnection c;
      c.Database = destino;
      c.Connect();
      c.ExecuteDirect(QStringLiteral("UPDATE versionesquema SET version = 4"));
      c.ExecuteDirect(QStringLiteral("UPDATE empresa SET nombre = 'LA QUE ESTABA'"));
    }
    QString error;
    try {
      EsquemaBase::RestauraRespaldo(fbk, destino, true);
    } catch (const db::EZDatabaseError& e) {
      error = e.Message();
    }
    db::TZConnection c;
    c.Database = destino;
    c.Connect();
    const QString nombre = testenv::scalar(c, QStringLiteral("SELECT nombre FROM empresa"));
    if (motivo.isEmpty()) {
      QVERIFY2(error.isEmpty(), qPrintable(error));
      QCOMPARE(nombre, QStringLiteral("DEL RESPALDO"));
    } else {
      QVERIFY2(error.contains(motivo), qPrintable(error));
      QCOMPARE(nombre, QStringLiteral("LA QUE ESTABA"));
    }
    QCOMPARE(QDir(QFileInfo(destino).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("ventas.fdb")});
  }

  // Cancelar during the countdown: no gbak, the window closes.
  void cancelar() {
    Respaldo::TfrmRespaldo w;
    DialogTester::queueModal([&](QDialog&) {
      QTest::qWait(1100);
      QCOMPARE(w.lblCount->text(), QStringLiteral("4 seg."));
      w.btnCancelar->click();
    });
    QCOMPARE(ui::ExecModal(w), int(QDialog::Rejected));
    QVERIFY(!w.Ejecutado);
    QTest::qWait(200);
    QCOMPARE(archivos(), QStringList());
  }

  // The whole window on a failing gbak: the message after the countdown, the arguments and the
  // log without the password, the account in gbak's environment only.
  void ventanaConFalla() {
    const QString clave = QStringLiteral("clave-secreta-77");
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Remota"));
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Puerto"), QStringLiteral("3999"));
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Base"), QStringLiteral("/datos/ventas.fdb"));
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Contra"), rezFunc::CifraTexto(clave, rezFunc::ObtieneLlaveConexion()));
    const QString falso = gbakQueFalla();
    Respaldo::ProgramaGbak() = falso;
    QStringList log;
    synlog::TSynLog::Family().SetLevel(synlog::TSynLogInfos::All());
    synlog::TSynLog::Family().SetEchoCustom([&log](synlog::TSynLog*, synlog::TSynLogInfo, const QString& t) {
      log << t;
      return true;
    });
    const Respaldo::TOrdenGbak orden = Respaldo::OrdenRespaldo(kReloj);
    QVERIFY(orden.Entorno.contains(QStringLiteral("ISC_PASSWORD=") + clave));
    QVERIFY(orden.Argumentos.contains(QStringLiteral("127.0.0.1/3999:/datos/ventas.fdb")));

    Respaldo::TfrmRespaldo w;
    w.Reloj = [] { return kReloj; };
    // The countdown runs on its own; the window closes when gbak is done.
    DialogTester::queueModal([](QDialog& d) { QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 30000); });
    ui::ExecModal(w);
    synlog::TSynLog::Family().SetEchoCustom({});
    QVERIFY(w.Ejecutado);
    QVERIFY(!w.Resultado.Ok);
    const ui::DialogRecord m = DialogTester::last();
    QCOMPARE(m.caption, Respaldo::kTitulo);
    QVERIFY2(m.text.contains(QStringLiteral("gbak: ERROR:disco lleno")), qPrintable(m.text));
    QFile args(falso + QStringLiteral(".args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QByteArray argv = args.readAll();
    QVERIFY(argv.startsWith("-b 127.0.0.1/3999:/datos/ventas.fdb "));
    QVERIFY(!argv.contains(clave.toUtf8()));
    QVERIFY(!log.isEmpty());
    for (const QString& l : log) QVERIFY2(!l.contains(clave), qPrintable(l));
    QVERIFY(log.join('\n').contains(QStringLiteral("gbak: ERROR:disco lleno")));
    QCOMPARE(archivos(), QStringList());
  }

  // On a private server: the window backs the shop's database up through the server with the
  // stored account; the backup restores.
  void servidorPrivado() {
    const QString clave = QStringLiteral("resp-prueba");
    testenv::ServidorFirebird servidor(clave);
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    const QString base = servidor.Raiz() + QStringLiteral("/ventas.fdb");
    QVERIFY(QFile::copy(folder_->ventas(), base));
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner);
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Remota"));
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1/%1").arg(servidor.Puerto()));
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Base"), base);
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Contra"), rezFunc::CifraTexto(clave, rezFunc::ObtieneLlaveConexion()));
    {
      db::TZConnection c;
      servidor.Asigna(c, base);
      c.Connect();
      c.ExecuteDirect(QStringLiteral("UPDATE empresa SET nombre = 'EN EL SERVIDOR'"));
    }
    Respaldo::TfrmRespaldo w;
    w.Reloj = [] { return kReloj; };
    DialogTester::queueModal([](QDialog& d) { QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 30000); });
    ui::ExecModal(w);
    QVERIFY2(w.Resultado.Ok, qPrintable(w.Resultado.Error + QLatin1Char('\n') + servidor.Diagnostico()));
    QCOMPARE(archivos(), QStringList{QStringLiteral("backup-0912-1945.fbk")});
    QCOMPARE(restaura(carpeta() + QStringLiteral("/backup-0912-1945.fbk")), QStringLiteral("EN EL SERVIDOR"));
  }
};

TOLVAR_TEST_MAIN(tst_Respaldo)

#include "tst_Respaldo.moc"
