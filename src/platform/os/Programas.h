#pragma once
// The companion programs of the shop's invoicing set-up, as this system reaches them: started
// detached, asked to end (SIGTERM to this user's processes running that program file), looked
// for, and started with the desktop session through an XDG autostart entry. The program talks to
// one process-wide IProgramas; tests put a RecordingProgramas in its place.
#include <QList>
#include <QString>
#include <QStringList>

namespace os {

class IProgramas {
public:
  virtual ~IProgramas() = default;
  // Starts argumentos[0] with the rest as its arguments, as given (no shell, no splitting, so
  // a path with blanks or quotes is one argument), detached; false when it could not be started.
  virtual bool Inicia(const QStringList& argumentos) = 0;
  // SIGTERM to every process of this user whose executable is that file; how many were asked.
  virtual int Termina(const QString& ejecutable) = 0;
  // Whether a process of this user runs that file.
  virtual bool Corriendo(const QString& ejecutable) = 0;
};

// The real system: startDetached and /proc.
class ProgramasSistema : public IProgramas {
public:
  bool Inicia(const QStringList& argumentos) override;
  int Termina(const QString& ejecutable) override;
  bool Corriendo(const QString& ejecutable) override;
};

// Keeps what was asked; "running" programs are the ones started through it (or put in
// Corriendo by the test) and not terminated since.
class RecordingProgramas : public IProgramas {
public:
  bool Inicia(const QStringList& argumentos) override;
  int Termina(const QString& ejecutable) override;
  bool Corriendo(const QString& ejecutable) override;

  QList<QStringList> Iniciados;   // the argument lists, in order
  QStringList Terminados;   // executables asked to end, in order
  QStringList EnMarcha;     // executables counted as running
  bool Acepta = true;       // false: every start fails
};

IProgramas& programas();
void setProgramas(IProgramas* p);   // null: back to the system

class ProgramasOverride {
public:
  explicit ProgramasOverride(IProgramas* p);
  ~ProgramasOverride();
  ProgramasOverride(const ProgramasOverride&) = delete;
  ProgramasOverride& operator=(const ProgramasOverride&) = delete;

private:
  IProgramas* previo_;
};

// The user's XDG autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart).
QString carpetaAutoinicio();
// Writes <nombre>.desktop there starting programa (the whole path as the program, whatever it
// holds); false when it could not be written.
bool escribeAutoinicio(const QString& nombre, const QString& programa);
// Removes <nombre>.desktop; nothing when it is not there. False when it is there and could
// not be removed.
bool quitaAutoinicio(const QString& nombre);

} // namespace os
