// The query with cached updates and master/detail on an embedded Firebird database: cascaded
// applies inside and outside a transaction (statement order from triggers, transaction calls
// from a recording database object), failed commits and retries, the refusal of nested
// commits and cancels, the master/detail filter and master changes, composed SELECTs, key
// lookups, fetch bookkeeping and blob re-reads by key.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NamedConnection.h"
#include "ConnectionTestSupport.h"
#include "EmbeddedDatabase.h"
#include "SessionLogCapture.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/backend/NqDBXModified.h"
#include "framework/backend/NqDBXQuery.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/SqlStatement.h"
#include "framework/system/NqException.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// Passes every call to the real database object and records the transaction calls. A commit
// can be made to fail once (the database transaction then stays open, as after a refused
// commit).
class RecordingDatabase : public ForwardingDatabase {
 public:
  using ForwardingDatabase::ForwardingDatabase;
  // Each entry is pushed before the call is forwarded, so a commit that fails is still listed. The
  // tests clear the list after their setup, which leaves the calls of the action under test to
  // compare.
  std::vector<String> calls;
  // One-shot: Commit resets it before throwing, so a retry on the same object goes through to the
  // real database. The throw comes before the forwarding, so the rows already written wait in the
  // real transaction until RollBack reaches it.
  bool failNextCommit = false;

  void StartTransaction() override {
    calls.push_back(u"StartTransaction");
    inner_->StartTransaction();
  }
  void Commit() override {
    calls.push_back(u"Commit");
    if (failNextCommit) {
      failNextCommit = false;
      throw EDatabaseError(u"lock conflict on commit");
    }
    inner_->Commit();
  }
  void RollBack() override {
    calls.push_back(u"RollBack");
    inner_->RollBack();
  }
};

// The cached back-end query with a hook run at the start of CommitUpdates and CancelUpdates
// (where an event handler of the platform would run).
class HookedQuery : public TNqCachedDBXQuery {
 public:
  // Empty by default, and then both overrides go straight to the base class. It runs before the
  // base call, so the cached changes are neither merged nor dropped yet when the hook looks at the
  // query, and an exception from the hook skips the base call altogether.
  std::function<void()> onFinish;
  // Makes SetBookmark raise before the base class sees the value, so the failure path of
  // TrySetBookMark can be reached with a bookmark that worked a moment earlier.
  bool refuseBookmarks = false;
  void SetBookmark(const TBytes& aValue) override {
    if (refuseBookmarks) throw Exception(u"Bookmark not found");
    TNqCachedDBXQuery::SetBookmark(aValue);
  }
  void CommitUpdates() override {
    if (onFinish) onFinish();
    TNqCachedDBXQuery::CommitUpdates();
  }
  void CancelUpdates() override {
    if (onFinish) onFinish();
    TNqCachedDBXQuery::CancelUpdates();
  }
};

// Puts both test doubles behind the factory interface: the recording wrapper goes around the
// database object that the base factory makes, and each query asked for gets a HookedQuery as its
// back end. BackEndOf depends on the second part, since its cast fails for a back end of another
// class.
class TestFactory : public TDBXFactory {
 public:
  // Set by GetDatabase and replaced by a later call, so Db() reaches the wrapper made last and is
  // of use only once a connection has asked for its database.
  IPtr<RecordingDatabase> database;
  IPtr<IDatabase> GetDatabase() override {
    database = IPtr<RecordingDatabase>(new RecordingDatabase(TDBXFactory::GetDatabase()));
    return database;
  }
  IPtr<IQuery> GetQuery() override { return IPtr<IQuery>(new HookedQuery()); }
};

// The cast is to a reference, so a back end of another class raises std::bad_cast in the test and
// no null pointer has to be handled.
HookedQuery& BackEndOf(TNqQuery* query) { return dynamic_cast<HookedQuery&>(*query->InternalQuery()); }

int CountStartingWith(const std::vector<String>& lines, const String& prefix) {
  int n = 0;
  for (const String& line : lines) n += StartsStr(prefix, line) ? 1 : 0;
  return n;
}

int CountContaining(const std::vector<String>& lines, const String& part) {
  int n = 0;
  for (const String& line : lines) n += ContainsStr(line, part) ? 1 : 0;
  return n;
}

// Runs each statement whole over a connection of its own. The trigger bodies need this: they
// contain semicolons, which the table script in SetUpTestSuite uses as separators between
// statements.
void RunOnServer(const std::string& path, const std::vector<String>& statements) {
  FirebirdConnection connection;
  connection.Params().Add(u"Database=" + Utf8ToString(path));
  connection.Params().Add(u"User_Name=SYSDBA");
  connection.Open();
  for (const String& sql : statements) {
    auto statement = connection.CreateStatement();
    statement->Prepare(sql);
    statement->Execute();
  }
  connection.Close();
}

// Builds a trigger that writes one line to APPLY_LOG per row changed: with table CRE and key
// CRE_Codigo, inserting code 10 gives "CRE I 10" and deleting it "CRE D 10". The line belongs to
// the transaction of the change, so a rollback removes it too. The generator is not rewound by a
// rollback; SEQ may have gaps, but sorting by it still gives the write order.
String LogTrigger(const String& table, const String& key) {
  return u"create trigger " + table + u"_LOG for " + table +
         u" after insert or update or delete as begin insert into APPLY_LOG (SEQ, TXT) values "
         u"(gen_id(GEN_APPLY_LOG, 1), '" + table + u" ' || case when inserting then 'I ' || new." + key +
         u" when updating then 'U ' || new." + key + u" else 'D ' || old." + key + u" end); end";
}

