/*
 * Turns floating-point values into text and back under the separators and currency rules of a
 * settings record. A finite value is first rounded to a sign, a digit string and a decimal
 * exponent; the general, exponent, fixed, currency and picture layouts are all built from that
 * form and so share one rounding rule. Format walks its pattern and sends each float argument to
 * one of these layouts. Reading goes the other way and rewrites the text as plain ASCII before the
 * standard parser sees it. Overloads without a settings record use the process-wide one as it
 * stands at the call.
 */
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// A float as decimal digits: value = 0.d1d2d3... x 10^exponent. No leading or trailing zeros
// in digits; zero has no digits. A value that rounds to zero carries no sign.
struct Decimal {
  bool negative = false;
  // 12.5 is "125" with exponent 2, and 0.05 is "5" with exponent -1.
  int exponent = 0;
  std::string digits;
  bool IsZero() const { return digits.empty(); }
};

constexpr int kDoubleDigits = 15;
// Large enough that, even added to the smallest exponent of a double (about -323), it exceeds any
// precision, which then is the only limit.
constexpr int kNoDecimalLimit = 9999;

// Rounds `value` to at most `precision` significant digits and at most `decimals` digits after
// the point. The binary value is first converted, correctly rounded, to 15 significant digits
// (what a double holds and the platform shows; more requested digits come out as zeros); the
// cut after that rounds half away from zero, so 2.675 gives 2.68 and 0.125 gives 0.13 at two
// decimals.
Decimal ToDecimal(double value, int precision, int decimals) {
  Decimal d;
  precision = std::clamp(precision, 1, 18);
  const bool negative = std::signbit(value);
  value = std::fabs(value);
  if (value == 0) return d;

  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kDoubleDigits - 1);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto ePos = text.find('e');
  for (std::size_t i = 0; i < ePos; ++i)
    if (text[i] != '.') d.digits.push_back(text[i]);
  // The printed form has its point after the first digit, this one before it, hence the 1: 12.5
  // prints with e+01 and gets exponent 2.
  d.exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str()) + 1;

  // Decimals count from the point, so the exponent shifts them into a digit count. 2.675 has
  // exponent 1 and at two decimals keeps 3 digits; the dropped 5 lifts 267 to 268.
  const long long keepLong = std::min<long long>(precision, static_cast<long long>(d.exponent) + decimals);
  // Below zero, even the first digit lies too far right to round up: 0.0006 at two decimals gives
  // -1 and becomes zero. A count of 0 can still round up, as 0.006 does to 0.01.
  if (keepLong < 0) {
    d.digits.clear();
  } else if (static_cast<std::size_t>(keepLong) < d.digits.size()) {
    const auto keep = static_cast<std::size_t>(keepLong);
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
      // Carries through the nines. If no digit is left to raise, a 1 goes in front and the
      // exponent grows: 9.99 at one decimal keeps "99", which turns into "00" and then "100" with
      // exponent 2, that is 10.
      std::size_t i = keep;
      while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
      if (i == 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.exponent;
      } else {
        ++d.digits[i - 1];
      }
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // The sign is set only now, after rounding, so -0.001 at two decimals does not show as "-0".
  if (d.digits.empty()) {
    d.exponent = 0;
  } else {
    d.negative = negative;
  }
  return d;
}

void AppendAscii(String& out, std::string_view s) { out.append(s.begin(), s.end()); }

String SpecialValue(double value) {
  // NaN must be tested first: it compares false with 0 and would come out as INF.
  if (std::isnan(value)) return u"NAN";
  return value < 0 ? u"-INF" : u"INF";
}

void AppendExponent(String& out, int exponent, bool plusSign, int minDigits) {
  if (exponent < 0) out.push_back(u'-');
  else if (plusSign) out.push_back(u'+');
  // The sign is already out, so the zeros go between it and the digits: 7 with plusSign and three
  // digits gives "+007".
  std::string n = std::to_string(std::abs(exponent));
  if (static_cast<int>(n.size()) < minDigits) n.insert(0, static_cast<std::size_t>(minDigits) - n.size(), '0');
  AppendAscii(out, n);
}

