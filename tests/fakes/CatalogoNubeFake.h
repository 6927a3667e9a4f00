#pragma once
// The maker's cloud service on the loopback: a small HTTPS server (QSslServer) on 127.0.0.1,
// on a thread of its own, with a certificate made for the test run by openssl. It answers
// the token request at its base address, the registration at base + the registration path
// and the catalogue calls at base + "articulossync/" with the service's JSON messages, or
// by a script (an HTML error page, broken JSON, an empty body, a delay, a dropped
// connection), and records every request it gets.
#include "catalogue/articles/ArticulosNube.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <mutex>

class QThread;
class QSslServer;

namespace fakes {

// The request names the fake answers to: the program's own.
struct NombresNube {
  QString Token, Get, Sugerencia, Pendiente, Add, Registro;
};

struct PeticionNube {
  QString ruta;           // "/api/", "/api/articulossync/", ...
  QString autorizacion;   // the Authorization header, empty when absent
  QString tipoContenido;  // the Content-Type header
  QByteArray crudo;       // the body as received
  QByteArray aceptaCodificacion;  // the Accept-Encoding header, lower case
  QJsonObject cuerpo;
  QString nombre() const { return cuerpo.value(QLatin1String("name")).toString(); }
  QJsonObject param() const { return cuerpo.value(QLatin1String("param")).toObject(); }
};

// An answer given instead of the service's own.
struct GuionNube {
  int http = 200;           // status of the HTTP reply
  QByteArray cuerpo;        // the body, sent as it is
  QByteArray tipo = "application/json";
  int demoraMs = 0;         // wait this long before answering
  bool corta = false;       // send half the body, then drop the connection
  int pasoMs = 0;           // send the body in pieces this far apart
  int piezas = 5;           // how many pieces pasoMs sends
  bool sinLargo = false;    // no Content-Length: the body ends when the connection closes
  qint64 largo = -1;        // a Content-Length other than the body's (-1: the body's)
  int cortaTrasMs = 200;    // corta: how long the half body stands before the drop
  QByteArray ubicacion;     // a Location header (with a 3xx status: a redirect)
  bool codifica = false;    // deflate-encode the body when the request offers deflate
  bool codificada = false;  // set by the fake: the body went encoded
};

class CatalogoNubeFake {
public:
  // NoConfiable: a certificate of its own that the program was never told to trust.
  enum Certificado { Confiable, NoConfiable };
  explicit CatalogoNubeFake(Certificado certificado = Confiable);
  ~CatalogoNubeFake();
  CatalogoNubeFake(const CatalogoNubeFake&) = delete;
  CatalogoNubeFake& operator=(const CatalogoNubeFake&) = delete;

  // "https://127.0.0.1:<port>/api/"
  QString url() const;
  // Points the program folder's config.ini ([Servicios] UrlNube) here and answers the service
  // the online subsystem configures at start; the machine counts as online unless told
  // otherwise.
  ArticulosNube::TServicio servicio(bool enLinea = true) const;
  // The same, pointed at any address.
  static ArticulosNube::TServicio servicioEn(const QString& url, bool enLinea = true);
  static NombresNube nombres();

  // Token requests answer this status (200: a new token "TOKEN-<n>" each time; any other:
  // the reason text).
  void setEstadoToken(int estado, const QString& motivo = QStringLiteral("Equipo no registrado"));
  // A barcode the catalogue knows.
  void agregaProducto(const QString& codigo, const QString& descCorta, const QString& descLarga);
  // Requests of this name (empty: every request) get the script's answer from now on.
  void setGuion(const QString& nombre, const GuionNube& guion);
  // Back to answering as the service does.
  void quitaGuiones();

  QList<PeticionNube> peticiones() const;
  // The requests of one name (the request names of nombres()).
  QList<PeticionNube> peticiones(const QString& nombre) const;
  // The tokens handed out, in order.
  QStringList tokens() const;
  void limpia();

private:
  GuionNube responde(const PeticionNube& p);

  QThread* hilo_ = nullptr;
  QSslServer* servidor_ = nullptr;
  quint16 puerto_ = 0;
  mutable std::mutex mutex_;
  int estadoToken_ = 200;
  QString motivoToken_;
  QMap<QString, std::pair<QString, QString>> productos_;
  QMap<QString, GuionNube> guiones_;
  QList<PeticionNube> peticiones_;
  QStringList tokens_;
};

} // namespace fakes
