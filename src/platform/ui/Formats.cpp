/*
 * Writes numbers, money, dates and times as text following patterns, with Spanish month and day
 * names, and reads numbers back. A double or a Currency first becomes a Decimal, so rounding and
 * layout work on decimal digits. formatDecimal then picks a section of the pattern, scans it into
 * a Layout, rounds to its decimals and renders it. Dates go through appendDateTime, which calls
 * itself for tokens that stand for a whole built-in format. Nothing is kept between calls.
 */
#include "platform/ui/Formats.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace ui {

namespace {

// ---------------------------------------------------------------- decimals

// A number as decimal digits: value = 0.d1d2d3... * 10^exp. No leading or
// trailing zeros in digits; empty digits is zero (never negative).
struct Decimal {
  // 1234.5 is "12345" with exp 4, and 0.05 is "5" with exp -1.
  std::string digits;
  int exp = 0;
  bool negative = false;
  bool isZero() const { return digits.empty(); }
};

// Dropping a leading zero moves the first digit up to the point, so exp falls by one for each;
// trailing zeros do not affect it. "0012" with exp 2 becomes "12" with exp 0. Digits that are all
// zero also lose their sign.
void normalize(Decimal& d) {
  const auto first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d = Decimal{};
    return;
  }
  d.digits.erase(0, first);
  d.exp -= int(first);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

// The double at 15 significant digits. Finite values only.
Decimal decimalOf(double value) {
  // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 comes out as 0.3. Negative zero
  // compares equal to zero and leaves here without a sign.
  Decimal d;
  if (value == 0)
    return d;
  char buf[64];
  // to_chars ignores the C locale, which Qt sets from the environment.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string s(buf, res.ptr);   // "d.dddddddddddddde+XX"
  const auto e = s.find('e');
  // Skips the point at index 1. Scientific form has one digit before the point and Decimal has
  // none, hence the 1 added to the exponent: 1234.5 is written with e+03 and gets exp 4.
  d.digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.exp = std::stoi(s.substr(e + 1)) + 1;
  d.negative = value < 0;
  normalize(d);
  return d;
}

// Works from the raw integer, which counts ten-thousandths, so no amount passes through a double.
// Raw 123450 has six digits, which gives exp 2 and the value 12.345.
Decimal decimalOf(money::Currency value) {
  const int64_t raw = value.raw();
  // Negating as unsigned also works for the lowest int64_t, whose positive counterpart does not
  // fit in the signed type.
  const uint64_t mag = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
  Decimal d;
  d.digits = std::to_string(mag);
  d.exp = int(d.digits.size()) - 4;
  d.negative = raw < 0;
  normalize(d);
  return d;
}

// Rounds to the given number of decimals, half away from zero.
Decimal roundAt(Decimal d, int decimals) {
  if (d.isZero())
    return d;
  // How many of the digits survive. A negative count means that even the first digit lies beyond
  // the place that decides the rounding: 0.004 at one decimal gives -1, so zero.
  const int keep = d.exp + decimals;
  if (keep >= int(d.digits.size()))
    return d;
  if (keep < 0)
    return Decimal{};
  // Judged on decimal digits and not on the binary value, so 1.005 at two decimals gives 1.01.
  // With keep at 0 the first digit decides, and 0.05 at one decimal becomes 0.1.
  const bool up = d.digits[size_t(keep)] >= '5';
  d.digits.resize(size_t(keep));
  if (up) {
    int k = keep - 1;
    // The carry runs left through the nines. 9.996 at two decimals keeps "999", which turns into
    // "000"; a 1 goes in front and exp rises from 1 to 2, giving 10.
    while (k >= 0 && d.digits[size_t(k)] == '9')
      d.digits[size_t(k--)] = '0';
    if (k >= 0) {
      ++d.digits[size_t(k)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp;
    }
  }
  // The cut or the carry can leave zeros at the end, or no digits at all, which Decimal does not
  // allow.
  normalize(d);
  return d;
}

// Digits before the point ("" for a value below one).
QString integerDigits(const Decimal& d) {
  if (d.exp <= 0)
    return QString();
  // Digits hold no trailing zeros, so they may be fewer than the integer places: 1200 is "12" with
  // exp 4 and is padded back here.
  std::string s = d.digits.substr(0, size_t(d.exp));
  s.resize(size_t(d.exp), '0');
  return QString::fromLatin1(s);
}

// All digits after the point, no trailing zeros.
QString fractionDigits(const Decimal& d) {
  // A negative exp counts the zeros between the point and the first digit: 0.05, with exp -1,
  // gives "0" and then "5".
  std::string s;
  if (d.exp < 0)
    s.assign(size_t(-d.exp), '0');
  if (int(d.digits.size()) > d.exp)
    s += d.digits.substr(size_t(std::max(d.exp, 0)));
  return QString::fromLatin1(s);
}

// Writes out all the places and no exponent, however large the value: 1e20 takes 21 digits.
QString fixedText(const Decimal& d) {
  if (d.isZero())
    return QStringLiteral("0");
  QString s = d.negative ? QStringLiteral("-") : QString();
  const QString whole = integerDigits(d);
  s += whole.isEmpty() ? QStringLiteral("0") : whole;
  const QString frac = fractionDigits(d);
  if (!frac.isEmpty())
    s += kDecimalSeparator + frac;
  return s;
}

// 0.0001 has exp -3 and stays fixed, while 0.00001 becomes 1E-5. At the other end 1e15 has exp 16
// and becomes 1E15. The exponent written is one less than exp because one digit goes before the
// point.
QString generalText(const Decimal& d) {
  // Fixed unless the exponent is far out, as FloatToStr does at 15 digits.
  if (d.isZero() || (d.exp <= 15 && d.exp >= -3))
    return fixedText(d);
  QString s = d.negative ? QStringLiteral("-") : QString();
  s += QLatin1Char(d.digits[0]);
  if (d.digits.size() > 1)
    s += kDecimalSeparator + QString::fromLatin1(d.digits.substr(1));
  s += QLatin1Char('E') + QString::number(d.exp - 1);
  return s;
}

QString nonFiniteText(double value) {
  if (std::isnan(value))
    return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---------------------------------------------------------------- number patterns

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// Splits at semicolons outside quotes and leaves the quotes in place for scanSection to remove.
// There is at least one section, even for an empty pattern, so callers may read the first.
QStringList splitSections(const QString& pattern) {
  QStringList sections;
  QString current;
  QChar quote;
  for (const QChar c : pattern) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (isQuote(c)) {
      quote = c;
    } else if (c == QLatin1Char(';')) {
      sections << current;
      current.clear();
      continue;
    }
    current += c;
  }
  sections << current;
  return sections;
}

// A section of a number pattern after scanning. The items keep the pattern's order, so render can
// place literals between digits; the counts tell it how far to pad.
struct Layout {
  enum Kind { IntDigit, FracDigit, Point, Literal };
  struct Item {
    Kind kind;
    QString text;
  };
  std::vector<Item> items;
  // One unquoted comma anywhere in the section turns grouping on; its position does not matter.
  bool thousands = false;
  int intPlaces = 0;
  int decimals = 0;
  int minIntDigits = 0;       // integer places from the first "0" on
  int minDecimals = 0;        // decimal places up to the last "0"
};

Layout scanSection(const QString& section) {
  Layout lay;
  bool afterPoint = false;
  // Numbers the digit places from left to right across the point. In "#,##0.0#" the zeros fall on
  // places 3 and 4 with four integer places, so at least one integer digit and one decimal are
  // shown, and at most two decimals.
  int place = 0;
  int firstZero = -1;
  int lastZero = -1;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    if (isQuote(c)) {
      const qsizetype end = section.indexOf(c, i + 1);
      // A quote left open runs to the end of the section. The loop's own step then moves past the
      // closing quote.
      const qsizetype stop = end < 0 ? section.size() : end;
      lay.items.push_back({Layout::Literal, section.mid(i + 1, stop - i - 1)});
      i = stop;
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      if (c == QLatin1Char('0')) {
        if (firstZero < 0)
          firstZero = place;
        lastZero = place;
      }
      ++place;
      if (afterPoint) {
        ++lay.decimals;
        lay.items.push_back({Layout::FracDigit, {}});
      } else {
        ++lay.intPlaces;
        lay.items.push_back({Layout::IntDigit, {}});
      }
    } else if (c == QLatin1Char('.')) {
      if (!afterPoint)
        lay.items.push_back({Layout::Point, {}});
      afterPoint = true;   // a second point is ignored
    } else if (c == QLatin1Char(',')) {
      lay.thousands = true;
    } else {
      lay.items.push_back({Layout::Literal, QString(c)});
    }
  }
  // When the first zero lies after the point no integer digit is required, so "#.00" shows 0.5
  // without a zero in front.
  if (firstZero >= 0 && firstZero < lay.intPlaces)
    lay.minIntDigits = lay.intPlaces - firstZero;
  if (lastZero >= lay.intPlaces)
    lay.minDecimals = lastZero - lay.intPlaces + 1;
  return lay;
}

// Expects v already rounded to the layout's decimals; further digits would be cut off, not
// rounded.
QString render(const Layout& lay, const Decimal& v, bool minus) {
  QString whole = integerDigits(v);
  if (whole.size() < lay.minIntDigits)
    whole = QString(lay.minIntDigits - whole.size(), QLatin1Char('0')) + whole;
  QString frac = fractionDigits(v);
  if (frac.size() < lay.minDecimals)
    frac += QString(lay.minDecimals - frac.size(), QLatin1Char('0'));

  QString out = minus ? QStringLiteral("-") : QString();
  const int len = int(whole.size());
  int next = 0;      // next integer digit to write
  int intSeen = 0;
  int fracSeen = 0;
  // Writes the integer digits up to index last; the first placeholder takes
  // every digit the pattern has no place for.
  auto writeWhole = [&](int last) {
    for (; next <= last && next < len; ++next) {
      out += whole[next];
      // Grouping counts the digits still to come, so it does not depend on which placeholder
      // writes them.
      const int rest = len - 1 - next;
      if (lay.thousands && rest > 0 && rest % 3 == 0)
        out += kThousandSeparator;
    }
  };
  for (const auto& item : lay.items) {
    switch (item.kind) {
    case Layout::IntDigit:
      // Aligns the digits with the right-hand placeholders. 1234567 under "#,##0" has seven digits
      // for four places, so the first placeholder writes up to index 3. With 5 under "##0" the
      // first two get -2 and -1 and write nothing.
      writeWhole(len - lay.intPlaces + intSeen);
      ++intSeen;
      break;
    case Layout::Point:
      // A pattern such as ".00" has no integer placeholder, so the integer part is written here or
      // it would be lost: 12.5 keeps its 12.
      if (lay.intPlaces == 0)
        writeWhole(len - 1);
      // The point goes away with the decimals: 3 under "0.##" is plain 3.
      if (!frac.isEmpty())
        out += kDecimalSeparator;
      break;
    case Layout::FracDigit:
      if (fracSeen < frac.size())
        out += frac[fracSeen];
      ++fracSeen;
      break;
    case Layout::Literal:
      out += item.text;
      break;
    }
  }
  return out;
}

// Sections stand for positive, negative and zero values in that order; one that is absent or empty
// falls back to the first.
QString formatDecimal(const QString& pattern, const Decimal& value) {
  const QStringList sections = splitSections(pattern);
  auto usable = [&](int k) { return k < sections.size() && !sections[k].isEmpty(); };
  int index = value.isZero() ? 2 : value.negative ? 1 : 0;
  if (!usable(index))
    index = 0;
  Layout lay = scanSection(sections[index]);
  // The section has to be chosen before rounding because it sets the number of decimals. Under
  // "0.00;(0.00)", -0.001 starts in the second section, rounds to zero and ends in the first,
  // without parentheses.
  const Decimal shown = roundAt(value, lay.decimals);
  // A value that rounds away to nothing is shown as zero: the zero section when
  // there is one, else the first section without a sign.
  if (shown.isZero() && index != 2) {
    if (usable(2))
      index = 2;
    else
      index = 0;
    lay = scanSection(sections[index]);
  }
  // A negative section brings its own marks, so the minus is added in the first one alone: -5
  // under "0;(0)" shows (5).
  return render(lay, shown, shown.negative && index == 0);
}

// ---------------------------------------------------------------- names

const char* const kLongMonths[12] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                     "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
const char* const kShortMonths[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                      "jul", "ago", "sep", "oct", "nov", "dic"};
const char* const kLongDays[7] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
const char* const kShortDays[7] = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};

