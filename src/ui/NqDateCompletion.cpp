/*
 * Completes short date texts by trying four readers in turn, the first that recognises the text
 * winning. The readers cut the text into pieces and pass them to the shared year, month and day
 * parsers, which range-check them and write their output only on success. Year and month are
 * settled before the day, because the last valid day depends on them. Relative dates go through
 * AddDays and AddMonthsClipped instead, which keep the result within years 1 to 9999.
 */
#include "ui/NqDateCompletion.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "platform/Strings.h"

namespace {

// Largest value TryDigitsToInt gives: nine digits always fit in an int.
constexpr int MaxDigits = 9;
// The day, month and year routines hold 16-bit unsigned values; anything larger is refused
// rather than wrapped.
constexpr int MaxWord = 0xFFFF;

// The position gives the month number (index plus 1), so the order matters.
constexpr std::array<const char16_t*, 12> MonthNames = {
    u"Janeiro", u"Fevereiro", u"Marco",    u"Abril",   u"Maio",     u"Junho",
    u"Julho",   u"Agosto",    u"Setembro", u"Outubro", u"Novembro", u"Dezembro"};

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

bool IsAsciiLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Compares whole words without regard to case; a shortened word matches only if it is listed
// itself.
bool IsOneOf(StringView text, std::initializer_list<const char16_t*> words) {
  for (const char16_t* word : words)
    if (AnsiSameText(text, word)) return true;
  return false;
}

// `months` calendar months from `date`, a day the target month lacks becoming its last day;
// fails when the result leaves years 1 to 9999.
bool AddMonthsClipped(TDateTime date, std::int64_t months, TDateTime& result) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  // Counts months from year 0, so carrying into another year is plain division. 31 January 2024
  // plus 1 month: 2024 * 12 + 0 + 1 = 24289, which divides back to year 2024 and remainder 1,
  // February; day 31 is then cut to 29.
  const std::int64_t index = std::int64_t{y} * 12 + (m - 1) + months;
  // Index 12 is January of year 1. Testing before the casts keeps a huge count from being narrowed
  // to int.
  if (index < 12 || index > std::int64_t{9999} * 12 + 11) return false;
  const int year = static_cast<int>(index / 12);
  const int month = static_cast<int>(index % 12) + 1;
  const int last = DaysInAMonth(year, month);
  return TryEncodeDate(year, month, d < last ? d : last, result);
}

// `days` days from `date`; fails when the result leaves years 1 to 9999.
bool AddDays(TDateTime date, std::int64_t days, TDateTime& result) {
  static const double first = EncodeDate(1, 1, 1);
  static const double last = EncodeDate(9999, 12, 31);
  const double value = date + static_cast<double>(days);
  // Tested before the assignment, so a refused count leaves the caller's date alone.
  if (value < first || value > last) return false;
  result = value;
  return true;
}

}  // namespace

bool TryDigitsToInt(StringView text, int& value) {
  if (text.empty() || text.size() > MaxDigits) return false;
  int result = 0;
  for (Char c : text) {
    if (!IsDigit(c)) return false;
    result = result * 10 + (c - u'0');
  }
  value = result;
  return true;
}

bool TryParseYear(StringView text, std::uint16_t& year) {
  int y = 0;
  if (!TryDigitsToInt(text, y) || y > MaxWord) return false;
  // Tests the value and not the number of digits, so "075" is placed in the window just like "75".
  if (y < 100) {
    const int current = YearOf(Date());
    const int low = current - 80;
    const int high = current + 20;
    // In 2026 low is 1946 and high is 2046. For 7, which is below 46, the century comes from high:
    // 2000 + 7 = 2007. For 80 it comes from low: 1900 + 80 = 1980.
    y += y < low % 100 ? high - high % 100 : low - low % 100;
  }
  if (y < 1901 || y > 2099) return false;
  year = static_cast<std::uint16_t>(y);
  return true;
}

bool TryParseMonth(StringView text, std::uint16_t& month) {
  int m = 0;
  // Three or more digits, such as "012", skip this branch and then fail as a month name.
  if (text.size() <= 2 && TryDigitsToInt(text, m)) {
    if (m < 1 || m > 12) return false;
    month = static_cast<std::uint16_t>(m);
    return true;
  }
  if (text.empty()) return false;
  int found = 0;
  for (std::size_t i = 0; i < MonthNames.size(); ++i) {
    const StringView name = MonthNames[i];
    if (text.size() <= name.size() && SameText(text, name.substr(0, text.size()))) {
      // "ma" fits both Marco and Maio and is refused; "mar" fits one name and gives 3.
      if (found != 0) return false;  // a prefix shared by two names
      found = static_cast<int>(i) + 1;
    }
  }
  if (found == 0) return false;
  month = static_cast<std::uint16_t>(found);
  return true;
}

