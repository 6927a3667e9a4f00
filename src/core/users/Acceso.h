#pragma once
// The login dialog the main window shows once at start-up: a user identifies by login and
// password or, with a fingerprint reader, by a finger. It only answers who logged in:
//
//   Acceso::TfrmAcceso dlg(this);
//   ui::ExecModal(dlg);
//   if (!dlg.AccesoConcedido()) { /* disconnect and end */ }
//   rezConsts::sNombreUsuarioActual = dlg.GetUserName();
//   rezConsts::sLoginUsuarioActual = dlg.GetUserLogin();
//   rezConsts::iUsuarioActual = dlg.GetUserCve();
//   rezConsts::TipoUsuarioActual = dlg.GetUserType();
//
// The dialog runs its SQL on the shared queries of dm::dmDatos, which must be connected.
#include "core/rezConsts.h"
#include "platform/fingerprint/Lector.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Acceso {

// Whether this machine has a fingerprint reader. True until a dialog fails to create the
// reader's engine; then every later window leaves its fingerprint path off.
extern bool bLectorHuellas;

// The box of an error the login-related windows catch: the error's class name +
// " Se provoco la excepción : " + its message, caption "Error".
void MuestraExcepcion(const std::exception& e);

// The logins of the active users, trimmed, in login order (the user lists of the login
// and the authorization dialogs).
QStringList LoginsActivos();

class TfrmAcceso : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAcceso(QWidget* owner = nullptr);
  ~TfrmAcceso() override;

  bool AccesoConcedido() const { return bAcceso; }
  int32_t GetUserCve() const { return iUserCve; }
  QString GetUserLogin() const { return sUserLogin; }
  QString GetUserName() const { return sUserName; }
  rezConsts::TUserType GetUserType() const { return UserType; }

  QLabel* lblRazon = nullptr;
  QComboBox* cmbUserName = nullptr;
  QLineEdit* txtPassword = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;
  // Only with a fingerprint reader.
  fingerprint::TControlVerificacion* DPFPVerificationControl1 = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FormCreate();
  void RecuperaConfig();
  bool ValidaDatos();
  void btnAceptarClick();
  void DPFPVerificationControl1Complete(const QByteArray& muestra);

  QString sUserName;
  QString sUserLogin;
  rezConsts::TUserType UserType = rezConsts::tuVendedor;
  int32_t iUserCve = 0;
  bool bAcceso = false;
  std::unique_ptr<fingerprint::TVerificacion> FVerificacion;
};

} // namespace Acceso
