/*
 * Turns log calls into lines of a daily text file. TSynLog, TSynLogScope and the free Log function
 * all end in writeLine, which filters by level, formats, appends through writeToFile and then
 * calls the echo. Before a write, ensureFile checks that the open file still fits the day, folder
 * and base name; opening another one also archives old files. The public classes hold no settings:
 * these sit in one process-wide State, while indentation depth and thread number are kept per
 * thread. Locks nest in the order echoMutex, fileMutex, settingsMutex, and new code has to keep
 * that order or risk a deadlock.
 */
#include "platform/log/SynLog.h"

#include "platform/os/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <mutex>
#include <zlib.h>

namespace synlog {

namespace {

// Indexed by the enum value, so the order must match TSynLogInfo. The compiler rejects too many
// names, but a name too few would only leave a null entry at the end.
const char* const kLevelNames[kLevelCount] = {
    "sllNone",       "sllInfo",        "sllDebug",         "sllTrace",     "sllWarning",  "sllError",
    "sllEnter",      "sllLeave",       "sllLastError",     "sllException", "sllExceptionOS", "sllMemory",
    "sllStackTrace", "sllFail",        "sllSQL",           "sllCache",     "sllResult",   "sllDB",
    "sllHTTP",       "sllClient",      "sllServer",        "sllServiceCall", "sllServiceReturn", "sllUserAuth",
    "sllCustom1",    "sllCustom2",     "sllCustom3",       "sllCustom4",   "sllNewRun",   "sllDDDError",
    "sllDDDInfo",    "sllMonitoring"};

struct State {
  // Settings. The level set is also kept in an atomic so disabled lines cost no lock.
  mutable std::mutex settingsMutex;
  // Mirrors level, one bit per enum value. It starts at 0, which is why nothing is logged before
  // SetLevel.
  std::atomic<uint64_t> levelBits{0};
  TSynLogInfos level;
  QString destination = QStringLiteral("Log");
  QString archivePath;
  int archiveAfterDays = 7;
  TOnArchive onArchive = EventArchiveGz;
  TOnLogEcho echo;
  QString baseName;

  // The open file.
  std::mutex fileMutex;
  QFile file;
  QDate fileDate;

