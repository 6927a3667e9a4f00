#include "settings/Respaldo.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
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

#include <filesystem>

namespace Respaldo {

QString NombreArchivoRespaldo(const QDateTime& t) {
  return QStringLiteral("backup-") + t.toString(QStringLiteral("ddMM-hhmm")) + QStringLiteral(".fbk");
}

QString ArchivoRespaldoLibre(const QString& carpeta, const QDateTime& t) {
  QString dir = carpeta;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  const QString base = NombreArchivoRespaldo(t).chopped(4);
  QString archivo = dir + base + QStringLiteral(".fbk");
  for (int n = 2; QFileInfo::exists(archivo); ++n) archivo = dir + base + QStringLiteral("-%1.fbk").arg(n);
  return archivo;
}

QString CarpetaRespaldo() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  QString dir = f.ReadString(QStringLiteral("REZ"), QStringLiteral("BackupDir"), QString());
  if (dir.trimmed().isEmpty()) dir = os::programPath(QStringLiteral("Backup/"));
  // A folder typed without its separator is still the folder.
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

QString& ProgramaGbak() {
  static QString programa = QStringLiteral("/usr/bin/gbak");
  return programa;
}

TOrdenGbak OrdenRespaldo(const QDateTime& t) {
  TOrdenGbak o;
  o.Programa = ProgramaGbak();
  const dm::TBaseDatos b = dm::LeeBaseDatos();
  QString base, usuario, contra;
  if (b.Remota) {
    QString servidor = b.Servidor.trimmed();
    if (!b.Puerto.trimmed().isEmpty() && !servidor.contains(QLatin1Char('/'))) servidor += QLatin1Char('/') + b.Puerto.trimmed();
    base = servidor + QLatin1Char(':') + b.Base;
    usuario = b.Usuario;
    contra = b.Contra;
  } else {
    base = os::programPath(QStringLiteral("base/ventas.fdb"));
    usuario = rezFunc::ObtieneUsuarioBD();
    contra = rezFunc::ObtieneContraBD();
  }
  o.Destino = ArchivoRespaldoLibre(CarpetaRespaldo(), t);
  const QFileInfo destino(o.Destino);
  o.Temporal = destino.absolutePath() + QStringLiteral("/.") + destino.fileName() + QStringLiteral(".parcial");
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

TResultadoGbak EjecutaRespaldo(const TOrdenGbak& orden) {
  TResultadoGbak r;
  const QString carpeta = QFileInfo(orden.Destino).absolutePath();
  if (!QFileInfo(carpeta).isDir()) {
    r.Error = QStringLiteral("No existe la carpeta de respaldo: ") + carpeta;
    return r;
  }
  if (!QFileInfo(orden.Programa).isExecutable()) {
    r.Error = QStringLiteral("No se encontró el programa de respaldo: ") + orden.Programa;
    return r;
  }
  QFile::remove(orden.Temporal);
  const os::ResultadoPrograma p = os::runAndWait(orden.Programa, orden.Argumentos, orden.Entorno);
  if (!p.iniciado) {
    r.Error = QStringLiteral("No se pudo ejecutar %1: %2").arg(orden.Programa, p.error);
  } else if (p.codigoSalida != 0) {
    r.Error = QStringLiteral("gbak terminó con el código %1: %2").arg(p.codigoSalida).arg(UltimaLineaError(p.errores, p.salida));
  } else if (!QFile::exists(orden.Temporal)) {
    r.Error = QStringLiteral("gbak no generó el respaldo ") + orden.Temporal;
  } else {
    // Never over an existing backup: one taken meanwhile keeps its name. The fixed name is
    // replaced in one step, so it always holds a whole backup.
    QString destino = orden.Destino;
    for (int n = 2; !orden.Reemplaza && QFileInfo::exists(destino); ++n)
      destino = orden.Destino.chopped(4) + QStringLiteral("-%1.fbk").arg(n);
    std::error_code ec;
    if (orden.Reemplaza)
      std::filesystem::rename(QFile::encodeName(orden.Temporal).constData(),
                              QFile::encodeName(destino).constData(), ec);
    if (orden.Reemplaza ? !ec : QFile::rename(orden.Temporal, destino)) {
      r.Ok = true;
      r.Archivo = destino;
      return r;
    }
    r.Error = QStringLiteral("No se pudo nombrar el respaldo ") + destino;
  }
  QFile::remove(orden.Temporal);
  return r;
}

// --- The window ---------------------------------------------------------------------------

// Runs gbak and waits for it; touches no window.
class TBackupThread : public QThread {
public:
  explicit TBackupThread(TOrdenGbak orden) : orden_(std::move(orden)) {}
  TResultadoGbak Resultado;

protected:
  void run() override { Resultado = EjecutaRespaldo(orden_); }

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
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmRespaldo::~TfrmRespaldo() {
  if (hilo_) {
    hilo_->wait();
    delete hilo_;
  }
}

void TfrmRespaldo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (Count == 5 && !hilo_) TimerStart->start();
}

void TfrmRespaldo::keyPressEvent(QKeyEvent* event) {
  // Esc cancels only while the countdown runs.
  if (event->key() == Qt::Key_Escape && !btnCancelar->isEnabled()) return;
  QDialog::keyPressEvent(event);
}

void TfrmRespaldo::TimerStartTimer() {
  if (Count > 0) --Count;
  lblCount->setText(QString::number(Count) + QStringLiteral(" seg."));
  if (Count > 0) return;
  TimerStart->stop();
  btnCancelar->setEnabled(false);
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
  connect(hilo_, &QThread::finished, this, [this] {
    Resultado = hilo_->Resultado;
    Ejecutado = true;
    TimerCaption->stop();
    if (Resultado.Ok) {
      synlog::Log(synlog::sllInfo, QStringLiteral("Respaldo automático terminado"));
    } else {
      synlog::Log(synlog::sllError, QStringLiteral("Respaldo automático: ") + Resultado.Error);
      ui::MessageBox(QStringLiteral("No se pudo respaldar la base de datos.\n") + Resultado.Error, kTitulo,
                     ui::MB_OK | ui::MB_ICONERROR);
    }
    done(ui::mrOk);
  });
  hilo_->start();
}

} // namespace Respaldo
