/*
 * Looks an article's code up in the local table or the cloud catalogue, and reports saved articles
 * to the cloud on worker threads. A look-up runs on the caller's thread and leaves the cloud's
 * texts in the TDatosNube it is given; a later NotificaGuardado compares them with what was saved
 * to choose the kind of notice. Each operation works on its own copy of the configured service,
 * taken under gServicioMutex. The workers share a counter, a cancel flag and a condition variable
 * under gHilosMutex, through which the exit code waits for them or breaks them off.
 */
#include "catalogue/articles/ArticulosNube.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace ArticulosNube {

namespace {

// --- Configuration -------------------------------------------------------------------------

std::mutex gServicioMutex;
TServicio gServicio;

// Hands out a copy, so the lock is released before CreaCliente or HayConexion is called and a slow
// connection test never holds up ConfiguraServicio.
TServicio Servicio() {
  std::lock_guard<std::mutex> lock(gServicioMutex);
  return gServicio;
}

bool HayConexion(const TServicio& s) { return s.HayConexion ? s.HayConexion() : rezFunc::HayConexionInternet(); }

// --- Notification threads ------------------------------------------------------------------

std::mutex gHilosMutex;
std::condition_variable gHilosFin;
// Lanza raises it before the thread starts and the thread lowers it as its last step, so a wait
// begun right after Lanza already counts the new thread.
int gHilosActivos = 0;
// The cancel flag of the notifications started since the last DetieneNotificaciones.
std::shared_ptr<std::atomic<bool>> gCancela = std::make_shared<std::atomic<bool>>(false);

using TTrabajo = std::function<void(const std::atomic<bool>* cancela)>;

// Runs trabajo on a thread of its own; it owns everything it uses, and its calls watch the
// cancel flag of the moment it started.
void Lanza(TTrabajo trabajo) {
  std::shared_ptr<std::atomic<bool>> cancela;
  {
    // Counting the thread and taking its flag happen under one lock: DetieneNotificaciones swaps
    // the flag under the same lock, so a thread it counts as running holds the flag it is about to
    // set.
    std::lock_guard<std::mutex> lock(gHilosMutex);
    ++gHilosActivos;
    cancela = gCancela;
  }
  // The lambda keeps a share of the flag, so the raw pointer given to the client stays valid after
  // gCancela has been replaced.
  QThread* hilo = QThread::create([trabajo = std::move(trabajo), cancela] {
    // An exception that left the thread's function would end the program, and the count below
    // would not be lowered.
    try {
      trabajo(cancela.get());
    } catch (const ENube& e) {
      // A failed notification ends its thread with one log line; the user is not told.
      synlog::Log(synlog::sllError, QStringLiteral("Catálogo en la nube: %1").arg(e.Mensaje()));
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError, QStringLiteral("Catálogo en la nube: %1").arg(QString::fromStdString(e.what())));
    }
    std::lock_guard<std::mutex> lock(gHilosMutex);
    --gHilosActivos;
    gHilosFin.notify_all();
  });
  hilo->setObjectName(QStringLiteral("NotificacionNube"));
  // The thread object has no parent; it is deleted through the event loop of the thread that
  // called Lanza.
  QObject::connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
  hilo->start();
}

void GuardaArticuloSugerenciaNube(const TServicio& servicio, const TDatosNube& datos) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.GuardaArticuloSugerenciaNube"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmArticulos.GuardaArticuloSugerenciaNube;"));
  TSugerencia sugerencia;
  sugerencia.codigo = datos.CodigoLocal;
  sugerencia.descCortaSugerida = datos.DescCortaLocal;
  sugerencia.descLargaSugerida = datos.DescLargaLocal;
  sugerencia.descCortaAnterior = datos.DescCortaCloud;
  sugerencia.descLargaAnterior = datos.DescLargaCloud;
  // Captures copies of the factory and the texts, since the caller's TDatosNube may be cleared or
  // destroyed while the thread runs.
  Lanza([crea = servicio.CreaCliente, sugerencia](const std::atomic<bool>* cancela) {
    std::unique_ptr<TClienteCatalogo> cliente = crea();
    cliente->Cancela = cancela;
    const TRespuestaToken token = cliente->GenerateToken();
    if (token.status != 200) {
      synlog::Log(synlog::sllInfo, token.result);
      return;
    }
    cliente->AddSugerencia(token.result, sugerencia);
  });
}

