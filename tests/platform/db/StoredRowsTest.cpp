// PutStoredRows: the rows held with a key made what the source stores now, on a dataset whose rows
// load in packets as a cached query's do. The rows held, the rows still to load and the rows the
// source stores are drawn apart, so each case shows what the dataset lists afterwards, where its
// cursor stands, and that the change log, the lookup indexes and the later packets agree.
//
// The source behaves as the database's cursor does under read committed: it hands the rows that
// were stored when it opened, each as stored when it is handed (changed, with another key, or
// not at all once deleted), and never a row stored after it opened, which a put still finds and
// a read of a key's rows again (StoredRowsOf) too.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DbTestUtil.h"

namespace {

// A row: key K (text) and S (integer), a LABEL naming it, a value V.
struct Row {
  String k;
  int s;
  int label;
  int v;
};

std::vector<Variant> Cells(const Row& r) { return {Variant(r.k), Variant(r.s), Variant(r.label), Variant(r.v)}; }

constexpr int kPacket = 3;

// What the database stores: the rows, each while `stored`; those from `opened` on were stored after
// the tables' source opened.
struct Database {
  std::vector<Row> rows;
  std::vector<bool> stored;
  std::size_t opened = 0;

  // The rows stored with key K, S: what a put is given.
  std::vector<Row> WithKey(int s, StringView k = u"A") const {
    std::vector<Row> found;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (stored[i] && rows[i].k == k && rows[i].s == s) found.push_back(rows[i]);
    return found;
  }
  void Insert(const Row& r) {
    rows.push_back(r);
    stored.push_back(true);
  }
  // The row labelled `label`.
  std::size_t Labelled(int label) const {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].label == label) return i;
    return rows.size();
  }
};

// Rows read from the database a packet at a time, as its cursor hands them.
class PacketTable : public TMemDataSet {
 public:
  PacketTable(TComponent* owner, Database& db) : TMemDataSet(owner), db_(db) {
    FieldDefs().Add(u"K", TFieldType::ftString, 5);
    FieldDefs().Add(u"S", TFieldType::ftInteger);
    FieldDefs().Add(u"LABEL", TFieldType::ftInteger);
    FieldDefs().Add(u"V", TFieldType::ftInteger);
  }
  std::size_t read = 0;
  // Keys read again for rows read ahead.
  std::vector<int> readAgain;
  // Called with each row handed.
  std::function<void(const Row&)> handing;
  // Called when the source has handed its last row.
  std::function<void()> ended;
  // The next packet, as a move past the rows held reads it.
  bool ReadPacket() { return FetchMore(); }

 protected:
  bool FetchMoreRows() override {
    int handed = 0;
    for (; read < db_.opened && handed < kPacket; ++read) {
      if (!db_.stored[read]) continue;
      if (handing) handing(db_.rows[read]);
      LoadRow(Cells(db_.rows[read]));
      ++handed;
    }
    if ((handed == 0 || read == db_.opened) && ended) std::exchange(ended, nullptr)();
    return handed > 0;
  }
  bool RowsToLoad() const override { return read < db_.opened; }
  std::vector<std::vector<Variant>> StoredRowsOf(const std::vector<int>& columns,
                                                 const std::vector<Variant>& values) override {
    EXPECT_EQ(columns, (std::vector<int>{0, 1}));
    readAgain.push_back(values[1].ToInt32());
    std::vector<std::vector<Variant>> rows;
    for (const Row& r : db_.WithKey(values[1].ToInt32(), values[0].ToString())) rows.push_back(Cells(r));
    return rows;
  }
  void InternalOpen() override {
    ClearRows();
    read = 0;
    db_.opened = db_.rows.size();
    TMemDataSet::InternalOpen();
    FetchMoreRows();
  }

 private:
  Database& db_;
};

// Eight rows "A" 1..8, labels 10..80, values 100..800: the first packet holds 1 to 3.
Database Stored() {
  Database db;
  for (int s = 1; s <= 8; ++s) db.Insert({u"A", s, s * 10, s * 100});
  return db;
}

