#pragma once
// Stored fingerprint templates: the cipher that protects them in FingerUsuario and
// FingerProveedor, the comparison with a captured sample, and the walk over the stored
// templates that the login and the authorization dialog share.
//
// A template is the reader's byte array. It is stored enciphered: AES-256 under the
// SHA-256 of the pass phrase's UTF-16LE bytes, initial vector the encryption of a zero
// block, CFB with 8-bit feedback, Base64 with "=" padding on one line. The bytes are the
// UTF-16LE code units of the text the templates were always carried in, so the stored
// texts of any earlier installation decipher alike.
#include "core/users/Vigencia.h"
#include "core/users/Credenciales.h"
#include "platform/fingerprint/Lector.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>

namespace db {
class TZQuery;
}
class QToolButton;

namespace Huellas {

inline constexpr char16_t kFrasePlantilla[] = u"58275827582758275827582758275827";

// A stored text that is not a template's cipher (not Base64).
class EPlantilla : public std::runtime_error {
public:
  explicit EPlantilla(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString CifraPlantilla(const QByteArray& plantilla);
// Raises EPlantilla when the text is not Base64.
QByteArray DescifraPlantilla(const QString& texto);

// True when the sample matches the stored template. Raises EPlantilla or
// fingerprint::EHuella when the stored text does not give back a template.
bool VerificaPlantilla(fingerprint::TVerificacion& verificacion, const QString& almacenada,
                       const QByteArray& muestra);

// Runs "Select * from <tabla>" on q and compares each row's Template with the sample, in the
// order the database gives them. The first match's key column (Usuario, Proveedor) that
// acepta takes (any, when acepta is empty), or none; a match it refuses is passed over.
// A damaged template is logged and skipped: one bad row must not lock every finger stored
// after it out.
std::optional<int> BuscaHuella(db::TZQuery& q, const QString& tabla, const QString& columna,
                               fingerprint::TVerificacion& verificacion, const QByteArray& muestra,
                               const std::function<bool(int)>& acepta = {});

// The active user whose finger in FingerUsuario matches the sample, read on cn. A user
// deleted or made inactive keeps his rows, and the same finger may since have been enrolled
// for someone else: his match is passed over and the walk goes on, so it never locks the
// active owner out. pasoInactivo, when given, tells whether such a match was passed over.
std::optional<Credenciales::TUsuario> BuscaUsuarioPorHuella(db::TZConnection& cn,
                                                            fingerprint::TVerificacion& verificacion,
                                                            const QByteArray& muestra, bool* pasoInactivo = nullptr);

// The enrolment window of users and of suppliers: the reader's hands, a save and a close
// button. Each finger enrolled while it is open takes its slot (the finger number - 1);
// saving writes every filled slot, a new row or the finger's row replaced, all in one
// transaction, and closes; an owner deleted meanwhile gets no finger, and the window says
// so. Closing without saving writes nothing.
class TEnrollHuellas : public QDialog {
  Q_OBJECT
public:
  // tabla "FingerUsuario" / "FingerProveedor", columna "Usuario" / "Proveedor"; the owners'
  // table "usuarios" / "proveedores" (key column clave), named "usuario" / "proveedor".
  TEnrollHuellas(QWidget* owner, const QString& tabla, const QString& columna, const QString& tablaDuenio,
                 const QString& nombreDuenio);

  // The enrolled templates, by finger index 0..9 (slot 10 is never filled by the reader);
  // empty slots are not saved.
  std::array<QByteArray, 11> regTemplate;
  // The leave the window was opened with (the caller's privilege, or the supervisor's): the
  // save stores only while it still stands (Autoriza::ConfirmaAutorizacion), since the window
  // may stay open a while. None: the save asks nothing.
  std::optional<Autoriza::TAutorizacion> Autorizacion;

  fingerprint::TControlRegistro* DPFPEnrollmentControl1 = nullptr;
  QToolButton* ToolButton1 = nullptr;   // save
  QToolButton* ToolButton2 = nullptr;   // close

  void done(int result) override;

protected:
  int FClave = 0;

private:
  void DPFPEnrollmentControl1Enroll(int dedo, const QByteArray& plantilla);
  void ToolButton1Click();
  // False, nothing written, when the owner no longer exists.
  bool GuardaHuellas();

  QString FTabla;
  QString FColumna;
  QString FTablaDuenio;
  QString FNombreDuenio;
};

} // namespace Huellas
