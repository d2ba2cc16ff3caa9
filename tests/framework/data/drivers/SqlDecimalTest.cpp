// The exact scaled decimal that carries NUMERIC and DECIMAL values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "framework/data/drivers/SqlParamLines.h"
#include "framework/data/drivers/SqlTypes.h"
#include "platform/Exceptions.h"

namespace {

// Checks SqlDecimal, a 64-bit integer with a count of decimals, from its making out of text or a
// double, through changes of scale, to its ways out as text, double and Variant. Beside it stand
// checks of widening a float to a double and of reading and logging connection parameter lines.
// The tests share no state and need no database, and several walk a table of inputs with expected
// results. Two rules recur: a value is rounded once, halves going away from zero, and one that
// does not fit is refused instead of wrapping.
struct ParseCase {
  const char16_t* text;
  int scale;
  bool ok;
  std::int64_t unscaled;
};

TEST(SqlDecimal, ParsesPlainDecimalTextRoundingHalfAwayFromZero) {
  // Blanks around the number are skipped and a comma may be the decimal mark, so " -0,285 " at
  // scale 2 is -28.5 hundredths and becomes -29. Two marks, as in "1.234,56", are refused instead
  // of being read as thousands. The lowest 64-bit value is accepted although its positive twin
  // does not fit, and 92233720368547758.08 is refused because its unscaled form is one above the
  // maximum.
  const std::vector<ParseCase> cases = {
      {u"1234567890123.45", 2, true, 123456789012345},
      {u" -0,285 ", 2, true, -29},
      {u"0.284", 2, true, 28},
      {u"0.005", 2, true, 1},
      {u"-0.005", 2, true, -1},
      {u"0.0049", 2, true, 0},
      {u"12", 4, true, 120000},
      {u"1.5e3", 0, true, 1500},
      {u"25E-1", 1, true, 25},
      {u".5", 1, true, 5},
      {u"9223372036854775807", 0, true, std::numeric_limits<std::int64_t>::max()},
      {u"-9223372036854775808", 0, true, std::numeric_limits<std::int64_t>::min()},
      {u"9223372036854775808", 0, false, 0},
      {u"92233720368547758.08", 2, false, 0},
      {u"1.2.3", 0, false, 0},
      {u"1.234,56", 2, false, 0},
      {u"abc", 0, false, 0},
      {u"", 0, false, 0},
      {u"-", 0, false, 0},
      {u"1e", 0, false, 0},
  };
  for (const ParseCase& c : cases) {
    SqlDecimal value;
    // Bad text is reported by the return value and not by an exception, and the output is looked
    // at only after a success.
    EXPECT_EQ(SqlDecimal::TryParse(c.text, c.scale, value), c.ok) << StringToUtf8(c.text);
    if (c.ok) {
      EXPECT_EQ(value.unscaled, c.unscaled) << StringToUtf8(c.text);
      EXPECT_EQ(value.scale, c.scale);
    }
  }
}

TEST(SqlDecimal, ConvertsToTextDoubleAndOtherScales) {
  EXPECT_EQ((SqlDecimal{-1250, 2}).ToString(), u"-12.50");
  EXPECT_EQ((SqlDecimal{5, 3}).ToString(), u"0.005");
  EXPECT_EQ((SqlDecimal{7, 0}).ToString(), u"7");
  // The lowest value has no positive counterpart in 64 bits, so writing it by negating first would
  // overflow.
  EXPECT_EQ((SqlDecimal{std::numeric_limits<std::int64_t>::min(), 0}).ToString(), u"-9223372036854775808");
  EXPECT_EQ((SqlDecimal{123456789012345, 2}).ToDouble(), 1234567890123.45);
  // Past 2^53 the unscaled integer is no double: one rounding from the exact value, not two.
  EXPECT_EQ((SqlDecimal{12345678901234567, 2}).ToDouble(), 123456789012345.67);
  EXPECT_EQ((SqlDecimal{228609274853509999, 6}).ToDouble(), 228609274853.509999);
  EXPECT_EQ((SqlDecimal{-754710472449431523, 2}).ToDouble(), -7547104724494315.23);
  // 1.25 and -1.25 both lie halfway and move away from zero, to 1.3 and -1.3, whereas -1.24 at
  // scale 0 below is no half and becomes -1.
  EXPECT_EQ((SqlDecimal{125, 2}).Rescaled(1).unscaled, 13);
  EXPECT_EQ((SqlDecimal{-125, 2}).Rescaled(1).unscaled, -13);
  EXPECT_EQ((SqlDecimal{-124, 2}).Rescaled(0).unscaled, -1);
  EXPECT_EQ((SqlDecimal{3, 0}).Rescaled(4).unscaled, 30000);
  // Two more decimals mean a factor of 100 on a tenth of the maximum, which no longer fits, so it
  // must throw.
  EXPECT_THROW((SqlDecimal{std::numeric_limits<std::int64_t>::max() / 10, 0}).Rescaled(2), EConvertError);
}

// Each value at each scale reads as the double nearest to its exact decimal text, on both sides
// of 2^53 (where the unscaled integer stops being a double).
TEST(SqlDecimal, ToDoubleIsTheNearestDoubleOfTheExactValue) {
  constexpr std::int64_t k2p53 = std::int64_t{1} << 53;
  const std::int64_t values[] = {1,         7,         -5,          10,          99999,       123456789,
                                 k2p53 - 1, k2p53,     k2p53 + 1,   -k2p53 - 1,  k2p53 * 3 + 1,
                                 std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min() + 1};
  for (std::int64_t unscaled : values) {
    // Scale 18 is the largest whose power of ten, 10^18, still fits in 64 bits.
    for (int scale = 0; scale <= 18; ++scale) {
      const SqlDecimal decimal{unscaled, scale};
      SCOPED_TRACE(StringToUtf8(decimal.ToString()));
      const std::string text = StringToUtf8(decimal.ToString());
      // strtod reads the exact decimal text and serves as the reference. Converting the integer to
      // a double and then dividing would round twice and could end one step off.
      EXPECT_EQ(decimal.ToDouble(), std::strtod(text.c_str(), nullptr));
    }
  }
}

TEST(SqlDecimal, VariantIsExactCurrencyUpToFourDecimalsElseTheNearestDouble) {
  struct Case {
    SqlDecimal decimal;
    Variant expected;
  };
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // Currency has four decimals, so scale 2 is multiplied by 100 and 12.50 becomes raw 125000. The
  // value max at scale 4 needs no factor and just fits, while max / 10 + 1 at scale 3 would
  // overflow when multiplied by 10 and so becomes a double, as does anything with more than four
  // decimals.
  const std::vector<Case> cases = {
      {{1250, 2}, Variant(Currency::FromRaw(125000))},
      {{-5, 4}, Variant(Currency::FromRaw(-5))},
      {{7, 0}, Variant(Currency::FromRaw(70000))},
      {{12345678901234567, 2}, Variant(Currency::FromRaw(1234567890123456700))},
      {{max, 4}, Variant(Currency::FromRaw(max))},
      {{max / 10 + 1, 3}, Variant(922337203685477.581)},
      {{max, 2}, Variant(92233720368547758.07)},
      {{12345, 5}, Variant(0.12345)},
      {{228609274853509999, 6}, Variant(228609274853.509999)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.decimal.ToString()));
    const Variant value = c.decimal.ToVariant();
    // The kind is compared separately, so that a double of equal value cannot pass for a Currency.
    EXPECT_EQ(value.Kind(), c.expected.Kind());
    EXPECT_TRUE(value == c.expected) << StringToUtf8(VarToStr(value));
  }
}

