/*
 * Looks for a newer release and, once the user accepts it, runs a chain of three steps: a token,
 * the installer file, the installer's password. Each step goes through Paso, which makes the
 * service call on a thread of its own and then runs a continuation on the module's thread, where
 * the next step starts. FCadena marks a running chain, FPasos counts step threads not yet done,
 * and FCancelada calls the work off. A path that ends the chain must clear FCadena, or later
 * checks are refused.
 */
#include "online/cloud/dmWebUpdate.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "online/cloud/ApiRestTransporte.h"
#include "online/cloud/ApiRestUpdate.h"
#include "online/cloud/InstaladorActualizacion.h"
#include "online/cloud/ProgressUpdate.h"
#include "online/cloud/Updates.h"
#include "online/cloud/mxWebUpdate.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace dmWebUpdate {

TdmUpdate* dmUpdate = nullptr;
// Path of the downloaded file, kept between steps so that a failure or a cancelled step can remove
// it. Clearing the variable does not touch the disk.
QString sRutaInstalador;

namespace {
const QString kSinArchivo = QStringLiteral("No se encontró el archivo de actualización en internet!");

// An address of the component that holds its scheme only.
bool SinDireccion(const QString& url) { return url.mid(url.indexOf(QLatin1String("://")) + 3).trimmed().isEmpty(); }
}

TdmUpdate::TdmUpdate(QObject* AOwner) : QObject(AOwner) {
  setObjectName(QStringLiteral("dmUpdate"));
  mxWebUpdate = new mxWebUpdate::TmxWebUpdate(this);
  mxWebUpdate->OnBeforeGetInfo = [this](auto* s) { mxWebUpdateBeforeGetInfo(s); };
  mxWebUpdate->OnAfterGetInfo = [this](auto* s) { mxWebUpdateAfterGetInfo(s); };
  mxWebUpdate->OnUpdateAvailable = [this](auto* s, const QString& a, const QString& n, bool& c) {
    mxWebUpdateUpdateAvailable(s, a, n, c);
  };
  mxWebUpdate->OnNoUpdateFound = [this](auto* s) { mxWebUpdateNoUpdateFound(s); };
  mxWebUpdate->OnDownloadError = [this](auto* s) { mxWebUpdateDownloadError(s); };
  mxWebUpdate->OnDownload = [this](auto* s, qint32 t, qint32 d) { mxWebUpdateDownload(s, t, d); };
  mxWebUpdate->OnAfterDownload = [this](auto* s, const QString& f) { mxWebUpdateAfterDownload(s, f); };
  mxWebUpdate->OnBeforeShowInfo = [this](auto* s, bool& i, bool& c) { mxWebUpdateBeforeShowInfo(s, i, c); };
  mxWebUpdate->OnClientFileExists = [this](auto* s, QString& f, bool& o) { mxWebUpdateClientFileExists(s, f, o); };
  mxWebUpdate->OnGetClientFileName = [](auto*, QString&) {};
  mxWebUpdate->OnBeforeDownload = [](auto*, const QString&) {};
  mxWebUpdate->OnAfterShowInfo = [](auto*, bool) {};
  // Both dialogs are made once, without a parent, and reused; the unique_ptrs alone own them.
  frmUpdates = std::make_unique<Updates::TfrmUpdates>();
  frmProgressUpdate = std::make_unique<ProgressUpdate::TfrmProgressUpdate>();
  HayConexion = [] { return rezFunc::HayConexionInternet(); };
  TerminaAplicacion = [] { QCoreApplication::quit(); };
  // The component gets the address of the same flag as the step managers, so a single store covers
  // both.
  mxWebUpdate->Cancela = &FCancelada;
  // Reads the member at call time, so the function it holds then is the one that runs.
  mxWebUpdate->TerminaAplicacion = [this] {
    if (TerminaAplicacion)
      TerminaAplicacion();
  };
}

