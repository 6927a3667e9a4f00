#pragma once
// A file made read-only even for root, for as long as the object lives: the file is bind-mounted
// over itself and the mount remounted read-only; the mount goes when the object does. Needs
// root and a kernel that allows the mount: Activo() says whether it took.
#include "platform/os/Process.h"

#include <QString>
#include <QStringList>

#include <unistd.h>

namespace testenv {

class SoloLectura {
public:
  explicit SoloLectura(const QString& archivo) : archivo_(archivo)
  {
    if (::geteuid() != 0) return;
    montado_ = monta({QStringLiteral("--bind"), archivo_, archivo_});
    if (montado_) activo_ = monta({QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), archivo_});
  }
  ~SoloLectura()
  {
    if (montado_) os::runAndWait(QStringLiteral("/bin/umount"), {archivo_});
  }
  SoloLectura(const SoloLectura&) = delete;
  SoloLectura& operator=(const SoloLectura&) = delete;

  bool Activo() const { return activo_; }

private:
  static bool monta(const QStringList& args)
  {
    return os::runAndWait(QStringLiteral("/bin/mount"), args).codigoSalida == 0;
  }

  QString archivo_;
  bool montado_ = false;
  bool activo_ = false;
};

} // namespace testenv
