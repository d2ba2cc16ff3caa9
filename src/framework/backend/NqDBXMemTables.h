#pragma once
// The engines behind a temporary table, reached through IMemTable. Both keep their rows in an
// indexed in-memory dataset (TMemDataSet over the row store): TKbmTable and TSQLTable are two
// personalities of it that differ in how they pick an index by field names, add an index and
// treat the persistent-file name. The engine owns its dataset; fields, index definitions and
// rows go with the engine.
#include <memory>

#include "framework/backend/NqDBInterfaces.h"
#include "platform/Interfaces.h"
#include "platform/db/DbTypes.h"

class TDataSet;
class TIndexDef;
class TMemDataSet;
class TStringList;

// Operations bound by position: declare and implement them in this order.
class IMemTable : public virtual IInterface {
 public:
  DARUZ_INTERFACE(IMemTable, "{7CBE6D81-4278-47FE-B8F8-000AB73D1C36}")
  // The dataset is open.
  virtual bool active() = 0;
  // Goes to the first row with these leading key values of the current index; false (no move)
  // when there is none.
  virtual bool FindKey(const TKeyValues& KeyValues) = 0;
  // The engine's dataset (owned by the engine).
  virtual TDataSet* GetDataSet() = 0;
  // Closes the table and forgets its rows; fields and index definitions stay.
  virtual void DeleteTable() = 0;
  // Orders by the fields of the primary index definition (the last one when there are several);
  // nothing when there is none.
  virtual void InicializarIndicesPrimary() = 0;
  // Removes the key range (nothing on a closed table).
  virtual void Cancelrange() = 0;
  virtual void First() = 0;
  // Orders by these ";"-separated fields.
  virtual void IndexFieldNamesDef(const String& FIndexFieldNames) = 0;
  // Orders by the index definition of that name.
  virtual void IndexNameDef(const String& FIndexName) = 0;
  // Removes every index definition.
  virtual void LimparIndexDefs() = 0;
  // A new empty index definition (owned by the engine).
  virtual TIndexDef* AddIndexDefs() = 0;
  virtual void LimparFieldDefs() = 0;
  // Deletes every field.
  virtual void LimparFields() = 0;
  // Limits the rows to keys between the two lists (inclusive, leading index fields).
  virtual void SetRange(const TKeyValues& StartValues, const TKeyValues& EndValues) = 0;
  // Deletes every row.
  virtual void EmptyTable() = 0;
  // Of the current row.
  virtual TUpdateStatus UpdateStatus() = 0;
  virtual int RecordCount() = 0;
  // With a list that is not empty, deletes each field whose name the list does not hold; the
  // others keep their order.
  virtual void SincronizeFieldList(TStringList* aList) = 0;
  // Of the current row; empty when there is none.
  virtual TBytes Bookmark() = 0;
  virtual void Last() = 0;
  // Goes to the bookmarked row; an empty bookmark changes nothing.
  virtual void SetBookmark(const TBytes& sBookmark) = 0;
  // Goes to the first row at or after the keys, else to the last row.
  virtual void FindNearest(const TKeyValues& KeyValues) = 0;
  virtual void Refresh() = 0;
  // Adds an index definition with descending fields; on an open table it is built at once.
  virtual void AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields) = 0;
  // The name of the file that would hold the table; nothing reads, writes or creates that file.
  virtual void PersistentFile(const String& PathTableName) = 0;
};

// What both personalities share.
class TMemTableEngine : public TInterfacedObject, public IMemTable {
 public:
  DARUZ_CLASS_NAME(TMemTableEngine)
  TMemTableEngine();
  ~TMemTableEngine() override;

  bool active() override;
  bool FindKey(const TKeyValues& KeyValues) override;
  TDataSet* GetDataSet() override;
  void DeleteTable() override;
  void InicializarIndicesPrimary() override;
  void Cancelrange() override;
  void First() override;
  void IndexFieldNamesDef(const String& FIndexFieldNames) override;
  void IndexNameDef(const String& FIndexName) override;
  void LimparIndexDefs() override;
  TIndexDef* AddIndexDefs() override;
  void LimparFieldDefs() override;
  void LimparFields() override;
  void SetRange(const TKeyValues& StartValues, const TKeyValues& EndValues) override;
  void EmptyTable() override;
  TUpdateStatus UpdateStatus() override;
  int RecordCount() override;
  void SincronizeFieldList(TStringList* aList) override;
  TBytes Bookmark() override;
  void Last() override;
  void SetBookmark(const TBytes& sBookmark) override;
  void FindNearest(const TKeyValues& KeyValues) override;
  void Refresh() override;
  void AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields) override;
  // Ignores the name.
  void PersistentFile(const String& PathTableName) override;

  TMemDataSet& Table() { return *table_; }

 protected:
  std::unique_ptr<TMemDataSet> table_;
};

// The kbmMemTable personality: auto-increment from 1, change log on (update status of rows),
// null range keys are real keys (they sort first), the cursor follows a posted row to its
// place in the current order. It keeps the persistent-file name.
class TKbmTable : public TMemTableEngine {
 public:
  DARUZ_CLASS_NAME(TKbmTable)
  TKbmTable();
  void PersistentFile(const String& PathTableName) override;
  const String& PersistentFileName() const { return persistentFile_; }

 private:
  String persistentFile_;
};

// The SQLMemTable personality: field names equal to a defined index with descending fields
// select that index, and adding an index leaves the current order alone. It ignores the
// persistent-file name.
class TSQLTable : public TMemTableEngine {
 public:
  DARUZ_CLASS_NAME(TSQLTable)
  TSQLTable();
  void IndexFieldNamesDef(const String& FIndexFieldNames) override;
  void AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields) override;
};
