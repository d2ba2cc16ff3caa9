/*
 * Free functions for padding, splitting and escaping text and for converting dates to and from
 * text. Where a conversion needs other separators or formats, it changes a copy of the process's
 * FormatSettings and leaves the original alone. The month helpers pass compact texts such as
 * "032024" through one tolerant date parser, and 0 serves throughout as the answer for an unusable
 * date. The two escaping schemes are independent of each other, so a text must be decoded by the
 * counterpart of the function that encoded it.
 */
#include "framework/system/NqStrUtils.h"

#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"

namespace {

constexpr Char kCR = u'\r';
constexpr Char kLF = u'\n';
constexpr Char kBackslash = u'\\';

String ReplaceChar(StringView s, Char from, Char to) {
  String result(s);
  for (Char& c : result)
    if (c == from) c = to;
  return result;
}

}  // namespace

// ---- text

bool StartsWith(StringView s, StringView prefix) { return StartsStr(prefix, s); }

String RemoveSpaces(StringView s) {
  String result;
  result.reserve(s.size());
  for (Char c : s)
    if (c != u' ') result += c;
  return result;
}

// Only the space character is trimmed; tabs and line breaks at the ends stay.
String TrimSpaces(StringView s) {
  const auto first = s.find_first_not_of(u' ');
  if (first == StringView::npos) return String();
  const auto last = s.find_last_not_of(u' ');
  return String(s.substr(first, last - first + 1));
}

// For a text of spaces only, find_last_not_of returns npos, and adding 1 wraps to 0, which gives
// "".
String TrimTrailingSpaces(StringView s) { return String(s.substr(0, s.find_last_not_of(u' ') + 1)); }

String Spaces(int n) { return RepeatChar(u' ', n); }

String RepeatChar(Char c, int n) { return StringOfChar(c, n); }

// The result is exactly `width` long. "42" at width 5 with "0" gives "00042"; a longer text loses
// its end, so "12345" at width 3 gives "123".
String PadLeft(StringView s, int width, Char fill) {
  if (width <= 0) return String();
  const StringView cut = s.substr(0, static_cast<std::size_t>(width));
  return RepeatChar(fill, width - static_cast<int>(cut.size())) + String(cut);
}

// Cuts like PadLeft, but fills behind the text.
String PadRight(StringView s, int width, Char fill) {
  if (width <= 0) return String();
  const StringView cut = s.substr(0, static_cast<std::size_t>(width));
  return String(cut) + RepeatChar(fill, width - static_cast<int>(cut.size()));
}

// Unlike PadLeft this never cuts: a text that already fills the width comes back whole.
String FillLeft(StringView s, int width, Char fill) {
  const std::size_t characters = CharacterCount(s);
  if (width <= 0 || characters >= static_cast<std::size_t>(width)) return String(s);
  return RepeatChar(fill, width - static_cast<int>(characters)) + String(s);
}

// Here width is a minimum. 7 at width 3 gives "007", while 12345 at width 3 keeps all its digits
// because a negative repeat count has to yield nothing.
String ZeroPadInt(std::int64_t value, int width) {
  const String digits = IntToStr(value);
  return RepeatChar(u'0', width - static_cast<int>(digits.size())) + digits;
}

String FormatNumber(int digits, double x) { return FloatToStrF(x, TFloatFormat::ffNumber, 18, digits); }

String FloatToStrDot(double x) {
  TFormatSettings fs = FormatSettings;
  fs.DecimalSeparator = u'.';
  return FloatToStr(x, fs);
}

double StrToFloatDot(StringView s) {
  TFormatSettings fs = FormatSettings;
  fs.DecimalSeparator = u'.';
  return StrToFloat(s, fs);
}

// A CR, with or without a following LF, becomes one space. An LF without a CR before it is kept.
String RemoveLineBreaks(StringView s) {
  String result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != kCR) {
      result += s[i];
      continue;
    }
    result += u' ';
    if (i + 1 < s.size() && s[i + 1] == kLF) ++i;
  }
  return result;
}

