/*
 * Exercises an in-memory dataset through its public calls: index orders, ranges, key searches,
 * filters, edit states with their events, the change log, and loading in packets. Most tests fill
 * the fixture's table with Open(n), where ID counts from 0, GRP is the last digit of ID and NAME
 * is N with the ID in four digits, so expected rows follow from the ID. Filled rows count as
 * inserts in the change log, so tests about changes merge it first. Small subclasses load packets,
 * refuse backward moves or count the notifications a data link gets.
 */
#include "platform/db/MemDataSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DbTestUtil.h"
#include "platform/db/DataSource.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

TEST_F(MemTableTest, DescendingStringIndexShowsHighestNameFirst) {
  Open(1000);
  ds->AddIndex(u"ixNameDesc", u"NAME", {TIndexOption::ixDescending});
  ds->SetIndexName(u"ixNameDesc");
  ds->First();
  // Names are padded to four digits, so text order and number order agree and N0999 is the highest
  // of the 1000 rows.
  EXPECT_EQ(F(u"NAME").AsString(), u"N0999");
  EXPECT_EQ(F(u"ID").AsInteger(), 999);
  ds->Last();
  EXPECT_EQ(F(u"NAME").AsString(), u"N0000");
  // Back to the natural order.
  ds->SetIndexName(String());
  ds->First();
  EXPECT_EQ(F(u"ID").AsInteger(), 0);
  EXPECT_EQ(ds->RecordCount(), 1000);
}

TEST_F(MemTableTest, RangeOnFirstIndexFieldGivesExactlyTheRowsInRange) {
  Open(1000);
  ds->SetIndexFieldNames(u"GRP;NAME");
  // One value per bound limits only GRP, the first index field; NAME stays free, so groups 3, 4
  // and 5 come in whole, 100 rows each.
  ds->SetRange({Variant(3)}, {Variant(5)});
  int count = 0;
  // Walking the rows counts them apart from RecordCount, so a range that one of the two ignored
  // would show up.
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const int grp = F(u"GRP").AsInteger();
    EXPECT_GE(grp, 3);
    EXPECT_LE(grp, 5);
    ++count;
  }
  EXPECT_EQ(count, 300);
  EXPECT_EQ(ds->RecordCount(), 300);
  ds->First();
  EXPECT_EQ(F(u"NAME").AsString(), u"N0003");
  ds->Last();
  // Rows go by GRP first and NAME second: the range starts at the lowest name of group 3 and ends
  // at the highest of group 5, N0995.
  EXPECT_EQ(F(u"NAME").AsString(), u"N0995");
  // Keys given as text are converted to the field's type.
  ds->SetRange({Variant(u"7")}, {Variant(u"7")});
  // The new range replaces the old one with no CancelRange between them; group 7 alone holds 100
  // rows.
  EXPECT_EQ(ds->RecordCount(), 100);
  ds->CancelRange();
  EXPECT_EQ(ds->RecordCount(), 1000);
}

TEST_F(MemTableTest, FindKeyOnPartialKeyLandsOnFirstMatch) {
  Open(1000);
  ds->SetIndexFieldNames(u"GRP;NAME");
  // With one value for a two-field index only GRP is compared, and the lowest NAME within group 4
  // is N0004.
  EXPECT_TRUE(ds->FindKey({Variant(4)}));
  EXPECT_EQ(F(u"NAME").AsString(), u"N0004");
  EXPECT_TRUE(ds->FindKey({Variant(4), Variant(u"N0504")}));
  EXPECT_EQ(F(u"ID").AsInteger(), 504);
  // A missing key leaves the cursor alone.
  EXPECT_FALSE(ds->FindKey({Variant(42)}));
  EXPECT_EQ(F(u"ID").AsInteger(), 504);
  // Nearest: the first at or after the key, else the last record.
  ds->FindNearest({Variant(4), Variant(u"N0505")});
  // N0505 is in group 5, so the key (4, N0505) has no row. Group 4 goes from N0504 to N0514, and
  // the latter is the first at or after the key.
  EXPECT_EQ(F(u"ID").AsInteger(), 514);
  ds->FindNearest({Variant(99)});
  // No group reaches 99, so the search falls back to the last row in index order, the highest name
  // of group 9.
  EXPECT_EQ(F(u"ID").AsInteger(), 999);
  // Through the key buffer: only the first field assigned.
  ds->SetKey();
  // After SetKey this write fills the search key and not the record. GotoKey then looks for group
  // 7 alone, lands on its lowest name, ID 7, and returns the dataset to browse state.
  F(u"GRP").SetAsInteger(7);
  EXPECT_TRUE(ds->GotoKey());
  EXPECT_EQ(F(u"ID").AsInteger(), 7);
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
}

TEST_F(MemTableTest, KeySearchesNeedAnIndex) {
  Open(3);
  EXPECT_THAT(ErrorOf([&] { ds->FindKey({Variant(1)}); }), HasSubstr("No index currently active"));
  // An unknown field is reported with the dataset's name in front, an unknown index without it.
  EXPECT_THAT(ErrorOf([&] { ds->SetIndexFieldNames(u"NOPE"); }), "Tabela: Field 'NOPE' not found");
  EXPECT_THAT(ErrorOf([&] { ds->SetIndexName(u"ixMissing"); }), "Index 'ixMissing' not found");
  // A failed switch keeps the order in use.
  EXPECT_TRUE(ds->IndexFieldNames().empty());
}