// One database file serves the whole suite, while each test gets its own factory, module and
// connection and starts with its working tables emptied. DIGITOS and BIG are filled once and not
// emptied between tests, so a test may only read them. Queries and sources are made with module_
// as owner, which TearDown deletes; a test that wants one gone sooner deletes it itself.
class QueryDb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The checks QTD > 0 and B >= 0 give the tests a value, -1, that the database refuses in
    // mid-apply. BIG is filled from three copies of the ten digits, units, tens and hundreds: 7 +
    // 4 * 10 + 2 * 100 makes ID 247, and the 1000 combinations give each ID from 0 to 999 once, as
    // the primary key requires.
    database_ = new EmbeddedDatabase(
        "create table CRE (EMP_Codigo integer not null, CRE_Codigo integer not null, NOME varchar(40),"
        " primary key (EMP_Codigo, CRE_Codigo));"
        "create table PAR (EMP_Codigo integer not null, Codigo integer not null, PAR_Numero integer not null,"
        " VALOR double precision, primary key (EMP_Codigo, Codigo, PAR_Numero));"
        "create table ITE (EMP_Codigo integer not null, Codigo integer not null, ITE_Numero integer not null,"
        " DESCR varchar(40), primary key (EMP_Codigo, Codigo, ITE_Numero));"
        "create table APPLY_LOG (SEQ integer, TXT varchar(80));"
        "create table CHK (ID integer not null primary key, QTD integer check (QTD > 0));"
        "create table DUO (ID integer not null primary key, A integer, B integer check (B >= 0));"
        "create generator GEN_APPLY_LOG;"
        "create table DIGITOS (D integer);"
        "create table BIG (ID integer not null primary key, V varchar(20));"
        "create table BLOBS (K_INT integer, K_SMALL smallint, K_BIG bigint, K_TEXT varchar(20), K_STAMP timestamp,"
        " K_FLOAT double precision, DOC blob sub_type binary, MEMO blob sub_type text);"
        "insert into DIGITOS select 0 from rdb$database union all select 1 from rdb$database union all "
        "select 2 from rdb$database union all select 3 from rdb$database union all select 4 from rdb$database "
        "union all select 5 from rdb$database union all select 6 from rdb$database union all "
        "select 7 from rdb$database union all select 8 from rdb$database union all select 9 from rdb$database;"
        "insert into BIG select a.D + b.D * 10 + c.D * 100, 'v' from DIGITOS a, DIGITOS b, DIGITOS c;");
    database_->Detach();
    // The triggers come after the script because their tables must exist first. CHK and DUO get
    // none, so tests on those two compare the stored rows and not APPLY_LOG.
    RunOnServer(database_->Path(), {LogTrigger(u"CRE", u"CRE_Codigo"), LogTrigger(u"PAR", u"PAR_Numero"),
                                    LogTrigger(u"ITE", u"ITE_Numero")});
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  void SetUp() override {
    // A connection still registered from an earlier test would put this one on the wrong footing,
    // so the setup stops here before it opens its own.
    ASSERT_EQ(GetDataBaseList()->Count(), 0);
    // The module's name is part of the object paths in the messages the tests compare, such as
    // "dmFinanceiro.qryPar:TNqQuery".
    module_->SetName(u"dmFinanceiro");
    connection_ = OpenNamedConnection(module_, u"FinanceiroBD", database_->Path(), u"FinanceiroBD");
    // Deleting from CRE, PAR and ITE fires their log triggers, so APPLY_LOG has to come after them
    // in this list; emptied first, it would greet the test with "D" lines for an earlier test's
    // rows.
    for (const char16_t* table : {u"CRE", u"PAR", u"ITE", u"APPLY_LOG", u"BLOBS", u"CHK", u"DUO"})
      connection_->Execute(String(u"delete from ") + table);
    connection_->Execute(u"delete from APPLY_LOG");
  }
  void TearDown() override { delete module_; }

  IPtr<RecordingDatabase> Db() { return factory_->database; }

  // Returns the query closed and owned by module_. An empty table or keys argument leaves that
  // property untouched, which the tests of refusals without TableName or KeyFields rely on. The
  // SQL may be empty as well, for queries that compose their own SELECT.
  TNqQuery* NewQuery(const String& name, const String& sql, const String& table = String(),
                     const String& keys = String()) {
    auto* q = new TNqQuery(module_);
    q->SetName(name);
    q->SetServer(connection_);
    q->SQL()->SetText(sql);
    if (!table.empty()) q->SetTableName(table);
    if (!keys.empty()) q->SetKeyFields(keys);
    return q;
  }
  TNqDataSource* SourceOf(TNqQuery* q, const String& name) {
    auto* source = new TNqDataSource(module_);
    source->SetName(name);
    source->SetDataSet(q);
    return source;
  }

  // A receivable (CRE) with its instalments (PAR) and items (ITE) as details, all open.
  struct Family {
    TNqQuery* cre;
    TNqQuery* par;
    TNqQuery* ite;
    TNqDataSource* source;

    // Frees the three queries and the source (for a test that builds several families).
    void Free() {
      // Details go before the source they are linked to, and the source before the master query it
      // stands on, so no object is left pointing at one already deleted.
      for (TComponent* c : std::vector<TComponent*>{ite, par, source, cre}) delete c;
    }
  };
  // Master fields and detail keys are paired by position: EMP_Codigo;CRE_Codigo meets the first
  // two of EMP_Codigo;Codigo;PAR_Numero, and the third key is the detail's own number. The master
  // is opened first, so the details have its current row to filter by when they open.
  Family OpenFamily() {
    Family f;
    f.cre = NewQuery(u"qryCre", u"select * from CRE order by EMP_Codigo, CRE_Codigo", u"CRE", u"EMP_Codigo;CRE_Codigo");
    f.par = NewQuery(u"qryPar", u"select * from PAR order by EMP_Codigo, Codigo, PAR_Numero", u"PAR", u"EMP_Codigo;Codigo;PAR_Numero");
    f.ite = NewQuery(u"qryIte", u"select * from ITE order by EMP_Codigo, Codigo, ITE_Numero", u"ITE", u"EMP_Codigo;Codigo;ITE_Numero");
    f.source = SourceOf(f.cre, u"dsCre");
    // par is linked before ite and so stands first in the master's detail list. The cascades go
    // through the details in that order, which is why the expected logs show PAR lines ahead of
    // ITE lines.
    for (TNqQuery* detail : {f.par, f.ite}) {
      detail->SetMasterSource(f.source);
      detail->SetMasterFields(u"EMP_Codigo;CRE_Codigo");
      detail->SetKeyFields(detail->KeyFields());
    }
    f.cre->Open();
    f.par->Open();
    f.ite->Open();
    return f;
  }
  // Post puts the row in the query's cache only; the database gets it when an apply sends it.
  void AddCre(TNqQuery* q, int emp, int code, const String& name) {
    q->Append();
    q->FieldByName(u"EMP_Codigo")->SetAsInteger(emp);
    q->FieldByName(u"CRE_Codigo")->SetAsInteger(code);
    q->FieldByName(u"NOME")->SetAsString(name);
    q->Post();
  }
  // emp and code must equal the master's current row, or the master filter hides the new row from
  // the detail. Columns not set here, such as VALOR and DESCR, stay null.
  void AddDetail(TNqQuery* q, const String& numberField, int emp, int code, int number) {
    q->Append();
    q->FieldByName(u"EMP_Codigo")->SetAsInteger(emp);
    q->FieldByName(u"Codigo")->SetAsInteger(code);
    q->FieldByName(numberField)->SetAsInteger(number);
    q->Post();
  }
  // Leaves four pending inserts: master row 1/10, instalments 1 and 2, and item 1. The master row
  // is posted first so that it is the current one when the details get theirs.
  void AddFamilyRows(const Family& f) {
    AddCre(f.cre, 1, 10, u"Ana");
    AddDetail(f.par, u"PAR_Numero", 1, 10, 1);
    AddDetail(f.par, u"PAR_Numero", 1, 10, 2);
    AddDetail(f.ite, u"ITE_Numero", 1, 10, 1);
  }
  // APPLY_LOG as this connection sees it (its own transaction included), in write order.
  String ApplyLog() {
    // The query has no owner and is freed on return. Lines are joined with commas, as in "CRE I
    // 10,PAR I 1"; the text is empty when nothing was written or when a rollback took the lines
    // back along with the writes.
    std::unique_ptr<TNqQuery> q(new TNqQuery(nullptr));
    q->SetServer(connection_);
    q->SQL()->SetText(u"select TXT from APPLY_LOG order by SEQ");
    q->Open();
    String text;
    for (; !q->Eof(); q->Next()) text += (text.empty() ? u"" : u",") + q->Fields()->GetField(0)->AsString();
    return text;
  }
  // Reads through the helper's own attachment and not through connection_, so work in a
  // transaction still open on connection_ does not count: a table filled there gives "0" until the
  // commit. The result is text, and a null value reads as "<null>".
  std::string Committed(const std::string& sql) { return database_->QueryText(sql); }
  // CHK as another attachment sees it: "ID:QTD" items in key order.
  std::string CommittedChk() {
    // The derived table sorts the rows before list() joins them with commas, which makes the text
    // comparable: two rows give "1:5,2:5". With CHK empty, list() is null and the text is
    // "<null>".
    return Committed("select list(ID || ':' || QTD) from (select ID, QTD from CHK order by ID)");
  }
  TNqQuery* OpenChk() {
    TNqQuery* q = NewQuery(u"qryChk", u"select * from CHK order by ID", u"CHK", u"ID");
    q->Open();
    return q;
  }
  void AddChk(TNqQuery* q, int id, int qtd) {
    q->Append();
    q->FieldByName(u"ID")->SetAsInteger(id);
    q->FieldByName(u"QTD")->SetAsInteger(qtd);
    q->Post();
  }
  // Counts what stands in the change log of the back end's client data set: posted changes not yet
  // merged. It falls to 0 after CommitUpdates, even if the surrounding database transaction is
  // still open.
  static int Pending(TNqQuery* q) { return BackEndOf(q).ClientDataSet()->ChangeCount(); }
  // DUO with rows 1:1:1, 2:2:2 and 3:3:3 stored and open; the query holds row 3's B changed to 30
  // and row 4:4:4 inserted, pending.
  TNqQuery* OpenDuoWithPendingRows() {
    // The three rows are stored before the query opens, so it reads them as unmodified. Two
    // changes are pending on return, the base for the counts in the tests: one more change on row
    // 1 makes 3.
    for (const char16_t* id : {u"1", u"2", u"3"})
      connection_->Execute(String(u"insert into DUO (ID, A, B) values (") + id + u", " + id + u", " + id + u")");
    TNqQuery* q = NewQuery(u"qryDuo", u"select * from DUO order by ID", u"DUO", u"ID");
    q->Open();
    q->Locate(u"ID", Variant(3), {});
    q->Edit();
    q->FieldByName(u"B")->SetAsInteger(30);
    q->Post();
    q->Append();
    for (const char16_t* column : {u"ID", u"A", u"B"}) q->FieldByName(column)->SetAsInteger(4);
    q->Post();
    return q;
  }
  // Row 1 of DUO in the query changed as Change says: "deleted", "edited" (A 10, B 10), "A edited"
  // (A 10), "edited, then deleted", or "inserted" (row 5:5:5 takes its place); the bookmark of the
  // row changed.
  TBytes ChangeRowOne(TNqQuery* q, const std::string& change) {
    if (change == "inserted") {
      q->Append();
      for (const char16_t* column : {u"ID", u"A", u"B"}) q->FieldByName(column)->SetAsInteger(5);
      q->Post();
      // Taken after Post, when the cursor stands on the new row.
      return q->Bookmark();
    }
    q->Locate(u"ID", Variant(1), {});
    // Taken before the change, because after Delete the cursor is on another row and its bookmark
    // would name that one. The callers hand this value to ApplyRowUpdates even when the row is no
    // longer shown.
    const TBytes row = q->Bookmark();
    if (change != "deleted") {
      q->Edit();
      q->FieldByName(u"A")->SetAsInteger(10);
      // Any change but "A edited" sets both columns here, so "edited, then deleted" first posts
      // 1:10:10 and the delete then falls on a row that already has a pending edit.
      if (change != "A edited") q->FieldByName(u"B")->SetAsInteger(10);
      q->Post();
    }
    if (change == "deleted" || change == "edited, then deleted") q->Delete();
    return row;
  }
  // DUO as another attachment sees it, and as the query shows it: "ID:A:B" items in key order.
  std::string CommittedDuo() {
    return Committed("select list(ID || ':' || A || ':' || B) from (select ID, A, B from DUO order by ID)");
  }
  // Walks the query to its end and leaves it there, so a caller that needs its current row
  // afterwards must have taken the bookmark before.
  static std::string ShownDuo(TNqQuery* q) {
    std::string shown;
    for (q->First(); !q->Eof(); q->Next())
      shown += (shown.empty() ? "" : ",") + std::to_string(q->FieldByName(u"ID")->AsInteger()) + ":" +
               std::to_string(q->FieldByName(u"A")->AsInteger()) + ":" +
               std::to_string(q->FieldByName(u"B")->AsInteger());
    return shown;
  }
  // The rows of AddFamilyRows are all pending (inserted); a cascade then saves them all.
  void ExpectFamilyPendingThenSaved(const Family& f) {
    // To be called with no transaction open on connection_: the cascade then commits by itself,
    // and the counts read through the other attachment can see the rows. With a caller's
    // transaction open they would still read "0".
    EXPECT_EQ(Pending(f.cre) + Pending(f.par) + Pending(f.ite), 4);
    for (TNqQuery* q : {f.cre, f.par, f.ite}) {
      q->First();
      EXPECT_EQ(q->UpdateStatus(), TUpdateStatus::usInserted) << StringToUtf8(q->Name());
    }
    f.cre->ApplyUpdatesCascade(true, false);
    EXPECT_EQ(Committed("select count(*) from CRE"), "1");
    EXPECT_EQ(Committed("select count(*) from PAR"), "2");
    EXPECT_EQ(Committed("select count(*) from ITE"), "1");
  }

  static EmbeddedDatabase* database_;
  // Declared before scoped_, which is built from it. Members are initialised in the order of
  // declaration and destroyed in reverse, so the factory is there for as long as scoped_ holds it.
  IPtr<TestFactory> factory_{new TestFactory};
  ScopedFactory scoped_{factory_};
  // Deleted in TearDown, which runs before the fixture's members are destroyed, so the queries and
  // the connection go while scoped_ is still in place.
  TComponent* module_ = new TComponent(nullptr);
  TNqServerConnection* connection_ = nullptr;
};

