// Locate on a dataset whose rows load in packets, as a cached query's do: the record it lands on
// against a plain scan of the rows held and of those still at the source, under long random runs
// of appends, inserts, edits of the key columns, deletions, cancels, reverts, marks gone back to or
// dropped, merges (for good or into a journal a rollback restores), a row's change merged alone,
// another order and a reopening; and how many rows it reads from the source to get there. Values
// that are no finite number (NaN, the infinities) and -0 among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DbTestUtil.h"

namespace {

// A row of the source: key K (text) and S (integer), a LABEL naming it, a value V.
struct SourceRow {
  String k;
  int s;
  int label;
  int v;
};

constexpr int kPacket = 3;

// The values V takes, by their places in the order of numbers (-0 and 0 share one): a NaN after
// every other, the infinities at the ends of the rest.
const double kValues[] = {-HUGE_VAL, -0.0, 0.0, 1, 2, HUGE_VAL, std::nan("")};
int Rank(double v) {
  if (std::isnan(v)) return 6;
  if (v == -HUGE_VAL) return 0;
  if (v == HUGE_VAL) return 5;
  return static_cast<int>(v) + 2;
}

// Rows K, S, LABEL, V read from `source` a packet at a time, the first packet at each opening.
class PacketTable : public TMemDataSet {
 public:
  PacketTable(TComponent* owner, std::vector<SourceRow> rows) : TMemDataSet(owner), source(std::move(rows)) {
    FieldDefs().Add(u"K", TFieldType::ftString, 5);
    FieldDefs().Add(u"S", TFieldType::ftInteger);
    FieldDefs().Add(u"LABEL", TFieldType::ftInteger);
    FieldDefs().Add(u"V", TFieldType::ftFloat);
  }
  std::vector<SourceRow> source;
  // The source's rows read since the opening.
  std::size_t read = 0;

 protected:
  bool FetchMoreRows() override {
    if (read == source.size()) return false;
    for (const std::size_t end = std::min(source.size(), read + kPacket); read < end; ++read) {
      const SourceRow& r = source[read];
      LoadRow({Variant(r.k), Variant(r.s), Variant(r.label), Variant(kValues[r.v])});
    }
    return true;
  }
  void InternalOpen() override {
    ClearRows();
    read = 0;
    TMemDataSet::InternalOpen();
    FetchMoreRows();
  }
};

enum Column { kK = 0, kS = 1, kLabel = 2, kV = 3 };

// A search as Locate gets it, and what it compares.
struct Probe {
  String fields;
  std::vector<int> columns;
  std::vector<Variant> values;
  bool caseInsensitive = false;
};

bool Matches(const Probe& probe, const std::vector<Variant>& row) {
  for (std::size_t i = 0; i < probe.columns.size(); ++i) {
    const Variant& cell = row[static_cast<std::size_t>(probe.columns[i])];
    if (probe.columns[i] == kV) {
      if (Rank(cell.ToDouble()) != Rank(probe.values[i].ToDouble())) return false;
    } else if (CompareVariants(cell, probe.values[i], probe.caseInsensitive && probe.columns[i] == kK) != 0) {
      return false;
    }
  }
  return true;
}

std::vector<Variant> Cells(const SourceRow& r) {
  return {Variant(r.k), Variant(r.s), Variant(r.label), Variant(kValues[r.v])};
}

class RandomRun : SeededRun {
 public:
  explicit RandomRun(std::uint32_t seed) : SeededRun(seed), owner_(std::make_unique<TComponent>(nullptr)) {
    std::vector<SourceRow> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(NewRow());
    ds_ = new PacketTable(owner_.get(), std::move(rows));
    ds_->Open();
  }

  void Run(int steps) {
    RunSteps(steps, [this](int step) {
      Step();
      std::string difference;
      for (int i = 0; i < 3 && difference.empty(); ++i) difference = Check(RandomProbe());
      if (step % 20 == 0) {
        for (const String& k : kKeys)
          for (int s = 1; s <= 3 && difference.empty(); ++s)
            difference = Check({u"K;S", {kK, kS}, {Variant(k), Variant(s)}});
      }
      return difference;
    });
  }

 private:
  inline static const String kKeys[] = {u"a", u"b", u"c", u"A"};

