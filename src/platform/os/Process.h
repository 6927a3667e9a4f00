#pragma once
// Starting other programs, without waiting for them or waiting for their end.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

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
  bool tiempoAgotado = false;   // ended by msMaximo
  bool sinAvance = false;       // ended by msSinAvance
  bool cancelado = false;       // ended because cancelado answered true
};

// How a program is run to its end.
struct OpcionesPrograma {
  QStringList entorno;   // "NAME=value", added to this process's environment
  int msMaximo = -1;     // the whole run at most (-1: no limit)
  // With avance: the run ends when avance() has not changed for this long (-1: never).
  int msSinAvance = -1;
  std::function<qint64()> avance;
  // Asked every tenth of a second; true ends the run.
  std::function<bool()> cancelado;
};

// Starts program with the argument list as given (no shell, no splitting) and waits for it.
// Its standard input is empty (/dev/null): a program that asks a question gets end of input
// instead of waiting for ever. It runs in a session and process group of its own; a run ended
// by a limit or cancelled ends the whole group (SIGTERM, then SIGKILL two seconds later), so
// helpers it started go too. Any thread.
ResultadoPrograma ejecutaPrograma(const QString& program, const QStringList& arguments,
                                  const OpcionesPrograma& opciones);

// The same with the variables of entorno and at most msMaximo milliseconds (-1: no limit).
ResultadoPrograma runAndWait(const QString& program, const QStringList& arguments,
                             const QStringList& entorno = {}, int msMaximo = -1);

} // namespace os
