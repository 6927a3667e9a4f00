// Currency: conversions from double under each rounding mode, exact text parsing,
// 128-bit products and quotients, rounding and the two text forms.
#include "support/Programa.h"
#include "platform/money/Currency.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

using money::Currency;
using money::RoundingMode;


namespace {
// Raw counts are ten-thousandths held in 64 bits, so this limit reads 922337203685477.5807. The
// negative limit is one count further from zero, which is why min needs rows of its own below.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

// Checks Currency through its raw 64-bit count of ten-thousandths, so a result off by a single
// count fails. Qt Test runs a slot once for each row of its _data partner, and QFETCH finds a
// column by the name and type given to addColumn, so the two must change together. Expected values
// are written out as literals or simple arithmetic on them, and the rounding rules are told apart
// by ties and negative amounts.
class TestCurrency : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Qt Test calls this after each test function and each data row, even a failed one. Without it a
  // thread mode left on Down would leak into later tests, and fromDoubleUsesThreadMode would fail
  // on its first check.
  void cleanup() { money::setThreadRoundingMode(RoundingMode::Nearest); }

  void fromDouble_data();
  void fromDouble();
  void doubleRoundTrip_data();
  void doubleRoundTrip();
  void fromDoubleUsesThreadMode();
  void roundingModeIsPerThread();
  void fromDoubleOutOfRange_data();
  void fromDoubleOutOfRange();

  void parse_data();
  void parse();
  void parseRejects_data();
  void parseRejects();
  void textRoundTrip_data();
  void textRoundTrip();

  void toString_data();
  void toString();

  void multiplyDivide_data();
  void multiplyDivide();
  void multiplyDivideByMode_data();
  void multiplyDivideByMode();
  void arithmeticFaults();
  void checkedArithmetic_data();
  void checkedArithmetic();
  void mulDiv_data();
  void mulDiv();
  void mulDivFaults();

  void roundTo_data();
  void roundTo();
  void roundToByMode_data();
  void roundToByMode();
};

// Down means toward minus infinity and Truncate toward zero, so the two agree on positive amounts
// and part on negative ones: -19.99 goes to -199900 down but to -199899 truncated.
void TestCurrency::fromDouble_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<RoundingMode>("mode");
  QTest::addColumn<qint64>("raw");

  // 19.99 is 19.98999999999999843...: times 10000 it lies just below 199900,
  // so only the modes that round up or to nearest get the cents back.
  QTest::newRow("19.99 nearest") << 19.99 << RoundingMode::Nearest << qint64(199900);
  QTest::newRow("19.99 down") << 19.99 << RoundingMode::Down << qint64(199899);
  QTest::newRow("19.99 up") << 19.99 << RoundingMode::Up << qint64(199900);
  QTest::newRow("19.99 truncate") << 19.99 << RoundingMode::Truncate << qint64(199899);
  QTest::newRow("-19.99 nearest") << -19.99 << RoundingMode::Nearest << qint64(-199900);
  QTest::newRow("-19.99 down") << -19.99 << RoundingMode::Down << qint64(-199900);
  QTest::newRow("-19.99 up") << -19.99 << RoundingMode::Up << qint64(-199899);
  QTest::newRow("-19.99 truncate") << -19.99 << RoundingMode::Truncate << qint64(-199899);
  // 0.0001 is a hair above: up gives two ten-thousandths.
  QTest::newRow("0.0001 nearest") << 0.0001 << RoundingMode::Nearest << qint64(1);
  QTest::newRow("0.0001 down") << 0.0001 << RoundingMode::Down << qint64(1);
  // The double nearest 0.0001, times 10000, is about 1.00000000000000005. A double product rounded
  // to nearest would be exactly 1.0 and give 1 here, so the conversion must round from the exact
  // value.
  QTest::newRow("0.0001 up") << 0.0001 << RoundingMode::Up << qint64(2);
  // Exact values do not depend on the mode.
  QTest::newRow("-0.5 nearest") << -0.5 << RoundingMode::Nearest << qint64(-5000);
  QTest::newRow("-0.5 down") << -0.5 << RoundingMode::Down << qint64(-5000);
  QTest::newRow("-0.5 up") << -0.5 << RoundingMode::Up << qint64(-5000);
  QTest::newRow("0 down") << 0.0 << RoundingMode::Down << qint64(0);
  // 1/32 and 3/32 scale to exact halves (312.5, 937.5): nearest goes to even.
  QTest::newRow("1/32 nearest") << 0.03125 << RoundingMode::Nearest << qint64(312);
  QTest::newRow("3/32 nearest") << 0.09375 << RoundingMode::Nearest << qint64(938);
  QTest::newRow("-1/32 nearest") << -0.03125 << RoundingMode::Nearest << qint64(-312);
  QTest::newRow("1/32 down") << 0.03125 << RoundingMode::Down << qint64(312);
  QTest::newRow("1/32 up") << 0.03125 << RoundingMode::Up << qint64(313);
  // An exact -312.5 separates the two modes: Down moves away from zero to -313, while Truncate in
  // the next row stays on -312.
  QTest::newRow("-1/32 down") << -0.03125 << RoundingMode::Down << qint64(-313);
  QTest::newRow("-1/32 truncate") << -0.03125 << RoundingMode::Truncate << qint64(-312);
  // Large amounts keep every ten-thousandth a double can carry.
  QTest::newRow("123456789.1234 nearest") << 123456789.1234 << RoundingMode::Nearest << qint64(1234567891234);
  // 99999999999999.9999 has no double of its own; the nearest is 1e14.
  QTest::newRow("99999999999999.9999") << 99999999999999.9999 << RoundingMode::Nearest
                                       << qint64(1000000000000000000);
  // Doubles of this size are 0.125 apart, so the whole number is exact. Its count lies 5807 below
  // the 64-bit maximum and must still be accepted.
  QTest::newRow("near the top") << 922337203685477.0 << RoundingMode::Nearest << qint64(9223372036854770000);
}