EmbeddedDatabase* QueryDb::database_ = nullptr;

}  // namespace

// ---- cascaded apply

TEST_F(QueryDb, ApplyCascade_InsideCallerTransaction_MasterThenDetailsNoStartNoCommit) {
  SessionLogCapture log;
  Family f = OpenFamily();
  AddFamilyRows(f);
  connection_->StartTransaction();
  // Cleared after the caller's own StartTransaction, so whatever is in the list afterwards was
  // called by the cascade.
  Db()->calls.clear();

  f.cre->ApplyUpdatesCascade(true, false);

  // Visible here because ApplyLog reads through the connection whose transaction is open. The
  // count of 0 from the other attachment shows the same rows are not committed yet.
  EXPECT_EQ(ApplyLog(), u"CRE I 10,PAR I 1,PAR I 2,ITE I 1");
  EXPECT_TRUE(Db()->calls.empty()) << Db()->calls.size();
  EXPECT_TRUE(connection_->InTransaction());
  EXPECT_EQ(Committed("select count(*) from CRE"), "0");
  // The three change logs were merged (the outermost cascade commits the caches).
  for (TNqQuery* q : {f.cre, f.par, f.ite}) {
    EXPECT_EQ(CountContaining(log.Lines(), ObjectIdentity(q) + u".CommitUpdates Time="), 1) << StringToUtf8(q->Name());
    q->First();
    EXPECT_EQ(q->UpdateStatus(), TUpdateStatus::usUnmodified) << StringToUtf8(q->Name());
  }
  connection_->Commit();
  EXPECT_EQ(Committed("select count(*) from PAR"), "2");
}

TEST_F(QueryDb, ApplyCascade_OutsideTransaction_CommitsOnceBeforeMergingTheCaches) {
  SessionLogCapture log;
  Family f = OpenFamily();
  AddFamilyRows(f);
  Db()->calls.clear();

  f.cre->ApplyUpdatesCascade(true, false);

  // Three queries are applied under a single transaction: the outermost cascade starts it and
  // commits it, and the details' applies within it add no calls.
  EXPECT_EQ(Db()->calls, (std::vector<String>{u"StartTransaction", u"Commit"}));
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Committed("select count(*) from PAR"), "2");
  const std::vector<String> lines = log.Lines();
  // Both positions begin at lines.size(), which stands for "not found", and take the first match
  // only. The text ".Commit Time=" does not match ".CommitUpdates Time=", so the database commit
  // and the cache merges are told apart.
  std::size_t commit = lines.size(), firstMerge = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (commit == lines.size() && ContainsStr(lines[i], u".Commit Time=")) commit = i;
    if (firstMerge == lines.size() && ContainsStr(lines[i], u".CommitUpdates Time=")) firstMerge = i;
  }
  EXPECT_EQ(CountContaining(lines, u".Commit Time="), 1);
  EXPECT_EQ(CountContaining(lines, u".CommitUpdates Time="), 3);
  // The order matters because a merge empties the change logs: merged before a commit that then
  // failed, the caches would have nothing left to send again.
  EXPECT_LT(commit, firstMerge);
}

TEST_F(QueryDb, ApplyCascade_OrderFollowsBeforeAndMasterInverter) {
  struct Case {
    bool before;
    bool inverter;
    const char16_t* order;
  };
  // The master goes first when the two flags differ and last when they are equal. The first case,
  // true and false, starts with "CRE I 10"; the third, true and true, ends with it. The details
  // keep their own order, PAR before ITE, in all four.
  const std::vector<Case> cases = {
      {true, false, u"CRE I 10,PAR I 1,PAR I 2,ITE I 1"},
      {false, false, u"PAR I 1,PAR I 2,ITE I 1,CRE I 10"},
      {true, true, u"PAR I 1,PAR I 2,ITE I 1,CRE I 10"},
      {false, true, u"CRE I 10,PAR I 1,PAR I 2,ITE I 1"},
  };
  for (const Case& c : cases) {
    Family f = OpenFamily();
    f.cre->SetMasterInverter(c.inverter);
    AddFamilyRows(f);
    f.cre->ApplyUpdatesCascade(c.before, false);
    EXPECT_EQ(ApplyLog(), c.order) << c.before << c.inverter;
    // Cleared for the next case: only what this cascade wrote is compared.
    f.Free();
    // APPLY_LOG is last because the three deletes before it write "D" lines of their own, which
    // would otherwise show up in the next case's log.
    for (const char16_t* table : {u"CRE", u"PAR", u"ITE", u"APPLY_LOG"})
      connection_->Execute(String(u"delete from ") + table);
  }
}

TEST_F(QueryDb, ApplyCascade_DetailAloneAppliesOnlyWhenForced) {
  Family f = OpenFamily();
  AddFamilyRows(f);
  // With the last argument false, a cascade called on a detail writes nothing and leaves its rows
  // to the master's cascade. The same call with true sends them, and only them: the CRE row stays
  // out of the log.
  f.par->ApplyUpdatesCascade(true, false);
  EXPECT_EQ(ApplyLog(), u"");
  f.par->ApplyUpdatesCascade(true, true);
  EXPECT_EQ(ApplyLog(), u"PAR I 1,PAR I 2");
}

TEST_F(QueryDb, ApplyCascade_FailedCommitLeavesEveryChangeLogForARetry) {
  SessionLogCapture log;
  Family f = OpenFamily();
  AddFamilyRows(f);
  Db()->calls.clear();
  // The error comes once all four inserts are written and the transaction is still open, so the
  // cascade has to roll back itself. That is the third entry in the expected calls.
  Db()->failNextCommit = true;

  EXPECT_EQ(RaisedMessage([&] { f.cre->ApplyUpdatesCascade(true, false); }), u"lock conflict on commit");

  EXPECT_EQ(Db()->calls, (std::vector<String>{u"StartTransaction", u"Commit", u"RollBack"}));
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Committed("select count(*) from CRE"), "0");
  // No cache was merged, so the four inserts are still pending. The second cascade sends them
  // again, and the count of merges goes from 0 to 3.
  EXPECT_EQ(CountContaining(log.Lines(), u".CommitUpdates Time="), 0);
  ExpectFamilyPendingThenSaved(f);
  EXPECT_EQ(CountContaining(log.Lines(), u".CommitUpdates Time="), 3);
}

TEST_F(QueryDb, ApplyCascade_ErrorRollsBackItsOwnTransactionOnlyAndKeepsTheContext) {
  for (bool callerTransaction : {false, true}) {
    SCOPED_TRACE(callerTransaction ? "inside the caller's transaction" : "own transaction");
    SessionLogCapture log;
    // Takes the key 1/10/2 that AddFamilyRows gives to the second instalment. The cascade
    // therefore writes the master, then fails in qryPar on the primary key.
    connection_->Execute(u"insert into PAR values (1, 10, 2, 0)");
    // The insert above fired the trigger of PAR; without this the log would hold "PAR I 2" and
    // could not be empty after the rollback.
    connection_->Execute(u"delete from APPLY_LOG");
    Family f = OpenFamily();
    AddFamilyRows(f);
    if (callerTransaction) connection_->StartTransaction();
    Db()->calls.clear();

    try {
      f.cre->ApplyUpdatesCascade(true, false);
      FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
      // The path names qryPar, where the apply failed, although the call was made on qryCre: the
      // cascade passes the error on without losing where it arose.
      EXPECT_TRUE(EndsStr(u"\r\nNo objeto: dmFinanceiro.qryPar:TNqQuery.ApplyUpdates", e.Message())) << e.what();
    }
    const std::vector<String> lines = log.Lines();
    EXPECT_EQ(CountStartingWith(lines, u"ERROR!!! " + ObjectIdentity(f.par) + u".ApplyUpdates ----> ESqlError:"), 1);
    // The message itself holds a line break before the object path, yet a log entry must stay on
    // one line.
    for (const String& line : lines) EXPECT_EQ(line.find(u'\n'), String::npos);
    if (callerTransaction) {
      // Inside a caller's transaction the cascade makes no transaction call even on failure;
      // ending that transaction is left to the caller, as the Rollback below does. In its own
      // transaction it must roll back before the error leaves it.
      EXPECT_TRUE(Db()->calls.empty());
      EXPECT_TRUE(connection_->InTransaction());
      connection_->Rollback();
    } else {
      EXPECT_EQ(Db()->calls, (std::vector<String>{u"StartTransaction", u"RollBack"}));
    }
    EXPECT_EQ(ApplyLog(), u"");
    f.cre->First();
    EXPECT_EQ(f.cre->UpdateStatus(), TUpdateStatus::usInserted);

    // Once the conflict is gone the same change logs go through, and the depth counter is back
    // at zero: this cascade is the outermost again and merges the caches.
    connection_->Execute(u"delete from PAR");
    f.cre->ApplyUpdatesCascade(true, false);
    EXPECT_EQ(Committed("select count(*) from PAR"), "2");
    EXPECT_EQ(CountContaining(log.Lines(), u".CommitUpdates Time="), 3);

    f.Free();
    // APPLY_LOG is not in this list because the next round empties it after its own insert into
    // PAR.
    for (const char16_t* table : {u"CRE", u"PAR", u"ITE"}) connection_->Execute(String(u"delete from ") + table);
  }
}

// ---- applies inside the caller's transaction

