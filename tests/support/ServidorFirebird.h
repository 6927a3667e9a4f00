#pragma once
// A Firebird server of the test's own, as several registers share one in a shop: the
// installed server program on a free loopback port, with its own root folder (a copy of the
// installed engine's folder, configuration and security database) and a SYSDBA password of
// the test's own. Never the machine's own service nor anything under /etc.
//
//   testenv::ServidorFirebird servidor(QStringLiteral("clave"));
//   QString error;
//   QVERIFY2(servidor.Inicia(&error), qPrintable(error));
//   const QString base = servidor.Base();
//   QVERIFY(servidor.PonBase(carpeta.ventas()));
//   db::TZConnection conn;
//   servidor.Asigna(conn, base);  conn.Connect();
//   // a report template: DatabaseName = servidor.Conexion(base)
// While the server has a database open, no in-process connection may open the same file.
// The server is stopped by its process id when the object goes.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace db {
class TZConnection;
}

namespace testenv {

// Where this machine's Firebird 3 installation keeps what a private server needs, found at
// run time (fb_config, the loaded client library, the usual library folders).
struct InstalacionFirebird {
  QString Motor;       // the engine's folder: plugins/libEngine12.so, firebird.msg, firebird.conf
  QString Servidor;    // the server program
  QString Seguridad;   // the security database security3.fdb
  QString Isql;        // the isql tool
  // What was not found, for the test's failure message; empty when everything was.
  QString Falta() const;
};
InstalacionFirebird BuscaFirebird();

// Points conn at a database of a server on this machine's loopback port, as SYSDBA.
void AsignaServidorFirebird(db::TZConnection& conn, int puerto, const QString& base, const QString& clave);

class ServidorFirebird {
public:
  explicit ServidorFirebird(const QString& clave);
  ~ServidorFirebird();   // Detiene
  ServidorFirebird(const ServidorFirebird&) = delete;
  ServidorFirebird& operator=(const ServidorFirebird&) = delete;

  // Builds the root folder, gives SYSDBA the password, starts the server and waits until its
  // port answers from the server's own listening socket. A free port is chosen just before the
  // start; should another program take it first (the server cannot bind, or someone else
  // answers there), the server is stopped and started again on another port, a few times.
  // False with the reason and Diagnostico() in *error when any step failed.
  bool Inicia(QString* error);
  // For a failing test's message: the port, the server's pid and state, how long it has run,
  // how many starts it took, and the tail of its firebird.log.
  QString Diagnostico() const;
  // SIGTERM to the server's pid (SIGKILL when it does not end).
  void Detiene();
  // SIGSTOP and SIGCONT to the server's pid: it stands still as a hung server does (the
  // system still takes new connections on its port), then goes on.
  void Suspende();
  void Reanuda();

  QString Raiz() const { return dir_.path(); }
  // Where the server keeps the shop's database: Raiz()/ventas.fdb.
  QString Base() const { return Raiz() + QStringLiteral("/ventas.fdb"); }
  // Copies the database origen to Base(), read and written by the server alone; whether it
  // was copied.
  bool PonBase(const QString& origen) const;
  // Points the program folder's config.ini at base on this server, as a shop's register is
  // set up: [BaseDato] remote, the server, the database, SYSDBA and the password enciphered.
  void EscribeConexion(const QString& configIni, const QString& base) const;
  int Puerto() const { return puerto_; }
  QString Clave() const { return clave_; }
  // The connection text of a database of this server, as a template's DatabaseName or the
  // settings name one: "127.0.0.1/PORT:/absolute/path.fdb".
  QString Conexion(const QString& base) const;
  void Asigna(db::TZConnection& conn, const QString& base) const;

private:
  QProcessEnvironment Entorno() const;
  bool Ejecuta(const QString& programa, const QStringList& args, QString* error) const;

  // Starts the server on puerto_ and waits for its own socket; false when the port was taken.
  bool Arranca(const QString& programa, QString* error);

  QTemporaryDir dir_;
  QString clave_;
  QProcess servidor_;
  int puerto_ = 0;
  int arranques_ = 0;
  QElapsedTimer reloj_;
};

} // namespace testenv