void TestCurrency::fromDouble() {
  QFETCH(double, value);
  QFETCH(RoundingMode, mode);
  QFETCH(qint64, raw);
  QCOMPARE(Currency::fromDouble(value, mode).raw(), raw);
}

void TestCurrency::doubleRoundTrip_data() {
  QTest::addColumn<double>("value");
  QTest::newRow("0.0001") << 0.0001;
  QTest::newRow("19.99") << 19.99;
  QTest::newRow("-0.5") << -0.5;
  QTest::newRow("-1234.5678") << -1234.5678;
  QTest::newRow("123456789.1234") << 123456789.1234;
}

// A double that is the nearest to a four-decimal amount comes back unchanged.
void TestCurrency::doubleRoundTrip() {
  QFETCH(double, value);
  // Nearest is what makes the way back work: 19.99 becomes 199900 and then 19.99 again, whereas
  // Down would store 199899 and return 19.9899.
  QCOMPARE(Currency::fromDouble(value, RoundingMode::Nearest).toDouble(), value);
}

// The one-argument fromDouble takes its mode from the calling thread. The Down set here is left in
// place at the end, and cleanup() puts Nearest back.
void TestCurrency::fromDoubleUsesThreadMode() {
  QCOMPARE(money::threadRoundingMode(), RoundingMode::Nearest);
  QCOMPARE(Currency::fromDouble(19.99).raw(), qint64(199900));
  money::setThreadRoundingMode(RoundingMode::Down);
  QCOMPARE(money::threadRoundingMode(), RoundingMode::Down);
  QCOMPARE(Currency::fromDouble(19.99).raw(), qint64(199899));
  // The explicit mode wins over the thread's.
  QCOMPARE(Currency::fromDouble(19.99, RoundingMode::Nearest).raw(), qint64(199900));
}

// A new thread starts on Nearest whatever mode its creator has set, and what the worker does
// leaves the creator's Down alone.
void TestCurrency::roundingModeIsPerThread() {
  money::setThreadRoundingMode(RoundingMode::Down);
  // Starts on the wrong answer, so the comparison below fails if the worker never writes its mode.
  RoundingMode workerMode = RoundingMode::Down;
  int64_t workerRaw = 0;
  // The worker only records values. A failing QCOMPARE returns from the function it stands in,
  // which here would be the lambda and not the test.
  std::thread worker([&] {
    workerMode = money::threadRoundingMode();
    workerRaw = Currency::fromDouble(19.99).raw();
  });
  // The join must come before the comparisons: it makes the worker's writes visible here and ends
  // its use of these locals.
  worker.join();
  QCOMPARE(workerMode, RoundingMode::Nearest);
  QCOMPARE(workerRaw, int64_t(199900));
  QCOMPARE(money::threadRoundingMode(), RoundingMode::Down);
  QCOMPARE(Currency::fromDouble(19.99).raw(), qint64(199899));
}

