#include "fakes/CatalogoNubeFake.h"

#include "core/rezConsts.h"
#include "online/cloud/ApiRestCatalogo.h"
#include "online/cloud/ApiRestTransporte.h"
#include "platform/ini/IniFiles.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace fakes {

namespace {

struct Identidad {
  QSslCertificate certificado;
  QSslKey llave;
};

// A self-signed authority for the address 127.0.0.1 alone, made by openssl for this run.
Identidad GeneraIdentidad() {
  // The folder and both files vanish when the function returns, so certificate and key are read
  // into memory before that.
  QTemporaryDir dir;
  const QString crt = dir.filePath(QStringLiteral("nube.crt"));
  const QString key = dir.filePath(QStringLiteral("nube.key"));
  QProcess openssl;
  // The address has to be in subjectAltName because clients connect by IP, and CA:TRUE lets the
  // certificate act as its own authority. -nodes leaves the key unencrypted, so QSslKey can read
  // it without a passphrase; its type must stay in step with QSsl::Ec below.
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                 QStringLiteral("-keyout"), key, QStringLiteral("-out"), crt});
  // Also covers an openssl that cannot be started, since waitForFinished() returns false then.
  // qFatal ends the whole test process.
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
    qFatal("openssl could not make the test certificate: %s", openssl.readAllStandardError().constData());
  QFile c(crt), k(key);
  c.open(QIODevice::ReadOnly);
  k.open(QIODevice::ReadOnly);
  return {QSslCertificate(c.readAll(), QSsl::Pem), QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem)};
}

// One identity per kind and process; the trusted one is added to the program's trust here.
const Identidad& IdentidadDe(CatalogoNubeFake::Certificado tipo) {
  // Initialised on the first call whatever kind is asked for, so the trusted authority is
  // registered even when a test only uses the other certificate.
  static const Identidad confiable = [] {
    Identidad i = GeneraIdentidad();
    ApiRest::Transporte::ConfiaEnAutoridad(i.certificado);
    return i;
  }();
  if (tipo == CatalogoNubeFake::Confiable)
    return confiable;
  // Made only when first asked for, and never passed to ConfiaEnAutoridad(), which is what sets it
  // apart from the first.
  static const Identidad ajena = GeneraIdentidad();
  return ajena;
}

// One HTTP request read off a connection; false while it is not complete.
bool leePeticion(const QByteArray& datos, PeticionNube& p) {
  // The headers end at the first empty line. On false, p may already be partly filled, so the
  // caller starts each attempt with a new one.
  const qsizetype fin = datos.indexOf("\r\n\r\n");
  if (fin < 0) return false;
  const QList<QByteArray> lineas = datos.left(fin).split('\n');
  if (lineas.isEmpty()) return false;
  const QList<QByteArray> inicio = lineas.first().trimmed().split(' ');
  p.ruta = inicio.size() > 1 ? QString::fromLatin1(inicio[1]) : QString();
  // Stays 0 when there is no Content-Length, and the request then counts as having no body.
  qsizetype largo = 0;
  for (qsizetype i = 1; i < lineas.size(); ++i) {
    const QByteArray linea = lineas[i].trimmed();
    const qsizetype dos = linea.indexOf(':');
    if (dos < 0) continue;
    const QByteArray clave = linea.left(dos).trimmed().toLower();
    const QByteArray valor = linea.mid(dos + 1).trimmed();
    if (clave == "content-length") largo = valor.toLongLong();
    else if (clave == "authorization") p.autorizacion = QString::fromUtf8(valor);
    else if (clave == "content-type") p.tipoContenido = QString::fromUtf8(valor);
    else if (clave == "accept-encoding") p.aceptaCodificacion = valor.toLower();
  }
  // With fin at 120 the body starts at 124; for a Content-Length of 50 the request is complete at
  // 174 bytes, and at 170 the caller must wait for more.
  if (datos.size() - (fin + 4) < largo) return false;
  p.crudo = datos.mid(fin + 4, largo);
  // A body that is not a JSON object gives an empty object here; crudo keeps the bytes as they
  // came.
  p.cuerpo = QJsonDocument::fromJson(p.crudo).object();
  return true;
}

