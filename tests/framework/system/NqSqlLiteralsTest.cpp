/*
 * Checks the exact text of SQL literals built from dates, floats, strings and integers. Table rows
 * give a value, the null-when-zero flag and the expected literal; the flag turns a zero or an
 * empty text into a bare null without quotes. The last test changes the process-wide format
 * settings and expects the same literals, so the functions must not take separators or date order
 * from the user's settings.
 */
#include "framework/system/NqSqlLiterals.h"

#include <gtest/gtest.h>

#include "BrazilianFormats.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

namespace {

class NqSqlLiteralsTest : public BrazilianFormatsTest {};

TEST_F(NqSqlLiteralsTest, FormatConstants) {
  EXPECT_EQ(SQLDateFormat, u"mm/dd/yyyy");
  EXPECT_EQ(SQLTimeFormat, u"hh:nn:ss");
}

TEST_F(NqSqlLiteralsTest, DateLiterals) {
  // Hour 18 shows that the clock is a 24-hour one, and day 15 cannot pass for a month, so swapped
  // parts would be noticed.
  const TDateTime afternoon = EncodeDateTime(2024, 3, 15, 18, 5, 9, 0);
  const struct {
    TDateTime value;
    bool nullWhenZero;
    const char16_t* date;
    const char16_t* dateTime;
  } cases[] = {
      {0, false, u"'12/30/1899'", u"'12/30/1899 00:00:00'"},
      {0, true, u"null", u"null"},
      {afternoon, false, u"'03/15/2024'", u"'03/15/2024 18:05:09'"},
      {afternoon, true, u"'03/15/2024'", u"'03/15/2024 18:05:09'"},
      {EncodeDateTime(2024, 1, 2, 0, 0, 0, 0), false, u"'01/02/2024'", u"'01/02/2024 00:00:00'"},
      {EncodeDateTime(1999, 12, 31, 23, 59, 59, 0), false, u"'12/31/1999'", u"'12/31/1999 23:59:59'"},
      {EncodeTime(7, 8, 9, 0), true, u"'12/30/1899'", u"'12/30/1899 07:08:09'"},  // not exactly 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateToSQL(c.value, c.nullWhenZero), c.date) << c.value;
    EXPECT_EQ(DateTimeToSQL(c.value, c.nullWhenZero), c.dateTime) << c.value;
  }
}

TEST_F(NqSqlLiteralsTest, FloatLiterals) {
  // Plain notation is expected for 0.0001 and 123456789012345, the exponent form for 5e-5 and
  // 1e20, with neither a plus sign nor padding zeros in the exponent.
  const struct {
    double value;
    bool nullWhenZero;
    const char16_t* expected;
  } cases[] = {
      {1234.5, false, u"1234.5"}, {0.000001, false, u"1E-6"}, {0, false, u"0"},     {0, true, u"null"},
      {-2.25, true, u"-2.25"},    {1.5e20, false, u"1.5E20"}, {1e20, false, u"1E20"}, {5e-5, false, u"5E-5"},
      {0.0001, false, u"0.0001"}, {123456789012345.0, false, u"123456789012345"},
      {1234567.0, false, u"1234567"},  // no thousands separators
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToSQL(c.value, c.nullWhenZero), c.expected) << c.value;
}

TEST_F(NqSqlLiteralsTest, TextAndIntegerLiterals) {
  EXPECT_EQ(StrToSQL(u"", false), u"''");
  EXPECT_EQ(StrToSQL(u"", true), u"null");
  EXPECT_EQ(StrToSQL(u"O'Brien", false), u"'O''Brien'");
  EXPECT_EQ(StrToSQL(u"'; drop table CRE; --", true), u"'''; drop table CRE; --'");
  // The two quotes are doubled to four, and the enclosing pair makes six.
  EXPECT_EQ(StrToSQL(u"''", false), u"''''''");
  EXPECT_EQ(StrToSQL(u"Ação", true), u"'Ação'");
  EXPECT_EQ(StrToSQL(u" ", true), u"' '");

  EXPECT_EQ(IntToSQL(0, true), u"null");
  EXPECT_EQ(IntToSQL(0, false), u"0");
  EXPECT_EQ(IntToSQL(-5, false), u"-5");
  EXPECT_EQ(IntToSQL(-5, true), u"-5");
  EXPECT_EQ(IntToSQL(2147483647), u"2147483647");
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would give a wider type.
  EXPECT_EQ(IntToSQL(-2147483647 - 1), u"-2147483648");
}

// The literals must be valid SQL even if the process's formats are changed.
TEST_F(NqSqlLiteralsTest, LiteralsIgnoreProcessSeparators) {
  FormatSettings.DateSeparator = u'.';
  FormatSettings.TimeSeparator = u'h';
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.ThousandSeparator = u'.';
  FormatSettings.ShortDateFormat = u"yyyy-mm-dd";
  // If this format leaked into the literals, hour 18 would come out as 06 with a PM mark.
  FormatSettings.LongTimeFormat = u"hh:nn:ss ampm";
  FormatSettings.TimeAMString = u"AM";
  FormatSettings.TimePMString = u"PM";
  const TDateTime afternoon = EncodeDateTime(2024, 3, 15, 18, 5, 9, 0);
  EXPECT_EQ(DateToSQL(afternoon), u"'03/15/2024'");
  EXPECT_EQ(DateTimeToSQL(afternoon), u"'03/15/2024 18:05:09'");
  EXPECT_EQ(FloatToSQL(1.5e20), u"1.5E20");
  EXPECT_EQ(FloatToSQL(-0.5), u"-0.5");
  EXPECT_EQ(FormatSettings.DateSeparator, u'.');  // only private copies change
}

}  // namespace
