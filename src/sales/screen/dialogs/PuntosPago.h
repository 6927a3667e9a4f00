#pragma once
// TfrmPuntosPago: takes loyalty points off a customer's card (table puntos). Points are
// amounts; a card accrues them to four decimals and the dialog shows and takes them to the
// cent: exchanging all the points shown takes the card's whole balance.
//
//   PuntosPago::TfrmPuntosPago dlg(this);
//   if (ui::ExecModal(dlg) == QDialog::Accepted) { ... dlg.CveIDCard ... }
//
// Enter in the card field looks the card up; Enter in the points field presses "Aceptar"; the
// arrows leave the points as typed.
#include "platform/money/Currency.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace ui {
class TEditImporte;
}

namespace PuntosPago {

class TfrmPuntosPago : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPuntosPago(QWidget* owner = nullptr);
  ~TfrmPuntosPago() override;

  // puntos.clave of the card found; -1 while no card is found.
  int32_t CveIDCard = -1;
  // The card's points when found.
  money::Currency Puntos;

  QLineEdit* txtCardID = nullptr;
  ui::TEditImporte* txtPuntosAcum = nullptr;
  ui::TEditImporte* txtPuntos = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void BuscaTarjeta();
  void btnAceptarClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace PuntosPago
