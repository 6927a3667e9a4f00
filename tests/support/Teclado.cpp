#include "support/Teclado.h"

#include "platform/ui/Dialogs.h"

#include <QtTest>
#include <QtWidgets>

#include <algorithm>

namespace testenv {

namespace {

// Stops every shortcut event and notes who Qt sent the ambiguous ones to.
class Ambiguedades : public QObject {
public:
  QList<QObject*> destinos;

protected:
  bool eventFilter(QObject* o, QEvent* e) override
  {
    if (e->type() != QEvent::Shortcut)
      return false;
    if (static_cast<QShortcutEvent*>(e)->isAmbiguous() && !destinos.contains(o))
      destinos << o;
    return true;
  }
};

// A command: an action, a shortcut object or a menu bar's title. Two underlined controls
// sharing a letter only take the focus in turn, the platform's answer to a repeated letter;
// a command among them runs in alternation with them or not at all.
bool EsComando(QObject* o)
{
  return qobject_cast<QAction*>(o) || qobject_cast<QShortcut*>(o) || qobject_cast<QMenuBar*>(o);
}

QString Nombre(QObject* o)
{
  QString n = QString::fromLatin1(o->metaObject()->className());
  if (!o->objectName().isEmpty())
    n += QLatin1Char(' ') + o->objectName();
  if (auto* b = qobject_cast<QAbstractButton*>(o))
    n += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
  else if (auto* l = qobject_cast<QLabel*>(o))
    n += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
  else if (auto* a = qobject_cast<QAction*>(o))
    n += QStringLiteral(" \"") + a->text() + QLatin1Char('"');
  return n;
}

QList<QKeyCombination> TeclasDeMando()
{
  QList<QKeyCombination> r;
  for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) {
    r << QKeyCombination(Qt::AltModifier, Qt::Key(k));
    r << QKeyCombination(Qt::ControlModifier, Qt::Key(k));
  }
  for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
    r << QKeyCombination(Qt::ControlModifier, Qt::Key(k));
  for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k) {
    r << QKeyCombination(Qt::NoModifier, Qt::Key(k));
    r << QKeyCombination(Qt::ControlModifier, Qt::Key(k));
  }
  return r;
}

} // namespace

QStringList TeclasDuplicadas(QWidget* ventana)
{
  QStringList r;
  for (const QKeyCombination& k : TeclasDeMando()) {
    Ambiguedades a;
    qApp->installEventFilter(&a);
    for (int vez = 0; vez < 4; ++vez) {
      QWidget* foco = QApplication::focusWidget();
      if (!foco || (foco != ventana && !ventana->isAncestorOf(foco)))
        foco = ventana;
      QTest::keyClick(foco, k.key(), k.keyboardModifiers());
    }
    qApp->removeEventFilter(&a);
    if (std::any_of(a.destinos.cbegin(), a.destinos.cend(), EsComando)) {
      QStringList quienes;
      for (QObject* o : std::as_const(a.destinos))
        quienes << Nombre(o);
      r << QKeySequence(k).toString() + QStringLiteral(" (") + quienes.join(u" / ") + QLatin1Char(')');
    }
  }
  return r;
}

void ObservaDialogos(QList<DialogoVisto>& vistos, int cuantos)
{
  for (int i = 0; i < cuantos; ++i)
    ui::DialogTester::queueModal([&vistos](QDialog& d) {
      // The offscreen platform does not activate a dialog shown while a key is being handled.
      QApplication::setActiveWindow(&d);
      DialogoVisto v;
      v.dialogo = d.objectName().isEmpty() ? QString::fromLatin1(d.metaObject()->className()) : d.objectName();
      if (QWidget* foco = QApplication::focusWidget(); foco && d.isAncestorOf(foco))
        v.foco = QString::fromLatin1(foco->metaObject()->className()) + QLatin1Char(' ') + foco->objectName();
      v.duplicadas = TeclasDuplicadas(&d);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
      v.escCierra = !d.isVisible();
      vistos << v;
      if (d.isVisible())
        d.reject();
    });
}

QString FallaDeTeclado(const QList<DialogoVisto>& vistos)
{
  for (const DialogoVisto& v : vistos) {
    if (v.foco.isEmpty())
      return v.dialogo + QStringLiteral(": no control of the dialog has the focus");
    if (!v.duplicadas.isEmpty())
      return v.dialogo + QStringLiteral(": keys bound twice: ") + v.duplicadas.join(u", ");
    if (!v.escCierra)
      return v.dialogo + QStringLiteral(": Escape left it open");
  }
  return QString();
}

} // namespace testenv
