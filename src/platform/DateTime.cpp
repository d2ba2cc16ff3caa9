/*
 * Converts TDateTime values (days counted from 1899-12-30, with the time of day as the fraction)
 * to and from calendar fields, text and the system clock. Decoding and day arithmetic first pass
 * through Split, which rounds to whole milliseconds, and Combine puts a day and a time back
 * together. Formatting decodes a value once and then walks the format text, expanding the formats
 * held in the settings. Parsing runs a Scanner over the input and ends in TryEncodeDate and
 * TryEncodeTime, which do the range checks. The replaceable clock pointer is shared state: Now,
 * Date, Time and GetTickCount read it, and so does the parser when it needs the current year.
 */
#include "platform/DateTime.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// A 64-bit constant, so that products of days and milliseconds are formed in 64-bit integers.
constexpr std::int64_t kMSecsPerDay = 86400000;
// TDateTime day 0 (1899-12-30) counted from 1970-01-01.
constexpr std::int64_t kUnixDayOfZero = -25569;
// Day of 0001-01-01 as a TDateTime day.
constexpr std::int64_t kFirstDay = 1 - static_cast<std::int64_t>(DateDelta);
// Beyond this many days a value cannot name a real date; guards the integer conversions.
constexpr double kMaxDays = 1e9;

// Days since 1970-01-01 of a proleptic Gregorian date (any year).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February count as the end of the previous year, so a leap day is the last day of
  // its year and shifts no later month.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down first to get a floor: year -1
  // belongs to era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March. The fraction 153/5 reproduces the 31/30 pattern of month
  // lengths: April (index 1) starts at 155/5 = 31 and May (index 2) at 308/5 = 61.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01.
  // For 1970-01-01 the era is 4, the year of the era 369 and doe 135080, so 584388 + 135080 -
  // 719468 gives 0.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, using the same eras and the same years that begin in March. The two
// must keep the same offsets, or encoding and decoding drift apart.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: for doe 146096 the sum is 146096 - 100 + 4 - 1 = 145999, which gives year 399, while
  // without it 146000 / 365 would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula: day 30 (31 March) gives 152 / 153 = 0 and day 31 (1 April) gives
  // 157 / 153 = 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted in the previous year, so the year moves forward again here.
  // The month must already be set.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// A TDateTime split into its day (the integer part) and the time of day in whole
// milliseconds (from the fraction's absolute value, rounded; a time that rounds up to
// midnight moves to the next day).
struct DayAndTime {
  std::int64_t day = 0;
  std::int64_t ms = 0;
  // Stays false for NaN, infinities and values beyond kMaxDays; day and ms are then both 0, which
  // looks like midnight of day 0, so callers that care must test it.
  bool valid = false;
};

// The sign belongs to the day alone: -1.25 is day -1 at 06:00, that is ms 21600000, and not six
// hours before day -1.
DayAndTime Split(TDateTime value) {
  DayAndTime r;
  // The test must come before the cast, because converting a NaN or an out-of-range double to an
  // integer is undefined. At 1e9 days the millisecond count is about 8.6e16, well inside 64 bits.
  if (!std::isfinite(value) || std::fabs(value) > kMaxDays) return r;
  const double whole = std::trunc(value);
  r.day = static_cast<std::int64_t>(whole);
  r.ms = std::llround(std::fabs(value - whole) * MSecsPerDay);
  // Rounding can reach a full day, for example when the fraction lies less than half a millisecond
  // below 1. The carry keeps ms in 0..86399999, which DecodeTime needs to stay within hour 23.
  if (r.ms >= kMSecsPerDay) {
    r.ms -= kMSecsPerDay;
    ++r.day;
  }
  r.valid = true;
  return r;
}

// Day plus time of day as a TDateTime: for days before 1899-12-30 the time is subtracted,
// so the fraction's absolute value stays the time.
TDateTime Combine(double day, double time) { return day >= 0 ? day + time : day - time; }

// Milliseconds on a straight line (no negative-date folding), for day arithmetic.
std::int64_t ToLinearMs(const DayAndTime& p) { return p.day * kMSecsPerDay + p.ms; }

