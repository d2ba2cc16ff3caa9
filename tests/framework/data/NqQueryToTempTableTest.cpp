// Copying a query into a temporary table, on an embedded Firebird database: the table's
// fields and key, row order with and without the secondary index, a source "NS" field, a
// table rebuilt from scratch, and the missing-object errors.
#include "framework/data/NqQueryToTempTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "NamedConnection.h"
#include "ConnectionTestSupport.h"
#include "EmbeddedDatabase.h"
#include "framework/data/NqCustomQuery.h"
#include "framework/backend/NqDBXFactory.h"
#include "framework/data/NqField.h"
#include "framework/data/NqServerConnection.h"
#include "framework/data/NqTempTable.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// Suite-wide and per-test state are kept apart here: one seeded database serves the whole suite,
// while each test gets its own module, connection and temporary table. Sharing works because the
// tests only select from LOTE; a test that wrote to it would change the rows the others expect.
class QueryToTempTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The rows are picked to tell outcomes apart: nulls in SALDO, VALIDADE and NS, a capital in
    // 'Alfa', and NS values from 700 up, which cannot be confused with the 1 to 4 the table
    // assigns itself.
    database_ = new EmbeddedDatabase(
        "create table LOTE (ID integer not null primary key, LOTE varchar(15) not null,"
        " SALDO double precision, VALIDADE timestamp, NS integer);"
        "insert into LOTE values (10, 'beta', 1.5, '2024-03-15 10:20:30', 700);"
        "insert into LOTE values (20, 'Alfa', -2.25, null, 800);"
        "insert into LOTE values (30, 'gama', null, '2023-12-31 00:00:00', 900);"
        "insert into LOTE values (40, 'delta', 0, '2024-01-02 08:00:00', null)");
    database_->Detach();
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  // The member initializers have already run, so module_ exists and the factory is in scope before
  // the connection and table are made.
  QueryToTempTable() {
    module_->SetName(u"dmEstoque");
    connection_ = OpenNamedConnection(module_, u"EstoqueBD", database_->Path());
    table_ = new TNqTempTable(module_);
    table_->SetName(u"ttLotes");
  }
  // Deleting the module also frees the connection, table and queries it owns, so tests never
  // delete them. This body runs before the members are destroyed, so scoped_ and factory_ are
  // still alive at that point.
  ~QueryToTempTable() override { delete module_; }

  // The query is returned closed, so a test can open it first or leave that to the conversion.
  TNqCustomQuery* NewQuery(const String& sql) {
    auto* query = new TNqCustomQuery(module_, DBFactory().GetQuery());
    query->SetServer(connection_);
    query->SQL()->SetText(sql);
    return query;
  }
  // "NS:ID:LOTE" of every row in the table's current order.
  std::vector<String> Rows() {
    // This moves the table's cursor and leaves it at the end, so anything that depends on the
    // current row must be checked before the call or after a new First().
    std::vector<String> rows;
    for (table_->First(); !table_->Eof(); table_->Next())
      rows.push_back(table_->FieldByName(u"NS")->AsString() + u":" + table_->FieldByName(u"ID")->AsString() + u":" +
                     table_->FieldByName(u"LOTE")->AsString());
    return rows;
  }

  static EmbeddedDatabase* database_;
  // Declared before scoped_, which is built from it; members initialize in declaration order.
  IPtr<IDBFactory> factory_{new TDBXFactory};
  ScopedFactory scoped_{factory_};
  TComponent* module_ = new TComponent(nullptr);
  TNqServerConnection* connection_ = nullptr;
  TNqTempTable* table_ = nullptr;
};

EmbeddedDatabase* QueryToTempTable::database_ = nullptr;

}  // namespace

