// The purchase screen's dialogs from the keyboard alone: each command key of the screen (or its
// menu's item, for a command without a key) opens its dialog with the focus on one of its
// controls, Tab reaches every control of the dialog, Escape closes the dialog, no key of the
// dialog finds two commands, and when the command ends (a refused save with its message
// included) the focus is back in the code box.
#include "support/PantallaCompras.h"
#include "support/Teclado.h"
#include "support/TestEnv.h"

#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"

#include <QtTest>
#include <QtWidgets>

using ui::DialogTester;

class tst_ComprasTeclado : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  void dialogos_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("accion");   // the menu's item, for a command without a key
    QTest::newRow("F2 Documento") << int(Qt::Key_F2) << int(Qt::NoModifier) << QString();
    QTest::newRow("F3 Comprobante") << int(Qt::Key_F3) << int(Qt::NoModifier) << QString();
    QTest::newRow("F4 Articulos") << int(Qt::Key_F4) << int(Qt::NoModifier) << QString();
    QTest::newRow("F5 Costo") << int(Qt::Key_F5) << int(Qt::NoModifier) << QString();
    QTest::newRow("F7 Cantidad") << int(Qt::Key_F7) << int(Qt::NoModifier) << QString();
    QTest::newRow("F8 Descuento") << int(Qt::Key_F8) << int(Qt::NoModifier) << QString();
    QTest::newRow("F9 Cancelar anterior") << int(Qt::Key_F9) << int(Qt::NoModifier) << QString();
    QTest::newRow("F10 Guardar sin proveedor") << int(Qt::Key_F10) << int(Qt::NoModifier) << QString();
    QTest::newRow("Ctrl+G Descuento general") << int(Qt::Key_G) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+F3 Precio") << int(Qt::Key_F3) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+F5 Compra anterior") << int(Qt::Key_F5) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Personalizar") << 0 << 0 << QStringLiteral("mnuPersonalizar");
    QTest::newRow("Almacen de los articulos") << 0 << 0 << QStringLiteral("mnuAlmacenToSave");
  }

  void dialogos()
  {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, accion);
    testenv::ArticuloCompra(QStringLiteral("PC-LECHE"), QStringLiteral("LECHE PRUEBA"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-LECHE"));
    QApplication::setActiveWindow(frm.get());
    frm->txtCodigo->setFocus();

    QList<testenv::DialogoVisto> vistos;
    testenv::ObservaDialogos(vistos, 4);
    if (accion.isEmpty())
      testenv::PulsaCompra(*frm, tecla, Qt::KeyboardModifiers(modificadores));
    else
      frm->findChild<QAction*>(accion)->trigger();
    QVERIFY2(!DialogTester::records().isEmpty(), "the key opened nothing");
    DialogTester::clear();
    const QString falla = testenv::FallaDeTeclado(vistos);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QApplication::setActiveWindow(frm.get());
    QTRY_COMPARE(frm->focusWidget(), frm->txtCodigo);
  }

  // The action bar's "IVA" and "IEPS" buttons have no key nor menu item of their own: with
  // the bar shown, Tab reaches them from the code box, and Space on "IVA" opens the tax picker.
  void impuestosDeLaBarra()
  {
    testenv::ArticuloCompra(QStringLiteral("PC-LECHE"), QStringLiteral("LECHE PRUEBA"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-LECHE"));
    frm->findChild<QAction*>(QStringLiteral("mnuBarra"))->trigger();
    QVERIFY(frm->pnlBotones->isVisible());
    QApplication::setActiveWindow(frm.get());
    frm->txtCodigo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), frm->txtCodigo);
    QList<QWidget*> alcanzados;
    for (int vez = 0; vez < 60 && !alcanzados.contains(QApplication::focusWidget()); ++vez) {
      alcanzados << QApplication::focusWidget();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    auto* iva = frm->findChild<QPushButton*>(QStringLiteral("btn10"));
    auto* ieps = frm->findChild<QPushButton*>(QStringLiteral("btn11"));
    QVERIFY(iva && ieps);
    QVERIFY(alcanzados.contains(iva));
    QVERIFY(alcanzados.contains(ieps));

    QList<testenv::DialogoVisto> vistos;
    testenv::ObservaDialogos(vistos, 1);
    iva->setFocus(Qt::TabFocusReason);
    QTest::keyClick(iva, Qt::Key_Space);
    DialogTester::clear();
    QCOMPARE(vistos.size(), 1);
    QCOMPARE(vistos.first().dialogo, QStringLiteral("frmBusquedaImpuestos"));
  }
};

TOLVAR_TEST_MAIN(tst_ComprasTeclado)
#include "tst_ComprasTeclado.moc"
