/*
 * Copies one payment-form row into another, member by member. A field added to the class must be
 * added here as well, or copies silently keep their old value for it.
 */
#include "catalogue/sat/FormaPagoModelo.h"

namespace Sat::FormaPagoModelo {

void TFormaPagoItem::Assign(const TFormaPagoItem& Source)
{
  if (&Source == this) return;
  FBancarizado = Source.FBancarizado;
  FCuentadebenenficiario = Source.FCuentadebenenficiario;
  FCuentaordenante = Source.FCuentaordenante;
  FDescripcion = Source.FDescripcion;
  FFechafindevigencia = Source.FFechafindevigencia;
  FFechainiciovigencia = Source.FFechainiciovigencia;
  FId = Source.FId;
  FNombredelbancoemisordelacuentaordenanteencasodeextranjero = Source.FNombredelbancoemisordelacuentaordenanteencasodeextranjero;
  FNumerodeoperacion = Source.FNumerodeoperacion;
  FPatronparacuentabeneficiaria = Source.FPatronparacuentabeneficiaria;
  FPatronparacuentaordenante = Source.FPatronparacuentaordenante;
  FRfcdelemisorcuentadebeneficiario = Source.FRfcdelemisorcuentadebeneficiario;
  FRfcdelemisordelacuentaordenante = Source.FRfcdelemisordelacuentaordenante;
  FTipocadenapago = Source.FTipocadenapago;
  // The copy reports the same grid row as its source until a grid binds it and sets its own.
  FTag = Source.FTag;
}

} // namespace Sat::FormaPagoModelo