// Counts from 1. Outside the range, as with the month 0 of an invalid date, the name is empty.
QString nameAt(const char* const* names, int count, int index) {
  if (index < 1 || index > count)
    return QString();
  return QString::fromUtf8(names[index - 1]);
}

// QDate numbers Monday 1 .. Sunday 7; the names run Sunday 1 .. Saturday 7.
int sundayFirst(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

// ---------------------------------------------------------------- date patterns

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// "AM/PM", "A/P" or "AMPM" (any case) at position i: its length, else 0.
int ampmLength(const QString& p, qsizetype i) {
  const QStringView rest = QStringView(p).mid(i);
  if (rest.startsWith(u"am/pm", Qt::CaseInsensitive))
    return 5;
  if (rest.startsWith(u"a/p", Qt::CaseInsensitive))
    return 3;
  if (rest.startsWith(u"ampm", Qt::CaseInsensitive))
    return 4;
  return 0;
}

// An hour token uses the 12-hour clock when the next unquoted "a" or "h" after
// it starts an am/pm marker.
bool twelveHourClock(const QString& p, qsizetype from) {
  QChar quote;
  for (qsizetype i = from; i < p.size(); ++i) {
    const QChar c = p[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (isQuote(c)) {
      quote = c;
    } else if (c == QLatin1Char('a') || c == QLatin1Char('A')) {
      // The first unquoted "a" settles it, even if it is an ordinary letter and not a marker.
      return ampmLength(p, i) > 0;
    } else if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
      return false;
    }
  }
  return false;
}

QString longDateFormat() { return QStringLiteral("dddd, d 'de' mmmm 'de' yyyy"); }
QString shortTimeFormat() { return QStringLiteral("hh:nn"); }

// Reads the pattern as runs of one repeated character, where the length of a run picks the form.
// Case must match within a run, so "dD" is two tokens. Characters with no meaning are copied as
// they are.
void appendDateTime(QString& out, const QString& p, const QDate& date, const QTime& time, int depth) {
  if (depth > 2)   // the built-in formats nest at most once
    return;
  QChar lastToken = QLatin1Char(' ');
  qsizetype i = 0;
  while (i < p.size()) {
    const QChar c = p[i];
    QChar token = c.unicode() < 128 ? c.toUpper() : c;
    if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
      // An m after an hour token means minutes: "hh:mm" gives minutes and "dd/mm" the month.
      // Separators and quoted text do not count as tokens, but any other unquoted letter in
      // between makes it a month again.
      if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
        token = QLatin1Char('N');
      lastToken = token;
    }
    qsizetype count = 1;
    while (i + count < p.size() && p[i + count] == c)
      ++count;

    switch (token.unicode()) {
    case 'Y':
      out += count <= 2 ? twoDigits(date.year() % 100) : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
      i += count;
      break;
    case 'M':
      if (count == 1)
        out += QString::number(date.month());
      else if (count == 2)
        out += twoDigits(date.month());
      else if (count == 3)
        out += ShortMonthName(date.month());
      else
        out += LongMonthName(date.month());
      i += count;
      break;
    case 'D':
      // One to four letters give the day or its name; five expand to the whole short date and six
      // or more to the long one.
      if (count == 1)
        out += QString::number(date.day());
      else if (count == 2)
        out += twoDigits(date.day());
      else if (count == 3)
        out += ShortDayName(sundayFirst(date));
      else if (count == 4)
        out += LongDayName(sundayFirst(date));
      else if (count == 5)
        appendDateTime(out, ShortDateFormat(), date, time, depth + 1);
      else
        appendDateTime(out, longDateFormat(), date, time, depth + 1);
      i += count;
      break;
    case 'H': {
      int hour = time.hour();
      if (twelveHourClock(p, i + count)) {
        // On the 12-hour clock 13 becomes 1, and both midnight and noon are written as 12.
        hour %= 12;
        if (hour == 0)
          hour = 12;
      }
      out += count == 1 ? QString::number(hour) : twoDigits(hour);
      i += count;
      break;
    }
    case 'N':
      out += count == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
      i += count;
      break;
    case 'S':
      out += count == 1 ? QString::number(time.second()) : twoDigits(time.second());
      i += count;
      break;
    case 'Z':
      // Seven milliseconds are "7" with one or two letters and "007" with three or more.
      out += count <= 2 ? QString::number(time.msec()) : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
      i += count;
      break;
    case 'T':
      appendDateTime(out, count == 1 ? shortTimeFormat() : LongTimeFormat(), date, time, depth + 1);
      i += count;
      break;
    case 'C':
      appendDateTime(out, ShortDateFormat(), date, time, depth + 1);
      // At exactly midnight the time is left out, so a value that carries just a date shows no row
      // of zeros.
      if (time != QTime(0, 0)) {
        out += QLatin1Char(' ');
        appendDateTime(out, LongTimeFormat(), date, time, depth + 1);
      }
      i += 1;
      break;
    case 'A': {
      const bool pm = time.hour() >= 12;
      const int n = ampmLength(p, i);
      // The long and short markers copy the pattern's own letters and so keep its case: "AM/PM" at
      // 15:00 gives "PM". The "ampm" form has fixed texts, and any other "a" is copied as a
      // letter.
      if (n == 5)
        out += pm ? p.mid(i + 3, 2) : p.mid(i, 2);
      else if (n == 3)
        out += pm ? p[i + 2] : p[i];
      else if (n == 4)
        out += pm ? QStringLiteral("p.m.") : QStringLiteral("a.m.");
      else
        out += c;
      i += n > 0 ? n : 1;
      break;
    }
    case '/':
      out += kDateSeparator;
      i += 1;
      break;
    case ':':
      out += kTimeSeparator;
      i += 1;
      break;
    case '"':
    case '\'': {
      const qsizetype end = p.indexOf(c, i + 1);
      // With no closing quote the rest of the pattern is literal; i then passes the end and the
      // loop stops.
      const qsizetype stop = end < 0 ? p.size() : end;
      out += p.mid(i + 1, stop - i - 1);
      i = stop + 1;
      break;
    }
    default:
      out += c;
      i += 1;
      break;
    }
  }
}

