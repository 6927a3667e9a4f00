#pragma once
// The number box of the number prompts: what it accepts, how it shows the starting value and
// how a refused number is answered.
class QLineEdit;
class QString;

namespace CajaCantidad {

// Digits, an optional sign and, when decimales > 0, one point with up to that many places (the
// point is the decimal separator whatever the machine's locale). Shows texto selected, with the
// focus in the box.
void Prepara(QLineEdit* caja, int decimales, const QString& texto);

// "La cantidad es Incorrecta!!!", then the box's text selected again for retyping.
void Rechaza(QLineEdit* caja);

} // namespace CajaCantidad
