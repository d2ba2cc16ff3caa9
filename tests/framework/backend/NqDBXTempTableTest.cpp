/*
 * Runs one temporary table class against two engine kinds and checks both the rows it shows and
 * the calls that reach the engine. A spy subclass wraps every engine it creates in a recorder,
 * which appends operation names to a log held by the spy, so the log carries on when the engine is
 * replaced. The fixture picks the engine kind first and then creates two fields, because a table
 * without an engine refuses to create fields. Tests drive the table through small helpers, then
 * compare row order, cursor position or call counts, often clearing the log just before the step
 * under test. One test outside the fixture covers a table that has no engine yet.
 */
#include "framework/backend/NqDBXTempTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "framework/backend/NqIndexDefs.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {

using K = TFieldInfoKind;
using T = TFieldInfoType;
using A = TNqAccessOfType;

// Forwards to a real engine and writes down which operations were called.
class RecordingMemTable : public TInterfacedObject, public IMemTable {
 public:
  // Takes over the engine reference but only borrows the log, which belongs to the spy table.
  RecordingMemTable(IPtr<IMemTable> inner, std::vector<String>* log) : inner_(std::move(inner)), log_(log) {}

  // Plain queries such as this one are forwarded without a log entry, so reading state in a test
  // does not disturb the counts.
  bool active() override { return inner_->active(); }
  // The comma operator logs first and forwards second, so a call that raises in the engine is
  // still counted. The retry test for an unknown index field depends on this.
  bool FindKey(const TKeyValues& k) override { return Call(u"FindKey"), inner_->FindKey(k); }
  TDataSet* GetDataSet() override { return inner_->GetDataSet(); }
  void DeleteTable() override { Call(u"DeleteTable"), inner_->DeleteTable(); }
  void InicializarIndicesPrimary() override { Call(u"InicializarIndicesPrimary"), inner_->InicializarIndicesPrimary(); }
  void Cancelrange() override { Call(u"Cancelrange"), inner_->Cancelrange(); }
  void First() override { Call(u"First"), inner_->First(); }
  void IndexFieldNamesDef(const String& v) override { Call(u"IndexFieldNamesDef"), inner_->IndexFieldNamesDef(v); }
  void IndexNameDef(const String& v) override { Call(u"IndexNameDef"), inner_->IndexNameDef(v); }
  void LimparIndexDefs() override { Call(u"LimparIndexDefs"), inner_->LimparIndexDefs(); }
  TIndexDef* AddIndexDefs() override { return Call(u"AddIndexDefs"), inner_->AddIndexDefs(); }
  void LimparFieldDefs() override { Call(u"LimparFieldDefs"), inner_->LimparFieldDefs(); }
  void LimparFields() override { Call(u"LimparFields"), inner_->LimparFields(); }
  void SetRange(const TKeyValues& s, const TKeyValues& e) override { Call(u"SetRange"), inner_->SetRange(s, e); }
  void EmptyTable() override { Call(u"EmptyTable"), inner_->EmptyTable(); }
  TUpdateStatus UpdateStatus() override { return inner_->UpdateStatus(); }
  int RecordCount() override { return inner_->RecordCount(); }
  void SincronizeFieldList(TStringList* l) override { Call(u"SincronizeFieldList"), inner_->SincronizeFieldList(l); }
  TBytes Bookmark() override { return inner_->Bookmark(); }
  void Last() override { Call(u"Last"), inner_->Last(); }
  void SetBookmark(const TBytes& b) override { Call(u"SetBookmark"), inner_->SetBookmark(b); }
  void FindNearest(const TKeyValues& k) override { Call(u"FindNearest"), inner_->FindNearest(k); }
  void Refresh() override { Call(u"Refresh"), inner_->Refresh(); }
  void AddIndex(const String& n, const String& f, TIndexOptions o, const String& d) override {
    Call(u"AddIndex"), inner_->AddIndex(n, f, o, d);
  }
  void PersistentFile(const String& p) override { Call(u"PersistentFile"), inner_->PersistentFile(p); }