void TestCurrency::fromDoubleOutOfRange_data() {
  QTest::addColumn<double>("value");
  QTest::newRow("1e15") << 1e15;
  QTest::newRow("-1e15") << -1e15;
  // With doubles 0.125 apart at this size, the literal becomes 922337203685477.625, whose count
  // ends in 6250 where the maximum ends in 5807.
  QTest::newRow("2^63 / 10000") << 922337203685477.5808;   // rounds to a double at or above the limit
  QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
  // Ordered comparisons with NaN are false, so a check that only asks whether the value is too
  // large or too small would let it through.
  QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
}

void TestCurrency::fromDoubleOutOfRange() {
  QFETCH(double, value);
  QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::fromDouble(value, RoundingMode::Nearest));
}

void TestCurrency::parse_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("raw");
  QTest::newRow("cents") << "19.99" << qint64(199900);
  QTest::newRow("smallest") << "0.0001" << qint64(1);
  // Blanks around the number are dropped; parseRejects has the case of a blank inside it, which is
  // refused.
  QTest::newRow("negative half, blanks") << "  -0.5 " << qint64(-5000);
  QTest::newRow("plus sign") << "+3" << qint64(30000);
  QTest::newRow("thousands") << "1,234.50" << qint64(12345000);
  QTest::newRow("millions") << "-12,345,678.9" << qint64(-123456789000);
  QTest::newRow("no integer part") << ".5" << qint64(5000);
  QTest::newRow("no fraction") << "5." << qint64(50000);
  // The limit is on the value, not on the length: this text has far more integer digits than the
  // 15 of the maximum and still parses.
  QTest::newRow("leading zeros") << "000000000000000000000007" << qint64(70000);
  QTest::newRow("negative zero") << "-0" << qint64(0);
  // Past four decimals: half away from zero, decided by the fifth.
  QTest::newRow("fifth 5 up") << "0.00005" << qint64(1);
  QTest::newRow("fifth 5 negative") << "-0.00005" << qint64(-1);
  // Only the fifth decimal decides. Rounding digit by digit from the right would carry the nines
  // up into the 4, make it a 5 and give 1.
  QTest::newRow("fifth 4") << "0.0000499999" << qint64(0);
  // The exact count is 12345.5, which ties-to-even would also take to 12346. The 0.00005 rows are
  // the ones that prove half away from zero, since even would give 0 there.
  QTest::newRow("1.23455") << "1.23455" << qint64(12346);
  QTest::newRow("-1.23455") << "-1.23455" << qint64(-12346);
  // 99999.5 counts round to 100000, so the carry runs through all the decimals into the integer
  // part.
  QTest::newRow("carry") << "9.99995" << qint64(100000);
  QTest::newRow("max") << "922337203685477.5807" << kMax;
  // The fifth decimal is 4, so the amount rounds down onto the maximum. With a 5 in that place it
  // is refused, as parseRejects shows.
  QTest::newRow("max, extra digits down") << "922337203685477.58074999" << kMax;
  // The magnitude is 9223372036854775808 counts, one more than a positive qint64 holds, so it
  // cannot be built as a positive qint64 and negated afterwards.
  QTest::newRow("min") << "-922337203685477.5808" << kMin;
  QTest::newRow("max with commas") << "922,337,203,685,477.5807" << kMax;
}

void TestCurrency::parse() {
  QFETCH(QString, text);
  QFETCH(qint64, raw);
  const auto value = Currency::parse(text);
  // Must come before the value is read: a failing QVERIFY returns from the test, so an empty
  // optional is not dereferenced.
  QVERIFY(value.has_value());
  QCOMPARE(value->raw(), raw);
}

