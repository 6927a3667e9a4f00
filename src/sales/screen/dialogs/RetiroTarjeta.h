#pragma once
// TfrmRetiroTarjeta ("Retiros con Tarjeta"): the cash a customer takes out against a card
// charge, with the shop's commission ([Config] ComisionRetiroTarjeta, percent, default 0) and
// the total to charge to the card. Shown modally; after OK the caller reads the getters.
//
//   RetiroTarjeta::TfrmRetiroTarjeta dlg(owner);
//   if (ui::ExecModal(dlg) == QDialog::Accepted) { dlg.getImporte(); dlg.getComision(); }
//
// Every change of the amount above 0 recomputes the commission and the total; an amount of
// 0 or less leaves them as they were. "Aceptar" refuses an amount above the workstation's
// maximum ([Config] CantidadMaxima, as the number prompt) and stays open. The window keeps its
// position in [RetiroTarjeta].
#include "platform/money/Currency.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace RetiroTarjeta {

class TfrmRetiroTarjeta : public QDialog {
  Q_OBJECT

public:
  explicit TfrmRetiroTarjeta(QWidget* owner = nullptr);
  ~TfrmRetiroTarjeta() override;

  money::Currency getImporte() const;
  money::Currency getPorcentajeComision() const { return ComisionRetiroTarjeta; }
  money::Currency getComision() const { return TotalComision; }

  QLineEdit* txtImporte = nullptr;
  QLineEdit* txtComision = nullptr;
  QLineEdit* txtImporteTotal = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void txtImporteChange();
  void btnAceptarClick();

  money::Currency ComisionRetiroTarjeta;
  money::Currency TotalComision;
  money::Currency Total;
  double CantidadMaxima = 0;
};

} // namespace RetiroTarjeta