TEST_F(MemTableTest, CalcFieldsRunOncePerRecordRead) {
  auto* twice = new TIntegerField(owner.get());
  twice->SetFieldName(u"TWICE");
  twice->SetFieldKind(TFieldKind::fkCalculated);
  // The three stored columns get field objects by hand, beside TWICE, which is calculated and has
  // no column definition.
  for (const char16_t* name : {u"ID", u"GRP", u"NAME"}) ds->FieldDefs().Find(name)->CreateField(owner.get());
  twice->SetDataSet(ds);
  int calls = 0;
  ds->OnCalcFields = [&](TDataSet& d) {
    ++calls;
    d.FieldByName(u"TWICE")->SetAsInteger(d.FieldByName(u"ID")->AsInteger() * 2);
  };
  ds->CreateDataSet();
  Fill(10);
  ds->First();
  // Filling and positioning have already run the handler, so the count restarts just before the
  // walk.
  calls = 0;
  std::vector<int> seen;
  for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(twice->AsInteger());
  // Ten reads are counted: the First that opens the loop and nine successful moves. The tenth Next
  // finds no record and calculates nothing.
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
  // Reading fields, Eof and a failed move recompute nothing.
  calls = 0;
  (void)twice->AsInteger();
  // The walk ended at Eof, so this Next has nowhere to go and must not run the handler again.
  ds->Next();
  EXPECT_EQ(calls, 0);
  // Writing a calculated field outside the calculation pass is refused in browse state.
  EXPECT_THAT(ErrorOf([&] { twice->SetAsInteger(1); }), "Tabela: Dataset not in edit or insert mode");
}

TEST_F(MemTableTest, IntegerFieldBoundsRaiseAllowedRange) {
  Open(1);
  auto* id = dynamic_cast<TIntegerField*>(&F(u"ID"));
  ASSERT_NE(id, nullptr);
  // Only the maximum is set; the untouched minimum takes part as 0, which is why the messages say
  // 0 to 10 and why -1 is refused.
  id->SetMaxValue(10);
  ds->Edit();
  struct Case {
    std::function<void()> write;
    std::string message;
  };
  // Each way of writing meets the same check. 2147483648 is one more than a 32-bit integer holds,
  // so it has to be refused before any narrowing, and 10.6 is rounded to 11 before the comparison,
  // where cutting it to 10 would let it pass.
  const std::vector<Case> cases = {
      {[&] { id->SetAsLargeInt(std::int64_t{1} << 31); },
       "2147483648 is not a valid value for field 'ID'. The allowed range is 0 to 10"},
      {[&] { id->SetValue(Variant(2147483648LL)); }, "allowed range is 0 to 10"},
      {[&] { id->SetAsInteger(11); }, "11 is not a valid value for field 'ID'"},
      {[&] { id->SetAsString(u"-1"); }, "allowed range"},
      {[&] { id->SetAsFloat(10.6); }, "11 is not a valid value"},
  };
  // A refused write leaves the record in edit state, so the cases can follow one another, and the
  // valid 10 after them is still accepted.
  for (const Case& c : cases) EXPECT_THAT(ErrorOf(c.write), HasSubstr(c.message));
  id->SetAsInteger(10);
  EXPECT_EQ(id->AsInteger(), 10);
  // Without bounds the type's own range applies.
  id->SetMaxValue(0);
  // With both bounds at 0 no limit is in force but that of the 32-bit type, so the same value is
  // now refused with a different range.
  EXPECT_THAT(ErrorOf([&] { id->SetAsLargeInt(std::int64_t{1} << 31); }),
              HasSubstr("The allowed range is -2147483648 to 2147483647"));
}

TEST_F(MemTableTest, StateMachineErrors) {
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;
  };
  // The actions are closures because what they raise depends on the state they run in: this list
  // has to run before CreateDataSet opens the table.
  const std::vector<Case> closed = {
      {"First", [&] { ds->First(); }, "Tabela: Cannot perform this operation on a closed dataset"},
      {"Edit", [&] { ds->Edit(); }, "Tabela: Cannot perform this operation on a closed dataset"},
      {"Next", [&] { ds->Next(); }, "Tabela: Cannot perform this operation on a closed dataset"},
      {"Delete", [&] { ds->Delete(); }, "Tabela: Cannot perform this operation on a closed dataset"},
  };
  for (const Case& c : closed) EXPECT_EQ(ErrorOf(c.action), c.message) << c.what;

  // The table is now open but holds no row, the state the second list expects.
  ds->CreateDataSet();
  // Delete complains about the missing record, while posting, clearing and writing complain about
  // the state, since the dataset is only browsing. Renaming a field is refused because the dataset
  // is open.
  const std::vector<Case> empty = {
      {"Delete", [&] { ds->Delete(); }, "Tabela: Cannot perform this operation on an empty dataset"},
      {"Post", [&] { ds->Post(); }, "Tabela: Dataset not in edit or insert mode"},
      {"ClearFields", [&] { ds->ClearFields(); }, "Tabela: Dataset not in edit or insert mode"},
      {"write", [&] { ds->FieldByName(u"ID")->SetAsInteger(1); }, "Tabela: Dataset not in edit or insert mode"},
      {"missing field", [&] { ds->FieldByName(u"NOPE"); }, "Tabela: Field 'NOPE' not found"},
      {"FieldDefs while open", [&] { ds->FieldByName(u"ID")->SetFieldName(u"X"); },
       "Tabela: Cannot perform this operation on an open dataset"},
  };
  for (const Case& c : empty) EXPECT_EQ(ErrorOf(c.action), c.message) << c.what;
  // Edit on an empty dataset inserts.
  ds->Edit();
  // With no record to edit, Edit switches to insert state; cancelling then leaves the table as
  // empty as before.
  EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
  ds->Cancel();
  EXPECT_TRUE(ds->IsEmpty());
}

