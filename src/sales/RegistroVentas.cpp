#include "sales/RegistroVentas.h"

#include "core/Mensajes.h"
#include "core/Modulos.h"
#include "sales/queries/ConsulVenta.h"
#include "sales/screen/Ventas.h"

namespace RegistroVentas {

void Registra(Modulos::TRegistro& registro)
{
  // The sales screen opens locked, after the pre-sale checks, with every stored ticket
  // reopened; then its logo is painted.
  registro.RegistraModulo<Ventas::TfrmVentas>(QStringLiteral("mnuVentas"), true, true, [](Ventas::TfrmVentas* frm) {
    frm->RecuperaVentasGuardadas();
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_PINTALOGO, 0);
  });
  // The sales query opens on its search tab.
  registro.RegistraModulo<ConsulVenta::TfrmVentasConsulta>(
      QStringLiteral("mnuConsVentas"), false, false,
      [](ConsulVenta::TfrmVentasConsulta* frm) { frm->InicializaModulo(); });
}

} // namespace RegistroVentas
