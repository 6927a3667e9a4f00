#include "sales/GanchosVenta.h"

namespace GanchosVenta {

TImprimeComprobante& ImprimeComprobante()
{
  static TImprimeComprobante gancho;
  return gancho;
}

TAcumulaEfectivo& AcumulaEfectivo()
{
  static TAcumulaEfectivo gancho;
  return gancho;
}

} // namespace GanchosVenta
