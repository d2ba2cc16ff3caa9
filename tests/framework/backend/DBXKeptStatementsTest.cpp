// Prepared statements kept by their connection: a query with a text met before runs the
// statement prepared then, until the connection disconnects or the schema changes.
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
  void Run(const String& sql) {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(sql);
    query->ExecSql();
  }
  int Prepares(const String& sql) { return TheDriverLog().Count(u"Prepare: " + sql); }
};

}  // namespace

TEST_F(KeptStatements, AQueryOfAKnownTextRunsTheStatementPreparedBefore) {
  IPtr<IDatabase> database = Connect();
  EXPECT_EQ(FirstIdNamed(u"one"), u"1");
  EXPECT_EQ(FirstIdNamed(u"two"), u"2") << "the kept statement runs with the new query's value";
  EXPECT_EQ(FirstIdNamed(u"none"), u"");
  EXPECT_EQ(Prepares(kByName), 1);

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
  EXPECT_EQ(Prepares(kByName), 2);
  EXPECT_EQ(FirstIdNamed(u"one"), u"1");
  EXPECT_EQ(Prepares(kByName), 2);

  // A query that changes its text hands the old statement back and finds it again.
  IPtr<IQuery> query = NewQuery(true);
  query->SetSql(u"SELECT COUNT(*) FROM MASTER");
  query->Open();
  query->Close();
  query->SetSql(kByName);
  query->SetParamValueAsString(query->FindParam(u"NAME"), u"two");
  query->Open();
  EXPECT_EQ(query->GetFieldValueAsString(query->GetField(0)), u"2");
  EXPECT_EQ(Prepares(kByName), 2);
  EXPECT_EQ(Prepares(u"SELECT COUNT(*) FROM MASTER"), 1);
}

TEST_F(KeptStatements, KeptAcrossTransactionsAndDroppedByReconnectOrSchemaChange) {
  IPtr<IDatabase> database = Connect();
  EXPECT_EQ(FirstIdNamed(u"one"), u"1");
  database->StartTransaction();
  Run(u"INSERT INTO MASTER (ID, NAME) VALUES (4, 'four')");
  EXPECT_EQ(FirstIdNamed(u"four"), u"4");
  database->RollBack();
  EXPECT_EQ(FirstIdNamed(u"four"), u"");
  database->StartTransaction();
  Run(u"INSERT INTO MASTER (ID, NAME) VALUES (4, 'four')");
  database->Commit();
  EXPECT_EQ(FirstIdNamed(u"four"), u"4");
  EXPECT_EQ(Prepares(kByName), 1);
  EXPECT_EQ(Prepares(u"INSERT INTO MASTER (ID, NAME) VALUES (4, 'four')"), 1);

  database->SetConnected(false);
  database->SetConnected(true);
  EXPECT_EQ(FirstIdNamed(u"two"), u"2");
  EXPECT_EQ(Prepares(kByName), 2) << "after a reconnect";

  // A schema change on the connection: statements prepared before may describe it wrongly.
  auto columnsOfMaster = [&] {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(u"SELECT * FROM MASTER WHERE ID = 1");
    query->Open();
    return query->GetFieldCount();
  };
  EXPECT_EQ(columnsOfMaster(), 2);
  Run(u"ALTER TABLE MASTER ADD EXTRA INTEGER");
  EXPECT_EQ(columnsOfMaster(), 3) << "the new column is described";
  EXPECT_EQ(FirstIdNamed(u"two"), u"2");
  EXPECT_EQ(Prepares(kByName), 3) << "after a schema change";
  Run(u"ALTER TABLE MASTER DROP EXTRA");
}

TEST_F(KeptStatements, TheConnectionKeepsABoundedNumberLeastRecentlyKeptGoingFirst) {
  IPtr<IDatabase> database = Connect();
  auto text = [](std::size_t i) { return u"SELECT " + IntToStr(static_cast<int>(i)) + u" FROM RDB$DATABASE"; };
  const std::size_t texts = SqlConnection::kKeptStatements + 1;
  for (std::size_t i = 0; i < texts; ++i) {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(text(i));
    query->Open();
  }
  auto* dbx = dynamic_cast<TDBXDataBase*>(database.get());
  ASSERT_NE(dbx, nullptr);
  EXPECT_EQ(dbx->SQLConnection()->Driver()->KeptStatementCount(), SqlConnection::kKeptStatements);
  for (std::size_t i : {texts - 1, std::size_t{1}, std::size_t{0}}) {
    IPtr<IQuery> query = NewQuery(true);
    query->SetSql(text(i));
    query->Open();
  }
  EXPECT_EQ(Prepares(text(texts - 1)), 1);
  EXPECT_EQ(Prepares(text(1)), 1);
  EXPECT_EQ(Prepares(text(0)), 2) << "the first text was the one to go";
}
