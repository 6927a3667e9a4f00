// The amount field: what it shows for a value, what typing keeps, the arrow steps (or the
// arrows handed to a list) and what it says to its window (Tecleado, ValorCambiado, Salida).
#include "support/TestEnv.h"

#include "platform/money/Currency.h"
#include "platform/ui/EditImporte.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QSignalSpy>

using money::Currency;
using ui::TEditImporte;

namespace {

// Builds an expected amount from a literal. The parse result is dereferenced unchecked, so every
// text in the tables must be one that parse accepts.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

} // namespace

// Each test builds its own field and drives it with simulated keys, comparing the text shown and
// Valor() separately, because the same amount can be shown in several ways. Signal spies are
// attached just before the step under test, so that earlier typing doesn't count.
class TestEditImporte : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void muestraSusDecimales_data()
  {
    QTest::addColumn<int>("decimales");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("dos") << 2 << "12.5" << "12.50";
    QTest::newRow("tres") << 3 << "12.5" << "12.500";
    QTest::newRow("ninguno") << 0 << "12" << "12";
    // Zero is shown with its decimals, not as an empty field.
    QTest::newRow("cero") << 2 << "0" << "0.00";
  }
  void muestraSusDecimales()
  {
    QFETCH(int, decimales);
    QFETCH(QString, valor);
    QFETCH(QString, texto);
    TEditImporte e(decimales);
    QSignalSpy tecleado(&e, &TEditImporte::Tecleado);
    e.SetValor(c(valor.toLatin1().constData()));
    QCOMPARE(e.text(), texto);
    QCOMPARE(e.Valor(), c(valor.toLatin1().constData()));
    QCOMPARE(e.Decimales(), decimales);
    // A value set by code is not typing, so Tecleado stays silent.
    QCOMPARE(tecleado.count(), 0);
    QCOMPARE(e.alignment(), Qt::AlignRight | Qt::AlignVCenter);
  }

  void tecleaSoloDigitosYPunto_data()
  {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("valor");
    QTest::newRow("número") << "15.25" << "15.25" << "15.25";
    QTest::newRow("letras fuera") << "1a2b" << "12" << "12";
    // The comma is dropped, not read as a decimal point: the digits around it join, so "-3,5"
    // becomes 35 and not 3.5.
    QTest::newRow("signo y coma fuera") << "-3,5" << "35" << "35";
    // An empty field is worth zero.
    QTest::newRow("nada válido") << "xyz" << "" << "0";
  }
  void tecleaSoloDigitosYPunto()
  {
    QFETCH(QString, tecleado);
    QFETCH(QString, texto);
    QFETCH(QString, valor);
    TEditImporte e(2);
    // Emptied first, so that the text compared below comes from the keys alone.
    e.clear();
    QSignalSpy tecleadoSpy(&e, &TEditImporte::Tecleado);
    QTest::keyClicks(&e, tecleado);
    QCOMPARE(e.text(), texto);
    QCOMPARE(e.Valor(), c(valor.toLatin1().constData()));
    // One signal for each character kept, none for a rejected key: "1a2b" is four keys but two
    // signals.
    QCOMPARE(tecleadoSpy.count(), int(texto.size()));
  }

  // Pasting (Ctrl+V) keeps only what typing would: no sign, symbol, comma or letter reaches
  // the amount, wherever the cursor stands.
  void pegaSoloDigitosYPunto_data()
  {
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("pegado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("valor");
    QTest::newRow("negativo") << "" << "-100" << "100" << "100";
    QTest::newRow("con símbolo y miles") << "" << "$1,234.50" << "1234.50" << "1234.5";
    QTest::newRow("nada válido") << "" << "abc" << "" << "0";
    // The space and the hyphen drop out of " 0-0", and the two zeros go in after the 5 already
    // typed.
    QTest::newRow("tras lo tecleado") << "5" << " 0-0" << "500" << "500";
  }
  void pegaSoloDigitosYPunto()
  {
    QFETCH(QString, antes);
    QFETCH(QString, pegado);
    QFETCH(QString, texto);
    QFETCH(QString, valor);
    TEditImporte e(2);
    e.clear();
    QTest::keyClicks(&e, antes);
    // Attached after the first text is typed, so it counts the paste only.
    QSignalSpy tecleadoSpy(&e, &TEditImporte::Tecleado);
    QGuiApplication::clipboard()->setText(pegado);
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e.text(), texto);
    QCOMPARE(e.Valor(), c(valor.toLatin1().constData()));
    // The cursor stands after the characters kept, not after the length pasted: "-100" leaves it
    // at 3, not 4.
    QCOMPARE(e.cursorPosition(), int(texto.size()));
    // A paste gives at most one signal, however many characters it brings; the test leaves open
    // whether one that keeps nothing gives any.
    QVERIFY(tecleadoSpy.count() <= 1);
    // Typing goes on where the paste ended.
    QTest::keyClicks(&e, QStringLiteral("1"));
    QCOMPARE(e.text(), texto + QLatin1Char('1'));
  }

  void lasFlechasCambianDeAUno_data()
  {
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("texto");
    QTest::newRow("arriba") << "2.5" << int(Qt::Key_Up) << "3.50";
    QTest::newRow("abajo") << "2.5" << int(Qt::Key_Down) << "1.50";
    // A full step down from 0.50 would give -0.50; the value stops at zero, and as it did change,
    // ValorCambiado still comes once.
    QTest::newRow("nunca bajo cero") << "0.5" << int(Qt::Key_Down) << "0.00";
  }
  void lasFlechasCambianDeAUno()
  {
    QFETCH(QString, inicial);
    QFETCH(int, tecla);
    QFETCH(QString, texto);
    TEditImporte e(2);
    e.SetValor(c(inicial.toLatin1().constData()));
    QSignalSpy cambiado(&e, &TEditImporte::ValorCambiado);
    QTest::keyClick(&e, Qt::Key(tecla));
    QCOMPARE(e.text(), texto);
    QCOMPARE(cambiado.count(), 1);

    // Read-only: the arrows change nothing.
    e.setReadOnly(true);
    // The same arrow again: text and signal count must stay as the first press left them.
    QTest::keyClick(&e, Qt::Key(tecla));
    QCOMPARE(e.text(), texto);
    QCOMPARE(cambiado.count(), 1);
  }

  // A field that hands its arrows to a list keeps its value: the list takes each arrow (a
  // combo moves its choice) or, with no list, the arrow does nothing.
  void flechasALaLista_data()
  {
    QTest::addColumn<bool>("conLista");
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<int>("eleccion");
    // The combo starts on its first item, index 0, once the items are added, so two presses down
    // reach index 2.
    QTest::newRow("abajo dos veces") << true << QList<int>{Qt::Key_Down, Qt::Key_Down} << 2;
    QTest::newRow("abajo y arriba") << true << QList<int>{Qt::Key_Down, Qt::Key_Up} << 0;
    // The combo exists here too but is never handed to the field, so it stays on index 0.
    QTest::newRow("sin lista") << false << QList<int>{Qt::Key_Down, Qt::Key_Up} << 0;
  }
  void flechasALaLista()
  {
    QFETCH(bool, conLista);
    QFETCH(QList<int>, teclas);
    QFETCH(int, eleccion);
    QComboBox lista;
    lista.addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    TEditImporte e(2);
    e.SetValor(c("350"));
    // Passing null is not the same as not calling this: the arrows stop stepping the value even
    // with no list to take them, so 350.00 must survive both presses.
    e.FlechasA(conLista ? &lista : nullptr);
    QSignalSpy cambiado(&e, &TEditImporte::ValorCambiado);
    for (int tecla : teclas) QTest::keyClick(&e, Qt::Key(tecla));
    QCOMPARE(lista.currentIndex(), eleccion);
    QCOMPARE(e.text(), QStringLiteral("350.00"));
    QCOMPARE(e.Valor(), c("350"));
    QCOMPARE(cambiado.count(), 0);
  }

  void alSalirMuestraElValorConSusDecimales()
  {
    QWidget ventana;
    // Both fields are children of the window, which deletes them when it goes out of scope.
    auto* e = new TEditImporte(2, &ventana);
    auto* otro = new TEditImporte(2, &ventana);
    otro->move(0, 40);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // Focus moves between the fields only count in an active window; without this the first one
    // might never get the focus it has to lose.
    QApplication::setActiveWindow(&ventana);
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, QStringLiteral("7.5"));
    // Attached once the field has the focus and its text, so only the coming loss of focus is
    // counted.
    QSignalSpy salida(e, &TEditImporte::Salida);
    otro->setFocus();
    // Waits for the signal instead of checking at once, as the focus change may need the event
    // loop to run.
    QTRY_COMPARE(salida.count(), 1);
    // Typing left "7.5" as it was; leaving the field pads it to two decimals, and the amount stays
    // the same.
    QCOMPARE(e->text(), QStringLiteral("7.50"));
    QCOMPARE(e->Valor(), c("7.5"));
  }
};

TOLVAR_TEST_MAIN(TestEditImporte)
#include "tst_EditImporte.moc"
