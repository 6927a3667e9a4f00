/*
 * Tests the search-text lexer at two levels. TestLexer::Scan walks the raw tokens that Next
 * produces, while the parse table checks the words that Parse builds from them and the code it
 * gives when it stops early. Text always goes in through Feed, and the first Next or Parse after
 * it starts at the beginning of that text. The remaining cases cover skipped spaces, line
 * counting, error messages and using one lexer for several texts.
 */
#include "support/Programa.h"
#include "core/Lexer.h"

#include <QtTest>

using namespace Lexer;

namespace {

// One scanned token as "kind:text", so a table row reads like the stream.
QString Describe(TtkTokenKind kind, const QString& text)
{
  // Indexed directly by the value of the kind, so the order must be that of TtkTokenKind and each
  // kind needs its entry; a new kind in the middle shifts all the names after it.
  static const char* names[] = {"comma",  "comment", "data",   "ident",   "key",
                                "null",   "number",  "space",  "string",  "symbol",
                                "unknown", "2point", "pseudo", "acc",     "error",
                                "roba",   "dptr",    "ri",     "phrase"};
  return QString::fromLatin1(names[kind]) + u':' + text;
}

// Adds a way to read the whole token stream, so the scanner can be checked apart from the rules of
// Parse.
class TestLexer : public TSimpleLexerArt {
public:
  QStringList Scan()
  {
    QStringList out;
    // The limit keeps a lexer that never reaches tkNull from hanging the test; a stream of more
    // than 100 tokens would be cut here.
    for (int guard = 0; guard < 100; ++guard) {
      // Feed does not load a token, so Next has to run before TokenID or GetToken is read.
      Next();
      if (TokenID() == tkNull)
        break;
      out << Describe(TokenID(), GetToken());
    }
    return out;
  }
};

} // namespace

class tst_Lexer : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Qt Test pairs the slots by name: parse_data fills the table, then parse runs once for each
  // row.
  void parse_data();
  void parse();
  void tokens_data();
  void tokens();
  void ignoreSpacesSkipsSpaceTokens();
  void lineBreaksCountLinesAndOffsets();
  void lexerIsReusableAfterFeed();
  void mensajeError_data();
  void mensajeError();
};