// The length picks the mask, so s should hold bare digits: 5551234 is shown as 555-1234. In the
// mask's tail, 0 keeps the literal characters out of the edited value and the last field is the
// blank character.
String PhoneEditMask(StringView s) {
  switch (s.size()) {
    case 7: return u"999\\-9999;0; ";
    case 8: return u"9999\\-9999;0; ";
    case 9: return u"99999\\-9999;0; ";
    default: return u"999999999;0; ";
  }
}

// Also chosen by the number of bare digits: 11 are shown as 123.456.789-01 and 14 as
// 12.345.678/9012-34. Any other length gets 14 plain positions.
String CpfCnpjEditMask(StringView s) {
  switch (s.size()) {
    case 11: return u"999\\.999\\.999\\-99;0; ";
    case 14: return u"99\\.999\\.999\\/9999\\-99;0; ";
    default: return u"99999999999999;0; ";
  }
}

bool StrInArray(StringView s, std::initializer_list<StringView> list) {
  for (StringView item : list)
    if (item == s) return true;
  return false;
}

bool StrInArray(StringView s, const std::vector<String>& list) {
  for (const String& item : list)
    if (item == s) return true;
  return false;
}

// An empty path stays empty; a backslash added to it would turn it into the root directory.
String AddTrailingBackslash(StringView s) {
  if (s.empty() || s.back() == kBackslash) return String(s);
  return String(s) + kBackslash;
}

// Accents go first so that an accented letter survives as its base letter. Other characters are
// tested one at a time and dropped when they fail.
String FileNamePartText(StringView s) {
  String result;
  for (Char c : RemoveAccents(s))
    if (IsIdentifierText(StringView(&c, 1)) || c == u'-') result += c;
  return result;
}

// Works on Latin-1 character codes, one for one, so the length never changes. Codes 170 and 186
// are the ordinal signs, which become "a" and "o"; letters outside the listed ranges, such as "ñ",
// pass through.
String RemoveAccents(StringView s) {
  String result(s);
  for (Char& c : result) {
    if (c >= 192 && c <= 196) c = u'A';
    else if (c == 199) c = u'C';
    else if (c >= 200 && c <= 203) c = u'E';
    else if (c >= 204 && c <= 207) c = u'I';
    else if (c >= 210 && c <= 213) c = u'O';
    else if (c >= 217 && c <= 220) c = u'U';
    else if (c >= 224 && c <= 228) c = u'a';
    else if (c == 231) c = u'c';
    else if (c >= 232 && c <= 235) c = u'e';
    else if (c >= 236 && c <= 239) c = u'i';
    else if (c >= 242 && c <= 245) c = u'o';
    else if (c >= 249 && c <= 252) c = u'u';
    else if (c == 170) c = u'a';
    else if (c == 186) c = u'o';
  }
  return result;
}

// Fields count from 1. In "a;;c" field 2 is "" and field 3 is "c"; a field past the end is "" too,
// so the caller cannot tell an empty field from a missing one.
String GetToken(StringView s, int n, Char delimiter) {
  if (n < 1) return String();
  std::size_t start = 0;
  for (int field = 1;; ++field) {
    const auto end = s.find(delimiter, start);
    if (field == n) return String(s.substr(start, end == StringView::npos ? StringView::npos : end - start));
    if (end == StringView::npos) return String();
    start = end + 1;
    if (start >= s.size()) return String();  // a trailing delimiter opens no field
  }
}

