/*
 * Checks how typed shorthand becomes a full date, from whole texts down to the parsers for a year,
 * a month, a day and plain digits. The date tests first stop the clock with SetToday, because
 * missing parts, offsets and two-digit years are worked out from today. Whole texts go through
 * RunCases, which checks both the verdict and the text left behind, while the part parsers have
 * tables or calls of their own.
 */
#include "ui/NqDateCompletion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FixedTodayTest.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/Types.h"

namespace {

using DateCompletionTest = FixedTodayTest;

struct CompletionCase {
  const char16_t* input;
  bool ok;
  const char16_t* expected;  // the text afterwards
};

// CompleteDateText edits its argument, so each case works on a copy. The text is compared after a
// refusal too: a refused input stays as typed apart from trimmed blanks, as "  natal " becomes
// "natal".
void RunCases(const std::vector<CompletionCase>& cases) {
  for (const CompletionCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.input));
    String text = c.input;
    EXPECT_EQ(CompleteDateText(text), c.ok);
    EXPECT_EQ(text, String(c.expected));
  }
}

// With today at 13/12/2026, "2s" adds two weeks (13 + 14 = 27), and "1mês" rolls over into January
// 2027. A bare "1" is refused, since a number needs a sign or a unit to count as an offset. An
// empty part between slashes is taken from today, so "25/" keeps December 2026 and "/12" keeps day
// 13.
TEST_F(DateCompletionTest, CompleteDateText_ReadsEveryShortFormAgainstToday) {
  SetToday(2026, 12, 13);
  RunCases({
      // words
      {u"h", true, u"13/12/2026"},
      {u"Hoje", true, u"13/12/2026"},
      {u"HOJE", true, u"13/12/2026"},
      {u"ontem", true, u"12/12/2026"},
      {u"On", true, u"12/12/2026"},
      {u"amanha", true, u"14/12/2026"},
      {u"amanhã", true, u"14/12/2026"},
      {u"AMANHÃ", true, u"14/12/2026"},
      {u"am", true, u"14/12/2026"},
      {u"ho", false, u"ho"},
      // offsets
      {u"+1", true, u"14/12/2026"},
      {u"-1", true, u"12/12/2026"},
      {u"1", false, u"1"},
      {u"+1 d", false, u"+1 d"},
      {u"+3d", true, u"16/12/2026"},
      {u"2s", true, u"27/12/2026"},
      {u"-2m", true, u"13/10/2026"},
      {u"1mês", true, u"13/01/2027"},
      {u"1MESES", true, u"13/01/2027"},
      {u"-1a", true, u"13/12/2025"},
      {u"+2x", false, u"+2x"},
      {u"+", false, u"+"},
      {u"+999999999a", false, u"+999999999a"},
      {u"-999999999d", false, u"-999999999d"},
      // digits only
      {u"25", false, u"25"},
      {u"2512", true, u"25/12/2026"},
      {u"251226", true, u"25/12/2026"},
      {u"25122026", true, u"25/12/2026"},
      {u"251299", true, u"25/12/1999"},
      {u"3102", false, u"3102"},
      {u"2513", false, u"2513"},
      {u"25121900", false, u"25121900"},
      {u"25122", false, u"25122"},
      // slashes
      {u"25/", true, u"25/12/2026"},
      {u"/12", true, u"13/12/2026"},
      {u"//", true, u"13/12/2026"},
      {u"/", true, u"13/12/2026"},
      {u"u/2/2028", true, u"29/02/2028"},
      {u"ult/fev", true, u"28/02/2026"},
      {u"Último/2/2028", true, u"29/02/2028"},
      {u"1/jan", true, u"01/01/2026"},
      {u"1/marco", true, u"01/03/2026"},
      {u"1/ju", false, u"1/ju"},
      {u"0/5/2026", true, u"01/05/2026"},
      {u"5/9/45", true, u"05/09/2045"},
      {u"5/9/46", true, u"05/09/1946"},
      {u"1/2/2026/lixo", true, u"01/02/2026"},
      {u"1/1/1900", false, u"1/1/1900"},
      {u"1/13/2026", false, u"1/13/2026"},
      {u"32/1/2026", false, u"32/1/2026"},
      {u"31/4", false, u"31/4"},
      {u"25/12/26x", false, u"25/12/26x"},
      // trimming and empty texts
      {u"  25/12/26\t", true, u"25/12/2026"},
      {u" \r\n", false, u""},
      {u"", false, u""},
      {u"  natal ", false, u"natal"},
  });
}

// An offset and a typed month treat a missing day differently. From 31/03/2026, "+1m" clips to
// 30/04/2026, whereas "/4/2026" asks for 31 April and is refused.
TEST_F(DateCompletionTest, CompleteDateText_OnAThirtyFirstClipsMonthsAndRefusesMissingDays) {
  SetToday(2026, 3, 31);
  RunCases({
      {u"-1m", true, u"28/02/2026"},
      {u"+1m", true, u"30/04/2026"},
      {u"/2", false, u"/2"},  // 31 February does not exist: a plain refusal, nothing raised
      {u"/4/2026", false, u"/4/2026"},
      {u"/5", true, u"31/05/2026"},
      {u"0/2", true, u"01/02/2026"},  // day 0 is the reference's day, the first of the month
  });
  // From a leap day, one year ahead clips to 28/02/2029, but four years back is a leap year again
  // and keeps the 29th.
  SetToday(2028, 2, 29);
  RunCases({
      {u"1a", true, u"28/02/2029"},
      {u"-4anos", true, u"29/02/2024"},
      {u"+1", true, u"01/03/2028"},
  });
}

