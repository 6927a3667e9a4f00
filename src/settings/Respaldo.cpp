/*
 * Backs up the database with gbak behind a countdown window. OrdenRespaldo turns the configuration
 * into an order, EjecutaRespaldo carries it out and returns a result, and the window runs that
 * call in a TBackupThread so that it keeps responding. gbak writes under a temporary name, and the
 * final name is given only after the run has passed its checks. To cancel, the window sets an
 * atomic flag that the worker reads through a callback; the thread's finished signal then brings
 * the result back and closes the window.
 */
#include "settings/Respaldo.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Parcial.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

namespace Respaldo {

// Holds day, month, hour and minute only: 5 March at 14:07 gives "backup-0503-1407.fbk". Without
// year or seconds names can repeat, so ArchivoRespaldoLibre looks for a free one.
QString NombreArchivoRespaldo(const QDateTime& t) {
  return QStringLiteral("backup-") + t.toString(QStringLiteral("ddMM-hhmm")) + QStringLiteral(".fbk");
}

QString ArchivoRespaldoLibre(const QString& carpeta, const QDateTime& t) {
  QString dir = carpeta;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  // Drops ".fbk" so that a counter fits before it: if "backup-0503-1407.fbk" exists the next tries
  // are "backup-0503-1407-2.fbk", then "-3". The name is free only at this moment, so
  // EjecutaRespaldo checks again when it renames.
  const QString base = NombreArchivoRespaldo(t).chopped(4);
  QString archivo = dir + base + QStringLiteral(".fbk");
  for (int n = 2; QFileInfo::exists(archivo); ++n) archivo = dir + base + QStringLiteral("-%1.fbk").arg(n);
  return archivo;
}

// Decides whether a missing folder may be created: the default one is, while a configured one must
// already exist or the backup ends with an error.
bool CarpetaPorOmision() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  return f.ReadString(QStringLiteral("REZ"), QStringLiteral("BackupDir"), QString()).trimmed().isEmpty();
}

QString CarpetaRespaldo() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  QString dir = f.ReadString(QStringLiteral("REZ"), QStringLiteral("BackupDir"), QString());
  if (dir.trimmed().isEmpty()) dir = os::programPath(QStringLiteral("Backup/"));
  // A folder typed without its separator is still the folder.
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

// Returns a reference to the one stored path, so an assignment through it changes the program for
// every later order.
QString& ProgramaGbak() {
  static QString programa = QStringLiteral("/usr/bin/gbak");
  return programa;
}

TLimites& Limites() {
  static TLimites limites;
  return limites;
}

// Gives the backup the database file's read and write bits without the execute bits: 0755 becomes
// 0644 and 0660 stays. When the file cannot be examined, only the owner gets access.
unsigned ModoRespaldo(const QString& archivoBase) {
  struct stat st {};
  if (archivoBase.isEmpty() || ::stat(QFile::encodeName(archivoBase).constData(), &st) != 0) return 0600;
  return unsigned(st.st_mode) & 0666;
}

void CambiaTemporal(TOrdenGbak& orden, const QString& temporal) {
  // The old name is the search key, so the argument has to be replaced before the Temporal field
  // is overwritten.
  const qsizetype i = orden.Argumentos.indexOf(orden.Temporal);
  if (i >= 0) orden.Argumentos[i] = temporal;
  orden.Temporal = temporal;
}

TOrdenGbak OrdenRespaldo(const QDateTime& t) {
  TOrdenGbak o;
  o.Programa = ProgramaGbak();
  o.MsMaximo = Limites().MsMaximo;
  o.MsSinAvance = Limites().MsSinAvance;
  const dm::TBaseDatos b = dm::LeeBaseDatos();
  QString base, usuario, contra;
  if (b.Remota) {
    QString servidor = b.Servidor.trimmed();
    // Host "srv" with port "3051" gives "srv/3051", and the database follows after a colon. A
    // server text that already has a slash is taken to include its port, so none is added.
    if (!b.Puerto.trimmed().isEmpty() && !servidor.contains(QLatin1Char('/'))) servidor += QLatin1Char('/') + b.Puerto.trimmed();
    base = servidor + QLatin1Char(':') + b.Base;
    usuario = b.Usuario;
    contra = b.Contra;
  } else {
    base = os::programPath(QStringLiteral("base/ventas.fdb"));
    usuario = rezFunc::ObtieneUsuarioBD();
    contra = rezFunc::ObtieneContraBD();
    // Only a local database has a file to take the mode from; a remote order keeps the default
    // Modo.
    o.Modo = ModoRespaldo(base);
  }
  o.Destino = ArchivoRespaldoLibre(CarpetaRespaldo(), t);
  o.CreaCarpeta = CarpetaPorOmision();
  const QFileInfo destino(o.Destino);
  o.Temporal = os::NombreParcial(o.Destino);
  // gbak is pointed at the temporary name, never at Destino, so an interrupted run leaves nothing
  // that looks like a finished backup.
  o.Argumentos = {QStringLiteral("-b"), base, o.Temporal};
  if (!usuario.isEmpty()) o.Entorno << QStringLiteral("ISC_USER=") + usuario;
  if (!contra.isEmpty()) o.Entorno << QStringLiteral("ISC_PASSWORD=") + contra;
  return o;
}

