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

// A control a person types into, picks from or ticks. The inner parts of a control (the box of
// a combo or a spin box, a grid's headers and cell editor) are the control's own.
bool TomaEntrada(const QWidget* w)
{
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QAbstractItemView*>(p))
      return false;
  if (auto* e = qobject_cast<const QLineEdit*>(w))
    return !e->isReadOnly();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
    return !s->isReadOnly();
  if (auto* t = qobject_cast<const QTextEdit*>(w))
    return !t->isReadOnly();
  if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
    return !t->isReadOnly();
  if (qobject_cast<const QHeaderView*>(w) || qobject_cast<const QScrollBar*>(w))
    return false;
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
         qobject_cast<const QAbstractSlider*>(w);
}

// A control of a toolbar shown that the toolbar has no room for: only the toolbar's extension
// arrow, which the mouse clicks, shows it.
bool EnDesborde(QWidget* w)
{
  auto* barra = qobject_cast<QToolBar*>(w->parentWidget());
  if (!barra || !barra->isVisible())
    return false;
  const QList<QAction*> acciones = barra->actions();
  return std::any_of(acciones.cbegin(), acciones.cend(), [barra, w](QAction* a) {
    return a->isVisible() && barra->widgetForAction(a) == w;
  });
}

// The controls that answer for one another: the option buttons of one group (Tab enters a
// group at its checked button, the arrows move inside it); any other control stands alone.
QList<QWidget*> Grupo(QWidget* w)
{
  auto* opcion = qobject_cast<QRadioButton*>(w);
  if (!opcion)
    return {w};
  QList<QWidget*> r;
  if (QButtonGroup* g = opcion->group()) {
    for (QAbstractButton* b : g->buttons())
      r << b;
  } else if (opcion->autoExclusive() && opcion->parentWidget()) {
    for (QRadioButton* b : opcion->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
      if (b->autoExclusive())
        r << b;
  } else {
    r << w;
  }
  return r;
}

} // namespace

