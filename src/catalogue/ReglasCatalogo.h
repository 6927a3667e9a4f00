#pragma once
// What every save of the catalogue shares, whichever window or subsystem writes: the
// catalogue's lock with the checks of codes and long descriptions made under it, and the kit
// component price that follows an article's public price.
#include "platform/money/Currency.h"

#include <QString>

namespace db {
class TZConnection;
}

namespace ReglasCatalogo {

// The public price of article `Articulo` became `Precio`: every kit that holds it records it as
// its component's price (juegos.precio). Each path that changes an article's public price (the
// article window, a purchase, the purchase window's price command, the till's typed price,
// the price lists, the quantity check of the article search) ends here.
void PrecioEnJuegos(db::TZConnection& conn, int Articulo, const money::Currency& Precio);

// Takes the catalogue's lock in the transaction open on `conn`, waiting for a workstation that
// holds it. Every save that writes codes (codigos, a unit's code) or long descriptions takes it
// first and then checks them as committed (CodigoDeOtro, DescripcionDeOtro), so that two
// workstations never store the same one.
void BloqueaCatalogo(db::TZConnection& conn);

// Whether an article other than `Articulo` (0: none yet, a new one) holds `codigo`, as a code
// of any type, or `descripcion` as its long description.
bool CodigoDeOtro(db::TZConnection& conn, const QString& codigo, int Articulo);
bool DescripcionDeOtro(db::TZConnection& conn, const QString& descripcion, int Articulo);

// What a save of an article says when another workstation deleted or deactivated it since the
// window showed it: nothing was stored.
QString ArticuloEliminado();

} // namespace ReglasCatalogo
