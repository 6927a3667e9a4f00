#pragma once
// Money as the shop counts it: an exact fixed-point amount with four decimals,
// stored as int64 ten-thousandths in memory and in NUMERIC(18,4) columns.
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace money {

// An amount that would leave Currency's range: every sum, difference, negation, product and
// quotient of amounts throws it instead of wrapping (ten lines of 10,000,000 x $10,000,000
// never add up to a negative total). A screen catches it where it refuses the entry that
// would overflow.
class ECurrencyOverflow : public std::overflow_error {
public:
  ECurrencyOverflow() : std::overflow_error("El importe excede el máximo que se puede manejar.") {}
};

// How a conversion from floating point picks the last decimal. Each thread has
// its own mode; the sales screen sets RoundDown on its thread.
enum class RoundingMode {
  Nearest,   // to nearest, ties to even (the processor's default)
  Down,      // toward minus infinity
  Up,        // toward plus infinity
  Truncate   // toward zero
};

RoundingMode threadRoundingMode();
void setThreadRoundingMode(RoundingMode mode);

class Currency {
public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  // Whole units (Currency(5) is 5.0000).
  constexpr explicit Currency(int units) : raw_(int64_t(units) * kScale) {}

  static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.raw_ = tenThousandths; return c; }
  // Converts under the calling thread's rounding mode: value * 10000 (exact in the
  // 80-bit long double, as in the x87 FPU) rounded to a whole count by the mode, so
  // 19.99 (really 19.98999...) gives 19.99 under Nearest but 19.9899 under Down.
  // NaN or a value outside the range throws std::overflow_error.
  static Currency fromDouble(double value);
  static Currency fromDouble(double value, RoundingMode mode);
  // Exact decimal text: "19.99", "-0.5", "1,234.50" (thousands commas allowed),
  // more than four decimals are rounded half away from zero. Empty or bad text gives nullopt.
  static std::optional<Currency> parse(const QString& text);

  constexpr int64_t raw() const { return raw_; }
  double toDouble() const { return double(raw_) / kScale; }
  // Plain SQL literal with "." and four decimals: "-1234.5000".
  QString toSqlText() const;
  // "#,##0.00" shape, es-MX separators, no symbol.
  QString toString() const;

  // Rounds to the given number of decimals (0..4), half away from zero.
  // More than 4 leaves the value as is; fewer than 0 throws std::invalid_argument.
  Currency roundTo(int decimals) const;
  // Rounds to decimals under an explicit mode.
  Currency roundTo(int decimals, RoundingMode mode) const;

  constexpr bool isZero() const { return raw_ == 0; }
  // Negation, sums, differences and products by a whole number are exact or throw
  // ECurrencyOverflow.
  constexpr Currency operator-() const { return *this * -1; }
  constexpr Currency operator+(Currency o) const {
    int64_t r = 0;
    if (__builtin_add_overflow(raw_, o.raw_, &r)) throw ECurrencyOverflow();
    return fromRaw(r);
  }
  constexpr Currency operator-(Currency o) const {
    int64_t r = 0;
    if (__builtin_sub_overflow(raw_, o.raw_, &r)) throw ECurrencyOverflow();
    return fromRaw(r);
  }
  constexpr Currency& operator+=(Currency o) { return *this = *this + o; }
  constexpr Currency& operator-=(Currency o) { return *this = *this - o; }
  // Product and quotient of two amounts, rounded to four decimals half away from zero
  // (computed exactly in 128-bit); a result out of range throws ECurrencyOverflow.
  Currency operator*(Currency o) const;
  Currency operator/(Currency o) const;   // throws std::domain_error on zero
  constexpr Currency operator*(int64_t n) const {
    int64_t r = 0;
    if (__builtin_mul_overflow(raw_, n, &r)) throw ECurrencyOverflow();
    return fromRaw(r);
  }
  // Product and quotient rounded to four decimals under an explicit mode, for the
  // computations that must round like the processor (the sales screen's RoundDown).
  // Exact in 128-bit; throw like the operators.
  Currency multiply(Currency o, RoundingMode mode) const;
  Currency divide(Currency o, RoundingMode mode) const;

  // The amount of a × b / c ten-thousandths, computed exactly in 128 bits and rounded once
  // to a whole count: half away from zero (2.5 -> 3, -2.5 -> -3) without a mode; with one,
  // as the mode says (Nearest: ties to even, 2.5 -> 2, 3.5 -> 4; Down, Up, Truncate: toward
  // minus infinity, plus infinity, zero). The arguments are counts in whatever units the
  // caller chose, so that a percentage (ten-thousandths of a percent) or a factor applies
  // with one rounding at the end. Throws std::domain_error when c is 0 and
  // std::overflow_error when a × b or the result does not fit.
  static Currency mulDiv(__int128 a, __int128 b, __int128 c);
  static Currency mulDiv(__int128 a, __int128 b, __int128 c, RoundingMode mode);
  constexpr auto operator<=>(const Currency&) const = default;

private:
  int64_t raw_ = 0;
};

} // namespace money

// Carried in a QVariant by the database layer (a NUMERIC value) and the report values.
Q_DECLARE_METATYPE(money::Currency)
