#include "platform/ui/EditImporte.h"

#include "platform/ui/Formats.h"

#include <QCoreApplication>
#include <QKeyEvent>

using money::Currency;

namespace ui {

TEditImporte::TEditImporte(int decimales, QWidget* parent) : QLineEdit(parent), FDecimales(decimales) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QLineEdit::textEdited, this, &TEditImporte::Editado);
  SetValor(Currency());
}

void TEditImporte::SetValor(Currency valor) {
  FValor = valor;
  QString patron = QStringLiteral("0");
  if (FDecimales > 0)
    patron += QLatin1Char('.') + QString(FDecimales, QLatin1Char('0'));
  setText(FormatCurr(patron, valor));
}

void TEditImporte::Editado(const QString& texto) {
  // What is pasted or dropped holds only what could be typed: a sign, a currency symbol, a
  // thousands comma or a letter never reach the amount (a pasted "-100" is 100, never an
  // amount below zero).
  QString limpio;
  const int fin = cursorPosition();
  int cursor = fin;
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar ch = texto.at(i);
    if ((ch.isDigit() && ch.unicode() < 128) || ch == QLatin1Char('.'))
      limpio += ch;
    else if (i < fin)
      --cursor;
  }
  if (limpio != texto) {
    setText(limpio);
    setCursorPosition(cursor);
  }
  FValor = TryStrToCurr(limpio).value_or(Currency());
  Q_EMIT Tecleado();
}

void TEditImporte::FlechasA(QWidget* lista) {
  FPasoConFlechas = false;
  FLista = lista;
}

void TEditImporte::keyPressEvent(QKeyEvent* event) {
  const bool flecha = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
  if (flecha && !FPasoConFlechas) {
    if (FLista) {
      QKeyEvent copia(QEvent::KeyPress, event->key(), event->modifiers());
      QCoreApplication::sendEvent(FLista, &copia);
    }
    return;
  }
  if (flecha && !isReadOnly()) {
    Currency v = FValor + (event->key() == Qt::Key_Up ? Currency(1) : Currency(-1));
    if (v < Currency())
      v = Currency();
    SetValor(v);
    Q_EMIT ValorCambiado();
    return;
  }
  // Only digits, the point and backspace are typed; keys without text (moves, Tab, Enter)
  // go their usual way.
  const QString t = event->text();
  if (!t.isEmpty() && t.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
    const QChar c = t.at(0);
    if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
      return;
  }
  QLineEdit::keyPressEvent(event);
}

void TEditImporte::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!isReadOnly())
    SetValor(FValor);
  Q_EMIT Salida();
}

} // namespace ui