TEST(SingleToDouble, GivesTheShortestDoubleThatPrintsAsTheFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  // A float has 24 bits of precision, so the literal 16777217.0f is already 16777216 before the
  // call. The smallest float, 1e-45f, would widen to about 1.4e-45, but its shortest text gives
  // 1e-45.
  const std::vector<std::pair<float, double>> cases = {
      {0.1f, 0.1},
      {123.456f, 123.456},
      {-2.5f, -2.5},
      {16777217.0f, 16777216.0},
      {3.4028235e38f, 3.4028235e38},
      {1e-45f, 1e-45},
      {inf, std::numeric_limits<double>::infinity()},
  };
  for (const auto& [single, expected] : cases) {
    SCOPED_TRACE(static_cast<double>(single));
    EXPECT_EQ(SingleToDouble(single), expected);
  }
  // Negative zero equals zero and NaN equals nothing, so neither could be checked with EXPECT_EQ
  // in the table.
  EXPECT_TRUE(std::signbit(SingleToDouble(-0.0f)));
  EXPECT_TRUE(std::isnan(SingleToDouble(std::numeric_limits<float>::quiet_NaN())));
}

TEST(SqlDecimal, FromDoubleUsesTheShortestTextOfTheValue) {
  EXPECT_EQ(SqlDecimal::FromDouble(0.285, 2).unscaled, 29) << "0.285 is a hair below in binary";
  // The sum is 0.30000000000000004 as a double, and the stray digits vanish at two decimals.
  EXPECT_EQ(SqlDecimal::FromDouble(0.1 + 0.2, 2).unscaled, 30);
  EXPECT_EQ(SqlDecimal::FromDouble(1234567890123.45, 2).unscaled, 123456789012345);
  EXPECT_EQ(SqlDecimal::FromDouble(-2.5, 0).unscaled, -3);
  // A value too small for the scale becomes zero without an error, while one too large, or NaN,
  // throws.
  EXPECT_EQ(SqlDecimal::FromDouble(1e-30, 4).unscaled, 0);
  EXPECT_THROW(SqlDecimal::FromDouble(1e30, 0), EConvertError);
  EXPECT_THROW(SqlDecimal::FromDouble(std::numeric_limits<double>::quiet_NaN(), 2), EConvertError);
}

