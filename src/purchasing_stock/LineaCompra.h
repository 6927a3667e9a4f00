#pragma once
// What a purchase line is worth: the purchase screen, its save, the purchase query and the
// per-article history all take it from here.
#include "platform/money/Currency.h"

namespace ComprasTypes {

using money::Currency;

// Cantidad × Costo less Descuento percent: base := Cantidad × Costo, discount := base ×
// Descuento / 100, net := base − discount, each step rounded to four decimals. What a line is
// worth on screen, in the totals the save stores, and read back from a stored line (comprasdet
// keeps its cantidad, costo and descuento).
Currency NetoLinea(const Currency& Cantidad, const Currency& Costo, const Currency& Descuento);
// The discount step of the same: (Cantidad × Costo) × Descuento / 100, each step rounded to four
// decimals; NetoLinea is Cantidad × Costo less this.
Currency DescuentoLinea(const Currency& Cantidad, const Currency& Costo, const Currency& Descuento);

} // namespace ComprasTypes
