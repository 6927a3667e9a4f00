#pragma once
// The stamp of what a box stores (sales, withdrawals, deposits, purchases): the database
// server's clock, which every workstation shares, never at or before the end of the latest
// stored cut of any box.
//
//   ... the box's lock taken in the transaction (VentaGuardado::BloqueaCaja) ...
//   const QDateTime sello = SelloCaja::MomentoCaja(conn, db::AhoraServidor(conn));
#include "platform/db/ZConnection.h"

#include <QDateTime>

#include <optional>

namespace SelloCaja {

// Takes the box's lock for the rest of the transaction: its cajas row (every box's for 0),
// waited for while another document or a cut holds it. A box without a cajas row (the data
// reset empties the table) gets it back first, committed on its own, so a lock of every box
// taken meanwhile waits for the document that holds it. False when the lock was not granted
// within the wait.
[[nodiscard]] bool BloqueaCaja(db::TZConnection& conn, int caja);

// The end of the latest stored cut of a box, where its next cut starts: a cut of every box
// (cortes.caja 0) closes every box, so the latest cut of the box itself or of every box. For 0,
// the latest cut of any box. None when there is none.
std::optional<QDateTime> FinUltimoCorte(db::TZConnection& conn, int caja = 0);

// Ahora (the server's clock, read after the box's lock in the same transaction), moved past
// the end of the latest stored cut when it is not after it: a cut stored by a workstation whose
// clock ran ahead, or before the server's clock was set back, then never closes over a
// document stored after it; the document falls into the next cut of its box and of every box.
// AlSegundo: for the rows stamped to the second, the second after that cut's second at the
// earliest.
QDateTime MomentoCaja(db::TZConnection& conn, const QDateTime& Ahora, bool AlSegundo = false);

} // namespace SelloCaja
