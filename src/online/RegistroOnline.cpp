#include "online/RegistroOnline.h"

#include "core/Modulos.h"

namespace RegistroOnline {

void Registra(Modulos::TRegistro& registro)
{
  (void)registro;
}

} // namespace RegistroOnline
