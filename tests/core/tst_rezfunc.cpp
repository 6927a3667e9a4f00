// Text and number helpers, the stored-password cipher, the run-time keys and
// the constants compiled into the program.
#include "core/rezFunc.h"
#include "platform/crypto/Base64.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QtEndian>
#include <QtTest>
#include <thread>

using money::Currency;
using namespace rezFunc;

namespace {

// The bytes behind a cipher text.
QByteArray rawBytes(const QString& cifrado) { return crypto::base64Decode(cifrado.toLatin1()).value(); }

// Puts hand-made bytes into the text form that DescifraTexto() takes, for cipher texts that
// CifraTexto() would not produce.
QString toBase64(const QByteArray& bytes) { return QString::fromLatin1(crypto::base64Lines(bytes)); }

// Fills the 32 bytes of an AES-256 key exactly, so these tests do not depend on how longer or
// shorter keys are handled. That has its own test below.
const QString kLlave = QStringLiteral("Llave de prueba para las pruebas");   // 32 characters

} // namespace

class TstRezFunc : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // --- Helpers -------------------------------------------------------------------

  void redondeaAMedio_data()
  {
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("redondeado");
    // A fraction below .25 goes down to the whole, from .25 up to but not including .75 it becomes
    // .5, and from .75 on it goes to the next whole. The rows sit on both sides of each limit.
    QTest::newRow("12.24") << "12.24" << "12";
    QTest::newRow("12.25") << "12.25" << "12.5";
    QTest::newRow("12.74") << "12.74" << "12.5";
    QTest::newRow("12.75") << "12.75" << "13";
    QTest::newRow("12.00") << "12" << "12";
    QTest::newRow("0.2499") << "0.2499" << "0";
    QTest::newRow("0.2500") << "0.25" << "0.5";
    QTest::newRow("0.7499") << "0.7499" << "0.5";
    QTest::newRow("0.9999") << "0.9999" << "1";
    // The whole part is cut toward zero, giving -1, and the remaining -0.80 is below .25, so
    // nothing is added. Negative amounts therefore do not mirror positive ones, where 1.80 would
    // give 2.
    QTest::newRow("-1.80 stays at the whole") << "-1.80" << "-1";
    QTest::newRow("-0.30") << "-0.30" << "0";
    QTest::newRow("large") << "123456789.76" << "123456790";
  }
  void redondeaAMedio()
  {
    QFETCH(QString, importe);
    QFETCH(QString, redondeado);
    // Both sides are parsed from text, so limits such as 12.25 are exact and no binary rounding
    // gets in.
    QCOMPARE(RedondeaAMedio(Currency::parse(importe).value()), Currency::parse(redondeado).value());
  }

  void quitaComillas_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("limpio");
    // Each apostrophe or double quote becomes one acute accent, so the text keeps its length.
    QTest::newRow("apostrophe") << "O'Brien" << QString::fromUtf8("O´Brien");
    QTest::newRow("double quote") << "Tornillo 1/2\"" << QString::fromUtf8("Tornillo 1/2´");
    QTest::newRow("injection") << "x' OR '1'='1" << QString::fromUtf8("x´ OR ´1´=´1");
    QTest::newRow("both") << "'\"" << QString::fromUtf8("´´");
    QTest::newRow("none") << "Leche" << "Leche";
  }
  void quitaComillas()
  {
    QFETCH(QString, texto);
    QFETCH(QString, limpio);
    QString t = texto;
    QuitaComillas(t);
    QCOMPARE(t, limpio);
    // The variant for an edit box has to agree with the plain one on every row.
    QLineEdit edit;
    edit.setText(texto);
    QuitaComillasEdit(&edit);
    QCOMPARE(edit.text(), limpio);
  }

  void textoABool_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valor");
    QTest::addColumn<bool>("error");
    QTest::newRow("true") << "true" << true << false;
    QTest::newRow("TRUE") << "TRUE" << true << false;
    QTest::newRow("False") << "False" << false << false;
    // Only the words true and false are accepted, in any case. Everything else, surrounding blanks
    // included, gives false together with the error flag, so false alone does not mean that the
    // text said so.
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("yes") << "yes" << false << true;
    QTest::newRow("blank around") << " true" << false << true;
    QTest::newRow("empty") << "" << false << true;
  }
  void textoABool()
  {
    QFETCH(QString, texto);
    QFETCH(bool, valor);
    QFETCH(bool, error);
    // Starts as the opposite of what is expected, so the call has to write the flag on success as
    // well as on failure.
    bool err = !error;
    QCOMPARE(TextoABool(texto, err), valor);
    QCOMPARE(err, error);
  }

  void boolATexto()
  {
    // Written with a capital; TextoABool() ignores case and so reads both texts back.
    QCOMPARE(BoolATexto(true), QStringLiteral("True"));
    QCOMPARE(BoolATexto(false), QStringLiteral("False"));
  }

  void hexATexto_data()
  {
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("esHex");
    QTest::addColumn<QByteArray>("texto");
    QTest::newRow("upper") << QByteArray("546F6C766172") << true << QByteArray("Tolvar");
    QTest::newRow("lower") << QByteArray("6a6b") << true << QByteArray("jk");
    // Five digits still count as hexadecimal, but only whole pairs are converted: 41 and 42 give
    // "AB" and the last 4 is left out.
    QTest::newRow("odd digit dropped") << QByteArray("41424") << true << QByteArray("AB");
    QTest::newRow("not hex") << QByteArray("41G2") << false << QByteArray();
    QTest::newRow("blank") << QByteArray("41 42") << false << QByteArray();
    // An empty text is not hexadecimal, although its conversion gives the same empty result as a
    // refused one.
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
  }
  void hexATexto()
  {
    QFETCH(QByteArray, hex);
    QFETCH(bool, esHex);
    QFETCH(QByteArray, texto);
    QCOMPARE(EsHexadecimal(hex), esHex);
    QCOMPARE(HexATexto(hex), texto);
  }

  void esNumero_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("numero");
    QTest::newRow("digits") << "7501234567890" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("sign") << "-1" << false;
    QTest::newRow("decimal") << "1.5" << false;
    QTest::newRow("letters") << "12A" << false;
    // Digits for Unicode but not from 0 to 9, so a test with QChar::isDigit() would wrongly accept
    // them.
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("١٢") << false;
    QTest::newRow("empty") << "" << false;
  }
  void esNumero()
  {
    QFETCH(QString, texto);
    QFETCH(bool, numero);
    QCOMPARE(EsNumero(texto), numero);
  }

  // "qty*code": the text before the first "*" read with a point under any locale, the code
  // after it, a text without "*" at the quantity given; a "*" with nothing before it selects
  // the box and reads no quantity.
  void separaCantidad_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("prefijo");
    QTest::addColumn<QString>("cantidad");   // empty: none read
    QTest::addColumn<QString>("oUno");
    QTest::addColumn<bool>("seleccionada");  // the box's text selected
    QTest::newRow("sin prefijo") << "7501" << "" << "7501" << false << "5" << "5" << false;
    QTest::newRow("prefijo") << "3*7501" << "" << "7501" << true << "3" << "3" << false;
    QTest::newRow("espacios") << " 2 *  7501 " << "" << "7501" << true << "2" << "2" << false;
    // In German the point groups thousands, so reading by locale could not give 1.5 here.
    QTest::newRow("punto en de_DE") << "1.5*7501" << "de_DE" << "7501" << true << "1.5" << "1.5" << false;
    // A comma is never a decimal sign, not even under a German locale. There is a prefix but no
    // quantity, so CantidadOUno() falls back to 1.
    QTest::newRow("coma no decimal") << "1,5*7501" << "de_DE" << "7501" << true << "" << "1" << false;
    // The zero is kept as the quantity read, and only CantidadOUno() turns it into 1. The negative
    // row below passes through both unchanged.
    QTest::newRow("cero es uno") << "0*7501" << "" << "7501" << true << "0" << "1" << false;
    QTest::newRow("negativo") << "-2*7501" << "" << "7501" << true << "-2" << "-2" << false;
    // Only the first asterisk separates; the second stays in the code.
    QTest::newRow("primera estrella") << "2*3*7501" << "" << "3*7501" << true << "2" << "2" << false;
    QTest::newRow("no es numero") << "A*7501" << "" << "7501" << true << "" << "1" << false;
    // Differs from "A*7501": in both rows no quantity is read, but only an empty prefix reports
    // FaltaCantidad() and selects the text of the box.
    QTest::newRow("sin cantidad") << "*7501" << "" << "7501" << true << "" << "1" << true;
    QTest::newRow("sin codigo") << "4*" << "" << "" << true << "4" << "4" << false;
  }
  void separaCantidad()
  {
    QFETCH(QString, texto);
    QFETCH(QString, locale);
    QFETCH(QString, codigo);
    QFETCH(bool, prefijo);
    QFETCH(QString, cantidad);
    QFETCH(QString, oUno);
    QFETCH(bool, seleccionada);
    // The default locale belongs to the whole process, and every row sets its own.
    QLocale::setDefault(locale.isEmpty() ? QLocale::c() : QLocale(locale));
    QLineEdit caja;
    caja.setText(texto);
    // Without this, a selection already there could pass for one made by the call.
    caja.deselect();
    // The 5 is used only when the text has no asterisk, as the first row shows. With a prefix that
    // cannot be read the fallback is 1 and not this value.
    const TCantidadCodigo r = SeparaCantidad(texto, Currency(5), &caja);
    // Put back before the checks, because a failing QCOMPARE returns at once and would leave the
    // German locale to later rows.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(r.Codigo, codigo);
    QCOMPARE(r.Prefijo, prefijo);
    QCOMPARE(r.Cantidad.has_value(), !cantidad.isEmpty());
    if (!cantidad.isEmpty())
      QCOMPARE(*r.Cantidad, *Currency::parse(cantidad));
    QCOMPARE(r.CantidadOUno(), *Currency::parse(oUno));
    QCOMPARE(r.FaltaCantidad(), seleccionada);
    QCOMPARE(caja.hasSelectedText(), seleccionada);
    QCOMPARE(caja.text(), texto);   // the box keeps what was typed
  }

  void quitaAcentos_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("plano");
    QTest::newRow("song") << QString::fromUtf8("Canción Ñandú") << QString::fromUtf8("Cancion Ñandu");
    // Fourteen small letters and their capitals, each replaced by exactly one plain letter.
    QTest::newRow("whole table")
        << QString::fromUtf8("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ") << QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
    // Letters outside that table stay as they are: ñ, but also è, ì, ö and ä.
    QTest::newRow("kept") << QString::fromUtf8("ñÑèÈìöä") << QString::fromUtf8("ñÑèÈìöä");
  }
  void quitaAcentos()
  {
    QFETCH(QString, texto);
    QFETCH(QString, plano);
    // The earlier content shows that the result is replaced and not appended to.
    QString resultado = QStringLiteral("anterior");
    QuitaAcentos(texto, resultado);
    QCOMPARE(resultado, plano);
    QCOMPARE(QuitaAcentos(texto), plano);
  }

  void strToTypPrinter_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tipo");
    QTest::newRow("windows") << "tpPrnWindows" << int(tpPrnWindows);
    QTest::newRow("native") << "tpPrnNative" << int(tpPrnNative);
    QTest::newRow("none") << "tpPrnNone" << int(tpPrnNone);
    QTest::newRow("other case") << "TPPRNNONE" << int(tpPrnNone);
    QTest::newRow("unknown") << "Epson" << -1;
    // A number is not accepted as a position in the enumeration; only the names count.
    QTest::newRow("number") << "1" << -1;
    QTest::newRow("empty") << "" << -1;
  }
  void strToTypPrinter()
  {
    QFETCH(QString, texto);
    QFETCH(int, tipo);
    const TypPrinter t = StrToTypPrinter(texto);
    QCOMPARE(int(t), tipo);
    // Known names must survive the trip to text and back. An unknown one gives -1, which has to
    // stay different from all three named values, so callers can test for it.
    if (tipo >= 0)
      QCOMPARE(StrToTypPrinter(TypPrinterToStr(t)), t);
    else
      QVERIFY(t != tpPrnWindows && t != tpPrnNative && t != tpPrnNone);
  }

  // --- Cipher ----------------------------------------------------------------------

  void cifraTextoSizes_data()
  {
    QTest::addColumn<int>("longitud");
    QTest::addColumn<int>("bytes");
    // Four bytes of length, then whole blocks of 16. A text of exactly 16 gets no extra block, 17
    // needs two, and 100 needs seven, which is 112 bytes.
    QTest::newRow("empty") << 0 << 4;
    QTest::newRow("1") << 1 << 4 + 16;
    QTest::newRow("15") << 15 << 4 + 16;
    QTest::newRow("16") << 16 << 4 + 16;
    QTest::newRow("17") << 17 << 4 + 32;
    QTest::newRow("100") << 100 << 4 + 112;
  }
  void cifraTextoSizes()
  {
    QFETCH(int, longitud);
    QFETCH(int, bytes);
    const QString plano(longitud, QLatin1Char('a'));
    const QString cifrado = CifraTexto(plano, kLlave);
    QVERIFY(cifrado.endsWith(QStringLiteral("\r\n")));
    // The Base64 is broken into lines of at most 64 characters. The 116 bytes of the longest row
    // give 156 characters, so lines of 64, 64 and 28.
    for (const QString& linea : cifrado.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      QVERIFY(linea.size() <= 64);
    const QByteArray datos = rawBytes(cifrado);
    QCOMPARE(datos.size(), bytes);
    // The prefix holds the length of the text before zero filling, in little-endian order. Reading
    // needs it to know where the text ends and the filling begins.
    QCOMPARE(qFromLittleEndian<quint32>(datos.constData()), quint32(longitud));
    QCOMPARE(DescifraTexto(cifrado, kLlave), plano);
    // Stored texts are used without their line end, so both forms have to read back.
    QCOMPARE(DescifraTexto(cifrado.trimmed(), kLlave), plano);
  }

  void cifraTextoVacio()
  {
    QCOMPARE(CifraTexto(QString(), kLlave), QStringLiteral("AAAAAA==\r\n"));
    QCOMPARE(DescifraTexto(QStringLiteral("AAAAAA=="), kLlave), QString());
    QCOMPARE(DescifraTexto(QString(), kLlave), QString());
  }

  void cifraTextoBlocksAreAesOfTheZeroFilledText()
  {
    // The layout other programs sharing the database rely on: length, then each
    // zero-filled block under AES-256 of the key.
    const QString cifrado = CifraTexto(QStringLiteral("abc"), kLlave);
    const QByteArray datos = rawBytes(cifrado);
    const crypto::Aes256 aes(kLlave.toLatin1());
    // Skips the four length bytes. "abc" and 13 zeros make one block of 16, which is enciphered
    // directly with the key.
    QCOMPARE(datos.mid(4), aes.encrypt(QByteArray("abc") + QByteArray(13, '\0')));
  }

  void roundTrip_data()
  {
    QTest::addColumn<QString>("plano");
    QTest::newRow("accents") << QString::fromUtf8("Contraseña del señor Peñafiel: «árbol» ü");
    // These characters exist in Windows-1252 but not in Latin-1, so a conversion through Latin-1
    // would lose them.
    QTest::newRow("euro sign and quotes") << QString::fromUtf8("€100 “caja” O'Brien");
    QTest::newRow("exact block") << QStringLiteral("0123456789ABCDEF");
    QTest::newRow("long") << QString(300, QLatin1Char('z'));
    // Only the cipher text is trimmed below; blanks inside the enciphered text belong to it and
    // must come back.
    QTest::newRow("blanks kept") << QStringLiteral("  clave  ");
  }
  void roundTrip()
  {
    QFETCH(QString, plano);
    const QString cifrado = CifraTexto(plano, kLlave);
    QCOMPARE(DescifraTexto(cifrado.trimmed(), kLlave), plano);
    // A wrong key raises no error here. The length prefix is not enciphered and still fits the
    // data, so the result is simply another text, and callers cannot count on an exception to
    // detect the wrong key.
    QVERIFY(DescifraTexto(cifrado, QStringLiteral("otra llave")) != plano);
  }

  void accentsAreOneByteEach()
  {
    // Windows-1252, as the stored texts have always been.
    const QByteArray datos = rawBytes(CifraTexto(QString::fromUtf8("ñáé"), kLlave));
    // Three letters count as 3. In UTF-8 they would be six bytes, and the length stored in the
    // prefix would differ.
    QCOMPARE(qFromLittleEndian<quint32>(datos.constData()), 3u);
    const QByteArray plano = crypto::Aes256(kLlave.toLatin1()).decrypt(datos.mid(4));
    QCOMPARE(plano.left(3), QByteArray("\xF1\xE1\xE9"));
  }

  void textWithoutAWindows1252FormIsRefused_data()
  {
    QTest::addColumn<QString>("plano");
    QTest::newRow("polish letter") << QStringLiteral("Łódź");
    QTest::newRow("check mark") << QStringLiteral("clave✓");
    QTest::newRow("outside the BMP") << QStringLiteral("clave😀");
  }
  void textWithoutAWindows1252FormIsRefused()
  {
    // Enciphered as "?" it would come back as another text: nothing is enciphered instead.
    QFETCH(QString, plano);
    QVERIFY_THROWS_EXCEPTION(ETextoCifrado, CifraTexto(plano, kLlave));
    // The variant for ini texts has to refuse the same characters.
    QVERIFY_THROWS_EXCEPTION(ETextoCifrado, CifraTextoIni(plano, kLlave));
  }

  void keyLongerThan32IsCut()
  {
    const QString llave32 = QStringLiteral("12345678901234567890123456789012");
    // Characters after the 32nd have no effect, so two keys that differ only there read each
    // other's texts.
    QCOMPARE(CifraTexto(QStringLiteral("texto"), llave32 + QStringLiteral("sobra")),
             CifraTexto(QStringLiteral("texto"), llave32));
    QVERIFY(CifraTexto(QStringLiteral("texto"), llave32.left(31)) != CifraTexto(QStringLiteral("texto"), llave32));
    // A short key is zero-filled.
    QCOMPARE(CifraTexto(QStringLiteral("texto"), QStringLiteral("corta")),
             CifraTexto(QStringLiteral("texto"), QStringLiteral("corta") + QString(27, QChar(0))));
  }

  void descifraTextoRefusesBadTexts_data()
  {
    QTest::addColumn<QString>("texto");
    // Length 5 but no block behind it.
    QTest::newRow("length without data") << toBase64(QByteArray::fromHex("05000000"));
    // Length 17 with one block of 16.
    QTest::newRow("length past the data") << toBase64(QByteArray::fromHex("11000000") + QByteArray(16, 'x'));
    // Read as a signed number this length would be -1 and could slip past a check for "greater
    // than the data".
    QTest::newRow("huge length") << toBase64(QByteArray::fromHex("FFFFFFFF") + QByteArray(32, 'x'));
    // Two bytes cannot hold the four of the length, so the size has to be tested before the prefix
    // is read.
    QTest::newRow("shorter than the prefix") << toBase64(QByteArray::fromHex("0500"));
    QTest::newRow("not base64") << QStringLiteral("esto no es base64!");
    // A text that was never enciphered is refused and not handed back as it stands.
    QTest::newRow("plain password") << QStringLiteral("quilt");
  }
  void descifraTextoRefusesBadTexts()
  {
    QFETCH(QString, texto);
    QVERIFY_THROWS_EXCEPTION(ETextoCifrado, DescifraTexto(texto, kLlave));
  }

  void descifraTextoAcceptsShortLastBlock()
  {
    // A last block cut short is zero-filled, not refused, while the length fits the data.
    const QByteArray completo = rawBytes(CifraTexto(QStringLiteral("abc"), kLlave));
    // Keeps the prefix and 10 of the 16 block bytes.
    const QByteArray cortado = completo.left(4 + 10);
    const QString texto = toBase64(cortado);
    const QString resultado = DescifraTexto(texto, kLlave);
    // Only the size is compared: a block whose end was replaced by zeros deciphers to other
    // characters, while the count of 3 still comes from the prefix.
    QCOMPARE(resultado.size(), 3);
  }

  void streamBuildingBlocks()
  {
    // The same steps as DescifraTexto(), taken one at a time: build the key, decode the Base64,
    // decipher the bytes. The last step returns bytes, not yet converted to text.
    const crypto::Aes256 aes = ExpandeLlaveAES(kLlave);
    const QByteArray datos = DecodificaBase64(CifraTexto(QStringLiteral("hola"), kLlave));
    QCOMPARE(DescifraStreamAES(datos, aes), QByteArray("hola"));
    QVERIFY_THROWS_EXCEPTION(ETextoCifrado, DescifraStreamAES(datos.left(3), aes));
    QVERIFY_THROWS_EXCEPTION(ETextoCifrado, DecodificaBase64(QStringLiteral("@@@@")));
  }

  void decodificaXor()
  {
    // "AB" xor "k" = 0x2A 0x29, base64 "Kik=".
    QCOMPARE(DecodificaXor(QStringLiteral("Kik="), QStringLiteral("k")), QStringLiteral("AB"));
    // The key is used cyclically.
    const QByteArray texto("Tolvar Punto de Venta");
    const QByteArray clave("xyz");
    QByteArray mezcla = texto;
    // XOR undoes itself, so mixing here with the repeated key produces an input that must decode
    // to the original. With three key bytes, position 3 uses the first one again.
    for (int i = 0; i < mezcla.size(); ++i)
      mezcla[i] = char(mezcla[i] ^ clave[i % clave.size()]);
    QCOMPARE(DecodificaXor(QString::fromLatin1(mezcla.toBase64()), QString::fromLatin1(clave)),
             QString::fromLatin1(texto));
  }

  // --- Keys and stored constants -------------------------------------------------------

  void llaveUsuarios()
  {
    // Compared with a fixed text because passwords already stored were enciphered under this key;
    // with any other, they would no longer read back.
    QCOMPARE(ObtieneLlaveUsuarios(), QStringLiteral("Tolvar#Usuarios@2026!Llave-PdV.k"));
  }

  void adminPasswordOfTheDeliveredDatabase()
  {
    // usuarios.contra of ADMIN in the delivered database.
    QCOMPARE(DescifraTexto(QStringLiteral("BQAAAPoegeRNc79hawgDqg3OzDc="), ObtieneLlaveUsuarios()),
             QStringLiteral("quilt"));
    // The cipher takes no random part: the same text and key always give the same result. That is
    // why the output can be compared with a stored text directly.
    QCOMPARE(CifraTexto(QStringLiteral("quilt"), ObtieneLlaveUsuarios()).trimmed(),
             QStringLiteral("BQAAAPoegeRNc79hawgDqg3OzDc="));
  }

  void llaveConexion()
  {
    const QString llave = ObtieneLlaveConexion();
    // Counted in Latin-1 bytes, the form the AES key is built from, so the key needs neither
    // cutting nor filling.
    QCOMPARE(llave.toLatin1().size(), 32);
    QVERIFY(llave != ObtieneLlaveUsuarios());
    QVERIFY(llave != ObtieneLlaveIntermedia());
    // Every call builds the same key (config.ini texts must read back).
    QCOMPARE(ObtieneLlaveConexion(), llave);
    // Enciphers with one call's key and deciphers with another's, as happens when a text saved by
    // one run is read by the next.
    const QString contra = CifraTexto(QStringLiteral("masterkey"), llave).trimmed();
    QCOMPARE(DescifraTexto(contra, ObtieneLlaveConexion()), QStringLiteral("masterkey"));
  }

  void storedConstants()
  {
    QCOMPARE(ObtieneServidorBD(), QStringLiteral("localhost"));
    QCOMPARE(ObtieneUsuarioBD(), QStringLiteral("SYSDBA"));
    QCOMPARE(ObtieneContraBD(), QString());
    QCOMPARE(ObtienePuertoBD(), QStringLiteral("3050"));
    QCOMPARE(ObtieneArchivoBD(), QStringLiteral("base/ventas.fdb"));
    // Only the form of the address is checked; it ends in a slash, so a path can be appended
    // directly.
    const QString url = ObtieneUrlServicio();
    QVERIFY(url.startsWith(QStringLiteral("https://")));
    QVERIFY(url.endsWith(QLatin1Char('/')));
    QVERIFY(url.contains(QStringLiteral(".invalid/")));
  }

  void juntaPiezasByIndex()
  {
    // The pieces are out of order on purpose: their place comes from the number beside each text
    // and not from their position in the table.
    const std::vector<rezTypes::THexItem> tabla{
        {QStringLiteral("CD"), 1}, {QStringLiteral("EF"), 2}, {QStringLiteral("AB"), 0}};
    // The second argument is the last index and is included, so 2 joins three pieces and 1 joins
    // the first two. An empty table goes with -1.
    QCOMPARE(rezTypes::JuntaPiezas(tabla, 2), QStringLiteral("ABCDEF"));
    QCOMPARE(rezTypes::JuntaPiezas(tabla, 1), QStringLiteral("ABCD"));
    QCOMPARE(LeeConstanteCifrada({}, -1), QString());
  }

  void cipherFromManyThreads()
  {
    // No shared state: concurrent callers get their own results.
    std::vector<std::thread> hilos;
    std::atomic<int> fallas{0};
    // 8 threads with 200 passes make 1600 round trips, each with its own text, so a result that
    // reached the wrong caller would not match.
    for (int t = 0; t < 8; ++t) {
      hilos.emplace_back([t, &fallas] {
        for (int i = 0; i < 200; ++i) {
          const QString plano = QStringLiteral("hilo %1 vuelta %2 ñ").arg(t).arg(i);
          // The key is built anew for both calls, so building it is exercised concurrently as well
          // as the cipher.
          if (DescifraTexto(CifraTexto(plano, ObtieneLlaveUsuarios()), ObtieneLlaveUsuarios()) != plano)
            ++fallas;
        }
      });
    }
    // Joined before the counter is read, and because destroying a thread that is still joinable
    // would end the program.
    for (auto& h : hilos)
      h.join();
    QCOMPARE(fallas.load(), 0);
  }
};

TOLVAR_TEST_MAIN(TstRezFunc)
#include "tst_rezfunc.moc"