  SourceRow NewRow() {
    return {kKeys[Draw(4)], static_cast<int>(Draw(3)) + 1, ++label_, static_cast<int>(Draw(std::size(kValues)))};
  }
  TField& F(StringView name) { return *ds_->FieldByName(name); }
  void Write(const SourceRow& r) {
    F(u"K").SetAsString(r.k);
    F(u"S").SetAsInteger(r.s);
    F(u"LABEL").SetAsInteger(r.label);
    F(u"V").SetAsFloat(kValues[r.v]);
  }
  std::string Current() { return ds_->IsEmpty() ? "none" : "#" + StringToUtf8(F(u"LABEL").AsString()); }

  Probe RandomProbe() {
    const Variant k(kKeys[Draw(4)]);
    const Variant s(static_cast<int>(Draw(4)));  // 0: no row has it
    const Variant v(kValues[Draw(std::size(kValues))]);
    switch (Draw(6)) {
      case 0: return {u"K", {kK}, {k}};
      case 1: return {u"S;K", {kS, kK}, {s, k}};
      case 2: return {u"V", {kV}, {v}};
      case 3: return {u"LABEL;K", {kLabel, kK}, {Variant(static_cast<int>(Draw(label_ + 1))), k}};
      case 4: return {u"K;S", {kK, kS}, {k, s}, true};
      default: return {u"K;S", {kK, kS}, {k, s}};
    }
  }

  // The row Locate should land on (its label, 0 for none) and the source rows read by then.
  std::string Check(const Probe& probe) {
    const RowStore& store = ds_->Store();
    const RowOrder held = store.Order(RowStore::kNaturalOrder);
    std::vector<std::vector<Variant>> rows;
    for (RowId row : held) rows.emplace_back(store.Values(row).begin(), store.Values(row).end());
    const std::size_t heldCount = rows.size();
    for (std::size_t i = ds_->read; i < ds_->source.size(); ++i) rows.push_back(Cells(ds_->source[i]));
    int expected = 0;
    std::size_t readAfter = ds_->source.size();
    if (byValue_) {
      // The least V, then the first in natural order: every row is read first.
      const std::vector<Variant>* best = nullptr;
      for (const auto& row : rows)
        if (Matches(probe, row) && (best == nullptr || Rank(row[kV].ToDouble()) < Rank((*best)[kV].ToDouble())))
          best = &row;
      if (best != nullptr) expected = (*best)[kLabel].ToInt32();
    } else {
      for (std::size_t i = 0; i < rows.size() && expected == 0; ++i) {
        if (!Matches(probe, rows[i])) continue;
        expected = rows[i][kLabel].ToInt32();
        // Held: nothing more is read; else the packets up to the one that holds it.
        const std::size_t fromSource = i < heldCount ? 0 : i - heldCount + 1;
        readAfter = std::min(ds_->source.size(), ds_->read + (fromSource + kPacket - 1) / kPacket * kPacket);
      }
    }
    std::string what = StringToUtf8(probe.fields) + " =";
    for (const Variant& value : probe.values) what += " " + StringToUtf8(value.ToString());
    if (probe.caseInsensitive) what += " (case-insensitive)";
    const std::string before = Current();
    TLocateOptions options;
    if (probe.caseInsensitive) options = {TLocateOption::loCaseInsensitive};
    const bool found = ds_->Locate(probe.fields, probe.values, options);
    const int landed = found ? F(u"LABEL").AsInteger() : 0;
    if (landed != expected)
      return what + ": landed on " + (found ? "#" + std::to_string(landed) : "none") + ", expected " +
             (expected ? "#" + std::to_string(expected) : "none");
    if (!found && Current() != before) return what + ": not found, and the cursor moved";
    if (ds_->read != readAfter)
      return what + ": " + std::to_string(ds_->read) + " source rows read, expected " + std::to_string(readAfter);
    return {};
  }

