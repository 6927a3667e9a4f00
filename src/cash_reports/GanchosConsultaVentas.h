#pragma once
// Points the sales query's printouts (ConsulVenta::Ganchos) at the print threads and the
// procedures of Reportes. Called once at start; calling it again changes nothing.
namespace GanchosConsultaVentas {

void RegistraGanchosConsulta();

} // namespace GanchosConsultaVentas
