#include "core/Modulos.h"

#include "platform/ui/Dialogs.h"

#include <QDialog>

namespace Modulos {

void EjecutaDialogo(QDialog& dialogo) { ui::ExecModal(dialogo); }

} // namespace Modulos
