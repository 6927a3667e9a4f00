/*
 * Looks an article code up, first in an optional local table and then in a cloud catalogue over
 * JSON posts, and after a save tells the cloud what differs. BuscarArticuloREZ leaves the cloud's
 * code and texts in a TDatosNube, and NotificaGuardado later compares the saved article with them
 * to choose a suggestion, a pending article or nothing. The look-up blocks its caller, while
 * notifications run on threads of their own that fetch their own token. The configured service and
 * the count of running threads are shared, each under its own mutex. ConfiguraServicio must have
 * supplied a client factory before the cloud is used.
 */
#include "catalogue/ArticulosNube.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

#include <condition_variable>
#include <mutex>

namespace ArticulosNube {

namespace {

// --- Transport -----------------------------------------------------------------------------

// Posts one JSON request and answers the JSON object of the reply (empty for an empty
// reply). No HTTP status is looked at beyond the client's own failure.
QJsonObject Envia(const QString& url, const QJsonObject& cuerpo, const QString* token, int esperaMs) {
  QNetworkAccessManager red;
  const QUrl direccion(url);
  const QString host = direccion.host();
  // A host name such as "localhost" gives a null QHostAddress, so the name is compared apart from
  // the numeric loopback addresses.
  const QHostAddress ip(host);
  // The loopback never goes through a proxy.
  if (host == QLatin1String("localhost") || (!ip.isNull() && ip.isLoopback())) red.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest peticion(direccion);
  peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  if (token) peticion.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8());
  // This is what ends the wait below when the server never answers: Qt aborts the request,
  // finished fires and the error branch throws. Qt takes 0 as no timeout.
  peticion.setTransferTimeout(esperaMs);
  if (direccion.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
    // sslConfiguration() returns a copy, so the change takes effect only once it is set back on
    // the request.
    QSslConfiguration ssl = peticion.sslConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2);
    peticion.setSslConfiguration(ssl);
  }
  // Declared after red so that it is destroyed first; the manager must outlive its reply.
  std::unique_ptr<QNetworkReply> respuesta(red.post(peticion, QJsonDocument(cuerpo).toJson(QJsonDocument::Compact)));
  // A reply that is already finished will not emit finished again, and the loop would then never
  // quit.
  if (!respuesta->isFinished()) {
    QEventLoop espera;
    QObject::connect(respuesta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // The look-up blocks the window while it waits: nothing the user does is taken meanwhile.
    espera.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (respuesta->error() != QNetworkReply::NoError)
    throw ENube(QStringLiteral("%1: %2").arg(url, respuesta->errorString()));
  const QByteArray texto = respuesta->readAll();
  if (texto.trimmed().isEmpty()) return {};
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(texto, &error);
  if (doc.isNull() && error.error == QJsonParseError::NoError) return {};   // JSON null
  if (!doc.isObject()) throw ENube(QStringLiteral("%1: la respuesta no es un objeto JSON").arg(url));
  return doc.object();
}

// A missing or non-object "response" becomes an empty object. Its status then reads as 0, so
// callers that test for 200 treat an empty reply as a refusal.
QJsonObject Respuesta(const QJsonObject& reply) { return reply.value(QLatin1String("response")).toObject(); }

// --- Configuration -------------------------------------------------------------------------

std::mutex gServicioMutex;
TServicio gServicio;

// Hands out a copy, so a caller keeps working with one consistent service even if
// ConfiguraServicio replaces it meanwhile, and the lock is not held during network calls.
TServicio Servicio() {
  std::lock_guard<std::mutex> lock(gServicioMutex);
  return gServicio;
}

// A HayConexion function in the service takes the place of the general connection check.
bool HayConexion(const TServicio& s) { return s.HayConexion ? s.HayConexion() : rezFunc::HayConexionInternet(); }

// --- Notification threads ------------------------------------------------------------------

std::mutex gHilosMutex;
std::condition_variable gHilosFin;
// Notifications launched and not yet done; read and written under gHilosMutex.
int gHilosActivos = 0;

// Runs trabajo on a thread of its own; it owns everything it uses.
void Lanza(std::function<void()> trabajo) {
  {
    // Counted before the thread starts, so an EsperaNotificaciones called right after Lanza
    // already waits for this one.
    std::lock_guard<std::mutex> lock(gHilosMutex);
    ++gHilosActivos;
  }
  QThread* hilo = QThread::create([trabajo = std::move(trabajo)] {
    // An exception leaving the thread function would end the process. Catching it here also
    // guarantees that the count below goes down after a failure; otherwise EsperaNotificaciones
    // would run to its timeout each time.
    try {
      trabajo();
    } catch (...) {
      // A failed notification ends its thread without a word.
    }
    std::lock_guard<std::mutex> lock(gHilosMutex);
    --gHilosActivos;
    gHilosFin.notify_all();
  });
  hilo->setObjectName(QStringLiteral("NotificacionNube"));
  // The thread object deletes itself after finishing; nobody keeps a pointer to it.
  QObject::connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
  hilo->start();
}

// Sends the local texts beside the cloud's earlier ones. The thread captures the factory and the
// filled record by value because it can outlive both arguments, and it creates its client itself,
// so the client is used in one thread.
void GuardaArticuloSugerenciaNube(const TServicio& servicio, const TDatosNube& datos) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.GuardaArticuloSugerenciaNube"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmArticulos.GuardaArticuloSugerenciaNube;"));
  TSugerencia sugerencia;
  sugerencia.codigo = datos.CodigoLocal;
  sugerencia.descCortaSugerida = datos.DescCortaLocal;
  sugerencia.descLargaSugerida = datos.DescLargaLocal;
  sugerencia.descCortaAnterior = datos.DescCortaCloud;
  sugerencia.descLargaAnterior = datos.DescLargaCloud;
  Lanza([crea = servicio.CreaCliente, sugerencia] {
    std::unique_ptr<TClienteCatalogo> cliente = crea();
    const TRespuestaToken token = cliente->GenerateToken();
    // Without status 200 the result is not used as a token; its text goes to the log instead.
    if (token.status != 200) {
      synlog::Log(synlog::sllInfo, token.result);
      return;
    }
    cliente->AddSugerencia(token.result, sugerencia);
  });
}

