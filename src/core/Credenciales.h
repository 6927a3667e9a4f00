#pragma once
// The check of a login and a password against table usuarios, shared by the login dialog
// and the supervisor's authorization. Only an active user (estatus 'A') counts; the stored
// password is deciphered with the users' key, and one that does not decipher, like an empty
// one, matches nothing typed, so an empty password never lets anyone in.
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"

#include <QString>
#include <cstdint>

namespace Credenciales {

enum TResultado {
  crValidas,               // the user is active and the password is the stored one
  crUsuarioNoRegistrado,   // no active user has that login
  crContraseniaIncorrecta  // the password differs, or the stored one is empty or unreadable
};

// The user the login names; filled whenever an active user has it, also when the password
// is wrong.
struct TUsuario {
  int32_t Clave = 0;
  QString Login;   // as stored, trimmed
  QString Nombre;  // trimmed
  rezConsts::TUserType Tipo = rezConsts::tuVendedor;
};

// Looks up the active user whose login is sLogin (compared as given: callers pass it in
// capitals) with the query q, which it leaves closed, and compares sContra with the stored
// password. A password that does not decipher is logged as a warning. Raises
// db::EZDatabaseError on a database failure.
TResultado VerificaCredenciales(db::TZQuery& q, const QString& sLogin, const QString& sContra, TUsuario& usuario);

// The active user with key iClave (the one a finger names), read with the query q, which it
// leaves closed; false, usuario untouched, when no active user has that key.
bool UsuarioActivo(db::TZQuery& q, int32_t iClave, TUsuario& usuario);

} // namespace Credenciales