TEST_F(DateCompletionTest, CompleteDateText_WritesTheProcessDateSeparator) {
  SetToday(2026, 12, 13);
  // Changed after the fixture has set the Brazilian formats, so the output must follow the setting
  // at the time of the call, not a fixed slash.
  FormatSettings.DateSeparator = u'-';
  String text = u"2512";
  ASSERT_TRUE(CompleteDateText(text));
  EXPECT_EQ(text, u"25-12-2026");
}

// The window ends 19 years after today: in 2026 it runs from 1946 to 2045, so 45 gives 2045 and 46
// gives 1946. In 2050 the same split falls between 69 and 70. Four-digit years skip the window and
// must lie from 1901 to 2099.
TEST_F(DateCompletionTest, TryParseYear_PlacesTwoDigitYearsInAMovingWindow) {
  struct Case {
    int today;
    const char16_t* text;
    bool ok;
    int year;
  };
  const Case cases[] = {
      {2026, u"45", true, 2045}, {2026, u"46", true, 1946}, {2026, u"0", true, 2000},
      {2026, u"99", true, 1999}, {2050, u"69", true, 2069}, {2050, u"70", true, 1970},
      {2026, u"1901", true, 1901}, {2026, u"2099", true, 2099}, {2026, u"1900", false, 0},
      {2026, u"2100", false, 0}, {2026, u"65537", false, 0},  // never wrapped to 16 bits
      {2026, u"", false, 0},     {2026, u"+26", false, 0},    {2026, u"2 6", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.today) + " " + StringToUtf8(c.text));
    SetToday(c.today, 6, 1);
    std::uint16_t year = 0;
    EXPECT_EQ(TryParseYear(c.text, year), c.ok);
    // The year is compared just for accepted texts; the 0 in a refused case is filler and promises
    // nothing about the output argument.
    if (c.ok) {
      EXPECT_EQ(year, c.year);
    }
  }
}

// A prefix must fit one month alone: "ju" could be junho or julho and "ma" março or maio, so both
// are refused, while "jul" gives 7. Names are matched without the cedilla, so "marco" passes and
// "março" does not. Numbers take at most two digits, which rules out "012".
TEST_F(DateCompletionTest, TryParseMonth_TakesNumbersOrOneUnambiguousNamePrefix) {
  struct Case {
    const char16_t* text;
    bool ok;
    int month;
  };
  const Case cases[] = {
      {u"1", true, 1},      {u"01", true, 1},         {u"12", true, 12},
      {u"0", false, 0},     {u"13", false, 0},        {u"012", false, 0},
      {u"j", false, 0},     {u"ja", true, 1},         {u"ju", false, 0},
      {u"jul", true, 7},    {u"ma", false, 0},        {u"MAR", true, 3},
      {u"marco", true, 3},  {u"março", false, 0},     {u"f", true, 2},
      {u"setembro", true, 9}, {u"setembros", false, 0}, {u"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    std::uint16_t month = 0;
    EXPECT_EQ(TryParseMonth(c.text, month), c.ok);
    if (c.ok) {
      EXPECT_EQ(month, c.month);
    }
  }
}

// The month decides which days exist: 29 is refused against February 2026, and "ult" gives 28
// there but 30 with an April reference. "ultim" is refused, so the word for the last day is not
// matched by any prefix as month names are.
TEST_F(DateCompletionTest, TryParseDay_ReadsAgainstTheReferenceMonthOrToday) {
  SetToday(2026, 2, 10);
  std::uint16_t day = 0;
  EXPECT_TRUE(TryParseDay(u"ult", day));  // reference 0: this month, February 2026
  EXPECT_EQ(day, 28);
  EXPECT_FALSE(TryParseDay(u"29", day));
  EXPECT_TRUE(TryParseDay(u"0", day));
  EXPECT_EQ(day, 10);
  EXPECT_TRUE(TryParseDay(u"ÚLT", day, EncodeDate(2026, 4, 1)));
  EXPECT_EQ(day, 30);
  EXPECT_TRUE(TryParseDay(u"31", day, EncodeDate(2026, 5, 1)));
  EXPECT_EQ(day, 31);
  EXPECT_FALSE(TryParseDay(u"ultim", day, EncodeDate(2026, 5, 1)));
  EXPECT_FALSE(TryParseDay(u"-1", day, EncodeDate(2026, 5, 1)));
}

TEST(DigitsToInt, AcceptsOnlyPlainDigits) {
  int value = -1;
  EXPECT_TRUE(TryDigitsToInt(u"0042", value));
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(TryDigitsToInt(u"999999999", value));
  EXPECT_EQ(value, 999999999);
  // 1234567890 would fit a 32-bit int, so its refusal shows that the limit is nine digits, a
  // length that cannot overflow.
  for (const char16_t* bad : {u"", u"+1", u"-1", u" 1", u"1a", u"1234567890"}) {
    SCOPED_TRACE(StringToUtf8(bad));
    EXPECT_FALSE(TryDigitsToInt(bad, value));
  }
}

}  // namespace
