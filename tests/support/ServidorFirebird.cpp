/*
 * Runs a private Firebird 3 server for the tests, apart from one the machine may already have.
 * BuscaFirebird locates the installed pieces; Inicia copies them into a temporary folder, sets
 * SYSDBA's password with isql and starts the server on a free port of 127.0.0.1. The copy is the
 * server's root, with its own configuration, security database, lock folder and log. Inicia has to
 * succeed before the connection helpers are used, because they need the port it chose. Suspende
 * and Reanuda freeze and wake the process, and Detiene ends it.
 */
#include "support/ServidorFirebird.h"

#include "support/CupsPrivado.h"   // PuertoLibre

#include "core/rezFunc.h"
#include "platform/db/ZConnection.h"
#include "platform/ini/IniFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

namespace testenv {

namespace {

// An engine folder holds the engine plugin and the message file.
bool EsMotor(const QString& carpeta) {
  return !carpeta.isEmpty() && QFileInfo::exists(carpeta + QStringLiteral("/plugins/libEngine12.so")) &&
         QFileInfo::exists(carpeta + QStringLiteral("/firebird.msg"));
}

// One line of fb_config (the development package's description of the installation); empty
// when the tool is not there.
QString FbConfig(const QString& opcion) {
  const QString programa = QStandardPaths::findExecutable(QStringLiteral("fb_config"));
  if (programa.isEmpty()) return {};
  QProcess p;
  p.start(programa, {opcion});
  // A program that could not be started also makes waitForFinished return false, so the one test
  // covers both cases.
  if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  const QString salida = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  // Just one line that is an absolute path is accepted, such as "/usr/sbin". A help text or an
  // error message printed instead counts as no answer.
  return salida.contains(QLatin1Char('\n')) || !salida.startsWith(QLatin1Char('/')) ? QString() : salida;
}

// The folder of the Firebird client library this process has loaded.
QString CarpetaCliente() {
  // Searches the libraries already loaded in this process, so the result is null until the client
  // library has been loaded with its symbols visible globally.
  void* simbolo = dlsym(RTLD_DEFAULT, "fb_get_master_interface");
  Dl_info info{};
  if (!simbolo || !dladdr(simbolo, &info) || !info.dli_fname) return {};
  // The links are resolved first, because a library name such as libfbclient.so.2 is often a link
  // and the engine folder lies near the real file.
  return QFileInfo(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath()).absolutePath();
}

// Collects possible folders from the most specific source to the most general and returns the
// first that passes EsMotor. Candidates need not exist, so a new layout is supported by adding its
// path.
QString BuscaMotor() {
  QStringList candidatos;
  const QString plugins = FbConfig(QStringLiteral("--pluginsdir"));
  // The engine folder is the parent of the plugins folder: "/x/firebird/3.0/plugins" gives
  // "/x/firebird/3.0".
  if (!plugins.isEmpty()) candidatos << QFileInfo(plugins).absolutePath();
  const QString cliente = CarpetaCliente();
  // The last of the three suits an installation in one tree: a client in /opt/firebird/lib leads
  // to /opt/firebird.
  if (!cliente.isEmpty())
    candidatos << cliente + QStringLiteral("/firebird/3.0") << cliente + QStringLiteral("/firebird")
               << QFileInfo(cliente).absolutePath();
  // The library folders of the usual layouts: /usr/lib/<multiarch>/firebird/3.0 and the rest.
  for (const QString& raiz : {QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64"), QStringLiteral("/usr/local/lib")}) {
    candidatos << raiz + QStringLiteral("/firebird/3.0");
    for (const QString& arq : QDir(raiz).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      candidatos << raiz + QLatin1Char('/') + arq + QStringLiteral("/firebird/3.0");
  }
  candidatos << QStringLiteral("/opt/firebird");
  for (const QString& c : candidatos)
    if (EsMotor(c)) return QFileInfo(c).canonicalFilePath();
  return {};
}

// Empty entries are skipped, so callers can pass an empty string for a place they could not
// determine and keep the order of preference in one list.
QString PrimeroQueExista(const QStringList& candidatos) {
  for (const QString& c : candidatos)
    if (!c.isEmpty() && QFileInfo(c).isFile()) return c;
  return {};
}

// The security database an installed firebird.conf names, when it names one outright.
QString SeguridadDeConf(const QString& conf) {
  QFile f(conf);
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Only a value that begins with "/" matches. A commented line starts with "#" and a value built
  // on a macro starts with "$", so both are passed over and the caller goes on to its next
  // candidate.
  static const QRegularExpression linea(QStringLiteral("^\\s*SecurityDatabase\\s*=\\s*(/\\S+)\\s*$"),
                                        QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = linea.match(QString::fromLocal8Bit(f.readAll()));
  return m.hasMatch() ? m.captured(1) : QString();
}

void Escribe(const QString& archivo, const QString& texto, QIODevice::OpenMode modo = QIODevice::Truncate) {
  QFile f(archivo);
  if (f.open(QIODevice::WriteOnly | modo)) f.write(texto.toUtf8());
}

// Copies a folder following links (the installed configuration files are links into /etc:
// the copies are files of the server's own). Folders named in salta are left out at the top:
// the engine folder's "include" is a link to the system's whole header folder.
bool CopiaCarpeta(const QString& de, const QString& a, const QStringList& salta = {}) {
  if (!QDir().mkpath(a)) return false;
  const QDir origen(de);
  // Hidden and System make the list complete; without System, Qt leaves out links whose target is
  // missing.
  for (const QFileInfo& e : origen.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    if (salta.contains(e.fileName())) continue;
    const QString destino = a + QLatin1Char('/') + e.fileName();
    if (e.isDir()) {
      if (!CopiaCarpeta(e.absoluteFilePath(), destino)) return false;
    } else if (e.isFile()) {
      // QFile::copy does not overwrite, so the destination must not already hold a file of that
      // name.
      if (!QFile::copy(e.canonicalFilePath(), destino)) return false;
      // The copy takes over the permissions of the installed file, which may be read-only. Inicia
      // rewrites firebird.conf afterwards and needs the owner's write permission.
      QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::WriteOwner);
    }
    // A link that leads nowhere is left out.
  }
  return true;
}

} // namespace

// Names the missing pieces together in one message, so that a machine can be set up in one go. An
// empty result means the installation is complete.
QString InstalacionFirebird::Falta() const {
  QStringList falta;
  if (Motor.isEmpty()) falta << QStringLiteral("the Firebird 3 engine folder (plugins/libEngine12.so)");
  if (Servidor.isEmpty()) falta << QStringLiteral("the Firebird server program");
  if (Seguridad.isEmpty()) falta << QStringLiteral("the security database security3.fdb");
  if (Isql.isEmpty()) falta << QStringLiteral("the isql tool");
  if (falta.isEmpty()) return {};
  return QStringLiteral("not found: %1 (package firebird3.0-server: run scripts/setup.sh)").arg(falta.join(QStringLiteral(", ")));
}

InstalacionFirebird BuscaFirebird() {
  InstalacionFirebird i;
  i.Motor = BuscaMotor();
  const QString sbin = FbConfig(QStringLiteral("--sbindir"));
  const QString bin = FbConfig(QStringLiteral("--bindir"));
  // The places fb_config reports come first, then the engine folder, then the system folders.
  // /usr/sbin is named outright because it is often not in an ordinary user's PATH.
  i.Servidor = PrimeroQueExista({sbin.isEmpty() ? QString() : sbin + QStringLiteral("/firebird"),
                                 i.Motor.isEmpty() ? QString() : i.Motor + QStringLiteral("/bin/firebird"),
                                 QStandardPaths::findExecutable(QStringLiteral("firebird"),
                                                                {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                                                 QStringLiteral("/sbin")})});
  const QString segura = FbConfig(QStringLiteral("--securedbdir"));
  i.Seguridad = PrimeroQueExista({segura.isEmpty() ? QString() : segura + QStringLiteral("/security3.fdb"),
                                  i.Motor.isEmpty() ? QString() : SeguridadDeConf(i.Motor + QStringLiteral("/firebird.conf")),
                                  i.Motor.isEmpty() ? QString() : i.Motor + QStringLiteral("/security3.fdb"),
                                  QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb")});
  // Plain "isql" is looked for only inside Firebird's own folders, because unixODBC installs a
  // different program under that name.
  i.Isql = PrimeroQueExista({QStandardPaths::findExecutable(QStringLiteral("isql-fb")),
                             bin.isEmpty() ? QString() : bin + QStringLiteral("/isql"),
                             i.Motor.isEmpty() ? QString() : i.Motor + QStringLiteral("/bin/isql")});
  return i;
}

// Only fills in the connection's settings; connecting is left to the caller. The numeric address
// matches the server's bind address, whereas "localhost" might resolve to IPv6 first.
void AsignaServidorFirebird(db::TZConnection& conn, int puerto, const QString& base, const QString& clave) {
  conn.HostName = QStringLiteral("127.0.0.1");
  conn.Port = puerto;
  conn.Database = base;
  conn.User = QStringLiteral("SYSDBA");
  conn.Password = clave;
}

// --- ServidorFirebird ----------------------------------------------------------------------

ServidorFirebird::ServidorFirebird(const QString& clave) : clave_(clave) {}

// The body runs before the members are destroyed, so the server is stopped while its folder still
// exists.
ServidorFirebird::~ServidorFirebird() { Detiene(); }

// FIREBIRD makes the copied folder the root for both isql and the server, and FIREBIRD_LOCK keeps
// their lock files apart from those of other Firebird processes on the machine.
QProcessEnvironment ServidorFirebird::Entorno() const {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("FIREBIRD"), dir_.path());
  e.insert(QStringLiteral("FIREBIRD_LOCK"), dir_.path() + QStringLiteral("/lock"));
  return e;
}

// Runs a tool to its end, 30 seconds at most, in the private server's environment. Not starting,
// running out of time, crashing and a non-zero code all count as failure, and error, when given,
// receives the tool's output.
bool ServidorFirebird::Ejecuta(const QString& programa, const QStringList& args, QString* error) const {
  QProcess p;
  p.setProcessEnvironment(Entorno());
  p.start(programa, args);
  if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  if (error)
    *error = programa + QStringLiteral(" failed: ") +
             QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()) + p.errorString();
  return false;
}

bool ServidorFirebird::Inicia(QString* error) {
  // Lets each failure below be a single return; error may be null when the caller wants no text.
  auto falla = [error](const QString& texto) {
    if (error) *error = texto;
    return false;
  };
  if (!dir_.isValid()) return falla(QStringLiteral("no temporary folder"));
  const InstalacionFirebird fb = BuscaFirebird();
  if (!fb.Falta().isEmpty()) return falla(fb.Falta());
  const QString r = dir_.path();

  if (!CopiaCarpeta(fb.Motor, r, {QStringLiteral("include")}))
    return falla(QStringLiteral("cannot copy the engine folder %1").arg(fb.Motor));
  const QString seguridad = r + QStringLiteral("/security3.fdb");
  // The copied engine folder may have brought its own security3.fdb, and QFile::copy would refuse
  // to replace it.
  QFile::remove(seguridad);
  if (!QFile::copy(fb.Seguridad, seguridad)) return falla(QStringLiteral("cannot copy %1").arg(fb.Seguridad));
  // The installed file may grant its owner less than this, and setting the password writes to the
  // copy.
  QFile::setPermissions(seguridad, QFile::ReadOwner | QFile::WriteOwner);
  Escribe(r + QStringLiteral("/databases.conf"),
          QStringLiteral("security.db = %1\n{\n  RemoteAccess = false\n}\n").arg(seguridad));
  QFile conf(r + QStringLiteral("/firebird.conf"));
  if (!conf.open(QIODevice::ReadOnly)) return falla(QStringLiteral("cannot read the copied firebird.conf"));
  // The copied security database serves everything: the password below, the server's log-ins
  // and the engine's mapping look-ups. Left to its default, the engine opens the machine's own
  // security database, and two private servers starting at once collide on it.
  const QString confInstalada =
      QString::fromUtf8(conf.readAll()) + QStringLiteral("\nSecurityDatabase = %1\n").arg(seguridad);
  conf.close();
  // Written before isql runs, so that the embedded engine already uses the copied security
  // database when it sets the password.
  Escribe(r + QStringLiteral("/firebird.conf"), confInstalada);
  // Entorno names this folder, so it has to exist before isql and the server start.
  QDir().mkpath(r + QStringLiteral("/lock"));

  // SYSDBA's password, through the embedded engine of the copied root before the server runs.
  Escribe(r + QStringLiteral("/clave.sql"),
          QStringLiteral("create or alter user SYSDBA password '%1';\ncommit;\n").arg(QString(clave_).replace(QLatin1Char('\''), QStringLiteral("''"))));
  // No password is given because the embedded engine does not ask for one. In the script a quote
  // inside the password is doubled: a'b is written as 'a''b'.
  if (!Ejecuta(fb.Isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"),
                         r + QStringLiteral("/clave.sql"), seguridad},
               error))
    return false;

  // The port is free when chosen, but any other program may bind it before the server does.
  QString motivo;
  for (int intento = 0; intento < 5; ++intento) {
    puerto_ = PuertoLibre();
    if (puerto_ <= 0) return falla(QStringLiteral("no free port"));
    // Each attempt starts again from confInstalada, so the port of a failed attempt does not
    // remain in the file.
    Escribe(r + QStringLiteral("/firebird.conf"),
            confInstalada + QStringLiteral("\nRemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n")
                                .arg(puerto_));
    if (Arranca(fb.Servidor, &motivo)) return true;
    // The process must be gone before the next attempt, since a QProcess that is still running
    // cannot be started again.
    Detiene();
    // Arranca marks with "fatal:" the failures that another port cannot cure, such as a program
    // that does not start. Other reasons lead to a new attempt.
    if (motivo.startsWith(QLatin1String("fatal:"))) break;
  }
  return falla(motivo + QLatin1Char('\n') + Diagnostico());
}

namespace {

// The inode of the socket listening on 127.0.0.1:puerto, from the kernel's table; 0 when none.
quint64 SocketQueEscucha(int puerto) {
  QFile f(QStringLiteral("/proc/net/tcp"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QString local = QStringLiteral("0100007F:%1").arg(puerto, 4, 16, QLatin1Char('0')).toUpper();
  for (const QByteArray& linea : f.readAll().split('\n')) {
    // simplified() reduces the column padding to single blanks so that fields can be taken by
    // position: 1 is the local address, 3 the state, where 0A means listening, and 9 the inode.
    // The heading line fails the address comparison.
    const QList<QByteArray> c = linea.simplified().split(' ');
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
    if (c.size() > 9 && QString::fromLatin1(c[1]).toUpper() == local && c[3] == "0A") return c[9].toULongLong();
  }
  return 0;
}

// Whether process pid holds socket inode.
bool TieneSocket(qint64 pid, quint64 inode) {
  const QString buscado = QStringLiteral("socket:[%1]").arg(inode);
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  // The entries are links to names such as "socket:[12345]" that do not exist as files, so Qt
  // treats them as broken links and lists them only with System.
  for (const QString& nombre : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char destino[64] = {};
    const QByteArray ruta = QFile::encodeName(fds.filePath(nombre));
    // readlink adds no terminating zero, so the length comes from n. A socket name needs at most
    // 29 characters (8, up to 20 digits, and the bracket); a longer target is cut off and cannot
    // match.
    const ssize_t n = ::readlink(ruta.constData(), destino, sizeof destino - 1);
    if (n > 0 && QLatin1String(destino, int(n)) == buscado) return true;
  }
  return false;
}

} // namespace

// Starts the server and returns true once it accepts a connection on puerto_. The configuration
// with that port must already be written, and error must not be null, because the failures write
// to it without a check. On failure the process may still be running; Inicia calls Detiene for
// that.
bool ServidorFirebird::Arranca(const QString& programa, QString* error) {
  ++arranques_;
  // Measures the 20-second limit below and later gives Diagnostico the time since the last start.
  reloj_.start();
  servidor_.setProcessEnvironment(Entorno());
  servidor_.setProcessChannelMode(QProcess::ForwardedChannels);
  servidor_.start(programa, {});
  if (!servidor_.waitForStarted(10000)) {
    *error = QStringLiteral("fatal: the server did not start: ") + servidor_.errorString();
    return false;
  }
  while (reloj_.elapsed() < 20000) {
    if (servidor_.state() != QProcess::Running) {
      // Most often it could not bind its port (see the log's tail).
      *error = QStringLiteral("the server ended at start-up on port %1").arg(puerto_);
      return false;
    }
    // A successful connection alone would not show who answered: another program may have taken
    // the port after PuertoLibre chose it. So the listening socket is looked up first and must
    // belong to the server's process. An inode of 0 means nobody listens yet.
    if (const quint64 inode = SocketQueEscucha(puerto_)) {
      if (TieneSocket(servidor_.processId(), inode)) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(puerto_));
        // Listening is not enough to report success; a refused or slow connection sends the loop
        // round again until the time limit.
        if (s.waitForConnected(1000)) return true;
      } else if (reloj_.elapsed() > 3000) {
        *error = QStringLiteral("another program listens on port %1").arg(puerto_);
        return false;
      }
    }
    QThread::msleep(20);
  }
  *error = QStringLiteral("the server does not answer on port %1 after %2 ms").arg(puerto_).arg(reloj_.elapsed());
  return false;
}

// Gathers the state of the server for a failure message. It can be called at any stage: before the
// first start the elapsed time is given as -1, and a missing log is said to be missing.
QString ServidorFirebird::Diagnostico() const {
  QString d = QStringLiteral("Firebird server: port %1, pid %2, %3, started %4 time(s), %5 ms since the last start")
                  .arg(puerto_)
                  .arg(servidor_.processId())
                  .arg(servidor_.state() == QProcess::Running ? QStringLiteral("running")
                                                             : QStringLiteral("not running (exit code %1)").arg(servidor_.exitCode()))
                  .arg(arranques_)
                  .arg(reloj_.isValid() ? reloj_.elapsed() : -1);
  QFile log(dir_.path() + QStringLiteral("/firebird.log"));
  if (log.open(QIODevice::ReadOnly)) {
    const QStringList lineas = QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'));
    // Keeps the last 30 pieces of the split text. A log of 100 lines that ends in a newline splits
    // into 101 pieces, the last one empty, so mid(71) shows 29 lines; with a shorter log max()
    // holds the start at 0.
    d += QStringLiteral("\nfirebird.log (last lines):\n") + lineas.mid(std::max(0, int(lineas.size()) - 30)).join(QLatin1Char('\n'));
  } else {
    d += QStringLiteral("\nno firebird.log");
  }
  return d;
}

// Does nothing when the server is not running, so Inicia and the destructor can call it without
// asking. It may take up to 15 seconds: 10 for an orderly end after SIGTERM and 5 more after
// SIGKILL. A suspended server does not act on SIGTERM until it is resumed, so it uses up the first
// 10 seconds unless Reanuda is called before.
void ServidorFirebird::Detiene() {
  if (servidor_.state() == QProcess::NotRunning) return;
  servidor_.terminate();   // SIGTERM to its pid
  if (!servidor_.waitForFinished(10000)) {
    servidor_.kill();
    servidor_.waitForFinished(5000);
  }
}

void ServidorFirebird::Suspende() {
  // SIGSTOP freezes the process but leaves its sockets open, so clients see a server that does not
  // answer, not a closed connection. The state is tested first because processId() is 0 without a
  // process, and kill(0, ...) would stop the test's own process group.
  if (servidor_.state() != QProcess::NotRunning) ::kill(pid_t(servidor_.processId()), SIGSTOP);
}

void ServidorFirebird::Reanuda() {
  // The same guard as in Suspende: a process number of 0 would address the test's own group.
  // SIGCONT has no harmful effect on a server that was not suspended.
  if (servidor_.state() != QProcess::NotRunning) ::kill(pid_t(servidor_.processId()), SIGCONT);
}

QString ServidorFirebird::Conexion(const QString& base) const {
  return QStringLiteral("127.0.0.1/%1:%2").arg(puerto_).arg(QFileInfo(base).absoluteFilePath());
}

bool ServidorFirebird::PonBase(const QString& origen) const {
  // Fails when Base() already exists, since QFile::copy does not overwrite; a test that wants a
  // fresh database has to remove the old one first.
  if (!QFile::copy(origen, Base())) return false;
  QFile::setPermissions(Base(), QFile::ReadOwner | QFile::WriteOwner);
  return true;
}

void ServidorFirebird::EscribeConexion(const QString& configIni, const QString& base) const {
  ini::TIniFile ini(configIni);
  const QString s = QStringLiteral("BaseDato");
  ini.WriteString(s, QStringLiteral("Conexion"), QStringLiteral("Remota"));
  ini.WriteString(s, QStringLiteral("Servidor"), QStringLiteral("127.0.0.1/%1").arg(puerto_));
  ini.WriteString(s, QStringLiteral("Base"), base);
  ini.WriteString(s, QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
  // The password is stored ciphered with the program's own connection key, and trimmed so that no
  // line end from the cipher text gets into the ini value.
  ini.WriteString(s, QStringLiteral("Contra"), rezFunc::CifraTexto(clave_, rezFunc::ObtieneLlaveConexion()).trimmed());
}

void ServidorFirebird::Asigna(db::TZConnection& conn, const QString& base) const {
  AsignaServidorFirebird(conn, puerto_, QFileInfo(base).absoluteFilePath(), clave_);
}

} // namespace testenv
