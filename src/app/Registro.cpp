#include "app/Registro.h"

#include "cash_reports/Designer.h"
#include "cash_reports/RegistroReportes.h"
#include "cash_reports/Reimprimir.h"
#include "cash_reports/DestinosImpresionVentas.h"
#include "cash_reports/GanchosConsultaVentas.h"
#include "cash_reports/ComandosVentas.h"
#include "catalogue/RegistroCatalogo.h"
#include "core/Modulos.h"
#include "core/RegistroCore.h"
#include "sales/RegistroVentas.h"

namespace Registro {

void RegistraModulos(Modulos::TRegistro& registro)
{
  RegistroCore::Registra(registro);
  RegistroCatalogo::Registra(registro);
  RegistroVentas::Registra(registro);
  RegistroReportes::RegistraGanchosCatalogo();
  Reimprimir::Registra(registro);
  Designer::Registra(registro);
  DestinosImpresionVentas::RegistraDestinosVentas();
  GanchosConsultaVentas::RegistraGanchosConsulta();
  ComandosVentas::Registra();
}

} // namespace Registro