// "label:value" of each row listed from the first to the end (every packet read).
std::string Listing(TDataSet& ds) {
  std::string out;
  for (ds.First(); !ds.Eof(); ds.Next())
    out += (out.empty() ? "" : " ") + std::to_string(ds.FieldByName(u"LABEL")->AsInteger()) + ":" +
           std::to_string(ds.FieldByName(u"V")->AsInteger());
  return out;
}

class StoredRowsTest : public ::testing::Test {
 protected:
  StoredRowsTest() : owner(std::make_unique<TComponent>(nullptr)), db(Stored()) {
    ds = new PacketTable(owner.get(), db);
    plain = new PacketTable(owner.get(), db);
    ds->Open();
  }
  int Int(StringView field) { return ds->FieldByName(field)->AsInteger(); }
  std::string Listing() { return ::Listing(*ds); }
  bool Put(int s, const std::vector<Row>& rows) {
    std::vector<std::vector<Variant>> cells;
    for (const Row& r : rows) cells.push_back(Cells(r));
    return ds->PutStoredRows(u"K;S", {Variant(u"A"), Variant(s)}, std::move(cells));
  }
  // A put of what the database stores with the key now.
  bool Put(int s) { return Put(s, db.WithKey(s)); }
  // Both tables opened afresh at once: `plain` reads what `ds` reads, without the puts.
  void Reopen() {
    ds->Close();
    plain->Close();
    ds->Open();
    plain->Open();
  }

  std::unique_ptr<TComponent> owner;
  Database db;
  PacketTable* ds;
  PacketTable* plain;
};

// A row stored since the source opened: the database holds it, the source never hands it.
void StoredSince(Database& db, const Row& r) { db.Insert(r); }

