#include "settings/RegistroConfiguracion.h"

#include "core/Modulos.h"

namespace RegistroConfiguracion {

void Registra(Modulos::TRegistro& registro)
{
  (void)registro;
}

} // namespace RegistroConfiguracion
