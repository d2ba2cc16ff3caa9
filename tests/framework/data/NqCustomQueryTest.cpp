// The custom query over a scriptable back end: SQL text and parameters, binding at load,
// missing connection, error context and foreign-key mapping, log lines, SQL-wait cursor.
#include "framework/data/NqCustomQuery.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "ConnectionTestSupport.h"
#include "FakeClock.h"
#include "ScreenForTest.h"
#include "TestBackEnd.h"
#include "framework/data/NqSQLCursor.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"
#include "platform/db/Params.h"

namespace {

// Parameters parsed from the SQL text; executions fail with a scripted message.
class ScriptedQuery : public TestBackEnd {
 public:
  // Two columns and no rows, so an opened query has fields while its record count stays 0.
  ScriptedQuery() {
    MemDataSet().columns = {{u"CODIGO", TFieldType::ftInteger}, {u"NOME", TFieldType::ftString, 40}};
  }
  // Each new text rebuilds the list. Without the Clear, parameters of the previous statement would
  // stay beside the new ones.
  void SetSql(const String& sql) override {
    TestBackEnd::SetSql(sql);
    ParamList().Clear();
    ParamList().ParseSQL(sql, true);
  }
  // Counts before it throws, so a failed execution is counted too. An empty execError means
  // success; a set one fails each later call until it is changed.
  void ExecSql() override {
    ++execCalls;
    if (!execError.empty()) throw EDatabaseError(execError);
  }
  String execError;
  int execCalls = 0;
};

// A data module owns the connection and the queries, and all of them work on fakes. The names
// given here matter: error and log texts are expected to start with dmFinanceiro, and queries find
// the connection as FinanceiroBD.
class CustomQueryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The connection list is shared by the whole process. A connection left over from an earlier
    // test could become the default one and be bound in place of connection_.
    ASSERT_EQ(GetDataBaseList()->Count(), 0);
    connection_ = new TNqServerConnection(module_);
    connection_->SetName(u"FinanceiroBD");
    connection_->SetConnectionName(u"FinanceiroBD");
  }
  // The module owns the connection and the queries, so this one delete frees them, while the fake
  // factory is still installed.
  void TearDown() override { delete module_; }

  // A query of the data module on its own scripted back end.
  TNqCustomQuery* NewQuery(const String& name, IPtr<ScriptedQuery>* backEnd = nullptr) {
    // The caller's pointer and the query share one back end, so a test can script errors and read
    // the SQL that arrived there.
    IPtr<ScriptedQuery> query(new ScriptedQuery);
    if (backEnd != nullptr) *backEnd = query;
    auto* result = new TNqCustomQuery(module_, query);
    result->SetName(name);
    return result;
  }
  static void SetSQLText(TNqCustomQuery* q, const String& text) { q->SQL()->SetText(text); }

  // Declared before scoped_, and so built first and destroyed last: the installed factory outlives
  // its installation.
  IPtr<FakeFactory> factory_{new FakeFactory};
  ScopedFactory scoped_{factory_};
  TComponent* module_ = [] {
    auto* m = new TComponent(nullptr);
    m->SetName(u"dmFinanceiro");
    return m;
  }();
  TNqServerConnection* connection_ = nullptr;
};

}  // namespace

// ---- SQL text and parameters