// Inverse of ToLinearMs. A negative remainder is borrowed from the day so that the time is never
// negative: -64800000 divides to day 0, rest -64800000, which becomes day -1 with 21600000 ms, and
// Combine returns -1.25.
TDateTime FromLinearMs(std::int64_t linear) {
  std::int64_t day = linear / kMSecsPerDay;
  std::int64_t ms = linear % kMSecsPerDay;
  if (ms < 0) {
    ms += kMSecsPerDay;
    --day;
  }
  return Combine(static_cast<double>(day), static_cast<double>(ms) / MSecsPerDay);
}

// Days before 0001-01-01 decode to 0/0/0, the same result DecodeDate gives for an invalid value.
// There is no upper check here, so years above 9999 are passed on although TryEncodeDate refuses
// them.
void DecodeDay(std::int64_t day, int& year, int& month, int& dayOfMonth) {
  if (day < kFirstDay) {
    year = month = dayOfMonth = 0;
    return;
  }
  CivilFromDays(day + kUnixDayOfZero, year, month, dayOfMonth);
}

// The quoted input goes into the message, as in '31/02' is not a valid date.
[[noreturn]] void RaiseConvert(StringView text, const char16_t* what) {
  String msg;
  msg += u'\'';
  msg += text;
  msg += u"' is not a valid ";
  msg += what;
  throw EConvertError(std::move(msg));
}

}  // namespace

// ---- encoding and decoding

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// A month outside 1..12 returns 0, which callers rely on: DaysInMonth reports 0 for an undecodable
// date, and no day passes the check in TryEncodeDate.
int DaysInAMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Accepts years 1 to 9999 and leaves `date` untouched on failure. The month is tested before the
// day, and the result is a whole number: 1970-01-01 gives 0 + 25569.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(year, month))
    return false;
  date = static_cast<double>(DaysFromCivil(year, month, day) - kUnixDayOfZero);
  return true;
}

// The result lies in 0 up to but not including 1, the largest input being 86399999 ms. A second of
// 60 is refused, so callers must fold leap seconds themselves.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999)
    return false;
  // The literal 1000.0 makes the sum a double, so the division by the day length that follows
  // keeps its fraction.
  time = ((hour * 60 + min) * 60 + sec) * 1000.0 + msec;
  time /= MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError(u"Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError(u"Invalid argument to time encode");
  return r;
}

// The parts are joined with Combine, not added, because before day 0 the time has to be
// subtracted. Either part raises EConvertError when out of range.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  return Combine(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  const DayAndTime p = Split(date);
  if (!p.valid) {
    year = month = day = 0;
    return;
  }
  DecodeDay(p.day, year, month, day);
}

// An invalid value reads as midnight. The time is taken from the same rounding as in DecodeDate,
// so a value that rounds up to midnight shows 00:00 here and the next day there.
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
  const DayAndTime p = Split(time);
  const std::int64_t ms = p.valid ? p.ms : 0;
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

