#include "platform/os/Parcial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

QString NombreParcial(const QString& destino) {
  const QFileInfo f(destino);
  return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".parcial");
}

TArchivoParcial::TArchivoParcial(const QString& ruta, unsigned modo) {
  fd_ = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode_t(modo));
  if (fd_ < 0) return;
  ::fchmod(fd_, mode_t(modo));
  ::flock(fd_, LOCK_EX | LOCK_NB);
}

TArchivoParcial::~TArchivoParcial() {
  if (fd_ >= 0) ::close(fd_);   // releases the lock
}

int BorraParcialesAbandonados(const QString& carpeta) {
  int n = 0;
  const QFileInfoList archivos =
      QDir(carpeta).entryInfoList({QStringLiteral(".*.fbk.parcial")}, QDir::Files | QDir::Hidden | QDir::System);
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