TEST_F(CustomQueryFixture, SQLWithParamsFillsWholeParameterNamesOnOneLine) {
  TNqCustomQuery* q = NewQuery(u"qryCli");
  // The server must be set before the SQL, since an unbound query builds no parameters and
  // ParamByName would raise.
  q->SetServer(connection_);
  struct Case {
    const char16_t* sql;
    std::function<void(TNqCustomQuery*)> fill;
    const char16_t* expected;
  };
  // A line break becomes one space, which also explains the space at the end of each result: the
  // SQL list closes its last line with a break. Null appears as (null) without quotes, other
  // values in quotes, with inner quotes doubled.
  const std::vector<Case> cases = {
      {u"SELECT * FROM CLI\r\nWHERE CODIGO = :COD", [](TNqCustomQuery* x) { x->ParamByName(u"COD")->Clear(); },
       u"SELECT * FROM CLI WHERE CODIGO = (null) "},
      {u"SELECT * FROM CLI WHERE CODIGO = :COD",
       [](TNqCustomQuery* x) { x->ParamByName(u"cod")->SetAsString(u"O'Neil"); },
       u"SELECT * FROM CLI WHERE CODIGO = 'O''Neil' "},
      {u"SELECT * FROM CLI WHERE A = :COD2 OR B = :cod OR C = :COD_X",
       [](TNqCustomQuery* x) {
         // COD is the beginning of COD2 and COD_X. Plain text replacement would turn :COD2 into
         // '1'2 instead of '2'. The value ":COD" must also survive, so filled-in values are not
         // searched for parameters again.
         x->ParamByName(u"COD")->SetAsInteger(1);
         x->ParamByName(u"COD2")->SetAsInteger(2);
         x->ParamByName(u"COD_X")->SetAsString(u":COD");
       },
       u"SELECT * FROM CLI WHERE A = '2' OR B = '1' OR C = ':COD' "},
      {u"UPDATE USUARIO SET USU_SENHA = :NOVASENHA WHERE HORA = '10:30' AND X = :Y",
       [](TNqCustomQuery* x) {
         // The value segredo must not show up in the text; it is masked as '***', while Y keeps
         // its value. The colon in the literal '10:30' starts no parameter.
         x->ParamByName(u"NOVASENHA")->SetAsString(u"segredo");
         x->ParamByName(u"Y")->SetAsString(u"y");
       },
       u"UPDATE USUARIO SET USU_SENHA = '***' WHERE HORA = '10:30' AND X = 'y' "},
      // Names end where the parameter scanner ends them.
      {u"SELECT * FROM CLI WHERE A = :VALOR$ OR B = :AÇÃO×2",
       [](TNqCustomQuery* x) {
         // The dollar sign belongs to the name, but × ends it: :AÇÃO×2 is the parameter AÇÃO
         // followed by ×2. The lookup ignores case for accented letters as well.
         x->ParamByName(u"VALOR$")->SetAsInteger(5);
         x->ParamByName(u"ação")->SetAsString(u"x");
       },
       u"SELECT * FROM CLI WHERE A = '5' OR B = 'x'×2 "},
  };
  for (const Case& c : cases) {
    SetSQLText(q, c.sql);
    c.fill(q);
    EXPECT_EQ(q->SQLWithParams(), c.expected) << StringToUtf8(c.sql);
  }
}

TEST_F(CustomQueryFixture, ParametersAreBuiltOnlyOnceAConnectionIsBound) {
  IPtr<ScriptedQuery> backEnd;
  TNqCustomQuery* q = NewQuery(u"qryCli", &backEnd);
  SetSQLText(q, u"SELECT * FROM CLI WHERE CODIGO = :COD AND NOME = :NOME");
  // Without a connection the text still reaches the back end, as the next check shows, but the
  // query itself offers no parameters.
  EXPECT_EQ(q->Params()->Count(), 0);
  EXPECT_EQ(backEnd->GetSql(), u"SELECT * FROM CLI WHERE CODIGO = :COD AND NOME = :NOME\r\n");

  q->SetConnectionName(u"FinanceiroBD");
  EXPECT_EQ(q->Server(), connection_);
  EXPECT_EQ(q->Params()->Count(), 0);  // unchanged until the SQL is set again
  // Setting the same text again is enough to build the list; the text need not differ.
  SetSQLText(q, u"SELECT * FROM CLI WHERE CODIGO = :COD AND NOME = :NOME");
  ASSERT_EQ(q->Params()->Count(), 2);
  EXPECT_EQ(q->Params()->Items(0)->Name(), u"COD");
  EXPECT_EQ(q->ParamByName(u"nome"), q->Params()->Items(1));
  q->ParamByName(u"COD")->SetAsInteger(7);
  // A value set through the query must arrive in the back end's own parameter, because that is the
  // one used in the execution.
  EXPECT_EQ(backEnd->ParamList().ParamByName(u"COD")->AsInteger(), 7);

  EXPECT_EQ(RaisedMessage([&] { q->ParamByName(u"CODIGO"); }), u"qryCli: Parameter 'CODIGO' not found");
  // RaisedMessage gives only the text, so the call is repeated to look at the exception class.
  try {
    q->ParamByName(u"CODIGO");
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), u"EDatabaseError");
  }
}

