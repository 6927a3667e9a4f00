#pragma once
// Sales saved and returned through the sales screen, as a cashier does it, for the tests of
// what happens to a stored sale afterwards (returns, cancellations):
//
//   auto frm = testenv::AbreVentas();
//   const testenv::VentaHecha v = testenv::Vende(*frm, {"5*" + testenv::CodigoDe("LAPIZ%")});
//   testenv::Devuelve(*frm, v.venta, {money::Currency(2)});
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Ventas {
class TfrmVentas;
}

namespace testenv {

struct VentaHecha {
  int venta = 0;    // ventas.clave
  int numero = 0;   // comprobantes.numero of its document
};

// Types each text into the code box (quantity prefix included), pays the total in cash with
// F2 and closes the change dialog: a TICKET (the demo's default document).
VentaHecha Vende(Ventas::TfrmVentas& frm, const QStringList& codigos);

// Pays the shown ticket in cash with F2 (its total and 100 more) and closes the change
// dialog; the key of the sale saved.
int CobraEnEfectivo(Ventas::TfrmVentas& frm);

// Turns the shown ticket into a return of sale venta and loads its lines (CargaVenta).
void PreparaDevolucion(Ventas::TfrmVentas& frm, int venta);

// A return of sale venta: its lines loaded, the i-th line given cantidades[i] with F7 (a
// quantity of 0 is left as loaded), saved with F2 and its confirmation. The new sale key; the
// cash the change dialog said to hand back goes to efectivo when given, the total the screen
// showed before F2 to enPantalla.
int Devuelve(Ventas::TfrmVentas& frm, int venta, const std::vector<money::Currency>& cantidades,
             money::Currency* efectivo = nullptr, money::Currency* enPantalla = nullptr);

// What Ctrl+Z on the till asks, answered: the document of type tipo (a TICKET unless said)
// numbered numero chosen in the sale chooser, and its cancellation confirmed.
void RespondeCancelacion(int numero, const QString& tipo = QStringLiteral("TICKET"));

// The stock of the article of codigo over every warehouse (0 without rows).
money::Currency Existencia(const QString& codigo);

} // namespace testenv
