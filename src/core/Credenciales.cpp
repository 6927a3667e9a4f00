/*
 * Answers whether a login and password, or a user key alone, belong to an active row of usuarios.
 * Both lookups replace the SQL of the caller's query, bind their value as a parameter, and share
 * LeeUsuario to fill the result.
 */
#include "core/Credenciales.h"

#include "core/rezFunc.h"
#include "platform/log/SynLog.h"

namespace Credenciales {

namespace {

// Needs the query open on a row. Only a TipoUsuario of "1" gives an administrator; any other text
// falls back to the seller type.
void LeeUsuario(db::TZQuery& q, TUsuario& usuario) {
  usuario.Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  usuario.Login = q.FieldByName(QStringLiteral("login")).AsString().trimmed();
  usuario.Nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
  usuario.Tipo = q.FieldByName(QStringLiteral("TipoUsuario")).AsString().trimmed() == QLatin1String("1")
                     ? rezConsts::tuAdmin
                     : rezConsts::tuVendedor;
}

} // namespace

TResultado VerificaCredenciales(db::TZQuery& q, const QString& sLogin, const QString& sContra, TUsuario& usuario) {
  q.SQL.Clear();
  // The typed login is cast to a wide text so a login longer than the column reads as
  // "not registered" instead of a truncation error.
  q.SQL.Add(QStringLiteral("SELECT * FROM usuarios WHERE login = CAST(:login AS VARCHAR(1000))"));
  q.SQL.Add(QStringLiteral("AND estatus = 'A'"));
  q.ParamByName(QStringLiteral("login")).setAsString(sLogin);
  q.Open();
  // With no row, usuario keeps whatever the caller had in it.
  if (q.IsEmpty()) {
    q.Close();
    return crUsuarioNoRegistrado;
  }
  QString contra;
  try {
    contra = rezFunc::DescifraTexto(q.FieldByName(QStringLiteral("contra")).AsString().trimmed(),
                                    rezFunc::ObtieneLlaveUsuarios())
                 .trimmed();
  } catch (const rezFunc::ETextoCifrado& e) {
    // A stored password that does not decipher matches nothing typed.
    synlog::Log(synlog::sllWarning, QStringLiteral("Contraseña ilegible del usuario %1: %2").arg(sLogin, e.Message()));
    contra.clear();
  }
  // The fields are read before Close, while the query still stands on the row.
  LeeUsuario(q, usuario);
  q.Close();
  // The empty test is needed on its own: an empty stored password would otherwise equal an empty
  // typed one.
  if (contra.isEmpty() || contra != sContra) return crContraseniaIncorrecta;
  return crValidas;
}

bool UsuarioActivo(db::TZQuery& q, int32_t iClave, TUsuario& usuario) {
  q.SQL.Clear();
  q.SQL.Add(QStringLiteral("SELECT * FROM usuarios WHERE clave = :clave"));
  q.SQL.Add(QStringLiteral("AND estatus = 'A'"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  q.Open();
  // The answer is kept in a variable because the query is closed before returning.
  const bool activo = !q.IsEmpty();
  if (activo) LeeUsuario(q, usuario);
  q.Close();
  return activo;
}

} // namespace Credenciales
