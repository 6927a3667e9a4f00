// Format helpers: number patterns over doubles and exact money, date patterns
// with Spanish names, SQL literals and reading numbers typed the es-MX way.
#include "support/Programa.h"
#include "platform/ui/Formats.h"

#include <QtTest>
#include <cmath>
#include <limits>

using money::Currency;

namespace {
// The parse result is dereferenced without a check, so pass only literals known to parse as an
// amount, such as "1234.5" or "-0.0001".
Currency cur(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }
} // namespace

// Qt Test calls a slot ending in _data first, to fill a table, then runs the slot of the same name
// without the suffix once per row. QFETCH finds a column by the name and type of its variable, so
// a column renamed or retyped in the _data slot has to change in both places.
class TestFormats : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void formatFloat_data();
  void formatFloat();
  void formatCurr_data();
  void formatCurr();
  void machineLocaleIgnored();
  void generalForms_data();
  void generalForms();

  void formatDateTime_data();
  void formatDateTime();
  void dateAndTimeOverloads();
  void namesInSpanish();

  void sqlLiterals();

  void strToFloat_data();
  void strToFloat();
  void strToCurr_data();
  void strToCurr();
};

void TestFormats::formatFloat_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");

  QTest::newRow("grouped") << "#,##0.00" << 1234567.891 << "1,234,567.89";
  QTest::newRow("grouped negative") << "#,##0.00" << -1234.5 << "-1,234.50";
  // The 0 before the point forces a digit, so 0.5 shows as 0.50; with # in that place, as in the
  // "#.## half" row, it shows as .5.
  QTest::newRow("grouped small") << "#,##0.00" << 0.5 << "0.50";
  QTest::newRow("grouped zero") << "#,##0.00" << 0.0 << "0.00";
  QTest::newRow("exactly 1000") << "#,##0.00" << 1000.0 << "1,000.00";
  QTest::newRow("three decimals") << "#,##0.000" << 1234.5678 << "1,234.568";
  QTest::newRow("tax rate fraction") << "#,##0.000000" << 0.16 << "0.160000";
  // Without a comma in the pattern the integer part is not grouped: 1234.5 gives 1234.50.
  QTest::newRow("0.00") << "0.00" << 1234.5 << "1234.50";
  // At three decimals -0.0005 is exactly a half and goes away from zero, to -0.001.
  QTest::newRow("0.000") << "0.000" << -0.0005 << "-0.001";
  QTest::newRow("#0.00") << "#0.00" << 7.0 << "7.00";
  // Half-to-even rounding, the usual default of C library formatting, would give 2 here.
  QTest::newRow("0 rounds half up") << "0" << 2.5 << "3";
  QTest::newRow("0 rounds half away") << "0" << -2.5 << "-3";
  // The sign is settled after rounding: -0.4 becomes 0 and must lose its minus.
  QTest::newRow("0 small negative is zero") << "0" << -0.4 << "0";
  QTest::newRow("#,##0") << "#,##0" << 1234567.5 << "1,234,568";
  QTest::newRow("#,##0 negative") << "#,##0" << -999.0 << "-999";
  QTest::newRow("dollar") << "$#,##0.00" << 1500.0 << "$1,500.00";
  // The minus goes before the literal dollar sign, not between it and the digits.
  QTest::newRow("dollar negative") << "$#,##0.00" << -5.0 << "-$5.00";
  QTest::newRow("zero padding") << "00000" << 42.0 << "00042";
  // The zeros set a least width and no limit, so digits beyond the pattern are still written
  // instead of being cut.
  QTest::newRow("zero padding overflows") << "000" << 123456.0 << "123456";
  QTest::newRow("cents 00") << "00" << 5.0 << "05";
  // Doubles are read at 15 digits, so the halves the code means round up.
  QTest::newRow("1.005") << "0.00" << 1.005 << "1.01";
  QTest::newRow("2.675") << "0.00" << 2.675 << "2.68";
  QTest::newRow("-0.005") << "0.00" << -0.005 << "-0.01";
  // Reading at 15 digits must not lift a value that is really below the half: 0.004999 stays under
  // 0.005 and gives 0.00.
  QTest::newRow("0.004999") << "0.00" << 0.004999 << "0.00";
  QTest::newRow("-0.004 no sign") << "0.00" << -0.004 << "0.00";
  // The carry adds an integer digit, so grouping has to work on the rounded digits: 999.995
  // becomes 1000.00 and only then gets its comma.
  QTest::newRow("999.995 carries") << "#,##0.00" << 999.995 << "1,000.00";
  // The sum is stored as about 0.30000000000000004. Cut to 15 digits it is 0.3, and the remaining
  // decimals are filled with zeros instead of showing the binary noise.
  QTest::newRow("computed 0.1+0.2") << "0.00000000000000000" << 0.1 + 0.2 << "0.30000000000000000";
  // Optional digits.
  QTest::newRow("#.## whole") << "#.##" << 1234.0 << "1234";
  QTest::newRow("#.## half") << "#.##" << 0.5 << ".5";
  // No place in the pattern forces a digit, so zero leaves nothing at all, not even the point.
  QTest::newRow("#.## zero") << "#.##" << 0.0 << "";
  QTest::newRow("0.0# one") << "0.0#" << 1.0 << "1.0";
  QTest::newRow("0.0# two") << "0.0#" << 1.25 << "1.25";
  // Literals.
  QTest::newRow("quoted literal") << "#,##0.00 'kg'" << 2.5 << "2.50 kg";
  QTest::newRow("double quoted") << "\"Total: \"0.00" << 3.0 << "Total: 3.00";
  // Inside quotes neither the digit marks nor the semicolon count; a semicolon read as a separator
  // would split this pattern into sections.
  QTest::newRow("quoted digits stay literal") << "'#0;'0" << 7.0 << "#0;7";
  // The percent sign is plain text and does not multiply by 100: 16 gives 16.00%.
  QTest::newRow("percent literal") << "0.00%" << 16.0 << "16.00%";
  // Sections.
  QTest::newRow("neg section") << "#,##0.00;(#,##0.00)" << -1234.0 << "(1,234.00)";
  // The negative section writes its own sign, here the parentheses, so -1234 above appears without
  // a minus; a positive value keeps to the first section.
  QTest::newRow("neg section, positive") << "#,##0.00;(#,##0.00)" << 1234.0 << "1,234.00";
  QTest::newRow("zero section") << "#,##0.00;;Cero" << 0.0 << "Cero";
  // An empty section falls back to the first one, and there the minus is written again.
  QTest::newRow("empty neg section uses first") << "#,##0.00;;Cero" << -1.0 << "-1.00";
  // The section follows the rounded value, not the original sign: -0.001 is 0.00 at two decimals,
  // so it leaves the negative section for the zero one.
  QTest::newRow("rounds to zero uses zero section") << "0.00;(0.00);'nada'" << -0.001 << "nada";
  // With only two sections a rounded zero belongs to the first, so neither parentheses nor a minus
  // appear.
  QTest::newRow("neg rounds to zero, no zero section") << "0.00;(0.00)" << -0.001 << "0.00";
  QTest::newRow("three sections positive") << "0.0;-0.0;'-'" << 0.04 << "-";
  QTest::newRow("empty pattern") << "" << 1500.5 << "1500.5";
}

