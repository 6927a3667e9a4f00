/*
 * Enciphers fingerprint templates for storage, searches stored ones for a match with a sample, and
 * runs the window that enrols new ones. Templates travel as AES-256 CFB8 bytes wrapped in Base64,
 * with one key and IV shared by both directions. A search deciphers row after row and may ask a
 * callback whether the matching owner is acceptable. The window gathers templates in memory as
 * fingers are enrolled and writes them only on the save button, in one transaction that first
 * locks the owner's row.
 */
#include "core/users/Huellas.h"

#include "core/users/Acceso.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/crypto/Aes.h"
#include "platform/crypto/Sha256.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <openssl/evp.h>

#include <memory>

namespace Huellas {

namespace {

// OpenSSL reads 32 key bytes and 16 IV bytes straight from these arrays, without checking their
// length.
struct Llave {
  QByteArray llave;
  QByteArray iv;
};

// Built on the first call and kept for the life of the process. The phrase is hashed as UTF-16
// bytes, low byte first, so "A" contributes 41 00 in hexadecimal. Changing the phrase, the byte
// order or the IV derivation would make stored templates unreadable.
const Llave& LlavePlantillas() {
  static const Llave k = [] {
    const QString frase = QString::fromUtf16(kFrasePlantilla);
    QByteArray utf16le;
    for (QChar c : frase) {
      utf16le.append(char(c.unicode() & 0xFF));
      utf16le.append(char(c.unicode() >> 8));
    }
    Llave r;
    r.llave = crypto::sha256(utf16le);
    r.iv = crypto::Aes256(r.llave).encrypt(QByteArray(crypto::Aes256::kBlockSize, '\0'));
    return r;
  }();
  return k;
}

// Lets unique_ptr free the OpenSSL context on every way out of Cfb8, the exceptions included.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// CFB8 works byte by byte without padding, so the output is as long as the input and one buffer of
// that size is enough. Any OpenSSL failure becomes an EPlantilla.
QByteArray Cfb8(const QByteArray& datos, bool cifrar) {
  if (datos.isEmpty()) return {};
  const Llave& k = LlavePlantillas();
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cfb8(), nullptr, reinterpret_cast<const unsigned char*>(k.llave.constData()),
                        reinterpret_cast<const unsigned char*>(k.iv.constData()), cifrar ? 1 : 0) != 1)
    throw EPlantilla(QStringLiteral("No se pudo preparar el cifrado de plantillas"));
  QByteArray salida(datos.size(), Qt::Uninitialized);
  int escritos = 0;
  int final = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(salida.data()), &escritos,
                       reinterpret_cast<const unsigned char*>(datos.constData()), int(datos.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(salida.data()) + escritos, &final) != 1)
    throw EPlantilla(QStringLiteral("No se pudo cifrar la plantilla"));
  salida.truncate(escritos + final);
  return salida;
}

} // namespace

// Base64 makes the bytes fit a text column at four characters for every three bytes. An empty
// template gives an empty text, which DescifraPlantilla refuses, so GuardaHuellas skips empty
// slots.
QString CifraPlantilla(const QByteArray& plantilla) {
  return QString::fromLatin1(Cfb8(plantilla, true).toBase64());
}

QByteArray DescifraPlantilla(const QString& texto) {
  // Strict decoding: a stray character fails here instead of being dropped, which would shift the
  // bytes handed to the cipher.
  const auto decodificado =
      QByteArray::fromBase64Encoding(texto.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // An empty text decodes without error to zero bytes, so it needs a test of its own.
  if (!decodificado || texto.trimmed().isEmpty())
    throw EPlantilla(QStringLiteral("La plantilla almacenada no es un texto Base64"));
  return Cfb8(*decodificado, false);
}

// An unreadable stored template raises EPlantilla rather than returning false; BuscaHuella relies
// on this to log the row.
bool VerificaPlantilla(fingerprint::TVerificacion& verificacion, const QString& almacenada,
                       const QByteArray& muestra) {
  return verificacion.Verifica(muestra, DescifraPlantilla(almacenada));
}

// Walks the table until a row matches and acepta agrees; a refused match does not end the search.
// Without acepta the first match wins. The query is left open on return.
std::optional<int> BuscaHuella(db::TZQuery& q, const QString& tabla, const QString& columna,
                               fingerprint::TVerificacion& verificacion, const QByteArray& muestra,
                               const std::function<bool(int)>& acepta) {
  q.SQL.Clear();
  // A table name cannot be a bound parameter, so tabla has to be a fixed name from the code.
  q.SQL.Add(QStringLiteral("Select * from ") + tabla);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    // Read before the try so that the warning can name the owner of a damaged row.
    const int clave = q.FieldByName(columna).AsInteger();
    bool coincide = false;
    // The try covers a single row, so one bad template is logged and skipped while the rest are
    // still searched.
    try {
      coincide = VerificaPlantilla(verificacion, q.FieldByName(QStringLiteral("Template")).AsString(), muestra);
    } catch (const std::exception& e) {
      // The exception text goes in last, so a percent mark inside it cannot be taken for a
      // placeholder.
      synlog::Log(synlog::sllWarning, QStringLiteral("Huella dañada en %1 (%2 %3, dedo %4), se omite: %5")
                                          .arg(tabla, columna)
                                          .arg(clave)
                                          .arg(q.FieldByName(QStringLiteral("Id")).AsInteger())
                                          .arg(QString::fromUtf8(e.what())));
    }
    // acepta runs only for matching rows, which keeps its database lookup out of the rest of the
    // walk.
    if (coincide && (!acepta || acepta(clave))) return clave;
  }
  return std::nullopt;
}

