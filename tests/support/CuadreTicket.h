#pragma once
// Whether what the till shows, charges and stores agrees, for the sales screen's tests:
//
//   QVERIFY2(testenv::Descuadres(*frm).isEmpty(), qPrintable(testenv::Descuadres(*frm).join('\n')));
//   const testenv::Figuras antes = testenv::FigurasDe(*frm);   // just before paying
//   ... pay ...
//   QCOMPARE(testenv::DescuadresGuardados(venta, antes), QStringList{});
//
// Each function answers the faults it found as readable lines, empty when everything agrees.
#include "platform/money/Currency.h"

#include <QStringList>

namespace Ventas {
class TfrmVentas;
}

namespace testenv {

// The shown ticket: every line's amount is its net price times its quantity (cut to four
// decimals; a bulk line rounded to halves when [Config] Redondeo is on), its price without
// taxes and its IVA and IEPS are those of its current net price, the screen's total is the
// sum of the line amounts (to halves with [Config] RedondeoTotal), and subtotal + IVA + IEPS
// is within the cuts of each line and tax (0.0001 each) of the line amounts charged.
QStringList Descuadres(const Ventas::TfrmVentas& frm);

// The figures the screen shows under its grid.
struct Figuras {
  money::Currency subtotal, iva, ieps, total;
};
Figuras FigurasDe(const Ventas::TfrmVentas& frm);

// A stored sale against the figures shown before it was paid: its header (total, subtotal,
// IVA, IEPS), the tax amounts of its lines (ventasdet) and its tax rows (VentasDetImpuestos)
// adding up to the header.
QStringList DescuadresGuardados(int venta, const Figuras& mostradas);

} // namespace testenv
