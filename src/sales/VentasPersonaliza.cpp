/*
 * The personalisation members here return at once and change nothing.
 */
#include "sales/Ventas.h"

namespace Ventas {

void TfrmVentas::CargaPersonalizacion() {}
void TfrmVentas::AcomodaBotones() {}
void TfrmVentas::PintaLogo(bool) {}
void TfrmVentas::Personalizar1Click() {}

} // namespace Ventas
