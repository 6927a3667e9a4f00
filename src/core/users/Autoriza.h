#pragma once
// Privileges and the supervisor's authorization. A user holds a privilege when table
// privilegios has the pair (user, code). Every guarded action asks VerificaAutoriza first;
// when the user lacks the code, the dialog accepts the login and password, or the finger,
// of another user who holds it, and each authorization it grants appends one line to
// bitacora.txt in the program folder (Windows-1252):
//
//   Autoriza::TfrmAutoriza dlg(this);
//   bool ok = dlg.VerificaAutoriza(rezConsts::iUsuarioActual, QStringLiteral("V04"));
//   if (!ok) {
//     dlg.sTipoAutoriza = QStringLiteral("V04");
//     dlg.iUsuario = rezConsts::iUsuarioActual;
//     dlg.sMensaje = QStringLiteral("(Caja 1)");
//     ui::ExecModal(dlg);
//     ok = dlg.bAutorizacion;          // never the modal result
//   }
//
// SolicitaAutorizacion does exactly that in one call.
#include "core/users/Vigencia.h"
#include "platform/fingerprint/Lector.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class TZConnection;
}

namespace Autoriza {

// The system's 72 privileges in their fixed order, each code + "-" + description
// ("A01-Eliminar artículos (Articulos)"). Codes V23 and V25 are asked but not listed.
const QStringList& ListaPrivilegios();
// The text after the first four characters of the entry whose first three are sTipo;
// empty when no entry has that code.
QString DescripcionPrivilegio(const QString& sTipo);

// TienePrivilegio, BloqueaUsuarioActivo, UsuarioActivo, TAutorizacion, EAutorizacionRetirada and
// ConfirmaAutorizacion: core/users/Vigencia.h (what a save asks, without widgets).

class TfrmAutoriza : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAutoriza(QWidget* owner = nullptr);
  ~TfrmAutoriza() override;

  // Whether the user holds the code (TienePrivilegio); the answer is also left in bAutorizacion. Needs no
  // window: may be asked of a dialog that is never shown. Raises db::EZDatabaseError on a
  // database failure.
  bool VerificaAutoriza(int32_t iUsuario, const QString& sTipo);
  // The supervisor's key; valid after a granted authorization.
  int32_t GetUsuarioAutoriza() const { return sUsuarioAutoriza.toInt(); }

  bool bAutorizacion = false;
  QString sTipoAutoriza;
  QString sMensaje;
  int32_t iUsuario = 0;
  QString sUsuarioAutoriza;

  QGroupBox* grpDatos = nullptr;
  QComboBox* cmbUserName = nullptr;
  QLineEdit* txtContra = nullptr;
  QPlainTextEdit* memComentario = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;
  // Only with a fingerprint reader.
  fingerprint::TControlVerificacion* DPFPVerificationControl1 = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TSaveConfig {
    int Posx = 0;
    int Posy = 0;
  };

  void FormCreate();
  void FormShow();
  void btnAceptarClick();
  bool ValidaSupervisor();
  void DPFPVerificationControl1Complete(const QByteArray& muestra);
  void Concede();
  void EscribeBitacora();

  QString sNombreAutoriza;
  QString sNomUsuario;
  TSaveConfig SaveConfig;
  std::unique_ptr<fingerprint::TVerificacion> FVerificacion;
};

// The calling protocol of a guarded action: a holder of sTipo passes at once, silently;
// anyone else gets the supervisor dialog (always, with bSiempre, as the payment dialogs
// ask V23). True when the action may proceed; supervisor, when given, takes the key of
// the user who authorized (the asking user when no dialog was needed).
bool SolicitaAutorizacion(QWidget* owner, int32_t iUsuario, const QString& sTipo, const QString& sMensaje = QString(),
                          bool bSiempre = false, int32_t* supervisor = nullptr);

} // namespace Autoriza
