/*
 * Converts, compares, cuts, searches, replaces, quotes and escapes UTF-16 text in free functions
 * that keep no state between calls. Case folding works one unit at a time, for ASCII letters in
 * the plain functions and for further alphabets in the Ansi ones, so folded text keeps its length
 * and its positions. Integer reading goes through ParseInteger, which only reports success; its
 * wrappers turn a failure into false, a default or an EConvertError. Positions are 1-based for the
 * caller, with 0 for "not found", and become 0-based offsets inside, where counts are clamped
 * before they reach the string library.
 */
#include "platform/Strings.h"

#include <algorithm>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"

namespace {

// ---- letters beyond ASCII: Latin-1, Latin Extended-A, Greek and Cyrillic.
Char ToUpperChar(Char c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c;
  // Lower case sits 0x20 above upper case in this block. The division sign 0xF7 lies among the
  // letters and must stay as it is.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<Char>(c - 0x20);
  // The general step of 0x20 would give 0xDF, another letter, so this one has its own case.
  if (c == 0xFF) return 0x178;
  // Pairs here are an even capital followed by its odd small letter, so clearing the low bit gives
  // the capital: 0x101 becomes 0x100.
  if (c >= 0x100 && c <= 0x137) return static_cast<Char>(c & ~1u);
  // In this range the parity is reversed, with capitals on odd codes: 0x13A becomes 0x139, and
  // 0x139 stays.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : static_cast<Char>(c - 1);
  if (c >= 0x14A && c <= 0x177) return static_cast<Char>(c & ~1u);
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : static_cast<Char>(c - 1);
  // The final sigma 0x3C2 is left alone, since 0x20 below it there is no capital letter.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<Char>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<Char>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<Char>(c - 0x50);
  return c;
}

// Mirrors ToUpperChar range by range. WeightOf uses both to find out whether a character has case,
// so a range changed in one must be changed in the other.
Char ToLowerChar(Char c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<Char>(c + 0x20);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137) return static_cast<Char>(c | 1u);
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? static_cast<Char>(c + 1) : c;
  if (c >= 0x14A && c <= 0x177) return static_cast<Char>(c | 1u);
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? static_cast<Char>(c + 1) : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<Char>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<Char>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<Char>(c + 0x50);
  return c;
}

Char AsciiUpper(Char c) { return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c; }

// ---- the linguistic order of the Ansi comparisons: blanks and punctuation, then digits,
// then letters alphabetically with accents and case as lesser differences
// ("ação" < "azul", "a" < "A" < "b").
struct Weights {
  // Class in the bits above 16, base character in the low 16, so that a difference in class
  // outweighs one in character.
  std::uint32_t primary;
  // Rank among the accented forms of one base letter; 0 for the plain letter and for characters
  // outside the accent table.
  std::uint32_t accent;
  bool upper;
};