TEST_F(MemTableTest, EditingFiresEventsInOrder) {
  Open(3);
  std::vector<std::string> log;
  // The handler captures `name` by value, as the parameter is gone by the time the event fires;
  // `log` is captured by reference and outlives the calls made here.
  auto note = [&](const char* name) { return [&log, name](TDataSet&) { log.push_back(name); }; };
  ds->BeforeInsert = note("BeforeInsert");
  ds->AfterInsert = note("AfterInsert");
  ds->OnNewRecord = [&](TDataSet& d) {
    log.push_back("OnNewRecord");
    d.FieldByName(u"GRP")->SetAsInteger(77);
  };
  ds->BeforePost = note("BeforePost");
  ds->AfterPost = note("AfterPost");
  ds->BeforeEdit = note("BeforeEdit");
  ds->AfterEdit = note("AfterEdit");
  ds->BeforeCancel = note("BeforeCancel");
  ds->AfterCancel = note("AfterCancel");
  ds->BeforeDelete = note("BeforeDelete");
  ds->AfterDelete = note("AfterDelete");
  ds->BeforeScroll = note("BeforeScroll");
  ds->AfterScroll = note("AfterScroll");

  ds->Append();
  EXPECT_FALSE(ds->Modified());  // OnNewRecord values do not count as changes
  F(u"ID").SetAsInteger(3);
  ds->Post();
  // ElementsAre demands this exact sequence. The scroll pair belongs to the insert, which leaves
  // the current record, and the later Post adds no scroll of its own.
  EXPECT_THAT(log, ElementsAre("BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                               "BeforePost", "AfterPost"));
  EXPECT_EQ(F(u"GRP").AsInteger(), 77);
  EXPECT_EQ(ds->RecordCount(), 4);

  log.clear();
  // The cursor is still on the appended row, so this edit and its cancel concern that row and
  // cause no scroll events.
  ds->Edit();
  F(u"NAME").SetAsString(u"changed");
  ds->Cancel();
  EXPECT_THAT(log, ElementsAre("BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"));
  // The appended row never got a NAME, so undoing the edit brings back an empty text.
  EXPECT_EQ(F(u"NAME").AsString(), u"");

  log.clear();
  ds->First();
  ds->Delete();
  // The first scroll pair comes from First. Deleting moves to another record, so its own scroll
  // events are interleaved with the delete events.
  EXPECT_THAT(log, ElementsAre("BeforeScroll", "AfterScroll", "BeforeDelete", "BeforeScroll", "AfterDelete",
                               "AfterScroll"));
  // Once ID 0 is deleted the row after it becomes current. Three filled rows, one appended and one
  // deleted leave three.
  EXPECT_EQ(F(u"ID").AsInteger(), 1);
  EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(MemTableTest, ScrollingPostsModifiedRecordAndCancelsUntouchedOne) {
  Open(3);
  ds->Edit();
  F(u"NAME").SetAsString(u"edited");
  ds->Next();  // posts
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
  ds->First();
  EXPECT_EQ(F(u"NAME").AsString(), u"edited");
  // Nothing is written to this new record, so moving away drops it where the modified record above
  // was posted; a posted insert would have made the count 4.
  ds->Insert();
  ds->Next();  // nothing written: the insert is dropped
  EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(MemTableTest, InsertGoesBeforeCurrentRecordInNaturalOrder) {
  Open(3);
  ds->Next();  // on ID 1
  ds->Insert();
  F(u"ID").SetAsInteger(100);
  ds->Post();
  EXPECT_EQ(F(u"ID").AsInteger(), 100);
  // The new row takes its place before the row that was current, ID 1. Natural order is therefore
  // a position that Insert chooses, neither the order of ID nor that of arrival.
  EXPECT_THAT(Column(u"ID"), ElementsAre(u"0", u"100", u"1", u"2"));
  EXPECT_EQ(ds->RecNo(), 4);  // the walk ends on the last record
}

TEST_F(MemTableTest, NavigationFlagsAndRecNo) {
  ds->CreateDataSet();
  // With no rows both ends are reached at once, and RecNo gives -1 where it otherwise counts from
  // 1.
  EXPECT_TRUE(ds->Bof());
  EXPECT_TRUE(ds->Eof());
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_EQ(ds->RecNo(), -1);
  Fill(5);
  ds->First();
  EXPECT_TRUE(ds->Bof());
  EXPECT_FALSE(ds->Eof());
  // MoveBy returns how far it really moved: three steps from record 1 reach record 4.
  EXPECT_EQ(ds->MoveBy(3), 3);
  EXPECT_EQ(ds->RecNo(), 4);
  // Only record 5 is left, so a request for ten moves one step, sets Eof and stays on that last
  // record.
  EXPECT_EQ(ds->MoveBy(10), 1);
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(F(u"ID").AsInteger(), 4);
  // The cursor was on record 5 with Eof set; stepping back clears the flag and reaches record 4.
  ds->Prior();
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(ds->RecNo(), 4);
  ds->SetRecNo(2);
  EXPECT_EQ(F(u"ID").AsInteger(), 1);
  ds->SetRecNo(99);  // no such record: stays
  EXPECT_EQ(F(u"ID").AsInteger(), 1);
}

TEST_F(MemTableTest, BookmarksReturnToTheirRow) {
  Open(10);
  ds->MoveBy(4);
  const TBookmark mark = ds->Bookmark();
  ds->Last();
  ds->GotoBookmark(mark);
  EXPECT_EQ(F(u"ID").AsInteger(), 4);
  // Bookmarks survive an index change.
  ds->AddIndex(u"ixDesc", u"ID", {TIndexOption::ixDescending});
  ds->SetIndexName(u"ixDesc");
  ds->First();
  ds->SetBookmark(mark);
  EXPECT_EQ(F(u"ID").AsInteger(), 4);
  // The lambda moves to the top of the descending order and leaves the cursor there, so `first`
  // marks ID 9.
  const TBookmark first = [&] { ds->First(); return ds->Bookmark(); }();
  // Bookmarks are compared by place in the order in use, not by ID or by age.
  EXPECT_GT(ds->CompareBookmarks(mark, first), 0);  // in descending order 9 comes first
  ds->GotoBookmark(mark);
  ds->Delete();
  // Deleting the row makes its bookmark invalid for good: going to it raises an error instead of
  // landing on a neighbour.
  EXPECT_FALSE(ds->BookmarkValid(mark));
  EXPECT_EQ(ErrorOf([&] { ds->GotoBookmark(mark); }), "Tabela: Record not found");
}

TEST_F(MemTableTest, FilterTextAndOnFilterRecordHideRecords) {
  Open(100);
  ds->SetFilter(u"GRP = 3 and NAME >= 'N0050'");
  ds->SetFiltered(true);
  // Group 3 holds IDs ending in 3, and the name limit cuts off those below 50.
  EXPECT_THAT(Column(u"ID"), ElementsAre(u"53", u"63", u"73", u"83", u"93"));
  EXPECT_EQ(ds->RecordCount(), 5);
  ds->First();
  ds->Next();
  // RecNo counts the shown rows alone: ID 63 is the second of the five.
  EXPECT_EQ(ds->RecNo(), 2);

  ds->OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName(u"ID")->AsInteger() % 2 == 1; };
  ds->SetFilter(u"GRP = 3 or GRP = 4");
  // The text and the handler both have to accept a row. The text lets 20 rows through; IDs of
  // group 3 are all odd and those of group 4 all even, so the 10 left are group 3.
  EXPECT_EQ(ds->RecordCount(), 10);  // the odd ones of groups 3 and 4
  ds->First();
  EXPECT_EQ(F(u"ID").AsInteger(), 3);

  ds->OnFilterRecord = nullptr;
  ds->SetFilterOptions({TFilterOption::foCaseInsensitive});
  ds->SetFilter(u"name = 'n001*'");
  EXPECT_THAT(Column(u"ID"), ElementsAre(u"10", u"11", u"12", u"13", u"14", u"15", u"16", u"17", u"18", u"19"));
  ds->SetFilterOptions({TFilterOption::foCaseInsensitive, TFilterOption::foNoPartialCompare});
  // The star is now compared as a character, and no NAME contains one.
  EXPECT_EQ(ds->RecordCount(), 0);

  // A text that cannot be parsed raises from SetFilter itself while filtering is on, not at a
  // later move.
  EXPECT_THAT(ErrorOf([&] { ds->SetFilter(u"GRP = = 3"); }), HasSubstr("Filter expression incorrectly formatted"));
  ds->SetFiltered(false);
  EXPECT_EQ(ds->RecordCount(), 100);
}

TEST_F(MemTableTest, EditedRecordStaysVisibleUntilNextMove) {
  Open(10);
  ds->SetFilter(u"GRP < 5");
  ds->SetFiltered(true);
  ds->Edit();
  F(u"GRP").SetAsInteger(9);
  ds->Post();
  EXPECT_EQ(F(u"ID").AsInteger(), 0);  // still current
  // Reading the column moves through the rows, and the filter is applied to ID 0 again: its GRP is
  // 9 now, so it drops out.
  EXPECT_THAT(Column(u"ID"), ElementsAre(u"1", u"2", u"3", u"4"));
}

TEST_F(MemTableTest, LocateWithOptions) {
  Open(30);
  struct Case {
    const char16_t* fields;
    std::vector<Variant> values;
    TLocateOptions options;
    int expectedId;  // -1: not found
  };
  // A partial key N002 lands on the first name with that start, N0020; compared whole, it equals
  // none. Key values are converted to the field's type, so the text 25 and the float 12.0 find
  // integers. Row 26 is in group 6, so the pair with 5 fails, and the blank after the semicolon
  // does no harm.
  const std::vector<Case> cases = {
      {u"NAME", {Variant(u"N0017")}, {}, 17},
      {u"NAME", {Variant(u"n0017")}, {}, -1},
      {u"NAME", {Variant(u"n0017")}, {TLocateOption::loCaseInsensitive}, 17},
      {u"NAME", {Variant(u"N002")}, {TLocateOption::loPartialKey}, 20},
      {u"NAME", {Variant(u"N002")}, {}, -1},
      {u"GRP;ID", {Variant(5), Variant(u"25")}, {}, 25},
      {u"GRP; ID", {Variant(5), Variant(26)}, {}, -1},
      {u"ID", {Variant(12.0)}, {}, 12},
  };
  for (const Case& c : cases) {
    // Record 3 is ID 2, the value expected after a search that finds nothing: a failed Locate must
    // leave the cursor here.
    ds->SetRecNo(3);
    const bool found = ds->Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.expectedId >= 0) << StringToUtf8(c.fields);
    EXPECT_EQ(F(u"ID").AsInteger(), found ? c.expectedId : 2) << StringToUtf8(c.fields);
  }
  // Through an index on the key field.
  ds->SetIndexFieldNames(u"NAME");
  EXPECT_TRUE(ds->Locate(u"NAME", Variant(u"N0029"), {}));
  EXPECT_EQ(F(u"ID").AsInteger(), 29);
  EXPECT_EQ(ds->Lookup(u"ID", {Variant(7)}, u"NAME").ToString(), u"N0007");
  EXPECT_EQ(F(u"ID").AsInteger(), 29);  // Lookup does not move
}

TEST_F(MemTableTest, ChangeLogKeepsOriginalValuesAndReverts) {
  Open(3);
  // Rows added by the fill are inserts in the log until a merge makes them the unmodified base
  // that later changes are measured from.
  EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::usInserted);
  ds->MergeChangeLog();
  EXPECT_EQ(ds->ChangeCount(), 0);
  EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::usUnmodified);

  ds->Edit();
  F(u"NAME").SetAsString(u"first edit");
  // During the edit the old value is what the row held before it.
  EXPECT_EQ(F(u"NAME").OldValue().ToString(), u"N0000");
  ds->Post();
  ds->Edit();
  F(u"NAME").SetAsString(u"second edit");
  ds->Post();
  EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::usModified);
  // After two posted edits the old value still goes back to the last merge, not to the first edit.
  EXPECT_EQ(F(u"NAME").OldValue().ToString(), u"N0000");
  EXPECT_EQ(F(u"NAME").NewValue().ToString(), u"second edit");
  EXPECT_TRUE(F(u"ID").NewValue().IsEmpty());  // unchanged field
  ds->Next();
  ds->Delete();
  ds->Append();
  F(u"ID").SetAsInteger(9);
  ds->Post();
  // An inserted row has no earlier state, so its old value is null.
  EXPECT_TRUE(F(u"ID").OldValue().IsNull());
  // One modified, one deleted and one inserted row make three changes, while the row count stays
  // at 3 - 1 + 1 = 3.
  EXPECT_EQ(ds->ChangeCount(), 3);
  EXPECT_EQ(ds->RecordCount(), 3);

  ds->CancelUpdates();
  EXPECT_EQ(ds->ChangeCount(), 0);
  // All three kinds are undone together: the name is restored, the deleted row returns to its old
  // place and the appended row is gone.
  EXPECT_THAT(Column(u"NAME"), ElementsAre(u"N0000", u"N0001", u"N0002"));

  ds->First();
  ds->Edit();
  F(u"NAME").SetAsString(u"x");
  ds->Post();
  // Only the current row goes back here, and as it was the one change, the log is empty again.
  ds->RevertRecord();
  EXPECT_EQ(F(u"NAME").AsString(), u"N0000");
  EXPECT_EQ(ds->ChangeCount(), 0);
}

