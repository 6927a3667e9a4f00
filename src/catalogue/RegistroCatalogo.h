#pragma once
// The menu commands of the catalogue windows: articles, departments, equivalences, taxes
// and the price list.
namespace Modulos {
class TRegistro;
}

namespace RegistroCatalogo {

void Registra(Modulos::TRegistro& registro);

} // namespace RegistroCatalogo
