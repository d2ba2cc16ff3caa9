// The one-shot queries on the current connection, against an embedded database: values of the
// first column, nulls and empty results, statements without result, and errors that reach the
// caller after the query is gone.
#include <gtest/gtest.h>

#include "ValuesDatabaseFixture.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqOneShotQueries.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

using OneShotQueries = ValuesDatabaseFixture;

// Each select that names two columns puts the wanted one first, so reading any other column would
// give the wrong value. A null number gives 0 and null text gives empty text, and a missing row
// (ID 99) gives the same, so callers can't tell the two apart from the result.
TEST_F(OneShotQueries, ValueReadersGiveTheFirstColumnAndZeroForNull) {
  EXPECT_EQ(QueryValueAsString(u"select TXT, NUM from VALORES where ID = 1"), u"Ana");
  EXPECT_EQ(QueryValueAsInteger(u"select NUM, TXT from VALORES where ID = 1"), 10);
  EXPECT_DOUBLE_EQ(QueryValueAsFloat(u"select FLT from VALORES where ID = 1"), 2.5);
  EXPECT_EQ(QueryValueAsString(u"select count(*) from VALORES"), u"2");

  EXPECT_EQ(QueryValueAsInteger(u"select NUM from VALORES where ID = 2"), 0);
  EXPECT_DOUBLE_EQ(QueryValueAsFloat(u"select FLT from VALORES where ID = 2"), 0);
  EXPECT_EQ(QueryValueAsString(u"select TXT from VALORES where ID = 2"), u"");

  // No row reads as the empty result's field does.
  EXPECT_EQ(QueryValueAsString(u"select TXT from VALORES where ID = 99"), u"");
  EXPECT_EQ(QueryValueAsInteger(u"select NUM from VALORES where ID = 99"), 0);
  EXPECT_EQ(connection_->DataSetCount(), 0) << "every reader frees its query";
}

// The returned query has no owner, so the unique_ptr alone decides when it goes. It is bound to
// the current connection without being told which, and the connection's count falls from 1 to 0 on
// reset.
TEST_F(OneShotQueries, OpenSQLHandsTheOpenQueryToTheCaller) {
  std::unique_ptr<TNqQuery> query = OpenSQL(u"select ID, TXT from VALORES order by ID");
  ASSERT_TRUE(query->Active());
  EXPECT_EQ(query->Owner(), nullptr);
  EXPECT_EQ(query->Server(), connection_);
  EXPECT_EQ(query->FieldByName(u"TXT")->AsString(), u"Ana");
  query->Next();
  EXPECT_EQ(query->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_EQ(connection_->DataSetCount(), 1);
  query.reset();
  EXPECT_EQ(connection_->DataSetCount(), 0);
}

namespace {

std::vector<String> hookedQueries;
// A free function has no captures, so what it records goes into the list at namespace scope, which
// the test clears before use.
void RecordQuery(TNqQuery* query) { hookedQueries.push_back(query->SQL()->Text()); }

}  // namespace

TEST_F(OneShotQueries, EveryOneShotIsAQueryThatPassesTheBeforeOpenHook) {
  hookedQueries.clear();
  // The hook is global, so it is put back afterwards. Otherwise queries of later tests would go on
  // being recorded.
  const TNqQueryBeforeOpenHook saved = QueryBeforeOpenHook;
  QueryBeforeOpenHook = &RecordQuery;
  QueryValueAsInteger(u"select NUM from VALORES where ID = 1");
  // The returned query is dropped at the end of the statement; the hook has already run by then.
  // The recorded texts end in a line break because the SQL is kept as a list of lines.
  OpenSQL(u"select TXT from VALORES");
  QueryBeforeOpenHook = saved;
  EXPECT_EQ(hookedQueries, (std::vector<String>{u"select NUM from VALORES where ID = 1\r\n", u"select TXT from VALORES\r\n"}));
}

TEST_F(OneShotQueries, ExecSQLTextRunsTheStatement) {
  ExecSQLText(u"insert into VALORES (ID, TXT) values (3, 'Bia')");
  EXPECT_EQ(Scalar("select TXT from VALORES where ID = 3"), "Bia");
  EXPECT_EQ(connection_->DataSetCount(), 0);
}

// Each way in must raise the query layer's own message, with the object part and the missing
// table's name, and the count of 0 shows that the failed query was not left on the connection.
TEST_F(OneShotQueries, ErrorsComeFromTheQueryLayerAfterTheQueryIsFreed) {
  const std::function<void()> actions[] = {
      [] { OpenSQL(u"select * from NAO_EXISTE"); },
      [] { QueryValueAsString(u"select * from NAO_EXISTE"); },
      [] { QueryValueAsInteger(u"select * from NAO_EXISTE"); },
      [] { QueryValueAsFloat(u"select * from NAO_EXISTE"); },
      [] { ExecSQLText(u"insert into NAO_EXISTE values (1)"); },
  };
  for (const auto& action : actions) {
    const String message = RaisedMessage(action);
    EXPECT_TRUE(ContainsStr(message, u"\r\nNo objeto: ")) << StringToUtf8(message);
    EXPECT_TRUE(ContainsStr(message, u"NAO_EXISTE")) << StringToUtf8(message);
    EXPECT_EQ(connection_->DataSetCount(), 0);
  }
}

TEST_F(OneShotQueries, WithoutACurrentConnectionTheQueryLayerRefuses) {
  module_.reset();  // frees the connection
  // An ASSERT and not an EXPECT: if a connection were still current, the delete below would really
  // run.
  ASSERT_EQ(DefaultServerConnection(), nullptr);
  EXPECT_THROW(QueryValueAsString(u"select 1 from RDB$DATABASE"), ENqServerMissing);
  EXPECT_THROW(ExecSQLText(u"delete from VALORES"), ENqServerMissing);
}
