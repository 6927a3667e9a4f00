#pragma once
// A CUPS server of the test's own, as a shop's printing runs: cupsd in a temporary folder on
// a free loopback port, with network printers stood in for by TCP listeners that keep every
// byte they receive. Never the machine's own printing service.
//
//   testenv::OyenteTcp ticket;  ticket.Inicia();
//   testenv::CupsPrivado cups;
//   QVERIFY2(cups.Inicia(&error), qPrintable(error));           // sets CUPS_SERVER
//   cups.AgregaImpresora("TICKET", ticket.Uri(), "raw", &error);
//   ... print ...;  ticket.Espera(1, 30000);  ticket.Recibidos()
// CUPS_SERVER is set by Inicia, before anything in the process asks for a printer: the
// printing client keeps the first server it sees, so a test program with a private server
// starts it before its first printer query.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QProcess;

namespace testenv {

// A printer on the network: accepts connections on 127.0.0.1 and keeps the bytes of each
// one, in the order they came.
class OyenteTcp {
public:
  OyenteTcp() = default;
  ~OyenteTcp();
  OyenteTcp(const OyenteTcp&) = delete;
  OyenteTcp& operator=(const OyenteTcp&) = delete;

  bool Inicia();
  int Puerto() const { return puerto_; }
  QString Uri() const { return QStringLiteral("socket://127.0.0.1:%1").arg(puerto_); }
  // Finished connections (the sender closed its side).
  QList<QByteArray> Recibidos() const;
  // Runs the events until n connections have finished or ms have passed.
  bool Espera(int n, int ms) const;

private:
  void Atiende();
  int fd_ = -1;
  int puerto_ = 0;
  std::atomic<bool> fin_{false};
  std::thread hilo_;
  mutable std::mutex m_;
  QList<QByteArray> recibidos_;
};

class CupsPrivado {
public:
  CupsPrivado();
  ~CupsPrivado();   // stops cupsd by its pid
  CupsPrivado(const CupsPrivado&) = delete;
  CupsPrivado& operator=(const CupsPrivado&) = delete;

  // The server program, empty when it is not installed.
  static QString Programa();
  // Writes the configuration, starts cupsd, waits until it answers and sets CUPS_SERVER.
  bool Inicia(QString* error);
  // lpadmin -p nombre -E -v uri -m modelo.
  bool AgregaImpresora(const QString& nombre, const QString& uri, const QString& modelo, QString* error);
  QString Servidor() const { return QStringLiteral("127.0.0.1:%1").arg(puerto_); }
  // Where the spooled job files stay (d<job>-<file>).
  QString Spool() const;
  QString Carpeta() const { return dir_.path(); }
  void Detiene();

private:
  QTemporaryDir dir_;
  int puerto_ = 0;
  std::unique_ptr<QProcess> cupsd_;
};

// A loopback port free right now.
int PuertoLibre();

} // namespace testenv
