#pragma once
// The logged-in user's own password change.
#include <QDialog>
#include <QString>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace Contrasenia {

class TfrmContrasenia : public QDialog {
  Q_OBJECT
public:
  // The main window puts the logged-in user's key into iUsuario and his login into
  // txtUsuario before showing it.
  explicit TfrmContrasenia(QWidget* owner = nullptr);

  // The user whose password changes, by key: his login may be renamed, and given to
  // another user, at another workstation while he is logged in.
  int32_t iUsuario = 0;

  QLineEdit* txtUsuario = nullptr;       // read-only
  QLineEdit* txtContra = nullptr;        // the current password
  QLineEdit* txtContraNueva = nullptr;
  QLineEdit* txtContraRepite = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void btnAceptarClick();
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RecuperaConfig();
  bool Falla(const QString& mensaje, QLineEdit* campo);
};

// The menu command "Cambiar contraseña": the window for the user iClave, shown under his
// login, modal, freed on return.
void CambiaContrasenia(QWidget* owner, int32_t iClave, const QString& login);

}  // namespace Contrasenia
