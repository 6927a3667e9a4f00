#pragma once
// The payments model of the sales documents (PagoTypes::TPagoItem, TPagosManager,
// TTiposPagosManager and the tipopago modes). It is declared in catalogue/PagoTypes.h, in
// the layer of the invoice keys that hold a sale's payments; the sales code includes it
// from here.
#include "catalogue/PagoTypes.h"
