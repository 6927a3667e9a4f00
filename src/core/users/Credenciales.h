#pragma once
// The check of a login and a password against table usuarios, shared by the login dialog,
// the supervisor's authorization and the password change, and the one place that knows how
// usuarios.contra is stored.
//
// usuarios.contra holds a salted slow hash of the trimmed password:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<PBKDF2-HMAC-SHA256 of the UTF-8 password, base64>"
// (about 90 characters; the column takes 200). The iteration count travels with the value,
// so it can be raised later without touching stored ones. A value without that prefix is
// of the earlier kind, the password enciphered with the users' key (rezFunc::CifraTexto);
// it is still accepted, and the login and the password change rewrite it as a hash.
// Only an active user (estatus 'A') counts; a stored value that is empty, damaged or does
// not decipher matches nothing typed, so an empty password never lets anyone in.
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"

#include <QString>
#include <cstdint>

namespace Credenciales {

// The width of usuarios.login: a longer text (trailing blanks aside, which the comparison
// ignores) names no user.
inline constexpr int kLargoLogin = 10;

// Iterations of a new hash: about 50 ms on a till's processor at each log-in.
inline constexpr int kIteracionesContrasenia = 150000;

// The value to store in usuarios.contra for a password (trimmed first, as every reader
// compares against the trimmed password), with a fresh random salt.
QString CifraContrasenia(const QString& sContra, int iteraciones = kIteracionesContrasenia);

// Whether sContra, as typed (not trimmed), is the password of the stored value sGuardada,
// of either kind.
bool ContraseniaCorrecta(const QString& sGuardada, const QString& sContra);

// Whether the stored value is of the earlier, enciphered kind (anything but a hash).
bool EsFormaAntigua(const QString& sGuardada);

// Stores the hash of sContra as the password of user iClave on the connection cn (one
// statement, committing on its own unless the caller has a transaction open).
void GuardaContrasenia(db::TZConnection& cn, int32_t iClave, const QString& sContra);

// Stores the hash of sNueva as the password of user iClave only while sActual (as typed) is
// still his password, all in one transaction: the stored value is read again under the row's
// lock, so a password set elsewhere after sVerificada (the stored value sActual was checked
// against) was read is never overwritten. False, nothing written, when sActual is no longer
// the password or the user is gone or no longer active. Raises db::EZDatabaseError on a database failure.
bool GuardaContraseniaVigente(db::TZConnection& cn, int32_t iClave, const QString& sVerificada, const QString& sActual,
                              const QString& sNueva);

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
// capitals; a text longer than the column is no user's, whatever its length) with the query
// q, which it leaves closed, and compares sContra with the stored
// password. A password that does not decipher is logged as a warning. When sGuardada is
// given it takes the stored value the password was compared with. Raises
// db::EZDatabaseError on a database failure.
TResultado VerificaCredenciales(db::TZQuery& q, const QString& sLogin, const QString& sContra, TUsuario& usuario,
                                QString* sGuardada = nullptr);

// The active user with key iClave (the one a finger names), read with the query q, which it
// leaves closed; false, usuario untouched, when no active user has that key.
bool UsuarioActivo(db::TZQuery& q, int32_t iClave, TUsuario& usuario);

} // namespace Credenciales
