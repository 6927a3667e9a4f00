// The log: lines in the day's file under Log/, trace scopes, archives of old files, many
// threads at once, the echo into LOG of base/Log.fdb, and the debug dump.
#include "support/TestEnv.h"

#include "core/data/dmLogUnit.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <thread>
#include <zlib.h>

using synlog::TSynLog;

namespace {

// Tests compare line counts, so the empty piece that split leaves after the final newline is
// dropped. A file that cannot be opened gives an empty list, the same as an empty file.
QStringList fileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Reads blocks of up to 4096 bytes until gzread returns 0 at the end or a negative number on
// error. A missing archive gives an empty array, so the comparison with the expected content
// fails.
QByteArray gunzip(const QString& path) {
  QByteArray out;
  gzFile gz = gzopen(QFile::encodeName(path).constData(), "rb");
  if (!gz) return out;
  char buf[4096];
  int n = 0;
  while ((n = gzread(gz, buf, sizeof buf)) > 0) out.append(buf, n);
  gzclose(gz);
  return out;
}

// The text part of a file line: what follows the level name and the indentation.
QString lineText(const QString& line, const QString& level) {
  // The 17 counts from the start of the level name and covers its padding: sllInfo has 7 letters
  // and 10 blanks, sllEnter 8 and 9. The two blanks added per open trace scope are not skipped,
  // which is what lets a test check the nesting.
  const int at = line.indexOf(level);
  return at < 0 ? QString() : line.mid(at + 17);
}

} // namespace

