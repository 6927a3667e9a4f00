#pragma once
// The maker's shared barcode catalogue on the loopback: a small HTTP server on 127.0.0.1,
// on a thread of its own, that answers the token request at its base address and the
// catalogue calls at base + "articulossync/" with the service's JSON messages, and records
// every request it gets.
#include "catalogue/ArticulosNube.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <mutex>

class QThread;
class QTcpServer;

namespace fakes {

struct PeticionNube {
  QString ruta;           // "/api/" or "/api/articulossync/"
  QString autorizacion;   // the Authorization header, empty when absent
  QString tipoContenido;  // the Content-Type header
  QJsonObject cuerpo;
  QString nombre() const { return cuerpo.value(QLatin1String("name")).toString(); }
  QJsonObject param() const { return cuerpo.value(QLatin1String("param")).toObject(); }
};

class CatalogoNubeFake {
public:
  CatalogoNubeFake();
  ~CatalogoNubeFake();
  CatalogoNubeFake(const CatalogoNubeFake&) = delete;
  CatalogoNubeFake& operator=(const CatalogoNubeFake&) = delete;

  // "http://127.0.0.1:<port>/api/"
  QString url() const;
  // The service as the program configures it, pointed here; the machine counts as online
  // unless told otherwise.
  ArticulosNube::TServicio servicio(bool enLinea = true) const;
  ArticulosNube::TNombresServicio nombres() const { return {}; }

  // Token requests answer this status (200: a new token "TOKEN-<n>" each time; any other:
  // the reason text).
  void setEstadoToken(int estado, const QString& motivo = QStringLiteral("Equipo no registrado"));
  // A barcode the catalogue knows.
  void agregaProducto(const QString& codigo, const QString& descCorta, const QString& descLarga);

  QList<PeticionNube> peticiones() const;
  // The requests of one name (the request names of nombres()).
  QList<PeticionNube> peticiones(const QString& nombre) const;
  // The tokens handed out, in order.
  QStringList tokens() const;
  void limpia();

private:
  QByteArray responde(const PeticionNube& p);

  QThread* hilo_ = nullptr;
  QTcpServer* servidor_ = nullptr;
  quint16 puerto_ = 0;
  mutable std::mutex mutex_;
  int estadoToken_ = 200;
  QString motivoToken_;
  QMap<QString, std::pair<QString, QString>> productos_;
  QList<PeticionNube> peticiones_;
  QStringList tokens_;
};

} // namespace fakes
