// One key, one command, in every window the main menu opens on the demo shop: no key a cashier
// or an administrator presses (Alt with a letter, the underlined letters of captions and menus,
// Ctrl with a letter or a digit, the function keys alone or with Ctrl) finds two commands in the
// window that has the focus. Qt runs neither of two commands bound to one key; it only reports
// the key as ambiguous, so a collision is a key that does nothing. The commands themselves do
// not run: every shortcut event is stopped and only its ambiguity recorded.
#include "app/MainForm.h"
#include "core/controls/JNKFormTabControl.h"
#include "platform/ui/Dialogs.h"
#include "support/PrincipalPrueba.h"

#include <QtTest>
#include <QtWidgets>

using MainForm::TfrmMainForm;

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

// Every command key pressed in `ventana` (the focused control receives it, as from a cashier's
// keyboard), each a few times so that Qt names every owner of an ambiguous one in turn; the
// keys that find a command and something else, with what they found.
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

} // namespace

class tst_teclasVentanas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }

  // Work windows hosted as tabs: their keys meet the main window's menu bar and menus.
  void pestanas_data()
  {
    QTest::addColumn<QString>("comando");
    for (const char* c : {"mnuVentas", "mnuCompras", "mnuMermas", "mnuInventarios", "mnuArticulos", "mnuCodigos",
                          "mnuEquivalencias", "mnuGastos", "mnuProveedores", "mnuListaPrecios", "mnuConsCompras",
                          "mnuConsVentas", "SpTBXItem2", "mnuAnalisisInventario", "mnuFaltantes", "mnuCorteCaja",
                          "mnuRptActualizaciones"})
      QTest::newRow(c) << QString::fromLatin1(c);
  }

  void pestanas()
  {
    QFETCH(QString, comando);
    testenv::EntornoPrincipal e;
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
    const QStringList duplicadas = TeclasDuplicadas(f);
    QVERIFY2(duplicadas.isEmpty(), qPrintable(comando + QStringLiteral(": keys bound twice: ") + duplicadas.join(u", ")));
  }

  // On the sales screen Alt+C is the code box's letter ("&Código:") and no longer opens the
  // menu "&Consultas" in turn with it; a letter the screen does not use still opens its menu.
  void letraDeLaVentanaAntesQueLaDelMenu()
  {
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    TfrmMainForm* f = e.muestra();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->MainToolBar->findChild<QAction*>(QStringLiteral("mnuVentas"))->trigger();
    QWidget* ventas = f->TaskBar->GetActiveForm();
    QVERIFY(ventas);
    auto* codigo = ventas->findChild<QLineEdit*>(QStringLiteral("txtCodigo"));
    auto* descripcion = ventas->findChild<QLineEdit*>(QStringLiteral("txtDescripcion"));
    QVERIFY(codigo && descripcion);
    for (int vez = 0; vez < 3; ++vez) {
      descripcion->setFocus();
      QTest::keyClick(descripcion, Qt::Key_C, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), codigo);
      QVERIFY(!QApplication::activePopupWidget());
      QVERIFY(f->MainToolBar->isEnabled());
    }
    QTest::keyClick(codigo, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(f->MainToolBar->activeAction(), f->MainToolBar->findChild<QMenu*>(QStringLiteral("mnuModulos"))->menuAction());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  }

  // Windows the main menu shows modally over the main window.
  void modales_data()
  {
    QTest::addColumn<QString>("comando");
    for (const char* c : {"mnuDeptos", "mnuImpuestos", "mnuRepCompras", "mnuRepVentas", "mnuRepArticulos",
                          "mnuRepCatalogos", "mnuRepEstadisticas", "mnuRepxCobrar", "mnuRepComprobantes",
                          "mnuCambiaPassword", "mnuConfig", "mnuEmpresa", "Permisos1", "mnuInicializar",
                          "mnuReimprimir", "mnuDepositoEfectivo", "mnuCuentas"})
      QTest::newRow(c) << QString::fromLatin1(c);
  }

  void modales()
  {
    QFETCH(QString, comando);
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    TfrmMainForm* f = e.muestra();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QAction* abre = f->MainToolBar->findChild<QAction*>(comando);
    QVERIFY(abre);
    QVERIFY2(abre->isEnabled(), qPrintable(comando));
    bool visto = false;
    QStringList duplicadas;
    ui::DialogTester::queueModal([&](QDialog& d) {
      visto = true;
      QApplication::processEvents();
      duplicadas = TeclasDuplicadas(&d);
      d.reject();
    });
    abre->trigger();
    QVERIFY2(visto, qPrintable(comando + QStringLiteral(" showed no window")));
    QVERIFY2(duplicadas.isEmpty(), qPrintable(comando + QStringLiteral(": keys bound twice: ") + duplicadas.join(u", ")));
  }
};

TOLVAR_TEST_MAIN(tst_teclasVentanas)
#include "tst_teclasVentanas.moc"
