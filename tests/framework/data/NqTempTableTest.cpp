// The temporary-table component over the real back-end table: fields added by code, index
// definitions, names drawn at every open, ranges and key lookups, errors with the identity.
#include "framework/data/NqTempTable.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ConnectionTestSupport.h"
#include "framework/backend/NqDBXTempTable.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/system/NqUtils.h"
#include "platform/Strings.h"

namespace {

// The real back end, counting the rebuilds of its index definitions.
class CountingTempTable : public TDBXTempTable {
 public:
  // Tests compare this with a value read beforehand, because setting up the component may already
  // have caused rebuilds.
  int indexDefRebuilds = 0;
  void UpdateIndexDefs(TOwnedCollection* defs) override {
    ++indexDefRebuilds;
    TDBXTempTable::UpdateIndexDefs(defs);
  }
};

// The component under test is real, and so is its back end apart from the counter. The fixture
// keeps a pointer to that back end, so a test can act on the component and see what arrived below
// it.
class TempTableFixture : public ::testing::Test {
 protected:
  TempTableFixture() {
    // Has to be in place before the table is created, because the component gets its back end from
    // the factory by then; tests read backEnd_ before any open.
    factory_->makeTempTable = [this](TNqAccessOfType) {
      // A plain pointer for looking only: the returned IPtr carries the ownership, so backEnd_
      // must not be used after the table is gone.
      backEnd_ = new CountingTempTable;
      return IPtr<ITempTable>(backEnd_);
    };
    table_ = new TNqTempTable(module_);
    table_->SetName(u"ttItens");
  }
  // Deleting the module frees the table it owns. This runs before the members are destroyed, so
  // the factory is still in place when the back end goes.
  ~TempTableFixture() override { delete module_; }

  // CODIGO (integer, primary index) and NOME, open, with one row per code.
  void OpenWith(const std::vector<int>& codes) {
    table_->AddField(u"CODIGO", TNqFieldType::ftInteger, 0, true);
    table_->AddField(u"NOME", TNqFieldType::ftString, 30, false);
    // The primary index puts the rows in order of CODIGO, whatever order the codes are appended
    // in.
    table_->AddIndex(u"PK", u"CODIGO", TNqIndexOptions{TNqIndexOption::ixPrimary});
    table_->Open();
    for (int code : codes) {
      table_->Append();
      table_->FieldByName(u"CODIGO")->SetAsInteger(code);
      table_->FieldByName(u"NOME")->SetAsString(u"Item " + IntToStr(code));
      table_->Post();
    }
    table_->First();
  }
  // Walks the visible rows, so an active range limits the result. The cursor is left at the end,
  // and a test that reads a field afterwards has to position it first.
  std::vector<int> Codes() {
    std::vector<int> codes;
    for (table_->First(); !table_->Eof(); table_->Next()) codes.push_back(table_->FieldByName(u"CODIGO")->AsInteger());
    return codes;
  }

  IPtr<FakeFactory> factory_{new FakeFactory};
  ScopedFactory scoped_{factory_};
  TComponent* module_ = new TComponent(nullptr);
  CountingTempTable* backEnd_ = nullptr;
  TNqTempTable* table_ = nullptr;
};

}  // namespace

TEST_F(TempTableFixture, AddFieldReturnsTheExistingFieldOfThatNameInAnyCase) {
  TNqField* codigo = table_->AddField(u"CODIGO", TNqFieldType::ftInteger, 0, true);
  EXPECT_EQ(codigo->ClassName(), u"TNqIntegerField");
  EXPECT_EQ(codigo->Owner(), table_);
  EXPECT_TRUE(codigo->Required());
  // The type and size of the second call are ignored: the field stays an integer, and its pointer
  // is the one already handed out.
  EXPECT_EQ(table_->AddField(u"codigo", TNqFieldType::ftString, 10, false), codigo);
  TNqField* nome = table_->AddField(u"NOME", TNqFieldType::ftString, 30, false);
  EXPECT_EQ(nome->Size(), 30);
  EXPECT_EQ(table_->FieldCount(), 2);
  EXPECT_EQ(RaisedMessage([&] { table_->AddField(u"X", TNqFieldType::ftUnknown, 0, false); }),
            u"FieldClass: Tipo de Campo não suportado: ftUnknown");
  // The unsupported type is refused before anything is added, so the count is still 2.
  EXPECT_EQ(table_->FieldCount(), 2);
}