// The words column holds what was collected up to the stop, not only the result of a full parse.
// Parse returns true when it stops early, and the error column counts only in those rows.
void tst_Lexer::parse_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("words");
  QTest::addColumn<bool>("stopped");
  QTest::addColumn<int>("error");

  // The literals hold accented letters as UTF-8, so they are decoded as such before reaching the
  // lexer.
  const auto u = [](const char* s) { return QString::fromUtf8(s); };

  QTest::newRow("empty") << QString() << QStringList{} << false << 0;
  QTest::newRow("only spaces") << u("   ") << QStringList{} << false << 0;
  QTest::newRow("two words") << u("COCA COLA") << QStringList{"COCA", "COLA"} << false << 0;
  QTest::newRow("trailing space") << u("COCA ") << QStringList{"COCA"} << false << 0;
  QTest::newRow("exact phrase") << u("<COCA COLA 600>") << QStringList{"COCA COLA 600"} << false
                                << 0;
  QTest::newRow("phrase then word") << u("<AGUA MINERAL> 1L") << QStringList{"AGUA MINERAL", "1L"}
                                    << false << 0;
  // A phrase without its closing bracket runs to the end of the line and still counts as a word.
  QTest::newRow("unclosed phrase") << u("<PAN BLANCO") << QStringList{"PAN BLANCO"} << false << 0;
  // An empty phrase gives one empty word, not an empty list.
  QTest::newRow("empty phrase") << u("<>") << QStringList{""} << false << 0;
  // The word keeps its dash and the number is checked but not returned. Word and number must have
  // the same length: ABC-123 is 3 against 3 and passes, while ABC-12 (3 against 2) and AB-123 (2
  // against 3) stop with code 1.
  QTest::newRow("word-number") << u("ABC-123") << QStringList{"ABC-"} << false << 0;
  QTest::newRow("word-number short") << u("ABC-12") << QStringList{"ABC-"} << true << 1;
  QTest::newRow("word-number long") << u("AB-123") << QStringList{"AB-"} << true << 1;
  QTest::newRow("word-dot-number") << u("AB.12") << QStringList{"AB."} << false << 0;
  QTest::newRow("word double dot") << u("AB..12") << QStringList{"AB.."} << false << 0;
  // A dash right after a word demands a number. The word is already in the list when the parse
  // stops with code 4.
  QTest::newRow("word- at end") << u("ABC-") << QStringList{"ABC-"} << true << 4;
  QTest::newRow("word- word") << u("ABC-XYZ") << QStringList{"ABC-"} << true << 4;
  QTest::newRow("word-number then word") << u("ABC-123 ROJO") << QStringList{"ABC-", "ROJO"}
                                         << false << 0;
  // After a word-number pair the comma must lead to another number: 45 is added as a word, X stops
  // with code 4.
  QTest::newRow("word-number, number") << u("ABC-123,45") << QStringList{"ABC-", "45"} << false
                                       << 0;
  QTest::newRow("word-number, word") << u("ABC-123,X") << QStringList{"ABC-"} << true << 4;
  // With a space before it the dash is not kept in the word, but the number is still measured
  // against the word: 3 against 3 passes, 3 against 1 gives code 1.
  QTest::newRow("word space -number") << u("ABC -123") << QStringList{"ABC"} << false << 0;
  QTest::newRow("word space -short") << u("ABC -1") << QStringList{"ABC"} << true << 1;
  QTest::newRow("decimal and unit") << u("12.5 KG") << QStringList{"12.5", "KG"} << false << 0;
  // The scanner delivers a number and an identifier here; Parse joins them into one word because
  // nothing separates them.
  QTest::newRow("number glued to word") << u("100X") << QStringList{"100X"} << false << 0;
  QTest::newRow("number glued then more") << u("100ML JUGO")
                                          << QStringList{"100ML", "JUGO"} << false << 0;
  QTest::newRow("word digits") << u("A4 HOJAS") << QStringList{"A4", "HOJAS"} << false << 0;
  // What follows the comma decides: a letter directly after it stops with code 4, while a space or
  // a number lets the parse go on.
  QTest::newRow("comma no space") << u("A,B") << QStringList{"A"} << true << 4;
  QTest::newRow("comma space") << u("A, B") << QStringList{"A", "B"} << false << 0;
  QTest::newRow("comma number") << u("A,5") << QStringList{"A", "5"} << false << 0;
  QTest::newRow("comma at end") << u("A,") << QStringList{"A"} << true << 4;
  QTest::newRow("space comma space") << u("A , B") << QStringList{"A", "B"} << false << 0;
  // Unlike A,5 this stops although a number follows, because the text before the comma is itself a
  // number.
  QTest::newRow("number comma") << u("1,2") << QStringList{"1"} << true << 4;
  QTest::newRow("leading comma") << u(",A") << QStringList{} << true << 4;
  QTest::newRow("leading symbol") << u("-A") << QStringList{"A"} << false << 0;
  // The scanner splits this into CAF and an unknown É. The word touching the unknown character is
  // not added, whereas words before it, such as PAN in the next row, stay.
  QTest::newRow("accented vowel") << u("CAFÉ") << QStringList{} << true << 4;
  QTest::newRow("accent after word") << u("PAN CAFÉ") << QStringList{"PAN"} << true << 4;
  QTest::newRow("lower accent") << u("limón") << QStringList{} << true << 4;
  QTest::newRow("enye is a letter") << u("PIÑA ñandu") << QStringList{"PIÑA", "ñandu"} << false
                                    << 0;
  QTest::newRow("underscore") << u("A_B") << QStringList{"A_B"} << false << 0;
  QTest::newRow("beyond latin-1") << u("EURO€") << QStringList{} << true << 4;
  // Inside the brackets the text is a single token, so letters that would stop the parse elsewhere
  // are kept.
  QTest::newRow("phrase keeps accents") << u("<CAFÉ>") << QStringList{"CAFÉ"} << false << 0;
  QTest::newRow("word then phrase") << u("PAN<X>") << QStringList{"X"} << false << 0;
  QTest::newRow("unknown char") << u("A*") << QStringList{} << true << 4;
  // Text pasted into the one-line search boxes keeps its line breaks (a spreadsheet cell
  // copied ends with one): a break parts words as a space does.
  QTest::newRow("pasted cell") << u("COCA COLA\n") << QStringList{"COCA", "COLA"} << false << 0;
  QTest::newRow("pasted cell CR LF") << u("COCA\r\n") << QStringList{"COCA"} << false << 0;
  QTest::newRow("two pasted lines") << u("COCA\nCOLA") << QStringList{"COCA", "COLA"} << false << 0;
  QTest::newRow("break after number") << u("600\r\nML") << QStringList{"600", "ML"} << false << 0;
  QTest::newRow("comma then break") << u("A,\nB") << QStringList{"A", "B"} << false << 0;
  // A break does not join the two halves: the dash finds no number next to it, hence code 4.
  QTest::newRow("word-number over a break") << u("ABC-\n123") << QStringList{"ABC-"} << true << 4;
  QTest::newRow("blank lines") << u("\r\n\r\nLECHE \n") << QStringList{"LECHE"} << false << 0;
}