QByteArray encabezado(const GuionNube& g) {
  // A script may leave the length out, so that only the end of the connection marks the end of the
  // body, or announce a false one through largo. Otherwise it is the size of cuerpo, already
  // compressed if it was going to be.
  const QByteArray largo = g.sinLargo ? QByteArray() : "\r\nContent-Length: " + QByteArray::number(g.largo >= 0 ? g.largo : g.cuerpo.size());
  const QByteArray ubicacion = g.ubicacion.isEmpty() ? QByteArray() : "\r\nLocation: " + g.ubicacion;
  const QByteArray codificacion = g.codificada ? QByteArray("\r\nContent-Encoding: deflate") : QByteArray();
  return "HTTP/1.1 " + QByteArray::number(g.http) + " Respuesta\r\nContent-Type: " + g.tipo + largo + ubicacion + codificacion +
         "\r\nConnection: close\r\n\r\n";
}

// Sends the answer in one of three ways: in timed pieces when pasoMs is set, whole, or cut off
// halfway. pasoMs is looked at first, so corta has no effect together with it. Must run on the
// socket's thread.
void contesta(QSslSocket* s, const GuionNube& g) {
  if (g.pasoMs > 0) {
    s->write(encabezado(g));
    const int piezas = qMax(1, g.piezas);
    // Rounded up so that the pieces cover the whole body: 10 bytes in 4 pieces go as 3, 3, 3 and
    // 1. With very short bodies the last pieces may be empty, because mid() past the end returns
    // nothing.
    const qsizetype trozo = (g.cuerpo.size() + piezas - 1) / piezas;
    // The first piece leaves one pasoMs after the headers. The timers belong to the socket and die
    // with it, and they hold their own copy of g because this function returns long before they
    // fire.
    for (int i = 0; i < piezas; ++i)
      QTimer::singleShot((i + 1) * g.pasoMs, s, [s, g, i, trozo, piezas] {
        s->write(g.cuerpo.mid(i * trozo, trozo));
        if (i == piezas - 1) s->disconnectFromHost();
      });
    return;
  }
  if (!g.corta) {
    s->write(encabezado(g) + g.cuerpo);
    // Closes only after the pending data has been written, unlike abort() below.
    s->disconnectFromHost();
    return;
  }
  // The headers still announce the full size unless the script says otherwise, so the client sees
  // a body that stops short: 4 bytes of 9, for example.
  s->write(encabezado(g) + g.cuerpo.left(g.cuerpo.size() / 2));
  // abort() throws away whatever is still buffered, so the half body is pushed out first.
  s->flush();
  QTimer::singleShot(g.cortaTrasMs, s, [s] { s->abort(); });
}

// Wraps an answer in the "response" object. A status inside it does not touch the HTTP code, which
// keeps the default of GuionNube.
GuionNube json(const QJsonObject& respuesta) {
  GuionNube g;
  g.cuerpo = QJsonDocument(QJsonObject{{QStringLiteral("response"), respuesta}}).toJson(QJsonDocument::Compact);
  return g;
}

} // namespace

