/*
 * Serves scripted HTTPS answers on the loopback and records the requests that bring them. The
 * constructor makes a certificate, starts a thread and opens the server there. A socket's bytes
 * gather until leePeticion finds a whole request; responde then picks the scripted answer and
 * records both, and the answer goes out at once, after a delay, byte by byte, or not at all.
 * Scripts, counters and recorded requests are shared with the test's thread under mutex_, while
 * held answers are touched only on the server's thread, which retiene and suelta reach by blocking
 * calls.
 */
#include "fakes/TaecelFake.h"

#include "online/topups/TaecelApi.DM.h"
#include "platform/ini/IniFiles.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

namespace fakes {

const QString TaecelFake::kRequest = QStringLiteral("/app/api/RequestTXN");
const QString TaecelFake::kStatus = QStringLiteral("/app/api/StatusTXN");

QStringList PeticionTaecel::nombres() const {
  QStringList r;
  for (const auto& c : campos) r << c.first;
  return r;
}

// With a repeated field the first one wins; an absent field and an empty one both give an empty
// string.
QString PeticionTaecel::campo(const QString& nombre) const {
  for (const auto& c : campos)
    if (c.first == nombre) return c.second;
  return {};
}

namespace {

// Called each time bytes arrive, with all gathered so far; false means wait for more and leaves
// campos untouched. With the blank line's position fin at 100 and a Content-Length of 20, it needs
// 124 bytes. Without that header the body counts as empty.
bool leePeticion(const QByteArray& datos, PeticionTaecel& p) {
  const qsizetype fin = datos.indexOf("\r\n\r\n");
  if (fin < 0) return false;
  const QList<QByteArray> lineas = datos.left(fin).split('\n');
  const QList<QByteArray> inicio = lineas.first().trimmed().split(' ');
  p.ruta = inicio.size() > 1 ? QString::fromLatin1(inicio[1]) : QString();
  qsizetype largo = 0;
  for (qsizetype i = 1; i < lineas.size(); ++i) {
    const QByteArray linea = lineas[i].trimmed();
    const qsizetype dos = linea.indexOf(':');
    if (dos > 0 && linea.left(dos).trimmed().toLower() == "content-length") largo = linea.mid(dos + 1).trimmed().toLongLong();
  }
  if (datos.size() - (fin + 4) < largo) return false;
  const QByteArray cuerpo = datos.mid(fin + 4, largo);
  for (const QByteArray& par : cuerpo.split('&')) {
    if (par.isEmpty()) continue;
    const qsizetype igual = par.indexOf('=');
    const QByteArray nombre = igual < 0 ? par : par.left(igual);
    const QByteArray valor = igual < 0 ? QByteArray() : par.mid(igual + 1);
    p.campos.append({QUrl::fromPercentEncoding(nombre), QUrl::fromPercentEncoding(valor)});
  }
  return true;
}

// Connection: close tells the client what the fake does, which is to end the connection after each
// answer.
QByteArray http(int estado, const QByteArray& cuerpo) {
  const QByteArray motivo = estado == 200 ? "OK" : "Error";
  return "HTTP/1.1 " + QByteArray::number(estado) + ' ' + motivo +
         "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(cuerpo.size()) +
         "\r\nConnection: close\r\n\r\n" + cuerpo;
}

QByteArray compacto(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace

// If the certificate cannot be made or read, this returns with no thread or server, puerto_ stays
// 0 and listo() gives false.
TaecelFake::TaecelFake(bool confiable) : confiable_(confiable) {
  reloj_.start();
  const QString llave = dir_.filePath(QStringLiteral("llave.pem"));
  const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), llave, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
    qWarning("the top-up fake cannot make its certificate: %s", openssl.readAllStandardError().constData());
    return;
  }
  QFile fc(cert), fk(llave);
  if (!fc.open(QIODevice::ReadOnly) || !fk.open(QIODevice::ReadOnly)) return;
  certificado_ = QSslCertificate(fc.readAll(), QSsl::Pem);
  llave_ = QSslKey(fk.readAll(), QSsl::Ec, QSsl::Pem);

