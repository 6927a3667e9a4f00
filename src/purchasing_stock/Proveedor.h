#pragma once
// The supplier picker: a modal dialog in which another window chooses one supplier by name
// (active or inactive) and gets back its key.
//
//   Proveedor::TfrmProveedor dlg(this);
//   Proveedor::TProveedorData datos{clave, nombre};
//   dlg.SetData(datos);                            // optional: preselects the name
//   if (ui::ExecModal(dlg) == ui::mrOk) dlg.GetData(datos);
//
// "Cancelar" and Escape end with mrCancel and the caller reads nothing.
#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

namespace Proveedor {

struct TProveedorData {
  int Clave = 0;
  QString Nombre;
};

inline const QString kProveedorValido = QStringLiteral("Seleccione un proveedor válido");

class TfrmProveedor : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmProveedor(QWidget* owner = nullptr);
  ~TfrmProveedor() override;

  // Fills the list with every supplier's name and selects the first.
  void FormCreate();
  // Selects the entry equal to Data.Nombre; none when no entry has it.
  void SetData(const TProveedorData& Data);
  // Looks the chosen name up; an unknown one keeps the dialog open with its message.
  void btnAceptarClick();
  // The chosen supplier; valid after the result mrOk.
  void GetData(TProveedorData& Data) const;

  void reject() override;

  QComboBox* cmbProveedor = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

private:
  QString Nombre;
  int Clave = 0;
};

} // namespace Proveedor
