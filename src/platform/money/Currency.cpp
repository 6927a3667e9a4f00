#include "platform/money/Currency.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace money {

namespace {

// The product of a double (53 significant bits) and 10000 (= 2^4 * 625, 10 bits)
// has at most 63 significant bits, so in the x87 extended format it is exact, the
// precision the amounts in the databases were converted with. Only the final
// rounding to a whole count then depends on the mode.
static_assert(std::numeric_limits<long double>::digits >= 63,
              "Currency::fromDouble needs an 80-bit long double");

thread_local RoundingMode tRoundingMode = RoundingMode::Nearest;

using i128 = __int128;

enum class Rule { HalfAwayFromZero, HalfEven, Floor, Ceiling, TowardZero };

Rule ruleOf(RoundingMode mode) {
  switch (mode) {
  case RoundingMode::Nearest: return Rule::HalfEven;
  case RoundingMode::Down: return Rule::Floor;
  case RoundingMode::Up: return Rule::Ceiling;
  case RoundingMode::Truncate: return Rule::TowardZero;
  }
  return Rule::HalfEven;
}

// n / d rounded to a whole number by the rule; d != 0.
i128 divideRounded(i128 n, i128 d, Rule rule) {
  i128 q = n / d;   // toward zero
  const i128 r = n % d;
  if (r == 0)
    return q;
  const bool negative = (n < 0) != (d < 0);
  const i128 step = negative ? -1 : 1;
  const i128 twiceRem = (r < 0 ? -r : r) * 2;
  const i128 absD = d < 0 ? -d : d;
  switch (rule) {
  case Rule::TowardZero: return q;
  case Rule::Floor: return negative ? q - 1 : q;
  case Rule::Ceiling: return negative ? q : q + 1;
  case Rule::HalfAwayFromZero: return twiceRem >= absD ? q + step : q;
  case Rule::HalfEven:
    if (twiceRem > absD || (twiceRem == absD && (q % 2) != 0))
      return q + step;
    return q;
  }
  return q;
}

int64_t checkedRaw(i128 v) {
  if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
    throw ECurrencyOverflow();
  return static_cast<int64_t>(v);
}

// Integer part with "," every three digits.
QString groupThousands(const QString& digits) {
  QString out;
  out.reserve(digits.size() + digits.size() / 3);
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += QLatin1Char(',');
    out += digits[i];
  }
  return out;
}

// Magnitude of raw, safe for INT64_MIN.
uint64_t magnitude(int64_t raw) {
  return raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
}

} // namespace

RoundingMode threadRoundingMode() { return tRoundingMode; }

void setThreadRoundingMode(RoundingMode mode) { tRoundingMode = mode; }

Currency Currency::fromDouble(double value) { return fromDouble(value, tRoundingMode); }

Currency Currency::fromDouble(double value, RoundingMode mode) {
  const long double scaled = static_cast<long double>(value) * static_cast<long double>(kScale);
  if (std::isnan(scaled))
    throw std::overflow_error("Invalid floating point operation");
  long double whole = 0;
  switch (mode) {
  case RoundingMode::Down: whole = std::floor(scaled); break;
  case RoundingMode::Up: whole = std::ceil(scaled); break;
  case RoundingMode::Truncate: whole = std::trunc(scaled); break;
  case RoundingMode::Nearest: {
    // Ties to even, like the FPU's default mode; the subtraction is exact.
    whole = std::floor(scaled);
    const long double frac = scaled - whole;
    if (frac > 0.5L || (frac == 0.5L && std::fmod(whole, 2.0L) != 0))
      whole += 1;
    break;
  }
  }
  // 2^63 is exact in long double; the valid counts are [-2^63, 2^63).
  constexpr long double kLimit = 9223372036854775808.0L;
  if (!(whole < kLimit && whole >= -kLimit))
    throw std::overflow_error("Invalid floating point operation");
  return fromRaw(static_cast<int64_t>(whole));
}

