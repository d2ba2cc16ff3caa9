#include "platform/SecretText.h"

#include <algorithm>

#include "platform/Strings.h"
#include "platform/TextEncoding.h"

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

bool IsBlankChar(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Forms shorter than this are masked only where they stand alone (StandsAlone); longer ones anywhere.
constexpr std::size_t kGluedFormLength = 4;

// The form at `at` stands on its own: with the marks next to it (quotes, brackets, punctuation)
// it makes up all that stands between two blanks, and it is not a bare word between two blanks.
// So the "12" of "12,50" and the "de" of "credencial" or of "erro de conexão" do not.
bool StandsAlone(StringView text, std::size_t at, StringView form) {
  const auto isMark = [](Char c) { return !IsWordChar(c) && !IsBlankChar(c); };
  const std::size_t end = at + form.size();
  std::size_t left = at;
  while (left > 0 && isMark(text[left - 1])) --left;
  if (left > 0 && !IsBlankChar(text[left - 1])) return false;
  std::size_t right = end;
  while (right < text.size() && isMark(text[right])) ++right;
  if (right < text.size() && !IsBlankChar(text[right])) return false;
  return !(left == at && right == end && at > 0 && end < text.size());
}

// Every form a message may repeat the secret in (see MaskSecrets); none for an empty one.
void AddForms(StringView secret, StringView user, std::vector<String>& forms) {
  if (secret.empty()) return;
  const String upper = AnsiUpperCase(secret);
  String fullUpper;
  for (const Char c : upper) {
    if (c == u'\u00DF') fullUpper += u"SS";
    else fullUpper += c;
  }
  for (String form : {String(secret), Trim(secret), UpperCase(secret), upper, fullUpper})
    if (std::any_of(form.begin(), form.end(), [](Char c) { return !IsBlankChar(c); }))
      forms.push_back(std::move(form));
  const String credential = String(user) + u":" + String(secret);
  for (const RawByteString& bytes : {StringToUtf8(credential), StringToWin1252(credential)}) {
    const String basic = EncodeBase64Bytes(bytes);
    forms.push_back(basic.substr(0, basic.find_last_not_of(u'=') + 1));
    forms.push_back(basic);
  }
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
    const std::size_t separator = j;
    while (j < text.size() && text[j] == u' ') ++j;
    if (j >= text.size() || (text[j] != u'=' && text[j] != u':')) continue;
    // "KEY=" glued and then a blank: the value is empty, the next word is not it.
    const bool glued = text[j] == u'=' && j == separator;
    ++j;
    if (glued && j < text.size() && text[j] == u' ') continue;
    while (j < text.size() && text[j] == u' ') ++j;
    const std::size_t valueEnd = ValueEnd(text, j);
    if (valueEnd == j) continue;
    out.append(text.substr(i, j - i));
    out.append(u"***");
    i = valueEnd;
  }
  return out;
}

String MaskSecrets(StringView text, const std::vector<String>& secretValues, StringView user) {
  const String keyed = MaskSecrets(text);
  std::vector<String> forms;
  for (const String& value : secretValues) AddForms(value, user, forms);
  if (forms.empty()) return keyed;
  std::sort(forms.begin(), forms.end(),
            [](const String& a, const String& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  const StringView source = keyed;
  String out;
  out.reserve(source.size());
  std::size_t i = 0;
  while (i < source.size()) {
    const auto match = std::find_if(forms.begin(), forms.end(), [&](const String& form) {
      return source.substr(i, form.size()) == form &&
             (form.size() >= kGluedFormLength || StandsAlone(source, i, form));
    });
    if (match == forms.end()) {
      out.push_back(source[i++]);
      continue;
    }
    out.append(u"***");
    i += match->size();
  }
  return out;
}
