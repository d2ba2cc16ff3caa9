#pragma once
// Dates and times: TDateTime is days since 1899-12-30 with the time of day as the fraction.
#include <cstdint>
#include <ctime>

#include "platform/FormatSettings.h"
#include "platform/Types.h"

inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr int MSecsPerSec = 1000;
inline constexpr int SecsPerDay = 86400;
inline constexpr double DateDelta = 693594;  // days from 0001-01-01 to 1899-12-31

// Invalid arguments raise EConvertError ("Invalid argument to date encode" / "time encode").
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime date);
// Same day `months` later, clipped to the last day of the target month; the time is kept.
TDateTime IncMonth(TDateTime date, int months = 1);
TDateTime IncDay(TDateTime date, int days = 1);
TDateTime DateOf(TDateTime value);
// Whole milliseconds, seconds and minutes between two moments: the absolute difference of the
// two, each taken to the millisecond first.
std::int64_t MilliSecondsBetween(TDateTime now, TDateTime then);
std::int64_t SecondsBetween(TDateTime now, TDateTime then);
std::int64_t MinutesBetween(TDateTime now, TDateTime then);
TDateTime TimeOf(TDateTime value);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);

// The local date and time (the process's time zone, TZ) through the C library's mktime, which
// decides daylight time by the zone's rules: fills `fields`, tm_gmtoff included, and returns the
// seconds since the Unix epoch, or -1 when mktime cannot represent the moment.
std::time_t LocalDateTimeToTm(TDateTime value, std::tm& fields);

// ---- the injectable clock
class IClock {
 public:
  virtual ~IClock() = default;
  virtual TDateTime Now() = 0;
  // 32-bit millisecond counter that wraps around, as the platform's tick count.
  virtual std::uint32_t TickCount() = 0;
};
// The system clock (local time).
IClock& SystemClock();
// Installs a clock for the whole process (nullptr restores the system clock).
void SetClock(IClock* clock);
IClock& CurrentClock();
TDateTime Now();
TDateTime Date();
TDateTime Time();
std::uint32_t GetTickCount();

// ---- formatting. Tokens: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an
// hour token), yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm a/p ampm, c, "/" and ":" as the
// settings' separators, quoted literals '...' and "...".
String FormatDateTime(StringView format, TDateTime value);
String FormatDateTime(StringView format, TDateTime value, const TFormatSettings& fs);
String DateToStr(TDateTime value);
String DateToStr(TDateTime value, const TFormatSettings& fs);
String TimeToStr(TDateTime value);
String TimeToStr(TDateTime value, const TFormatSettings& fs);
String DateTimeToStr(TDateTime value);
String DateTimeToStr(TDateTime value, const TFormatSettings& fs);

// ---- parsing under the short date format's order (DMY, MDY, YMD) and the date separator; a
// two-digit year is placed by the settings' two-digit-year window. Bad text raises
// EConvertError "'<text>' is not a valid date" / "time" / "date and time".
TDateTime StrToDate(StringView s);
TDateTime StrToDate(StringView s, const TFormatSettings& fs);
TDateTime StrToTime(StringView s);
TDateTime StrToTime(StringView s, const TFormatSettings& fs);
TDateTime StrToDateTime(StringView s);
TDateTime StrToDateTime(StringView s, const TFormatSettings& fs);
bool TryStrToDate(StringView s, TDateTime& value);
bool TryStrToDate(StringView s, TDateTime& value, const TFormatSettings& fs);
bool TryStrToTime(StringView s, TDateTime& value);
bool TryStrToTime(StringView s, TDateTime& value, const TFormatSettings& fs);
bool TryStrToDateTime(StringView s, TDateTime& value);
bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToDateDef(StringView s, TDateTime def);
