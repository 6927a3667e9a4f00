/*
 * Runs outside programs through runAndWait and finds the session user's name and configuration
 * folder; the functions share no state.
 */
#include "platform/os/TareasUsuario.h"

#include "platform/os/Process.h"

#include <QDir>
#include <QFileInfo>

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
  // The runner's own failure message fills in when the program left nothing but blanks on standard
  // error.
  if (!p.error.isEmpty() && r.error.trimmed().isEmpty())
    r.error = p.error;
  return r;
}

QString CarpetaConfiguracionUsuario()
{
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value is ignored and ~/.config is used instead.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
    return QDir::cleanPath(xdg);
  return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config"));
}

QString NombreUsuarioSesion()
{
  // USER serves when the account lookup yields no name.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
    return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

} // namespace os
