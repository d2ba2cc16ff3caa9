/*
 * Formats text through an edit mask in two steps: ParseEditMask cuts the mask into positions and
 * flags, then ApplyEditMask walks the positions and consumes the text alongside.
 */
#include "platform/EditMask.h"

// "body;save-literals;blank": the first unescaped ";" ends the body.
TParsedEditMask ParseEditMask(StringView mask) {
  TParsedEditMask parsed;
  std::size_t i = 0;
  for (; i < mask.size(); ++i) {
    const Char c = mask[i];
    if (c == u';') break;
    if (c == u'\\') {
      // The pair is consumed together, so in "0\;0;0;*" the first ";" becomes a literal, the
      // second ends the body, literals are not saved and the blank is "*".
      if (i + 1 < mask.size()) parsed.Items.push_back({true, mask[++i]});
      continue;  // a backslash that ends the mask escapes nothing
    }
    parsed.Items.push_back({c != u'0' && c != u'9', c});
  }
  if (i >= mask.size()) return parsed;
  const StringView rest = mask.substr(i + 1);
  const auto separator = rest.find(u';');
  const StringView save = rest.substr(0, separator);
  // An empty field keeps the default, so "00;;*" changes only the blank.
  if (!save.empty()) parsed.SaveLiterals = save[0] != u'0';
  if (separator != StringView::npos && separator + 1 < rest.size()) parsed.Blank = rest[separator + 1];
  return parsed;
}

String ApplyEditMask(StringView s, StringView mask) {
  if (mask.empty()) return String(s);
  const TParsedEditMask parsed = ParseEditMask(mask);
  String result;
  std::size_t next = 0;  // next character of s
  for (const TEditMaskItem& item : parsed.Items) {
    if (item.Literal) {
      result += item.C;
      if (parsed.SaveLiterals && next < s.size()) ++next;  // s holds the literal here
    } else {
      result += next < s.size() ? s[next++] : parsed.Blank;
    }
  }
  return result;
}