// Keeps every empty field, also the one after a trailing delimiter: "a;;b;" gives "a", "", "b",
// "". An empty text gives no fields at all.
std::vector<String> SplitByChar(StringView s, Char delimiter) {
  std::vector<String> result;
  if (s.empty()) return result;
  std::size_t start = 0;
  for (;;) {
    const auto end = s.find(delimiter, start);
    if (end == StringView::npos) {
      result.emplace_back(s.substr(start));
      return result;
    }
    result.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
}

// Stops at the first field that is empty or blank, so "a;;b" gives only "a". Use SplitByChar where
// empty fields matter.
std::vector<String> SplitToStringArray(StringView s, Char delimiter) {
  std::vector<String> result;
  int position = 1;
  for (;;) {
    String field = NextField(s, position, delimiter);
    if (field.empty()) return result;
    result.push_back(std::move(field));
  }
}

// position is 1-based and moves past the delimiter found. For "ab;c" the calls give "ab" (position
// becomes 4), then "c" (position 6), then "". A position beyond the text is set to its length plus
// 2.
String NextField(StringView s, int& position, Char delimiter) {
  if (position < 1) position = 1;
  const auto start = static_cast<std::size_t>(position - 1);
  if (start >= s.size()) {
    position = static_cast<int>(s.size()) + 2;
    return String();
  }
  auto end = s.find(delimiter, start);
  if (end == StringView::npos) end = s.size();
  position = static_cast<int>(end) + 2;
  return Trim(s.substr(start, end - start));
}

// CR LF shrinks to the two characters \n, and an LF on its own disappears. Backslashes need their
// own code \b, or a path like C:\new would decode with a line break in it; it is stored as
// C:\bnew.
void EncodeLineBreaks(String& s) {
  String result;
  result.reserve(s.size());
  for (Char c : s) {
    if (c == kLF) continue;
    if (c == kCR) {
      result += u"\\n";
    } else if (c == kBackslash) {
      result += u"\\b";
    } else {
      result += c;
    }
  }
  s = std::move(result);
}

// Undoes EncodeLineBreaks, except that a break comes back as CR alone. In \bnew the backslash
// pairs with the b, and the resulting backslash is not paired again with the n, so \new comes out.
void DecodeLineBreaks(String& s) {
  // Scanning from the end: a backslash pairs with the character after it as already decoded.
  String reversed;
  reversed.reserve(s.size());
  for (auto i = s.size(); i-- > 0;) {
    const Char c = s[i];
    if (c == kBackslash && !reversed.empty() && reversed.back() == u'b') {
      reversed.back() = kBackslash;
    } else if (c == kBackslash && !reversed.empty() && reversed.back() == u'n') {
      reversed.back() = kCR;
    } else {
      reversed += c;
    }
  }
  s.assign(reversed.rbegin(), reversed.rend());
}

// Produces text that UnescapeText can read back: a tab becomes #09, and a CR or LF outside a CR LF
// pair becomes #0D or #0A. The hex form holds one byte, so only characters up to 255 survive the
// round trip.
String EscapeText(StringView s) {
  String result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c == u'#' || c == kBackslash) {
      result += kBackslash;
      result += c;
    } else if (c == kCR && i + 1 < s.size() && s[i + 1] == kLF) {
      result += u"\\n";
      ++i;
    } else if ((c >= 32 && c <= 126) || (c >= 128 && c <= 254)) {
      result += c;
    } else {
      result += u'#';
      result += ByteToHex(static_cast<std::uint8_t>(c & 0xFF));
    }
  }
  return result;
}

String UnescapeText(StringView s) {
  String result;
  result.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const Char c = s[i];
    // A backslash protects the next character, so \# gives a plain "#" rather than starting a hex
    // pair.
    if (c == kBackslash && i + 1 < s.size()) {
      if (s[i + 1] == u'n') {
        result += kCR;
        result += kLF;
      } else {
        result += s[i + 1];
      }
      i += 2;
    } else if (c == u'#' && i + 2 < s.size()) {
      result += static_cast<Char>(HexPairToByte(s.substr(i + 1, 2)));
      i += 3;
    } else {
      result += c;  // plain character, or an escape cut short by the end of the text
      ++i;
    }
  }
  return result;
}

