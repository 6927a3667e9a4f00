#pragma once
// The menu command of the supplier catalogue: Catálogos > "&Proveedores" (Ctrl+P).
namespace Modulos {
class TRegistro;
}

namespace RegistroProveedores {

void Registra(Modulos::TRegistro& registro);

} // namespace RegistroProveedores
