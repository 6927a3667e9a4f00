#pragma once
// TfrmCantidad: the shared modal prompt for one number (a quantity, a price, an amount).
//
//   Cantidad::TfrmCantidad dlg(owner);
//   dlg.sTitulo = QStringLiteral("Cantidad");
//   dlg.rCantidad = actual;
//   dlg.bDecimales = true;
//   dlg.SetDecimales(3);                    // optional, default 2
//   dlg.ShowChkPrecio(true, marcado);       // optional price-update box
//   if (ui::ExecModal(dlg) == QDialog::Accepted) { dlg.rCantidad; dlg.UpdateStatus(); }
//
// Values above [Config] CantidadMaxima are refused with "La cantidad es Incorrecta!!!".
// "Cancelar" leaves rCantidad as it was.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Cantidad {

class TfrmCantidad : public QDialog {
  Q_OBJECT

public:
  explicit TfrmCantidad(QWidget* owner = nullptr);
  ~TfrmCantidad() override;

  double rCantidad = 0;
  bool bDecimales = false;
  QString sTitulo;

  int Decimales() const { return FDecimales; }
  void SetDecimales(int Value) { FDecimales = Value; }
  void ShowChkPrecio(bool Value, bool Checked);
  bool UpdateStatus() const;

  QLabel* lblTexto = nullptr;
  QLineEdit* txtCantidad = nullptr;
  QCheckBox* chkUpdatePrecio = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void btnAceptarClick();
  int FDecimales = 2;
  double CantidadMaxima = 10000000;
  bool FMostrado = false;
};

} // namespace Cantidad
