/*
 * Checks, hashes and stores user passwords, and reads active users from the database. A stored
 * value is sorted by its prefix into hash or enciphered text, and each kind has its own
 * comparison; new values are written as hashes. The lookups fill a TUsuario through one shared
 * reader and close the query before returning. The guarded change locks the user's row, decides
 * whether the current password still holds, and writes on the same connection before committing.
 */
#include "core/users/Credenciales.h"

#include "core/rezFunc.h"
#include "platform/crypto/Pbkdf2.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace Credenciales {

namespace {

// Both writing and recognition depend on this text: changing it would send existing hashes down
// the path for enciphered values.
const QString kPrefijo = QStringLiteral("pbkdf2-sha256");
// Reading accepts a salt of any non-zero length, so this size can change without touching stored
// values.
constexpr int kBytesSal = 16;
// Reading demands exactly this digest size, so changing it would reject every hash already stored.
constexpr int kBytesResumen = 32;
// A stored count beyond this is taken as damage, not as a password: checking it would
// hang the log-in.
constexpr int kIteracionesMaximas = 10000000;

QByteArray Resumen(const QString& contra, const QByteArray& sal, int iteraciones) {
  return crypto::pbkdf2Sha256(contra.toUtf8(), sal, iteraciones, kBytesResumen);
}

// The old kind: the password enciphered with the users' key, read back trimmed.
bool CoincideFormaAntigua(const QString& guardada, const QString& contra) {
  // The typed text is compared untrimmed against the trimmed stored one, so typing a blank after
  // the right password fails.
  QString descifrada;
  try {
    descifrada = rezFunc::DescifraTexto(guardada, rezFunc::ObtieneLlaveUsuarios()).trimmed();
  } catch (const rezFunc::ETextoCifrado& e) {
    synlog::Log(synlog::sllWarning, QStringLiteral("Contraseña guardada ilegible: %1").arg(e.Message()));
    return false;
  }
  // A value that deciphers to blanks alone becomes empty after trimming and must match nothing.
  return !descifrada.isEmpty() && descifrada == contra;
}

bool CoincideResumen(const QString& guardada, const QString& contra) {
  // Base64 has no '$', so a whole value splits into exactly four parts. With 150000 iterations
  // they are 13, 6, 24 and 44 characters long, 90 with the three separators.
  const QStringList partes = guardada.split(QLatin1Char('$'));
  if (partes.size() != 4 || partes.at(0) != kPrefijo) return false;
  bool esNumero = false;
  // Text that is not a number, or one too large for int, clears esNumero and is refused below as
  // damage.
  const int iteraciones = partes.at(1).toInt(&esNumero);
  // This decoding skips characters outside the Base64 alphabet instead of failing, so lost
  // characters show up in the digest as a wrong size.
  const QByteArray sal = QByteArray::fromBase64(partes.at(2).toLatin1());
  const QByteArray resumen = QByteArray::fromBase64(partes.at(3).toLatin1());
  // A short digest would compare only its first bytes: it must be whole.
  if (!esNumero || iteraciones < 1 || iteraciones > kIteracionesMaximas || sal.isEmpty() ||
      resumen.size() != kBytesResumen) {
    synlog::Log(synlog::sllWarning, QStringLiteral("Contraseña guardada dañada"));
    return false;
  }
  return crypto::constantTimeEquals(Resumen(contra, sal, iteraciones), resumen);
}

void LeeUsuario(db::TZQuery& q, TUsuario& usuario) {
  usuario.Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  usuario.Login = q.FieldByName(QStringLiteral("login")).AsString().trimmed();
  usuario.Nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
  // Only "1" gives an administrator; any other value, an empty one included, falls back to the
  // seller type.
  usuario.Tipo = q.FieldByName(QStringLiteral("TipoUsuario")).AsString().trimmed() == QLatin1String("1")
                     ? rezConsts::tuAdmin
                     : rezConsts::tuVendedor;
}

} // namespace

QString CifraContrasenia(const QString& sContra, int iteraciones) {
  // A new salt on each call makes two hashes of the same password differ, so stored texts cannot
  // be compared to tell whether passwords are equal.
  const QByteArray sal = crypto::randomBytes(kBytesSal);
  return kPrefijo + QLatin1Char('$') + QString::number(iteraciones) + QLatin1Char('$') +
         QString::fromLatin1(sal.toBase64()) + QLatin1Char('$') +
         QString::fromLatin1(Resumen(sContra.trimmed(), sal, iteraciones).toBase64());
}