// Integer digits with a thousands separator every three digits from the right.
void AppendGrouped(String& out, std::string_view intDigits, Char separator) {
  for (std::size_t i = 0; i < intDigits.size(); ++i) {
    out.push_back(static_cast<Char>(intDigits[i]));
    // Counts the digits still to come: 1234567 gets a separator after the 1 (6 left) and after the
    // 4 (3 left).
    const std::size_t left = intDigits.size() - 1 - i;
    if (left > 0 && left % 3 == 0) out.push_back(separator);
  }
}

// Integer and fraction digits of d in fixed notation (fraction without padding).
void SplitFixed(const Decimal& d, std::string& intDigits, std::string& fracDigits) {
  intDigits.clear();
  fracDigits.clear();
  if (d.IsZero()) return;
  if (d.exponent > 0) {
    const auto e = static_cast<std::size_t>(d.exponent);
    // Digits "125" with exponent 2 split into "12" and "5"; "12" with exponent 5 is filled up to
    // "12000".
    intDigits = d.digits.substr(0, std::min(e, d.digits.size()));
    if (intDigits.size() < e) intDigits.append(e - intDigits.size(), '0');
    if (d.digits.size() > e) fracDigits = d.digits.substr(e);
  } else {
    // Digits "5" with exponent -1 give the fraction "05". The integer part stays empty, and
    // callers add a "0" where they want one.
    fracDigits.assign(static_cast<std::size_t>(-d.exponent), '0');
    fracDigits += d.digits;
  }
}

String GeneralText(double value, int precision, int expDigits, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialValue(value);
  const Decimal d = ToDecimal(value, precision, kNoDecimalLimit);
  if (d.IsZero()) return u"0";
  String out;
  if (d.negative) out.push_back(u'-');
  // Fixed notation holds while the integer digits fit the precision and at most three zeros follow
  // the point. At precision 15, 0.0001 stays fixed and 0.00001 becomes "1E-5"; 1e14 stays fixed
  // and 1e15 becomes "1E15".
  if (d.exponent <= std::clamp(precision, 1, 18) && d.exponent >= -3) {
    std::string intDigits, fracDigits;
    SplitFixed(d, intDigits, fracDigits);
    AppendAscii(out, intDigits.empty() ? "0" : intDigits);
    if (!fracDigits.empty()) {
      out.push_back(fs.DecimalSeparator);
      AppendAscii(out, fracDigits);
    }
  } else {
    out.push_back(static_cast<Char>(d.digits[0]));
    if (d.digits.size() > 1) {
      out.push_back(fs.DecimalSeparator);
      AppendAscii(out, std::string_view(d.digits).substr(1));
    }
    out.push_back(u'E');
    AppendExponent(out, d.exponent - 1, false, expDigits);
  }
  return out;
}

String ExponentText(double value, int precision, int expDigits, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialValue(value);
  precision = std::clamp(precision, 1, 18);
  const Decimal d = ToDecimal(value, precision, kNoDecimalLimit);
  std::string digits = d.digits;
  // Trailing zeros were stripped by the rounding and come back here, so the mantissa has precision
  // digits even for zero: 1.5 at precision 4 and two exponent digits gives "1,500E+00" with a ','
  // separator.
  digits.resize(static_cast<std::size_t>(precision), '0');
  String out;
  if (d.negative) out.push_back(u'-');
  out.push_back(static_cast<Char>(digits[0]));
  if (precision > 1) {
    out.push_back(fs.DecimalSeparator);
    AppendAscii(out, std::string_view(digits).substr(1));
  }
  out.push_back(u'E');
  AppendExponent(out, d.IsZero() ? 0 : d.exponent - 1, true, std::clamp(expDigits, 0, 4));
  return out;
}

