#include "online/RegistroOnline.h"

#include "core/Modulos.h"
#include "online/cloud/ApiRestCatalogo.h"
#include "online/topups/TaecelApi.RecargasPagos.h"
#include "online/topups/TaecelConfig.h"
#include "online/topups/TaecelConsulta.h"
#include "online/topups/TaecelConsultasOnLine.h"
#include "online/topups/TaecelProductos.h"
#include "online/cloud/dmWebUpdate.h"
#include "sales/GanchosVenta.h"

namespace RegistroOnline {

void Registra(Modulos::TRegistro& registro)
{
  // The article window's shared-catalogue hooks go through the cloud client from the start.
  ApiRest::Catalogo::Configura();
  // The sales screen's top-up window (its command and the top-up product codes).
  GanchosVenta::AbreRecargas() = &TaecelApi::RecargasPagos::AbreRecargas;
  // Sistema > "Recargas Telefónicas y Servicios": the top-up settings window.
  TaecelApi::Config::Registra(registro);
  // Consultas > "Recargas y Servicios Local": the store's own top-ups.
  TaecelConsultas::Registra(registro);
  // Consultas > "Productos Taecel": products and the customer commission.
  TaecelProductos::Registra(registro);
  // Consultas > "Recargas y Servicios en Linea": the service's own report of this account.
  TaecelConsultasOnLine::Registra(registro);
  // Ayuda > "Comprobar actualizaciones": the update check with its messages.
  registro.Registra(QStringLiteral("mnuCheckUpdates"), [](Modulos::IAnfitrion&) { dmWebUpdate::ComprobarActualizaciones(); });
}

} // namespace RegistroOnline