TEST_F(StoredRowsTest, TheRowsOfTheKeyBecomeWhatIsStoredWhereverTheyStand) {
  struct Case {
    const char* name;
    // The database before the put (after the source opened), the key put, what the put is given
    // (nullopt: what the database stores with it), and another user's change after the put.
    std::function<void(Database&)> before;
    int s;
    std::optional<std::vector<Row>> stored;
    std::function<void(Database&)> after;
    bool answer;
    std::optional<int> label;  // the current record's label afterwards (nullopt: on a crack)
    const char* listing;       // every row, once the packets were all read
    // The key's row was read before the put (`plain` lists it as read then), or the source never
    // hands it. Else `plain` lists the same rows.
    bool unlikePlain = false;
  };
  const auto none = [](Database&) {};
  const auto value = [](int label, int v) { return [=](Database& d) { d.rows[d.Labelled(label)].v = v; }; };
  const auto key = [](int label, int s) { return [=](Database& d) { d.rows[d.Labelled(label)].s = s; }; };
  const auto gone = [](int label) { return [=](Database& d) { d.stored[d.Labelled(label)] = false; }; };
  const Case cases[] = {
      {"a row held, changed", value(20, 222), 2, std::nullopt, none, true, 20,
       "10:100 20:222 30:300 40:400 50:500 60:600 70:700 80:800", true},
      {"a row held, as it was", none, 3, std::nullopt, none, true, 30,
       "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800", true},
      {"a row held, no longer stored", gone(20), 2, std::nullopt, none, false, 10,
       "10:100 30:300 40:400 50:500 60:600 70:700 80:800", true},
      {"a row still to load, changed: it comes at its own place", value(70, 777), 7, std::nullopt, none, true, 70,
       "10:100 20:200 30:300 40:400 50:500 60:600 70:777 80:800"},
      {"a row still to load, changed again after the put: the later values", value(70, 777), 7, std::nullopt,
       value(70, 778), true, 70, "10:100 20:200 30:300 40:400 50:500 60:600 70:778 80:800"},
      {"a row still to load, deleted after the put: it never comes", none, 7, std::nullopt, gone(70), true, 70,
       "10:100 20:200 30:300 40:400 50:500 60:600 80:800"},
      {"a row still to load, its key changed after the put: it comes once, with the new key", none, 7, std::nullopt,
       key(70, 9), true, 70, "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"a row still to load, no longer stored: it never comes", gone(50), 5, std::nullopt, none, false, 10,
       "10:100 20:200 30:300 40:400 60:600 70:700 80:800"},
      {"a key not stored settles nothing: the row moved to it after the put comes", none, 9, std::nullopt, key(60, 9),
       false, 10, "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"a row stored since the source opened: found, listed after the rows the source hands",
       [](Database& d) { StoredSince(d, {u"A", 9, 90, 900}); }, 9, std::nullopt, value(90, 901), true, 90,
       "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800 90:901", true},
      {"a row stored since the source opened, then deleted",
       [](Database& d) { StoredSince(d, {u"A", 9, 90, 900}); }, 9, std::nullopt, gone(90), true, 90,
       "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"a row moved since the source opened, found by its new key: listed once, at its place", key(70, 9), 9,
       std::nullopt, none, true, 70, "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"a row neither held nor stored", none, 9, std::nullopt, none, false, 10,
       "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"a key not stored, then a row stored with it: listed after the rows the source hands", none, 9, std::nullopt,
       [](Database& d) { StoredSince(d, {u"A", 9, 90, 900}); }, false, 10,
       "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800 90:900", true},
      {"a key not stored, then a row moved to it and a row stored with the row's old key", none, 9, std::nullopt,
       [](Database& d) {
         d.rows[d.Labelled(60)].s = 9;
         StoredSince(d, {u"A", 6, 61, 611});
       },
       false, 10, "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"rows of another key left out", none, 2, std::vector<Row>{{u"A", 3, 33, 333}, {u"B", 2, 22, 222}}, none, false,
       10, "10:100 30:300 40:400 50:500 60:600 70:700 80:800", true},
      {"two rows stored with the key: the held one, and one the source never hands",
       [](Database& d) { StoredSince(d, {u"A", 2, 21, 211}); }, 2, std::nullopt, none, true, 20,
       "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800 21:211", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db = Stored();
    Reopen();
    ASSERT_EQ(ds->Store().Count(), kPacket);
    c.before(db);
    EXPECT_EQ(c.stored ? Put(c.s, *c.stored) : Put(c.s), c.answer);
    if (c.label) {
      EXPECT_EQ(Int(u"LABEL"), *c.label);
    } else {
      EXPECT_TRUE(ds->Eof());
    }
    // Nothing was read ahead for it, and none of it is a change.
    EXPECT_EQ(ds->read, std::size_t{kPacket});
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::usUnmodified);
    c.after(db);
    const std::string listed = Listing();
    EXPECT_EQ(listed, c.listing);
    if (!c.unlikePlain) {
      EXPECT_EQ(::Listing(*plain), c.listing);
    }
    EXPECT_EQ(ds->RecordCount(), static_cast<int>(std::count(listed.begin(), listed.end(), ':')));
    EXPECT_EQ(ds->ChangeCount(), 0);
  }
}

