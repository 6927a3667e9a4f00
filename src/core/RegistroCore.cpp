/*
 * Ties menu item names to core windows in the registry it is given: two entries run a function
 * with the host's main window, the other two hand over a dialog class.
 */
#include "core/RegistroCore.h"

#include "core/dialogs/AcercaDe.h"
#include "core/users/Contrasenia.h"
#include "core/dialogs/EntradaEfectivo.h"
#include "core/users/MenuPermisos.h"
#include "core/Modulos.h"
#include "core/users/Permisos.h"
#include "core/rezConsts.h"

namespace RegistroCore {

void Registra(Modulos::TRegistro& registro)
{
  registro.Registra(QStringLiteral("mnuDepositoEfectivo"), [](Modulos::IAnfitrion& anfitrion) {
    EntradaEfectivo::DepositoEfectivo(anfitrion.VentanaPrincipal());
  });
  registro.Registra(QStringLiteral("mnuCambiaPassword"), [](Modulos::IAnfitrion& anfitrion) {
    // The user's number and login are read when the command runs, not at registration, so they are
    // those current at that moment.
    Contrasenia::CambiaContrasenia(anfitrion.VentanaPrincipal(), rezConsts::iUsuarioActual,
                                   rezConsts::sLoginUsuarioActual);
    Modulos::DevuelveFoco(anfitrion.VentanaPrincipal());
  });
  registro.RegistraDialogo<Permisos::TfrmPermisos>(MenuPermisos::NombreMenuPermisos());
  registro.RegistraDialogo<AcercaDe::TfrmAcercaDe>(QStringLiteral("mnuAcercade"));
}

} // namespace RegistroCore
