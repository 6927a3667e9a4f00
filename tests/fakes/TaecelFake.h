#pragma once
// The top-up service on the loopback over HTTPS: a QSslServer on 127.0.0.1, on a thread of
// its own, with a certificate made for it with openssl when it starts. A trusted fake hands
// its certificate to the client's trust seam (TaecelApi::DM::ConfiaCertificados), never
// turning checks off; an untrusted one leaves the client to refuse it. Each request is
// recorded with its form fields in order and answered by the script of its path: the
// answers in order, the last one repeated.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <mutex>

class QThread;
class QSslServer;

namespace fakes {

struct PeticionTaecel {
  QString ruta;                             // "/app/api/RequestTXN"
  QList<QPair<QString, QString>> campos;    // form fields as sent, in order
  qint64 instanteMs = 0;                    // since the fake started
  // What the fake answered: the status, the body, or a dropped connection.
  int estado = 0;
  QByteArray respuesta;
  bool corta = false;
  QStringList nombres() const;
  QString campo(const QString& nombre) const;
};

struct RespuestaTaecel {
  int estado = 200;
  QByteArray cuerpo;
  bool corta = false;     // the connection is dropped without an answer
  int demoraMs = 0;
  int goteoMs = 0;        // the answer goes out one byte at a time, this far apart
};

class TaecelFake {
public:
  explicit TaecelFake(bool confiable = true);
  ~TaecelFake();
  TaecelFake(const TaecelFake&) = delete;
  TaecelFake& operator=(const TaecelFake&) = delete;

  // "https://127.0.0.1:<port>"; also written by apunta() into config.ini [Servicios] UrlTaecel.
  QString url() const;
  void apunta(const QString& archivoIni) const;
  bool listo() const { return puerto_ != 0; }

  // In a body, "{n}" becomes the number of the request on that path (1, 2, ...) and
  // "{transID}" the request's transID field, so one script serves many transactions.
  void guion(const QString& ruta, const QList<RespuestaTaecel>& respuestas);
  // The certificate as a PEM file, for a child process to trust.
  QString archivoCertificado() const { return dir_.filePath(QStringLiteral("cert.pem")); }
  QList<PeticionTaecel> peticiones(const QString& ruta = QString()) const;
  // While held, requests are taken and recorded but their answers wait; letting go sends
  // the ones that waited, each after its own delay, and answers the next ones at once.
  void retiene();
  void suelta();

  // Bodies the service sends.
  static QByteArray exitoRequest(const QString& transID);
  static QByteArray rechazo(const QString& mensaje, const QString& error);
  static QByteArray status(bool success, const QString& transID, const QString& statusTexto,
                           const QString& mensaje = QStringLiteral("Recarga Exitosa"), int error = 0);

  static const QString kRequest;
  static const QString kStatus;

private:
  QByteArray responde(const PeticionTaecel& p, int& demoraMs, bool& corta, int& goteoMs);

  QTemporaryDir dir_;
  QSslCertificate certificado_;
  QSslKey llave_;
  QThread* hilo_ = nullptr;
  QSslServer* servidor_ = nullptr;
  quint16 puerto_ = 0;
  bool confiable_ = true;
  QElapsedTimer reloj_;
  mutable std::mutex mutex_;
  QMap<QString, QList<RespuestaTaecel>> guiones_;
  QMap<QString, int> usados_;
  QList<PeticionTaecel> peticiones_;
  // Only on the server's thread.
  bool retenido_ = false;
  QList<std::function<void()>> retenidas_;
};

} // namespace fakes