// The text is taken whole or not at all, with no partial result for "12a" or "1e3". Commas may
// only split the integer part, into a first group of one to three digits and then groups of
// exactly three.
void TestCurrency::parseRejects_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << "";
  QTest::newRow("blanks") << "   ";
  QTest::newRow("sign only") << "-";
  QTest::newRow("point only") << ".";
  QTest::newRow("two points") << "1.2.3";
  // The comma is a thousands separator only. If commas were simply stripped, this text would be
  // read as 125.
  QTest::newRow("decimal comma") << "12,5";
  QTest::newRow("short group") << "1,23";
  QTest::newRow("long group") << "1,2345";
  QTest::newRow("first group too long") << "1234,567";
  QTest::newRow("leading comma") << ",123";
  QTest::newRow("double comma") << "1,,234";
  QTest::newRow("comma in fraction") << "1.234,5";
  QTest::newRow("inner blank") << "1 234";
  QTest::newRow("letters") << "abc";
  QTest::newRow("trailing letter") << "12a";
  QTest::newRow("exponent") << "1e3";
  QTest::newRow("two signs") << "--1";
  QTest::newRow("sign after") << "1-";
  QTest::newRow("just over max") << "922337203685477.5808";
  // The first four decimals alone are the maximum, but the fifth rounds them up to .5808. The
  // range has to be checked on the rounded count.
  QTest::newRow("rounds over max") << "922337203685477.58075";
  QTest::newRow("just under min") << "-922337203685477.5809";
  QTest::newRow("huge") << "100000000000000000000000";
}

// Bad text is reported by an empty optional, not by an exception, unlike an out-of-range
// fromDouble.
void TestCurrency::parseRejects() {
  QFETCH(QString, text);
  QVERIFY(!Currency::parse(text).has_value());
}

// The SQL text has exactly four decimals and no thousands commas, whatever form the amount was
// typed in.
void TestCurrency::textRoundTrip_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("sql");
  QTest::newRow("0.0001") << "0.0001" << "0.0001";
  QTest::newRow("19.99") << "19.99" << "19.9900";
  QTest::newRow("-0.5") << "-0.5" << "-0.5000";
  // The integer part is zero and cannot carry the sign, so the minus must be written separately
  // from it.
  QTest::newRow("-0.0001") << "-0.0001" << "-0.0001";
  QTest::newRow("zero") << "0" << "0.0000";
  // As text this amount keeps its last digit, while fromDouble turns the same literal into 1e14.
  QTest::newRow("99999999999999.9999") << "99999999999999.9999" << "99999999999999.9999";
  QTest::newRow("min") << "-922337203685477.5808" << "-922337203685477.5808";
}

void TestCurrency::textRoundTrip() {
  QFETCH(QString, text);
  QFETCH(QString, sql);
  const auto value = Currency::parse(text);
  QVERIFY(value.has_value());
  QCOMPARE(value->toSqlText(), sql);
  // Parsing the SQL text again must give the same count, so an amount loses nothing by passing
  // through that form.
  const auto back = Currency::parse(value->toSqlText());
  QVERIFY(back.has_value());
  QCOMPARE(back->raw(), value->raw());
}

// The display text has two decimals and thousands commas, and rounds half away from zero: 10050
// counts are 1.005 and show as 1.01, where ties-to-even would show 1.00.
void TestCurrency::toString_data() {
  QTest::addColumn<qint64>("raw");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << qint64(0) << "0.00";
  QTest::newRow("-1,234.50") << qint64(-12345000) << "-1,234.50";
  QTest::newRow("hundreds no comma") << qint64(9990000) << "999.00";
  QTest::newRow("thousand") << qint64(10000000) << "1,000.00";
  QTest::newRow("half cent up") << qint64(10050) << "1.01";
  QTest::newRow("under half cent") << qint64(10049) << "1.00";
  QTest::newRow("negative half cent") << qint64(-50) << "-0.01";
  // The sign depends on the rounded amount: -0.0049 shows as zero without a minus, while -0.0050
  // one row above still shows -0.01.
  QTest::newRow("negative to zero, no sign") << qint64(-49) << "0.00";
  // 999.995 rounds to 1000.00, so rounding has to happen before the commas are placed.
  QTest::newRow("carry into thousands") << qint64(9999950) << "1,000.00";
  QTest::newRow("99999999999999.9999") << qint64(999999999999999999) << "100,000,000,000,000.00";
  QTest::newRow("max") << kMax << "922,337,203,685,477.58";
  QTest::newRow("min") << kMin << "-922,337,203,685,477.58";
}

void TestCurrency::toString() {
  QFETCH(qint64, raw);
  QFETCH(QString, text);
  QCOMPARE(Currency::fromRaw(raw).toString(), text);
}

