#pragma once
// The program's leveled log: one process-wide family of settings (levels, folder, archiving,
// echo), one text file per day in the log folder, trace scopes that write an enter and a
// leave line and indent what is logged inside them.
//
// Any thread may log. Lines are written whole and in order under one lock and flushed at
// once, so a crash loses nothing already logged. The optional echo (the program copies
// lines into a database) runs after the line is in the file, one call at a time, and
// whatever it throws is swallowed: the echo can never stop the logging thread or the file.
// A line logged by the echo itself goes to the file only.
//
// Files older than the archive age are compressed (gzip) into the archive folder and
// removed, when the first file of the process or of a new day is opened, or on demand.
//
// Nothing is written until a level set is given (the program does it at start-up), so code
// that logs before that, or in tests that do not set the log up, leaves no files behind.
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>

namespace synlog {

// The level names are the ones the program stores in its LOG table ("sllInfo", "sllEnter").
enum TSynLogInfo : int {
  sllNone,
  sllInfo,
  sllDebug,
  sllTrace,
  sllWarning,
  sllError,
  sllEnter,
  sllLeave,
  sllLastError,
  sllException,
  sllExceptionOS,
  sllMemory,
  sllStackTrace,
  sllFail,
  sllSQL,
  sllCache,
  sllResult,
  sllDB,
  sllHTTP,
  sllClient,
  sllServer,
  sllServiceCall,
  sllServiceReturn,
  sllUserAuth,
  sllCustom1,
  sllCustom2,
  sllCustom3,
  sllCustom4,
  sllNewRun,
  sllDDDError,
  sllDDDInfo,
  sllMonitoring
};
inline constexpr int kLevelCount = sllMonitoring + 1;

// The enumeration name of a level: "sllInfo". Out-of-range values give an empty text.
QString LevelName(TSynLogInfo level);

// A set of levels.
class TSynLogInfos {
public:
  constexpr TSynLogInfos() = default;
  constexpr TSynLogInfos(std::initializer_list<TSynLogInfo> levels) {
    for (TSynLogInfo l : levels) bits_ |= bit(l);
  }
  // Every level but sllNone.
  static constexpr TSynLogInfos All() {
    TSynLogInfos s;
    s.bits_ = ((uint64_t(1) << kLevelCount) - 1) & ~uint64_t(1);
    return s;
  }
  constexpr bool contains(TSynLogInfo l) const { return (bits_ & bit(l)) != 0; }
  constexpr bool isEmpty() const { return bits_ == 0; }
  constexpr bool operator==(const TSynLogInfos&) const = default;

private:
  static constexpr uint64_t bit(TSynLogInfo l) { return (l >= 0 && l < kLevelCount) ? uint64_t(1) << l : 0; }
  uint64_t bits_ = 0;
};

class TSynLog;

// The echo: every line written, with its level and text (the text as given, without the
// time stamp and indentation of the file). The answer is not used.
using TOnLogEcho = std::function<bool(TSynLog* sender, TSynLogInfo level, const QString& text)>;

// Archiving one old file: compress oldFile into archiveFolder (which ends with "/") and
// remove oldFile; answer true when done.
using TOnArchive = std::function<bool(const QString& oldFile, const QString& archiveFolder)>;

// The default archiving event: oldFile becomes archiveFolder + its own name + ".gz"
// (a gzip file any tool reads) and is then deleted. An existing archive of the same name
// is replaced. False, and oldFile left alone, when anything fails.
bool EventArchiveGz(const QString& oldFile, const QString& archiveFolder);

// The settings every log line obeys. Change them at start-up; they may be read by any thread.
class TSynLogFamily {
public:
  TSynLogInfos Level() const;
  void SetLevel(TSynLogInfos levels);

  // A relative folder is taken under the program folder; the result always ends with "/".
  // Default "Log".
  QString DestinationPath() const;
  void SetDestinationPath(const QString& folder);

  // Where archives go; empty (the default) means DestinationPath + "archivo/".
  QString ArchivePath() const;
  void SetArchivePath(const QString& folder);

  // Files last written more than this many days ago are archived; 0 or less turns it off.
  int ArchiveAfterDays() const;
  void SetArchiveAfterDays(int days);

  void SetOnArchive(TOnArchive event);

  // The echo of every line; an empty function removes it.
  void SetEchoCustom(TOnLogEcho echo);

  // The start of every file name: "<base> yyyymmdd.log". Default: the executable's name.
  QString FileBaseName() const;
  void SetFileBaseName(const QString& name);

  // The file today's lines go to.
  QString CurrentFileName() const;

  // Archives every "*.log" file of the log folder older than the archive age, now.
  void ArchiveOldFiles();

  // Closes the open file so the next line opens (and archives) afresh. For settings
  // changes and tests.
  void CloseFile();
};

// A trace scope: an sllEnter line on creation, an sllLeave line (with the time spent) when
// it goes; lines the same thread logs meanwhile are indented under it.
class TSynLogScope {
public:
  explicit TSynLogScope(const QString& method);
  ~TSynLogScope();
  TSynLogScope(TSynLogScope&& other) noexcept;
  TSynLogScope(const TSynLogScope&) = delete;
  TSynLogScope& operator=(const TSynLogScope&) = delete;
  TSynLogScope& operator=(TSynLogScope&&) = delete;

  void Log(TSynLogInfo level, const QString& text);

private:
  QString method_;
  std::chrono::steady_clock::time_point start_;
  bool active_ = true;
};

class TSynLog {
public:
  // The family of the process log.
  static TSynLogFamily& Family();
  // The process log.
  static TSynLog& Add();
  // Opens a trace scope: auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmX.Metodo"));
  static TSynLogScope Enter(const QString& method = QString());

  // Writes one line when the level is on.
  void Log(TSynLogInfo level, const QString& text);
  // Several lines at one level (an SQL text, a list of values).
  void LogLines(TSynLogInfo level, const QStringList& lines);

private:
  TSynLog() = default;
};

// Shorthand for TSynLog::Add().Log(level, text).
void Log(TSynLogInfo level, const QString& text);

} // namespace synlog
