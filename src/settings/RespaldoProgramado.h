#pragma once
// TolvarBackup, the program the scheduled task "TolvarPdv Backup" runs: one backup of the main
// database with the exit backup's routine (gbak on an argument list, the account in its
// environment, a temporary file named only after gbak ends with 0), then the process ends.
//
// [REZ] ModoRespaldo chooses the name: 0 (the default, and any value but 1) a new
// "backup-ddmm-hhnn.fbk" each time, never over an existing one; 1 the fixed name
// VentasBackup.fbk, replaced only by a good backup (a failed one leaves the previous file).
//
// The program opens an embedded database in-process, and the file admits one process: while
// Tolvar Punto de Venta is open no backup is made and the run says so. The program's
// single-instance lock is what tells; the backup holds it while it runs, so the program does
// not start on a file being backed up.
//
// Every outcome is one log line (the program log of the folder, and standard error for the
// task's journal); the password never appears in it. A run that made no backup (failed,
// skipped because the program was open, cancelled) is also noted in the program folder's
// RespaldoProgramado.ini, and the program shows it at its next start (AvisaRespaldoFallido);
// a good run clears the note.
//
// The run is bounded (Respaldo::Limites()), and ends gbak's process group when it is asked
// to end (TolvarBackup's SIGTERM, SIGINT, SIGHUP), so the lock is never held for long.
#include "settings/Respaldo.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace RespaldoProgramado {

inline const QString kArchivoFijo = QStringLiteral("VentasBackup.fbk");

// Exit codes.
enum : int {
  kRespaldoHecho = 0,
  kRespaldoFallido = 1,     // gbak missing or failing, the folder missing, ...
  kProgramaAbierto = 2,     // an embedded database while the program runs
};

// [REZ] ModoRespaldo is 1.
bool UsaNombreFijo();

// Whether the program opens the main database in-process: a local connection, or a server
// named as this machine (see dm::EsServidorLocal).
bool BaseEmbebida();

// The exit backup's order at ahora, with the fixed name when ModoRespaldo is 1.
Respaldo::TOrdenGbak Orden(const QDateTime& ahora);

// What taking the program's single-instance lock gave: taken (the program is not running), or
// not; when not, ArchivoNoCreado names the lock file that could not be made (a missing or
// unwritable folder), and is empty when the running program holds it.
struct TCandado {
  bool Tomado = false;
  QString ArchivoNoCreado;
};

// The whole run; the exit code. candado takes the program's single-instance lock; it is asked
// only for an embedded database. A lock file that cannot be made is a failed run that names
// it, not an open program. The log line of the outcome is handed to linea as well.
int Ejecuta(const std::function<TCandado()>& candado,
            const QDateTime& ahora = QDateTime::currentDateTime(),
            const std::function<void(const QString&)>& linea = {},
            const std::function<bool()>& cancelado = {});
// The same where the lock's answer is only whether it was taken.
int Ejecuta(const std::function<bool()>& programaCerrado,
            const QDateTime& ahora = QDateTime::currentDateTime(),
            const std::function<void(const QString&)>& linea = {},
            const std::function<bool()>& cancelado = {});

// The note of the last run without a backup, in the program folder.
QString ArchivoAviso();
inline const QString kTituloAviso = QStringLiteral("Respaldo programado");
// At the program's start: when the last scheduled run made no backup, says so (when, and
// why) once, and clears the note. False when there was nothing to say.
bool AvisaRespaldoFallido();

} // namespace RespaldoProgramado