  void Step() {
    const std::uint32_t kind = Draw(100);
    if (kind < 10) {
      const SourceRow r = NewRow();
      Note("append #" + std::to_string(r.label));
      ds_->Append();
      Write(r);
      ds_->Post();
    } else if (kind < 20) {
      const SourceRow r = NewRow();
      Note("insert #" + std::to_string(r.label) + " before " + Current());
      ds_->Insert();
      Write(r);
      ds_->Post();
    } else if (kind < 34) {
      if (ds_->IsEmpty()) return;
      const SourceRow r = NewRow();
      Note("edit " + Current() + " to " + StringToUtf8(r.k) + " " + std::to_string(r.s) + " v " +
           std::to_string(kValues[r.v]));
      ds_->Edit();
      F(u"K").SetAsString(r.k);
      if (Draw(2) == 0) F(u"S").SetAsInteger(r.s);
      F(u"V").SetAsFloat(kValues[r.v]);
      ds_->Post();
    } else if (kind < 40) {
      const bool insert = ds_->IsEmpty() || Draw(2) == 0;
      Note(std::string(insert ? "insert" : "edit " + Current()) + ", cancelled");
      if (insert)
        ds_->Insert();
      else
        ds_->Edit();
      Write(NewRow());
      ds_->Cancel();
    } else if (kind < 52) {
      if (ds_->IsEmpty()) return;
      Note("delete " + Current());
      ds_->Delete();
    } else if (kind < 58) {
      Note("move from " + Current());
      ds_->First();
      for (std::uint32_t n = Draw(12); n > 0 && !ds_->Eof(); --n) ds_->Next();
    } else if (kind < 61) {
      Note("cancel updates");
      ds_->CancelUpdates();
    } else if (kind < 65) {
      if (ds_->IsEmpty()) return;
      Note("revert " + Current());
      ds_->RevertRecord();
    } else if (kind < 71) {
      if (marks_.size() >= 4) return;
      Note("mark " + std::to_string(marks_.size() + 1));
      marks_.push_back(ds_->MarkChanges());
    } else if (kind < 77) {
      if (marks_.empty()) return;
      const std::size_t at = Draw(static_cast<std::uint32_t>(marks_.size()));
      const bool back = Draw(2) == 0;
      Note((back ? "back to mark " : "drop mark ") + std::to_string(at + 1));
      if (back)
        ds_->BackToMark(marks_[at]);
      else
        ds_->DropMark(marks_[at]);
      marks_.resize(at);
    } else if (kind < 81) {
      // Merges go into the journal while one is open, as a transaction's do.
      Note(journal_ ? "merge into the journal" : "merge");
      ds_->MergeChangeLog(journal_ ? journal_.get() : nullptr);
    } else if (kind < 85) {
      const RowId row = ds_->CurrentRow();
      if (row == kNoRow || ds_->Store().Status(row) == TUpdateStatus::usUnmodified) return;
      Note("merge " + Current() + " alone" + (journal_ ? " into the journal" : ""));
      ds_->Store().MergeRow(row, journal_ ? journal_.get() : nullptr);
    } else if (kind < 90) {
      if (!journal_) {
        Note("open a journal");
        journal_ = std::make_unique<RowStore::MergeJournal>();
        return;
      }
      const bool restore = Draw(2) == 0;
      Note(restore ? "restore the journal" : "keep the journal's merges");
      if (restore) {
        ds_->Store().RestoreMerged(*journal_);
        ds_->First();
      }
      journal_.reset();
    } else if (kind < 96) {
      byValue_ = !byValue_;
      Note(byValue_ ? "order by V" : "natural order");
      ds_->SetIndexFieldNames(byValue_ ? u"V" : u"");
    } else {
      Note("reopen");
      ds_->Close();
      // A reopening reads the source afresh: no mark or journal outlives it.
      marks_.clear();
      journal_.reset();
      ds_->Open();
    }
  }

  std::unique_ptr<TComponent> owner_;
  PacketTable* ds_ = nullptr;
  int label_ = 0;
  bool byValue_ = false;
  std::vector<TChangeMark> marks_;
  std::unique_ptr<RowStore::MergeJournal> journal_;
};

// Thousands of random operations per seed; after each, Locate by the whole key, by part of it, by
// its columns in another order, by other columns, and without regard to case lands where a scan
// of the rows (those held, then those at the source) finds the first that matches, in natural
// order or by V, having read from the source only the packets up to that row (none when a row held
// matches; every one when no row matches or the rows go by V).
TEST(LocateTest, RandomChangesLeaveLocateOnTheFirstMatchReadingOnlyWhatItNeeds) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u}) {
    SCOPED_TRACE(seed);
    RandomRun(seed).Run(3000);
  }
}

