#pragma once
// The query windows over purchases and stock registered behind the main window's Consultas
// menu: purchases, the per-article purchase history (Cardex), the stock-movement history
// and the count check.
namespace Modulos {
class TRegistro;
}

namespace RegistroConsultas {

void Registra(Modulos::TRegistro& registro);

} // namespace RegistroConsultas
