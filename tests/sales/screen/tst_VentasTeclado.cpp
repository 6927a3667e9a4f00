// The sales screen's dialogs from the keyboard alone: each command key of the screen (or its
// menu's item, for a command without a key) opens its dialog with the focus on one of its
// controls, Tab reaches every control of the dialog, Escape closes the dialog, no key of the
// dialog finds two commands, and when the command ends the cashier types on in the code box.
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/Teclado.h"
#include "support/TestEnv.h"

#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"

#include <QtTest>
#include <QtWidgets>

using ui::DialogTester;
using Ventas::TfrmVentas;

class tst_VentasTeclado : public QObject {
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
    QTest::newRow("F2 Pagar") << int(Qt::Key_F2) << int(Qt::NoModifier) << QString();
    QTest::newRow("F4 Comprobante") << int(Qt::Key_F4) << int(Qt::NoModifier) << QString();
    QTest::newRow("F5 Cliente") << int(Qt::Key_F5) << int(Qt::NoModifier) << QString();
    QTest::newRow("F6 Clientes") << int(Qt::Key_F6) << int(Qt::NoModifier) << QString();
    QTest::newRow("F7 Cantidad") << int(Qt::Key_F7) << int(Qt::NoModifier) << QString();
    QTest::newRow("F9 Articulos") << int(Qt::Key_F9) << int(Qt::NoModifier) << QString();
    QTest::newRow("F11 Retirar") << int(Qt::Key_F11) << int(Qt::NoModifier) << QString();
    QTest::newRow("Ctrl+B Precios") << int(Qt::Key_B) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+C Copiar venta") << int(Qt::Key_C) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+G Descuento") << int(Qt::Key_G) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+R Reimprimir") << int(Qt::Key_R) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+Z Cancelar anterior") << int(Qt::Key_Z) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+M Retiro tarjeta") << int(Qt::Key_M) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Ctrl+F2 Puntos") << int(Qt::Key_F2) << int(Qt::ControlModifier) << QString();
    QTest::newRow("Comentarios") << 0 << 0 << QStringLiteral("Comentarios1");
    QTest::newRow("Personalizar") << 0 << 0 << QStringLiteral("Personalizar1");
  }

  void dialogos()
  {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, accion);
    auto frm = testenv::AbreVentas(false);
    testenv::AseguraTicket(*frm);
    testenv::Escanea(*frm, testenv::CodigoDe(QStringLiteral("ATUN EN AGUA MAR AZUL 140 G")));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    frm->CodigoFoco();
    QCOMPARE(QApplication::focusWidget(), frm->txtCodigo);

    QList<testenv::DialogoVisto> vistos;
    testenv::ObservaDialogos(vistos, 4);
    if (accion.isEmpty())
      QTest::keyClick(frm->txtCodigo, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
    else
      frm->findChild<QAction*>(accion)->trigger();
    DialogTester::clear();
    QVERIFY2(!vistos.isEmpty(), "no dialog opened");
    const QString falla = testenv::FallaDeTeclado(vistos);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QApplication::setActiveWindow(frm.get());
    QTRY_COMPARE(frm->focusWidget(), frm->txtCodigo);
  }

  // The header's buttons for a layaway ticket ("Dias del Apartado"), for a ticket with a
  // customer (the "X" that takes the customer away) and with a seller (the seller bar's "X")
  // have no key of their own: Tab reaches them from the code box, and Space presses the one
  // with the focus.
  void botonesDelEncabezado()
  {
    auto frm = testenv::AbreVentas(false);
    testenv::AseguraTicket(*frm);
    frm->btnDiasApartado->show();
    frm->btnClearCliente->show();
    frm->tbVendedor->show();
    frm->CodigoFoco();
    QCOMPARE(QApplication::focusWidget(), frm->txtCodigo);
    QList<QWidget*> alcanzados;
    for (int vez = 0; vez < 60 && !alcanzados.contains(QApplication::focusWidget()); ++vez) {
      alcanzados << QApplication::focusWidget();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QVERIFY(alcanzados.contains(frm->btnDiasApartado));
    QVERIFY(alcanzados.contains(frm->btnClearCliente));
    QVERIFY(alcanzados.contains(frm->tbVendedor->widgetForAction(frm->btnUnAssignVendedor)));

    QList<testenv::DialogoVisto> vistos;
    testenv::ObservaDialogos(vistos, 1);
    frm->btnDiasApartado->setFocus(Qt::TabFocusReason);
    QTest::keyClick(frm->btnDiasApartado, Qt::Key_Space);
    DialogTester::clear();
    QCOMPARE(vistos.size(), 1);
    QCOMPARE(vistos.first().dialogo, QStringLiteral("frmCantidad"));
  }
};

TOLVAR_TEST_MAIN(tst_VentasTeclado)
#include "tst_VentasTeclado.moc"