TEST_F(TempTableFixture, EveryOpenDrawsAFreshNameInTheTemporaryFolder) {
  // A drawn name is T, seven capital letters and .dtt, ten letters and a dot short of nothing
  // else: "TABCDEFG.dtt" fits, while "FIXO.dtt" does not.
  const std::regex pattern("T[A-Z]{7}\\.dtt");
  table_->AddField(u"CODIGO", TNqFieldType::ftInteger, 0, false);
  // A name set by hand does not survive: the first open already replaces it.
  table_->SetTableName(u"FIXO.dtt");
  std::set<String> names;
  for (int i = 0; i < 3; ++i) {
    table_->Open();
    const String name = table_->TableName();
    EXPECT_TRUE(std::regex_match(StringToUtf8(name), pattern)) << StringToUtf8(name);
    names.insert(name);
    EXPECT_FALSE(table_->Path().empty());
    table_->Close();
    EXPECT_EQ(table_->TableName(), name);  // closing keeps it
  }
  EXPECT_EQ(names.size(), 3u);

  std::set<String> drawn;
  // Seven free letters leave room for 26^7, about 8 billion names, so a repeat within 1000 draws
  // would point to a poor source of letters.
  for (int i = 0; i < 1000; ++i) drawn.insert(NewTempTableName());
  EXPECT_EQ(drawn.size(), 1000u);
}

TEST_F(TempTableFixture, RowsKeysRangesAndRecNo) {
  OpenWith({3, 1, 5, 2, 4});
  // Appended as 3, 1, 5, 2, 4 and read back sorted by the primary index.
  EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(table_->RecordCount(), 5);

  // A successful lookup moves the cursor to the row, which the read of NOME relies on; a key that
  // is absent gives false and no error.
  EXPECT_TRUE(table_->FindKey({Variant(4)}));
  EXPECT_EQ(table_->FieldByName(u"NOME")->AsString(), u"Item 4");
  EXPECT_FALSE(table_->FindKey({Variant(9)}));

  table_->SetRecNo(2);
  EXPECT_EQ(table_->RecNo(), 2);
  // Zero and negative record numbers are ignored without an error, so the cursor stays on record
  // 2.
  table_->SetRecNo(0);
  table_->SetRecNo(-3);
  EXPECT_EQ(table_->RecNo(), 2);
  EXPECT_EQ(table_->FieldByName(u"CODIGO")->AsInteger(), 2);

  // Both bounds belong to the range: 2 to 4 leaves the rows 2, 3 and 4.
  table_->SetRange({Variant(2)}, {Variant(4)});
  EXPECT_EQ(Codes(), (std::vector<int>{2, 3, 4}));
  table_->CancelRange();
  EXPECT_EQ(table_->RecordCount(), 5);

  // An empty text clears a string field of a temporary table.
  table_->First();
  table_->Edit();
  table_->FieldByName(u"NOME")->SetAsString(u"");
  table_->Post();
  EXPECT_TRUE(table_->FieldByName(u"NOME")->IsNull());

  table_->EmptyTable();
  EXPECT_EQ(table_->RecordCount(), 0);
}

