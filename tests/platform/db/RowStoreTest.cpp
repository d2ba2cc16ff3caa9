#include "platform/db/RowStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <thread>

#include "RowStoreIds.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

std::vector<Variant> Row(int id, const char16_t* name) { return {Variant(id), Variant(name)}; }

// Ids of the rows of an order, front to back.
std::vector<int> Ids(const RowStore& store, int index) {
  std::vector<int> ids;
  for (RowId row : store.Order(index)) ids.push_back(store.Value(row, 0).ToInt32());
  return ids;
}

class RowStoreTest : public ::testing::Test {
 protected:
  RowStoreTest() : store(2) {
    for (auto [id, name] : std::initializer_list<std::pair<int, const char16_t*>>{
             {1, u"banana"}, {2, u"Apple"}, {3, u"cherry"}, {4, u"apple"}, {5, u"date"}})
      rows.push_back(store.Load(Row(id, name)));
  }
  RowStore store;
  std::vector<RowId> rows;
};

TEST(CompareVariantsTest, OrdersNullNumbersTextsBytes) {
  struct Case {
    Variant a, b;
    bool ci;
    int expected;
  };
  const std::vector<Case> cases = {
      {Null(), Variant(), false, 0},
      {Null(), Variant(-5), false, -1},
      {Variant(2), Variant(10), false, -1},
      {Variant(2), Variant(1.5), false, 1},
      {Variant(3LL), Variant(3), false, 0},
      {Variant(false), Variant(true), false, -1},
      {Variant::FromDate(45000.5), Variant::FromDate(45000.25), false, 1},
      {Variant(Currency::FromRaw(15000)), Variant(1.5), false, 0},
      {Variant(99), Variant(u"1"), false, -1},
      {Variant(u"abc"), Variant(u"abd"), false, -1},
      {Variant(u"B"), Variant(u"a"), false, -1},
      {Variant(u"B"), Variant(u"a"), true, 1},
      {Variant(u"JOSÉ"), Variant(u"josé"), true, 0},
      {Variant(u"ab"), Variant(u"abc"), true, -1},
      {Variant(u"zzz"), Variant(TBytes{1}), false, -1},
      // -0 is 0; the infinities bound the numbers; a NaN sorts after them all and equals a NaN
      // alone, whatever kind carries it.
      {Variant(-0.0), Variant(0), false, 0},
      {Variant::FromDate(-0.0), Variant::FromDate(0.0), false, 0},
      {Variant(-HUGE_VAL), Variant(-DBL_MAX), false, -1},
      {Variant(HUGE_VAL), Variant(DBL_MAX), false, 1},
      {Variant(HUGE_VAL), Variant(INT64_MAX), false, 1},
      {Variant(std::nan("")), Variant(HUGE_VAL), false, 1},
      {Variant(std::nan("")), Variant(0), false, 1},
      {Variant(std::nan("")), Variant(false), false, 1},
      {Variant(std::nan("")), Variant(Currency::FromRaw(INT64_MAX)), false, 1},
      {Variant::FromDate(std::nan("")), Variant(std::nan("")), false, 0},
      {Variant(-std::nan("")), Variant(std::nan("")), false, 0},
      {Variant(std::nan("")), Null(), false, 1},
      {Variant(std::nan("")), Variant(u""), false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVariants(c.a, c.b, c.ci), c.expected) << StringToUtf8(VarToStr(c.a)) << " vs " << StringToUtf8(VarToStr(c.b));
    EXPECT_EQ(CompareVariants(c.b, c.a, c.ci), -c.expected);
  }
}

// An index over numbers that are not finite: each order holds every row in the order of their
// places in Ranked, the same after rows change and leave, and a search of each key finds exactly
// the rows of that key (-0 and 0 one key). Ranked is the order by hand: -infinity, the numbers,
// +infinity, then NaN.
TEST(RowStoreNumbersTest, AnIndexOfNumbersThatAreNotFiniteStaysInOrderAndFindsEachKeyAlone) {
  const double nan = std::nan("");
  const std::vector<std::vector<double>> ranked = {{-HUGE_VAL}, {-1.5}, {-0.0, 0.0}, {2}, {HUGE_VAL}, {nan, -nan}};
  const auto rank = [&](double x) {
    for (std::size_t i = 0; i < ranked.size(); ++i)
      for (const double r : ranked[i])
        if (x == r || (std::isnan(x) && std::isnan(r))) return static_cast<int>(i);
    return -1;
  };
  RowStore store(2);
  const int up = store.AddIndex({{1, false, false}}, false);
  const int down = store.AddIndex({{1, true, false}}, false);
  std::vector<RowId> rows;
  int id = 0;
  for (const double x : {2.0, nan, -HUGE_VAL, 0.0, HUGE_VAL, -1.5, -nan, -0.0, 2.0, nan})
    rows.push_back(store.Append({Variant(++id), Variant(x)}));
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const int index : {up, down}) {
      const RowOrder order = store.Order(index);
      ASSERT_EQ(order.size(), static_cast<std::size_t>(store.Count()));
      for (std::size_t i = 1; i < order.size(); ++i) {
        const int a = rank(store.Value(order[i - 1], 1).ToDouble()), b = rank(store.Value(order[i], 1).ToDouble());
        EXPECT_TRUE(index == up ? a <= b : a >= b) << "at " << i << " of index " << index;
      }
    }
    for (std::size_t r = 0; r < ranked.size(); ++r) {
      for (const double key : ranked[r]) {
        const Variant probe(key);
        std::size_t expected = 0;
        for (const RowId row : store.Order(RowStore::kNaturalOrder))
          if (rank(store.Value(row, 1).ToDouble()) == static_cast<int>(r)) ++expected;
        const std::size_t from = store.LowerBound(up, &probe, 1), to = store.UpperBound(up, &probe, 1);
        EXPECT_EQ(to - from, expected) << key;
        for (std::size_t at = from; at < to; ++at)
          EXPECT_EQ(rank(store.Value(store.Order(up)[at], 1).ToDouble()), static_cast<int>(r)) << key;
      }
    }
  };
  check("filled");
  // A NaN row takes a number and another leaves; a number becomes NaN, another -0.
  store.Update(rows[1], {Variant(2), Variant(-1.5)});
  store.Delete(rows[9]);
  store.Update(rows[0], {Variant(1), Variant(nan)});
  store.Update(rows[4], {Variant(5), Variant(-0.0)});
  check("changed");
}