String ByteToHex(std::uint8_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  String result(2, u'0');
  result[0] = kDigits[value >> 4];
  result[1] = kDigits[value & 0x0F];
  return result;
}

std::uint8_t HexPairToByte(StringView pair) {
  static constexpr StringView kDigits = u"0123456789ABCDEF";
  // Returns the digit's value plus 1, leaving 0 for a bad or missing digit. The surplus is 16 + 1,
  // hence the 17 subtracted below: "1F" is 2 * 16 + 16 - 17 = 31, while "ZZ" gives -17, stored as
  // 239.
  const auto position = [&](std::size_t index) -> int {
    if (index >= pair.size()) return 0;
    const auto found = kDigits.find(UpCase(pair[index]));
    return found == StringView::npos ? 0 : static_cast<int>(found) + 1;
  };
  // Conversion to an unsigned type is modulo 256, also for the negative results of bad digits.
  return static_cast<std::uint8_t>(position(0) * 16 + position(1) - 17);
}

String EncodeBase64(StringView s) { return EncodeBase64Bytes(StringToUtf8(s)); }

// ---- dates

TDateTime DateOnly(TDateTime d) { return DateOf(d); }
TDateTime TimeOnly(TDateTime d) { return TimeOf(d); }
int YearOfDate(TDateTime d) { return YearOf(d); }
int MonthOfDate(TDateTime d) { return MonthOf(d); }

// The time of day is dropped along with the day.
TDateTime FirstDayOfMonth(TDateTime d) {
  int year = 0, month = 0, day = 0;
  DecodeDate(d, year, month, day);
  TDateTime result = 0;
  return TryEncodeDate(year, month, 1, result) ? result : 0;
}

TDateTime LastDayOfMonth(TDateTime d) {
  int year = 0, month = 0, day = 0;
  DecodeDate(d, year, month, day);
  TDateTime result = 0;
  // Checked before DaysInAMonth is called, because TryEncodeDate would reject a bad month only
  // afterwards.
  if (month < 1 || month > 12) return 0;
  return TryEncodeDate(year, month, DaysInAMonth(year, month), result) ? result : 0;
}

String DateToYearMonthDay(TDateTime d) {
  int year = 0, month = 0, day = 0;
  DecodeDate(d, year, month, day);
  // Fixed widths with the year first make these texts sort by date: "20240305".
  return ZeroPadInt(year, 4) + ZeroPadInt(month, 2) + ZeroPadInt(day, 2);
}

String DateToMonthYear(TDateTime d) {
  int year = 0, month = 0, day = 0;
  DecodeDate(d, year, month, day);
  return ZeroPadInt(month, 2) + ZeroPadInt(year, 4);
}

String DateToYearMonth(TDateTime d) {
  int year = 0, month = 0, day = 0;
  DecodeDate(d, year, month, day);
  return ZeroPadInt(year, 4) + ZeroPadInt(month, 2);
}

// Positions count from 1: "032024" gives "2024" + "03". Nothing is validated here.
String MonthYearToYearMonth(StringView monthYear) { return Copy(monthYear, 3, 4) + Copy(monthYear, 1, 2); }

String YearMonthToMonthYear(StringView yearMonth) { return Copy(yearMonth, 5, 2) + Copy(yearMonth, 1, 4); }

// Builds a day-first text, "032024" becoming "01/03/2024", and depends on the date parser reading
// it in that order.
TDateTime MonthYearToDate(StringView monthYear) {
  return SafeStrToDate(u"01/" + Copy(monthYear, 1, 2) + u"/" + Copy(monthYear, 3, 4));
}

TDateTime MonthYearFirstDay(StringView monthYear) {
  const TDateTime date = MonthYearToDate(monthYear);
  // Zero must be passed on as it is: as a date it is 1899-12-30, so an unreadable month would
  // otherwise become 1 December 1899.
  return date == 0 ? 0 : FirstDayOfMonth(date);
}