  // A borrowed pointer for type checks. It must not be dereferenced once the table has switched to
  // another engine.
  IMemTable* Inner() const { return inner_.get(); }

 private:
  void Call(const String& name) { log_->push_back(name); }
  IPtr<IMemTable> inner_;
  std::vector<String>* log_;
};

// A temporary table whose engines record the calls they get.
class SpyTempTable : public TDBXTempTable {
 public:
  std::vector<String> log;
  // Counts exact matches since the log was last cleared. Names must be spelled as the recorder
  // writes them, for example Cancelrange and not CancelRange; a misspelt name simply counts 0.
  int Count(const String& call) const { return static_cast<int>(std::count(log.begin(), log.end(), call)); }
  // The real engine behind the recorder.
  IMemTable* Real() const { return static_cast<RecordingMemTable*>(MemTable())->Inner(); }

 protected:
  // The qualified base call builds the engine for the requested kind and the recorder goes around
  // it. Real() casts statically on the strength of this, so whatever is created here has to stay a
  // RecordingMemTable.
  IPtr<IMemTable> CreateMemTable(TNqAccessOfType Value) override {
    return IPtr<IMemTable>(new RecordingMemTable(TDBXTempTable::CreateMemTable(Value), &log));
  }
};

// Turns the outcome of an action into text, so a missing error shows up as a readable mismatch.
// Only Exception and its subclasses are caught; anything else leaves the helper and fails the
// test.
String Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

// A table with CODIGO (integer) and NOME (text) on the engine of the test's kind.
class TempTable : public ::testing::TestWithParam<TNqAccessOfType> {
 protected:
  // The order matters: choosing the kind makes an engine with no fields, so fields created earlier
  // would be refused or lost.
  void SetUp() override {
    table = IPtr<SpyTempTable>(new SpyTempTable);
    table->SetAccessOfType(GetParam());
    table->CreateField(u"tt", u"CODIGO", K::fikData, T::fitInteger);
    table->CreateField(u"tt", u"NOME", K::fikData, T::fitString);
  }

  // Used where the expected result differs between the two engines.
  bool Sql() const { return GetParam() == A::atSQLMemTable; }

  // Looks the fields up by name on every call, so it also works after a test has replaced the
  // table. When a unique index refuses the row, the caller has to Cancel before going on.
  void Add(int codigo, const String& nome) {
    table->Append();
    table->SetFieldValue(table->GetFieldByName(u"CODIGO"), codigo);
    table->SetFieldValue(table->GetFieldByName(u"NOME"), nome);
    table->Post();
  }

  // Derives the name from the code, so 7 is stored with "n7". The cursor ends on the last row
  // added.
  void OpenWith(const std::vector<int>& codes) {
    table->Open();
    for (int code : codes) Add(code, u"n" + IntToStr(code));
  }

  int Current() { return table->GetFieldValueAsInteger(table->GetFieldByName(u"CODIGO")); }

  // CODIGO of every visible row in the current order.
  std::vector<int> Codes() {
    std::vector<int> codes;
    // Walking the rows moves the cursor to the end, so a test that cares about the position must
    // check it before calling this or search again afterwards.
    for (table->First(); !table->Eof(); table->Next()) codes.push_back(Current());
    return codes;
  }

  IPtr<SpyTempTable> table;
};

// Each TEST_P body runs once per kind, and the lambda gives the runs the suffixes Kbm and SQL.
INSTANTIATE_TEST_SUITE_P(Engines, TempTable, ::testing::Values(A::atKbmMemTable, A::atSQLMemTable),
                         [](const ::testing::TestParamInfo<TNqAccessOfType>& info) {
                           return info.param == A::atKbmMemTable ? std::string("Kbm") : std::string("SQL");
                         });

}  // namespace

// ---- engine choice