// Rows of group 0 changed every way (an edit, an insert, a deletion, and a row moved out of the
// group or into it) beside changes of the other groups: only group 0's changes are undone, as
// the row stands or as it was, the current record staying current; a record being edited keeps
// its buffer and its row.
TEST_F(MemTableTest, RevertRowsUndoesTheChangesOfTheMatchingRowsAlone) {
  Open(6);  // GRP 0 to 5
  ds->MergeChangeLog();
  // ASSERT_TRUE returns from the function around it, so the lambda must return void. Locating by
  // ID first makes each edit independent of where the last one left the cursor.
  const auto edit = [&](int id, StringView field, const Variant& value) {
    ASSERT_TRUE(ds->Locate(u"ID", Variant(id), {}));
    ds->Edit();
    F(field).SetAsVariant(value);
    ds->Post();
  };
  edit(0, u"NAME", Variant(u"edited"));
  edit(1, u"GRP", Variant(0));   // into group 0
  edit(2, u"NAME", Variant(u"other"));
  edit(3, u"GRP", Variant(7));   // out of group 3
  ds->AppendRecord({Variant(10), Variant(0), Variant(u"new 0")});
  ds->AppendRecord({Variant(11), Variant(5), Variant(u"new 5")});
  ASSERT_TRUE(ds->Locate(u"ID", Variant(4), {}));
  ds->Edit();
  F(u"GRP").SetAsInteger(0);
  ds->Post();
  ds->Delete();  // row 4, in group 0 when deleted
  // The cursor is put on a changed row outside group 0, so the next checks can tell that the
  // revert neither moved it nor touched its change.
  ASSERT_TRUE(ds->Locate(u"ID", Variant(2), {}));

  ds->RevertRows(u"GRP", {Variant(0)});
  EXPECT_EQ(F(u"ID").AsInteger(), 2);
  // Rows 0 and 1 have their old values, the new row 10 is gone, and row 4 is back, although it was
  // in group 0 only at its deletion.
  EXPECT_THAT(Column(u"NAME"), ElementsAre(u"N0000", u"N0001", u"other", u"N0003", u"N0004", u"N0005", u"new 5"));
  EXPECT_THAT(Column(u"GRP"), ElementsAre(u"0", u"1", u"2", u"7", u"4", u"5", u"5"));
  // What remains is the edit of row 2, the move of row 3 to group 7 and the inserted row 11.
  EXPECT_EQ(ds->ChangeCount(), 3);

  // Matched as it was: row 3 left group 3.
  ds->RevertRows(u"GRP", {Variant(3)});
  EXPECT_THAT(Column(u"GRP"), ElementsAre(u"0", u"1", u"2", u"3", u"4", u"5", u"5"));

  // A record being edited keeps its edit; the rows behind it go back.
  ASSERT_TRUE(ds->Locate(u"ID", Variant(2), {}));
  ds->Edit();
  F(u"NAME").SetAsString(u"editing");
  // Both values must match, and they name the very row being edited: its state and buffer stay, so
  // the Post below still writes the new name.
  ds->RevertRows(u"GRP;ID", {Variant(2), Variant(2)});
  EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
  ds->Post();
  ds->RevertRows(u"GRP;ID", {Variant(5), Variant(11)});
  EXPECT_THAT(Column(u"NAME"), ElementsAre(u"N0000", u"N0001", u"editing", u"N0003", u"N0004", u"N0005"));
  // Reverting row 11 removed the last insert, which leaves only the change just posted on row 2.
  EXPECT_EQ(ds->ChangeCount(), 1);
}

