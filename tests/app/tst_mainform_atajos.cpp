// Every shortcut of the main window on the demo shop, from every work window it hosts: a key
// the focused window binds runs the window's command, any other menu key runs the menu's,
// also from an entry box (Ctrl+A is not the box's "select all"), and Qt never meets two
// commands for one key ("Ambiguous shortcut overload"). The commands themselves do not run:
// the walk stops each shortcut event and records who it was for.
#include "app/MainForm.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/VentanaAlojada.h"
#include "platform/ui/Dialogs.h"
#include "support/PrincipalPrueba.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

using MainForm::TfrmMainForm;

namespace {

using Entorno = testenv::EntornoPrincipal;

// Stops every shortcut event: who it was for, and whether Qt found it ambiguous.
class Interceptor : public QObject {
public:
  struct Evento {
    QObject* destino = nullptr;
    bool ambiguo = false;
  };
  QList<Evento> eventos;
  QStringList avisos;

protected:
  bool eventFilter(QObject* o, QEvent* e) override
  {
    if (e->type() == QEvent::Shortcut) {
      eventos << Evento{o, static_cast<QShortcutEvent*>(e)->isAmbiguous()};
      return true;
    }
    return false;
  }
};

QList<QAction*> AccionesMenu(QMenu* menu)
{
  QList<QAction*> r;
  for (QAction* a : menu->actions()) {
    if (a->menu())
      r << AccionesMenu(a->menu());
    else if (!a->shortcut().isEmpty())
      r << a;
  }
  return r;
}

// The window's own commands bound to keys while `foco` has the focus: actions shown on the
// focused widget or on a widget holding it.
QList<QAction*> AccionesVentana(QWidget* raiz, QWidget* foco)
{
  QList<QAction*> r;
  for (QWidget* w = foco; w; w = w->parentWidget()) {
    for (QAction* a : w->actions()) {
      if (a->shortcut().isEmpty() || !a->isVisible() || r.contains(a))
        continue;
      if (a->shortcutContext() == Qt::WidgetWithChildrenShortcut || a->shortcutContext() == Qt::WindowShortcut ||
          (a->shortcutContext() == Qt::WidgetShortcut && w == foco))
        r << a;
    }
    if (w == raiz)
      break;
  }
  return r;
}

// Keys a cashier uses as commands: Ctrl combinations and the function keys (Delete, Enter
// and the like stay with the entry boxes by design).
bool EsTeclaDeMando(const QKeySequence& s)
{
  const QKeyCombination k = s[0];
  return (k.keyboardModifiers() & Qt::ControlModifier) || (k.key() >= Qt::Key_F1 && k.key() <= Qt::Key_F12);
}

QWidget* Enfoca(QWidget* raiz)
{
  QWidget* foco = QApplication::focusWidget();
  if (foco && (foco == raiz || raiz->isAncestorOf(foco)))
    return foco;
  for (QWidget* w : raiz->findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
      w->setFocus();
      return w;
    }
  raiz->setFocus();
  return raiz;
}

} // namespace

