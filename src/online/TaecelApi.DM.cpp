/*
 * Carries one form-encoded POST to the top-up service and waits for its outcome. Intercambia
 * builds the address from UrlBase, sends the fields over verified TLS and returns either an HTTP
 * status, with the body when it is 200, or Status 0 with an error class and text.
 * TRespuesta::Objeto and LeeSuccess then turn that body into a JSON object and a verdict. The
 * extra trusted certificates are shared by all threads behind a mutex.
 */
#include "online/TaecelApi.DM.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <mutex>

namespace TaecelApi::DM {

TDmTaecel* DmTaecel = nullptr;

namespace {

std::mutex& MutexConfianza() {
  static std::mutex m;
  return m;
}
// Callers must hold MutexConfianza for as long as they use the returned reference.
QList<QSslCertificate>& Confianza() {
  static QList<QSslCertificate> lista;
  return lista;
}

// Names and values are both percent-encoded, so a separator inside a value cannot split a field:
// "a&b" travels as "a%26b".
QByteArray Formulario(const TCampos& campos) {
  QByteArray cuerpo;
  for (const auto& [nombre, valor] : campos) {
    if (!cuerpo.isEmpty()) cuerpo += '&';
    cuerpo += QUrl::toPercentEncoding(nombre) + '=' + QUrl::toPercentEncoding(valor);
  }
  return cuerpo;
}

} // namespace

// On false, objeto keeps its former contents. A JSON array fails as well as broken text, since the
// callers look up named fields.
bool TRespuesta::Objeto(QJsonObject& objeto) const {
  if (Status != 200) return false;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(Cuerpo, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  objeto = doc.object();
  return true;
}

// The ini file is read at each call, so a changed entry applies from the next exchange. Trailing
// slashes go because the endpoint paths begin with one.
QString UrlBase() {
  QString url = QString::fromLatin1(kUrlTaecel);
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QString otra = ini.ReadString(QStringLiteral("Servicios"), QStringLiteral("UrlTaecel"), QString()).trimmed();
  if (!otra.isEmpty()) url = otra;
  while (url.endsWith(QLatin1Char('/'))) url.chop(1);
  return url;
}

QString UrlEndpoint(const QString& ruta) { return UrlBase() + ruta; }

// Replaces the whole list rather than adding to it; an empty list withdraws the extra certificates
// from later exchanges.
void ConfiaCertificados(const QList<QSslCertificate>& certificados) {
  std::lock_guard<std::mutex> lock(MutexConfianza());
  Confianza() = certificados;
}

// An empty result means no verdict, which callers must keep apart from false. The key matches in
// any letter case and the first match decides: true or a text TextoABool accepts gives a value,
// while a number such as 1 gives none.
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
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
    // Credentials never leave the machine in clear text.
    r.ErrorClase = QStringLiteral("ETaecelTransporte");
    r.ErrorMensaje = QStringLiteral("Dirección del servicio no válida: ") + url.toString();
    return r;
  }
  QNetworkAccessManager red;
  // A redirect comes back as its own status, for example 302 with an empty Cuerpo, instead of the
  // credentials being posted on to another address.
  red.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QNetworkRequest peticion(url);
  peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  peticion.setRawHeader("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
  peticion.setRawHeader("Accept-Charset", "UTF-8, *;q=0.8");
  peticion.setTransferTimeout(TimeoutMs);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  {
    std::lock_guard<std::mutex> lock(MutexConfianza());
    if (!Confianza().isEmpty()) tls.addCaCertificates(Confianza());
  }
  peticion.setSslConfiguration(tls);

  QNetworkReply* respuesta = red.post(peticion, Formulario(campos));
  QEventLoop espera;
  QObject::connect(respuesta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
  // A reply already finished would emit no further signal and the loop would never quit, hence the
  // test. User input is held back so that a click cannot re-enter the caller during the wait.
  if (!respuesta->isFinished()) espera.exec(QEventLoop::ExcludeUserInputEvents);

  const QVariant estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (estado.isValid() && estado.toInt() > 0) {
    r.Status = estado.toInt();
    if (r.Status == 200) r.Cuerpo = respuesta->readAll();
  }
  // An HTTP error such as 404 keeps its status and sets no ErrorClase; a 200 cut off midway is
  // turned into Status 0.
  if (r.Status == 0 || (respuesta->error() != QNetworkReply::NoError && r.Status == 200)) {
    // No whole reply: whatever arrived is not an answer.
    r.Status = 0;
    r.Cuerpo.clear();
    r.ErrorClase = QStringLiteral("ETaecelTransporte");
    // The time limit ends the request as "canceled": the cashier reads why in Spanish.
    if (respuesta->error() == QNetworkReply::OperationCanceledError || respuesta->error() == QNetworkReply::TimeoutError)
      r.ErrorMensaje = QStringLiteral("El servicio no respondió en %1 segundos").arg((TimeoutMs + 999) / 1000);
    else
      r.ErrorMensaje = respuesta->errorString();
  }
  delete respuesta;
  return r;
}

TDmTaecel::TDmTaecel(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("DmTaecel")); }

TDmTaecel::~TDmTaecel() {
  // Another instance may have become the global one since, and its pointer must survive this
  // destructor.
  if (DmTaecel == this) DmTaecel = nullptr;
}

TRespuesta TDmTaecel::Ejecuta(const QString& ruta, const TCampos& campos, int TimeoutMs) {
  return Intercambia(ruta, campos, TimeoutMs);
}

} // namespace TaecelApi::DM
