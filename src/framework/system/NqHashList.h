#pragma once
// A hash table from text keys to objects; keys are compared as Windows-1252 bytes (case and
// accents matter). Entries are only ever added; Clear drops them all.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Object.h"

using TNqHashEnumProc =
    std::function<void(const RawByteString& key, TObject* value, int tag)>;

class TNqHashList : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqHashList)
  // With ownerData the list deletes the stored objects when cleared or destroyed.
  TNqHashList(bool ownerData, int bucketCount);
  ~TNqHashList() override;

  void Clear();
  // Stores data for key: a new key becomes an entry; an existing key gets data as its value.
  void Update(const String& key, TObject* data);
  // The value for key, nullptr when absent.
  TObject* Find(const String& key) const;
  // True with the entry's insertion index and value; false with -1 and nullptr.
  bool Find(const String& key, int& index, TObject*& data) const;
  int Count() const { return static_cast<int>(items_.size()); }
  // The object stored when the index-th key was added. Out of range raises EListError.
  TObject* GetItems(int index) const;
  // Every entry, bucket by bucket, within a bucket in insertion order.
  void EnumEntries(const TNqHashEnumProc& proc, int arg) const;

  // Bytes reserved for the key heap and bytes used of it (a 12-byte header per entry plus the
  // key): it starts at 1,024 and doubles when an entry does not fit.
  std::size_t HeapSize() const { return heapSize_; }
  std::size_t HeapLength() const { return heap_.size(); }

 private:
  struct Entry {
    std::size_t keyOffset;  // into heap_; wide enough for any key or heap length
    std::size_t keyLength;
    TObject* value;
    int index;
  };
  static constexpr std::size_t kHeaderSize = 12;
  std::uint32_t Hash(const RawByteString& key) const;
  const Entry* Search(const RawByteString& key) const;

  bool ownerData_;
  std::vector<std::vector<std::size_t>> buckets_;  // entry numbers, in insertion order
  std::vector<Entry> entries_;
  std::vector<TObject*> items_;
  RawByteString heap_;
  std::size_t heapSize_ = 0;
};