TEST_F(QueryDb, ApplyInsideCallerTransaction_FailureLeavesNoneOfItsWritesForTheCallersCommit) {
  TNqQuery* q = OpenChk();
  // Rows 1 and 2 meet the check QTD > 0 and row 3, with -1, breaks it, so the apply has good
  // writes to take back as well as a refused one.
  for (int id : {1, 2, 3}) AddChk(q, id, id == 3 ? -1 : 5);
  connection_->StartTransaction();
  connection_->Execute(u"insert into CHK (ID, QTD) values (9, 9)");  // the caller's own work

  EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
  EXPECT_TRUE(connection_->InTransaction());
  // The caller commits in spite of the error. Had the failed apply left rows 1 and 2 in the
  // transaction, this commit would store them.
  connection_->Commit();

  EXPECT_EQ(CommittedChk(), "9:9") << "the caller's row only";
  EXPECT_EQ(Pending(q), 3);
  // Fixed, the same change log goes through whole.
  q->Last();
  q->Edit();
  q->FieldByName(u"QTD")->SetAsInteger(3);
  q->Post();
  q->ApplyUpdatesCascade(true, false);
  EXPECT_EQ(CommittedChk(), "1:5,2:5,3:3,9:9");
  EXPECT_EQ(Pending(q), 0);
}

TEST_F(QueryDb, ApplyCascade_FailureInsideCallerTransactionLeavesNoneOfTheCascadesWrites) {
  Family f = OpenFamily();
  AddFamilyRows(f);
  connection_->Execute(u"insert into PAR values (1, 10, 2, 0)");  // the second instalment conflicts
  connection_->StartTransaction();

  EXPECT_THROW(f.cre->ApplyUpdatesCascade(true, false), EDatabaseError);
  // Here the failure comes in a detail, after the apply of the master has already succeeded, so
  // taking back only the failing query's writes would leave the CRE row to this commit.
  connection_->Commit();

  EXPECT_EQ(Committed("select count(*) from CRE"), "0") << "the master's insert is taken back too";
  EXPECT_EQ(Committed("select count(*) from PAR"), "1");
  connection_->Execute(u"delete from PAR");
  ExpectFamilyPendingThenSaved(f);
}

TEST_F(QueryDb, ApplyInsideCallerTransaction_OutermostRollbackMakesTheChangesPendingAgain) {
  connection_->Execute(u"insert into CHK (ID, QTD) values (1, 5)");
  connection_->Execute(u"insert into CHK (ID, QTD) values (2, 5)");
  TNqQuery* q = OpenChk();
  // One change of each kind is prepared: row 1 goes from 5 to 7, row 2 is deleted and row 3 is
  // inserted. A rollback has to bring all three back with their kind, not just their number.
  q->First();
  q->Edit();
  q->FieldByName(u"QTD")->SetAsInteger(7);
  q->Post();
  q->Next();
  q->Delete();
  AddChk(q, 3, 5);
  connection_->StartTransaction();
  // The second start only nests. Of the two rollbacks below, the first closes the inner level and
  // the second ends the database transaction; the merged changes may come back at the second only.
  connection_->StartTransaction();
  q->ApplyUpdates();
  // The merge empties the change log while the writes can still be undone, so the log has to be
  // recoverable until the outermost transaction ends.
  q->CommitUpdates();
  EXPECT_EQ(Pending(q), 0);

  connection_->Rollback();
  EXPECT_EQ(Pending(q), 0) << "an inner rollback leaves the database transaction open";
  connection_->Rollback();

  EXPECT_EQ(CommittedChk(), "1:5,2:5");
  EXPECT_EQ(Pending(q), 3);
  EXPECT_EQ(q->RecordCount(), 2) << "the deleted row stays deleted";
  q->First();
  EXPECT_EQ(q->UpdateStatus(), TUpdateStatus::usModified);
  EXPECT_EQ(q->FieldByName(u"QTD")->AsInteger(), 7);
  q->Next();
  EXPECT_EQ(q->UpdateStatus(), TUpdateStatus::usInserted);
  // Sent again, the three changes reach the database (the update against its first values).
  connection_->StartTransaction();
  q->ApplyUpdates();
  q->CommitUpdates();
  connection_->Commit();
  // The update is sent against the stored 5, the delete removes row 2 and the insert adds row 3.
  // Had the rollback kept 7 as the original value, the update would look for a row that does not
  // exist.
  EXPECT_EQ(CommittedChk(), "1:7,3:5");
  EXPECT_EQ(Pending(q), 0);
}

TEST_F(QueryDb, ApplyCascade_InsideCallerTransactionRolledBackRestoresMasterAndDetails) {
  Family f = OpenFamily();
  AddFamilyRows(f);
  connection_->StartTransaction();
  f.cre->ApplyUpdatesCascade(true, false);
  EXPECT_EQ(Pending(f.cre) + Pending(f.par) + Pending(f.ite), 0) << "merged inside the transaction";

  connection_->Rollback();

  EXPECT_EQ(Committed("select count(*) from CRE"), "0");
  ExpectFamilyPendingThenSaved(f);
}

TEST_F(QueryDb, ApplyInsideCallerTransaction_CommitKeepsTheMergeCloseUndoesItAsARollback) {
  TNqQuery* q = OpenChk();
  AddChk(q, 1, 5);
  connection_->StartTransaction();
  q->ApplyUpdates();
  q->CommitUpdates();
  // With the outermost commit the merge is final. Whatever was kept to undo it must be dropped
  // here, or the rollback of the next, unrelated transaction would make row 1 pending a second
  // time.
  connection_->Commit();
  EXPECT_EQ(CommittedChk(), "1:5");
  EXPECT_EQ(Pending(q), 0);
  // A later transaction knows nothing of that merge.
  connection_->StartTransaction();
  connection_->Rollback();
  EXPECT_EQ(Pending(q), 0);

  // Closing the connection rolls its transaction back: the merge is undone as by a rollback.
  AddChk(q, 2, 5);
  connection_->StartTransaction();
  q->ApplyUpdates();
  q->CommitUpdates();
  connection_->Close();
  // The count is 1 and not 2: row 2's insert was merged in the transaction that Close ended, while
  // row 1 was committed earlier and stays merged. The query keeps its cache although the
  // connection is closed.
  EXPECT_EQ(Pending(q), 1);
  connection_->Open();
  q->ApplyUpdatesCascade(true, false);
  EXPECT_EQ(CommittedChk(), "1:5,2:5");

  // A query gone before the transaction ends is no longer told.
  AddChk(q, 4, 5);
  connection_->StartTransaction();
  q->ApplyUpdates();
  q->CommitUpdates();
  // The query has a merge on record in the open transaction, so deleting it must also end that
  // link; the rollback would otherwise call into freed memory.
  delete q;
  connection_->Rollback();
  EXPECT_EQ(CommittedChk(), "1:5,2:5");
}

// ---- one row's change written alone

// One row's change written alone beside other pending changes (row 3 edited, row 4 inserted): the
// database gets that change, or of an edited row the columns named, and nothing else; the change
// is then stored for the cache too: cancelling the cache does not bring it back (the row shows its
// written values, its other columns as they were stored), and the next apply writes the other
// changes, that one not again.
TEST_F(QueryDb, ApplyRowUpdates_WritesOneRowsChangeAloneAndTakesItAsStored) {
  struct Case {
    const char* change;
    // Separated by semicolons, matched without regard to case ("a;B" covers A and B); empty stands
    // for every changed column. The list narrows edits only: the inserted row names A and is still
    // written whole, as 5:5:5.
    const char16_t* columns;
    const char* written;    // DUO once the row's change is written
    // The starting point is 3: row 3's edit, row 4's insert and the change of row 1. A 2 means row
    // 1's change is settled, a 3 that some of it still waits.
    int pending;            // the query's changes left
    const char* cancelled;  // the query once its cache is cancelled
    const char* applied;    // DUO once the cache is applied instead
  };
  // Take "edited" with column A: row 1 shows 10:10 and only A is written, so DUO holds 1:10:1 and
  // B stays pending. Cancelling then shows 1:10:1, not 1:1:1, and applying writes the rest,
  // 1:10:10. In "A edited" with column B, the named column has no change: nothing is written and
  // A's edit still waits.
  const Case cases[] = {
      {"deleted", u"", "2:2:2,3:3:3", 2, "2:2:2,3:3:3", "2:2:2,3:3:30,4:4:4"},
      {"edited, then deleted", u"", "2:2:2,3:3:3", 2, "2:2:2,3:3:3", "2:2:2,3:3:30,4:4:4"},
      {"edited", u"A", "1:10:1,2:2:2,3:3:3", 3, "1:10:1,2:2:2,3:3:3", "1:10:10,2:2:2,3:3:30,4:4:4"},
      {"edited", u"a;B", "1:10:10,2:2:2,3:3:3", 2, "1:10:10,2:2:2,3:3:3", "1:10:10,2:2:2,3:3:30,4:4:4"},
      {"edited", u"", "1:10:10,2:2:2,3:3:3", 2, "1:10:10,2:2:2,3:3:3", "1:10:10,2:2:2,3:3:30,4:4:4"},
      {"A edited", u"B", "1:1:1,2:2:2,3:3:3", 3, "1:1:1,2:2:2,3:3:3", "1:10:1,2:2:2,3:3:30,4:4:4"},
      {"inserted", u"A", "1:1:1,2:2:2,3:3:3,5:5:5", 2, "1:1:1,2:2:2,3:3:3,5:5:5",
       "1:1:1,2:2:2,3:3:30,4:4:4,5:5:5"},
  };
  for (const Case& c : cases) {
    // Cancelling and applying each use up the cache, so every case is built twice from an emptied
    // table, once for each ending.
    for (const bool cancel : {true, false}) {
      SCOPED_TRACE(std::string(c.change) + ", columns '" + StringToUtf8(c.columns) + (cancel ? "', cancel" : "', apply"));
      connection_->Execute(u"delete from DUO");
      std::unique_ptr<TNqQuery> q(OpenDuoWithPendingRows());
      const TBytes row = ChangeRowOne(q.get(), c.change);

      q->ApplyRowUpdates(row, c.columns);

      EXPECT_EQ(CommittedDuo(), c.written);
      EXPECT_EQ(Pending(q.get()), c.pending);
      if (cancel) {
        q->CancelUpdates();
        EXPECT_EQ(ShownDuo(q.get()), c.cancelled);
      } else {
        q->ApplyUpdatesCascade(true, false);
        EXPECT_EQ(CommittedDuo(), c.applied);
        EXPECT_EQ(Pending(q.get()), 0);
      }
    }
  }
}

