/*
 * Registers the supplier window under its menu command, with a start-up function that first
 * prepares the window and then presses its search button; in the other order the search would run
 * before the preparation.
 */
#include "purchasing_stock/RegistroProveedores.h"

#include "core/Modulos.h"
#include "purchasing_stock/suppliers/Proveedores.h"

#include <QPushButton>

namespace RegistroProveedores {

void Registra(Modulos::TRegistro& registro)
{
  // A locked tab that opens prepared and showing the active suppliers.
  registro.RegistraModulo<Proveedores::TfrmProveedores>(QStringLiteral("mnuProveedores"), false, true,
                                                        [](Proveedores::TfrmProveedores* frm) {
                                                          frm->InicializaModulo();
                                                          frm->btnBuscar->click();
                                                        });
}

} // namespace RegistroProveedores