// Rows whose V is a NaN, an infinity, -0 or a number: Locate of each lands on the first row of
// that value in natural order (-0 and 0 one value; a NaN only on a NaN), by a scan of the rows
// held, by the lookup index an exact search builds, and through the current index on V; a value
// no row holds finds nothing and leaves the cursor where it was.
TEST(LocateNumbersTest, EachNumberFindsOnlyItsEqualNaNAndTheInfinitiesIncluded) {
  const double nan = std::nan("");
  TComponent owner(nullptr);
  auto* ds = new TMemDataSet(&owner);
  ds->FieldDefs().Add(u"ID", TFieldType::ftInteger);
  ds->FieldDefs().Add(u"V", TFieldType::ftFloat);
  ds->CreateDataSet();
  int id = 0;
  for (const double v : {1.0, nan, HUGE_VAL, -0.0, -HUGE_VAL, nan, 0.0, 1.0})
    ds->AppendRecord({Variant(++id), Variant(v)});
  struct Case {
    double value;
    int expectedId;  // 0: none
  };
  const Case cases[] = {{nan, 2},  {HUGE_VAL, 3}, {-HUGE_VAL, 5}, {0.0, 4},     {-0.0, 4},
                        {1.0, 1},  {2.0, 0},      {DBL_MAX, 0},   {-DBL_MAX, 0}, {-nan, 2}};
  for (const char16_t* order : {u"", u"V", u"ID"}) {
    ds->SetIndexFieldNames(order);
    // Insensitive to case: a scan; else the lookup index, or the current index on V.
    for (const bool scan : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(String(order)) + (scan ? " scan " : " index ") + std::to_string(c.value));
        ds->First();
        const int before = ds->FieldByName(u"ID")->AsInteger();
        TLocateOptions options;
        if (scan) options = {TLocateOption::loCaseInsensitive};
        const bool found = ds->Locate(u"V", {Variant(c.value)}, options);
        EXPECT_EQ(found, c.expectedId != 0);
        EXPECT_EQ(ds->FieldByName(u"ID")->AsInteger(), found ? c.expectedId : before);
      }
    }
  }
}

// An exact search on fields the range's index does not lead with goes through an index of its
// own, and still keeps to the range.
TEST_F(MemTableTest, ExactLocateOnOtherFieldsKeepsToTheRange) {
  Open(30);
  ds->SetIndexFieldNames(u"GRP;NAME");
  ds->SetRange({Variant(3)}, {Variant(5)});
  struct Case {
    const char16_t* fields;
    std::vector<Variant> values;
    int expectedId;  // -1: not found
  };
  const std::vector<Case> cases = {
      {u"NAME", {Variant(u"N0013")}, 13},
      {u"NAME", {Variant(u"N0017")}, -1},  // GRP 7, past the range
      {u"ID", {Variant(2)}, -1},           // GRP 2, before it
      {u"ID", {Variant(25)}, 25},
      {u"NAME;GRP", {Variant(u"N0024"), Variant(4)}, 24},
      {u"NAME;GRP", {Variant(u"N0026"), Variant(6)}, -1},
  };
  for (const Case& c : cases) {
    ds->First();
    const int before = F(u"ID").AsInteger();
    const bool found = ds->Locate(c.fields, c.values, {});
    EXPECT_EQ(found, c.expectedId >= 0) << StringToUtf8(c.fields) << " " << StringToUtf8(c.values[0].ToString());
    EXPECT_EQ(F(u"ID").AsInteger(), found ? c.expectedId : before) << StringToUtf8(c.values[0].ToString());
  }
}

// An exact search on a filtered dataset finds only the rows the filter shows, by a filter text or
// an OnFilterRecord handler, in natural order (through an index of its own, which searches made
// before the filter built) and in the order of an index that leads with the searched field; with
// the filter off it finds the hidden rows again.
TEST_F(MemTableTest, ExactLocateOnAFilteredDataSetFindsOnlyTheRowsItShows) {
  struct Case {
    const char16_t* fields;
    std::vector<Variant> values;
    int expectedId;  // -1: not found
  };
  const std::vector<Case> cases = {
      {u"ID", {Variant(23)}, 23},
      {u"ID", {Variant(24)}, -1},
      {u"NAME", {Variant(u"N0013")}, 13},
      {u"NAME", {Variant(u"N0014")}, -1},
      {u"GRP;NAME", {Variant(3), Variant(u"N0003")}, 3},
      {u"GRP", {Variant(4)}, -1},
  };
  struct Filter {
    const char* name;
    std::function<void()> set;
  };
  const Filter filters[] = {
      {"filter text", [this] { ds->SetFilter(u"GRP = 3"); }},
      {"OnFilterRecord", [this] { ds->OnFilterRecord = [](TDataSet& d, bool& accept) {
                             accept = d.FieldByName(u"GRP")->AsInteger() == 3;
                           }; }},
  };
  for (const Filter& filter : filters) {
    for (const char16_t* order : {u"", u"NAME"}) {
      SCOPED_TRACE(std::string(filter.name) + ", order " + StringToUtf8(order));
      Open(30);
      ds->SetIndexFieldNames(order);
      for (const Case& c : cases) ASSERT_TRUE(ds->Locate(c.fields, c.values, {}));
      filter.set();
      ds->SetFiltered(true);
      for (const Case& c : cases) {
        ds->First();
        const int before = F(u"ID").AsInteger();
        const bool found = ds->Locate(c.fields, c.values, {});
        EXPECT_EQ(found, c.expectedId >= 0) << StringToUtf8(c.fields) << " " << StringToUtf8(c.values[0].ToString());
        EXPECT_EQ(F(u"ID").AsInteger(), found ? c.expectedId : before) << StringToUtf8(c.fields);
      }
      ds->SetFiltered(false);
      ds->OnFilterRecord = nullptr;
      ds->SetFilter(u"");
      EXPECT_TRUE(ds->Locate(u"ID", Variant(24), {}));
      ds->Close();
    }
  }
}