// From a row read ahead of its place, a move goes where it would from that row's place; from one
// the source never hands, past the end (Next) or to the last row (Prior).
TEST_F(StoredRowsTest, MovesFromARowReadAheadGoFromItsPlace) {
  struct Case {
    const char* name;
    int s;
    std::function<void(Database&)> after;
    bool next;
    std::optional<int> label;  // nullopt: Eof after Next
  };
  const auto none = [](Database&) {};
  const auto gone = [](Database& d) { d.stored[d.Labelled(50)] = false; };
  const Case cases[] = {
      {"Next", 5, none, true, 60},           {"Prior", 5, none, false, 40},
      {"Next from the last row", 8, none, true, std::nullopt},
      {"Prior from the last row", 8, none, false, 70},
      {"Next, the row deleted", 5, gone, true, std::nullopt},
      {"Prior, the row deleted", 5, gone, false, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db = Stored();
    Reopen();
    ASSERT_TRUE(Put(c.s));
    c.after(db);
    if (c.next) {
      ds->Next();
    } else {
      ds->Prior();
    }
    if (c.label) {
      EXPECT_FALSE(ds->Eof());
      EXPECT_EQ(Int(u"LABEL"), *c.label);
    } else {
      EXPECT_TRUE(ds->Eof());
    }
  }
}

TEST_F(StoredRowsTest, AMoveFromARowHeldReachesARowReadAheadOnlyAtItsPlace) {
  ASSERT_TRUE(Put(5));
  ds->First();
  std::string labels;
  for (int i = 0; i < 5; ++i) {
    ds->Next();
    labels += std::to_string(Int(u"LABEL")) + " ";
  }
  EXPECT_EQ(labels, "20 30 40 50 60 ");
  EXPECT_EQ(ds->RecNo(), 6);
  ds->SetRecNo(5);
  EXPECT_EQ(Int(u"LABEL"), 50);
}

TEST_F(StoredRowsTest, ARecordNumberPastTheRowsLoadedReadsOnBeforeTheRowsReadAhead) {
  ASSERT_TRUE(Put(8));
  ds->SetRecNo(4);
  EXPECT_EQ(Int(u"LABEL"), 40);
  ds->SetRecNo(8);
  EXPECT_EQ(Int(u"LABEL"), 80);
  EXPECT_EQ(ds->RecordCount(), 8);
}

TEST_F(StoredRowsTest, ALocateSearchesTheRowsReadAsTheyComeBeforeTheRowsReadAhead) {
  ASSERT_TRUE(Put(7));
  // The row read ahead is held: no packet is read for it.
  ASSERT_TRUE(ds->Locate(u"V", Variant(700), {}));
  EXPECT_EQ(ds->read, std::size_t{kPacket});
  // Rows of the next packets, each searched as it comes.
  struct Search {
    int v;
    int label;
  } searches[] = {{400, 40}, {600, 60}, {800, 80}};
  for (const Search& s : searches) {
    SCOPED_TRACE(s.v);
    ASSERT_TRUE(ds->Locate(u"V", Variant(s.v), {}));
    EXPECT_EQ(Int(u"LABEL"), s.label);
  }
  EXPECT_EQ(Listing(), "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800");
  // Placed by its packet, it is not read again.
  EXPECT_TRUE(ds->readAgain.empty());
}

// The host's work on a row read ahead is kept: the source's row gives it its place, never its
// values, and a row the source never hands keeps its change at the end.
TEST_F(StoredRowsTest, AChangedRowReadAheadKeepsTheChangeAtItsPlace) {
  struct Case {
    const char* name;
    std::function<void(PacketTable&)> change;
    std::function<void(Database&)> after;
    const char* listing;
    int changes;
    const char* cancelled;  // the listing after CancelUpdates
  };
  const auto edit = [](PacketTable& t) {
    t.Edit();
    t.FieldByName(u"V")->SetAsInteger(777);
    t.Post();
  };
  const auto none = [](Database&) {};
  const char* all = "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800";
  const Case cases[] = {
      {"edited", edit, [](Database& d) { d.rows[d.Labelled(70)].v = 701; },
       "10:100 20:200 30:300 40:400 50:500 60:600 70:777 80:800", 1, all},
      {"edited, the row deleted in the source", edit, [](Database& d) { d.stored[d.Labelled(70)] = false; },
       "10:100 20:200 30:300 40:400 50:500 60:600 80:800 70:777", 1, "10:100 20:200 30:300 40:400 50:500 60:600 80:800 70:700"},
      {"deleted", [](PacketTable& t) { t.Delete(); }, none, "10:100 20:200 30:300 40:400 50:500 60:600 80:800", 1, all},
      {"deleted, the deletion merged", [](PacketTable& t) {
         t.Delete();
         t.MergeChangeLog();
       },
       none, "10:100 20:200 30:300 40:400 50:500 60:600 80:800", 0, "10:100 20:200 30:300 40:400 50:500 60:600 80:800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db = Stored();
    Reopen();
    ASSERT_TRUE(Put(7));
    c.change(*ds);
    c.after(db);
    EXPECT_EQ(Listing(), c.listing);
    EXPECT_EQ(ds->ChangeCount(), c.changes);
    // Nothing is read again for a row that holds a change.
    EXPECT_TRUE(ds->readAgain.empty());
    ds->CancelUpdates();
    EXPECT_EQ(Listing(), c.cancelled);
  }
}

TEST_F(StoredRowsTest, TheCurrentRecordGoesToTheRowAfterOneThatWent) {
  ASSERT_TRUE(ds->Locate(u"S", Variant(2), {}));
  EXPECT_FALSE(Put(2, {}));
  EXPECT_EQ(Int(u"LABEL"), 30);
  // Another key's row not stored: the current record stays.
  EXPECT_FALSE(Put(1, {}));
  EXPECT_EQ(Int(u"LABEL"), 30);
  // The last row held gone: the next packet's first row follows it.
  EXPECT_FALSE(Put(3, {}));
  EXPECT_EQ(Int(u"LABEL"), 40);
  // A row read ahead of its place gone: the last row loaded stands for the row after it, and
  // nothing more is read for it.
  ASSERT_TRUE(Put(8));
  EXPECT_FALSE(Put(8, {}));
  EXPECT_EQ(Int(u"LABEL"), 60);
  EXPECT_EQ(ds->read, std::size_t{6});
}

TEST_F(StoredRowsTest, LookupIndexesFollowThePutRows) {
  // Lookup indexes on the key and on the value, made by searches before the put.
  ASSERT_TRUE(ds->Locate(u"K;S", {Variant(u"A"), Variant(1)}, {}));
  ASSERT_TRUE(ds->Locate(u"V", Variant(200), {}));
  ASSERT_TRUE(Put(2, {{u"A", 2, 20, 250}}));
  ASSERT_TRUE(Put(9, {{u"A", 9, 90, 900}}));
  ASSERT_FALSE(Put(3, {}));
  struct Search {
    const char* fields;
    std::vector<Variant> values;
    std::optional<int> label;
  };
  const Search searches[] = {
      {"V", {Variant(250)}, 20}, {"V", {Variant(900)}, 90}, {"K;S", {Variant(u"A"), Variant(9)}, 90},
      {"K;S", {Variant(u"A"), Variant(3)}, std::nullopt}, {"V", {Variant(300)}, std::nullopt},
  };
  for (const Search& s : searches) {
    SCOPED_TRACE(std::string(s.fields) + " " + StringToUtf8(s.values.back().ToString()));
    // The row held answers; one gone is sought among the rows to load, where it never comes.
    EXPECT_EQ(ds->Locate(Utf8ToString(s.fields), s.values, {}), s.label.has_value());
    if (s.label) {
      EXPECT_EQ(Int(u"LABEL"), *s.label);
    }
  }
  // The value the row had before the put finds it no more.
  EXPECT_FALSE(ds->Locate(u"V", Variant(200), {}));
  EXPECT_EQ(ds->Lookup(u"K;S", {Variant(u"A"), Variant(2)}, u"V").ToInt32(), 250);
  // The row read ahead that the source never handed went with its last packet.
  EXPECT_FALSE(ds->Locate(u"V", Variant(900), {}));
}

TEST_F(StoredRowsTest, AKeyPutAgainWaitsOnceForItsRow) {
  db.rows[5].v = 601;
  ASSERT_TRUE(Put(6));
  db.rows[5].v = 602;
  ASSERT_TRUE(Put(6));
  EXPECT_EQ(Listing(), "10:100 20:200 30:300 40:400 50:500 60:602 70:700 80:800");
  // A reopening reads the source afresh: its rows come as it gives them.
  ds->Close();
  ds->Open();
  EXPECT_EQ(Listing(), "10:100 20:200 30:300 40:400 50:500 60:602 70:700 80:800");
}

TEST_F(StoredRowsTest, TheFilterHidingTheRowLeavesTheCurrentRecord) {
  ds->OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName(u"V")->AsInteger() < 500; };
  ds->SetFiltered(true);
  ds->First();
  EXPECT_FALSE(Put(2, {{u"A", 2, 20, 555}}));
  EXPECT_EQ(Int(u"LABEL"), 10);
  EXPECT_TRUE(Put(2, {{u"A", 2, 20, 222}}));
  EXPECT_EQ(Int(u"LABEL"), 20);
}

TEST_F(StoredRowsTest, HeldRowLooksAmongTheRowsHeldAlone) {
  const struct {
    int s;
    std::optional<int> label;
  } cases[] = {{1, 10}, {3, 30}, {7, std::nullopt}, {9, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    const RowId row = ds->HeldRow(u"K;S", {Variant(u"A"), Variant(c.s)});
    ASSERT_EQ(row != kNoRow, c.label.has_value());
    if (c.label) {
      EXPECT_EQ(ds->Store().Value(row, 2).ToInt32(), *c.label);
    }
    // A row still to load is not read for it.
    EXPECT_EQ(ds->read, std::size_t{kPacket});
  }
}

TEST_F(StoredRowsTest, RefusedWhileAChangeIsPendingOrARecordIsEdited) {
  const std::string refusal = "Stored rows are put only in browse state with no change pending";
  ds->Edit();
  EXPECT_NE(ErrorOf([&] { Put(2, {}); }).find(refusal), std::string::npos);
  ds->FieldByName(u"V")->SetAsInteger(111);
  ds->Post();
  EXPECT_NE(ErrorOf([&] { Put(2, {}); }).find(refusal), std::string::npos);
  ds->CancelUpdates();
  EXPECT_EQ(ErrorOf([&] { Put(2, {}); }), "");
  ds->Close();
  EXPECT_NE(ErrorOf([&] { Put(2, {}); }), "");
}

// Puts of keys whose rows the table has not read (rows still to come, or stored since the source
// opened), drawn at random among another user's changes of the database (values, keys, deletions,
// rows stored; a key stays one row's, as a table's key does) and packets read. Each put answers what
// the database stores, and the table lists what the same reads list without the puts, then each row
// a put found that no packet handed with its key afterwards and that the database stores when the
// source handed its last (as stored then), then the rows stored then with a key a put found neither
// held nor stored and no packet handed afterwards, then the rows puts found once every row was read.
class RandomPuts : SeededRun {
 public:
  explicit RandomPuts(std::uint32_t seed) : SeededRun(seed), owner_(std::make_unique<TComponent>(nullptr)) {
    for (int s = 1; s <= 20; ++s) db_.Insert({u"A", s, s * 10, s * 100});
    ds_ = new PacketTable(owner_.get(), db_);
    plain_ = new PacketTable(owner_.get(), db_);
    ds_->handing = [this](const Row& r) { handed_.emplace_back(r.s, clock_); };
    ds_->ended = [this] { atEnd_ = db_; };
    ds_->Open();
    plain_->Open();
  }

  void Run() {
    RunSteps(60, [&](int) -> std::string {
      ++clock_;
      const int s = static_cast<int>(Draw(24)) + 1;
      const std::size_t at = Draw(static_cast<std::uint32_t>(db_.rows.size()));
      const bool free = db_.WithKey(s).empty();
      switch (Draw(7)) {
        case 0:
        case 1:
          return Put(s);
        case 2:
          Note("value of row " + std::to_string(at));
          db_.rows[at].v += 1;
          break;
        case 3:
          if (!free) break;
          Note("key of row " + std::to_string(at) + " to " + std::to_string(s));
          db_.rows[at].s = s;
          break;
        case 4:
          Note("row " + std::to_string(at) + " deleted");
          db_.stored[at] = false;
          break;
        case 5:
          if (!free) break;
          Note("row stored with key " + std::to_string(s));
          db_.Insert({u"A", s, static_cast<int>(db_.rows.size() + 1) * 10, 1});
          break;
        case 6:
          Note("a packet read");
          ds_->ReadPacket();
          plain_->ReadPacket();
          break;
      }
      return {};
    });
    // Both read the packets left at once.
    ++clock_;
    const std::string listed = Listing(*ds_);
    std::string expected = Listing(*plain_);
    // The rows found waiting first, in the order of their puts, then those of keys put when not
    // stored, the highest key first.
    std::stable_sort(ahead_.begin(), ahead_.end(), [](const Ahead& a, const Ahead& b) {
      return a.found != b.found ? a.found : !a.found && a.s > b.s;
    });
    for (const Ahead& a : ahead_) {
      const bool came = std::any_of(handed_.begin(), handed_.end(),
                                    [&](const auto& h) { return h.first == a.s && h.second >= a.put; });
      const std::vector<Row> stored = atEnd_.WithKey(a.s);
      if (!came && !stored.empty()) expected += " " + Text(stored.front());
    }
    for (const std::string& row : afterEnd_) expected += " " + row;
    if (listed != expected) {
      Note("listed");
      RunSteps(1, [&](int) { return "listed   " + listed + "\n  expected " + expected; });
    }
  }

 private:
  static std::string Text(const Row& r) { return std::to_string(r.label) + ":" + std::to_string(r.v); }

  std::string Put(int s) {
    // A key some row read holds (or one the table holds as read) is no row it has not read.
    for (std::size_t i = 0; i < ds_->read && i < db_.rows.size(); ++i)
      if (db_.stored[i] && db_.rows[i].s == s) return {};
    const RowId held = ds_->HeldRow(u"K;S", {Variant(u"A"), Variant(s)});
    if (held != kNoRow && !ds_->Store().Ahead(held)) return {};
    Note("put " + std::to_string(s));
    const bool remain = ds_->read < db_.opened;
    const std::vector<Row> found = db_.WithKey(s);
    std::vector<std::vector<Variant>> cells;
    for (const Row& r : found) cells.push_back(Cells(r));
    const bool answer = ds_->PutStoredRows(u"K;S", {Variant(u"A"), Variant(s)}, std::move(cells));
    if (answer != !found.empty()) return "the put of " + std::to_string(s) + " answered " + std::to_string(answer);
    const auto waiting = std::find_if(ahead_.begin(), ahead_.end(), [s](const auto& a) { return a.s == s; });
    if (!remain) {
      if (answer) afterEnd_.push_back(Text(found.front()));
    } else if (!answer) {
      if (waiting != ahead_.end()) ahead_.erase(waiting);
      if (held == kNoRow) ahead_.push_back({s, clock_, false});
    } else if (held == kNoRow) {
      if (waiting != ahead_.end()) ahead_.erase(waiting);
      ahead_.push_back({s, clock_, true});
    }
    return {};
  }

  std::unique_ptr<TComponent> owner_;
  Database db_;
  PacketTable* ds_;
  PacketTable* plain_;
  int clock_ = 0;
  // The keys put that no row held, with the step that put them and whether a row was found then
  // (it waits ahead) or not (the key is read again at the end); the keys handed, with their step.
  struct Ahead {
    int s;
    int put;
    bool found;
  };
  std::vector<Ahead> ahead_;
  std::vector<std::pair<int, int>> handed_;
  // The database when the source handed its last row; the rows put after it.
  Database atEnd_;
  std::vector<std::string> afterEnd_;
};

TEST(StoredRowsRandomTest, TheListingAfterPutsIsThePlainListingAndTheRowsFoundSince) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) RandomPuts(seed).Run();
}

}  // namespace