// Both operands carry the factor 10000, so a product is divided by it once and a quotient
// multiplied by it: 199900 x 30000 / 10000 = 599700, and 199900 x 10000 / 30000 = 66633.33, kept
// as 66633.
void TestCurrency::multiplyDivide_data() {
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("b");
  QTest::addColumn<QString>("product");
  QTest::addColumn<QString>("quotient");
  QTest::newRow("price x qty") << "19.99" << "3" << "59.9700" << "6.6633";
  QTest::newRow("half of smallest") << "0.0001" << "0.5" << "0.0001" << "0.0002";
  QTest::newRow("negative half") << "-0.0001" << "0.5" << "-0.0001" << "-0.0002";
  QTest::newRow("below half") << "0.0001" << "0.4999" << "0.0000" << "0.0002";
  QTest::newRow("thirds") << "20" << "3" << "60.0000" << "6.6667";
  QTest::newRow("negative thirds") << "-20" << "3" << "-60.0000" << "-6.6667";
  QTest::newRow("both negative") << "-10" << "-3" << "30.0000" << "3.3333";
  QTest::newRow("tax 16%") << "1234.56" << "0.16" << "197.5296" << "7716.0000";
  // Operands whose raw product overflows 64 bits still multiply exactly.
  QTest::newRow("large") << "900000000000.1234" << "1000" << "900000000000123.4000" << "900000000.0001";
}

void TestCurrency::multiplyDivide() {
  QFETCH(QString, a);
  QFETCH(QString, b);
  QFETCH(QString, product);
  QFETCH(QString, quotient);
  const Currency x = *Currency::parse(a);
  const Currency y = *Currency::parse(b);
  // The operators round half away from zero and do not follow the thread's mode, which is Nearest
  // here: 0.0001 x 0.5 is half a count and gives 0.0001, where ties-to-even would give 0.
  QCOMPARE((x * y).toSqlText(), product);
  QCOMPARE((x / y).toSqlText(), quotient);
}

void TestCurrency::multiplyDivideByMode_data() {
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("b");
  QTest::addColumn<RoundingMode>("mode");
  QTest::addColumn<QString>("product");
  QTest::addColumn<QString>("quotient");
  // 1.2345 * 0.5 = 0.61725, 1.2345 / 7 = 0.176357...
  QTest::newRow("nearest even") << "1.2345" << "0.5" << RoundingMode::Nearest << "0.6172" << "2.4690";
  QTest::newRow("down") << "1.2345" << "7" << RoundingMode::Down << "8.6415" << "0.1763";
  QTest::newRow("down negative") << "-1.2345" << "7" << RoundingMode::Down << "-8.6415" << "-0.1764";
  QTest::newRow("up") << "1.2345" << "7" << RoundingMode::Up << "8.6415" << "0.1764";
  // The product is exactly -6172.5 counts. Truncate keeps -6172, where Down would go to -6173.
  QTest::newRow("truncate negative") << "-1.2345" << "0.5" << RoundingMode::Truncate << "-0.6172" << "-2.4690";
  QTest::newRow("down half") << "1.2345" << "0.5" << RoundingMode::Down << "0.6172" << "2.4690";
  QTest::newRow("up half") << "1.2345" << "0.5" << RoundingMode::Up << "0.6173" << "2.4690";
}

void TestCurrency::multiplyDivideByMode() {
  QFETCH(QString, a);
  QFETCH(QString, b);
  QFETCH(RoundingMode, mode);
  QFETCH(QString, product);
  QFETCH(QString, quotient);
  const Currency x = *Currency::parse(a);
  const Currency y = *Currency::parse(b);
  QCOMPARE(x.multiply(y, mode).toSqlText(), product);
  QCOMPARE(x.divide(y, mode).toSqlText(), quotient);
}

void TestCurrency::arithmeticFaults() {
  const Currency one(1);
  QVERIFY_THROWS_EXCEPTION(std::domain_error, one / Currency());
  QVERIFY_THROWS_EXCEPTION(std::domain_error, one.divide(Currency(), RoundingMode::Down));
  const Currency big = *Currency::parse("100000000000");
  // 10^15 counts squared and divided by 10000 is 10^26, far over the limit of about 9.22 x 10^18.
  // The exception must match std::overflow_error here and money::ECurrencyOverflow for the
  // products in checkedArithmetic.
  QVERIFY_THROWS_EXCEPTION(std::overflow_error, big * big);
  // Division can overflow too: dividing by one ten-thousandth multiplies the amount by 10000,
  // giving 10^19 counts.
  QVERIFY_THROWS_EXCEPTION(std::overflow_error, big / Currency::fromRaw(1));
  // .5807 rounds up to the next whole unit, 922337203685478, whose count is past the maximum.
  QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::fromRaw(kMax).roundTo(0));
}

