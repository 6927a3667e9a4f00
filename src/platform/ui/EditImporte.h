#pragma once
// An amount field: holds an exact money value, shows it with a fixed number of decimals and
// accepts only digits and the point. Typing emits Tecleado; the arrow keys step the value by
// one and emit ValorCambiado; values set by the program emit nothing. Leaving the field shows
// the value again with its decimals and emits Salida.
#include "platform/money/Currency.h"

#include <QLineEdit>

namespace ui {

class TEditImporte : public QLineEdit {
  Q_OBJECT
public:
  explicit TEditImporte(int decimales, QWidget* parent = nullptr);
  money::Currency Valor() const { return FValor; }
  // Shows the value with the field's decimals; emits nothing.
  void SetValor(money::Currency valor);
  int Decimales() const { return FDecimales; }

Q_SIGNALS:
  void Tecleado();
  void ValorCambiado();
  void Salida();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void Editado(const QString& texto);
  money::Currency FValor;
  int FDecimales;
};

} // namespace ui
