#pragma once
// The update data module: runs the update check (silent after start-up, with messages from
// Ayuda > "Comprobar actualizaciones"), answers its events with the main window's status
// label and bar and the update dialogs, and when the user accepts a release runs one chain
// of three background steps: a token, the download into a new temporary folder (checked
// against what the service announced), the installer's password; then hands the file to
// the installer command the administrator approved and ends the program once it started.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace mxWebUpdate {
class TmxWebUpdate;
}
namespace Updates {
class TfrmUpdates;
}
namespace ProgressUpdate {
class TfrmProgressUpdate;
}
namespace ApiRest::Update {
class TManagerUpdate;
}

namespace dmWebUpdate {

// The main window's status-bar label and progress bar as the module drives them; the main
// window fills these when it builds its status bar. Main thread only.
struct TBarraEstado {
  std::function<void(int Percent)> UpdateProgress;
  std::function<void(const QString& Message)> OnChangeMessageStatusLabel;
  std::function<void(bool Visible)> OnChangeVisibilityStatusLabel;
  std::function<void(bool Visible)> OnChangeVisibilityProgressBar;
  std::function<void(bool Activo)> Marquesina;   // the bar's busy mode
};

class TdmUpdate : public QObject {
  Q_OBJECT

public:
  explicit TdmUpdate(QObject* AOwner = nullptr);
  ~TdmUpdate() override;

  mxWebUpdate::TmxWebUpdate* mxWebUpdate;
  QString FWebFileName;   // the installer's name on the service
  std::unique_ptr<Updates::TfrmUpdates> frmUpdates;
  std::unique_ptr<ProgressUpdate::TfrmProgressUpdate> frmProgressUpdate;

  TBarraEstado BarraEstado;
  // Whether the machine is online (the menu command and the start-up check ask).
  std::function<bool()> HayConexion;
  // How the program ends once the installer started.
  std::function<void()> TerminaAplicacion;

  // Sets the installed version and starts the asynchronous check; an address with nothing
  // after its scheme starts none and, from the menu, says so.
  void CheckForUpdates();
  // Starts the chain; nothing while one runs.
  void DescargaActualizacion();
  bool CadenaActiva() const { return FCadena.load(); }
  // Waits, keeping the main thread's events running, until no check and no chain runs.
  void EsperaFin();

  // Handlers of the component's events.
  void mxWebUpdateBeforeGetInfo(mxWebUpdate::TmxWebUpdate* Sender);
  void mxWebUpdateAfterGetInfo(mxWebUpdate::TmxWebUpdate* Sender);
  void mxWebUpdateUpdateAvailable(mxWebUpdate::TmxWebUpdate* Sender, const QString& ActualVersion,
                                  const QString& NewVersion, bool& CanUpdate);
  void mxWebUpdateNoUpdateFound(mxWebUpdate::TmxWebUpdate* Sender);
  void mxWebUpdateDownloadError(mxWebUpdate::TmxWebUpdate* Sender);
  void mxWebUpdateDownload(mxWebUpdate::TmxWebUpdate* Sender, qint32 Total, qint32 Downloaded);
  void mxWebUpdateAfterDownload(mxWebUpdate::TmxWebUpdate* Sender, const QString& FileName);
  void mxWebUpdateBeforeShowInfo(mxWebUpdate::TmxWebUpdate* Sender, bool& ShowInfo, bool& CheckForUpdate);
  void mxWebUpdateClientFileExists(mxWebUpdate::TmxWebUpdate* Sender, QString& FileName, bool& Overwrite);

private:
  using TManager = ApiRest::Update::TManagerUpdate;
  // How a step's call ended: nothing when without error; else what the user is told, empty
  // for the update file not found.
  using TFalla = std::optional<QString>;
  // One step of the chain: llamada on a new thread with its own manager, then continuacion
  // on the main thread (the thread waits for it) with how the call ended.
  void Paso(std::function<void(TManager&)> llamada, std::function<void(TManager&, const TFalla&)> continuacion);
  void DescargaInstalador(const QString& Token);
  void ObtienePasswordInstalador(const QString& Token);
  // The end of a chain that failed: status bar cleared, the file and its folder gone, and
  // the user told: Mensaje, or that the update file was not found when it is empty.
  void FallaCadena(const QString& Mensaje = QString());
  void LimpiaBarra();

  std::atomic<bool> FCadena{false};
  // Set when the module goes: the running step's call is broken off and the chain ends there.
  std::atomic<bool> FCancelada{false};
  std::atomic<int> FPasos{0};
  QString FSizeAnunciado, FSha256Anunciado, FSha256Archivo;
};

// The one module of the program, created first at start-up; null before.
extern TdmUpdate* dmUpdate;
// The downloaded installer of the running chain.
extern QString sRutaInstalador;

// The start-up check (message 11027): online, the service's address over HTTPS; then, with
// updates enabled and an update address set, the silent check.
void VerificaActualizacionInicial();
// Ayuda > "Comprobar actualizaciones": the check with its messages, or why there is none.
void ComprobarActualizaciones();

} // namespace dmWebUpdate
