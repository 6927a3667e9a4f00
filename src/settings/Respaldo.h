#pragma once
// The automatic backup at exit: with [REZ] AutoBackup on, the main window's close handler
// shows TfrmRespaldo, which counts five seconds down (Cancelar or Esc stops it) and then backs
// the main database up with Firebird's gbak into [REZ] BackupDir.
//
// gbak is Debian's (/usr/bin/gbak), started with an argument list (no shell) on a worker thread once every attachment of this
// process is closed. The account comes from the stored connection settings and reaches gbak
// through its environment (ISC_USER, ISC_PASSWORD), never its arguments or the log. gbak
// writes to a temporary name that is renamed to backup-ddmm-hhnn.fbk when it exits with 0;
// an existing backup is never overwritten ("-2", "-3", ... are added). A failure (gbak
// missing or failing, the folder missing, a full disk, a run past its bounds) is shown with
// its reason and logged, and the shutdown goes on. gbak's run is bounded (Limites()), and
// Cancelar (or Esc) stays available while it runs: it ends gbak and the window.
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace Respaldo {

// "backup-" + ddmm-hhnn of t + ".fbk".
QString NombreArchivoRespaldo(const QDateTime& t);
// carpeta + that name, or with "-2", "-3", ... before ".fbk" when the name is taken.
QString ArchivoRespaldoLibre(const QString& carpeta, const QDateTime& t);
// [REZ] BackupDir, default the program folder's "Backup/".
QString CarpetaRespaldo();
// Whether [REZ] BackupDir is unset, so CarpetaRespaldo() is the default folder, which a
// backup creates when missing (a folder the shop chose is never created: it may be a drive
// that is not plugged in).
bool CarpetaPorOmision();

// What a gbak run needs: the program, its arguments and the environment it adds.
struct TOrdenGbak {
  QString Programa;
  QStringList Argumentos;
  QStringList Entorno;   // "NAME=value"
  QString Temporal;      // where gbak writes
  QString Destino;       // the name it gets on success
  // The scheduled backup's fixed name: an existing Destino is replaced, and only by a good
  // backup. Otherwise an existing backup is never overwritten ("-2", "-3", ...).
  bool Reemplaza = false;
  // Bounds of the run (from Limites() when the order is made): gbak is ended when it runs
  // longer than MsMaximo, or when its file has not grown for MsSinAvance.
  int MsMaximo = -1;
  int MsSinAvance = -1;
  bool CreaCarpeta = false;   // the default folder: created when missing
  // The backup's permission bits: those of the database file (never execute), or the
  // owner's only (0600) when the database is on a server or cannot be looked at.
  unsigned Modo = 0600;
};
// The order writing its partial file to temporal instead (gbak's argument follows).
void CambiaTemporal(TOrdenGbak& orden, const QString& temporal);
// The permission bits a backup of the database file gets (see TOrdenGbak::Modo).
unsigned ModoRespaldo(const QString& archivoBase);
// The bounds every backup gets: an hour in all, two minutes without the file growing (a
// full disk, a server that stopped answering). Tests shorten them.
struct TLimites {
  int MsMaximo = 60 * 60 * 1000;
  int MsSinAvance = 2 * 60 * 1000;
};
TLimites& Limites();
// The gbak this program runs: Debian's /usr/bin/gbak (tests point it elsewhere).
QString& ProgramaGbak();
// The backup of the main database at time t, as the stored connection settings name it.
TOrdenGbak OrdenRespaldo(const QDateTime& t);

struct TResultadoGbak {
  bool Ok = false;
  QString Error;   // the reason, with gbak's last error line
  QString Archivo; // the backup written, on success
};
// Runs the order and waits; renames on success, removes the temporary file otherwise. The
// temporary file is this run's own: when a running backup (another register, the scheduled
// one in the same minute) holds that name, the run takes the next one (os::OtroParcial), and
// the final name is never one another run took meanwhile. gbak's
// input is empty, so a full disk (gbak asks for the next volume) ends it at once; a run past
// its bounds, or one cancelado answers true for, is ended with gbak's process group. The
// reason says which.
TResultadoGbak EjecutaRespaldo(const TOrdenGbak& orden, const std::function<bool()>& cancelado = {});
// Reasons of a backup that did not end well.
inline const QString kDiscoLleno =
    QStringLiteral("No hay espacio en el disco de respaldo: libere espacio o elija otra carpeta.");
inline const QString kCancelado = QStringLiteral("El respaldo se canceló.");

inline const QString kTitulo = QStringLiteral("Respaldo automático");

class TfrmRespaldo : public QDialog {
  Q_OBJECT
public:
  explicit TfrmRespaldo(QWidget* owner = nullptr);
  ~TfrmRespaldo() override;

  QLabel* lblCount = nullptr;
  QLabel* lblMSG = nullptr;
  QPushButton* btnCancelar = nullptr;
  QTimer* TimerStart = nullptr;
  QTimer* TimerCaption = nullptr;

  // The clock of the file name (tests fix it).
  std::function<QDateTime()> Reloj = [] { return QDateTime::currentDateTime(); };
  // The outcome of the backup, once it ran.
  TResultadoGbak Resultado;
  bool Ejecutado = false;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int r) override;

private:
  void TimerStartTimer();
  void Backup2();
  unsigned char Count = 5;
  class TBackupThread* hilo_ = nullptr;
};

} // namespace Respaldo