CatalogoNubeFake::CatalogoNubeFake(Certificado certificado) {
  const Identidad& identidad = IdentidadDe(certificado);
  hilo_ = new QThread;
  hilo_->setObjectName(QStringLiteral("CatalogoNubeFake"));
  hilo_->start();
  servidor_ = new QSslServer;
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setLocalCertificate(identidad.certificado);
  ssl.setPrivateKey(identidad.llave);
  ssl.setPeerVerifyMode(QSslSocket::VerifyNone);   // the program shows no certificate of its own
  servidor_->setSslConfiguration(ssl);
  // Must happen before listen(), so that the server and the sockets it creates live on hilo_ and
  // their events are handled there.
  servidor_->moveToThread(hilo_);
  // Blocks until the lambda has run, so puerto_ is set and url() is usable as soon as the
  // constructor returns.
  QMetaObject::invokeMethod(
      servidor_,
      [this] {
        // Port 0 lets the system pick a free port, which is read back on the next line; several
        // fakes can therefore run at once.
        if (!servidor_->listen(QHostAddress::LocalHost, 0)) qWarning("the cloud fake cannot listen");
        puerto_ = servidor_->serverPort();
        QObject::connect(servidor_, &QTcpServer::pendingConnectionAvailable, servidor_, [this] {
          while (auto* s = qobject_cast<QSslSocket*>(servidor_->nextPendingConnection())) {
            // Shared because lee is copied into the signal connection and also called directly
            // below; both copies must add to the same buffer while a request arrives in parts.
            auto datos = std::make_shared<QByteArray>();
            const auto lee = [this, s, datos] {
              datos->append(s->readAll());
              PeticionNube p;
              if (!leePeticion(*datos, p)) return;
              // Empties the buffer for the next request; bytes beyond the announced body are
              // dropped with it.
              datos->clear();
              GuionNube g = responde(p);
              // Compresses only if the script wants it and the client offered deflate. This comes
              // before contesta(), so the announced length is that of the compressed body.
              if (g.codifica && p.aceptaCodificacion.contains("deflate")) {
                // HTTP "deflate" is the zlib stream: qCompress without its 4-byte length prefix.
                g.cuerpo = qCompress(g.cuerpo).mid(4);
                g.codificada = true;
              }
              // Tied to the socket: if the client gives up during the delay, the answer is dropped
              // with the connection.
              if (g.demoraMs > 0) QTimer::singleShot(g.demoraMs, s, [s, g] { contesta(s, g); });
              else contesta(s, g);
            };
            QObject::connect(s, &QSslSocket::readyRead, s, lee);
            QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
            // Data that arrived before readyRead was connected raises no new signal, so it is read
            // here.
            if (s->bytesAvailable() > 0) lee();
          }
        });
      },
      Qt::BlockingQueuedConnection);
}

CatalogoNubeFake::~CatalogoNubeFake() {
  // The server is deleted on the thread it lives on, while that thread's event loop still runs.
  // Only then is the loop stopped and waited for, because destroying a QThread that is still
  // running is fatal.
  QMetaObject::invokeMethod(servidor_, [this] { delete servidor_; }, Qt::BlockingQueuedConnection);
  hilo_->quit();
  hilo_->wait();
  delete hilo_;
}

QString CatalogoNubeFake::url() const { return QStringLiteral("https://127.0.0.1:%1/api/").arg(puerto_); }

ArticulosNube::TServicio CatalogoNubeFake::servicio(bool enLinea) const { return servicioEn(url(), enLinea); }

ArticulosNube::TServicio CatalogoNubeFake::servicioEn(const QString& url, bool enLinea) {
  // The address is not passed to Servicio(), so it is written to the configuration file first.
  // Nothing here restores the earlier value.
  ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("Servicios"), QStringLiteral("UrlNube"), url);
  ArticulosNube::TServicio s = ApiRest::Catalogo::Servicio();
  // Replaces the connection check, so a test decides whether the program believes it is online;
  // the value is fixed at this call.
  s.HayConexion = [enLinea] { return enLinea; };
  return s;
}

NombresNube CatalogoNubeFake::nombres() {
  using namespace ApiRest::Constantes;
  // The order must match the fields of NombresNube, since the values are assigned by position.
  return {NombreToken(), NombreGet(), NombreSugerencia(), NombrePendiente(), NombreAdd(), NombreRegistro()};
}

void CatalogoNubeFake::setEstadoToken(int estado, const QString& motivo) {
  std::lock_guard<std::mutex> lock(mutex_);
  estadoToken_ = estado;
  motivoToken_ = motivo;
}

void CatalogoNubeFake::agregaProducto(const QString& codigo, const QString& descCorta, const QString& descLarga) {
  std::lock_guard<std::mutex> lock(mutex_);
  productos_[codigo] = {descCorta, descLarga};
}

// The script answers every later request with that name until it is replaced or quitaGuiones() is
// called. An empty name serves requests that have no script of their own.
void CatalogoNubeFake::setGuion(const QString& nombre, const GuionNube& guion) {
  std::lock_guard<std::mutex> lock(mutex_);
  guiones_[nombre] = guion;
}

void CatalogoNubeFake::quitaGuiones() {
  std::lock_guard<std::mutex> lock(mutex_);
  guiones_.clear();
}

// Returns a copy, so a test can go through it while the server keeps recording.
QList<PeticionNube> CatalogoNubeFake::peticiones() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peticiones_;
}

QList<PeticionNube> CatalogoNubeFake::peticiones(const QString& nombre) const {
  QList<PeticionNube> r;
  // Goes through the overload above, which takes the lock; locking here as well would deadlock,
  // since std::mutex is not recursive.
  for (const PeticionNube& p : peticiones())
    if (p.nombre() == nombre) r << p;
  return r;
}