namespace {

// gbak's last "ERROR" line (its closing "Exiting before completion" says nothing), else its
// last line.
QString UltimaLineaError(const QByteArray& errores, const QByteArray& salida) {
  QString ultima;
  // The error stream is searched first, each stream from its end. The fallback is the last line of
  // the first stream that is not blank, but an "ERROR" line in either stream takes precedence over
  // it.
  for (const QByteArray* texto : {&errores, &salida}) {
    const QList<QByteArray> lineas = texto->trimmed().split('\n');
    for (auto it = lineas.crbegin(); it != lineas.crend(); ++it) {
      const QByteArray linea = it->trimmed();
      if (linea.contains("ERROR")) return QString::fromLocal8Bit(linea);
      if (ultima.isEmpty()) ultima = QString::fromLocal8Bit(linea);
    }
  }
  return ultima;
}

} // namespace

TResultadoGbak EjecutaRespaldo(const TOrdenGbak& pedida, const std::function<bool()>& cancelado) {
  TResultadoGbak r;
  // Works on a copy because the temporary name may change below, while further candidates are
  // still derived from the name in pedida.
  TOrdenGbak orden = pedida;
  const QString carpeta = QFileInfo(orden.Destino).absolutePath();
  if (orden.CreaCarpeta && !QFileInfo(carpeta).isDir() && !QDir().mkpath(carpeta)) {
    r.Error = QStringLiteral("No se pudo crear la carpeta de respaldo: ") + carpeta;
    return r;
  }
  if (!QFileInfo(carpeta).isDir()) {
    r.Error = QStringLiteral("No existe la carpeta de respaldo: ") + carpeta;
    return r;
  }
  if (!QFileInfo(orden.Programa).isExecutable()) {
    r.Error = QStringLiteral("No se encontró el programa de respaldo: ") + orden.Programa;
    return r;
  }
  // Partial files of backups that were killed go; this one's is held while gbak writes it,
  // and exists first with the backup's mode (gbak keeps it), so not even a partial backup is
  // wider than the database. One a running backup holds is left to it.
  os::BorraParcialesAbandonados(carpeta);
  std::optional<os::TArchivoParcial> parcial;
  // The first try uses the order's own temporary name. A name held by another backup leads to the
  // next candidate; any other failure ends the loop, as a different name would not cure it.
  for (int n = 1; n <= 100; ++n) {
    const QString temporal = n == 1 ? pedida.Temporal : os::OtroParcial(pedida.Temporal, n);
    parcial.emplace(temporal, orden.Modo);
    if (parcial->Creado()) {
      CambiaTemporal(orden, temporal);
      break;
    }
    if (!parcial->Ocupado()) break;
  }
  if (!parcial->Creado()) {
    r.Error = QStringLiteral("No se pudo crear el archivo del respaldo en %1: %2").arg(carpeta, parcial->Motivo());
    return r;
  }
  os::OpcionesPrograma opciones;
  opciones.entorno = orden.Entorno;
  opciones.msMaximo = orden.MsMaximo;
  opciones.msSinAvance = orden.MsSinAvance;
  const QString temporal = orden.Temporal;
  // Progress is measured by the size of the partial file. A new QFileInfo is built on each call
  // because an existing one may return a cached size.
  opciones.avance = [temporal] { return QFileInfo(temporal).size(); };
  opciones.cancelado = cancelado;
  const os::ResultadoPrograma p = os::ejecutaPrograma(orden.Programa, orden.Argumentos, opciones);
  // gbak on a full disk says it is done with the volume and asks for the next one.
  const bool lleno = p.salida.contains("Done with volume") || p.errores.contains("Done with volume") ||
                     p.errores.contains("No space left") || p.salida.contains("No space left");
  // The order of these cases matters: the reasons for which the run was stopped come before what
  // gbak reported, and a full disk comes before the exit code so the user reads the actual cause.
  // An exit code of zero is not enough either: the file must exist, have content and take the
  // right mode before it is renamed.
  if (!p.iniciado) {
    r.Error = QStringLiteral("No se pudo ejecutar %1: %2").arg(orden.Programa, p.error);
  } else if (p.cancelado) {
    r.Error = kCancelado;
  } else if (p.tiempoAgotado) {
    // Three significant digits keep fractions readable: 90000 ms is shown as 1.5 minutes.
    r.Error = QStringLiteral("gbak no terminó en %1 minutos y se detuvo.").arg(orden.MsMaximo / 60000.0, 0, 'g', 3);
  } else if (p.sinAvance) {
    r.Error = (lleno ? kDiscoLleno + QLatin1Char(' ') : QString()) +
              QStringLiteral("El respaldo dejó de avanzar durante %1 segundos y gbak se detuvo.")
                  .arg(orden.MsSinAvance / 1000.0, 0, 'g', 3);
  } else if (lleno) {
    r.Error = kDiscoLleno + QStringLiteral(" (gbak: %1)").arg(UltimaLineaError(p.errores, p.salida));
  } else if (p.codigoSalida != 0) {
    r.Error = QStringLiteral("gbak terminó con el código %1: %2").arg(p.codigoSalida).arg(UltimaLineaError(p.errores, p.salida));
  } else if (!QFile::exists(orden.Temporal) || QFileInfo(orden.Temporal).size() == 0) {
    r.Error = QStringLiteral("gbak no generó el respaldo ") + orden.Temporal;
  } else if (::chmod(QFile::encodeName(orden.Temporal).constData(), mode_t(orden.Modo)) != 0) {
    r.Error = QStringLiteral("No se pudieron ajustar los permisos del respaldo ") + orden.Temporal;
  } else {
    // Never over an existing backup: one taken meanwhile keeps its name (the rename never
    // replaces, so a name another run takes at the same moment is not lost either). The fixed
    // name is replaced in one step, so it always holds a whole backup.
    QString destino = orden.Destino;
    bool nombrado = false;
    if (orden.Reemplaza) {
      std::error_code ec;
      std::filesystem::rename(QFile::encodeName(orden.Temporal).constData(),
                              QFile::encodeName(destino).constData(), ec);
      nombrado = !ec;
    } else {
      // Destino itself is tried at n = 2, the "-2" name at n = 3, and so on. If the rename fails
      // and the target still does not exist, the name was not the obstacle, so the loop stops
      // instead of trying hundreds more.
      for (int n = 2; n <= 1000 && !nombrado; ++n) {
        nombrado = !QFileInfo::exists(destino) && QFile::rename(orden.Temporal, destino);
        if (!nombrado && !QFileInfo::exists(destino)) break;
        if (!nombrado) destino = orden.Destino.chopped(4) + QStringLiteral("-%1.fbk").arg(n);
      }
    }
    if (nombrado) {
      r.Ok = true;
      r.Archivo = destino;
      return r;
    }
    r.Error = QStringLiteral("No se pudo nombrar el respaldo ") + destino;
  }
  // Every failure after gbak was called ends here, so no partial file stays behind; the successful
  // path has already returned.
  QFile::remove(orden.Temporal);
  return r;
}

