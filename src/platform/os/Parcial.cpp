#include "platform/os/Parcial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

QString NombreParcial(const QString& destino) {
  const QFileInfo f(destino);
  return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".parcial");
}

QString OtroParcial(const QString& parcial, int n) {
  return parcial.chopped(int(qstrlen(".parcial"))) + QStringLiteral(".%1.parcial").arg(n);
}

TArchivoParcial::TArchivoParcial(const QString& ruta, unsigned modo) {
  const QByteArray nombre = QFile::encodeName(ruta);
  fd_ = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(modo));
  if (fd_ < 0) {
    ocupado_ = errno == EEXIST;
    motivo_ = QString::fromLocal8Bit(strerror(errno));
    return;
  }
  ::fchmod(fd_, mode_t(modo));
  // Another backup's clean-up may hold the new file (and then remove it) or have removed it
  // between its creation and this lock: then the name is not this backup's.
  struct stat propio {}, actual {};
  const bool bloqueado = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
  if (!bloqueado || ::fstat(fd_, &propio) != 0 || ::stat(nombre.constData(), &actual) != 0 ||
      propio.st_ino != actual.st_ino || propio.st_dev != actual.st_dev) {
    ::close(fd_);
    fd_ = -1;
    ocupado_ = true;
    motivo_ = QString::fromLocal8Bit(strerror(EBUSY));
  }
}

TArchivoParcial::~TArchivoParcial() {
  if (fd_ >= 0) ::close(fd_);   // releases the lock
}

int BorraParcialesAbandonados(const QString& carpeta) {
  int n = 0;
  const QFileInfoList archivos =
      QDir(carpeta).entryInfoList({QStringLiteral(".*.fbk.parcial"), QStringLiteral(".*.fbk.*.parcial")},
                                  QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& a : archivos) {
    const int fd = ::open(QFile::encodeName(a.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // Held: a backup of this or another process is writing it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && QFile::remove(a.absoluteFilePath())) ++n;
    ::close(fd);
  }
  return n;
}

} // namespace os
