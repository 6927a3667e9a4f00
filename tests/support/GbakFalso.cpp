/*
 * Writes shell scripts that take gbak's place and checks on the processes the hung one left,
 * through the ids it notes beside itself.
 */
#include "support/GbakFalso.h"

#include <QFile>

#include <signal.h>

namespace testenv {

QString GbakFalso(const QString& Ruta, const QByteArray& Guion)
{
  QFile f(Ruta);
  if (!f.open(QIODevice::WriteOnly) || f.write(Guion) != Guion.size())
    return {};
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return Ruta;
}

QString GbakColgado(const QString& Ruta)
{
  // $$ is the shell and $! its background sleep, noted after the partial backup is written.
  return GbakFalso(Ruta, "#!/bin/sh\ntrap '' TERM\necho medio > \"$3\"\nsleep 300 &\necho $$ $! > \"$0.pids\"\n"
                         "while :; do sleep 1; done\n");
}

QList<qint64> PidsDeGbak(const QString& Gbak)
{
  QFile f(Gbak + QStringLiteral(".pids"));
  QList<qint64> r;
  if (f.open(QIODevice::ReadOnly))
    for (const QByteArray& p : f.readAll().trimmed().split(' '))
      r << p.toLongLong();
  return r;
}

bool GbakTerminado(const QString& Gbak)
{
  const QList<qint64> pids = PidsDeGbak(Gbak);
  // Without both ids the script has not got that far, which does not count as finished.
  if (pids.size() != 2)
    return false;
  // Signal 0 only asks whether the pid exists.
  for (qint64 pid : pids)
    if (pid > 0 && ::kill(pid_t(pid), 0) == 0)
      return false;
  return true;
}

} // namespace testenv