void tst_Lexer::parse()
{
  QFETCH(QString, text);
  QFETCH(QStringList, words);
  QFETCH(bool, stopped);
  QFETCH(int, error);

  TSimpleLexerArt lexer;
  lexer.Feed(text);
  QStringList found;
  // No row expects -1, so a stop that left the code unset would fail the comparison below.
  int code = -1;
  const bool result = lexer.Parse(found, code);
  QCOMPARE(found, words);
  QCOMPARE(result, stopped);
  if (stopped)
    QCOMPARE(code, error);
}

// Rows show the stream before Parse interprets it: spaces are tokens, and a phrase still carries
// its brackets, which Parse removes.
void tst_Lexer::tokens_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("stream");

  const auto u = [](const char* s) { return QString::fromUtf8(s); };
  QTest::newRow("word space word")
      << u("COCA  COLA") << QStringList{"ident:COCA", "space:  ", "ident:COLA"};
  QTest::newRow("tabs are spaces") << u("A\t\vB") << QStringList{"ident:A", "space:\t\v", "ident:B"};
  QTest::newRow("number with dots") << u("1.2.3X")
                                    << QStringList{"number:1.2.3", "ident:X"};
  // Dots are taken in pairs, so three give one double and one single symbol.
  QTest::newRow("dots") << u("...") << QStringList{"symbol:..", "symbol:."};
  QTest::newRow("comma and minus") << u(",-") << QStringList{"comma:,", "symbol:-"};
  QTest::newRow("phrase") << u("<a b>c") << QStringList{"phrase:<a b>", "ident:c"};
  QTest::newRow("phrase to line end") << u("<a b") << QStringList{"phrase:<a b"};
  QTest::newRow("accented letter")
      << u("CAFÉ") << QStringList{"ident:CAF", "unknown:É"};
  QTest::newRow("enye") << u("ÑOÑO") << QStringList{"ident:ÑOÑO"};
  QTest::newRow("wide char") << u("€1") << QStringList{"unknown:€", "number:1"};
}

void tst_Lexer::tokens()
{
  QFETCH(QString, text);
  QFETCH(QStringList, stream);
  TestLexer lexer;
  lexer.Feed(text);
  QCOMPARE(lexer.Scan(), stream);
}