TDateTime MonthYearLastDay(StringView monthYear) {
  const TDateTime date = MonthYearToDate(monthYear);
  return date == 0 ? 0 : LastDayOfMonth(date);
}

// Spaces are removed everywhere, not just at the ends. A result of 0 means failure but also
// 1899-12-30, so use IsValidDate to tell them apart.
TDateTime SafeStrToDate(StringView s) {
  try {
    TDateTime value = 0;
    return TryStrToDate(RemoveSpaces(s), value) ? value : 0;
  } catch (...) {
    return 0;
  }
}

String DateToStrFmt(StringView format, TDateTime d) {
  TFormatSettings fs = FormatSettings;
  fs.ShortDateFormat = String(format);
  return DateToStr(d, fs);
}

String TimeToStrFmt(StringView format, TDateTime d) {
  TFormatSettings fs = FormatSettings;
  // Both time formats are set so that the result does not depend on which one TimeToStr uses.
  fs.ShortTimeFormat = String(format);
  fs.LongTimeFormat = String(format);
  fs.TimeAMString.clear();
  fs.TimePMString.clear();
  return TimeToStr(d, fs);
}

bool IsValidDate(StringView s) {
  const String text = ReplaceChar(TrimSpaces(s), u'_', u' ');
  // An edit mask left blank, "__/__/____", comes down to "//" and is refused before parsing.
  if (text.empty() || RemoveSpaces(text) == u"//") return false;
  try {
    TDateTime value = 0;
    return TryStrToDate(text, value);
  } catch (...) {
    return false;
  }
}

bool IsValidTime(StringView s) {
  String text(s);
  // Reads by position, with minutes at 4 and seconds at 7, so the hour needs two characters. "14"
  // is tested as 14:00:00 and "14:30" as 14:30:00; blank minutes discard any seconds.
  if (TrimSpaces(Copy(text, 4, 2)).empty()) {
    text = Copy(text, 1, 2) + u":00:00";
  } else if (TrimSpaces(Copy(text, 7, 2)).empty()) {
    text = Copy(text, 1, 5) + u":00";
  }
  try {
    TDateTime value = 0;
    return TryStrToTime(text, value);
  } catch (...) {
    return false;
  }
}

// Only completes and pads the fields; whether the date exists is not checked, so "31/2/2024"
// becomes "31/02/2024".
String NormalizeDateText(StringView s) {
  const String text = RemoveSpaces(ReplaceChar(s, u'_', u' '));
  const String dayField = GetToken(text, 1, u'/');
  const String monthField = GetToken(text, 2, u'/');
  const String yearField = GetToken(text, 3, u'/');
  int year = SafeStrToInt(yearField);
  if (yearField.size() <= 2) {
    // A 100-year window: this year - 80 .. this year + 19.
    const int thisYear = YearOf(Date());
    const int lower = thisYear - 80;
    const int upper = thisYear + 20;
    // If this year is 2024, lower is 1944 and upper 2044. Year 43 is below 44 and takes the
    // century of upper, giving 2043; year 44 takes that of lower, giving 1944.
    year += (year < lower % 100 ? upper : lower) / 100 * 100;
  }
  return ZeroPadInt(SafeStrToInt(dayField), 2) + u"/" + ZeroPadInt(SafeStrToInt(monthField), 2) + u"/" +
         ZeroPadInt(year, 4);
}

// "9:5:7" becomes "09:05:07". Missing fields reach SafeStrToInt as empty text, and ranges are not
// checked.
String NormalizeTimeText(StringView s) {
  return ZeroPadInt(SafeStrToInt(GetToken(s, 1, u':')), 2) + u":" + ZeroPadInt(SafeStrToInt(GetToken(s, 2, u':')), 2) +
         u":" + ZeroPadInt(SafeStrToInt(GetToken(s, 3, u':')), 2);
}
