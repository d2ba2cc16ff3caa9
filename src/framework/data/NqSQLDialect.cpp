/*
 * Translates Firebird statements in a single left-to-right pass that edits a copy of the text in
 * place, and builds escaped LIKE patterns. The pass remembers where the current word began and
 * looks it up once a separator ends it; every edit moves the index to a position that is valid in
 * the changed text. Quoted stretches are stepped over and forget the word before them.
 */
#include "framework/data/NqSQLDialect.h"

#include "framework/data/NqServerConnection.h"
#include "platform/Strings.h"

using NqDBConnectors::TDatabaseKind;

namespace {

// The dot counts as part of a word, so a qualified name such as T.BLOB is compared whole and is
// not taken for the keyword.
bool IsWordChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'.';
}

// The end (one past) of a Firebird plan clause whose word starts at `start` and ended at `end`:
// past the ")" that closes the first "(" from `end` on; `end` itself when no "(" follows; the
// end of the text when the parentheses do not close.
std::size_t PlanClauseEnd(const String& s, std::size_t end) {
  std::size_t i = s.find(u'(', end);
  if (i == String::npos) return end;
  int depth = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == u'(') {
      ++depth;
    } else if (s[i] == u')' && --depth == 0) {
      return i + 1;
    }
  }
  return s.size();
}

const Char* Replacement(const String& upperWord) {
  if (upperWord == u"BLOB") return u"Text";
  if (upperWord == u"TIMESTAMP") return u"DateTime";
  if (upperWord == u"FIRST") return u"TOP";
  return nullptr;
}

}  // namespace

TDatabaseKind DatabaseKindOf(const TNqServerConnection* connection) {
  if (connection != nullptr && connection->DatabaseKind() == TNqDatabaseKind::dkMSSQL) return TDatabaseKind::dkMSSQL;
  return TDatabaseKind::dkFirebird;
}

TDatabaseKind CurrentDatabaseKind() { return DatabaseKindOf(DefaultServerConnection()); }

String TranslateSQLForKind(TDatabaseKind kind, const String& SQL) {
  switch (kind) {
    case TDatabaseKind::dkFirebird:
      return SQL;
    case TDatabaseKind::dkMSSQL:
      return TranslateSQLToMSSQL(SQL);
    case TDatabaseKind::dkUnknown:
      break;
  }
  return String();
}

String TranslateSQL(const String& SQL) { return TranslateSQLForKind(CurrentDatabaseKind(), SQL); }

String TranslateSQLToMSSQL(const String& SQL) {
  constexpr std::size_t none = String::npos;
  String s = SQL;
  bool inSingle = false;
  bool inDouble = false;
  std::size_t wordStart = none;
  std::size_t i = 0;
  while (i < s.size()) {
    const Char c = s[i];
    // A doubled quote inside a literal toggles the flag twice, so the characters after it still
    // count as quoted.
    if (c == u'\'') inSingle = !inSingle;
    if (c == u'"') inDouble = !inDouble;
    if (inSingle || inDouble) {
      wordStart = none;
      ++i;
      continue;
    }
    if (c == u'|') {
      // A lone bar leaves the current word as it is.
      if (i + 1 < s.size() && s[i + 1] == u'|') {
        s.replace(i, 2, u"+");
        wordStart = none;
      }
      ++i;
      continue;
    }
    if (IsWordChar(c)) {
      if (wordStart == none) wordStart = i;
      ++i;
      continue;
    }
    if (wordStart != none) {
      const std::size_t start = wordStart;
      wordStart = none;
      const String word = UpperCase(StringView(s).substr(start, i - start));
      if (word == u"PLAN") {
        s.erase(start, PlanClauseEnd(s, i) - start);
        // The first character after the clause now stands at start, so reading goes on there: "b
        // PLAN (b natural) order" becomes "b  order", with both blanks kept.
        i = start;
        continue;
      }
      if (const Char* replacement = Replacement(word)) {
        // Resume at the replacement: read again, it matches no keyword and stays.
        s.replace(start, i - start, replacement);
        i = start;
        continue;
      }
    }
    ++i;
  }
  return s;
}

String EscapeLikeWildcards(StringView text, TDatabaseKind kind) {
  String escaped;
  escaped.reserve(text.size());
  for (const Char c : text) {
    // The backslash is escaped too, otherwise it would itself escape the character after it; "A_1"
    // becomes "A\_1".
    if (c == u'%' || c == u'_' || c == u'\\' || (c == u'[' && kind == TDatabaseKind::dkMSSQL)) escaped += u'\\';
    escaped += c;
  }
  return escaped;
}

String LikeCodePrefix(StringView code, int columnChars, TDatabaseKind kind) {
  std::size_t end = code.size();
  while (end > 0 && code[end - 1] == u' ') --end;
  // An empty or all-blank code leaves nothing here, and the pattern is then "%" alone.
  StringView kept = code.substr(0, end);
  // With a 3-character column, "12345" is cut to "1234" before escaping, so added backslashes do
  // not count towards the width. The cast comes before the + 1, which keeps the largest int from
  // overflowing.
  if (columnChars > 0) kept = kept.substr(0, CharacterOffset(kept, static_cast<std::size_t>(columnChars) + 1));
  return EscapeLikeWildcards(kept, kind) + u"%";
}
