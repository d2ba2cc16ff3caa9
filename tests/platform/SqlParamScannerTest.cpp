// The parameter-marker scanner on the shared table of cases; its two callers run the same table
// in their own tests (row-set parameters, drivers).
#include <gtest/gtest.h>

#include "SqlParamCases.h"
#include "platform/SqlParamScanner.h"

namespace {

// Rebuilds each statement with its parameters replaced by "?" and compares it with the expected
// text, which checks marker positions and lengths as well as names. For "A = :x", the slice "A = "
// is copied, "?" is added, and copying resumes after ":x".
TEST(SqlParamScanner, FindsTheMarkersOfEveryCase) {
  for (const SqlParamCase& c : SqlParamCases()) {
    SCOPED_TRACE(StringToUtf8(c.sql));
    const String sql = c.sql;
    String marked;
    std::vector<String> names;
    std::size_t copied = 0;
    for (const SqlMarker& m : ScanSqlMarkers(sql)) {
      // Stops the test before substr or indexing can use a range outside the text.
      ASSERT_LE(m.start + m.length, sql.size());
      if (m.kind == SqlMarkerKind::DoubleColon) {
        EXPECT_EQ(sql.substr(m.start, m.length), u"::");
        // A double colon is reported but is no parameter. Leaving copied where it is lets the next
        // slice carry the "::" into the result unchanged.
        continue;
      }
      EXPECT_EQ(m.kind == SqlMarkerKind::Positional, sql[m.start] == u'?');
      marked += sql.substr(copied, m.start - copied) + u"?";
      copied = m.start + m.length;
      names.push_back(m.name);
    }
    // Adds what follows the last parameter, or the whole statement when it has none.
    marked += sql.substr(copied);
    EXPECT_EQ(StringToUtf8(marked), StringToUtf8(c.marked));
    EXPECT_EQ(names, c.marks);
  }
}

TEST(SqlParamScanner, NameCharactersAreLettersDigitsUnderscoreAndDollar) {
  // The cases sit on the edges of the accepted ranges. 0xD7 and 0xF7, the multiplication and
  // division signs, lie among the accented Latin letters yet are refused, and 0xD800 is a lone
  // surrogate.
  const std::vector<std::pair<Char, bool>> cases = {
      {u'A', true},  {u'z', true},  {u'0', true},  {u'9', true},  {u'_', true},   {u'$', true},
      {u'#', false}, {u'@', false}, {u':', false}, {u' ', false}, {u'"', false},  {u'-', false},
      {0xAA, true},  {0xBA, true},  {0xBF, false}, {0xC0, true},  {0xC7, true},   {0xD7, false},
      {0xF7, false}, {0xFF, true},  {0x152, true}, {0x24F, true}, {0x250, false}, {0x2013, false},
      {0xD800, false},
  };
  for (const auto& [c, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(IsSqlParamNameChar(c), expected);
  }
}

// Case is folded for accented letters too, but accents are kept: "ACAO" and "AÇÃO" are two
// different parameters.
TEST(SqlParamScanner, NamesCompareWithoutCaseAccentsIncluded) {
  EXPECT_TRUE(SameSqlParamName(u"AÇÃO", u"ação"));
  EXPECT_TRUE(SameSqlParamName(u"Data_Inicio", u"DATA_INICIO"));
  EXPECT_FALSE(SameSqlParamName(u"ACAO", u"AÇÃO"));
  EXPECT_FALSE(SameSqlParamName(u"A", u"A1"));
}

// The statement's own WHERE, as the text after it; "" when it has none. Words inside literals,
// names, comments and parentheses, and longer words that hold it, are not it.
TEST(SqlParamScanner, FindsTheStatementsOwnWhere) {
  struct Case {
    const char16_t* sql;
    const char16_t* from;
  };
  // An unclosed parenthesis hides everything after it, so the statement with "(? where" yields
  // nothing. A parameter called ":where" is skipped, and the keyword after it is the one found.
  const Case cases[] = {
      {u"update T set A = ? where K = ?", u"where K = ?"},
      {u"UPDATE T SET A = ?\r\nWHERE\tK = ?", u"WHERE\tK = ?"},
      {u"insert into T (A, B) values (?, ?)", u""},
      {u"execute procedure P ?, ?", u""},
      {u"update T set A = (select X from U where Y = ?) where K = ?", u"where K = ?"},
      {u"update T set A = 'where' where K = ?", u"where K = ?"},
      {u"update T set A = q'{ where }' where K = ?", u"where K = ?"},
      {u"update T set \"WHERE\" = ? where K = ?", u"where K = ?"},
      {u"update T set A = ? -- where\n where K = ?", u"where K = ?"},
      {u"update T set A = ? /* where */ where K = ?", u"where K = ?"},
      {u"update T set NOWHERE = ?, WHEREAS = ?, WHERE_ = ? where K = ?", u"where K = ?"},
      {u"update T set A = :where where K = 1", u"where K = 1"},
      {u"update T set A = ? where", u"where"},
      {u"update T set A = (? where", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.sql));
    const StringView sql = c.sql;
    const std::size_t at = FindSqlWhereClause(sql);
    // npos has to be tested first, since substr throws when its start lies past the end.
    EXPECT_EQ(StringToUtf8(at == StringView::npos ? String() : String(sql.substr(at))), StringToUtf8(c.from));
  }
}

}  // namespace