namespace {

// Tab pressed again and again from `inicio` until the focus is back there: every control the
// focus passed. A control Tab does not leave is noted in `r`.
QList<QWidget*> Recorrido(QWidget* ventana, QWidget* inicio, QStringList& r)
{
  int paradas = 0;
  for (QWidget* w : ventana->window()->findChildren<QWidget*>())
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      ++paradas;
  QList<QWidget*> alcanzados;
  QWidget* foco = inicio;
  for (int i = 0; foco && i < 2 * paradas + 2; ++i) {
    alcanzados << foco;
    QTest::keyClick(foco, Qt::Key_Tab);
    QWidget* siguiente = QApplication::focusWidget();
    // Tab walks the parts of a date (day, month, year, time) before it leaves the box.
    for (int parte = 0; siguiente == foco && qobject_cast<QDateTimeEdit*>(foco) && parte < 6; ++parte) {
      QTest::keyClick(foco, Qt::Key_Tab);
      siguiente = QApplication::focusWidget();
    }
    if (siguiente == foco) {
      // With one control only, Tab has nowhere else to go.
      if (ventana->isAncestorOf(foco) && paradas > 1)
        r << QStringLiteral("Tab does not leave ") + Nombre(foco);
      break;
    }
    foco = siguiente;
    if (foco == inicio)
      break;
  }
  return alcanzados;
}

// The controls shown under `raiz` that take input and that the focus never reached, noted in
// `r`, with the controls its toolbars have no room for.
void NoAlcanzados(QWidget* raiz, const QList<QWidget*>& alcanzados, QStringList& r)
{
  const auto alcanzado = [&alcanzados](const QWidget* w) {
    return std::any_of(alcanzados.cbegin(), alcanzados.cend(), [w](const QWidget* f) {
      return f == w || w->isAncestorOf(f);
    });
  };
  QList<QWidget*> vistos;
  for (QWidget* w : raiz->findChildren<QWidget*>()) {
    if (!w->isEnabled() || !TomaEntrada(w) || vistos.contains(w))
      continue;
    if (!w->isVisible()) {
      if (EnDesborde(w) && !r.contains(QStringLiteral("Tab never reaches ") + Nombre(w) + QStringLiteral(" (left out of its toolbar)")))
        r << QStringLiteral("Tab never reaches ") + Nombre(w) + QStringLiteral(" (left out of its toolbar)");
      continue;
    }
    const QList<QWidget*> grupo = Grupo(w);
    vistos << grupo;
    if (!std::any_of(grupo.cbegin(), grupo.cend(), alcanzado))
      r << QStringLiteral("Tab never reaches ") + Nombre(w);
  }
}

// The pages not shown of the tabbed controls shown under `raiz`, each chosen in turn as from
// the keyboard (the page tabs take the focus, the arrows choose): Tab from the page tabs, or
// from the page's first control when the tabs take no focus, must reach the page's controls.
// Each tabbed control shows its page again afterwards.
void RevisaPaginas(QWidget* ventana, QWidget* raiz, QStringList& r)
{
  QList<QTabWidget*> fichas;
  for (QTabWidget* t : raiz->findChildren<QTabWidget*>())
    if (t->isVisible() && t->isEnabled())
      fichas << t;
  for (QTabWidget* t : std::as_const(fichas)) {
    const int mostrada = t->currentIndex();
    for (int i = 0; i < t->count(); ++i) {
      if (i == mostrada || !t->isTabEnabled(i) || !t->isTabVisible(i))
        continue;
      t->setCurrentIndex(i);
      QWidget* pagina = t->widget(i);
      QWidget* inicio = (t->tabBar()->focusPolicy() & Qt::TabFocus) ? t->tabBar() : nullptr;
      for (QWidget* w = pagina->nextInFocusChain(); !inicio && w && w != pagina; w = w->nextInFocusChain())
        if (pagina->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
          inicio = w;
      if (!inicio)
        continue;
      inicio->setFocus(Qt::TabFocusReason);
      const QString antes = QStringLiteral("page \"") + t->tabText(i).remove(QLatin1Char('&')) + QStringLiteral("\": ");
      QStringList dePagina;
      NoAlcanzados(pagina, Recorrido(ventana, inicio, dePagina), dePagina);
      RevisaPaginas(ventana, pagina, dePagina);
      for (const QString& f : std::as_const(dePagina))
        if (!r.contains(antes + f))
          r << antes + f;
    }
    t->setCurrentIndex(mostrada);
  }
}

} // namespace

QStringList FueraDelTabulador(QWidget* ventana)
{
  QStringList r;
  QWidget* inicio = QApplication::focusWidget();
  if (!inicio)
    return {QStringLiteral("no control has the focus")};
  NoAlcanzados(ventana, Recorrido(ventana, inicio, r), r);
  RevisaPaginas(ventana, ventana, r);
  if (QApplication::focusWidget() != inicio)
    inicio->setFocus(Qt::OtherFocusReason);
  return r;
}

QStringList TeclasDuplicadas(QWidget* ventana)
{
  QStringList r;
  QWidget* inicio = QApplication::focusWidget();
  if (inicio && inicio != ventana && !ventana->isAncestorOf(inicio))
    inicio = nullptr;
  for (const QKeyCombination& k : TeclasDeMando()) {
    // Each key from the control that had the focus: one that started an edit (F2 in a grid)
    // leaves it for the next key, and the edit ends.
    if (inicio && QApplication::focusWidget() != inicio && inicio->isVisible())
      inicio->setFocus(Qt::OtherFocusReason);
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
  if (inicio && QApplication::focusWidget() != inicio && inicio->isVisible())
    inicio->setFocus(Qt::OtherFocusReason);
  return r;
}

void ObservaDialogos(QList<DialogoVisto>& vistos, int cuantos)
{
  for (int i = 0; i < cuantos; ++i)
    ui::DialogTester::queueModal([&vistos](QDialog& d) {
      // The offscreen platform does not activate a dialog shown while a key is being handled.
      QApplication::setActiveWindow(&d);
      QApplication::processEvents();
      DialogoVisto v;
      v.dialogo = d.objectName().isEmpty() ? QString::fromLatin1(d.metaObject()->className()) : d.objectName();
      if (QWidget* foco = QApplication::focusWidget(); foco && d.isAncestorOf(foco))
        v.foco = QString::fromLatin1(foco->metaObject()->className()) + QLatin1Char(' ') + foco->objectName();
      v.duplicadas = TeclasDuplicadas(&d);
      v.tabulador = FueraDelTabulador(&d);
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
    if (!v.tabulador.isEmpty())
      return v.dialogo + QStringLiteral(": ") + v.tabulador.join(u", ");
    if (!v.escCierra)
      return v.dialogo + QStringLiteral(": Escape left it open");
  }
  return QString();
}

} // namespace testenv
