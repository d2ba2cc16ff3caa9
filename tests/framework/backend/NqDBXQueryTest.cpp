#include "framework/backend/NqDBXQuery.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <functional>

#include "DBXTestSupport.h"
#include "RowStoreIds.h"
#include "framework/backend/DBXConnection.h"
#include "framework/backend/NqDBXModified.h"
#include "framework/system/NqException.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/db/TypedFields.h"

namespace {

// ---- pure rules

TEST(ConvertDoubleQuotes, TurnsDoubleQuotesOutsideLiteralsIntoSingleQuotes) {
  struct Case {
    String in, out;
  };
  const std::vector<Case> cases = {
      {u"SELECT * FROM T WHERE A = \"x\"", u"SELECT * FROM T WHERE A = 'x'"},
      {u"WHERE A = 'say \"hi\"'", u"WHERE A = 'say \"hi\"'"},
      {u"WHERE A = 'it''s' AND B = \"y\"", u"WHERE A = 'it''s' AND B = 'y'"},
      {u"WHERE A = 'it''s \"q\"' OR \"\"", u"WHERE A = 'it''s \"q\"' OR ''"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    const String converted = ConvertDoubleQuotes(c.in);
    EXPECT_EQ(converted, c.out) << StringToUtf8(c.in);
    EXPECT_EQ(converted.size(), c.in.size());
  }
}

TEST(FormatForeignKeyMessage, PrefixesForeignKeyRefusalsOnce) {
  EXPECT_EQ(FormatForeignKeyMessage(u"violation of FOREIGN KEY constraint \"FK\" on table \"T\""),
            u"Master record missing violation of FOREIGN KEY constraint \"FK\" on table \"T\"");
  EXPECT_EQ(FormatForeignKeyMessage(u"VIOLATION OF FOREIGN KEY CONSTRAINT x"),
            u"Master record missing VIOLATION OF FOREIGN KEY CONSTRAINT x");
  EXPECT_EQ(FormatForeignKeyMessage(u"violation of PRIMARY or UNIQUE KEY constraint"),
            u"violation of PRIMARY or UNIQUE KEY constraint");
}

TEST(UnidirectionalQuery, UnsupportedOperationsNameThemselvesAndTheClass) {
  IPtr<TNqUnidirectionalDBXQuery> query(new TNqUnidirectionalDBXQuery());
  const std::vector<std::pair<String, std::function<void()>>> operations = {
      {u"ApplyUpdates", [&] { query->ApplyUpdates(); }},
      {u"CommitUpdates", [&] { query->CommitUpdates(); }},
      {u"CancelUpdates", [&] { query->CancelUpdates(); }},
      {u"UpdateRecordNow", [&] { query->UpdateRecordNow(TUpdateKind::ukInsert); }},
      {u"GetUpdateStatus", [&] { query->GetUpdateStatus(); }},
      {u"FetchAll", [&] { query->FetchAll(); }},
      {u"GetFieldOldValue", [&] { query->GetFieldOldValue(nullptr); }},
      {u"GetFieldNewValue", [&] { query->GetFieldNewValue(nullptr); }},
      {u"SetBookmark", [&] { query->SetBookmark({}); }},
      {u"GetFetchRecordCount", [&] { query->GetFetchRecordCount(); }},
      {u"SetFetchRecordCount", [&] { query->SetFetchRecordCount(10); }},
      {u"MarkChanges", [&] { query->MarkChanges(); }},
      {u"BackToMark", [&] { query->BackToMark({}); }},
      {u"DropMark", [&] { query->DropMark({}); }},
  };
  for (const auto& [name, call] : operations)
    EXPECT_EQ(DbxRaised(call), u"Method " + name + u" not supported in TNqUnidirectionalDBXQuery.");
  // The accessor of the property raises the same way.
  EXPECT_EQ(DbxRaised([&] { query->FetchRecordCount(); }),
            u"Method GetFetchRecordCount not supported in TNqUnidirectionalDBXQuery.");
}

TEST(CachedQuery, UpdateRecordNowNeedsTheLibrarysOwnResolver) {
  IPtr<TNqCachedDBXQuery> query(new TNqCachedDBXQuery());
  EXPECT_EQ(DbxRaised([&] { query->UpdateRecordNow(TUpdateKind::ukModify); }),
            u"Unknown Resolver Class \"TSQLResolver\"");
}

TEST(CachedQuery, ParameterTypesWithoutAConnection) {
  IPtr<TNqCachedDBXQuery> query(new TNqCachedDBXQuery());
  query->SetSql(u"SELECT * FROM DETAIL WHERE DOC = :DOC AND ID = :ID");
  TParamLink doc = query->FindParam(u"DOC");
  TParamLink id = query->FindParam(u"ID");
  EXPECT_EQ(DbxRaised([&] { query->SetParamDataType(doc, TFieldInfoType::fitBlob); }),
            u"Server não configurado SELECT * FROM DETAIL WHERE DOC = :DOC AND ID = :ID");
  query->SetParamDataType(id, TFieldInfoType::fitDateTime);
  EXPECT_EQ(id->DataType(), TFieldType::ftTimeStamp);
  query->SetParamDataType(id, TFieldInfoType::fitInteger);
  EXPECT_EQ(id->DataType(), TFieldType::ftInteger);
}

TEST(CachedQuery, FetchRecordCountIsThePacketSize) {
  IPtr<TNqCachedDBXQuery> query(new TNqCachedDBXQuery());
  EXPECT_EQ(query->GetFetchRecordCount(), 60);
  query->SetFetchRecordCount(25);
  EXPECT_EQ(query->FetchRecordCount(), 25);
}

TEST(CachedQuery, InnerObjectsAreNamedAfterTheOwner) {
  IPtr<TNqCachedDBXQuery> query(new TNqCachedDBXQuery());
  EXPECT_EQ(query->InternalQuery()->Name(), u"InternalQuery");
  EXPECT_EQ(query->Provider()->Name(), u"InternalProvider");
  EXPECT_EQ(query->ClientDataSet()->Name(), u"InternalDataSet");
  query->SetInternalName(u"qryClientes");
  EXPECT_EQ(query->ClientDataSet()->Name(), u"qryClientesInternalDataSet");
  EXPECT_EQ(query->Provider()->UpdateMode(), TUpdateMode::upWhereKeyOnly);
  EXPECT_EQ(query->Provider()->Options(), TProviderOptions{TProviderOption::poRetainServerOrder});
}

TEST(CachedQuery, BlobsComeOnDemandOnlyWithKeyFields) {
  IPtr<TNqCachedDBXQuery> query(new TNqCachedDBXQuery());
  auto onDemand = [&] { return query->Provider()->Options().Contains(TProviderOption::poFetchBlobsOnDemand); };
  query->SetFetchBlobsOnDemand(true);
  EXPECT_FALSE(onDemand());
  query->SetKeyFields(u"ID");
  EXPECT_TRUE(onDemand());
  query->SetKeyFields(u"");
  EXPECT_FALSE(onDemand());
  query->SetKeyFields(u"ID");
  query->SetFetchBlobsOnDemand(false);
  EXPECT_FALSE(onDemand());
}

TEST(CachedQuery, CreateFieldOfAnAggregateIsRefused) {
  IPtr<TNqCachedDBXQuery> query(new TNqCachedDBXQuery());
  EXPECT_EQ(DbxRaised([&] {
              query->CreateField(u"q", u"TOTAL", TFieldInfoKind::fikAggregate, TFieldInfoType::fitFloat);
            }),
            u"TCommonDataSet.CreateField: FieldKind não suportado.");
  query->CreateField(u"q", u"LOOKED", TFieldInfoKind::fikLookup, TFieldInfoType::fitString);
  TField* lookup = query->ClientDataSet()->FindField(u"LOOKED");
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->FieldKind(), TFieldKind::fkLookup);
  EXPECT_FALSE(lookup->ProviderFlags().Contains(TProviderFlag::pfInUpdate));
  EXPECT_NE(query->InternalQuery()->FindField(u"LOOKED"), nullptr);
}

// Names unnamed columns the way the framework's query does when it creates its fields.
class NamingQuery : public TNqModifiedDBXSQLQuery {
 public:
  NamingQuery() : TNqModifiedDBXSQLQuery(nullptr) {}
  using TNqModifiedDBXSQLQuery::CreateFields;
};

TEST(ModifiedSqlQuery, UnnamedColumnsAreNumberedInOrder) {
  NamingQuery query;
  TFieldDefs& defs = query.FieldDefs();
  defs.Add(u"CODIGO", TFieldType::ftInteger);
  defs.AddFieldDef()->SetDataType(TFieldType::ftInteger);
  defs.Add(u"_TOTAL", TFieldType::ftFloat);
  defs.Add(u"NOME", TFieldType::ftString, 10);
  query.CreateFields();
  std::vector<String> names;
  for (int i = 0; i < defs.Count(); ++i) names.push_back(defs[i]->Name());
  EXPECT_EQ(names, (std::vector<String>{u"CODIGO", u"COLUMN1", u"COLUMN2", u"NOME"}));
}

// ---- on the embedded database

class QueryOnDatabase : public DBXFixture {
 protected:
  void SetUp() override {
    DBXFixture::SetUp();
    database = Connect();
    TheDriverLog().Clear();
  }
  TNqCachedDBXQuery& Cached(IPtr<IQuery>& query) { return *dynamic_cast<TNqCachedDBXQuery*>(query.get()); }
  TClientDataSet& Client(IPtr<IQuery>& query) { return *Cached(query).ClientDataSet(); }
  // A cached query on sql with key fields, opened.
  IPtr<IQuery> Open(const String& sql, const String& keys = u"ID") {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(sql);
    query->SetKeyFields(keys);
    query->Open();
    return query;
  }
  // Commits the apply the way the dataset components do: start, apply, commit, commit updates.
  void Save(IPtr<IQuery>& query) {
    database->StartTransaction();
    try {
      query->ApplyUpdates();
    } catch (...) {
      database->RollBack();
      throw;
    }
    database->Commit();
    query->CommitUpdates();
  }
  // The server drops the database object's attachment (deleted by the fixture's own).
  void DropAttachment() {
    IPtr<IQuery> self = NewQuery(false);
    self->SetSql(u"SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
    self->Open();
    const int attachment = self->GetFieldValueAsInteger(self->GetFieldByName(u"ID"));
    self->Close();
    Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + std::to_string(attachment));
  }
  IPtr<IDatabase> database;
};

TEST_F(QueryOnDatabase, ForwardOnlyQueryReadsRowsWithBoundParameters) {
  IPtr<IQuery> query = NewQuery(false);
  query->SetSql(u"SELECT ID, NAME FROM MASTER WHERE NAME <> :SKIP ORDER BY ID");
  query->SetParamValueAsString(query->FindParam(u"SKIP"), u"two");
  query->Open();
  std::vector<String> names;
  for (; !query->Eof(); query->Next()) names.push_back(query->GetFieldValueAsString(query->GetFieldByName(u"NAME")));
  EXPECT_EQ(names, (std::vector<String>{u"one", u"three"}));
  EXPECT_EQ(TheDriverLog().Executed(), (std::vector<String>{u"SELECT ID, NAME FROM MASTER WHERE NAME <> :SKIP ORDER BY ID"}));
  EXPECT_TRUE(query->GetDataSet()->IsUniDirectional());
}

TEST_F(QueryOnDatabase, AccentedParameterNamesReachTheDriver) {
  IPtr<IQuery> query = NewQuery(false);
  query->SetSql(u"SELECT ID FROM MASTER WHERE NAME = :DESCRIÇÃO OR NAME = :descrição ORDER BY ID");
  ASSERT_EQ(query->GetParamCount(), 1);
  query->SetParamValueAsString(query->FindParam(u"Descrição"), u"two");
  query->Open();
  ASSERT_FALSE(query->Eof());
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetField(0)), 2);
  query->Next();
  EXPECT_TRUE(query->Eof());
}