// The rows whose deletion waits in the change log, as their source holds them: a row changed
// before its deletion shows its values from before the change; a row inserted and deleted since,
// a deletion undone and a merged one are no part of it.
TEST_F(MemTableTest, DeletedRowsGiveTheValuesTheSourceHoldsUntilTheLogIsApplied) {
  Open(5);
  ds->MergeChangeLog();
  const auto remove = [&](int id) {
    ASSERT_TRUE(ds->Locate(u"ID", Variant(id), {}));
    ds->Delete();
  };
  ASSERT_TRUE(ds->Locate(u"ID", Variant(3), {}));
  ds->Edit();
  F(u"NAME").SetAsString(u"edited");
  F(u"GRP").SetAsInteger(7);
  ds->Post();
  remove(3);
  remove(1);
  remove(4);
  ds->AppendRecord({Variant(10), Variant(0), Variant(u"new")});
  // A row that was inserted and deleted since the merge was never at the source, so it must not be
  // listed below.
  remove(10);
  ds->RevertRows(u"ID", {Variant(4)});
  const auto deleted = [&](StringView fields) {
    std::vector<String> out;
    for (const std::vector<Variant>& row : ds->DeletedRows(fields)) {
      String line;
      // Values are joined with a bar in the order the fields were asked for, giving one comparable
      // text per row.
      for (const Variant& value : row) line += (line.empty() ? u"" : u"|") + value.ToString();
      out.push_back(line);
    }
    return out;
  };
  // The rows come in their natural order, 1 before 3, though 3 was deleted first. Row 3 shows
  // N0003 and group 3, not the edit made before its deletion.
  EXPECT_THAT(deleted(u"NAME;ID;GRP"), ElementsAre(u"N0001|1|1", u"N0003|3|3"));
  EXPECT_THAT(ErrorOf([&] { ds->DeletedRows(u"ID;NOPE"); }), HasSubstr("Field 'NOPE' not found"));
  ds->MergeChangeLog();
  // Merging makes the deletions final, so none is waiting any more.
  EXPECT_THAT(deleted(u"ID"), ElementsAre());
}