TEST(TempTableWithoutEngine, HasNoDataSetAndRefusesEngineOperations) {
  // Held as the factory hands it out.
  IPtr<ITempTable> table(new TDBXTempTable);
  EXPECT_EQ(table->GetDataSet(), nullptr);
  // A kind is reported even though no engine exists, so this getter cannot be used to tell whether
  // one was created.
  EXPECT_EQ(table->GetAccessOfType(), A::atKbmMemTable);
  // These do nothing without an engine.
  table->SetIndexFieldNames(u"CODIGO");
  table->SetIndexName(u"IDX");
  table->SetPath(u"/tmp");
  // The path is kept without an engine and gains its closing slash here: "/tmp" becomes "/tmp/".
  EXPECT_EQ(table->GetPath(), u"/tmp/");
  const String refused = u"TDBXTempTable: sem engine; chame SetAccessOfType antes.";
  EXPECT_EQ(Message([&] { table->FindKey({1}); }), refused);
  EXPECT_EQ(Message([&] { table->SetActive(true); }), refused);
  EXPECT_EQ(Message([&] { table->CreateField(u"", u"A", K::fikData, T::fitInteger); }), refused);
  // Plain dataset operations raise the same error instead of dereferencing no dataset.
  EXPECT_EQ(Message([&] { table->Next(); }), refused);
  EXPECT_EQ(Message([&] { table->Eof(); }), refused);
  EXPECT_EQ(Message([&] { table->GetFieldByName(u"A"); }), refused);
}

TEST_P(TempTable, EveryAccessOfTypeMakesANewEmptyEngineOfThatKind) {
  IMemTable* first = table->Real();
  // The casts look at the engine behind the recorder, since the recorder itself is neither type.
  // Checking both kinds also rules out an engine of the wrong type.
  EXPECT_EQ(dynamic_cast<TSQLTable*>(first) != nullptr, Sql());
  EXPECT_EQ(dynamic_cast<TKbmTable*>(first) != nullptr, !Sql());

  const A other = Sql() ? A::atKbmMemTable : A::atSQLMemTable;
  table->SetAccessOfType(other);
  EXPECT_EQ(table->GetAccessOfType(), other);
  EXPECT_EQ(dynamic_cast<TSQLTable*>(table->Real()) != nullptr, !Sql());
  // The two fields from SetUp belonged to the replaced engine and are not carried over.
  EXPECT_EQ(table->GetFieldCount(), 0);

  // The same kind on a closed table still makes a new engine.
  IMemTable* second = table->Real();
  table->SetAccessOfType(other);
  // Only the addresses are compared; the replaced engine is not touched again.
  EXPECT_NE(table->Real(), second);
}

TEST_P(TempTable, AccessOfTypeOfAnOpenTable) {
  OpenWith({1, 2});
  IMemTable* engine = table->Real();
  const A other = Sql() ? A::atKbmMemTable : A::atSQLMemTable;
  // The refusal applies to a different kind only, and the checks below show that the open engine
  // survives it.
  EXPECT_EQ(Message([&] { table->SetAccessOfType(other); }), u"Feche a TempTable antes de alterar o AcccessOfType.");
  // The same kind keeps the open engine and its rows.
  table->SetAccessOfType(GetParam());
  EXPECT_EQ(table->Real(), engine);
  EXPECT_EQ(table->GetRecordCount(), 2);
}

// ---- opening and closing

TEST_P(TempTable, ClosingAnOpenTableDeletesTheEngineTableOnce) {
  OpenWith({1, 2, 3});
  table->Close();
  // The second Close finds the table already closed and must not reach the engine, so the count
  // stays at 1.
  EXPECT_EQ(table->Count(u"DeleteTable"), 1);
  table->Close();
  EXPECT_EQ(table->Count(u"DeleteTable"), 1);

  // The structure stays, the rows are gone.
  table->Open();
  EXPECT_EQ(table->GetFieldCount(), 2);
  EXPECT_EQ(table->GetRecordCount(), 0);
}

