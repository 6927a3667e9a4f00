#pragma once
// The logged-in user's own password change.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace Contrasenia {

class TfrmContrasenia : public QDialog {
  Q_OBJECT
public:
  // The main window puts the logged-in login into txtUsuario before showing it.
  explicit TfrmContrasenia(QWidget* owner = nullptr);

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

// The menu command "Cambiar contraseña": the window for login, modal, freed on return.
void CambiaContrasenia(QWidget* owner, const QString& login);

}  // namespace Contrasenia
