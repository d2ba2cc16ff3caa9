/*
 * Maps text keys to objects through three linked stores. The key's bytes lie one after another in
 * heap_, entries_ holds their place, value and insertion index, and each bucket lists entry
 * numbers. Update and both Find methods first convert the key to Windows-1252, then let Hash
 * choose the bucket and Search compare the bytes. items_ runs parallel to entries_ and serves
 * access by index.
 */
#include "framework/system/NqHashList.h"

#include <cstring>

#include "platform/Exceptions.h"

TNqHashList::TNqHashList(bool ownerData, int bucketCount)
    : ownerData_(ownerData), buckets_(bucketCount > 0 ? bucketCount : 1) {}

TNqHashList::~TNqHashList() { Clear(); }

void TNqHashList::Clear() {
  for (auto& bucket : buckets_) bucket.clear();
  if (ownerData_)
    for (TObject* object : items_) delete object;
  items_.clear();
  entries_.clear();
  heap_.clear();
  heap_.shrink_to_fit();
  heapSize_ = 0;
}

// Rotates the running value left by 2 bits and mixes in each byte. "AB" gives 0x41, then 0x104 ^
// 0x42 = 326, so bucket 6 of 10. The constructor makes at least one bucket, so the remainder is
// defined.
std::uint32_t TNqHashList::Hash(const RawByteString& key) const {
  std::uint32_t h = 0;
  for (unsigned char b : key) h = ((h << 2) | (h >> 30)) ^ b;
  return h % static_cast<std::uint32_t>(buckets_.size());
}

const TNqHashList::Entry* TNqHashList::Search(const RawByteString& key) const {
  for (std::size_t n : buckets_[Hash(key)]) {
    const Entry& e = entries_[n];
    if (e.keyLength == key.size() && std::memcmp(heap_.data() + e.keyOffset, key.data(), e.keyLength) == 0)
      return &e;
  }
  return nullptr;
}

void TNqHashList::Update(const String& key, TObject* data) {
  RawByteString bytes = StringToWin1252(key);
  if (const Entry* found = Search(bytes)) {
    entries_[found - entries_.data()].value = data;
    return;
  }
  if (heapSize_ == 0) heapSize_ = 1024;
  std::size_t needed = heap_.size() + kHeaderSize + bytes.size();
  while (heapSize_ < needed) heapSize_ *= 2;
  heap_.reserve(heapSize_);
  heap_.append(kHeaderSize, '\0');  // room the header takes in the heap's accounting
  // The offset is taken after the header room was added, so it points at the key's first byte; the
  // index equals the entry's number because entries_ and items_ grow together.
  Entry entry{heap_.size(), bytes.size(), data, static_cast<int>(items_.size())};
  heap_.append(bytes);
  buckets_[Hash(bytes)].push_back(entries_.size());
  entries_.push_back(entry);
  items_.push_back(data);
}

TObject* TNqHashList::Find(const String& key) const {
  const Entry* e = Search(StringToWin1252(key));
  return e ? e->value : nullptr;
}

bool TNqHashList::Find(const String& key, int& index, TObject*& data) const {
  if (const Entry* e = Search(StringToWin1252(key))) {
    index = e->index;
    data = e->value;
    return true;
  }
  index = -1;
  data = nullptr;
  return false;
}

TObject* TNqHashList::GetItems(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(u"List index out of bounds (%d)", {index});
  return items_[index];
}

void TNqHashList::EnumEntries(const TNqHashEnumProc& proc, int arg) const {
  for (const auto& bucket : buckets_)
    for (std::size_t n : bucket) {
      const Entry& e = entries_[n];
      proc(heap_.substr(e.keyOffset, e.keyLength), e.value, arg);
    }
}