// pasoInactivo reports that a matching finger belonged to an inactive user, even if a later row
// succeeds. If users 7 (inactive) and 12 (active) both match in that order, the result is user 12
// with the flag set.
std::optional<Credenciales::TUsuario> BuscaUsuarioPorHuella(db::TZConnection& cn,
                                                            fingerprint::TVerificacion& verificacion,
                                                            const QByteArray& muestra, bool* pasoInactivo) {
  if (pasoInactivo) *pasoInactivo = false;
  db::TZQuery huellas(&cn);
  // The owner is read with a query of its own: the walk's rows stay where they are.
  db::TZQuery usuarios(&cn);
  Credenciales::TUsuario activo;
  const auto clave = BuscaHuella(huellas, QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), verificacion,
                                 muestra, [&](int usuario) {
                                   // UsuarioActivo fills activo only when it returns true, and
                                   // that ends the walk, so activo belongs to the key found.
                                   if (Credenciales::UsuarioActivo(usuarios, usuario, activo)) return true;
                                   if (pasoInactivo) *pasoInactivo = true;
                                   return false;
                                 });
  if (!clave) return std::nullopt;
  return activo;
}

// --- Enrolment window -----------------------------------------------------------------

namespace {

// Both enrolment windows keep their place under the users' section.
const QString kSeccionEnroll = QStringLiteral("EnrollUsuarios");

} // namespace

// The subclass supplies the finger table, its owner column, the owner's table and the word used in
// messages. The names go into SQL text, so they must be fixed identifiers.
TEnrollHuellas::TEnrollHuellas(QWidget* owner, const QString& tabla, const QString& columna,
                               const QString& tablaDuenio, const QString& nombreDuenio)
    : QDialog(owner), FTabla(tabla), FColumna(columna), FTablaDuenio(tablaDuenio), FNombreDuenio(nombreDuenio) {
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* barra = new QToolBar(this);
  barra->setObjectName(QStringLiteral("ToolBar1"));
  ToolButton1 = new QToolButton(barra);
  ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
  ToolButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  ToolButton1->setToolTip(QStringLiteral("Guardar"));
  ToolButton2 = new QToolButton(barra);
  ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
  ToolButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  ToolButton2->setToolTip(QStringLiteral("Cerrar"));
  barra->addWidget(ToolButton1);
  barra->addWidget(ToolButton2);
  layout->addWidget(barra);

  DPFPEnrollmentControl1 = fingerprint::Lector().CreaControlRegistro(this);
  layout->addWidget(DPFPEnrollmentControl1, 1);

  // Enrolled fingers only reach regTemplate here; closing the window without saving discards them.
  connect(DPFPEnrollmentControl1, &fingerprint::TControlRegistro::OnEnroll, this,
          [this](int dedo, const QByteArray& plantilla) { DPFPEnrollmentControl1Enroll(dedo, plantilla); });
  connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
  connect(ToolButton2, &QToolButton::clicked, this, [this] { reject(); });

  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::MueveAPosicionGuardada(this, f.ReadInteger(kSeccionEnroll, QStringLiteral("left"), 100), f.ReadInteger(kSeccionEnroll, QStringLiteral("top"), 100));
}

