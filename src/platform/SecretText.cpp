#include "platform/SecretText.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/Strings.h"
#include "platform/TextEncoding.h"

namespace {

// Ranges [first, second) of a text to show as "***", ordered by their start.
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

bool IsKeyChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Letters (accented included) and digits: what a value glued to the text would continue.
bool IsWordChar(Char c) { return IsKeyChar(c) || c >= 0xC0; }

bool IsBlankChar(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The end of the range of `covered` holding `at`, or `at` when none does.
std::size_t SkipCovered(const Ranges& covered, std::size_t at) {
  const auto next = std::upper_bound(covered.begin(), covered.end(), at,
                                     [](std::size_t p, const auto& range) { return p < range.first; });
  if (next == covered.begin()) return at;
  const auto& range = *std::prev(next);
  return at < range.second ? range.second : at;
}

// End of the value starting at i: a quoted value to its closing quote (doubled or
// backslash-escaped quotes inside), else up to a separator. Quotes and separators inside a
// `covered` range (a password found in the text) belong to the value.
std::size_t ValueEnd(StringView text, std::size_t i, const Ranges& covered) {
  if (i >= text.size()) return i;
  const Char quote = text[i];
  if ((quote == u'\'' || quote == u'"') && SkipCovered(covered, i) == i) {
    std::size_t j = i + 1;
    while (j < text.size()) {
      if (const std::size_t past = SkipCovered(covered, j); past != j) {
        j = past;
        continue;
      }
      if (quote == u'"' && text[j] == u'\\' && j + 1 < text.size()) {
        j += 2;
        continue;
      }
      if (text[j] == quote) {
        if (quote == u'\'' && j + 1 < text.size() && text[j + 1] == u'\'') {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return j;
  }
  std::size_t j = i;
  while (j < text.size()) {
    if (const std::size_t past = SkipCovered(covered, j); past != j) {
      j = past;
      continue;
    }
    const Char c = text[j];
    if (c == u' ' || c == u';' || c == u',' || c == u')' || c == u'}' || c == u'&' || c == u'\r' ||
        c == u'\n' || c == u'\t')
      break;
    ++j;
  }
  return j;
}

// The values after the secret keys of `text` (see MaskSecrets), added to `out` in order.
void KeyValueRanges(StringView text, const Ranges& covered, Ranges& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsKeyChar(text[i]) || (i > 0 && IsKeyChar(text[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsKeyChar(text[end])) ++end;
    const StringView key = text.substr(i, end - i);
    i = end;
    if (!IsSecretName(key)) continue;
    // An optional closing quote of a quoted key, blanks, then "=" or ":".
    std::size_t j = i;
    if (j < text.size() && (text[j] == u'"' || text[j] == u'\'')) ++j;
    const std::size_t separator = j;
    while (j < text.size() && text[j] == u' ') ++j;
    if (j >= text.size() || (text[j] != u'=' && text[j] != u':')) continue;
    // "KEY=" glued and then a blank: the value is empty, the next word is not it.
    const bool glued = text[j] == u'=' && j == separator;
    ++j;
    if (glued && j < text.size() && text[j] == u' ') continue;
    while (j < text.size() && text[j] == u' ') ++j;
    const std::size_t valueEnd = ValueEnd(text, j, covered);
    if (valueEnd == j) continue;
    out.emplace_back(j, valueEnd);
    i = valueEnd;
  }
}

// text with each range (merged where they overlap) as "***".
String Masked(StringView text, const Ranges& ranges) {
  String out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t r = 0; r < ranges.size();) {
    const std::size_t start = ranges[r].first;
    std::size_t end = ranges[r].second;
    for (++r; r < ranges.size() && ranges[r].first < end; ++r) end = std::max(end, ranges[r].second);
    out.append(text.substr(at, start - at));
    out.append(u"***");
    at = end;
  }
  out.append(text.substr(at));
  return out;
}

// ---- the password's forms

// Forms spanning fewer characters of the text than this are masked only where they stand alone
// (Placement::StandsAlone); longer ones anywhere.
constexpr std::size_t kGluedFormLength = 4;

// Named references of XML and of HTML's Latin-1 letters and signs (U+00A0 on).
constexpr StringView kLatin1Names[] = {
    u"nbsp",   u"iexcl",  u"cent",   u"pound",  u"curren", u"yen",    u"brvbar", u"sect",   u"uml",    u"copy",
    u"ordf",   u"laquo",  u"not",    u"shy",    u"reg",    u"macr",   u"deg",    u"plusmn", u"sup2",   u"sup3",
    u"acute",  u"micro",  u"para",   u"middot", u"cedil",  u"sup1",   u"ordm",   u"raquo",  u"frac14", u"frac12",
    u"frac34", u"iquest", u"Agrave", u"Aacute", u"Acirc",  u"Atilde", u"Auml",   u"Aring",  u"AElig",  u"Ccedil",
    u"Egrave", u"Eacute", u"Ecirc",  u"Euml",   u"Igrave", u"Iacute", u"Icirc",  u"Iuml",   u"ETH",    u"Ntilde",
    u"Ograve", u"Oacute", u"Ocirc",  u"Otilde", u"Ouml",   u"times",  u"Oslash", u"Ugrave", u"Uacute", u"Ucirc",
    u"Uuml",   u"Yacute", u"THORN",  u"szlig",  u"agrave", u"aacute", u"acirc",  u"atilde", u"auml",   u"aring",
    u"aelig",  u"ccedil", u"egrave", u"eacute", u"ecirc",  u"euml",   u"igrave", u"iacute", u"icirc",  u"iuml",
    u"eth",    u"ntilde", u"ograve", u"oacute", u"ocirc",  u"otilde", u"ouml",   u"divide", u"oslash", u"ugrave",
    u"uacute", u"ucirc",  u"uuml",   u"yacute", u"thorn",  u"yuml"};
constexpr std::pair<StringView, char32_t> kXmlNames[] = {
    {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};

// Longest name or number of a reference read.
constexpr std::size_t kReferenceLength = 8;

// The character reference at `at` ("&" + a name, "#" + decimal digits or "#x" + hex digits, then
// ";"), its "&" escaped again any number of times as "&amp;": the character and the end of the
// reference. A bare "&amp;amp;" stands for "&". False when `at` starts no reference.
bool DecodeReference(StringView text, std::size_t at, char32_t& cp, std::size_t& end) {
  std::size_t k = at + 1;
  std::size_t skipped = 0;
  while (text.substr(k, 4) == u"amp;") k += 4, ++skipped;
  std::size_t close = k;
  if (close < text.size() && text[close] == u'#') ++close;
  while (close < text.size() && close - k <= kReferenceLength && IsKeyChar(text[close])) ++close;
  const bool found = [&] {
    if (close >= text.size() || text[close] != u';' || close == k) return false;
    const StringView body = text.substr(k, close - k);
    if (body[0] == u'#') {
      const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
      const StringView digits = body.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      char32_t value = 0;
      for (const Char d : digits) {
        int v = -1;
        if (d >= u'0' && d <= u'9') v = d - u'0';
        else if (hex && d >= u'a' && d <= u'f') v = d - u'a' + 10;
        else if (hex && d >= u'A' && d <= u'F') v = d - u'A' + 10;
        if (v < 0) return false;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(v);
        if (value > 0x10FFFF) return false;
      }
      if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return false;
      cp = value;
      return true;
    }
    for (const auto& [name, c] : kXmlNames)
      if (SameText(body, name)) return cp = c, true;
    for (std::size_t n = 0; n < std::size(kLatin1Names); ++n)
      if (SameText(body, kLatin1Names[n])) return cp = static_cast<char32_t>(0xA0 + n), true;
    return false;
  }();
  if (found) {
    end = close + 1;
    return true;
  }
  if (skipped == 0) return false;
  cp = u'&';
  end = at + 1 + 4 * skipped;
  return true;
}

// Upper-case base letters of Latin-1 from U+00C0 and of Latin Extended-A ("?": see FoldChar).
constexpr char kLatin1Base[] = "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY?Y";
constexpr char kLatinExtendedABase[] =
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIII??JJKKKLLLLLLL"
    "LLLNNNNNNNNNOOOOOO??RRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";
static_assert(sizeof(kLatin1Base) == 0x40 + 1 && sizeof(kLatinExtendedABase) == 0x80 + 1);

// c compared without case or accents: upper-cased, a Latin letter as its base letter, "ß" as
// "SS" and the ligatures as their two letters. Writes one or two characters; returns how many.
int FoldChar(Char c, Char out[2]) {
  const auto two = [&](Char a, Char b) {
    out[0] = a, out[1] = b;
    return 2;
  };
  if (c < 0x80) {
    out[0] = (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c;
    return 1;
  }
  if (c >= 0xC0 && c <= 0xFF) {
    const char base = kLatin1Base[c - 0xC0];
    if (base != '?') return out[0] = static_cast<Char>(base), 1;
    if (c == 0xC6 || c == 0xE6) return two(u'A', u'E');
    if (c == 0xDF) return two(u'S', u'S');
    out[0] = c == 0xFE ? Char(0xDE) : c;  // "×", "÷" and thorn
    return 1;
  }
  if (c >= 0x100 && c <= 0x17F) {
    const char base = kLatinExtendedABase[c - 0x100];
    if (base != '?') return out[0] = static_cast<Char>(base), 1;
    return c <= 0x133 ? two(u'I', u'J') : two(u'O', u'E');
  }
  out[0] = AnsiUpperCase(StringView(&c, 1))[0];
  return 1;
}

// Reads a text from a position as folded characters (FoldChar), each with the end of the part of
// the text it came from. With `decode` a character reference (DecodeReference) reads as the
// character it stands for.
class FoldedReader {
 public:
  FoldedReader(StringView text, std::size_t at, bool decode) : text_(text), pos_(at), decode_(decode) {}

  // The next character and the end of its source; false at the text's end.
  bool Next(Char& c, std::size_t& end) {
    end = pos_;
    if (pending_ != 0) {
      c = pending_;
      pending_ = 0;
      return true;
    }
    if (pos_ >= text_.size()) return false;
    char32_t cp = text_[pos_];
    std::size_t next = pos_ + 1;
    if (decode_ && cp == u'&') DecodeReference(text_, pos_, cp, next);
    end = pos_ = next;
    if (cp > 0xFFFF) {
      c = static_cast<Char>(0xD800 + ((cp - 0x10000) >> 10));
      pending_ = static_cast<Char>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      return true;
    }
    Char folded[2];
    if (FoldChar(static_cast<Char>(cp), folded) == 2) pending_ = folded[1];
    c = folded[0];
    return true;
  }

 private:
  StringView text_;
  std::size_t pos_;
  bool decode_;
  Char pending_ = 0;
};

String Folded(StringView form) {
  String out;
  FoldedReader reader(form, 0, false);
  Char c;
  std::size_t end;
  while (reader.Next(c, end)) out.push_back(c);
  return out;
}

// Where a short form stands: the marks (quotes, brackets, punctuation) around each place of a
// text, found once for the whole text on the first question.
class Placement {
 public:
  explicit Placement(StringView text) : text_(text) {}

  // The part [at, end) of the text stands on its own: with the marks next to it it makes up all
  // that stands between two blanks (or the text's ends), and it is not a bare word between two
  // blanks. So the "12" of "12,50" and the "de" of "credencial" or of "erro de conexão" do not.
  bool StandsAlone(std::size_t at, std::size_t end) {
    if (runStart_.empty()) Measure();
    const std::size_t left = runStart_[at];
    if (left > 0 && !IsBlankChar(text_[left - 1])) return false;
    const std::size_t right = runEnd_[end];
    if (right < text_.size() && !IsBlankChar(text_[right])) return false;
    return !(left == at && right == end && at > 0 && end < text_.size());
  }

 private:
  static bool IsMark(Char c) { return !IsWordChar(c) && !IsBlankChar(c); }

  // runStart_[p]: where the marks just before p begin; runEnd_[p]: where those from p end.
  void Measure() {
    const std::size_t n = text_.size();
    runStart_.resize(n + 1);
    runEnd_.resize(n + 1);
    runStart_[0] = 0;
    for (std::size_t p = 1; p <= n; ++p) runStart_[p] = IsMark(text_[p - 1]) ? runStart_[p - 1] : p;
    runEnd_[n] = n;
    for (std::size_t p = n; p-- > 0;) runEnd_[p] = IsMark(text_[p]) ? runEnd_[p + 1] : p;
  }

  StringView text_;
  std::vector<std::size_t> runStart_, runEnd_;
};

// Every form a message may repeat the secret in that folding does not reach (see MaskSecrets);
// none for an empty one.
void AddForms(StringView secret, StringView user, std::vector<String>& forms) {
  if (secret.empty()) return;
  for (const String& given : {String(secret), Trim(secret)}) {
    if (std::all_of(given.begin(), given.end(), IsBlankChar)) continue;
    forms.push_back(given);
    forms.push_back(Win1252ToString(StringToUtf8(given)));
  }
  const String credential = String(user) + u":" + String(secret);
  for (const RawByteString& bytes : {StringToUtf8(credential), StringToWin1252(credential)}) {
    const String basic = EncodeBase64Bytes(bytes);
    forms.push_back(basic.substr(0, basic.find_last_not_of(u'=') + 1));
    forms.push_back(basic);
  }
}

// The places of `text` that repeat a folded form, added to `out` in order, overlapping ones
// merged. Each place is looked for as written and, when the text holds a "&", also
// with its character references read as what they stand for.
void FormRanges(StringView text, const std::vector<String>& patterns, Ranges& out) {
  Placement placement(text);
  const bool references = text.find(u'&') != StringView::npos;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t best = at;
    for (const bool decode : {false, true}) {
      if (decode && !references) break;
      Char first;
      std::size_t end;
      if (!FoldedReader(text, at, decode).Next(first, end)) continue;
      for (const String& pattern : patterns) {
        if (pattern[0] != first) continue;
        FoldedReader reader(text, at, decode);
        std::size_t matched = 0;
        Char c;
        while (matched < pattern.size() && reader.Next(c, end) && c == pattern[matched]) ++matched;
        if (matched < pattern.size() || end <= best) continue;
        if (end - at >= kGluedFormLength || placement.StandsAlone(at, end)) best = end;
      }
    }
    if (best == at) continue;
    if (!out.empty() && at < out.back().second) out.back().second = std::max(out.back().second, best);
    else out.emplace_back(at, best);
  }
}

}  // namespace

bool IsSecretName(StringView name) {
  return ContainsText(name, u"SENHA") || ContainsText(name, u"PASSWORD") || ContainsText(name, u"TOKEN") ||
         ContainsText(name, u"PWD");
}

String MaskSecrets(StringView text) {
  Ranges keyed;
  KeyValueRanges(text, {}, keyed);
  return Masked(text, keyed);
}

String MaskSecrets(StringView text, const std::vector<String>& secretValues, StringView user) {
  std::vector<String> forms;
  for (const String& value : secretValues) AddForms(value, user, forms);
  if (forms.empty()) return MaskSecrets(text);
  std::vector<String> patterns;
  for (const String& form : forms) patterns.push_back(Folded(form));
  std::sort(patterns.begin(), patterns.end());
  patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
  Ranges found;
  FormRanges(text, patterns, found);
  Ranges keyed;
  KeyValueRanges(text, found, keyed);
  Ranges all(found.size() + keyed.size());
  std::merge(found.begin(), found.end(), keyed.begin(), keyed.end(), all.begin());
  return Masked(text, all);
}