// Returns 1 for Sunday to 7 for Saturday, and 0 for an invalid value. Day 0 gives 6 % 7 + 1 = 7.
int DayOfWeek(TDateTime date) {
  const DayAndTime p = Split(date);
  if (!p.valid) return 0;
  // 1899-12-30 was a Saturday (7).
  std::int64_t r = (p.day + 6) % 7;
  // The remainder of a negative day is negative. Day -7 gives -1, then 6, and so returns 7, the
  // same weekday as day 0.
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

int DaysInMonth(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return DaysInAMonth(y, m);
}

// Fills `fields` from a local date and time and returns what mktime makes of it. Milliseconds are
// dropped, and mktime may also normalize the fields in place.
std::time_t LocalDateTimeToTm(TDateTime value, std::tm& fields) {
  int year, month, day, hour, min, sec, msec;
  DecodeDateTime(value, year, month, day, hour, min, sec, msec);
  fields = std::tm{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = min;
  fields.tm_sec = sec;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

// Keeps the time of day and shortens the day to fit the target month: 2024-01-31 plus one month is
// month count 24289, year 2024 and rest 1, so February, and day 31 becomes 29.
TDateTime IncMonth(TDateTime date, int months) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Months counted from year 0 so that negative steps divide downwards.
  std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
  std::int64_t ny = total / 12;
  std::int64_t nm = total % 12;
  if (nm < 0) {
    nm += 12;
    --ny;
  }
  // Year 0 stands for anything that cannot be a valid year, which also keeps the cast in range.
  // EncodeDate then raises EConvertError, as it does for years above 9999 and for an undecodable
  // input, whose day is 0.
  const int year = ny < 0 || ny > 99999 ? 0 : static_cast<int>(ny);
  const int month = static_cast<int>(nm) + 1;
  const int maxDay = DaysInAMonth(year, month);
  if (d > maxDay) d = maxDay;
  const TDateTime result = EncodeDate(year, month, d);
  const DayAndTime p = Split(date);
  // Combine is needed because the new date may lie on the other side of day 0, where the time
  // changes sign.
  return Combine(result, static_cast<double>(p.ms) / MSecsPerDay);
}

// The linear scale makes differences across day 0 correct: -1.25 (06:00 on day -1) and 0.25 (06:00
// on day 0) are 24 hours apart, although the doubles differ by 1.5. The order of the arguments
// does not matter, and an invalid value counts as day 0.
std::int64_t MilliSecondsBetween(TDateTime now, TDateTime then) {
  const std::int64_t a = ToLinearMs(Split(now));
  const std::int64_t b = ToLinearMs(Split(then));
  return a > b ? a - b : b - a;
}

// Counts completed seconds: 1999 ms is 1. MinutesBetween truncates in the same way.
std::int64_t SecondsBetween(TDateTime now, TDateTime then) { return MilliSecondsBetween(now, then) / MSecsPerSec; }

std::int64_t MinutesBetween(TDateTime now, TDateTime then) { return MilliSecondsBetween(now, then) / 60000; }

TDateTime IncDay(TDateTime date, int days) {
  const DayAndTime p = Split(date);
  if (!p.valid) return date + days;
  return FromLinearMs(ToLinearMs(p) + static_cast<std::int64_t>(days) * kMSecsPerDay);
}

// Truncation toward zero is the right day for negative values too: -1.25 gives -1. Unlike
// DecodeDate it does not round to milliseconds first.
TDateTime DateOf(TDateTime value) { return std::trunc(value); }

// Before day 0 the result is negative, -0.25 for -1.25; DecodeTime reads its absolute value,
// 06:00.
TDateTime TimeOf(TDateTime value) { return value - std::trunc(value); }

int YearOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return y;
}

int MonthOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return m;
}

int DayOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return d;
}

// ---- the clock

namespace {

class SystemClockImpl final : public IClock {
 public:
  // Local wall-clock time cut to whole milliseconds, so it can jump when the clock or the time
  // zone offset changes. Use TickCount to measure elapsed time.
  TDateTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    TDateTime date = 0, time = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    // A leap second (tm_sec 60) is folded into the last regular second.
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                  static_cast<int>(ts.tv_nsec / 1000000), time);
    return Combine(date, time);
  }

  // Milliseconds from the monotonic clock, which setting the time of day does not move. The cast
  // keeps the low 32 bits, so the count wraps after about 49.7 days; subtract two readings as
  // unsigned values instead of comparing them.
  std::uint32_t TickCount() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
  }
};

// Null means that no replacement is set and the system clock is used.
std::atomic<IClock*> g_clock{nullptr};

}  // namespace

IClock& SystemClock() {
  static SystemClockImpl clock;
  return clock;
}

// Does not take ownership: the object must outlive its use as the current clock, and null restores
// the system clock. The release store pairs with the acquire load in CurrentClock, so another
// thread that sees the pointer also sees a fully built object.
void SetClock(IClock* clock) { g_clock.store(clock, std::memory_order_release); }

IClock& CurrentClock() {
  IClock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : SystemClock();
}

TDateTime Now() { return CurrentClock().Now(); }

// Date and Time take separate clock readings. Code that needs a matching pair should call Now once
// and split the result, or midnight may fall between the two.
TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

std::uint32_t GetTickCount() { return CurrentClock().TickCount(); }

// ---- formatting