TEST_F(QueryOnDatabase, DoubleQuotedLiteralsRunAsTexts) {
  IPtr<IQuery> query = NewQuery(false);
  query->SetSql(u"SELECT NAME FROM MASTER WHERE NAME = \"two\" OR NAME = 'say \"hi\"'");
  query->Open();
  EXPECT_EQ(query->GetFieldValueAsString(query->GetField(0)), u"two");
}

TEST_F(QueryOnDatabase, UpdateFieldDefsDescribesWithoutRunning) {
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT ID, NAME FROM MASTER WHERE ID = :ID");
  query->SetParamValueAsInteger(query->FindParam(u"ID"), 2);
  query->UpdateFieldDefs();
  EXPECT_EQ(TheDriverLog().Count(u"Execute"), 0);
  EXPECT_EQ(TheDriverLog().Count(u"Prepare"), 1);
  // Both datasets carry the same data fields; the parameter value is back.
  EXPECT_EQ(query->GetFieldCount(), 2);
  EXPECT_EQ(Cached(query).InternalQuery()->FieldCount(), 2);
  EXPECT_EQ(query->GetParamValue(query->FindParam(u"ID")).ToInt32(), 2);
  query->Open();
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"NAME")), u"two");
}

TEST_F(QueryOnDatabase, SincronizeFieldListRemovesTheSameFieldsFromBothDatasets) {
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT ID, NAME, ID * 2 AS TWICE FROM MASTER ORDER BY ID");
  query->UpdateFieldDefs();
  TStringList keep;
  keep.Add(u"TWICE");
  keep.Add(u"ID");
  query->SincronizeFieldList(&keep);
  TSQLQuery& inner = *Cached(query).InternalQuery();
  ASSERT_EQ(query->GetFieldCount(), 2);
  ASSERT_EQ(inner.FieldCount(), 2);
  EXPECT_EQ(Client(query).Fields()[1]->FieldName(), u"TWICE");
  EXPECT_EQ(inner.Fields()[1]->FieldName(), u"TWICE");
  TStringList none;
  query->SincronizeFieldList(&none);
  EXPECT_EQ(query->GetFieldCount(), 2);
  query->Open();
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"TWICE")), 2);
}