TEST_F(MemTableTest, UniqueIndexRefusesDuplicateAndKeepsInsertState) {
  Open(3);
  ds->AddIndex(u"pk", u"ID", {TIndexOption::ixPrimary});
  ds->Append();
  F(u"ID").SetAsInteger(1);
  // The fill already holds ID 1, so the primary index refuses the post. The record stays in insert
  // state with its values, and changing the ID is enough to post it without another Append.
  EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Key violation.");
  EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
  F(u"ID").SetAsInteger(5);
  ds->Post();
  EXPECT_EQ(ds->RecordCount(), 4);
}

TEST_F(MemTableTest, RequiredFieldMustHaveValue) {
  // Requirements are set on the definition before opening, because the default fields are made
  // from the definitions.
  ds->FieldDefs().Find(u"NAME")->SetRequired(true);
  Open(0);
  ds->Append();
  F(u"ID").SetAsInteger(1);
  // NAME was left unwritten, so Post refuses the record; the message names the field but not the
  // dataset.
  EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Field 'NAME' must have a value");
}

TEST_F(MemTableTest, DefaultFieldsLiveWhileOpen) {
  Open(2);
  EXPECT_TRUE(ds->DefaultFields());
  EXPECT_EQ(ds->FieldCount(), 3);
  // The field is found whatever the case of the name, and FieldNo counts from 1, so the third
  // definition gives 3.
  EXPECT_EQ(ds->FieldByName(u"name")->FieldNo(), 3);
  EXPECT_EQ(ds->FieldByName(u"NAME")->Size(), 20);
  ds->Close();
  // Fields the dataset made for itself go away at Close, while the rows stay in the store.
  EXPECT_EQ(ds->FieldCount(), 0);
  // The rows survive closing.
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 2);
  ds->EmptyDataSet();
  EXPECT_TRUE(ds->IsEmpty());
}

// An emptied table keeps the cells its rows took for the next fill, and after a smaller fill no
// more than that one took; the rows that come are read as written.
TEST_F(MemTableTest, EmptyDataSetKeepsTheCellsOfTheLastFillOnly) {
  const auto cellsOf = [&] { return ds->Store().CellBytes(); };
  Open(1000);
  const std::size_t big = cellsOf();
  ds->EmptyDataSet();
  EXPECT_TRUE(ds->IsEmpty());
  // Emptying removes the rows but gives back none of the memory they took.
  EXPECT_EQ(cellsOf(), big);
  Fill(3);
  EXPECT_EQ(cellsOf(), big) << "the fill took the cells kept";
  ds->EmptyDataSet();
  const std::size_t small = cellsOf();
  EXPECT_GT(small, 0u);
  // The second emptying follows a fill of only 3 rows, so the space kept shrinks to fit that fill,
  // at most a quarter of what 1000 rows needed.
  EXPECT_LE(small * 4, big);
  Fill(2);
  // Cells are reused, so this makes sure that the new rows show their own values and nothing left
  // behind by earlier ones.
  EXPECT_EQ(Column(u"NAME"), (std::vector<String>{u"N0000", u"N0001"}));
  EXPECT_EQ(cellsOf(), small);
  ds->Close();
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 2);
}

TEST_F(MemTableTest, HiddenColumnsGetNoDefaultFieldUnlessAsked) {
  ds->FieldDefs().Find(u"GRP")->SetAttributes({TFieldAttribute::faHiddenCol});
  Open(2);
  EXPECT_EQ(ds->FindField(u"GRP"), nullptr);
  // Only ID and NAME got a field; GRP is still stored.
  EXPECT_EQ(ds->FieldCount(), 2);
  // The column still exists (unwritten here: the fields are ID and NAME): filters can read it.
  ds->SetFilter(u"GRP IS NULL");
  ds->SetFiltered(true);
  // The fill wrote through the visible fields, so GRP is null in both rows and the filter shows
  // them all.
  EXPECT_EQ(ds->RecordCount(), 2);
  ds->SetFiltered(false);
  ds->Close();
  // The switch is set while the table is closed, since the default fields are created at the next
  // Open.
  ds->FieldDefs().SetHiddenFields(true);
  ds->Open();
  EXPECT_NE(ds->FindField(u"GRP"), nullptr);
}

// A table that can only be read forward.
class ForwardOnlyTable : public TMemDataSet {
 public:
  explicit ForwardOnlyTable(TComponent* owner) : TMemDataSet(owner) {
    SetName(u"Cursor");
    SetUniDirectional(true);
    FieldDefs().Add(u"N", TFieldType::ftInteger);
  }
};