// Fixed notation with `decimals` digits; values with more than `precision` integer digits fall
// back to the general format. Returns the unsigned text and the sign separately.
String FixedText(double value, int precision, int decimals, bool thousands, const TFormatSettings& fs,
                 bool& negative) {
  negative = false;
  precision = std::clamp(precision, 1, 18);
  decimals = std::clamp(decimals, 0, 18);
  const Decimal d = ToDecimal(value, precision, decimals);
  if (d.exponent > precision) {
    negative = d.negative;
    // The absolute value goes in because the sign is reported through negative; otherwise the
    // caller would add a second one.
    return GeneralText(std::fabs(value), precision, 0, fs);
  }
  negative = d.negative;
  std::string intDigits, fracDigits;
  SplitFixed(d, intDigits, fracDigits);
  // Values below 1 have no integer digits of their own: 0.05 must show as "0,05".
  if (intDigits.empty()) intDigits.push_back('0');
  // Rounding left at most decimals digits, so this only pads: 2.5 at two decimals gets "50".
  fracDigits.resize(static_cast<std::size_t>(decimals), '0');
  String out;
  if (thousands) AppendGrouped(out, intDigits, fs.ThousandSeparator);
  else AppendAscii(out, intDigits);
  if (decimals > 0) {
    out.push_back(fs.DecimalSeparator);
    AppendAscii(out, fracDigits);
  }
  return out;
}

String CurrencyText(double value, int decimals, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialValue(value);
  bool negative;
  // The number comes back unsigned, so the chosen pattern can place the minus or the parentheses
  // itself.
  const String n = FixedText(value, 18, decimals, true, fs, negative);
  const String& c = fs.CurrencyString;
  if (!negative) {
    // Code 2 and codes not listed share the default branch.
    switch (fs.CurrencyFormat) {
      case 0: return c + n;
      case 1: return n + c;
      case 3: return n + u" " + c;
      default: return c + u" " + n;
    }
  }
  // Code 12 and codes not listed take the default branch: with the default settings -1234.5 gives
  // "R$ -1.234,50".
  switch (fs.NegCurrFormat) {
    case 0: return u"(" + c + n + u")";
    case 1: return u"-" + c + n;
    case 2: return c + u"-" + n;
    case 3: return c + n + u"-";
    case 4: return u"(" + n + c + u")";
    case 5: return u"-" + n + c;
    case 6: return n + u"-" + c;
    case 7: return n + c + u"-";
    case 8: return u"-" + n + u" " + c;
    case 9: return u"-" + c + u" " + n;
    case 10: return n + u" " + c + u"-";
    case 11: return c + u" " + n + u"-";
    case 13: return n + u"- " + c;
    case 14: return u"(" + c + u" " + n + u")";
    case 15: return u"(" + n + u" " + c + u")";
    default: return c + u" -" + n;
  }
}

// ---- FormatFloat

std::vector<String> SplitSections(StringView format) {
  // Up to three sections; a third ';' ends the scan and the rest is dropped. Quote marks are
  // copied along because ScanPicture and RenderPicture need them to tell literals from
  // placeholders, and a ';' between them does not split.
  std::vector<String> sections(1);
  Char quote = 0;
  for (Char c : format) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      if (sections.size() == 3) break;
      sections.emplace_back();
      continue;
    }
    sections.back().push_back(c);
  }
  return sections;
}

struct PictureLayout {
  int intCount = 0;       // digit placeholders before the decimal point
  int intForced = 0;      // integer digits always shown (from the first "0")
  int fracCount = 0;      // digit placeholders after the decimal point
  int fracForced = 0;     // fraction digits always shown (up to the last "0")
  bool thousands = false;
  bool scientific = false;
  bool anyPlaceholder = false;
};

// Index just past a quoted literal starting at i (or the end when unterminated).
std::size_t SkipQuoted(StringView s, std::size_t i) {
  const Char q = s[i++];
  while (i < s.size() && s[i] != q) ++i;
  return std::min(i + 1, s.size());
}