TEST_F(QueryToTempTable, CopiesFieldsAndRowsInSourceOrderNumberedByNS) {
  TNqCustomQuery* query = NewQuery(u"select ID, LOTE, SALDO, VALIDADE from LOTE order by ID desc");
  query->Open();
  query->Last();  // the copy starts from the first row wherever the source stands
  // Changed on the open source so the copy has something other than defaults to carry over;
  // VALIDADE is left alone for comparison.
  query->FieldByName(u"LOTE")->SetDisplayLabel(u"Lote");
  query->FieldByName(u"SALDO")->SetVisible(false);

  EXPECT_EQ(TNqQueryConverter::Convert(query, table_, u""), table_);
  ASSERT_TRUE(table_->Active());

  struct Expected {
    const Char* name;
    TNqFieldType type;
    int size;
    bool required;
  };
  const Expected fields[] = {{u"NS", TNqFieldType::ftAutoInc, 0, false},
                             {u"ID", TNqFieldType::ftInteger, 0, true},
                             {u"LOTE", TNqFieldType::ftString, 15, true},
                             {u"SALDO", TNqFieldType::ftFloat, 0, false},
                             {u"VALIDADE", TNqFieldType::ftDateTime, 0, false}};
  // Four source fields plus the table's own NS. A fatal assertion, because the loop below indexes
  // five fields.
  ASSERT_EQ(table_->FieldCount(), 5);
  for (int i = 0; i < 5; ++i) {
    TNqField* field = table_->Fields()->GetField(i);
    SCOPED_TRACE(StringToUtf8(field->FieldName()));
    EXPECT_EQ(field->FieldName(), fields[i].name);
    EXPECT_EQ(field->DataType(), fields[i].type);
    EXPECT_EQ(field->Size(), fields[i].size);
    // NS does not exist in this query, so FindField gives null and the expected value is false;
    // the other fields must match their source.
    EXPECT_EQ(field->Required(), query->FindField(field->FieldName()) != nullptr &&
                                     query->FieldByName(field->FieldName())->Required());
  }
  EXPECT_EQ(table_->FieldByName(u"LOTE")->DisplayLabel(), u"Lote");
  EXPECT_FALSE(table_->FieldByName(u"SALDO")->Visible());
  EXPECT_TRUE(table_->FieldByName(u"VALIDADE")->Visible());

  ASSERT_EQ(table_->IndexDefs()->Count(), 1);
  EXPECT_EQ(table_->IndexDefs()->Items(0)->Name(), u"Idx0");
  EXPECT_EQ(table_->IndexDefs()->Items(0)->Fields(), u"NS");
  EXPECT_EQ(table_->IndexFieldNames(), u"");

  // NS counts rows in copy order, so with descending IDs 40 gets 1 and 10 gets 4. Had the copy
  // started where Last() left the source, only ID 10 would be here.
  EXPECT_EQ(Rows(), (std::vector<String>{u"1:40:delta", u"2:30:gama", u"3:20:Alfa", u"4:10:beta"}));
  // Values travel as text: nulls stay null, floats and times keep their value.
  table_->First();
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_EQ(table_->FieldByName(u"SALDO")->AsFloat(), 0);
  table_->Next();
  EXPECT_TRUE(table_->FieldByName(u"SALDO")->IsNull());
  EXPECT_EQ(table_->FieldByName(u"VALIDADE")->AsDateTime(), EncodeDate(2023, 12, 31));
  table_->Next();
  // -2.25 and 1.5 have exact binary forms, so plain equality is enough.
  EXPECT_EQ(table_->FieldByName(u"SALDO")->AsFloat(), -2.25);
  EXPECT_TRUE(table_->FieldByName(u"VALIDADE")->IsNull());
  table_->Next();
  EXPECT_EQ(table_->FieldByName(u"SALDO")->AsFloat(), 1.5);
  EXPECT_EQ(table_->FieldByName(u"VALIDADE")->AsDateTime(), EncodeDateTime(2024, 3, 15, 10, 20, 30, 0));
}

TEST_F(QueryToTempTable, IndexFieldsOrderTheTableCaseInsensitively) {
  TNqCustomQuery* query = NewQuery(u"select ID, LOTE from LOTE order by ID");  // not opened: the copy opens it
  TNqQueryConverter converter;
  converter.SetQuery(query);
  converter.SetTempTable(table_);
  // Must be set before ConvertToTempTable(), which builds the index from it.
  converter.SetIndexFields(u"LOTE");
  converter.ConvertToTempTable();
  EXPECT_TRUE(query->Active());

  ASSERT_EQ(table_->IndexDefs()->Count(), 2);
  TNqIndexDef* idx1 = table_->IndexDefs()->Items(1);
  EXPECT_EQ(idx1->Name(), u"Idx1");
  EXPECT_EQ(idx1->Fields(), u"LOTE");
  EXPECT_TRUE(idx1->Options().Contains(TNqIndexOption::ixCaseInsensitive));
  EXPECT_TRUE(table_->IndexDefs()->Items(0)->Options().Contains(TNqIndexOption::ixPrimary));
  EXPECT_EQ(table_->IndexFieldNames(), u"LOTE");
  // The index changes the order of the rows, not their numbers: Alfa was copied second, so it
  // keeps NS 2 while being listed first.
  EXPECT_EQ(Rows(), (std::vector<String>{u"2:20:Alfa", u"1:10:beta", u"4:40:delta", u"3:30:gama"}));
}

