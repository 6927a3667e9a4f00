#include "online/RegistroOnline.h"

#include "core/Modulos.h"
#include "online/ApiRestCatalogo.h"
#include "online/TaecelApi.RecargasPagos.h"
#include "online/TaecelConfig.h"
#include "online/TaecelConsulta.h"
#include "online/TaecelConsultasOnLine.h"
#include "online/TaecelProductos.h"
#include "online/dmWebUpdate.h"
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
