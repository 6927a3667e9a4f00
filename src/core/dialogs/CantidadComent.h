#pragma once
// TfrmCantidadComent: the modal prompt for an amount and a free comment together, used for
// the cash put into the drawer ("Depósito de efectivo en caja").
//
//   CantidadComent::TfrmCantidadComent dlg(owner);
//   dlg.sTitulo = QStringLiteral("Depósito de efectivo en caja");
//   dlg.bDecimales = true;
//   if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.Importe()) { *dlg.Importe(); dlg.Comentario; }
//
// The amount takes two decimal places when decimals are allowed (cash, in centavos).
// "Aceptar" with an empty amount box does nothing; an amount above [Config] CantidadMaxima
// (default 10000000), or a text that is no number, is refused with "La cantidad es
// Incorrecta!!!" (rCantidad := 1, the dialog stays open). Without decimals the amount taken
// is the whole part of what was typed. A negative amount is accepted: the caller decides.
// "Cancelar" (or Escape) sets rCantidad to -1. The number is typed with "." as the decimal
// separator. The position is kept in config.ini [Cantidad] Posx / Posy.
#include "core/dialogs/Cantidad.h"
#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace CantidadComent {

class TfrmCantidadComent : public QDialog {
  Q_OBJECT

public:
  explicit TfrmCantidadComent(QWidget* owner = nullptr);
  ~TfrmCantidadComent() override;

  double rCantidad = 0;     // in: the starting amount; out: the accepted one, -1 cancelled
  QString Comentario;       // out: the comment typed, in capitals, at most 300 characters
  bool bDecimales = false;
  QString sTitulo;

  // The accepted amount as money, exactly as typed (never through the double of rCantidad);
  // empty until an amount is accepted.
  std::optional<money::Currency> Importe() const { return FImporte; }

  QLabel* lblTexto = nullptr;
  QLineEdit* txtCantidad = nullptr;
  QLineEdit* txtComent = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormShow();
  void btnAceptarClick();
  void Rechaza();

  double FCantidadMaxima = 10000000;
  Cantidad::TPosicion SaveConfig;   // the position stored when the window was created
  std::optional<money::Currency> FImporte;
};

} // namespace CantidadComent
