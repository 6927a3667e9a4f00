#include "app/Programa.h"

#include "catalogue/articles/ArticulosNube.h"

#include "cash_reports/Functions.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "cash_reports/documents/Reportes.h"
#include "catalogue/sat/Datos.h"
#include "catalogue/sat/Nombres.h"
#include "core/startup/AsistenteUnit.h"
#include "core/data/EsquemaBase.h"
#include "app/MainForm.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/data/dmLogUnit.h"
#include "core/rezConsts.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Request.h"
#include "online/cloud/dmWebUpdate.h"
#include "platform/db/ZDbError.h"
#include "platform/log/SynLog.h"
#include "platform/os/Espera.h"
#include "platform/os/Paths.h"
#include "platform/os/Senales.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/VentasThreads.h"
#include "settings/RespaldoProgramado.h"

#include <QApplication>
#include <QDialog>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QtEndian>
#include <QLockFile>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace Programa {

namespace {

bool gTerminacionSolicitada = false;

// Cancels the open dialogs one by one, innermost first (each ends its own loop), then
// closes the main window. A dialog that will not go is left after a while, so the main
// window's own closing still runs.
void ContinuaTerminacion(int intentos)
{
  if (QWidget* modal = QApplication::activeModalWidget(); modal && intentos < 50) {
    if (auto* dialogo = qobject_cast<QDialog*>(modal))
      dialogo->done(QDialog::Rejected);   // also a dialog that holds off its own cancel
    else
      modal->close();
    QTimer::singleShot(intentos == 0 ? 0 : 100, qApp, [intentos] { ContinuaTerminacion(intentos + 1); });
    return;
  }
  if (MainForm::frmMainForm && MainForm::frmMainForm->isVisible())
    MainForm::frmMainForm->close();
}

} // namespace

bool ArchivoBaseDanado(const QString& archivo)
{
  QFile f(archivo);
  if (!f.exists() || !f.open(QIODevice::ReadOnly))
    return false;   // a missing file is the connection's failure, said as such
  // Page 0 is the header: its type (1), the page size and the on-disk structure version.
  const QByteArray cabecera = f.read(20);
  if (cabecera.size() < 20 || cabecera.at(0) != 1)
    return true;
  const quint32 pagina = qFromLittleEndian<quint16>(cabecera.constData() + 16);
  if (pagina < 1024 || pagina > 65536 || (pagina & (pagina - 1)) != 0)
    return true;
  // Page 1 is the first page inventory: its type (2) and how many pages of its range are in use.
  if (!f.seek(pagina))
    return true;
  const QByteArray inventario = f.read(28);
  if (inventario.size() < 28 || inventario.at(0) != 2)
    return true;
  const quint64 usadas = qFromLittleEndian<quint32>(inventario.constData() + 24);
  const quint64 porInventario = quint64(pagina - 28) * 8;
  return quint64(f.size()) < std::min(usadas, porInventario) * pagina;
}

void BaseDanada(const QString& archivo, const QString& detalle)
{
  QString texto = QStringLiteral("La base de datos %1 está dañada o incompleta; el programa no puede usarla.\n"
                                 "Restaure un respaldo o comuníquese con Soporte Técnico.")
                      .arg(QDir::toNativeSeparators(archivo));
  if (!detalle.isEmpty())
    texto += QStringLiteral("\n\n") + detalle;
  synlog::Log(synlog::sllError, texto);
  ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
}

bool ArchivoPrincipalDanado()
{
  // A register whose database is on a server does not use the program folder's file.
  if (dm::LeeBaseDatos().Remota)
    return false;
  const QString archivo = os::programPath(QStringLiteral("base/ventas.fdb"));
  if (!ArchivoBaseDanado(archivo))
    return false;
  BaseDanada(archivo, QString());
  return true;
}

bool PreparaBaseAbierta()
{
  try {
    return EsquemaBase::VerificaEsquema(dm::dmDatos->sqlBase);
  } catch (const db::EZDatabaseError& e) {
    // Damage the file check cannot see (pages that read but hold garbage).
    BaseDanada(dm::dmDatos->sqlBase.Database, e.Message());
    return false;
  }
}

void SolicitaTerminacion(int senal)
{
  synlog::Log(synlog::sllInfo, QStringLiteral("Fin del programa solicitado por el sistema (señal %1)").arg(senal));
  gTerminacionSolicitada = true;
  ContinuaTerminacion(0);
}

bool TerminacionSolicitada() { return gTerminacionSolicitada; }

