#pragma once
// The menu commands of the core windows: cash deposits, the password change, user
// administration and the about box.
namespace Modulos {
class TRegistro;
}

namespace RegistroCore {

void Registra(Modulos::TRegistro& registro);

} // namespace RegistroCore
