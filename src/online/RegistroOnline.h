#pragma once
// The online services' windows, menu commands and start-up hooks (top-ups, the cloud client,
// updates), registered with the shell in one place.
namespace Modulos {
class TRegistro;
}

namespace RegistroOnline {

void Registra(Modulos::TRegistro& registro);

} // namespace RegistroOnline
