// Amounts in words as the printed tickets and notes show them, and the
// document letters.
#include "core/rezUtils.h"
#include "support/TestEnv.h"

#include <QtTest>

using money::Currency;

// Checks two things: amounts of money spelled out in Spanish, and the one-letter codes that stand
// for document types. Nearly all of it is table driven: a slot ending in _data fills rows, and Qt
// Test runs the slot with the same base name once per row, which reads its values through QFETCH.
// Amounts start as text and go through Currency::parse, so a row such as 12.345 reaches the
// rounding with the decimals as written. The rows share no prepared state beyond the utils object,
// so they can be added or reordered freely.
class TstRezUtils : public QObject {
  Q_OBJECT

  rezUtils::cUtils utils;

private Q_SLOTS:
  void convNumeroConPesos_data()
  {
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("texto");
    // Zero has no words of its own, so the text begins with the blank that precedes "pesos". The
    // expected string keeps that leading space on purpose.
    QTest::newRow("0") << "0" << " pesos 00/100 m.n.";
    QTest::newRow("1") << "1" << "un pesos 00/100 m.n.";
    QTest::newRow("16") << "16" << "diez y seis pesos 00/100 m.n.";
    QTest::newRow("21") << "21" << "veintiun pesos 00/100 m.n.";
    QTest::newRow("30") << "30" << "treinta pesos 00/100 m.n.";
    QTest::newRow("45") << "45" << "cuarenta y cinco pesos 00/100 m.n.";
    // Exactly one hundred is "cien", and anything above it within the group is "ciento". The rule
    // holds for each group of three digits: 100100 gives "cien mil cien".
    QTest::newRow("100") << "100" << "cien pesos 00/100 m.n.";
    QTest::newRow("101") << "101" << "ciento un pesos 00/100 m.n.";
    QTest::newRow("110") << "110" << "ciento diez pesos 00/100 m.n.";
    QTest::newRow("999") << "999" << "novecientos noventa y nueve pesos 00/100 m.n.";
    QTest::newRow("1000") << "1000" << "un mil pesos 00/100 m.n.";
    QTest::newRow("1521.50") << "1521.50" << "un mil quinientos veintiun pesos 50/100 m.n.";
    QTest::newRow("21000") << "21000" << "veintiun mil pesos 00/100 m.n.";
    QTest::newRow("100100") << "100100" << "cien mil cien pesos 00/100 m.n.";
    QTest::newRow("1 000 000") << "1000000" << "un millon pesos 00/100 m.n.";
    QTest::newRow("2 000 000") << "2000000" << "dos millones pesos 00/100 m.n.";
    QTest::newRow("1 999 999.99") << "1999999.99"
                                  << "un millon novecientos noventa y nueve mil novecientos noventa y nueve pesos "
                                     "99/100 m.n.";
    QTest::newRow("21 500 016.05") << "21500016.05" << "veintiun millones quinientos mil diez y seis pesos 05/100 m.n.";
    // The count before "millones" can itself run into thousands: 1,000,000,000 is 1000 millions,
    // hence "un mil millones". The singular "millon" is for a count of one.
    QTest::newRow("1 000 000 000") << "1000000000" << "un mil millones pesos 00/100 m.n.";
    // A million millions is a billion: "un millon un millones" read 1,000,001,000,000 wrong.
    QTest::newRow("10^12") << "1000000000000" << "un billon pesos 00/100 m.n.";
    QTest::newRow("10^12 + 10^6") << "1000001000000" << "un billon un millon pesos 00/100 m.n.";
    // 2,500,000,000,000 splits into 2 billions and 500,000 millions, so the second part reads
    // "quinientos mil millones".
    QTest::newRow("2.5 x 10^12") << "2500000000000" << "dos billones quinientos mil millones pesos 00/100 m.n.";
    // The two extremes match the range of a signed 64-bit integer counted in ten-thousandths:
    // 9223372036854775807 / 10000 is 922337203685477.5807. The smallest value has no positive twin
    // in that range, so dropping its sign must not be done by a plain 64-bit negation.
    QTest::newRow("largest amount")
        << "922337203685477.58"
        << "novecientos veintidos billones trescientos treinta y siete mil doscientos tres millones seiscientos "
           "ochenta y cinco mil cuatrocientos setenta y siete pesos 58/100 m.n.";
    QTest::newRow("smallest amount")
        << "-922337203685477.5808"
        << "novecientos veintidos billones trescientos treinta y siete mil doscientos tres millones seiscientos "
           "ochenta y cinco mil cuatrocientos setenta y siete pesos 58/100 m.n.";
    QTest::newRow("cents 0.07") << "0.07" << " pesos 07/100 m.n.";
    // Rounded to cents before splitting: never "100/100".
    QTest::newRow("1.999") << "1.999" << "dos pesos 00/100 m.n.";
    QTest::newRow("0.999") << "0.999" << "un pesos 00/100 m.n.";
    // Half a cent rounds away from zero: 99.995 becomes 100.00 and 12.345 becomes 12.35. The
    // rounding is done in one step, so 12.3449 stays at 12.34 and does not climb through 12.345.
    QTest::newRow("99.995") << "99.995" << "cien pesos 00/100 m.n.";
    QTest::newRow("12.345") << "12.345" << "doce pesos 35/100 m.n.";
    QTest::newRow("12.3449") << "12.3449" << "doce pesos 34/100 m.n.";
    // The sign is not put into words: -45.50 reads the same as 45.50.
    QTest::newRow("negative") << "-45.50" << "cuarenta y cinco pesos 50/100 m.n.";
  }
  void convNumeroConPesos()
  {
    QFETCH(QString, importe);
    QFETCH(QString, texto);
    QCOMPARE(utils.ConvNumero(true, Currency::parse(importe).value()), texto);
  }