// --- The window ---------------------------------------------------------------------------

// Runs gbak and waits for it; touches no window.
class TBackupThread : public QThread {
public:
  explicit TBackupThread(TOrdenGbak orden) : orden_(std::move(orden)) {}
  // Written by the worker and read by the window only after the thread has finished, so it needs
  // no lock.
  TResultadoGbak Resultado;
  // Atomic because the window's thread sets it while the worker reads it.
  std::atomic<bool> Cancelar{false};

protected:
  void run() override {
    Resultado = EjecutaRespaldo(orden_, [this] { return Cancelar.load(); });
  }

private:
  TOrdenGbak orden_;
};

TfrmRespaldo::TfrmRespaldo(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmRespaldo"));
  setWindowTitle(kTitulo);
  // No close box and no system menu: Cancelar (or Esc) during the countdown is the way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* prepara = new QLabel(QStringLiteral("Preparandose para hacer respaldo:"), this);
  lblCount = new QLabel(QStringLiteral("5 seg."), this);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  lblMSG = new QLabel(QStringLiteral("Respaldando la base de datos, por favor, espere."), this);
  lblMSG->setObjectName(QStringLiteral("lblMSG"));
  lblMSG->hide();
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(prepara);
  raiz->addWidget(lblCount);
  raiz->addWidget(lblMSG);
  raiz->addWidget(btnCancelar, 0, Qt::AlignCenter);
  TimerStart = new QTimer(this);
  TimerStart->setInterval(1000);
  TimerCaption = new QTimer(this);
  TimerCaption->setInterval(500);
  connect(TimerStart, &QTimer::timeout, this, [this] { TimerStartTimer(); });
  connect(TimerCaption, &QTimer::timeout, this, [this] { lblMSG->setVisible(!lblMSG->isVisible()); });
  // QDialog::reject calls done, so Cancelar is subject to the check there for a running backup.
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmRespaldo::~TfrmRespaldo() {
  if (hilo_) {
    // The flag is set before waiting so that gbak is stopped rather than waited out. The wait is
    // required because a QThread must not be destroyed while it runs, and the thread has no parent
    // to delete it.
    hilo_->Cancelar = true;
    hilo_->wait();
    delete hilo_;
  }
}

void TfrmRespaldo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Count is 5 only until the first tick, so a later show event does not start the countdown
  // again.
  if (Count == 5 && !hilo_) TimerStart->start();
}

