#pragma once
// The one scanner of parameter markers in SQL text, shared by the row-set parameters and the SQL
// drivers so that both see the same parameters; and where a statement's own WHERE begins, read
// the same way.
#include <cstddef>
#include <vector>

#include "platform/Types.h"

enum class SqlMarkerKind {
  Named,         // ":NAME" or ":"quoted name""
  Positional,    // a bare "?"
  DoubleColon,   // "::", never a marker; each caller decides what it sends for it
};

struct SqlMarker {
  SqlMarkerKind kind = SqlMarkerKind::Named;
  std::size_t start = 0;   // UTF-16 units from the start of the text
  std::size_t length = 0;  // units covered: colon, name and quotes
  String name;             // Named only: without the colon and quotes
};

// True for the characters of an unquoted name: ASCII letters and digits, "_", "$" and the Latin
// letters with accents (U+00C0..U+024F without U+00D7 and U+00F7, and U+00AA, U+00B5, U+00BA:
// every letter Windows-1252 holds).
bool IsSqlParamNameChar(Char c) noexcept;

// The markers of `sql` in order of appearance. A marker is ":" followed by name characters, or by
// a double-quoted name (a doubled quote inside stands for one; an empty or unterminated one is no
// marker). Text inside '...' literals (also Firebird's q'{...}' form), "..." identifiers, "--"
// line comments and "/* */" comments holds no markers. A colon followed by anything else is
// plain text.
std::vector<SqlMarker> ScanSqlMarkers(StringView sql);

// The position of the statement's own WHERE: the first word WHERE (case ignored) outside
// literals, "..." identifiers, comments and parentheses (a subquery's WHERE is not the
// statement's); npos when it has none. A marker's name is no word.
std::size_t FindSqlWhereClause(StringView sql);

// Two marker names denote one parameter: compared without regard to case, accented letters
// included.
bool SameSqlParamName(StringView a, StringView b);