TEST_F(CustomQueryFixture, LoadedBindsAQueryReadFromAFormToTheCurrentConnection) {
  ASSERT_EQ(DefaultServerConnection(), connection_);
  struct Case {
    const char16_t* connectionName;
    bool binds;
  };
  // A blank name means the default connection. Other names are trimmed and compared without case,
  // so " financeirobd " finds FinanceiroBD, while an unknown name leaves the server null.
  const Case cases[] = {{u"", true}, {u"   ", true}, {u" financeirobd ", true}, {u"OutroBD", false}};
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each query its own name, as components of one owner may not share a name.
    TNqCustomQuery* q = NewQuery(u"qryLido" + IntToStr(++n));
    // Plays the part of the form reader: between Loading and Loaded the properties are only
    // stored, and binding waits for Loaded.
    q->Loading();
    q->SetConnectionName(c.connectionName);
    SetSQLText(q, u"SELECT * FROM CLI WHERE CODIGO = :COD");
    EXPECT_EQ(q->Params()->Count(), 0);
    q->Loaded();
    EXPECT_FALSE(q->HasState(csLoading));
    EXPECT_EQ(q->Server(), c.binds ? connection_ : nullptr) << StringToUtf8(c.connectionName);
    // The parameters deferred while unbound are built at load.
    EXPECT_EQ(q->Params()->Count(), 1);
    EXPECT_TRUE(q->Params()->Items(0)->IsLinked());
  }
  // A query created by code stays unbound.
  TNqCustomQuery* byCode = NewQuery(u"qryCodigo");
  SetSQLText(byCode, u"SELECT 1 FROM RDB$DATABASE");
  EXPECT_EQ(byCode->Server(), nullptr);
}

TEST_F(CustomQueryFixture, TableNameAndAlias) {
  TNqCustomQuery* q = NewQuery(u"qryCli");
  struct Case {
    const char16_t *table, *alias, *nameAndAlias, *aliasOrTable;
  };
  // The alias is dropped only when it equals the table name exactly. With "cli" for CLI the case
  // differs, so it stays and gives "CLI cli".
  const Case cases[] = {{u"CLI", u"C", u"CLI C", u"C"}, {u"CLI", u"CLI", u"CLI", u"CLI"}, {u"CLI", u"", u"CLI", u"CLI"},
                        {u"CLI", u"cli", u"CLI cli", u"cli"}};
  for (const Case& c : cases) {
    q->SetTableName(c.table);
    q->SetTableAlias(c.alias);
    EXPECT_EQ(q->GetTableNameAndAlias(), c.nameAndAlias);
    EXPECT_EQ(q->GetAliasOrTableName(), c.aliasOrTable);
  }
}

// ---- missing connection and errors

TEST_F(CustomQueryFixture, AQueryWithoutConnectionRaisesServerIsMissing) {
  TNqCustomQuery* q = NewQuery(u"qryCli");
  SetSQLText(q, u"DELETE FROM CLI");
  const String missing = u"dmFinanceiro.qryCli:TNqCustomQuery Server is Missing";
  // Executing and opening must both refuse. Only the start of the message is compared, so further
  // text may follow it.
  for (const auto& run : std::vector<std::function<void()>>{[&] { q->ExecSQL(); }, [&] { q->Open(); }}) {
    try {
      run();
      ADD_FAILURE() << "no exception";
    } catch (const ENqServerMissing& e) {
      EXPECT_TRUE(StartsStr(missing, e.Message())) << StringToUtf8(e.Message());
      EXPECT_EQ(e.ClassName(), u"ENqServerMissing");
    }
  }
  EXPECT_FALSE(q->Active());
}

