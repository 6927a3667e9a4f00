/*
 * Makes blocking HTTPS calls out of Qt's asynchronous network replies. Envia and Descarga take the
 * same path: PreparaPeticion checks and builds the request, Espera runs a local event loop while
 * signal handlers collect the body, and the outcome is then sorted into exceptions. The handlers'
 * own aborts are looked at first, then the deadlines, then network errors, because Qt reports an
 * abort of whatever cause as a cancelled operation. Each call has its own network manager; what
 * calls share is the time limits, held in atomics, and the added authorities, behind a mutex. The
 * last part keeps enciphered request names and deciphers them on demand.
 */
#include "online/cloud/ApiRestTransporte.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/rezTypes.h"
#include "platform/ini/IniFiles.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <mutex>

namespace ApiRest::Transporte {

namespace {

// Atomics, since a setter can run on one thread while a call on another reads the value.
std::atomic<int> gEspera{15000};
std::atomic<int> gLimiteConsulta{kLimiteConsultaMs};
std::atomic<int> gLimiteDescarga{kLimiteDescargaMs};
// Guards gAutoridades; take it for every read or change of the list.
std::mutex gAutoridadesMutex;
QList<QSslCertificate> gAutoridades;

// Answers a copy made under the lock, so a request being built is not disturbed by an authority
// added meanwhile.
QList<QSslCertificate> AutoridadesAgregadas() {
  std::lock_guard<std::mutex> lock(gAutoridadesMutex);
  return gAutoridades;
}

// Errors that say the exchange itself failed (connection, TLS, time-out, a broken reply), as
// opposed to an HTTP status, which is not looked at: the body decides.
bool FallaDeRed(const QNetworkReply& r) {
  const QNetworkReply::NetworkError e = r.error();
  if (e == QNetworkReply::NoError)
    return false;
  // Without a status no HTTP reply arrived, so whatever the error is, there is no body to judge.
  if (!r.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
    return true;
  // Relies on the numeric order of Qt's error codes. Below ContentAccessDenied lie connection and
  // proxy errors, which can still strike after a status has come: a 200 cut off midway gives
  // RemoteHostClosedError and counts as a failure. A 404 (ContentNotFoundError, 203) or a 500
  // (InternalServerError, 401) falls outside both ranges, so its body goes back to the caller.
  return e < QNetworkReply::ContentAccessDenied ||
         (e >= QNetworkReply::ProtocolUnknownError && e <= QNetworkReply::ProtocolFailure);
}

// What went wrong in an exchange, in a sentence for the user; the network layer's own text
// (in English) follows in parentheses for whoever reads the log.
QString MotivoDeRed(const QNetworkReply& r) {
  QString motivo;
  switch (r.error()) {
  case QNetworkReply::ConnectionRefusedError:
    motivo = QStringLiteral("el servicio rechazó la conexión");
    break;
  case QNetworkReply::RemoteHostClosedError:
    motivo = QStringLiteral("el servicio cerró la conexión antes de terminar");
    break;
  case QNetworkReply::HostNotFoundError:
    motivo = QStringLiteral("no se encontró el servidor del servicio");
    break;
  case QNetworkReply::SslHandshakeFailedError:
    motivo = QStringLiteral("no se pudo establecer la conexión segura con el servicio");
    break;
  case QNetworkReply::TooManyRedirectsError:
    motivo = QStringLiteral("el servicio redirigió demasiadas veces");
    break;
  case QNetworkReply::InsecureRedirectError:
    motivo = QStringLiteral("el servicio redirigió a otra dirección, que no se siguió");
    break;
  case QNetworkReply::TemporaryNetworkFailureError:
  case QNetworkReply::NetworkSessionFailedError:
    motivo = QStringLiteral("la red no está disponible");
    break;
  // Proxy errors, among others, end here. Cancelled and timed-out transfers do not reach this
  // function, because RevisaPlazos has thrown for them before.
  default:
    motivo = QStringLiteral("no se pudo comunicar con el servicio");
    break;
  }
  // Both values go into one arg() call, so a percent sign inside Qt's text is not taken for a
  // placeholder.
  return QStringLiteral("%1 (%2)").arg(motivo, r.errorString());
}

} // namespace

// A blank UrlNube counts as none. The address is handed on as read: a scheme other than https is
// refused later by PreparaPeticion, and RegisterEquipo appends its path directly, with no slash
// put in between.
QString UrlBase() {
  const QString url = ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Servicios"), QStringLiteral("UrlNube"), QString());
  return url.isEmpty() ? rezFunc::ObtieneUrlServicio() : url;
}

namespace {

// The request of every call: HTTPS only, the system's trust plus the added authorities, the
// wait without progress; the loopback without proxy.
QNetworkRequest PreparaPeticion(QNetworkAccessManager& red, const QString& url, const QString* token) {
  const QUrl direccion(url);
  // A text that does not parse as an address has an empty scheme and is refused here too, before
  // anything is sent.
  if (direccion.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
    throw ERed(QStringLiteral("%1: el servicio sólo se llama por HTTPS").arg(url));
  const QString host = direccion.host();
  const QHostAddress ip(host);
  // The loopback never goes through a proxy.
  if (host == QLatin1String("localhost") || (!ip.isNull() && ip.isLoopback()))
    red.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest peticion(direccion);
  peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  // A null pointer means a call without authorization, such as the workstation registration.
  if (token) {
    // The token comes from the service's own reply; a control character in it (a line break
    // would add headers or end them early) never reaches the request.
    for (const QChar c : *token)
      if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        throw EConversion(QStringLiteral("%1: el token que dio el servicio no es válido").arg(url));
    peticion.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8());
  }
  // Qt restarts this timer whenever bytes move. Zero switches it off, which leaves the overall
  // limit in Espera as the time limit.
  peticion.setTransferTimeout(gEspera.load());
  // The token goes to the service's own origin only: a redirect elsewhere is not followed.
  peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  // A copy of the default configuration: the changes below hold for this request and leave the
  // process-wide default alone.
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setProtocol(QSsl::TlsV1_2OrLater);
  // A certificate that fails the check ends the exchange with SslHandshakeFailedError, as nothing
  // here tells the reply to ignore TLS errors.
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QList<QSslCertificate> agregadas = AutoridadesAgregadas();
  if (!agregadas.isEmpty()) {
    // Read once, by the first call that finds an added authority, and kept for the life of the
    // process. setCaCertificates replaces the whole list, so the system's certificates have to be
    // joined in or public servers would no longer be accepted.
    static const QList<QSslCertificate> sistema = QSslConfiguration::systemCaCertificates();
    ssl.setCaCertificates(sistema + agregadas);
  }
  peticion.setSslConfiguration(ssl);
  return peticion;
}

// Why Espera returned. Terminada covers every end that its two timers did not cause, including a
// network error, the transfer timeout and an abort by the body handlers; the other two say which
// timer broke the exchange off.
enum class TFin { Terminada, Vencida, Cancelada };

// Waits for the end of the exchange, at most limiteMs in all, and no longer than cancela
// stays false. A look-up holds the window while it waits: painted, but nothing the user does
// is taken.
TFin Espera(QNetworkReply& respuesta, int limiteMs, const std::atomic<bool>* cancela) {
  if (respuesta.isFinished())
    return TFin::Terminada;
  TFin fin = TFin::Terminada;
  QEventLoop espera;
  // An abort() also emits finished, so this one connection ends the loop for timers and body
  // handlers alike.
  QObject::connect(&respuesta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
  QTimer plazo;
  plazo.setSingleShot(true);
  // The reason is stored before abort(), because abort() emits finished at once. The lambdas hold
  // references to locals, which is sound because both timers are destroyed on return and cannot
  // fire afterwards.
  QObject::connect(&plazo, &QTimer::timeout, &respuesta, [&] {
    fin = TFin::Vencida;
    respuesta.abort();
  });
  plazo.start(limiteMs);
  QTimer vigia;
  if (cancela) {
    QObject::connect(&vigia, &QTimer::timeout, &respuesta, [&] {
      // The test of fin keeps a later tick from replacing a reason already recorded.
      if (cancela->load() && fin == TFin::Terminada) {
        fin = TFin::Cancelada;
        respuesta.abort();
      }
    });
    // An atomic flag sends no signal, so it is polled; the period is what bounds the delay of a
    // cancellation.
    vigia.start(100);
  }
  // A reply that has already finished will not emit finished again, and the loop would be left
  // without its quit.
  if (!respuesta.isFinished())
    espera.exec(QEventLoop::ExcludeUserInputEvents);
  return fin;
}

// Rounds up, so that a limit under a second is not reported as 0: 15000 gives 15, 1500 gives 2 and
// 1 gives 1.
int Segundos(int ms) { return (ms + 999) / 1000; }

// An exchange that was called off, or ran out of time, whether its overall limit or the wait
// without progress (which the network stack reports as a cancelled or timed-out transfer)
// ended it.
void RevisaPlazos(const QNetworkReply& respuesta, const QString& url, TFin fin, int limiteMs) {
  // fin goes before the reply's error, since an abort by Espera also leaves OperationCanceledError
  // and would read as a stall. The callers must likewise throw for their own aborts before calling
  // this; what then remains as cancelled is the transfer timeout.
  if (fin == TFin::Cancelada)
    throw ECancelada(QStringLiteral("%1: la llamada al servicio se canceló").arg(url));
  if (fin == TFin::Vencida)
    throw EVencido(QStringLiteral("%1: el servicio no terminó de responder en %2 segundos").arg(url).arg(Segundos(limiteMs)));
  if (respuesta.error() == QNetworkReply::OperationCanceledError || respuesta.error() == QNetworkReply::TimeoutError)
    throw EVencido(QStringLiteral("%1: el servicio no envió nada en %2 segundos").arg(url).arg(Segundos(gEspera.load())));
}

} // namespace

QByteArray Envia(const QString& url, const QString& json, const QString* token, const std::atomic<bool>* cancela) {
  // Declared before the reply so that it is destroyed after it. Being local, it also confines the
  // loopback's proxy setting to this call.
  QNetworkAccessManager red;
  const QNetworkRequest peticion = PreparaPeticion(red, url, token);
  std::unique_ptr<QNetworkReply> respuesta(red.post(peticion, json.toUtf8()));
  // The body is taken as it arrives and never beyond kMaximoRespuesta bytes.
  QByteArray cuerpo;
  bool excedido = false;
  // Collects what has arrived, checking the size before reading. The announced length catches an
  // oversized reply early; the running sum catches one with no length or a false one. The limit is
  // 4194304 bytes: with 4194000 held and 500 waiting the sum is 4194500, so the call is broken
  // off, while exactly 4194304 passes.
  const auto toma = [&] {
    if (excedido)
      return;
    const QVariant largo = respuesta->header(QNetworkRequest::ContentLengthHeader);
    if ((largo.isValid() && largo.toLongLong() > kMaximoRespuesta) ||
        cuerpo.size() + respuesta->bytesAvailable() > kMaximoRespuesta) {
      // Set before abort(), so that a handler triggered by the abort returns at once.
      excedido = true;
      respuesta->abort();
      return;
    }
    cuerpo += respuesta->readAll();
  };
  // Lets an excessive announced length be refused as soon as the headers are in.
  QObject::connect(respuesta.get(), &QNetworkReply::metaDataChanged, respuesta.get(), toma);
  QObject::connect(respuesta.get(), &QNetworkReply::readyRead, respuesta.get(), toma);
  // Read once, so the timer and the error text use the same figure even if the setter runs
  // meanwhile.
  const int limite = gLimiteConsulta.load();
  const TFin fin = Espera(*respuesta, limite, cancela);
  // Picks up bytes still buffered when the reply finished. After a deadline or a cancellation the
  // body is dropped anyway.
  if (fin == TFin::Terminada)
    toma();
  if (excedido)
    throw ERed(QStringLiteral("%1: la respuesta del servicio supera el tamaño máximo de %2 MB")
                   .arg(url)
                   .arg(kMaximoRespuesta / (1024 * 1024)));
  RevisaPlazos(*respuesta, url, fin, limite);
  if (FallaDeRed(*respuesta))
    throw ERed(QStringLiteral("%1: %2").arg(url, MotivoDeRed(*respuesta)));
  return cuerpo;
}

TDescarga Descarga(const QString& url, const QString& json, const QString* token, QIODevice& destino,
                   const std::function<void(qint64, qint64)>& avance, qint64 maximo, const std::atomic<bool>* cancela) {
  QNetworkAccessManager red;
  QNetworkRequest peticion = PreparaPeticion(red, url, token);
  // The file as the service has it: an encoded body would be decoded on the way, its announced
  // length would count the encoded bytes, and neither its size nor a cut could be checked.
  peticion.setRawHeader("Accept-Encoding", "identity");
  // Null and empty differ here: QString() sends a GET, while an empty but non-null string still
  // sends a POST with an empty body.
  std::unique_ptr<QNetworkReply> respuesta(json.isNull() ? red.get(peticion) : red.post(peticion, json.toUtf8()));
  TDescarga d;
  // These two flags record why vacia broke the transfer off, which the reply's error alone cannot
  // tell.
  bool escrito = true;
  bool fueraDeMedida = false;
  const auto anunciado = [&r = *respuesta] {
    const QVariant v = r.header(QNetworkRequest::ContentLengthHeader);
    return v.isValid() ? v.toLongLong() : qint64(-1);
  };
  // Moves the waiting bytes into destino. An aborted reply is closed, hence the isOpen test before
  // reading.
  const auto vacia = [&] {
    if (!respuesta->isOpen())
      return;
    const QByteArray trozo = respuesta->readAll();
    if (trozo.isEmpty() || !escrito || fueraDeMedida)
      return;
    // A body that cannot be the expected file is not written at all.
    const qint64 largo = anunciado();
    // With maximo 1000, a reply without a length or announcing 1200 is refused at its first piece;
    // one announcing 1000 is stopped when 600 written bytes would be followed by 500 more. A
    // negative maximo skips all this.
    if (maximo >= 0 && (largo < 0 || largo > maximo || d.recibidos + trozo.size() > maximo)) {
      fueraDeMedida = true;
      respuesta->abort();
      return;
    }
    // A short write counts as a failure, as does -1. recibidos grows only by pieces written whole.
    if (destino.write(trozo) != trozo.size()) {
      escrito = false;
      respuesta->abort();
      return;
    }
    d.recibidos += trozo.size();
    // Runs inside a Qt signal handler, so avance must not throw.
    if (avance)
      avance(d.recibidos, anunciado());
  };
  QObject::connect(respuesta.get(), &QNetworkReply::readyRead, respuesta.get(), vacia);
  const int limite = gLimiteDescarga.load();
  const TFin fin = Espera(*respuesta, limite, cancela);
  if (fin == TFin::Terminada)
    vacia();
  // Both flags come before RevisaPlazos, which would report their aborts as a stall. Whatever the
  // exception, bytes already written stay in destino.
  if (!escrito)
    throw EArchivo(QStringLiteral("%1: no se pudo escribir el archivo (%2)").arg(url, destino.errorString()));
  if (fueraDeMedida)
    throw ERed(QStringLiteral("%1: el servicio no envió un archivo de hasta %2 bytes con su tamaño").arg(url).arg(maximo));
  RevisaPlazos(*respuesta, url, fin, limite);
  if (FallaDeRed(*respuesta))
    throw ERed(QStringLiteral("%1: %2").arg(url, MotivoDeRed(*respuesta)));
  // A server may ignore the identity request. A missing header and "identity" both pass; any other
  // encoding is refused, though the body is already in destino by then.
  const QByteArray codificacion = respuesta->rawHeader("Content-Encoding").trimmed().toLower();
  if (!codificacion.isEmpty() && codificacion != "identity")
    throw ERed(QStringLiteral("%1: el servicio envió el archivo codificado (%2)").arg(url, QString::fromLatin1(codificacion)));
  // The status is passed on without being judged: the body of a 404 has been written to destino
  // like any other. Nor is recibidos compared with anunciado here; both are left to the caller.
  d.http = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  d.anunciado = anunciado();
  return d;
}

QString TextoUtf8(const QByteArray& cuerpo) {
  // Stateless makes a sequence cut off at the end an error instead of something kept for a next
  // piece: a body ending in a lone C3, the first byte of "é", is refused.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder converts when its result is assigned to a QString, so the type must stay spelled
  // out: with auto, hasError would be asked before any decoding.
  const QString texto = utf8(cuerpo);
  if (utf8.hasError())
    throw EConversion(QStringLiteral("La respuesta del servicio no está en UTF-8"));
  return texto;
}

// A new value serves the calls that start later; timers already running keep theirs.
int EsperaSinProgreso() { return gEspera.load(); }
void setEsperaSinProgreso(int ms) { gEspera.store(ms); }
int LimiteConsulta() { return gLimiteConsulta.load(); }
void setLimiteConsulta(int ms) { gLimiteConsulta.store(ms); }
int LimiteDescarga() { return gLimiteDescarga.load(); }
void setLimiteDescarga(int ms) { gLimiteDescarga.store(ms); }

void ConfiaEnAutoridad(const QSslCertificate& autoridad) {
  std::lock_guard<std::mutex> lock(gAutoridadesMutex);
  // Adding the same certificate twice leaves one entry. A request already prepared does not see
  // the addition.
  if (!gAutoridades.contains(autoridad))
    gAutoridades << autoridad;
}

} // namespace ApiRest::Transporte

namespace ApiRest::Constantes {

namespace {
// Each constant is a set of hex pieces in shuffled order, numbered from 0 without gap or repeat.
// Some have an odd number of digits, so a piece need not hold whole bytes. The kUltimo value
// beside each table is the highest number, not the count (five pieces, 4), and must change along
// with the table.
const rezTypes::THexItem kNombreToken[] = {{QStringLiteral("D495569"), 3}, {QStringLiteral("5337303D0D0A"), 4}, {QStringLiteral("44"), 0}, {QStringLiteral("514141"), 1}, {QStringLiteral("414C6C36557053726E4D36534F644D546"), 2}};
constexpr int kUltimoNombreToken = 4;
const rezTypes::THexItem kHardwareId[] = {{QStringLiteral("249747673756544"), 3}, {QStringLiteral("694F512B694"), 5}, {QStringLiteral("7A46766C4850762F4A3837354E5557444E2F6B567"), 2}, {QStringLiteral("38616A"), 4}, {QStringLiteral("4C"), 1}, {QStringLiteral("24D616D4"), 6}, {QStringLiteral("70D0A"), 7}, {QStringLiteral("45514141414F"), 0}};
constexpr int kUltimoHardwareId = 7;
const rezTypes::THexItem kNombreRegistro[] = {{QStringLiteral("6E4644"), 2}, {QStringLiteral("D6F4B6A49477744476D7376"), 1}, {QStringLiteral("4467414141436"), 0}, {QStringLiteral("376A"), 3}, {QStringLiteral("6C4959673D0D0A"), 4}};
constexpr int kUltimoNombreRegistro = 4;
const rezTypes::THexItem kRutaRegistro[] = {{QStringLiteral("0D0A"), 4}, {QStringLiteral("513D"), 3}, {QStringLiteral("6F696470646258"), 2}, {QStringLiteral("793646724B4146585838"), 1}, {QStringLiteral("434141414146447045"), 0}};
constexpr int kUltimoRutaRegistro = 4;
const rezTypes::THexItem kNombreAdd[] = {{QStringLiteral("336F4D344662542F66714E623875616F3D0D0A"), 4}, {QStringLiteral("4E38"), 1}, {QStringLiteral("496C"), 3}, {QStringLiteral("4477414141"), 0}, {QStringLiteral("6758"), 2}};
constexpr int kUltimoNombreAdd = 4;
const rezTypes::THexItem kNombreGet[] = {{QStringLiteral("53463504D4B494D3"), 3}, {QStringLiteral("1414648672B38493"), 1}, {QStringLiteral("D0D0A"), 4}, {QStringLiteral("4477414"), 0}, {QStringLiteral("970544579387A506"), 2}};
constexpr int kUltimoNombreGet = 4;
const rezTypes::THexItem kNombreSugerencia[] = {{QStringLiteral("263494E783172300D0A"), 7}, {QStringLiteral("2F465A59426"), 3}, {QStringLiteral("4F75794558615970316E56"), 2}, {QStringLiteral("15A5173624"), 6}, {QStringLiteral("47514141414"), 0}, {QStringLiteral("44C39"), 1}, {QStringLiteral("4374878546A717669345"), 4}, {QStringLiteral("87"), 5}};
constexpr int kUltimoNombreSugerencia = 7;
const rezTypes::THexItem kNombrePendiente[] = {{QStringLiteral("524B76"), 3}, {QStringLiteral("47414141414"), 0}, {QStringLiteral("37"), 4}, {QStringLiteral("4706A423671392B35785A6F534E6D7A756A2F69667656440D0"), 6}, {QStringLiteral("E6"), 1}, {QStringLiteral("A6F77523379785547"), 2}, {QStringLiteral("645A536C624"), 5}, {QStringLiteral("A"), 7}};
constexpr int kUltimoNombrePendiente = 7;
} // namespace

// Each of these deciphers its table anew on every call; nothing is cached here.
QString NombreToken() { return rezFunc::LeeConstanteCifrada(kNombreToken, kUltimoNombreToken); }
QString HardwareId() { return rezFunc::LeeConstanteCifrada(kHardwareId, kUltimoHardwareId); }
QString NombreRegistro() { return rezFunc::LeeConstanteCifrada(kNombreRegistro, kUltimoNombreRegistro); }
QString RutaRegistro() { return rezFunc::LeeConstanteCifrada(kRutaRegistro, kUltimoRutaRegistro); }
QString NombreAdd() { return rezFunc::LeeConstanteCifrada(kNombreAdd, kUltimoNombreAdd); }
QString NombreGet() { return rezFunc::LeeConstanteCifrada(kNombreGet, kUltimoNombreGet); }
QString NombreSugerencia() { return rezFunc::LeeConstanteCifrada(kNombreSugerencia, kUltimoNombreSugerencia); }
QString NombrePendiente() { return rezFunc::LeeConstanteCifrada(kNombrePendiente, kUltimoNombrePendiente); }

} // namespace ApiRest::Constantes
