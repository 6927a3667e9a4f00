/*
 * Copies a row's catalogue texts and its FTag, so the target also takes over the source's grid
 * row; an item assigned to itself is left alone.
 */
#include "catalogue/sat/UsoCfdiModelo.h"

namespace Sat::UsoCfdiModelo {

void TUsoCfdiItem::Assign(const TUsoCfdiItem& Source)
{
  if (&Source == this) return;
  FAplicaparatipopersonafisica = Source.FAplicaparatipopersonafisica;
  FAplicaparatipopersonamoral = Source.FAplicaparatipopersonamoral;
  FDescripcion = Source.FDescripcion;
  FFechafindevigencia = Source.FFechafindevigencia;
  FFechainiciodevigencia = Source.FFechainiciodevigencia;
  FId = Source.FId;
  FTag = Source.FTag;
}

} // namespace Sat::UsoCfdiModelo