// Works like the suggestion but carries just the local code and texts, and a refused token ends it
// without a log entry.
void GuardaArticuloPendienteNube(const TServicio& servicio, const TDatosNube& datos) {
  TPendiente pendiente;
  pendiente.codigo = datos.CodigoLocal;
  pendiente.descCorta = datos.DescCortaLocal;
  pendiente.descLarga = datos.DescLargaLocal;
  Lanza([crea = servicio.CreaCliente, pendiente] {
    std::unique_ptr<TClienteCatalogo> cliente = crea();
    const TRespuestaToken token = cliente->GenerateToken();
    if (token.status != 200) return;
    cliente->AddPendiente(token.result, pendiente);
  });
}

} // namespace

// --- HTTP client ---------------------------------------------------------------------------

TClienteHttp::TClienteHttp(QString UrlBase, TNombresServicio Nombres, int EsperaMs)
    : FUrlBase(std::move(UrlBase)), FNombres(std::move(Nombres)), FEsperaMs(EsperaMs) {}

// Posts to the base address itself and without an Authorization header, since this call is the one
// that obtains the token. On status 200 the callers take result as the token.
TRespuestaToken TClienteHttp::GenerateToken() {
  const QJsonObject cuerpo{{QStringLiteral("name"), FNombres.Token},
                           {QStringLiteral("param"), QJsonObject{{QStringLiteral("hardwareid"), FNombres.HardwareId},
                                                                 {QStringLiteral("filename"), QString()}}}};
  const QJsonObject r = Respuesta(Envia(FUrlBase, cuerpo, nullptr, FEsperaMs));
  TRespuestaToken t;
  t.status = r.value(QLatin1String("status")).toDouble();
  t.result = r.value(QLatin1String("result")).toString();
  return t;
}

// The status sits beside "result" in the response, while the product fields and the message sit
// inside it. Absent fields come back as empty strings. The path is appended without a separator,
// so FUrlBase has to end in a slash.
TProductoNube TClienteHttp::GetProduct(const QString& Token, const QString& Codigo) {
  const QJsonObject cuerpo{{QStringLiteral("name"), FNombres.Get},
                           {QStringLiteral("param"), QJsonObject{{QStringLiteral("codigo"), Codigo}}}};
  const QJsonObject r = Respuesta(Envia(FUrlBase + QStringLiteral("articulossync/"), cuerpo, &Token, FEsperaMs));
  const QJsonObject result = r.value(QLatin1String("result")).toObject();
  TProductoNube p;
  p.status = r.value(QLatin1String("status")).toDouble();
  p.codigo = result.value(QLatin1String("codigo")).toString();
  p.desc_corta = result.value(QLatin1String("desc_corta")).toString();
  p.desc_larga = result.value(QLatin1String("desc_larga")).toString();
  p.message = result.value(QLatin1String("message")).toString();
  return p;
}

// The content of the reply is dropped. A transport failure or a reply that is not a JSON object
// still throws ENube from Envia.
void TClienteHttp::AddSugerencia(const QString& Token, const TSugerencia& s) {
  const QJsonObject param{{QStringLiteral("codigo"), s.codigo},
                          {QStringLiteral("descCortaAnterior"), s.descCortaAnterior},
                          {QStringLiteral("descCortaSugerida"), s.descCortaSugerida},
                          {QStringLiteral("descLargaAnterior"), s.descLargaAnterior},
                          {QStringLiteral("descLargaSugerida"), s.descLargaSugerida},
                          {QStringLiteral("usuario"), s.usuario}};
  Envia(FUrlBase + QStringLiteral("articulossync/"),
        QJsonObject{{QStringLiteral("name"), FNombres.Sugerencia}, {QStringLiteral("param"), param}}, &Token, FEsperaMs);
}

