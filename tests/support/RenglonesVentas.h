#pragma once
// Ticket lines for the sales screen's tests, built straight from the demo catalogue and
// stored as the open-ticket rows keep them, so the grid, unit and pricing commands can be
// driven without typing codes.
//
//   auto* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe("CERVEZA CLARA%"));
#include "platform/money/Currency.h"

#include <QString>

namespace Ventas {
class TfrmVentas;
}
namespace VentasTypes {
class TArticuloItem;
class TVenta;
}

namespace testenv {

// The screen's shown ticket; a new empty one (ticket 1, level 1) when it has none.
VentasTypes::TVenta* AseguraTicket(Ventas::TfrmVentas& frm);

// The main code of the first article whose desc_larga is LIKE patron.
QString CodigoDe(const QString& patron);

// A line of the article of codigo, in its base unit, priced at its level-1 price with the
// quantity given, its units (base first, then its equivalences) in its unit list, written
// as a new open-ticket row, shown in the grid and focused.
VentasTypes::TArticuloItem* AgregaRenglon(Ventas::TfrmVentas& frm, const QString& codigo,
                                          money::Currency cantidad = money::Currency(1));

// A column of the line's open-ticket row (by its orden), as text ("" when NULL or missing).
QString ColumnaGuardada(const Ventas::TfrmVentas& frm, const VentasTypes::TArticuloItem& r, const QString& columna);

} // namespace testenv
