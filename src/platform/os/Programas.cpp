/*
 * Finds, starts and signals companion programs, and writes or removes their autostart entries.
 * Process requests go through programas(), which hands out the object installed in an atomic
 * pointer or, when there is none, the one that searches /proc. The pointer does not own its
 * object, so an installed one must outlive its use. The autostart functions work on files alone
 * and ignore that pointer.
 */
#include "platform/os/Programas.h"

#include "platform/os/Process.h"
#include "platform/os/Archivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace os {

namespace {

std::atomic<IProgramas*> actual{nullptr};

QString Canonico(const QString& archivo)
{
  // The exe links in /proc name the file with symbolic links resolved, so the path sought must be
  // resolved too. A file that does not exist has no canonical path and falls back to its absolute
  // one.
  const QString c = QFileInfo(archivo).canonicalFilePath();
  return c.isEmpty() ? QFileInfo(archivo).absoluteFilePath() : c;
}

// The pids of this user's processes whose executable is the file.
QList<pid_t> Procesos(const QString& ejecutable)
{
  QList<pid_t> pids;
  if (ejecutable.trimmed().isEmpty())
    return pids;
  const QString buscado = Canonico(ejecutable);
  const uid_t yo = getuid();
  const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& e : entradas) {
    bool ok = false;
    // /proc also holds folders such as "sys"; only a wholly numeric name converts. This process is
    // left out so that it cannot signal itself.
    const pid_t pid = e.toInt(&ok);
    if (!ok || pid == getpid())
      continue;
    // A process may end after the listing; stat then fails and the entry is skipped.
    struct stat st {};
    if (stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) != 0 || st.st_uid != yo)
      continue;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty() && exe == buscado)
      pids << pid;
  }
  return pids;
}

} // namespace

bool ProgramasSistema::Inicia(const QStringList& argumentos)
{
  return startDetached(argumentos);
}

int ProgramasSistema::Termina(const QString& ejecutable)
{
  int n = 0;
  // Counts the signals sent and does not wait, so Corriendo may still answer true just afterwards.
  for (pid_t pid : Procesos(ejecutable))
    if (kill(pid, SIGTERM) == 0)
      ++n;
  return n;
}

bool ProgramasSistema::Corriendo(const QString& ejecutable)
{
  return !Procesos(ejecutable).isEmpty();
}

bool RecordingProgramas::Inicia(const QStringList& argumentos)
{
  // Noted before Acepta is looked at, so a refused start is recorded too.
  Iniciados << argumentos;
  if (!Acepta)
    return false;
  if (!argumentos.isEmpty())
    EnMarcha << argumentos.first();
  return true;
}

int RecordingProgramas::Termina(const QString& ejecutable)
{
  Terminados << ejecutable;
  // Counts entries, so a program started twice gives 2. Paths are compared as text, without
  // resolving links.
  return int(EnMarcha.removeAll(ejecutable));
}

bool RecordingProgramas::Corriendo(const QString& ejecutable)
{
  return EnMarcha.contains(ejecutable);
}

IProgramas& programas()
{
  static ProgramasSistema sistema;
  IProgramas* p = actual.load();
  return p ? *p : sistema;
}

void setProgramas(IProgramas* p)
{
  actual.store(p);
}

// The previous pointer is saved before it is replaced. Nested overrides must end in reverse order,
// or an older pointer comes back.
ProgramasOverride::ProgramasOverride(IProgramas* p) : previo_(actual.load())
{
  setProgramas(p);
}

ProgramasOverride::~ProgramasOverride()
{
  setProgramas(previo_);
}

namespace {

// The Exec value of a desktop entry that runs programa, whatever its path holds: quoted, with
// '"', '`', '$' and '\\' escaped inside the quotes, '%' (a field code) doubled, and then the
// value's own escapes ('\\' and the line breaks), which a reader undoes first.
QString ExecDeEntrada(const QString& programa)
{
  QString argumento;
  for (const QChar c : programa) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      argumento += QLatin1Char('\\');
    argumento += c;
  }
  argumento.replace(QLatin1Char('%'), QStringLiteral("%%"));
  QString valor;
  // The second pass escapes the backslashes of the first: /opt/a$b becomes /opt/a\$b and then
  // "/opt/a\\$b", with the outer quotes as part of the value.
  for (const QChar c : QLatin1Char('"') + argumento + QLatin1Char('"')) {
    if (c == QLatin1Char('\\'))
      valor += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n'))
      valor += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r'))
      valor += QStringLiteral("\\r");
    else if (c == QLatin1Char('\t'))
      valor += QStringLiteral("\\t");
    else
      valor += c;
  }
  return valor;
}

} // namespace

QString carpetaAutoinicio()
{
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty())
    base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/autostart");
}

bool escribeAutoinicio(const QString& nombre, const QString& programa)
{
  if (!QDir().mkpath(carpetaAutoinicio()))
    return false;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves an earlier entry whole.
  QSaveFile f(carpetaAutoinicio() + QLatin1Char('/') + nombre + QStringLiteral(".desktop"));
  if (!f.open(QIODevice::WriteOnly))
    return false;
  // One arg() call fills both places; with two chained calls, a "%2" inside the name would be
  // replaced by the program.
  const QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n")
                            .arg(nombre, ExecDeEntrada(programa));
  f.write(texto.toUtf8());
  return ConfirmaArchivo(f);
}

bool quitaAutoinicio(const QString& nombre)
{
  const QString entrada = carpetaAutoinicio() + QLatin1Char('/') + nombre + QStringLiteral(".desktop");
  // remove() also fails for a missing file; the existence check tells that case from a real
  // failure.
  return QFile::remove(entrada) || !QFileInfo::exists(entrada);
}

} // namespace os
