#pragma once
// TfrmCambio: the change to hand back, shown after a document was saved and printed, with
// the document's type and number.
//
//   Cambio::TfrmCambio dlg(this);
//   dlg.lblComprobante->setText(QStringLiteral("TICKET"));
//   dlg.txtComprobante->setText(numero);
//   dlg.rCambio = cambio;
//   ui::ExecModal(dlg);
//
// Callers without a document (a top-up) set Visibility false. The window keeps its position
// in config.ini [Cambio] Posx / Posy.
#include "platform/money/Currency.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TEditImporte;
}

namespace Cambio {

class TfrmCambio : public QDialog {
  Q_OBJECT
public:
  explicit TfrmCambio(QWidget* owner = nullptr);
  ~TfrmCambio() override;

  // The change to show, in pesos.
  money::Currency rCambio;

  bool Visibility() const { return FVisibility; }
  void SetVisibility(bool Value);

  QLabel* lblComprobante = nullptr;
  QLineEdit* txtComprobante = nullptr;
  ui::TEditImporte* txtCambio = nullptr;
  QPushButton* btnAceptar = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FormShow();
  void FormClose();

  // The position as the window opened: from config.ini, else where it was first shown.
  struct TSaveConfig {
    std::optional<int> Posx;
    std::optional<int> Posy;
  };
  TSaveConfig SaveConfig;
  bool FVisibility = false;
};

} // namespace Cambio
