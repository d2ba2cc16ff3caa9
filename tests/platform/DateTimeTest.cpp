// Dates and times of the runtime layer: encoding, calendar arithmetic, FormatDateTime,
// parsing with the century window, and the injectable clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

namespace {

// Lets results be compared with narrow literals and shown readably in failure messages.
std::string U8(StringView s) { return StringToUtf8(s); }

struct Ymd {
  int y, m, d;
};

Ymd DecodeYmd(TDateTime v) {
  Ymd r{};
  DecodeDate(v, r.y, r.m, r.d);
  return r;
}

// ---- encoding and decoding

TEST(DateTimeEncode, KnownSerialNumbersRoundTrip) {
  struct Case {
    int y, m, d;
    double serial;
    int dayOfWeek;  // 1 = Sunday
  };
  // Serials count days from 1899-12-30, which is 0 and a Saturday, so earlier dates are negative.
  // 1900-02-28 and 1900-03-01 are neighbours, 60 and 61, because 1900 was not a leap year.
  const std::vector<Case> cases = {
      {1899, 12, 30, 0, 7},    {1899, 12, 31, 1, 1},    {1900, 1, 1, 2, 2},
      {1900, 2, 28, 60, 4},    {1900, 3, 1, 61, 5},     {2000, 2, 29, 36585, 3},
      {2024, 2, 29, 45351, 5}, {2024, 3, 5, 45356, 3},  {9999, 12, 31, 2958465, 6},
      {1, 1, 1, -693593, 2},   {1899, 12, 29, -1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    const TDateTime v = EncodeDate(c.y, c.m, c.d);
    EXPECT_EQ(v, c.serial);
    const Ymd back = DecodeYmd(v);
    EXPECT_EQ(back.y, c.y);
    EXPECT_EQ(back.m, c.m);
    EXPECT_EQ(back.d, c.d);
    EXPECT_EQ(DayOfWeek(v), c.dayOfWeek);
    // For 1899-12-29 this value is -1.75. The day comes from dropping the fraction, giving -1;
    // rounding down would give -2 and the wrong weekday.
    EXPECT_EQ(DayOfWeek(EncodeDateTime(c.y, c.m, c.d, 18, 0, 0, 0)), c.dayOfWeek)
        << "the time does not change the day";
  }
}

TEST(DateTimeEncode, InvalidDatesAndTimesRaise) {
  // Covers both ends of the year range, 1 to 9999, and 1900, a century year without a 29 February.
  const std::vector<Ymd> badDates = {{1900, 2, 29}, {2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                                     {2024, 4, 31}, {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
  for (const Ymd& d : badDates) {
    SCOPED_TRACE(testing::Message() << d.y << "-" << d.m << "-" << d.d);
    TDateTime v = 123;
    EXPECT_FALSE(TryEncodeDate(d.y, d.m, d.d, v));
    EXPECT_EQ(v, 123) << "a failed try leaves the output alone";
    try {
      EncodeDate(d.y, d.m, d.d);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(U8(e.Message()), "Invalid argument to date encode");
    }
  }
  struct Hms {
    int h, n, s, ms;
  };
  // Each row breaks a single field. 24:00 is refused as a way to write the end of a day, and so is
  // a 60th second.
  const std::vector<Hms> badTimes = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0},
                                     {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}};
  for (const Hms& t : badTimes) {
    SCOPED_TRACE(testing::Message() << t.h << ":" << t.n << ":" << t.s << "." << t.ms);
    TDateTime v;
    EXPECT_FALSE(TryEncodeTime(t.h, t.n, t.s, t.ms, v));
    try {
      EncodeTime(t.h, t.n, t.s, t.ms);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(U8(e.Message()), "Invalid argument to time encode");
    }
  }
}

TEST(DateTimeEncode, EverySecondOfTheDayDecodesExactly) {
  // Encoded times are inexact binary fractions; decoding must round to whole milliseconds.
  const TDateTime day = EncodeDate(2024, 3, 15);
  for (int sec = 0; sec < SecsPerDay; ++sec) {
    // Taking the milliseconds from the second count varies them along with the time: second 65109
    // becomes 18:05:09.109.
    const int h = sec / 3600, n = sec / 60 % 60, s = sec % 60, ms = sec % 1000;
    const TDateTime v = day + EncodeTime(h, n, s, ms);
    int y, m, d, h2, n2, s2, ms2;
    DecodeDateTime(v, y, m, d, h2, n2, s2, ms2);
    // A plain comparison with FAIL stops at the first mismatch, so a broken decoder does not
    // report up to 86400 failures.
    if (y != 2024 || m != 3 || d != 15 || h2 != h || n2 != n || s2 != s || ms2 != ms) {
      FAIL() << h << ":" << n << ":" << s << "." << ms << " decoded as " << y << "-" << m << "-" << d
             << " " << h2 << ":" << n2 << ":" << s2 << "." << ms2;
    }
  }
}

TEST(DateTimeEncode, TimeValuesAndRoundingAtMidnight) {
  // Halves and quarters of a day are exact binary fractions, so these checks need no tolerance.
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_EQ(EncodeDateTime(2024, 3, 15, 18, 0, 0, 0), 45366.75);
  // Half a millisecond before midnight rounds up into the next day.
  const TDateTime almost = EncodeDate(2024, 2, 28) + (MSecsPerDay - 0.4) / MSecsPerDay;
  int y, m, d, h, n, s, ms;
  DecodeDateTime(almost, y, m, d, h, n, s, ms);
  // The time comes to 86399999.6 ms, which rounds to a full day of 86400000. That has to carry
  // into the date, here to 29 February of a leap year, and not show up as hour 24.
  EXPECT_EQ(d, 29);
  EXPECT_EQ(h + n + s + ms, 0);
}

TEST(DateTimeEncode, NegativeValuesKeepTheTimeAsTheFractionsMagnitude) {
  // -1.25 is 1899-12-29 at 06:00, not 1899-12-28 at 18:00.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  int y, m, d, h, n, s, ms;
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(n + s + ms, 0);
  // Before 0001-01-01 there is no date.
  DecodeDate(EncodeDate(1, 1, 1) - 1, y, m, d);
  // The variables still hold 1899-12-29 from the decode above, so a zero sum shows that DecodeDate
  // overwrote them and did not just return early.
  EXPECT_EQ(y + m + d, 0);
  // With DateOf giving -1, TimeOf has to return -0.25. The fraction keeps its sign here, although
  // decoding reads only its magnitude.
  EXPECT_EQ(DateOf(-1.25) + TimeOf(-1.25), -1.25);
}

// ---- calendar arithmetic

TEST(DateTimeCalendar, LeapYearsAndMonthLengths) {
  struct Case {
    int y, m, days;
  };
  const std::vector<Case> cases = {{2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {1900, 2, 28},
                                   {2100, 2, 28}, {2024, 4, 30}, {2024, 12, 31}, {2024, 1, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m);
    EXPECT_EQ(DaysInAMonth(c.y, c.m), c.days);
    // The added 0.9 is a late time of day, which must not push the date on to the next one.
    EXPECT_EQ(DaysInMonth(EncodeDate(c.y, c.m, 10) + 0.9), c.days);
    EXPECT_EQ(IsLeapYear(c.y), (c.y % 4 == 0 && c.y % 100 != 0) || c.y % 400 == 0);
  }
  // A month outside 1 to 12 yields 0 days, whereas EncodeDate raises for the same month.
  EXPECT_EQ(DaysInAMonth(2024, 13), 0);
  EXPECT_EQ(DaysInAMonth(2024, 0), 0);
}

TEST(DateTimeCalendar, IncMonthClipsToTheLastDayAndKeepsTheTime) {
  struct Case {
    Ymd from;
    int months;
    Ymd to;
  };
  // The day is clipped against the target month only: 31 May less 13 months lands in April 2023
  // and becomes the 30th, while 31 October plus 14 months stays on the 31st. The 1899 row crosses
  // zero, from -1.4375 to 30.4375; adding 31 to the serial would give 29.5625, the wrong day and
  // time.
  const std::vector<Case> cases = {
      {{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},
      {{2024, 3, 31}, -1, {2024, 2, 29}},  {{2024, 1, 15}, -1, {2023, 12, 15}},
      {{2024, 12, 15}, 1, {2025, 1, 15}},  {{2024, 5, 31}, -13, {2023, 4, 30}},
      {{2024, 2, 29}, 12, {2025, 2, 28}},  {{2024, 1, 15}, -24, {2022, 1, 15}},
      {{2024, 1, 15}, 0, {2024, 1, 15}},   {{2024, 10, 31}, 14, {2025, 12, 31}},
      {{2024, 1, 1}, -12, {2023, 1, 1}},   {{1899, 12, 29}, 1, {1900, 1, 29}},
  };
  const TDateTime time = EncodeTime(10, 30, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.y << "-" << c.from.m << "-" << c.from.d << " "
                                    << c.months);
    const TDateTime from = EncodeDateTime(c.from.y, c.from.m, c.from.d, 10, 30, 0, 0);
    const TDateTime r = IncMonth(from, c.months);
    EXPECT_EQ(r, EncodeDateTime(c.to.y, c.to.m, c.to.d, 10, 30, 0, 0));
    EXPECT_NEAR(std::fabs(r - std::trunc(r)), time, 1e-9);
  }
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29)) << "one month by default";
  // The result would fall in January 10000, past the last valid year, so it raises and is not
  // clipped.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateTimeCalendar, IncDayAndParts) {
  const TDateTime v = EncodeDateTime(2024, 2, 28, 18, 5, 9, 0);
  EXPECT_EQ(IncDay(v), EncodeDateTime(2024, 2, 29, 18, 5, 9, 0));
  EXPECT_EQ(IncDay(v, -59), EncodeDateTime(2023, 12, 31, 18, 5, 9, 0));
  // Crossing 1899-12-30 keeps the time of day.
  EXPECT_EQ(IncDay(0.25, -1), -1.25);
  // Adding 1 to -1.25 would give -0.25, so the day and the time have to be taken apart and joined
  // again under the sign of the new day.
  EXPECT_EQ(IncDay(-1.25, 1), 0.25);
  EXPECT_EQ(DateOf(v), EncodeDate(2024, 2, 28));
  // The whole-day part uses up some of the double's precision, so the fraction left after removing
  // it can differ slightly from a time encoded alone.
  EXPECT_NEAR(TimeOf(v), EncodeTime(18, 5, 9, 0), 1e-9);
  EXPECT_EQ(YearOf(v), 2024);
  EXPECT_EQ(MonthOf(v), 2);
  EXPECT_EQ(DayOf(v), 28);
}

// ---- formatting

class FormatDateTimeTest : public testing::Test {
 protected:
  // A copy of the settings that belongs to one test. GoogleTest builds a new fixture object for
  // each test, so changes to it do not reach the next.
  TFormatSettings fs = DefaultFormatSettings();
  // Tuesday 2024-03-05 18:05:09.007
  TDateTime evening = EncodeDateTime(2024, 3, 5, 18, 5, 9, 7);
};

TEST_F(FormatDateTimeTest, TokenTable) {
  struct Case {
    const char16_t* format;
    const char* expected;
  };
  // The letter m means minutes after an hour token, even across quoted text as in hh'h'mm, and the
  // month elsewhere. Runs longer than the longest token act like that token, so zzzz prints 007.
  // An am/pm marker turns the hour to twelve-hour form even when it follows the hour, so the
  // format has to be searched before the hour is written; a quoted marker does not count. An empty
  // format behaves like c, and an unclosed quote runs to the end.
  const std::vector<Case> cases = {
      {u"dd/mm/yyyy hh:nn:ss", "05/03/2024 18:05:09"},
      {u"yyyy-mm-dd hh:nn:ss", "2024-03-05 18:05:09"},
      {u"d/m/yy", "5/3/24"},
      {u"y", "24"},
      {u"yyy", "2024"},
      {u"hh:mm", "18:05"},
      {u"h:mm:ss", "18:05:09"},
      {u"hh'h'mm", "18h05"},
      {u"HH:MM", "18:05"},
      {u"mm/dd/yyyy", "03/05/2024"},
      {u"mm", "03"},
      {u"mmm", "mar"},
      {u"mmmm", "março"},
      {u"MMMMM", "março"},
      {u"ddd", "ter"},
      {u"dddd", "terça-feira"},
      {u"ddddd", "05/03/2024"},
      {u"dddddd", "terça-feira, 5 de março de 2024"},
      {u"n:s", "5:9"},
      {u"nnn", "05"},
      {u"z", "7"},
      {u"zz", "07"},
      {u"zzz", "007"},
      {u"zzzz", "007"},
      {u"t", "18:05"},
      {u"tt", "18:05:09"},
      {u"c", "05/03/2024 18:05:09"},
      {u"", "05/03/2024 18:05:09"},
      {u"hh:nn am/pm", "06:05 pm"},
      {u"h AM/PM", "6 PM"},
      {u"h a/p", "6 p"},
      {u"h A/P", "6 P"},
      {u"am/pm h", "pm 6"},
      {u"hh 'am/pm'", "18 am/pm"},
      {u"\"at\" hh", "at 18"},
      {u"'d''m'", "dm"},
      {u"'open", "open"},
      {u"[dd] x", "[05] x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.format));
    EXPECT_EQ(U8(FormatDateTime(c.format, evening, fs)), c.expected);
  }
}

TEST_F(FormatDateTimeTest, TwelveHourClockAroundMidnightAndNoon) {
  struct Case {
    int h, n;
    const char* expected;
  };
  // Hour 0 prints as 12 am and hour 12 as 12 pm, so taking the hour modulo 12 is not enough: a
  // result of 0 has to become 12.
  const std::vector<Case> cases = {
      {0, 30, "12:30 am"}, {11, 59, "11:59 am"}, {12, 0, "12:00 pm"}, {23, 1, "11:01 pm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(U8(FormatDateTime(u"hh:nn am/pm", EncodeTime(c.h, c.n, 0, 0), fs)), c.expected);
  }
  // The token ampm prints these two strings, while am/pm and a/p print the letters written in the
  // format itself.
  fs.TimeAMString = u"AM";
  fs.TimePMString = u"PM";
  EXPECT_EQ(U8(FormatDateTime(u"h:nn ampm", evening, fs)), "6:05 PM");
  EXPECT_EQ(U8(FormatDateTime(u"h:nn ampm", EncodeTime(9, 0, 0, 0), fs)), "9:00 AM");
}

TEST_F(FormatDateTimeTest, SeparatorsAndFormatsComeFromTheSettings) {
  // An unquoted slash or colon in a format stands for the configured separator and is not copied
  // as it is.
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u'.';
  EXPECT_EQ(U8(FormatDateTime(u"dd/mm/yyyy hh:nn", evening, fs)), "05-03-2024 18.05");
  EXPECT_EQ(U8(FormatDateTime(u"dd'/'mm", evening, fs)), "05/03") << "quoted separators stay";

  TFormatSettings us = DefaultFormatSettings();
  us.ShortDateFormat = u"mm/dd/yyyy";
  us.LongTimeFormat = u"hh:nn:ss";
  EXPECT_EQ(U8(DateToStr(evening, us)), "03/05/2024");
  EXPECT_EQ(U8(DateTimeToStr(evening, us)), "03/05/2024 18:05:09");
  EXPECT_EQ(U8(TimeToStr(evening, us)), "18:05:09");
}

TEST_F(FormatDateTimeTest, ConvenienceFunctionsUseTheProcessSettings) {
  EXPECT_EQ(U8(DateToStr(evening)), "05/03/2024");
  EXPECT_EQ(U8(TimeToStr(evening)), "18:05:09");
  EXPECT_EQ(U8(DateTimeToStr(evening)), "05/03/2024 18:05:09");
  EXPECT_EQ(U8(DateTimeToStr(EncodeDate(2024, 3, 5))), "05/03/2024") << "midnight omits the time";
  // One millisecond past midnight still prints the time, although it shows as zeros: the choice
  // depends on the value itself, not on the printed digits.
  EXPECT_EQ(U8(DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(0, 0, 0, 1))),
            "05/03/2024 00:00:00");
  // Zero is an ordinary date here, not a mark for a missing one.
  EXPECT_EQ(U8(DateToStr(0)), "30/12/1899");
}

TEST_F(FormatDateTimeTest, SelfReferringFormatsStop) {
  // The token ddddd expands to the short date format, which now names itself. Expansion has to
  // stop by itself and yield no text, or it would recurse without end.
  fs.ShortDateFormat = u"ddddd";
  EXPECT_EQ(U8(FormatDateTime(u"c", EncodeDate(2024, 3, 5), fs)), "");
}

// ---- parsing

// Parsing reads "this year" from the clock: 2026 here.
class StrToDateTest : public testing::Test {
 protected:
  FakeClock clock{EncodeDateTime(2026, 6, 15, 9, 30, 0, 0)};
  // Declared after clock so that it is destroyed first. In the other order the installed clock
  // would be gone while the guard still referred to it.
  ScopedClock useClock{clock};
  TFormatSettings fs = DefaultFormatSettings();
};

TEST_F(StrToDateTest, DayMonthYearWithTheCenturyWindow) {
  struct Case {
    int window;
    const char16_t* text;
    Ymd expected;
  };
  // The window sets the earliest year a short year can mean: 2026 less 50 is 1976, so 76 gives
  // 1976 and 75 moves on to 2075. With 80 the limit is 1946. A window of 0 keeps the current
  // century, so 99 is 2099. Years written with four digits skip this, which is why 0001 is year 1,
  // and a missing year comes from the clock.
  const std::vector<Case> cases = {
      {50, u"1/2/76", {1976, 2, 1}},       {50, u"1/2/75", {2075, 2, 1}},
      {50, u"1/2/99", {1999, 2, 1}},       {50, u"1/2/00", {2000, 2, 1}},
      {50, u"1/2/5", {2005, 2, 1}},        {0, u"1/2/99", {2099, 2, 1}},
      {0, u"1/2/75", {2075, 2, 1}},        {80, u"1/2/46", {1946, 2, 1}},
      {80, u"1/2/45", {2045, 2, 1}},       {50, u"15/03/2024", {2024, 3, 15}},
      {50, u"15/03/1850", {1850, 3, 15}},  {50, u"29/02/2024", {2024, 2, 29}},
      {50, u" 15/03/2024 ", {2024, 3, 15}}, {50, u"15/3", {2026, 3, 15}},
      {50, u"01/01/0001", {1, 1, 1}},
      {50, u"31/12/9999", {9999, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << U8(c.text) << " window " << c.window);
    fs.TwoDigitYearCenturyWindow = c.window;
    const TDateTime v = StrToDate(c.text, fs);
    EXPECT_EQ(v, EncodeDate(c.expected.y, c.expected.m, c.expected.d));
  }
}

TEST_F(StrToDateTest, InvalidDatesRaiseWithTheText) {
  // The year may be left out, but a separator promises another part, so 15/3/ fails where 15/3 is
  // accepted. Text after the date is refused too, even a valid time.
  const std::vector<const char16_t*> bad = {
      u"31/02/2024", u"29/02/2023", u"15/13/2024", u"0/1/2024",    u"",           u"  ",
      u"abc",        u"15-03-2024", u"15/03/2024x", u"15/03/2024 10:00", u"123/03/2024",
      u"15/03/20245", u"/03/2024",  u"15/",        u"15",          u"15/03//",   u"15/3/"};
  for (const char16_t* text : bad) {
    SCOPED_TRACE(U8(text));
    TDateTime v = 7;
    EXPECT_FALSE(TryStrToDate(text, v, fs));
    EXPECT_EQ(v, 7);
    try {
      StrToDate(text, fs);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      // The message quotes the text as it was passed in, with its blanks, even though parsing
      // skips blanks around a valid date.
      EXPECT_EQ(U8(e.Message()), "'" + U8(text) + "' is not a valid date");
    }
  }
  EXPECT_EQ(StrToDateDef(u"31/02/2024", -5), -5);
  EXPECT_EQ(StrToDateDef(u"01/02/2024", -5), EncodeDate(2024, 2, 1));
}

TEST_F(StrToDateTest, OrderFollowsTheShortDateFormat) {
  TFormatSettings us = fs;
  us.ShortDateFormat = u"MM/dd/yyyy";
  EXPECT_EQ(StrToDate(u"03/15/2024", us), EncodeDate(2024, 3, 15));
  EXPECT_EQ(StrToDate(u"3/15", us), EncodeDate(2026, 3, 15));
  // A month of 15 is an error; the parser does not swap day and month to make the text fit.
  EXPECT_THROW(StrToDate(u"15/03/2024", us), EConvertError);

  TFormatSettings iso = fs;
  iso.ShortDateFormat = u"yyyy-mm-dd";
  iso.DateSeparator = u'-';
  EXPECT_EQ(StrToDate(u"2024-03-15", iso), EncodeDate(2024, 3, 15));
  // A short year goes through the century window in first position as well.
  EXPECT_EQ(StrToDate(u"99-03-15", iso), EncodeDate(1999, 3, 15));
  EXPECT_THROW(StrToDate(u"2024/03/15", iso), EConvertError);
  EXPECT_THROW(StrToDate(u"2024-03-150", iso), EConvertError);

  TFormatSettings dotted = fs;
  dotted.ShortDateFormat = u"'Dia' dd.mm.yyyy";  // the quoted word does not count
  dotted.DateSeparator = u'.';
  EXPECT_EQ(StrToDate(u"15.03.2024", dotted), EncodeDate(2024, 3, 15));
}

TEST_F(StrToDateTest, ProcessSettingsReadDayFirst) {
  EXPECT_EQ(StrToDate(u"05/03/2024"), EncodeDate(2024, 3, 5));
  // The round trip works because both directions follow the same short date format, whose
  // four-digit year leaves nothing for the century window to decide.
  EXPECT_EQ(StrToDate(DateToStr(EncodeDate(1999, 12, 31))), EncodeDate(1999, 12, 31));
}

TEST_F(StrToDateTest, TimeVariants) {
  struct Case {
    const char16_t* text;
    int h, n, s, ms;
  };
  // Minutes and seconds may be left out, the marker may stand before or after the time, and
  // milliseconds may follow a point or a comma. 12 AM is hour 0, while 12 PM stays 12.
  const std::vector<Case> cases = {
      {u"18:05", 18, 5, 0, 0},         {u"18:05:09", 18, 5, 9, 0},
      {u"18:05:09.007", 18, 5, 9, 7},  {u"18:05:09,250", 18, 5, 9, 250},
      {u"6:05 PM", 18, 5, 0, 0},       {u"6:05pm", 18, 5, 0, 0},
      {u"12:00 AM", 0, 0, 0, 0},       {u"12:30 pm", 12, 30, 0, 0},
      {u"PM 6:05", 18, 5, 0, 0},       {u" 9:05 ", 9, 5, 0, 0},
      {u"9", 9, 0, 0, 0},              {u"00:00:00", 0, 0, 0, 0},
      {u"23:59:59.999", 23, 59, 59, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(StrToTime(c.text, fs), EncodeTime(c.h, c.n, c.s, c.ms));
  }
  // With a marker the hour has to lie between 1 and 12, so 13:00 PM and 0:30 AM fail although both
  // hours are valid without one. A trailing separator or a fourth millisecond digit is refused as
  // well.
  const std::vector<const char16_t*> bad = {u"24:00",    u"18:60",     u"13:00 PM", u"0:30 AM",
                                            u"18:",      u"18:05:",    u"abc",      u"",
                                            u"18:05 xyz", u"18.05",    u"18:05:09.", u"-1:00",
                                            u"18:05:09.1000"};
  for (const char16_t* text : bad) {
    SCOPED_TRACE(U8(text));
    try {
      StrToTime(text, fs);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(U8(e.Message()), "'" + U8(text) + "' is not a valid time");
    }
  }
  TFormatSettings pt = fs;
  // The configured words are accepted in addition to AM and PM, and letter case does not matter.
  pt.TimeAMString = u"manhã";
  pt.TimePMString = u"tarde";
  EXPECT_EQ(StrToTime(u"6:05 TARDE", pt), EncodeTime(18, 5, 0, 0));
  EXPECT_EQ(StrToTime(u"6:05 pm", pt), EncodeTime(18, 5, 0, 0)) << "AM/PM always understood";
}

TEST_F(StrToDateTest, DateAndTime) {
  struct Case {
    const char16_t* text;
    TDateTime expected;
  };
  // A time alone leaves the date part at zero. The last row shows why the parts cannot just be
  // added: -1 plus 0.25 is -0.75, which reads as 18:00 on 1899-12-30, while 06:00 on the day
  // before is -1.25.
  const std::vector<Case> cases = {
      {u"15/03/2024 18:05:09", EncodeDateTime(2024, 3, 15, 18, 5, 9, 0)},
      {u"  15/03/2024   18:05  ", EncodeDateTime(2024, 3, 15, 18, 5, 0, 0)},
      {u"15/03/2024", EncodeDate(2024, 3, 15)},
      {u"15/03/24 6:00 pm", EncodeDateTime(2024, 3, 15, 18, 0, 0, 0)},
      {u"15/3 10:00", EncodeDateTime(2026, 3, 15, 10, 0, 0, 0)},
      {u"18:05", EncodeTime(18, 5, 0, 0)},
      {u"29/12/1899 06:00", -1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(StrToDateTime(c.text, fs), c.expected);
  }
  // The error names a date and time even when only one half is wrong, and the two halves have to
  // be separated by a blank.
  const std::vector<const char16_t*> bad = {u"15/03/2024 25:00", u"31/02/2024 10:00",
                                            u"15/03/2024 10:00 x", u"15/03/2024x10:00", u""};
  for (const char16_t* text : bad) {
    SCOPED_TRACE(U8(text));
    try {
      StrToDateTime(text, fs);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(U8(e.Message()), "'" + U8(text) + "' is not a valid date and time");
    }
  }
  // Zero milliseconds matter here, since the text form stops at whole seconds and anything finer
  // would be lost on the way back.
  const TDateTime v = EncodeDateTime(2024, 3, 15, 18, 5, 9, 0);
  EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v) << "round trip under the process settings";
}

// ---- the clock

TEST(Clock, FakeClockDrivesNowDateTimeAndTicks) {
  FakeClock clock(EncodeDateTime(2024, 3, 15, 23, 59, 59, 500), 1000);
  {
    ScopedClock guard(clock);
    EXPECT_EQ(&CurrentClock(), &clock);
    EXPECT_EQ(Now(), EncodeDateTime(2024, 3, 15, 23, 59, 59, 500));
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 15));
    EXPECT_NEAR(Time(), EncodeTime(23, 59, 59, 500), 1e-9);
    EXPECT_EQ(GetTickCount(), 1000u);

    // Advance moves the date and the tick counter together: 59.500 s plus 600 ms is 0.100 s into
    // the next day, and 1000 ticks become 1600.
    clock.Advance(600);  // crosses midnight
    EXPECT_EQ(Now(), EncodeDateTime(2024, 3, 16, 0, 0, 0, 100));
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 16));
    EXPECT_EQ(GetTickCount(), 1600u);

    clock.SetNow(EncodeDate(2026, 1, 1));
    EXPECT_EQ(Now(), EncodeDate(2026, 1, 1));
    EXPECT_EQ(GetTickCount(), 1600u) << "SetNow leaves the counter";
  }
  EXPECT_EQ(&CurrentClock(), &SystemClock()) << "the guard restores the system clock";
}

TEST(Clock, TickCounterWrapsAndDifferencesStayRight) {
  FakeClock clock(EncodeDate(2024, 1, 1));
  ScopedClock guard(clock);
  // 0x100 ticks short of the 32-bit limit, so advancing by 0x200 wraps the counter round to 0x100.
  clock.SetTick(0xFFFFFF00u);
  const std::uint32_t before = GetTickCount();
  clock.Advance(0x200);
  EXPECT_EQ(GetTickCount(), 0x100u);
  // Unsigned subtraction works modulo 2^32, so the elapsed time is still 0x200. Comparing the two
  // readings directly would make time seem to run backwards.
  EXPECT_EQ(static_cast<std::int32_t>(GetTickCount() - before), 0x200);
  clock.Advance(-0x200);
  EXPECT_EQ(GetTickCount(), before);
  EXPECT_EQ(Now(), EncodeDate(2024, 1, 1));
}

TEST(Clock, GuardsNestAndSetClockNullRestoresTheSystemClock) {
  FakeClock outer(EncodeDate(2020, 1, 1));
  FakeClock inner(EncodeDate(2030, 1, 1));
  {
    ScopedClock a(outer);
    {
      ScopedClock b(inner);
      EXPECT_EQ(YearOf(Now()), 2030);
    }
    // The inner guard puts back the clock that was active before it, not the system clock.
    EXPECT_EQ(YearOf(Now()), 2020);
    // A null pointer selects the system clock even while a guard is in force.
    SetClock(nullptr);
    EXPECT_EQ(&CurrentClock(), &SystemClock());
    SetClock(&outer);
  }
  EXPECT_EQ(&CurrentClock(), &SystemClock());
}

TEST(Clock, FakeClockAdvancesAcrossNegativeDates) {
  FakeClock clock(0.25);  // 1899-12-30 06:00
  // Twelve hours before 06:00 is 18:00 the day before, stored as -1.75. Subtracting half a day
  // from 0.25 would give -0.25, which reads as 06:00 on the same day.
  clock.Advance(-12 * 3600 * 1000);
  EXPECT_EQ(clock.Now(), -1.75);  // 1899-12-29 18:00
  clock.Advance(12 * 3600 * 1000);
  EXPECT_EQ(clock.Now(), 0.25);
}

TEST(Clock, SystemClockGivesTheLocalDateAndAMonotonicCounter) {
  const TDateTime now = SystemClock().Now();
  EXPECT_GE(YearOf(now), 2024);
  const std::uint32_t t1 = SystemClock().TickCount();
  const std::uint32_t t2 = SystemClock().TickCount();
  // The signed difference stays right if the counter wraps between the two readings, and zero is
  // allowed because both may fall in the same tick.
  EXPECT_GE(static_cast<std::int32_t>(t2 - t1), 0);
}

}  // namespace
