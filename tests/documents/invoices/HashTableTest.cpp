/*
 * Exercises a hash table that maps text keys to records through chained buckets: hashing, growth,
 * duplicates, deletion, enumeration and clearing, then the records' own rules on text and
 * ownership. The enumerator walks the buckets in order and each chain from its newest entry, so
 * the tests read a key's bucket off its place in the list. Those tests keep to a few entries,
 * because adding more makes the table grow and moves keys to other buckets.
 */
#include "documents/invoices/HashTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Strings.h"

namespace {

std::unique_ptr<THashGenericRecord> Text(StringView value) { return std::make_unique<THashStringRecord>(value); }

// The cast is unchecked, so the slot must not be null and must hold a record made by Text.
String ValueOf(const TSlot* slot) { return static_cast<const THashStringRecord*>(slot->Data())->Value(); }

// A key of seven base-31 digits whose hash is exactly `hash` read as unsigned.
String KeyWithHash(std::int32_t hash) {
  // Takes the base-31 digits off from the lowest and fills the key from its end, so that hashing
  // multiplies them back in order. Seven digits are enough, as 31^7 (27,512,614,111) exceeds 2^32.
  // Leading digits may be U+0000, which still count towards the key's length.
  std::uint32_t rest = static_cast<std::uint32_t>(hash);
  String key(7, u'\0');
  for (int i = 6; i >= 0; --i) {
    key[static_cast<std::size_t>(i)] = static_cast<Char>(rest % 31);
    rest /= 31;
  }
  return key;
}

std::vector<String> EnumeratedKeys(THashTable& table) {
  std::vector<String> keys;
  auto enumerator = table.GetEnumerator();
  while (enumerator->MoveNext()) keys.push_back(enumerator->Current()->Key());
  // An enumerator that has reached the end must stay there when asked again.
  EXPECT_FALSE(enumerator->MoveNext());
  return keys;
}

TEST(HashTable, HashCode_SumsUnitsTimes31WithWrapping) {
  struct Case {
    String key;
    std::int32_t hash;
  } cases[] = {
      {u"", 0},
      {u"A", 65},
      {u"AB", 65 * 31 + 66},
      {u"5300108", 1298949147},
      {u"ZZZZZZZZ", -1127396096},  // wraps past 2^31
      {u"\uFFFF\uFFFF", static_cast<std::int32_t>(65535u * 31u + 65535u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.key));
    EXPECT_EQ(THashTable::HashCode(c.key), c.hash);
  }
  // Confirms the helper on which the tests with negative hashes rest.
  EXPECT_EQ(THashTable::HashCode(KeyWithHash(-70)), -70);
}

TEST(HashTable, Create_RefusesBucketCountsBelowOne) {
  for (int size : {0, -1, -64}) {
    SCOPED_TRACE(size);
    try {
      THashTable table(size);
      // FAIL leaves the whole test function, so a size that is wrongly accepted also stops the
      // sizes after it.
      FAIL() << "no exception";
    } catch (const EBucketSizeException& e) {
      EXPECT_EQ(e.Message(), u"Quantidade de buckets inválida");
    }
  }
  EXPECT_EQ(THashTable().BucketCount(), 64);
  EXPECT_EQ(THashTable(1).BucketCount(), 1);
}

TEST(HashTable, NegativeHash_LandsInTheBucketOfItsMagnitude) {
  THashTable table(64);
  const String negative = KeyWithHash(-70);  // |-70| mod 64 = 6
  table.Add(u"\x07", Text(u"seven"));
  table.Add(negative, Text(u"six"));
  table.Add(u"\x05", Text(u"five"));
  // The order proves the buckets 5, 6 and 7. Were the hash -70 read as unsigned, it would fall in
  // bucket 58 and its key would come last.
  EXPECT_EQ(EnumeratedKeys(table), (std::vector<String>{u"\x05", negative, u"\x07"}));

  // The magnitude of the smallest integer does not overflow: 2^31 mod 64 is bucket 0.
  const String smallest = KeyWithHash(INT32_MIN);
  table.Add(smallest, Text(u"zero"));
  EXPECT_EQ(EnumeratedKeys(table).front(), smallest);
  EXPECT_EQ(ValueOf(table.Find(smallest)), u"zero");
}

// Fullness is judged before an entry goes in: the 48th add still leaves 64 buckets, and the 49th
// finds 48 entries, three quarters of 64, and doubles them. The next doublings come at 96 and 192
// entries.
TEST(HashTable, Add_DoublesAtThreeQuartersAndKeepsEveryKey) {
  THashTable table;
  for (int i = 0; i < 48; ++i) table.Add(u"k" + IntToStr(i), Text(IntToStr(i)));
  EXPECT_EQ(table.BucketCount(), 64);
  EXPECT_EQ(table.Size(), 48);
  table.Add(u"k48", Text(u"48"));
  EXPECT_EQ(table.BucketCount(), 128);
  for (int i = 49; i < 200; ++i) table.Add(u"k" + IntToStr(i), Text(IntToStr(i)));
  EXPECT_EQ(table.Size(), 200);
  EXPECT_EQ(table.BucketCount(), 512);  // 192 entries reached 3/4 of 256
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(table.KeyExists(u"k" + IntToStr(i)));
    EXPECT_EQ(ValueOf(table[u"k" + IntToStr(i)]), IntToStr(i));
  }
  EXPECT_EQ(EnumeratedKeys(table).size(), 200u);
}

