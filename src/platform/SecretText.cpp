#include "platform/SecretText.h"

#include <algorithm>

#include "platform/Strings.h"

namespace {

bool IsKeyChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Letters (accented included) and digits: what a value glued to the text would continue.
bool IsWordChar(Char c) { return IsKeyChar(c) || c >= 0xC0; }

// End of the value starting at i: a quoted value to its closing quote (doubled or
// backslash-escaped quotes inside), else up to a separator.
std::size_t ValueEnd(StringView text, std::size_t i) {
  if (i >= text.size()) return i;
  const Char quote = text[i];
  if (quote == u'\'' || quote == u'"') {
    std::size_t j = i + 1;
    while (j < text.size()) {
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
    const Char c = text[j];
    if (c == u' ' || c == u';' || c == u',' || c == u')' || c == u'}' || c == u'&' || c == u'\r' ||
        c == u'\n' || c == u'\t')
      break;
    ++j;
  }
  return j;
}

// The value at `at` stands on its own: not continued by a word character on a side where the
// value itself ends in one.
bool StandsAlone(StringView text, std::size_t at, StringView value) {
  if (at > 0 && IsWordChar(value.front()) && IsWordChar(text[at - 1])) return false;
  const std::size_t end = at + value.size();
  if (end < text.size() && IsWordChar(value.back()) && IsWordChar(text[end])) return false;
  return true;
}

}  // namespace

bool IsSecretName(StringView name) {
  return ContainsText(name, u"SENHA") || ContainsText(name, u"PASSWORD") || ContainsText(name, u"TOKEN") ||
         ContainsText(name, u"PWD");
}

String MaskSecrets(StringView text) {
  String out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsKeyChar(text[i]) || (i > 0 && IsKeyChar(text[i - 1]))) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsKeyChar(text[end])) ++end;
    const StringView key = text.substr(i, end - i);
    out.append(key);
    i = end;
    if (!IsSecretName(key)) continue;
    // An optional closing quote of a quoted key, blanks, then "=" or ":".
    std::size_t j = i;
    if (j < text.size() && (text[j] == u'"' || text[j] == u'\'')) ++j;
    while (j < text.size() && text[j] == u' ') ++j;
    if (j >= text.size() || (text[j] != u'=' && text[j] != u':')) continue;
    ++j;
    while (j < text.size() && text[j] == u' ') ++j;
    const std::size_t valueEnd = ValueEnd(text, j);
    if (valueEnd == j) continue;
    out.append(text.substr(i, j - i));
    out.append(u"***");
    i = valueEnd;
  }
  return out;
}

String MaskSecrets(StringView text, const std::vector<String>& secretValues) {
  const String keyed = MaskSecrets(text);
  std::vector<StringView> values;
  for (const String& value : secretValues)
    if (!value.empty()) values.emplace_back(value);
  if (values.empty()) return keyed;
  std::sort(values.begin(), values.end(), [](StringView a, StringView b) { return a.size() > b.size(); });
  const StringView source = keyed;
  String out;
  out.reserve(source.size());
  std::size_t i = 0;
  while (i < source.size()) {
    const auto match = std::find_if(values.begin(), values.end(), [&](StringView value) {
      return source.substr(i, value.size()) == value && StandsAlone(source, i, value);
    });
    if (match == values.end()) {
      out.push_back(source[i++]);
      continue;
    }
    out.append(u"***");
    i += match->size();
  }
  return out;
}