// Currency's own operators never wrap: a sum, difference, negation or product that leaves the
// range throws ECurrencyOverflow (ten lines of 10,000,000 x $10,000,000 would otherwise add up
// to a negative total); one that just fits is exact. Each case runs through the plain operator
// and its compound form.
void TestCurrency::checkedArithmetic_data() {
  // '+', '-' and '*' are the operators themselves, '~' is negation, which ignores b, and 'n'
  // multiplies by b as a plain integer.
  QTest::addColumn<char>("op");
  QTest::addColumn<qint64>("a");
  QTest::addColumn<qint64>("b");
  QTest::addColumn<bool>("fits");
  // Read only when fits is true. Overflowing rows put 0 here because Qt Test wants a value for
  // each column.
  QTest::addColumn<qint64>("result");
  const qint64 line = 1000000000000000000LL;   // 10,000,000 x $10,000,000 in ten-thousandths
  const qint64 kMin = std::numeric_limits<qint64>::min();
  QTest::newRow("nine lines plus one") << '+' << 9 * line << line << false << qint64(0);
  QTest::newRow("eight lines plus one") << '+' << 8 * line << line << true << 9 * line;
  QTest::newRow("max plus a ten-thousandth") << '+' << kMax << qint64(1) << false << qint64(0);
  QTest::newRow("min plus minus a ten-thousandth") << '+' << kMin << qint64(-1) << false << qint64(0);
  // Operands of opposite signs cannot leave the range when added, so even the two extremes must
  // give an exact -1.
  QTest::newRow("max plus min") << '+' << kMax << kMin << true << qint64(-1);
  QTest::newRow("min minus a ten-thousandth") << '-' << kMin << qint64(1) << false << qint64(0);
  QTest::newRow("a refund below min") << '-' << -9 * line << line << false << qint64(0);
  // The result would be 2^63, one count above the maximum. Negating min and multiplying it by -1,
  // further down, meet the same limit.
  QTest::newRow("zero minus min") << '-' << qint64(0) << kMin << false << qint64(0);
  QTest::newRow("max minus max") << '-' << kMax << kMax << true << qint64(0);
  QTest::newRow("minus min") << '~' << kMin << qint64(0) << false << qint64(0);
  QTest::newRow("minus max") << '~' << kMax << qint64(0) << true << -kMax;
  // The raw product is 10^22, beyond 64 bits, but after the division by 10000 it is 10^18 and
  // fits. Overflow is judged on the final count, not on the intermediate one.
  QTest::newRow("10,000,000 x $10,000,000") << '*' << 100000000000LL << 100000000000LL << true << line;
  QTest::newRow("10,000,000 x $1,000,000,000") << '*' << 100000000000LL << 10000000000000LL << false << qint64(0);
  QTest::newRow("-10,000,000 x $1,000,000,000") << '*' << -100000000000LL << 10000000000000LL << false << qint64(0);
  QTest::newRow("times 10") << 'n' << line << qint64(10) << false << qint64(0);
  QTest::newRow("times 9") << 'n' << line << qint64(9) << true << 9 * line;
  QTest::newRow("min times -1") << 'n' << kMin << qint64(-1) << false << qint64(0);
}

void TestCurrency::checkedArithmetic() {
  QFETCH(char, op);
  QFETCH(qint64, a);
  QFETCH(qint64, b);
  QFETCH(bool, fits);
  QFETCH(qint64, result);
  const Currency x = Currency::fromRaw(a);
  const Currency y = Currency::fromRaw(b);
  auto run = [&]() -> Currency {
    switch (op) {
    case '+': return x + y;
    case '-': return x - y;
    case '~': return -x;
    case '*': return x * y;
    // Uses b and not y: as a Currency, a b of 9 would be 0.0009, while this row needs nine whole
    // times.
    default: return x * b;
    }
  };
  // The compound form, where there is one; it leaves the amount untouched when it throws.
  Currency acumulado = x;
  auto compuesto = [&]() {
    if (op == '+') acumulado += y;
    else if (op == '-') acumulado -= y;
  };
  const bool hayCompuesto = op == '+' || op == '-';
  if (fits) {
    QCOMPARE(run().raw(), result);
    if (hayCompuesto) {
      compuesto();
      QCOMPARE(acumulado.raw(), result);
    }
  } else {
    QVERIFY_THROWS_EXCEPTION(money::ECurrencyOverflow, run());
    if (hayCompuesto) {
      QVERIFY_THROWS_EXCEPTION(money::ECurrencyOverflow, compuesto());
      // The failed += or -= must have left the old count in place, so a caller that catches the
      // exception still holds a valid total.
      QCOMPARE(acumulado.raw(), a);
    }
  }
}