  // One echo call at a time, whatever thread logs.
  std::mutex echoMutex;
};

State& state() {
  static State s;
  return s;
}

// Open scopes on this thread. It is counted even when sllEnter is switched off, so indentation
// stays balanced if the levels change while a scope is open.
thread_local int tlDepth = 0;
thread_local bool tlInEcho = false;
thread_local int tlThreadNo = 0;
std::atomic<int> gNextThreadNo{0};

// Numbers threads 1, 2, 3 in the order they first log; 0 means not numbered yet.
int threadNo() {
  if (tlThreadNo == 0) tlThreadNo = ++gNextThreadNo;
  return tlThreadNo;
}

QString withSlash(QString folder) {
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString resolveFolder(const QString& folder) {
  if (QDir::isAbsolutePath(folder)) return withSlash(QDir::cleanPath(folder));
  return withSlash(QDir::cleanPath(os::programPath(folder)));
}

// Before the application object exists the fixed name is used. Once it exists the computed name
// can change, and ensureFile then moves on to the other file.
QString defaultBaseName() {
  if (QCoreApplication::instance()) {
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("Tolvar");
}

// The "Locked" helpers read settings without locking: the caller must already hold settingsMutex,
// which is not recursive.
QString destinationLocked(const State& s) { return resolveFolder(s.destination); }

QString archiveLocked(const State& s) {
  if (s.archivePath.isEmpty()) return destinationLocked(s) + QStringLiteral("archivo/");
  return resolveFolder(s.archivePath);
}

QString fileNameFor(const State& s, const QDate& day) {
  const QString base = s.baseName.isEmpty() ? defaultBaseName() : s.baseName;
  return destinationLocked(s) + base + QLatin1Char(' ') + day.toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".log");
}

// Settings are read under their own lock; callers must not hold it.
void archiveOld(State& s, const QString& skipFile) {
  QString folder;
  QString archive;
  int days = 0;
  TOnArchive event;
  {
    // Settings are copied out so that the event, which may be slow or may read the settings
    // itself, runs without settingsMutex. Both callers do hold fileMutex, so an event must not log
    // an enabled level: it would wait for its own thread.
    std::lock_guard lock(s.settingsMutex);
    folder = destinationLocked(s);
    archive = archiveLocked(s);
    days = s.archiveAfterDays;
    event = s.onArchive;
  }
  if (days <= 0 || !event) return;
  // With 7 days, a file last written 7 days and 1 hour ago is archived and one written 6 days and
  // 23 hours ago stays.
  const QDateTime limit = QDateTime::currentDateTime().addDays(-days);
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
  for (const QFileInfo& fi : files) {
    if (fi.absoluteFilePath() == QFileInfo(skipFile).absoluteFilePath()) continue;
    if (fi.lastModified() >= limit) continue;
    // Made only once a file is due, so a log folder with nothing old gets no empty archive folder.
    QDir().mkpath(archive);
    try {
      event(fi.absoluteFilePath(), archive);
    } catch (...) {
      // An archive that cannot be made leaves the file for the next try.
    }
  }
}

// Opens today's file when needed: at the first line, when the day changes, and when the
// program folder moved (tests give every case a folder of its own). Holds fileMutex.
bool ensureFile(State& s) {
  const QDate today = QDate::currentDate();
  QString name;
  {
    std::lock_guard lock(s.settingsMutex);
    name = fileNameFor(s, today);
  }
  // The name is compared as well as the date because the folder or base name can change within a
  // day.
  if (s.file.isOpen() && s.fileDate == today && s.file.fileName() == name) return true;
  s.file.close();
  // The log folder is made when missing, but never a program folder that is gone.
  const QString folder = QFileInfo(name).absolutePath();
  // Only the last folder level may be missing: for /app/Log/x.log, /app must exist and Log is
  // created. Otherwise the line is dropped and the next one tries again.
  if (!QFileInfo(QFileInfo(folder).absolutePath()).isDir()) return false;
  QDir().mkpath(folder);
  // Runs while no log file is open; the file about to be opened is skipped, however old its last
  // write is.
  archiveOld(s, name);
  s.file.setFileName(name);
  if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  s.fileDate = today;
  return true;
}

QByteArray formatLine(TSynLogInfo level, int depth, const QString& text) {
  QString clean = text;
  // CR LF goes first so that it becomes one blank, not two. With no breaks left, each call gives
  // exactly one line in the file.
  clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
  clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
  clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
  // The longest level name has 16 characters, so padding to 17 keeps a blank after it. Depth 2
  // adds four blanks before the text. The clamp covers a negative depth, which a scope destroyed
  // on another thread could cause there.
  const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz")) +
                       QStringLiteral(" %1 ").arg(threadNo(), 3) + LevelName(level).leftJustified(17) +
                       QString(2 * std::max(depth, 0), QLatin1Char(' ')) + clean + QLatin1Char('\n');
  return line.toUtf8();
}

void writeToFile(State& s, const QByteArray& bytes) {
  std::lock_guard lock(s.fileMutex);
  if (!ensureFile(s)) return;
  s.file.write(bytes);
  s.file.flush();
}

void writeLine(TSynLog* sender, TSynLogInfo level, const QString& text, int depth) {
  State& s = state();
  // Rejects sllNone and out-of-range values first, which also keeps the shift below within the 64
  // bits.
  if (!TSynLogInfos::All().contains(level)) return;
  if (((s.levelBits.load(std::memory_order_relaxed) >> level) & 1u) == 0) return;
  writeToFile(s, formatLine(level, depth, text));

  // The echo runs with echoMutex held, so echoing a line it logs itself would recurse and block on
  // that mutex.
  if (tlInEcho) return;
  TOnLogEcho echo;
  {
    std::lock_guard lock(s.settingsMutex);
    // Working on a copy lets SetEchoCustom replace the function while a call is running, and lets
    // the echo use the settings.
    echo = s.echo;
  }
  if (!echo) return;
  tlInEcho = true;
  try {
    std::lock_guard lock(s.echoMutex);
    echo(sender, level, text);
  } catch (const std::exception& e) {
    writeToFile(s, formatLine(sllError, depth, QStringLiteral("Eco del log: ") + QString::fromUtf8(e.what())));
  } catch (...) {
    writeToFile(s, formatLine(sllError, depth, QStringLiteral("Eco del log: error desconocido")));
  }
  // Reached after a caught exception too; a flag left set would silence the echo for this thread
  // from then on.
  tlInEcho = false;
}

}  // namespace

QString LevelName(TSynLogInfo level) {
  if (level < 0 || level >= kLevelCount) return QString();
  return QString::fromLatin1(kLevelNames[level]);
}

bool EventArchiveGz(const QString& oldFile, const QString& archiveFolder) {
  QFile in(oldFile);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QString target = withSlash(archiveFolder) + QFileInfo(oldFile).fileName() + QStringLiteral(".gz");
  // Compressing under a temporary name keeps a half-written archive from ever carrying the final
  // name.
  const QString temp = target + QStringLiteral(".tmp");
  QFile out(temp);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;

  z_stream zs{};
  // 15 + 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    out.close();
    QFile::remove(temp);
    return false;
  }
  bool ok = true;
  QByteArray buffer(64 * 1024, Qt::Uninitialized);
  bool atEnd = false;
  while (ok && !atEnd) {
    QByteArray chunk = in.read(256 * 1024);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      ok = false;
      break;
    }
    // An empty file also ends here on its first pass, and Z_FINISH then produces a valid gzip file
    // with no content. A 600 KB file takes three reads of 256, 256 and 88 KB, and only the last
    // one finishes the stream.
    atEnd = in.atEnd() || chunk.isEmpty();
    zs.next_in = reinterpret_cast<Bytef*>(chunk.data());
    zs.avail_in = uInt(chunk.size());
    const int flush = atEnd ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    // A full output buffer means deflate may have more to give, so it is called again. Leaving
    // with room to spare means the chunk is used up and can be replaced. Z_BUF_ERROR only reports
    // that no progress was possible, so it does not count as a failure.
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
      zs.avail_out = uInt(buffer.size());
      rc = deflate(&zs, flush);
      if (rc == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      // Bytes produced by this call: 65536 minus 65000 still free gives 536 to write.
      const qint64 have = buffer.size() - qint64(zs.avail_out);
      if (have > 0 && out.write(buffer.constData(), have) != have) {
        ok = false;
        break;
      }
    } while (zs.avail_out == 0);
    if (ok && atEnd && rc != Z_STREAM_END) ok = false;
  }
  deflateEnd(&zs);
  in.close();
  // QFile buffers its writes, so a full disk may show up only here, before the source is deleted.
  if (!out.flush()) ok = false;
  out.close();
  if (!ok) {
    QFile::remove(temp);
    return false;
  }
  // QFile::rename does not overwrite, so an earlier archive has to go first.
  QFile::remove(target);
  if (!QFile::rename(temp, target)) {
    QFile::remove(temp);
    return false;
  }
  // The source goes last, once the archive has its final name; it was closed above because Windows
  // may refuse to delete an open file.
  return QFile::remove(oldFile);
}