TEST_F(RowStoreTest, IndexOrdersByFieldsWithDescendingAndCaseInsensitive) {
  int asc = store.AddIndex({{1, false, false}}, false);
  int desc = store.AddIndex({{1, true, false}}, false);
  int ci = store.AddIndex({{1, false, true}}, false);
  EXPECT_EQ(Ids(store, RowStore::kNaturalOrder), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Ids(store, asc), (std::vector<int>{2, 4, 1, 3, 5}));
  EXPECT_EQ(Ids(store, desc), (std::vector<int>{5, 3, 1, 4, 2}));
  // Equal keys keep natural order.
  EXPECT_EQ(Ids(store, ci), (std::vector<int>{2, 4, 1, 3, 5}));
}

TEST_F(RowStoreTest, UpdateRepositionsRowInEveryIndex) {
  int byName = store.AddIndex({{1}}, false);
  store.Update(rows[0], Row(1, u"zebra"));
  EXPECT_EQ(Ids(store, byName), (std::vector<int>{2, 4, 3, 5, 1}));
  EXPECT_EQ(Ids(store, RowStore::kNaturalOrder), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(RowStoreTest, UniqueIndexRefusesDuplicateKeysAndChangesNothing) {
  store.AddIndex({{1, false, true}}, false);
  // apple and Apple collide case-insensitively.
  EXPECT_THROW(store.AddIndex({{1, false, true}}, true), EDatabaseError);
  int unique = store.AddIndex({{0}}, true);
  try {
    store.Append(Row(3, u"other"));
    FAIL() << "no key violation";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"Key violation.");
  }
  EXPECT_THROW(store.Update(rows[0], Row(2, u"banana")), EDatabaseError);
  EXPECT_EQ(store.Count(), 5);
  EXPECT_EQ(store.Value(rows[0], 0).ToInt32(), 1);
  EXPECT_EQ(store.ChangeCount(), 0);
  // Rewriting a row with its own key is no violation.
  store.Update(rows[0], Row(1, u"banana split"));
  EXPECT_EQ(Ids(store, unique), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(RowStoreTest, InsertBeforePlacesRowsInNaturalOrderEvenWhenGapsRunOut) {
  // Repeated inserts at the same place exhaust the gap and force renumbering.
  RowId before = rows[1];
  for (int i = 0; i < 40; ++i) before = store.InsertBefore(before, Row(100 + i, u"x"));
  std::vector<int> ids = Ids(store, RowStore::kNaturalOrder);
  ASSERT_EQ(ids.size(), 45u);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 139);
  EXPECT_EQ(ids[40], 100);
  EXPECT_EQ(ids[41], 2);
}

// Rows loaded ahead of their place stay behind every row loaded or appended later, and rows
// inserted before them stay ahead with them, also once the numbers run out; Place gives one the
// next place a row loaded takes (kept by a mark that goes back), PlaceAhead gives it to the rest.
TEST(RowStoreAheadTest, RowsAheadWaitBehindTheRowsLoadedUntilPlaced) {
  RowStore store(2);
  const int byName = store.AddIndex({{1}}, false);
  store.Load(Row(1, u"a"));
  const RowId p = store.LoadAhead(Row(10, u"p"));
  const RowId q = store.LoadAhead(Row(11, u"q"));
  store.Load(Row(2, u"b"));
  store.Append(Row(3, u"c"));
  EXPECT_EQ(Ids(store, RowStore::kNaturalOrder), (std::vector<int>{1, 2, 3, 10, 11}));
  EXPECT_EQ(store.AheadCount(), 2);
  // Inserted before a row ahead until the numbers run out: all of them stay ahead.
  RowId before = q;
  for (int i = 0; i < 40; ++i) before = store.InsertBefore(before, Row(100 + i, u"x"));
  EXPECT_TRUE(store.Ahead(before));
  EXPECT_EQ(store.AheadCount(), 42);
  store.Load(Row(4, u"d"));
  std::vector<int> natural = Ids(store, RowStore::kNaturalOrder);
  EXPECT_EQ(std::vector<int>(natural.begin(), natural.begin() + 5), (std::vector<int>{1, 2, 3, 4, 10}));
  EXPECT_EQ(natural[5], 139);
  EXPECT_EQ(natural.back(), 11);

  // Placed under a mark: the mark takes its change back, not its place.
  RowStore::Mark mark = store.SetMark();
  store.Update(p, Row(10, u"z"));
  store.Place(p);
  store.Load(Row(5, u"e"));
  store.BackToMark(mark);
  EXPECT_FALSE(store.Ahead(p));
  EXPECT_EQ(store.Value(p, 1).ToString(), u"p");
  natural = Ids(store, RowStore::kNaturalOrder);
  EXPECT_EQ(std::vector<int>(natural.begin(), natural.begin() + 7), (std::vector<int>{1, 2, 3, 4, 10, 5, 139}));
  // An index orders rows of one key by their places.
  store.Update(q, Row(11, u"a"));
  store.MergeChanges();
  store.Place(q);
  store.Load(Row(6, u"a"));
  const std::vector<int> named = Ids(store, byName);
  EXPECT_EQ(std::vector<int>(named.begin(), named.begin() + 3), (std::vector<int>{1, 11, 6}));

  store.PlaceAhead();
  EXPECT_EQ(store.AheadCount(), 0);
  store.Load(Row(7, u"f"));
  natural = Ids(store, RowStore::kNaturalOrder);
  EXPECT_EQ(natural.size(), 49u);
  EXPECT_EQ(std::vector<int>(natural.begin(), natural.begin() + 8), (std::vector<int>{1, 2, 3, 4, 10, 5, 11, 6}));
  EXPECT_EQ(natural[8], 139);
  EXPECT_EQ(natural.back(), 7);
}

TEST_F(RowStoreTest, ChangeLogKeepsOriginalsAndReverts) {
  int byName = store.AddIndex({{1}}, false);
  store.Update(rows[0], Row(1, u"zebra"));
  store.Update(rows[0], Row(1, u"yak"));
  store.Delete(rows[2]);
  RowId added = store.Append(Row(6, u"egg"));
  store.Update(added, Row(6, u"eggs"));

  EXPECT_EQ(store.Status(rows[0]), TUpdateStatus::usModified);
  EXPECT_EQ(store.OriginalValues(rows[0])[1].ToString(), u"banana");
  EXPECT_EQ(store.Status(rows[2]), TUpdateStatus::usDeleted);
  EXPECT_FALSE(store.IsLive(rows[2]));
  EXPECT_TRUE(store.Exists(rows[2]));
  EXPECT_EQ(store.Status(added), TUpdateStatus::usInserted);
  EXPECT_EQ(store.ChangeCount(), 3);
  EXPECT_EQ(store.ChangedRows(), (std::vector<RowId>{rows[0], rows[2], added}));

  store.CancelChanges();
  EXPECT_EQ(store.ChangeCount(), 0);
  EXPECT_FALSE(store.Exists(added));
  EXPECT_EQ(Ids(store, RowStore::kNaturalOrder), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Ids(store, byName), (std::vector<int>{2, 4, 1, 3, 5}));
  EXPECT_EQ(store.Value(rows[0], 1).ToString(), u"banana");
}

TEST_F(RowStoreTest, MergeMakesChangesPartOfTheData) {
  store.Update(rows[0], Row(1, u"zebra"));
  store.Delete(rows[1]);
  RowId added = store.Append(Row(6, u"egg"));
  store.MergeChanges();
  EXPECT_EQ(store.ChangeCount(), 0);
  EXPECT_EQ(store.Status(rows[0]), TUpdateStatus::usUnmodified);
  EXPECT_EQ(store.OriginalValues(rows[0])[1].ToString(), u"zebra");
  EXPECT_FALSE(store.Exists(rows[1]));
  EXPECT_EQ(store.Status(added), TUpdateStatus::usUnmodified);
  // Deleting a row inserted since the last merge leaves no trace.
  RowId fresh = store.Append(Row(7, u"fig"));
  store.Delete(fresh);
  EXPECT_FALSE(store.Exists(fresh));
  EXPECT_EQ(store.ChangeCount(), 0);
}

TEST(RowStoreRestoreMergedTest, MakesMergedChangesPendingOverLaterEdits) {
  enum class Pending { Insert, Modify, Delete };
  enum class Then { Nothing, Edit, Delete, Clear, AddRow };
  struct Case {
    Pending pending;
    Then then;
    bool exists, live;
    TUpdateStatus status;
    const char16_t* original;  // OriginalValues name
    const char16_t* value;     // current name
  };
  using S = TUpdateStatus;
  const Case cases[] = {
      {Pending::Insert, Then::Nothing, true, true, S::usInserted, u"egg", u"egg"},
      {Pending::Insert, Then::Edit, true, true, S::usInserted, u"kiwi", u"kiwi"},
      {Pending::Insert, Then::Delete, false, false, S::usUnmodified, nullptr, nullptr},
      {Pending::Modify, Then::Nothing, true, true, S::usModified, u"banana", u"zebra"},
      {Pending::Modify, Then::Edit, true, true, S::usModified, u"banana", u"kiwi"},
      {Pending::Modify, Then::Delete, true, false, S::usDeleted, u"banana", u"zebra"},
      {Pending::Delete, Then::Nothing, true, false, S::usDeleted, u"banana", u"banana"},
      {Pending::Modify, Then::Clear, false, false, S::usUnmodified, nullptr, nullptr},
      // The merged deletion keeps its place: the row added meanwhile goes elsewhere.
      {Pending::Delete, Then::AddRow, true, false, S::usDeleted, u"banana", u"banana"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pending) * 10 + static_cast<int>(c.then));
    RowStore store(2);
    const int byName = store.AddIndex({{1, false, false}}, true);
    RowId row = store.Load(Row(1, u"banana"));
    store.Load(Row(2, u"cherry"));
    switch (c.pending) {
      case Pending::Insert: row = store.Append(Row(6, u"egg")); break;
      case Pending::Modify: store.Update(row, Row(1, u"zebra")); break;
      case Pending::Delete: store.Delete(row); break;
    }
    RowStore::MergeJournal journal;
    store.MergeChanges(&journal);
    ASSERT_EQ(store.ChangeCount(), 0);
    switch (c.then) {
      case Then::Nothing: break;
      case Then::Edit: store.Update(row, Row(store.Value(row, 0).ToInt32(), u"kiwi")); break;
      case Then::Delete: store.Delete(row); break;
      case Then::Clear: store.Clear(false); break;
      case Then::AddRow: store.Append(Row(7, u"fig")); break;
    }

    store.RestoreMerged(journal);

    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(store.Exists(row), c.exists);
    EXPECT_EQ(store.IsLive(row), c.live);
    EXPECT_EQ(store.ChangeCount(), (c.exists ? 1 : 0) + (c.then == Then::AddRow ? 1 : 0));
    if (!c.exists) continue;
    EXPECT_EQ(store.Status(row), c.status);
    EXPECT_EQ(store.OriginalValues(row)[1].ToString(), c.original);
    EXPECT_EQ(store.Value(row, 1).ToString(), c.value);
    // Cancelling afterwards gives back the data as it was before the merged changes.
    store.CancelChanges();
    EXPECT_EQ(Ids(store, byName), (std::vector<int>{1, 2}));
    EXPECT_EQ(store.Value(*store.Order(byName).begin(), 1).ToString(), u"banana");
  }
}

// Some columns of a modified row taken as stored: those become its original values and its other
// changes stay pending (a row left with none is unmodified); a row in another state, or a column
// it has no change in, is left as it was. Merged into a journal, a rollback's RestoreMerged makes
// the row modified again against its first originals, and cancelling then gives back the data as
// it was; going back to a mark does the same.
TEST(RowStoreMergeColumnsTest, TheColumnsBecomeOriginalsAndTheRestStaysPending) {
  enum class Pending { Unmodified, BothEdited, OneEdited, Inserted, Deleted };
  struct Case {
    const char* name;
    Pending pending;
    std::vector<int> columns;
    TUpdateStatus status;
    const char16_t* originalName;  // column 1 of OriginalValues
    int originalCount;             // column 2 of OriginalValues
  };
  using S = TUpdateStatus;
  const Case cases[] = {
      {"one of two changed columns", Pending::BothEdited, {1}, S::usModified, u"zebra", 5},
      {"both changed columns", Pending::BothEdited, {2, 1}, S::usUnmodified, u"zebra", 9},
      {"the changed column", Pending::OneEdited, {1}, S::usUnmodified, u"zebra", 5},
      {"an unchanged column", Pending::OneEdited, {2}, S::usModified, u"banana", 5},
      {"a column past the row", Pending::BothEdited, {7, -1}, S::usModified, u"banana", 5},
      {"an unmodified row", Pending::Unmodified, {1, 2}, S::usUnmodified, u"banana", 5},
      {"an inserted row", Pending::Inserted, {1, 2}, S::usInserted, u"zebra", 9},
      {"a deleted row", Pending::Deleted, {1, 2}, S::usDeleted, u"banana", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int undo : {0, 1, 2}) {  // none, the journal restored, back to the mark
      SCOPED_TRACE(undo);
      RowStore store(3);
      const int byName = store.AddIndex({{1, false, false}}, true);
      RowId row = store.Load({Variant(1), Variant(u"banana"), Variant(5)});
      const RowId other = store.Load({Variant(2), Variant(u"cherry"), Variant(6)});
      store.Update(other, {Variant(2), Variant(u"cherry"), Variant(7)});
      switch (c.pending) {
        case Pending::Unmodified: break;
        case Pending::BothEdited: store.Update(row, {Variant(1), Variant(u"zebra"), Variant(9)}); break;
        case Pending::OneEdited: store.Update(row, {Variant(1), Variant(u"zebra"), Variant(5)}); break;
        case Pending::Inserted: row = store.Append({Variant(3), Variant(u"zebra"), Variant(9)}); break;
        case Pending::Deleted: store.Delete(row); break;
      }
      const std::vector<Variant> values(store.Values(row).begin(), store.Values(row).end());
      const TUpdateStatus before = store.Status(row);
      const RowStore::Mark mark = store.SetMark();
      RowStore::MergeJournal journal;

      store.MergeColumns(row, c.columns, undo == 1 ? &journal : nullptr);

      EXPECT_EQ(store.Status(row), c.status);
      EXPECT_EQ(store.ChangeCount(), 1 + (store.Status(row) == S::usUnmodified ? 0 : 1));
      EXPECT_EQ(std::vector<Variant>(store.Values(row).begin(), store.Values(row).end()), values);
      EXPECT_EQ(store.OriginalValues(row)[1].ToString(), c.originalName);
      EXPECT_EQ(store.OriginalValues(row)[2].ToInt32(), c.originalCount);
      EXPECT_EQ(store.Status(other), S::usModified);
      if (undo == 1) {
        store.RestoreMerged(journal);
        EXPECT_EQ(store.Status(row), before);
      }
      if (undo == 2) {
        store.BackToMark(mark);
        EXPECT_EQ(store.Status(row), before);
      } else {
        store.DropMark(mark);
      }
      if (undo == 0) continue;
      store.CancelChanges();
      EXPECT_EQ(Ids(store, byName), (std::vector<int>{1, 2}));
      EXPECT_EQ(store.Value(store.Order(byName)[0], 1).ToString(), u"banana");
      EXPECT_EQ(store.Value(store.Order(byName)[0], 2).ToInt32(), 5);
    }
  }
}

// Orders read between batches of appends, inserts, updates and deletes in scrambled key order
// are the orders a freshly built index gives for the same rows: ties by natural order, rows
// added or moved since the last read sorted in, removed ones gone.
TEST(RowStoreOrdersTest, IndexesReadBetweenChangesMatchAFreshIndex) {
  RowStore store(2);
  const int byKey = store.AddIndex({{1, false, false}}, false);
  const int byKeyDesc = store.AddIndex({{1, true, false}, {0, false, false}}, false);
  std::vector<RowId> live;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  int id = 0;
  for (int batch = 0; batch < 40; ++batch) {
    SCOPED_TRACE(batch);
    for (int op = 0; op < 25; ++op) {
      const std::uint32_t kind = live.empty() ? 0 : next(10);
      const Variant key(static_cast<int>(next(30)));
      if (kind < 5) {
        live.push_back(store.Append({Variant(++id), key}));
      } else if (kind < 7) {
        const RowId before = live[next(static_cast<std::uint32_t>(live.size()))];
        live.push_back(store.InsertBefore(before, {Variant(++id), key}));
      } else if (kind < 9) {
        const RowId row = live[next(static_cast<std::uint32_t>(live.size()))];
        store.Update(row, {store.Value(row, 0), key});
      } else {
        const std::size_t at = next(static_cast<std::uint32_t>(live.size()));
        store.Delete(live[at]);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    if (batch % 3 == 2) continue;  // some batches pile up before the next read
    const int fresh = store.AddIndex({{1, false, false}}, false);
    const int freshDesc = store.AddIndex({{1, true, false}, {0, false, false}}, false);
    EXPECT_EQ(store.Order(byKey), store.Order(fresh));
    EXPECT_EQ(store.Order(byKeyDesc), store.Order(freshDesc));
    store.DropIndex(fresh);
    store.DropIndex(freshDesc);
    EXPECT_EQ(store.Count(), static_cast<int>(live.size()));
    for (RowId row : live) EXPECT_NE(store.Find(byKey, row), RowStore::npos);
  }
}

TEST(RowStoreOrdersTest, UniqueKeysAreCheckedAgainstRowsNotReadYet) {
  RowStore store(2);
  const int unique = store.AddIndex({{0}}, true);
  store.Append({Variant(1), Variant(u"a")});
  store.Append({Variant(2), Variant(u"b")});
  EXPECT_THROW(store.Append({Variant(2), Variant(u"c")}), EDatabaseError);
  EXPECT_EQ(store.Count(), 2);
  const RowId three = store.Append({Variant(3), Variant(u"d")});
  EXPECT_THROW(store.Update(three, {Variant(1), Variant(u"d")}), EDatabaseError);
  EXPECT_EQ(Ids(store, unique), (std::vector<int>{1, 2, 3}));
}

// A cursor on the natural order keeps its row while rows come at the end (packets loading),
// and finds it again when rows before it come or go.
TEST(RowStoreOrdersTest, NaturalCursorKeepsItsRowWhileRowsComeAndGo) {
  RowStore store(1);
  std::vector<RowId> rows;
  for (int i = 1; i <= 5; ++i) rows.push_back(store.Load({Variant(i)}));
  RowCursor cursor(&store);
  cursor.Next();
  cursor.Next();
  cursor.Next();
  ASSERT_EQ(cursor.Current(), rows[2]);
  for (int i = 6; i <= 300; ++i) store.Load({Variant(i)});
  EXPECT_EQ(cursor.Current(), rows[2]);
  EXPECT_EQ(cursor.Position(), 3);
  store.Delete(rows[0]);
  EXPECT_EQ(cursor.Position(), 2);
  store.InsertBefore(rows[1], {Variant(0)});
  EXPECT_EQ(cursor.Position(), 3);
  EXPECT_EQ(store.Value(cursor.Next(), 0).ToInt32(), 4);
  EXPECT_EQ(cursor.Count(), 300);
  EXPECT_EQ(store.Value(cursor.RowAt(300), 0).ToInt32(), 300);
}

// A row that goes without having been part of the data leaves its place to the next row: a store
// that takes a row and gives it up again and again keeps the cells it had, and the id of a row
// given up names no row after it.
TEST(RowStoreGivenUpTest, ARowGivenUpLeavesItsPlaceAndItsIdNamesNoOtherRow) {
  struct Case {
    const char* name;
    std::function<void(RowStore&, RowId)> giveUp;
  };
  const Case cases[] = {
      {"changes cancelled", [](RowStore& store, RowId) { store.CancelChanges(); }},
      {"row reverted", [](RowStore& store, RowId row) { store.RevertRow(row); }},
      {"inserted row deleted", [](RowStore& store, RowId row) { store.Delete(row); }},
      {"merged insert restored over its deletion",
       [](RowStore& store, RowId row) {
         RowStore::MergeJournal journal;
         store.MergeRow(row, &journal);
         store.Delete(row);
         store.RestoreMerged(journal);
       }},
      {"merged row deleted with the log off",
       [](RowStore& store, RowId row) {
         store.MergeRow(row);
         store.SetLogChanges(false);
         store.Delete(row);
         store.SetLogChanges(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowStore store(2);
    const int byName = store.AddIndex({{1, false, false}}, true);
    store.Load(Row(1, u"banana"));
    const std::size_t cells = store.CellBytes();
    std::set<RowId> given;
    for (int i = 0; i < 1000; ++i) {
      // The unique name is free again only when the row before went.
      const RowId row = store.Append(Row(100 + i, u"kiwi"));
      c.giveUp(store, row);
      ASSERT_FALSE(store.Exists(row));
      given.insert(row);
    }
    EXPECT_EQ(store.CellBytes(), cells);
    EXPECT_EQ(store.ChangeCount(), 0);
    const RowId next = store.Append(Row(2, u"kiwi"));
    EXPECT_EQ(given.size(), 1000u);
    EXPECT_EQ(given.count(next), 0u);
    for (RowId row : given) ASSERT_FALSE(store.Exists(row));
    EXPECT_EQ(Ids(store, RowStore::kNaturalOrder), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(store, byName), (std::vector<int>{1, 2}));
    EXPECT_EQ(store.Status(next), TUpdateStatus::usInserted);
  }
}

TEST_F(RowStoreTest, RevertRowUndoesOneRow) {
  store.Update(rows[0], Row(1, u"zebra"));
  store.Update(rows[1], Row(2, u"pear"));
  store.RevertRow(rows[0]);
  EXPECT_EQ(store.Value(rows[0], 1).ToString(), u"banana");
  EXPECT_EQ(store.Status(rows[1]), TUpdateStatus::usModified);
  EXPECT_EQ(store.ChangeCount(), 1);
}

TEST(RowStoreAutoIncTest, CountsFromOneAndSkipsPastGivenValues) {
  RowStore store(2);
  store.SetAutoIncColumn(0);
  RowId a = store.Append({Null(), Variant(u"a")});
  RowId b = store.Append({Variant(10), Variant(u"b")});
  RowId c = store.Append({Variant(), Variant(u"c")});
  EXPECT_EQ(store.Value(a, 0).ToInt32(), 1);
  EXPECT_EQ(store.Value(b, 0).ToInt32(), 10);
  EXPECT_EQ(store.Value(c, 0).ToInt32(), 11);
  store.Clear(true);
  EXPECT_EQ(store.Value(store.Append({}), 0).ToInt32(), 1);
  // Ids are not reused after Clear.
  EXPECT_FALSE(store.Exists(a));
}

class RowCursorTest : public ::testing::Test {
 protected:
  RowCursorTest() : store(2) {
    // Keys 1..10 twice: (k, "a") and (k, "b").
    for (int k = 1; k <= 10; ++k)
      for (const char16_t* s : {u"a", u"b"}) store.Load({Variant(k), Variant(s)});
    index = store.AddIndex({{0}, {1}}, false);
    cursor.Attach(&store);
    cursor.SetOrder(index);
  }
  std::vector<std::pair<int, String>> Walk() {
    std::vector<std::pair<int, String>> out;
    cursor.BeforeFirst();
    for (RowId r = cursor.Next(); r != kNoRow; r = cursor.Next())
      out.emplace_back(store.Value(r, 0).ToInt32(), store.Value(r, 1).ToString());
    return out;
  }
  RowStore store;
  int index = 0;
  RowCursor cursor;
};

TEST_F(RowCursorTest, RangeOnLeadingFieldIsInclusive) {
  cursor.SetRange({Variant(3)}, {Variant(5)});
  auto rows = Walk();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows.front(), (std::pair<int, String>{3, u"a"}));
  EXPECT_EQ(rows.back(), (std::pair<int, String>{5, u"b"}));
  EXPECT_EQ(cursor.Count(), 6);
  // Walking backwards from the end stays inside the range.
  cursor.AfterLast();
  EXPECT_EQ(store.Value(cursor.Prior(), 0).ToInt32(), 5);
  // Two-field range.
  cursor.SetRange({Variant(3), Variant(u"b")}, {Variant(4), Variant(u"a")});
  EXPECT_EQ(Walk(), (std::vector<std::pair<int, String>>{{3, u"b"}, {4, u"a"}}));
  // An empty range.
  cursor.SetRange({Variant(7)}, {Variant(6)});
  EXPECT_TRUE(Walk().empty());
  EXPECT_EQ(cursor.Count(), 0);
}

TEST_F(RowCursorTest, SeekFirstLandsOnFirstMatchOfPartialKey) {
  Variant key(4);
  RowId r = cursor.SeekFirst(&key, 1);
  ASSERT_NE(r, kNoRow);
  EXPECT_EQ(store.Value(r, 1).ToString(), u"a");
  EXPECT_EQ(store.CompareKey(index, r, &key, 1), 0);
  // Nearest: first row above a missing key.
  Variant missing(4.5);
  EXPECT_EQ(store.Value(cursor.SeekFirst(&missing, 1), 0).ToInt32(), 5);
  Variant past(99);
  EXPECT_EQ(cursor.SeekFirst(&past, 1), kNoRow);
}

TEST_F(RowCursorTest, PositionsAndSurvivesChangesOfTheStore) {
  cursor.BeforeFirst();
  cursor.Next();
  cursor.Next();
  RowId second = cursor.Current();
  EXPECT_EQ(cursor.Position(), 2);
  EXPECT_EQ(cursor.RowAt(2), second);
  // Moving the current row to the end of the index: the cursor follows it.
  store.Update(second, {Variant(50), Variant(u"z")});
  EXPECT_EQ(cursor.Current(), second);
  EXPECT_EQ(cursor.Position(), 20);
  EXPECT_EQ(cursor.Next(), kNoRow);
  EXPECT_TRUE(cursor.OnCrackAfter());
  EXPECT_EQ(cursor.Prior(), second);
}

// A store that lives long, filled and cleared again and again, hands out ids past 32 bits:
// its rows stay apart, live and in every order, and no row gets the id that means none.
TEST(RowStoreIdsTest, RowsPastThirtyTwoBitIdsStayDistinctLiveAndInEveryOrder) {
  RowStore store(2);
  const int byName = store.AddIndex({{1}}, false);
  RowStoreTestAccess::StartIdsAt(store, RowId{0xFFFFFFFFu} - 500);
  constexpr int kRows = 1000;
  std::vector<RowId> rows;
  // Names sort against the natural order.
  for (int i = 0; i < kRows; ++i) rows.push_back(store.Load({Variant(i), Variant(IntToStr(2999 - i))}));
  for (int i = 0; i < kRows; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(rows[i], kNoRow);
    if (i > 0) { ASSERT_GT(rows[i], rows[i - 1]); }
    ASSERT_TRUE(store.IsLive(rows[i]));
    ASSERT_EQ(store.Value(rows[i], 0).ToInt32(), i);
  }

  RowCursor cursor(&store);
  const auto walk = [&] {
    std::vector<int> seen;
    cursor.BeforeFirst();
    for (RowId row = cursor.Next(); row != kNoRow; row = cursor.Next()) seen.push_back(store.Value(row, 0).ToInt32());
    return seen;
  };
  std::vector<int> natural(kRows);
  for (int i = 0; i < kRows; ++i) natural[i] = i;
  EXPECT_EQ(walk(), natural);
  cursor.SetOrder(byName);
  EXPECT_EQ(walk(), std::vector<int>(natural.rbegin(), natural.rend()));
  ASSERT_TRUE(cursor.SetTo(rows[700]));
  EXPECT_EQ(cursor.Position(), kRows - 700);

  // A change on each side of the old limit is logged and undone by id.
  store.Delete(rows[400]);
  store.Update(rows[600], {Variant(600), Variant(u"0")});
  EXPECT_EQ(store.ChangedRows(), (std::vector<RowId>{rows[400], rows[600]}));
  EXPECT_EQ(store.Order(byName).front(), rows[600]);
  store.CancelChanges();
  EXPECT_EQ(walk(), std::vector<int>(natural.rbegin(), natural.rend()));

  // After a clear the ids go on: none of the earlier ones names a row.
  store.Clear(true);
  const RowId next = store.Load({Variant(1), Variant(u"x")});
  EXPECT_GT(next, rows.back());
  for (RowId row : rows) ASSERT_FALSE(store.Exists(row));
}

}  // namespace

// Emptying a store gives its cells back, however large the fill: the shared pool keeps at
// most its bound and frees the rest. The next fill starts from empty cells.
TEST(RowStoreChunksTest, ClearGivesTheCellsBackBeyondWhatThePoolKeeps) {
  constexpr int kColumns = 64;
  const std::size_t rows = kRowStoreChunkPoolLimit / (kColumns * sizeof(Variant)) * 5 / 4;
  RowStore store(kColumns);
  store.AddIndex({{0}}, false);
  for (std::size_t r = 0; r < rows; ++r) {
    store.PendingCells()[0] = Variant(static_cast<int>(r));
    store.LoadPending();
  }
  EXPECT_GT(store.CellBytes(), kRowStoreChunkPoolLimit);
  store.Clear(true);
  EXPECT_EQ(store.CellBytes(), 0u);
  EXPECT_LE(RowStoreChunkPoolBytes(), kRowStoreChunkPoolLimit);

  const RowId row = store.Load({Variant(-1)});
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Value(row, 0).ToInt32(), -1);
  EXPECT_TRUE(store.Value(row, kColumns - 1).IsNull());
  EXPECT_EQ(store.Order(1).size(), 1u);
}

// Chunk memory freed by one store is reused by the next ones: their cells must start empty,
// stores on several threads must not share a chunk, and stores still work after the kept
// memory is given back.
TEST(RowStoreChunksTest, MemoryOfDroppedStoresComesBackEmptyAndUnshared) {
  const auto fillAndCheck = [](int columns, int rows, int salt) {
    RowStore store(columns);
    for (int r = 0; r < rows; ++r) {
      std::span<Variant> cells = store.PendingCells();
      for (const Variant& cell : cells) EXPECT_TRUE(cell.IsEmpty());
      for (int c = 0; c < columns; ++c) cells[c] = Variant(String(u"texto longo o bastante ") + IntToStr(salt + r * columns + c));
      store.LoadPending();
    }
    int wrong = 0;
    for (RowId row : store.Order(RowStore::kNaturalOrder))
      for (int c = 0; c < columns; ++c)
        if (store.Value(row, c).ToString() !=
            String(u"texto longo o bastante ") + IntToStr(salt + static_cast<int>(row - store.Order(0).front()) * columns + c))
          ++wrong;
    EXPECT_EQ(wrong, 0);
  };
  for (int round = 0; round < 3; ++round) fillAndCheck(3, 700, round);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) fillAndCheck(2 + (round + t) % 3, 300, t * 100000 + round);
    });
  for (std::thread& thread : threads) thread.join();

  ReleaseRowStoreChunks();
  fillAndCheck(3, 700, 7);
  fillAndCheck(3, 700, 8);
}

