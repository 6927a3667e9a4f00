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
// OK closes with QDialog::Accepted (== ui::mrOk). Values above [Config] CantidadMaxima are
// refused with "La cantidad es Incorrecta!!!" and leave rCantidad at 1 until a valid value is
// accepted. "Cancelar" (or Escape) leaves rCantidad as it was. The number is typed and read
// with "." as the decimal separator, whatever the machine's locale. The window keeps its
// position in config.ini [Cantidad] Posx / Posy.
#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <optional>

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
  void SetDecimales(int Value) { FDecimales = Value < 0 ? 0 : Value; }
  void ShowChkPrecio(bool Value, bool Checked);
  bool UpdateStatus() const;

  // The accepted number as money, exactly as it was typed (no trip through a double): for
  // callers that store it as an amount. Empty until a value is accepted.
  std::optional<money::Currency> Importe() const { return FImporte; }

  QLabel* lblTexto = nullptr;
  QLineEdit* txtCantidad = nullptr;
  QCheckBox* chkUpdatePrecio = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormShow();
  void FormClose();
  void btnAceptarClick();
  void Rechaza();

  // The position stored when the window was created (none when config.ini has none).
  struct TSaveConfig {
    std::optional<int> Posx;
    std::optional<int> Posy;
  };

  int FDecimales = 2;
  double CantidadMaxima = 10000000;
  TSaveConfig SaveConfig;
  std::optional<money::Currency> FImporte;
};

} // namespace Cantidad
