/*
 * Builds the program's main window for a test and takes it down again. The constructor prepares
 * the settings and connects the database, muestra creates the window for a user, and abrePestana
 * runs one of its commands. sql and valor go through the program's own dm::dmDatos, so they need
 * conectada to be true.
 */
#include "support/PrincipalPrueba.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>

namespace testenv {

EntornoPrincipal::EntornoPrincipal(const QString& plantilla) : carpeta(plantilla)
{
  rezConsts::Inicializacion();
  conectada = dm::ConectaBaseDatos();
}

EntornoPrincipal::~EntornoPrincipal()
{
  // Left to the member's own destruction, the window would outlive Programa::Termina().
  principal.reset();
  Programa::Termina();
}

MainForm::TfrmMainForm* EntornoPrincipal::muestra(int usuario, QSize tamano)
{
  // The logged-in user is global state, so it is set before the window is constructed.
  rezConsts::iUsuarioActual = usuario;
  rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
  rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
  principal = std::make_unique<MainForm::TfrmMainForm>();
  principal->resize(tamano);
  principal->show();
  principal->activateWindow();
  ui::DialogTester::clear();
  return principal.get();
}

QWidget* EntornoPrincipal::abrePestana(const QString& comando)
{
  if (!principal)
    muestra();
  // A window that does not become active gives a warning, and the command is still tried.
  if (!QTest::qWaitForWindowActive(principal.get()))
    qWarning("the main window did not become active");
  QAction* accion = principal->MainToolBar->findChild<QAction*>(comando);
  if (!accion || !accion->isEnabled())
    return nullptr;
  accion->trigger();
  QApplication::processEvents();
  return principal->TaskBar->GetActiveForm();
}

void EntornoPrincipal::sql(const QString& texto) { dm::dmDatos->sqlBase.ExecuteDirect(texto); }

QString EntornoPrincipal::valor(const QString& texto) { return scalar(dm::dmDatos->sqlBase, texto); }

} // namespace testenv
