#pragma once
// The shop's one clock: the database server's. Every workstation stamps what it stores, and a
// cut fixes its end, from it, so the order of the stamps is the order in which things happened
// whatever each workstation's own clock says.
//
//   const QDateTime ahora = db::AhoraServidor(conn);
#include "platform/db/ZConnection.h"

#include <QDateTime>

namespace db {

// The server's current date and time (to the millisecond), read on conn (in its transaction
// when one is open).
QDateTime AhoraServidor(TZConnection& conn);

} // namespace db
