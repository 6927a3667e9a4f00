#pragma once
// A person at the keyboard: every character of a text is one key press and release on the
// widget, accented letters and other Latin-1 characters included (each its own key, as a
// Spanish keyboard sends them), so validators, upper-casing and length limits see what
// they would see at the till.
#include <QString>

class QWidget;

namespace fakes {

void Teclea(QWidget* widget, const QString& texto);

} // namespace fakes
