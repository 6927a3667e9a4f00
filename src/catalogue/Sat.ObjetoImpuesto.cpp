/*
 * Overwrites a tax object item with another's id, description and validity dates; an item assigned
 * to itself is left untouched.
 */
#include "catalogue/Sat.ObjetoImpuesto.h"

namespace Sat::ObjetoImpuesto {

void TObjetoImpuestoItem::Assign(const TObjetoImpuestoItem& Source)
{
  if (&Source == this) return;
  FDescripcion = Source.FDescripcion;
  FFechadefindevigencia = Source.FFechadefindevigencia;
  FFechadeiniciodevigencia = Source.FFechadeiniciodevigencia;
  FId = Source.FId;
}

} // namespace Sat::ObjetoImpuesto
