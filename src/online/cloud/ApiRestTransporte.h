#pragma once
// The one transport of the cloud service: a JSON request POSTed over HTTPS (certificate and
// host name checked against the system's trust store, TLS 1.2 or later), its reply body read
// back. Redirects are followed only within the same origin (scheme, host and port), so the
// token never reaches another host. Each call may wait at most EsperaSinProgreso() ms without
// a byte moving, and has an overall limit besides, so that a server trickling a byte now and
// then is given up on too: a look-up (Envia) LimiteConsulta(), a download LimiteDescarga().
// Used on the caller's thread; while it waits, a main thread keeps painting but takes no user
// input.
#include "online/cloud/ApiRestJson.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

class QIODevice;
class QSslCertificate;

namespace ApiRest::Transporte {

// The service could not be reached or broke off: refused or lost connection, TLS failure,
// time-out (EVencido). The text names the address.
class ERed : public std::runtime_error {
public:
  explicit ERed(const QString& mensaje) : std::runtime_error(mensaje.toStdString()) {}
};

// The call ran out of time: no byte for EsperaSinProgreso(), or not finished within its
// overall limit. The text says which, in seconds.
class EVencido : public ERed {
public:
  using ERed::ERed;
};

// A call broken off because its caller asked to stop (the program is ending).
class ECancelada : public ERed {
public:
  using ERed::ERed;
};

// The reply could not be kept on this machine: its file or folder could not be made or
// written (a full disk, a folder without room or rights). The text names the file.
class EArchivo : public ERed {
public:
  using ERed::ERed;
};

// The service's base address: config.ini [Servicios] UrlNube when present, else the one
// built into the program (rezFunc::ObtieneUrlServicio).
QString UrlBase();

// The largest reply body Envia takes; a larger one is refused (ERed).
inline constexpr qint64 kMaximoRespuesta = 4 * 1024 * 1024;

// POSTs json (UTF-8, "application/json", "Authorization: Bearer <token>" when token is
// given) to url and answers the reply body, whatever the HTTP status. Throws ERed, or
// EConversion for a token with a control character in it (nothing is sent). When
// cancela (watched from any thread) turns true the exchange is broken off within 0.1 s
// (ECancelada); the same holds for Llama and Descarga.
QByteArray Envia(const QString& url, const QString& json, const QString* token = nullptr,
                 const std::atomic<bool>* cancela = nullptr);

// One call: the request as JSON to url, its reply read into respuesta. An empty body or
// JSON null leaves respuesta empty (no reply: the call failed); a failure throws (ERed, or
// EConversion for a body that is no JSON object) and leaves respuesta as it was.
// The reply body as text; EConversion when it is not UTF-8 (a text in another encoding would
// be read with its accented letters replaced).
QString TextoUtf8(const QByteArray& cuerpo);

template <class R>
void Llama(const TMensaje& peticion, const QString& url, const QString* token, std::unique_ptr<R>& respuesta,
           const std::atomic<bool>* cancela = nullptr) {
  const QByteArray cuerpo = Envia(url, peticion.ToJsonString(), token, cancela);
  try {
    respuesta = R::FromJsonString(TextoUtf8(cuerpo));
  } catch (const EConversion& e) {
    throw EConversion(url + QStringLiteral(": ") + QString::fromStdString(e.what()));
  }
}

// What a download brought: the HTTP status, the length the reply announced (-1: none) and
// the bytes written.
struct TDescarga {
  int http = 0;
  qint64 anunciado = -1;
  qint64 recibidos = 0;
};

// Like Envia, but the reply body goes into destino as it arrives instead of into memory;
// avance (when given) gets the bytes so far and the announced length (-1: none) after each
// piece, on the calling thread. A null json sends a GET instead of the POST. Throws ERed on
// a failed exchange (also one that broke off or stalled), EArchivo when destino refuses a
// write, EConversion for a token as Envia does.
// With maximo >= 0 the reply must announce its length, at most maximo bytes: one that does
// not is broken off at its first bytes (ERed), before they reach destino.
TDescarga Descarga(const QString& url, const QString& json, const QString* token, QIODevice& destino,
                   const std::function<void(qint64 recibidos, qint64 anunciado)>& avance = {}, qint64 maximo = -1,
                   const std::atomic<bool>* cancela = nullptr);

// The wait without progress of each call, in ms (15000 unless changed).
int EsperaSinProgreso();
void setEsperaSinProgreso(int ms);

// The overall limit of a look-up: the cashier's window waits for it (token plus catalogue
// look-up) and a JSON reply is small.
inline constexpr int kLimiteConsultaMs = 30000;
// The overall limit of a download: an installer of some hundred MB over a slow shop line.
inline constexpr int kLimiteDescargaMs = 30 * 60 * 1000;
int LimiteConsulta();
void setLimiteConsulta(int ms);
int LimiteDescarga();
void setLimiteDescarga(int ms);

// Trusts one more certificate authority besides the system's, in this process only (the
// tests' own certificate). Nothing turns the checks off.
void ConfiaEnAutoridad(const QSslCertificate& autoridad);

} // namespace ApiRest::Transporte

// The request names the service dispatches on, the token request's workstation id and the
// registration path; stored enciphered, read with rezFunc::LeeConstanteCifrada.
namespace ApiRest::Constantes {
QString NombreToken();
QString HardwareId();
QString NombreRegistro();
QString RutaRegistro();
QString NombreAdd();
QString NombreGet();
QString NombreSugerencia();
QString NombrePendiente();
} // namespace ApiRest::Constantes