std::optional<Currency> Currency::parse(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  const qsizetype n = t.size();
  bool negative = false;
  if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
    negative = t[i] == QLatin1Char('-');
    ++i;
  }

  // Integer part. Thousands commas must group properly ("1,234", not "12,5"):
  // a misplaced comma is more likely a mistyped decimal than a separator.
  constexpr i128 kCap = i128(1) << 70;   // far beyond the range; stops growth
  i128 units = 0;
  int intDigits = 0;
  int groupDigits = 0;    // digits since the last comma
  bool sawComma = false;
  for (; i < n; ++i) {
    const QChar c = t[i];
    if (c.isDigit() && c.unicode() < 128) {
      units = units * 10 + (c.unicode() - '0');
      if (units > kCap)
        units = kCap;
      ++intDigits;
      ++groupDigits;
      if (sawComma && groupDigits > 3)
        return std::nullopt;
    } else if (c == QLatin1Char(',')) {
      if (intDigits == 0 || (sawComma ? groupDigits != 3 : groupDigits > 3))
        return std::nullopt;
      sawComma = true;
      groupDigits = 0;
    } else {
      break;
    }
  }
  if (sawComma && groupDigits != 3)
    return std::nullopt;

  // Fraction: four decimals kept, the fifth decides the rounding (half away from zero).
  int64_t frac = 0;
  int fracDigits = 0;
  bool roundUp = false;
  if (i < n && t[i] == QLatin1Char('.')) {
    ++i;
    for (; i < n; ++i) {
      const QChar c = t[i];
      if (!(c.isDigit() && c.unicode() < 128))
        break;
      const int d = c.unicode() - '0';
      if (fracDigits < 4)
        frac = frac * 10 + d;
      else if (fracDigits == 4)
        roundUp = d >= 5;
      ++fracDigits;
    }
  }
  if (i != n || intDigits + fracDigits == 0)
    return std::nullopt;
  for (int k = fracDigits; k < 4; ++k)
    frac *= 10;

  i128 mag = units * kScale + frac + (roundUp ? 1 : 0);
  const i128 limit = negative ? -i128(std::numeric_limits<int64_t>::min())
                              : i128(std::numeric_limits<int64_t>::max());
  if (mag > limit)
    return std::nullopt;
  return fromRaw(static_cast<int64_t>(negative ? -mag : mag));
}

QString Currency::toSqlText() const {
  const uint64_t mag = magnitude(raw_);
  QString s = raw_ < 0 ? QStringLiteral("-") : QString();
  s += QString::number(mag / kScale);
  s += QLatin1Char('.');
  s += QStringLiteral("%1").arg(mag % kScale, 4, 10, QLatin1Char('0'));
  return s;
}

QString Currency::toString() const {
  // Cents rounded half away from zero; a value that rounds to zero has no sign.
  const uint64_t cents = static_cast<uint64_t>((i128(magnitude(raw_)) + 50) / 100);
  QString s = (raw_ < 0 && cents != 0) ? QStringLiteral("-") : QString();
  s += groupThousands(QString::number(cents / 100));
  s += QLatin1Char('.');
  s += QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
  return s;
}

static Currency roundWith(int64_t raw, int decimals, Rule rule) {
  if (decimals < 0)
    throw std::invalid_argument("Currency::roundTo: negative decimals");
  if (decimals >= 4)
    return Currency::fromRaw(raw);
  i128 unit = 1;
  for (int k = decimals; k < 4; ++k)
    unit *= 10;
  return Currency::fromRaw(checkedRaw(divideRounded(raw, unit, rule) * unit));
}

Currency Currency::roundTo(int decimals) const {
  return roundWith(raw_, decimals, Rule::HalfAwayFromZero);
}

Currency Currency::roundTo(int decimals, RoundingMode mode) const {
  return roundWith(raw_, decimals, ruleOf(mode));
}

static Currency mulDivBy(i128 a, i128 b, i128 c, Rule rule) {
  if (c == 0)
    throw std::domain_error("Division by zero");
  i128 n;
  if (__builtin_mul_overflow(a, b, &n))
    throw ECurrencyOverflow();
  return Currency::fromRaw(checkedRaw(divideRounded(n, c, rule)));
}

Currency Currency::mulDiv(i128 a, i128 b, i128 c) { return mulDivBy(a, b, c, Rule::HalfAwayFromZero); }

Currency Currency::mulDiv(i128 a, i128 b, i128 c, RoundingMode mode) { return mulDivBy(a, b, c, ruleOf(mode)); }

Currency Currency::operator*(Currency o) const { return mulDiv(raw_, o.raw_, kScale); }

Currency Currency::operator/(Currency o) const { return mulDiv(raw_, kScale, o.raw_); }

Currency Currency::multiply(Currency o, RoundingMode mode) const { return mulDiv(raw_, o.raw_, kScale, mode); }

Currency Currency::divide(Currency o, RoundingMode mode) const { return mulDiv(raw_, kScale, o.raw_, mode); }

} // namespace money
