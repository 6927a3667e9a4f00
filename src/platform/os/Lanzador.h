#pragma once
// Starting a program with an argument list and text on its standard input, detached: the
// way the program hands a file to a command the administrator approved, with anything
// secret on the input and never on a command line (which every user of the machine sees).
// The program talks to one process-wide ILanzador; tests put a RecordingLanzador in its place.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace os {

// Starts program (looked up in PATH when it has no "/") with the arguments as given (no
// shell, no splitting), in a session of its own so it outlives this process; entrada is
// waiting on its standard input, which then ends. True only when the program started;
// false when it is missing, not executable, or entrada is larger than a pipe holds (64 KiB).
bool startWithInput(const QString& program, const QStringList& arguments, const QByteArray& entrada);

class ILanzador {
public:
  virtual ~ILanzador() = default;
  virtual bool Inicia(const QString& programa, const QStringList& argumentos, const QByteArray& entrada) = 0;
};

class LanzadorSistema : public ILanzador {
public:
  bool Inicia(const QString& programa, const QStringList& argumentos, const QByteArray& entrada) override;
};

// Keeps every start asked for; Acepta false makes each one fail.
class RecordingLanzador : public ILanzador {
public:
  struct Inicio {
    QString programa;
    QStringList argumentos;
    QByteArray entrada;
  };
  bool Inicia(const QString& programa, const QStringList& argumentos, const QByteArray& entrada) override;

  QList<Inicio> Iniciados;
  bool Acepta = true;
};

ILanzador& lanzador();
void setLanzador(ILanzador* l);   // null: back to the system

class LanzadorOverride {
public:
  explicit LanzadorOverride(ILanzador* l);
  ~LanzadorOverride();
  LanzadorOverride(const LanzadorOverride&) = delete;
  LanzadorOverride& operator=(const LanzadorOverride&) = delete;

private:
  ILanzador* previo_;
};

} // namespace os