// --- TSynLogFamily -----------------------------------------------------------

TSynLogInfos TSynLogFamily::Level() const {
  std::lock_guard lock(state().settingsMutex);
  return state().level;
}

void TSynLogFamily::SetLevel(TSynLogInfos levels) {
  State& s = state();
  std::lock_guard lock(s.settingsMutex);
  s.level = levels;
  uint64_t bits = 0;
  // Levels sllInfo (1) and sllError (5) give bits 2 + 32 = 34.
  for (int l = 0; l < kLevelCount; ++l)
    if (levels.contains(TSynLogInfo(l))) bits |= uint64_t(1) << l;
  s.levelBits.store(bits);
}

QString TSynLogFamily::DestinationPath() const {
  std::lock_guard lock(state().settingsMutex);
  return destinationLocked(state());
}

void TSynLogFamily::SetDestinationPath(const QString& folder) {
  {
    std::lock_guard lock(state().settingsMutex);
    state().destination = folder;
  }
  // Called after settingsMutex is released: CloseFile takes fileMutex, and ensureFile takes the
  // two in the opposite order.
  CloseFile();
}

QString TSynLogFamily::ArchivePath() const {
  std::lock_guard lock(state().settingsMutex);
  return archiveLocked(state());
}

void TSynLogFamily::SetArchivePath(const QString& folder) {
  std::lock_guard lock(state().settingsMutex);
  state().archivePath = folder;
}

