#pragma once
// Whether a user is still an active user, and holds a privilege, as stored now: what a save in
// a user's name, or by his leave, asks in its own transaction. No widget is needed to ask it.
#include <QString>

#include <cstdint>
#include <stdexcept>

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

// Whether iUsuario, an active user as stored now, holds the code sTipo: one reading at the
// moment of the action, so a user deactivated or deleted at another workstation since he
// logged in holds nothing, even while rows of privilegios name him. Raises
// db::EZDatabaseError on a database failure.
bool TienePrivilegio(db::TZConnection& cn, int32_t iUsuario, const QString& sTipo);

// The leave a guarded command was given: the code, and the user whose privilege let it
// through (the asking user himself, or the supervisor who authorized).
struct TAutorizacion {
  QString Tipo;
  int32_t Usuario = 0;
};

// The user who gave a guarded command its leave was deactivated or deleted, or lost the
// privilege, before the command stored anything. what() is the message for the user; the
// command adds what became of its work.
class EAutorizacionRetirada : public std::runtime_error {
public:
  explicit EAutorizacionRetirada(const QString& sTipo);
};

// Inside the transaction that does a guarded command's work: the user who gave the leave,
// read under his row's lock (BloqueaUsuarioActivo), must still be active and hold the code as
// stored now, since the command asked before its prompts, which may stay open a while.
// Otherwise EAutorizacionRetirada, and the caller's transaction stores nothing.
void ConfirmaAutorizacion(db::TZConnection& cn, const TAutorizacion& autorizacion);

} // namespace Autoriza