// Made anew on other field definitions, the table searches its own columns: a search by a column
// at the position an earlier search's had reads the new column, not an index of the old store.
TEST_F(MemTableTest, MadeAnewOnOtherFieldsLocateSearchesTheNewColumns) {
  Open(30);
  ASSERT_TRUE(ds->Locate(u"NAME", Variant(u"N0013"), {}));
  ASSERT_TRUE(ds->Locate(u"GRP", Variant(4), {}));
  ds->Close();
  ds->FieldDefs().Clear();
  ds->FieldDefs().Add(u"CODE", TFieldType::ftString, 5);
  ds->FieldDefs().Add(u"KIND", TFieldType::ftString, 5);
  ds->FieldDefs().Add(u"COUNT", TFieldType::ftInteger);
  ds->CreateDataSet();
  ds->AppendRecord({Variant(u"a"), Variant(u"x"), Variant(7)});
  ds->AppendRecord({Variant(u"b"), Variant(u"y"), Variant(8)});
  ASSERT_TRUE(ds->Locate(u"CODE", Variant(u"b"), {}));
  EXPECT_EQ(F(u"COUNT").AsInteger(), 8);
  ASSERT_TRUE(ds->Locate(u"COUNT", Variant(7), {}));
  EXPECT_EQ(F(u"CODE").AsString(), u"a");
  ASSERT_TRUE(ds->Locate(u"KIND", Variant(u"y"), {}));
  EXPECT_EQ(F(u"CODE").AsString(), u"b");
  EXPECT_FALSE(ds->Locate(u"KIND", Variant(u"z"), {}));
}

// A table reloaded at each opening from rows its test sets, on the field definitions it sets.
class ReloadedTable : public TMemDataSet {
 public:
  using TMemDataSet::TMemDataSet;
  std::vector<std::vector<Variant>> rows;

 protected:
  void InternalOpen() override {
    ClearRows();
    TMemDataSet::InternalOpen();
    for (const auto& row : rows) LoadRow(row);
  }
};

// Reopened on other columns, a search by a column at the same position as an earlier search's
// reads the new column, not an index of the old store.
TEST(ReloadedTableTest, ReopenedOnOtherFieldsLocateSearchesTheNewColumns) {
  TComponent owner(nullptr);
  auto* ds = new ReloadedTable(&owner);
  ds->FieldDefs().Add(u"A", TFieldType::ftInteger);
  ds->FieldDefs().Add(u"B", TFieldType::ftString, 5);
  ds->rows = {{Variant(1), Variant(u"x")}, {Variant(2), Variant(u"y")}};
  ds->Open();
  ASSERT_TRUE(ds->Locate(u"B", Variant(u"y"), {}));
  EXPECT_EQ(ds->FieldByName(u"A")->AsInteger(), 2);

  ds->Close();
  ds->FieldDefs().Clear();
  ds->FieldDefs().Add(u"C", TFieldType::ftString, 5);
  ds->FieldDefs().Add(u"D", TFieldType::ftInteger);
  ds->rows = {{Variant(u"y"), Variant(7)}, {Variant(u"x"), Variant(8)}};
  ds->Open();
  ASSERT_TRUE(ds->Locate(u"C", Variant(u"x"), {}));
  EXPECT_EQ(ds->FieldByName(u"D")->AsInteger(), 8);
  ASSERT_TRUE(ds->Locate(u"D", Variant(7), {}));
  EXPECT_EQ(ds->FieldByName(u"C")->AsString(), u"y");
  EXPECT_FALSE(ds->Locate(u"D", Variant(9), {}));
}

}  // namespace