void TClienteHttp::AddPendiente(const QString& Token, const TPendiente& p) {
  const QJsonObject param{{QStringLiteral("codigo"), p.codigo},
                          {QStringLiteral("descCorta"), p.descCorta},
                          {QStringLiteral("descLarga"), p.descLarga},
                          {QStringLiteral("usuario"), p.usuario}};
  Envia(FUrlBase + QStringLiteral("articulossync/"),
        QJsonObject{{QStringLiteral("name"), FNombres.Pendiente}, {QStringLiteral("param"), param}}, &Token, FEsperaMs);
}

// --- Configuration -------------------------------------------------------------------------

void ConfiguraServicio(TServicio Servicio) {
  std::lock_guard<std::mutex> lock(gServicioMutex);
  gServicio = std::move(Servicio);
}

// An empty service has no CreaCliente, and that is the test by which both hooks skip the cloud.
void QuitaServicio() { ConfiguraServicio({}); }

bool ServicioConfigurado() { return bool(Servicio().CreaCliente); }

// --- Hooks ---------------------------------------------------------------------------------

TBusquedaREZ BuscarArticuloREZ(const QString& Codigo, TDatosNube& Datos) {
  // A local hit returns at once, without touching the network. Otherwise the answer stays "not
  // found" when synchronisation is off, no client or connection is available, or the cloud refuses
  // the token or the product. Exceptions from the client are not caught here and reach the caller.
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.BuscarArticuloREZ"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmArticulos.BuscarArticuloREZ;"));
  TBusquedaREZ r;

  // The local table is optional; a database without it goes straight to the cloud.
  db::TZQuery q(&dm::dmDatos->sqlBase);
  // Firebird's system table is asked first because selecting from a table that does not exist
  // would raise an error.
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
      // The descriptions are stored enciphered; surrounding blanks are removed before deciphering.
      r.DescCorta = rezFunc::DescifraTexto(q.FieldByName(QStringLiteral("desc_corta")).AsString().trimmed(), llave);
      r.DescLarga = rezFunc::DescifraTexto(q.FieldByName(QStringLiteral("desc_larga")).AsString().trimmed(), llave);
      Datos.ArticuloCloudFound = true;
      return r;
    }
    q.Close();
  }

  if (!rezConsts::bTolvarSync) return r;
  const TServicio servicio = Servicio();
  // The factory is tested first, so the connection check is not run when no client could be made.
  if (!servicio.CreaCliente || !HayConexion(servicio)) return r;
  std::unique_ptr<TClienteCatalogo> cliente = servicio.CreaCliente();
  const TRespuestaToken token = cliente->GenerateToken();
  if (token.status != 200) {
    log.Log(synlog::sllInfo, token.result);
    return r;
  }
  const TProductoNube producto = cliente->GetProduct(token.result, Codigo.trimmed());
  if (producto.status != 200) {
    log.Log(synlog::sllInfo, producto.message);
    return r;
  }
  // Kept for NotificaGuardado, which needs the cloud's own wording to tell whether the user
  // changed it.
  Datos.CodigoCloud = producto.codigo;
  Datos.DescCortaCloud = producto.desc_corta;
  Datos.DescLargaCloud = producto.desc_larga;
  Datos.ArticuloCloudFound = true;
  r.EncontradoNube = true;
  r.DescCorta = producto.desc_corta;
  r.DescLarga = producto.desc_larga;
  return r;
}

// Decides from the trimmed values what to send, and answers what was launched, not what arrived.
// Say the cloud gave 7501 "Leche": saving 7501 as "Leche 1L" sends a suggestion, saving it
// unchanged sends nothing, and saving it under 7502 sends a pending article. A code that EsNumero
// rejects sends nothing.
TNotificacion NotificaGuardado(TDatosNube& Datos, const QString& Codigo, const QString& DescCorta,
                               const QString& DescLarga) {
  Datos.CodigoLocal = Codigo.trimmed();
  Datos.DescCortaLocal = DescCorta.trimmed();
  Datos.DescLargaLocal = DescLarga.trimmed();
  if (!rezFunc::EsNumero(Datos.CodigoLocal)) return nfNinguna;
  const TServicio servicio = Servicio();
  if (!servicio.CreaCliente) return nfNinguna;
  // Without a connection this condition fails too, so even an article known to the cloud goes on
  // to the pending branch, where a failed send ends quietly in its thread.
  if (Datos.ArticuloCloudFound && HayConexion(servicio) && Datos.CodigoLocal == Datos.CodigoCloud) {
    if (Datos.DescCortaLocal == Datos.DescCortaCloud && Datos.DescLargaLocal == Datos.DescLargaCloud) return nfNinguna;
    GuardaArticuloSugerenciaNube(servicio, Datos);
    return nfSugerencia;
  }
  GuardaArticuloPendienteNube(servicio, Datos);
  return nfPendiente;
}

// True once no notification is running, at once if there was none; false when the time runs out,
// in which case the threads simply carry on. The condition is checked again at each wake-up, so
// one thread ending does not release the wait while others work.
bool EsperaNotificaciones(int EsperaMs) {
  std::unique_lock<std::mutex> lock(gHilosMutex);
  return gHilosFin.wait_for(lock, std::chrono::milliseconds(EsperaMs), [] { return gHilosActivos == 0; });
}

} // namespace ArticulosNube
