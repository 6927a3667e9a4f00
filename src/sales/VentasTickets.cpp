/*
 * The ticket members here do nothing: no ticket is created, activated, copied or read back from
 * the database.
 */
#include "sales/Ventas.h"

namespace Ventas {

void TfrmVentas::RecuperaVentasGuardadas() {}
void TfrmVentas::RecuperaVentaFromDB(int) {}
void TfrmVentas::CreaVenta(int) {}
void TfrmVentas::ActivaVenta() {}
void TfrmVentas::TaskBarTabChange() {}
void TfrmVentas::TaskBarAddClick() {}
void TfrmVentas::TaskBarCloseTab(int, bool&) {}
void TfrmVentas::CopiaVenta(const QString&) {}

} // namespace Ventas
