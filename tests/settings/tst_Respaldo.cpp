// The backup at exit with the real gbak: the countdown and Cancelar, the file name at a fixed
// clock and "-2" when taken, a backup that restores (gbak -c) with a known row, folders with
// blanks, and every failure (missing folder, failing or missing gbak) reported with no partial
// file; the password never in gbak's arguments nor the log; and the same on a private
// Firebird server.
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"
#include "settings/Respaldo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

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
    const QString s = folder_->file(QStringLiteral("gbak falso.sh"));
    QFile f(s);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho \"$@\" > \"$0.args\"\necho medio > \"$3\"\necho 'gbak: ERROR:disco lleno' >&2\n"
            "echo 'gbak:Exiting before completion due to errors' >&2\nexit 1\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return s;
  }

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
    DialogTester::clear();
  }
  void cleanup() {
    Respaldo::ProgramaGbak() = QStringLiteral("/usr/bin/gbak");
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