QStringList CatalogoNubeFake::tokens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_;
}

// Forgetting the tokens also makes them invalid: a client that still holds one gets 401. Numbering
// starts again at TOKEN-1, while products, scripts and the token state stay.
void CatalogoNubeFake::limpia() {
  std::lock_guard<std::mutex> lock(mutex_);
  peticiones_.clear();
  tokens_.clear();
}

// Runs on the server's thread. The request is recorded before anything is decided, so refused and
// scripted ones show up in peticiones() too. A script for the name wins, then the one with the
// empty name, and only then the default answers by path, so a scripted answer skips the token
// check.
GuionNube CatalogoNubeFake::responde(const PeticionNube& p) {
  static const NombresNube n = nombres();
  std::lock_guard<std::mutex> lock(mutex_);
  peticiones_ << p;
  if (guiones_.contains(p.nombre())) return guiones_.value(p.nombre());
  if (guiones_.contains(QString())) return guiones_.value(QString());
  if (p.ruta == QLatin1String("/api/")) {
    if (p.nombre() != n.Token) return json({{QStringLiteral("status"), 400}, {QStringLiteral("result"), QStringLiteral("Petición desconocida")}});
    if (estadoToken_ != 200) return json({{QStringLiteral("status"), estadoToken_}, {QStringLiteral("result"), motivoToken_}});
    // Numbered by how many have been given out: after TOKEN-1 and TOKEN-2 comes TOKEN-3. Earlier
    // tokens remain valid.
    tokens_ << QStringLiteral("TOKEN-%1").arg(tokens_.size() + 1);
    return json({{QStringLiteral("status"), 200}, {QStringLiteral("result"), tokens_.last()}});
  }
  if (p.ruta == QLatin1String("/api/") + ApiRest::Constantes::RutaRegistro()) {
    if (p.nombre() != n.Registro) return json({{QStringLiteral("status"), 400}, {QStringLiteral("message"), QStringLiteral("Petición desconocida")}});
    return json({{QStringLiteral("status"), 200}, {QStringLiteral("message"), QStringLiteral("Equipo registrado")}});
  }
  if (p.ruta != QLatin1String("/api/articulossync/")) {
    GuionNube g;
    g.http = 404;
    return g;
  }
  // Skips the 7 characters of "Bearer ", so "Bearer TOKEN-2" is looked up as TOKEN-2. The prefix
  // is compared with case.
  const bool autorizado = p.autorizacion.startsWith(QLatin1String("Bearer ")) && tokens_.contains(p.autorizacion.mid(7));
  if (p.nombre() == n.Get) {
    // The token is checked before the product, so an unknown code with a bad token gives 401, not
    // 404. For this request the message sits inside result; the sending requests below carry it at
    // the top level.
    if (!autorizado)
      return json({{QStringLiteral("status"), 401}, {QStringLiteral("result"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Token inválido")}}}});
    const QString codigo = p.param().value(QLatin1String("codigo")).toString();
    if (!productos_.contains(codigo))
      return json({{QStringLiteral("status"), 404},
                   {QStringLiteral("result"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Artículo no encontrado")}}}});
    return json({{QStringLiteral("status"), 200},
                 {QStringLiteral("result"), QJsonObject{{QStringLiteral("codigo"), codigo},
                                                        {QStringLiteral("desc_corta"), productos_[codigo].first},
                                                        {QStringLiteral("desc_larga"), productos_[codigo].second},
                                                        {QStringLiteral("message"), QString()}}}});
  }
  // These are acknowledged but not stored: a product sent this way cannot be fetched afterwards,
  // because only agregaProducto() fills productos_. Tests can check what was sent through
  // peticiones().
  if (p.nombre() == n.Sugerencia || p.nombre() == n.Pendiente || p.nombre() == n.Add)
    return json({{QStringLiteral("status"), autorizado ? 200 : 401}, {QStringLiteral("message"), autorizado ? QStringLiteral("Recibido") : QStringLiteral("Token inválido")}});
  return json({{QStringLiteral("status"), 400}, {QStringLiteral("message"), QStringLiteral("Petición desconocida")}});
}

} // namespace fakes
