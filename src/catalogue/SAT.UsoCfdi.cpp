/*
 * Copies a CFDI use item onto an existing one, with its person-type fields, validity dates and
 * tag; self-assignment returns early.
 */
#include "catalogue/SAT.UsoCfdi.h"

namespace SAT::UsoCfdi {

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

} // namespace SAT::UsoCfdi
