/*
 * Performs one HTTPS form POST per call and returns the status and body, or an error class and
 * message. Intercambia does the whole job: it takes the address from the configuration, encodes
 * the fields, sends them from a read-once device and runs a local event loop until the reply
 * finishes, grows too large or runs out of time. Each call builds its own network manager; the
 * list of extra certificates is shared between calls and guarded by a mutex. TDmTaecel::Ejecuta
 * passes straight through to the same function.
 */
#include "online/topups/TaecelApi.DM.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"

#include <QEventLoop>
#include <QIODevice>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <mutex>

namespace TaecelApi::DM {

TDmTaecel* DmTaecel = nullptr;

namespace {

// The mutex and the list are function-local statics, built on first use, so they do not depend on
// the order in which other units initialise. Code that touches Confianza must hold this lock.
std::mutex& MutexConfianza() {
  static std::mutex m;
  return m;
}
QList<QSslCertificate>& Confianza() {
  static QList<QSslCertificate> lista;
  return lista;
}

// Encoding names and values keeps a "&" or "=" inside a value from splitting the form: a = "1&2"
// and b = "x y" become a=1%262&b=x%20y.
QByteArray Formulario(const TCampos& campos) {
  QByteArray cuerpo;
  for (const auto& [nombre, valor] : campos) {
    if (!cuerpo.isEmpty()) cuerpo += '&';
    cuerpo += QUrl::toPercentEncoding(nombre) + '=' + QUrl::toPercentEncoding(valor);
  }
  return cuerpo;
}

// The form's body as a device that can be read once only: when the connection drops before
// any answer, the network stack would send the request again on a new connection (a second
// top-up); a body it cannot rewind makes that a failed exchange instead.
class TCuerpoUnaVez : public QIODevice {
public:
  // Opened here because the network manager reads only from a device that is already open.
  explicit TCuerpoUnaVez(const QByteArray& datos) : FDatos(datos) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  // The base class adds the bytes it has already pulled into its own buffer but not yet handed
  // out.
  qint64 bytesAvailable() const override { return FDatos.size() - FPos + QIODevice::bytesAvailable(); }

protected:
  // On a sequential device -1 means the end and 0 means nothing for now. Ten bytes read eight at a
  // time give 8, then 2, then -1.
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = std::min(maxSize, qint64(FDatos.size()) - FPos);
    if (n <= 0) return FPos >= FDatos.size() ? -1 : 0;
    std::memcpy(data, FDatos.constData() + FPos, size_t(n));
    FPos += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray FDatos;
  qint64 FPos = 0;
};

} // namespace

// objeto is written only on success, so a false result leaves the caller's object as it was.
bool TRespuesta::Objeto(QJsonObject& objeto) const {
  if (Status != 200) return false;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(Cuerpo, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  objeto = doc.object();
  return true;
}

QString UrlBase() {
  QString url = QString::fromLatin1(kUrlTaecel);
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QString otra = ini.ReadString(QStringLiteral("Servicios"), QStringLiteral("UrlTaecel"), QString()).trimmed();
  if (!otra.isEmpty()) url = otra;
  while (url.endsWith(QLatin1Char('/'))) url.chop(1);
  // All trailing slashes are gone by now, since each ruta brings its own leading one.
  return url;
}

QString UrlEndpoint(const QString& ruta) { return UrlBase() + ruta; }

void ConfiaCertificados(const QList<QSslCertificate>& certificados) {
  std::lock_guard<std::mutex> lock(MutexConfianza());
  Confianza() = certificados;
}

// The first key that matches in any letter case decides. A boolean is turned into text so that
// both forms pass through the same rule; a number, null or list is unrecognised, which callers can
// tell apart from false.
std::optional<bool> LeeSuccess(const QJsonObject& objeto) {
  for (auto it = objeto.begin(); it != objeto.end(); ++it) {
    if (it.key().compare(QLatin1String("success"), Qt::CaseInsensitive) != 0) continue;
    QString texto;
    if (it.value().isBool()) texto = it.value().toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (it.value().isString()) texto = it.value().toString();
    else return std::nullopt;
    bool error = false;
    const bool valor = rezFunc::TextoABool(texto, error);
    if (error) return std::nullopt;
    return valor;
  }
  return std::nullopt;
}

TRespuesta Intercambia(const QString& ruta, const TCampos& campos, int TimeoutMs) {
  TRespuesta r;
  const QUrl url(UrlEndpoint(ruta));
  // The address may come from the configuration file, so it is checked before the form is built. A
  // refusal looks to the caller like any transport failure: Status 0 with ErrorClase set.
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
    // Credentials never leave the machine in clear text.
    r.ErrorClase = QStringLiteral("ETaecelTransporte");
    r.ErrorMensaje = QStringLiteral("Dirección del servicio no válida: ") + url.toString();
    return r;
  }
  QNetworkAccessManager red;
  // Redirects are not followed: a 302 comes back as Status 302 with an empty Cuerpo, and the
  // credentials are not posted to a second address.
  red.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QNetworkRequest peticion(url);
  peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  peticion.setRawHeader("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
  peticion.setRawHeader("Accept-Charset", "UTF-8, *;q=0.8");
  // This limit starts again whenever bytes move, so it catches only a stalled transfer; the plazo
  // timer below bounds the total.
  peticion.setTransferTimeout(TimeoutMs);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  {
    std::lock_guard<std::mutex> lock(MutexConfianza());
    if (!Confianza().isEmpty()) tls.addCaCertificates(Confianza());
  }
  peticion.setSslConfiguration(tls);

  const QByteArray formulario = Formulario(campos);
  // A sequential device cannot tell its size, and Qt requires the length to be set by hand when
  // upload buffering is off.
  peticion.setHeader(QNetworkRequest::ContentLengthHeader, formulario.size());
  peticion.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  TCuerpoUnaVez cuerpo(formulario);
  QNetworkReply* respuesta = red.post(peticion, &cuerpo);
  // The reply is taken as it arrives, never more than kMaximoRespuesta bytes, and the whole
  // exchange ends at TimeoutMs however slowly the bytes come.
  QByteArray recibido;
  bool excedido = false;
  bool vencido = false;
  // Runs on headers, on each arrival and once at the end. A declared length of 5000000 is cut
  // before any body is taken; without one, 4194000 bytes held plus 400 waiting pass the 4194304
  // limit. The flag is set before abort because abort emits signals of its own.
  auto toma = [&] {
    if (excedido) return;
    const QVariant largo = respuesta->header(QNetworkRequest::ContentLengthHeader);
    if ((largo.isValid() && largo.toLongLong() > kMaximoRespuesta) ||
        recibido.size() + respuesta->bytesAvailable() > kMaximoRespuesta) {
      excedido = true;
      respuesta->abort();
      return;
    }
    recibido += respuesta->readAll();
  };
  QEventLoop espera;
  QObject::connect(respuesta, &QNetworkReply::metaDataChanged, respuesta, toma);
  QObject::connect(respuesta, &QNetworkReply::readyRead, respuesta, toma);
  QObject::connect(respuesta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
  QTimer plazo;
  plazo.setSingleShot(true);
  QObject::connect(&plazo, &QTimer::timeout, respuesta, [&] {
    vencido = true;
    respuesta->abort();
  });
  // Once finished has been emitted nothing would quit the loop, so a reply that is already over
  // skips it.
  if (!respuesta->isFinished()) {
    plazo.start(TimeoutMs);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    plazo.stop();
  }
  // Collects what is left after the last readyRead; an aborted exchange has nothing worth taking.
  if (!excedido && !vencido) toma();

  const QVariant estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A status such as 500 keeps its number with an empty Cuerpo and Fallo stays false, so callers
  // must test Status as well.
  if (estado.isValid() && estado.toInt() > 0) {
    r.Status = estado.toInt();
    if (r.Status == 200) r.Cuerpo = recibido;
  }
  // Qt also reports an error for statuses like 404, so the error counts only together with 200,
  // where it means the body was cut short.
  if (excedido || vencido || r.Status == 0 || (respuesta->error() != QNetworkReply::NoError && r.Status == 200)) {
    // No whole reply: whatever arrived is not an answer.
    r.Status = 0;
    r.Cuerpo.clear();
    r.ErrorClase = QStringLiteral("ETaecelTransporte");
    // Seconds are rounded up in the message: 15000 ms reads as 15 and 15500 ms as 16.
    if (excedido)
      r.ErrorMensaje = QStringLiteral("La respuesta del servicio supera el tamaño máximo de %1 MB.")
                           .arg(kMaximoRespuesta / (1024 * 1024));
    // The time limit ends the request as "canceled": the cashier reads why in Spanish.
    else if (vencido || respuesta->error() == QNetworkReply::OperationCanceledError ||
             respuesta->error() == QNetworkReply::TimeoutError)
      r.ErrorMensaje = QStringLiteral("El servicio no respondió en %1 segundos.").arg((TimeoutMs + 999) / 1000);
    else
      r.ErrorMensaje = respuesta->errorString();
  }
  // Deleted before the locals go: the reply reads from cuerpo, and its handlers hold references to
  // variables of this function.
  delete respuesta;
  return r;
}

TDmTaecel::TDmTaecel(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("DmTaecel")); }

TDmTaecel::~TDmTaecel() {
  // The test keeps the end of one instance from clearing a pointer that names another.
  if (DmTaecel == this) DmTaecel = nullptr;
}

TRespuesta TDmTaecel::Ejecuta(const QString& ruta, const TCampos& campos, int TimeoutMs) {
  return Intercambia(ruta, campos, TimeoutMs);
}

} // namespace TaecelApi::DM
