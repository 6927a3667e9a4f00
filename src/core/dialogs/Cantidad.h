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
// OK closes with QDialog::Accepted (== ui::mrOk). Values above [Config] CantidadMaxima (or below
// its negative) are refused with "La cantidad es Incorrecta!!!" and leave rCantidad at 1 until a
// valid value is accepted. "Cancelar" (or Escape) leaves rCantidad as it was. The number is typed and read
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

// A number typed in a prompt: its value and, when it fits, the exact amount it spells.
struct TValorTecleado {
  double Valor = 0;
  std::optional<money::Currency> Importe;   // empty when the number is beyond an amount
};
// Reads the typed text ("." decimals); without decimals only the whole part counts. Empty
// when the text is not a number, not finite, above Maxima ([Config] CantidadMaxima) or below
// its negative.
std::optional<TValorTecleado> LeeValor(const QString& texto, bool bDecimales, double Maxima);

// The prompt's window position, shared by the number prompts in config.ini [Cantidad].
struct TPosicion {
  std::optional<int> Posx;
  std::optional<int> Posy;
  static TPosicion Lee();                 // and nothing when config.ini has none
  void Aplica(QWidget* w) const;          // moves w there when both are known
  void Guarda(const QWidget* w) const;    // writes the coordinates that changed
};
// [Config] CantidadMaxima, 10000000 when missing or not a positive number (logged).
double CantidadMaxima();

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

  int FDecimales = 2;
  double FCantidadMaxima = 10000000;
  TPosicion SaveConfig;   // the position stored when the window was created
  std::optional<money::Currency> FImporte;
};

} // namespace Cantidad