bool IsExponentAt(StringView s, std::size_t i) {
  // The sign is required: an E without '+' or '-' after it is plain text.
  return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

PictureLayout ScanPicture(StringView s) {
  PictureLayout p;
  bool afterPoint = false;
  int firstIntZero = -1;
  for (std::size_t i = 0; i < s.size();) {
    const Char c = s[i];
    if (c == u'"' || c == u'\'') {
      i = SkipQuoted(s, i);
      // Digits and points inside a literal must not count as placeholders.
      continue;
    }
    if (IsExponentAt(s, i)) {
      p.scientific = true;
      // The zeros after the exponent sign set its width and must not count as fraction digits.
      break;
    }
    if (c == u'0' || c == u'#') {
      p.anyPlaceholder = true;
      if (afterPoint) {
        ++p.fracCount;
        // Moves up to the latest "0" seen: "0.0#" has two fraction placeholders and forces one
        // digit.
        if (c == u'0') p.fracForced = p.fracCount;
      } else {
        if (c == u'0' && firstIntZero < 0) firstIntZero = p.intCount;
        ++p.intCount;
      }
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u',') {
      p.thousands = true;
    }
    ++i;
  }
  // Each placeholder from the first "0" on must show a digit: "#,##0" has four and forces one,
  // while "0##" forces all three.
  p.intForced = firstIntZero < 0 ? 0 : p.intCount - firstIntZero;
  return p;
}

String RenderPicture(StringView s, const PictureLayout& p, const Decimal& d, bool minus, const TFormatSettings& fs) {
  std::string intDigits, fracDigits;
  int exponent = 0;
  if (p.scientific) {
    // Fills the integer placeholders with the leading digits and lowers the exponent to match:
    // 12345 under "00.0E+0" was rounded to "123" with exponent 5, so it splits into "12" and "3"
    // with exponent 3.
    intDigits = d.digits.substr(0, std::min<std::size_t>(static_cast<std::size_t>(p.intCount), d.digits.size()));
    intDigits.resize(static_cast<std::size_t>(p.intCount), '0');
    if (d.digits.size() > static_cast<std::size_t>(p.intCount)) fracDigits = d.digits.substr(static_cast<std::size_t>(p.intCount));
    exponent = d.IsZero() ? 0 : d.exponent - p.intCount;
    // Only zero has leading zeros here: "##0E+0" makes "000" of it and cuts that to the one forced
    // digit.
    std::size_t lead = 0;
    while (lead < intDigits.size() && intDigits.size() - lead > static_cast<std::size_t>(p.intForced) && intDigits[lead] == '0') ++lead;
    intDigits.erase(0, lead);
  } else {
    SplitFixed(d, intDigits, fracDigits);
    if (intDigits.size() < static_cast<std::size_t>(p.intForced))
      intDigits.insert(0, static_cast<std::size_t>(p.intForced) - intDigits.size(), '0');
  }
  // Fills all fraction placeholders, then the loop takes back the zeros that are not forced: 2.5
  // under "0.0##" goes to "500" and ends as "5".
  fracDigits.resize(static_cast<std::size_t>(p.fracCount), '0');
  while (fracDigits.size() > static_cast<std::size_t>(p.fracForced) && fracDigits.back() == '0') fracDigits.pop_back();

  const auto D = static_cast<long>(intDigits.size());
  const long P = p.intCount;
  const bool group = p.thousands && !p.scientific;
  String out;
  if (minus) out.push_back(u'-');
  auto emitIntDigit = [&](long j) {
    out.push_back(static_cast<Char>(intDigits[static_cast<std::size_t>(j)]));
    // Grouping counts from the right end of the number, so the place of the comma in the picture
    // does not matter.
    const long left = D - 1 - j;
    if (group && left > 0 && left % 3 == 0) out.push_back(fs.ThousandSeparator);
  };
  bool intDone = false;
  // Integer digits not covered by placeholders go out with the first one (or at the point).
  auto emitExcess = [&]() {
    if (intDone) return;
    intDone = true;
    for (long j = 0; j < D - P; ++j) emitIntDigit(j);
  };
  long intIdx = 0, fracIdx = 0;
  bool afterPoint = false, exponentDone = false;
  for (std::size_t i = 0; i < s.size();) {
    const Char c = s[i];
    if (c == u'"' || c == u'\'') {
      const std::size_t end = SkipQuoted(s, i);
      // Leaves out the closing quote. An unterminated literal has none, so its text runs to the
      // end of the section.
      const std::size_t stop = (end > i + 1 && end <= s.size() && s[end - 1] == c) ? end - 1 : end;
      out.append(s.substr(i + 1, stop - i - 1));
      i = end;
      continue;
    }
    if (!exponentDone && IsExponentAt(s, i)) {
      // A picture may reach its exponent without any integer placeholder, so waiting integer
      // digits must go out first.
      emitExcess();
      exponentDone = true;
      afterPoint = true;
      out.push_back(c);
      const bool plus = s[i + 1] == u'+';
      i += 2;
      // The zeros after the sign set the least exponent width, capped at four: exponent 3 under
      // "E+00" shows as "E+03".
      int minDigits = 0;
      while (i < s.size() && s[i] == u'0') ++minDigits, ++i;
      AppendExponent(out, exponent, plus, std::min(minDigits, 4));
      continue;
    }
    // Once the exponent is out, digits, points and commas in the picture are copied as plain text.
    if ((c == u'0' || c == u'#') && !exponentDone) {
      if (!afterPoint) {
        emitExcess();
        // Lines the digits up with the right end of the placeholders. For 12 under "####" the
        // first two indexes are -2 and -1 and print nothing. For 12345 under "0" the offset is 4:
        // emitExcess has printed 1234 and this prints the 5.
        const long j = intIdx++ + (D - P);
        if (j >= 0) emitIntDigit(j);
      } else {
        if (fracIdx < static_cast<long>(fracDigits.size())) out.push_back(static_cast<Char>(fracDigits[static_cast<std::size_t>(fracIdx)]));
        ++fracIdx;
      }
    } else if (c == u'.' && !exponentDone) {
      if (!afterPoint) {
        // A picture such as ".00" has no integer placeholder, so the digits go out here: 12.5
        // gives "12,50" with a ',' separator.
        emitExcess();
        afterPoint = true;
        // No separator without fraction digits: 3 under "0.##" gives "3".
        if (!fracDigits.empty()) out.push_back(fs.DecimalSeparator);
      }
    } else if (c == u',' && !exponentDone) {
      // only switches grouping on
    } else {
      out.push_back(c);
    }
    ++i;
  }
  return out;
}

// ---- Format

[[noreturn]] void RaiseFormatError(StringView format) {
  throw EConvertError(u"Format '" + String(format) + u"' invalid or incompatible with argument");
}

bool IsIntegerArg(const FormatArg& a) { return a.kind() == FormatArg::Kind::Int || a.kind() == FormatArg::Kind::Int64; }

String PadTo(String s, int width, bool left) {
  // A text at or over the width is returned whole, never cut; -1 stands for no width.
  if (width > 0 && static_cast<int>(s.size()) < width) {
    const auto fill = static_cast<std::size_t>(width) - s.size();
    if (left) s.append(fill, u' ');
    else s.insert(0, fill, u' ');
  }
  return s;
}

// Unsigned 64-bit digits in the given base, at least minDigits wide.
String UnsignedText(std::uint64_t v, int base, int minDigits) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v, base);
  std::string s(buf, res.ptr);
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
  return String(s.begin(), s.end());
}

}  // namespace