namespace {

bool IsAsciiLetter(Char c) {
  const Char u = UpCase(c);
  return u >= u'A' && u <= u'Z';
}

// Case-insensitive (ASCII) test for `word` at position i of s.
bool MatchAt(StringView s, std::size_t i, std::u16string_view word) {
  // `i` must not exceed the length of s, or the unsigned subtraction wraps and the length test
  // passes.
  return s.size() - i >= word.size() && SameText(s.substr(i, word.size()), word);
}

// Digits are collected lowest first and written out backwards, padded with zeros to minDigits: 7
// with 2 gives 07. The buffer holds 16 characters, so minDigits must not exceed that; an int needs
// at most 10.
void AppendNumber(String& out, int value, int minDigits) {
  Char buf[16];
  int n = 0;
  // Negating as unsigned also works for the smallest int, whose magnitude does not fit in an int.
  unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    buf[n++] = static_cast<Char>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n < minDigits) buf[n++] = u'0';
  if (value < 0) out += u'-';
  while (n > 0) out += buf[--n];
}

// One FormatDateTime run: decodes the value once and expands nested formats (c, t, ddddd)
// up to a fixed depth so a format naming itself cannot recurse forever.
class DateTimeFormatter {
 public:
  DateTimeFormatter(TDateTime value, const TFormatSettings& fs) : value_(value), fs_(fs) {
    DecodeDate(value, year_, month_, day_);
    DecodeTime(value, hour_, min_, sec_, msec_);
  }

  // An empty format means "c". The output is moved out, so a formatter serves a single run.
  String Run(StringView format) {
    Append(format.empty() ? StringView(u"c") : format, 0);
    return std::move(out_);
  }

 private:
  void Append(StringView f, int depth) {
    // Run starts at depth 0, so two nested levels are expanded and a third adds nothing. A short
    // date format of "ddddd", which names itself, therefore ends quickly.
    if (depth > 2) return;
    Char lastToken = 0;
    std::size_t i = 0;
    while (i < f.size()) {
      const Char starter = f[i];
      Char token = UpCase(starter);
      if (IsAsciiLetter(starter)) {
        // An m directly after an hour token means minutes: "hh:mm" writes hour and minute.
        // Separators and quoted text do not reset lastToken, but another letter does, so in "hh:nn
        // mm" the last part is the month.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      // Length of the run of identical characters starting at i.
      std::size_t end = i + 1;
      while (end < f.size() && f[end] == starter) ++end;
      const int count = static_cast<int>(end - i);
      switch (token) {
        case u'Y':
          // One or two letters give the year within its century (2024 gives 24); three or more
          // give at least four digits.
          if (count <= 2)
            AppendNumber(out_, year_ % 100, 2);
          else
            AppendNumber(out_, year_, 4);
          i = end;
          break;
        case u'M':
          if (count <= 2)
            AppendNumber(out_, month_, count);
          else if (month_ >= 1 && month_ <= 12)
            out_ += count == 3 ? fs_.ShortMonthNames[month_ - 1] : fs_.LongMonthNames[month_ - 1];
          i = end;
          break;
        case u'D':
          if (count <= 2) {
            AppendNumber(out_, day_, count);
          } else if (count <= 4) {
            const int dow = DayOfWeek(value_);
            // An invalid value has weekday 0 and adds no name; the test also keeps the array index
            // from going below 0.
            if (dow >= 1) out_ += count == 3 ? fs_.ShortDayNames[dow - 1] : fs_.LongDayNames[dow - 1];
          } else {
            Append(count == 5 ? fs_.ShortDateFormat : fs_.LongDateFormat, depth + 1);
          }
          i = end;
          break;
        case u'H': {
          // The hour is written before its marker is reached, so the format is searched ahead. The
          // flag stays set for the rest of the run, later hours and nested formats included.
          if (!twelveHour_ && AmPmFollows(f, end)) twelveHour_ = true;
          int h = hour_;
          if (twelveHour_) {
            // On the 12-hour clock, hour 0 is written as 12 and 13 as 1, while 12 stays 12.
            if (h == 0)
              h = 12;
            else if (h > 12)
              h -= 12;
          }
          AppendNumber(out_, h, count > 2 ? 2 : count);
          i = end;
          break;
        }
        case u'N':
          AppendNumber(out_, min_, count > 2 ? 2 : count);
          i = end;
          break;
        case u'S':
          AppendNumber(out_, sec_, count > 2 ? 2 : count);
          i = end;
          break;
        case u'Z':
          AppendNumber(out_, msec_, count > 3 ? 3 : count);
          i = end;
          break;
        case u'T':
          Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, depth + 1);
          i = end;
          break;
        case u'C':
          Append(fs_.ShortDateFormat, depth + 1);
          // At exactly midnight "c" writes the date alone, without the blank.
          if (hour_ != 0 || min_ != 0 || sec_ != 0 || msec_ != 0) {
            out_ += u' ';
            Append(fs_.LongTimeFormat, depth + 1);
          }
          i = end;
          break;
        case u'A':
          i = AppendAmPm(f, i);
          break;
        case u'/':
          if (fs_.DateSeparator != 0) out_ += fs_.DateSeparator;
          ++i;
          break;
        case u':':
          if (fs_.TimeSeparator != 0) out_ += fs_.TimeSeparator;
          ++i;
          break;
        case u'\'':
        case u'"': {
          std::size_t close = f.find(starter, i + 1);
          // An unclosed quote runs to the end of the format. The closing mark must be the same
          // character as the opening one, so the other kind can stand inside as text.
          if (close == StringView::npos) close = f.size();
          out_.append(f.substr(i + 1, close - i - 1));
          i = close < f.size() ? close + 1 : close;
          break;
        }
        default:
          out_ += starter;
          ++i;
          break;
      }
    }
  }