TEST_P(TempTable, OpeningOrdersByThePrimaryIndexOnlyWhenNoIndexIsSet) {
  struct Case {
    const char* what;
    bool definitionsBeforeFields;  // the engine gets definitions, not built indexes
    String indexFieldNames;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"primary index over fields", false, u"", {1, 2, 3}},
      {"primary definition before fields", true, u"", {1, 2, 3}},
      {"index field names win", false, u"NOME", {3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh table per case, because the fixture's table already has its fields and one case
    // needs the index definitions to arrive before them.
    table = IPtr<SpyTempTable>(new SpyTempTable);
    table->SetAccessOfType(GetParam());
    TNqIndexDefs defs(nullptr);
    defs.Add(u"PK", u"CODIGO", {TNqIndexOption::ixPrimary});
    if (c.definitionsBeforeFields) table->UpdateIndexDefs(&defs);
    table->CreateField(u"tt", u"CODIGO", K::fikData, T::fitInteger);
    table->CreateField(u"tt", u"NOME", K::fikData, T::fitString);
    if (!c.definitionsBeforeFields) table->UpdateIndexDefs(&defs);
    table->SetIndexFieldNames(c.indexFieldNames);
    table->Open();
    // The rows 3/a, 1/b and 2/c read 1, 2, 3 by CODIGO and 3, 1, 2 by NOME.
    Add(3, u"a");
    Add(1, u"b");
    Add(2, u"c");
    EXPECT_EQ(Codes(), c.expected);
    // A primary index is unique.
    EXPECT_EQ(Message([&] { Add(2, u"d"); }), u"Key violation.");
    // Drops the refused row that is still being edited.
    table->Cancel();
  }
}

TEST_P(TempTable, UpdateIndexDefsOfAnOpenTableRaises) {
  table->Open();
  TNqIndexDefs defs(nullptr);
  // The definitions are empty, yet the call raises: being open is enough, whatever the list holds.
  EXPECT_EQ(Message([&] { table->UpdateIndexDefs(&defs); }), u"Feche a TempTable antes de alterar os IndexDefs.");
}

// ---- ranges

TEST_P(TempTable, TheSameRangeIsAppliedOnceUntilCancelledOrReopened) {
  // Range values are matched against the fields of the current index, so CODIGO has to be selected
  // for 2 to 4 to mean codes.
  table->SetIndexFieldNames(u"CODIGO");
  OpenWith({1, 2, 3, 4, 5});
  table->SetRange({2}, {4});
  table->SetRange({2}, {4});
  // The second, equal call is answered by the table and never reaches the engine.
  EXPECT_EQ(table->Count(u"SetRange"), 1);
  EXPECT_EQ(Codes(), (std::vector<int>{2, 3, 4}));

  table->CancelRange();
  EXPECT_EQ(table->GetRecordCount(), 5);
  table->SetRange({2}, {4});
  // Cancelling also forgot the remembered values, otherwise this equal range would be skipped. The
  // log is not cleared in this test, so the counts run on as 1, 2, 3.
  EXPECT_EQ(table->Count(u"SetRange"), 2);

  table->Close();
  OpenWith({1, 2, 3, 4, 5});
  EXPECT_EQ(table->GetRecordCount(), 5);
  table->SetRange({2}, {4});
  EXPECT_EQ(table->Count(u"SetRange"), 3);
  EXPECT_EQ(table->GetRecordCount(), 3);
}

TEST_P(TempTable, ARangeOnAClosedTableIsNeitherAppliedNorRemembered) {
  table->SetIndexFieldNames(u"CODIGO");
  table->SetRange({2}, {4});
  EXPECT_EQ(table->Count(u"SetRange"), 0);
  OpenWith({1, 2, 3, 4, 5});
  table->SetRange({2}, {4});
  // Had the call on the closed table been remembered, this equal one would be taken for a repeat
  // and the count would stay 0.
  EXPECT_EQ(table->Count(u"SetRange"), 1);
}

TEST_P(TempTable, ANewRangeIsComparedValueByValueWithItsKind) {
  struct Case {
    const char* what;
    TKeyValues start1, end1, start2, end2;
    bool appliedAgain;
  };
  // The pairs are chosen to defeat looser comparisons. Joined with a separator, the single text
  // "a|1" and the two values "a", 1 would look alike; compared as text, so would 1, "1" and 1LL.
  const std::vector<Case> cases = {
      {"same values", {u"a", 1}, {u"a", 9}, {u"a", 1}, {u"a", 9}, false},
      {"same start, other end", {u"a", 1}, {u"a", 9}, {u"a", 1}, {u"a", 8}, true},
      {"texts differ in the text part only", {u"ab", 1}, {u"ab", 9}, {u"ac", 1}, {u"ac", 9}, true},
      {"texts differ in case only", {u"ab"}, {u"ab"}, {u"AB"}, {u"AB"}, true},
      {"an integer and its text", {u"a", 1}, {u"a", 9}, {u"a", u"1"}, {u"a", 9}, true},
      {"a 32-bit and a 64-bit integer", {u"a", 1}, {u"a", 9}, {u"a", 1LL}, {u"a", 9}, true},
      {"a separator inside a text", {u"a|1"}, {u"a|9"}, {u"a", 1}, {u"a", 9}, true},
      {"fewer values", {u"a", 1}, {u"a", 9}, {u"a"}, {u"a"}, true},
  };
  // The field order follows the keys above, text first and integer second; a key with one value
  // covers NOME alone.
  table->SetIndexFieldNames(u"NOME;CODIGO");
  table->Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets the previous case's range. Without it the second case would start with "a",1 to
    // "a",9 still remembered, its first call would be skipped and the count would be 1 instead of
    // 2.
    table->CancelRange();
    table->log.clear();
    table->SetRange(c.start1, c.end1);
    table->SetRange(c.start2, c.end2);
    EXPECT_EQ(table->Count(u"SetRange"), c.appliedAgain ? 2 : 1);
  }
}

