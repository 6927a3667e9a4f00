#pragma once
// The one place that knows every subsystem's windows: their menu commands, registered in
// subsystem order.
namespace Modulos {
class TRegistro;
}

namespace Registro {

void RegistraModulos(Modulos::TRegistro& registro);

} // namespace Registro