TEST_F(TempTableFixture, AddIndexAddsOneDefinitionWithoutRebuildingTheBackEnds) {
  const int before = backEnd_->indexDefRebuilds;
  table_->AddField(u"CODIGO", TNqFieldType::ftInteger, 0, false);
  table_->AddIndex(u"IDX_COD", u"CODIGO", TNqIndexOptions{TNqIndexOption::ixUnique}, u"CODIGO");
  ASSERT_EQ(table_->IndexDefs()->Count(), 1);
  const TNqIndexDef* def = table_->IndexDefs()->Items(0);
  EXPECT_EQ(def->Name(), u"IDX_COD");
  EXPECT_EQ(def->Fields(), u"CODIGO");
  EXPECT_EQ(def->DescFields(), u"CODIGO");
  EXPECT_EQ(def->Options(), TNqIndexOptions{TNqIndexOption::ixUnique});
  // The definition is in the component's collection, yet the back end was not told to rebuild its
  // own.
  EXPECT_EQ(backEnd_->indexDefRebuilds, before);

  // A change made through the collection rebuilds them.
  table_->IndexDefs()->Add(u"IDX_2", u"CODIGO", {});
  // Checked as greater and not as one more, so the number of rebuilds for a single Add is left
  // open.
  EXPECT_GT(backEnd_->indexDefRebuilds, before);
}

TEST_F(TempTableFixture, AnotherEngineGetsTheIndexDefinitionsAgain) {
  // The definition names CODIGO before that field exists; the field is added further down, ahead
  // of the open.
  table_->IndexDefs()->Add(u"PK", u"CODIGO", TNqIndexOptions{TNqIndexOption::ixPrimary});
  const int before = backEnd_->indexDefRebuilds;
  table_->SetInternalClass(TNqAccessOfType::atKbmMemTable);  // the back end's own: nothing
  EXPECT_EQ(backEnd_->indexDefRebuilds, before);
  table_->SetInternalClass(TNqAccessOfType::atSQLMemTable);
  EXPECT_EQ(table_->InternalClass(), TNqAccessOfType::atSQLMemTable);
  EXPECT_EQ(backEnd_->GetAccessOfType(), TNqAccessOfType::atSQLMemTable);
  // Changing the engine passes the existing definitions on exactly once, without any edit of the
  // collection.
  EXPECT_EQ(backEnd_->indexDefRebuilds, before + 1);
  table_->AddField(u"CODIGO", TNqFieldType::ftInteger, 0, false);
  // Opening and posting a row shows that the table still works after the change of engine.
  table_->Open();
  table_->Append();
  table_->FieldByName(u"CODIGO")->SetAsInteger(1);
  table_->Post();
  EXPECT_EQ(table_->RecordCount(), 1);
}

TEST_F(TempTableFixture, BackEndErrorsCarryTheTablesIdentity) {
  SessionLogCapture log;
  OpenWith({1, 2});
  const String identity = ComponentIdentity(table_);
  // The table is open, so the unknown field is reported at once and not at the next open.
  const String indexError = RaisedMessage([&] { table_->SetIndexFieldNames(u"NADA"); });
  EXPECT_TRUE(StartsStr(identity + u"\r\n", indexError)) << StringToUtf8(indexError);
  EXPECT_NE(indexError.find(u"NADA"), String::npos);
  // The refused value stays in the property; the error does not bring back the earlier one.
  EXPECT_EQ(table_->IndexFieldNames(), u"NADA");

  const String rangeError = RaisedMessage([&] { table_->SetRange({Variant(u"abc")}, {Variant(u"xyz")}); });
  // Here the identity follows the message, after "No objeto: ", while the index error above starts
  // with it.
  EXPECT_TRUE(EndsStr(u"\r\nNo objeto: " + identity, rangeError)) << StringToUtf8(rangeError);
  bool logged = false;
  // SetRange also writes its error to the session log, under ObjectIdentity and the method's name.
  // Other lines may surround it, so the whole log is searched.
  for (const String& line : log.Lines())
    logged = logged || StartsStr(u"ERROR!!! " + ObjectIdentity(table_) + u".SetRange ----> ", line);
  EXPECT_TRUE(logged);
}