void GuardaArticuloPendienteNube(const TServicio& servicio, const TDatosNube& datos) {
  TPendiente pendiente;
  pendiente.codigo = datos.CodigoLocal;
  pendiente.descCorta = datos.DescCortaLocal;
  pendiente.descLarga = datos.DescLargaLocal;
  Lanza([crea = servicio.CreaCliente, pendiente](const std::atomic<bool>* cancela) {
    std::unique_ptr<TClienteCatalogo> cliente = crea();
    cliente->Cancela = cancela;
    const TRespuestaToken token = cliente->GenerateToken();
    // Without a token there is nothing to send; unlike the suggestion, a refusal here leaves no
    // log line.
    if (token.status != 200) return;
    cliente->AddPendiente(token.result, pendiente);
  });
}

} // namespace

// --- Configuration -------------------------------------------------------------------------

void ConfiguraServicio(TServicio Servicio) {
  std::lock_guard<std::mutex> lock(gServicioMutex);
  gServicio = std::move(Servicio);
}

void QuitaServicio() { ConfiguraServicio({}); }

bool ServicioConfigurado() { return bool(Servicio().CreaCliente); }

// --- Hooks ---------------------------------------------------------------------------------

TBusquedaREZ BuscarArticuloREZ(const QString& Codigo, TDatosNube& Datos) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.BuscarArticuloREZ"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmArticulos.BuscarArticuloREZ;"));
  TBusquedaREZ r;

  // The local table is optional; a database without it goes straight to the cloud.
  db::TZQuery q(&dm::dmDatos->sqlBase);
  // RDB$RELATIONS is Firebird's own list of tables. Asking it first avoids the SQL error that a
  // SELECT on a missing ARTICULOS_REZ would raise.
  q.SQL.Add(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"));
  q.SQL.Add(QStringLiteral("WHERE RDB$RELATION_NAME = 'ARTICULOS_REZ'"));
  q.Open();
  const bool hayTabla = !q.Eof();
  q.Close();
  if (hayTabla) {
    q.SQL.setText(QStringLiteral("SELECT * FROM ARTICULOS_REZ WHERE codigo = :codigo"));
    q.ParamByName(QStringLiteral("codigo")).setAsString(Codigo);
    q.Open();
    if (!q.Eof()) {
      const QString llave = rezFunc::ObtieneLlaveUsuarios();
      r.EncontradoLocal = true;
      r.DescCorta = rezFunc::DescifraTexto(q.FieldByName(QStringLiteral("desc_corta")).AsString().trimmed(), llave);
      r.DescLarga = rezFunc::DescifraTexto(q.FieldByName(QStringLiteral("desc_larga")).AsString().trimmed(), llave);
      // Only the flag is set on a local hit: the Cloud fields keep what they had, and
      // NotificaGuardado also compares CodigoCloud before it sends a suggestion.
      Datos.ArticuloCloudFound = true;
      return r;
    }
    q.Close();
  }

  if (!rezConsts::bTolvarSync) return r;
  const TServicio servicio = Servicio();
  if (!servicio.CreaCliente || !HayConexion(servicio)) return r;
  // This client gets no cancel flag, so DetieneNotificaciones does not break off a look-up.
  std::unique_ptr<TClienteCatalogo> cliente = servicio.CreaCliente();
  TRespuestaToken token;
  TProductoNube producto;
  try {
    token = cliente->GenerateToken();
    // After a refused token producto keeps status 0, which is why the token's status is tested
    // first below and its reason is the one logged.
    if (token.status == 200) producto = cliente->GetProduct(token.result, Codigo.trimmed());
  } catch (const ENube& e) {
    // The window shows it and goes on without cloud data; the log keeps it too.
    log.Log(synlog::sllError, e.Mensaje());
    throw;
  }
  if (token.status != 200) {
    log.Log(synlog::sllInfo, token.result);
    return r;
  }
  if (producto.status != 200) {
    log.Log(synlog::sllInfo, producto.message);
    return r;
  }
  Datos.CodigoCloud = producto.codigo;
  Datos.DescCortaCloud = producto.desc_corta;
  Datos.DescLargaCloud = producto.desc_larga;
  Datos.ArticuloCloudFound = true;
  r.EncontradoNube = true;
  r.DescCorta = producto.desc_corta;
  r.DescLarga = producto.desc_larga;
  return r;
}