TEST_F(QueryToTempTable, ASourceFieldNamedNSLeavesTheTableItsOwnKey) {
  TNqCustomQuery* query = NewQuery(u"select NS, ID, LOTE from LOTE order by ID");
  TNqQueryConverter::Convert(query, table_, u"");
  // Checked before Rows() moves the cursor.
  EXPECT_EQ(table_->FieldByName(u"ID")->AsInteger(), 10);  // left on the first row
  ASSERT_EQ(table_->FieldCount(), 3);
  EXPECT_EQ(table_->FieldByName(u"NS")->DataType(), TNqFieldType::ftAutoInc);
  EXPECT_EQ(table_->Fields()->GetField(0)->FieldName(), u"NS");
  // The source values 700, 800, 900 and null are not copied; the key is numbered 1 to 4 instead.
  EXPECT_EQ(Rows(), (std::vector<String>{u"1:10:beta", u"2:20:Alfa", u"3:30:gama", u"4:40:delta"}));
}

TEST_F(QueryToTempTable, ATableIsRebuiltFromScratchForEachCopy) {
  // Gives the table a field, an index and a posted row, and leaves it open, so the first copy
  // meets a table already in use.
  table_->AddField(u"ANTIGO", TNqFieldType::ftString, 10, true);
  table_->AddIndex(u"IdxAntigo", u"ANTIGO", TNqIndexOptions{});
  table_->Open();
  table_->Append();
  table_->FieldByName(u"ANTIGO")->SetAsString(u"x");
  table_->Post();

  TNqQueryConverter::Convert(NewQuery(u"select ID, LOTE from LOTE where ID > 20 order by ID"), table_, u"LOTE");
  // The second copy differs in rows and has no index fields, so Idx1, the rows for 30 and 40 or a
  // continued numbering from the first copy would all show up below.
  TNqQueryConverter::Convert(NewQuery(u"select ID, LOTE from LOTE where ID <= 20 order by ID"), table_, u"");
  EXPECT_EQ(table_->FindField(u"ANTIGO"), nullptr);
  ASSERT_EQ(table_->IndexDefs()->Count(), 1);
  EXPECT_EQ(table_->IndexFieldNames(), u"");
  EXPECT_EQ(Rows(), (std::vector<String>{u"1:10:beta", u"2:20:Alfa"}));
}

TEST_F(QueryToTempTable, MissingObjectsAndSourceErrorsReachTheCaller) {
  TNqCustomQuery* query = NewQuery(u"select ID, LOTE from LOTE");
  EXPECT_EQ(RaisedMessage([&] { TNqQueryConverter::Convert(nullptr, table_, u""); }), u"Query not assigned.");
  EXPECT_EQ(RaisedMessage([&] { TNqQueryConverter::Convert(query, nullptr, u""); }), u"TempTable not assigned.");
  // With both missing, the query is reported first.
  EXPECT_EQ(RaisedMessage([&] { TNqQueryConverter::Convert(nullptr, nullptr, u""); }), u"Query not assigned.");
  // The missing table is detected before the query is opened.
  EXPECT_FALSE(query->Active());

  TNqCustomQuery* broken = NewQuery(u"select NADA from LOTE");
  EXPECT_THROW(TNqQueryConverter::Convert(broken, table_, u""), Exception);
  // The source failed before any field was added to the table.
  EXPECT_EQ(table_->FieldCount(), 0);
  // An index on a field the source lacks fails when the table opens.
  EXPECT_THROW(TNqQueryConverter::Convert(query, table_, u"NADA"), Exception);
  EXPECT_FALSE(table_->Active());
}