String Format(StringView format, std::initializer_list<FormatArg> args) { return Format(format, args, FormatSettings); }

// Reads specifiers of the form %[index:][-][width][.precision]type and copies other text through;
// "%%" gives one percent sign. "%5.2f" with 3.14159 gives " 3,14" under the default settings.
// Missing arguments, wrong argument kinds and unknown types raise EConvertError; surplus arguments
// are ignored.
String Format(StringView format, std::initializer_list<FormatArg> args, const TFormatSettings& fs) {
  const FormatArg* argv = args.begin();
  const auto argc = static_cast<long>(args.size());
  long next = 0;
  String out;
  const std::size_t n = format.size();
  auto nextArg = [&]() -> const FormatArg& {
    if (next >= argc) RaiseFormatError(format);
    return argv[next++];
  };
  // A number, or "*" taking it from the next (integer) argument; kAbsent when absent.
  constexpr long kAbsent = -2000000000L;
  auto readNumber = [&](std::size_t& i) -> long {
    if (i < n && format[i] == u'*') {
      ++i;
      const FormatArg& a = nextArg();
      // "*" takes a plain Int only; an Int64 argument raises.
      if (a.kind() != FormatArg::Kind::Int) RaiseFormatError(format);
      return static_cast<long>(a.AsInt64());
    }
    if (i >= n || format[i] < u'0' || format[i] > u'9') return kAbsent;
    long v = 0;
    while (i < n && format[i] >= u'0' && format[i] <= u'9') {
      // Capped at every step, so a long run of digits cannot overflow v.
      v = std::min<long>(v * 10 + (format[i] - u'0'), 1000000);
      ++i;
    }
    return v;
  };

  for (std::size_t i = 0; i < n;) {
    if (format[i] != u'%') {
      out.push_back(format[i++]);
      continue;
    }
    ++i;
    if (i < n && format[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    bool left = false;
    // The first number may be an index or a width, and only a ':' after it tells which. "%1:s"
    // takes the second argument, as indexes start at 0, and the specifiers after it go on from
    // there.
    long width = readNumber(i);
    if (width != kAbsent && i < n && format[i] == u':') {
      if (width < 0) RaiseFormatError(format);
      next = width;
      ++i;
      width = kAbsent;
    }
    // Reached after an index, or when no number came first; only here can '-' ask for left
    // alignment.
    if (width == kAbsent) {
      if (i < n && format[i] == u'-') {
        left = true;
        ++i;
      }
      width = readNumber(i);
    }
    if (width == kAbsent) {
      width = -1;
    } else if (width < 0) {
      left = true;  // negative "*" width
      width = -width;
    }
    long prec = -1;
    if (i < n && format[i] == u'.') {
      ++i;
      prec = readNumber(i);
      // A '.' without digits, like a negative "*", leaves the default precision of the type.
      if (prec < 0) prec = -1;
    }
    if (i >= n) RaiseFormatError(format);
    const Char type = UpCase(format[i++]);
    const FormatArg& a = nextArg();
    String text;
    switch (type) {
      case u'D':
      case u'U': {
        if (!IsIntegerArg(a)) RaiseFormatError(format);
        std::int64_t v = a.AsInt64();
        bool negative = false;
        std::uint64_t mag;
        if (type == u'U') {
          // An Int is cut to 32 bits first, so -1 prints as 4294967295 and not as a 64-bit number.
          mag = a.kind() == FormatArg::Kind::Int ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
        } else {
          negative = v < 0;
          // Negated in unsigned arithmetic because the magnitude of the lowest 64-bit integer does
          // not fit a signed one.
          mag = negative ? 0ull - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        }
        // For integers the precision is the least number of digits. The sign is added afterwards,
        // so "%.5d" with -42 gives "-00042".
        text = UnsignedText(mag, 10, static_cast<int>(prec));
        if (negative) text.insert(0, 1, u'-');
        break;
      }
      case u'X': {
        if (!IsIntegerArg(a)) RaiseFormatError(format);
        const std::int64_t v = a.AsInt64();
        const std::uint64_t bits = a.kind() == FormatArg::Kind::Int ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
        text = UnsignedText(bits, 16, static_cast<int>(prec));
        break;
      }
      case u'P': {
        if (a.kind() != FormatArg::Kind::Pointer) RaiseFormatError(format);
        // Two hexadecimal digits per byte give pointers a constant width.
        text = UnsignedText(static_cast<std::uint64_t>(a.AsInt64()), 16, static_cast<int>(sizeof(void*) * 2));
        break;
      }
      case u'S': {
        if (a.kind() != FormatArg::Kind::String) RaiseFormatError(format);
        text = a.AsString();
        // For strings the precision is a maximum length: "%.3s" cuts "abcdef" to "abc".
        if (prec >= 0 && static_cast<std::size_t>(prec) < text.size()) text.resize(static_cast<std::size_t>(prec));
        break;
      }
      case u'E':
      case u'F':
      case u'G':
      case u'N':
      case u'M': {
        if (a.kind() != FormatArg::Kind::Float) RaiseFormatError(format);
        const double v = a.AsDouble();
        if (!std::isfinite(v)) {
          text = SpecialValue(v);
          // Leaves only the switch, so NAN and INF are still padded to the width.
          break;
        }
        bool negative = false;
        if (type == u'E') {
          text = ExponentText(v, prec < 0 ? kDoubleDigits : static_cast<int>(prec), 3, fs);
        } else if (type == u'G') {
          text = GeneralText(v, prec < 0 ? kDoubleDigits : static_cast<int>(prec), 0, fs);
        } else if (type == u'M') {
          text = CurrencyText(v, prec < 0 ? fs.CurrencyDecimals : static_cast<int>(prec), fs);
        } else {
          // Values of more than 15 integer digits fall back to the general format inside
          // FixedText.
          text = FixedText(v, kDoubleDigits, prec < 0 ? 2 : static_cast<int>(prec), type == u'N', fs, negative);
          if (negative) text.insert(0, 1, u'-');
        }
        break;
      }
      default:
        RaiseFormatError(format);
    }
    out += PadTo(std::move(text), static_cast<int>(width), left);
  }
  return out;
}

String FloatToStr(double value) { return FloatToStr(value, FormatSettings); }

String FloatToStr(double value, const TFormatSettings& fs) { return GeneralText(value, kDoubleDigits, 0, fs); }

String FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings);
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialValue(value);
  switch (format) {
    case TFloatFormat::ffGeneral:
      return GeneralText(value, precision, std::clamp(digits, 0, 4), fs);
    case TFloatFormat::ffExponent:
      return ExponentText(value, precision, digits, fs);
    case TFloatFormat::ffCurrency:
      return CurrencyText(value, digits, fs);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber: {
      bool negative;
      String text = FixedText(value, precision, digits, format == TFloatFormat::ffNumber, fs, negative);
      if (negative) text.insert(0, 1, u'-');
      return text;
    }
  }
  return String();
}