TNotificacion NotificaGuardado(TDatosNube& Datos, const QString& Codigo, const QString& DescCorta,
                               const QString& DescLarga) {
  // The Local fields are filled before the exits below, so the caller finds them even when nothing
  // is sent.
  Datos.CodigoLocal = Codigo.trimmed();
  Datos.DescCortaLocal = DescCorta.trimmed();
  Datos.DescLargaLocal = DescLarga.trimmed();
  if (!rezFunc::EsNumero(Datos.CodigoLocal)) return nfNinguna;
  const TServicio servicio = Servicio();
  if (!servicio.CreaCliente) return nfNinguna;
  // The code is compared because the user may have retyped it after the look-up; the article then
  // goes as pending, not as a suggestion about another code.
  if (Datos.ArticuloCloudFound && HayConexion(servicio) && Datos.CodigoLocal == Datos.CodigoCloud) {
    // Only a change the user made is a suggestion: the catalogue's texts are compared as an
    // untouched box saves them, cut to the column and trimmed.
    const auto intacta = [](const QString& nube, int largo) { return nube.left(largo).trimmed(); };
    if (Datos.DescCortaLocal == intacta(Datos.DescCortaCloud, kLargoDescCorta) &&
        Datos.DescLargaLocal == intacta(Datos.DescLargaCloud, kLargoDescLarga))
      return nfNinguna;
    GuardaArticuloSugerenciaNube(servicio, Datos);
    return nfSugerencia;
  }
  GuardaArticuloPendienteNube(servicio, Datos);
  return nfPendiente;
}

bool EsperaNotificaciones(int EsperaMs) {
  std::unique_lock<std::mutex> lock(gHilosMutex);
  // The condition is tested before waiting, so with no thread running this returns true at once;
  // on a timeout it returns false and the threads go on.
  return gHilosFin.wait_for(lock, std::chrono::milliseconds(EsperaMs), [] { return gHilosActivos == 0; });
}

bool DetieneNotificaciones(int GraciaMs, int EsperaMs) {
  if (EsperaNotificaciones(GraciaMs)) return true;
  std::shared_ptr<std::atomic<bool>> cancela;
  int quedan = 0;
  {
    std::lock_guard<std::mutex> lock(gHilosMutex);
    cancela = gCancela;
    // Later notifications take this new flag, still false; only those holding the old one are cut
    // off.
    gCancela = std::make_shared<std::atomic<bool>>(false);
    quedan = gHilosActivos;
  }
  synlog::Log(synlog::sllWarning,
              QStringLiteral("Catálogo en la nube: se cortan %1 avisos que seguían sin respuesta al salir").arg(quedan));
  cancela->store(true);
  // The two waits add up: with the defaults, 3000 ms of grace and 5000 ms more, the exit is held
  // for about 8 seconds at most.
  return EsperaNotificaciones(EsperaMs);
}

} // namespace ArticulosNube