void TestFormats::formatFloat() {
  QFETCH(QString, pattern);
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(ui::FormatFloat(pattern, value), text);
}

void TestFormats::formatCurr_data() {
  QTest::addColumn<QString>("pattern");
  // The raw column counts ten-thousandths: 12345000 is 1,234.50 and 50 is half a cent. Being an
  // integer, it states a half exactly, with none of the binary error a double would bring.
  QTest::addColumn<qint64>("raw");
  QTest::addColumn<QString>("text");
  QTest::newRow("grouped") << "#,##0.00" << qint64(12345000) << "1,234.50";
  QTest::newRow("grouped negative") << "#,##0.00" << qint64(-12345000) << "-1,234.50";
  QTest::newRow("half cent up") << "#,##0.00" << qint64(50) << "0.01";
  QTest::newRow("half cent negative") << "#,##0.00" << qint64(-50) << "-0.01";
  // 49 is 0.0049, one unit short of the half cent in the row above, so it must round down.
  QTest::newRow("under half cent") << "#,##0.00" << qint64(49) << "0.00";
  QTest::newRow("1.005") << "0.00" << qint64(10050) << "1.01";
  QTest::newRow("three decimals") << "#,##0.000" << qint64(12345) << "1.235";
  QTest::newRow("six decimals pad") << "#,##0.000000" << qint64(1600) << "0.160000";
  QTest::newRow("whole") << "0" << qint64(15000) << "2";
  QTest::newRow("dollar") << "$#,##0.00" << qint64(7502500) << "$750.25";
  QTest::newRow("padding") << "00000" << qint64(420000) << "00042";
  // -40 is -0.004, which rounds to zero at two decimals and takes the zero section although the
  // amount is negative.
  QTest::newRow("zero section") << "#,##0.00;;'sin costo'" << qint64(-40) << "sin costo";
  // Beyond what a double holds exactly.
  QTest::newRow("max") << "#,##0.0000" << std::numeric_limits<qint64>::max() << "922,337,203,685,477.5807";
  // The magnitude of the smallest qint64 does not fit in a qint64, so negating it to print the
  // digits would overflow. The final 8, against the 7 of the largest, shows that the digits come
  // out whole.
  QTest::newRow("min") << "#,##0.0000" << std::numeric_limits<qint64>::min() << "-922,337,203,685,477.5808";
  // 99,999,999,999,999.9999 rounds up through all its digits and gains one more, which the
  // grouping has to take in.
  QTest::newRow("99999999999999.9999") << "#,##0.00" << qint64(999999999999999999) << "100,000,000,000,000.00";
  QTest::newRow("general") << "" << qint64(-125000) << "-12.5";
}

