#pragma once
// Tickets in memory for the save tests: lines of demo articles filled as the sales screen
// fills them (article data, unit, price, tax list) and priced by the shared line arithmetic.
//
//   VentasTypes::TVenta v;
//   v.Comprobante = "TICKET";
//   testenv::AgregaLinea(conn, v, testenv::CodigoDe(conn, "LAPIZ DEL NO. 2 LA PLUMA 1 PZA"), c("2"), caja);
//   v.SubTotal();
#include "platform/db/ZConnection.h"
#include "platform/money/Currency.h"
#include "sales/motor/VentasTypes.h"

#include <QString>

namespace testenv {

// Main code of the article of that long description; empty when there is none.
QString CodigoDe(db::TZConnection& conn, const QString& descLarga);
// Key of the unit of that name.
int UnidadDe(db::TZConnection& conn, const QString& nombre);

// Appends a line: the article of the code in unidad (0: its base unit) at precio (0: the
// precios price of that unit, else precio1), taxes from articulosimpuestos, cost ult_costo,
// type and stock control of the article, Orden its position. Then the ticket's totals.
VentasTypes::TArticuloItem* AgregaLinea(db::TZConnection& conn, VentasTypes::TVenta& venta, const QString& codigo,
                                        money::Currency cantidad, int unidad = 0,
                                        money::Currency precio = money::Currency());

} // namespace testenv