  // Whether an am/pm marker lies ahead of an hour token: looks up to the next hour token or
  // the first unquoted "a", whichever comes first.
  static bool AmPmFollows(StringView f, std::size_t from) {
    bool quoted = false;
    for (std::size_t k = from; k < f.size(); ++k) {
      const Char c = f[k];
      if (c == u'\'' || c == u'"') {
        quoted = !quoted;
      } else if (!quoted && (c == u'a' || c == u'A')) {
        return MatchAt(f, k, u"am/pm") || MatchAt(f, k, u"a/p") || MatchAt(f, k, u"ampm");
      } else if (c == u'h' || c == u'H') {
        return false;
      }
    }
    return false;
  }

  // am/pm and a/p copy the matching half of the format's own text; ampm writes the
  // settings' designators. Any other "a" is a literal.
  std::size_t AppendAmPm(StringView f, std::size_t i) {
    const bool pm = hour_ >= 12;
    if (MatchAt(f, i, u"am/pm")) {
      // In "am/pm" the second half starts at offset 3. Copying from the format keeps its case, so
      // "AM/PM" writes PM and "am/pm" writes pm.
      out_.append(f.substr(pm ? i + 3 : i, 2));
      twelveHour_ = true;
      return i + 5;
    }
    if (MatchAt(f, i, u"a/p")) {
      out_ += f[pm ? i + 2 : i];
      twelveHour_ = true;
      return i + 3;
    }
    if (MatchAt(f, i, u"ampm")) {
      out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
      twelveHour_ = true;
      return i + 4;
    }
    // Consumes a single character, so the rest of a run such as "aa" goes through the main loop
    // again.
    out_ += f[i];
    return i + 1;
  }

  TDateTime value_;
  // Held by reference: the settings must outlive the formatter.
  const TFormatSettings& fs_;
  int year_ = 0, month_ = 0, day_ = 0;
  int hour_ = 0, min_ = 0, sec_ = 0, msec_ = 0;
  bool twelveHour_ = false;
  String out_;
};

}  // namespace

String FormatDateTime(StringView format, TDateTime value, const TFormatSettings& fs) {
  return DateTimeFormatter(value, fs).Run(format);
}

String FormatDateTime(StringView format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings);
}

String DateToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, value, fs);
}

String DateToStr(TDateTime value) { return DateToStr(value, FormatSettings); }

String TimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, value, fs);
}

String TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings); }

String DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
  // The "c" format leaves out the time at midnight, so the text may hold just a date.
  return FormatDateTime(u"c", value, fs);
}

String DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings); }

// ---- parsing