  hilo_ = new QThread;
  hilo_->setObjectName(QStringLiteral("TaecelFake"));
  hilo_->start();
  servidor_ = new QSslServer;
  servidor_->moveToThread(hilo_);
  // The server must listen on the thread that owns it, since its socket events are delivered
  // there. Blocking until that is done means puerto_ is set when the constructor returns.
  QMetaObject::invokeMethod(
      servidor_,
      [this] {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificado_);
        tls.setPrivateKey(llave_);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        servidor_->setSslConfiguration(tls);
        // Port 0 lets the system choose a free one, so several fakes can run together.
        if (!servidor_->listen(QHostAddress::LocalHost, 0)) qWarning("the top-up fake cannot listen");
        puerto_ = servidor_->serverPort();
        QObject::connect(servidor_, &QTcpServer::pendingConnectionAvailable, servidor_, [this] {
          while (QTcpSocket* s = servidor_->nextPendingConnection()) {
            // Kept between the reads of this one socket, so a request split over several of them
            // is put together.
            auto datos = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, datos] {
              datos->append(s->readAll());
              PeticionTaecel p;
              if (!leePeticion(*datos, p)) return;
              datos->clear();
              int demora = 0;
              int goteo = 0;
              bool corta = false;
              // The answer is fixed here, on arrival: a script set while it is held or delayed no
              // longer changes it.
              const QByteArray respuesta = responde(p, demora, corta, goteo);
              auto envia = [s, respuesta, corta, goteo] {
                if (corta) {
                  s->abort();
                  return;
                }
                // With goteo 10 and 200 bytes, the first byte goes at once, the last after about
                // 1990 ms, and the close follows 10 ms later.
                if (goteo > 0) {
                  auto gotea = std::make_shared<std::function<void(qsizetype)>>();
                  *gotea = [s, respuesta, goteo, gotea](qsizetype i) {
                    if (s->state() != QAbstractSocket::ConnectedState) return;
                    if (i >= respuesta.size()) {
                      s->disconnectFromHost();
                      return;
                    }
                    s->write(respuesta.mid(i, 1));
                    QTimer::singleShot(goteo, s, [gotea, i] { (*gotea)(i + 1); });
                  };
                  (*gotea)(0);
                  return;
                }
                s->write(respuesta);
                s->disconnectFromHost();
              };
              // A held answer whose client has gone meanwhile is dropped.
              auto responde = [vivo = QPointer<QTcpSocket>(s), demora, envia] {
                if (!vivo) return;
                // The socket is the timer's context, so a delayed answer is cancelled when the
                // socket is deleted.
                if (demora > 0) QTimer::singleShot(demora, vivo.data(), envia);
                else envia();
              };
              if (retenido_) retenidas_.append(responde);
              else responde();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
          }
        });
      },
      Qt::BlockingQueuedConnection);
  if (confiable_) TaecelApi::DM::ConfiaCertificados({certificado_});
}

TaecelFake::~TaecelFake() {
  if (confiable_) TaecelApi::DM::ConfiaCertificados({});
  if (!hilo_) return;
  // The server is deleted on its own thread while that thread's event loop still runs, as the
  // blocking call needs it; only then is the loop told to quit.
  QMetaObject::invokeMethod(servidor_, [this] { delete servidor_; }, Qt::BlockingQueuedConnection);
  hilo_->quit();
  hilo_->wait();
  delete hilo_;
}

// Must be called from a thread other than the server's, where the blocking call would wait for
// itself. Answers already sent or delayed are not held back.
void TaecelFake::retiene() {
  QMetaObject::invokeMethod(servidor_, [this] { retenido_ = true; }, Qt::BlockingQueuedConnection);
}

void TaecelFake::suelta() {
  QMetaObject::invokeMethod(
      servidor_,
      [this] {
        retenido_ = false;
        // The list is emptied before the answers run, so each is sent once.
        for (const auto& responde : std::exchange(retenidas_, {})) responde();
      },
      Qt::BlockingQueuedConnection);
}

QString TaecelFake::url() const { return QStringLiteral("https://127.0.0.1:%1").arg(puerto_); }

void TaecelFake::apunta(const QString& archivoIni) const {
  ini::TIniFile ini(archivoIni);
  ini.WriteString(QStringLiteral("Servicios"), QStringLiteral("UrlTaecel"), url());
}

// Starts the count again too, so the next request on this path gets the first answer and "{n}" is
// 1. An empty list makes the path answer 404.
void TaecelFake::guion(const QString& ruta, const QList<RespuestaTaecel>& respuestas) {
  std::lock_guard<std::mutex> lock(mutex_);
  guiones_[ruta] = respuestas;
  usados_[ruta] = 0;
}