// Folds to upper case first, so the tables need only the capitals. For "ç" the capital is 0xC7,
// entry 7: base "C", accent 1, and the primary weight is 0x20043, the same as for a plain "c".
Weights WeightOf(Char c) {
  // Base letter and accent rank of the Latin-1 letters 0xC0-0xDF (upper case).
  static constexpr char kBase[32] = {'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', 'E', 'E', 'E',
                                     'E', 'I', 'I', 'I', 'I', 'D', 'N', 'O', 'O', 'O', 'O',
                                     'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 0,   0};
  // Runs in step with kBase: entry n of both describes character 0xC0 + n. A base of 0 means the
  // character is no accented form and keeps its own code.
  static constexpr std::uint8_t kAccent[32] = {1, 2, 3, 4, 5, 6, 0, 1, 1, 2, 3, 4, 1, 2, 3, 4,
                                               1, 1, 1, 2, 3, 4, 5, 0, 6, 1, 2, 3, 4, 1, 0, 0};
  const Char upper = ToUpperChar(c);
  // Having a different lower-case form is required too; otherwise digits and punctuation, which
  // fold to themselves, would count as capitals.
  const bool isUpper = upper == c && ToLowerChar(c) != c;
  Char u = upper;
  std::uint32_t accent = 0;
  if (u >= 0xC0 && u <= 0xDF && kBase[u - 0xC0] != 0) {
    accent = kAccent[u - 0xC0];
    u = static_cast<Char>(kBase[u - 0xC0]);
  } else if (u == 0x178) {
    // The one accented capital handled outside the table's range; its rank 4 keeps it apart from
    // the "Y" entry of rank 1.
    accent = 4, u = u'Y';
  }
  // Units from 0xC0 up count as letters even without a case pair, except the multiplication and
  // division signs.
  const bool letter = ToLowerChar(upper) != upper || (upper >= 0xC0 && upper != 0xD7 && upper != 0xF7);
  // Class 0 is blanks and punctuation, 1 digits, 2 letters. So "_" weighs 0x0005F, "0" 0x10030 and
  // "A" 0x20041, although "_" has a higher code than "A".
  std::uint32_t cls = 0;
  if (u >= u'0' && u <= u'9') cls = 1;
  else if ((u >= u'A' && u <= u'Z') || (letter && u > 0x7F)) cls = 2;
  return {(cls << 16) | u, accent, isUpper};
}

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Goes over the text once for each level, so a lesser difference early on cannot outweigh a
// greater one later: base characters first, then length, then accents, then case. In "ação"
// against "azul" the second letters already decide, C before Z.
int LinguisticCompare(StringView a, StringView b, bool caseSensitive) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto wa = WeightOf(a[i]).primary, wb = WeightOf(b[i]).primary;
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // Length comes before accents and case, so the later loops run only on texts of equal length and
  // n covers them whole.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const auto wa = WeightOf(a[i]).accent, wb = WeightOf(b[i]).accent;
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // Accents have been compared by now, so ignoring case still tells "a" from "á".
  if (!caseSensitive) return 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool ua = WeightOf(a[i]).upper, ub = WeightOf(b[i]).upper;
    // With all else equal the small letter comes first.
    if (ua != ub) return ua ? 1 : -1;
  }
  return Sign(a.compare(b));
}

// Val-style integer reading: leading spaces, sign, decimal digits or a "$"/"0x"/"x" hexadecimal
// prefix. Decimal values must fit [min, max]; hexadecimal ones may use the full unsigned width
// (bits) and wrap into the signed range, as the platform does.
bool ParseInteger(StringView s, std::int64_t min, std::int64_t max, int bits, std::int64_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  bool hex = false;
  if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  std::uint64_t value = 0;
  if (hex) {
    // Shifting a 64-bit value by 64 is undefined, so the full width takes its limit from the type.
    const std::uint64_t limit = bits >= 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << bits) - 1;
    for (; i < s.size(); ++i) {
      const Char c = s[i];
      int d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else return false;
      // Tested before the shift, while the overflow can still be seen. For 32 bits the bound is
      // 0x0FFFFFFF: a ninth significant digit is refused, but leading zeros pass.
      if (value > (limit >> 4)) return false;
      value = (value << 4) | static_cast<unsigned>(d);
    }
    // Wrap into the signed range of the target width.
    std::int64_t v = bits >= 64 ? static_cast<std::int64_t>(value)
                                : (value > static_cast<std::uint64_t>(max) ? static_cast<std::int64_t>(value) - (std::int64_t{1} << bits)
                                                                           : static_cast<std::int64_t>(value));
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
    // negating it as signed would overflow.
    out = negative ? static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(v)) : v;
    return true;
  }
  // The magnitude allowed is one larger for negative numbers. Adding 1 to min before the negation
  // avoids overflow: for int, -(-2147483647) + 1 gives 2147483648.
  const std::uint64_t limit = negative ? static_cast<std::uint64_t>(-(min + 1)) + 1 : static_cast<std::uint64_t>(max);
  for (; i < s.size(); ++i) {
    const Char c = s[i];
    if (c < u'0' || c > u'9') return false;
    const unsigned d = c - u'0';
    // Checks that value * 10 + d stays within limit without computing it. With limit 2147483647
    // and value 214748364, d = 7 gives a bound of 214748364 and passes; d = 8 gives 214748363 and
    // fails.
    if (value > (limit - d) / 10) return false;
    value = value * 10 + d;
  }
  out = negative ? static_cast<std::int64_t>(0ull - value) : static_cast<std::int64_t>(value);
  return true;
}