TdmUpdate::~TdmUpdate() {
  // The program is ending: a download or a call of the chain is not waited for.
  FCancelada.store(true);
  // Must finish before the members go: step threads still use this module and need its thread to
  // run their continuations.
  EsperaFin();
  if (dmUpdate == this)
    dmUpdate = nullptr;
}

void TdmUpdate::EsperaFin() {
  mxWebUpdate->EsperaFin();
  // Events are pumped because a step thread sits in a blocking call to this thread; a plain wait
  // would leave both stuck. FCadena alone is not enough, as the last continuation clears it while
  // its thread still has to unwind and lower FPasos.
  while (FCadena.load() || FPasos.load() > 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  QCoreApplication::processEvents();
}

// Only starts the check; its outcome arrives through the handlers below. With
// bActualizacionAutomatica set, the refusals here are silent.
void TdmUpdate::CheckForUpdates() {
  // An accepted update is still on its way: its status bar stays, and nothing offers it again.
  if (FCadena.load()) {
    if (!rezConsts::bActualizacionAutomatica)
      ui::MessageDlg(QStringLiteral("Ya se está descargando una actualización."), ui::mtInformation, ui::mbOK);
    return;
  }
  // An empty version leaves the one already in ProductInfo.
  const QString version = rezFunc::VersionArchivo();
  if (!version.isEmpty())
    mxWebUpdate->ProductInfo.Version = version;
  if (SinDireccion(mxWebUpdate->ProductInfo.URL())) {
    if (!rezConsts::bActualizacionAutomatica)
      ui::MessageBox(QStringLiteral("La URL de actualizaciones no está configurada."), QStringLiteral("Error de URL"),
                     ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  mxWebUpdate->CheckForAnUpdateAsync();
}

// --- Handlers of the check ----------------------------------------------------------------------

void TdmUpdate::mxWebUpdateBeforeGetInfo(mxWebUpdate::TmxWebUpdate*) {
  if (BarraEstado.OnChangeMessageStatusLabel)
    BarraEstado.OnChangeMessageStatusLabel(QStringLiteral("Buscando actualizaciones"));
  if (BarraEstado.OnChangeVisibilityStatusLabel)
    BarraEstado.OnChangeVisibilityStatusLabel(true);
  if (BarraEstado.OnChangeVisibilityProgressBar)
    BarraEstado.OnChangeVisibilityProgressBar(true);
  if (BarraEstado.Marquesina)
    BarraEstado.Marquesina(true);
}

void TdmUpdate::mxWebUpdateAfterGetInfo(mxWebUpdate::TmxWebUpdate* Sender) {
  // mxWebUpdateUpdateAvailable runs this dialog without filling it, so the labels must be set
  // here.
  frmUpdates->SetWebUpdate(Sender);
  LimpiaBarra();
}

// Undoes what the check or the chain turned on. The callbacks are optional, so each is tested
// before its call.
void TdmUpdate::LimpiaBarra() {
  if (BarraEstado.OnChangeVisibilityStatusLabel)
    BarraEstado.OnChangeVisibilityStatusLabel(false);
  if (BarraEstado.OnChangeVisibilityProgressBar)
    BarraEstado.OnChangeVisibilityProgressBar(false);
  if (BarraEstado.Marquesina)
    BarraEstado.Marquesina(false);
}

void TdmUpdate::mxWebUpdateUpdateAvailable(mxWebUpdate::TmxWebUpdate* Sender, const QString&, const QString&,
                                           bool& CanUpdate) {
  // Nothing is offered on the way out.
  if (FCancelada.load() || ui::ExecModal(*frmUpdates) != QDialog::Accepted) {
    CanUpdate = false;
    return;
  }
  CanUpdate = true;
  // Tested after the dialog too, because events run while it is open and a chain may have begun
  // meanwhile.
  if (FCadena.load())   // one chain at a time
    return;
  if (BarraEstado.OnChangeMessageStatusLabel)
    BarraEstado.OnChangeMessageStatusLabel(QStringLiteral("Descargando actualización: "));
  if (BarraEstado.OnChangeVisibilityStatusLabel)
    BarraEstado.OnChangeVisibilityStatusLabel(true);
  if (BarraEstado.UpdateProgress)
    BarraEstado.UpdateProgress(0);
  if (BarraEstado.OnChangeVisibilityProgressBar)
    BarraEstado.OnChangeVisibilityProgressBar(true);
  // Kept in a member because the download step, which needs the name, starts only after the token
  // has arrived.
  FWebFileName = rezFunc::NombreArchivoUrl(Sender->UpdateURL());
  DescargaActualizacion();
}

void TdmUpdate::mxWebUpdateNoUpdateFound(mxWebUpdate::TmxWebUpdate*) {
  if (!rezConsts::bActualizacionAutomatica && !FCancelada.load())
    ui::MessageDlg(QStringLiteral("No hay actualizaciones disponibles!"), ui::mtError, ui::mbOK);
}

void TdmUpdate::mxWebUpdateDownloadError(mxWebUpdate::TmxWebUpdate*) {
  if (!rezConsts::bActualizacionAutomatica && !FCancelada.load())
    ui::MessageDlg(kSinArchivo, ui::mtError, ui::mbOK);
}

void TdmUpdate::mxWebUpdateDownload(mxWebUpdate::TmxWebUpdate*, qint32 Total, qint32 Downloaded) {
  // Init puts the bar back to 0 on each report, so the position must follow it: Total 200 and
  // Downloaded 50 show 25%.
  frmProgressUpdate->Init(Total);
  frmProgressUpdate->SetPosition(Downloaded);
}

void TdmUpdate::mxWebUpdateAfterDownload(mxWebUpdate::TmxWebUpdate*, const QString&) { frmProgressUpdate->hide(); }

void TdmUpdate::mxWebUpdateBeforeShowInfo(mxWebUpdate::TmxWebUpdate*, bool& ShowInfo, bool&) { ShowInfo = false; }

void TdmUpdate::mxWebUpdateClientFileExists(mxWebUpdate::TmxWebUpdate*, QString&, bool& Overwrite) {
  Overwrite = true;
}

// --- The chain ------------------------------------------------------------------------------------

void TdmUpdate::Paso(std::function<void(TManager&)> llamada, std::function<void(TManager&, const TFalla&)> continuacion) {
  // Counted before the thread exists, so EsperaFin cannot see zero in between. A step started from
  // a continuation brings the count to 2 until the earlier thread ends.
  ++FPasos;
  QThread* hilo = QThread::create([this, llamada = std::move(llamada), continuacion = std::move(continuacion)] {
    {
      // The inner block destroys the manager before FPasos drops.
      TManager manager;
      manager.Cancela = &FCancelada;
      TFalla falla;
      // Nothing may escape the thread function, as an uncaught exception there would end the
      // program. Failures travel to the continuation as text in falla instead.
      try {
        llamada(manager);
      } catch (const ApiRest::Transporte::EVencido& e) {
        falla = kSinArchivo + QStringLiteral("\r\n") + QString::fromStdString(e.what());
      } catch (const ApiRest::Transporte::EArchivo& e) {
        // A disk that refused the file is not a file missing on the service.
        falla = QStringLiteral("No se pudo guardar la actualización en este equipo.\r\n") + QString::fromStdString(e.what());
      } catch (...) {
        // An empty text still marks a failure; FallaCadena then shows kSinArchivo.
        falla = QString();
      }
      // The blocking call keeps manager and falla alive while the lambda uses them by reference.
      // The worker stays parked until the continuation returns, including the time a message box
      // is open.
      QMetaObject::invokeMethod(
          this,
          [&] {
            // A chain called off asks, shows and starts nothing more and leaves no file.
            if (FCancelada.load()) {
              // Both paths matter: until the download's continuation has run, only its manager
              // holds the path, while in the password step sRutaInstalador holds it and the
              // manager is a new one.
              InstaladorActualizacion::QuitaDescarga(manager.FileName());
              InstaladorActualizacion::QuitaDescarga(sRutaInstalador);
              sRutaInstalador.clear();
              FCadena.store(false);
              return;
            }
            continuacion(manager, falla);
          },
          Qt::BlockingQueuedConnection);
    }
    // The thread's last use of the module; once this reaches zero the destructor may go on.
    --FPasos;
  });
  connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
  hilo->start();
}

void TdmUpdate::DescargaActualizacion() {
  // Sets the flag and tests its former value in one operation, so a second start cannot slip
  // through.
  if (FCadena.exchange(true))
    return;
  // Kept for the whole chain: the download step takes its byte limit from the size and checks the
  // file against both values.
  FSizeAnunciado = mxWebUpdate->UpdateSize();
  FSha256Anunciado = mxWebUpdate->UpdateSha256();
  FSha256Archivo.clear();
  // Forgets an earlier path without deleting, so a file left for the administrator survives a new
  // chain.
  sRutaInstalador.clear();
  Paso([](TManager& m) { m.GenerateToken(); },
       [this](TManager& m, const TFalla& falla) {
         auto* r = m.ResponseGenerateToken();
         if (falla || !r) {
           FallaCadena(falla.value_or(QString()));
           return;
         }
         // A reply that refuses the token gets its own message, unlike a call that failed. FCadena
         // is cleared only after the box closes, so a check asked for meanwhile is still refused.
         if (r->response()->status() != 200) {
           LimpiaBarra();
           ui::MessageBox(ApiRest::Constantes::TokenRechazado(), ApiRest::Constantes::TituloTokenRechazado(),
                          ui::MB_OK | ui::MB_ICONERROR);
           FCadena.store(false);
           return;
         }
         // The next step captures the token by value, since this manager is gone once the
         // continuation has returned.
         DescargaInstalador(r->response()->result());
       });
}

void TdmUpdate::DescargaInstalador(const QString& Token) {
  // Read here and captured by value, so the worker does not touch the module's members.
  const QString web = FWebFileName;
  // Lets the progress callback find a null pointer, and do nothing, if the module no longer
  // exists.
  QPointer<TdmUpdate> modulo(this);
  auto avance = [modulo](int Percent) {
    if (modulo && modulo->BarraEstado.UpdateProgress)
      modulo->BarraEstado.UpdateProgress(Percent);
  };
  // Shared by the two lambdas: the worker writes the hash and the continuation reads it, after the
  // blocking call has ordered the two.
  auto sha = std::make_shared<QString>();
  const qint64 maximo = InstaladorActualizacion::TamanoMaximo(FSizeAnunciado);
  Paso(
      [web, avance, Token, sha, maximo](TManager& m) {
        m.WebFileName() = web;
        m.OnProgressEvent = avance;
        m.MaximoBytes = maximo;
        m.GetUpdateFile(Token);   // FileName is set before anything is sent, also when this throws
        *sha = InstaladorActualizacion::Sha256Archivo(m.FileName());
      },
      [this, sha](TManager& m, const TFalla& falla) {
        // Stored before the check, so that FallaCadena finds the file to remove if the check
        // fails.
        sRutaInstalador = m.FileName();
        if (falla || !InstaladorActualizacion::DescargaValida(m.Descargado(), sRutaInstalador, FSizeAnunciado,
                                                              FSha256Anunciado, *sha)) {
          FallaCadena(falla.value_or(QString()));
          return;
        }
        FSha256Archivo = *sha;
        ObtienePasswordInstalador(m.Token());
      });
}

void TdmUpdate::ObtienePasswordInstalador(const QString& Token) {
  Paso([Token](TManager& m) { m.GetPassword(Token); },
       [this](TManager& m, const TFalla& falla) {
         auto* r = m.ResponseUpdatePass();
         // The password is the one line of the installer's input: one holding a line break or
         // another control character would hand the installer more than a password.
         const auto esControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
         // The order matters: r is tested before its status is read, and the status before the
         // password. A password such as "ab\tcd" contains 0x09 and ends the chain.
         if (falla || !r || r->response()->status() != 200 ||
             std::any_of(r->response()->result()->password().cbegin(), r->response()->result()->password().cend(),
                         esControl)) {
           FallaCadena(falla.value_or(QString()));
           return;
         }
         LimpiaBarra();
         // The line break ends the single line: "ab" becomes the bytes 61 62 0A.
         const QByteArray entrada = (r->response()->result()->password() + QLatin1Char('\n')).toUtf8();
         const auto entrega = InstaladorActualizacion::Entrega(sRutaInstalador, FSha256Archivo, entrada);
         // The chain is over whatever the outcome. A started command ends the program, a failed
         // start removes the file, and eSinComando matches neither branch, so the file stays where
         // Entrega told the user.
         FCadena.store(false);
         if (entrega == InstaladorActualizacion::eIniciado) {
           if (TerminaAplicacion)
             TerminaAplicacion();
           return;
         }
         if (entrega == InstaladorActualizacion::eNoInicio) {
           InstaladorActualizacion::QuitaDescarga(sRutaInstalador);
           sRutaInstalador.clear();
           ui::MessageBox(QStringLiteral("No se pudo ejecutar la aplicación"), QStringLiteral("Error"),
                          ui::MB_OK | ui::MB_ICONWARNING);
         }
       });
}

// The common end of a failed step. The bar, file and flag are settled before the message, because
// events run while it is open and a new check must find the chain finished.
void TdmUpdate::FallaCadena(const QString& Mensaje) {
  LimpiaBarra();
  InstaladorActualizacion::QuitaDescarga(sRutaInstalador);
  sRutaInstalador.clear();
  FCadena.store(false);
  ui::MessageDlg(Mensaje.isEmpty() ? kSinArchivo : Mensaje, ui::mtError, ui::mbOK);
}

// --- Commands of the main window -------------------------------------------------------------

void VerificaActualizacionInicial() {
  if (!dmUpdate || !dmUpdate->HayConexion())
    return;
  // Set before the two tests below, so that a check the user asks for later has an address even
  // when the automatic one does not run.
  dmUpdate->mxWebUpdate->ProductInfo.SetProtocolo(mxWebUpdate::pHTTPS);
  dmUpdate->mxWebUpdate->ProductInfo.SetURL(ApiRest::Transporte::UrlBase());
  if (!rezConsts::bEnabledUpdates)
    return;
  // Here sUrlUpdates only decides whether the automatic check runs; the address used is the one
  // set above.
  if (!rezConsts::sUrlUpdates.trimmed().isEmpty()) {
    rezConsts::bActualizacionAutomatica = true;
    dmUpdate->CheckForUpdates();
  }
}

// The user's own check: turning bActualizacionAutomatica off makes the outcomes visible that the
// start-up check keeps quiet.
void ComprobarActualizaciones() {
  if (!dmUpdate)
    return;
  if (dmUpdate->HayConexion()) {
    // Started offline, the start-up left the component as it was made: the service is asked
    // over HTTPS as the start-up would have set it, at an address the settings window gave
    // since, else at the service's own.
    auto& info = dmUpdate->mxWebUpdate->ProductInfo;
    if (info.Protocolo() != mxWebUpdate::pHTTPS) {
      info.SetProtocolo(mxWebUpdate::pHTTPS);
      if (SinDireccion(info.URL()))
        info.SetURL(ApiRest::Transporte::UrlBase());
    }
    rezConsts::bActualizacionAutomatica = false;
    dmUpdate->CheckForUpdates();
    return;
  }
  ui::MessageDlg(QStringLiteral("No se ha detectado una conexión a Internet. No es posible verificar actualizaciones en "
                                "este momento.\r\nEl sistema seguirá funcionando normalmente."),
                 ui::mtWarning, ui::mbOK);
}

} // namespace dmWebUpdate
