#pragma once
// Purchases stated, saved, opened for modification and cancelled through the purchase screen,
// as the administrator does it with F2, F10 and F9 and their dialogs, for the tests of the
// save and of what happens to a stored purchase afterwards.
//
//   auto frm = testenv::AbreCompras();
//   testenv::CapturaCompra(*frm, "2*PC-CAJA");
//   testenv::Documento(*frm, "PROVEEDOR PRUEBA", "F-100");   // F2, the header dialog accepted
//   const int compra = testenv::GuardaEnEfectivo(*frm);       // F10, paid in cash
#include "platform/money/Currency.h"

#include <QString>

namespace Compras {
class TfrmCompras;
}

namespace testenv {

// Queues the header dialog: the supplier chosen from its list, the document typed, Aceptar.
void RespondeDocumento(const QString& proveedor, const QString& documento);
// F2 with RespondeDocumento. Questions that follow (modification) are the caller's to queue.
void Documento(Compras::TfrmCompras& frm, const QString& proveedor, const QString& documento);

// Queues the payment dialog paying importe (the screen's total when not given) in the kind
// named, the print question answered imprime, and the change dialog closed.
void RespondePago(Compras::TfrmCompras& frm, const QString& tipo = QStringLiteral("EFECTIVO"),
                  bool imprime = false);
// F10 with RespondePago in cash; the key of the purchase stored (compras.clave), or 0 when
// none was.
int GuardaEnEfectivo(Compras::TfrmCompras& frm, bool imprime = false);

// F9 for the supplier's document: the header dialog in cancel mode and the question answered
// OK.
void CancelaAnterior(Compras::TfrmCompras& frm, const QString& proveedor, const QString& documento);

// The stock of the article in the warehouse (0 without a row).
money::Currency ExistenciaEn(int articulo, int almacen);
// The highest compras.clave, 0 without purchases.
int UltimaCompra();

} // namespace testenv
