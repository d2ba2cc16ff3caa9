/*
 * Exercises the form field checks, which return an empty message for accepted text and a
 * Portuguese message for refused text. Most of them take the text by reference, so the tables pair
 * each input with both the expected message and the text left behind. Two pieces of shared state
 * matter: the global FormatSettings, which some tests spoil on purpose, and the current day, which
 * SetToday must fix before a check runs.
 */
#include "ui/NqValidation.h"

#include <gtest/gtest.h>

#include "../support/BrazilianFormats.h"
#include "FixedTodayTest.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/Types.h"

namespace {

using ValidationFormatsTest = BrazilianFormatsTest;

// A spoiled separator or date format comes back; the rest of the record is left alone.
TEST_F(ValidationFormatsTest, ForceBrazilianFormatSettings_RestoresWhatDiffersOnly) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*spoil)(TFormatSettings&);
  };
  const Case cases[] = {
      {"thousand", [](TFormatSettings& f) { f.ThousandSeparator = u','; }},
      {"decimal", [](TFormatSettings& f) { f.DecimalSeparator = u'.'; }},
      {"date", [](TFormatSettings& f) { f.DateSeparator = u'-'; }},
      {"short date", [](TFormatSettings& f) { f.ShortDateFormat = u"MM/dd/yyyy"; }},
      {"time", [](TFormatSettings& f) { f.TimeSeparator = u'.'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is global, so each case starts from the defaults; otherwise the damage of an
    // earlier case could carry over into this one.
    FormatSettings = DefaultFormatSettings();
    c.spoil(FormatSettings);
    // A field outside the five that are forced; finding 4 again after the call shows that it was
    // not touched.
    FormatSettings.CurrencyDecimals = 4;
    ForceBrazilianFormatSettings();
    EXPECT_EQ(FormatSettings.ThousandSeparator, u'.');
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    EXPECT_EQ(FormatSettings.DateSeparator, u'/');
    EXPECT_EQ(FormatSettings.ShortDateFormat, u"dd/MM/yyyy");
    EXPECT_EQ(FormatSettings.TimeSeparator, u':');
    EXPECT_EQ(FormatSettings.CurrencyDecimals, 4);
  }
}

using DateCheckTest = FixedTodayTest;

TEST_F(DateCheckTest, CheckDateText_CompletesUnmaskedTextAndRefusesNoDateOrOutOfRange) {
  struct Case {
    int todayDay;  // of March 2026
    const char16_t* mask;
    const char16_t* input;
    const char16_t* message;
    const char16_t* after;
  };
  // "Data incorreta." answers text that is no date, "Data inválida." a real date out of range:
  // 1/1/1900 and 01/01/2100 fail, while 1/1/1901 and 31/12/2099 pass. Only accepted text is
  // rewritten, so 1/1/1901 gains its zeros and 1/1/1900 stays as typed.
  const Case cases[] = {
      {13, u"", u"hoje", u"", u"13/03/2026"},
      {13, u"", u" 25/12/26 ", u"", u"25/12/2026"},
      {13, u"", u"31/02/2026", u"Data incorreta.", u"31/02/2026"},
      {13, u"", u"natal", u"Data incorreta.", u"natal"},
      {13, u"", u"", u"Data incorreta.", u""},
      {13, u"", u"1/1/1900", u"Data inválida.", u"1/1/1900"},
      {13, u"", u"01/01/2100", u"Data inválida.", u"01/01/2100"},
      {13, u"", u"31/12/2099", u"", u"31/12/2099"},
      {13, u"", u"1/1/1901", u"", u"01/01/1901"},
      // on a 31st an empty day is missing from February: refused like any other non-date
      {31, u"", u"/2", u"Data incorreta.", u"/2"},
      // a masked edit is never completed
      {13, u"!99/99/0000;1;_", u"hoje", u"Data incorreta.", u"hoje"},
      {13, u"!99/99/0000;1;_", u"25/12/2026", u"", u"25/12/2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.input));
    SetToday(2026, 3, c.todayDay);
    // A fresh copy for each case, because the check writes the completed date into its argument.
    String text = c.input;
    EXPECT_EQ(CheckDateText(text, c.mask), String(c.message));
    EXPECT_EQ(text, String(c.after));
  }
}

TEST_F(DateCheckTest, CheckDateText_ForcesTheBrazilianFormatsFirst) {
  SetToday(2026, 3, 13);
  // Under these two settings 13 March would be written 03-13-2026, so the expected 13/03/2026
  // depends on the formats being restored before the text is completed.
  FormatSettings.DateSeparator = u'-';
  FormatSettings.ShortDateFormat = u"MM-dd-yyyy";
  String text = u"h";
  EXPECT_EQ(CheckDateText(text, u""), u"");
  EXPECT_EQ(text, u"13/03/2026");
  EXPECT_EQ(FormatSettings.DateSeparator, u'/');
}

TEST_F(DateCheckTest, CheckTodayText_RefusesLaterDatesAndNonDatesWithoutRaising) {
  SetToday(2026, 3, 13);
  // The limit is inclusive: today passes and 14/03/2026, one day later, is refused.
  EXPECT_EQ(CheckTodayText(u"13/03/2026"), u"");
  EXPECT_EQ(CheckTodayText(u"01/01/1990"), u"");
  EXPECT_EQ(CheckTodayText(u"14/03/2026"), u"Data inválida.");
  String message;
  EXPECT_NO_THROW(message = CheckTodayText(u"ontem"));
  EXPECT_EQ(message, u"Data inválida.");
  // A non-date gets the same message as a later date here, unlike in CheckDateText, which answers
  // "Data incorreta.".
  EXPECT_EQ(CheckTodayText(u"31/02/2026"), u"Data inválida.");
}

// The month, year and time checks: what each writes back and what each refuses.
TEST_F(DateCheckTest, MonthYearAndTimeChecks_NormaliseOrRefuse) {
  SetToday(2026, 3, 13);
  struct Case {
    String (*check)(String&);
    const char16_t* input;
    const char16_t* message;
    const char16_t* after;
  };
  // Month text is two digits of month followed by a year of two or four digits. A short year is
  // expanded, 26 to 2026 but 46 to 1946, so "0546" becomes "051946". Missing time parts become
  // zero, as "8" turns into "08:00:00". Refused text keeps what was typed.
  const Case cases[] = {
      {CheckMonthText, u"0526", u"", u"052026"},
      {CheckMonthText, u" 122026 ", u"", u"122026"},
      {CheckMonthText, u"0546", u"", u"051946"},
      {CheckMonthText, u"1326", u"Mês incorreto.", u"1326"},
      {CheckMonthText, u"0026", u"Mês incorreto.", u"0026"},
      {CheckMonthText, u"ab26", u"Mês incorreto.", u"ab26"},
      {CheckMonthText, u"051800", u"Ano incorreto.", u"051800"},
      {CheckYearText, u"26", u"", u"2026"},
      {CheckYearText, u"46", u"", u"1946"},
      {CheckYearText, u" 2099 ", u"", u"2099"},
      {CheckYearText, u"1800", u"Ano incorreto.", u"1800"},
      {CheckYearText, u"2100", u"Ano incorreto.", u"2100"},
      {CheckTimeText, u"8", u"", u"08:00:00"},
      {CheckTimeText, u"08:30", u"", u"08:30:00"},
      {CheckTimeText, u" 23:59:59", u"", u"23:59:59"},
      {CheckTimeText, u"25:00", u"Hora incorreta.", u"25:00"},
      {CheckTimeText, u"meio-dia", u"Hora incorreta.", u"meio-dia"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.input));
    String text = c.input;
    EXPECT_EQ(c.check(text), String(c.message));
    EXPECT_EQ(text, String(c.after));
  }
}

}  // namespace
