#pragma once
// The cashier's count of notes and coins in both cut windows: eleven whole-number boxes
// ($1000 to $0.50, tab orders 1 to 11), the dollars in the drawer ("Dólares:", an amount in
// dollars with cents, tab order 12) and the read-only "Total:" the eleven add up to in pesos.
// Enter and Down go to the next control, Up to the box before (the first two boxes go to the
// first).
#include "cash_reports/cut/CorteRegistros.h"

#include <QGroupBox>

#include <array>

class QFormLayout;
class QLineEdit;

namespace ConteoBilletes {

class TConteoBilletes : public QGroupBox {
  Q_OBJECT
public:
  explicit TConteoBilletes(QWidget* parent = nullptr);

  CorteRegistros::TConteo Conteo() const;
  // Fills the eleven boxes and the dollars, which recomputes "Total:".
  void SetConteo(const CorteRegistros::TConteo& conteo);
  // Every box to 0.
  void Limpia();
  // The counted amount, as "Total:" shows it.
  money::Currency Total() const;
  // The box whose tab order is orden (1..12; 12 is the dollars).
  static constexpr int kCajas = 12;
  QLineEdit* Caja(int orden) const { return orden == kCajas ? txtDolares : FCajas.at(orden - 1); }

  QLineEdit* txt1000;
  QLineEdit* txt500;
  QLineEdit* txt200;
  QLineEdit* txt100;
  QLineEdit* txt50;
  QLineEdit* txt20;
  QLineEdit* txt10;
  QLineEdit* txt5;
  QLineEdit* txt2;
  QLineEdit* txt1;
  QLineEdit* txt05;
  QLineEdit* txtDolares;
  QLineEdit* txtTotal;
  // Where a window adds its own rows under "Total:".
  QFormLayout* Forma;

  // The change handler of the eleven boxes: "Total:" from the counts.
  void txt1000Change();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::array<QLineEdit*, 11> FCajas{};
};

} // namespace ConteoBilletes
