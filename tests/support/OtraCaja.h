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

} // namespace testenv