TEST_P(TempTable, AnIndexChangeOnAnOpenTableCancelsAndForgetsTheRange) {
  struct Case {
    const char* what;
    // One step moves to the NOME order and the other returns to CODIGO, once through field names
    // and once through index names.
    std::function<void(SpyTempTable&)> change, back;
  };
  const std::vector<Case> cases = {
      {"index field names", [](SpyTempTable& t) { t.SetIndexFieldNames(u"NOME"); },
       [](SpyTempTable& t) { t.SetIndexFieldNames(u"CODIGO"); }},
      {"index name", [](SpyTempTable& t) { t.SetIndexName(u"IDX_NOME"); },
       [](SpyTempTable& t) { t.SetIndexName(u"IDX_CODIGO"); }},
  };
  table->AddIndex(u"IDX_CODIGO", u"CODIGO", {}, u"");
  table->AddIndex(u"IDX_NOME", u"NOME", {}, u"");
  table->SetIndexFieldNames(u"CODIGO");
  OpenWith({1, 2, 3, 4, 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.back(*table);
    table->SetRange({2}, {3});
    EXPECT_EQ(table->GetRecordCount(), 2);
    // Cleared after the range is set, so the counts below belong to the index change alone.
    table->log.clear();

    c.change(*table);
    EXPECT_EQ(table->Count(u"Cancelrange"), 1);
    // The cursor is sent to the first row once, in addition to the range being lifted.
    EXPECT_EQ(table->Count(u"First"), 1);
    EXPECT_EQ(table->GetRecordCount(), 5);

    // The same range again is applied, not skipped as if it were still there.
    c.back(*table);
    table->SetRange({2}, {3});
    // The first range was logged before the clear, so this 1 is the repeated range reaching the
    // engine.
    EXPECT_EQ(table->Count(u"SetRange"), 1);
    EXPECT_EQ(table->GetRecordCount(), 2);
    table->CancelRange();
  }
}

TEST_P(TempTable, AddingAnIndexToAnOpenTableForgetsTheRange) {
  table->SetIndexFieldNames(u"CODIGO");
  OpenWith({1, 2, 3, 4, 5});
  table->SetRange({2}, {3});
  table->AddIndex(u"IDX_NOME", u"NOME", {}, u"");
  table->SetRange({2}, {3});
  // The values are equal, but both calls arrive because adding the index made the table forget the
  // first range.
  EXPECT_EQ(table->Count(u"SetRange"), 2);
  EXPECT_EQ(table->GetRecordCount(), 2);
  // Adding the NOME index does not change the current order, so the range still applies to CODIGO.
  EXPECT_EQ(Codes(), (std::vector<int>{2, 3}));
}

// ---- indexes and keys

TEST_P(TempTable, FindKeyAndFindNearestUseTheCurrentIndex) {
  table->SetIndexFieldNames(u"CODIGO");
  OpenWith({30, 10, 20});
  EXPECT_TRUE(table->FindKey({20}));
  EXPECT_EQ(Current(), 20);
  EXPECT_FALSE(table->FindKey({25}));
  // A failed search leaves the cursor where the previous one put it.
  EXPECT_EQ(Current(), 20);
  // The nearest row is the first key not below the value: 25 gives 30 and 5 gives 10. Past the
  // last key, as with 99, it is the last row.
  table->FindNearest({25});
  EXPECT_EQ(Current(), 30);
  table->FindNearest({5});
  EXPECT_EQ(Current(), 10);
  table->FindNearest({99});
  EXPECT_EQ(Current(), 30);
}

TEST_P(TempTable, IndexFieldsAreDescendingOrCaseInsensitiveOneByOne) {
  // Before the fields exist the definitions are copied whole, case-insensitive fields included.
  table = IPtr<SpyTempTable>(new SpyTempTable);
  table->SetAccessOfType(GetParam());
  TNqIndexDefs defs(nullptr);
  TNqIndexDef* def = defs.Add(u"IDX", u"NOME;CODIGO", {});
  def->SetCaseInsFields(u"NOME");
  def->SetDescFields(u"CODIGO");
  table->UpdateIndexDefs(&defs);
  table->CreateField(u"tt", u"CODIGO", K::fikData, T::fitInteger);
  table->CreateField(u"tt", u"NOME", K::fikData, T::fitString);
  table->SetIndexName(u"IDX");
  table->Open();
  Add(1, u"b");
  Add(2, u"A");
  Add(3, u"a");
  Add(4, u"B");
  // Ignoring case, NOME forms the groups a (codes 2 and 3) and b (codes 1 and 4). Within each
  // group CODIGO descends, giving 3, 2 and then 4, 1.
  EXPECT_EQ(Codes(), (std::vector<int>{3, 2, 4, 1}));
  // A key with fewer values than the index has fields is enough, and the search lands on the first
  // row of the b group.
  EXPECT_TRUE(table->FindKey({u"B"}));
  EXPECT_EQ(Current(), 4);
}

TEST_P(TempTable, FieldNamesOfADescendingIndexSelectItOnlyOnTheSqlEngine) {
  table->AddIndex(u"IDX_DESC", u"CODIGO", {TIndexOption::ixDescending}, u"CODIGO");
  OpenWith({2, 3, 1});
  // Written in lower case on purpose: field names are matched without regard to case.
  table->SetIndexFieldNames(u"codigo");
  // The SQL engine picks up the existing descending index over that field, while the other engine
  // sorts by the field ascending.
  EXPECT_EQ(Codes(), Sql() ? (std::vector<int>{3, 2, 1}) : (std::vector<int>{1, 2, 3}));
}

TEST_P(TempTable, AUniqueIndexRefusesARepeatedKey) {
  table->AddIndex(u"UQ", u"NOME", {TIndexOption::ixUnique}, u"");
  OpenWith({1});
  // OpenWith stored code 1 as "n1", so the new row collides on NOME although its code differs.
  EXPECT_EQ(Message([&] { Add(2, u"n1"); }), u"Key violation.");
  table->Cancel();
  EXPECT_EQ(table->GetRecordCount(), 1);
}

TEST_P(TempTable, AnEmptyIndexNameChangesNothingOnTheEngine) {
  table->AddIndex(u"IDX_NOME", u"NOME", {}, u"");
  table->SetIndexName(u"IDX_NOME");
  table->Open();
  Add(1, u"c");
  Add(2, u"a");
  table->log.clear();
  table->SetIndexName(u"");
  EXPECT_EQ(table->Count(u"IndexNameDef"), 0);
  // The rows 1/c and 2/a still read in NOME order, so the index chosen earlier stays in force.
  EXPECT_EQ(Codes(), (std::vector<int>{2, 1}));
}

TEST_P(TempTable, AnUnknownIndexFieldIsTheEngineErrorAndCanBeRetried) {
  OpenWith({2, 1});
  // Only the field name is looked for, because the wording of the error belongs to each engine.
  EXPECT_NE(Message([&] { table->SetIndexFieldNames(u"NADA"); }).find(u"NADA"), String::npos);
  table->SetIndexFieldNames(u"CODIGO");
  EXPECT_EQ(Codes(), (std::vector<int>{1, 2}));
  // The failed value was not kept, so asking for it again reaches the engine again.
  table->log.clear();
  EXPECT_ANY_THROW(table->SetIndexFieldNames(u"NADA"));
  EXPECT_ANY_THROW(table->SetIndexFieldNames(u"NADA"));
  // Both failing calls are counted. If the table had kept the failed value, the second could have
  // been skipped as unchanged.
  EXPECT_EQ(table->Count(u"IndexFieldNamesDef"), 2);
}

// ---- rows

TEST_P(TempTable, AutoIncrementCountsFromOneForEveryOpening) {
  table->CreateField(u"tt", u"ID", K::fikData, T::fitAutoInc);
  // The second round repeats the opening after a Close; a counter that survived it would give 3
  // and 4 instead of 1 and 2.
  for (int round = 0; round < 2; ++round) {
    OpenWith({7, 8});
    std::vector<int> ids;
    for (table->First(); !table->Eof(); table->Next())
      ids.push_back(table->GetFieldValueAsInteger(table->GetFieldByName(u"ID")));
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    table->Close();
  }
}

TEST_P(TempTable, RowsCarryTheirUpdateStatus) {
  OpenWith({1});
  // The cursor is still on the row just posted, so this is the status of a new row.
  EXPECT_EQ(table->GetUpdateStatus(), TUpdateStatus::usInserted);
  table->EmptyTable();
  EXPECT_EQ(table->GetRecordCount(), 0);
}

TEST_P(TempTable, FetchAllStaysOnTheCurrentRow) {
  table->Open();
  table->FetchAll();  // an empty table has no row to come back to
  Add(1, u"a");
  Add(2, u"b");
  Add(3, u"c");
  table->First();
  table->Next();
  table->FetchAll();
  // Next moved from code 1 to code 2. FetchAll runs to the last row, code 3, and has to come back.
  EXPECT_EQ(Current(), 2);
  // One Last per FetchAll, including the call on the empty table.
  EXPECT_EQ(table->Count(u"Last"), 2);
}

// ---- fields

TEST_P(TempTable, TextsAreStoredWithoutTrailingBlanksAndControlCharacters) {
  struct Case {
    String written, stored;
  };
  // Only the end of the text is trimmed: leading and inner blanks stay.
  const std::vector<Case> cases = {
      {u"abc   ", u"abc"}, {u"abc\t\r\n", u"abc"}, {u"  abc", u"  abc"}, {u"a b", u"a b"}, {u"   ", u""},
  };
  table->Open();
  // The link is fetched once and stays usable for all rows while the table is open.
  TFieldLink nome = table->GetFieldByName(u"NOME");
  for (const Case& c : cases) {
    table->Append();
    table->SetFieldValueAsString(nome, c.written);
    table->Post();
    EXPECT_EQ(table->GetFieldValueAsString(nome), c.stored);
  }
}

TEST_P(TempTable, CreateFieldByKind) {
  table->CreateField(u"tt", u"CALC", K::fikCalculated, T::fitFloat);
  table->CreateField(u"tt", u"LOOK", K::fikLookup, T::fitString);
  auto* codigo = static_cast<TField*>(table->GetFieldByName(u"CODIGO"));
  auto* calc = static_cast<TField*>(table->GetFieldByName(u"CALC"));
  auto* look = static_cast<TField*>(table->GetFieldByName(u"LOOK"));
  // The component name is the prefix followed by the field name: "tt" and "CODIGO" give
  // "ttCODIGO".
  EXPECT_EQ(codigo->Name(), u"ttCODIGO");
  EXPECT_EQ(codigo->FieldKind(), TFieldKind::fkData);
  // The field is owned by the dataset, so the test must not delete it.
  EXPECT_EQ(codigo->Owner(), table->GetDataSet());
  EXPECT_EQ(calc->Name(), u"ttCALC");
  EXPECT_EQ(calc->FieldKind(), TFieldKind::fkCalculated);
  EXPECT_EQ(look->Name(), u"");
  EXPECT_TRUE(look->Lookup());
  // With no provider flags set, a lookup field is kept out of updates and key searches.
  EXPECT_TRUE(look->ProviderFlags().Empty());

  for (K kind : {K::fikInternalCalc, K::fikAggregate})
    EXPECT_EQ(Message([&] { table->CreateField(u"tt", u"X", kind, T::fitInteger); }),
              u"TDBXTempTable.CreateField: FieldKind não suportado.");
  // Two fields from SetUp plus CALC and LOOK. The refused kinds raised without leaving a field X
  // behind.
  EXPECT_EQ(table->GetFieldCount(), 4);
}

TEST_P(TempTable, SincronizeFieldListKeepsTheListedFieldsInTheirOrder) {
  table->CreateField(u"tt", u"VALOR", K::fikData, T::fitFloat);
  TStringList empty;
  table->SincronizeFieldList(&empty);
  // An empty list removes nothing.
  EXPECT_EQ(table->GetFieldCount(), 3);

  TStringList list;
  list.Add(u"valor");
  list.Add(u"CODIGO");
  table->SincronizeFieldList(&list);
  ASSERT_EQ(table->GetFieldCount(), 2);
  // The list asks for "valor" before "CODIGO", but the fields keep the table's own order. Matching
  // ignores case, and the unlisted NOME is dropped.
  EXPECT_EQ(table->xGetFieldInfo(0).FieldName, u"CODIGO");
  EXPECT_EQ(table->xGetFieldInfo(1).FieldName, u"VALOR");
}

// ---- persistent file

TEST_P(TempTable, ThePersistentFileIsThePathFollowedByTheTableName) {
  table->SetPath(u"/var/tmp/tabelas");
  EXPECT_EQ(table->GetPath(), u"/var/tmp/tabelas/");
  table->SetTableName(u"TABCDEFG.dtt");
  EXPECT_EQ(table->GetTableName(), u"TABCDEFG.dtt");
  table->SetPath(u"/var/tmp/tabelas/");
  // A path that already ends in a slash does not get a second one.
  EXPECT_EQ(table->GetPath(), u"/var/tmp/tabelas/");
  // Only this engine type exposes the file name, so the check is skipped in the SQL run.
  if (auto* kbm = dynamic_cast<TKbmTable*>(table->Real())) {
    EXPECT_EQ(kbm->PersistentFileName(), u"/var/tmp/tabelas/TABCDEFG.dtt");
  }
  // A new engine gets the name too.
  table->SetAccessOfType(A::atKbmMemTable);
  // In the SQL run this is the first engine that can show the name, which proves that the table
  // itself keeps path and name and passes them on.
  EXPECT_EQ(dynamic_cast<TKbmTable*>(table->Real())->PersistentFileName(), u"/var/tmp/tabelas/TABCDEFG.dtt");
}

TEST_P(TempTable, NeverDeletesAFileItDidNotCreate) {
  // The file exists before any table refers to it, and the table is then given exactly this path
  // and name.
  const String path = CreateTempFile(GetTempDir(), u"T", u".dtt");
  {
    // A plain table without the recorder, in its own block so that it is released before the file
    // is checked.
    IPtr<TDBXTempTable> other(new TDBXTempTable);
    other->SetAccessOfType(GetParam());
    other->CreateField(u"tt", u"CODIGO", K::fikData, T::fitInteger);
    other->SetPath(ExtractFileDir(path));
    other->SetTableName(ExtractFileName(path));
    other->Open();
    other->Close();
    // Left open on purpose, so releasing an open table is covered as well as Close.
    other->Open();
  }
  EXPECT_TRUE(FileExists(path));
  // The test made the file, so the test removes it.
  DeleteFile(path);
}
