// Every window the main menu opens on the demo shop, and the dialogs those windows open, from
// the keyboard alone: one of its controls has the focus when it opens, Tab goes round every
// control that takes input, a dialog closes with Escape and gives the focus back, and no key a
// cashier or an administrator presses (Alt with a letter, the underlined letters of captions
// and menus, Ctrl with a letter or a digit, the function keys alone or with Ctrl) finds two
// commands in the window that has the focus. Qt runs neither of two commands bound to one key,
// or runs them in turn with the other owner of the key. The commands themselves do not run:
// every shortcut event is stopped and only its ambiguity recorded.
#include "app/MainForm.h"
#include "purchasing_stock/counts/Inventario.h"
#include "platform/ui/Dialogs.h"
#include "support/ConteoFixture.h"
#include "support/PrincipalPrueba.h"
#include "support/Teclado.h"

#include <QtTest>
#include <QtWidgets>

using MainForm::TfrmMainForm;

namespace {

// The button (by object name or caption) or menu item (by object name) named in the window.
QObject* Disparador(QWidget* ventana, const QString& nombre)
{
  for (QAbstractButton* b : ventana->findChildren<QAbstractButton*>())
    if (b->objectName() == nombre || b->text().remove(QLatin1Char('&')) == nombre)
      return b;
  for (QAction* a : ventana->findChildren<QAction*>())
    if (a->objectName() == nombre)
      return a;
  return nullptr;
}

// Presses the buttons and menu items named in turn ("conteo": a new count is made and opened
// in the count window); the last one is to open a dialog, which is looked at as the keyboard
// sees it and closed with Escape. What the keyboard could not do; empty when all was well.
QString PulsaPasos(QWidget* ventana, const QStringList& pasos)
{
  QList<testenv::DialogoVisto> vistos;
  QWidget* antes = nullptr;
  for (int i = 0; i < pasos.size(); ++i) {
    if (pasos[i] == QLatin1String("conteo")) {
      auto* conteos = qobject_cast<Inventario::TfrmInventario*>(ventana);
      if (!conteos)
        return QStringLiteral("not the count window");
      testenv::CreaConteo(*conteos, QStringLiteral("TECLADO"));
      testenv::AbreConteo(*conteos, QStringLiteral("TECLADO"));
      continue;
    }
    QObject* disparador = Disparador(ventana, pasos[i]);
    if (!disparador)
      return pasos[i] + QStringLiteral(" is not in the window");
    if (i == pasos.size() - 1) {
      QApplication::setActiveWindow(ventana->window());
      antes = QApplication::focusWidget();
      testenv::ObservaDialogos(vistos, 1);
    }
    if (auto* b = qobject_cast<QAbstractButton*>(disparador))
      b->click();
    else
      static_cast<QAction*>(disparador)->trigger();
  }
  if (vistos.isEmpty())
    return QStringLiteral("no dialog opened");
  if (const QString falla = testenv::FallaDeTeclado(vistos); !falla.isEmpty())
    return falla;
  QApplication::setActiveWindow(ventana->window());
  if (!QTest::qWaitFor([antes] { return QApplication::focusWidget() == antes; }, 2000))
    return QStringLiteral("the focus did not go back to ") + (antes ? antes->objectName() : QStringLiteral("nothing"));
  return QString();
}

} // namespace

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

  // Dialogs the windows of the main menu open from their own buttons and menus, each after the
  // steps that make it available: as those the main menu opens, each has a control with the
  // focus, lets Tab reach every control, binds no key twice and closes with Escape, and the
  // focus goes back to the control of the window it was opened from.
  void dialogosDeVentanas_data()
  {
    QTest::addColumn<QString>("comando");    // the main menu's command that opens the window
    QTest::addColumn<QStringList>("pasos");  // buttons or menu items pressed in turn; the last opens the dialog
    const auto fila = [](const char* comando, const QStringList& pasos) {
      QTest::newRow(qPrintable(QString::fromLatin1(comando) + QLatin1Char(' ') + pasos.join(u' ')))
          << QString::fromLatin1(comando) << pasos;
    };
    fila("mnuListaPrecios", {"btnPrecioPublicoRuta"});
    fila("mnuEquivalencias", {"mnuConfigurarPorcentaje"});
    fila("mnuCorteCaja", {"btnDoCorteZ"});
    fila("mnuArticulos", {"mnuCatMarcas"});
    fila("mnuArticulos", {"btnInsertar", "btnClaveSat"});
    fila("mnuArticulos", {"btnInsertar", "btnObjetoImpuesto"});
    fila("mnuArticulos", {"btnInsertar", "btnAgregarImpuesto"});
    fila("mnuArticulos", {"btnInsertar", "btnAddProv"});
    fila("mnuInventarios", {"conteo", "mnuListaArticulos"});
    fila("mnuRepCatalogos", {"btnImprimir"});
    fila("mnuEmpresa", {"SpTBXButtonEdit1"});
    fila("mnuEmpresa", {"txtPaisEmpSubEditButton0"});
    fila("mnuEmpresa", {"txtUsoCFDISubEditButton0"});
    fila("mnuRecargasTaecel", {"Configurar Key y Nip"});
    fila("mnuConfig", {"btnMoneda"});
    fila("mnuConfig", {"btnDBImagenes"});
    fila("mnuConfig", {"btnLoggingDataBase"});
  }

  void dialogosDeVentanas()
  {
    QFETCH(QString, comando);
    QFETCH(QStringList, pasos);
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    QVERIFY(QTest::qWaitForWindowActive(e.muestra()));
    QString falla = QStringLiteral("the window did not open");
    // The steps in the window; the window of the main menu's command is a tab, or a dialog
    // whose steps run while it is shown.
    const auto recorre = [&pasos, &falla](QWidget* ventana) {
      falla = PulsaPasos(ventana, pasos);
    };
    ui::DialogTester::queueModalResult([&recorre](QDialog& d) {
      QApplication::setActiveWindow(&d);
      QApplication::processEvents();
      recorre(&d);
      return int(QDialog::Rejected);
    });
    if (QWidget* ventana = e.abrePestana(comando); ventana && ui::DialogTester::pendingModals() > 0) {
      ui::DialogTester::clear();
      recorre(ventana);
    }
    ui::DialogTester::clear();
    QVERIFY2(falla.isEmpty(), qPrintable(comando + QLatin1Char(' ') + pasos.join(u' ') + QStringLiteral(": ") + falla));
  }


  // The purchase history of an article and the stock-movement history look an article up with
  // their "Buscar Art." button, which Tab passes by: F9, the back office's key of the article
  // picker, opens the picker from whichever control has the focus, and only while the button
  // is there to press (the stock-movement history shows it with "Articulo:" ticked).
  void buscarArticuloConF9_data()
  {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<bool>("marcaArticulo");   // Space on "Articulo:" first
    QTest::newRow("SpTBXItem2") << QStringLiteral("SpTBXItem2") << false;
    QTest::newRow("mnuAnalisisInventario") << QStringLiteral("mnuAnalisisInventario") << true;
  }

  void buscarArticuloConF9()
  {
    QFETCH(QString, comando);
    QFETCH(bool, marcaArticulo);
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    QWidget* ventana = e.abrePestana(comando);
    QVERIFY(ventana);
    auto* boton = ventana->findChild<QPushButton*>(QStringLiteral("btnArticulos"));
    auto* articulo = ventana->findChild<QCheckBox*>(QStringLiteral("chkArticulo"));
    QVERIFY(boton && articulo);
    // The dialogs F9 opened at the focused control (each closed as by Escape).
    const auto f9 = [] {
      const qsizetype antes = ui::DialogTester::records().size();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
      QStringList r;
      const QList<ui::DialogRecord> records = ui::DialogTester::records();
      for (qsizetype i = antes; i < records.size(); ++i)
        r << records[i].objectName;
      return r;
    };
    if (marcaArticulo) {
      // Before "Articulo:" is ticked the button is not there and F9 opens nothing.
      QVERIFY(!boton->isVisible());
      QCOMPARE(f9(), QStringList());
      articulo->setFocus();
      QTest::keyClick(articulo, Qt::Key_Space);
      QVERIFY(articulo->isChecked());
      QTRY_VERIFY(boton->isVisible() && boton->isEnabled());
    }
    int probados = 0;
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
        continue;
      QApplication::setActiveWindow(ventana->window());
      w->setFocus();
      QApplication::processEvents();
      if (QApplication::focusWidget() != w)
        continue;
      ++probados;
      QVERIFY2(f9() == QStringList{QStringLiteral("frmArticuloBusq")},
               qPrintable(comando + QStringLiteral(": F9 at ") + w->objectName() + QStringLiteral(" opened no article picker")));
    }
    QVERIFY(probados > 1);
  }

  // The settings window shows one page per entry of its tree: with each entry chosen in the
  // tree (as its arrows choose), Tab from the tree reaches every control of the page.
  void paginasDeConfiguracion()
  {
    testenv::EntornoPrincipal e;
    QVERIFY(e.conectada);
    QVERIFY(QTest::qWaitForWindowActive(e.muestra()));
    QStringList fallas;
    ui::DialogTester::queueModalResult([&](QDialog& d) {
      QApplication::setActiveWindow(&d);
      QApplication::processEvents();
      auto* arbol = d.findChild<QTreeWidget*>(QStringLiteral("MainTree"));
      for (QTreeWidgetItemIterator it(arbol); *it; ++it) {
        arbol->setFocus();
        arbol->setCurrentItem(*it);
        QApplication::processEvents();
        for (const QString& f : testenv::FueraDelTabulador(&d))
          fallas << (*it)->text(0) + QStringLiteral(": ") + f;
      }
      return int(QDialog::Rejected);
    });
    e.abrePestana(QStringLiteral("mnuConfig"));
    QVERIFY2(fallas.isEmpty(), qPrintable(fallas.join(u"\n")));
  }
};

TOLVAR_TEST_MAIN(tst_teclasVentanas)
#include "tst_teclasVentanas.moc"
