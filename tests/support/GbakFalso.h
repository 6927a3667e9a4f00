#pragma once
// Stand-ins for gbak, for the tests of the backups (Respaldo::ProgramaGbak() names the one to
// run). gbak is run as "gbak -b DATABASE BACKUP ...": in a script the database is $2 and the
// backup file $3.
//
//   Respaldo::ProgramaGbak() = testenv::GbakFalso(folder.file("gbak copia.sh"), "#!/bin/sh\ncat \"$2\" > \"$3\"\n");
//   const QString gbak = testenv::GbakColgado(folder.file("gbak colgado.sh"));
//   ... QTRY_VERIFY(testenv::GbakTerminado(gbak));
#include <QByteArray>
#include <QList>
#include <QString>

namespace testenv {

// Writes the shell script Guion to Ruta, runnable by its owner; Ruta. Empty when it cannot be
// written.
QString GbakFalso(const QString& Ruta, const QByteArray& Guion);

// A stand-in that never ends by itself: it writes part of the backup, ignores SIGTERM, leaves a
// helper in its process group and notes both process ids in Ruta + ".pids".
QString GbakColgado(const QString& Ruta);

// The two process ids the hung stand-in noted; empty before it ran.
QList<qint64> PidsDeGbak(const QString& Gbak);

// The hung stand-in ran and neither of its processes is alive any more.
bool GbakTerminado(const QString& Gbak);

} // namespace testenv