// ---------------------------------------------------------------- reading numbers

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

QString CurrencyString() { return QStringLiteral("$"); }
// The c and ddddd tokens expand to this pattern, so it must not hold either of them: it would
// expand itself until the depth limit cut it short.
QString ShortDateFormat() { return QStringLiteral("dd/mm/yyyy"); }
QString LongTimeFormat() { return QStringLiteral("hh:nn:ss"); }

QString LongMonthName(int month) { return nameAt(kLongMonths, 12, month); }
QString ShortMonthName(int month) { return nameAt(kShortMonths, 12, month); }
QString LongDayName(int day) { return nameAt(kLongDays, 7, day); }
QString ShortDayName(int day) { return nameAt(kShortDays, 7, day); }

QString FormatFloat(const QString& pattern, double value) {
  // Must come first, because decimalOf reads digits that infinities and NaN do not have.
  if (!std::isfinite(value))
    return nonFiniteText(value);
  if (pattern.isEmpty())
    return FloatToStr(value);
  return formatDecimal(pattern, decimalOf(value));
}

QString FormatCurr(const QString& pattern, money::Currency value) {
  if (pattern.isEmpty())
    return CurrToStr(value);
  return formatDecimal(pattern, decimalOf(value));
}

QString FloatToStr(double value) {
  if (!std::isfinite(value))
    return nonFiniteText(value);
  return generalText(decimalOf(value));
}

