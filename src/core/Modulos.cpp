/*
 * Runs a command's modal dialog through the ui service and hands the keyboard back to the main
 * window afterwards.
 */
#include "core/Modulos.h"

#include "platform/ui/Dialogs.h"

#include <QDialog>

namespace Modulos {

void EjecutaDialogo(QDialog& dialogo) { ui::ExecModal(dialogo); }

void DevuelveFoco(QWidget* principal)
{
  if (!principal)
    return;
  principal->activateWindow();
  QWidget* control = principal->focusWidget();
  (control ? control : principal)->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace Modulos