TEST_F(QueryOnDatabase, KeyFieldsMatchWithoutRegardToCaseButNotWithBlanks) {
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT ID, NAME FROM MASTER");
  query->UpdateFieldDefs();
  TSQLQuery& inner = *Cached(query).InternalQuery();
  auto isKey = [&](const String& name) {
    return inner.FieldByName(name)->ProviderFlags().Contains(TProviderFlag::pfInKey);
  };
  query->SetKeyFields(u"id");
  EXPECT_TRUE(isKey(u"ID"));
  EXPECT_FALSE(isKey(u"NAME"));
  query->SetKeyFields(u"ID ;NAME");
  EXPECT_FALSE(isKey(u"ID"));
  EXPECT_TRUE(isKey(u"NAME"));
}

TEST_F(QueryOnDatabase, CachedQueryFetchesSixtyRowsAPacketUntilLast) {
  IPtr<IQuery> query = Open(u"SELECT ID, V FROM BIG ORDER BY ID");
  EXPECT_EQ(TheDriverLog().rowsFetched, 60);
  for (int i = 0; i < 60; ++i) query->Next();
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"ID")), 61);
  EXPECT_EQ(TheDriverLog().rowsFetched, 120);
  query->Last();
  EXPECT_EQ(TheDriverLog().rowsFetched, 1000);
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"ID")), 1000);
  EXPECT_EQ(query->GetRecordCount(), 1000);
  EXPECT_EQ(TheDriverLog().Count(u"Execute"), 1);
}

// A fetch of a later packet that fails: a key the client's unique index already holds is
// reported as a repeated key, a connection the server dropped as the database reports it.
TEST_F(QueryOnDatabase, AFailedPacketFetchNamesARepeatedKeyOnlyWhenThereIsOne) {
  struct Case {
    const char* name;
    bool drop;  // else a unique index over K, which repeats from the second packet on
    String raised;
  };
  const Case cases[] = {
      {"a repeated key", false, u"GetRecord: Registro com chave primária repetida\r\nKey violation."},
      {"a dropped connection", true, u"ESqlError: connection shutdown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPtr<IQuery> query = Open(u"SELECT ID, MOD(ID, 60) AS K, CURRENT_CONNECTION AS ATTACHMENT FROM BIG ORDER BY ID");
    if (c.drop) {
      Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " +
           std::to_string(query->GetFieldValueAsInteger(query->GetFieldByName(u"ATTACHMENT"))));
    } else {
      Client(query).AddIndex(u"BYK", u"K", {TIndexOption::ixUnique});
    }
    int moves = 0;
    String raised;
    try {
      for (; !query->Eof(); ++moves) query->Next();
    } catch (const Exception& e) {
      raised = (e.ClassName() == u"Exception" ? String() : e.ClassName() + u": ") + e.Message();
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(moves, 59) << "the failure came with the second packet";
  }
}

TEST_F(QueryOnDatabase, CachedTextsLoseTrailingBlanksUnlessTrimmingIsOff) {
  // Fixed and variable texts lose trailing blanks (controls too), never leading ones; memos
  // and nulls stay as they are; every row of every packet alike.
  const String sql =
      u"SELECT CAST('ab  ' AS CHAR(6)) AS C, CAST('  x ' || ASCII_CHAR(9) AS VARCHAR(10)) AS V, "
      u"CAST('m  ' AS BLOB SUB_TYPE 1) AS M, CAST(NULL AS VARCHAR(5)) AS N, CAST('' AS VARCHAR(5)) AS E, "
      u"CAST('   ' AS VARCHAR(5)) AS B FROM BIG WHERE ID <= 61 ORDER BY ID";
  struct Case {
    bool disableTrim;
    String c, v, m, e, b;
  };
  const std::vector<Case> cases = {
      {false, u"ab", u"  x", u"m  ", u"", u""},
      {true, u"ab    ", u"  x \t", u"m  ", u"", u"   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disableTrim);
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(sql);
    Client(query).SetDisableStringTrim(c.disableTrim);
    query->Open();
    int rows = 0;
    for (; !query->Eof(); query->Next(), ++rows) {
      EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"C")), c.c);
      EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"V")), c.v);
      EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"M")), c.m);
      EXPECT_TRUE(query->GetFieldValue(query->GetFieldByName(u"N")).IsNull());
      EXPECT_EQ(query->GetFieldValue(query->GetFieldByName(u"E")).Kind(), VarKind::String);
      EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"E")), c.e);
      EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"B")), c.b);
    }
    EXPECT_EQ(rows, 61);
  }
}

TEST_F(QueryOnDatabase, FetchAllAtTheBeginningStaysOnTheFirstRow) {
  IPtr<IQuery> query = Open(u"SELECT ID, V FROM BIG ORDER BY ID");
  query->FetchAll();
  EXPECT_EQ(TheDriverLog().rowsFetched, 1000);
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"ID")), 1);
  EXPECT_TRUE(query->Bof());
  // From the middle it comes back to the same row.
  query->Next();
  query->Next();
  query->FetchAll();
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"ID")), 3);
}

TEST_F(QueryOnDatabase, SetBookmarkFetchesUntilTheRowIsThere) {
  IPtr<IQuery> query = Open(u"SELECT ID, V FROM BIG ORDER BY ID");
  // A bookmark of a row not read yet: the row store numbers rows in the order they come.
  TBytes bookmark = query->GetBookmark();
  RowId row = 0;
  ASSERT_EQ(bookmark.size(), sizeof(row));
  std::memcpy(&row, bookmark.data(), sizeof(row));
  row += 500;
  std::memcpy(bookmark.data(), &row, sizeof(row));
  query->SetBookmark(bookmark);
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"ID")), 501);
  EXPECT_EQ(TheDriverLog().rowsFetched, 540);
  // One that never comes: every packet is fetched, nothing raises, the cursor stays.
  row += 5000;
  std::memcpy(bookmark.data(), &row, sizeof(row));
  query->SetBookmark(bookmark);
  EXPECT_EQ(TheDriverLog().rowsFetched, 1000);
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"ID")), 501);
}

