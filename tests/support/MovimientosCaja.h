#pragma once
// Cash movements of a cash box written straight into the demo database, for the tests of the
// drawer amount and the withdrawal watcher. One movement per text, fields split by spaces:
//   "I 09:00:00 500"            opening cash (entradaefectivo tipo I)
//   "A 10:00:00 200"            additional cash (entradaefectivo tipo A)
//   "R 11:00:00 300"            cash withdrawal (retiros)
//   "RT 11:00:00 100"           card cash-back (retirostarjeta)
//   "AN 10:00:00 100 TARJETA"   customer advance with its payment mode (saldosclientes)
//   "AB 10:00:00 100 5"         customer account payment with its payment kind (xcobrarpagos)
//   "AB 10:00:00 100 5 V"       ... on the credit of the last sale above (an xcobrar of it)
//   "PP 10:00:00 80"            supplier account payment (xpagarpagos)
//   "V T 10:00:00 150 1"        a sale of document type T paid 150 with payment kind 1
//   "V T 10:00:00 100 8 15"     ... with 15 of change handed out (ventas.cambio)
//   "V R 10:00:00 100 1"        a layaway: as the sale save writes it, also its apartados row
//                               and the payment as the layaway's first payment
//   "AP 11:00:00 50 1"          a later payment on the last layaway, with its payment kind
//   "RC 10:00:00 100 1"         a top-up sold at the box, paid with that payment kind
//   "CM 10:00:00 80 1"          a merchandise purchase paid with that payment kind
//   "CC 15:00:00"               the last purchase above cancelled then (at box 1, or "caja2")
//   "CORTE 14:00:00"            a cash cut
//   "CV 15:00:00"               the last sale above cancelled then (at its box, or "caja2")
//   "USD 10 17.50"              dollars the last sale above received, at that rate
//   "TP 9 CONTADO"              a further payment kind of that key and mode (named TP9), for
//                               sales, purchases and top-ups; the mode may hold blanks
// A time may carry milliseconds ("14:00:00.500").
// Optional trailing words: "caja2" (cash box 2 instead of 1), "ayer" (yesterday), and for
// sales "cancelada" (status C of the sale and the document).
#include "platform/db/ZConnection.h"

#include <QStringList>

namespace testenv {

void EscribeMovimientos(db::TZConnection& conn, const QStringList& movimientos);

} // namespace testenv
