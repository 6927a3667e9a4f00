#pragma once
// The program's start-up as main() runs it, for tests: Inicia() runs Programa::Inicia on the
// test's program folder (the dialogs on the way answered by the test beforehand), and the
// destructor frees the main window and ends the program's globals again.
#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/rezConsts.h"

namespace testenv {

struct Arranque {
  Arranque() { rezConsts::Inicializacion(); }
  ~Arranque()
  {
    delete principal;
    Programa::Termina();
  }
  Arranque(const Arranque&) = delete;
  Arranque& operator=(const Arranque&) = delete;
  MainForm::TfrmMainForm* inicia()
  {
    principal = Programa::Inicia(codigo);
    return principal;
  }
  MainForm::TfrmMainForm* principal = nullptr;
  int codigo = -1;
};

} // namespace testenv