// A cached query closed while rows of its result remain unread at the server, then opened again
// on the same statement text with another parameter (a module reading its next record): the
// dataset components describe the fields again before it opens, and the rows of the new value come,
// whatever the previous result left unread. The statement is prepared once for all of it.
TEST_F(QueryOnDatabase, ReopenedOnTheSameTextItReadsAfreshWhateverRowsWereLeftUnread) {
  struct Case {
    const char* name;
    int after;  // the first result: the rows of BIG past this ID
    bool last;  // the first result read to its end
  };
  const Case cases[] = {
      {"59 rows: the first packet found the end", 941, false},
      {"60 rows: one full packet, the end not met yet", 940, false},
      {"61 rows", 939, false},
      {"1000 rows, one packet read", 0, false},
      {"1000 rows, all read", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(u"SELECT ID, V FROM BIG WHERE ID > :AFTER ORDER BY ID");
    query->SetKeyFields(u"ID");
    TheDriverLog().Clear();
    TParamLink after = query->FindParam(u"AFTER");
    query->SetParamValueAsInteger(after, c.after);
    query->Open();
    if (c.last) query->Last();
    query->Close();
    String ids;
    const String raised = DbxRaised([&] {
      query->UpdateFieldDefs();
      query->SetParamValueAsInteger(after, 995);
      query->Open();
      for (; !query->Eof(); query->Next()) ids += query->GetFieldValueAsString(query->GetFieldByName(u"ID")) + u" ";
    });
    EXPECT_EQ(raised, u"(no exception)");
    EXPECT_EQ(ids, u"996 997 998 999 1000 ");
    EXPECT_EQ(TheDriverLog().Count(u"Prepare"), 1);
    EXPECT_EQ(TheDriverLog().Count(u"Execute"), 2);
  }
}

// An apply inside the caller's transaction whose row meets the drop reports it as the database
// did: the rollback to its savepoint finds the transaction gone with the connection and raises
// nothing of its own ("No transaction active" would take the drop's place). The drop comes from a
// trigger of the row, which has its own attachment deleted through a second one.
TEST_F(QueryOnDatabase, AnApplyThatMeetsTheDropReportsIt) {
  Exec("set term ^ ;"
       "create trigger MASTER_CAI for MASTER before update as begin if (new.NAME = 'cai') then begin "
       "  execute statement 'delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ' || current_connection "
       "    on external '" + database_->Path() + "' as user 'SYSDBA'; "
       "  when any do begin end end end^"
       "set term ; ^");
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  query->Edit();
  query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), u"cai");
  query->Post();
  database->StartTransaction();
  const String raised = DbxRaised([&] { query->ApplyUpdates(); });
  Exec("drop trigger MASTER_CAI");
  EXPECT_NE(raised.find(u"connection shutdown"), String::npos) << StringToUtf8(raised);
  EXPECT_EQ(Client(query).ChangeCount(), 1) << "the change is pending still";
  database->RollBack();
  EXPECT_EQ(Scalar("SELECT NAME FROM MASTER WHERE ID = 1"), "one");
}

// An emptied query stays open holding no row, whatever it held: rows read, rows still unread at
// the source, a record being inserted, an edit posted into its cache. None of it is written or
// read later, and its statement stays prepared: the next opening of the same text reads the
// database afresh without preparing it again.
TEST_F(QueryOnDatabase, AnEmptiedQueryHoldsNoRowUntilItsNextOpeningReadsTheDatabase) {
  struct Case {
    const char* name;
    std::function<void(IPtr<IQuery>&)> before;
  };
  const Case cases[] = {
      {"rows left unread at the source", [](IPtr<IQuery>&) {}},
      {"every row read", [](IPtr<IQuery>& q) { q->Last(); }},
      {"a record being inserted",
       [](IPtr<IQuery>& q) {
         q->Append();
         q->SetFieldValueAsInteger(q->GetFieldByName(u"ID"), 5000);
       }},
      {"an edit posted into the cache",
       [](IPtr<IQuery>& q) {
         q->Edit();
         q->SetFieldValueAsString(q->GetFieldByName(u"V"), u"never stored");
         q->Post();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPtr<IQuery> query = Open(u"SELECT ID, V FROM BIG ORDER BY ID");
    c.before(query);
    TheDriverLog().Clear();
    query->EmptyRows();
    EXPECT_TRUE(query->GetActive());
    EXPECT_EQ(query->ChangeCount(), 0);
    query->First();
    EXPECT_TRUE(query->Eof()) << "a row is still held, or one left unread at the source came";
    EXPECT_EQ(query->GetRecordCount(), 0);
    EXPECT_EQ(TheDriverLog().rowsFetched, 0);
    Save(query);
    EXPECT_EQ(Scalar("SELECT COUNT(*) || ' ' || MAX(ID) || ' ' || (SELECT V FROM BIG WHERE ID = 1) FROM BIG"),
              "1000 1000 row 1");

    Exec("UPDATE BIG SET V = 'stored since' WHERE ID = 1");
    query->Close();
    query->Open();
    EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"V")), u"stored since");
    Exec("UPDATE BIG SET V = 'row 1' WHERE ID = 1");
    query->Last();
    EXPECT_EQ(query->GetRecordCount(), 1000);
    EXPECT_EQ(TheDriverLog().Count(u"Prepare"), 0);
    EXPECT_EQ(TheDriverLog().Count(u"Execute: SELECT ID, V FROM BIG"), 1);
  }
}

// A query kept open for long, read again and again, gets row ids past 32 bits: the apply
// merges each written row by its id, and a bookmark finds its row again.
TEST_F(QueryOnDatabase, RowsPastThirtyTwoBitIdsAreAppliedAndFoundByBookmark) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  query->Close();
  RowStoreTestAccess::StartIdsAt(Client(query).Store(), RowId{0xFFFFFFFFu} - 1);
  query->Open();
  TFieldLink name = query->GetFieldByName(u"NAME");
  TBytes last;
  for (; !query->Eof(); query->Next()) {
    query->Edit();
    query->SetFieldValueAsString(name, query->GetFieldValueAsString(name) + u"!");
    query->Post();
    last = query->GetBookmark();
  }
  EXPECT_EQ(Client(query).ChangeCount(), 3);
  Save(query);
  EXPECT_EQ(Client(query).ChangeCount(), 0);
  EXPECT_EQ(Scalar("SELECT LIST(NAME, ',') FROM (SELECT NAME FROM MASTER ORDER BY ID)"), "one!,two!,three!");
  query->First();
  query->SetBookmark(last);
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"ID")), 3);
}

