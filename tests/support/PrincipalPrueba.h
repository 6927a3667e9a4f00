#pragma once
// The main window on a fresh copy of a program folder, as the program shows it after the
// login, for the tests that drive the program through its menus and hosted windows.
//
//   testenv::EntornoPrincipal e;                  // demo folder, settings read, database connected
//   QVERIFY(e.conectada);
//   MainForm::TfrmMainForm* f = e.muestra();      // user 1 logged in, 1366x768, shown
//
// When the object goes, the window goes first, then the program's shared state, then the folder.
#include "support/TestEnv.h"

#include <QSize>
#include <QString>

#include <memory>

namespace MainForm {
class TfrmMainForm;
}

namespace testenv {

class EntornoPrincipal {
public:
  explicit EntornoPrincipal(const QString& plantilla = QStringLiteral("demo"));
  ~EntornoPrincipal();
  EntornoPrincipal(const EntornoPrincipal&) = delete;
  EntornoPrincipal& operator=(const EntornoPrincipal&) = delete;

  // The main window of user `usuario` (login ADMIN), at `tamano`, shown and made the active
  // window (its first showing runs), with the record of dialogs emptied afterwards: what the
  // first showing asked is not the test's business.
  MainForm::TfrmMainForm* muestra(int usuario = 1, QSize tamano = QSize(1366, 768));

  // The main menu's command named `comando` (its object name) run as a click runs it, with the
  // main window shown and active first (user 1); the work window then active, or none when the
  // command is missing, disabled or opened no tab.
  QWidget* abrePestana(const QString& comando);

  // A statement on the program's connection, and one value of a single-row query.
  void sql(const QString& texto);
  QString valor(const QString& texto);

  ProgramFolder carpeta;
  bool conectada = false;
  std::unique_ptr<MainForm::TfrmMainForm> principal;
};

} // namespace testenv