String FormatFloat(StringView format, double value) { return FormatFloat(format, value, FormatSettings); }

String FormatFloat(StringView format, double value, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialValue(value);
  if (format.empty()) return FloatToStr(value, fs);
  const std::vector<String> sections = SplitSections(format);
  // An empty section counts as missing: under "0;;z" a negative value uses the first section and
  // gets a minus sign.
  auto has = [&](std::size_t k) { return sections.size() > k && !sections[k].empty(); };

  std::size_t sec = 0;
  if (value == 0 && has(2)) sec = 2;
  else if (value < 0 && has(1)) sec = 1;
  PictureLayout layout = ScanPicture(sections[sec]);
  // Beyond 18 integer digits the picture cannot hold the value: general format.
  if (!layout.scientific && std::fabs(value) >= 1e18) return FloatToStr(value, fs);

  auto round = [&](const PictureLayout& p, double v) {
    // Scientific pictures limit the significant digits to their placeholders, at least one; the
    // others limit only the decimals.
    return p.scientific ? ToDecimal(v, std::max(1, p.intCount + p.fracCount), kNoDecimalLimit)
                        : ToDecimal(v, 18, p.fracCount);
  };
  Decimal d = round(layout, value);
  // A value that rounds to zero is shown as zero: the zero section when there is one,
  // else the positive section without a sign.
  if (d.IsZero() && sec != 2 && value != 0) {
    // -0.001 under "0.00;(0.00)" starts in section 1, rounds to zero and moves to section 0,
    // giving "0,00" and not "(0,00)". The layout must be scanned again, since it belongs to the
    // section.
    sec = has(2) ? 2 : 0;
    layout = ScanPicture(sections[sec]);
    d = Decimal();
  }
  // A picture without placeholders is pure text. Passing zero keeps the digits of the value from
  // slipping out at a '.' or an exponent.
  if (!layout.anyPlaceholder) return RenderPicture(sections[sec], layout, Decimal(), false, fs);
  // The negative section marks the sign with its own text, so the minus is added in section 0
  // only: -5 under "0;(0)" gives "(5)".
  return RenderPicture(sections[sec], layout, d, d.negative && sec == 0, fs);
}

