#include "platform/SqlParamScanner.h"

#include "platform/Strings.h"

namespace {

Char ClosingDelimiter(Char open) {
  switch (open) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
  }
}

// Index of the quote that closes the run opened by `quote` at `i` (a doubled quote stays
// inside); npos when the run never closes.
std::size_t ClosingQuote(StringView sql, std::size_t i, Char quote) {
  for (++i; i < sql.size(); ++i) {
    if (sql[i] != quote) continue;
    if (i + 1 < sql.size() && sql[i + 1] == quote) {
      ++i;
      continue;
    }
    return i;
  }
  return StringView::npos;
}

// Index just past the quoted run that opens at `i`; the end of the text when it never closes.
std::size_t SkipQuoted(StringView sql, std::size_t i, Char quote) {
  const std::size_t close = ClosingQuote(sql, i, quote);
  return close == StringView::npos ? sql.size() : close + 1;
}

// Index just past Firebird's q'<delimiter>...<closing delimiter>' literal that opens at `i`.
std::size_t SkipAlternativeQuoted(StringView sql, std::size_t i) {
  const Char close = ClosingDelimiter(sql[i + 2]);
  for (std::size_t j = i + 3; j + 1 < sql.size(); ++j)
    if (sql[j] == close && sql[j + 1] == u'\'') return j + 2;
  return sql.size();
}

// Index just past the literal (also Firebird's q'{...}' form), double-quoted name or comment that
// opens at `i`; `i` itself when none opens there. One that never closes runs to the end. Inlined:
// the walk asks it at every character of every statement prepared.
[[gnu::always_inline]] inline std::size_t SkipNonCode(StringView sql, std::size_t i) {
  const std::size_t n = sql.size();
  const Char c = sql[i];
  const Char next = i + 1 < n ? sql[i + 1] : Char(0);
  if ((c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n && (i == 0 || !IsSqlParamNameChar(sql[i - 1])))
    return SkipAlternativeQuoted(sql, i);
  if (c == u'\'' || c == u'"') return SkipQuoted(sql, i, c);
  if (c == u'-' && next == u'-') {
    const std::size_t end = sql.find(u'\n', i + 2);
    return end == StringView::npos ? n : end;
  }
  if (c == u'/' && next == u'*') {
    const std::size_t end = sql.find(u"*/", i + 2);
    return end == StringView::npos ? n : end + 2;
  }
  return i;
}

// Runs Visit(i) at each index of the text that is code (SkipNonCode skips the rest); Visit answers
// the index to go on from (the end of the text to stop).
template <class Visit>
void ForEachCodeIndex(StringView sql, Visit visit) {
  for (std::size_t i = 0; i < sql.size();) {
    const std::size_t skipped = SkipNonCode(sql, i);
    i = skipped != i ? skipped : visit(i);
  }
}

}  // namespace

bool IsSqlParamNameChar(Char c) noexcept {
  if (c < 0x80)
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$';
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

std::vector<SqlMarker> ScanSqlMarkers(StringView sql) {
  std::vector<SqlMarker> markers;
  const std::size_t n = sql.size();
  ForEachCodeIndex(sql, [&](std::size_t i) -> std::size_t {
    const Char c = sql[i];
    const Char next = i + 1 < n ? sql[i + 1] : Char(0);
    if (c == u':' && next == u':') {
      markers.push_back(SqlMarker{SqlMarkerKind::DoubleColon, i, 2, String()});
      return i + 2;
    }
    if (c == u':' && next == u'"') {
      const std::size_t close = ClosingQuote(sql, i + 1, u'"');
      // Closed and not empty: a quoted name; otherwise the colon is text and the quote opens
      // an identifier.
      if (close == StringView::npos || close <= i + 2) return i + 1;
      String name;
      for (std::size_t j = i + 2; j < close; ++j) {
        name += sql[j];
        if (sql[j] == u'"') ++j;
      }
      markers.push_back(SqlMarker{SqlMarkerKind::Named, i, close + 1 - i, std::move(name)});
      return close + 1;
    }
    if (c == u':' && IsSqlParamNameChar(next)) {
      std::size_t end = i + 1;
      while (end < n && IsSqlParamNameChar(sql[end])) ++end;
      markers.push_back(SqlMarker{SqlMarkerKind::Named, i, end - i, String(sql.substr(i + 1, end - i - 1))});
      return end;
    }
    if (c == u'?') markers.push_back(SqlMarker{SqlMarkerKind::Positional, i, 1, String()});
    return i + 1;
  });
  return markers;
}

std::size_t FindSqlWhereClause(StringView sql) {
  const std::size_t n = sql.size();
  std::size_t where = StringView::npos;
  int depth = 0;
  ForEachCodeIndex(sql, [&](std::size_t i) -> std::size_t {
    const Char c = sql[i];
    if (c == u'(') ++depth;
    if (c == u')' && depth > 0) --depth;
    if (!IsSqlParamNameChar(c) && c != u':') return i + 1;
    // A whole word, or a marker's name, which is no keyword.
    std::size_t end = i + 1;
    while (end < n && IsSqlParamNameChar(sql[end])) ++end;
    if (depth == 0 && c != u':' && SameText(sql.substr(i, end - i), u"WHERE")) {
      where = i;
      return n;
    }
    return end;
  });
  return where;
}

bool SameSqlParamName(StringView a, StringView b) { return AnsiSameText(a, b); }