// A closed query holds no cells: they go back to the pool the stores share, which keeps at
// most its bound. Opening again reads the rows afresh.
TEST_F(QueryOnDatabase, ClosingACachedQueryGivesItsRowsMemoryBack) {
  IPtr<IQuery> query = Open(u"SELECT ID, V FROM BIG ORDER BY ID");
  query->Last();
  const RowStore& store = Client(query).Store();
  EXPECT_GE(store.CellBytes(), 1000 * 2 * sizeof(Variant));
  query->Close();
  EXPECT_EQ(store.CellBytes(), 0u);
  EXPECT_LE(RowStoreChunkPoolBytes(), kRowStoreChunkPoolLimit);
  query->Open();
  query->Last();
  EXPECT_EQ(query->GetRecordCount(), 1000);
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"V")), u"row 1000");
}

// An emptied cached query keeps the cells its rows took for its next fill; closed, it holds none.
TEST_F(QueryOnDatabase, EmptyingACachedQueryKeepsItsRowsMemoryUntilItCloses) {
  IPtr<IQuery> query = Open(u"SELECT ID, V FROM BIG ORDER BY ID");
  query->Last();
  const RowStore& store = Client(query).Store();
  const std::size_t cells = store.CellBytes();
  EXPECT_GE(cells, 1000 * 2 * sizeof(Variant));
  query->EmptyRows();
  EXPECT_EQ(query->GetRecordCount(), 0);
  EXPECT_EQ(store.CellBytes(), cells);
  query->Close();
  EXPECT_EQ(store.CellBytes(), 0u);
}

// A query read again for two rows after fifty thousand holds what a fresh one holds after the
// two, whether it was closed or emptied between the reads: the cells of the many went to the pool
// the stores share (at most its bound, and not counted here), and nothing else of them stays.
TEST_F(QueryOnDatabase, AQueryReadForFewRowsAfterManyHoldsWhatAFreshOneDoes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator holds freed memory back";
#endif
  // Rows A * 1000 + B of BIG's A-th and B-th rows: 50 and 1000 of them make 50,000.
  const auto read = [](IPtr<IQuery>& query, int a, int b) {
    query->Close();
    query->SetParamValueAsInteger(query->FindParam(u"A"), a);
    query->SetParamValueAsInteger(query->FindParam(u"B"), b);
    query->Open();
    query->Last();
    return query->GetRecordCount();
  };
  const auto newQuery = [this] {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(u"SELECT A.ID * 1000 + B.ID AS ID, B.V FROM BIG A CROSS JOIN BIG B WHERE A.ID <= :A AND B.ID <= :B");
    query->SetKeyFields(u"ID");
    return query;
  };
  // The heap the process's allocator has handed out, less the pool's bytes.
  const auto held = [] {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::ptrdiff_t>(info.uordblks + info.hblkhd - RowStoreChunkPoolBytes());
  };
  // What the process keeps of a first large read (the driver's, the allocator's) is no query's.
  {
    IPtr<IQuery> first = newQuery();
    ASSERT_EQ(read(first, 50, 1000), 50000);
  }
  const struct Case {
    const char* name;
    std::function<void(IPtr<IQuery>&)> between;
  } cases[] = {
      {"closed", [](IPtr<IQuery>& q) { q->Close(); }},
      {"emptied", [](IPtr<IQuery>& q) { q->EmptyRows(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ptrdiff_t before = held();
    IPtr<IQuery> fresh = newQuery();
    ASSERT_EQ(read(fresh, 1, 2), 2);
    const std::ptrdiff_t freshHolds = held() - before;
    before = held();
    IPtr<IQuery> query = newQuery();
    ASSERT_EQ(read(query, 50, 1000), 50000);
    c.between(query);
    ASSERT_EQ(read(query, 1, 2), 2);
    EXPECT_LE(held() - before, freshHolds + (std::ptrdiff_t{256} << 10)) << "a fresh query holds " << freshHolds;
    EXPECT_LE(RowStoreChunkPoolBytes(), kRowStoreChunkPoolLimit);
  }
}

TEST_F(QueryOnDatabase, FetchRecordCountCannotChangeWhileOpen) {
  IPtr<IQuery> query = Open(u"SELECT ID FROM MASTER");
  EXPECT_EQ(DbxRaised([&] { query->SetFetchRecordCount(10); }), u"O dataset está ativo, feche-o primeiro");
}

TEST_F(QueryOnDatabase, EditApplyCommitAndCommitUpdatesPersist) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  TFieldLink name = query->GetFieldByName(u"NAME");
  query->Edit();
  query->SetFieldValueAsString(name, u"uno");
  query->Post();
  query->Append();
  query->SetFieldValueAsInteger(query->GetFieldByName(u"ID"), 4);
  query->SetFieldValueAsString(name, u"four");
  query->Post();
  query->Last();
  query->Prior();
  query->Delete();  // three
  EXPECT_EQ(Client(query).ChangeCount(), 3);
  Save(query);
  EXPECT_EQ(Client(query).ChangeCount(), 0);
  EXPECT_EQ(Scalar("SELECT LIST(NAME, ',') FROM (SELECT NAME FROM MASTER ORDER BY ID)"), "uno,two,four");
  const std::vector<String> executed = TheDriverLog().Executed();
  ASSERT_EQ(executed.size(), 4u);
  // In the rows' order: one, three, the appended four.
  EXPECT_EQ(executed[1], u"update MASTER set NAME = ? where ID = ?");
  EXPECT_EQ(executed[2], u"delete from MASTER where ID = ?");
  EXPECT_EQ(executed[3], u"insert into MASTER (ID, NAME) values (?, ?)");
}

TEST_F(QueryOnDatabase, ApplyingNothingSendsNothing) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER");
  TheDriverLog().Clear();
  query->ApplyUpdates();
  EXPECT_TRUE(TheDriverLog().lines.empty());
  EXPECT_FALSE(Cached(query).ClientDataSet()->LastApplyResults.has_value());
  query->CommitUpdates();
}

TEST_F(QueryOnDatabase, ApplyKeepsTheChangeLogUntilCommitUpdates) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  query->Edit();
  query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), u"changed");
  query->Post();
  database->StartTransaction();
  query->ApplyUpdates();
  EXPECT_EQ(Client(query).ChangeCount(), 1);
  // A failed commit can be followed by another apply: roll back and send again.
  database->RollBack();
  database->StartTransaction();
  query->ApplyUpdates();
  database->Commit();
  query->CommitUpdates();
  EXPECT_EQ(Client(query).ChangeCount(), 0);
  EXPECT_EQ(Scalar("SELECT NAME FROM MASTER WHERE ID = 1"), "changed");
}

TEST_F(QueryOnDatabase, CancelAfterApplyShowsTheOldValuesAlthoughTheDatabaseHasTheNew) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  query->Edit();
  query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), u"sent");
  query->Post();
  database->StartTransaction();
  query->ApplyUpdates();
  database->Commit();
  query->CancelUpdates();
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"NAME")), u"one");
  EXPECT_EQ(Scalar("SELECT NAME FROM MASTER WHERE ID = 1"), "sent");
}

