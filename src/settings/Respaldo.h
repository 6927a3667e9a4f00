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
// missing or failing, the folder missing) is shown with gbak's last error line and logged,
// and the shutdown goes on.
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
};
// The gbak this program runs: Debian's /usr/bin/gbak (tests point it elsewhere).
QString& ProgramaGbak();
// The backup of the main database at time t, as the stored connection settings name it.
TOrdenGbak OrdenRespaldo(const QDateTime& t);

struct TResultadoGbak {
  bool Ok = false;
  QString Error;   // the reason, with gbak's last error line
  QString Archivo; // the backup written, on success
};
// Runs the order and waits; renames on success, removes the temporary file otherwise.
TResultadoGbak EjecutaRespaldo(const TOrdenGbak& orden);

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

private:
  void TimerStartTimer();
  void Backup2();
  unsigned char Count = 5;
  class TBackupThread* hilo_ = nullptr;
};

} // namespace Respaldo