[[noreturn]] void RaiseNotInteger(StringView s) {
  throw EConvertError(u"'" + String(s) + u"' is not a valid integer value");
}

// Zero and negative counts become 0. The comparison is made in 64 bits, before any narrowing to
// size_t.
std::size_t ClampCount(std::int64_t count, std::size_t available) {
  if (count <= 0) return 0;
  return static_cast<std::uint64_t>(count) < available ? static_cast<std::size_t>(count) : available;
}

bool IsQuoteAt(StringView s, std::size_t i, Char quote) { return i < s.size() && s[i] == quote; }

}  // namespace

// ---- integers <-> text

String IntToStr(std::int64_t value) {
  const std::string narrow = std::to_string(value);
  return String(narrow.begin(), narrow.end());
}

// Collects digits from the lowest up, pads, then reverses: 10 with four digits goes from "A"
// through "A000" to "000A". The loop runs at least once, so zero gives "0", and a longer number is
// never cut to digits.
String IntToHex(std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  String out;
  do {
    out.push_back(static_cast<Char>(kHex[value & 0xF]));
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(out.size()) < digits) out.push_back(u'0');
  std::reverse(out.begin(), out.end());
  return out;
}

String IntToHex(std::int64_t value, int digits) {
  return IntToHex(static_cast<std::uint64_t>(value), digits);
}

String IntToHex(std::uint32_t value, int digits) {
  return IntToHex(static_cast<std::uint64_t>(value), digits);
}

String IntToHex(int value, int digits) {
  // The step through the unsigned 32-bit type prevents sign extension; widened directly, a
  // negative int would print sixteen digits.
  return IntToHex(static_cast<std::uint32_t>(value), digits);
}