// Returns copies taken under the lock, as the server's thread may be adding requests meanwhile.
QList<PeticionTaecel> TaecelFake::peticiones(const QString& ruta) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ruta.isEmpty()) return peticiones_;
  QList<PeticionTaecel> r;
  for (const auto& p : peticiones_)
    if (p.ruta == ruta) r << p;
  return r;
}

QByteArray TaecelFake::responde(const PeticionTaecel& recibida, int& demoraMs, bool& corta, int& goteoMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  PeticionTaecel p = recibida;
  p.instanteMs = reloj_.elapsed();
  const QList<RespuestaTaecel> guion = guiones_.value(p.ruta);
  // A request on a path with no script is recorded as well, but does not raise the path's count.
  if (guion.isEmpty()) {
    p.estado = 404;
    peticiones_.append(p);
    return http(404, QByteArray());
  }
  const int n = ++usados_[p.ruta];
  // With two answers in the script, the third request has n = 3 and index min(2, 1) = 1, so the
  // last answer repeats while "{n}" still becomes 3.
  const RespuestaTaecel& r = guion[std::min<int>(n - 1, int(guion.size()) - 1)];
  demoraMs = r.demoraMs;
  corta = r.corta;
  goteoMs = r.goteoMs;
  QByteArray cuerpo = r.cuerpo;
  cuerpo.replace("{n}", QByteArray::number(n));
  cuerpo.replace("{transID}", p.campo(QStringLiteral("transID")).toUtf8());
  p.estado = r.estado;
  // Keeps the prepared body even when corta means it is never sent.
  p.respuesta = cuerpo;
  p.corta = r.corta;
  peticiones_.append(p);
  return http(r.estado, cuerpo);
}

// Placeholders pass through the JSON unchanged: given "T{n}", successive requests get T1, T2 and
// so on.
QByteArray TaecelFake::exitoRequest(const QString& transID) {
  return compacto({{QStringLiteral("success"), true},
               {QStringLiteral("error"), 0},
               {QStringLiteral("message"), QStringLiteral("Transaccion registrada")},
               {QStringLiteral("data"), QJsonObject{{QStringLiteral("transID"), transID}}}});
}

// Here error is text, while the other two bodies carry it as a number.
QByteArray TaecelFake::rechazo(const QString& mensaje, const QString& error) {
  return compacto({{QStringLiteral("success"), false},
               {QStringLiteral("error"), error},
               {QStringLiteral("message"), mensaje}});
}

// mensaje fills both message and Nota. Given "{transID}", the body follows the request: a transID
// field of T1 comes back as TransID T1 and Folio F-T1.
QByteArray TaecelFake::status(bool success, const QString& transID, const QString& statusTexto, const QString& mensaje,
                              int error) {
  const QJsonObject data{{QStringLiteral("TransID"), transID},     {QStringLiteral("Status"), statusTexto},
                         {QStringLiteral("Carrier"), QStringLiteral("Telcel")},
                         {QStringLiteral("Telefono"), QStringLiteral("5512345678")},
                         {QStringLiteral("Folio"), QStringLiteral("F-") + transID},
                         {QStringLiteral("Monto"), QStringLiteral("50.00")},
                         {QStringLiteral("Cargo"), QStringLiteral("50.00")},
                         {QStringLiteral("Abono"), QStringLiteral("0.00")},
                         {QStringLiteral("Comision"), QStringLiteral("0.00")},
                         {QStringLiteral("Bolsa"), QStringLiteral("Tiempo Aire")},
                         {QStringLiteral("Via"), QStringLiteral("WS")},
                         {QStringLiteral("Región"), QStringLiteral("9")},
                         {QStringLiteral("Timeout"), QStringLiteral("0")},
                         {QStringLiteral("IP"), QStringLiteral("127.0.0.1")},
                         {QStringLiteral("Nota"), mensaje},
                         {QStringLiteral("Fecha"), QStringLiteral("2024-03-05 17:08:09")},
                         {QStringLiteral("Saldo Final"), QStringLiteral("950.00")}};
  return compacto({{QStringLiteral("success"), success},
               {QStringLiteral("error"), error},
               {QStringLiteral("message"), mensaje},
               {QStringLiteral("data"), data}});
}

} // namespace fakes