TEST(ForwardOnlyTableTest, RefusesBackwardMoves) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* ds = new ForwardOnlyTable(owner.get());
  ds->CreateDataSet();
  for (int i = 0; i < 3; ++i) ds->AppendRecord({Variant(i)});
  ds->First();
  ds->Next();
  EXPECT_TRUE(ds->IsUniDirectional());
  // The actions run one after another on the same table, and each has to raise the same error.
  for (auto action : std::vector<std::function<void()>>{[&] { ds->Prior(); }, [&] { ds->Last(); },
                                                          [&] { ds->SetRecNo(1); },
                                                          [&] { ds->GotoBookmark(ds->Bookmark()); }})
    EXPECT_EQ(ErrorOf(action), "Cursor: Operation not allowed on a unidirectional dataset");
  // After First and Next the cursor was on the second row, and four refused moves have not shifted
  // it.
  EXPECT_EQ(ds->FieldByName(u"N")->AsInteger(), 1);
}

TEST(MemDataSetFieldsTest, DefinitionsComeFromPersistentFieldsWithAutoInc) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* ds = new TMemDataSet(owner.get());
  auto* id = new TAutoIncField(owner.get());
  id->SetFieldName(u"ID");
  id->SetDataSet(ds);
  auto* name = new TStringField(owner.get());
  name->SetFieldName(u"NAME");
  name->SetSize(5);
  name->SetDataSet(ds);
  ds->CreateDataSet();
  // No definitions were added by hand; CreateDataSet derived them from the two attached fields.
  EXPECT_EQ(ds->FieldDefs().Count(), 2);
  // ID is never written: the auto-increment field numbers the rows 1 and 2 by itself.
  for (const char16_t* n : {u"abc", u"truncated"}) {
    ds->Append();
    name->SetAsString(n);
    ds->Post();
  }
  EXPECT_EQ(id->AsInteger(), 2);
  // A text longer than the field's size of 5 is cut without an error.
  EXPECT_EQ(name->AsString(), u"trunc");
  ds->First();
  EXPECT_EQ(id->AsInteger(), 1);
  // Persistent fields survive closing.
  ds->Close();
  // Fields created by the program stay with the dataset when it closes, unlike default ones.
  EXPECT_EQ(ds->FieldCount(), 2);
}

TEST_F(MemTableTest, LookupFieldReadsAnotherDataSet) {
  auto* groups = new TMemDataSet(owner.get());
  groups->FieldDefs().Add(u"CODE", TFieldType::ftInteger);
  groups->FieldDefs().Add(u"LABEL", TFieldType::ftString, 10);
  groups->CreateDataSet();
  for (int g = 0; g < 10; ++g) groups->AppendRecord({Variant(g), Variant(u"G" + IntToStr(g))});
  for (const char16_t* name : {u"ID", u"GRP", u"NAME"}) ds->FieldDefs().Find(name)->CreateField(owner.get());
  auto* label = new TStringField(owner.get());
  label->SetFieldName(u"GROUP_LABEL");
  label->SetFieldKind(TFieldKind::fkLookup);
  // The lookup takes GRP from the current record, finds the row of `groups` whose CODE equals it,
  // and shows that row's LABEL.
  label->SetKeyFields(u"GRP");
  label->SetLookupDataSet(groups);
  label->SetLookupKeyFields(u"CODE");
  label->SetLookupResultField(u"LABEL");
  label->SetDataSet(ds);
  Open(15);
  ds->SetRecNo(13);
  // Record 13 is ID 12, which is in group 2.
  EXPECT_EQ(label->AsString(), u"G2");
  // The lookup dataset does not move.
  EXPECT_EQ(groups->FieldByName(u"CODE")->AsInteger(), 9);
  delete groups;
  // Deleting the other dataset clears the field's pointer to it, so no dangling pointer remains.
  EXPECT_EQ(label->LookupDataSet(), nullptr);
}

// A dataset that loads its rows in packets, as a cached query does.
class PacketDataSet : public TMemDataSet {
 public:
  PacketDataSet(TComponent* owner, int total) : TMemDataSet(owner), total_(total) {
    FieldDefs().Add(u"N", TFieldType::ftInteger);
  }
  int fetches = 0;

 protected:
  // Loads at most 60 rows and tells whether it added any. Once all rows are loaded it answers
  // false and adds nothing, which ends the walk of the caller.
  bool FetchMoreRows() override {
    ++fetches;
    const int end = std::min(total_, loaded_ + 60);
    if (loaded_ == end) return false;
    for (; loaded_ < end; ++loaded_) LoadRow({Variant(loaded_)});
    return true;
  }
  void InternalOpen() override {
    TMemDataSet::InternalOpen();
    // The first packet comes once the base class has opened, so the dataset starts with rows to
    // stand on.
    FetchMoreRows();
  }

 private:
  int total_;
  // Counts the rows handed over so far, and so is also the value N takes in the next one.
  int loaded_ = 0;
};

TEST(PacketDataSetTest, FetchesMoreRowsWhenNavigationReachesTheEnd) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* ds = new PacketDataSet(owner.get(), 150);
  ds->Open();
  EXPECT_EQ(ds->Store().Count(), 60);
  // RecordCount reports the rows loaded so far and does not fetch the rest.
  EXPECT_EQ(ds->RecordCount(), 60);
  int seen = 0, expected = 0;
  // No First is needed, as Open leaves the cursor on the first row. Moving past row 60 has to
  // bring the next packet before Eof may be set.
  for (; !ds->Eof(); ds->Next()) {
    EXPECT_EQ(ds->FieldByName(u"N")->AsInteger(), expected++);
    ++seen;
  }
  EXPECT_EQ(seen, 150);
  EXPECT_EQ(ds->Store().Count(), 150);
  EXPECT_EQ(ds->ChangeCount(), 0);  // loaded rows are not changes
  // The packets hold 60, 60 and 30 rows.
  EXPECT_EQ(ds->fetches, 4);        // three packets and the empty answer
  // Last fetches everything at once.
  auto* other = new PacketDataSet(owner.get(), 130);
  other->Open();
  other->Last();
  // The 130 rows need three packets, and a Last that stopped after one would show 59.
  EXPECT_EQ(other->FieldByName(u"N")->AsInteger(), 129);
}

