#include "app/Registro.h"

#include "catalogue/RegistroCatalogo.h"
#include "core/Modulos.h"
#include "core/RegistroCore.h"

namespace Registro {

void RegistraModulos(Modulos::TRegistro& registro)
{
  RegistroCore::Registra(registro);
  RegistroCatalogo::Registra(registro);
}

} // namespace Registro
