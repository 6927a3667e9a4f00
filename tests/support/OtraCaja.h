#pragma once
// Another register saving codes at this very moment: on a thread and a connection of its own
// it takes the catalogue's lock, runs one statement (with :otro bound) and keeps its
// transaction open a while before committing, as a save in progress does.
//
//   testenv::OtraCaja otra(*folder_, sql, clave);   // returns once the statement has run
//   ... this register's save, which meets the lock the other one holds ...
//   otra.Termina();                                  // committed; what it failed with is thrown
#include "support/TestEnv.h"

#include <QString>

#include <exception>
#include <thread>

namespace testenv {

class OtraCaja {
public:
  // Without catalogo the catalogue's lock is not taken: a purchase or a sale, which lock only
  // the rows they write.
  OtraCaja(const ProgramFolder& folder, const QString& sql, int otro, int msAbierta = 500, bool catalogo = true);
  ~OtraCaja();
  OtraCaja(const OtraCaja&) = delete;
  OtraCaja& operator=(const OtraCaja&) = delete;

  void Termina();

private:
  std::thread hilo_;
  std::exception_ptr error_;
};

// Another workstation switches the notes between per register ("N") and shared ("S") and
// commits, as the settings window does (the letter's FOLIOS rows locked, then the flag), the
// first time this workstation is about to lock a notes' numbering row; while it lives.
//
//   testenv::CambioDeNumeracion cambio(*folder_, QStringLiteral("S"));
//   ... the save that takes a note's number ...
//   QVERIFY(cambio.Hecho());
class CambioDeNumeracion {
public:
  CambioDeNumeracion(const ProgramFolder& folder, const QString& notaglobal);
  ~CambioDeNumeracion();
  CambioDeNumeracion(const CambioDeNumeracion&) = delete;
  CambioDeNumeracion& operator=(const CambioDeNumeracion&) = delete;

  bool Hecho() const { return cambios_ > 0; }

private:
  int cambios_ = 0;
};

} // namespace testenv
