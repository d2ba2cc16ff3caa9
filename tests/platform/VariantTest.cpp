/*
 * Checks how a Variant takes its kind from what it is built from, converts to each target type,
 * fails, compares, and is copied, moved and assigned. Most tests walk a table of values and
 * expected results in one loop, labelling a failing row with the value's text or kind. The text
 * rows rest on the formats of the fixture's base: comma for decimals, day before month. Null and
 * Empty are kept apart throughout: Empty converts to zero, false or no text, while Null is refused
 * by the conversions. The last two tests bring in texts made by a TextArena, whose way of storing
 * them must not show in any result.
 */
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include "BrazilianFormats.h"

#include <cmath>
#include <functional>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Types.h"

namespace {

// Every conversion test runs under the Brazilian defaults.
class VariantTest : public BrazilianFormatsTest {};

// long long and std::int64_t can be different types to overload resolution, so the tables build
// values from both.
Variant I64(long long v) { return Variant(v); }
// raw counts ten-thousandths: Cy(12345000) is 1234.5 and Cy(-1) is -0.0001.
Variant Cy(std::int64_t raw) { return Variant(Currency::FromRaw(raw)); }
// FromDate gives the number the Date kind; rows that want the same day as a plain number use a
// constructor instead.
Variant Dt(TDateTime d) { return Variant::FromDate(d); }

const TDateTime kDay = 45366;  // 15/03/2024
// The whole part counts days and the fraction is the time: 0.4375 * 24 = 10.5 hours. The fraction
// is 7/16, which a double holds exactly.
const TDateTime kDayAndTime = 45366.4375;  // 15/03/2024 10:30:00

// Signed integers of up to 32 bits and a byte give Int32. An unsigned int gives Int64, because its
// upper half does not fit a signed 32-bit value. float widens to Double, and a single character is
// a String like any other text.
TEST_F(VariantTest, Construction_GivesTheKind) {
  const std::pair<Variant, VarKind> cases[] = {
      {Variant(), VarKind::Empty},
      {Null(), VarKind::Null},
      {Unassigned(), VarKind::Empty},
      {Variant(true), VarKind::Boolean},
      {Variant(static_cast<short>(7)), VarKind::Int32},
      {Variant(static_cast<std::uint8_t>(7)), VarKind::Int32},
      {Variant(7), VarKind::Int32},
      {Variant(7u), VarKind::Int64},
      {Variant(std::int64_t{7}), VarKind::Int64},
      {I64(7), VarKind::Int64},
      {Variant(7.5), VarKind::Double},
      {Variant(7.5f), VarKind::Double},
      {Cy(75000), VarKind::Currency},
      {Dt(kDay), VarKind::Date},
      {VarFromDateTime(kDay), VarKind::Date},
      {Variant(u"x"), VarKind::String},
      {Variant(String(u"x")), VarKind::String},
      {Variant(StringView(u"x")), VarKind::String},
      {Variant(u'x'), VarKind::String},
      {Variant(TBytes{1, 2}), VarKind::Bytes},
  };
  // The three ways of asking for the kind must agree on each row.
  for (const auto& [value, kind] : cases) {
    EXPECT_EQ(value.Kind(), kind) << StringToUtf8(VarTypeAsText(kind));
    EXPECT_EQ(VarType(value), kind);
    EXPECT_TRUE(VarIsType(value, kind));
  }
  EXPECT_EQ(Variant(u'x').ToString(), u"x");
  // The cast selects the character-pointer constructor, where null is accepted and reads as empty
  // text.
  EXPECT_EQ(Variant(static_cast<const Char*>(nullptr)).ToString(), u"");
}

// The predicates look at the kind and not at the content, so the text "1" is not numeric. A Date
// is neither float nor numeric although it converts to a number, and Currency counts as a float
// although its raw value is an integer.
TEST_F(VariantTest, KindPredicates_BooleanIsNumericAndDateIsNot) {
  struct Case {
    Variant value;
    // Expected answers, in the order in which each row lists them after its value.
    bool null, empty, ordinal, isFloat, numeric, str;
  };
  const Case cases[] = {
      {Variant(), false, true, false, false, false, false},
      {Null(), true, false, false, false, false, false},
      {Variant(false), false, false, true, false, true, false},
      {Variant(1), false, false, true, false, true, false},
      {I64(1), false, false, true, false, true, false},
      {Variant(1.0), false, false, false, true, true, false},
      {Cy(1), false, false, false, true, true, false},
      {Dt(kDay), false, false, false, false, false, false},
      {Variant(u"1"), false, false, false, false, false, true},
      {Variant(TBytes{1}), false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(VarTypeAsText(c.value.Kind())));
    EXPECT_EQ(VarIsNull(c.value), c.null);
    EXPECT_EQ(VarIsEmpty(c.value), c.empty);
    // Shares the column of VarIsEmpty: a Null value is not clear.
    EXPECT_EQ(VarIsClear(c.value), c.empty);
    EXPECT_EQ(VarIsOrdinal(c.value), c.ordinal);
    EXPECT_EQ(VarIsFloat(c.value), c.isFloat);
    EXPECT_EQ(VarIsNumeric(c.value), c.numeric);
    EXPECT_EQ(VarIsStr(c.value), c.str);
  }
}

// Numbers get no thousands separator and no trailing zeros, so raw 12345000 gives "1234,5"; 1e20
// goes over to exponent form. A date without a time part leaves the time out instead of showing
// midnight.
TEST_F(VariantTest, ToString_FollowsThePlatformTextOfEachKind) {
  const std::pair<Variant, String> cases[] = {
      {Variant(), u""},
      {Variant(true), u"True"},
      {Variant(false), u"False"},
      {Variant(-42), u"-42"},
      {I64(-9000000000LL), u"-9000000000"},
      {Variant(1.5), u"1,5"},
      {Variant(0.1), u"0,1"},
      {Variant(1e20), u"1E20"},
      {Cy(12345000), u"1234,5"},
      {Cy(-1), u"-0,0001"},
      {Dt(kDayAndTime), u"15/03/2024 10:30:00"},
      {Dt(kDay), u"15/03/2024"},
      {Variant(u"ação"), u"ação"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(value.ToString(), text);
    // Both functions agree for the kinds listed here. They part on Null, which VarToStr turns into
    // empty text and ToString refuses.
    EXPECT_EQ(VarToStr(value), text);
  }
}

TEST_F(VariantTest, ToString_FollowsTheProcessDecimalSeparator) {
  FormatSettings.DecimalSeparator = u'.';
  EXPECT_EQ(Variant(1.5).ToString(), u"1.5");
  EXPECT_EQ(Cy(15000).ToString(), u"1.5");
  EXPECT_DOUBLE_EQ(Variant(u"2.25").ToDouble(), 2.25);
}

// The default stands in for Null alone. An Empty value still gives "", and a byte array raises, as
// it has no text form.
TEST_F(VariantTest, VarToStr_GivesEmptyTextOrTheDefaultForNull) {
  EXPECT_EQ(VarToStr(Null()), u"");
  EXPECT_EQ(VarToStrDef(Null(), u"nada"), u"nada");
  EXPECT_EQ(VarToStrDef(Variant(), u"nada"), u"");
  EXPECT_EQ(VarToStrDef(Variant(3), u"nada"), u"3");
  EXPECT_THROW(VarToStr(Variant(TBytes{1})), EVariantTypeCastError);
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Raw -15001 is
// -1.5001, past the tie, so it gives -2. A date rounds by the same rule, so noon of day 45366
// stays on 45366. Text with a fraction is read as a number first and then rounded. True is -1,
// with all bits set.
TEST_F(VariantTest, ToInt32_RoundsHalfToEvenAndParsesText) {
  const std::pair<Variant, std::int32_t> cases[] = {
      {Variant(), 0},
      {Variant(true), -1},
      {Variant(false), 0},
      {Variant(42), 42},
      {I64(-2147483648LL), -2147483648},
      {Variant(2.5), 2},
      {Variant(3.5), 4},
      {Variant(-2.5), -2},
      {Variant(2.4999), 2},
      {Variant(-0.5), 0},
      {Cy(25000), 2},
      {Cy(35000), 4},
      {Cy(-15001), -2},
      {Dt(kDayAndTime), 45366},
      {Dt(45366.5), 45366},
      {Variant(u"-7"), -7},
      {Variant(u"2147483647"), 2147483647},
      {Variant(u"3,5"), 4},
      {Variant(u"2,5"), 2},
  };
  for (const auto& [value, expected] : cases) {
    // The message is evaluated only when the comparison fails.
    EXPECT_EQ(value.ToInt32(), expected) << StringToUtf8(VarToStr(value));
  }
}

// The lowest value is written as a subtraction because 9223372036854775808 does not fit a long
// long literal. The largest Currency is 922337203685477.5807, which rounds up to 922337203685478.
TEST_F(VariantTest, ToInt64_KeepsTheFullRange) {
  const std::pair<Variant, std::int64_t> cases[] = {
      {Variant(u"3000000000"), 3000000000LL},
      {I64(-9223372036854775807LL - 1), -9223372036854775807LL - 1},
      {Variant(1e18), 1000000000000000000LL},
      {Variant(-4.5), -4},
      {Cy(9223372036854775807LL), 922337203685478LL},
      {Variant(true), -1},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(value.ToInt64(), expected) << StringToUtf8(VarToStr(value));
  }
}

// A date gives its day number with the time as fraction, and Currency gives its value and not its
// raw count: raw 12345 is 1.2345. Text may have spaces around it and an exponent.
TEST_F(VariantTest, ToDouble_ConvertsEachKind) {
  const std::pair<Variant, double> cases[] = {
      {Variant(), 0},
      {Variant(true), -1},
      {Variant(42), 42},
      {I64(9000000000LL), 9e9},
      {Variant(1.25), 1.25},
      {Cy(12345), 1.2345},
      {Dt(kDayAndTime), kDayAndTime},
      {Variant(u"1,5"), 1.5},
      {Variant(u"-2,5E3"), -2500},
      {Variant(u" 7 "), 7},
  };
  for (const auto& [value, expected] : cases) {
    // Compares within a few units in the last place, since the decimal fractions have no exact
    // double.
    EXPECT_DOUBLE_EQ(value.ToDouble(), expected) << StringToUtf8(VarToStr(value));
  }
}

// Numbers are tested against zero without rounding: 0.5 is true although ToInt32 would round it to
// 0, and so is raw Currency 1, which is 0.0001. The words are taken in either case, and text
// holding a number follows the number. Empty is false, but empty text is an error, as the table of
// failures shows.
TEST_F(VariantTest, ToBool_TakesNonZeroAndTheBooleanWordsAsTrue) {
  const std::pair<Variant, bool> cases[] = {
      {Variant(), false},       {Variant(true), true},     {Variant(false), false},
      {Variant(0), false},      {Variant(7), true},        {I64(0), false},
      {I64(-1), true},          {Variant(0.0), false},     {Variant(0.5), true},
      {Cy(0), false},           {Cy(1), true},             {Dt(0), false},
      {Dt(kDay), true},         {Variant(u"true"), true},  {Variant(u"FALSE"), false},
      {Variant(u"True"), true}, {Variant(u"0"), false},    {Variant(u"-1"), true},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(value.ToBool(), expected) << StringToUtf8(VarToStr(value));
  }
}

// Numbers of each kind are taken as day counts, so raw Currency 453665000 is 45366.5, noon of that
// day. The time in a text is optional, and Empty gives day 0.
TEST_F(VariantTest, ToDate_ParsesTextByTheShortDateFormat) {
  const std::pair<Variant, TDateTime> cases[] = {
      {Variant(), 0},
      {Variant(0), 0},
      {Variant(45366), kDay},
      {I64(45366), kDay},
      {Variant(kDayAndTime), kDayAndTime},
      {Dt(kDayAndTime), kDayAndTime},
      {Cy(453665000), 45366.5},
      {Variant(u"15/03/2024"), kDay},
      {Variant(u"15/03/2024 10:30:00"), kDayAndTime},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_DOUBLE_EQ(value.ToDate(), expected) << StringToUtf8(VarToStr(value));
    EXPECT_DOUBLE_EQ(VarToDateTime(value), expected);
  }
}

// The expected column holds raw ten-thousandths. 1.23456 scales to 12345.6 and rounds to 12346;
// 0.03125 scales to exactly 312.5 and goes to the even 312. The row of -922337203685477 still fits
// once multiplied by 10000, while 922337203685478 is among the overflows below.
TEST_F(VariantTest, ToCurrency_KeepsFourDecimals) {
  const std::pair<Variant, std::int64_t> cases[] = {
      {Variant(), 0},
      {Variant(true), -10000},
      {Variant(42), 420000},
      {I64(-922337203685477LL), -9223372036854770000LL},
      {Variant(1.23456), 12346},
      {Variant(0.03125), 312},
      {Variant(0.00005), 1},  // the double lies just above the tie
      {Variant(0.00004), 0},
      {Cy(77), 77},
      {Dt(kDay), 453660000},
      {Variant(u"1,23456"), 12346},
  };
  for (const auto& [value, raw] : cases) {
    EXPECT_EQ(value.ToCurrency().Raw(), raw) << StringToUtf8(VarToStr(value));
  }
}

// Each character of the text becomes one byte, so the euro sign is the single byte 0x80 and not a
// UTF-8 sequence. A byte array comes back unchanged, zero bytes included. Empty and empty text
// both give an empty array, whereas numbers are refused.
TEST_F(VariantTest, ToBytes_GivesTheArrayOrTheTextInWindows1252) {
  const TBytes bytes{0, 1, 255};
  EXPECT_EQ(Variant(bytes).ToBytes(), bytes);
  EXPECT_EQ(Variant().ToBytes(), TBytes{});
  EXPECT_EQ(Variant(u"Aé€").ToBytes(), (TBytes{0x41, 0xE9, 0x80}));
  EXPECT_EQ(Variant(u"").ToBytes(), TBytes{});
}

// Lets a row of the failure table name the conversion it wants tried.
enum class Target { String, Int32, Int64, Double, Bool, Date, Currency, Bytes };

// Runs the conversion named by target and drops the result, since the caller is after the
// exception. A new Target needs its own case here: without one nothing runs, and its row fails
// with "no exception".
void Convert(const Variant& v, Target target) {
  switch (target) {
    case Target::String: (void)v.ToString(); break;
    case Target::Int32: (void)v.ToInt32(); break;
    case Target::Int64: (void)v.ToInt64(); break;
    case Target::Double: (void)v.ToDouble(); break;
    case Target::Bool: (void)v.ToBool(); break;
    case Target::Date: (void)v.ToDate(); break;
    case Target::Currency: (void)v.ToCurrency(); break;
    case Target::Bytes: (void)v.ToBytes(); break;
  }
}

// There are two ways to fail. A cast error means that the value cannot be read as the target type
// at all; an overflow means that it was read as a number that does not fit. So "abc" to Int32 is a
// cast error, but "3000000000" is an overflow. NaN and infinity count as overflows too.
// 2147483647.5 is a tie that goes to the even 2147483648, one more than Int32 holds.
TEST_F(VariantTest, FailedConversions_RaiseTheVariantErrors) {
  struct Case {
    Variant value;
    Target target;
    // Chooses the exception expected: true for EVariantOverflowError, false for
    // EVariantTypeCastError.
    bool overflow;
    String message;
  };
  // The rest of each message names the source kind and then the target by their platform names,
  // such as Integer for Int32 and Array Byte for Bytes.
  const String cast = u"Could not convert variant of type ";
  const String over = u"Overflow while converting variant of type ";
  const Case cases[] = {
      {Null(), Target::String, false, cast + u"(Null) into type (String)"},
      {Null(), Target::Int32, false, cast + u"(Null) into type (Integer)"},
      {Null(), Target::Int64, false, cast + u"(Null) into type (Int64)"},
      {Null(), Target::Double, false, cast + u"(Null) into type (Double)"},
      {Null(), Target::Bool, false, cast + u"(Null) into type (Boolean)"},
      {Null(), Target::Date, false, cast + u"(Null) into type (Date)"},
      {Null(), Target::Currency, false, cast + u"(Null) into type (Currency)"},
      {Null(), Target::Bytes, false, cast + u"(Null) into type (Array Byte)"},
      {Variant(u"abc"), Target::Int32, false, cast + u"(String) into type (Integer)"},
      {Variant(u""), Target::Int32, false, cast + u"(String) into type (Integer)"},
      {Variant(u"abc"), Target::Int64, false, cast + u"(String) into type (Int64)"},
      {Variant(u"abc"), Target::Double, false, cast + u"(String) into type (Double)"},
      {Variant(u""), Target::Double, false, cast + u"(String) into type (Double)"},
      // Under the Brazilian settings "." is no decimal separator.
      {Variant(u"1.5"), Target::Double, false, cast + u"(String) into type (Double)"},
      {Variant(u"abc"), Target::Bool, false, cast + u"(String) into type (Boolean)"},
      {Variant(u""), Target::Bool, false, cast + u"(String) into type (Boolean)"},
      {Variant(u"31/02/2024"), Target::Date, false, cast + u"(String) into type (Date)"},
      {Variant(u"abc"), Target::Currency, false, cast + u"(String) into type (Currency)"},
      {Variant(TBytes{1}), Target::String, false, cast + u"(Array Byte) into type (String)"},
      {Variant(TBytes{1}), Target::Int32, false, cast + u"(Array Byte) into type (Integer)"},
      {Variant(TBytes{1}), Target::Double, false, cast + u"(Array Byte) into type (Double)"},
      {Variant(TBytes{1}), Target::Date, false, cast + u"(Array Byte) into type (Date)"},
      {Variant(42), Target::Bytes, false, cast + u"(Integer) into type (Array Byte)"},
      {Variant(1.5), Target::Bytes, false, cast + u"(Double) into type (Array Byte)"},
      {I64(3000000000LL), Target::Int32, true, over + u"(Int64) into type (Integer)"},
      {Variant(2147483647.5), Target::Int32, true, over + u"(Double) into type (Integer)"},
      {Variant(1e19), Target::Int64, true, over + u"(Double) into type (Int64)"},
      {Variant(std::nan("")), Target::Int64, true, over + u"(Double) into type (Int64)"},
      {Dt(1e10), Target::Int32, true, over + u"(Date) into type (Integer)"},
      {Variant(u"3000000000"), Target::Int32, true, over + u"(String) into type (Integer)"},
      {Cy(9223372036854775807LL), Target::Int32, true, over + u"(Currency) into type (Integer)"},
      {I64(922337203685478LL), Target::Currency, true, over + u"(Int64) into type (Currency)"},
      {Variant(1e16), Target::Currency, true, over + u"(Double) into type (Currency)"},
      {Variant(INFINITY), Target::Currency, true, over + u"(Double) into type (Currency)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.message));
    // Each handler checks c.overflow, so a row that raises the other class fails. This also shows
    // that an overflow error is not a kind of cast error, or the first handler would take it.
    try {
      Convert(c.value, c.target);
      ADD_FAILURE() << "no exception";
    } catch (const EVariantTypeCastError& e) {
      EXPECT_FALSE(c.overflow);
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.ClassName(), u"EVariantTypeCastError");
    } catch (const EVariantOverflowError& e) {
      EXPECT_TRUE(c.overflow);
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.ClassName(), u"EVariantOverflowError");
    }
  }
}

// A handler for EVariantError must receive cast errors and overflows alike.
TEST_F(VariantTest, ConversionErrors_AreCaughtAsVariantErrorsAndExceptions) {
  EXPECT_THROW(Variant(u"abc").ToInt32(), EVariantError);
  EXPECT_THROW(Variant(u"abc").ToInt32(), Exception);
  // 2^40 does not fit 32 bits, so this raises the overflow class.
  EXPECT_THROW(I64(1LL << 40).ToInt32(), EVariantError);
  // They are no EConvertError: handlers of text-parsing errors do not swallow them.
  try {
    Variant(u"abc").ToDouble();
  } catch (const EConvertError&) {
    ADD_FAILURE() << "a variant error must not be an EConvertError";
  } catch (const Exception&) {
  }
}

// Null and Empty equal only their own kind here, not each other, zero or empty text. Numbers
// compare by value across kinds, with true counting as -1, so true equals -1 and differs from 1.
// Text against a number or date is converted first, and text that cannot be converted makes the
// two unequal instead of raising. Two texts compare with case.
TEST_F(VariantTest, Equality_ComparesAsThePlatformDoes) {
  struct Case {
    Variant a, b;
    bool equal;
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold: turning it into a double would give
  // 2^53 and a false match, so that row demands an exact comparison. The byte array 0x41 differs
  // from the text "A" even though ToBytes gives that same byte for it.
  const Case cases[] = {
      {Null(), Null(), true},
      {Variant(), Variant(), true},
      {Null(), Variant(), false},
      {Null(), Variant(0), false},
      {Variant(), Variant(0), false},
      {Variant(), Variant(u""), false},
      {Null(), Variant(u""), false},
      {Variant(1), Variant(1.0), true},
      {Variant(1), I64(1), true},
      {Variant(1), Variant(1.5), false},
      {Variant(true), Variant(-1), true},
      {Variant(false), Variant(0.0), true},
      {Variant(true), Variant(1), false},
      {Variant(true), Variant(true), true},
      {Variant(true), Variant(false), false},
      {Variant(0.1), Variant(Currency::FromDouble(0.1)), true},
      {Cy(12345), Cy(12345), true},
      {Cy(12345), Cy(12346), false},
      {Cy(10000), Variant(1), true},
      {Dt(kDay), Variant(45366), true},
      {Dt(kDay), Dt(kDayAndTime), false},
      {I64(9007199254740993LL), Variant(9007199254740992.0), false},
      {Variant(u"abc"), Variant(u"abc"), true},
      {Variant(u"abc"), Variant(u"ABC"), false},
      {Variant(u"1,5"), Variant(1.5), true},
      {Variant(u"1,5"), Variant(2), false},
      {Variant(u"2"), Variant(2), true},
      {Variant(u"abc"), Variant(1), false},
      {Variant(u"15/03/2024"), Dt(kDay), true},
      {Variant(u"True"), Variant(true), true},
      {Variant(u"1,5"), Cy(15000), true},
      {Variant(TBytes{1, 2}), Variant(TBytes{1, 2}), true},
      {Variant(TBytes{1, 2}), Variant(TBytes{1}), false},
      {Variant(TBytes{0x41}), Variant(u"A"), false},
      {Variant(std::nan("")), Variant(std::nan("")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(VarTypeAsText(c.a.Kind()) + u" vs " + VarTypeAsText(c.b.Kind())));
    // The text is built only on a mismatch, so the rows with byte arrays, which VarToStr refuses,
    // can stand in the table.
    EXPECT_EQ(c.a == c.b, c.equal) << StringToUtf8(VarToStr(c.a) + u" / " + VarToStr(c.b));
    EXPECT_EQ(c.b == c.a, c.equal) << "comparison must be symmetric";
    // != must be the exact opposite of ==, also for two NaN values, which are unequal.
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

// A moved-from value is Empty by rule and not merely in some valid state, so code may test or
// reuse it.
TEST_F(VariantTest, CopyAndMove_KeepValuesApartAndLeaveTheSourceEmpty) {
  Variant text(u"texto longo o bastante para sair do buffer interno");
  Variant copy = text;
  // Overwriting the original with another kind must not reach the copy, even if the two held the
  // same storage until now.
  text = Variant(5);
  EXPECT_EQ(copy.ToString(), u"texto longo o bastante para sair do buffer interno");
  EXPECT_EQ(text.Kind(), VarKind::Int32);

  Variant moved = std::move(copy);
  EXPECT_EQ(moved.Kind(), VarKind::String);
  EXPECT_TRUE(copy.IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined

  Variant bytes(TBytes{9, 8, 7});
  // The target holds a text at this point, so the assignment also has to replace one kind of
  // storage by another.
  moved = bytes;
  EXPECT_EQ(moved.ToBytes(), (TBytes{9, 8, 7}));
  moved = std::move(bytes);
  EXPECT_TRUE(bytes.IsEmpty());  // NOLINT(bugprone-use-after-move)
  // Assigns the value to itself through a reference. The bytes must survive, so an assignment that
  // released the target before reading the source would fail here.
  const Variant& self = moved;
  moved = self;
  EXPECT_EQ(moved.ToBytes(), (TBytes{9, 8, 7}));

  // Clear leads back to Empty, not to Null.
  moved.Clear();
  EXPECT_TRUE(moved.IsEmpty());
  Variant n = Null();
  n = Variant(u"x");
  EXPECT_EQ(n.ToString(), u"x");
}

// Texts made by an arena (in place, in a shared block, in a block of their own) behave as
// texts that own their string, also once the arena and the values they were copied from are gone.
TEST_F(VariantTest, ArenaTexts_BehaveAsOwnedTextsAndOutliveTheirArena) {
  const String block(2100, u'b');  // more than half the arena's blocks: a block of its own
  struct Case {
    String text;
    std::size_t reserved;  // characters reserved before the text is written
  };
  // Each row aims at one way of storing a text, so the lengths matter: 15 and 16 characters stand
  // on the two sides of a limit. Changing a text can move its row to another form.
  const std::vector<Case> cases = {
      {u"", 0},
      {u"curto", 5},
      {u"quinze letras!!", 15},             // the longest text held in place
      {u"dezesseis letras", 16},            // the shortest in a shared block
      {u"Ação € Š ÿ em um bloco", 40},      // fewer characters written than reserved
      {u"12,5", 8},
      {block, block.size()},
  };
  // Declared outside the arena's scope, so that its values are still alive after the arena is
  // destroyed.
  std::vector<Variant> kept;
  {
    TextArena arena;
    for (const Case& c : cases) {
      SCOPED_TRACE(StringToUtf8(c.text.substr(0, 30)));
      // The two-step way of making a text: reserve room, write into it, then commit the number of
      // characters written. The row "12,5" reserves 8 and commits 4. std::copy checks no bounds,
      // so a row's text must not be longer than its reservation.
      Char* room = arena.Reserve(c.reserved);
      std::copy(c.text.begin(), c.text.end(), room);
      const Variant value = arena.Commit(c.text.size());
      // The same text without the arena, to compare across the two forms in both directions.
      const Variant owned(c.text);
      EXPECT_EQ(value.Kind(), VarKind::String);
      EXPECT_EQ(value.ToString(), c.text);
      EXPECT_EQ(value.TextView(), StringView(c.text));
      EXPECT_TRUE(value == owned);
      EXPECT_TRUE(owned == value);
      EXPECT_EQ(VarToStr(value), c.text);
      Variant copy = value;
      Variant moved = std::move(copy);
      EXPECT_TRUE(copy.IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
      // Each case adds two values, one copied and moved from the committed text and one made in a
      // single step by Text.
      kept.push_back(moved);
      kept.push_back(arena.Text(c.text));
    }
    // Conversion and comparison work on the characters, so the form of storage makes no
    // difference; case still counts.
    EXPECT_EQ(arena.Text(u"12,5").ToDouble(), 12.5);
    EXPECT_TRUE(arena.Text(u"Ação") == Variant(u"Ação"));
    EXPECT_FALSE(arena.Text(u"Ação") == Variant(u"ação"));
    // A reservation given up is taken back by the next one.
    arena.Reserve(block.size());
    EXPECT_EQ(arena.Text(u"depois de desistir").ToString(), u"depois de desistir");
  }
  // ASSERT ends the test on a wrong count, before i / 2 could index past the cases. Entries 4 and
  // 5, for example, both belong to case 2.
  ASSERT_EQ(kept.size(), cases.size() * 2);
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].ToString(), cases[i / 2].text) << i;
  // Values of one block go one by one; the block with the last of them.
  for (auto it = kept.begin(); it != kept.end();) it = kept.erase(it);
}

// Every form of value assigned over every other, copied and moved: the target holds the
// source's value and nothing of what it held before.
TEST_F(VariantTest, Assignment_BetweenEveryFormOfValue) {
  // Declared before the forms, because the lambdas hold it by reference and call it again for
  // every pair.
  TextArena arena;
  // Longer than the 15 characters that fit in place, so the arena puts it in a block.
  const String shared = u"um texto longo o bastante para um bloco";
  // Holds functions and not values: each pair needs a fresh target and source, since assigning
  // changes the one and moving empties the other.
  const std::vector<std::pair<const char*, std::function<Variant()>>> forms = {
      {"empty", [] { return Variant(); }},
      {"null", [] { return Null(); }},
      {"integer", [] { return Variant(7); }},
      {"date", [] { return Variant::FromDate(kDayAndTime); }},
      {"text in place", [&] { return arena.Text(u"curto"); }},
      {"shared text", [&] { return arena.Text(shared); }},
      {"owned text", [] { return Variant(String(u"texto com dono, longo o bastante")); }},
      {"bytes", [] { return Variant(TBytes{1, 2, 3}); }},
  };
  for (const auto& [sourceName, source] : forms) {
    // Eight forms on each side give 64 pairs, including each form assigned over its own kind.
    for (const auto& [targetName, target] : forms) {
      SCOPED_TRACE(std::string(targetName) + " = " + sourceName);
      const Variant expected = source();
      Variant copied = target();
      copied = expected;
      EXPECT_EQ(copied.Kind(), expected.Kind());
      EXPECT_TRUE(copied == expected || expected.IsEmpty());
      EXPECT_EQ(copied.TextView(), expected.TextView());
      Variant moved = target();
      // A second value from the same function, because the move empties it while expected is still
      // needed for the checks.
      Variant from = source();
      moved = std::move(from);
      EXPECT_EQ(moved.Kind(), expected.Kind());
      EXPECT_EQ(moved.TextView(), expected.TextView());
      // Guarded by kind because ToBytes raises for others, such as the integer and Null.
      if (expected.Kind() == VarKind::Bytes) { EXPECT_EQ(moved.ToBytes(), expected.ToBytes()); }
      EXPECT_TRUE(from.IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    }
  }
}

}  // namespace