QString CurrToStr(money::Currency value) { return fixedText(decimalOf(value)); }

QString FormatDateTime(const QString& pattern, const QDateTime& value) {
  if (!value.isValid())
    return QString();
  QString out;
  appendDateTime(out, pattern, value.date(), value.time(), 0);
  return out;
}

// The time counts as midnight, so hour tokens give zeros and c shows the date alone.
QString FormatDateTime(const QString& pattern, const QDate& value) {
  if (!value.isValid())
    return QString();
  QString out;
  appendDateTime(out, pattern, value, QTime(0, 0), 0);
  return out;
}

QString FormatDateTime(const QString& pattern, const QTime& value) {
  if (!value.isValid())
    return QString();
  QString out;
  // A bare time is a date-time on day zero, 30/12/1899.
  appendDateTime(out, pattern, QDate(1899, 12, 30), value, 0);
  return out;
}

// The month goes first here, unlike in the dates shown on screen. An invalid date gives an empty
// text, which the caller has to handle before building a statement.
QString SqlDate(const QDate& date) { return FormatDateTime(QStringLiteral("mm/dd/yyyy"), date); }

QString SqlTimestamp(const QDateTime& dateTime) {
  return FormatDateTime(QStringLiteral("mm/dd/yyyy hh:nn:ss"), dateTime);
}

