#pragma once
// The purchasing subsystem's windows behind the main window's menu.
namespace Modulos {
class TRegistro;
}

namespace RegistroCompras {

// Módulos > "C&ompras" (mnuCompras): the purchase screen, opened locked after the pre-sale
// checks, with every stored open purchase of this register and user reopened.
void Registra(Modulos::TRegistro& registro);

} // namespace RegistroCompras