TEST(HashTable, Add_DuplicateKeyLeavesTableAndRecordAlone) {
  THashTable table;
  table.Add(u"Fortaleza", Text(u"first"));
  table.Add(u"FORTALEZA", Text(u"other case"));  // letter case makes another key
  auto record = Text(u"second");
  THashGenericRecord* kept = record.get();
  try {
    table.Add(u"Fortaleza", std::move(record));
    FAIL() << "no exception";
  } catch (const EDuplicatedRecord& e) {
    EXPECT_EQ(e.Message(), u"Chave duplicada");
  }
  // The pointer was passed with std::move yet is still set, so Add takes it over only after the
  // duplicate check has passed.
  EXPECT_EQ(record.get(), kept);  // still the caller's
  EXPECT_EQ(table.Size(), 2);
  EXPECT_EQ(ValueOf(table.Find(u"Fortaleza")), u"first");
  EXPECT_EQ(ValueOf(table.Find(u"FORTALEZA")), u"other case");
}

// An absent key gives null from Find, false from KeyExists and no effect from Delete; of the four,
// GetItems alone raises.
TEST(HashTable, AbsentKeys) {
  THashTable table;
  table.Add(u"a", Text(u"1"));
  EXPECT_EQ(table.Find(u"b"), nullptr);
  EXPECT_FALSE(table.KeyExists(u"A"));
  table.Delete(u"b");
  EXPECT_EQ(table.Size(), 1);
  try {
    table.GetItems(u"b");
    FAIL() << "no exception";
  } catch (const ENotFoundRecord& e) {
    EXPECT_EQ(e.Message(), u"Registro não encontrado");
  }
}

TEST(HashTable, Delete_UnlinksOnlyThatSlotWhereverItStandsInTheChain) {
  // Units 1, 65 and 129 share bucket 1 of 64; the chain runs from the last added.
  const String first = u"\x01", middle = u"\x41", head = u"\x81";
  // Each round builds the chain anew, so the middle, the head and the tail are each removed from a
  // full chain of three.
  for (const String& removed : {middle, head, first}) {
    SCOPED_TRACE(static_cast<int>(removed[0]));
    THashTable table;
    table.Add(first, Text(u"1"));
    table.Add(middle, Text(u"65"));
    table.Add(head, Text(u"129"));
    ASSERT_EQ(EnumeratedKeys(table), (std::vector<String>{head, middle, first}));
    table.Delete(removed);
    EXPECT_EQ(table.Size(), 2);
    EXPECT_FALSE(table.KeyExists(removed));
    for (const String& other : {first, middle, head}) {
      if (other != removed) {
        EXPECT_TRUE(table.KeyExists(other));
      }
    }
    // Counts the entries by walking the links, so a chain cut short would show even where Size is
    // right.
    EXPECT_EQ(EnumeratedKeys(table).size(), 2u);
  }
}

TEST(HashTable, Enumerator_WalksBucketsInOrderAndChainsFromTheirHead) {
  THashTable table;
  table.Add(u"\x0A", Text(u"ten"));
  table.Add(u"\x03", Text(u"three"));
  table.Add(u"\x43", Text(u"sixty-seven"));  // bucket 3, now its head
  EXPECT_EQ(EnumeratedKeys(table), (std::vector<String>{u"\x43", u"\x03", u"\x0A"}));
  THashTable empty;
  EXPECT_TRUE(EnumeratedKeys(empty).empty());
}

TEST(HashTable, Clear_FreesEntriesAndKeepsBuckets) {
  // Five entries pass three quarters of two buckets, so the table has grown by the time it is
  // cleared, and the count kept is the grown one.
  THashTable table(2);
  for (int i = 0; i < 5; ++i) table.Add(IntToStr(i), Text(u"x"));
  EXPECT_EQ(table.Size(), 5);
  const int buckets = table.BucketCount();
  table.Clear();
  EXPECT_EQ(table.Size(), 0);
  EXPECT_EQ(table.BucketCount(), buckets);
  EXPECT_FALSE(table.KeyExists(u"1"));
  // The same key goes in again without a duplicate error, which shows that Clear really dropped
  // the earlier entry.
  table.Add(u"1", Text(u"again"));
  EXPECT_EQ(ValueOf(table.Find(u"1")), u"again");
}

// A character that the code page lacks, such as the omega, comes back as a question mark, while
// accents and the euro sign survive.
TEST(HashStringRecord, KeepsTheTextInTheAnsiCodePage) {
  struct Case {
    String in, out;
  } cases[] = {
      {u"", u""},
      {u"SÃO JOSÉ D´ÁGUA", u"SÃO JOSÉ D´ÁGUA"},
      {u"Ω 3€", u"? 3€"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.in));
    EXPECT_EQ(THashStringRecord(c.in).Value(), c.out);
  }
}

TEST(HashGenericRecord, FreesItsValueOnlyWhenAsked) {
  void* owned = std::malloc(8);
  { THashGenericRecord record(owned); }  // freed (a leak checker would tell)
  // This value lives on the stack and must not be freed, hence the false that leaves ownership
  // with the caller.
  int kept = 5;
  {
    THashGenericRecord record(&kept, false);
    EXPECT_EQ(record.GenericValue(), &kept);
  }
  EXPECT_EQ(kept, 5);
}

}  // namespace
