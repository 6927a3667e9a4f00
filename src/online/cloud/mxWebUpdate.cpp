#include "online/cloud/mxWebUpdate.h"

#include "core/rezFunc.h"
#include "online/cloud/ApiRestUpdate.h"
#include "online/cloud/InstaladorActualizacion.h"
#include "online/cloud/mxWebUpdateInfo.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QThread>
#include <QTemporaryFile>
#include <QThreadPool>

#include <filesystem>
#include <system_error>

namespace mxWebUpdate {

namespace {

constexpr int kVersionComponente = 277;   // major in the second-lowest byte, minor in the lowest

// One number of a standard version: its whole-number value, 0 when it is missing or no number.
qint64 Parte(const QStringList& partes, qsizetype i) {
  if (i >= partes.size())
    return 0;
  bool ok = false;
  const qint64 v = partes[i].trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

} // namespace

// --- Product information --------------------------------------------------------------------------

void TmxProductInfo::SetURL(const QString& Value) {
  // Blanks or a line break around an address (typed or pasted in the settings window) are no
  // part of it: kept, they would stand before the scheme or end up in the request's path.
  QString sinEsquema = Value.trimmed();
  if (sinEsquema.left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0)
    sinEsquema.remove(0, 8);
  else if (sinEsquema.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0)
    sinEsquema.remove(0, 7);
  FURL = (FProtocolo == pHTTPS ? QStringLiteral("https://") : QStringLiteral("http://")) + sinEsquema;
}

void TmxProductInfo::SetProtocolo(tProtocolo Value) {
  FProtocolo = Value;
  SetURL(FURL);
}

// --- Versions ---------------------------------------------------------------------------------------

bool EsVersionMasNueva(const QString& Instalada, const QString& Ofrecida, TmxVersionFormat Formato) {
  switch (Formato) {
  case vfStandard: {
    // Number by number; a number one side lacks counts as 0, so 4.1 and 4.1.0.0 are the same release.
    const QStringList i = Instalada.split(QLatin1Char('.'));
    const QStringList o = Ofrecida.split(QLatin1Char('.'));
    for (qsizetype k = 0; k < qMax(i.size(), o.size()); ++k) {
      const qint64 a = Parte(i, k), b = Parte(o, k);
      if (b != a)
        return b > a;
    }
    return false;
  }
  case vfString:
    return QString::compare(Ofrecida, Instalada, Qt::CaseSensitive) > 0;
  case vfNumber: {
    bool okI = false, okO = false;
    const double a = QLocale::c().toDouble(Instalada.trimmed(), &okI);
    const double b = QLocale::c().toDouble(Ofrecida.trimmed(), &okO);
    return okI && okO && b > a;
  }
  }
  return false;
}

// --- Component ---------------------------------------------------------------------------------------

TmxWebUpdate::TmxWebUpdate(QObject* AOwner)
    : QObject(AOwner),
      FResponse(std::make_unique<ApiRest::Info::Response::TResponseInfoClass>()),
      FRequest(std::make_unique<ApiRest::Info::Request::TRequestInfo>()),
      FPool(std::make_unique<QThreadPool>()) {
  FPool->setMaxThreadCount(1);
  TerminaAplicacion = [] { QCoreApplication::quit(); };
}

TmxWebUpdate::~TmxWebUpdate() {
  FAborting.store(true);
  EsperaFin();
}

QString TmxWebUpdate::Version() const {
  return QStringLiteral("%1.%2").arg((kVersionComponente >> 8) & 0xFF).arg(kVersionComponente & 0xFF);
}

void TmxWebUpdate::EnHiloPrincipal(std::function<void()> f) {
  if (QThread::currentThread() == thread())
    f();
  else
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void TmxWebUpdate::EsperaFin() {
  while (FActive.load() || FPool->activeThreadCount() > 0) {
    if (QThread::currentThread() == thread())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  FPool->waitForDone();
  if (QThread::currentThread() == thread())
    QCoreApplication::processEvents();
}

void TmxWebUpdate::CheckForAnUpdateAsync() {
  if (FActive.exchange(true))
    return;
  FRedirectionURL.clear();
  FPool->start([this] {
    try {
      EnHiloPrincipal([this] { DoBeforeGetInfo(); });
      ReadUpdateInfo();
      EnHiloPrincipal([this] { DoAfterGetInfo(); });
      // A failed exchange, a refusal or a reply without product says so (the handler shows
      // it only for the menu command), after the status bar was cleared.
      if (!FDownloadResult || FProductName.isEmpty() || FProductVersion.isEmpty())
        EnHiloPrincipal([this] { DoDownloadError(); });
      else if (IsNewerVersion() && OnUpdateAvailable) {
        const QString actual = ProductInfo.Version, nueva = FProductVersion;
        QMetaObject::invokeMethod(
            this,
            [this, actual, nueva] {
              bool CanUpdate = true;
              OnUpdateAvailable(this, actual, nueva, CanUpdate);
            },
            Qt::BlockingQueuedConnection);
      }
    } catch (...) {
    }
    FActive.store(false);
  });
}

void TmxWebUpdate::ReadUpdateInfo() {
  FProductVersion.clear();
  FUpdateURL.clear();
  FAuthor.clear();
  FEMail.clear();
  FProductName.clear();
  FRunParameters.clear();
  FUpdateSize.clear();
  FUpdateSha256.clear();
  FDownloadResult = false;
  // Each check starts from an empty reply: a failed exchange never repeats an earlier outcome.
  FResponse = std::make_unique<ApiRest::Info::Response::TResponseInfoClass>();
  try {
    GetUpdateInfo();
    if (FResponse && FResponse->response()->status() == 200) {
      FDownloadResult = true;
      AssignResponse();
    }
  } catch (...) {
    FDownloadResult = false;
  }
}

void TmxWebUpdate::GetUpdateInfo() {
  FRequest->name() = ApiRest::Constantes::NombreInfo();
  ApiRest::Transporte::Llama(*FRequest, ProductInfo.URL(), nullptr, FResponse, Cancela);
}

void TmxWebUpdate::AssignResponse() {
  auto* info = FResponse->response()->result()->updateinfo();
  FUpdateURL = info->update()->UpdateURL();
  FRunParameters = info->update()->runParameters();
  FClientFileName = info->update()->clientFileName();
  FUpdateSize = info->update()->size();
  FUpdateSha256 = info->update()->sha256();
  FProductName = info->product()->productName();
  FProductVersion = info->product()->version();
  FAuthor = info->product()->Author();
  FEMail = info->product()->email();
  FRedirectionURL.clear();
  QString nuevo;
  for (const QString& item : info->WhatsNew()->items())
    nuevo += item + QLatin1Char('\r');
  FProductWhatsNew = nuevo;
}

bool TmxWebUpdate::IsNewerVersion() {
  const bool nueva = EsVersionMasNueva(ProductInfo.Version, FProductVersion, ProductInfo.VersionFormat);
  if (!nueva)
    EnHiloPrincipal([this] { DoNoUpdateFound(); });
  return nueva;
}

void TmxWebUpdate::DoDownloadProgress() {
  if (OnDownload)
    OnDownload(this, FFileSize, qint32(FDownloadedSize));
}
void TmxWebUpdate::DoDownloadError() {
  if (OnDownloadError)
    OnDownloadError(this);
}
void TmxWebUpdate::DoBeforeDownload(const QString& FileName) {
  if (OnBeforeDownload)
    OnBeforeDownload(this, FileName);
}
void TmxWebUpdate::DoAfterDownload(const QString& FileName) {
  if (OnAfterDownload)
    OnAfterDownload(this, FileName);
}
void TmxWebUpdate::DoNoUpdateFound() {
  if (OnNoUpdateFound)
    OnNoUpdateFound(this);
}
void TmxWebUpdate::DoAfterGetInfo() {
  if (OnAfterGetInfo)
    OnAfterGetInfo(this);
}
void TmxWebUpdate::DoBeforeGetInfo() {
  if (OnBeforeGetInfo)
    OnBeforeGetInfo(this);
}
void TmxWebUpdate::DoCannotExecute() {
  if (OnCannotExecute)
    OnCannotExecute(this);
}

// --- The synchronous path -----------------------------------------------------------------------

bool TmxWebUpdate::CheckForAnUpdate() {
  if (FActive.exchange(true))
    return false;
  // Whatever leaves this path, an exception of a handler too, ends the check: a check left
  // active would refuse every later one and hold the component's end for ever.
  const auto fin = qScopeGuard([this] { FActive.store(false); });
  FRedirectionURL.clear();
  DoBeforeGetInfo();
  ReadUpdateInfo();
  DoAfterGetInfo();
  if (FProductName.isEmpty() || FProductVersion.isEmpty()) {
    DoDownloadError();
    FDownloadResult = false;
  }
  bool descargado = false;
  if (FDownloadResult && IsNewerVersion()) {
    bool CanUpdate = true;
    if (OnUpdateAvailable)
      OnUpdateAvailable(this, ProductInfo.Version, FProductVersion, CanUpdate);
    if (CanUpdate && ShowUpdateInfo()) {
      DownloadUpdate();
      if (FDownloadResult) {
        if (Options & uoRunUpdate) {
          using namespace InstaladorActualizacion;
          const TEntrega entrega = Entrega(FFileName, Sha256Archivo(FFileName), QByteArray());
          if (entrega == eNoInicio) {
            ui::MessageBox(QStringLiteral("No se pudo ejecutar la aplicación"), QStringLiteral("Error"),
                           ui::MB_OK | ui::MB_ICONWARNING);
            DoCannotExecute();
          }
          // The program ends only when the installer really started.
          if (entrega == eIniciado && (Options & uoTerminate) && TerminaAplicacion)
            TerminaAplicacion();
        }
        descargado = true;
      }
    }
  }
  return descargado;
}

bool TmxWebUpdate::ShowUpdateInfo() {
  bool ShowInfo = true, CheckForUpdate = true;
  if (OnBeforeShowInfo)
    OnBeforeShowInfo(this, ShowInfo, CheckForUpdate);
  if (!ShowInfo)
    return true;
  if (!FInfo)
    FInfo = std::make_unique<mxWebUpdateInfo::Tfrm_ShowInfoUpdate>();
  FInfo->Prepara(InfoCaption.OkButton, InfoCaption.CancelButton, InfoCaption.CheckForUpdate, CheckForUpdate,
                 FProductWhatsNew, FRedirectionURL.isEmpty() ? ProductInfo.URL() : FRedirectionURL);
  const bool seguir = ui::ExecModal(*FInfo) == QDialog::Accepted;
  if (OnAfterShowInfo)
    OnAfterShowInfo(this, FInfo->FutureUpdate());
  return seguir;
}

QString TmxWebUpdate::GetTargetFileName() {
  // Only the name: a path the service sends never leads out of the folder.
  const QString nombre = QFileInfo(FClientFileName).fileName();
  if (nombre.isEmpty())
    return {};
  if (!TargetFolder.isEmpty() && QFileInfo(TargetFolder).isDir())
    return QDir(TargetFolder).filePath(nombre);
  // The folder for temporary files, created when TMPDIR names a missing one (QDir::tempPath()
  // is then empty, and the file would land in the current folder). None to be had: no file,
  // which is the download error.
  try {
    return rezFunc::DirectorioTemporal() + nombre;
  } catch (const rezFunc::EInOutError&) {
    return {};
  }
}

void TmxWebUpdate::SplitURL(const QString& AURL, QString& Host, QString& Path) const {
  QString resto = AURL;
  if (resto.left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0)
    resto.remove(0, 8);
  else if (resto.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0)
    resto.remove(0, 7);
  const qsizetype p = resto.indexOf(QLatin1Char('/'));
  if (p < 0) {
    Host.clear();
    Path = resto;
    return;
  }
  Host = resto.left(p);
  Path = resto.mid(p);
}

void TmxWebUpdate::DownloadUpdate() {
  FFileName = GetTargetFileName();
  if (OnGetClientFileName)
    OnGetClientFileName(this, FFileName);
  FDownloadResult = false;
  if (FFileName.isEmpty()) {
    DoDownloadError();
    return;
  }
  if (QFileInfo::exists(FFileName)) {
    bool Overwrite = (Options & uoOverwrite) != 0;
    if (OnClientFileExists)
      OnClientFileExists(this, FFileName, Overwrite);
    if (!Overwrite) {
      DoDownloadError();
      return;
    }
  }
  DoBeforeDownload(FFileName);
  DownloadFile(FUpdateURL, UserName, FFileName, Password);
  DoAfterDownload(FFileName);
}

void TmxWebUpdate::DownloadFile(const QString& AURL, const QString&, const QString& AFileName, const QString&) {
  FAborting.store(false);
  FDownloadResult = false;
  QString host, ruta;
  SplitURL(AURL, host, ruta);
  if (host.isEmpty()) {
    QString sinUso;
    SplitURL(ProductInfo.URL(), host, sinUso);
    if (host.isEmpty())
      host = sinUso;
  }
  const QString url = QStringLiteral("https://") + host + (ruta.startsWith(QLatin1Char('/')) ? ruta : QLatin1Char('/') + ruta);
  // The body goes into a partial file beside the target; the target (perhaps a release that
  // works) is replaced only by a download that passed its checks.
  const QFileInfo destino(AFileName);
  QTemporaryFile archivo(destino.absoluteDir().filePath(destino.fileName() + QStringLiteral(".XXXXXX.parcial")));
  if (!archivo.open()) {
    DoDownloadError();
    return;
  }
  // Readable like any file the program writes (the installer command may run as another user).
  archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  const QString parcial = archivo.fileName();
  FFileSize = 0;
  FDownloadedSize = 0;
  try {
    const ApiRest::Transporte::TDescarga d = ApiRest::Transporte::Descarga(
        url, QString(), nullptr, archivo, [this, &archivo](qint64 recibidos, qint64 anunciado) {
          // Closing the file makes the next write fail, which ends the transfer.
          if (FAborting.load()) {
            archivo.close();
            return;
          }
          FDownloadSize = quint32(recibidos - FDownloadedSize);
          FDownloadedSize = quint32(recibidos);
          FFileSize = qint32(anunciado);
          DoDownloadProgress();
        },
        InstaladorActualizacion::TamanoMaximo(FUpdateSize));
    archivo.close();
    FDownloadResult = !FAborting.load() && archivo.error() == QFileDevice::NoError &&
                      InstaladorActualizacion::DescargaValida(d, parcial, FUpdateSize, FUpdateSha256,
                                                              InstaladorActualizacion::Sha256Archivo(parcial));
  } catch (const std::exception&) {
    archivo.close();
    FDownloadResult = false;
  }
  if (FDownloadResult) {
    // One step from the old file to the new one: no moment without either.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(parcial.toStdU16String()),
                            std::filesystem::path(AFileName.toStdU16String()), error);
    if (error)
      FDownloadResult = false;
    else
      archivo.setAutoRemove(false);
  }
  if (!FDownloadResult && !FAborting.load())
    DoDownloadError();
  // The partial file goes with archivo when it was not made the target.
}

} // namespace mxWebUpdate
