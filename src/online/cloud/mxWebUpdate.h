#pragma once
// The update-check component: asks the maker's cloud service which release is current,
// compares it with the installed one and reports through its events, every one of which
// reaches its handler on the main thread. The update data module uses the asynchronous
// check; CheckForAnUpdate does the whole job on the calling thread (check, information
// window, download, hand-over to the approved installer).
#include "online/cloud/ApiRestInfo.h"
#include "online/cloud/ApiRestTransporte.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

namespace mxWebUpdateInfo {
class Tfrm_ShowInfoUpdate;
}

namespace mxWebUpdate {

enum tProtocolo { pHTTP, pHTTPS };
enum TmxVersionFormat { vfStandard, vfString, vfNumber };
enum TmxUpdateOption { uoRunUpdate = 1, uoTerminate = 2, uoOverwrite = 4 };
using TmxUpdateOptions = unsigned;   // a set of TmxUpdateOption

class TmxProductInfo {
public:
  TmxProductInfo() { SetURL(QString()); }
  virtual ~TmxProductInfo() = default;

  // The address of the update-information call, always with exactly one scheme: that of
  // the protocol ("http://" or "https://" given in any letter case is replaced).
  QString URL() const { return FURL; }
  void SetURL(const QString& Value);
  tProtocolo Protocolo() const { return FProtocolo; }
  // Stores the protocol and applies the stored address again, so its scheme follows.
  void SetProtocolo(tProtocolo Value);

  QString Version = QStringLiteral("1.0");   // the installed version
  TmxVersionFormat VersionFormat = vfStandard;

private:
  QString FURL;
  tProtocolo FProtocolo = pHTTP;
};

struct TmxTagInfo {
  QString Author = QStringLiteral("mxAuthor");
  QString Email = QStringLiteral("mxEmail");
  QString ClientFileName = QStringLiteral("mxClientSideName");
  QString Download = QStringLiteral("mxDownload");
  QString ProductName = QStringLiteral("mxProduct");
  QString Redirection = QStringLiteral("mxRedirection");
  QString RunParameters = QStringLiteral("mxRunParameters");
  QString Version = QStringLiteral("mxVersion");
};

// Captions of the information window of CheckForAnUpdate.
struct TmxInfoCaption {
  QString OkButton = QStringLiteral("&OK");
  QString CancelButton = QStringLiteral("&Cancel");
  QString CheckForUpdate = QStringLiteral("C&heck for updates in the future");
};

class TmxWebUpdate : public QObject {
  Q_OBJECT

public:
  explicit TmxWebUpdate(QObject* AOwner = nullptr);
  ~TmxWebUpdate() override;

  TmxProductInfo ProductInfo;
  TmxTagInfo TagInfo;
  TmxInfoCaption InfoCaption;
  QString UserName, Password;   // kept for the download's caller; the service takes none
  TmxUpdateOptions Options = uoRunUpdate | uoTerminate;
  QString TargetFolder;
  quint32 HTTPPort = 80;
  // The component's own version, "1.21".
  QString Version() const;

  // Texts of the last good reply (cleared when a check starts).
  QString ProductVersion() const { return FProductVersion; }
  QString UpdateURL() const { return FUpdateURL; }
  QString ClientFileName() const { return FClientFileName; }
  QString RedirectionURL() const { return FRedirectionURL; }
  QString Author() const { return FAuthor; }
  QString EMail() const { return FEMail; }
  QString ProductName() const { return FProductName; }
  QString RunParameters() const { return FRunParameters; }
  QString ProductWhatsNew() const { return FProductWhatsNew; }
  // The release's announced size and SHA-256 (either may be empty).
  QString UpdateSize() const { return FUpdateSize; }
  QString UpdateSha256() const { return FUpdateSha256; }
  bool Active() const { return FActive.load(); }
  ApiRest::Info::Response::TResponseInfoClass* Response() const { return FResponse.get(); }
  ApiRest::Info::Request::TRequestInfo* Request() const { return FRequest.get(); }

