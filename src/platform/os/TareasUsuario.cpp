#include "platform/os/TareasUsuario.h"

#include "platform/os/Process.h"
#include "platform/os/Archivos.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <pwd.h>
#include <unistd.h>

namespace os {

TSalidaComando EjecutaComando(const QString& programa, const QStringList& argumentos, int msLimite)
{
  const ResultadoPrograma p = runAndWait(programa, argumentos, {}, msLimite);
  TSalidaComando r;
  r.codigo = p.iniciado ? p.codigoSalida : -1;
  r.salida = QString::fromLocal8Bit(p.salida);
  r.error = QString::fromLocal8Bit(p.errores);
  if (!p.error.isEmpty() && r.error.trimmed().isEmpty())
    r.error = p.error;
  return r;
}

QString CarpetaConfiguracionUsuario()
{
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
    return QDir::cleanPath(xdg);
  return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config"));
}

QString NombreUsuarioSesion()
{
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
    return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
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