// One row's change written alone is pending again, as it was, when the caller's transaction it was
// written in is rolled back, or a savepoint set before it; a change the database refuses is written
// nowhere and stays pending. Either way the query's other changes are as they were, and cancelling
// the cache gives back the stored rows.
TEST_F(QueryDb, ApplyRowUpdates_ARollbackOrARefusalLeavesTheChangePending) {
  struct Case {
    const char* change;
    const char16_t* columns;
    // Decides how the transaction ends. "rollback" undoes all of it; "savepoint" goes back to the
    // savepoint and commits the rest; "refused" commits after the error, which would store
    // anything the refused write had left behind.
    const char* end;  // "rollback", "savepoint" or "refused"
  };
  const Case cases[] = {
      {"deleted", u"", "rollback"},      {"deleted", u"", "savepoint"},
      {"edited", u"A", "rollback"},      {"edited", u"A", "savepoint"},
      {"inserted", u"", "rollback"},     {"B refused", u"B", "refused"},
      {"B refused", u"A;B", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.change) + ", columns '" + StringToUtf8(c.columns) + "', " + c.end);
    connection_->Execute(u"delete from DUO");
    std::unique_ptr<TNqQuery> q(OpenDuoWithPendingRows());
    const bool refused = std::string(c.end) == "refused";
    TBytes row;
    if (refused) {
      q->Locate(u"ID", Variant(1), {});
      row = q->Bookmark();
      q->Edit();
      q->FieldByName(u"A")->SetAsInteger(10);
      // Breaks the check B >= 0 while A's 10 is acceptable. With "A;B" named, the acceptable half
      // must not be stored either.
      q->FieldByName(u"B")->SetAsInteger(-1);
      q->Post();
    } else {
      row = ChangeRowOne(q.get(), c.change);
    }
    // Read before the write, as the state to come back to. ShownDuo moves the cursor to the end,
    // which does no harm here because the row is passed on by its bookmark.
    const std::string shown = ShownDuo(q.get());
    const int pending = Pending(q.get());
    connection_->StartTransaction();
    // The empty text doubles as the sign that no savepoint was set, and the rollback to it below
    // is then skipped.
    const String savepoint = std::string(c.end) == "savepoint" ? connection_->SetSavepoint() : String();

    if (refused) {
      EXPECT_THROW(q->ApplyRowUpdates(row, c.columns), EDatabaseError);
    } else {
      q->ApplyRowUpdates(row, c.columns);
      // In the edited cases only A is named, so B's part keeps the row in the change log and the
      // count stays at 3. A deleted or inserted row is done with in one write: 3 becomes 2.
      ASSERT_EQ(Pending(q.get()), pending - (std::string(c.change) == "edited" ? 0 : 1));
    }
    if (!savepoint.empty()) connection_->RollbackToSavepoint(savepoint);
    if (std::string(c.end) == "rollback")
      connection_->Rollback();
    else
      connection_->Commit();

    EXPECT_EQ(CommittedDuo(), "1:1:1,2:2:2,3:3:3");
    EXPECT_EQ(Pending(q.get()), pending);
    EXPECT_EQ(ShownDuo(q.get()), shown);
    q->CancelUpdates();
    EXPECT_EQ(ShownDuo(q.get()), "1:1:1,2:2:2,3:3:3");
  }
}

TEST_F(QueryDb, ApplyRowUpdates_AColumnTheQueryHasNotRaisesAndWritesNothing) {
  std::unique_ptr<TNqQuery> q(OpenDuoWithPendingRows());
  const TBytes row = ChangeRowOne(q.get(), "edited");
  try {
    // A exists and comes first in the list, so the names must be looked up before anything is
    // sent; otherwise 1:10:1 would already be stored when NOPE raises.
    q->ApplyRowUpdates(row, u"A;NOPE");
    ADD_FAILURE() << "no refusal";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find(u"Field 'NOPE' not found"), String::npos) << StringToUtf8(e.Message());
  }
  EXPECT_EQ(CommittedDuo(), "1:1:1,2:2:2,3:3:3");
  EXPECT_EQ(Pending(q.get()), 3);
}

// A unit of work deletes a row, applies and merges the cache, and is taken back (a savepoint of
// the caller's transaction rolled back, or the unit's own transaction): going back to the mark set
// before it makes the deleted row current again as it was (stored, edited or inserted), under the
// bookmark it had, and leaves every other pending change for the next apply.
TEST_F(QueryDb, BackToMark_AfterAUnitTakenBackLeavesTheOtherChangesPending) {
  struct Case {
    const char* name;
    int deleted;
    TUpdateStatus status;
  };
  // The rows match the setup below: row 1 is edited from 5 to 7, row 4 is inserted, and row 2 is
  // left as stored. Each case deletes one of them, so the deletion falls on a row in a different
  // state.
  const Case cases[] = {
      {"a stored row", 2, TUpdateStatus::usUnmodified},
      {"an edited row", 1, TUpdateStatus::usModified},
      {"an inserted row", 4, TUpdateStatus::usInserted},
  };
  for (const Case& c : cases) {
    for (const bool savepoint : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (savepoint ? ", under a savepoint" : ", in its own transaction"));
      connection_->Execute(u"delete from CHK");
      for (const char16_t* id : {u"1", u"2", u"3"})
        connection_->Execute(String(u"insert into CHK (ID, QTD) values (") + id + u", 5)");
      std::unique_ptr<TNqQuery> q(OpenChk());
      q->Edit();
      q->FieldByName(u"QTD")->SetAsInteger(7);
      q->Post();
      AddChk(q.get(), 4, 5);
      ASSERT_TRUE(q->Locate(u"ID", Variant(c.deleted), {}));
      const TBytes bookmark = q->Bookmark();
      connection_->StartTransaction();
      const String name = savepoint ? connection_->SetSavepoint() : String();

      // Set inside the transaction and before the delete. The edit of row 1 and the insert of row
      // 4 lie before the mark and are to survive; the delete lies after it and is what going back
      // removes.
      const TChangeMark mark = q->MarkChanges();
      q->Delete();
      q->ApplyUpdates();
      q->CommitUpdates();
      // The apply sent and merged all changes, the two older ones included, so these must return
      // as well and not just the deleted row.
      ASSERT_EQ(Pending(q.get()), 0);
      if (savepoint)
        connection_->RollbackToSavepoint(name);
      else
        connection_->Rollback();
      // Follows the database rollback, which makes the merged changes pending again; going back to
      // the mark then removes the unit's delete from them.
      q->BackToMark(mark);
      // Under a savepoint the caller's transaction is still open and has to be ended. In the other
      // round the rollback above has already done it.
      if (savepoint) connection_->Commit();

      EXPECT_EQ(q->FieldByName(u"ID")->AsInteger(), c.deleted);
      EXPECT_EQ(q->UpdateStatus(), c.status);
      q->First();
      q->SetBookmark(bookmark);
      EXPECT_EQ(q->FieldByName(u"ID")->AsInteger(), c.deleted);
      EXPECT_EQ(q->RecordCount(), 4);
      // The edit of row 1 and the insert of row 4, in each of the three cases: the delete is gone,
      // and a change on the deleted row counts again.
      EXPECT_EQ(Pending(q.get()), 2);
      EXPECT_EQ(CommittedChk(), "1:5,2:5,3:5");
      q->ApplyUpdatesCascade(true, false);
      EXPECT_EQ(CommittedChk(), "1:7,2:5,3:5,4:5");
    }
  }
}

// A unit of work taken back while its record is being edited and the cancel of that edit is refused
// (BeforeCancel raises): the guard's GoBack raises nothing, puts back the row the unit deleted, and
// neither it nor the guard's end leaves a mark in the query's change log; the edit waits to be
// cancelled again.
TEST_F(QueryDb, ChangeMark_GoingBackWhenTheCancelRaisesLeavesNoMarkStanding) {
  connection_->Execute(u"delete from CHK");
  for (const char16_t* id : {u"1", u"2", u"3"})
    connection_->Execute(String(u"insert into CHK (ID, QTD) values (") + id + u", 5)");
  std::unique_ptr<TNqQuery> q(OpenChk());
  // Refers to the live store and is not a snapshot, so the same name can be asked for its mark
  // inside the block and again after the guard has ended.
  const RowStore& rows = BackEndOf(q.get()).ClientDataSet()->Store();
  {
    // Lives for the inner block only. Its end is part of what is tested, which is why Marked() is
    // read once before the closing brace and once after it.
    TNqChangeMark marca(*q);
    ASSERT_TRUE(q->Locate(u"ID", Variant(2), {}));
    q->Delete();
    // After the delete the cursor is on a neighbouring row, and this edit is not posted. Going
    // back has to leave the edit first, and the handler set below refuses that.
    q->Edit();
    q->FieldByName(u"QTD")->SetAsInteger(9);
    q->BeforeCancel = [](TNqDataSet*) { throw Exception(u"cancel refused"); };

    marca.GoBack();

    EXPECT_FALSE(rows.Marked());
    // The delete of row 2 is undone, and the open edit has not been posted, so neither counts as a
    // change.
    EXPECT_EQ(Pending(q.get()), 0);
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
  }
  EXPECT_FALSE(rows.Marked());
  // With the handler removed the edit can be cancelled at last. All three rows are then there, row
  // 2 among them.
  q->BeforeCancel = nullptr;
  q->Cancel();
  EXPECT_EQ(q->RecordCount(), 3);
  EXPECT_EQ(Pending(q.get()), 0);
}

// ---- commit and cancel of the caches