// A store emptied to be filled again keeps what its last fill used: the chunks whose cells it
// took (a read looks past its last row, so a read of no rows took one) and, in each list it keeps
// a row in, room for as many rows as the fill took places, no more. A fill of no more rows then
// takes no memory; emptied before any cell was taken, the store keeps what it holds. A cleared
// store holds none.
TEST(RowStoreEmptyTest, KeepsWhatItsLastReadUsedAndNoMore) {
  using Access = RowStoreTestAccess;
  constexpr int kChunk = static_cast<int>(Access::kChunkRows);
  struct Case {
    const char* name;
    int first;   // rows of the read before the store is first emptied
    int second;  // rows of the read after
  };
  const Case cases[] = {
      {"one row again", 1, 1},
      {"as many rows over two chunks", 300, 300},
      {"a chunk's rows less one", kChunk - 1, kChunk - 1},
      {"a chunk's rows, the look past them in the next", kChunk, kChunk},
      {"fewer rows", 600, 3},
      {"more rows", 3, 600},
      {"no row after many", 600, 0},
      {"no row, then rows", 0, 300},
  };
  // A read as a source hands rows: each written into the pending cells, then the cells of one
  // more taken to find the source's end. Rows numbered from `from`, a text that needs memory of
  // its own, the counter's number.
  const auto read = [](RowStore& store, int rows, int from) {
    for (int i = 0; i < rows; ++i) {
      const std::span<Variant> cells = store.PendingCells();
      cells[0] = Variant(from + i);
      cells[1] = Variant(String(u"uma linha de texto ") + IntToStr(100000 + from + i));
      store.LoadPending();
    }
    store.PendingCells();
  };
  const auto chunksFor = [](int rows) { return static_cast<std::size_t>(rows + 1 + kChunk - 1) / kChunk; };
  // What a store emptied after a read of `rows` rows holds.
  const auto holdsAReadOf = [&](const RowStore& store, int rows) {
    SCOPED_TRACE(rows);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(Access::Chunks(store).size(), chunksFor(rows));
    EXPECT_EQ(store.CellBytes(), chunksFor(rows) * kChunk * 3 * sizeof(Variant));
    const Access::Blocks lists = Access::RowLists(store);
    EXPECT_EQ(lists.front().second, static_cast<std::size_t>(rows)) << "room kept for the places";
    for (const auto& list : lists) EXPECT_LE(list.second, static_cast<std::size_t>(rows));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowStore store(3);
    store.SetAutoIncColumn(2);
    const int byText = store.AddIndex({{1, true, false}}, false);
    read(store, c.first, 0);
    ASSERT_EQ(store.Order(byText).size(), static_cast<std::size_t>(c.first));
    const RowId firstRow = c.first > 0 ? store.Order(RowStore::kNaturalOrder).front() : kNoRow;
    store.SetMark();
    store.Empty(true);
    holdsAReadOf(store, c.first);
    if (firstRow != kNoRow) {
      EXPECT_FALSE(store.Exists(firstRow));
    }
    EXPECT_FALSE(store.Marked());
    EXPECT_EQ(store.Order(byText).size(), 0u);

    const Access::Blocks lists = Access::RowLists(store), chunks = Access::Chunks(store);
    read(store, c.second, 1000);
    std::vector<int> natural(static_cast<std::size_t>(c.second));
    for (int i = 0; i < c.second; ++i) natural[static_cast<std::size_t>(i)] = 1000 + i;
    EXPECT_EQ(Ids(store, RowStore::kNaturalOrder), natural);
    EXPECT_EQ(Ids(store, byText), std::vector<int>(natural.rbegin(), natural.rend()));
    if (c.second > 0) {
      const RowId row = store.Order(RowStore::kNaturalOrder).front();
      EXPECT_EQ(store.Value(row, 1).ToString(), u"uma linha de texto 101000");
      EXPECT_EQ(store.Value(row, 2).ToInt32(), 1) << "the counter starts again";
    }
    const Access::Blocks chunksNow = Access::Chunks(store);
    ASSERT_GE(chunksNow.size(), chunks.size());
    EXPECT_TRUE(std::equal(chunks.begin(), chunks.end(), chunksNow.begin())) << "the chunks kept hold the rows";
    if (c.second <= c.first) {
      EXPECT_EQ(Access::RowLists(store), lists) << "a list took other memory";
    }

    store.Empty(true);
    holdsAReadOf(store, c.second);
    // Emptied again before any cell was taken (a query emptied twice before its next read).
    const Access::Blocks listsKept = Access::RowLists(store), chunksKept = Access::Chunks(store);
    store.Empty(true);
    EXPECT_EQ(Access::RowLists(store), listsKept);
    EXPECT_EQ(Access::Chunks(store), chunksKept);

    store.Clear(true);
    EXPECT_EQ(store.CellBytes(), 0u);
    EXPECT_TRUE(Access::Chunks(store).empty());
    for (const auto& list : Access::RowLists(store)) EXPECT_EQ(list.second, 0u);
    read(store, 2, 7);
    EXPECT_EQ(Ids(store, byText), (std::vector<int>{8, 7}));
  }
}

