#pragma once
// Whether a user is still an active user, as stored now: what a save in a user's name, or by
// his leave, asks in its own transaction. No widget is needed to ask it.
#include <cstdint>

namespace db {
class TZConnection;
}

namespace Autoriza {

// The user iUsuario read again under his row's lock in the caller's transaction (waiting,
// within the program's lock wait, for a workstation that is saving him): whether he is still
// an active user. What is stored in a user's name, or by his leave, asks it in the transaction
// that stores it: a user deactivated or deleted meanwhile stores nothing, and a change of the
// user elsewhere waits for that commit. Raises db::EZDatabaseError on a database failure.
bool BloqueaUsuarioActivo(db::TZConnection& cn, int32_t iUsuario);
// The same read without the lock: what is committed now. For the sale's save, which every
// register of a shop may run in one user's name at once: a lock would make them wait for each
// other and write the user's row with every sale, while a deactivation still being saved
// simply comes after the sale.
bool UsuarioActivo(db::TZConnection& cn, int32_t iUsuario);

} // namespace Autoriza