TEST_F(CustomQueryFixture, ExecutionErrorsGetTheirContextAndForeignKeysTheirClass) {
  IPtr<ScriptedQuery> backEnd;
  TNqCustomQuery* q = NewQuery(u"qryCli", &backEnd);
  q->SetServer(connection_);
  SetSQLText(q, u"DELETE FROM CLI\r\nWHERE CODIGO = :COD");
  q->ParamByName(u"COD")->SetAsInteger(7);
  // The context is appended to the back end's message. The original SQL keeps its line breaks and
  // parameter names; the translated one is a single line with the values filled in.
  const String context =
      u"\r\nNo objeto: dmFinanceiro.qryCli:TNqCustomQuery.ExecSQL\r\n"
      u"SQL original: DELETE FROM CLI\r\nWHERE CODIGO = :COD\r\n\r\n"
      u"SQL traduzido: DELETE FROM CLI WHERE CODIGO = '7' ";
  struct Case {
    const char16_t* message;
    bool foreignKey;
  };
  // Foreign-key errors are recognised by their wording, in English and Portuguese. The second row
  // has a prefix and no table part and is not recognised; the lock conflict also keeps the general
  // class.
  const Case cases[] = {
      {u"violation of FOREIGN KEY constraint \"FK_PED_CLI\" on table \"PEDIDO\"", true},
      {u"Erro: violation of FOREIGN KEY constraint \"FK_PED_CLI\"", false},
      {u"The DELETE statement conflicted with the REFERENCE constraint \"FK_PED_CLI\".", true},
      {u"A instrução DELETE conflitou com a restrição do REFERENCE \"FK_PED_CLI\".", true},
      {u"lock conflict on no wait transaction", false},
  };
  for (const Case& c : cases) {
    backEnd->execError = c.message;
    try {
      q->ExecSQL();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // The message is built the same way for both classes; only the exception type tells a
      // foreign-key violation apart.
      EXPECT_EQ(e.Message(), c.message + context);
      EXPECT_EQ(e.ClassName(), c.foreignKey ? u"ENqViolationOfForeignKey" : u"EDatabaseError") << StringToUtf8(c.message);
    }
  }
  EXPECT_FALSE(q->Active());
}

// ---- log lines

TEST_F(CustomQueryFixture, OpenExecuteAndFailuresAreLoggedWithTheirParameters) {
  SessionLogCapture log;
  IPtr<ScriptedQuery> backEnd;
  TNqCustomQuery* q = NewQuery(u"qryCli", &backEnd);
  q->SetServer(connection_);
  SetSQLText(q, u"SELECT * FROM CLI WHERE CODIGO = :COD");
  q->ParamByName(u"COD")->SetAsInteger(7);
  q->Open();
  q->Close();
  SetSQLText(q, u"DELETE FROM CLI WHERE CODIGO = :COD");
  q->ParamByName(u"COD")->SetAsString(u"8");
  q->ExecSQL();
  // The line break in this message has to become a space in the log, so that one failure stays one
  // line.
  backEnd->execError = u"lock conflict\r\non no wait transaction";
  EXPECT_THROW(q->ExecSQL(), EDatabaseError);
  // Asking for the record count writes a log line too, the last one expected below.
  EXPECT_EQ(q->RecordCount(), 0);

  const String id = ObjectIdentity(q);
  std::vector<String> ours;
  // The log also receives lines of other objects, so only those that carry this query's identity
  // are compared.
  for (const String& line : log.Lines())
    if (ContainsStr(line, id)) ours.push_back(line);
  // Lines are expected in call order. Close leaves none, and the failed execution leaves only its
  // ERROR line, without an ExecSql line before it.
  EXPECT_EQ(ours, (std::vector<String>{
                      id + u".Open(SELECT * FROM CLI WHERE CODIGO = '7' )",
                      id + u".ExecSql(DELETE FROM CLI WHERE CODIGO = '8' )",
                      u"ERROR!!! " + id +
                          u".ExecSQL(DELETE FROM CLI WHERE CODIGO = '8' ) ----> EDatabaseError : lock conflict on no wait transaction",
                      id + u".GetRecordCount",
                  }));
}

