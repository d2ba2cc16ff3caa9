#pragma once
// The dates a database's date and timestamp columns hold, as TDateTime values.
#include "platform/Types.h"

// The least and the greatest TDateTime a date column holds at its resolution. Before 1899-12-30
// the fraction is a time of day taken from the day, so the least value is the first day's last
// instant (-693593.99999... is 01/01/0001 23:59:59.999...) and the greatest the last day's last
// instant. Holds is false for NaN and the infinities.
struct TDateTimeRange {
  TDateTime Lowest = 0;
  TDateTime Highest = 0;
  bool Holds(TDateTime Value) const { return Value >= Lowest && Value <= Highest; }
};

// The days FirstDay to LastDay (whole TDateTime days, FirstDay <= 0 <= LastDay) at TicksPerDay
// instants a day: each day ends one tick before midnight.
constexpr TDateTimeRange DateTimeRangeOf(double FirstDay, double LastDay, double TicksPerDay) {
  const double lastTick = (TicksPerDay - 1) / TicksPerDay;
  return {FirstDay - lastTick, LastDay + lastTick};
}

// 01/01/0001 and 31/12/9999 as TDateTime days: the calendar a TDateTime names.
inline constexpr double kFirstCalendarDay = -693593;
inline constexpr double kLastCalendarDay = 2958465;
// Every millisecond of 01/01/0001 to 31/12/9999.
inline constexpr TDateTimeRange kCalendarRange = DateTimeRangeOf(kFirstCalendarDay, kLastCalendarDay, 86400000.0);

// "01/01/0001 to 31/12/9999": the first and the last day of Range.
String DateTimeRangeText(const TDateTimeRange& Range);
// Raises EConvertError "Date out of range: <Value> is no date of <DateTimeRangeText(Range)>": a
// date a conversion refuses rather than store another.
[[noreturn]] void RaiseDateOutOfRange(TDateTime Value, const TDateTimeRange& Range);