bool TryParseDay(StringView text, std::uint16_t& day, TDateTime reference) {
  if (reference == 0) reference = Date();
  const int last = DaysInMonth(reference);
  if (IsOneOf(text, {u"u", u"ult", u"últ", u"ultimo", u"último"})) {
    day = static_cast<std::uint16_t>(last);
    return true;
  }
  int d = 0;
  if (!TryDigitsToInt(text, d) || d > last) return false;
  // The slash and digit readers pass the first of the month as reference, so there a day of 0
  // becomes 1: "0/3" is 1 March.
  day = static_cast<std::uint16_t>(d == 0 ? DayOf(reference) : d);
  return true;
}

bool ParseSlashDate(StringView text, TDateTime& date) {
  const std::size_t first = text.find(u'/');
  if (first == StringView::npos) return false;
  const StringView dayText = text.substr(0, first);
  StringView rest = text.substr(first + 1);
  const std::size_t second = rest.find(u'/');
  // Without a second slash the length is npos, so the month takes all the remaining text.
  const StringView monthText = rest.substr(0, second);
  StringView yearText;
  if (second != StringView::npos) {
    rest = rest.substr(second + 1);
    yearText = rest.substr(0, rest.find(u'/'));
  }

  const TDateTime today = Date();
  // Empty pieces keep these defaults: "25/" is the 25th of the current month.
  int year = YearOf(today), month = MonthOf(today), day = DayOf(today);
  std::uint16_t value = 0;
  if (!yearText.empty()) {
    if (!TryParseYear(yearText, value)) return false;
    year = value;
  }
  if (!monthText.empty()) {
    if (!TryParseMonth(monthText, value)) return false;
    month = value;
  }
  if (!dayText.empty()) {
    // The day is read against the month chosen above, so "u/2" gives 28 or 29 according to the
    // year.
    if (!TryParseDay(dayText, value, EncodeDate(year, month, 1))) return false;
    day = value;
  }
  // Today's day may be missing from the chosen month (the 31st in February): not a date.
  return TryEncodeDate(year, month, day, date);
}

bool ParseRelativeDate(StringView text, TDateTime& date) {
  std::size_t pos = 0;
  const bool hasSign = !text.empty() && (text[0] == u'+' || text[0] == u'-');
  const bool negative = hasSign && text[0] == u'-';
  if (hasSign) ++pos;
  const std::size_t digits = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  int n = 0;
  // Fails when no digit was found, so a lone sign or a bare unit such as "d" is refused.
  if (!TryDigitsToInt(text.substr(digits, pos - digits), n)) return false;
  // 64 bits wide because the count is multiplied below: 12 * 999999999 does not fit in an int.
  const std::int64_t count = negative ? -std::int64_t{n} : std::int64_t{n};
  const StringView unit = text.substr(pos);
  const TDateTime today = Date();

  // A bare number needs its sign here; "2512" is refused and so reaches the digit reader.
  if (unit.empty()) return hasSign && AddDays(today, count, date);
  if (IsOneOf(unit, {u"d", u"dia", u"dias"})) return AddDays(today, count, date);
  // "-2s" is 7 * -2, fourteen days back.
  if (IsOneOf(unit, {u"s", u"sem", u"semana", u"semanas"})) return AddDays(today, 7 * count, date);
  if (IsOneOf(unit, {u"m", u"mes", u"meses", u"mês", u"mêses"}))
    return AddMonthsClipped(today, count, date);
  if (IsOneOf(unit, {u"a", u"ano", u"anos"})) return AddMonthsClipped(today, 12 * count, date);
  return false;
}

bool ParseDateKeyword(StringView text, TDateTime& date) {
  if (text.empty() || !IsAsciiLetter(text[0])) return false;
  const TDateTime today = Date();
  if (IsOneOf(text, {u"h", u"hoje"})) date = today;
  else if (IsOneOf(text, {u"on", u"ontem"})) date = today - 1;
  else if (IsOneOf(text, {u"am", u"amanha", u"amanhã"})) date = today + 1;
  else return false;
  return true;
}

bool ParseDigitDate(StringView text, TDateTime& date) {
  for (Char c : text)
    if (!IsDigit(c)) return false;
  std::uint16_t year = 0, month = 0, day = 0;
  if (text.size() == 8 || text.size() == 6) {
    // The rest from the fifth digit is a year of four or two digits; two go through TryParseYear's
    // century window.
    if (!TryParseYear(text.substr(4), year)) return false;
  } else if (text.size() == 4) {
    year = static_cast<std::uint16_t>(YearOf(Date()));
  } else {
    return false;
  }
  if (!TryParseMonth(text.substr(2, 2), month)) return false;
  // Bounded by the length of the chosen month, so "3102" is refused.
  if (!TryParseDay(text.substr(0, 2), day, EncodeDate(year, month, 1))) return false;
  return TryEncodeDate(year, month, day, date);
}

bool CompleteDateText(String& text) {
  text = Trim(text);
  if (text.empty()) return false;
  TDateTime date = 0;
  if (ParseSlashDate(text, date) || ParseRelativeDate(text, date) ||
      ParseDateKeyword(text, date) || ParseDigitDate(text, date)) {
    text = FormatDateTime(u"dd/mm/yyyy", date);
    return true;
  }
  return false;
}