String CurrToStr(double value) {
  if (!std::isfinite(value)) return SpecialValue(value);
  // The fixed-point value holds four decimals; shown without trailing zeros, never in scientific form.
  const Decimal d = ToDecimal(value, 18, 4);
  if (d.IsZero()) return u"0";
  std::string intDigits, fracDigits;
  SplitFixed(d, intDigits, fracDigits);
  String out;
  if (d.negative) out.push_back(u'-');
  // Below 1 the integer part is empty: 0.25 needs the "0" to show as "0,25".
  AppendAscii(out, intDigits.empty() ? "0" : intDigits);
  if (!fracDigits.empty()) {
    out.push_back(FormatSettings.DecimalSeparator);
    AppendAscii(out, fracDigits);
  }
  return out;
}

bool TryStrToFloat(StringView s, double& value) { return TryStrToFloat(s, value, FormatSettings); }

// Checks the form by hand while copying the text to ASCII with '.' as the point, because
// from_chars ignores the settings. Spaces at both ends are skipped, but thousands separators are
// not accepted. value is written only on success.
bool TryStrToFloat(StringView s, double& value, const TFormatSettings& fs) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  std::string ascii;
  std::size_t i = b;
  bool negative = false;
  // The sign is kept apart because from_chars rejects a leading '+'.
  if (i < e && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  int mantissaDigits = 0;
  int magnitude = 0;  // decimal position of the first significant digit
  bool seenNonZero = false, afterPoint = false;
  for (; i < e; ++i) {
    const Char c = s[i];
    if (c >= u'0' && c <= u'9') {
      ++mantissaDigits;
      if (c != u'0') seenNonZero = true;
      // Ends up as the exponent of the form 0.d1d2... x 10^n: 3 for "250", -1 for "0,05".
      if (!afterPoint && seenNonZero) ++magnitude;
      if (afterPoint && !seenNonZero) --magnitude;
      ascii.push_back(static_cast<char>(c));
    } else if (c == fs.DecimalSeparator && !afterPoint) {
      afterPoint = true;
      ascii.push_back('.');
    } else {
      break;
    }
  }
  // One digit on either side of the separator is enough: ",5" passes, "," does not.
  if (mantissaDigits == 0) return false;
  long exp10 = 0;
  if (i < e && (s[i] == u'e' || s[i] == u'E')) {
    ascii.push_back('e');
    ++i;
    bool expNegative = false;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
    if (expNegative) ascii.push_back('-');
    int expDigits = 0;
    for (; i < e && s[i] >= u'0' && s[i] <= u'9'; ++i, ++expDigits) {
      ascii.push_back(static_cast<char>(s[i]));
      // Capped so that a long exponent cannot overflow; the cap is still far outside the range of
      // a double.
      exp10 = std::min(exp10 * 10 + (s[i] - u'0'), 100000L);
    }
    if (expDigits == 0) return false;
    if (expNegative) exp10 = -exp10;
  }
  // Any character left over makes the whole text invalid, as in "1,5x".
  if (i != e) return false;
  double v = 0;
  const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
  if (res.ptr != ascii.data() + ascii.size()) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small alike, so the decimal position decides: "1e400"
    // gives 1 + 400 and fails, "1e-400" gives 1 - 400 and becomes 0.
    if (seenNonZero && magnitude + exp10 > 0) return false;  // overflow
    v = 0;                                                    // underflow
  } else if (res.ec != std::errc()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

double StrToFloat(StringView s) { return StrToFloat(s, FormatSettings); }

double StrToFloat(StringView s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) throw EConvertError(u"'" + String(s) + u"' is not a valid floating point value");
  return v;
}

double StrToFloatDef(StringView s, double def) {
  double v;
  // v has no value until a parse succeeds, so it must not be read on failure.
  return TryStrToFloat(s, v) ? v : def;
}
