// Colour texts as config.ini keeps them: names, "$00BBGGRR" (blue first) and decimal values,
// and the text written back for a colour.
#include "support/Programa.h"
#include "platform/report/Template.h"
#include "platform/ui/Colores.h"

#include <QtTest>

// Two table-driven tests, one per direction. The reading one also checks that the report templates
// parse the same text to the same colour, and the writing one reads its own output back, so a
// change to either notation shows up in both.
class TestColores : public QObject {
  Q_OBJECT

private slots:
  void lee_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("valido");
    QTest::newRow("nombre") << "clNavy" << QColor(0, 0, 128) << true;
    QTest::newRow("nombre sin mayusculas") << "clmoneygreen" << QColor(0xC0, 0xDC, 0xC0) << true;
    // The bytes run blue, green, red: E6 is the blue and FF FF the green and red, hence
    // QColor(0xFF, 0xFF, 0xE6).
    QTest::newRow("hex azul primero") << "$00E6FFFF" << QColor(0xFF, 0xFF, 0xE6) << true;
    QTest::newRow("hex rojo") << "$000000FF" << QColor(255, 0, 0) << true;
    // 8388608 is 0x800000: blue 0x80, green and red zero, the same colour as clNavy.
    QTest::newRow("decimal") << "8388608" << QColor(0, 0, 128) << true;
    QTest::newRow("con espacios") << " clRed " << QColor(255, 0, 0) << true;
    QTest::newRow("ventana") << "clWindow" << QColor(255, 255, 255) << true;
    // No colour is a valid answer: the QColor is invalid but ok is true, which sets these two rows
    // apart from the malformed ones below.
    QTest::newRow("vacio") << "" << QColor() << true;
    QTest::newRow("ninguno") << "clNone" << QColor() << true;
    QTest::newRow("no es color") << "azulito" << QColor() << false;
    QTest::newRow("hex roto") << "$00GG0000" << QColor() << false;
  }
  void lee() {
    QFETCH(QString, texto);
    QFETCH(QColor, color);
    QFETCH(bool, valido);
    // Starts as the opposite of the expected result, so a call that never sets ok fails the test.
    bool ok = !valido;
    QCOMPARE(ui::StringToColor(texto, &ok), color);
    QCOMPARE(ok, valido);
    // The templates read the same notation.
    QCOMPARE(report::ColorFromTemplate(texto), color);
  }

  void escribe_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("texto");
    QTest::newRow("blanco") << QColor(255, 255, 255) << "clWhite";
    QTest::newRow("negro") << QColor(0, 0, 0) << "clBlack";
    QTest::newRow("marino") << QColor(0, 0, 128) << "clNavy";
    QTest::newRow("crema") << QColor(0xFF, 0xFB, 0xF0) << "clCream";
    // With no name for the colour the text is hexadecimal, with red EA written last.
    QTest::newRow("sin nombre") << QColor(0xEA, 0xF4, 0xFF) << "$00FFF4EA";
    QTest::newRow("rojo oscuro") << QColor(0x12, 0x34, 0x56) << "$00563412";
    QTest::newRow("invalido") << QColor() << "clNone";
  }
  void escribe() {
    QFETCH(QColor, color);
    QFETCH(QString, texto);
    QCOMPARE(ui::ColorToString(color), texto);
    // An invalid colour is left out of the round trip; lee already reads "clNone".
    if (color.isValid())
      QCOMPARE(ui::StringToColor(texto), color);
  }
};

TOLVAR_QTEST_GUILESS_MAIN(TestColores)
#include "tst_Colores.moc"
