#include "platform/os/Archivos.h"

#include <cerrno>
#include <cstring>

namespace os {

bool ConfirmaArchivo(QSaveFile& f, QString* motivo)
{
  errno = 0;
  if (!f.flush()) {
    // The write that came up short left its reason in errno (ENOSPC, EFBIG, EIO).
    const int e = errno;
    if (motivo)
      *motivo = e != 0 ? QString::fromLocal8Bit(std::strerror(e))
                       : QStringLiteral("el archivo no se escribió completo");
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    if (motivo)
      *motivo = f.errorString();
    return false;
  }
  return true;
}

} // namespace os
