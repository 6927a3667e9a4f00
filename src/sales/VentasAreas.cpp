/*
 * Keeps a reference to the connection, which must outlive this object. The row operations accept a
 * ticket and leave the database untouched, and the stored-ticket list comes back empty.
 */
#include "sales/VentasAreas.h"

#include "platform/db/ZConnection.h"

namespace VentasAreas {

TVentasAreas::TVentasAreas(db::TZConnection& Conexion) : FConexion(Conexion) {}

void TVentasAreas::GuardaRenglon(const TVenta&, const TArticuloItem&) {}
void TVentasAreas::ActualizaRenglon(const TVenta&, const TArticuloItem&) {}
void TVentasAreas::EliminaRenglon(const TVenta&, int) {}
void TVentasAreas::EliminaVentaGuardada(const TVenta&) {}
void TVentasAreas::EliminaDevolucionesPendientes() {}
QList<int> TVentasAreas::TicketsGuardados() { return {}; }

} // namespace VentasAreas