class tst_mainform_atajos : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }

  void recorrido_data()
  {
    QTest::addColumn<QString>("comando");
    for (const char* c : {"mnuVentas", "mnuCompras", "mnuMermas", "mnuInventarios", "mnuArticulos", "mnuCodigos",
                          "mnuEquivalencias", "mnuGastos", "mnuProveedores", "mnuListaPrecios", "mnuConsCompras",
                          "mnuConsVentas", "SpTBXItem2", "mnuAnalisisInventario", "mnuFaltantes",
                          "mnuProductosTaecel", "mnuReporteOnline", "mnuTaecelRecargasServicios",
                          "mnuRptActualizaciones"})
      QTest::newRow(c) << QString::fromLatin1(c);
  }

  void recorrido()
  {
    QFETCH(QString, comando);
    Entorno e;
    QVERIFY(e.conectada);
    TfrmMainForm* f = e.muestra();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QAction* abre = f->MainToolBar->findChild<QAction*>(comando);
    QVERIFY(abre);
    QVERIFY2(abre->isEnabled(), qPrintable(comando));
    abre->trigger();
    QWidget* raiz = f->TaskBar->GetActiveForm();
    QVERIFY2(raiz, qPrintable(comando + QStringLiteral(" opened no tab")));
    QApplication::processEvents();
    QWidget* foco = Enfoca(raiz);

    QList<QAction*> delMenu;
    for (QMenu* m : f->MenusPrincipales())
      delMenu << AccionesMenu(m);
    const QList<QAction*> propias = AccionesVentana(raiz, foco);

    QSet<QKeySequence> teclas;
    for (QAction* a : delMenu)
      teclas.insert(a->shortcut());
    for (QAction* a : propias)
      if (EsTeclaDeMando(a->shortcut()))
        teclas.insert(a->shortcut());

    Interceptor intercepta;
    qApp->installEventFilter(&intercepta);
    for (const QKeySequence& tecla : std::as_const(teclas)) {
      QAction* esperada = nullptr;
      for (QAction* a : propias)
        if (a->shortcut() == tecla)
          esperada = a;
      const bool deLaVentana = esperada != nullptr;
      if (!esperada)
        for (QAction* a : delMenu)
          if (a->shortcut() == tecla && a->isEnabled())
            esperada = a;
      if (esperada && !esperada->isEnabled())
        esperada = nullptr;

      intercepta.eventos.clear();
      QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : foco;
      QTest::keyClick(destino, tecla[0].key(), tecla[0].keyboardModifiers());
      const QString nombre = comando + QLatin1Char(' ') + tecla.toString() +
                             (deLaVentana ? QStringLiteral(" (window's)") : QStringLiteral(" (menu's)"));
      for (const auto& ev : std::as_const(intercepta.eventos))
        QVERIFY2(!ev.ambiguo, qPrintable(nombre + QStringLiteral(": Ambiguous shortcut overload")));
      if (esperada) {
        QVERIFY2(intercepta.eventos.size() == 1, qPrintable(nombre + QStringLiteral(": no command ran")));
        QVERIFY2(intercepta.eventos.first().destino == esperada,
                 qPrintable(nombre + QStringLiteral(": ran ") + intercepta.eventos.first().destino->objectName() + QLatin1Char(' ') + (qobject_cast<QAction*>(intercepta.eventos.first().destino) ? qobject_cast<QAction*>(intercepta.eventos.first().destino)->text() : QString()) +
                            QStringLiteral(" instead of ") + esperada->text()));
      }
    }
    qApp->removeEventFilter(&intercepta);
  }

  // A key the closed tab took for itself (Mermas' Ctrl+P, the weight) is the menu's again
  // once that tab is gone and nothing has the focus: Ctrl+P opens the suppliers.
  void teclaDeLaVentanaCerradaVuelveAlMenu()
  {
    Entorno e;
    QVERIFY(e.conectada);
    TfrmMainForm* f = e.muestra();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QWidget* mermas = e.abrePestana(QStringLiteral("mnuMermas"));
    QVERIFY(mermas);
    QWidget* foco = Enfoca(mermas);
    auto* proveedores = f->MainToolBar->findChild<QAction*>(QStringLiteral("mnuProveedores"));
    QVERIFY(proveedores && proveedores->isEnabled());
    const QKeySequence ctrlP(Qt::CTRL | Qt::Key_P);
    QCOMPARE(proveedores->shortcut(), ctrlP);

    Interceptor intercepta;
    qApp->installEventFilter(&intercepta);
    QTest::keyClick(foco, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(intercepta.eventos.size(), 1);
    QVERIFY(intercepta.eventos.first().destino != proveedores);

    f->mnuCerrarVentanaClick();
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    intercepta.eventos.clear();
    QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : f;
    QTest::keyClick(destino, Qt::Key_P, Qt::ControlModifier);
    qApp->removeEventFilter(&intercepta);
    QCOMPARE(intercepta.eventos.size(), 1);
    QVERIFY(intercepta.eventos.first().destino == proveedores);
  }

  // A tab closes from the keyboard as from its pop-up menu: Ctrl+F4 is "Cerrar ventana", by
  // the same closing rules (the touch menu stays).
  void cerrarVentanaConTeclado()
  {
    Entorno e;
    QVERIFY(e.conectada);
    TfrmMainForm* f = e.muestra();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->AbreMenuTouch();
    QWidget* mermas = e.abrePestana(QStringLiteral("mnuMermas"));
    QVERIFY(mermas);
    QCOMPARE(f->TaskBar->GetFormCount(), 2);
    QTest::keyClick(Enfoca(mermas), Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(f->TaskBar->GetFormCount(), 1);
    QWidget* touch = f->TaskBar->GetActiveForm();
    QVERIFY(touch);
    QTest::keyClick(Enfoca(touch), Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(f->TaskBar->GetFormCount(), 1);
  }
};

TOLVAR_TEST_MAIN(tst_mainform_atajos)
#include "tst_mainform_atajos.moc"
