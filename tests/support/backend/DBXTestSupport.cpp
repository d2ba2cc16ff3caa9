/*
 * Puts a logging layer between the back end and its SQL drivers, and builds the Firebird test
 * fixture on it. While LoggingDrivers is alive, the driver registry makes LoggingConnection
 * objects, whose statements pair each call with a statement of the wrapped connection. What passes
 * through is written to the one DriverLog that TheDriverLog returns, which also holds the hooks
 * run around executions and fetches. The fixture creates one database per suite; for each test it
 * installs the drivers, resets the small tables and clears the log last, so a test sees only its
 * own traffic.
 */
#include "DBXTestSupport.h"

#include "framework/backend/NqDBXFactory.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/OdbcConnection.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/Strings.h"
#include "platform/TextEncoding.h"

namespace {

// Declared ahead because LoggingStatement takes a pointer to it; LoggingStatement::Execute is
// defined after both classes since it calls InnerSchemaChanged.
class LoggingConnection;

// Forwards to a statement of the wrapped connection, logging preparations, executions and
// rows fetched.
class LoggingStatement : public SqlStatement {
 public:
  LoggingStatement(LoggingConnection* outer, SqlConnection& inner);

  void Execute() override;
  std::int64_t RowsAffected() const override { return inner_->RowsAffected(); }
  bool CursorOpen() const override { return inner_->CursorOpen(); }
  // Both counters rise before the hook runs, so on the third row since an execution afterFetch
  // receives 3. The end of the rows neither counts nor calls the hook.
  bool Fetch() override {
    const bool row = inner_->Fetch();
    if (!row) return false;
    ++TheDriverLog().rowsFetched;
    ++fetched_;
    if (TheDriverLog().afterFetch) TheDriverLog().afterFetch(Sql(), fetched_);
    return true;
  }
  void CloseCursor() noexcept override { inner_->CloseCursor(); }
  bool IsNull(int c) const override { return inner_->IsNull(c); }
  std::int32_t GetInt32(int c) const override { return inner_->GetInt32(c); }
  std::int64_t GetInt64(int c) const override { return inner_->GetInt64(c); }
  double GetDouble(int c) const override { return inner_->GetDouble(c); }
  SqlDecimal GetDecimal(int c) const override { return inner_->GetDecimal(c); }
  bool GetBoolean(int c) const override { return inner_->GetBoolean(c); }
  TDateTime GetDateTime(int c) const override { return inner_->GetDateTime(c); }
  String GetString(int c) const override { return inner_->GetString(c); }
  TBytes GetBytes(int c) const override { return inner_->GetBytes(c); }

 protected:
  // The log gets the text as the caller wrote it, while the wrapped statement gets the native
  // form. Columns are copied so that this statement describes the same result whose values the
  // getters read from inner_ by index.
  void DoPrepare() override {
    TheDriverLog().lines.push_back(u"Prepare: " + Sql());
    inner_->Prepare(NativeSql(), false);
    for (int i = 0; i < inner_->ColumnCount(); ++i) MutableColumns().push_back(inner_->Column(i));
    const int markers = inner_->ParamCount();
    // MarkerParams maps each marker to a parameter. A parameter used twice gives two markers with
    // the same index, such as {0, 0}, and each is described from the wrapped statement's own
    // parameter. When the counts differ there is no usable map, and the markers are set by number
    // alone.
    if (static_cast<int>(MarkerParams().size()) == markers) {
      for (int m = 0; m < markers; ++m) DescribeMarker(m, inner_->Param(m));
    } else {
      SetUnnamedMarkers(markers);
    }
  }
  void DoUnprepare() noexcept override { inner_->Unprepare(); }
  // The wrapped connection looks after its own statements.
  void BufferCursor() override {}
  void ReleaseHandles() noexcept override {}

 private:
  std::unique_ptr<SqlStatement> inner_;
  SqlConnection& innerConnection_;
  // Rows delivered since the last execution.
  int fetched_ = 0;
};

// inner_ may be null, which stands for a server that cannot be reached: the state queries then
// answer false, while Open, ServerVersion and CreateStatement raise. The transaction and savepoint
// calls need a wrapped connection.
class LoggingConnection : public SqlConnection {
 public:
  LoggingConnection(String driverName, std::unique_ptr<SqlConnection> inner)
      : SqlConnection(std::move(driverName)), inner_(std::move(inner)) {}

  // The wrapped connection saw a schema change: so does this one.
  void InnerSchemaChanged(const SqlStatement* ddl) { SchemaChanging(ddl); }