// Counts the notifications a data link receives, one counter per kind, so that a test can check
// both what is announced and how often.
class CountingLink : public TDataLink {
 public:
  int active = 0, changed = 0, scrolled = 0, editing = 0, records = 0, updates = 0;
  void Reset() { active = changed = scrolled = editing = records = updates = 0; }

 protected:
  void ActiveChanged() override { ++active; }
  void DataSetChanged() override { ++changed; }
  void DataSetScrolled(int) override { ++scrolled; }
  void EditingChanged() override { ++editing; }
  void RecordChanged(TField*) override { ++records; }
  void UpdateData() override { ++updates; }
};

TEST_F(MemTableTest, DataLinksHearStateAndDataChanges) {
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(ds);
  CountingLink link;
  link.SetDataSource(source);
  int stateChanges = 0;
  source->OnStateChange = [&](TObject*) { ++stateChanges; };
  Open(5);
  EXPECT_TRUE(link.Active());
  // The link was attached while the dataset was closed, so opening is its one change of activity.
  EXPECT_EQ(link.active, 1);
  EXPECT_EQ(source->State(), TDataSetState::dsBrowse);
  link.Reset();

  ds->Next();
  EXPECT_EQ(link.scrolled, 1);
  // The edit is started through the data source, as a control would do, and the dataset behind it
  // changes state.
  source->Edit();  // AutoEdit
  EXPECT_TRUE(link.Editing());
  EXPECT_EQ(link.records, 1);  // entering edit state
  F(u"NAME").SetAsString(u"x");
  // Each field write announces the record once more.
  EXPECT_EQ(link.records, 2);
  ds->Post();
  EXPECT_EQ(link.updates, 1);
  EXPECT_FALSE(link.Editing());
  // Entering the edit state and leaving it through Post are announced separately.
  EXPECT_EQ(link.editing, 2);

  const int changedBefore = link.changed, scrolledBefore = link.scrolled;
  ds->DisableControls();
  EXPECT_TRUE(ds->ControlsDisabled());
  for (int i = 0; i < 3; ++i) ds->Next();
  EXPECT_EQ(link.scrolled, scrolledBefore);
  ds->EnableControls();
  // Three moves made while controls were disabled sent no scroll; enabling them again sends a
  // single DataSetChanged instead.
  EXPECT_EQ(link.changed, changedBefore + 1);

  ds->Close();
  EXPECT_FALSE(link.Active());
  // Opening, editing, posting and closing each change the state, which makes at least four.
  EXPECT_GE(stateChanges, 4);
  // The data source forgets a dataset that goes away.
  delete ds;
  EXPECT_EQ(source->DataSet(), nullptr);
}

// Going back to a mark while a record is being inserted or edited, when the cancel of that record
// raises (before it cancels, or after): the rows changed since the mark go back all the same, the
// error comes out, and no mark is left standing in the store. A record whose cancel was refused
// stays in its state, to be cancelled again; one cancelled is back on the row current at the mark.
TEST_F(MemTableTest, BackToMark_ACancelThatRaisesLeavesNoMarkStanding) {
  struct Case {
    const char* name;
    bool insert;
    bool before;
  };
  // Both kinds of edit are crossed with both moments at which the cancel can raise.
  const Case cases[] = {
      {"edit refused before the cancel", false, true},
      {"insert refused before the cancel", true, true},
      {"edit refused after the cancel", false, false},
      {"insert refused after the cancel", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rounds share the fixture's table, so it is closed and the handlers of the previous round
    // are removed; a leftover one would raise again.
    ds->Close();
    ds->BeforeCancel = nullptr;
    ds->AfterCancel = nullptr;
    Open(3);
    ds->MergeChangeLog();
    ds->Next();
    // The mark is taken on ID 1, which is then deleted and left, so going back has to restore both
    // the row and the place.
    const TChangeMark mark = ds->MarkChanges();
    ds->Delete();
    ds->First();
    if (c.insert) {
      ds->Insert();
      F(u"ID").SetAsInteger(9);
    } else {
      ds->Edit();
    }
    F(u"NAME").SetAsString(u"unsaved");
    (c.before ? ds->BeforeCancel : ds->AfterCancel) = [](TDataSet&) { throw Exception(u"cancel refused"); };

    EXPECT_EQ(ErrorOf([&] { ds->BackToMark(mark); }), "cancel refused");

    EXPECT_FALSE(ds->Store().Marked());
    // The deletion is undone even though an exception passed through, leaving the log as empty as
    // at the mark.
    EXPECT_EQ(ds->ChangeCount(), 0);
    if (c.before) {
      EXPECT_EQ(ds->State(), c.insert ? TDataSetState::dsInsert : TDataSetState::dsEdit);
      ds->BeforeCancel = nullptr;
      // The refused cancel left the record in its state, and without the handler a second attempt
      // goes through.
      ds->Cancel();
    } else {
      EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
      // The cancel had taken effect before the handler raised, so the cursor could return to the
      // row current at the mark.
      EXPECT_EQ(F(u"ID").AsInteger(), 1);
    }
    // In each case the deleted row is back and the unsaved name was not stored.
    EXPECT_THAT(Column(u"NAME"), ElementsAre(u"N0000", u"N0001", u"N0002"));
  }
}

}  // namespace
