/*
 * Stores records under text keys in chains hung from an array of buckets. A key's hash picks the
 * bucket, and Add, Find and Delete then work on that one chain, comparing whole keys. Each bucket
 * owns its first slot and each slot owns the next, so relinking is a matter of moving pointers in
 * the right order. The enumerator reads the same buckets and chains directly, so its order follows
 * the bucket count and the order of insertion.
 */
#include "documents/invoices/HashTable.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

THashGenericRecord::THashGenericRecord(void* AGenericValue, bool AFreeItemMem)
    : FGenericValue(AGenericValue), FFreeItemMem(AFreeItemMem) {}

THashGenericRecord::~THashGenericRecord() {
  if (FFreeItemMem) std::free(FGenericValue);
}

namespace {

void* NewTextCell(StringView value) {
  const RawByteString bytes = StringToWin1252(value);
  void* cell = std::malloc(bytes.size() + 1);
  if (!cell) throw std::bad_alloc();
  // The extra byte copies the terminating zero, which Value needs to find the end of the text.
  std::memcpy(cell, bytes.c_str(), bytes.size() + 1);
  return cell;
}

}  // namespace

THashStringRecord::THashStringRecord(StringView AValue) : THashGenericRecord(NewTextCell(AValue), true) {}

String THashStringRecord::Value() const { return Win1252ToString(static_cast<const char*>(FGenericValue)); }

TSlot::TSlot(String AKey, std::unique_ptr<THashGenericRecord> AData) : FData(std::move(AData)), FKey(std::move(AKey)) {}

TSlot::~TSlot() {
  // Each step detaches the following slot before the current one is destroyed, so every destructor
  // finds an empty FNext and does not recurse.
  std::unique_ptr<TSlot> next = std::move(FNext);
  while (next) next = std::move(next->FNext);
}

THashTable::THashTable() : THashTable(64) {}

THashTable::THashTable(int ASize) : FSize(ASize) {
  if (ASize <= 0) throw EBucketSizeException();
  FTable.resize(static_cast<std::size_t>(ASize));
}

THashTable::~THashTable() { Clear(); }

std::int32_t THashTable::HashCode(StringView AKey) {
  std::uint32_t hash = 0;
  for (Char unit : AKey) hash = hash * 31u + unit;
  return static_cast<std::int32_t>(hash);
}

int THashTable::BucketOf(StringView AKey) const {
  // Widened to 64 bits because the lowest 32-bit hash has no positive 32-bit counterpart. For
  // example, "ab" hashes to 97 * 31 + 98 = 3105, which is bucket 33 of 64.
  const std::int64_t hash = HashCode(AKey);
  return static_cast<int>((hash < 0 ? -hash : hash) % FSize);
}

void THashTable::Add(const String& AKey, std::unique_ptr<THashGenericRecord>&& AData) {
  if (Find(AKey)) throw EDuplicatedRecord();
  // With 64 buckets the 49th entry triggers the doubling. It must come before BucketOf, whose
  // result depends on FSize. Once doubling would overflow, the chains just grow longer.
  if (FCount >= 0.75 * FSize && FSize <= std::numeric_limits<std::int32_t>::max() / 2) Rehash();
  std::unique_ptr<TSlot>& head = FTable[static_cast<std::size_t>(BucketOf(AKey))];
  auto slot = std::make_unique<TSlot>(AKey, std::move(AData));
  slot->FNext = std::move(head);
  head = std::move(slot);
  ++FCount;
}

void THashTable::Rehash() {
  const std::int32_t newSize = FSize * 2;
  // Allocated before any member changes, so a failed allocation leaves the table intact.
  TSlotList newTable(static_cast<std::size_t>(newSize));
  TSlotList oldTable = std::move(FTable);
  // BucketOf must already see the new size when the slots are redistributed below.
  FSize = newSize;
  for (std::unique_ptr<TSlot>& bucket : oldTable) {
    std::unique_ptr<TSlot> slot = std::move(bucket);
    while (slot) {
      std::unique_ptr<TSlot> rest = std::move(slot->FNext);
      std::unique_ptr<TSlot>& head = newTable[static_cast<std::size_t>(BucketOf(slot->FKey))];
      slot->FNext = std::move(head);
      head = std::move(slot);
      slot = std::move(rest);
    }
  }
  FTable = std::move(newTable);
}

void THashTable::Delete(StringView AKey) {
  // Pointing at the owning pointer lets the head and later slots be unlinked the same way.
  std::unique_ptr<TSlot>* link = &FTable[static_cast<std::size_t>(BucketOf(AKey))];
  while (*link && (*link)->FKey != AKey) link = &(*link)->FNext;
  if (!*link) return;
  std::unique_ptr<TSlot> removed = std::move(*link);
  *link = std::move(removed->FNext);
  --FCount;
}

TSlot* THashTable::Find(StringView AKey) const {
  for (TSlot* slot = FTable[static_cast<std::size_t>(BucketOf(AKey))].get(); slot; slot = slot->Next())
    if (slot->FKey == AKey) return slot;
  return nullptr;
}

TSlot* THashTable::GetItems(StringView AKey) const {
  TSlot* slot = Find(AKey);
  if (!slot) throw ENotFoundRecord();
  return slot;
}

void THashTable::Clear() {
  for (std::unique_ptr<TSlot>& bucket : FTable) bucket.reset();
  FCount = 0;
}

std::unique_ptr<THashTableEnumerator> THashTable::GetEnumerator() { return std::make_unique<THashTableEnumerator>(this); }

THashTableEnumerator::THashTableEnumerator(THashTable* AHashTable) : FHashTable(AHashTable) {}

bool THashTableEnumerator::MoveNext() {
  if (FCurrentSlot && FCurrentSlot->Next()) {
    FCurrentSlot = FCurrentSlot->Next();
    return true;
  }
  FCurrentSlot = nullptr;
  while (FCurrentIndex + 1 < FHashTable->FSize) {
    ++FCurrentIndex;
    if (TSlot* head = FHashTable->FTable[static_cast<std::size_t>(FCurrentIndex)].get()) {
      FCurrentSlot = head;
      return true;
    }
  }
  // Parks the index past the last bucket, so further calls keep returning false.
  FCurrentIndex = FHashTable->FSize;
  return false;
}
