#include "sales/Ventas.h"

namespace Ventas {

void TfrmVentas::Comentarios1Click() {}
void TfrmVentas::IniciaVentaSemanal(const TArticuloItem&) {}
void TfrmVentas::MuestraVentaSemanal(quint64, const QString&) {}

} // namespace Ventas
