#pragma once
// The menu commands of the sales windows: the sales screen and the sales query.
namespace Modulos {
class TRegistro;
}

namespace RegistroVentas {

void Registra(Modulos::TRegistro& registro);

} // namespace RegistroVentas
