/*
 * Ties the purchase window class to its menu name and supplies the callback that reloads stored
 * purchases on the window it receives.
 */
#include "purchasing_stock/RegistroCompras.h"

#include "core/Modulos.h"
#include "purchasing_stock/purchases/Compras.h"

namespace RegistroCompras {

void Registra(Modulos::TRegistro& registro)
{
  registro.RegistraModulo<Compras::TfrmCompras>(QStringLiteral("mnuCompras"), true, true,
                                                [](Compras::TfrmCompras* frm) { frm->RecuperaComprasGuardadas(); });
}

} // namespace RegistroCompras
