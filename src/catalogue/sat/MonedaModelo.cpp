/*
 * Copies the key and description of one currency into another item.
 */
#include "catalogue/sat/MonedaModelo.h"

namespace Sat::MonedaModelo {

void TMonedaItem::Assign(const TMonedaItem& Source)
{
  if (&Source == this) return;
  FDescripcion = Source.FDescripcion;
  FId = Source.FId;
}

} // namespace Sat::MonedaModelo
