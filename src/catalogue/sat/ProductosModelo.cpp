/*
 * Copies the catalogue fields of one product key into another item, field by field.
 */
#include "catalogue/sat/ProductosModelo.h"

namespace Sat::ProductosModelo {

void TProductoItem::Assign(const TProductoItem& Source)
{
  // Copying an item onto itself would change nothing, so it is skipped. A field added to the class
  // has to be added to the list below, or copies will lack it.
  if (&Source == this) return;
  FComplementoquedebeincluir = Source.FComplementoquedebeincluir;
  FDescripcion = Source.FDescripcion;
  FEstimulofranjafronteriza = Source.FEstimulofranjafronteriza;
  FFechafinvigencia = Source.FFechafinvigencia;
  FFechainiciovigencia = Source.FFechainiciovigencia;
  FId = Source.FId;
  FIncluiriepstrasladado = Source.FIncluiriepstrasladado;
  FIncluirivatrasladado = Source.FIncluirivatrasladado;
  FPalabrassimilares = Source.FPalabrassimilares;
}

} // namespace Sat::ProductosModelo
