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

}  // namespace
