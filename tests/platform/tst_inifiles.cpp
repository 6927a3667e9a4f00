// TIniFile against the Windows profile behaviour the program relies on, and
// the Windows-1252 codec under it.
#include "support/DiscoLleno.h"
#include "support/Programa.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <sys/stat.h>

using ini::TIniFile;

// The tests work from both sides: some put exact bytes on disk with writeRaw and read them through
// TIniFile, others write through TIniFile and compare the bytes from readRaw. Checking bytes, not
// only values, catches changes in line ends, order, quoting or encoding that a round trip through
// the same class would hide.
class TstIniFiles : public QObject {
  Q_OBJECT

private:
  // Owns the folder of the running test; replacing or destroying it deletes the folder with
  // everything in it.
  std::unique_ptr<QTemporaryDir> dir_;
  // Gives only the name. The file does not exist until a test writes it, and several tests depend
  // on starting without one.
  QString path() const { return dir_->filePath(QStringLiteral("config.ini")); }

  // Opens without text mode, so LF and CR LF reach the disk exactly as given. A failing QVERIFY
  // here returns only from this helper: the test is marked as failed, but its body goes on.
  void writeRaw(const QByteArray& bytes)
  {
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  // A missing file and an empty one both come back as no bytes, so a test that must tell them
  // apart asks QFile::exists.
  QByteArray readRaw() const
  {
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private Q_SLOTS:
  // Qt Test calls init before each test and again before each data row, so no row sees the file
  // left by the one before.
  void init()
  {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // --- reading ---------------------------------------------------------------

  void readString_data()
  {
    // The file column holds raw bytes and the others are text. The text "<def>" in the expected
    // column means the default came back, which keeps a missing key apart from a key with an empty
    // value.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("section and key ignore case")
        << QByteArray("[Config]\r\nCaja=3\r\n") << "CONFIG" << "caja" << "3";
    QTest::newRow("blanks around key and value")
        << QByteArray("[A]\r\n  k  =   v w   \r\n") << "A" << "k" << "v w";
    QTest::newRow("header with blanks")
        << QByteArray("  [ Config ]  \r\nCaja=7\r\n") << "config" << "CAJA" << "7";
    // Blanks outside the quotes are trimmed and those inside stay, so quotes are the way to keep
    // blanks at the ends of a value.
    QTest::newRow("double quotes dropped, inner blanks kept")
        << QByteArray("[A]\r\nk=\"  x  \"\r\n") << "A" << "k" << "  x  ";
    QTest::newRow("single quotes dropped") << QByteArray("[A]\r\nk='y'\r\n") << "A" << "k" << "y";
    // Only the outer pair goes: ""x"" reads as "x" with its inner quotes still there.
    QTest::newRow("only one pair of quotes") << QByteArray("[A]\r\nk=\"\"x\"\"\r\n") << "A" << "k" << "\"x\"";
    QTest::newRow("unmatched quote kept") << QByteArray("[A]\r\nk=\"abc\r\n") << "A" << "k" << "\"abc";
    QTest::newRow("empty value is not the default") << QByteArray("[A]\r\nk=\r\n") << "A" << "k" << "";
    // The line splits at its first equals sign; later ones belong to the value.
    QTest::newRow("equals sign inside the value") << QByteArray("[A]\r\nk=a=b\r\n") << "A" << "k" << "a=b";
    QTest::newRow("missing key") << QByteArray("[A]\r\nx=1\r\n") << "A" << "k" << "<def>";
    QTest::newRow("missing section") << QByteArray("[A]\r\nk=1\r\n") << "B" << "k" << "<def>";
    QTest::newRow("key of the next section not seen")
        << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=2\r\n") << "A" << "k" << "<def>";
    QTest::newRow("LF line ends") << QByteArray("[A]\nk=1\n[B]\nk=2\n") << "b" << "K" << "2";
    QTest::newRow("last line without line end") << QByteArray("[A]\r\nk=1") << "A" << "k" << "1";
    QTest::newRow("first of repeated keys") << QByteArray("[A]\r\nk=1\r\nK=2\r\n") << "A" << "k" << "1";
    // [a] repeats [A] under the case rule, and the key is taken from the first of them.
    QTest::newRow("first of repeated sections")
        << QByteArray("[A]\r\nk=1\r\n[a]\r\nk=2\r\n") << "A" << "k" << "1";
    // The key is asked for with its semicolon, to show that a comment line is not taken as a key
    // of that odd name either.
    QTest::newRow("comment is not a key") << QByteArray("[A]\r\n;k=1\r\n") << "A" << ";k" << "<def>";
    QTest::newRow("lines before the first section belong to none")
        << QByteArray("k=1\r\n[A]\r\n") << "A" << "k" << "<def>";
    // The literal is encoded first because the file must hold Windows-1252 bytes. Matching ó with
    // Ó and ñ with Ñ needs case folding beyond ASCII.
    QTest::newRow("accented names match across case")
        << ini::toCp1252(QStringLiteral("[Sección]\r\nAño=2024\r\n")) << QStringLiteral("SECCIÓN")
        << QStringLiteral("AÑO") << "2024";
  }

  void readString()
  {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeRaw(file);
    QCOMPARE(TIniFile(path()).ReadString(section, key, QStringLiteral("<def>")), expected);
  }

  void readInteger_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Must equal the 99 that readInteger passes as default; the two are written separately.
    const int def = 99;
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("dollar hex") << "$1F" << 31;
    QTest::newRow("0x hex") << "0x1f" << 31;
    QTest::newRow("0X hex") << "0X10" << 16;
    // Hex text may fill all 32 bits and is taken as the bit pattern of an int, so eight F digits
    // give -1. Decimal text has to fit the signed range, which is why 2147483648 below gives the
    // default.
    QTest::newRow("hex is a 32-bit pattern") << "$FFFFFFFF" << -1;
    QTest::newRow("colour text") << "$00FF8000" << 0x00FF8000;
    QTest::newRow("largest") << "2147483647" << INT_MAX;
    QTest::newRow("smallest") << "-2147483648" << INT_MIN;
    QTest::newRow("overflow") << "2147483648" << def;
    // Nine hex digits need 33 bits, so the value is refused and not cut to its low 32 bits.
    QTest::newRow("hex overflow") << "$100000000" << def;
    QTest::newRow("trailing letters") << "12abc" << def;
    QTest::newRow("decimal point") << "1.5" << def;
    QTest::newRow("inner blank") << "1 2" << def;
    // A prefix with no digits after it is not zero but invalid, and gives the default.
    QTest::newRow("bare dollar") << "$" << def;
    QTest::newRow("bare 0x") << "0x" << def;
    QTest::newRow("empty") << "" << def;
    QTest::newRow("word") << "S" << def;
  }

  void readInteger()
  {
    QFETCH(QString, text);
    QFETCH(int, expected);
    TIniFile ini(path());
    // WriteString stores the text as it stands, so the reader meets exactly what the row says,
    // malformed numbers included.
    ini.WriteString(QStringLiteral("N"), QStringLiteral("v"), text);
    QCOMPARE(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("v"), 99), expected);
  }

  void readBool_data()
  {
    // A boolean is read as an integer: zero is false, other integers are true, and text that is
    // not an integer gives the default. The rows with "S" try both defaults to show that the
    // letter itself has no say.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("2") << "2" << false << true;
    QTest::newRow("hex") << "$10" << false << true;
    QTest::newRow("S gives default true") << "S" << true << true;
    QTest::newRow("S gives default false") << "S" << false << false;
    // The false comes from the default and not from the word; "true" is no more readable than "S".
    QTest::newRow("true is not an integer") << "true" << false << false;
    QTest::newRow("empty gives default") << "" << true << true;
  }

  void readBool()
  {
    QFETCH(QString, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("B"), QStringLiteral("v"), text);
    QCOMPARE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("v"), def), expected);
  }

  void readFloat_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const double def = -99.0;
    QTest::newRow("point") << "1.5" << 1.5;
    // A comma serves as the decimal mark only when the text has no point, so "1,5" is 1.5 while
    // "1,234.5" below is refused. This is the reverse of ui::StrToFloatDef, which takes commas as
    // group marks and refuses "12,5".
    QTest::newRow("comma when no point") << "1,5" << 1.5;
    QTest::newRow("negative") << "-0.25" << -0.25;
    QTest::newRow("integer") << "500" << 500.0;
    QTest::newRow("exponent") << "1E3" << 1000.0;
    QTest::newRow("negative exponent") << "2.5e-2" << 0.025;
    QTest::newRow("thousands comma is not a decimal") << "1,234.5" << def;
    QTest::newRow("two points") << "1.2.3" << def;
    QTest::newRow("two commas") << "1,5,0" << def;
    QTest::newRow("word") << "abc" << def;
    QTest::newRow("money sign") << "$5.00" << def;
    QTest::newRow("empty") << "" << def;
  }

  void readFloat()
  {
    QFETCH(QString, text);
    QFETCH(double, expected);
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("F"), QStringLiteral("v"), text);
    QCOMPARE(ini.ReadFloat(QStringLiteral("F"), QStringLiteral("v"), -99.0), expected);
  }

  void writeFloat_data()
  {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << 1.5 << "1.5";
    QTest::newRow("whole") << 100.0 << "100";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -2.75 << "-2.75";
    // Values are written with 15 significant digits, which hides the error of the binary sum; the
    // exact double would need 17 digits.
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("fifteen digits") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("rounded last digit") << 2.0 / 3.0 << "0.666666666666667";
    QTest::newRow("money amount") << 1234567.891 << "1234567.891";
    QTest::newRow("four zeros after the point") << 0.0001 << "0.0001";
    // One more zero than the row above turns the text to exponent form, the same limit
    // ui::FloatToStr keeps.
    QTest::newRow("five zeros after the point") << 0.00001 << "1E-5";
    QTest::newRow("fifteen integer digits") << 123456789012345.0 << "123456789012345";
    // Fifteen integer digits still print in full; the sixteenth brings the exponent, with no plus
    // sign and no trailing zeros.
    QTest::newRow("sixteen integer digits") << 1e15 << "1E15";
    QTest::newRow("large") << 1.25e20 << "1.25E20";
  }

  void writeFloat()
  {
    QFETCH(double, value);
    QFETCH(QString, text);
    TIniFile ini(path());
    ini.WriteFloat(QStringLiteral("F"), QStringLiteral("v"), value);
    QCOMPARE(ini.ReadString(QStringLiteral("F"), QStringLiteral("v"), QString()), text);
    // Compared with the number in the text, not with the original value: one third is stored as
    // 0.333333333333333, which is no longer the same double as 1.0 / 3.0.
    QCOMPARE(ini.ReadFloat(QStringLiteral("F"), QStringLiteral("v"), -1.0), text.toDouble());
  }

  void writeTypedTexts()
  {
    TIniFile ini(path());
    ini.WriteBool(QStringLiteral("T"), QStringLiteral("si"), true);
    ini.WriteBool(QStringLiteral("T"), QStringLiteral("no"), false);
    ini.WriteInteger(QStringLiteral("T"), QStringLiteral("int"), -5);
    ini.WriteDate(QStringLiteral("T"), QStringLiteral("fecha"), QDate(2024, 3, 5));
    ini.WriteTime(QStringLiteral("T"), QStringLiteral("hora"), QTime(9, 5, 7));
    ini.WriteDateTime(QStringLiteral("T"), QStringLiteral("fh"), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    // A date and time at exactly midnight is stored as the date alone. Reading it back loses
    // nothing, since ReadDateTime takes a bare date as midnight.
    ini.WriteDateTime(QStringLiteral("T"), QStringLiteral("medianoche"), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    // The keys stand in the order they were written, dates have the day first and padded, and
    // booleans are 1 and 0.
    QCOMPARE(readRaw(), QByteArray("[T]\r\nsi=1\r\nno=0\r\nint=-5\r\nfecha=05/03/2024\r\nhora=09:05:07\r\n"
                                   "fh=05/03/2024 14:30:15\r\nmedianoche=31/12/2024\r\n"));
  }

  // WriteText: what ReadString gives back is the text written; WriteMultiline: what
  // ReadMultiline gives back, on one line of the file. A plain line is stored as it stands.
  void writeTextReadsBack_data()
  {
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("lines");   // the MensajeLineas line WriteMultiline adds, if any
    // A text of a single line must be stored the same by both writers, so these rows run once for
    // each. Only the row added after the loop needs WriteMultiline.
    for (bool m : {false, true}) {
      const char* k = m ? "multiline: " : "one line: ";
      QTest::addRow("%splain", k) << m << QStringLiteral("Hola; a=b [x]") << QByteArray("Hola; a=b [x]") << QByteArray();
      // In a single line the backslash is an ordinary character and is not doubled, so a path such
      // as C:\nuevo keeps its \n as two characters.
      QTest::addRow("%sbackslashes", k) << m << QStringLiteral("C:\\nuevo\\r") << QByteArray("C:\\nuevo\\r")
                                        << QByteArray();
      QTest::addRow("%sempty", k) << m << QString() << QByteArray() << QByteArray();
      // A bracket at the start of the value needs no quotes, because the line itself starts with
      // the key.
      QTest::addRow("%s[ at the start", k) << m << QStringLiteral("[Correo]") << QByteArray("[Correo]") << QByteArray();
      // One line is stored as WriteText stores it, so ReadString reads it the same.
      QTest::addRow("%sblanks around", k) << m << QStringLiteral("  x\\y ") << QByteArray("\"  x\\y \"") << QByteArray();
      // The reader would strip the single quotes as an outer pair. The added double quotes are the
      // pair it strips instead, and the text keeps its own.
      QTest::addRow("%sin quotes", k) << m << QStringLiteral("'hola'") << QByteArray("\"'hola'\"") << QByteArray();
    }
    // Each line feed is stored as \n, the carriage return as \r and a real backslash doubled, all
    // inside quotes. The text has three line feeds and so four lines, the count in MensajeLineas;
    // the carriage return adds none.
    QTest::newRow("multiline: lines") << true << QStringLiteral("Estimado cliente:\n\n[Correo]\r\nfin=1\\n ")
                                      << QByteArray("\"Estimado cliente:\\n\\n[Correo]\\r\\nfin=1\\\\n \"")
                                      << QByteArray("MensajeLineas=4\r\n");
  }

  void writeTextReadsBack()
  {
    QFETCH(bool, multiline);
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, lines);
    TIniFile ini(path());
    if (multiline)
      ini.WriteMultiline(QStringLiteral("Correo"), QStringLiteral("Mensaje"), text);
    else
      ini.WriteText(QStringLiteral("Correo"), QStringLiteral("Mensaje"), text);
    // A key written afterwards shows that the text stays on its own line and that the section is
    // still found whole after it.
    ini.WriteString(QStringLiteral("Correo"), QStringLiteral("Despues"), QStringLiteral("1"));
    QCOMPARE(readRaw(), "[Correo]\r\nMensaje=" + stored + "\r\n" + lines + "Despues=1\r\n");
    const QString back = multiline ? ini.ReadMultiline(QStringLiteral("Correo"), QStringLiteral("Mensaje"), QStringLiteral("?"))
                                   : ini.ReadString(QStringLiteral("Correo"), QStringLiteral("Mensaje"), QStringLiteral("?"));
    QCOMPARE(back, text);
    QStringList keys;
    ini.ReadSection(QStringLiteral("Correo"), keys);
    // The line count is an ordinary key of the section, so code that lists the keys sees
    // MensajeLineas too, and only when the text has several lines.
    QCOMPARE(keys, lines.isEmpty() ? QStringList({"Mensaje", "Despues"}) : QStringList({"Mensaje", "MensajeLineas", "Despues"}));
  }

  // Before WriteMultiline a value was written as it stands, so a value in quotes with "\\n" in
  // it was text, and it still reads so: the escapes are undone only in a value written with
  // its line count beside it (and only when the count agrees).
  void readMultilineOlderValues_data()
  {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in quotes with backslashes, as typed before")
        << QByteArray("[Correo]\r\nMensaje=\"Vea C:\\nuevas\\\\r\"\r\n") << "Vea C:\\nuevas\\\\r";
    QTest::newRow("single quotes") << QByteArray("[Correo]\r\nMensaje='a\\nb'\r\n") << "a\\nb";
    QTest::newRow("plain") << QByteArray("[Correo]\r\nMensaje=a\\nb\r\n") << "a\\nb";
    // The value holds one \n escape and so two lines, but the count says three; the escapes are
    // then left alone and only the quotes are dropped.
    QTest::newRow("line count that does not agree")
        << QByteArray("[Correo]\r\nMensaje=\"a\\nb\"\r\nMensajeLineas=3\r\n") << "a\\nb";
    // Here the count agrees, but the value has no quotes around it. WriteMultiline puts quotes
    // around a text of several lines, so a value without them is read as plain text.
    QTest::newRow("line count beside a plain value")
        << QByteArray("[Correo]\r\nMensaje=a\\nb\r\nMensajeLineas=2\r\n") << "a\\nb";
    QTest::newRow("line count not a number")
        << QByteArray("[Correo]\r\nMensaje=\"a\\nb\"\r\nMensajeLineas=dos\r\n") << "a\\nb";
    // Quotes and count both agree, so the escapes are undone: \n becomes a line feed, and the
    // doubled backslash becomes one backslash followed by a plain n. That second \n is no line
    // break, so the count is two. Section and count key match in any case.
    QTest::newRow("written with its line count")
        << QByteArray("[correo]\r\nMensaje=\"a\\nb\\\\n\"\r\nmensajelineas=2\r\n") << "a\nb\\n";
  }

  void readMultilineOlderValues()
  {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    writeRaw(file);
    TIniFile ini(path());
    QCOMPARE(ini.ReadMultiline(QStringLiteral("Correo"), QStringLiteral("Mensaje"), QStringLiteral("?")), expected);
  }

  // The line count goes with the text: a one-line text written over one of several lines
  // takes it away, so what is stored then reads as it stands.
  void multilineCountFollowsText()
  {
    TIniFile ini(path());
    ini.WriteMultiline(QStringLiteral("Correo"), QStringLiteral("Mensaje"), QStringLiteral("uno\ndos"));
    // The second text is a single line with its own quotes and a backslash followed by n. Stored,
    // it looks just like an escaped text of two lines, so a leftover count of 2 would agree and
    // the reader would turn the \n into a real line break.
    ini.WriteMultiline(QStringLiteral("Correo"), QStringLiteral("Mensaje"), QStringLiteral("\"uno\\ndos\""));
    QCOMPARE(readRaw(), QByteArray("[Correo]\r\nMensaje=\"\"uno\\ndos\"\"\r\n"));
    QCOMPARE(ini.ReadMultiline(QStringLiteral("Correo"), QStringLiteral("Mensaje"), QString()),
             QStringLiteral("\"uno\\ndos\""));
  }

  // What cannot be stored as it is raises and leaves the file as it was.
  void writeTextRefuses_data()
  {
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<QString>("text");
    // A raw line feed would end the value and make the rest a line of its own in the file, perhaps
    // a key or a section header. WriteText has no escape for it, so it must refuse.
    QTest::newRow("line break in one line") << false << QStringLiteral("a\nb");
    QTest::newRow("carriage return in one line") << false << QStringLiteral("a\rb");
    // toCp1252 would put a question mark in place of such letters, so the text would be lost
    // without notice if the writer did not check first.
    QTest::newRow("outside Windows-1252") << false << QStringLiteral("Łódź");
    QTest::newRow("multiline outside Windows-1252") << true << QStringLiteral("a\n😀");
  }

  void writeTextRefuses()
  {
    QFETCH(bool, multiline);
    QFETCH(QString, text);
    writeRaw("[Correo]\r\nMensaje=antes\r\n");
    TIniFile ini(path());
    if (multiline)
      QVERIFY_THROWS_EXCEPTION(ini::EIniFileException, ini.WriteMultiline(QStringLiteral("Correo"), QStringLiteral("Mensaje"), text));
    else
      QVERIFY_THROWS_EXCEPTION(ini::EIniFileException, ini.WriteText(QStringLiteral("Correo"), QStringLiteral("Mensaje"), text));
    // The check comes after the exception, so a writer that truncated or rewrote the file before
    // finding the bad text would fail here.
    QCOMPARE(readRaw(), QByteArray("[Correo]\r\nMensaje=antes\r\n"));
  }

  void readDates_data()
  {
    // Each row stores one text and reads it three ways. A reader that cannot use the whole text
    // gives its own default, so the three columns may mix real values and defaults.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");       // ReadDate
    QTest::addColumn<QDateTime>("dateTime");   // ReadDateTime
    QTest::addColumn<QTime>("time");       // ReadTime
    // These defaults must equal the ones written out in readDates, or the rows for refused texts
    // would fail.
    const QDate dd(1990, 1, 1);
    const QDateTime ddt(dd, QTime(1, 2, 3));
    const QTime dt(1, 2, 3);
    const QDate d(2024, 3, 5);
    QTest::newRow("date") << "05/03/2024" << d << QDateTime(d, QTime(0, 0)) << dt;
    QTest::newRow("date with one-digit parts") << "5/3/2024" << d << QDateTime(d, QTime(0, 0)) << dt;
    QTest::newRow("two-digit year") << "05/03/24" << d << QDateTime(d, QTime(0, 0)) << dt;
    // ReadDate and ReadTime refuse a text with both parts instead of picking out their own; only
    // ReadDateTime takes it.
    QTest::newRow("date and time") << "05/03/2024 14:30:15" << dd << QDateTime(d, QTime(14, 30, 15)) << dt;
    // A bare time has no day, so ReadDateTime puts it on 30/12/1899. Callers that use the date
    // part must expect that day.
    QTest::newRow("time") << "14:30:15" << dd << QDateTime(QDate(1899, 12, 30), QTime(14, 30, 15))
                          << QTime(14, 30, 15);
    QTest::newRow("time without seconds") << "7:05" << dd << QDateTime(QDate(1899, 12, 30), QTime(7, 5))
                                          << QTime(7, 5);
    QTest::newRow("no such day") << "31/02/2024" << dd << ddt << dt;
    // The day comes first, so 25 would be the month; the parts are not swapped to make the date
    // work.
    QTest::newRow("month first is not our order") << "03/25/2024" << dd << ddt << dt;
    QTest::newRow("ISO form") << "2024-03-05" << dd << ddt << dt;
    // One bad part spoils the whole text: ReadDateTime gives its default and does not keep the
    // valid date.
    QTest::newRow("hour 25") << "05/03/2024 25:00:00" << dd << ddt << dt;
    QTest::newRow("word") << "ayer" << dd << ddt << dt;
  }

  void readDates()
  {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QDateTime, dateTime);
    QFETCH(QTime, time);
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("D"), QStringLiteral("v"), text);
    QCOMPARE(ini.ReadDate(QStringLiteral("D"), QStringLiteral("v"), QDate(1990, 1, 1)), date);
    QCOMPARE(ini.ReadDateTime(QStringLiteral("D"), QStringLiteral("v"), QDateTime(QDate(1990, 1, 1), QTime(1, 2, 3))),
             dateTime);
    QCOMPARE(ini.ReadTime(QStringLiteral("D"), QStringLiteral("v"), QTime(1, 2, 3)), time);
  }

  // --- Windows-1252 ----------------------------------------------------------

  void cp1252OnDisk()
  {
    const QString text = QStringLiteral("Piñata ´ café €");
    TIniFile(path()).WriteString(QStringLiteral("Datos"), QStringLiteral("Texto"), text);
    // The literal is split after \xF1 because a hex escape takes in as many hex digits as follow,
    // and the a of "ata" is one. The euro sign is the single byte 80, and é is E9.
    QCOMPARE(readRaw(), QByteArray("[Datos]\r\nTexto=Pi\xF1" "ata \xB4 caf\xE9 \x80\r\n"));
    QCOMPARE(TIniFile(path()).ReadString(QStringLiteral("datos"), QStringLiteral("texto"), QString()), text);
  }

  void cp1252ReadsBytesWrittenElsewhere()
  {
    // Bytes 93, 94, 96 and 85 are the curly quotes, the dash and the ellipsis in Windows-1252 but
    // control codes in Latin-1, so decoding as Latin-1 would fail here. The accented key must also
    // match in its byte form.
    writeRaw(QByteArray("[Empresa]\r\nRaz\xF3n=\x93" "Abarrotes Pe\xF1" "a\x94 \x96 \x85\r\n"));
    QCOMPARE(TIniFile(path()).ReadString(QStringLiteral("EMPRESA"), QStringLiteral("razón"), QString()),
             QStringLiteral("“Abarrotes Peña” – …"));
  }

  void cp1252Block_data()
  {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    // Entry i is the character for byte 0x80 + i. Windows-1252 gives no character to 81, 8D, 8F,
    // 90 and 9D; they map to the control code of the same number, which lets them survive a round
    // trip.
    const int block[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
      QTest::addRow("0x%02X", 0x80 + i) << 0x80 + i << block[i];
    // Outside the block from 80 to 9F a byte and its code point have the same number, so a few
    // samples from both sides are enough.
    QTest::newRow("0x41") << 0x41 << 0x41;
    QTest::newRow("0xA0") << 0xA0 << 0xA0;
    QTest::newRow("0xB4") << 0xB4 << 0xB4;
    QTest::newRow("0xFF") << 0xFF << 0xFF;
  }

  void cp1252Block()
  {
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const QByteArray bytes(1, char(byte));
    const QString text = ini::fromCp1252(bytes);
    QCOMPARE(text, QString(QChar(unicode)));
    QCOMPARE(ini::toCp1252(text), bytes);
  }

  void cp1252EveryByteRoundTrips()
  {
    QByteArray all;
    // The counter is an int because a char could not reach 256 and the loop would not end. The
    // first byte is zero, so both conversions must go by length and not stop at a terminator.
    for (int b = 0; b < 256; ++b)
      all.append(char(b));
    QCOMPARE(ini::toCp1252(ini::fromCp1252(all)), all);
  }

  void cp1252Unmappable_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("missing");
    // Each lost character becomes a question mark, but the list of missing ones names it once: two
    // marks in the bytes, one 漢 in the list.
    QTest::newRow("CJK") << QStringLiteral("a漢b漢") << QByteArray("a?b?") << QStringLiteral("漢");
    // The emoji takes two UTF-16 units. It must give one question mark, not two, and be listed
    // whole.
    QTest::newRow("outside the BMP is one character") << QStringLiteral("x😀y") << QByteArray("x?y")
                                                      << QStringLiteral("😀");
    // Byte 80 already belongs to the euro sign, so the control code U+0080 has no place on the
    // page, unlike U+0081, which keeps its own byte.
    QTest::newRow("C1 control the page does not keep") << QString(QChar(0x0080)) << QByteArray("?")
                                                       << QString(QChar(0x0080));
    QTest::newRow("Polish letter") << QStringLiteral("ł") << QByteArray("?") << QStringLiteral("ł");
    // With nothing lost the list is empty, so a caller can test it for emptiness to learn whether
    // a text can be stored.
    QTest::newRow("Spanish text and the euro sign") << QStringLiteral("Año € ¡sí!") << QByteArray("A\xF1o \x80 \xA1s\xED!")
                                                    << QString();
  }

  void cp1252Unmappable()
  {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, missing);
    QCOMPARE(ini::toCp1252(text), bytes);
    QCOMPARE(ini::unmappableCp1252(text), missing);
  }

  // --- writing keeps the file as it was ------------------------------------

  void writeKeepsLayout_data()
  {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // The file on disk uses LF only; the whole file comes back with CR LF.
    QTest::newRow("existing key keeps its spelling and place")
        << "VENTAS" << "PREVIEW" << "0"
        << QByteArray("; config de la caja\r\n[Config]\r\nCaja=1\r\n\r\n; ventas\r\n[Ventas]\r\n"
                      "Preview=0\r\nCopias=2\r\n\r\n[Extra]\r\nSonido=a.wav\r\n");
    // The new key goes right after Caja=1, before the blank line and the comment that introduces
    // the next section. Placed just above the next header, it would fall between that comment and
    // its section.
    QTest::newRow("new key after the section's last key")
        << "config" << "Almacen" << "3"
        << QByteArray("; config de la caja\r\n[Config]\r\nCaja=1\r\nAlmacen=3\r\n\r\n; ventas\r\n[Ventas]\r\n"
                      "Preview=1\r\nCopias=2\r\n\r\n[Extra]\r\nSonido=a.wav\r\n");
    // The last line of the source file has no line end, so one must be added before the new header
    // or both would share a line.
    QTest::newRow("new section at the end")
        << "Touch" << "SystemTouch" << "1"
        << QByteArray("; config de la caja\r\n[Config]\r\nCaja=1\r\n\r\n; ventas\r\n[Ventas]\r\n"
                      "Preview=1\r\nCopias=2\r\n\r\n[Extra]\r\nSonido=a.wav\r\n[Touch]\r\nSystemTouch=1\r\n");
    // WriteString adds no quotes and trims nothing. Reading this value back would drop the outer
    // blanks and quotes, which is the case WriteText covers.
    QTest::newRow("value written verbatim")
        << "Extra" << "Sonido" << " \"b c\" "
        << QByteArray("; config de la caja\r\n[Config]\r\nCaja=1\r\n\r\n; ventas\r\n[Ventas]\r\n"
                      "Preview=1\r\nCopias=2\r\n\r\n[Extra]\r\nSonido= \"b c\" \r\n");
  }

  void writeKeepsLayout()
  {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    writeRaw("; config de la caja\n[Config]\nCaja=1\n\n; ventas\n[Ventas]\nPreview=1\nCopias=2\n\n[Extra]\nSonido=a.wav");
    TIniFile(path()).WriteString(section, key, value);
    QCOMPARE(readRaw(), expected);
  }

  void newKeyInEmptySection()
  {
    // With no key to follow, the new one goes directly under the header and ahead of the blank
    // line that parts the sections.
    writeRaw("[A]\r\n\r\n[B]\r\nx=1\r\n");
    TIniFile(path()).WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("v"));
    QCOMPARE(readRaw(), QByteArray("[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n"));
  }

  void keyOrderKept()
  {
    TIniFile ini(path());
    const QStringList keys = {QStringLiteral("Zeta"), QStringLiteral("alfa"), QStringLiteral("Medio")};
    for (const QString& k : keys)
      ini.WriteString(QStringLiteral("S"), k, QStringLiteral("1"));
    // Writing an existing key under another case changes only its value: its place and its first
    // spelling stay, as the list of values below shows.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("ALFA"), QStringLiteral("2"));
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("zeta"), 3);
    // The list starts with an entry so the test can tell that ReadSection replaces the contents
    // and does not append to them.
    QStringList got{QStringLiteral("stale")};
    ini.ReadSection(QStringLiteral("s"), got);
    QCOMPARE(got, keys);
    ini.ReadSectionValues(QStringLiteral("S"), got);
    QCOMPARE(got, QStringList({QStringLiteral("Zeta=3"), QStringLiteral("alfa=2"), QStringLiteral("Medio=1")}));
  }

  void readSectionsAndValues()
  {
    // The section holds a quoted value, a line without an equals sign, a comment and a repeat of
    // its header in lower case. The values come without quotes, the bare B reads as "B=", the
    // comment is skipped, and C=3 under the repeated header is left out.
    writeRaw("[Config]\r\nA= \"x\" \r\nB\r\n;c=1\r\n[Vacia]\r\n[config]\r\nC=3\r\n[Otra]\r\nD=4\r\n");
    TIniFile ini(path());
    QStringList names{QStringLiteral("stale")};
    ini.ReadSections(names);
    QCOMPARE(names, QStringList({QStringLiteral("Config"), QStringLiteral("Vacia"), QStringLiteral("Otra")}));
    QStringList values{QStringLiteral("stale")};
    ini.ReadSectionValues(QStringLiteral("CONFIG"), values);
    QCOMPARE(values, QStringList({QStringLiteral("A=x"), QStringLiteral("B=")}));
    // A missing section must empty the list too, or the caller would keep the values of the
    // section read before.
    ini.ReadSection(QStringLiteral("nada"), values);
    QVERIFY(values.isEmpty());
  }

  void existence_data()
  {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("sectionExists");
    QTest::addColumn<bool>("valueExists");
    QTest::newRow("key present, other case") << "FULL" << "K" << true << true;
    QTest::newRow("key with empty value") << "Full" << "vacio" << true << true;
    QTest::newRow("key absent") << "Full" << "z" << true << false;
    // SectionExists asks for at least one key, so a bare header does not count, although
    // ReadSections still lists such a section.
    QTest::newRow("header without keys does not exist") << "Empty" << "k" << false << false;
    QTest::newRow("only a comment") << "Comentada" << ";k" << false << false;
    QTest::newRow("no such section") << "Nada" << "k" << false << false;
  }

  void existence()
  {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, sectionExists);
    QFETCH(bool, valueExists);
    writeRaw("[Empty]\r\n[Full]\r\nk=1\r\nvacio=\r\n[Comentada]\r\n;k=1\r\n");
    TIniFile ini(path());
    QCOMPARE(ini.SectionExists(section), sectionExists);
    QCOMPARE(ini.ValueExists(section, key), valueExists);
  }

  void eraseSection()
  {
    // Section B appears twice under different case. Reading uses only the first, but erasing must
    // take both: if the second stayed, b=4 would come to light once b=2 was gone. Comments and
    // blank lines up to the next header go with their section.
    writeRaw("[A]\r\na=1\r\n[B]\r\n; de B\r\nb=2\r\n\r\n[C]\r\nc=3\r\n[b]\r\nb=4\r\n");
    TIniFile ini(path());
    ini.EraseSection(QStringLiteral("b"));
    QCOMPARE(readRaw(), QByteArray("[A]\r\na=1\r\n[C]\r\nc=3\r\n"));
    QVERIFY(!ini.SectionExists(QStringLiteral("B")));
    QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("c"), QString()), QStringLiteral("3"));
  }

  void deleteKey()
  {
    writeRaw("[A]\r\nx=1\r\nY=2\r\nz=3\r\n[B]\r\ny=9\r\n");
    TIniFile ini(path());
    // Only the key of section A may go; the y in section B has the same name and must stay.
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("y"));
    QCOMPARE(readRaw(), QByteArray("[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=9\r\n"));
    // Deleting a key or naming a section that is not there is no error and leaves the bytes as
    // they were.
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("nada"));
    ini.DeleteKey(QStringLiteral("Nada"), QStringLiteral("x"));
    QCOMPARE(readRaw(), QByteArray("[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=9\r\n"));
  }

  // --- no cache --------------------------------------------------------------

  void freshReadEveryTime()
  {
    // The reader is made before the file exists and kept to the end, so anything it remembered
    // from an earlier read would show as a stale value.
    TIniFile reader(path());
    QCOMPARE(reader.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("none")),
             QStringLiteral("none"));
    TIniFile(path()).WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("2"));
    QCOMPARE(reader.ReadInteger(QStringLiteral("config"), QStringLiteral("caja"), 0), 2);
    writeRaw("[Config]\nCaja=5\n");   // another program edits the file
    QCOMPARE(reader.ReadInteger(QStringLiteral("Config"), QStringLiteral("Caja"), 0), 5);
    // This write must start from the bytes now on disk. If it used contents from before the
    // outside edit, Caja would go back to 2.
    TIniFile writer(path());
    writer.WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("7"));
    QCOMPARE(reader.ReadInteger(QStringLiteral("Config"), QStringLiteral("Caja"), 0), 5);
    QCOMPARE(reader.ReadInteger(QStringLiteral("Config"), QStringLiteral("Almacen"), 0), 7);
  }

  void missingFile()
  {
    TIniFile ini(path());
    QCOMPARE(ini.FileName(), path());
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QStringList names{QStringLiteral("stale")};
    ini.ReadSections(names);
    QVERIFY(names.isEmpty());
    ini.EraseSection(QStringLiteral("A"));
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("k"));
    // Erasing from a missing file has nothing to save, so an empty config.ini must not appear as a
    // side effect.
    QVERIFY2(!QFile::exists(path()), "removing nothing must not create the file");
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    QCOMPARE(readRaw(), QByteArray("[A]\r\nk=v\r\n"));
  }

  // config.ini keeps passwords: a write leaves the file readable and writable by its owner only,
  // whatever mode it had.
  void writeKeepsFileToOwner_data()
  {
    QTest::addColumn<int>("before");   // -1: no file yet
    QTest::addColumn<int>("after");
    QTest::newRow("new file") << -1 << 0600;
    // Modes are octal: 0644 lets the group and others read, and a write has to take that away, not
    // merely keep what was there.
    QTest::newRow("readable by all") << 0644 << 0600;
    QTest::newRow("writable by the group") << 0664 << 0600;
    QTest::newRow("owner only") << 0600 << 0600;
    QTest::newRow("readable by others only") << 0604 << 0600;
  }

  void writeKeepsFileToOwner()
  {
    QFETCH(int, before);
    QFETCH(int, after);
    // The file has to exist before its mode can be set; -1 leaves it out, so the first write
    // creates it.
    if (before >= 0) {
      writeRaw("[A]\r\nk=1\r\n");
      QVERIFY(::chmod(QFile::encodeName(path()).constData(), mode_t(before)) == 0);
    }
    TIniFile ini(path());
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    // A missing file gives -1, which matches no expected mode.
    auto mode = [this] {
      struct stat st {};
      return ::stat(QFile::encodeName(path()).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    ini.WriteString(QStringLiteral("Correo"), QStringLiteral("EmailPass"), QStringLiteral("cifrada"));
    QCOMPARE(mode(), after);
    // One write on a file that is already private and one erase follow, so the mode is checked
    // after later rewrites as well as after the first.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
    ini.EraseSection(QStringLiteral("A"));
    QCOMPARE(mode(), after);
    QCOMPARE(ini.ReadString(QStringLiteral("Correo"), QStringLiteral("EmailPass"), QString()), QStringLiteral("cifrada"));
  }

  void writeIntoMissingFolderRaises()
  {
    const QString file = dir_->filePath(QStringLiteral("no/such/config.ini"));
    TIniFile ini(file);
    // A plain try block is used because the text of the message is checked too. QFAIL returns from
    // the test, so the checks after the block run only if the exception came.
    try {
      ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
      QFAIL("no exception");
    } catch (const ini::EIniFileException& e) {
      QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + file);
    }
    // The missing folders must not be created on the way to the failure; looking for the topmost
    // one is enough.
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("no"))));
    // Reading from a path that cannot exist raises nothing and gives the default, unlike writing.
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
  }

  // A disk that fills while the file is written (here: no file of this process may grow past
  // 64 bytes) fails the write, and config.ini stays whole as it was: never cut at the point
  // the disk filled.
  void writeOnAFullDiskRaisesAndKeepsTheFile()
  {
    // The text is 83 bytes long, already past the limit of 64, so a full rewrite of the file
    // cannot fit and must fail partway.
    const QByteArray antes = "[BaseDato]\r\nServidor=localhost\r\nBase=base/ventas.fdb\r\n[Config]\r\nCaja=3\r\nStartUp=1\r\n";
    writeRaw(antes);
    TIniFile ini(path());
    bool fallo = false;
    {
      // The inner block ends the life of lleno before the checks. Within it the outcome is only
      // noted in fallo, and it is judged once the block is left.
      testenv::DiscoLleno lleno(64);
      try {
        ini.WriteString(QStringLiteral("Config"), QStringLiteral("SkinName"), QStringLiteral("Office 2007 Blue"));
      } catch (const ini::EIniFileException&) {
        fallo = true;
      }
    }
    QVERIFY(fallo);
    QCOMPARE(readRaw(), antes);
    // No other file may stay in the folder, such as a half-written copy. Hidden files are listed
    // too, since a leftover whose name starts with a dot would otherwise go unseen.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path()).fileName()});
  }
};

TOLVAR_QTEST_GUILESS_MAIN(TstIniFiles)
#include "tst_inifiles.moc"
