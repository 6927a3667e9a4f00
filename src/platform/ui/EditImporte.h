#pragma once
// An amount field: holds an exact money value, shows it with a fixed number of decimals and
// accepts only digits and the point, typed, pasted or dropped. Typing emits Tecleado; the arrow keys step the value by
// one and emit ValorCambiado, unless the field hands them to a list (FlechasA); values set by
// the program emit nothing. Leaving the field shows the value again with its decimals and
// emits Salida.
#include "platform/money/Currency.h"

#include <QLineEdit>
#include <QPointer>

namespace ui {

class TEditImporte : public QLineEdit {
  Q_OBJECT
public:
  explicit TEditImporte(int decimales, QWidget* parent = nullptr);
  money::Currency Valor() const { return FValor; }
  // Shows the value with the field's decimals; emits nothing.
  void SetValor(money::Currency valor);
  int Decimales() const { return FDecimales; }
  // Up and Down no longer step the value: they go to lista (the list of choices the field
  // follows, so an arrow meant for it never changes the money shown), or nowhere when lista
  // is null.
  void FlechasA(QWidget* lista);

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
  bool FPasoConFlechas = true;
  QPointer<QWidget> FLista;
};

} // namespace ui