TEST_F(CustomQueryFixture, TheConnectionExecutesThroughAShortLivedQuery) {
  IPtr<ScriptedQuery> backEnd(new ScriptedQuery);
  // The factory hands out the back end the test already holds, so its call count and SQL can still
  // be read once the short-lived query is gone.
  factory_->makeQuery = [&] { return IPtr<IQuery>(backEnd.get()); };
  connection_->Execute(u"DELETE FROM CLI");
  EXPECT_EQ(backEnd->execCalls, 1);
  EXPECT_EQ(backEnd->GetSql(), u"DELETE FROM CLI\r\n");
  // Nobody opened the connection beforehand; Execute did it.
  EXPECT_TRUE(connection_->Connected());
  backEnd->execError = u"table unknown";
  EXPECT_TRUE(StartsStr(u"table unknown\r\nNo objeto: ", RaisedMessage([&] { connection_->Execute(u"DELETE FROM X"); })));
}

TEST_F(CustomQueryFixture, DestroyingTheConnectionClosesAndUnbindsItsQueriesWithoutReconnecting) {
  TNqCustomQuery* q = NewQuery(u"qryCli");
  q->SetServer(connection_);
  SetSQLText(q, u"SELECT * FROM CLI");
  q->Open();
  ASSERT_TRUE(q->Active());
  // The reference stays usable after the connection is deleted, because the fake factory keeps its
  // databases.
  FakeDatabase& db = *factory_->databases.at(0);
  delete connection_;
  // The connection has removed itself from the module, so TearDown will not free it again; the
  // null keeps the dangling pointer out of use.
  connection_ = nullptr;
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->Server(), nullptr);
  // The one call dates from before the delete. A second would mean that closing the queries had
  // opened the database again.
  EXPECT_EQ(db.CountCalls(u"SetConnected(1)"), 1);
}

// ---- SQL-wait cursor

TEST_F(CustomQueryFixture, TheSQLWaitCursorStaysUpAcrossABurstAndFallsBackAfterIt) {
  FakeClock clock(45000.0, 1000);
  ScopedClock scopedClock(clock);
  // Cursor and timer state are shared by the process, so leftovers of earlier tests are cleared
  // before the starting cursor is set.
  ResetSQLCursor(true);
  SetScreenCursorForTest(kDefaultCursor);
  TNqCustomQuery* q = NewQuery(u"qryCli");
  q->SetServer(connection_);
  SetSQLText(q, u"DELETE FROM CLI");

  q->ExecSQL();
  EXPECT_EQ(ScreenCursorForTest(), kSQLWaitCursor);
  EXPECT_TRUE(SQLCursorTimerRunning());
  // The user's cursor is not replaced while the timer runs.
  SetScreenCursorForTest(kHourGlassCursor);
  // Counted from the first query, the second ends at 40 ms. The check at 90 ms finds it 50 ms old
  // and keeps the timer; the one at 140 ms finds it 100 ms old and stops.
  clock.Advance(40);
  q->ExecSQL();
  EXPECT_EQ(ScreenCursorForTest(), kHourGlassCursor);
  clock.Advance(50);  // the timer fires, but the last query ended only 50 ms ago
  FireDueTimersForTest();
  EXPECT_TRUE(SQLCursorTimerRunning());
  clock.Advance(50);
  FireDueTimersForTest();
  EXPECT_FALSE(SQLCursorTimerRunning());
  // The fallback goes to the default cursor, not back to the hourglass that was set during the
  // burst.
  EXPECT_EQ(ScreenCursorForTest(), kDefaultCursor);

  // A failed query raises the cursor too and starts the timer.
  IPtr<ScriptedQuery> failing;
  TNqCustomQuery* f = NewQuery(u"qryFalha", &failing);
  f->SetServer(connection_);
  SetSQLText(f, u"DELETE FROM X");
  failing->execError = u"table unknown";
  EXPECT_THROW(f->ExecSQL(), EDatabaseError);
  EXPECT_EQ(ScreenCursorForTest(), kSQLWaitCursor);
  EXPECT_TRUE(SQLCursorTimerRunning());
  // Resets at once, without waiting for the clock, so that the thread check below starts with the
  // default cursor and no timer.
  ResetSQLCursor(true);
  EXPECT_EQ(ScreenCursorForTest(), kDefaultCursor);

  // Other threads leave the screen alone.
  std::thread([&] { q->ExecSQL(); }).join();
  EXPECT_EQ(ScreenCursorForTest(), kDefaultCursor);
  EXPECT_FALSE(SQLCursorTimerRunning());
}