TEST_F(QueryOnDatabase, UpdatesAndDeletesNeedKeyFieldsButInsertsDoNot) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID", u"");
  query->Append();
  query->SetFieldValueAsInteger(query->GetFieldByName(u"ID"), 7);
  query->Post();
  Save(query);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MASTER WHERE ID = 7"), "1");
  for (bool remove : {false, true}) {
    query->First();
    if (remove) {
      query->Delete();
    } else {
      query->Edit();
      query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), u"x");
      query->Post();
    }
    const String message = DbxRaised([&] { Save(query); });
    EXPECT_EQ(message, u"Unable to find record.  No key specified");
    query->CancelUpdates();
  }
}

// Rows another connection deleted since the query read them: a deletion is done (the row is gone,
// as asked) and leaves the change log; an update is refused, naming the table and the key the row
// was read with, nothing of the apply stored and the change log kept, so that no save answers done
// with nothing stored.
TEST_F(QueryOnDatabase, ARowGoneOnTheServerIsDeletedWithoutErrorAndItsUpdateIsRefused) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  Exec("DELETE FROM MASTER WHERE ID IN (1, 2)");
  query->Next();
  query->Delete();
  Save(query);
  EXPECT_EQ(Client(query).ChangeCount(), 0);

  query->First();
  query->Edit();
  query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), u"ghost");
  query->Post();
  query->Last();
  query->Edit();
  query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), u"third");
  query->Post();
  String message;
  try {
    Save(query);
  } catch (const ERegistroNaoGravado& e) {
    message = e.Message();
    EXPECT_EQ(e.Tabela(), u"MASTER");
    ASSERT_EQ(e.Chave().size(), 1u);
    EXPECT_EQ(e.Chave()[0].Nome, u"ID");
    EXPECT_EQ(e.Chave()[0].Valor.ToInt32(), 1);
  }
  EXPECT_TRUE(StartsStr(u"O registro 1 da tabela MASTER não está mais gravado: outro usuário o excluiu ou alterou "
                        u"sua chave. Nada foi gravado.|Table MASTER: ",
                        message))
      << StringToUtf8(message);
  EXPECT_EQ(Client(query).ChangeCount(), 2);
  EXPECT_EQ(Scalar("SELECT NAME FROM MASTER WHERE ID = 3"), "three");
}

TEST_F(QueryOnDatabase, ForeignKeyRefusalOfAnApplyIsPrefixedOnce) {
  IPtr<IQuery> query = Open(u"SELECT ID, MASTER_ID FROM DETAIL");
  query->Append();
  query->SetFieldValueAsInteger(query->GetFieldByName(u"ID"), 1);
  query->SetFieldValueAsInteger(query->GetFieldByName(u"MASTER_ID"), 99);
  query->Post();
  String message;
  try {
    Save(query);
  } catch (const EDatabaseError& e) {
    message = e.Message();
  }
  EXPECT_TRUE(StartsStr(u"Master record missing violation of FOREIGN KEY constraint", message))
      << StringToUtf8(message);
  EXPECT_FALSE(ContainsStr(message.substr(1), u"Master record missing"));
  EXPECT_EQ(Client(query).ChangeCount(), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DETAIL"), "0");
}

TEST_F(QueryOnDatabase, ValidationRaisedWhileApplyingStopsTheApply) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  IPtr<ScriptedListener> listener(new ScriptedListener);
  listener->onUpdateRecord = [](TUpdateKind, TUpdateAction&) { throw Exception(u"Nome obrigatório"); };
  query->SetListener(listener);
  query->Edit();
  query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), u"x");
  query->Post();
  const String message = DbxRaised([&] { Save(query); });
  EXPECT_EQ(message, u"Nome obrigatório");
  EXPECT_EQ(Scalar("SELECT NAME FROM MASTER WHERE ID = 1"), "one");
}

// A text the column cannot take as given stops the apply before any statement runs, as an
// expected error whose Portuguese part before the "|" names the field: more characters than the
// column takes (blanks past its end are dropped, not counted), a character the connection's
// WIN1252 cannot hold, or NUL, which no statement carries.
TEST_F(QueryOnDatabase, ATextTheColumnCannotTakeIsRefusedAsAnExpectedError) {
  struct Case {
    const char* name;
    String text;
    const char16_t* message;  // nullptr: saved
  };
  const Case cases[] = {
      {"41 characters", String(41, u'x'),
       u"O campo NAME aceita até 40 caracteres; o texto tem 41.|Field NAME: the text has 41 characters, more than "
       u"the 40 of its column"},
      {"Polish letter", u"Złoty",
       u"O campo NAME contém o caractere \"ł\" (U+0142), que a conexão com o banco de dados (WIN1252) não "
       u"aceita.|Field NAME: the text holds \"ł\" (U+0142), which the connection's character set WIN1252 cannot "
       u"hold"},
      {"NUL", String(u"one") + Char(0),
       u"O campo NAME contém o caractere de controle U+0000.|Field NAME: the text holds the control character "
       u"U+0000 at position 4"},
      {"40 characters and blanks", String(40, u'y') + u"  ", nullptr},
  };
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    query->Edit();
    query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), c.text);
    query->Post();
    TheDriverLog().Clear();
    try {
      Save(query);
      EXPECT_EQ(c.message, nullptr) << "saved";
    } catch (const daruz::EExpected& e) {
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_EQ(StringToUtf8(e.Message()), StringToUtf8(c.message));
      EXPECT_EQ(TheDriverLog().Count(u"Execute: "), 0);
      query->CancelUpdates();
    }
  }
  EXPECT_EQ(Scalar("SELECT NAME FROM MASTER WHERE ID = 1"), std::string(40, 'y'));
}

// A row that another program stored with NUL in a key is saved again as it is: the key's stored
// value only finds the row. A new value holding NUL is refused as any text the column cannot take.
TEST_F(QueryOnDatabase, AKeyStoredWithNulFindsItsRowAndOnlyANewNulIsRefused) {
  Exec("INSERT INTO KEYS (K_BIG, K_TEXT, K_STAMP) VALUES (1, 'a' || ASCII_CHAR(0) || 'b', '2024-03-01')");
  IPtr<IQuery> query = Open(u"SELECT K_BIG, K_TEXT, K_STAMP FROM KEYS", u"K_BIG;K_TEXT;K_STAMP");
  const TFieldLink big = query->GetFieldByName(u"K_BIG");
  const TFieldLink text = query->GetFieldByName(u"K_TEXT");
  EXPECT_EQ(query->GetFieldValueAsString(text), String(u"a") + Char(0) + u"b");
  query->Edit();
  query->SetFieldValueAsInteger(big, 2);
  query->Post();
  Save(query);
  EXPECT_EQ(TheDriverLog().Executed().back(),
            u"update KEYS set K_BIG = ? where K_BIG = ? and K_TEXT = ? and K_STAMP = ?");
  EXPECT_EQ(Scalar("SELECT K_BIG FROM KEYS WHERE K_TEXT = 'a' || ASCII_CHAR(0) || 'b'"), "2");

  query->Edit();
  query->SetFieldValueAsString(text, String(u"c") + Char(0));
  query->Post();
  EXPECT_EQ(DbxRaised([&] { Save(query); }),
            u"O campo K_TEXT contém o caractere de controle U+0000.|Field K_TEXT: the text holds the control "
            u"character U+0000 at position 2");
  query->CancelUpdates();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KEYS WHERE K_TEXT = 'a' || ASCII_CHAR(0) || 'b'"), "1");
}

