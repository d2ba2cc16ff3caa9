/*
 * Words the date-range error: DayText renders one day, DateTimeRangeText joins the two ends, and
 * RaiseDateOutOfRange puts the refused value in front.
 */
#include "platform/DateTimeRange.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/DateTime.h"
#include "platform/Exceptions.h"

namespace {

String DayText(TDateTime Day) {
  int year = 0, month = 0, day = 0;
  // Dropping the fraction turns a Lowest of -693593.99999 into -693593, which is 01/01/0001;
  // rounding down would name the day before.
  DecodeDate(std::trunc(Day), year, month, day);
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
  return String(text, text + length);
}

}  // namespace

String DateTimeRangeText(const TDateTimeRange& Range) {
  return DayText(Range.Lowest) + u" to " + DayText(Range.Highest);
}

void RaiseDateOutOfRange(TDateTime Value, const TDateTimeRange& Range) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, Value);
  const String shown = ec == std::errc() ? String(text, end) : String(u"?");
  throw EConvertError(u"Date out of range: " + shown + u" is no date of " + DateTimeRangeText(Range));
}
