// The server connection over a recording database object: current-connection rule across
// threads, settings, connecting, transactions and their log lines, datasets, clones, version.
#include "framework/data/NqServerConnection.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <memory>
#include <thread>

#include "ConnectionTestSupport.h"
#include "framework/system/NqUtils.h"
#include "FakeDriver.h"
#include "FirebirdResponder.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "framework/data/NqSQLDialect.h"
#include "TestBackEnd.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {

// Each test runs against a factory of fake database objects: a new connection gets its own
// FakeDatabase, which records the settings and calls that reach it. Tests drive the connection and
// then read that record through Db(), whose index follows the order of creation, clones included.
class ConnectionFixture : public ::testing::Test {
 protected:
  // The connection list belongs to the whole process, so a survivor of another test would shift
  // Count, Items and the current connection. A fatal failure here keeps the test body from
  // running.
  void SetUp() override { ASSERT_EQ(GetDataBaseList()->Count(), 0) << "a connection of another test is alive"; }

  // A new connection owned by the fixture and the database object behind it.
  TNqServerConnection* NewConnection(const String& name = u"") {
    connections_.emplace_back(new TNqServerConnection(nullptr));
    // An empty name is not passed on, so a nameless connection is one that never had
    // SetConnectionName called by the fixture.
    if (!name.empty()) connections_.back()->SetConnectionName(name);
    return connections_.back().get();
  }
  // at() throws on an index for which no database object was made, where operator[] would read
  // past the end.
  FakeDatabase& Db(int index) { return *factory_->databases.at(static_cast<std::size_t>(index)); }

  IPtr<FakeFactory> factory_{new FakeFactory};
  ScopedFactory scoped_{factory_};
  // Declared last, so destroyed first: the connections go while the factory and its fake database
  // objects are still there to take their closing calls.
  std::vector<std::unique_ptr<TNqServerConnection>> connections_;
};

// A dataset that only notes what the connection asks of it. Several handles write to one log held
// by reference, so the order between them can be checked too.
class RecordingHandle : public TNqConnectableDataSet {
 public:
  RecordingHandle(TNqServerConnection* connection, String name, std::vector<String>& log)
      : connection_(connection), name_(std::move(name)), log_(log) {}
  TComponent* ConnectionNeedsComponentRef() override { return nullptr; }
  void ConnectionNeedsDataSetClosed() override { log_.push_back(name_ + u".Close"); }
  void ConnectionNeedsDataSetUnlinked() override {
    log_.push_back(name_ + u".Unlink");
    // The handle takes itself off the connection's list in the middle of the call, so a connection
    // that unlinks its datasets must cope with a list that shrinks under its loop.
    connection_->UnRegisterDataSet(this);
  }

 private:
  TNqServerConnection* connection_;
  String name_;
  std::vector<String>& log_;
};

}  // namespace

// ---- current connection

TEST_F(ConnectionFixture, CurrentConnection_FirstOnEachThreadElseTheProcesssFirst) {
  EXPECT_EQ(DefaultServerConnection(), nullptr);
  TNqServerConnection *a1 = nullptr, *a2 = nullptr, *b1 = nullptr;
  TNqServerConnection *seenByA = nullptr, *seenByBBefore = nullptr, *seenByBAfter = nullptr;

  // Joining at once runs the two threads one after the other, which fixes the creation order as
  // a1, a2, b1. The connections outlive the threads that made them.
  std::thread([&] {
    a1 = new TNqServerConnection(nullptr);
    a2 = new TNqServerConnection(nullptr);
    seenByA = DefaultServerConnection();
  }).join();
  std::thread([&] {
    // Asked before b1 exists, then again after, so the same thread shows both halves of the rule.
    seenByBBefore = DefaultServerConnection();
    b1 = new TNqServerConnection(nullptr);
    seenByBAfter = DefaultServerConnection();
  }).join();
  // The fixture takes ownership once the threads are done. The order matters, because the removals
  // further down go by position: the first entry must be a1 and the last the main thread's own.
  connections_.emplace_back(a1);
  connections_.emplace_back(a2);
  connections_.emplace_back(b1);

  EXPECT_EQ(seenByA, a1);
  EXPECT_EQ(seenByBBefore, a1);  // B had none: the process's first
  EXPECT_EQ(seenByBAfter, b1);   // B's own from now on
  // The main thread has made none so far, so it gets the process's first as well.
  EXPECT_EQ(DefaultServerConnection(), a1);

  // The main thread's own first connection takes over for it.
  TNqServerConnection* own = NewConnection();
  EXPECT_EQ(DefaultServerConnection(), own);

  // A destroyed connection is nobody's current connection any more.
  connections_.pop_back();
  // With its own connection gone, the main thread falls back to the process's first, a1.
  EXPECT_EQ(DefaultServerConnection(), a1);
  connections_.erase(connections_.begin());
  // a2 and b1 are still alive, yet the answer is null: when the process's first connection goes,
  // its place is not handed to the next oldest.
  EXPECT_EQ(DefaultServerConnection(), nullptr);
  TNqServerConnection* next = NewConnection();
  // The empty place is filled by the next connection created, not by one that already exists.
  EXPECT_EQ(DefaultServerConnection(), next);
}

