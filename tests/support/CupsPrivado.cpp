/*
 * Gives printing tests a print server of their own and a TCP listener that can stand in for a
 * network printer. CupsPrivado writes its configuration into its own folder, runs cupsd on a
 * loopback port and points the process's CUPS clients at it; printers are added once it answers.
 * OyenteTcp collects on a thread what each connection sends, and the test thread reads it through
 * a mutex. Both stop what they started when destroyed.
 */
#include "support/CupsPrivado.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testenv {

int PuertoLibre()
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for any free port, which getsockname then reports. The socket is closed
  // before returning, so the number is not reserved and should be used promptly. The result is 0
  // when bind fails.
  a.sin_port = 0;
  int puerto = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    puerto = ntohs(a.sin_port);
  }
  ::close(fd);
  return puerto;
}

// --- OyenteTcp --------------------------------------------------------------------------------

OyenteTcp::~OyenteTcp()
{
  // The order matters: the flag ends the loops, the join waits for the thread, and only then is
  // the socket it polls closed.
  fin_ = true;
  if (hilo_.joinable())
    hilo_.join();
  if (fd_ >= 0)
    ::close(fd_);
}

bool OyenteTcp::Inicia()
{
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0)
    return false;
  int uno = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The socket stays open from here on, so the port chosen by the kernel remains taken while the
  // object lives.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
    return false;
  socklen_t n = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
  puerto_ = ntohs(a.sin_port);
  // The thread starts last, once the socket listens and the port is known.
  hilo_ = std::thread([this] { Atiende(); });
  return true;
}

void OyenteTcp::Atiende()
{
  while (!fin_) {
    pollfd p{fd_, POLLIN, 0};
    // The 100 ms limit lets the loop look at fin_ again even when nobody connects; a blocking
    // accept would hold up the destructor.
    if (::poll(&p, 1, 100) <= 0)
      continue;
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0)
      continue;
    QByteArray datos;
    char buf[65536];
    // Connections are served one at a time, and everything received until the sender closes
    // becomes one entry, whatever the size of the pieces. A sender that keeps its connection open
    // holds back the next ones.
    while (!fin_) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 100) <= 0)
        continue;
      const ssize_t r = ::recv(c, buf, sizeof buf, 0);
      if (r <= 0)
        break;
      datos.append(buf, r);
    }
    ::close(c);
    // The lock covers only the append, so readers do not wait while data is arriving.
    std::lock_guard<std::mutex> l(m_);
    recibidos_ << datos;
  }
}

QList<QByteArray> OyenteTcp::Recibidos() const
{
  // Returns a copy made under the lock, so the caller can go through it while the thread adds
  // more.
  std::lock_guard<std::mutex> l(m_);
  return recibidos_;
}

bool OyenteTcp::Espera(int n, int ms) const
{
  QDeadlineTimer plazo(ms);
  // n counts the entries since the start, not since this call. The size is tested before the
  // deadline, so data already there succeeds even with ms at 0.
  while (Recibidos().size() < n) {
    if (plazo.hasExpired())
      return false;
    // qWait keeps the event loop running, so printing work driven by this thread can go on during
    // the wait.
    QTest::qWait(50);
  }
  return true;
}

// --- CupsPrivado -------------------------------------------------------------------------------

CupsPrivado::CupsPrivado() = default;

// The members, dir_ among them, are destroyed after this body, so the server stops while its
// folder still exists.
CupsPrivado::~CupsPrivado() { Detiene(); }

