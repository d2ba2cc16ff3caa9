/*
 * Checks a string-keyed hash list that stores its keys in a growing heap and its objects by
 * pointer. Most cases fill a list through Update and read it back by key, by position or by
 * enumeration; small bucket counts force keys to share buckets. The remaining cases cover
 * ownership of the objects and positions out of range.
 */
#include "framework/system/NqHashList.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/Exceptions.h"

namespace {

class Counted : public TObject {
 public:
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }

 private:
  int* deaths_;
};

}  // namespace

TEST(NqHashList, UpdateOfExistingKeyChangesValueNotInsertionItem) {
  TObject x, y;
  TNqHashList list(false, 16);
  list.Update(u"a", &x);
  list.Update(u"a", &y);
  EXPECT_EQ(list.Find(u"a"), &y);
  EXPECT_EQ(list.Count(), 1);
  // The positional entry keeps the object of the first insertion, while lookup by key returns the
  // newest one. Code that mixes both ways of access must expect different objects after an update.
  EXPECT_EQ(list.GetItems(0), &x);
  int index = -5;
  TObject* data = nullptr;
  ASSERT_TRUE(list.Find(u"a", index, data));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(data, &y);
  EXPECT_FALSE(list.Find(u"b", index, data));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(data, nullptr);
}

TEST(NqHashList, KeysAreCaseAndAccentSensitiveBytes) {
  TObject a, b, c;
  TNqHashList list(false, 7);
  list.Update(u"Abc", &a);
  list.Update(u"abc", &b);
  list.Update(u"ação", &c);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Find(u"Abc"), &a);
  EXPECT_EQ(list.Find(u"abc"), &b);
  EXPECT_EQ(list.Find(u"ação"), &c);
  EXPECT_EQ(list.Find(u"acao"), nullptr);
}

TEST(NqHashList, HeapDoublesAtThe43rdTwelveByteKeyAndKeepsEarlierKeys) {
  TNqHashList list(false, 256);
  std::vector<TObject> objects(43);
  auto key = [](int i) {
    String k = u"key-" + String(8, u'0');
    // Digits are written from the right end, so 42 becomes "key-00000042" and the keys stay twelve
    // bytes long.
    for (int p = 0, v = i; p < 8; ++p, v /= 10) k[11 - p] = static_cast<Char>(u'0' + v % 10);
    return k;
  };
  for (int i = 0; i < 42; ++i) list.Update(key(i), &objects[i]);
  EXPECT_EQ(list.HeapSize(), 1024u);
  // Each twelve-byte key takes 24 bytes of heap, so 42 keys fill 1008 of 1024. The next one would
  // need 1032, which forces the doubling.
  EXPECT_EQ(list.HeapLength(), 42u * 24u);
  list.Update(key(42), &objects[42]);
  EXPECT_EQ(list.HeapSize(), 2048u);
  for (int i = 0; i < 43; ++i) EXPECT_EQ(list.Find(key(i)), &objects[i]) << i;
}

TEST(NqHashList, KeysLongerThan16BitsAreNotCorrupted) {
  TObject a, b;
  TNqHashList list(false, 4);
  String big(70000, u'x');
  list.Update(big, &a);
  list.Update(u"after", &b);
  EXPECT_EQ(list.Find(big), &a);
  EXPECT_EQ(list.Find(u"after"), &b);
  // A length cut to 16 bits would turn 70000 into 4464, and this shorter key would then be found
  // by mistake.
  EXPECT_EQ(list.Find(String(70000 - 65536, u'x')), nullptr);
}

TEST(NqHashList, EnumeratesBucketByBucketInInsertionOrder) {
  TNqHashList list(false, 3);
  TObject o;
  // Hash of a single byte is the byte itself: 'a'=97 -> bucket 1, 'b'=98 -> 2, 'c'=99 -> 0.
  for (const char16_t* k : {u"a", u"b", u"c", u"d", u"e", u"f"}) list.Update(k, &o);
  std::string order;
  list.EnumEntries([&](const RawByteString& key, TObject*, int tag) {
    EXPECT_EQ(tag, 7);
    order += key;
  }, 7);
  // With three buckets, c and f (99, 102) fall in bucket 0, a and d (97, 100) in 1, b and e (98,
  // 101) in 2.
  EXPECT_EQ(order, "cfadbe");
}

TEST(NqHashList, OwnerDataFreesObjectsOnClearAndDestroy) {
  // The counter is declared outside the block because the list's destructor still increments it
  // through the objects it frees.
  int deaths = 0;
  {
    TNqHashList list(true, 8);
    list.Update(u"a", new Counted(&deaths));
    list.Update(u"b", new Counted(&deaths));
    list.Clear();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.HeapSize(), 0u);
    list.Update(u"c", new Counted(&deaths));
  }
  EXPECT_EQ(deaths, 3);
}

TEST(NqHashList, GetItemsOutOfRangeRaisesListError) {
  TNqHashList list(false, 8);
  EXPECT_THROW(list.GetItems(0), EListError);
  EXPECT_THROW(list.GetItems(-1), EListError);
}
