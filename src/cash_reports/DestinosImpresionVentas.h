#pragma once
// Points the sales screen's print destinations (GanchosVenta::DestinosImpresion) at the
// printouts of the sale documents (Reportes): the procedures on the main thread and the
// print threads. Called once at start; calling it again changes nothing.
namespace DestinosImpresionVentas {

void RegistraDestinosVentas();

} // namespace DestinosImpresionVentas