// BeforeUseServer runs before each use of the query's connection, and what it raises stops that
// use before anything reaches the database: the pending insert stays pending, the statement is
// not run, nothing is stored.
TEST_F(QueryDb, BeforeUseServer_StopsOpeningExecutingAndApplyingBeforeTheDatabase) {
  struct Case {
    const char* name;
    std::function<void(TNqQuery&)> use;
  };
  // ExecSQL uses an insert that CHK would accept, so an empty table afterwards shows it was not
  // run. Open closes the query first, as it is already open when the use begins.
  const Case cases[] = {
      {"Open", [](TNqQuery& q) {
         q.Close();
         q.Open();
       }},
      {"ExecSQL", [](TNqQuery& q) {
         q.SQL()->SetText(u"insert into CHK (ID, QTD) values (9, 9)");
         q.ExecSQL();
       }},
      {"ApplyUpdates", [](TNqQuery& q) { q.ApplyUpdates(); }},
      {"ApplyUpdatesCascade", [](TNqQuery& q) { q.ApplyUpdatesCascade(true, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNqQuery* q = OpenChk();
    AddChk(q, 1, 5);
    int uses = 0;
    // Set only when the query is open and its insert is pending, so the opening in OpenChk is
    // neither stopped nor counted.
    q->BeforeUseServer = [&](TNqDataSet* dataSet) {
      EXPECT_EQ(dataSet, q);
      ++uses;
      throw EExpected(u"Recusado.|antes do banco");
    };
    Db()->calls.clear();
    try {
      c.use(*q);
      ADD_FAILURE() << "the use went on";
    } catch (const EExpected& e) {
      EXPECT_EQ(e.Message(), u"Recusado.|antes do banco");
    }
    // One call per use, the cascade included: the first exception ends it, before a transaction is
    // started.
    EXPECT_EQ(uses, 1);
    EXPECT_TRUE(Db()->calls.empty()) << Db()->calls.size();
    EXPECT_FALSE(connection_->InTransaction());
    EXPECT_EQ(CommittedChk(), "<null>");
    delete q;
  }
}

TEST_F(QueryDb, CommitOrCancelWhileAnotherRunsRaisesUndefinedState) {
  struct Case {
    bool outerCommit;
    bool innerCommit;
    TNqQueryState during;
  };
  const std::vector<Case> cases = {
      {true, true, TNqQueryState::qsCommitingUpdates},
      {true, false, TNqQueryState::qsCommitingUpdates},
      {false, true, TNqQueryState::qsCancelingUpdates},
      {false, false, TNqQueryState::qsCancelingUpdates},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TNqQuery> q(NewQuery(u"qryCre", u"select * from CRE", u"CRE", u"EMP_Codigo;CRE_Codigo"));
    q->Open();
    String inner;
    TNqQueryState seen = TNqQueryState::qsUndefined;
    bool nested = false;
    // The hook runs inside the back end's call, when the query is already in its committing or
    // cancelling state, and tries the second operation from there. The inner refusal is caught by
    // RaisedMessage, so the outer operation finishes normally and the state returns to
    // qsUndefined.
    BackEndOf(q.get()).onFinish = [&] {
      // Stops endless recursion in case the inner call does reach the back end and with it this
      // hook.
      if (nested) return;
      nested = true;
      seen = q->QueryState();
      inner = RaisedMessage([&] { c.innerCommit ? q->CommitUpdates() : q->CancelUpdates(); });
    };
    c.outerCommit ? q->CommitUpdates() : q->CancelUpdates();
    EXPECT_EQ(inner, u"qryCre: estado indefinido.");
    EXPECT_EQ(seen, c.during);
    EXPECT_EQ(q->QueryState(), TNqQueryState::qsUndefined);
  }
}

TEST_F(QueryDb, CommitUpdatesReturnsToUndefinedAfterABackEndError) {
  std::unique_ptr<TNqQuery> q(NewQuery(u"qryCre", u"select * from CRE", u"CRE", u"EMP_Codigo;CRE_Codigo"));
  q->Open();
  // The error passes through CommitUpdates unchanged, but the state must be reset on the way out.
  // A query left in qsCommitingUpdates would refuse the next commit as a nested one, which the
  // last line rules out.
  BackEndOf(q.get()).onFinish = [] { throw Exception(u"reconcile failed"); };
  EXPECT_EQ(RaisedMessage([&] { q->CommitUpdates(); }), u"reconcile failed");
  EXPECT_EQ(q->QueryState(), TNqQueryState::qsUndefined);
  BackEndOf(q.get()).onFinish = nullptr;
  EXPECT_EQ(RaisedMessage([&] { q->CommitUpdates(); }), u"(no exception)");
}

TEST_F(QueryDb, CancelCascade_DetailsFirstThenMaster) {
  SessionLogCapture log;
  Family f = OpenFamily();
  AddFamilyRows(f);
  f.cre->CancelUpdatesCascade();
  std::vector<String> order;
  // The log line starts with the query's name and a colon, so the text before the first colon is
  // enough to compare the order.
  for (const String& line : log.Lines())
    if (ContainsStr(line, u".CancelUpdates Time=")) order.push_back(line.substr(0, line.find(u':')));
  EXPECT_EQ(order, (std::vector<String>{u"qryPar", u"qryIte", u"qryCre"}));
  for (TNqQuery* q : {f.cre, f.par, f.ite}) EXPECT_TRUE(q->IsEmpty()) << StringToUtf8(q->Name());
  // The cancelled inserts are gone from the change logs, so a cascade afterwards finds nothing to
  // send.
  f.cre->ApplyUpdatesCascade(true, false);
  EXPECT_EQ(ApplyLog(), u"");
}

TEST_F(QueryDb, DeleteCascade_DeletesTheDetailRowsFirstAndCommitsOnce) {
  // Ana (1/10) has two instalments and an item, and Bia (1/20) has one instalment that must
  // survive. Clearing APPLY_LOG comes last, since the inserts before it fire the triggers.
  for (const char16_t* sql :
       {u"insert into CRE values (1, 10, 'Ana')", u"insert into CRE values (1, 20, 'Bia')",
        u"insert into PAR values (1, 10, 1, 0)", u"insert into PAR values (1, 10, 2, 0)",
        u"insert into PAR values (1, 20, 1, 0)", u"insert into ITE values (1, 10, 1, 'x')", u"delete from APPLY_LOG"})
    connection_->Execute(sql);
  Family f = OpenFamily();
  f.cre->First();
  Db()->calls.clear();

  f.cre->DeleteCascade();

  // The tables have no foreign keys, so the database would accept any order; only this log shows
  // that the details are deleted ahead of their master.
  EXPECT_EQ(ApplyLog(), u"PAR D 1,PAR D 2,ITE D 1,CRE D 10");
  EXPECT_EQ(Db()->calls, (std::vector<String>{u"StartTransaction", u"Commit"}));
  EXPECT_EQ(Committed("select list(EMP_Codigo || '/' || Codigo || '/' || PAR_Numero) from PAR"), "1/20/1");
  EXPECT_EQ(Committed("select list(CRE_Codigo) from CRE"), "20");
  EXPECT_EQ(Committed("select count(*) from ITE"), "0");
}

// ---- master/detail links

TEST_F(QueryDb, Detail_ShowsOnlyRowsWhoseKeysEqualTheMasterFieldsAsText) {
  // The foreign rows differ from 1/10 in one key each: 2/10/1 in EMP_Codigo and 1/11/1 in Codigo.
  // A filter that compared just one of the two would let one of them through.
  for (const char16_t* sql :
       {u"insert into CRE values (1, 10, 'Ana')", u"insert into CRE values (2, 10, 'Bia')",
        u"insert into PAR values (1, 10, 1, 0)", u"insert into PAR values (1, 10, 2, 0)",
        u"insert into PAR values (2, 10, 1, 0)", u"insert into PAR values (1, 11, 1, 0)"})
    connection_->Execute(sql);
  Family f = OpenFamily();
  // Walks the detail from its first row, so it reflects the filter for the master's current row.
  // Moving the master with First or Next is enough to change the result.
  auto rows = [&] {
    String text;
    for (f.par->First(); !f.par->Eof(); f.par->Next())
      text += (text.empty() ? u"" : u",") + f.par->FieldByName(u"EMP_Codigo")->AsString() + u"/" +
              f.par->FieldByName(u"Codigo")->AsString() + u"/" + f.par->FieldByName(u"PAR_Numero")->AsString();
    return text;
  };
  EXPECT_TRUE(f.par->IsDetail());
  EXPECT_FALSE(f.cre->IsDetail());
  ASSERT_EQ(f.cre->DetailCount(), 2);
  EXPECT_EQ(f.cre->Details(0), f.par);
  EXPECT_EQ(f.cre->Details(1), f.ite);

  f.cre->First();
  EXPECT_EQ(rows(), u"1/10/1,1/10/2");
  f.cre->Next();
  EXPECT_EQ(rows(), u"2/10/1");
  // Opened on the second master row, the detail stands on that row's detail at once (its
  // fields are made at open, after the filter first met the rows).
  f.par->Close();
  f.par->Open();
  EXPECT_EQ(f.par->FieldByName(u"EMP_Codigo")->AsInteger(), 2);

  // The user's filter on top of the master's.
  f.cre->First();
  // Both conditions must hold: the master lets 1/10/1 and 1/10/2 through, and the handler then
  // drops number 2.
  f.par->OnFilterRecord = [](TNqDataSet* ds, bool& accept) {
    accept = ds->FieldByName(u"PAR_Numero")->AsInteger() != 2;
  };
  f.par->SetFiltered(true);
  EXPECT_EQ(rows(), u"1/10/1");

  // Switched off, the back end's filter stops and the master's condition with it.
  f.par->SetFiltered(false);
  EXPECT_FALSE(f.par->Filtered());
  EXPECT_EQ(rows(), u"1/10/1,1/10/2,1/11/1,2/10/1");
}

TEST_F(QueryDb, MasterMatches_MissingFieldsRaiseWithTheQueryName) {
  Family f = OpenFamily();
  // A key field missing from the detail is reported under the detail's name, a missing master
  // field under the master's, qryCre, so the message points to the query whose field list lacks
  // it.
  f.par->SetKeyFields(u"EMP_Codigo;NAO_HA");
  EXPECT_EQ(RaisedMessage([&] { f.par->MasterMatches(); }), u"qryPar: Campo \"NAO_HA\" não encontrado!");
  f.par->SetKeyFields(u"EMP_Codigo;Codigo");
  f.par->SetMasterFields(u"EMP_Codigo;SUMIU");
  EXPECT_EQ(RaisedMessage([&] { f.par->MasterMatches(); }), u"qryCre: Campo \"SUMIU\" não encontrado!");
}

TEST_F(QueryDb, ChangingMasterLeavesThePreviousMastersDetailList) {
  TNqQuery* m1 = NewQuery(u"qryM1", u"select * from CRE");
  TNqQuery* m2 = NewQuery(u"qryM2", u"select * from CRE");
  TNqDataSource* s1 = SourceOf(m1, u"dsM1");
  TNqDataSource* s2 = SourceOf(m2, u"dsM2");
  TNqQuery* d = NewQuery(u"qryD", u"select * from PAR");

  d->SetMasterSource(s1);
  // Setting the same source again must not list the detail twice, or a cascade would visit it
  // twice.
  d->SetMasterSource(s1);
  EXPECT_EQ(m1->DetailCount(), 1);
  d->SetMasterSource(s2);
  EXPECT_EQ(m1->DetailCount(), 0);
  ASSERT_EQ(m2->DetailCount(), 1);
  EXPECT_EQ(m2->Details(0), d);
  d->SetMasterSource(nullptr);
  EXPECT_EQ(m2->DetailCount(), 0);

  // A source over a query of another class is refused and changes nothing.
  d->SetMasterSource(s2);
  // TNqCustomQuery is not a TNqQuery, so it has no detail list to join. The refusal has to come
  // before the old link is given up: d still has s2 and m2 still counts it.
  auto* plain = new TNqCustomQuery(module_, DBFactory().GetQuery());
  plain->SetName(u"qryPlain");
  TNqDataSource* s3 = new TNqDataSource(module_);
  s3->SetDataSet(plain);
  EXPECT_TRUE(StartsStr(u"Objeto não é uma NqQuery", RaisedMessage([&] { d->SetMasterSource(s3); })));
  EXPECT_EQ(d->MasterSource(), s2);
  EXPECT_EQ(m2->DetailCount(), 1);

  // A freed detail leaves the list; a freed source is forgotten, and so is its query's list.
  TNqQuery* d2 = NewQuery(u"qryD2", u"select * from PAR");
  d2->SetMasterSource(s2);
  EXPECT_EQ(m2->DetailCount(), 2);
  delete d2;
  EXPECT_EQ(m2->DetailCount(), 1);
  delete s2;
  EXPECT_EQ(d->MasterSource(), nullptr);
  EXPECT_EQ(m2->DetailCount(), 0);
  // A freed master query leaves no dangling link behind.
  d->SetMasterSource(s1);
  // The source s1 outlives the query it stood on. Unlinking d afterwards must not try to take it
  // off the list of the freed query.
  delete m1;
  d->SetMasterSource(nullptr);
  EXPECT_EQ(d->MasterSource(), nullptr);
}

// Declared fields of the composed SELECTs.
template <class T>
T* Declare(TComponent* owner, TNqQuery* q, const String& name) {
  // The name is set before the field joins the query, so the query does not get a field without a
  // name.
  auto* field = new T(owner);
  field->SetFieldName(name);
  field->SetDataSet(q);
  return field;
}

TEST_F(QueryDb, OpenCascade_ComposesEachQuerysSelectFromItsMasterRow) {
  for (const char16_t* sql :
       {u"insert into CRE values (1, 10, 'Ana')", u"insert into CRE values (1, 20, 'Bia')",
        u"insert into CRE values (2, 10, 'Cid')", u"insert into PAR values (1, 10, 1, 0)",
        u"insert into PAR values (1, 10, 2, 0)", u"insert into PAR values (1, 20, 1, 0)"})
    connection_->Execute(sql);
  // The SQL is left empty: OpenCascade writes it from the table name, the declared fields, and the
  // conditions of master and key parameters.
  TNqQuery* cre = NewQuery(u"qryCre", String(), u"CRE", u"EMP_Codigo;CRE_Codigo");
  Declare<TNqIntegerField>(module_, cre, u"EMP_Codigo");
  Declare<TNqIntegerField>(module_, cre, u"CRE_Codigo");
  Declare<TNqStringField>(module_, cre, u"NOME");
  // A condition in the form name=value. It keeps row 2/10 out, so the master opens with two rows.
  cre->KeyParams()->Add(u"EMP_Codigo=1");
  TNqQuery* par = NewQuery(u"qryPar", String(), u"PAR", u"EMP_Codigo;Codigo;PAR_Numero");
  Declare<TNqIntegerField>(module_, par, u"EMP_Codigo");
  Declare<TNqIntegerField>(module_, par, u"Codigo");
  Declare<TNqIntegerField>(module_, par, u"PAR_Numero");
  Declare<TNqFloatField>(module_, par, u"VALOR");
  par->SetMasterSource(SourceOf(cre, u"dsCre"));
  par->SetMasterFields(u"EMP_Codigo;CRE_Codigo");
  std::vector<TNqOnMountSQLPhase> phases;
  // Called once per phase with the text composed so far, which the handler may change. The
  // addition to the where clause drops instalment 2 and leaves one of the two rows of master 1/10.
  par->OnMountSQL = [&](TObject*, TNqOnMountSQLPhase phase, bool nearest, String& sql) {
    EXPECT_TRUE(nearest);
    phases.push_back(phase);
    if (phase == TNqOnMountSQLPhase::mpWhereClause) sql += u" and PAR.PAR_Numero<>2";
  };

  cre->OpenCascade(false);

  EXPECT_TRUE(ContainsStr(cre->SQL()->Text(), u" where CRE.EMP_Codigo=1\r\n")) << StringToUtf8(cre->SQL()->Text());
  // The values are those of the master's current row, its first, 1/10. So the master has to be
  // open before the detail's SELECT is composed.
  EXPECT_TRUE(ContainsStr(par->SQL()->Text(), u" where PAR.EMP_Codigo=1 and PAR.Codigo=10 and PAR.PAR_Numero<>2\r\n"))
      << StringToUtf8(par->SQL()->Text());
  EXPECT_EQ(phases, (std::vector<TNqOnMountSQLPhase>{TNqOnMountSQLPhase::mpSelectFields,
                                                     TNqOnMountSQLPhase::mpFromClause,
                                                     TNqOnMountSQLPhase::mpWhereClause,
                                                     TNqOnMountSQLPhase::mpOrderByClause,
                                                     TNqOnMountSQLPhase::mpWholeSelect}));
  EXPECT_EQ(cre->RecordCount(), 2);
  EXPECT_EQ(par->RecordCount(), 1);

  // A new detail row takes its key from the master row and the key parameters.
  par->KeyParams()->Add(u"PAR_Numero=7");
  par->Append();
  par->FillKeyFields();
  EXPECT_EQ(par->FieldByName(u"EMP_Codigo")->AsInteger(), 1);
  EXPECT_EQ(par->FieldByName(u"Codigo")->AsInteger(), 10);
  EXPECT_EQ(par->FieldByName(u"PAR_Numero")->AsInteger(), 7);
  par->Cancel();
}

TEST_F(QueryDb, MasterSQL_ThirdLevelCacheTakesTheWhereOfTheSecondLevel) {
  TNqQuery* cre = NewQuery(u"qryCre", String(), u"CRE", u"EMP_Codigo;CRE_Codigo");
  Declare<TNqIntegerField>(module_, cre, u"EMP_Codigo");
  Declare<TNqIntegerField>(module_, cre, u"CRE_Codigo");
  TNqQuery* par = NewQuery(u"qryPar", String(), u"PAR", u"EMP_Codigo;Codigo");
  Declare<TNqIntegerField>(module_, par, u"EMP_Codigo");
  Declare<TNqIntegerField>(module_, par, u"Codigo");
  Declare<TNqIntegerField>(module_, par, u"PAR_Numero");
  par->SetMasterSource(SourceOf(cre, u"dsCre"));
  par->SetMasterFields(u"EMP_Codigo;CRE_Codigo");
  TNqQuery* ite = NewQuery(u"qryIte", String(), u"ITE", u"EMP_Codigo;Codigo;ITE_Numero");
  Declare<TNqIntegerField>(module_, ite, u"EMP_Codigo");
  Declare<TNqIntegerField>(module_, ite, u"Codigo");
  Declare<TNqIntegerField>(module_, ite, u"ITE_Numero");
  ite->SetMasterSource(SourceOf(par, u"dsPar"));
  ite->SetMasterFields(u"EMP_Codigo;Codigo;PAR_Numero");
  EXPECT_TRUE(ite->IsThirdLevel());
  EXPECT_FALSE(par->IsThirdLevel());

  // Starts as true so that a false at the end proves the handler was called, and called for a
  // query that is not the nearest one.
  bool secondLevelNearest = true;
  par->OnMountSQL = [&](TObject*, TNqOnMountSQLPhase, bool nearest, String&) { secondLevelNearest = nearest; };
  const String own = ite->MasterSQL();
  EXPECT_TRUE(StartsStr(u"ITE.EMP_Codigo=", own)) << StringToUtf8(own);
  // Without the cache the condition is built on ITE's own columns; with it, ite takes over par's
  // condition whole, so both calls give the same text.
  ite->SetThirdLevelCache(true);
  EXPECT_EQ(ite->MasterSQL(), par->MasterSQL());
  // Called again on its own because the comparison above also calls par->MasterSQL() directly, and
  // C++ leaves the order of the two open. After this line the flag surely comes from ite's call.
  ite->MasterSQL();
  EXPECT_FALSE(secondLevelNearest);
}

// ---- fetching

TEST_F(QueryDb, RecordCount_FetchesAllRowsOnceAndAllFetchedFollowsOpenAndClose) {
  SessionLogCapture log;
  TNqQuery* q = NewQuery(u"qryBig", u"select * from BIG order by ID");
  q->Open();
  EXPECT_FALSE(q->AllFetched());
  // BIG is large enough that opening leaves rows unread. The first count has to fetch the rest,
  // the second finds them there: two GetRecordCount entries but one FetchAll. The cursor does not
  // move, so the ID is still 0.
  EXPECT_EQ(q->RecordCount(), 1000);
  EXPECT_TRUE(q->AllFetched());
  EXPECT_EQ(q->RecordCount(), 1000);
  EXPECT_EQ(CountContaining(log.Lines(), ObjectIdentity(q) + u".FetchAll Time="), 1);
  EXPECT_EQ(CountContaining(log.Lines(), ObjectIdentity(q) + u".GetRecordCount"), 2);
  EXPECT_EQ(q->FieldByName(u"ID")->AsInteger(), 0);

  q->Close();
  EXPECT_FALSE(q->AllFetched());
  q->Open();
  EXPECT_FALSE(q->AllFetched());
  // Going to the end reads the remaining rows by another way than FetchAll, which must still set
  // the flag. The count that follows has nothing to fetch, so the log keeps its one FetchAll
  // entry.
  q->Last();
  EXPECT_TRUE(q->AllFetched());
  EXPECT_EQ(q->RecordCount(), 1000);
  EXPECT_EQ(CountContaining(log.Lines(), u".FetchAll Time="), 1);
}

TEST_F(QueryDb, IsSingleton_AndTrySetBookMark) {
  struct Case {
    const char16_t* where;
    bool singleton;
    // Where IsSingleton leaves the cursor: it looks for a second row, so three rows end at 2 and a
    // single row stays at 1. For the empty result the value 0 means the position is not compared.
    int recNo;
  };
  for (const Case& c : std::vector<Case>{{u"ID = 5", true, 1}, {u"ID < 3", false, 2}, {u"ID < 0", false, 0}}) {
    std::unique_ptr<TNqQuery> q(NewQuery(u"qryBig", String(u"select * from BIG where ") + c.where + u" order by ID"));
    q->Open();
    EXPECT_EQ(q->IsSingleton(), c.singleton) << StringToUtf8(c.where);
    if (c.recNo > 0) {
      EXPECT_EQ(q->RecNo(), c.recNo) << StringToUtf8(c.where);
    }
  }

  SessionLogCapture log;
  TNqQuery* q = NewQuery(u"qryBig", u"select * from BIG order by ID");
  q->Open();
  q->MoveBy(4);
  const TBytes mark = q->Bookmark();
  q->First();
  EXPECT_TRUE(q->TrySetBookMark(mark));
  EXPECT_EQ(q->FieldByName(u"ID")->AsInteger(), 4);
  // The same bookmark that worked above is now refused by the back end. TrySetBookMark turns the
  // exception into false and one log entry.
  BackEndOf(q).refuseBookmarks = true;
  EXPECT_FALSE(q->TrySetBookMark(mark));
  EXPECT_EQ(CountStartingWith(log.Lines(), u"Falha ao retornar para o BookMark (qryBig): qryBig.SetBookmark: "
                                           u"Bookmark not found"),
            1);
}

// ---- lookups

TEST_F(QueryDb, FindKey_LooksUpInTheResultQueryWithoutMovingTheQuery) {
  connection_->Execute(u"insert into CRE values (1, 10, 'Ana')");
  connection_->Execute(u"insert into CRE values (1, 20, 'O''Neil')");
  TNqQuery* q = NewQuery(u"qryCre", u"select * from CRE order by CRE_Codigo", String(), u"EMP_Codigo;CRE_Codigo");
  // The refusal comes while the query is still closed: the lookup runs its own SELECT and needs
  // the table's name for it.
  EXPECT_EQ(RaisedMessage([&] { q->FindKey({1, 10}); }), u"Informe \"TableName\".");

  q->SetTableName(u"CRE");
  q->Open();
  EXPECT_TRUE(q->FindKey({1, 20}));
  EXPECT_EQ(q->ResultQuery()->FieldByName(u"NOME")->AsString(), u"O'Neil");
  // Still on the first row, 10, although key 20 was found: the row found is in ResultQuery, and
  // the query's own cursor does not move.
  EXPECT_EQ(q->FieldByName(u"CRE_Codigo")->AsInteger(), 10);
  EXPECT_FALSE(q->FindKey({1, 99}));

  q->SetKeyFields(u"NOME");
  // The apostrophe in the key must be doubled in the SELECT, as in the insert above. The plain
  // lookup compares case and misses "O'Neil"; the other one finds it.
  EXPECT_FALSE(q->FindKey({String(u"o'neil")}));
  EXPECT_TRUE(q->FindKeyCaseInSensitive({String(u"o'neil")}));
  EXPECT_EQ(q->ResultQuery()->FieldByName(u"CRE_Codigo")->AsInteger(), 20);
}

// ---- blobs on demand

TEST_F(QueryDb, FetchBlobsOnDemand_NeedsKeyFieldsAndReadsTrueOnlyWithATable) {
  std::unique_ptr<TNqQuery> q(NewQuery(u"qryBlob", u"select * from BLOBS"));
  EXPECT_FALSE(q->FetchBlobsOnDemand());
  EXPECT_EQ(RaisedMessage([&] { q->SetFetchBlobsOnDemand(true); }), u"FetchBlobsOnDemand requer KeyFields preenchido.");
  // Switching off is allowed without key fields; only switching on needs them, since a blob is
  // read again by its row's key.
  q->SetFetchBlobsOnDemand(false);
  q->SetKeyFields(u"K_INT");
  EXPECT_FALSE(q->FetchBlobsOnDemand());
  q->SetFetchBlobsOnDemand(true);
  // The setting is already on, but it reads false until a table is named. Setting TableName alone
  // then turns the answer to true, with no second call of the setter.
  EXPECT_FALSE(q->FetchBlobsOnDemand());
  q->SetTableName(u"BLOBS");
  EXPECT_TRUE(q->FetchBlobsOnDemand());
  q->SetFetchBlobsOnDemand(false);
  EXPECT_FALSE(q->FetchBlobsOnDemand());
}

TEST_F(QueryDb, BlobReRead_FindsTheRowByEveryKeyType) {
  // The two K_BIG values are 2^53 + 1 and 2^53. A double cannot hold the first and rounds it to
  // the second, so a key passed through a double would match both rows. The timestamps are one
  // millisecond apart for the same reason.
  connection_->Execute(
      u"insert into BLOBS values (7, 3, 9007199254740993, 'O''Neil', '2024-03-15 10:20:30.1230', 1.5, 'doc-A', "
      u"'memo A')");
  connection_->Execute(
      u"insert into BLOBS values (8, 4, 9007199254740992, 'O''Neil2', '2024-03-15 10:20:30.1240', 2.5, 'doc-B', "
      u"'memo B')");
  struct Case {
    const char16_t* key;
    const char16_t* filter;  // of the second row
  };
  // Each filter is the literal as it must stand in the SQL: integers in full, the apostrophe
  // doubled, the timestamp with its milliseconds, and the float with a decimal point.
  const std::vector<Case> cases = {
      {u"K_INT", u"B.K_INT=8"},
      {u"K_SMALL", u"B.K_SMALL=4"},
      {u"K_BIG", u"B.K_BIG=9007199254740992"},
      {u"K_TEXT", u"B.K_TEXT='O''Neil2'"},
      {u"K_STAMP", u"B.K_STAMP='2024-03-15 10:20:30.124'"},
      {u"K_FLOAT", u"B.K_FLOAT=2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.key));
    // Ordered so that the row with the greatest key comes first where two keys differ only
    // beyond a double's precision or by a millisecond.
    std::unique_ptr<TNqQuery> q(NewQuery(
        u"qryBlob", u"select B.K_INT, B.K_SMALL, B.K_BIG, B.K_TEXT, B.K_STAMP, B.K_FLOAT, B.DOC, B.MEMO from BLOBS B order by B.K_INT desc",
        u"BLOBS", c.key));
    q->SetFetchBlobsOnDemand(true);
    q->Open();
    String sql;
    // The cursor is on the first row, K_INT 8 because of the descending order, so the SELECT is
    // for the second row inserted. The order clause is dropped, as the key already picks the row.
    q->DoGenerateBlobFieldsSql(sql);
    EXPECT_TRUE(ContainsStr(sql, c.filter)) << StringToUtf8(sql);
    EXPECT_TRUE(ContainsStr(sql, u"B.DOC, B.MEMO")) << StringToUtf8(sql);
    EXPECT_FALSE(ContainsStr(UpperCase(sql), u"ORDER BY")) << StringToUtf8(sql);
    EXPECT_EQ(q->FieldByName(u"DOC")->AsString(), u"doc-B");
    EXPECT_EQ(q->FieldByName(u"MEMO")->AsString(), u"memo B");
    q->Next();
    EXPECT_EQ(q->FieldByName(u"MEMO")->AsString(), u"memo A");
    // Shows the blobs were asked for one by one as they were read; had they come along with the
    // rows, the values above would be right and this count still 0.
    EXPECT_GT(dynamic_cast<TNqCachedDBXQuery&>(*q->InternalQuery()).ClientDataSet()->BlobRequests(), 0);
  }
}

TEST_F(QueryDb, BlobReRead_RefusesWithoutTableOrKeyField) {
  // The text ends in a line break because the second message below repeats the query's SQL, with
  // that break at its end.
  std::unique_ptr<TNqQuery> q(NewQuery(u"qryBlob", u"select B.K_INT, B.DOC from BLOBS B\r\n"));
  String sql;
  EXPECT_EQ(RaisedMessage([&] { q->DoGenerateBlobFieldsSql(sql); }),
            u"NqLib2: Query dmFinanceiro.qryBlob:TNqQuery não possui TableName.\r\n"
            u"Não é possível gerar select para campos Blob");
  q->SetTableName(u"BLOBS");
  q->SetKeyFields(u"NAO_HA");
  q->Open();
  EXPECT_EQ(RaisedMessage([&] { q->DoGenerateBlobFieldsSql(sql); }),
            u"NqLib2: KeyField 'NAO_HA' não encontrado na lista de Fields da query dmFinanceiro.qryBlob:TNqQuery\r\n"
            u"select B.K_INT, B.DOC from BLOBS B\r\n");
}