// A field whose size is set below its column's takes no more than its size on write, refused as
// a text too long for the column is; a longer value the column already holds is read whole and
// stays when the row is saved with it unchanged.
TEST_F(QueryOnDatabase, AFieldNarrowerThanItsColumnTakesNoMoreThanItsSizeOnWrite) {
  Exec("UPDATE MASTER SET NAME = '" + std::string(30, 'z') + "' WHERE ID = 2");
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  query->SetKeyFields(u"ID");
  query->CreateField(u"qry", u"ID", TFieldInfoKind::fikData, TFieldInfoType::fitInteger);
  query->CreateField(u"qry", u"NAME", TFieldInfoKind::fikData, TFieldInfoType::fitString);
  const TFieldLink name = query->GetFieldByName(u"NAME");
  query->SetFieldSize(name, 10);
  query->Open();
  query->Edit();
  query->SetFieldValueAsString(name, String(11, u'x'));
  query->Post();
  EXPECT_EQ(DbxRaised([&] { Save(query); }),
            u"O campo NAME aceita até 10 caracteres; o texto tem 11.|Field NAME: the text has 11 characters, more than "
            u"the 10 of its column");
  query->CancelUpdates();
  query->Edit();
  query->SetFieldValueAsString(name, String(10, u'y'));
  query->Post();
  Save(query);
  EXPECT_EQ(Scalar("SELECT NAME FROM MASTER WHERE ID = 1"), std::string(10, 'y'));

  query->Next();
  EXPECT_EQ(query->GetFieldValueAsString(name), String(30, u'z'));
  query->Edit();
  query->SetFieldValueAsInteger(query->GetFieldByName(u"ID"), 9);
  query->Post();
  Save(query);
  EXPECT_EQ(Scalar("SELECT NAME FROM MASTER WHERE ID = 9"), std::string(30, 'z'));
}

TEST_F(QueryOnDatabase, DuringUpdateRecordTheGettersReadTheRecordBeingApplied) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  IPtr<ScriptedListener> listener(new ScriptedListener);
  std::vector<String> seen;
  TFieldLink name = query->GetFieldByName(u"NAME");
  listener->onUpdateRecord = [&](TUpdateKind kind, TUpdateAction& action) {
    EXPECT_EQ(action, TUpdateAction::uaRetry);
    const String old = VarToStr(query->GetFieldOldValue(name));
    seen.push_back(IntToStr(static_cast<int>(kind)) + u":" + query->GetFieldValueAsString(name) + u"/" + old);
  };
  query->SetListener(listener);
  query->Last();  // three
  query->Edit();
  query->SetFieldValueAsString(name, u"tres");
  query->Post();
  query->Append();
  query->SetFieldValueAsInteger(query->GetFieldByName(u"ID"), 9);
  query->SetFieldValueAsString(name, u"nine");
  query->Post();
  query->First();
  query->Delete();  // one
  query->First();   // the current row is "two" while the others are applied
  Save(query);
  // Natural order: one (deleted), three (modified), nine (inserted).
  EXPECT_EQ(seen, (std::vector<String>{u"2:one/one", u"0:tres/three", u"1:nine/"}));
  EXPECT_EQ(query->GetFieldValueAsString(name), u"two");
}

TEST_F(QueryOnDatabase, OrderFieldsSortOnTheClientAndEmptyRemovesTheOrder) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  query->SetOrderFields(u"NAME");
  std::vector<String> names;
  for (query->First(); !query->Eof(); query->Next()) names.push_back(query->GetFieldValueAsString(query->GetField(1)));
  EXPECT_EQ(names, (std::vector<String>{u"one", u"three", u"two"}));
  query->SetOrderFields(u"");
  names.clear();
  for (query->First(); !query->Eof(); query->Next()) names.push_back(query->GetFieldValueAsString(query->GetField(1)));
  EXPECT_EQ(names, (std::vector<String>{u"one", u"two", u"three"}));
}

TEST_F(QueryOnDatabase, EditedRecordsAreJudgedByTheFilterAgainAtFirstAndLocate) {
  IPtr<IQuery> query = Open(u"SELECT ID, NAME FROM MASTER ORDER BY ID");
  query->SetFilter(u"NAME <> 'gone'");
  query->SetFiltered(true);
  query->Edit();
  query->SetFieldValueAsString(query->GetFieldByName(u"NAME"), u"gone");
  query->Post();
  query->First();
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"ID")), 2);
  EXPECT_EQ(query->GetRecordCount(), 2);
  EXPECT_FALSE(Client(query).Locate(u"ID", Variant(1), {}));
  EXPECT_TRUE(Client(query).Locate(u"ID", Variant(3), {}));
}

TEST_F(QueryOnDatabase, CommitUpdatesFailsWhenChangesRemain) {
  IPtr<IQuery> query = Open(u"SELECT ID, MASTER_ID FROM DETAIL");
  query->Append();
  query->SetFieldValueAsInteger(query->GetFieldByName(u"ID"), 1);
  query->SetFieldValueAsInteger(query->GetFieldByName(u"MASTER_ID"), 99);
  query->Post();
  database->StartTransaction();
  EXPECT_THROW(query->ApplyUpdates(), EDatabaseError);
  database->RollBack();
  EXPECT_EQ(DbxRaised([&] { query->CommitUpdates(); }), u"Erro executando TNqCachedDBXQuery.ApplyUpdates");
}

// ---- blobs on demand

