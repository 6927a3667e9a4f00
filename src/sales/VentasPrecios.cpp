#include "sales/Ventas.h"

#include "sales/MotorPrecios.h"

namespace Ventas {

void TfrmVentas::AplicaPrecio(TArticuloItem& Renglon) { Motor->AplicaPrecio(Renglon); }
void TfrmVentas::AplicaMultiPrecio(TArticuloItem& Renglon) { Motor->AplicaMultiPrecio(Renglon); }
void TfrmVentas::CalculaTotales() {}
void TfrmVentas::AplicaPreciosCliente() {}
void TfrmVentas::AplicaComisionTarjeta(Currency) {}
void TfrmVentas::GuardaPagoTarjeta(int) {}
void TfrmVentas::mnuPagoTarjetaClick() {}
void TfrmVentas::cmbPrecioChange(int) {}
void TfrmVentas::cmbPrecioDropDown() {}
void TfrmVentas::AsignaCaptionsPrecios() {}
void TfrmVentas::CambiaUnidad(int) {}
void TfrmVentas::mnuPrecio1Click(int) {}

} // namespace Ventas
