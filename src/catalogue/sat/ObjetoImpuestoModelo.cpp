/*
 * Copies the key, description and validity dates of one tax object into another item;
 * self-assignment changes nothing.
 */
#include "catalogue/sat/ObjetoImpuestoModelo.h"

namespace Sat::ObjetoImpuestoModelo {

void TObjetoImpuestoItem::Assign(const TObjetoImpuestoItem& Source)
{
  if (&Source == this) return;
  FDescripcion = Source.FDescripcion;
  FFechadefindevigencia = Source.FFechadefindevigencia;
  FFechadeiniciodevigencia = Source.FFechadeiniciodevigencia;
  FId = Source.FId;
}

} // namespace Sat::ObjetoImpuestoModelo
