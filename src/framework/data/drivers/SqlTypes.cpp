/*
 * Converts between decimal text, floating point and SqlDecimal, an integer `unscaled` with a count
 * of decimals `scale`. Parsing goes through two steps: ParseDigits reduces a text to digits and an
 * exponent, and ToScaled brings those to the wanted scale. FromDouble and SingleToDouble also go
 * through text, the shortest that reads back as the same number, so that the decimal a user would
 * see is what gets rounded or widened. Digits beyond the scale round half away from zero, and a
 * value too large for 64 bits is refused, not wrapped.
 */
#include "framework/data/drivers/SqlTypes.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/Currency.h"
#include "platform/Exceptions.h"

namespace {

// 10^18 is the largest power of ten that fits in a signed 64-bit integer, so this is also the last
// index of kPow10.
constexpr int kMaxScale = 18;

constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};

// A decimal as its significant digits (no leading zeros) times 10^exponent.
struct DigitsValue {
  bool negative = false;
  // Empty for zero, whatever the number of zeros in the text.
  std::string digits;
  int exponent = 0;
};

// Reads blanks, a sign, digits with one "." or "," as decimal separator, and an exponent. "-12,50"
// gives negative, digits "1250" and exponent -2. `out` must be fresh, as digits are appended to
// it, and it may be half filled when the result is false.
bool ParseDigits(StringView text, DigitsValue& out) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  while (n > i && (text[n - 1] == u' ' || text[n - 1] == u'\t')) --n;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) out.negative = text[i++] == u'-';
  bool anyDigit = false, separator = false;
  int fractionDigits = 0;
  for (; i < n; ++i) {
    Char c = text[i];
    if (c >= u'0' && c <= u'9') {
      anyDigit = true;
      if (!(out.digits.empty() && c == u'0')) out.digits += static_cast<char>(c);
      // Counts zeros that were not stored too: "0.05" keeps the digit "5" with two fraction
      // digits, hence exponent -2.
      if (separator) ++fractionDigits;
    } else if ((c == u'.' || c == u',') && !separator) {
      separator = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  int exponent = 0;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negativeExponent = text[i++] == u'-';
    if (i == n) return false;
    for (; i < n; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return false;
      exponent = exponent * 10 + (text[i] - u'0');
      // Keeps the exponent from overflowing int on a long run of digits.
      if (exponent > 10000) return false;
    }
    if (negativeExponent) exponent = -exponent;
  }
  // Catches what stopped the digit loop, such as a letter or a second separator: "1.2.3" is
  // refused.
  if (i != n) return false;
  out.exponent = exponent - fractionDigits;
  return true;
}

// round(value * 10^scale), half away from zero.
bool ToScaled(const DigitsValue& v, int scale, std::int64_t& result) {
  // For 2.345 at scale 2 the digits "2345" with exponent -3 give shift -1: one digit is dropped,
  // the 5 sets roundUp, and 234 becomes 235.
  std::string digits = v.digits;
  int shift = v.exponent + scale;
  bool roundUp = false;
  if (shift < 0) {
    std::size_t drop = static_cast<std::size_t>(-shift);
    if (drop > digits.size()) {
      // More places dropped than there are digits means less than a tenth of a unit, so the result
      // is 0 with no rounding up.
      digits.clear();
    } else {
      // Only the first dropped digit decides. When all digits go, as for 0.05 at scale 1, the 5
      // still rounds 0 up to 1.
      roundUp = digits[digits.size() - drop] >= '5';
      digits.resize(digits.size() - drop);
    }
  } else {
    if (!digits.empty()) {
      // Checked before appending, so a large exponent cannot build a huge string. Nineteen digits
      // always fit in the unsigned 64-bit magnitude below.
      if (digits.size() + shift > 19) return false;
      digits.append(static_cast<std::size_t>(shift), '0');
    }
  }
  if (digits.size() > 19) return false;
  unsigned long long magnitude = 0;
  for (char c : digits) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  if (roundUp) ++magnitude;
  // The negative side reaches one further, to -2^63, which is why the sign is applied only after
  // this check.
  const unsigned long long limit = v.negative ? 9223372036854775808ull : 9223372036854775807ull;
  if (magnitude > limit) return false;
  result = v.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// Exact text of unscaled / 10^scale with "." and `scale` decimals.
std::string AsciiText(std::int64_t unscaled, int scale) {
  // Negating as unsigned gives the right magnitude for the lowest int64 too, where signed negation
  // would overflow.
  unsigned long long magnitude =
      unscaled < 0 ? 0ull - static_cast<unsigned long long>(unscaled) : static_cast<unsigned long long>(unscaled);
  std::string digits = std::to_string(magnitude);
  if (scale > 0) {
    // Pads so that a digit remains before the point: -5 at scale 2 goes "5", "005", "0.05",
    // "-0.05".
    if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
  }
  if (unscaled < 0) digits.insert(0, 1, '-');
  return digits;
}

void CheckScale(int scale) {
  if (scale < 0 || scale > kMaxScale) throw EConvertError(u"Invalid decimal scale");
}

}  // namespace