void TestFormats::formatCurr() {
  QFETCH(QString, pattern);
  QFETCH(qint64, raw);
  QFETCH(QString, text);
  QCOMPARE(ui::FormatCurr(pattern, Currency::fromRaw(raw)), text);
}

void TestFormats::machineLocaleIgnored() {
  // A default-constructed QLocale copies the current default, so this keeps what must be put back
  // later.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString number = ui::FormatFloat(QStringLiteral("#,##0.00"), 1234.5);
  const QString money = ui::FormatCurr(QStringLiteral("#,##0.00"), cur("1234.5"));
  const QString sql = ui::SqlNumber(1234.5);
  const auto read = ui::TryStrToFloat(QStringLiteral("1,234.5"));
  const QString date = ui::FormatDateTime(QStringLiteral("dddd d mmmm"), QDate(2026, 12, 9));
  // Results are gathered first and the default restored before any comparison. A failing QCOMPARE
  // returns from the test at once and would leave the German locale set for the tests after it.
  QLocale::setDefault(saved);
  QCOMPARE(number, QStringLiteral("1,234.50"));
  QCOMPARE(money, QStringLiteral("1,234.50"));
  QCOMPARE(sql, QStringLiteral("1234.5"));
  QVERIFY(read.has_value());
  QCOMPARE(*read, 1234.5);
  QCOMPARE(date, QStringLiteral("miércoles 9 diciembre"));
}

void TestFormats::generalForms_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("floatToStr");
  QTest::addColumn<QString>("sql");
  QTest::newRow("500") << 500.0 << "500" << "500";
  QTest::newRow("1500.5") << 1500.5 << "1500.5" << "1500.5";
  QTest::newRow("negative") << -0.25 << "-0.25" << "-0.25";
  QTest::newRow("zero") << 0.0 << "0" << "0";
  // Negative zero compares equal to zero but carries a sign bit; neither form may show it as "-0".
  QTest::newRow("negative zero") << -0.0 << "0" << "0";
  QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3" << "0.3";
  QTest::newRow("0.0001") << 0.0001 << "0.0001" << "0.0001";
  // From here the two forms part: FloatToStr turns to an exponent for very small and very large
  // values, while SqlNumber writes plain digits.
  QTest::newRow("0.00001") << 0.00001 << "1E-5" << "0.00001";
  // 1e15 has sixteen integer digits, one more than the fifteen kept, so FloatToStr uses an
  // exponent; the fifteen-digit row below still prints in full.
  QTest::newRow("1e15") << 1e15 << "1E15" << "1000000000000000";
  QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345" << "123456789012345";
}

void TestFormats::generalForms() {
  QFETCH(double, value);
  QFETCH(QString, floatToStr);
  QFETCH(QString, sql);
  QCOMPARE(ui::FloatToStr(value), floatToStr);
  QCOMPARE(ui::SqlNumber(value), sql);
}