int TSynLogFamily::ArchiveAfterDays() const {
  std::lock_guard lock(state().settingsMutex);
  return state().archiveAfterDays;
}

// Needs no CloseFile: the age is read afresh at the next archiving.
void TSynLogFamily::SetArchiveAfterDays(int days) {
  std::lock_guard lock(state().settingsMutex);
  state().archiveAfterDays = days;
}

void TSynLogFamily::SetOnArchive(TOnArchive event) {
  std::lock_guard lock(state().settingsMutex);
  state().onArchive = std::move(event);
}

void TSynLogFamily::SetEchoCustom(TOnLogEcho echo) {
  std::lock_guard lock(state().settingsMutex);
  state().echo = std::move(echo);
}

QString TSynLogFamily::FileBaseName() const {
  std::lock_guard lock(state().settingsMutex);
  return state().baseName.isEmpty() ? defaultBaseName() : state().baseName;
}

void TSynLogFamily::SetFileBaseName(const QString& name) {
  {
    std::lock_guard lock(state().settingsMutex);
    state().baseName = name;
  }
  CloseFile();
}

// Only works out the name; the file may not exist yet.
QString TSynLogFamily::CurrentFileName() const {
  std::lock_guard lock(state().settingsMutex);
  return fileNameFor(state(), QDate::currentDate());
}

void TSynLogFamily::ArchiveOldFiles() {
  State& s = state();
  // Keeps the open file from changing during the run; other threads that log wait until it ends.
  std::lock_guard lock(s.fileMutex);
  archiveOld(s, s.file.isOpen() ? s.file.fileName() : QString());
}

void TSynLogFamily::CloseFile() {
  State& s = state();
  std::lock_guard lock(s.fileMutex);
  s.file.close();
  s.fileDate = QDate();
}

// --- TSynLogScope -------------------------------------------------------------

TSynLogScope::TSynLogScope(const QString& method) : method_(method), start_(std::chrono::steady_clock::now()) {
  // Logged before the depth goes up, and the destructor lowers it before its own line, so enter
  // and leave align while lines between them sit two blanks deeper.
  writeLine(&TSynLog::Add(), sllEnter, method_, tlDepth);
  ++tlDepth;
}

TSynLogScope::TSynLogScope(TSynLogScope&& other) noexcept
    : method_(std::move(other.method_)), start_(other.start_), active_(other.active_) {
  // The moved-from scope stays silent, so one enter has one leave and the depth drops once.
  other.active_ = false;
}

TSynLogScope::~TSynLogScope() {
  if (!active_) return;
  --tlDepth;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  try {
    writeLine(&TSynLog::Add(), sllLeave, method_ + QStringLiteral(" (%1 ms)").arg(ms.count()), tlDepth);
  } catch (...) {
    // Never from a destructor.
  }
}

// Indents by the calling thread's current depth, not by the depth at which this scope was opened.
void TSynLogScope::Log(TSynLogInfo level, const QString& text) { writeLine(&TSynLog::Add(), level, text, tlDepth); }

// --- TSynLog ------------------------------------------------------------------

TSynLogFamily& TSynLog::Family() {
  static TSynLogFamily family;
  return family;
}

TSynLog& TSynLog::Add() {
  static TSynLog log;
  return log;
}

// The result must be kept in a variable: a discarded scope ends at once and writes its leave line
// straight away.
TSynLogScope TSynLog::Enter(const QString& method) { return TSynLogScope(method); }

void TSynLog::Log(TSynLogInfo level, const QString& text) { writeLine(this, level, text, tlDepth); }

void TSynLog::LogLines(TSynLogInfo level, const QStringList& lines) {
  // Each line takes the file lock separately, so lines from other threads can fall in between.
  for (const QString& line : lines) writeLine(this, level, line, tlDepth);
}

void Log(TSynLogInfo level, const QString& text) { TSynLog::Add().Log(level, text); }

} // namespace synlog
