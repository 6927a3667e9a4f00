#include "fakes/CatalogoNubeFake.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace fakes {

namespace {

// One HTTP request read off a connection; false while it is not complete.
bool leePeticion(const QByteArray& datos, PeticionNube& p) {
  const qsizetype fin = datos.indexOf("\r\n\r\n");
  if (fin < 0) return false;
  const QList<QByteArray> lineas = datos.left(fin).split('\n');
  if (lineas.isEmpty()) return false;
  const QList<QByteArray> inicio = lineas.first().trimmed().split(' ');
  p.ruta = inicio.size() > 1 ? QString::fromLatin1(inicio[1]) : QString();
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
  }
  if (datos.size() - (fin + 4) < largo) return false;
  p.cuerpo = QJsonDocument::fromJson(datos.mid(fin + 4, largo)).object();
  return true;
}

QByteArray http(const QJsonObject& respuesta) {
  const QByteArray cuerpo = QJsonDocument(respuesta).toJson(QJsonDocument::Compact);
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(cuerpo.size()) +
         "\r\nConnection: close\r\n\r\n" + cuerpo;
}

} // namespace

CatalogoNubeFake::CatalogoNubeFake() {
  hilo_ = new QThread;
  hilo_->setObjectName(QStringLiteral("CatalogoNubeFake"));
  hilo_->start();
  servidor_ = new QTcpServer;
  servidor_->moveToThread(hilo_);
  QMetaObject::invokeMethod(
      servidor_,
      [this] {
        if (!servidor_->listen(QHostAddress::LocalHost, 0)) qWarning("the catalogue fake cannot listen");
        puerto_ = servidor_->serverPort();
        QObject::connect(servidor_, &QTcpServer::newConnection, servidor_, [this] {
          while (QTcpSocket* s = servidor_->nextPendingConnection()) {
            auto datos = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, datos] {
              datos->append(s->readAll());
              PeticionNube p;
              if (!leePeticion(*datos, p)) return;
              datos->clear();
              s->write(responde(p));
              s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
          }
        });
      },
      Qt::BlockingQueuedConnection);
}

CatalogoNubeFake::~CatalogoNubeFake() {
  QMetaObject::invokeMethod(servidor_, [this] { delete servidor_; }, Qt::BlockingQueuedConnection);
  hilo_->quit();
  hilo_->wait();
  delete hilo_;
}

QString CatalogoNubeFake::url() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(puerto_); }

ArticulosNube::TServicio CatalogoNubeFake::servicio(bool enLinea) const {
  ArticulosNube::TServicio s;
  const QString base = url();
  s.CreaCliente = [base] { return std::make_unique<ArticulosNube::TClienteHttp>(base); };
  s.HayConexion = [enLinea] { return enLinea; };
  return s;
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

QList<PeticionNube> CatalogoNubeFake::peticiones() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peticiones_;
}

QList<PeticionNube> CatalogoNubeFake::peticiones(const QString& nombre) const {
  QList<PeticionNube> r;
  for (const PeticionNube& p : peticiones())
    if (p.nombre() == nombre) r << p;
  return r;
}

QStringList CatalogoNubeFake::tokens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_;
}

void CatalogoNubeFake::limpia() {
  std::lock_guard<std::mutex> lock(mutex_);
  peticiones_.clear();
  tokens_.clear();
}

QByteArray CatalogoNubeFake::responde(const PeticionNube& p) {
  std::lock_guard<std::mutex> lock(mutex_);
  peticiones_ << p;
  const ArticulosNube::TNombresServicio n;
  const auto respuesta = [](const QJsonObject& r) { return http(QJsonObject{{QStringLiteral("response"), r}}); };
  if (p.ruta == QLatin1String("/api/")) {
    if (p.nombre() != n.Token) return respuesta({{QStringLiteral("status"), 400}, {QStringLiteral("result"), QStringLiteral("Petición desconocida")}});
    if (estadoToken_ != 200) return respuesta({{QStringLiteral("status"), estadoToken_}, {QStringLiteral("result"), motivoToken_}});
    tokens_ << QStringLiteral("TOKEN-%1").arg(tokens_.size() + 1);
    return respuesta({{QStringLiteral("status"), 200}, {QStringLiteral("result"), tokens_.last()}});
  }
  if (p.ruta != QLatin1String("/api/articulossync/")) return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  const bool autorizado = p.autorizacion.startsWith(QLatin1String("Bearer ")) && tokens_.contains(p.autorizacion.mid(7));
  if (p.nombre() == n.Get) {
    if (!autorizado)
      return respuesta({{QStringLiteral("status"), 401}, {QStringLiteral("result"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Token inválido")}}}});
    const QString codigo = p.param().value(QLatin1String("codigo")).toString();
    if (!productos_.contains(codigo))
      return respuesta({{QStringLiteral("status"), 404},
                        {QStringLiteral("result"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Artículo no encontrado")}}}});
    return respuesta({{QStringLiteral("status"), 200},
                      {QStringLiteral("result"), QJsonObject{{QStringLiteral("codigo"), codigo},
                                                             {QStringLiteral("desc_corta"), productos_[codigo].first},
                                                             {QStringLiteral("desc_larga"), productos_[codigo].second},
                                                             {QStringLiteral("message"), QString()}}}});
  }
  if (p.nombre() == n.Sugerencia || p.nombre() == n.Pendiente)
    return respuesta({{QStringLiteral("status"), autorizado ? 200 : 401}, {QStringLiteral("message"), autorizado ? QStringLiteral("Recibido") : QStringLiteral("Token inválido")}});
  return respuesta({{QStringLiteral("status"), 400}, {QStringLiteral("message"), QStringLiteral("Petición desconocida")}});
}

} // namespace fakes
