/*
 * Runs the subsystems' registration functions one after another, in a fixed order, on the registry
 * the caller supplies. Four of the calls take no argument, so what they set up lies outside that
 * registry; ComandosVentas::Registra, for one, fills the shared record behind
 * GanchosVenta::ComandosCaja().
 */
#include "app/Registro.h"

#include "cash_reports/cut/CorteCaja.h"
#include "cash_reports/designer/Designer.h"
#include "cash_reports/RegistroReportes.h"
#include "cash_reports/documents/Reimprimir.h"
#include "cash_reports/reports/ReportesCompras.h"
#include "cash_reports/reports/ReportesVentas.h"
#include "cash_reports/reports/ReportesArticulos.h"
#include "cash_reports/reports/ReportesCatalogos.h"
#include "cash_reports/reports/ReportesComprob.h"
#include "cash_reports/reports/ReportesEstadisticas.h"
#include "cash_reports/reports/ReportesxCobrar.h"
#include "cash_reports/DestinosImpresionVentas.h"
#include "cash_reports/GanchosConsultaVentas.h"
#include "cash_reports/ComandosVentas.h"
#include "catalogue/RegistroCatalogo.h"
#include "core/Modulos.h"
#include "core/RegistroCore.h"
#include "purchasing_stock/queries/ArticulosFaltantes.h"
#include "purchasing_stock/expenses/Cuentas.h"
#include "purchasing_stock/expenses/Gastos.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/shrinkage/Mermas.h"
#include "purchasing_stock/RegistroCompras.h"
#include "purchasing_stock/RegistroProveedores.h"
#include "purchasing_stock/RegistroConsultas.h"
#include "online/RegistroOnline.h"
#include "sales/RegistroVentas.h"
#include "settings/RegistroConfiguracion.h"

namespace Registro {

// Nothing is caught here: an exception from one call leaves the modules after it unregistered,
// while the earlier ones have already run.
void RegistraModulos(Modulos::TRegistro& registro)
{
  RegistroCore::Registra(registro);
  RegistroCatalogo::Registra(registro);
  RegistroVentas::Registra(registro);
  RegistroReportes::RegistraGanchosCatalogo();
  // The reprint window has a second way in that bypasses the registry: the Reimprimir callback set
  // by ComandosVentas::Registra calls MuestraReimprimir directly, so a change to this registration
  // does not alter that path.
  Reimprimir::Registra(registro);
  CorteCaja::Registra(registro);
  ReportesVentas::Registra(registro);
  ReportesCompras::Registra(registro);
  ReportesArticulos::Registra(registro);
  ReportesCatalogos::Registra(registro);
  ReportesEstadisticas::Registra(registro);
  ReportesxCobrar::Registra(registro);
  ReportesComprob::Registra(registro);
  Designer::Registra(registro);
  DestinosImpresionVentas::RegistraDestinosVentas();
  GanchosConsultaVentas::RegistraGanchosConsulta();
  // Plain assignments to shared callbacks: running this again, even with another registry,
  // replaces them instead of adding a second set.
  ComandosVentas::Registra();
  RegistroCompras::Registra(registro);
  Inventario::Registra(registro);
  Mermas::Registra(registro);
  RegistroProveedores::Registra(registro);
  Gastos::Registra(registro);
  ArticulosFaltantes::Registra(registro);
  Cuentas::Registra(registro);
  RegistroConsultas::Registra(registro);
  RegistroOnline::Registra(registro);
  RegistroConfiguracion::Registra(registro);
}

} // namespace Registro
