#pragma once
// Plumbing of the scheduled tasks of this user: the command runner that reaches the user's
// service manager (systemctl --user) and waits for its answer (over runAndWait of Process.h), the user's configuration and
// unit folders, and the logged-in user's name. The
// task backend (settings/config/schedule/TareaSystemd) builds on these; tests hand it a runner of their own
// that records every command instead of running it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace os {

// What a finished command left: its exit code (-1 when it could not be started or did not
// end in time), standard output and standard error.
struct TSalidaComando {
  int codigo = -1;
  QString salida;
  QString error;
};

using TEjecutorComando =
    std::function<TSalidaComando(const QString& programa, const QStringList& argumentos)>;

// Runs the program with those arguments through runAndWait (Process.h) and waits for its end
// up to msLimite; a program that could not start or did not end in time reads as -1.
TSalidaComando EjecutaComando(const QString& programa, const QStringList& argumentos,
                              int msLimite = 30000);

// $XDG_CONFIG_HOME, else ~/.config (no trailing "/").
QString CarpetaConfiguracionUsuario();

// The name of the user this program runs as (the session's user).
QString NombreUsuarioSesion();

} // namespace os
