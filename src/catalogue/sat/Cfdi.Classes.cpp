/*
 * Copies invoice data from one object to another member by member; the class deletes its copy
 * operations, so a new field must be added here by hand.
 */
#include "catalogue/sat/Cfdi.Classes.h"

namespace Cfdi::Classes {

void TclsFactura::Assign(const TclsFactura* Source)
{
  if (!Source || Source == this) return;
  FIsPagoCredito = Source->FIsPagoCredito;
  FImporteTotal = Source->FImporteTotal;
  FClaveFormaPago = Source->FClaveFormaPago;
  FClaveUsoCFDI = Source->FClaveUsoCFDI;
  FTipoCambio = Source->FTipoCambio;
  FClaveMoneda = Source->FClaveMoneda;
  FMoneda = Source->FMoneda;
  FPagosManager.Assign(Source->FPagosManager);
}

} // namespace Cfdi::Classes