// A connection handed on in place of earlier ones: the process, the caller and every thread
// holding one of the earlier ones follow it; a thread holding any other keeps its own.
TEST_F(ConnectionFixture, MakeCurrentConnection_ReplacesOnlyTheThreadsHoldingTheEarlierOnes) {
  // Made before the others, so it is both the caller's own and the process's first. Both roles
  // have to pass to the new connection below.
  TNqServerConnection* callersOwn = NewConnection();
  TNqServerConnection *earlier = nullptr, *own = nullptr;
  TNqServerConnection *seenByHolder = nullptr, *seenByOwner = nullptr, *seenByNone = nullptr;
  // The connections are made one after the other (the fake factory is not shared safely); the
  // threads look once the new one is handed on.
  std::latch holderMade(1), ready(3), handedOn(1);
  std::thread holder([&] {
    earlier = new TNqServerConnection(nullptr);
    holderMade.count_down();
    ready.count_down();
    handedOn.wait();
    // The lookup has to run on the thread that made the connection, since the answer depends on
    // the calling thread. That is why the threads wait instead of ending early.
    seenByHolder = DefaultServerConnection();
  });
  std::thread owner([&] {
    holderMade.wait();
    own = new TNqServerConnection(nullptr);
    ready.count_down();
    handedOn.wait();
    seenByOwner = DefaultServerConnection();
  });
  std::thread none([&] {
    ready.count_down();
    handedOn.wait();
    seenByNone = DefaultServerConnection();
  });
  // Once this returns, both connections exist and the writes to earlier and own are visible here,
  // so earlier can be read below while its thread is still running.
  ready.wait();
  TNqServerConnection* newer = NewConnection();
  EXPECT_EQ(DefaultServerConnection(), callersOwn);  // creating it alone changes nothing
  // callersOwn is left out of the list on purpose of the check: the caller gets the new connection
  // because it makes the call, while the holder gets it because its connection is listed.
  MakeCurrentConnection(newer, std::array{earlier});
  handedOn.count_down();
  holder.join();
  owner.join();
  none.join();
  connections_.emplace_back(earlier);
  connections_.emplace_back(own);

  EXPECT_EQ(DefaultServerConnection(), newer);  // the caller's, though it had its own
  EXPECT_EQ(seenByHolder, newer);
  // This thread's connection was not among the earlier ones, so its lookup is unchanged.
  EXPECT_EQ(seenByOwner, own);
  EXPECT_EQ(seenByNone, newer);  // the process's
}