// Parses into a local, so value keeps its old content when the text is refused.
bool TryStrToInt(StringView s, int& value) {
  std::int64_t v;
  if (!ParseInteger(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 32, v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool TryStrToInt64(StringView s, std::int64_t& value) {
  return ParseInteger(s, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 64, value);
}

int StrToInt(StringView s) {
  int v;
  if (!TryStrToInt(s, v)) RaiseNotInteger(s);
  return v;
}

std::int64_t StrToInt64(StringView s) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) RaiseNotInteger(s);
  return v;
}

int StrToIntDef(StringView s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

std::int64_t StrToInt64Def(StringView s, std::int64_t def) {
  std::int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

String BoolToStr(bool b, bool useBoolStrs) {
  if (useBoolStrs) return b ? u"True" : u"False";
  return b ? u"-1" : u"0";
}

// The two words are tried before the number; value is left untouched when neither reading works.
bool TryStrToBool(StringView s, bool& value) {
  if (SameText(s, u"True")) {
    value = true;
    return true;
  }
  if (SameText(s, u"False")) {
    value = false;
    return true;
  }
  double d;
  if (TryStrToFloat(s, d)) {
    value = d != 0;
    return true;
  }
  return false;
}

bool StrToBool(StringView s) {
  bool v;
  if (!TryStrToBool(s, v)) throw EConvertError(u"'" + String(s) + u"' is not a valid boolean value");
  return v;
}

// ---- case and comparison

String UpperCase(StringView s) {
  String out(s);
  for (Char& c : out) c = AsciiUpper(c);
  return out;
}

String LowerCase(StringView s) {
  String out(s);
  for (Char& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<Char>(c + 32);
  return out;
}

String AnsiUpperCase(StringView s) {
  String out(s);
  for (Char& c : out) c = ToUpperChar(c);
  return out;
}

String AnsiLowerCase(StringView s) {
  String out(s);
  for (Char& c : out) c = ToLowerChar(c);
  return out;
}

Char UpCase(Char c) { return AsciiUpper(c); }

// Returns the difference of the first unequal units, or else of the lengths, so callers may rely
// on the sign only: "a" against "c" gives -2.
int CompareStr(StringView a, StringView b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// Folds to upper case, which affects characters lying between the two cases: "_" against "a" is 95
// - 65, positive, where CompareStr gives 95 - 97, negative.
int CompareText(StringView a, StringView b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Char ca = AsciiUpper(a[i]), cb = AsciiUpper(b[i]);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(StringView a, StringView b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareStr(StringView a, StringView b) { return LinguisticCompare(a, b, true); }

int AnsiCompareText(StringView a, StringView b) { return LinguisticCompare(a, b, false); }

// Compares folded units for equality without the linguistic weights; accents still count.
bool AnsiSameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToUpperChar(a[i]) != ToUpperChar(b[i])) return false;
  return true;
}

bool SameStr(StringView a, StringView b) { return a == b; }

// ---- trimming

String Trim(StringView s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

String TrimLeft(StringView s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}

String TrimRight(StringView s) {
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}

// ---- 1-based substring operations

String Copy(StringView s, std::int64_t index, std::int64_t count) {
  if (index < 1) index = 1;
  if (static_cast<std::uint64_t>(index) > s.size()) return String();
  const std::size_t start = static_cast<std::size_t>(index - 1);
  return String(s.substr(start, ClampCount(count, s.size() - start)));
}

int Pos(StringView sub, StringView s, int offset) {
  if (sub.empty() || offset < 1 || static_cast<std::size_t>(offset) > s.size()) return 0;
  // The search starts at the offset, but the result counts from the start of s: "b" in "abcb" from
  // offset 3 is found at 4.
  const auto found = s.find(sub, static_cast<std::size_t>(offset - 1));
  return found == StringView::npos ? 0 : static_cast<int>(found) + 1;
}

void Delete(String& s, std::int64_t index, std::int64_t count) {
  // Unlike Copy, an index below 1 is not raised to 1; the text stays unchanged.
  if (index < 1 || static_cast<std::uint64_t>(index) > s.size() || count <= 0) return;
  const std::size_t start = static_cast<std::size_t>(index - 1);
  s.erase(start, ClampCount(count, s.size() - start));
}

void Insert(StringView sub, String& s, std::int64_t index) {
  if (index < 1) index = 1;
  // An index past the end appends.
  const std::size_t at = std::min<std::uint64_t>(static_cast<std::uint64_t>(index - 1), s.size());
  s.insert(at, sub);
}

String LeftStr(StringView s, std::int64_t count) { return String(s.substr(0, ClampCount(count, s.size()))); }

String RightStr(StringView s, std::int64_t count) {
  const std::size_t n = ClampCount(count, s.size());
  return String(s.substr(s.size() - n));
}

String StringOfChar(Char c, std::int64_t count) { return count > 0 ? String(static_cast<std::size_t>(count), c) : String(); }

String ReverseString(StringView s) { return String(s.rbegin(), s.rend()); }

int LastDelimiter(StringView delimiters, StringView s) {
  const auto found = s.find_last_of(delimiters);
  return found == StringView::npos ? 0 : static_cast<int>(found) + 1;
}

String StringReplace(StringView s, StringView oldPattern, StringView newPattern, unsigned flags) {
  // An empty pattern would match without moving forward, and replacing all would never end.
  if (oldPattern.empty()) return String(s);
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  // Searching is done in the folded copy and cutting in s, which keeps the original case of the
  // untouched text. This relies on folding never changing the length.
  const String hay = ignoreCase ? AnsiUpperCase(s) : String(s);
  const String needle = ignoreCase ? AnsiUpperCase(oldPattern) : String(oldPattern);
  String out;
  std::size_t from = 0;
  while (true) {
    const auto found = hay.find(needle, from);
    if (found == String::npos) break;
    out.append(s.substr(from, found - from));
    out.append(newPattern);
    // Continues behind the match, so inserted text is not searched again and matches do not
    // overlap: "aaa" with "aa" replaced by "b" becomes "ba".
    from = found + needle.size();
    if ((flags & rfReplaceAll) == 0) break;
  }
  out.append(s.substr(from));
  return out;
}

// A text shorter than the prefix gives a shorter substr and so compares unequal.
bool StartsStr(StringView prefix, StringView s) { return s.substr(0, prefix.size()) == prefix; }

bool EndsStr(StringView suffix, StringView s) {
  // The size test must come first, since the unsigned subtraction would wrap around for a longer
  // suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool StartsText(StringView prefix, StringView s) {
  return s.size() >= prefix.size() && AnsiSameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(StringView suffix, StringView s) {
  return s.size() >= suffix.size() && AnsiSameText(s.substr(s.size() - suffix.size()), suffix);
}

// An empty sub is contained in every text here, whereas Pos answers 0 for it.
bool ContainsStr(StringView s, StringView sub) { return s.find(sub) != StringView::npos; }

bool ContainsText(StringView s, StringView sub) { return AnsiUpperCase(s).find(AnsiUpperCase(sub)) != String::npos; }

bool IsIdentifierText(StringView s) {
  if (s.empty()) return false;
  for (Char c : s) {
    const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    if (!ok) return false;
  }
  return true;
}

// ---- quoting

String QuotedStr(StringView s) { return AnsiQuotedStr(s, u'\''); }

String AnsiQuotedStr(StringView s, Char quote) {
  String out;
  out.reserve(s.size() + 2);
  out.push_back(quote);
  for (Char c : s) {
    out.push_back(c);
    // An inner quote is written twice, so "it's" becomes "'it''s'", which AnsiDequotedStr reads
    // back.
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

String AnsiDequotedStr(StringView s, Char quote) {
  if (s.empty() || s[0] != quote) return String(s);
  // Text up to the closing quote (or to the end when unterminated), doubled quotes undoubled.
  String inner;
  std::size_t i = 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      if (IsQuoteAt(s, i + 1, quote)) {
        inner.push_back(quote);
        i += 2;
        continue;
      }
      // A single quote closes the text. Stepping past it lets atEnd tell whether anything follows.
      ++i;
      break;
    }
    inner.push_back(s[i++]);
  }
  // Unless the text is wrapped in quotes at both ends, an empty result or one that used the
  // whole text means it was not a quoted string: the text comes back as it is.
  const bool atEnd = i >= s.size();
  // Looks at the last character only. "'abc" has no closing quote and comes back whole, "'a'b"
  // gives "a", and a lone quote gives an empty text.
  const bool wrapped = s.back() == quote;
  if ((inner.empty() || atEnd) && !wrapped) return String(s);
  return inner;
}

// ---- line breaks

String AdjustLineBreaks(StringView s) {
  String out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      out.append(u"\r\n");
      // Skips the LF of a pair, which would otherwise add a second break. Text already in CR LF
      // form therefore comes out unchanged.
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    } else if (s[i] == u'\n') {
      out.append(u"\r\n");
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

namespace {

// Whether c moves or hides the text around it where it is shown (EscapeControlCharacters).
bool MovesOrHidesText(Char c) {
  return c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

String EscapeControlCharacters(StringView s, StringView also) {
  String result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c == u'\\') {
      // Doubling the backslash keeps the result readable one-to-one: a literal backslash followed
      // by "n" cannot be mistaken for an escaped line feed.
      result += u"\\\\";
    } else if (c == u'\r') {
      result += u"\\r";
    } else if (c == u'\n') {
      result += u"\\n";
    } else if (c == u'\t') {
      result += u"\\t";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c <= 0xFF && also.find(c) != StringView::npos)) {
      // Two digits suffice because the condition admits no unit above 0xFF; a higher unit in
      // `also` has no effect.
      result += u"\\x" + IntToHex(static_cast<std::uint32_t>(c), 2);
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      result += c;  // a whole pair: one character
      // Takes the low half along with the high one; left for the next round, it would look like a
      // lone half and be escaped.
      result += s[++i];
    } else if ((c >= 0xD800 && c <= 0xDFFF) || MovesOrHidesText(c)) {
      // Only halves without a partner get here, as whole pairs were taken by the branch before.
      result += u"\\u" + IntToHex(static_cast<std::uint32_t>(c), 4);
    } else {
      result += c;
    }
  }
  return result;
}
