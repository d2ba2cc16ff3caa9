/*
 * Checks the conversion between numbers and text under a TFormatSettings, which supplies the
 * separators, the currency string and the currency layouts. Calls without settings use the
 * process-wide FormatSettings, with a decimal comma; calls that pass their own copy must leave
 * that one alone. Output goes through FloatToStr, FloatToStrF, FormatFloat, CurrToStr and Format,
 * input through StrToFloat and its variants. The tables share some rules: ties round away from
 * zero, a value that rounds to zero loses its sign, and text or arguments that do not fit raise
 * EConvertError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Swaps the two separators on a copy, so a test can pass it without affecting tests that rely on
// the process-wide settings.
TFormatSettings DotSettings() {
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = u',';
  return fs;
}

TEST(FormatSettingsDefaults, AreBrazilian) {
  const TFormatSettings fs = DefaultFormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, u',');
  EXPECT_EQ(fs.ThousandSeparator, u'.');
  EXPECT_EQ(fs.ShortDateFormat, u"dd/MM/yyyy");
  EXPECT_EQ(fs.CurrencyString, u"R$");
  // The process-wide settings must start out equal to the defaults; the tables below depend on it.
  EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
  EXPECT_EQ(FormatSettings.ThousandSeparator, u'.');
}

// ---- FloatToStr

TEST(FloatToStr, GeneralFormatWithFifteenDigits) {
  struct Case {
    double value;
    String expected;
  };
  // The value is first rounded to 15 significant digits, so 0.1 + 0.2, which is stored as
  // 0.30000000000000004, prints as "0,3". Up to 15 integer digits are written out: 999999999999999
  // stays plain, while 1E15 has 16 and takes an exponent. On the small side 0.0001 is still plain
  // and 0.00005 becomes "5E-5".
  const Case cases[] = {
      {0, u"0"},
      {-0.0, u"0"},
      {7, u"7"},
      {-7, u"-7"},
      {0.1, u"0,1"},
      {0.1 + 0.2, u"0,3"},
      {1234.5, u"1234,5"},
      {-1234.5, u"-1234,5"},
      {1E20, u"1E20"},
      {1.5E20, u"1,5E20"},
      {-1.5E20, u"-1,5E20"},
      {0.00005, u"5E-5"},
      {0.0001, u"0,0001"},
      {0.00012, u"0,00012"},
      {0.000001, u"1E-6"},
      {1.25E-10, u"1,25E-10"},
      {123456789012345.0, u"123456789012345"},
      {999999999999999.0, u"999999999999999"},
      {1E15, u"1E15"},
      {1234567890123456.0, u"1,23456789012346E15"},
      {1.0 / 3, u"0,333333333333333"},
      {2.0 / 3, u"0,666666666666667"},
      {9.9999999999999999, u"10"},
      {0.30000000000000004, u"0,3"},
      {1.7976931348623157E308, u"1,79769313486232E308"},
      {5E-324, u"4,94065645841247E-324"},
      {kNaN, u"NAN"},
      {kInf, u"INF"},
      {-kInf, u"-INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FloatToStr(c.value), c.expected);
  }
}

TEST(FloatToStr, UsesPrivateSettings) {
  const TFormatSettings fs = DotSettings();
  EXPECT_EQ(FloatToStr(1234.5, fs), u"1234.5");
  EXPECT_EQ(FloatToStr(1.5E20, fs), u"1.5E20");
  EXPECT_EQ(FloatToStr(1234.5), u"1234,5");  // the process settings are untouched
}

// ---- FloatToStrF

TEST(FloatToStrF, EachFormat) {
  using F = TFloatFormat;
  struct Case {
    double value;
    F format;
    // precision is the number of significant digits. digits is the number of decimals for the
    // fixed, number and currency formats, but the least number of exponent digits for the general
    // and exponent formats.
    int precision, digits;
    String expected;
  };
  // With ffGeneral, 1234.5 has four integer digits: precision 4 can show them as "1235", precision
  // 3 cannot and gives "1,23E3". The digits argument pads the exponent, so 2 turns "1E5" into
  // "1E05" and 3 gives "1E-005". ffExponent with precision 4 keeps four digits, so 1.2345 becomes
  // "1,235E+03".
  const Case cases[] = {
      {1234.5, F::ffGeneral, 15, 0, u"1234,5"},
      {1234.5, F::ffGeneral, 3, 0, u"1,23E3"},
      {1234.5, F::ffGeneral, 4, 0, u"1235"},  // half away from zero
      {1E5, F::ffGeneral, 3, 2, u"1E05"},
      {1E-5, F::ffGeneral, 15, 3, u"1E-005"},
      {1234.5, F::ffExponent, 4, 2, u"1,235E+03"},
      {-0.00123, F::ffExponent, 3, 0, u"-1,23E-3"},
      {0, F::ffExponent, 3, 2, u"0,00E+00"},
      {1, F::ffExponent, 1, 1, u"1E+0"},
      {1234.5, F::ffFixed, 15, 2, u"1234,50"},
      {-1234.567, F::ffFixed, 15, 1, u"-1234,6"},
      {1234.5, F::ffFixed, 15, 0, u"1235"},
      {0.5, F::ffFixed, 15, 0, u"1"},
      {-0.5, F::ffFixed, 15, 0, u"-1"},
      {-0.001, F::ffFixed, 15, 2, u"0,00"},  // rounds to zero: no sign
      {1E20, F::ffFixed, 15, 2, u"1E20"},    // more integer digits than the precision
      {1234567.891, F::ffNumber, 15, 2, u"1.234.567,89"},
      {-1234.5, F::ffNumber, 15, 0, u"-1.235"},
      {999.999, F::ffNumber, 15, 2, u"1.000,00"},
      {12, F::ffNumber, 15, 0, u"12"},
      {1234.5, F::ffCurrency, 15, 2, u"R$ 1.234,50"},
      {-1234.5, F::ffCurrency, 15, 2, u"R$ -1.234,50"},
      {0.004, F::ffCurrency, 15, 2, u"R$ 0,00"},
      {kNaN, F::ffFixed, 15, 2, u"NAN"},
      {-kInf, F::ffNumber, 15, 2, u"-INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " format " + std::to_string(static_cast<int>(c.format)) + " " +
                 std::to_string(c.precision) + "/" + std::to_string(c.digits));
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected);
  }
}

TEST(FloatToStrF, CurrencyLayouts) {
  struct Case {
    int currencyFormat, negCurrFormat;
    double value;
    String expected;
  };
  // CurrencyFormat places the symbol for positive values and NegCurrFormat places symbol, sign or
  // parentheses for negative ones. The negative rows all keep CurrencyFormat at 2, yet their
  // layouts differ, so the second setting alone decides there.
  const Case cases[] = {
      {0, 0, 1.5, u"R$1,50"},     {1, 0, 1.5, u"1,50R$"},     {2, 0, 1.5, u"R$ 1,50"},   {3, 0, 1.5, u"1,50 R$"},
      {2, 0, -1.5, u"(R$1,50)"},  {2, 1, -1.5, u"-R$1,50"},   {2, 3, -1.5, u"R$1,50-"},  {2, 5, -1.5, u"-1,50R$"},
      {2, 8, -1.5, u"-1,50 R$"},  {2, 9, -1.5, u"-R$ 1,50"},  {2, 12, -1.5, u"R$ -1,50"}, {2, 14, -1.5, u"(R$ 1,50)"},
      {2, 15, -1.5, u"(1,50 R$)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.currencyFormat) + "/" + std::to_string(c.negCurrFormat));
    TFormatSettings fs = DefaultFormatSettings();
    fs.CurrencyFormat = c.currencyFormat;
    fs.NegCurrFormat = c.negCurrFormat;
    EXPECT_EQ(FloatToStrF(c.value, TFloatFormat::ffCurrency, 15, 2, fs), c.expected);
  }
}

// ---- FormatFloat

TEST(FormatFloat, PictureTable) {
  struct Case {
    // Up to three sections split by ";": positive, negative and zero. The section is chosen after
    // rounding, so -0.001 under "0.00;(0.00);zero" gives "zero" and not "(0,00)".
    String format;
    double value;
    String expected;
  };
  // A "0" forces a digit and a "#" shows one only if it is needed, so 0.5 gives ",5" under "#.##".
  // 2.675 is stored slightly below its written value, but its 15 digits read 2.67500000000000, so
  // it rounds up to "2,68". With an exponent, the places before the point set the scale: "00.0E+0"
  // takes two digits of 12345 and leaves 12,3E+3.
  const Case cases[] = {
      {u"0.00", 2.675, u"2,68"},  // rounded from the 15 digits the double shows
      {u"0.00", 1.005, u"1,01"},
      {u"0.00", 0.125, u"0,13"},  // exact tie: half away from zero
      {u"0.00", -0.125, u"-0,13"},
      {u"0", 0.5, u"1"},
      {u"0", 1.5, u"2"},
      {u"0", 2.5, u"3"},
      {u"0", -0.5, u"-1"},
      {u"0.00", -0.001, u"0,00"},  // rounds to zero: shown unsigned
      {u"0.00", 0, u"0,00"},
      {u"#,0", 60001, u"60.001"},
      {u"#,##0.00", 1234567.891, u"1.234.567,89"},
      {u"#,##0.00", -1234567.891, u"-1.234.567,89"},
      {u"#,##0.00", 0.5, u"0,50"},
      {u"#,##0.00", 1000, u"1.000,00"},
      {u"#,##0", 999.5, u"1.000"},
      {u"#,##0", 100, u"100"},
      {u",0.00", 1234.567, u"1.234,57"},
      {u"#.##", 0.5, u",5"},
      {u"#", 0, u""},
      {u"#", 12, u"12"},
      {u"000", 7, u"007"},
      {u"000", 12345, u"12345"},  // excess digits are never dropped
      {u"0.0##", 1.5, u"1,5"},
      {u"0.0##", 2, u"2,0"},
      {u"0.0##", 1.23456, u"1,235"},
      {u"0.##", 1, u"1"},
      {u".00", 12.5, u"12,50"},
      {u"0.00;(0.00)", -5, u"(5,00)"},
      {u"0.00;(0.00)", 5, u"5,00"},
      {u"0.00;(0.00);zero", 0, u"zero"},
      {u"0.00;(0.00);zero", -0.001, u"zero"},  // rounded to zero takes the zero section
      {u"0.00;(0.00);zero", 0.001, u"zero"},
      {u"0.00;(0.00)", -0.001, u"0,00"},
      {u"0.00;;zero", -5, u"-5,00"},  // empty negative section: positive one with a sign
      {u"\"R$ \"#,##0.00", 1234.5, u"R$ 1.234,50"},
      {u"'x'0' y'", 5, u"x5 y"},
      {u"0\";\"0", 12, u"1;2"},  // a quoted ";" does not split sections
      {u"0.00E+00", 12345, u"1,23E+04"},
      {u"0.00E-00", 12345, u"1,23E04"},
      {u"0.00E+00", 0.00012345, u"1,23E-04"},
      {u"0.00E-0", 0.00012345, u"1,23E-4"},
      {u"0.00e+0", 1500, u"1,50e+3"},
      {u"0.##E+0", 1500, u"1,5E+3"},
      {u"0.00E+00", -12345, u"-1,23E+04"},
      {u"0.00E+00", 0, u"0,00E+00"},
      {u"00.0E+0", 12345, u"12,3E+3"},
      {u"#,##0", 1E20, u"1E20"},  // beyond the picture: general format
      {u"", 1234.5, u"1234,5"},
      {u"0.00", kNaN, u"NAN"},
      {u"0.00", -kInf, u"-INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.format) + " with " + std::to_string(c.value));
    EXPECT_EQ(FormatFloat(c.format, c.value), c.expected);
  }
}

TEST(FormatFloat, UsesPrivateSettings) {
  const TFormatSettings fs = DotSettings();
  // The "," and "." in a picture stand for grouping and decimal point and are not copied: the same
  // picture printed "1.234.567,89" under the process settings.
  EXPECT_EQ(FormatFloat(u"#,##0.00", 1234567.891, fs), u"1,234,567.89");
}

TEST(CurrToStr, FourDecimalsWithoutTrailingZeros) {
  struct Case {
    double value;
    String expected;
  };
  // The fifth decimal decides: 0.00005 rounds up to "0,0001", while 0.00004 drops to "0", also
  // when negative.
  const Case cases[] = {{1.23456, u"1,2346"}, {-2.5, u"-2,5"},   {100, u"100"},  {0.00005, u"0,0001"},
                        {0.00004, u"0"},      {-0.00004, u"0"},  {0, u"0"},      {1E12 + 0.5, u"1000000000000,5"},
                        {1.00005, u"1,0001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CurrToStr(c.value), c.expected);
  }
}

// ---- Format

TEST(Format, Conversions) {
  struct Case {
    // The cases use the form %[index:][-][width][.precision]type, where "*" takes a width or
    // precision from the arguments.
    String format;
    std::vector<FormatArg> args;
    String expected;
  };
  // A "*" uses up the argument before the value: {4, 7} pads 7 to width 4, and a negative width
  // aligns left. An index moves the position for what follows, so "%s %0:s %s" with a and b reads
  // a, a again, then b. Precision means least digits for %d and %x, but a cut for %s. The
  // argument's own size counts: -1 under %u gives 2^32 - 1 as an int and 2^64 - 1 as a long long.
  const std::vector<Case> cases = {
      {u"%d", {42}, u"42"},
      {u"%d", {-42}, u"-42"},
      {u"%d", {9000000000LL}, u"9000000000"},
      {u"%5d|", {42}, u"   42|"},
      {u"%-5d|", {42}, u"42   |"},
      {u"%.3d", {-5}, u"-005"},
      {u"%*d", {4, 7}, u"   7"},
      {u"%-*d|", {3, 7}, u"7  |"},
      {u"%*d|", {-3, 7}, u"7  |"},
      {u"%.*d", {3, 7}, u"007"},
      {u"%D", {5}, u"5"},
      {u"%u", {-1}, u"4294967295"},
      {u"%u", {-1LL}, u"18446744073709551615"},
      {u"%x", {255}, u"FF"},
      {u"%.4x", {255}, u"00FF"},
      {u"%x", {-1}, u"FFFFFFFF"},
      {u"%x", {-1LL}, u"FFFFFFFFFFFFFFFF"},
      {u"%s", {u"abc"}, u"abc"},
      {u"%.2s", {u"abc"}, u"ab"},
      {u"%5s|", {u"ab"}, u"   ab|"},
      {u"%-5s|", {u"ab"}, u"ab   |"},
      {u"%1s", {u"abc"}, u"abc"},
      {u"%s", {String(u"ação")}, u"ação"},
      {u"%.2f", {3.14159}, u"3,14"},
      {u"%5.1f", {2.25}, u"  2,3"},
      {u"%f", {1.0}, u"1,00"},
      {u"%.0f", {2.5}, u"3"},
      {u"%.2f", {-0.001}, u"0,00"},
      {u"%n", {1234567.891}, u"1.234.567,89"},
      {u"%.0n", {1234.5}, u"1.235"},
      {u"%m", {1234.5}, u"R$ 1.234,50"},
      {u"%.0m", {-1234.5}, u"R$ -1.235"},
      {u"%g", {1E20}, u"1E20"},
      {u"%g", {0.5}, u"0,5"},
      {u"%.3g", {1234.5}, u"1,23E3"},
      {u"%e", {1234.5}, u"1,23450000000000E+003"},
      {u"%.3e", {1234.5}, u"1,23E+003"},
      {u"%.3e", {-0.0001234}, u"-1,23E-004"},
      {u"100%%", {}, u"100%"},
      {u"%1:s %0:s", {u"a", u"b"}, u"b a"},
      {u"%s %0:s %s", {u"a", u"b"}, u"a a b"},
      {u"%0:s-%0:s", {u"x"}, u"x-x"},
      {u"[%p]", {static_cast<const void*>(reinterpret_cast<const char*>(0x1234))}, u"[0000000000001234]"},
      {u"no args", {}, u"no args"},
      {u"%s=%d", {u"n", 3, 4}, u"n=3"},  // spare arguments are ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.format));
    // initializer_list cannot be built from a vector: forward up to three arguments.
    String got;
    // The last branch reads exactly three arguments. A row with four would silently lose the last
    // one, so it needs a branch of its own.
    switch (c.args.size()) {
      case 0: got = Format(c.format, {}); break;
      case 1: got = Format(c.format, {c.args[0]}); break;
      case 2: got = Format(c.format, {c.args[0], c.args[1]}); break;
      default: got = Format(c.format, {c.args[0], c.args[1], c.args[2]}); break;
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(Format, PrivateSettings) {
  const TFormatSettings fs = DotSettings();
  // %n groups thousands and %f does not, so one value shows both separators of the settings.
  EXPECT_EQ(Format(u"%.2f %n", {1234.5, 1234.5}, fs), u"1234.50 1,234.50");
}

TEST(Format, InvalidOrIncompatibleRaises) {
  struct Case {
    String format;
    std::vector<FormatArg> args;
  };
  // Argument types are not converted: an integer is refused by %f, a numeric string by %d and a
  // bool by both %d and %s. The other rows lack an argument, name an unknown type, point past the
  // list, give "*" a non-integer or end before the type letter.
  const std::vector<Case> cases = {
      {u"%d", {1.5}},     {u"%f", {5}},        {u"%s", {5}},       {u"%d", {u"5"}},   {u"%d", {}},
      {u"%d %d", {1}},    {u"%y", {1}},        {u"abc%", {}},      {u"%2:d", {1}},    {u"%*d", {1.5, 1}},
      {u"%p", {5}},       {u"%d", {true}},     {u"%s", {false}},   {u"%5", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.format));
    // No row has more than two arguments; the last branch would drop a third.
    switch (c.args.size()) {
      case 0: EXPECT_THROW(Format(c.format, {}), EConvertError); break;
      case 1: EXPECT_THROW(Format(c.format, {c.args[0]}), EConvertError); break;
      default: EXPECT_THROW(Format(c.format, {c.args[0], c.args[1]}), EConvertError); break;
    }
  }
  try {
    Format(u"%d", {1.5});
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the format text, not the value that failed.
    EXPECT_EQ(e.Message(), u"Format '%d' invalid or incompatible with argument");
  }
}

// ---- StrToFloat

TEST(StrToFloat, ReadsDecimalText) {
  struct Case {
    String text;
    double value;
  };
  // Spaces around the number are skipped, and digits on one side of the comma are enough. A value
  // too small for a double, 1E-400, reads as 0 and is no error.
  const Case cases[] = {
      {u"1,5", 1.5},     {u" -1,5 ", -1.5}, {u"+2", 2},      {u"1E3", 1000},   {u"1,5e-2", 0.015},
      {u",5", 0.5},      {u"5,", 5},        {u"0", 0},       {u"1e+2", 100},   {u"1E-400", 0},
      {u"0,1", 0.1},     {u"-0", 0},        {u"00012,50", 12.5},
      {u"123456789012345678901234567890", 1.2345678901234568E29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(StrToFloat(c.text), c.value);
    // No row expects -1, so the comparison fails if the call reports success without storing a
    // value.
    double v = -1;
    EXPECT_TRUE(TryStrToFloat(c.text, v));
    EXPECT_EQ(v, c.value);
  }
}

TEST(StrToFloat, RejectsBadText) {
  // "1.5" fails because the decimal sign is a comma, and "1.000,00" because thousands separators
  // are not read. 1E400 is refused, unlike the underflow above. A tab is not skipped as spaces
  // are, and INF and NAN are not read back although FloatToStr writes them.
  const String bad[] = {u"",   u" ",   u"1.5",  u"1,5,0", u"abc", u"1E",  u"1e+", u"- 1", u"1 2",
                        u",",  u"E5",  u"1E400", u"-1E400", u"1.000,00", u"1,5x", u"\t1", u"INF", u"NAN"};
  for (const auto& s : bad) {
    SCOPED_TRACE(U8(s));
    // The marker value shows that a failed conversion leaves the caller's variable as it was.
    double v = 77;
    EXPECT_FALSE(TryStrToFloat(s, v));
    EXPECT_EQ(v, 77);
    EXPECT_THROW(StrToFloat(s), EConvertError);
    EXPECT_EQ(StrToFloatDef(s, -2), -2);
  }
  try {
    StrToFloat(u"1.5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'1.5' is not a valid floating point value");
  }
}

TEST(StrToFloat, PrivateSettingsChangeTheSeparator) {
  const TFormatSettings fs = DotSettings();
  EXPECT_EQ(StrToFloat(u"1.5", fs), 1.5);
  EXPECT_THROW(StrToFloat(u"1,5", fs), EConvertError);
  EXPECT_THROW(StrToFloat(u"1,234.5", fs), EConvertError);  // no thousands separators
  double v = 0;
  // The exponent is read under private settings too: -2.25 * 10 = -22.5.
  EXPECT_TRUE(TryStrToFloat(u"-2.25E1", v, fs));
  EXPECT_EQ(v, -22.5);
}

TEST(StrToFloat, RoundTripsFloatToStr) {
  // Each value has at most 15 significant digits, the number FloatToStr writes. 1.0 / 3 would not
  // fit here: its text "0,333333333333333" reads back as a different double.
  const double values[] = {0.1, 1234.5, 1E20, 0.00005, 123456789012345.0, -7.25, 1.5E-300};
  for (double v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(StrToFloat(FloatToStr(v)), v);
  }
}

}  // namespace
