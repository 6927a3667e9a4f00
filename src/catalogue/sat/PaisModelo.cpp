/*
 * Copies a country item whole, grid row included.
 */
#include "catalogue/sat/PaisModelo.h"

namespace Sat::PaisModelo {

void TPaisItem::Assign(const TPaisItem& Source)
{
  if (&Source == this) return;
  FAgrupaciones = Source.FAgrupaciones;
  FDescripcion = Source.FDescripcion;
  FFormatodecodigopostal = Source.FFormatodecodigopostal;
  FFormatoderegistrodeidentidadtributaria = Source.FFormatoderegistrodeidentidadtributaria;
  FId = Source.FId;
  FValidaciondelregistrodeidentidadtributaria = Source.FValidaciondelregistrodeidentidadtributaria;
  // Tag travels too, so the copy names the same grid row as Source until SetTag changes it.
  FTag = Source.FTag;
}

} // namespace Sat::PaisModelo
