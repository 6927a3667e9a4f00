/*
 * Keeps one shared instance of each hook or hook set as a function-local static, empty until
 * filled and returned by reference, so that what is assigned through an accessor is what later
 * callers get.
 */
#include "sales/GanchosVenta.h"

namespace GanchosVenta {

TDestinosImpresion& DestinosImpresion()
{
  static TDestinosImpresion destinos;
  return destinos;
}

TPreguntaImpresion& PreguntaImpresion()
{
  static TPreguntaImpresion gancho;
  return gancho;
}

TAcumulaEfectivo& AcumulaEfectivo()
{
  static TAcumulaEfectivo gancho;
  return gancho;
}

TVigilanteRetiro& VigilanteRetiro()
{
  static TVigilanteRetiro gancho;
  return gancho;
}

TComandosCaja& ComandosCaja()
{
  static TComandosCaja comandos;
  return comandos;
}

TConsecutivos& Consecutivos()
{
  static TConsecutivos gancho;
  return gancho;
}

TAbreRecargas& AbreRecargas()
{
  static TAbreRecargas gancho;
  return gancho;
}

} // namespace GanchosVenta
