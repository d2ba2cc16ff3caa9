// Prepared statements kept by their connection within the explicit transaction: a query with a
// text met before in the transaction runs the statement prepared then; the transaction's end, a
// disconnect and a schema change free them, and outside a transaction nothing is kept.
#include <gtest/gtest.h>

#include "DBXTestSupport.h"
#include "framework/backend/DBXConnection.h"
#include "framework/backend/NqDBXDataBase.h"
#include "framework/data/drivers/SqlConnection.h"
#include "platform/Strings.h"
#include "platform/Variant.h"

namespace {

const char16_t* const kByName = u"SELECT ID FROM MASTER WHERE NAME = :NAME";

class KeptStatements : public DBXFixture {
 protected:
  // Opens kByName with the name bound and gives the first ID ("" without a row).
  String FirstIdNamed(const String& name) {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(kByName);
    query->SetParamValueAsString(query->FindParam(u"NAME"), name);
    query->Open();
    const String id = query->Eof() ? String() : query->GetFieldValueAsString(query->GetField(0));
    query->Close();
    return id;
  }
  // Runs sql; the error's message, "(no exception)" when none.
  String Run(const String& sql) {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(sql);
    return DbxRaised([&] { query->ExecSql(); });
  }
  int Prepares(const String& sql) { return TheDriverLog().Count(u"Prepare: " + sql); }
  static std::size_t Kept(IDatabase& database) {
    return dynamic_cast<TDBXDataBase&>(database).SQLConnection()->Driver()->KeptStatementCount();
  }
};

}  // namespace

TEST_F(KeptStatements, AQueryOfATextMetBeforeInTheTransactionRunsTheStatementPreparedThen) {
  IPtr<IDatabase> database = Connect();
  EXPECT_EQ(FirstIdNamed(u"one"), u"1");
  EXPECT_EQ(FirstIdNamed(u"two"), u"2");
  EXPECT_EQ(Prepares(kByName), 2) << "outside a transaction nothing is kept";

  database->StartTransaction();
  EXPECT_EQ(FirstIdNamed(u"one"), u"1");
  EXPECT_EQ(FirstIdNamed(u"two"), u"2") << "the kept statement runs with the new query's value";
  EXPECT_EQ(FirstIdNamed(u"none"), u"");
  EXPECT_EQ(Prepares(kByName), 3);

  // Two queries open at once each need their own statement; both are kept afterwards.
  {
    IPtr<IQuery> first = NewQuery(true);
    IPtr<IQuery> second = NewQuery(true);
    for (IQuery* query : {first.get(), second.get()}) {
      query->SetSql(kByName);
      query->SetParamValueAsString(query->FindParam(u"NAME"), u"three");
      query->Open();
    }
    EXPECT_EQ(first->GetFieldValueAsString(first->GetField(0)), u"3");
    EXPECT_EQ(second->GetFieldValueAsString(second->GetField(0)), u"3");
  }
  EXPECT_EQ(Prepares(kByName), 4);
  EXPECT_EQ(Kept(*database), 2u);
  EXPECT_EQ(FirstIdNamed(u"one"), u"1");
  EXPECT_EQ(Prepares(kByName), 4);

  // A query that changes its text hands the old statement back and finds it again.
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT COUNT(*) FROM MASTER");
  query->Open();
  query->Close();
  query->SetSql(kByName);
  query->SetParamValueAsString(query->FindParam(u"NAME"), u"two");
  query->Open();
  EXPECT_EQ(query->GetFieldValueAsString(query->GetField(0)), u"2");
  EXPECT_EQ(Prepares(kByName), 4);
  EXPECT_EQ(Prepares(u"SELECT COUNT(*) FROM MASTER"), 1);
  query->Close();
  database->Commit();
}

// None outlives the transaction, so the next one prepares by the schema as it is then.
TEST_F(KeptStatements, TheTransactionsEndADisconnectAndASchemaChangeFreeThem) {
  IPtr<IDatabase> database = Connect();
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    TheDriverLog().Clear();
    database->StartTransaction();
    EXPECT_EQ(FirstIdNamed(u"one"), u"1");
    EXPECT_EQ(FirstIdNamed(u"two"), u"2");
    EXPECT_EQ(Kept(*database), 1u);
    if (commit)
      database->Commit();
    else
      database->RollBack();
    EXPECT_EQ(Kept(*database), 0u);
    database->StartTransaction();
    EXPECT_EQ(FirstIdNamed(u"three"), u"3");
    database->Commit();
    EXPECT_EQ(Prepares(kByName), 2) << "prepared again in the next transaction";
  }

  database->StartTransaction();
  EXPECT_EQ(FirstIdNamed(u"one"), u"1");
  database->SetConnected(false);
  EXPECT_EQ(Kept(*database), 0u) << "after a disconnect";
  database->SetConnected(true);

  // A schema change on the connection: statements prepared before may describe it wrongly.
  TheDriverLog().Clear();
  database->StartTransaction();
  auto columnsOfMaster = [&] {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(u"SELECT * FROM MASTER WHERE ID = 1");
    query->Open();
    return query->GetFieldCount();
  };
  EXPECT_EQ(columnsOfMaster(), 2);
  EXPECT_EQ(FirstIdNamed(u"two"), u"2");
  EXPECT_EQ(Run(u"ALTER TABLE MASTER ADD EXTRA INTEGER"), u"(no exception)");
  database->Commit();
  database->StartTransaction();
  EXPECT_EQ(columnsOfMaster(), 3) << "the new column is described";
  EXPECT_EQ(FirstIdNamed(u"two"), u"2");
  EXPECT_EQ(Prepares(kByName), 2);
  EXPECT_EQ(Run(u"ALTER TABLE MASTER DROP EXTRA"), u"(no exception)");
  EXPECT_EQ(Kept(*database), 0u) << "a schema change frees what was kept";
  database->Commit();
}

