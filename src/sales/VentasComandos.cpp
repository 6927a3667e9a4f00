#include "sales/Ventas.h"

namespace Ventas {

void TfrmVentas::Comentarios1Click() {}

} // namespace Ventas
