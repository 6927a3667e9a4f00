// The number prompt as its callers use it: whole numbers and decimals, the workstation's
// maximum, Cancel, the price-update box and the remembered position.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dialogs/Cantidad.h"
#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using Cantidad::TfrmCantidad;
using ui::DialogTester;

class TestCantidad : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  // Replaces the field's text by typing (the text shown is selected when the prompt opens).
  static void teclea(TfrmCantidad& d, const QString& texto) {
    d.txtCantidad->selectAll();
    QTest::keyClick(d.txtCantidad, Qt::Key_Delete);
    fakes::Teclea(d.txtCantidad, texto);
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() {
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // What is shown, what the field lets through, and what OK hands back.
  void acepta_data() {
    QTest::addColumn<bool>("decimales");
    QTest::addColumn<int>("lugares");        // SetDecimales; -1 leaves the default
    QTest::addColumn<double>("inicial");
    QTest::addColumn<QString>("mostrado");   // the field's text on opening
    QTest::addColumn<QString>("tecleado");   // "<sin cambio>": Aceptar at once; "<texto>x": x set in the field
    QTest::addColumn<QString>("campo");      // the field's text before Aceptar
    QTest::addColumn<double>("resultado");
    QTest::addColumn<QString>("importe");    // the exact amount, as SQL text

    QTest::newRow("entero: 3.7 inicial da 3") << false << -1 << 3.7 << "3" << "<sin cambio>" << "3" << 3.0
                                              << "3.0000";
    QTest::newRow("entero: 3.7 en el campo da 3") << false << -1 << 0.0 << "0" << "<texto>3.7" << "3.7" << 3.0
                                                  << "3.0000";
    QTest::newRow("entero: el punto no entra") << false << -1 << 0.0 << "0" << "3.7" << "37" << 37.0 << "37.0000";
    QTest::newRow("decimales: dos por omisión") << true << -1 << 5.0 << "5.00" << "12.345" << "12.34" << 12.34
                                                << "12.3400";
    QTest::newRow("decimales: tres") << true << 3 << 1.5 << "1.500" << "2.125" << "2.125" << 2.125 << "2.1250";
    QTest::newRow("decimales: sin cambio") << true << 3 << 0.25 << "0.250" << "<sin cambio>" << "0.250" << 0.25
                                           << "0.2500";
    QTest::newRow("decimales: exacto como se teclea") << true << -1 << 0.0 << "0.00" << "19.99" << "19.99" << 19.99
                                                      << "19.9900";
    QTest::newRow("la coma no es separador") << true << -1 << 0.0 << "0.00" << "1,5" << "15" << 15.0 << "15.0000";
    QTest::newRow("el máximo se acepta") << true << -1 << 0.0 << "0.00" << "10000000" << "10000000" << 10000000.0
                                         << "10000000.0000";
    QTest::newRow("negativo hasta el máximo se acepta") << true << -1 << 0.0 << "0.00" << "-10000000" << "-10000000"
                                                        << -10000000.0 << "-10000000.0000";
  }
  void acepta() {
    QFETCH(bool, decimales);
    QFETCH(int, lugares);
    QFETCH(double, inicial);
    QFETCH(QString, mostrado);
    QFETCH(QString, tecleado);
    QFETCH(QString, campo);
    QFETCH(double, resultado);
    QFETCH(QString, importe);

    // The sales screen reads money rounding down on the main thread: the amount handed back
    // must still be the one typed (19.99 is 19.98999... as a double).
    const money::RoundingMode antes = money::threadRoundingMode();
    money::setThreadRoundingMode(money::RoundingMode::Down);
    struct Restaura {
      money::RoundingMode m;
      ~Restaura() { money::setThreadRoundingMode(m); }
    } restaura{antes};

    TfrmCantidad d;
    d.sTitulo = QStringLiteral("Importe");
    d.rCantidad = inicial;
    d.bDecimales = decimales;
    if (lugares >= 0) d.SetDecimales(lugares);
    DialogTester::queueModal([&](QDialog&) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Importe"));
      QCOMPARE(d.txtCantidad->text(), mostrado);
      QCOMPARE(d.txtCantidad->selectedText(), mostrado);
      QVERIFY(d.txtCantidad->hasFocus() || d.focusWidget() == d.txtCantidad);
      QVERIFY(!d.chkUpdatePrecio->isVisible());
      if (tecleado.startsWith(QLatin1String("<texto>"))) d.txtCantidad->setText(tecleado.mid(7));
      else if (tecleado != QLatin1String("<sin cambio>")) teclea(d, tecleado);
      QCOMPARE(d.txtCantidad->text(), campo);
      testenv::clic(d.btnAceptar);
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Accepted));
    QCOMPARE(d.rCantidad, resultado);
    QVERIFY(d.Importe().has_value());
    QCOMPARE(d.Importe()->toSqlText(), importe);
    QVERIFY(DialogTester::records().size() == 1);   // the prompt alone, no message
  }

  // Above the maximum: the message, the prompt stays open and rCantidad is 1 until a valid
  // number is accepted; Cancel then leaves the 1.
  void rechazaSobreElMaximo_data() {
    QTest::addColumn<bool>("decimales");
    QTest::addColumn<QString>("maximo");   // [Config] CantidadMaxima; empty: no key (10000000)
    QTest::addColumn<QString>("tecleado");
    QTest::newRow("máximo por omisión + 1, entero") << false << "" << "10000001";
    QTest::newRow("máximo por omisión + 1, decimales") << true << "" << "10000001";
    QTest::newRow("un centavo arriba del máximo") << true << "1000" << "1000.01";
    QTest::newRow("máximo configurado, entero") << false << "50" << "51";
    // The maximum bounds the size of a number, whatever its sign: a negative beyond it is no
    // quantity or amount either, and one past what an amount holds failed in every caller.
    QTest::newRow("negativo bajo el máximo, decimales") << true << "" << "-10000001";
    QTest::newRow("negativo bajo el máximo configurado") << false << "50" << "-51";
    QTest::newRow("negativo más allá de todo importe") << true << "" << "-999999999999999";
  }
  void rechazaSobreElMaximo() {
    QFETCH(bool, decimales);
    QFETCH(QString, maximo);
    QFETCH(QString, tecleado);
    if (!maximo.isEmpty()) ini().WriteString(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), maximo);

    TfrmCantidad d;
    d.sTitulo = QStringLiteral("Cantidad");
    d.rCantidad = 7;
    d.bDecimales = decimales;
    DialogTester::queueModal([&](QDialog&) {
      teclea(d, tecleado);
      testenv::clic(d.btnAceptar);
      QVERIFY(d.isVisible());
      const ui::DialogRecord m = DialogTester::last();
      QCOMPARE(m.text, QStringLiteral("La cantidad es Incorrecta!!!"));
      QCOMPARE(m.dlgType, ui::mtConfirmation);
      QCOMPARE(m.buttons, QStringList{ui::ButtonText(ui::mbOK)});
      QCOMPARE(d.rCantidad, 1.0);
      QVERIFY(d.txtCantidad->hasFocus() || d.focusWidget() == d.txtCantidad);
      QCOMPARE(d.txtCantidad->selectedText(), tecleado);
      testenv::clic(d.btnCancelar);
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Rejected));
    QCOMPARE(d.rCantidad, 1.0);
    QVERIFY(!d.Importe());
  }

  // Cancel and Escape leave the number as the caller set it; an emptied field does nothing.
  void cancelar_data() {
    QTest::addColumn<QString>("como");
    QTest::newRow("Cancelar") << "Cancelar";
    QTest::newRow("Escape") << "Escape";
  }
  void cancelar() {
    QFETCH(QString, como);
    TfrmCantidad d;
    d.rCantidad = 4.5;
    d.bDecimales = true;
    DialogTester::queueModal([&](QDialog&) {
      teclea(d, QStringLiteral("9"));
      if (como == QLatin1String("Escape")) QTest::keyClick(d.txtCantidad, Qt::Key_Escape);
      else testenv::clic(d.btnCancelar);
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Rejected));
    QCOMPARE(d.rCantidad, 4.5);
  }

  void campoVacioNoHaceNada() {
    TfrmCantidad d;
    d.rCantidad = 2;
    d.bDecimales = true;
    DialogTester::queueModal([&](QDialog&) {
      d.txtCantidad->selectAll();
      QTest::keyClick(d.txtCantidad, Qt::Key_Delete);
      testenv::clic(d.btnAceptar);
      QVERIFY(d.isVisible());
      QCOMPARE(DialogTester::records().size(), 1);
      // Enter in the field answers as Aceptar does.
      fakes::Teclea(d.txtCantidad, QStringLiteral("6"));
      QTest::keyClick(d.txtCantidad, Qt::Key_Return);
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Accepted));
    QCOMPARE(d.rCantidad, 6.0);
  }

  // The price-update box: hidden unless asked for, and its state read back after OK.
  void casillaPrecio_data() {
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("marcada");
    QTest::addColumn<bool>("clic");
    QTest::newRow("visible sin marcar, se marca") << true << false << true;
    QTest::newRow("visible marcada, se deja") << true << true << false;
    QTest::newRow("oculta y marcada") << false << true << false;
    QTest::newRow("visible marcada, se desmarca") << true << true << true;
  }
  void casillaPrecio() {
    QFETCH(bool, visible);
    QFETCH(bool, marcada);
    QFETCH(bool, clic);
    TfrmCantidad d;
    d.sTitulo = QStringLiteral("Precio");
    d.bDecimales = true;
    d.rCantidad = 12;
    d.ShowChkPrecio(visible, marcada);
    DialogTester::queueModal([&](QDialog&) {
      QCOMPARE(d.chkUpdatePrecio->isVisible(), visible);
      QCOMPARE(d.chkUpdatePrecio->text(), QStringLiteral("Actualizar precio en la Base de Datos."));
      if (clic) QTest::mouseClick(d.chkUpdatePrecio, Qt::LeftButton, {}, QPoint(5, d.chkUpdatePrecio->height() / 2));
      testenv::clic(d.btnAceptar);
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Accepted));
    QCOMPARE(d.UpdateStatus(), clic ? !marcada : marcada);
  }

  // [Cantidad] Posx/Posy: applied when both are there, written back only when they changed.
  void posicion_data() {
    QTest::addColumn<QString>("guardada");   // "x,y" as stored; empty: no keys
    QTest::addColumn<QString>("mueve");      // "x,y" to move to while open; empty: not moved
    QTest::addColumn<QString>("posx");       // the keys afterwards
    QTest::addColumn<QString>("posy");
    QTest::newRow("sin cambio no se escribe") << "0120,080" << "" << "0120" << "080";
    QTest::newRow("movida se escribe") << "0120,080" << "300,200" << "300" << "200";
    QTest::newRow("sólo cambia x") << "0120,080" << "300,80" << "300" << "080";
    QTest::newRow("sin posición guardada") << "" << "50,60" << "50" << "60";
  }
  void posicion() {
    QFETCH(QString, guardada);
    QFETCH(QString, mueve);
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    const QString s = QStringLiteral("Cantidad");
    if (!guardada.isEmpty()) {
      ini().WriteString(s, QStringLiteral("Posx"), guardada.section(QLatin1Char(','), 0, 0));
      ini().WriteString(s, QStringLiteral("Posy"), guardada.section(QLatin1Char(','), 1, 1));
    }
    {
      TfrmCantidad d;
      if (!guardada.isEmpty())
        QCOMPARE(d.pos(), QPoint(guardada.section(QLatin1Char(','), 0, 0).toInt(),
                                 guardada.section(QLatin1Char(','), 1, 1).toInt()));
      DialogTester::queueModal([&](QDialog&) {
        if (!mueve.isEmpty())
          d.move(mueve.section(QLatin1Char(','), 0, 0).toInt(), mueve.section(QLatin1Char(','), 1, 1).toInt());
        testenv::clic(d.btnCancelar);
      });
      ui::ExecModal(d);
    }
    QCOMPARE(ini().ReadString(s, QStringLiteral("Posx"), QString()), posx);
    QCOMPARE(ini().ReadString(s, QStringLiteral("Posy"), QString()), posy);
  }
};

TOLVAR_TEST_MAIN(TestCantidad)
#include "tst_cantidad.moc"
