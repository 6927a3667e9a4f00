#pragma once
// The process from start to end: the globals, the single-instance guard, the gates (first
// run, database), the data modules, the main window with the start-up notice and the login,
// the message loop, and the orderly end.
#include <QString>

#include <memory>

class QApplication;
class QLockFile;

namespace MainForm {
class TfrmMainForm;
}

namespace Programa {

// The folder of the single-instance lock: the session's runtime folder, else the system's
// temporary folder, else /tmp, the first that is a folder this user can write in; the program
// folder when none is. Always an absolute path. One copy of the program runs per desktop session.
QString CarpetaBloqueo();

// The lock file name of a program folder: "Ventas-" and 16 hex digits of the SHA-256 of its
// canonical path. Copies on other folders (other shops, other users' folders) never meet.
QString NombreBloqueo(const QString& programa);

// The lock file that keeps a second copy on the same program folder from starting (and
// TolvarBackup from backing up an embedded database the program has open). Held while the
// object lives; released by the system when the process ends, however it ends.
class TInstanciaUnica {
public:
  // An empty folder means CarpetaBloqueo(); an empty program folder, os::programFolder().
  explicit TInstanciaUnica(const QString& carpeta = QString(), const QString& programa = QString());
  ~TInstanciaUnica();
  TInstanciaUnica(const TInstanciaUnica&) = delete;
  TInstanciaUnica& operator=(const TInstanciaUnica&) = delete;

  // False when another process holds the lock, or when the lock file cannot be made.
  bool Adquiere();
  // After a failed Adquiere: true when another process holds the lock, false when the file
  // could not be made (a missing or unwritable folder).
  bool Retenida() const;
  QString Archivo() const;

private:
  std::unique_ptr<QLockFile> FBloqueo;
};

// The guard: false, after the message "El sistema Tolvar Punto de Venta Lite 4.1 ya se está
// ejecutando" (caption "Información"), when another copy already runs; false, after an error
// that names the lock file, when the file cannot be made.
bool VerificaInstanciaUnica(TInstanciaUnica& instancia);

// Whether the database file is plainly damaged, judged from its own header and first page
// inventory without opening it: not a database, or shorter than the pages it says are in use
// (a file cut short). False for a missing file.
bool ArchivoBaseDanado(const QString& archivo);
// The error box that names a damaged database file (and the engine's text when there is one).
void BaseDanada(const QString& archivo, const QString& detalle);
// The main database as config.ini names it, before it is opened: true, after BaseDanada, when
// it is the program folder's file and that is plainly damaged (ArchivoBaseDanado).
bool ArchivoPrincipalDanado();
// The main database just opened, before anything reads it: its schema checked and an older one
// upgraded (EsquemaBase::VerificaEsquema); false, after the message that says why (a newer
// schema, a failed upgrade, damage the engine finds), when the program cannot use it.
bool PreparaBaseAbierta();

// From the application title to the login: the log, the first-run gate, the main database
// and its schema check (core/data/EsquemaBase), the data modules, the main window and its
// AfterFormCreate. The main window ready to show, or null when the program ends here, with
// codigoSalida the process's exit code (0 after a cancelled first run or a refused login, 1
// when the database cannot be opened, is damaged, is of a newer schema or cannot be upgraded).
MainForm::TfrmMainForm* Inicia(int& codigoSalida);

// After the message loop (and on every early end): frees the data modules and runs the
// finalization of the settings unit (scale, pool, helpers).
void Termina();

// The whole program: module initialization, the guard, Inicia, the main window maximized
// and the message loop, Termina. The exit code. The caller has blocked the termination
// signals first thing (os::BloqueaSenalesTerminacion); while Ejecuta runs, SIGTERM and
// SIGINT end the program through SolicitaTerminacion.
int Ejecuta(QApplication& app, const QString& carpetaBloqueo = QString());

// The system asks the program to end (logout, shutdown, `kill`, Ctrl+C): the open dialogs
// are cancelled (the login among them) and the main window closes as the user's own exit
// does: its tabs are asked, the database is disconnected and the loop ends.
void SolicitaTerminacion(int senal);
// Whether the system has asked the program to end; the start-up stops at its next step.
bool TerminacionSolicitada();

} // namespace Programa