  void Open() override {
    // Logged before anything can fail, so a refused attempt still counts as an "Open" line.
    TheDriverLog().lines.push_back(u"Open");
    if (!inner_) throw EDatabaseError(u"no server here");
    // Copied at each opening, so settings changed on the wrapper since the last one reach the
    // wrapped connection.
    inner_->Params().Assign(&Params());
    inner_->Open();
  }
  void Close() noexcept override {
    // Only closing a live connection leaves a line; a Close on one already closed is passed on
    // silently.
    if (inner_ && inner_->Connected()) TheDriverLog().lines.push_back(u"Close");
    if (inner_) inner_->Close();
  }
  bool Connected() const override { return inner_ && inner_->Connected(); }
  void StartTransaction() override {
    TheDriverLog().lines.push_back(u"StartTransaction");
    inner_->StartTransaction();
  }
  void Commit() override {
    TheDriverLog().lines.push_back(u"Commit");
    inner_->Commit();
  }
  void Rollback() override {
    TheDriverLog().lines.push_back(u"Rollback");
    inner_->Rollback();
  }
  bool InTransaction() const override { return inner_ && inner_->InTransaction(); }
  bool TransactionLost() const override { return inner_ && inner_->TransactionLost(); }
  String ServerVersion() override {
    if (!inner_) throw EDatabaseError(u"no server here");
    return inner_->ServerVersion();
  }
  void CheckText(StringView text, SqlTextHolder holder, StringView name) const override {
    if (inner_) inner_->CheckText(text, holder, name);
  }
  std::unique_ptr<SqlStatement> CreateStatement() override {
    if (!inner_) throw EDatabaseError(u"no server here");
    return std::make_unique<LoggingStatement>(this, *inner_);
  }

 protected:
  // Each line is written before the call it describes, so a savepoint operation that raises is in
  // the log too.
  void ExecuteSavepoint(SqlSavepointAction action, const String& name) override {
    switch (action) {
      case SqlSavepointAction::Set:
        TheDriverLog().lines.push_back(u"SetSavepoint: " + name);
        inner_->SetSavepoint(name);
        break;
      case SqlSavepointAction::RollbackTo:
        TheDriverLog().lines.push_back(u"RollbackToSavepoint: " + name);
        inner_->RollbackToSavepoint(name);
        break;
      case SqlSavepointAction::Release:
        TheDriverLog().lines.push_back(u"ReleaseSavepoint: " + name);
        inner_->ReleaseSavepoint(name);
        break;
    }
  }

 private:
  std::unique_ptr<SqlConnection> inner_;
};

// The base class is tied to the logging connection, while the real statement comes from the
// wrapped one. The reference to the latter is kept for reading its schema version.
LoggingStatement::LoggingStatement(LoggingConnection* outer, SqlConnection& inner)
    : SqlStatement(outer), inner_(inner.CreateStatement()), innerConnection_(inner) {}

void LoggingStatement::Execute() {
  TheDriverLog().lines.push_back(u"Execute: " + Sql());
  fetched_ = 0;
  const std::vector<int>& markers = MarkerParams();
  if (!markers.empty()) {
    // The wrapped statement has one parameter per marker. With markers {0, 1, 0} its parameters 0,
    // 1 and 2 take the values of this statement's parameters 0, 1 and 0.
    for (std::size_t m = 0; m < markers.size(); ++m)
      inner_->SetParam(static_cast<int>(m), ParamValue(markers[m]), ParamTypeHint(markers[m]));
  } else {
    // Without a marker map the parameters pair up by position, as far as the shorter list goes.
    for (int i = 0; i < ParamCount() && i < inner_->ParamCount(); ++i)
      inner_->SetParam(i, ParamValue(i), ParamTypeHint(i));
  }
  // The wrapped connection lives as long as this statement's own one.
  auto* outer = static_cast<LoggingConnection*>(Connection());
  // Read before the hook and the execution, so that a change made by either shows in the
  // comparison below and is reported to the outer connection.
  const std::uint64_t schema = outer != nullptr ? innerConnection_.SchemaVersion() : 0;
  // Runs with the parameters already handed over; if the hook raises, the wrapped statement is not
  // executed although its "Execute" line is logged.
  if (TheDriverLog().beforeExecute) TheDriverLog().beforeExecute(Sql());
  inner_->Execute();
  if (outer != nullptr && innerConnection_.SchemaVersion() != schema) outer->InnerSchemaChanged(this);
}

}  // namespace

int DriverLog::Count(StringView prefix) const {
  int count = 0;
  for (const String& line : lines)
    if (StartsStr(prefix, line)) ++count;
  return count;
}