// Case and surrounding blanks count in the comparison, and a name that is empty or all blanks
// finds nothing, even though a nameless connection stands first in the list.
TEST_F(ConnectionFixture, FindConnectionIsExactAndIgnoresBlankNames) {
  NewConnection(u"");
  TNqServerConnection* financeiro = NewConnection(u"FinanceiroBD");
  TNqServerConnection* padded = NewConnection(u" FinanceiroBD");
  struct Case {
    const char16_t* name;
    TNqServerConnection* expected;
  };
  // The padded connection is found only with its leading blank: " FinanceiroBD" gives padded,
  // "FinanceiroBD" gives financeiro, and a trailing blank matches neither.
  const Case cases[] = {
      {u"", nullptr},         {u"   ", nullptr},          {u"financeirobd", nullptr},
      {u"FinanceiroBD", financeiro}, {u" FinanceiroBD", padded}, {u"FinanceiroBD ", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDataBaseList()->FindConnection(c.name), c.expected) << "'" << StringToUtf8(c.name) << "'";
  EXPECT_EQ(GetDataBaseList()->Count(), 3);
  // Items follows the order of creation, counted from 0: the nameless connection is 0 and
  // financeiro is 1.
  EXPECT_EQ(GetDataBaseList()->Items(1), financeiro);
  // Destroying a connection takes it off the list by itself, so the count drops from 3 to 2. The
  // padded one stays but does not answer to the name without the blank.
  connections_.erase(connections_.begin() + 1);
  EXPECT_EQ(GetDataBaseList()->FindConnection(u"FinanceiroBD"), nullptr);
  EXPECT_EQ(GetDataBaseList()->Count(), 2);
}

TEST_F(ConnectionFixture, FindConnectionPrefersTheCallingThreadsOwnConnectionOfTheName) {
  TNqServerConnection* mine = NewConnection(u"FinanceiroBD");
  TNqServerConnection *theirs = nullptr, *foundThere = nullptr, *foundByAThreadWithNone = nullptr;
  std::thread([&] {
    theirs = new TNqServerConnection(nullptr);
    theirs->SetConnectionName(u"FinanceiroBD");
    // Both connections carry the name and mine was created earlier, so a plain search from the
    // front would return mine. Getting theirs shows that the calling thread's own comes first.
    foundThere = GetDataBaseList()->FindConnection(u"FinanceiroBD");
  }).join();
  connections_.emplace_back(theirs);
  std::thread([&] { foundByAThreadWithNone = GetDataBaseList()->FindConnection(u"FinanceiroBD"); }).join();

  EXPECT_EQ(foundThere, theirs);
  EXPECT_EQ(GetDataBaseList()->FindConnection(u"FinanceiroBD"), mine);
  EXPECT_EQ(foundByAThreadWithNone, mine);  // no own connection: the process's first
  // A rename reaches the list.
  mine->SetConnectionName(u"Outro");
  // After the rename the main thread has no connection of this name, so the search goes on to one
  // made by another thread.
  EXPECT_EQ(GetDataBaseList()->FindConnection(u"FinanceiroBD"), theirs);
  EXPECT_EQ(GetDataBaseList()->FindConnection(u"Outro"), mine);
}

// ---- settings and connecting

TEST_F(ConnectionFixture, SettersPassValuesAtOnceAndParamsEditsReachTheBackEnd) {
  TNqServerConnection* c = NewConnection();
  FakeDatabase& db = Db(0);
  c->SetUserName(u"SYSDBA");
  c->SetPassword(u"s3cr3t");
  c->SetDatabaseURL(u"/data/erp.fdb");
  c->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  c->SetConnectionName(u"FinanceiroBD");
  c->SetLoginPrompt(true);
  // Nothing has been connected yet: each setter has already written its value through to the
  // database object.
  EXPECT_EQ(db.userName, u"SYSDBA");
  EXPECT_EQ(db.password, u"s3cr3t");
  EXPECT_EQ(db.url, u"/data/erp.fdb");
  EXPECT_EQ(db.kind, TNqDatabaseKind::dkInterbase);
  EXPECT_EQ(db.connectionName, u"FinanceiroBD");
  EXPECT_TRUE(db.loginPrompt);

  // The list is edited in place, without a call to SetParams, and the change still has to arrive
  // at the back end.
  c->Params()->Add(u"SQLDialect=3");
  EXPECT_EQ(db.params, std::vector<String>{u"SQLDialect=3"});
  TStringList other;
  other.Add(u"ServerCharSet=WIN1252");
  other.Add(u"RoleName=GERENTE");
  // Assigning replaces the whole list: SQLDialect=3 from the step above is gone, not merged.
  c->SetParams(&other);
  EXPECT_EQ(db.params, (std::vector<String>{u"ServerCharSet=WIN1252", u"RoleName=GERENTE"}));
  EXPECT_EQ(c->Params()->Text(), u"ServerCharSet=WIN1252\r\nRoleName=GERENTE\r\n");
  // Null is accepted and means an empty list, on the connection and on the back end alike.
  c->SetParams(nullptr);
  EXPECT_EQ(c->Params()->Count(), 0);
  EXPECT_TRUE(db.params.empty());
}

// The event order and the back end's call order are compared as whole lists, so an extra, missing
// or swapped step fails the test.
TEST_F(ConnectionFixture, SetConnectedPassesSettingsFiresEventsAndRunsAgainWhenUnchanged) {
  TNqServerConnection* c = NewConnection();
  FakeDatabase& db = Db(0);
  std::vector<String> events;
  c->BeforeConnect = [&](TObject*) { events.push_back(u"BeforeConnect"); };
  c->AfterConnect = [&](TObject*) { events.push_back(u"AfterConnect"); };
  c->BeforeDisconnect = [&](TObject*) { events.push_back(u"BeforeDisconnect"); };
  c->AfterDisconnect = [&](TObject*) { events.push_back(u"AfterDisconnect"); };
  // Drops what creating the connection may have recorded, so the comparison below covers the
  // connect alone.
  db.calls.clear();

  c->SetConnected(true);
  // Connecting passes the settings again although none was changed, and the back end must have
  // them before SetConnected(1).
  EXPECT_EQ(db.calls, (std::vector<String>{u"SetLoginPrompt", u"SetUserName", u"SetPassword", u"SetDatabaseURL",
                                           u"SetDatabaseKind", u"SetConnected(1)"}));
  c->SetConnected(true);
  EXPECT_TRUE(c->Connected());
  c->SetConnected(false);
  // Connecting twice gives the connect pair twice, since the second call is not skipped on an open
  // connection. With the disconnect pair that makes six events.
  EXPECT_EQ(events, (std::vector<String>{u"BeforeConnect", u"AfterConnect", u"BeforeConnect", u"AfterConnect",
                                         u"BeforeDisconnect", u"AfterDisconnect"}));
  EXPECT_FALSE(c->Connected());

  // A failed connect propagates unchanged, without the after-event.
  events.clear();
  // The fake raises this text when asked to connect. Open must let it through without adding the
  // connection's identity or any other words.
  db.connectError = u"unavailable database";
  EXPECT_EQ(RaisedMessage([&] { c->Open(); }), u"unavailable database");
  EXPECT_EQ(events, std::vector<String>{u"BeforeConnect"});

  // Close goes straight to the back end.
  events.clear();
  db.calls.clear();
  // Unlike SetConnected(false), Close fires neither disconnect event and makes a single call on
  // the database object.
  c->Close();
  EXPECT_EQ(db.calls, std::vector<String>{u"Close"});
  EXPECT_TRUE(events.empty());
}

TEST_F(ConnectionFixture, ExecuteDialogAsksTheHandler) {
  TNqServerConnection* c = NewConnection();
  // Without a handler the answer is false. With one, the handler decides by writing to the bool it
  // gets by reference.
  EXPECT_FALSE(c->ExecuteDialog());
  c->OnExecuteDialog = [](TObject*, bool& done) { done = true; };
  EXPECT_TRUE(c->ExecuteDialog());
}

// Execute goes through the back end to the driver of the connection's kind: the fake driver
// stands in for Firebird and logs what reaches it.
TEST(ConnectionExecute, RunsTheStatementOnceOnTheConnectionsOwnDriver) {
  // This test does not use the fixture, so it has to repeat the check for connections left alive.
  ASSERT_EQ(GetDataBaseList()->Count(), 0) << "a connection of another test is alive";
  const auto script = std::make_shared<FakeScript>();
  RegisterFakeDriver(script, u"Firebird");
  // The driver registry outlives the test, so the real Firebird driver has to be registered again
  // for the tests that follow. Declared ahead of the factory and the connection, this object is
  // destroyed after both, when the connection no longer uses the fake driver.
  struct RestoreFirebird {
    ~RestoreFirebird() {
      RegisterSqlDriver(u"Firebird", [] { return std::unique_ptr<SqlConnection>(new FirebirdConnection()); });
    }
  } restore;
  // The real back-end factory is used here, so the statement takes the whole way from the
  // connection down to the driver.
  ScopedFactory scoped{IPtr<IDBFactory>(new TDBXFactory)};
  TNqServerConnection connection(nullptr);
  connection.SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  connection.SetDatabaseURL(u"/data/erp.fdb");

  // The test never opens the connection itself before executing.
  connection.Execute(u"DELETE FROM CLI");
  int executions = 0;
  // The script logs other driver calls as well, so lines are picked by their prefix. Counting them
  // catches a statement that is run twice as well as one that is never run.
  for (const String& line : script->Log())
    if (StartsStr(u"Execute: ", line)) {
      EXPECT_EQ(line, u"Execute: DELETE FROM CLI\r\n") << "the query's text, one line";
      ++executions;
    }
  EXPECT_EQ(executions, 1) << StringToUtf8(script->LogText());
}

// ---- transactions

TEST_F(ConnectionFixture, TransactionsReachTheBackEndEveryTimeAndEachCommitIsLogged) {
  SessionLogCapture log;
  TNqServerConnection* c = NewConnection(u"FinanceiroBD");
  c->SetUserName(u"SYSDBA");
  c->SetPassword(u"s3cr3t");
  FakeDatabase& db = Db(0);
  db.calls.clear();

  // Transactions nest. Two starts give level 2, the first Commit goes down to 1 and leaves the
  // transaction open, and the second reaches 0 and commits on the database. That makes two Commit
  // calls but one DbCommit.
  c->StartTransaction();  // opens the closed connection first
  c->StartTransaction();
  c->Commit();
  EXPECT_TRUE(c->InTransaction());
  c->Commit();
  EXPECT_FALSE(c->InTransaction());
  c->StartTransaction();
  c->Rollback();
  // The later starts find the connection open and do not connect again.
  EXPECT_EQ(db.CountCalls(u"SetConnected(1)"), 1);
  EXPECT_EQ(db.CountCalls(u"Commit"), 2);
  EXPECT_EQ(db.CountCalls(u"DbCommit"), 1);
  EXPECT_EQ(db.CountCalls(u"DbRollback"), 1);

  const String id = ObjectIdentity(c);
  std::vector<String> ours;
  for (const String& line : log.Lines())
    if (StartsStr(id, line)) ours.push_back(line.substr(0, line.find(u"Time=") + 5));
  // Starting a transaction leaves no line, while the inner commit is logged just like the
  // outermost one.
  EXPECT_EQ(ours, (std::vector<String>{id + u".Open Time=", id + u".Commit Time=", id + u".Commit Time=",
                                       id + u".Rollback Time="}));
  // The password was set before the connection opened and must not show up anywhere in the log.
  EXPECT_EQ(log.Text().find(u"s3cr3t"), String::npos);
}

TEST_F(ConnectionFixture, ClosingInsideATransactionLeavesTheRollbackToTheBackEnd) {
  TNqServerConnection* c = NewConnection();
  FakeDatabase& db = Db(0);
  c->StartTransaction();
  c->StartTransaction();
  // Closed at level 2: both levels end at once, without a Commit or Rollback call on the
  // connection.
  c->Close();
  EXPECT_FALSE(c->InTransaction());
  // The connection keeps no count of its own: a new transaction starts at the outermost level.
  db.calls.clear();
  c->StartTransaction();
  c->Commit();
  // DbStart right after StartTransaction shows level 1, and a single Commit is enough for
  // DbCommit. A count left over from before the close would suppress one or both.
  EXPECT_EQ(db.calls, (std::vector<String>{u"SetLoginPrompt", u"SetUserName", u"SetPassword", u"SetDatabaseURL",
                                           u"SetDatabaseKind", u"SetConnected(1)", u"StartTransaction", u"DbStart",
                                           u"Commit", u"DbCommit"}));
}

// ---- datasets

TEST_F(ConnectionFixture, DataSetsAreRegisteredOnceClosedInOrderAndUnlinkedOnDestruction) {
  std::vector<String> log;
  TNqServerConnection* c = NewConnection();
  // The handles are locals that must outlive the connection, because its destructor calls them.
  RecordingHandle first(c, u"first", log), second(c, u"second", log);
  c->RegisterDataSet(&first);
  c->RegisterDataSet(&second);
  // Registering a dataset again neither adds an entry nor moves it: the count stays 2 and first is
  // still closed before second.
  c->RegisterDataSet(&first);
  EXPECT_EQ(c->DataSetCount(), 2);
  c->CloseDataSets();
  EXPECT_EQ(log, (std::vector<String>{u"first.Close", u"second.Close"}));

  log.clear();
  // Taken before the connection is destroyed and read afterwards. The factory keeps the database
  // object, so the reference stays valid.
  FakeDatabase& db = Db(0);
  connections_.clear();
  EXPECT_EQ(log, (std::vector<String>{u"first.Unlink", u"second.Unlink"}));
  // Destroying the connection ends with a close of the back end.
  EXPECT_EQ(db.calls.back(), u"Close");
}

// ---- clones

TEST_F(ConnectionFixture, ClonesCopyTheSettingsAndCountTheirNamesProcessWide) {
  TNqServerConnection* c = NewConnection(u"FinanceiroBD");
  c->SetLoginPrompt(true);
  c->SetUserName(u"SYSDBA");
  c->SetPassword(u"s3cr3t");
  c->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  c->SetDatabaseURL(u"srv:/data/erp.fdb");
  c->Params()->Add(u"SQLDialect=3");
  // Opened before cloning, because a clone takes over the connected state too. The connection X
  // below stays closed, and so does its clone.
  c->Open();

  // The caller owns the clone, as its Owner is null; nothing else would free it.
  std::unique_ptr<TNqServerConnection> clone(c->CloneConnection());
  // The counter is the process's (cln1 is the first clone of a process): read where it stands.
  const String prefix = u"FinanceiroBDcln";
  ASSERT_TRUE(StartsStr(prefix, clone->ConnectionName())) << StringToUtf8(clone->ConnectionName());
  // What follows the prefix is the counter: "FinanceiroBDcln7" gives 7. Other tests in the same
  // process may have cloned before, so no fixed number is expected.
  const int number = StrToInt(clone->ConnectionName().substr(prefix.size()));
  EXPECT_GE(number, 1);
  EXPECT_EQ(clone->Owner(), nullptr);
  EXPECT_TRUE(clone->LoginPrompt());
  EXPECT_EQ(clone->UserName(), u"SYSDBA");
  EXPECT_EQ(clone->Password(), u"s3cr3t");
  EXPECT_EQ(clone->DatabaseKind(), TNqDatabaseKind::dkInterbase);
  EXPECT_EQ(clone->DatabaseURL(), u"srv:/data/erp.fdb");
  EXPECT_EQ(clone->Params()->Text(), u"SQLDialect=3\r\n");
  EXPECT_TRUE(clone->Connected());
  // The clone has a database object of its own, the second one made, and its generated name
  // reaches that object as well.
  EXPECT_EQ(Db(1).connectionName, prefix + IntToStr(number));

  TNqServerConnection* x = NewConnection(u"X");
  std::unique_ptr<TNqServerConnection> second(x->CloneConnection());
  // The number goes on from the previous clone although the base name differs, so there is one
  // counter for all names.
  EXPECT_EQ(second->ConnectionName(), u"Xcln" + IntToStr(number + 1));
  EXPECT_FALSE(second->Connected());
}

// ---- server version

namespace {

// A back-end query already holding one row with the text as its only column.
class VersionQuery : public TestBackEnd {
 public:
  // The column must be described before Open, and the row is then appended and posted. First puts
  // the cursor on it, so the reader finds the text without moving.
  explicit VersionQuery(const String& text) {
    MemDataSet().columns = {{u"VERSAO", TFieldType::ftString, 300}};
    TDataSet* data = GetDataSet();
    data->Open();
    data->Append();
    data->FieldByName(u"VERSAO")->SetAsString(text);
    data->Post();
    data->First();
  }
};

}  // namespace

// The result is a template with XXX for the release and YYY for the pack, filled in when the
// version text is recognised and followed by that text unchanged.
TEST_F(ConnectionFixture, GetBDVersionOfSQLServerFillsTheTemplateFromTheKnownReleases) {
  struct Case {
    const char16_t* version;
    const char16_t* expected;
  };
  // The number decides: the bare "8.00.2039" is enough for release and pack, and "8.00.760" is
  // found inside a longer text. For 15.0.2000.5 nothing matches, so both placeholders stay in the
  // result.
  const Case cases[] = {
      {u"Microsoft SQL Server  2000 - 8.00.760 (Intel X86)",
       u"VERSÃO: SQL Server 2000\r\rPACK: Desktop Engine SP3\r\rDETALHES: \rMicrosoft SQL Server  2000 - 8.00.760 (Intel X86)"},
      {u"Microsoft SQL Server 2005 - 9.00.3042.00 (Intel X86)",
       u"VERSÃO: SQL Server 2005\r\rPACK: Original Release\r\rDETALHES: \rMicrosoft SQL Server 2005 - 9.00.3042.00 (Intel X86)"},
      {u"8.00.2039", u"VERSÃO: SQL Server 2000\r\rPACK: MSDE 2000 SP4\r\rDETALHES: \r8.00.2039"},
      {u"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5",
       u"VERSÃO: XXX\r\rPACK: YYY\r\rDETALHES: \rMicrosoft SQL Server 2019 (RTM) - 15.0.2000.5"},
  };
  TNqServerConnection* c = NewConnection(u"SqlBD");
  c->SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  for (const Case& k : cases) {
    IPtr<VersionQuery> query(new VersionQuery(k.version));
    // The lambda refers to this round's query, so it is valid within the round only and is
    // replaced in the next. The local IPtr keeps the query alive for the check of its SQL after
    // the call.
    factory_->makeQuery = [&] { return IPtr<IQuery>(query.get()); };
    EXPECT_EQ(c->GetBDVersion(), k.expected);
    EXPECT_EQ(query->GetSql(), u"SELECT @@VERSION\r\n");
  }
  EXPECT_TRUE(c->Connected());  // opened for the query

  // Errors come back as text.
  factory_->makeQuery = [] () -> IPtr<IQuery> { throw EDatabaseError(u"login failed"); };
  // A failing query does not raise out of GetBDVersion; the caller gets the message behind "Erro:
  // " instead.
  EXPECT_EQ(c->GetBDVersion(), u"Erro: login failed");
  c->SetDatabaseKind(TNqDatabaseKind::dkOracle);
  // makeQuery still throws at this point, yet no error text comes back for these two kinds.
  EXPECT_EQ(c->GetBDVersion(), u"");
  c->SetDatabaseKind(TNqDatabaseKind::dkUnknown);
  EXPECT_EQ(c->GetBDVersion(), u"");
}

TEST_F(ConnectionFixture, GetBDVersionOfFirebirdAsksTheServerWithTheConnectionsOwnUser) {
  // A small server on a local port plays Firebird and keeps the user name it was sent, so the
  // version is really asked for over the network.
  FirebirdResponder server("LI-V3.0.11.33703 Firebird 3.0", "Firebird/Linux/AMD/Intel/x64");
  TNqServerConnection* c = NewConnection();
  c->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  // The port is whatever the responder was given, so it is written into the URL as host/port:path.
  c->SetDatabaseURL(u"127.0.0.1/" + IntToStr(server.Port()) + u":/data/erp.fdb");
  c->SetUserName(u"GERENTE");
  c->SetPassword(u"s3cr3t");
  EXPECT_EQ(c->GetBDVersion(), u"VERSÃO: LI-V3.0.11.33703 Firebird 3.0");
  EXPECT_EQ(server.AttachUser(), "GERENTE");
  EXPECT_EQ(server.Problems(), "");

  // Nothing answers: the version text is empty.
  c->SetDatabaseURL(u"127.0.0.1/1:/data/erp.fdb");
  // Unlike the SQL Server case, a failure here gives no "Erro: " text: the label comes back with
  // nothing after it.
  EXPECT_EQ(c->GetBDVersion(), u"VERSÃO: ");
}

TEST_F(ConnectionFixture, DialectTranslationFollowsTheCurrentConnectionsKind) {
  // Both "first 1" and "||" are Firebird forms, so the text must pass unchanged for Firebird and
  // change in two places for SQL Server.
  const String sql = u"select first 1 a || b from t";
  EXPECT_EQ(TranslateSQL(sql), sql) << "no connection: Firebird";
  // TranslateSQL is given no connection. It sees this one because it is the first on the calling
  // thread and so the current one.
  TNqServerConnection* c = NewConnection(u"FinanceiroBD");
  c->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  // The connection's kind and the dialect's kind are different enumerations: dkInterbase on the
  // connection side maps to dkFirebird here.
  EXPECT_EQ(CurrentDatabaseKind(), NqDBConnectors::TDatabaseKind::dkFirebird);
  EXPECT_EQ(TranslateSQL(sql), sql);
  c->SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  EXPECT_EQ(CurrentDatabaseKind(), NqDBConnectors::TDatabaseKind::dkMSSQL);
  EXPECT_EQ(TranslateSQL(sql), u"select TOP 1 a + b from t");
}

// The names are exact strings: Interbase is written INTRBASE, without its first E, and the unknown
// kind has a name too, not an empty text.
TEST(DatabaseKind, DriverNames) {
  EXPECT_EQ(DatabaseKindDriverName(TNqDatabaseKind::dkUnknown), u"UNKNOWN");
  EXPECT_EQ(DatabaseKindDriverName(TNqDatabaseKind::dkInterbase), u"INTRBASE");
  EXPECT_EQ(DatabaseKindDriverName(TNqDatabaseKind::dkMSSQL), u"MSSQL");
  EXPECT_EQ(DatabaseKindDriverName(TNqDatabaseKind::dkOracle), u"ORACLE");
}
