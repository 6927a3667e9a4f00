#include "fakes/Teclado.h"

#include <QTest>
#include <QWidget>

namespace fakes {

void Teclea(QWidget* widget, const QString& texto) {
  for (QChar c : texto) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, char(c.unicode()));
    } else {
      // Qt names Latin-1 letter keys by their capital's code (Key_Ntilde is 0xD1).
      const auto tecla = c.toUpper().unicode() <= 0xFF ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Click, widget, tecla, QString(c), Qt::NoModifier);
    }
  }
}

} // namespace fakes
