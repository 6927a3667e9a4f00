#pragma once
// The sales screen over the demo shop, as the menu opens it, for the screen's tests.
//
//   std::unique_ptr<ProgramFolder> folder;  testenv::AbreDemo(folder);
//   auto frm = testenv::AbreVentas();        // user 1, stored tickets reopened, shown
//   testenv::Escanea(*frm, "3*7501000000017");
#include "support/Ventanas.h"

#include <QString>
#include <memory>

namespace Ventas {
class TfrmVentas;
}

namespace testenv {

// Logs user usuario in (rezConsts), creates the screen, shows it at 1366x768 and, when
// recupera, reopens the stored tickets as the menu command does.
std::unique_ptr<Ventas::TfrmVentas> AbreVentas(bool recupera = true, int usuario = 1);

// Types texto into the code box (accented letters as single key events) and presses Enter.
void Escanea(Ventas::TfrmVentas& frm, const QString& texto);

} // namespace testenv