QString CarpetaBloqueo()
{
  // The session's own folder when it has one (asking Qt without it only warns and invents one),
  // else the system's temporary folder. Each only when it is a folder this user can write in:
  // a session folder inherited from another user would refuse the lock, and a temporary folder
  // that does not exist reads as an empty path, which would put the lock in the current folder
  // (a copy started elsewhere would then take a lock of its own on the same database).
  const auto usable = [](const QString& carpeta) {
    if (carpeta.isEmpty() || !QDir::isAbsolutePath(carpeta))
      return false;
    const QFileInfo info(carpeta);
    return info.isDir() && info.isWritable();
  };
  for (const QString& carpeta : {qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), QStringLiteral("/tmp")})
    if (usable(carpeta))
      return QDir::cleanPath(carpeta);
  // No usable one at all: the program folder, one place for every copy of it.
  return QDir::cleanPath(os::programFolder());
}

QString NombreBloqueo(const QString& programa)
{
  // One lock per program folder, however it is spelt (a link, a trailing "/").
  QString ruta = QFileInfo(programa).canonicalFilePath();
  if (ruta.isEmpty())
    ruta = QDir::cleanPath(QFileInfo(programa).absoluteFilePath());
  const QByteArray resumen = QCryptographicHash::hash(ruta.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("Ventas-") + QString::fromLatin1(resumen);
}

TInstanciaUnica::TInstanciaUnica(const QString& carpeta, const QString& programa)
{
  const QString dir = carpeta.isEmpty() ? CarpetaBloqueo() : carpeta;
  const QString folder = programa.isEmpty() ? os::programFolder() : programa;
  FBloqueo = std::make_unique<QLockFile>(QDir(dir).filePath(NombreBloqueo(folder)));
  // A running copy keeps the lock however long it runs; only a dead one's lock is stale.
  FBloqueo->setStaleLockTime(0);
}

TInstanciaUnica::~TInstanciaUnica() = default;

bool TInstanciaUnica::Adquiere() { return FBloqueo->isLocked() || FBloqueo->tryLock(0); }

bool TInstanciaUnica::Retenida() const { return FBloqueo->error() == QLockFile::LockFailedError; }

QString TInstanciaUnica::Archivo() const { return FBloqueo->fileName(); }

bool VerificaInstanciaUnica(TInstanciaUnica& instancia)
{
  if (instancia.Adquiere())
    return true;
  if (!instancia.Retenida()) {
    // Nobody holds it: the file could not be made. Starting without it could put two copies on
    // one database; saying that another copy runs would send the user looking for it.
    ui::MessageBox(QStringLiteral("No se pudo crear el archivo de bloqueo %1; el sistema Tolvar Punto de Venta no "
                                  "puede iniciar. Revise que la carpeta exista y se pueda escribir en ella.")
                       .arg(QDir::toNativeSeparators(instancia.Archivo())),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  ui::MessageBox(QStringLiteral("El sistema Tolvar Punto de Venta Lite 4.1 ya se está ejecutando"),
                 QStringLiteral("Información"), ui::MB_OK | ui::MB_ICONINFORMATION);
  return false;
}

MainForm::TfrmMainForm* Inicia(int& codigoSalida)
{
  codigoSalida = 0;
  // The application's title (message boxes without caption use it); not a display name,
  // which the desktop would append to every window's caption.
  QCoreApplication::setApplicationName(QStringLiteral("Tolvar Punto de Venta"));
  // The update data module is the first one created; it lives until the program ends.
  if (!dmWebUpdate::dmUpdate)
    dmWebUpdate::dmUpdate = new dmWebUpdate::TdmUpdate(QCoreApplication::instance());
  dmLogUnit::ConfiguraLog();

  if (!AsistenteUnit::VerificaPrimerInicio())
    return nullptr;

  // A damaged file is never opened: the engine would write to it on attaching.
  if (ArchivoPrincipalDanado()) {
    codigoSalida = 1;
    return nullptr;
  }
  if (!dm::dmDatos)
    dm::dmDatos = new dm::TdmDatos(QCoreApplication::instance());
  if (!dm::ConectaBaseDatos()) {
    ui::MessageDlg(QStringLiteral("No se pudo conectar con la base de datos, comuníquese con Soporte Técnico."),
                   ui::mtError, ui::mbOK);
    codigoSalida = 1;
    return nullptr;
  }
  // Before anything reads the database: an older schema is brought up to date, a newer one
  // (or a failed upgrade) ends the program after saying why.
  if (!PreparaBaseAbierta()) {
    dm::dmDatos->DesconectaInter();
    codigoSalida = 1;
    return nullptr;
  }

  if (!dmImagesPromo::dmImages)
    dmImagesPromo::dmImages = new dmImagesPromo::TdmImages(QCoreApplication::instance());
  // The top-up service's channel of the main thread.
  if (!TaecelApi::DM::DmTaecel)
    TaecelApi::DM::DmTaecel = new TaecelApi::DM::TDmTaecel(QCoreApplication::instance());
  // The SAT catalogue module connects only when the first SAT picker opens.
  if (!Sat::Datos::SatDmDatos)
    Sat::Datos::SatDmDatos = new Sat::Datos::TSatDmDatos(QCoreApplication::instance());

  auto principal = std::make_unique<MainForm::TfrmMainForm>();
  if (!principal->AfterFormCreate()) {
    dm::dmDatos->DesconectaInter();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    return nullptr;
  }
  // A scheduled backup that was not made is said once, at the first start after it.
  RespaldoProgramado::AvisaRespaldoFallido();
  return principal.release();
}

void Termina()
{
  // Print threads still at work may hold pooled connections and show a message: they end
  // before the data module and the pool go. The wait outlasts the pool's, so none is still
  // waiting for a connection when the pool goes; one whose printer has not answered by then
  // is left behind with a log line, and it shows nothing once the printer answers.
  Reportes::TPrintThread::TerminaHilos(int(rezConsts::kPoolTimeoutMs) + 2000);
  // So do the look-ups of a line's weekly sales: one waits at most the pool's wait for its
  // turn and as long again for a connection, then runs one short query.
  VentasThreads::TQryComun::EsperaHilos(2 * int(rezConsts::kPoolTimeoutMs) + 5000);
  // An article saved just before the exit still tells the shared catalogue about itself; a
  // service that does not answer in a moment is broken off, so no call outlives the exit.
  ArticulosNube::DetieneNotificaciones();
  Sat::Nombres::EsperaCarga();
  // So does the check of pending top-ups, stopped after the status call under way.
  TaecelApi::Request::DetieneConciliacion();
  // A cash-in-drawer total (started by the last sale or by the watcher's timer) may still be
  // waiting for a pooled connection: the pool goes only after that wait, which ends within
  // the pool's own limit; its sums, if still running then, keep the connection they hold.
  if (!os::EsperaHasta([] { return ValuesInBoxUnit::TCajaThread::Vivos() == 0; }, int(rezConsts::kPoolTimeoutMs) + 5000))
    synlog::Log(synlog::sllWarning, QStringLiteral("Al salir, el cálculo del efectivo en caja seguía en curso"));
  delete TaecelApi::DM::DmTaecel;
  delete Sat::Datos::SatDmDatos;
  Sat::Datos::SatDmDatos = nullptr;
  delete dmImagesPromo::dmImages;
  dmImagesPromo::dmImages = nullptr;
  delete dm::dmDatos;
  dm::dmDatos = nullptr;
  // Last, as it was first: its dialogs go while the application still stands, after a
  // running check or download ended.
  delete dmWebUpdate::dmUpdate;
  dmWebUpdate::dmUpdate = nullptr;
  rezConsts::Finalizacion();
}

int Ejecuta(QApplication& app, const QString& carpetaBloqueo)
{
  // Module initialization: the settings unit's globals, then the functions the report
  // templates call and the SAT names they answer from. The names load in the background:
  // nothing before the first window needs them, a look-up waits for the load, and the
  // engine's first attachment, which looks for its ICU libraries, then runs beside the
  // rest of the start-up instead of before it.
  rezConsts::Inicializacion();
  Sat::Nombres::CargaDeCarpetaEnSegundoPlano();
  Functions::Inicializa();
  int codigo = 0;
  gTerminacionSolicitada = false;
  os::TReceptorTerminacion terminacion(SolicitaTerminacion);
  {
    TInstanciaUnica instancia(carpetaBloqueo);
    if (VerificaInstanciaUnica(instancia)) {
      std::unique_ptr<MainForm::TfrmMainForm> principal(Inicia(codigo));
      if (principal && !gTerminacionSolicitada) {
        // The whole screen also where no window manager maximizes (a kiosk till).
        if (QScreen* pantalla = principal->screen())
          principal->setGeometry(pantalla->availableGeometry());
        principal->showMaximized();
        codigo = app.exec();
      }
    }
    Termina();
  }
  Functions::Finaliza();
  return codigo;
}

} // namespace Programa
