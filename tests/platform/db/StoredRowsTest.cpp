// PutStoredRows: the rows held with a key made what the source stores now, on a dataset whose rows
// load in packets as a cached query's do. The rows held, the rows still to load and the rows the
// source stores are drawn apart, so each case shows what the dataset lists afterwards, where its
// cursor stands, and that the change log, the lookup indexes and the later packets agree.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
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

// Rows read from `source` (what was stored when the dataset opened) a packet at a time.
class PacketTable : public TMemDataSet {
 public:
  PacketTable(TComponent* owner, std::vector<Row> rows) : TMemDataSet(owner), source(std::move(rows)) {
    FieldDefs().Add(u"K", TFieldType::ftString, 5);
    FieldDefs().Add(u"S", TFieldType::ftInteger);
    FieldDefs().Add(u"LABEL", TFieldType::ftInteger);
    FieldDefs().Add(u"V", TFieldType::ftInteger);
  }
  std::vector<Row> source;
  std::size_t read = 0;

 protected:
  bool FetchMoreRows() override {
    if (read == source.size()) return false;
    for (const std::size_t end = std::min(source.size(), read + kPacket); read < end; ++read) LoadRow(Cells(source[read]));
    return true;
  }
  bool RowsToLoad() const override { return read < source.size(); }
  void InternalOpen() override {
    ClearRows();
    read = 0;
    TMemDataSet::InternalOpen();
    FetchMoreRows();
  }
};

// Eight rows "A" 1..8, labels 10..80, values 100..800: the first packet holds 1 to 3.
std::vector<Row> Stored() {
  std::vector<Row> rows;
  for (int s = 1; s <= 8; ++s) rows.push_back({u"A", s, s * 10, s * 100});
  return rows;
}

class StoredRowsTest : public ::testing::Test {
 protected:
  StoredRowsTest() : owner(std::make_unique<TComponent>(nullptr)) {
    ds = new PacketTable(owner.get(), Stored());
    ds->Open();
  }
  int Int(StringView field) { return ds->FieldByName(field)->AsInteger(); }
  // "label:value" of each row listed from the first to the end (every packet read).
  std::string Listing() {
    std::string out;
    for (ds->First(); !ds->Eof(); ds->Next())
      out += (out.empty() ? "" : " ") + std::to_string(Int(u"LABEL")) + ":" + std::to_string(Int(u"V"));
    return out;
  }
  bool Put(int s, const std::vector<Row>& rows) {
    std::vector<std::vector<Variant>> cells;
    for (const Row& r : rows) cells.push_back(Cells(r));
    return ds->PutStoredRows(u"K;S", {Variant(u"A"), Variant(s)}, std::move(cells));
  }

  std::unique_ptr<TComponent> owner;
  PacketTable* ds;
};

TEST_F(StoredRowsTest, TheRowsOfTheKeyBecomeWhatIsStoredWhereverTheyStand) {
  struct Case {
    const char* name;
    int s;                          // the key put
    std::vector<Row> stored;        // what the source stores with it now
    bool answer;
    std::optional<int> label;       // the current record's label afterwards (nullopt: on a crack)
    const char* listing;            // every row, once the packets were all read
  };
  const Case cases[] = {
      {"a row held, changed", 2, {{u"A", 2, 20, 222}}, true, 20,
       "10:100 20:222 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"a row held, as it was", 3, {{u"A", 3, 30, 300}}, true, 30,
       "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"a row held, no longer stored", 2, {}, false, 10, "10:100 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"a row still to load, changed: added, its old copy never comes", 7, {{u"A", 7, 70, 777}}, true, 70,
       "10:100 20:200 30:300 70:777 40:400 50:500 60:600 80:800"},
      {"a row still to load, no longer stored: it never comes", 5, {}, false, 10,
       "10:100 20:200 30:300 40:400 60:600 70:700 80:800"},
      {"a row stored since", 9, {{u"A", 9, 90, 900}}, true, 90,
       "10:100 20:200 30:300 90:900 40:400 50:500 60:600 70:700 80:800"},
      {"a row neither held nor stored", 9, {}, false, 10, "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"rows of another key left out", 2, {{u"A", 3, 33, 333}, {u"B", 2, 22, 222}}, false, 10,
       "10:100 30:300 40:400 50:500 60:600 70:700 80:800"},
      {"two rows stored with the key: the held one and one more", 2, {{u"A", 2, 20, 201}, {u"A", 2, 21, 211}}, true, 20,
       "10:100 20:201 30:300 21:211 40:400 50:500 60:600 70:700 80:800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ds->Close();
    ds->Open();
    ASSERT_EQ(ds->Store().Count(), kPacket);
    EXPECT_EQ(Put(c.s, c.stored), c.answer);
    if (c.label) {
      EXPECT_EQ(Int(u"LABEL"), *c.label);
    } else {
      EXPECT_TRUE(ds->Eof());
    }
    // Nothing was read ahead for it, and none of it is a change.
    EXPECT_EQ(ds->read, std::size_t{kPacket});
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ds->UpdateStatus(), TUpdateStatus::usUnmodified);
    EXPECT_EQ(Listing(), c.listing);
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
}

TEST_F(StoredRowsTest, AKeyPutAgainIsStillLeftOutOfTheLaterPackets) {
  ASSERT_TRUE(Put(6, {{u"A", 6, 60, 601}}));
  ASSERT_TRUE(Put(6, {{u"A", 6, 60, 602}}));
  EXPECT_EQ(Listing(), "10:100 20:200 30:300 60:602 40:400 50:500 70:700 80:800");
  // A reopening reads the source afresh: its rows come as it gives them.
  ds->Close();
  ds->Open();
  EXPECT_EQ(Listing(), "10:100 20:200 30:300 40:400 50:500 60:600 70:700 80:800");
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

}  // namespace
