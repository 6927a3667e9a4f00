/*
 * Overwrites a tax regime item with another's values, FFisica, FMoral and the validity dates
 * included; self-assignment returns early.
 */
#include "catalogue/Sat.RegimenFiscal.h"

namespace Sat::RegimenFiscal {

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

} // namespace Sat::RegimenFiscal
