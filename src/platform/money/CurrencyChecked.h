#pragma once
// Sums, differences and products of amounts that refuse to leave Currency's range instead of
// wrapping: a purchase or sale total of many large lines must never turn negative or small.
// Every failure is ECurrencyOverflow, a std::overflow_error, as the products of Currency
// already throw; a screen catches it where it refuses the line that would overflow.
//
//   total = money::sumaVerificada(total, importe);
#include "platform/money/Currency.h"

#include <stdexcept>

namespace money {

class ECurrencyOverflow : public std::overflow_error {
public:
  ECurrencyOverflow() : std::overflow_error("El importe excede el máximo que se puede manejar.") {}
};

inline Currency sumaVerificada(Currency a, Currency b) {
  int64_t r;
  if (__builtin_add_overflow(a.raw(), b.raw(), &r))
    throw ECurrencyOverflow();
  return Currency::fromRaw(r);
}

inline Currency restaVerificada(Currency a, Currency b) {
  int64_t r;
  if (__builtin_sub_overflow(a.raw(), b.raw(), &r))
    throw ECurrencyOverflow();
  return Currency::fromRaw(r);
}

// a × b rounded to four decimals half away from zero, as Currency's operator*.
inline Currency productoVerificado(Currency a, Currency b) {
  try {
    return a * b;
  } catch (const ECurrencyOverflow&) {
    throw;
  } catch (const std::overflow_error&) {
    throw ECurrencyOverflow();
  }
}

inline Currency productoVerificado(Currency a, int64_t n) {
  int64_t r;
  if (__builtin_mul_overflow(a.raw(), n, &r))
    throw ECurrencyOverflow();
  return Currency::fromRaw(r);
}

} // namespace money
