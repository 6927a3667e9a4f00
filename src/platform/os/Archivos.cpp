/*
 * Files go through a QSaveFile: the data lands in a temporary file that replaces the target only
 * after an explicit flush and then a commit both succeed.
 */
#include "platform/os/Archivos.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace os {

bool ConfirmaArchivo(QSaveFile& f, QString* motivo)
{
  // Cleared first, so that a leftover code from an earlier call isn't reported as this flush's
  // reason.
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

bool EscribeArchivoCompleto(const QString& ruta, const QByteArray& datos, QString* error)
{
  if (!QDir().mkpath(QFileInfo(ruta).absolutePath())) {
    if (error)
      *error = QStringLiteral("No se pudo crear la carpeta %1").arg(QFileInfo(ruta).absolutePath());
    return false;
  }
  QSaveFile f(ruta);
  QString motivo;
  // A full count here may only mean the bytes were buffered, so ConfirmaArchivo still has to flush
  // them.
  const bool escrito = f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
  if (!escrito)
    motivo = f.errorString();
  if (escrito && ConfirmaArchivo(f, &motivo))
    return true;
  if (error)
    *error = motivo;
  return false;
}

} // namespace os