void TestFormats::formatDateTime_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QDateTime>("value");
  QTest::addColumn<QString>("text");
  // The three samples cover the awkward cases: 19 h with 7 ms for the 12-hour clock and padding, a
  // leap day in the hour after midnight, and a Sunday at exactly noon.
  const QDateTime evening(QDate(2026, 12, 9), QTime(19, 45, 3, 7));
  const QDateTime morning(QDate(2024, 2, 29), QTime(0, 5, 9, 250));
  const QDateTime noon(QDate(2025, 1, 5), QTime(12, 0, 0));

  QTest::newRow("screen date-time") << "dd/mm/yyyy hh:nn:ss" << evening << "09/12/2026 19:45:03";
  QTest::newRow("sql timestamp") << "mm/dd/yyyy hh:nn:ss" << evening << "12/09/2026 19:45:03";
  // "mm" right after hours is minutes.
  QTest::newRow("mm after hh is minutes") << "mm/dd/yyyy hh:mm:ss" << evening << "12/09/2026 19:45:03";
  QTest::newRow("hh:mm") << "hh:mm" << morning << "00:05";
  // Only an mm that follows hours means minutes; after nn it is the month again, here 02 for
  // February.
  QTest::newRow("mm after nn is month") << "hh:nn mm" << morning << "00:05 02";
  QTest::newRow("short numbers") << "d/m/yy h:n:s" << morning << "29/2/24 0:5:9";
  QTest::newRow("milliseconds") << "ss.zzz" << morning << "09.250";
  QTest::newRow("milliseconds short") << "s.z" << evening << "3.7";
  // The quotes are needed: a bare "de" would have its d read as the day number.
  QTest::newRow("names") << "dddd d 'de' mmmm 'de' yyyy" << evening << "miércoles 9 de diciembre de 2026";
  QTest::newRow("short names") << "ddd dd-mmm" << morning << "jue 29-feb";
  QTest::newRow("sunday") << "dddd" << noon << "domingo";
  QTest::newRow("quoted T") << "yyyy-mm-dd\"T\"hh:nn:ss" << evening << "2026-12-09T19:45:03";
  QTest::newRow("backup name") << "ddmm-hhnn" << evening << "0912-1945";
  // The marker stands after the h yet changes it from 19 to 7, so the whole pattern has to be
  // known before the hour is written. The case of the result follows the case of the marker.
  QTest::newRow("am/pm evening") << "h:nn am/pm" << evening << "7:45 pm";
  // Hour 0 is 12 on the 12-hour clock, and noon below is 12 pm, so a plain hour modulo 12 would be
  // wrong for both.
  QTest::newRow("AM/PM midnight") << "hh:nn AM/PM" << morning << "12:05 AM";
  QTest::newRow("am/pm noon") << "h am/pm" << noon << "12 pm";
  QTest::newRow("a/p") << "h a/p" << evening << "7 p";
  QTest::newRow("am/pm in quotes does not switch") << "hh 'am/pm'" << evening << "19 am/pm";
  QTest::newRow("ddddd short date") << "ddddd" << evening << "09/12/2026";
  QTest::newRow("dddddd long date") << "dddddd" << evening << "miércoles, 9 de diciembre de 2026";
  QTest::newRow("c with time") << "c" << evening << "09/12/2026 19:45:03";
  // At exactly midnight the c pattern leaves the time out and gives the date alone.
  QTest::newRow("c at midnight") << "c" << QDateTime(QDate(2026, 12, 9), QTime(0, 0)) << "09/12/2026";
  QTest::newRow("t tt") << "t|tt" << evening << "19:45|19:45:03";
  QTest::newRow("other text literal") << "[yyyy]" << evening << "[2026]";
  QTest::newRow("invalid") << "dd/mm/yyyy" << QDateTime() << "";
}

void TestFormats::formatDateTime() {
  QFETCH(QString, pattern);
  QFETCH(QDateTime, value);
  QFETCH(QString, text);
  QCOMPARE(ui::FormatDateTime(pattern, value), text);
}

void TestFormats::dateAndTimeOverloads() {
  // A date alone is formatted as midnight of that day; a null date, tested last, gives an empty
  // text and raises nothing.
  QCOMPARE(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), QDate(2026, 1, 31)),
           QStringLiteral("31/01/2026 00:00"));
  QCOMPARE(ui::FormatDateTime(QStringLiteral("hh:nn:ss"), QTime(7, 8, 9)), QStringLiteral("07:08:09"));
  QCOMPARE(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDate()), QString());
}

