/*
 * Turns field text into capitals, through a validator or after each hand edit.
 */
#include "platform/ui/Mayusculas.h"

#include <QLineEdit>

namespace ui {

QValidator::State TValidadorMayusculas::validate(QString& input, int&) const
{
  input = input.toUpper();
  return Acceptable;
}

void MayusculasAlEditar(QLineEdit* edit)
{
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
    const QString mayusculas = texto.toUpper();
    if (mayusculas == texto)
      return;
    // setText moves the cursor to the end, so its position is saved first; it emits no textEdited,
    // so this handler does not re-enter.
    const int cursor = edit->cursorPosition();
    edit->setText(mayusculas);
    edit->setCursorPosition(cursor);
  });
}

} // namespace ui