// Another attachment's schema change neither waits for the statements this connection keeps in
// its transaction nor reaches them there; it reaches the next transaction, whose statements are
// prepared again. Changes in turn: a column added, one dropped, one widened.
TEST_F(KeptStatements, AnotherAttachmentsSchemaChangeReachesTheNextTransaction) {
  Exec("CREATE TABLE CHANGING (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(5), VELHA VARCHAR(5))");
  Exec("INSERT INTO CHANGING (ID, TEXTO, VELHA) VALUES (1, 'abc', 'velha')");
  IPtr<IDatabase> database = Connect();
  const String all = u"SELECT * FROM CHANGING WHERE ID = :ID";
  // The row as "NAME=value" pairs joined by ";".
  auto row = [&] {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(all);
    query->SetParamValueAsInteger(query->FindParam(u"ID"), 1);
    query->Open();
    String text;
    for (int i = 0; i < query->GetFieldCount(); ++i)
      text += (i > 0 ? u";" : u"") + query->xGetFieldInfo(i).FieldName + u"=" +
              query->GetFieldValueAsString(query->GetField(i));
    query->Close();
    return text;
  };
  struct Change {
    const char* name;
    const char* sql;  // run by the other attachment
    const char16_t* row;
  };
  const Change changes[] = {
      {"a column added",
       "ALTER TABLE CHANGING ADD NOVA VARCHAR(5); UPDATE CHANGING SET NOVA = 'nova'",
       u"ID=1;TEXTO=abc;VELHA=velha;NOVA=nova"},
      {"a column dropped", "ALTER TABLE CHANGING DROP VELHA", u"ID=1;TEXTO=abc;NOVA=nova"},
      {"a column widened",
       "ALTER TABLE CHANGING ALTER TEXTO TYPE VARCHAR(40); UPDATE CHANGING SET TEXTO = 'um texto bem mais longo'",
       u"ID=1;TEXTO=um texto bem mais longo;NOVA=nova"},
  };
  String before = u"ID=1;TEXTO=abc;VELHA=velha";
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    database->StartTransaction();
    EXPECT_EQ(StringToUtf8(row()), StringToUtf8(before));
    ASSERT_EQ(Kept(*database), 1u);
    Exec(change.sql);
    database->Commit();
    const int prepares = Prepares(all);
    database->StartTransaction();
    EXPECT_EQ(StringToUtf8(row()), StringToUtf8(change.row));
    EXPECT_EQ(Prepares(all), prepares + 1);
    database->Commit();
    before = change.row;
  }
  database->SetConnected(false);
  Exec("DROP TABLE CHANGING");
}

TEST_F(KeptStatements, TheConnectionKeepsABoundedNumberLeastRecentlyKeptGoingFirst) {
  IPtr<IDatabase> database = Connect();
  database->StartTransaction();
  auto text = [](std::size_t i) { return u"SELECT " + IntToStr(static_cast<int>(i)) + u" FROM RDB$DATABASE"; };
  const std::size_t texts = SqlConnection::kKeptStatements + 1;
  for (std::size_t i = 0; i < texts; ++i) {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(text(i));
    query->Open();
  }
  EXPECT_EQ(Kept(*database), SqlConnection::kKeptStatements);
  for (std::size_t i : {texts - 1, std::size_t{1}, std::size_t{0}}) {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(text(i));
    query->Open();
  }
  EXPECT_EQ(Prepares(text(texts - 1)), 1);
  EXPECT_EQ(Prepares(text(1)), 1);
  EXPECT_EQ(Prepares(text(0)), 2) << "the first text was the one to go";
  database->Commit();
}

// A statement whose execution failed may be prepared against a schema another connection has
// changed since: it is not kept, the next query of its text prepares afresh.
TEST_F(KeptStatements, AStatementThatFailedIsNotKept) {
  IPtr<IDatabase> database = Connect();
  database->StartTransaction();
  const String insert = u"INSERT INTO MASTER (ID, NAME) VALUES (:ID, 'x')";
  auto run = [&](int id) {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(insert);
    query->SetParamValueAsInteger(query->FindParam(u"ID"), id);
    return DbxRaised([&] { query->ExecSql(); });
  };
  EXPECT_EQ(run(10), u"(no exception)");
  EXPECT_EQ(run(11), u"(no exception)");
  EXPECT_EQ(Prepares(insert), 1);
  EXPECT_NE(run(10), u"(no exception)") << "a repeated key";
  EXPECT_EQ(run(12), u"(no exception)");
  EXPECT_EQ(Prepares(insert), 2);
  database->Commit();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MASTER WHERE ID >= 10"), "3");
}
