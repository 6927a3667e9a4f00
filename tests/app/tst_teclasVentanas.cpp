// One key, one command, in every window the main menu opens on the demo shop: no key a cashier
// or an administrator presses (Alt with a letter, the underlined letters of captions and menus,
// Ctrl with a letter or a digit, the function keys alone or with Ctrl) finds two commands in the
// window that has the focus. Qt runs neither of two commands bound to one key, or runs them in
// turn with the other owner of the key. The commands themselves do not run: every shortcut
// event is stopped and only its ambiguity recorded.
#include "app/MainForm.h"
#include "platform/ui/Dialogs.h"
#include "support/PrincipalPrueba.h"
#include "support/Teclado.h"

#include <QtTest>
#include <QtWidgets>

using MainForm::TfrmMainForm;

class tst_teclasVentanas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }

  // Work windows hosted as tabs: they open with the focus on one of their controls, Tab goes
  // from there round every control that takes input, and their keys meet the main window's
  // menu bar and menus.
  void pestanas_data()
  {
    QTest::addColumn<QString>("comando");
    for (const char* c : {"mnuVentas", "mnuCompras", "mnuMermas", "mnuInventarios", "mnuArticulos", "mnuCodigos",
                          "mnuEquivalencias", "mnuGastos", "mnuProveedores", "mnuListaPrecios", "mnuConsCompras",
                          "mnuConsVentas", "SpTBXItem2", "mnuAnalisisInventario", "mnuFaltantes", "mnuCorteCaja",
                          "mnuRptActualizaciones", "mnuProductosTaecel", "mnuReporteOnline", "mnuTaecelRecargasServicios"})
      QTest::newRow(c) << QString::fromLatin1(c);
  }

  void pestanas()
  {
    QFETCH(QString, comando);
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    QWidget* ventana = e.abrePestana(comando);
    QVERIFY2(ventana, qPrintable(comando + QStringLiteral(" opened no tab")));
    QWidget* foco = QApplication::focusWidget();
    QVERIFY2(foco && ventana->isAncestorOf(foco),
             qPrintable(comando + QStringLiteral(": no control of the window has the focus, ") +
                        (foco ? QString::fromLatin1(foco->metaObject()->className()) : QStringLiteral("nothing")) +
                        QStringLiteral(" has it")));
    const QStringList fuera = testenv::FueraDelTabulador(ventana);
    QVERIFY2(fuera.isEmpty(), qPrintable(comando + QStringLiteral(": ") + fuera.join(u", ")));
    const QStringList duplicadas = testenv::TeclasDuplicadas(e.principal.get());
    QVERIFY2(duplicadas.isEmpty(), qPrintable(comando + QStringLiteral(": keys bound twice: ") + duplicadas.join(u", ")));
  }

  // On the sales screen Alt+C is the code box's letter ("&Código:") and no longer opens the
  // menu "&Consultas" in turn with it; a letter the screen does not use still opens its menu.
  void letraDeLaVentanaAntesQueLaDelMenu()
  {
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    QWidget* ventas = e.abrePestana(QStringLiteral("mnuVentas"));
    QVERIFY(ventas);
    TfrmMainForm* f = e.principal.get();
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

  // Tab leaves a list of articles for the next control after one press, as from any other
  // control; it does not walk the list cell by cell (and round again from the first cell).
  void tabuladorSaleDeLaLista_data()
  {
    QTest::addColumn<QString>("comando");
    QTest::newRow("mnuArticulos") << QStringLiteral("mnuArticulos");
    QTest::newRow("mnuListaPrecios") << QStringLiteral("mnuListaPrecios");
  }

  void tabuladorSaleDeLaLista()
  {
    QFETCH(QString, comando);
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    QWidget* raiz = e.abrePestana(comando);
    QVERIFY(raiz);
    auto* lista = raiz->findChild<QAbstractItemView*>(QStringLiteral("lstArticulos"));
    QVERIFY(lista);
    QTRY_VERIFY(lista->model()->rowCount() > 1);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(0, 2)).center());
    QCOMPARE(QApplication::focusWidget(), lista);
    QTest::keyClick(lista, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != lista);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), lista);
    QTest::keyClick(lista, Qt::Key_Backtab);
    QVERIFY(QApplication::focusWidget() != lista);
  }

  // Windows the main menu shows modally over the main window: one of their controls has the
  // focus when they open, Tab goes round every control that takes input, no key finds two
  // commands, Escape closes them (a window in the middle of an edit may take the first Escape
  // to leave the edit; these open browsing), and the focus goes back to the control of the
  // work window that had it.
  void modales_data()
  {
    QTest::addColumn<QString>("comando");
    for (const char* c : {"mnuDeptos", "mnuImpuestos", "mnuRepCompras", "mnuRepVentas", "mnuRepArticulos",
                          "mnuRepCatalogos", "mnuRepEstadisticas", "mnuRepxCobrar", "mnuRepComprobantes",
                          "mnuCambiaPassword", "mnuConfig", "mnuEmpresa", "Permisos1", "mnuInicializar",
                          "mnuReimprimir", "mnuDepositoEfectivo", "mnuCuentas", "mnuRecargasTaecel", "mnuBaseDatos",
                          "mnuAcercade"})
      QTest::newRow(c) << QString::fromLatin1(c);
  }

  void modales()
  {
    QFETCH(QString, comando);
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    QWidget* gastos = e.abrePestana(QStringLiteral("mnuGastos"));
    QVERIFY(gastos);
    QWidget* antes = QApplication::focusWidget();
    QVERIFY(antes && gastos->isAncestorOf(antes));
    QList<testenv::DialogoVisto> vistos;
    testenv::ObservaDialogos(vistos, 1);
    e.abrePestana(comando);
    ui::DialogTester::clear();
    QVERIFY2(!vistos.isEmpty(), qPrintable(comando + QStringLiteral(" showed no window")));
    const QString falla = testenv::FallaDeTeclado(vistos);
    QVERIFY2(falla.isEmpty(), qPrintable(comando + QStringLiteral(": ") + falla));
    QApplication::setActiveWindow(e.principal.get());
    QTRY_COMPARE(QApplication::focusWidget(), antes);
  }
};

TOLVAR_TEST_MAIN(tst_teclasVentanas)
#include "tst_teclasVentanas.moc"
