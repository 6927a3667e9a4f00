/*
 * Connects the cash-register commands of GanchosVenta to the code that carries them out, by
 * storing four callbacks in one shared record. The two withdrawal callbacks first turn the
 * caller's context into the one Retiros expects.
 */
#include "cash_reports/ComandosVentas.h"

#include "cash_reports/documents/Reimprimir.h"
#include "cash_reports/ReimprimirImpresion.h"
#include "cash_reports/cut/Retiros.h"
#include "sales/GanchosVenta.h"

namespace ComandosVentas {

namespace {

// Copied field by field, so a field added to Retiros::TContexto keeps its default until it is also
// copied here.
Retiros::TContexto Contexto(const GanchosVenta::TContextoCaja& c)
{
  Retiros::TContexto r;
  r.iCaja = c.iCaja;
  r.iUsuario = c.iUsuario;
  r.TipoImpresora = c.TipoImpresora;
  r.EnableCajon = c.EnableCajon;
  r.owner = c.owner;
  r.CodigoFoco = c.CodigoFoco;
  r.BlinkTimerReset = c.BlinkTimerReset;
  return r;
}

} // namespace

void Registra()
{
  // Bound by reference: with a copy, the assignments below would be lost on return.
  auto& comandos = GanchosVenta::ComandosCaja();
  comandos.Retirar = [](const GanchosVenta::TContextoCaja& c) { Retiros::mnuRetirarClick(Contexto(c)); };
  comandos.RetirosConTarjeta = [](const GanchosVenta::TContextoCaja& c) {
    Retiros::mnuRetirosconTarjetaClick(Contexto(c));
  };
  comandos.Reimprimir = [](const GanchosVenta::TContextoCaja& c) {
    Reimprimir::MuestraReimprimir(c.owner, c.iCaja, c.iUsuario);
  };
  comandos.EtiquetaPrecio = [](int Articulo, money::Currency Comision) {
    ReimprimirImpresion::TImpresionesReimprimir().ImprimeEtiquetaPrecio(Articulo, Comision);
  };
}

} // namespace ComandosVentas
