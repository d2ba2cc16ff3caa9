/*
 * Checks a fixed-point money type that holds an amount as a signed 64-bit count of
 * ten-thousandths, so 1.5 is raw 15000. Values enter through the From functions, and results are
 * compared mostly as raw counts, which keeps the checks exact where a double could hide an error
 * in the last digit. Amounts that do not fit must raise EInvalidOp instead of wrapping. The text
 * checks need a decimal comma in the process-wide FormatSettings, and one of them changes that
 * setting.
 */
#include "platform/Currency.h"

#include <gtest/gtest.h>

#include "BrazilianFormats.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Types.h"

namespace {

constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinRaw = std::numeric_limits<std::int64_t>::min();

class CurrencyTest : public BrazilianFormatsTest {};

TEST_F(CurrencyTest, FromDouble_RoundsToNearestWithTiesToEven) {
  struct Case {
    double value;
    std::int64_t raw;
  };
  const Case cases[] = {
      {0, 0},
      {1.5, 15000},
      {0.1, 1000},
      {1234.56789, 12345679},
      {0.00004, 0},
      {0.00006, 1},
      {-0.00006, -1},
      // Binary fractions whose scaled value is an exact half: ties go to the even neighbour.
      {0.03125, 312},     // 312.5
      {0.09375, 938},     // 937.5
      {-0.03125, -312},
      {-0.09375, -938},
      {922337203685477.0, 9223372036854770000},
      {-922337203685477.0, -9223372036854770000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
  }
}

TEST_F(CurrencyTest, FromDouble_RefusesValuesOutOfRange) {
  // 922337203685478 scales to 9223372036854780000, just above the 64-bit maximum of
  // 9223372036854775807, while the same number less one still fits.
  const double bad[] = {std::nan(""), INFINITY, -INFINITY, 1e15, -1e15, 922337203685478.0};
  for (double value : bad) {
    EXPECT_THROW(Currency::FromDouble(value), EInvalidOp) << value;
    Currency kept = Currency::FromRaw(7);
    EXPECT_FALSE(Currency::TryFromDouble(value, kept)) << value;
    EXPECT_EQ(kept.Raw(), 7) << "TryFromDouble must leave the result alone";
  }
  try {
    // Caught below as EMathError, so handlers written for the base class must see this failure
    // too.
    Currency::FromDouble(1e300);
    FAIL() << "no exception";
  } catch (const EMathError& e) {
    EXPECT_EQ(e.Message(), u"Invalid floating point operation");
  }
}

TEST_F(CurrencyTest, ToDouble_AndFromInt64) {
  EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
  EXPECT_DOUBLE_EQ(Currency::FromRaw(-5).ToDouble(), -0.0005);
  EXPECT_EQ(Currency::FromInt64(42).Raw(), 420000);
  EXPECT_EQ(Currency::FromInt64(-922337203685477).Raw(), -9223372036854770000);
  EXPECT_THROW(Currency::FromInt64(922337203685478), EInvalidOp);
  // Scaling this value before checking it would be signed overflow, which is undefined in C++, so
  // the range has to be tested first.
  EXPECT_THROW(Currency::FromInt64(std::numeric_limits<std::int64_t>::min()), EInvalidOp);
}

TEST_F(CurrencyTest, Round_GoesToNearestWithTiesToEven) {
  struct Case {
    std::int64_t raw;
    std::int64_t rounded;
  };
  // Raw 25000 is 2.5 and goes to 2, while 35000 is 3.5 and goes to 4. At kMaxRaw, adding half a
  // unit before dividing would overflow.
  const Case cases[] = {
      {0, 0},          {5000, 0},       {-5000, 0},       {5001, 1},      {15000, 2},
      {25000, 2},      {35000, 4},      {-25000, -2},     {-35000, -4},   {24999, 2},
      {25001, 3},      {-25001, -3},    {-4999, 0},       {kMaxRaw, 922337203685478},
      {kMinRaw, -922337203685478},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Currency::FromRaw(c.raw).Round(), c.rounded) << c.raw;
  }
}

TEST_F(CurrencyTest, ToString_IsExactWithUpToFourDecimals) {
  struct Case {
    std::int64_t raw;
    String text;
  };
  // Raw -1 has a whole part of zero, so the minus sign cannot come from that part. kMinRaw has no
  // positive counterpart in 64 bits, so it cannot simply be negated before its digits are taken.
  const Case cases[] = {
      {0, u"0"},
      {10000, u"1"},
      {-10000, u"-1"},
      {12345000, u"1234,5"},
      {1234, u"0,1234"},
      {100, u"0,01"},
      {-1, u"-0,0001"},
      {-12345, u"-1,2345"},
      // Beyond the 15 significant digits a double keeps.
      {kMaxRaw, u"922337203685477,5807"},
      {kMinRaw, u"-922337203685477,5808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Currency::FromRaw(c.raw).ToString(), c.text) << c.raw;
  }
}

TEST_F(CurrencyTest, ToString_UsesTheDecimalSeparatorOfTheSettings) {
  TFormatSettings dot = DefaultFormatSettings();
  dot.DecimalSeparator = u'.';
  EXPECT_EQ(Currency::FromRaw(12345000).ToString(dot), u"1234.5");
  FormatSettings.DecimalSeparator = u'.';
  EXPECT_EQ(Currency::FromRaw(-12345).ToString(), u"-1.2345");
}

TEST_F(CurrencyTest, Arithmetic_IsExactAndRefusesOverflow) {
  const Currency a = Currency::FromRaw(1);     // 0.0001
  const Currency b = Currency::FromRaw(2999);  // 0.2999
  EXPECT_EQ((a + b).Raw(), 3000);
  EXPECT_EQ((a - b).Raw(), -2998);
  EXPECT_EQ((-b).Raw(), -2999);
  Currency sum;
  // Each 0.1 becomes raw 1000 before it is added, so ten of them make 10000. Summing the doubles
  // themselves ends just below 1.
  for (int i = 0; i < 10; ++i) sum += Currency::FromDouble(0.1);
  EXPECT_EQ(sum, Currency::FromInt64(1)) << "ten times 0.1 is exactly 1 in fixed point";
  sum -= Currency::FromInt64(1);
  EXPECT_EQ(sum.Raw(), 0);

  EXPECT_THROW(Currency::FromRaw(kMaxRaw) + a, EInvalidOp);
  EXPECT_THROW(Currency::FromRaw(kMinRaw) - a, EInvalidOp);
  EXPECT_THROW(-Currency::FromRaw(kMinRaw), EInvalidOp);
  Currency c = Currency::FromRaw(kMaxRaw);
  EXPECT_THROW(c += a, EInvalidOp);
  EXPECT_EQ(c.Raw(), kMaxRaw) << "a failed += leaves the value";
}

TEST_F(CurrencyTest, Comparison_OrdersByValue) {
  // A default-constructed Currency is zero, which the running sum in the arithmetic test also
  // relies on.
  EXPECT_LT(Currency::FromRaw(-1), Currency());
  EXPECT_GT(Currency::FromDouble(0.0002), Currency::FromDouble(0.0001));
  EXPECT_EQ(Currency::FromDouble(2.5), Currency::FromRaw(25000));
  EXPECT_NE(Currency::FromDouble(2.5), Currency::FromInt64(2));
}

}  // namespace
