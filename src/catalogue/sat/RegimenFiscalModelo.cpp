/*
 * Copies the six text fields of a tax regime row one by one, returning at once when source and
 * target are the same object.
 */
#include "catalogue/sat/RegimenFiscalModelo.h"

namespace Sat::RegimenFiscalModelo {

void TRegimenItem::Assign(const TRegimenItem& Source)
{
  if (&Source == this) return;
  FDescripcion = Source.FDescripcion;
  FFechadefindevigencia = Source.FFechadefindevigencia;
  FFechadeiniciodevigencia = Source.FFechadeiniciodevigencia;
  FFisica = Source.FFisica;
  FId = Source.FId;
  FMoral = Source.FMoral;
}

} // namespace Sat::RegimenFiscalModelo