QString CupsPrivado::Programa()
{
  for (const char* ruta : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"})
    if (QFileInfo(QString::fromLatin1(ruta)).isExecutable())
      return QString::fromLatin1(ruta);
  return {};
}

QString CupsPrivado::Spool() const { return dir_.path() + QStringLiteral("/spool"); }

// A failure after the process has started leaves cupsd_ set, and Detiene or the destructor ends
// it. error may be null.
bool CupsPrivado::Inicia(QString* error)
{
  auto falla = [error](const QString& e) {
    if (error)
      *error = e;
    return false;
  };
  const QString cupsd = Programa();
  if (cupsd.isEmpty())
    return falla(QStringLiteral("cupsd no está instalado (paquetes cups-daemon, cups y cups-filters: bash scripts/setup.sh)"));
  if (!dir_.isValid())
    return falla(QStringLiteral("no se pudo crear la carpeta del servidor"));
  const QString c = dir_.path();
  // The filters and backends run as user lp: every folder is open to all.
  QFile::setPermissions(c, QFileDevice::Permissions(0x7777));
  for (const char* sub : {"spool", "cache", "state", "tmp", "log"}) {
    QDir(c).mkpath(QLatin1String(sub));
    QFile::setPermissions(c + QLatin1Char('/') + QLatin1String(sub), QFileDevice::Permissions(0x7777));
  }
  puerto_ = PuertoLibre();
  {
    // The block closes the file, and so flushes it, before cupsd reads it. PreserveJobFiles keeps
    // the documents of finished jobs in the spool, where a test can look at them.
    QFile f(c + QStringLiteral("/cupsd.conf"));
    if (!f.open(QIODevice::WriteOnly))
      return falla(f.errorString());
    f.write(QStringLiteral("Listen 127.0.0.1:%1\n"
                           "WebInterface No\n"
                           "DefaultAuthType None\n"
                           "PreserveJobFiles Yes\n"
                           "PreserveJobHistory Yes\n"
                           "LogLevel info\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(puerto_)
                .toUtf8());
  }
  {
    QFile f(c + QStringLiteral("/cups-files.conf"));
    if (!f.open(QIODevice::WriteOnly))
      return falla(f.errorString());
    f.write(QStringLiteral("ServerRoot %1\n"
                           "RequestRoot %1/spool\n"
                           "CacheDir %1/cache\n"
                           "StateDir %1/state\n"
                           "TempDir %1/tmp\n"
                           "Printcap %1/printcap\n"
                           "AccessLog %1/log/access_log\n"
                           "ErrorLog %1/log/error_log\n"
                           "PageLog %1/log/page_log\n")
                .arg(c)
                .toUtf8());
  }
  cupsd_ = std::make_unique<QProcess>();
  cupsd_->setProcessChannelMode(QProcess::MergedChannels);
  cupsd_->setStandardOutputFile(c + QStringLiteral("/log/cupsd.out"));
  // With -f cupsd stays in the foreground, so the process held here is the server itself and
  // Detiene can signal it.
  cupsd_->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), c + QStringLiteral("/cupsd.conf"),
                        QStringLiteral("-s"), c + QStringLiteral("/cups-files.conf")});
  if (!cupsd_->waitForStarted(10000))
    return falla(QStringLiteral("cupsd no arrancó: ") + cupsd_->errorString());
  // A started process is not yet listening, so connections are tried until one succeeds or the
  // limit of 20 seconds passes.
  QDeadlineTimer plazo(20000);
  for (;;) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(puerto_));
    if (s.waitForConnected(500))
      break;
    if (cupsd_->state() == QProcess::NotRunning || plazo.hasExpired())
      return falla(QStringLiteral("cupsd no responde en el puerto %1").arg(puerto_));
    QThread::msleep(100);
  }
  // Set only once the server answers. It applies to the whole process and to the programs it
  // starts.
  qputenv("CUPS_SERVER", Servidor().toLatin1());
  return true;
}

bool CupsPrivado::AgregaImpresora(const QString& nombre, const QString& uri, const QString& modelo, QString* error)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // -h directs the command to the private server, so Inicia must have succeeded first. After -p,
  // -E enables the printer and makes it accept jobs; before it, the same option would ask for
  // encryption.
  p.start(QStringLiteral("lpadmin"),
          {QStringLiteral("-h"), Servidor(), QStringLiteral("-p"), nombre, QStringLiteral("-E"), QStringLiteral("-v"), uri,
           QStringLiteral("-m"), modelo});
  // Success needs the command to end in time, without a crash and with code 0. Otherwise its
  // merged output becomes the error text.
  const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok && error)
    *error = QStringLiteral("lpadmin %1: %2").arg(nombre, QString::fromLocal8Bit(p.readAll()));
  return ok;
}

void CupsPrivado::Detiene()
{
  // A second call finds no process and does nothing, so calling this before the destructor is
  // fine.
  if (!cupsd_)
    return;
  if (cupsd_->state() != QProcess::NotRunning) {
    cupsd_->terminate();   // SIGTERM to its own pid
    // cupsd gets ten seconds to close down by itself before it is killed.
    if (!cupsd_->waitForFinished(10000)) {
      cupsd_->kill();
      cupsd_->waitForFinished(5000);
    }
  }
  cupsd_.reset();
}

} // namespace testenv