// An empty value also counts as the old kind here, which is why ContraseniaCorrecta turns empty
// values away before asking.
bool EsFormaAntigua(const QString& sGuardada) {
  return !sGuardada.trimmed().startsWith(kPrefijo + QLatin1Char('$'));
}

bool ContraseniaCorrecta(const QString& sGuardada, const QString& sContra) {
  const QString guardada = sGuardada.trimmed();
  if (guardada.isEmpty() || sContra.isEmpty()) return false;
  return EsFormaAntigua(guardada) ? CoincideFormaAntigua(guardada, sContra) : CoincideResumen(guardada, sContra);
}

void GuardaContrasenia(db::TZConnection& cn, int32_t iClave, const QString& sContra) {
  db::TZQuery m(&cn);
  m.SQL.Add(QStringLiteral("UPDATE usuarios SET contra = :contra, fecha_umov = :fecha_umov"));
  m.SQL.Add(QStringLiteral("WHERE clave = :clave"));
  m.ParamByName(QStringLiteral("contra")).setAsString(CifraContrasenia(sContra));
  m.ParamByName(QStringLiteral("fecha_umov")).setAsDateTime(QDateTime::currentDateTime());
  m.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  m.ExecSQL();
}

bool GuardaContraseniaVigente(db::TZConnection& cn, int32_t iClave, const QString& sVerificada, const QString& sActual,
                              const QString& sNueva) {
  db::TTransaccion tr(cn);
  // The query is created inside the callback, so each run starts with a new one. A missing or
  // inactive user gives nullopt, which keeps it apart from a user whose stored password is empty.
  const std::optional<QString> guardada = db::ConEspera([&]() -> std::optional<QString> {
    db::TZQuery q(&cn);
    q.SQL.setText(QStringLiteral("SELECT contra FROM usuarios WHERE clave = :clave AND estatus = 'A' WITH LOCK"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return q.Fields(0).AsString().trimmed();
  });
  if (!guardada) return false;
  // Changed since it was checked: the typed password must open the value stored now.
  if (*guardada != sVerificada.trimmed() && !ContraseniaCorrecta(*guardada, sActual)) return false;
  // Reached when the stored text is the one already checked, which saves a second slow hash, or
  // when it differs but sActual still opens it, as after a login rewrote an old value as a hash.
  // The caller must have checked sActual against sVerificada beforehand.
  GuardaContrasenia(cn, iClave, sNueva);
  tr.Commit();
  return true;
}

TResultado VerificaCredenciales(db::TZQuery& q, const QString& sLogin, const QString& sContra, TUsuario& usuario,
                                QString* sGuardada) {
  q.SQL.Clear();
  // Typed or pasted text of any length: what does not fit the column names nobody, and is not
  // handed to the engine, which would refuse it with a truncation error. Trailing blanks do
  // not count, as in the comparison.
  QString login = sLogin;
  while (login.endsWith(QLatin1Char(' '))) login.chop(1);
  // "ANA" followed by twenty blanks counts as 3 characters and is looked up; eleven letters stop
  // here, with usuario and sGuardada untouched.
  if (login.size() > kLargoLogin) return crUsuarioNoRegistrado;
  q.SQL.Add(QStringLiteral("SELECT * FROM usuarios WHERE login = :login"));
  q.SQL.Add(QStringLiteral("AND estatus = 'A'"));
  q.ParamByName(QStringLiteral("login")).setAsString(login);
  q.Open();
  if (q.IsEmpty()) {
    q.Close();
    return crUsuarioNoRegistrado;
  }
  // The password and the user's fields are copied out while the row is still open, since the slow
  // comparison runs after Close.
  const QString guardada = q.FieldByName(QStringLiteral("contra")).AsString().trimmed();
  LeeUsuario(q, usuario);
  q.Close();
  if (sGuardada) *sGuardada = guardada;
  return ContraseniaCorrecta(guardada, sContra) ? crValidas : crContraseniaIncorrecta;
}

bool UsuarioActivo(db::TZQuery& q, int32_t iClave, TUsuario& usuario) {
  q.SQL.Clear();
  q.SQL.Add(QStringLiteral("SELECT * FROM usuarios WHERE clave = :clave"));
  q.SQL.Add(QStringLiteral("AND estatus = 'A'"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  q.Open();
  const bool activo = !q.IsEmpty();
  if (activo) LeeUsuario(q, usuario);
  q.Close();
  return activo;
}

} // namespace Credenciales