// The reader counts fingers from 1 and the array from 0: finger 3 goes to slot 2, and is stored
// with Id 2. Numbers outside the array are ignored, and enrolling a finger again replaces its
// template.
void TEnrollHuellas::DPFPEnrollmentControl1Enroll(int dedo, const QByteArray& plantilla) {
  if (dedo < 1 || dedo > int(regTemplate.size())) return;
  regTemplate[size_t(dedo - 1)] = plantilla;
}

// The window closes only after a successful save. On any failure it stays open with the templates
// still in memory, so saving can be tried again.
void TEnrollHuellas::ToolButton1Click() {
  bool guardadas = false;
  try {
    // A withdrawn authorization is caught ahead of the general handler so that its message can add
    // that nothing was saved.
    guardadas = GuardaHuellas();
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" No se guardaron las huellas."), QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return;
  }
  if (!guardadas) {
    ui::MessageBox(QStringLiteral("Otra estación eliminó al %1: no se guardaron las huellas.").arg(FNombreDuenio),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  accept();
}

// One transaction: the fingers of one sitting are saved together or not at all.
bool TEnrollHuellas::GuardaHuellas() {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TEnrollHuellas.GuardaHuellas"));
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  db::TZQuery q(&conn);
  db::TTransaccion tr(conn);
  // Confirmed inside the transaction and before any write, so an exception here leaves without
  // reaching Commit.
  if (Autorizacion) Autoriza::ConfirmaAutorizacion(conn, *Autorizacion);
  // The owner, read again under lock: a finger of someone deleted meanwhile would be found
  // first by every later search and end it; two sittings for one owner go one after the other.
  const bool existe = db::ConEspera([&] {
    // Only the row's existence matters here; estatus is not looked at, so an inactive owner can
    // still be enrolled.
    q.SQL.setText(QStringLiteral("SELECT clave FROM %1 WHERE clave = :clave WITH LOCK").arg(FTablaDuenio));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(FClave);
    q.Open();
    const bool hay = !q.Eof();
    q.Close();
    return hay;
  });
  if (!existe) return false;
  for (size_t i = 0; i < regTemplate.size(); ++i) {
    // An empty slot means the finger was not enrolled in this sitting; its stored row, if there is
    // one, stays as it is.
    if (regTemplate[i].isEmpty()) continue;
    const QString texto = CifraPlantilla(regTemplate[i]);
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("Select * from %1 where Id = :id").arg(FTabla));
    // One arg call replaces both marks: for users this becomes "and Usuario= :Usuario", which is
    // why the parameter is later looked up by the column's name.
    q.SQL.Add(QStringLiteral("and %1= :%1").arg(FColumna));
    q.ParamByName(QStringLiteral("id")).setAsInteger(int(i));
    q.ParamByName(FColumna).setAsInteger(FClave);
    q.Open();
    // This inner existe is about the finger's row and hides the outer one about the owner. It
    // chooses between insert and update, so enrolling a finger again does not add a second row.
    const bool existe = !q.IsEmpty();
    q.Close();
    q.SQL.Clear();
    if (!existe) {
      q.SQL.Add(QStringLiteral("Insert Into %1 (%2, id, Template) values (:%2, :id, :Template)").arg(FTabla, FColumna));
    } else {
      q.SQL.Add(QStringLiteral("Update %1 set Template=:Template").arg(FTabla));
      q.SQL.Add(QStringLiteral("where id=:id"));
      q.SQL.Add(QStringLiteral("and %1= :%1").arg(FColumna));
    }
    // Both statements use the same three parameter names, so one set of bindings serves either.
    // They are set again because the SQL text was replaced after the lookup.
    q.ParamByName(QStringLiteral("id")).setAsInteger(int(i));
    q.ParamByName(FColumna).setAsInteger(FClave);
    q.ParamByName(QStringLiteral("Template")).setAsMemo(texto);
    q.ExecSQL();
  }
  tr.Commit();
  return true;
}

// Both accept and reject end here, so the position is kept whether or not fingers were saved. It
// is written before QDialog::done hides the window, as the isVisible test would fail afterwards.
void TEnrollHuellas::done(int result) {
  if (isVisible()) {
    try {
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      f.WriteInteger(kSeccionEnroll, QStringLiteral("Top"), y());
      f.WriteInteger(kSeccionEnroll, QStringLiteral("left"), x());
    } catch (const ini::EIniFileException&) {
      // A read-only config.ini must not keep the window open.
    }
  }
  QDialog::done(result);
}

} // namespace Huellas