TEST(SqlParamLines, ListsLinesWithSecretsHidden) {
  TStringList params;
  params.Add(u"Database=srv:/dados/fin.fdb");
  params.Add(u"User_Name=SYSDBA");
  params.Add(u"PASSWORD=masterkey");
  // This key, like ApiToken and DbPwd, only contains a telling word, so hiding has to look at
  // parts of the key, and in any letter case.
  params.Add(u"SenhaAdmin=1234");
  params.Add(u"ApiToken=abc");
  params.Add(u"DbPwd=xyz");
  params.Add(u"VendorLib=fbclient.dll");
  EXPECT_EQ(ParamLinesForLog(params),
            u"Database=srv:/dados/fin.fdb\r\nUser_Name=SYSDBA\r\nPASSWORD=***\r\nSenhaAdmin=***\r\nApiToken=***\r\n"
            u"DbPwd=***\r\nVendorLib=fbclient.dll");
  // Keys are found whatever their letter case, and the fallback is returned only when the key is
  // absent.
  EXPECT_EQ(ParamValue(params, u"user_name"), u"SYSDBA");
  EXPECT_EQ(ParamValue(params, u"RoleName", u"none"), u"none");
  params.Add(u"WaitOnLocks=True");
  params.Add(u"Trim Char=talvez");
  EXPECT_TRUE(ParamBool(params, u"WaitOnLocks", false));
  EXPECT_FALSE(ParamBool(params, u"Missing", false));
  // A key that is present with a value that is neither true nor false throws; the default covers
  // only a missing key.
  EXPECT_THROW(ParamBool(params, u"Trim Char", false), EDatabaseError);
}

}  // namespace
