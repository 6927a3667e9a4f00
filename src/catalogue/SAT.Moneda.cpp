/*
 * Copies a currency item's fields onto an existing one; self-assignment changes nothing.
 */
#include "catalogue/SAT.Moneda.h"

namespace SAT::Moneda {

void TMonedaItem::Assign(const TMonedaItem& Source)
{
  if (&Source == this) return;
  FDescripcion = Source.FDescripcion;
  FId = Source.FId;
}

} // namespace SAT::Moneda