void TfrmRespaldo::keyPressEvent(QKeyEvent* event) {
  // The button is disabled once a stop has been requested; from then on Escape has nothing more to
  // ask for.
  if (event->key() == Qt::Key_Escape && !btnCancelar->isEnabled()) return;
  QDialog::keyPressEvent(event);
}

void TfrmRespaldo::done(int r) {
  // While gbak runs, closing (Cancelar, Esc, the program asked to end) stops it; the window
  // closes as soon as it has ended.
  if (hilo_ && !Ejecutado) {
    hilo_->Cancelar = true;
    btnCancelar->setEnabled(false);
    return;
  }
  QDialog::done(r);
}

void TfrmRespaldo::TimerStartTimer() {
  // Five ticks of one second take Count from 5 to 0. The timer is stopped before Backup2 is
  // called, so only one thread is started.
  if (Count > 0) --Count;
  lblCount->setText(QString::number(Count) + QStringLiteral(" seg."));
  if (Count > 0) return;
  TimerStart->stop();
  lblMSG->show();
  TimerCaption->start();
  Backup2();
}

void TfrmRespaldo::Backup2() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmRespaldo.Backup2"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmRespaldo.Backup2;"));
  const TOrdenGbak orden = OrdenRespaldo(Reloj());
  log.Log(synlog::sllInfo, QStringLiteral("GbakPath = ") + orden.Programa);
  // The account travels in gbak's environment: the arguments hold no password.
  log.Log(synlog::sllInfo, QStringLiteral("FuncBackup = ") + orden.Programa + QLatin1Char(' ') +
                               orden.Argumentos.join(QLatin1Char(' ')));
  hilo_ = new TBackupThread(orden);
  // With this window as context the handler runs in the window's thread, where widgets may be
  // touched, although the worker emits the signal. It is connected before start so that even a
  // very short run is noticed.
  connect(hilo_, &QThread::finished, this, [this] {
    Resultado = hilo_->Resultado;
    // Has to be set before done is called below; otherwise done would take the backup as still
    // running, request a stop and leave the window open.
    Ejecutado = true;
    TimerCaption->stop();
    if (Resultado.Ok) {
      synlog::Log(synlog::sllInfo, QStringLiteral("Respaldo automático terminado"));
    } else if (Resultado.Error == kCancelado) {
      synlog::Log(synlog::sllWarning, QStringLiteral("Respaldo automático: ") + Resultado.Error);
    } else {
      synlog::Log(synlog::sllError, QStringLiteral("Respaldo automático: ") + Resultado.Error);
      ui::MessageBox(QStringLiteral("No se pudo respaldar la base de datos.\n") + Resultado.Error, kTitulo,
                     ui::MB_OK | ui::MB_ICONERROR);
    }
    // mrOk says only that the run has ended, failed and cancelled ones included; the outcome is in
    // Resultado.
    done(ui::mrOk);
  });
  hilo_->start();
}

} // namespace Respaldo
