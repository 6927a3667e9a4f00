#pragma once
// Starting other programs, without waiting for them or waiting for their end.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace os {

// Splits the command line the way a shell would (quotes group words) and
// starts the program detached, in the current folder with this process's
// environment. False when it could not be started.
bool startProgram(const QString& commandLine);

// Starts Argumentos[0] with the rest as its arguments, detached: with an empty signal mask, in a
// session of its own, reaped by a thread of this process. Entrada, when not -1, is a file
// descriptor the program gets as its standard input. False when it could not be started.
bool startDetached(const QStringList& Argumentos, int Entrada = -1);

// What a program run to its end left.
struct ResultadoPrograma {
  bool iniciado = false;   // false: it could not be started (missing, not executable)
  int codigoSalida = -1;   // its exit code; -1 when it did not exit normally
  QByteArray salida;       // its standard output
  QByteArray errores;      // its standard error
  QString error;           // why it could not be started or did not end
};

// Starts program with the argument list as given (no shell, no splitting), the variables of
// entorno ("NAME=value") added to this process's environment, and waits for it, at most
// msMaximo milliseconds (-1: no limit; a program still running then is killed). Any thread.
ResultadoPrograma runAndWait(const QString& program, const QStringList& arguments,
                             const QStringList& entorno = {}, int msMaximo = -1);

} // namespace os