// Each row gives a x b / c as a raw count under five rules. The form without a mode and Nearest
// differ only on exact ties, and there only when the even neighbour is the one closer to zero.
void TestCurrency::mulDiv_data() {
  QTest::addColumn<qint64>("a");
  QTest::addColumn<qint64>("b");
  QTest::addColumn<qint64>("c");
  QTest::addColumn<qint64>("halfAway");   // without a mode
  QTest::addColumn<qint64>("nearest");
  QTest::addColumn<qint64>("down");
  QTest::addColumn<qint64>("up");
  QTest::addColumn<qint64>("truncate");
  QTest::newRow("exact") << qint64(6) << qint64(7) << qint64(3) << qint64(14) << qint64(14) << qint64(14) << qint64(14)
                         << qint64(14);
  // 2.5: half away from zero goes up, ties to even stay on 2.
  QTest::newRow("tie below an odd count") << qint64(5) << qint64(1) << qint64(2) << qint64(3) << qint64(2) << qint64(2)
                                          << qint64(3) << qint64(2);
  // 3.5: both halves agree on 4.
  QTest::newRow("tie below an even count") << qint64(7) << qint64(1) << qint64(2) << qint64(4) << qint64(4) << qint64(3)
                                           << qint64(4) << qint64(3);
  QTest::newRow("negative tie") << qint64(-5) << qint64(1) << qint64(2) << qint64(-3) << qint64(-2) << qint64(-3)
                                << qint64(-2) << qint64(-2);
  // The sign of the quotient counts, not which operand is negative: this is -2.5 again and must
  // match the row above in all five columns.
  QTest::newRow("negative divisor tie") << qint64(5) << qint64(1) << qint64(-2) << qint64(-3) << qint64(-2) << qint64(-3)
                                        << qint64(-2) << qint64(-2);
  // 0.1234 of a count: Up still goes to 1, because any positive remainder is enough for it.
  QTest::newRow("below half") << qint64(1234) << qint64(1) << qint64(10000) << qint64(0) << qint64(0) << qint64(0)
                              << qint64(1) << qint64(0);
  QTest::newRow("above half") << qint64(2) << qint64(1) << qint64(3) << qint64(1) << qint64(1) << qint64(0) << qint64(1)
                              << qint64(0);
  // 120.0000 plus 5 % (percent in ten-thousandths over 1000000).
  QTest::newRow("percentage") << qint64(1200000) << qint64(1050000) << qint64(1000000) << qint64(1260000)
                              << qint64(1260000) << qint64(1260000) << qint64(1260000) << qint64(1260000);
  // The product passes 64 bits and still divides exactly, tie included.
  QTest::newRow("product beyond 64 bits tie")
      << qint64(9000000000000000001) << qint64(2) << qint64(4) << qint64(4500000000000000001)
      << qint64(4500000000000000000) << qint64(4500000000000000000) << qint64(4500000000000000001)
      << qint64(4500000000000000000);
}

void TestCurrency::mulDiv() {
  QFETCH(qint64, a);
  QFETCH(qint64, b);
  QFETCH(qint64, c);
  QFETCH(qint64, halfAway);
  QFETCH(qint64, nearest);
  QFETCH(qint64, down);
  QFETCH(qint64, up);
  QFETCH(qint64, truncate);
  QCOMPARE(Currency::mulDiv(a, b, c).raw(), halfAway);
  QCOMPARE(Currency::mulDiv(a, b, c, RoundingMode::Nearest).raw(), nearest);
  QCOMPARE(Currency::mulDiv(a, b, c, RoundingMode::Down).raw(), down);
  QCOMPARE(Currency::mulDiv(a, b, c, RoundingMode::Up).raw(), up);
  QCOMPARE(Currency::mulDiv(a, b, c, RoundingMode::Truncate).raw(), truncate);
}

