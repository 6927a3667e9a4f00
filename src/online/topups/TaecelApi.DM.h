#pragma once
// The exchange channel with the top-up service (HTTPS form POSTs answered with JSON).
//
// TDmTaecel (instance DmTaecel) is the main thread's channel, one exchange at a time. A
// worker thread never touches it: it calls Intercambia, which builds a client of its own
// for that exchange and frees it at the end, so any thread may call it.
//
// Transport: HTTPS only, TLS 1.2 or later, certificate and host name always checked against
// the system's trust store. The base address is kUrlTaecel unless config.ini [Servicios]
// UrlTaecel names another one. A transport failure (time-out, refused or lost connection,
// TLS failure) is status 0 with the error's class name and message.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <optional>

class QSslCertificate;

namespace TaecelApi::DM {

inline constexpr auto kUrlTaecel = "https://taecel.com";
inline constexpr int kTimeoutRequestMs = 80000;   // RequestTXN
inline constexpr int kTimeoutStatusMs = 15000;    // each StatusTXN attempt
// The largest reply taken from the service; a larger one is a failed exchange.
inline constexpr qint64 kMaximoRespuesta = 4 * 1024 * 1024;
// The names of the form's fields, in the order they go.
using TCampos = QList<QPair<QString, QString>>;

struct TRespuesta {
  int Status = 0;            // HTTP status; 0 when no reply arrived
  QByteArray Cuerpo;         // the body of a status-200 reply
  QString ErrorClase;        // transport failure: the error's class name
  QString ErrorMensaje;      //   and message
  bool Fallo() const { return !ErrorClase.isEmpty(); }
  // The body as a JSON object; false when it is none.
  bool Objeto(QJsonObject& objeto) const;
};

// The base address in use (without a trailing "/").
QString UrlBase();
// "https://host" + ruta ("/app/api/RequestTXN").
QString UrlEndpoint(const QString& ruta);

// One POST of the form to the endpoint, waiting at most TimeoutMs for the whole reply (a
// total limit, however slowly the bytes come); a reply above kMaximoRespuesta is refused.
TRespuesta Intercambia(const QString& ruta, const TCampos& campos, int TimeoutMs);

// Test seam: certificates trusted as authorities in addition to the system's ones (a
// loopback service's own certificate). Checks stay on; an empty list trusts only the system.
void ConfiaCertificados(const QList<QSslCertificate>& certificados);

// "success" of a reply as text decided by TextoABool: true/false in any letter case; any
// other text or no such key: unrecognised (nullopt).
std::optional<bool> LeeSuccess(const QJsonObject& objeto);

class TDmTaecel : public QObject {
  Q_OBJECT
public:
  explicit TDmTaecel(QObject* owner = nullptr);
  ~TDmTaecel() override;
  // One exchange on the main thread's channel.
  TRespuesta Ejecuta(const QString& ruta, const TCampos& campos, int TimeoutMs = kTimeoutRequestMs);
};

extern TDmTaecel* DmTaecel;

} // namespace TaecelApi::DM
