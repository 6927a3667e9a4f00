#pragma once
// The settings windows, menu commands and hooks (settings window, company data, numbering,
// data reset, backups), registered with the shell in one place.
namespace Modulos {
class TRegistro;
}

namespace RegistroConfiguracion {

void Registra(Modulos::TRegistro& registro);

} // namespace RegistroConfiguracion