void TestCurrency::mulDivFaults() {
  // Integer division by zero is undefined in C++, so the divisor has to be checked before
  // dividing, with and without a mode.
  QVERIFY_THROWS_EXCEPTION(std::domain_error, Currency::mulDiv(1, 1, 0));
  QVERIFY_THROWS_EXCEPTION(std::domain_error, Currency::mulDiv(1, 1, 0, RoundingMode::Down));
  // A result outside the 64-bit counts.
  QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::mulDiv(kMax, 2, 1));
  // A product outside 128 bits.
  const __int128 huge = __int128(1) << 100;
  // The product would be 2^200. Reduced to 128 bits that is 0, which would pass a range check on
  // the quotient, so the overflow must be caught at the multiplication.
  QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::mulDiv(huge, huge, 1, RoundingMode::Nearest));
}

// The count stays in ten-thousandths and becomes a multiple of a step: 100 for 2 decimals, 10 for
// 3, 10000 for 0. Ties go away from zero, so 12345 to 3 decimals is 12350.
void TestCurrency::roundTo_data() {
  QTest::addColumn<qint64>("raw");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<qint64>("expected");
  QTest::newRow("1.005 to 2") << qint64(10050) << 2 << qint64(10100);
  QTest::newRow("-1.005 to 2") << qint64(-10050) << 2 << qint64(-10100);
  QTest::newRow("1.0049 to 2") << qint64(10049) << 2 << qint64(10000);
  QTest::newRow("2.5 to 0") << qint64(25000) << 0 << qint64(30000);
  QTest::newRow("-2.5 to 0") << qint64(-25000) << 0 << qint64(-30000);
  QTest::newRow("0.45 to 1") << qint64(4500) << 1 << qint64(5000);
  QTest::newRow("to 3") << qint64(12345) << 3 << qint64(12350);
  QTest::newRow("to 4 unchanged") << qint64(12345) << 4 << qint64(12345);
  // Four decimals are all an amount holds, so asking for more returns it unchanged instead of
  // failing.
  QTest::newRow("past 4 unchanged") << qint64(-12345) << 6 << qint64(-12345);
}

void TestCurrency::roundTo() {
  QFETCH(qint64, raw);
  QFETCH(int, decimals);
  QFETCH(qint64, expected);
  QCOMPARE(Currency::fromRaw(raw).roundTo(decimals).raw(), expected);
}

void TestCurrency::roundToByMode_data() {
  QTest::addColumn<qint64>("raw");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<RoundingMode>("mode");
  QTest::addColumn<qint64>("expected");
  // 1.005 lies midway between 100 and 101 cents and goes to the even 100; 1.015 in the next row
  // goes up to 102. Without a mode, roundTo takes the same 1.005 to 1.01.
  QTest::newRow("1.005 nearest even") << qint64(10050) << 2 << RoundingMode::Nearest << qint64(10000);
  QTest::newRow("1.015 nearest even") << qint64(10150) << 2 << RoundingMode::Nearest << qint64(10200);
  QTest::newRow("1.0051 nearest") << qint64(10051) << 2 << RoundingMode::Nearest << qint64(10100);
  QTest::newRow("-1.001 down") << qint64(-10010) << 2 << RoundingMode::Down << qint64(-10100);
  QTest::newRow("1.009 down") << qint64(10090) << 2 << RoundingMode::Down << qint64(10000);
  QTest::newRow("1.001 up") << qint64(10010) << 2 << RoundingMode::Up << qint64(10100);
  // Up means toward plus infinity, so a negative amount moves closer to zero and -1.009 becomes
  // -1.00.
  QTest::newRow("-1.009 up") << qint64(-10090) << 2 << RoundingMode::Up << qint64(-10000);
  QTest::newRow("-1.009 truncate") << qint64(-10090) << 2 << RoundingMode::Truncate << qint64(-10000);
  QTest::newRow("99.80 to whole up") << qint64(998000) << 0 << RoundingMode::Up << qint64(1000000);
}

void TestCurrency::roundToByMode() {
  QFETCH(qint64, raw);
  QFETCH(int, decimals);
  QFETCH(RoundingMode, mode);
  QFETCH(qint64, expected);
  QCOMPARE(Currency::fromRaw(raw).roundTo(decimals, mode).raw(), expected);
}

TOLVAR_QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