double SqlDecimal::ToDouble() const {
  if (scale <= 0) return static_cast<double>(unscaled);
  // Up to 2^53 the integer and the power of ten are both exact doubles, so the division rounds
  // once, as reading the exact text does.
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (unscaled >= -kExact && unscaled <= kExact) return static_cast<double>(unscaled) / static_cast<double>(kPow10[scale]);
  // Dividing the rounded integer rounds twice; reading the exact text rounds once.
  const std::string text = AsciiText(unscaled, scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

String SqlDecimal::ToString() const {
  const std::string text = AsciiText(unscaled, scale);
  return String(text.begin(), text.end());
}

Variant SqlDecimal::ToVariant() const {
  constexpr int kCurrencyScale = 4;
  if (scale >= 0 && scale <= kCurrencyScale) {
    std::int64_t raw;
    // 12.34 is 1234 at scale 2, times 10^2 gives the raw 123400. When the product overflows, the
    // value goes out as a Double instead.
    if (!__builtin_mul_overflow(unscaled, kPow10[kCurrencyScale - scale], &raw))
      return Variant(Currency::FromRaw(raw));
  }
  return Variant(ToDouble());
}

SqlDecimal SqlDecimal::Rescaled(int newScale) const {
  CheckScale(newScale);
  if (newScale == scale) return *this;
  SqlDecimal out;
  out.scale = newScale;
  if (newScale > scale) {
    std::int64_t factor = kPow10[newScale - scale];
    if (__builtin_mul_overflow(unscaled, factor, &out.unscaled))
      throw EConvertError(u"Decimal value out of range");
    return out;
  }
  std::int64_t factor = kPow10[scale - newScale];
  // Division truncates toward zero and the remainder takes the sign of `unscaled`: -1.25 to one
  // decimal gives quotient -12 and remainder -5, and since 10 >= 10 the result is -13.
  std::int64_t quotient = unscaled / factor, remainder = unscaled % factor;
  // |remainder| * 2 >= factor rounds away from zero; no overflow since factor <= 10^18.
  unsigned long long twice = 2ull * static_cast<unsigned long long>(remainder < 0 ? -remainder : remainder);
  if (twice >= static_cast<unsigned long long>(factor)) quotient += unscaled < 0 ? -1 : 1;
  out.unscaled = quotient;
  return out;
}

bool SqlDecimal::TryParse(StringView text, int scale, SqlDecimal& result) {
  if (scale < 0 || scale > kMaxScale) return false;
  DigitsValue v;
  if (!ParseDigits(text, v)) return false;
  std::int64_t scaled;
  if (!ToScaled(v, scale, scaled)) return false;
  // Written only once everything has succeeded, so a failed parse leaves `result` as it was.
  result.unscaled = scaled;
  result.scale = scale;
  return true;
}

SqlDecimal SqlDecimal::FromDouble(double value, int scale) {
  CheckScale(scale);
  if (!std::isfinite(value)) throw EConvertError(u"Invalid floating point value for a decimal");
  char buffer[64];
  // The shortest text gives the expected rounding: the double 1.005 lies slightly below that
  // value, yet its text "1.005" becomes 1.01 at scale 2.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) throw EConvertError(u"Invalid floating point value for a decimal");
  String text(buffer, end);
  SqlDecimal result;
  if (!TryParse(text, scale, result)) throw EConvertError(u"Decimal value out of range");
  return result;
}

// A plain cast of the float 0.1 gives about 0.100000001490116; going through its shortest text
// gives the double 0.1. Infinities and NaN are simply cast.
double SingleToDouble(float value) noexcept {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double result = static_cast<double>(value);
  if (ec == std::errc()) std::from_chars(buffer, end, result);
  return result;
}
