#pragma once
// A hash table from text keys to value records, with separate chaining and doubling growth.
// Keys are compared exactly (letter case matters); the table owns its slots and their records.
//
// Hash of a key: 0, then for every UTF-16 unit h = h * 31 + unit in 32-bit wrapping arithmetic;
// the bucket is |hash| mod the bucket count. An Add that finds the entries at three quarters of
// the buckets or more doubles the buckets first. Buckets never shrink.
//
// No locking: a table may be read from several threads only while nobody changes it, and it
// must not change while an enumerator walks it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Object.h"

// "Chave duplicada"
class EDuplicatedRecord : public Exception {
 public:
  EDuplicatedRecord() : Exception(u"Chave duplicada") {}
  DARUZ_CLASS_NAME(EDuplicatedRecord)
};
// "Registro não encontrado"
class ENotFoundRecord : public Exception {
 public:
  ENotFoundRecord() : Exception(u"Registro não encontrado") {}
  DARUZ_CLASS_NAME(ENotFoundRecord)
};
// "Quantidade de buckets inválida"
class EBucketSizeException : public Exception {
 public:
  EBucketSizeException() : Exception(u"Quantidade de buckets inválida") {}
  DARUZ_CLASS_NAME(EBucketSizeException)
};

// A value record: a block of memory, freed with std::free when the record is destroyed if the
// record was told to free it.
class THashGenericRecord : public TObject {
 public:
  DARUZ_CLASS_NAME(THashGenericRecord)
  // The value must come from std::malloc when AFreeItemMem is true.
  explicit THashGenericRecord(void* AGenericValue, bool AFreeItemMem = true);
  ~THashGenericRecord() override;

  void* GenericValue() const { return FGenericValue; }

 protected:
  void* FGenericValue;
  bool FFreeItemMem;
};

// A record holding one text in its own memory cell as zero-terminated Windows-1252 bytes:
// characters the code page lacks come back as "?".
class THashStringRecord : public THashGenericRecord {
 public:
  DARUZ_CLASS_NAME(THashStringRecord)
  explicit THashStringRecord(StringView AValue);

  String Value() const;
};

// A chain link: owns its record and the rest of its chain.
class TSlot : public TObject {
 public:
  DARUZ_CLASS_NAME(TSlot)
  TSlot(String AKey, std::unique_ptr<THashGenericRecord> AData);
  // Frees the rest of the chain link by link (a long chain never deepens the stack).
  ~TSlot() override;

  THashGenericRecord* Data() const { return FData.get(); }
  const String& Key() const { return FKey; }
  TSlot* Next() const { return FNext.get(); }

 private:
  friend class THashTable;
  std::unique_ptr<THashGenericRecord> FData;
  String FKey;
  std::unique_ptr<TSlot> FNext;
};

using TSlotList = std::vector<std::unique_ptr<TSlot>>;

class THashTableEnumerator;

class THashTable : public TObject {
 public:
  DARUZ_CLASS_NAME(THashTable)
  // 64 buckets.
  THashTable();
  // ASize buckets; 0 or less raises EBucketSizeException.
  explicit THashTable(int ASize);
  ~THashTable() override;

  // Adds the entry and takes AData (moving it out of the caller's pointer). A key already
  // present raises EDuplicatedRecord and leaves both the table and AData as they were.
  void Add(const String& AKey, std::unique_ptr<THashGenericRecord>&& AData);
  // Removes the entry with its record; nothing when the key is absent.
  void Delete(StringView AKey);
  // The key's slot, or nullptr. The slot belongs to the table.
  TSlot* Find(StringView AKey) const;
  bool KeyExists(StringView AKey) const { return Find(AKey) != nullptr; }
  // The key's slot; an absent key raises ENotFoundRecord.
  TSlot* GetItems(StringView AKey) const;
  TSlot* operator[](StringView AKey) const { return GetItems(AKey); }
  // Frees every entry; the bucket count stays.
  void Clear();
  // The number of entries.
  int Size() const { return FCount; }
  // The number of buckets.
  int BucketCount() const { return FSize; }

  static std::int32_t HashCode(StringView AKey);
  // A new enumerator over the table, owned by the caller.
  std::unique_ptr<THashTableEnumerator> GetEnumerator();

 private:
  friend class THashTableEnumerator;
  int BucketOf(StringView AKey) const;
  void Rehash();

  TSlotList FTable;
  std::int32_t FSize;
  std::int32_t FCount = 0;
};

// Walks the buckets in index order, each chain from its head.
class THashTableEnumerator : public TObject {
 public:
  DARUZ_CLASS_NAME(THashTableEnumerator)
  explicit THashTableEnumerator(THashTable* AHashTable);

  // True when there is a next slot, which becomes Current.
  bool MoveNext();
  TSlot* GetCurrent() const { return FCurrentSlot; }
  TSlot* Current() const { return FCurrentSlot; }

 private:
  std::int32_t FCurrentIndex = -1;
  TSlot* FCurrentSlot = nullptr;
  THashTable* FHashTable;
};