  void convNumeroSinPesos_data()
  {
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("texto");
    QTest::newRow("0") << "0" << "";
    QTest::newRow("27") << "27" << "veintisiete";
    // Without the currency the cents are left out, but only after rounding: 300.40 gives 300,
    // while 1.999 becomes 2.00 and reads "dos".
    QTest::newRow("cents ignored") << "300.40" << "trescientos";
    QTest::newRow("1.999 rounds") << "1.999" << "dos";
  }
  void convNumeroSinPesos()
  {
    QFETCH(QString, importe);
    QFETCH(QString, texto);
    QCOMPARE(utils.ConvNumero(false, Currency::parse(importe).value()), texto);
  }

  void prefijoDocumento_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("letra");
    QTest::newRow("FACTURA") << "FACTURA" << "F";
    QTest::newRow("NOTA") << "NOTA" << "N";
    QTest::newRow("TICKET") << "TICKET" << "T";
    QTest::newRow("AJUSTE") << "AJUSTE" << "A";
    QTest::newRow("COTIZACION") << "COTIZACION" << "C";
    QTest::newRow("DEVOLUCION") << "DEVOLUCION" << "D";
    QTest::newRow("PEDIDO") << "PEDIDO" << "P";
    // APARTADO takes R, since A already stands for AJUSTE. The letters have to stay distinct for
    // the way back from letter to type to work.
    QTest::newRow("APARTADO") << "APARTADO" << "R";
  }
  void prefijoDocumento()
  {
    QFETCH(QString, tipo);
    QFETCH(QString, letra);
    // Starts from a value that no row expects, so the comparison below proves that the call wrote
    // its output argument.
    QString resultado = QStringLiteral("?");
    QVERIFY(utils.GetPrefijoDocumento(tipo, resultado));
    QCOMPARE(resultado, letra);
    QCOMPARE(utils.GetPrefijoDocumento(tipo), letra);
    // And back: the letter names the same type.
    QCOMPARE(utils.GetTipoDocumento(letra + QStringLiteral("000123")), tipo);
  }

  void prefijoDocumentoDesconocidoDejaResultado_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::newRow("lower case") << "ticket";
    QTest::newRow("blank around") << " TICKET";
    QTest::newRow("empty") << "";
    QTest::newRow("purchase word") << "GASTO";
  }
  void prefijoDocumentoDesconocidoDejaResultado()
  {
    QFETCH(QString, tipo);
    QString resultado = QStringLiteral("X");
    // For an unknown type the two overloads differ: this one returns false and keeps the caller's
    // text, the other returns an empty string. Matching is exact, so case and surrounding blanks
    // count.
    QVERIFY(!utils.GetPrefijoDocumento(tipo, resultado));
    QCOMPARE(resultado, QStringLiteral("X"));
    QCOMPARE(utils.GetPrefijoDocumento(tipo), QString());
  }

  void tipoDocumento_data()
  {
    // The first character alone decides, and it must be upper case: "Factura" and "C00045" are
    // recognised by F and C, while "t" is not.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("tipo");   // empty: the result is left as it was
    QTest::newRow("A") << "A" << "AJUSTE";
    QTest::newRow("C folio") << "C00045" << "COTIZACION";
    QTest::newRow("D") << "D1" << "DEVOLUCION";
    QTest::newRow("F") << "Factura" << "FACTURA";
    QTest::newRow("N") << "N" << "NOTA";
    QTest::newRow("P") << "P" << "PEDIDO";
    QTest::newRow("R") << "R" << "APARTADO";
    QTest::newRow("T") << "TICKET" << "TICKET";
    QTest::newRow("lower t") << "t" << "";
    QTest::newRow("G") << "G" << "";
    QTest::newRow("empty") << "" << "";
  }
  void tipoDocumento()
  {
    QFETCH(QString, texto);
    QFETCH(QString, tipo);
    QString resultado = QStringLiteral("SIN CAMBIO");
    QCOMPARE(utils.GetTipoDocumento(texto, resultado), !tipo.isEmpty());
    QCOMPARE(resultado, tipo.isEmpty() ? QStringLiteral("SIN CAMBIO") : tipo);
    QCOMPARE(utils.GetTipoDocumento(texto), tipo);
  }
};

TOLVAR_TEST_MAIN(TstRezUtils)
#include "tst_rezutils.moc"
