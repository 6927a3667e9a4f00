/*
 * Holds the main database connection and decides where it points. ConectaBaseDatos reads
 * config.ini through LeeBaseDatos, opens the remote server or the local file with ConectaInter,
 * and records the outcome in a destination guarded by a mutex. Worker connections copy that
 * destination with AsignaBasePrincipal and compare GeneracionBasePrincipal to learn that it may
 * have changed. AsignaServidor points other connections at a named server under the same rule:
 * databases of this machine are opened in-process.
 */
#include "core/dm.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QHostInfo>

#include <atomic>
#include <mutex>

namespace dm {

TdmDatos* dmDatos = nullptr;

TdmDatos::TdmDatos(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("dmDatos")); }

TdmDatos::~TdmDatos() {
  DesconectaInter();
  // Conexion() dereferences this pointer, so it must not outlive the object; another module that
  // has taken its place is left alone.
  if (dmDatos == this) dmDatos = nullptr;
}

bool TdmDatos::ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass,
                            const QString& sUser, const QString& sPuerto) {
  try {
    sqlBase.Disconnect();
    sqlBase.Database = sDatabase;
    QString host = sServer.trimmed();
    QString puerto = sPuerto.trimmed();
    // A port in the name beats sPuerto: "caja1/3051" with sPuerto "3050" gives host "caja1" and
    // port 3051.
    const int barra = host.indexOf(QLatin1Char('/'));
    if (barra >= 0) {
      puerto = host.mid(barra + 1);
      host = host.left(barra);
    }
    sqlBase.HostName = host;
    bool ok = false;
    const int numero = puerto.toInt(&ok);
    // Without a host the port is dropped, so the stored port that ConectaBaseDatos passes for the
    // local file has no effect; a text that is no number also becomes 0.
    sqlBase.Port = host.isEmpty() || !ok ? 0 : numero;
    sqlBase.User = sUser;
    sqlBase.Password = sPass;
    sqlBase.Connect();
    return true;
  } catch (const db::EZDatabaseError&) {
    return false;
  }
}

// Swallows every exception because the destructor calls it, and one leaving a destructor would end
// the program.
void TdmDatos::DesconectaInter() {
  try {
    sqlBase.Disconnect();
  } catch (...) {
  }
}

TBaseDatos LeeBaseDatos() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString seccion = QStringLiteral("BaseDato");
  TBaseDatos b;
  b.Servidor = f.ReadString(seccion, QStringLiteral("Servidor"), QString()).trimmed();
  // Both halves are needed: the exact word "Remota" without a server name still means the local
  // database.
  b.Remota = f.ReadString(seccion, QStringLiteral("Conexion"), QString()) == QLatin1String("Remota") &&
             !b.Servidor.isEmpty();
  b.Puerto = f.ReadString(seccion, QStringLiteral("Puerto"), QString()).trimmed();
  b.Base = f.ReadString(seccion, QStringLiteral("Base"), QString()).trimmed();
  b.Usuario = f.ReadString(seccion, QStringLiteral("Usuario"), QString()).trimmed();
  const QString cifrada = f.ReadString(seccion, QStringLiteral("Contra"), QString());
  if (!cifrada.isEmpty()) {
    try {
      b.Contra = rezFunc::DescifraTexto(cifrada, rezFunc::ObtieneLlaveConexion());
    } catch (const std::exception&) {
      b.Contra.clear();  // the connect then fails and says so
    }
  }
  return b;
}

namespace {

// The server the main connection reached, for the worker threads' connections (which read it
// from their own threads); empty HostName while the main database is local.
struct TDestino {
  QString Database, HostName, User, Password;
  int Port = 0;
};
std::mutex mutexDestino;
TDestino destino;
std::atomic<int> generacionDestino{0};

// Server, account and count change under one lock, so AsignaBasePrincipal cannot copy one server's
// name with another's password.
void AnotaDestino(const db::TZConnection& c) {
  std::lock_guard lk(mutexDestino);
  destino = {c.Database, c.HostName, c.User, c.Password, c.Port};
  ++generacionDestino;
}

} // namespace

bool AsignaBasePrincipal(db::TZConnection& connection) {
  std::lock_guard lk(mutexDestino);
  if (destino.HostName.isEmpty()) return false;
  connection.Database = destino.Database;
  connection.HostName = destino.HostName;
  connection.Port = destino.Port;
  connection.User = destino.User;
  connection.Password = destino.Password;
  return true;
}

// Best read before AsignaBasePrincipal: the count is then at worst older than the destination
// copied, whereas one read afterwards could be newer and hide a change.
int GeneracionBasePrincipal() { return generacionDestino.load(); }

bool ConectaBaseDatos() {
  if (!dmDatos) dmDatos = new TdmDatos(QCoreApplication::instance());
  const TBaseDatos remota = LeeBaseDatos();
  bool conectada = false;
  if (remota.Remota) {
    conectada = dmDatos->ConectaInter(remota.Servidor, remota.Base, remota.Contra, remota.Usuario, remota.Puerto);
  } else {
    // The stored server name names this machine: the file is opened in-process.
    const QString usuario = rezFunc::ObtieneUsuarioBD();
    const QString contra = rezFunc::ObtieneContraBD();
    const QString puerto = rezFunc::ObtienePuertoBD();
    const QString base = os::programPath(QStringLiteral("base/ventas.fdb"));
    conectada = dmDatos->ConectaInter(QString(), base, contra, usuario, puerto);
  }
  if (conectada) {
    AnotaDestino(dmDatos->sqlBase);
    return true;
  }
  // A blank destination replaces the earlier one, so workers stop following a server the main
  // connection has lost; the count goes up here too.
  AnotaDestino(db::TZConnection());
  ui::MessageBox(QStringLiteral("No se puede conectar con la base de datos"), QStringLiteral("Error"),
                 ui::MB_OK | ui::MB_ICONERROR);
  return false;
}

bool EsServidorLocal(const QString& sServer) {
  const QString s = sServer.trimmed();
  return s.isEmpty() || s.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         s == QLatin1String("127.0.0.1") || s == QLatin1String("::1") ||
         s.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

// The name is taken whole: unlike ConectaInter, this does not split "host/port".
void AsignaServidor(db::TZConnection& connection, const QString& sServer, const QString& sPuerto) {
  if (EsServidorLocal(sServer)) {
    connection.HostName.clear();
    connection.Port = 0;
    return;
  }
  connection.HostName = sServer.trimmed();
  bool ok = false;
  const int puerto = sPuerto.trimmed().toInt(&ok);
  connection.Port = ok ? puerto : 0;
}

} // namespace dm