void tst_Lexer::ignoreSpacesSkipsSpaceTokens()
{
  TestLexer lexer;
  QVERIFY(!lexer.IgnoreSpaces());
  // Set before Feed, so that no space token of the text gets through.
  lexer.SetIgnoreSpaces(true);
  lexer.Feed(QStringLiteral("A  B , 3"));
  QCOMPARE(lexer.Scan(), (QStringList{"ident:A", "ident:B", "comma:,", "number:3"}));
}

void tst_Lexer::lineBreaksCountLinesAndOffsets()
{
  TestLexer lexer;
  lexer.Feed(QStringLiteral("AB\r\nCD\nE"));
  lexer.Next();
  QCOMPARE(lexer.GetToken(), QStringLiteral("AB"));
  QCOMPARE(lexer.GetLineNo(), 1);
  // Offsets count from 1 within the line: CD begins at index 4 of the text, yet its offset below
  // is also 1.
  QCOMPARE(lexer.GetOffset(), 1);
  // CR LF is one break; the kind of the previous token stays.
  lexer.Next();
  // A break takes a Next of its own but has no kind of its own, so TokenID alone cannot reveal it;
  // the token text or the line number can.
  QCOMPARE(lexer.TokenID(), tkIdentifier);
  QCOMPARE(lexer.GetToken(), QStringLiteral("\r\n"));
  QCOMPARE(lexer.GetLineNo(), 2);
  lexer.Next();
  QCOMPARE(lexer.GetToken(), QStringLiteral("CD"));
  QCOMPARE(lexer.GetOffset(), 1);
  lexer.Next();
  QCOMPARE(lexer.GetLineNo(), 3);
  lexer.Next();
  QCOMPARE(lexer.GetToken(), QStringLiteral("E"));
  QCOMPARE(lexer.GetOffset(), 1);
  lexer.Next();
  QCOMPARE(lexer.TokenID(), tkNull);
  lexer.Next(); // the end does not move
  QCOMPARE(lexer.TokenID(), tkNull);
  QCOMPARE(lexer.GetToken(), QString());
}

// Codes 1 to 4 have their own message; 0 and 5, just outside that range, get the general one. The
// parse table expects only 1 and 4, so 2 and 3 are covered here alone.
void tst_Lexer::mensajeError_data()
{
  QTest::addColumn<int>("codigo");
  QTest::addColumn<QString>("mensaje");
  QTest::newRow("1") << 1 << "La longitud de los rangos es diferente.";
  QTest::newRow("2") << 2 << "El numero de la derecha no puede ser mayor que el de la izq.";
  QTest::newRow("3") << 3 << "Caracteres no válidos.";
  QTest::newRow("4") << 4 << "Se esperaba un número.";
  QTest::newRow("0") << 0 << "Error desconocido.";
  QTest::newRow("5") << 5 << "Error desconocido.";
}

void tst_Lexer::mensajeError()
{
  QFETCH(int, codigo);
  QFETCH(QString, mensaje);
  QCOMPARE(Lexer::MensajeError(codigo), mensaje);
}

void tst_Lexer::lexerIsReusableAfterFeed()
{
  TSimpleLexerArt lexer;
  QStringList words;
  int error = 0;
  // The first parse stops at the comma with B unread, so the second one shows that Feed drops both
  // the rest of the old text and the stopped state.
  lexer.Feed(QStringLiteral("A,B"));
  QVERIFY(lexer.Parse(words, error));
  // Emptied by hand, so the final comparison sees only words from the second text.
  words.clear();
  lexer.Feed(QStringLiteral("LECHE 1L"));
  QVERIFY(!lexer.Parse(words, error));
  QCOMPARE(words, (QStringList{"LECHE", "1L"}));
}

TOLVAR_QTEST_APPLESS_MAIN(tst_Lexer)
#include "tst_Lexer.moc"