class BlobsOnDemand : public QueryOnDatabase {
 protected:
  void SetUp() override {
    QueryOnDatabase::SetUp();
    Exec("INSERT INTO DETAIL (ID, MASTER_ID, NOTE, DOC, MEMO) VALUES (1, 1, 'a', 'first doc', 'first memo')");
    Exec("INSERT INTO DETAIL (ID, MASTER_ID, NOTE, DOC, MEMO) VALUES (2, 1, 'b', NULL, 'second memo')");
    TheDriverLog().Clear();
  }
  IPtr<IQuery> OpenDetail(IPtr<ScriptedListener> listener = nullptr) {
    IPtr<IQuery> query = NewQuery(true);
    if (listener) query->SetListener(listener);
    query->SetSql(u"SELECT ID, NOTE, DOC, MEMO FROM DETAIL ORDER BY ID");
    query->SetKeyFields(u"ID");
    query->SetFetchBlobsOnDemand(true);
    query->Open();
    return query;
  }
};

TEST_F(BlobsOnDemand, ReadingABlobRunsOneStatementAndNotTheMainOneAgain) {
  IPtr<IQuery> query = OpenDetail();
  EXPECT_EQ(TheDriverLog().Count(u"Execute"), 1);
  EXPECT_FALSE(query->GetFieldIsNull(query->GetFieldByName(u"DOC")));
  EXPECT_EQ(TheDriverLog().Count(u"Execute"), 1);
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"DOC")), u"first doc");
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"MEMO")), u"first memo");
  const std::vector<String> executed = TheDriverLog().Executed();
  ASSERT_EQ(executed.size(), 2u);
  EXPECT_EQ(executed[1], u"SELECT DETAIL.DOC, DETAIL.MEMO FROM DETAIL WHERE DETAIL.ID=:NQ_BLOB_KEY1");
  // The main cursor goes on where it was.
  query->Next();
  EXPECT_TRUE(query->GetFieldIsNull(query->GetFieldByName(u"DOC")));
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"MEMO")), u"second memo");
  EXPECT_EQ(TheDriverLog().Count(u"Execute"), 3);
  EXPECT_EQ(Client(query).ChangeCount(), 0);
}

TEST_F(BlobsOnDemand, TheListenersStatementIsUsedWhenItGivesOne) {
  IPtr<ScriptedListener> listener(new ScriptedListener);
  listener->onGenerateBlobFieldsSql = [](String& sql) { sql = u"SELECT DOC, MEMO FROM DETAIL WHERE ID = 1"; };
  IPtr<IQuery> query = OpenDetail(listener);
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"MEMO")), u"first memo");
  EXPECT_EQ(TheDriverLog().Executed().back(), u"SELECT DOC, MEMO FROM DETAIL WHERE ID = 1");
}

TEST_F(BlobsOnDemand, EditingLoadsTheBlobsFirstAndKeepsThemUnchanged) {
  IPtr<IQuery> query = OpenDetail();
  query->Edit();
  EXPECT_EQ(TheDriverLog().Count(u"Execute"), 2);
  query->SetFieldValueAsString(query->GetFieldByName(u"NOTE"), u"edited");
  query->Post();
  Save(query);
  const std::vector<String> executed = TheDriverLog().Executed();
  EXPECT_EQ(executed.back(), u"update DETAIL set NOTE = ? where ID = ?");
  EXPECT_EQ(Scalar("SELECT CAST(DOC AS VARCHAR(20)) FROM DETAIL WHERE ID = 1"), "first doc");
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"DOC")), u"first doc");
}

TEST_F(BlobsOnDemand, ANewBlobValueIsWrittenAndKeptOverTheStoredOne) {
  IPtr<IQuery> query = OpenDetail();
  query->Next();
  TClientDataSet& client = Client(query);
  client.Edit();
  client.FieldByName(u"MEMO")->SetAsString(u"new memo");
  client.Post();
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"MEMO")), u"new memo");
  Save(query);
  EXPECT_EQ(Scalar("SELECT CAST(MEMO AS VARCHAR(20)) FROM DETAIL WHERE ID = 2"), "new memo");
}

TEST_F(BlobsOnDemand, KeysOfEveryTypeAreBoundNotPasted) {
  Exec("INSERT INTO KEYS (K_BIG, K_TEXT, K_STAMP, DOC) VALUES (9000000000, 'it''s', '2015-03-07 09:05:00.1230', 'x1')");
  Exec("INSERT INTO KEYS (K_BIG, K_TEXT, K_STAMP, DOC) VALUES (9000000000, 'it''s', '2015-03-07 09:05:00.0000', 'x2')");
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT K_BIG, K_TEXT, K_STAMP, DOC FROM KEYS ORDER BY K_STAMP DESC");
  query->SetKeyFields(u"K_BIG;K_TEXT;K_STAMP");
  query->SetFetchBlobsOnDemand(true);
  query->Open();
  // The milliseconds tell the two rows apart.
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"DOC")), u"x1");
  query->Next();
  EXPECT_EQ(query->GetFieldValueAsString(query->GetFieldByName(u"DOC")), u"x2");
  for (const String& sql : TheDriverLog().Executed()) EXPECT_FALSE(ContainsStr(sql, u"it''s"));
}

TEST_F(BlobsOnDemand, RebuildingNeedsABlobField) {
  IPtr<IQuery> query = OpenDetail();
  TNqModifiedDBXDataSetProvider& provider = *Cached(query).Provider();
  TDeltaDataSet delta;
  delta.Fields.push_back({u"ID", TFieldType::ftInteger, TFieldKind::fkData, {TProviderFlag::pfInKey}, Variant(1), {}});
  TParams keys;
  EXPECT_EQ(DbxRaised([&] { provider.ReBuildSql(Cached(query).InternalQuery(), delta, keys); }),
            u"TNqModifiedDBXDataSetProvider.ReBuildSql (Não há campos blob para realizar fetch)");
}

TEST_F(BlobsOnDemand, IgnoreSetActiveKeepsTheQueryClosed) {
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT ID FROM MASTER");
  TNqModifiedDBXSQLQuery& inner = *Cached(query).InternalQuery();
  inner.IgnoreSetActive = true;
  inner.Open();
  EXPECT_FALSE(inner.Active());
  inner.IgnoreSetActive = false;
  inner.Open();
  EXPECT_TRUE(inner.Active());
}

}  // namespace

// Parameters are bound by name: a list made by hand in another order than the text's markers
// still gives each marker its own value.
TEST_F(QueryOnDatabase, ParametersMadeByHandInAnotherOrderBindByName) {
  IPtr<IQuery> query = NewQuery(true);
  TSQLQuery& inner = *Cached(query).InternalQuery();
  inner.SetParamCheck(false);
  query->SetSql(u"SELECT CAST(:A AS INTEGER) - CAST(:B AS INTEGER) AS D FROM RDB$DATABASE");
  inner.Params().CreateParam(TFieldType::ftInteger, u"B", TParamType::ptInput)->SetAsInteger(3);
  inner.Params().CreateParam(TFieldType::ftInteger, u"A", TParamType::ptInput)->SetAsInteger(10);
  query->Open();
  EXPECT_EQ(query->GetFieldValueAsInteger(query->GetFieldByName(u"D")), 7);
}