// The log family, dmLog and bLoggingActivo are global to the process, so init() sets them up on a
// new program folder for each test and cleanup() takes them down again.
class TestLog : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  QString logFile() const { return TSynLog::Family().CurrentFileName(); }
  // Rows are read over a connection separate from the echo's own, so a test sees only what the
  // echo has committed.
  std::unique_ptr<db::TZConnection> logDb() const { return folder_->connect(QStringLiteral("base/Log.fdb")); }
  // The condition is appended as it stands and must bring its own WHERE; left empty, the whole
  // table is counted.
  int logRows(const QString& where = QString()) const {
    auto c = logDb();
    return testenv::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM LOG ") + where).toInt();
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    // Caja 3 goes into config.ini before anything is configured, because the echo test expects
    // that number in iCaja and in each LOG row.
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(QStringLiteral("Config"),
                                                                           QStringLiteral("Caja"), QStringLiteral("3"));
    rezConsts::bLoggingActivo = false;
    dmLogUnit::ConfiguraLog();
  }
  void cleanup() {
    // The echo is unhooked before dmLog is deleted, so no line can reach a module that is gone.
    // The delete also runs after tests that never created dmLog, so the pointer has to be null
    // again after each deletion. The log file is closed before its folder is let go.
    TSynLog::Family().SetEchoCustom({});
    delete dmLogUnit::dmLog;
    rezConsts::bLoggingActivo = false;
    TSynLog::Family().CloseFile();
    folder_.reset();
  }

  void linesGoToTheDayFileOfTheLogFolder() {
    synlog::Log(synlog::sllInfo, QStringLiteral("Venta guardada: folio 15"));
    const QString file = logFile();
    QVERIFY(file.startsWith(folder_->file(QStringLiteral("Log/"))));
    QVERIFY(file.endsWith(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log")));
    const QStringList lines = fileLines(file);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains(QStringLiteral("sllInfo")));
    QCOMPARE(lineText(lines[0], QStringLiteral("sllInfo")), QStringLiteral("Venta guardada: folio 15"));
  }

  void traceScopesIndentWhatTheyHold() {
    {
      // The returned object is the scope: it must be held in a variable, since its destruction
      // writes the sllLeave line. The inner one ends first, giving enter, info, enter, leave,
      // leave. Leave lines carry a varying part after the parenthesis, so only their start is
      // compared.
      auto log = TSynLog::Enter(QStringLiteral("TfrmMainForm.FormShow"));
      log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmMainForm.FormShow(Sender: TObject);"));
      {
        auto inner = TSynLog::Enter(QStringLiteral("TfrmMainForm.CargaLogo"));
      }
    }
    const QStringList lines = fileLines(logFile());
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lineText(lines[0], QStringLiteral("sllEnter")), QStringLiteral("TfrmMainForm.FormShow"));
    QCOMPARE(lineText(lines[1], QStringLiteral("sllInfo")),
             QStringLiteral("  procedure TfrmMainForm.FormShow(Sender: TObject);"));
    QCOMPARE(lineText(lines[2], QStringLiteral("sllEnter")), QStringLiteral("  TfrmMainForm.CargaLogo"));
    QVERIFY(lineText(lines[3], QStringLiteral("sllLeave")).startsWith(QStringLiteral("  TfrmMainForm.CargaLogo (")));
    QVERIFY(lineText(lines[4], QStringLiteral("sllLeave")).startsWith(QStringLiteral("TfrmMainForm.FormShow (")));
  }

  void levelsSwitchedOffWriteNothing() {
    // cleanup() does not put the levels back, so the tests that follow count on ConfiguraLog() in
    // init() to switch sllInfo on again.
    TSynLog::Family().SetLevel({synlog::sllError});
    synlog::Log(synlog::sllInfo, QStringLiteral("no"));
    synlog::Log(synlog::sllError, QStringLiteral("sí"));
    const QStringList lines = fileLines(logFile());
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].endsWith(QStringLiteral("sí")));
  }

  void aPastDaysFileIsArchivedCompressed() {
    const QString logDir = folder_->file(QStringLiteral("Log/"));
    const QByteArray content = "20240101 10:00:00.000   1 sllInfo          día pasado\n";
    auto makeFile = [&](const QString& name, const QDateTime& modified) {
      QFile f(logDir + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
      f.close();
      // The file is closed and opened a second time because setFileTime needs an open file, and a
      // write still in the buffer would later overwrite the time just set.
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    const QDateTime now = QDateTime::currentDateTime();
    // One file is two days old and the other three hours old, by modification time; only the first
    // may be archived.
    makeFile(QStringLiteral("TolvarPDV 20240101.log"), now.addDays(-2));
    makeFile(QStringLiteral("TolvarPDV reciente.log"), now.addSecs(-3 * 3600));

    // Writing a line is what triggers the archiving, so both files have to exist before this call.
    synlog::Log(synlog::sllInfo, QStringLiteral("primera línea de hoy"));

    const QString archive = logDir + QStringLiteral("archivo/TolvarPDV 20240101.log.gz");
    QVERIFY(QFile::exists(archive));
    QCOMPARE(gunzip(archive), content);
    QVERIFY(!QFile::exists(logDir + QStringLiteral("TolvarPDV 20240101.log")));
    QVERIFY(QFile::exists(logDir + QStringLiteral("TolvarPDV reciente.log")));
    QVERIFY(!QFile::exists(logDir + QStringLiteral("archivo/TolvarPDV reciente.log.gz")));
    QCOMPARE(fileLines(logFile()).size(), 1);
  }

  void tenThreadsLoggingLoseNoLine() {
    // The pattern below takes a single digit for the thread, so more than 10 threads would need a
    // wider one there.
    constexpr int kThreads = 10;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        auto scope = TSynLog::Enter(QStringLiteral("Hilo%1").arg(t));
        for (int i = 0; i < kLines; ++i) scope.Log(synlog::sllInfo, QStringLiteral("hilo %1 línea %2").arg(t).arg(i));
      });
    }
    for (std::thread& th : threads) th.join();

    // Anchored at both ends, so a line torn or mixed with another thread's text does not match.
    // The enter and leave lines of the scopes are skipped before matching.
    const QRegularExpression whole(QStringLiteral(R"(^\d{8} \d\d:\d\d:\d\d\.\d{3} +\d+ sllInfo +  hilo (\d) línea (\d+)$)"));
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kLines, 0));
    for (const QString& line : fileLines(logFile())) {
      if (!line.contains(QStringLiteral("sllInfo"))) continue;
      const auto m = whole.match(line);
      QVERIFY2(m.hasMatch(), qPrintable(line));
      ++seen[size_t(m.captured(1).toInt())][size_t(m.captured(2).toInt())];
    }
    // Each of the 3000 thread and line pairs must have been seen exactly once: 0 is a lost line, 2
    // a repeated one.
    for (int t = 0; t < kThreads; ++t)
      for (int i = 0; i < kLines; ++i) QVERIFY2(seen[size_t(t)][size_t(i)] == 1, qPrintable(QStringLiteral("hilo %1 línea %2").arg(t).arg(i)));
  }

  void echoRowsOnlyWhileLoggingIsOn_data() {
    QTest::addColumn<bool>("activo");
    QTest::newRow("registro activo") << true;
    QTest::newRow("registro apagado") << false;
  }
  void echoRowsOnlyWhileLoggingIsOn() {
    QFETCH(bool, activo);
    dmLogUnit::ActivaLogBaseDatos();
    QVERIFY(dmLogUnit::dmLog);
    QVERIFY(dmLogUnit::dmLog->sqlBase.Connected());
    QCOMPARE(dmLogUnit::dmLog->iCaja, 3);
    // The flag is set after the echo is activated, and both rows activate it the same way, so it
    // must be consulted as lines are written and not just at activation.
    rezConsts::bLoggingActivo = activo;
    {
      auto log = TSynLog::Enter(QStringLiteral("TfrmMainForm.FormShow"));
      log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmMainForm.FormShow(Sender: TObject);"));
    }
    // The file has the lines either way.
    QCOMPARE(fileLines(logFile()).size(), 3);
    if (!activo) {
      QCOMPARE(logRows(), 0);
      return;
    }
    auto c = logDb();
    db::TZQuery q(c.get());
    q.SQL.setText(QStringLiteral("SELECT Caja, FechaHora, Nivel, Evento FROM LOG ORDER BY FechaHora"));
    q.Open();
    QStringList niveles;
    for (; !q.Eof(); q.Next()) {
      niveles << q.FieldByName(QStringLiteral("Nivel")).AsString();
      QCOMPARE(q.FieldByName(QStringLiteral("Caja")).AsInteger(), 3);
      QVERIFY(qAbs(q.FieldByName(QStringLiteral("FechaHora")).AsDateTime().secsTo(QDateTime::currentDateTime())) < 60);
    }
    // The three rows are written almost at once and may share a FechaHora, so their order is not
    // relied on; the level names are compared sorted.
    niveles.sort();
    QCOMPARE(niveles, (QStringList{QStringLiteral("sllEnter"), QStringLiteral("sllInfo"), QStringLiteral("sllLeave")}));
    // LOG gets the bare message, without the two blanks of indentation the file line has.
    QCOMPARE(testenv::scalar(*c, QStringLiteral("SELECT Evento FROM LOG WHERE Nivel = 'sllInfo'")),
             QStringLiteral("procedure TfrmMainForm.FormShow(Sender: TObject);"));
  }

  void echoFromTenThreadsIsSerialised() {
    dmLogUnit::ActivaLogBaseDatos();
    rezConsts::bLoggingActivo = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < 10; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 20; ++i) synlog::Log(synlog::sllDebug, QStringLiteral("eco %1-%2").arg(t).arg(i));
      });
    }
    for (std::thread& th : threads) th.join();
    // Counted right after the joins with no waiting, so each echo must be committed by the time
    // Log returns: 10 threads times 20 lines is 200.
    QCOMPARE(logRows(QStringLiteral("WHERE Nivel = 'sllDebug'")), 200);
    // No echo failed: a failure would have left an error line in the file.
    for (const QString& line : fileLines(logFile())) QVERIFY2(!line.contains(QStringLiteral("sllError")), qPrintable(line));
  }

  void aFailingEchoNeverStopsTheLog() {
    dmLogUnit::ActivaLogBaseDatos();
    rezConsts::bLoggingActivo = true;
    // The module stays in place and only its connection is closed, so the echo is still called and
    // fails from inside.
    dmLogUnit::dmLog->DesconectaInter();   // the log database is gone
    synlog::Log(synlog::sllInfo, QStringLiteral("sin base de log"));
    // An echo that throws is reported in the file, and the caller goes on.
    TSynLog::Family().SetEchoCustom([](synlog::TSynLog*, synlog::TSynLogInfo, const QString&) -> bool {
      throw std::runtime_error("conexión perdida");
    });
    synlog::Log(synlog::sllInfo, QStringLiteral("después del error"));
    const QStringList lines = fileLines(logFile());
    // Each message is written before its echo is tried, so the file alternates message, error,
    // message, error. The exception of the second echo must not get out of Log, or the test would
    // end there.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(QStringLiteral("sin base de log")));
    QVERIFY(lines[1].contains(QStringLiteral("sllError")) && lines[1].contains(QStringLiteral("base de datos de Logging")));
    QVERIFY(lines[2].endsWith(QStringLiteral("después del error")));
    QVERIFY(lines[3].contains(QStringLiteral("sllError")) && lines[3].endsWith(QStringLiteral("conexión perdida")));
  }

  // The echo that stops reaching LOG (the log database gone mid-run) says so in the log file,
  // with the engine's reason, once for each time it stops: the lines that follow are only in
  // the file until the log database is connected again.
  void aLostEchoIsSaidOnceEachTime() {
    dmLogUnit::ActivaLogBaseDatos();
    rezConsts::bLoggingActivo = true;
    synlog::Log(synlog::sllInfo, QStringLiteral("copiada 1"));
    dmLogUnit::dmLog->DesconectaInter();
    synlog::Log(synlog::sllInfo, QStringLiteral("sin copia 1"));
    synlog::Log(synlog::sllInfo, QStringLiteral("sin copia 2"));
    // Connecting again also rearms the notice: without that, the second loss would go unreported.
    // The file ends up as copiada 1, sin copia 1, error, sin copia 2, copiada 2, sin copia 3,
    // error.
    QVERIFY(dmLogUnit::dmLog->ActivaConex());
    synlog::Log(synlog::sllInfo, QStringLiteral("copiada 2"));
    dmLogUnit::dmLog->DesconectaInter();
    synlog::Log(synlog::sllInfo, QStringLiteral("sin copia 3"));

    const QStringList lines = fileLines(logFile());
    QStringList errores;
    for (const QString& line : lines)
      if (line.contains(QStringLiteral("sllError"))) errores << line;
    QCOMPARE(errores.size(), 2);
    for (const QString& e : errores)
      QVERIFY2(e.contains(QStringLiteral("base de datos de Logging")) &&
                   e.contains(QStringLiteral("No hay conexión con la base de datos")),
               qPrintable(e));
    // The indexOf that takes a pattern matches whole lines, hence the leading .* for the time and
    // level. Each error has to sit directly below the first line that could not be copied.
    QCOMPARE(lines.indexOf(errores[0]), lines.indexOf(QRegularExpression(QStringLiteral(".*sin copia 1$"))) + 1);
    QCOMPARE(lines.indexOf(errores[1]), lines.indexOf(QRegularExpression(QStringLiteral(".*sin copia 3$"))) + 1);
    QCOMPARE(logRows(QStringLiteral("WHERE Evento LIKE 'copiada%'")), 2);
    // Lines logged during an outage are not copied afterwards, even though the connection came
    // back.
    QCOMPARE(logRows(QStringLiteral("WHERE Evento LIKE 'sin copia%'")), 0);
  }

  void unreachableLogDatabaseAsksForItsSettings() {
    QVERIFY(QFile::remove(folder_->file(QStringLiteral("base/Log.fdb"))));
    // Records pile up across dialogs, so older ones are cleared to make shown[0] and shown[1] the
    // two of this call: the error message, then the settings form.
    ui::DialogTester::clear();
    dmLogUnit::TdmLog modulo;
    QVERIFY(!modulo.ActivaConex());   // the dialog is closed with Cancelar
    const QList<ui::DialogRecord> shown = ui::DialogTester::records();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("No se puede conectar con la base de datos de Logging"));
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QCOMPARE(shown[1].kind, ui::DialogKind::Modal);
    QCOMPARE(shown[1].objectName, QStringLiteral("frmBaseDatosLog"));
  }

  void debugDumpNeedsItsFolder() {
    QTemporaryDir root;
    const QString carpeta = root.filePath(QStringLiteral("log/"));
    dmLogUnit::sCarpetaDepuracion = carpeta;
    rezConsts::iContadorLogDepuracion = 0;
    // With no folder these calls write nothing and do not create it, yet each still advances the
    // counter. It goes from 0 to 10, so the first dump that finds the folder is named log10.txt.
    for (int i = 0; i < 10; ++i) dmLogUnit::GuardaLogDepuracion({QStringLiteral("línea")});
    QVERIFY(!QDir(carpeta).exists());
    QVERIFY(QDir().mkpath(carpeta));
    dmLogUnit::GuardaLogDepuracion({QStringLiteral("año"), QStringLiteral("fin")});
    QCOMPARE(QDir(carpeta).entryList(QDir::Files), QStringList{QStringLiteral("log10.txt")});
    QFile f(carpeta + QStringLiteral("log10.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The dump is in a single-byte encoding, with ñ as the one byte F1 where UTF-8 would take two,
    // and each line, the last included, ends in CR LF.
    QCOMPARE(f.readAll(), QByteArray("a\xf1o\r\nfin\r\n"));
    // This path is a global, so it is put back before the temporary folder it points to
    // disappears.
    dmLogUnit::sCarpetaDepuracion = QStringLiteral("/log/");
  }
};

TOLVAR_TEST_MAIN(TestLog)
#include "tst_log.moc"
