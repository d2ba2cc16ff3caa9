#include "platform/Currency.h"

#include <cmath>

#include "platform/Exceptions.h"

namespace {

[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp(u"Invalid floating point operation"); }

}  // namespace

Currency Currency::FromInt64(std::int64_t units) {
  std::int64_t raw;
  if (__builtin_mul_overflow(units, Scale, &raw)) RaiseInvalidOp();
  return FromRaw(raw);
}

bool Currency::TryFromDouble(double value, Currency& result) {
  if (!std::isfinite(value)) return false;
  // The product is taken in extended precision (64-bit mantissa), as the platform's FPU does,
  // so values like 1.00005 round from their true binary value and not from a double product.
  const long double scaled = static_cast<long double>(value) * Scale;
  // nearbyint rounds by the current mode: the process keeps the default, nearest with ties to even.
  const long double rounded = std::nearbyint(scaled);
  // Both limits are exact in long double.
  constexpr long double kMin = -9223372036854775808.0L;
  constexpr long double kMax = 9223372036854775807.0L;
  if (rounded < kMin || rounded > kMax) return false;
  result = FromRaw(static_cast<std::int64_t>(rounded));
  return true;
}

Currency Currency::FromDouble(double value) {
  Currency result;
  if (!TryFromDouble(value, result)) RaiseInvalidOp();
  return result;
}

double Currency::ToDouble() const { return static_cast<double>(raw_) / Scale; }

std::int64_t Currency::Round() const {
  std::int64_t whole = raw_ / Scale;  // truncated toward zero
  const std::int64_t rest = raw_ % Scale;  // same sign as raw_
  const std::int64_t half = Scale / 2;
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  else if (rest < -half || (rest == -half && (whole & 1) != 0)) --whole;
  return whole;
}

String Currency::ToString() const { return ToString(FormatSettings); }

String Currency::ToString(const TFormatSettings& fs) const {
  // Work on the magnitude as unsigned so the most negative value is exact.
  const bool negative = raw_ < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(raw_) : static_cast<std::uint64_t>(raw_);
  std::uint64_t whole = magnitude / Scale;
  std::uint64_t fraction = magnitude % Scale;

  String digits;
  do {
    digits.insert(digits.begin(), static_cast<Char>(u'0' + whole % 10));
    whole /= 10;
  } while (whole != 0);
  String result = negative ? u"-" + digits : digits;

  if (fraction != 0) {
    String decimals(4, u'0');
    for (int i = 3; i >= 0; --i) {
      decimals[i] = static_cast<Char>(u'0' + fraction % 10);
      fraction /= 10;
    }
    while (decimals.back() == u'0') decimals.pop_back();
    result += fs.DecimalSeparator;
    result += decimals;
  }
  return result;
}

Currency Currency::operator+(Currency other) const {
  std::int64_t raw;
  if (__builtin_add_overflow(raw_, other.raw_, &raw)) RaiseInvalidOp();
  return FromRaw(raw);
}

Currency Currency::operator-(Currency other) const {
  std::int64_t raw;
  if (__builtin_sub_overflow(raw_, other.raw_, &raw)) RaiseInvalidOp();
  return FromRaw(raw);
}

Currency Currency::operator-() const { return Currency() - *this; }

Currency& Currency::operator+=(Currency other) { return *this = *this + other; }

Currency& Currency::operator-=(Currency other) { return *this = *this - other; }