namespace {

const char* StatusName(TUpdateStatus status) {
  switch (status) {
    case TUpdateStatus::usUnmodified: return "u";
    case TUpdateStatus::usModified: return "m";
    case TUpdateStatus::usInserted: return "i";
    case TUpdateStatus::usDeleted: return "d";
  }
  return "?";
}

std::string RowText(const RowStore& store, RowId row) {
  std::string text = std::to_string(row) + ":" + StatusName(store.Status(row));
  for (const Variant& v : store.Values(row)) text += "," + StringToUtf8(VarToStr(v));
  text += "/";
  for (const Variant& v : store.OriginalValues(row)) text += "," + StringToUtf8(VarToStr(v));
  return text;
}

// All a store shows: the rows of each order with their ids, status, values and original values,
// then the change log in its order (deleted rows included).
std::string Shown(const RowStore& store, std::initializer_list<int> orders) {
  std::string text;
  for (int order : orders) {
    for (RowId row : store.Order(order)) text += RowText(store, row) + " ";
    text += "| ";
  }
  for (RowId row : store.ChangedRows()) text += RowText(store, row) + (store.IsLive(row) ? " " : "(gone) ");
  return text;
}

}  // namespace

// Under a mark, any mix of changes to rows in every state (stored, modified, inserted, deleted),
// merges (with a journal a savepoint's rollback restores, or for good), cancels and reverts, rows
// added before others until their numbers run out, and a nested mark: going back to the mark
// shows the store as it was, each row under its own id in every order and in the change log, and
// a row added since names no row.
TEST(RowStoreMarkTest, GoingBackToAMarkShowsTheStoreAsItWas) {
  struct Rows {
    RowId stored, other, modified, inserted, deleted;
  };
  struct Case {
    const char* name;
    std::function<void(RowStore&, const Rows&, std::vector<RowId>& added)> change;
  };
  const Case cases[] = {
      {"stored row deleted", [](RowStore& s, const Rows& r, auto&) { s.Delete(r.stored); }},
      {"modified row deleted", [](RowStore& s, const Rows& r, auto&) { s.Delete(r.modified); }},
      {"inserted row deleted (forgotten)", [](RowStore& s, const Rows& r, auto&) { s.Delete(r.inserted); }},
      {"rows edited",
       [](RowStore& s, const Rows& r, auto&) {
         s.Update(r.stored, Row(1, u"zebra"));
         s.Update(r.modified, Row(3, u"yak"));
         s.Update(r.inserted, Row(4, u"xenops"));
       }},
      {"rows added, one given up, a deleted row's key taken",
       [](RowStore& s, const Rows& r, auto& added) {
         s.Delete(r.stored);
         added.push_back(s.Append(Row(1, u"banana")));
         added.push_back(s.InsertBefore(r.other, Row(8, u"grape")));
         const RowId gone = s.Append(Row(9, u"kiwi"));
         added.push_back(gone);
         s.Delete(gone);
       }},
      {"merged, then taken back by a savepoint's rollback",
       [](RowStore& s, const Rows& r, auto& added) {
         RowStore::MergeJournal journal;
         s.Delete(r.stored);
         added.push_back(s.Append(Row(8, u"grape")));
         s.MergeChanges(&journal);
         s.Update(r.other, Row(2, u"lime"));
         s.RestoreMerged(journal);
       }},
      {"merged for good", [](RowStore& s, const Rows& r, auto&) {
         s.Delete(r.other);
         s.MergeChanges();
       }},
      {"changes cancelled", [](RowStore& s, const Rows&, auto&) { s.CancelChanges(); }},
      {"rows reverted",
       [](RowStore& s, const Rows& r, auto&) {
         s.RevertRow(r.modified);
         s.RevertRow(r.deleted);
       }},
      {"rows added before one until its numbers run out",
       [](RowStore& s, const Rows& r, auto& added) {
         s.Delete(r.modified);
         for (int i = 0; i < 40; ++i)
           added.push_back(s.InsertBefore(r.other, {Variant(100 + i), Variant(u"nut" + IntToStr(i))}));
       }},
      {"a nested mark kept, another gone back to",
       [](RowStore& s, const Rows& r, auto& added) {
         const RowStore::Mark kept = s.SetMark();
         s.Delete(r.stored);
         added.push_back(s.Append(Row(8, u"grape")));
         s.DropMark(kept);
         const RowStore::Mark undone = s.SetMark();
         s.Delete(r.modified);
         s.BackToMark(undone);
         s.Update(r.other, Row(2, u"lime"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowStore store(2);
    const int byName = store.AddIndex({{1, false, false}}, true);
    Rows rows;
    rows.stored = store.Load(Row(1, u"banana"));
    rows.other = store.Load(Row(2, u"cherry"));
    rows.modified = store.Load(Row(3, u"date"));
    rows.deleted = store.Load(Row(5, u"fig"));
    store.Update(rows.modified, Row(3, u"dates"));
    rows.inserted = store.Append(Row(4, u"egg"));
    store.Delete(rows.deleted);
    const std::string before = Shown(store, {RowStore::kNaturalOrder, byName});

    const RowStore::Mark mark = store.SetMark();
    std::vector<RowId> added;
    c.change(store, rows, added);
    ASSERT_NE(Shown(store, {RowStore::kNaturalOrder, byName}), before);
    store.BackToMark(mark);

    EXPECT_FALSE(store.Marked());
    EXPECT_EQ(Shown(store, {RowStore::kNaturalOrder, byName}), before);
    for (RowId gone : added) EXPECT_FALSE(store.Exists(gone));
    const RowId next = store.Append(Row(7, u"guava"));
    for (RowId gone : added) EXPECT_NE(next, gone);
    for (RowId kept : {rows.stored, rows.other, rows.modified, rows.inserted}) EXPECT_TRUE(store.IsLive(kept));
  }
}

// Rows loaded under a mark are the data, not changes: going back keeps them, beside the rows it
// brings back (an inserted row's place is not taken meanwhile). A dropped mark keeps the changes
// and cannot be gone back to; Clear ends every mark.
TEST(RowStoreMarkTest, LoadsStayAndEndedMarksTakeNothingBack) {
  RowStore store(2);
  const RowId banana = store.Load(Row(1, u"banana"));
  const RowId egg = store.Append(Row(4, u"egg"));
  RowStore::Mark mark = store.SetMark();
  store.Delete(banana);
  store.Delete(egg);
  const RowId loaded = store.Load(Row(2, u"cherry"));
  store.BackToMark(mark);
  EXPECT_TRUE(store.IsLive(loaded));
  EXPECT_EQ(store.Status(banana), TUpdateStatus::usUnmodified);
  EXPECT_EQ(store.Status(egg), TUpdateStatus::usInserted);
  EXPECT_EQ(Ids(store, RowStore::kNaturalOrder), (std::vector<int>{1, 4, 2}));
  store.RevertRow(egg);

  mark = store.SetMark();
  store.Delete(banana);
  store.DropMark(mark);
  store.BackToMark(mark);
  EXPECT_FALSE(store.IsLive(banana));
  EXPECT_EQ(store.ChangeCount(), 1);

  mark = store.SetMark();
  store.Clear(false);
  EXPECT_FALSE(store.Marked());
  store.BackToMark(mark);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_FALSE(store.Exists(banana));
}

// A row added before C where B was deleted never takes B's place, wherever B waits to come back
// (the change log, a journal, a mark's notes): once B is back, the natural order is A, B, the new
// row, C, each in a place of its own, and deleting the new row again leaves A, B, C.
TEST(RowStorePlacesTest, ARowAddedWhereARowWasDeletedNeverTakesItsPlace) {
  struct Case {
    const char* name;
    std::function<RowId(RowStore&, RowId b, RowId c)> addAndBringBack;
  };
  const Case cases[] = {
      {"deletion reverted",
       [](RowStore& s, RowId b, RowId c) {
         s.Delete(b);
         const RowId added = s.InsertBefore(c, Row(9, u"kiwi"));
         s.RevertRow(b);
         return added;
       }},
      {"changes cancelled after the new row was merged",
       [](RowStore& s, RowId b, RowId c) {
         s.Delete(b);
         const RowId added = s.InsertBefore(c, Row(9, u"kiwi"));
         s.MergeRow(added);
         s.CancelChanges();
         return added;
       }},
      {"merged deletion restored from its journal, then reverted",
       [](RowStore& s, RowId b, RowId c) {
         RowStore::MergeJournal journal;
         s.Delete(b);
         s.MergeChanges(&journal);
         const RowId added = s.InsertBefore(c, Row(9, u"kiwi"));
         s.RestoreMerged(journal);
         s.RevertRow(b);
         return added;
       }},
      {"deletion merged under a mark, a row added with the log off, the mark gone back to",
       [](RowStore& s, RowId b, RowId c) {
         s.Delete(b);
         const RowStore::Mark mark = s.SetMark();
         s.MergeChanges();
         s.SetLogChanges(false);
         const RowId added = s.InsertBefore(c, Row(9, u"kiwi"));
         s.SetLogChanges(true);
         s.BackToMark(mark);
         s.RevertRow(b);
         return added;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowStore store(2);
    const RowId a = store.Load(Row(1, u"apple"));
    const RowId b = store.Load(Row(2, u"banana"));
    const RowId cherry = store.Load(Row(3, u"cherry"));
    const auto natural = [&store] {
      std::vector<int> shown;
      for (RowId row : store.Order(RowStore::kNaturalOrder)) shown.push_back(store.IsLive(row) ? store.Value(row, 0).ToInt32() : -1);
      return shown;
    };

    const RowId added = c.addAndBringBack(store, b, cherry);

    ASSERT_TRUE(store.IsLive(b));
    EXPECT_EQ(natural(), (std::vector<int>{1, 2, 9, 3}));
    const std::set<std::int64_t> places{RowStoreTestAccess::Place(store, a), RowStoreTestAccess::Place(store, b),
                                        RowStoreTestAccess::Place(store, added),
                                        RowStoreTestAccess::Place(store, cherry)};
    EXPECT_EQ(places.size(), 4u);
    store.Delete(added);
    EXPECT_EQ(natural(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(store.Count(), 3);
  }
}
