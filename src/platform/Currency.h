#pragma once
// Fixed-point money value: a 64-bit integer count of 1/10,000 units (four decimals),
// range -922337203685477.5808 .. 922337203685477.5807.
#include <compare>
#include <cstdint>

#include "platform/FormatSettings.h"
#include "platform/Types.h"

class Currency {
 public:
  static constexpr std::int64_t Scale = 10000;

  constexpr Currency() = default;

  // The value whose scaled integer is `raw` (raw 12345 is 1.2345).
  static constexpr Currency FromRaw(std::int64_t raw) {
    Currency c;
    c.raw_ = raw;
    return c;
  }
  // Whole units. Out of range raises EInvalidOp.
  static Currency FromInt64(std::int64_t units);
  // value * 10,000 rounded to nearest, ties to even (0.03125 gives 0.0312, 0.09375 gives 0.0938),
  // as the platform's floating-point unit stores a currency. NaN, infinities and values out of
  // range raise EInvalidOp.
  static Currency FromDouble(double value);
  // As FromDouble; false (and `result` untouched) instead of raising.
  static bool TryFromDouble(double value, Currency& result);

  constexpr std::int64_t Raw() const { return raw_; }
  double ToDouble() const;
  // Whole units rounded to nearest, ties to even (2.5 gives 2, 3.5 gives 4).
  std::int64_t Round() const;
  // General format, as CurrToStr: the exact value with up to four decimals, trailing zeros
  // dropped, the settings' decimal separator, no thousands separator ("1234,5", "-0,0001", "0").
  String ToString() const;
  String ToString(const TFormatSettings& fs) const;

  // Overflow raises EInvalidOp.
  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator-() const;
  Currency& operator+=(Currency other);
  Currency& operator-=(Currency other);

  constexpr auto operator<=>(const Currency&) const = default;

 private:
  std::int64_t raw_ = 0;
};