  // Events; each fires only when assigned, always on the main thread.
  std::function<void(TmxWebUpdate* Sender, qint32 Total, qint32 Downloaded)> OnDownload;
  std::function<void(TmxWebUpdate* Sender)> OnDownloadError, OnNoUpdateFound, OnBeforeGetInfo, OnAfterGetInfo,
      OnCannotExecute;
  std::function<void(TmxWebUpdate* Sender, bool& ShowInfo, bool& CheckForUpdate)> OnBeforeShowInfo;
  std::function<void(TmxWebUpdate* Sender, bool CheckForUpdate)> OnAfterShowInfo;
  std::function<void(TmxWebUpdate* Sender, const QString& FileName)> OnBeforeDownload, OnAfterDownload;
  std::function<void(TmxWebUpdate* Sender, QString& FileName, bool& Overwrite)> OnClientFileExists;
  std::function<void(TmxWebUpdate* Sender, QString& FileName)> OnGetClientFileName;
  std::function<void(TmxWebUpdate* Sender, const QString& ActualVersion, const QString& NewVersion, bool& CanUpdate)>
      OnUpdateAvailable;
  // How the program ends after the installer started (tests record it).
  std::function<void()> TerminaAplicacion;
  // When set, the update-information call is broken off as soon as it turns true (its owner
  // is going); the check then ends as after a failed exchange.
  const std::atomic<bool>* Cancela = nullptr;

  // Starts a check on the thread pool and returns at once; nothing while one runs.
  void CheckForAnUpdateAsync();
  // Stops the download of CheckForAnUpdate at its next block.
  void Abort() { FAborting.store(true); }
  // Waits (keeping the main thread's events running) until no check runs; for the program's
  // end and for tests.
  void EsperaFin();

  // The synchronous path: true when a release was downloaded and checked.
  bool CheckForAnUpdate();

  // Host and path of an address with its "http://" or "https://" scheme; an address without
  // "/" gives no host and the whole text as the path.
  virtual void SplitURL(const QString& AURL, QString& Host, QString& Path) const;
  // Whether ProductVersion is newer than ProductInfo.Version by VersionFormat; fires
  // OnNoUpdateFound when not.
  bool IsNewerVersion();

protected:
  virtual void DoDownloadProgress();
  virtual void DoDownloadError();
  virtual void DoBeforeDownload(const QString& FileName);
  virtual void DoAfterDownload(const QString& FileName);
  virtual void DoNoUpdateFound();
  virtual void DoAfterGetInfo();
  virtual void DoBeforeGetInfo();
  virtual void DoCannotExecute();
  virtual bool ShowUpdateInfo();
  virtual QString GetTargetFileName();

  void ReadUpdateInfo();
  void GetUpdateInfo();
  void AssignResponse();
  void DownloadUpdate();
  // The body streams into a partial file beside AFileName, which it replaces only once the
  // download passed its checks; a failed or stopped one leaves AFileName as it was.
  void DownloadFile(const QString& AURL, const QString& AUserName, const QString& AFileName, const QString& APassword);

private:
  // Runs f on the main thread: at once when already there, else queued.
  void EnHiloPrincipal(std::function<void()> f);

  std::unique_ptr<ApiRest::Info::Response::TResponseInfoClass> FResponse;
  std::unique_ptr<ApiRest::Info::Request::TRequestInfo> FRequest;
  QString FProductVersion, FUpdateURL, FClientFileName, FRedirectionURL, FAuthor, FEMail, FProductName,
      FRunParameters, FProductWhatsNew, FUpdateSize, FUpdateSha256;
  std::atomic<bool> FActive{false};
  std::atomic<bool> FAborting{false};
  bool FDownloadResult = false;
  QString FFileName;
  qint32 FFileSize = 0;
  quint32 FDownloadSize = 0;
  quint32 FDownloadedSize = 0;
  std::unique_ptr<QThreadPool> FPool;
  std::unique_ptr<mxWebUpdateInfo::Tfrm_ShowInfoUpdate> FInfo;
};

// Whether the offered version is newer than the installed one by the format, without events.
bool EsVersionMasNueva(const QString& Instalada, const QString& Ofrecida, TmxVersionFormat Formato);

} // namespace mxWebUpdate
