/*
 * Passes line pricing to the price engine and shows the ticket's totals. CalculaTotales lets the
 * engine settle the discounts and reprice the lines, keeps the four results in the screen's
 * fields, then repaints the grid and fills the labels from them.
 */
#include "sales/Ventas.h"

#include "sales/MotorPrecios.h"
#include "sales/VentasRejilla.h"
#include "platform/ui/Formats.h"

#include <QLabel>
#include <QLineEdit>

namespace Ventas {

void TfrmVentas::AplicaPrecio(TArticuloItem& Renglon) { Motor->AplicaPrecio(Renglon); }
// Sets the line's tier price but not its amount, which waits until the line is priced.
void TfrmVentas::AplicaMultiPrecio(TArticuloItem& Renglon) { Motor->AplicaMultiPrecio(Renglon); }
void TfrmVentas::CalculaTotales()
{
  if (!CurrentTicket) {
    rSubtotal = rIva = rIeps = rTotal = Currency();
  } else {
    // Must be set before the call: with the flag on, the engine skips the ticket discount and
    // leaves the lines as they are.
    Motor->FSinDescuento = FSinDescuento;
    const VentasTypes::TTotalesVenta t = Motor->CalculaTotales(*CurrentTicket);
    rSubtotal = t.rSubtotal;
    rIva = t.rIva;
    rIeps = t.rIeps;
    rTotal = t.rTotal;
    // The ticket-total discount may have changed every line's price.
    Modelo->RepintaTodo();
  }
  // The total shows two decimals, subtotal and taxes four: 1234.5 reads 1,234.50 here and
  // 1,234.5000 below.
  txtTotal->setText(ui::CurrencyString() + ui::FormatCurr(QStringLiteral("#,##0.00"), rTotal));
  lblCount->setText(QString::number(CurrentTicket ? CurrentTicket->CountArticulos() : 0));
  txtSubTotal->setText(ui::FormatCurr(QStringLiteral("#,##0.0000"), rSubtotal));
  txtIva->setText(ui::FormatCurr(QStringLiteral("#,##0.0000"), rIva));
  txtIeps->setText(ui::FormatCurr(QStringLiteral("#,##0.0000"), rIeps));
}
void TfrmVentas::AplicaPreciosCliente() {}
void TfrmVentas::AplicaComisionTarjeta(Currency) {}
void TfrmVentas::GuardaPagoTarjeta(int) {}
void TfrmVentas::mnuPagoTarjetaClick() {}
void TfrmVentas::cmbPrecioChange(int) {}
void TfrmVentas::cmbPrecioDropDown() {}
void TfrmVentas::AsignaCaptionsPrecios() {}
void TfrmVentas::CambiaUnidad(int) {}
void TfrmVentas::mnuPrecio1Click(int) {}

} // namespace Ventas
