#pragma once
// Short date texts typed by users ("hoje", "+3d", "2512", "25/", "u/2") completed into full
// dates. Pure text and calendar logic; "today" is the date part of the process clock (Date()).
#include <cstdint>

#include "platform/DateTime.h"
#include "platform/Types.h"

// A text of one or more ASCII digits and nothing else gives its value; empty text, a sign, a
// blank or a letter fail, and so does a value above 999999999.
bool TryDigitsToInt(StringView text, int& value);

// A year of 1901 to 2099. Below 100 it is placed in the window of 80 years back and 20 ahead of
// the current year (in 2026: 45 is 2045, 46 is 1946).
bool TryParseYear(StringView text, std::uint16_t& year);
// A month number of one or two digits (1 to 12), or the case-blind prefix of exactly one of the
// Portuguese month names ("Marco" without cedilla); a prefix shared by two names fails.
bool TryParseMonth(StringView text, std::uint16_t& month);
// A day of the month of `reference` (today when 0): the words "u", "ult", "últ", "ultimo" and
// "último" give its last day, 0 gives the reference's own day, 1 to the last day is itself.
bool TryParseDay(StringView text, std::uint16_t& day, TDateTime reference = 0);

// The readers: each gives the date (without time) when it recognises the whole text.
// "day/month/year", any piece empty meaning today's; text after a third "/" is ignored.
// An empty day that the chosen month lacks (today the 31st, month February) fails.
bool ParseSlashDate(StringView text, TDateTime& date);
// "+N" / "-N" days, or a signed or unsigned N followed by a unit of days, weeks, months or years.
bool ParseRelativeDate(StringView text, TDateTime& date);
// "h"/"hoje", "on"/"ontem", "am"/"amanha"/"amanhã", any case.
bool ParseDateKeyword(StringView text, TDateTime& date);
// Digits only: ddmmyyyy, ddmmyy or ddmm (this year).
bool ParseDigitDate(StringView text, TDateTime& date);

// Trims `text` (blanks and control characters) and tries the slash, relative, keyword and digit
// readers in that order. On success `text` becomes the date as "dd/mm/yyyy" with the process's
// date separator and the result is true; otherwise `text` stays trimmed and the result is false.
bool CompleteDateText(String& text);
