#include "framework/data/NqSQLDialect.h"

#include <gtest/gtest.h>

#include <vector>

#include "ConnectionTestSupport.h"
#include "framework/data/NqServerConnection.h"
#include "platform/FileUtils.h"

using NqDBConnectors::TDatabaseKind;

namespace {

struct DialectCase {
  const char16_t* firebird;
  const char16_t* mssql;
};

TEST(TranslateSQLToMSSQL, RewritesFirebirdText) {
  const std::vector<DialectCase> cases = {
      {u"select first 1 a || b from t plan (t natural)", u"select TOP 1 a + b from t "},
      {u"select first 1 a || b from t plan (t natural) where x = 1", u"select TOP 1 a + b from t  where x = 1"},
      {u"Select First 10 * from t", u"Select TOP 10 * from t"},
      {u"select 'a || b', \"c||d\" from t", u"select 'a || b', \"c||d\" from t"},
      {u"select 'a' || 'b' from t", u"select 'a' + 'b' from t"},
      {u"select 'it''s' || x from t", u"select 'it''s' + x from t"},
      {u"select 'first blob' from t", u"select 'first blob' from t"},
      {u"select a | b from t", u"select a | b from t"},
      {u"select a||first 2", u"select a+TOP 2"},
      {u"select BLOB_ID, x.TIMESTAMP, TIMESTAMPS from t", u"select BLOB_ID, x.TIMESTAMP, TIMESTAMPS from t"},
      {u"cast(x as blob sub_type 1), cast(y as timestamp)", u"cast(x as Text sub_type 1), cast(y as DateTime)"},
      {u"select first(x) from t", u"select TOP(x) from t"},
      // Digits end a word.
      {u"select blob1 from t", u"select Text1 from t"},
      // A lone bar does not end the word.
      {u"select first|x from t", u"select first|x from t"},
      // A word that ends the text is kept.
      {u"select x from t order by first", u"select x from t order by first"},
      {u"select x from t plan", u"select x from t plan"},
      // The plan clause: nested parentheses, none at all, unclosed.
      {u"from t plan join (t natural, u index (pk_u)) order by 1", u"from t  order by 1"},
      {u"from t plan x where a = 1", u"from t  x where a = 1"},
      {u"from t plan (t (a) order by 1", u"from t "},
      {u"", u""},
  };
  for (const DialectCase& c : cases) {
    SCOPED_TRACE(SysPath(c.firebird));
    EXPECT_EQ(TranslateSQLToMSSQL(c.firebird), c.mssql);
  }
}

TEST(TranslateSQLToMSSQL, QuoteKindsToggleIndependently) {
  // The single quote inside the double-quoted name is still open after it.
  EXPECT_EQ(TranslateSQLToMSSQL(u"select \"it's\" || first 1"), u"select \"it's\" || first 1");
  EXPECT_EQ(TranslateSQLToMSSQL(u"select \"it's\" || first 1 ' || first 1"),
            u"select \"it's\" || first 1 ' + TOP 1");
}

TEST(TranslateSQLForKind, ByKind) {
  const String sql = u"select first 1 a || b from t";
  EXPECT_EQ(TranslateSQLForKind(TDatabaseKind::dkFirebird, sql), sql);
  EXPECT_EQ(TranslateSQLForKind(TDatabaseKind::dkMSSQL, sql), u"select TOP 1 a + b from t");
  EXPECT_EQ(TranslateSQLForKind(TDatabaseKind::dkUnknown, sql), u"");
}

TEST(CurrentKind, FollowsTheCurrentConnectionsKind) {
  const String sql = u"select first 1 a || b from t";
  ASSERT_EQ(DefaultServerConnection(), nullptr);
  EXPECT_EQ(CurrentDatabaseKind(), TDatabaseKind::dkFirebird) << "no current connection";
  EXPECT_EQ(TranslateSQL(sql), sql);

  ScopedFactory scoped{IPtr<IDBFactory>(new FakeFactory)};
  TNqServerConnection connection(nullptr);
  ASSERT_EQ(DefaultServerConnection(), &connection);
  const std::vector<std::pair<TNqDatabaseKind, TDatabaseKind>> cases = {
      {TNqDatabaseKind::dkMSSQL, TDatabaseKind::dkMSSQL},
      {TNqDatabaseKind::dkInterbase, TDatabaseKind::dkFirebird},
      {TNqDatabaseKind::dkUnknown, TDatabaseKind::dkFirebird},
      {TNqDatabaseKind::dkOracle, TDatabaseKind::dkFirebird},
  };
  for (const auto& [kind, expected] : cases) {
    SCOPED_TRACE(SysPath(DatabaseKindDriverName(kind)));
    connection.SetDatabaseKind(kind);
    EXPECT_EQ(CurrentDatabaseKind(), expected);
  }
  connection.SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  EXPECT_EQ(TranslateSQL(sql), sql) << "unchanged on a Firebird connection";
  connection.SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  EXPECT_EQ(TranslateSQL(sql), u"select TOP 1 a + b from t");
}


// Every character the LIKE of the connected database reads as a wildcard gets the escape
// character "\" before it, and nothing else does: Firebird refuses an escape before any other
// character, and on SQL Server "[" opens a set.
TEST(LikePatterns, EscapeTheWildcardsOfEachDialect) {
  struct Case {
    const char16_t* text;
    const char16_t* firebird;
    const char16_t* mssql;
  };
  const Case cases[] = {
      {u"1.02", u"1.02", u"1.02"},
      {u"%", u"\\%", u"\\%"},
      {u"_0", u"\\_0", u"\\_0"},
      {u"3_02%", u"3\\_02\\%", u"3\\_02\\%"},
      {u"a\\b", u"a\\\\b", u"a\\\\b"},
      {u"[0-9]", u"[0-9]", u"\\[0-9]"},
      {u"^ ] ' * ?", u"^ ] ' * ?", u"^ ] ' * ?"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SysPath(c.text));
    EXPECT_EQ(EscapeLikeWildcards(c.text, TDatabaseKind::dkFirebird), c.firebird);
    EXPECT_EQ(EscapeLikeWildcards(c.text, TDatabaseKind::dkUnknown), c.firebird);
    EXPECT_EQ(EscapeLikeWildcards(c.text, TDatabaseKind::dkMSSQL), c.mssql);
  }
}

// A code's pattern takes the codes that begin with it: its blanks at the end are no part of it,
// and a code longer than the column keeps one character more than the column holds (a surrogate
// pair is one), whatever its length, so the pattern stays short and still matches nothing.
TEST(LikePatterns, ACodesPrefixDropsItsEndBlanksAndStopsOnePastTheColumn) {
  struct Case {
    const char* name;
    String code;
    int columnChars;
    String firebird;
    String mssql;
  };
  const Case cases[] = {
      {"plain", u"1.02", 20, u"1.02%", u"1.02%"},
      {"wildcards", u"1_[%", 20, u"1\\_[\\%%", u"1\\_\\[\\%%"},
      {"blanks at the end", u"101   ", 20, u"101%", u"101%"},
      {"a blank inside", u"1 1", 20, u"1 1%", u"1 1%"},
      {"as long as the column", u"1234", 4, u"1234%", u"1234%"},
      {"100,000 characters", String(100000, u'7'), 4, u"77777%", u"77777%"},
      {"wildcards past the column", u"1234__", 4, u"1234\\_%", u"1234\\_%"},
      {"a surrogate pair past the column", u"1234\U0001F600x", 4, u"1234\U0001F600%", u"1234\U0001F600%"},
      {"the column's width not known", String(50, u'7'), 0, String(50, u'7') + u"%", String(50, u'7') + u"%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LikeCodePrefix(c.code, c.columnChars, TDatabaseKind::dkFirebird), c.firebird);
    EXPECT_EQ(LikeCodePrefix(c.code, c.columnChars, TDatabaseKind::dkMSSQL), c.mssql);
  }
}

}  // namespace