void TestFormats::namesInSpanish() {
  QCOMPARE(ui::LongMonthName(1), QStringLiteral("enero"));
  QCOMPARE(ui::LongMonthName(9), QStringLiteral("septiembre"));
  QCOMPARE(ui::ShortMonthName(12), QStringLiteral("dic"));
  // Day numbers start at 1 for Sunday, so 2 is lunes and 7 is sábado. QDate::dayOfWeek() starts at
  // 1 for Monday, so its result cannot be passed here as it is.
  QCOMPARE(ui::LongDayName(2), QStringLiteral("lunes"));
  QCOMPARE(ui::LongDayName(7), QStringLiteral("sábado"));
  QCOMPARE(ui::ShortDayName(4), QStringLiteral("mié"));
  // A month number past 12 gives an empty text.
  QCOMPARE(ui::LongMonthName(13), QString());
}

void TestFormats::sqlLiterals() {
  QCOMPARE(ui::SqlDate(QDate(2026, 3, 4)), QStringLiteral("03/04/2026"));
  // SQL dates put the month first, unlike the screen form. The 999 milliseconds are dropped, not
  // rounded up to second 4.
  QCOMPARE(ui::SqlTimestamp(QDateTime(QDate(2026, 12, 9), QTime(7, 5, 3, 999))),
           QStringLiteral("12/09/2026 07:05:03"));
  QCOMPARE(ui::SqlTime(QTime(23, 59, 58)), QStringLiteral("23:59:58"));
  QCOMPARE(ui::SqlNumber(cur("1234.5")), QStringLiteral("1234.5"));
  // The smallest amount is written in plain decimals, with no exponent.
  QCOMPARE(ui::SqlNumber(cur("-0.0001")), QStringLiteral("-0.0001"));
  QCOMPARE(ui::SqlNumber(Currency(3)), QStringLiteral("3"));
  QCOMPARE(ui::SqlNumber(Currency::fromRaw(std::numeric_limits<qint64>::min())),
           QStringLiteral("-922337203685477.5808"));
}

void TestFormats::strToFloat_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("expected");   // -999 is the default
  QTest::newRow("grouped") << "1,234.50" << 1234.5;
  QTest::newRow("plain") << "1234.5" << 1234.5;
  QTest::newRow("blanks") << "  12 " << 12.0;
  QTest::newRow("negative") << "-0.5" << -0.5;
  QTest::newRow("plus") << "+7" << 7.0;
  QTest::newRow("no integer part") << ".25" << 0.25;
  QTest::newRow("exponent") << "1.5E3" << 1500.0;
  QTest::newRow("negative exponent") << "25e-2" << 0.25;
  QTest::newRow("millions") << "1,000,000" << 1000000.0;
  // A comma is accepted only between proper groups of three digits, so "12,5" is refused instead
  // of being taken as 12.5 or 125.
  QTest::newRow("decimal comma") << "12,5" << -999.0;
  QTest::newRow("bad group") << "1,23.5" << -999.0;
  QTest::newRow("empty") << "" << -999.0;
  QTest::newRow("point") << "." << -999.0;
  QTest::newRow("letters") << "abc" << -999.0;
  QTest::newRow("trailing text") << "12kg" << -999.0;
  // Many number parsers accept "inf"; here it counts as text that is not a number. In the same way
  // 1e400, beyond the range of a double, gives the default and not infinity.
  QTest::newRow("inf") << "inf" << -999.0;
  QTest::newRow("exponent without digits") << "1e" << -999.0;
  QTest::newRow("too big") << "1e400" << -999.0;
}

void TestFormats::strToFloat() {
  QFETCH(QString, text);
  QFETCH(double, expected);
  QCOMPARE(ui::StrToFloatDef(text, -999.0), expected);
}

void TestFormats::strToCurr_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("raw");   // -1 is the default
  QTest::newRow("grouped") << "1,234.50" << qint64(12345000);
  QTest::newRow("plain") << "1234.5" << qint64(12345000);
  // Money keeps four decimals, so the fifth is rounded: 0.12345 becomes 1235 ten-thousandths, that
  // is 0.1235.
  QTest::newRow("five decimals") << "0.12345" << qint64(1235);
  QTest::newRow("decimal comma") << "12,5" << qint64(-1);
  // An exponent is refused for money although StrToFloatDef accepts one.
  QTest::newRow("exponent") << "1e3" << qint64(-1);
  QTest::newRow("empty") << "" << qint64(-1);
}

void TestFormats::strToCurr() {
  QFETCH(QString, text);
  QFETCH(qint64, raw);
  QCOMPARE(ui::StrToCurrDef(text, Currency::fromRaw(-1)).raw(), raw);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it or its meta-object would not be defined at link time.
TOLVAR_QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