namespace {

enum class DateOrder { DMY, MDY, YMD };

// The first of d, m, y (any case) in the short date format decides the order; quoted text
// is skipped. A format naming none of them reads month first.
DateOrder GetDateOrder(StringView format) {
  Char quote = 0;
  for (Char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
      continue;
    }
    switch (UpCase(c)) {
      case u'D':
        return DateOrder::DMY;
      case u'M':
        return DateOrder::MDY;
      case u'Y':
        return DateOrder::YMD;
      default:
        break;
    }
  }
  return DateOrder::MDY;
}

// Reads the text left to right; blanks (spaces) may stand before each number and separator.
class Scanner {
 public:
  explicit Scanner(StringView s) : s_(s) {}

  bool AtEnd() const { return pos_ >= s_.size(); }
  std::size_t Pos() const { return pos_; }

  void SkipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == u' ') ++pos_;
  }

  // 1 to maxDigits decimal digits; more digits in a row is a failure.
  bool Number(int& value, int& length, int maxDigits) {
    SkipBlanks();
    std::size_t p = pos_;
    int v = 0;
    while (p < s_.size() && s_[p] >= u'0' && s_[p] <= u'9') {
      // A digit beyond the limit fails the whole number instead of splitting it: with a limit of
      // 2, "123" is refused and not read as 12 followed by 3.
      if (static_cast<int>(p - pos_) == maxDigits) return false;
      v = v * 10 + (s_[p] - u'0');
      ++p;
    }
    if (p == pos_) return false;
    length = static_cast<int>(p - pos_);
    value = v;
    pos_ = p;
    return true;
  }

  bool Char1(Char c) {
    SkipBlanks();
    // A separator of 0 in the settings means there is none and never matches.
    if (c != 0 && pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Case-insensitive word; an empty word never matches.
  bool Word(StringView w) {
    SkipBlanks();
    // A failed match consumes nothing but blanks, so callers can try one word after another at the
    // same place.
    if (w.empty() || s_.size() - pos_ < w.size() || !SameText(s_.substr(pos_, w.size()), w)) return false;
    pos_ += w.size();
    return true;
  }

 private:
  StringView s_;
  std::size_t pos_ = 0;
};

int CurrentYear() { return YearOf(Now()); }

// Reads a date at the scanner's position and stops at the first character after it and its blanks,
// so a time may follow. The caller must check for the end of the text.
bool ScanDate(Scanner& sc, TDateTime& date, const TFormatSettings& fs) {
  const DateOrder order = GetDateOrder(fs.ShortDateFormat);
  const Char sep = fs.DateSeparator;
  int n1, n2, n3, l1, l2, l3;
  // The year may stand first (4 digits); day and month have at most 2.
  if (!sc.Number(n1, l1, 4) || !sc.Char1(sep) || !sc.Number(n2, l2, 2)) return false;
  int year, month, day;
  if (sc.Char1(sep)) {
    if (!sc.Number(n3, l3, 4)) return false;
    int yearLen;
    switch (order) {
      case DateOrder::MDY:
        month = n1, day = n2, year = n3, yearLen = l3;
        break;
      case DateOrder::DMY:
        day = n1, month = n2, year = n3, yearLen = l3;
        break;
      case DateOrder::YMD:
      default:
        year = n1, yearLen = l1, month = n2, day = n3;
        if (l3 > 2) return false;
        break;
    }
    // The first number was allowed four digits in case it was a year. In the other orders it is a
    // day or month and may have two at most.
    if (order != DateOrder::YMD && l1 > 2) return false;
    if (yearLen <= 2) {
      // Places a short year in the hundred years that start at the threshold. With a current year
      // of 2024 and a window of 50 the threshold is 1974: 80 becomes 1980, while 24 becomes 1924,
      // lies below it and moves to 2024. With no window the current century is used.
      const int window = fs.TwoDigitYearCenturyWindow;
      const int threshold = CurrentYear() - (window > 0 ? window : 0);
      year += threshold / 100 * 100;
      if (window > 0 && year < threshold) year += 100;
    }
  } else {
    // Day and month only: this year.
    if (l1 > 2) return false;
    year = CurrentYear();
    if (order == DateOrder::MDY)
      month = n1, day = n2;
    else
      day = n1, month = n2;
  }
  sc.Char1(sep);
  sc.SkipBlanks();
  return TryEncodeDate(year, month, day, date);
}

bool ScanAmPm(Scanner& sc, const TFormatSettings& fs, int& baseHour) {
  if (sc.Word(fs.TimeAMString) || sc.Word(u"AM")) {
    baseHour = 0;
    return true;
  }
  if (sc.Word(fs.TimePMString) || sc.Word(u"PM")) {
    baseHour = 12;
    return true;
  }
  return false;
}

// hh[:mm[:ss[<decimal separator or .>zzz]]] with an optional AM/PM before or after. The
// milliseconds are the number as written (the platform reads ".5" as 5 ms).
bool ScanTime(Scanner& sc, TDateTime& time, const TFormatSettings& fs) {
  // -1 means that no AM or PM was seen, and the hour is then read on the 24-hour clock.
  int baseHour = -1;
  ScanAmPm(sc, fs, baseHour);
  int hour, min = 0, sec = 0, msec = 0, len;
  if (!sc.Number(hour, len, 2)) return false;
  if (sc.Char1(fs.TimeSeparator)) {
    if (!sc.Number(min, len, 2)) return false;
    if (sc.Char1(fs.TimeSeparator)) {
      if (!sc.Number(sec, len, 2)) return false;
      if (sc.Char1(fs.DecimalSeparator) || sc.Char1(u'.')) {
        if (!sc.Number(msec, len, 3)) return false;
      }
    }
  }
  if (baseHour < 0) ScanAmPm(sc, fs, baseHour);
  if (baseHour >= 0) {
    // With a marker the hour must be 1 to 12. Turning 12 into 0 before adding the base makes 12 AM
    // hour 0, 12 PM hour 12 and 1 PM hour 13.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  sc.SkipBlanks();
  return TryEncodeTime(hour, min, sec, msec, time);
}

}  // namespace

bool TryStrToDate(StringView s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  TDateTime d;
  // The end check rejects trailing text. The result goes through a local, so `value` keeps its old
  // content on failure.
  if (!ScanDate(sc, d, fs) || !sc.AtEnd()) return false;
  value = d;
  return true;
}

bool TryStrToDate(StringView s, TDateTime& value) { return TryStrToDate(s, value, FormatSettings); }

bool TryStrToTime(StringView s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  TDateTime t;
  if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
  value = t;
  return true;
}

bool TryStrToTime(StringView s, TDateTime& value) { return TryStrToTime(s, value, FormatSettings); }

// A date, optionally followed by a time, or a time alone (on day 0).
bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(s);
  TDateTime d, t = 0;
  if (ScanDate(sc, d, fs)) {
    // Once a date has been read, whatever follows must be a complete time; the text is not tried
    // again as a time alone.
    if (!sc.AtEnd() && !(ScanTime(sc, t, fs) && sc.AtEnd())) return false;
    value = Combine(d, t);
    return true;
  }
  // Starts again from the beginning of the text, since the failed date attempt may have consumed
  // part of it: "12:30" loses its 12 before the date separator is found missing.
  return TryStrToTime(s, value, fs);
}

bool TryStrToDateTime(StringView s, TDateTime& value) {
  return TryStrToDateTime(s, value, FormatSettings);
}

TDateTime StrToDate(StringView s, const TFormatSettings& fs) {
  TDateTime r;
  if (!TryStrToDate(s, r, fs)) RaiseConvert(s, u"date");
  return r;
}

TDateTime StrToDate(StringView s) { return StrToDate(s, FormatSettings); }

TDateTime StrToTime(StringView s, const TFormatSettings& fs) {
  TDateTime r;
  if (!TryStrToTime(s, r, fs)) RaiseConvert(s, u"time");
  return r;
}

TDateTime StrToTime(StringView s) { return StrToTime(s, FormatSettings); }

TDateTime StrToDateTime(StringView s, const TFormatSettings& fs) {
  TDateTime r;
  if (!TryStrToDateTime(s, r, fs)) RaiseConvert(s, u"date and time");
  return r;
}

TDateTime StrToDateTime(StringView s) { return StrToDateTime(s, FormatSettings); }

// Returns `def` instead of raising when the text is no valid date; a date followed by a time
// counts as invalid too.
TDateTime StrToDateDef(StringView s, TDateTime def) {
  TDateTime r;
  return TryStrToDate(s, r) ? r : def;
}