QString SqlTime(const QTime& time) { return FormatDateTime(QStringLiteral("hh:nn:ss"), time); }

// Uses the fixed form where FloatToStr would turn to an exponent, so very large or small values
// are written out in full.
QString SqlNumber(double value) {
  if (!std::isfinite(value))
    return nonFiniteText(value);
  return fixedText(decimalOf(value));
}

QString SqlNumber(money::Currency value) { return CurrToStr(value); }

// Checks the text by hand and copies the accepted characters to clean, which from_chars then
// converts without regard to the locale. Any character left over refuses the whole text.
std::optional<double> TryStrToFloat(const QString& text) {
  const QString t = text.trimmed();
  std::string clean;   // the text without sign "+" and grouping commas
  qsizetype i = 0;
  const qsizetype n = t.size();
  if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
    // The plus is dropped because from_chars does not take one in front.
    if (t[i] == QLatin1Char('-'))
      clean += '-';
    ++i;
  }
  int intDigits = 0;
  int groupDigits = 0;
  bool sawComma = false;
  for (; i < n; ++i) {
    if (isAsciiDigit(t[i])) {
      clean += char(t[i].unicode());
      ++intDigits;
      // Once a comma has been seen, a group may not pass three digits: "1,2345" fails at the 5.
      if (++groupDigits > 3 && sawComma)
        return std::nullopt;
    } else if (t[i] == QLatin1Char(',')) {
      // The first group may have one to three digits and the later ones exactly three, so
      // "1234,567" fails here, as does a comma with no digit before it.
      if (intDigits == 0 || (sawComma ? groupDigits != 3 : groupDigits > 3))
        return std::nullopt;
      sawComma = true;
      groupDigits = 0;
    } else {
      break;
    }
  }
  // The last group has no comma after it to check its length, so "1,23" is refused here.
  if (sawComma && groupDigits != 3)
    return std::nullopt;
  int fracDigits = 0;
  if (i < n && t[i] == QLatin1Char('.')) {
    clean += '.';
    for (++i; i < n && isAsciiDigit(t[i]); ++i, ++fracDigits)
      clean += char(t[i].unicode());
  }
  // Digits on one side of the point are enough: ".5" and "5." pass, while a lone point, a lone
  // sign or an empty text does not.
  if (intDigits + fracDigits == 0)
    return std::nullopt;
  if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    clean += 'e';
    ++i;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
      if (t[i] == QLatin1Char('-'))
        clean += '-';
      ++i;
    }
    int expDigits = 0;
    for (; i < n && isAsciiDigit(t[i]); ++i, ++expDigits)
      clean += char(t[i].unicode());
    if (expDigits == 0)
      return std::nullopt;
  }
  // Refuses trailing text such as "12 kg", and also a comma after the decimals, as in "1.234,5".
  if (i != n)
    return std::nullopt;
  double value = 0;
  const auto res = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  // Also refuses numbers outside the range of a double, such as "1e999".
  if (res.ec != std::errc() || res.ptr != clean.data() + clean.size())
    return std::nullopt;
  return value;
}

std::optional<money::Currency> TryStrToCurr(const QString& text) { return money::Currency::parse(text); }

// def also stands in for empty text, which TryStrToFloat refuses.
double StrToFloatDef(const QString& text, double def) { return TryStrToFloat(text).value_or(def); }

money::Currency StrToCurrDef(const QString& text, money::Currency def) {
  return TryStrToCurr(text).value_or(def);
}

} // namespace ui