std::vector<String> DriverLog::Executed() const {
  std::vector<String> executed;
  for (const String& line : lines)
    if (StartsStr(u"Execute: ", line)) executed.push_back(line.substr(9));
  return executed;
}

DriverLog& TheDriverLog() {
  static DriverLog log;
  return log;
}

LoggingDrivers::LoggingDrivers() {
  TheDriverLog().Clear();  // every test counts from its own start
  RegisterSqlDriver(u"Firebird", [] {
    return std::make_unique<LoggingConnection>(u"Firebird", std::make_unique<FirebirdConnection>());
  });
  // The null connection can be created and configured, but opening it raises "no server here".
  RegisterSqlDriver(u"DevartSQLServer",
                    [] { return std::make_unique<LoggingConnection>(u"DevartSQLServer", nullptr); });
}

// The hooks may refer to a test's local variables, so they must not outlive it. The logged lines
// and the row count stay readable until the next Clear.
LoggingDrivers::~LoggingDrivers() {
  TheDriverLog().afterFetch = nullptr;
  TheDriverLog().beforeExecute = nullptr;
  RegisterSqlDriver(u"Firebird", [] { return std::unique_ptr<SqlConnection>(new FirebirdConnection()); });
  RegisterSqlDriver(u"DevartSQLServer", [] { return std::unique_ptr<SqlConnection>(new OdbcConnection()); });
}

String DbxRaised(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}

EmbeddedDatabase* DBXFixture::database_ = nullptr;

// MASTER, DETAIL and KEYS start empty. BIG is filled by a recursion that begins at 1 and adds 1
// while N is below 1000, so its last row is 1000 with 'row 1000'.
void DBXFixture::SetUpTestSuite() {
  database_ = new EmbeddedDatabase(
      "CREATE TABLE MASTER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));"
      "CREATE TABLE DETAIL (ID INTEGER NOT NULL PRIMARY KEY, MASTER_ID INTEGER REFERENCES MASTER (ID),"
      " NOTE VARCHAR(40), DOC BLOB SUB_TYPE 0, MEMO BLOB SUB_TYPE 1);"
      "CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20));"
      "INSERT INTO BIG (ID, V) WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL"
      " SELECT N + 1 FROM R WHERE N < 1000) SELECT N, 'row ' || N FROM R;"
      "CREATE TABLE KEYS (K_BIG BIGINT NOT NULL, K_TEXT VARCHAR(20) NOT NULL, K_STAMP TIMESTAMP NOT NULL,"
      " DOC BLOB SUB_TYPE 0, PRIMARY KEY (K_BIG, K_TEXT, K_STAMP))");
}

void DBXFixture::TearDownTestSuite() {
  delete database_;
  database_ = nullptr;
}

// DETAIL is emptied before MASTER because its foreign key refers to it. BIG is not reset, so a
// test that changes it affects the later ones of its suite.
void DBXFixture::SetUp() {
  drivers_ = std::make_unique<LoggingDrivers>();
  Exec("DELETE FROM DETAIL");
  Exec("DELETE FROM MASTER");
  Exec("DELETE FROM KEYS");
  Exec("INSERT INTO MASTER (ID, NAME) VALUES (1, 'one')");
  Exec("INSERT INTO MASTER (ID, NAME) VALUES (2, 'two')");
  Exec("INSERT INTO MASTER (ID, NAME) VALUES (3, 'three')");
  TheDriverLog().Clear();
}

void DBXFixture::TearDown() {
  // The databases are released while the logging drivers are still installed; only then do the
  // plain drivers return.
  open_.clear();
  drivers_.reset();
}

// An empty name leaves the connection name unset. The object is kept in open_ until TearDown, so
// it outlives the caller's own handle; if Open raises, nothing is kept.
IPtr<IDatabase> DBXFixture::Connect(const String& name) {
  TDBXFactory factory;
  IPtr<IDatabase> database = factory.GetDatabase();
  database->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  database->SetUserName(u"SYSDBA");
  database->SetDatabaseURL(Utf8ToString(database_->Path()));
  if (!name.empty()) database->SetConnectionName(name);
  database->Open();
  open_.push_back(database);
  return database;
}

// Only the connection name ties the query to a database from Connect; both default to "TESTDB".
IPtr<IQuery> DBXFixture::NewQuery(bool cached, const String& connection) {
  TDBXFactory factory;
  IPtr<IQuery> query = cached ? factory.GetQuery() : factory.GetQueryUnidirectional();
  query->SetConnectionName(connection);
  return query;
}

std::string DBXFixture::Scalar(const std::string& sql) { return database_->QueryText(sql); }

void DBXFixture::Exec(const std::string& sql) { database_->ExecuteScript(sql); }
