#pragma once
// TNqTempTable: an in-memory table with fields added by code, index definitions, ranges and
// key lookups. Its rows live in a back-end temporary table (ITempTable) served by the engine
// InternalClass names. Every open gives it a fresh name "T" + seven capitals + ".dtt" that no
// file in the temporary folder bears.
#include <memory>

#include "framework/data/NqDataSet.h"
#include "framework/backend/NqIndexDefs.h"

class TNqTempTable : public TNqDataSet {
 public:
  DARUZ_CLASS_NAME(TNqTempTable)
  // Obtains the back end for the default engine (atKbmMemTable) and becomes its listener.
  explicit TNqTempTable(TComponent* owner);
  ~TNqTempTable() override;

  // The dataset's step, then the index definitions to a closed back end.
  void Loaded() override;
  // Opening draws a new table name first (see the file comment).
  void SetActive(bool value) override;

  // ---- settings
  // Owned; every change rebuilds the back end's index definitions.
  TNqIndexDefs* IndexDefs() const { return FIndexDefs.get(); }
  // The back end's folder and table name.
  String Path() const;
  void SetPath(const String& value);
  String TableName() const;
  void SetTableName(const String& value);
  // Stored and passed on; a back-end error gets "<identity>\r\n" in front of its message.
  const String& IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const String& value);
  const String& IndexName() const { return FIndexName; }
  void SetIndexName(const String& value);
  TNqAccessOfType InternalClass() const { return FAccessOfType; }
  // A different engine than the back end's gets the index definitions again.
  void SetInternalClass(TNqAccessOfType value);

  // ---- fields and indexes
  // The field of that name (ignoring case) when there is one; else a new field of the type's
  // class, owned by the table and in its field list. ftUnknown raises FieldClass's error.
  TNqField* AddField(const String& name, TNqFieldType type, int size, bool required);
  // One definition, added without rebuilding the back end's definitions, then the back end's
  // AddIndex.
  void AddIndex(const String& name, const String& fields, TNqIndexOptions options, const String& descFields = String());

  // ---- rows
  bool FindKey(const TKeyValues& keyValues);
  void FindNearest(const TKeyValues& keyValues);
  // A back-end error is logged ("ERROR!!! <identity>.SetRange ----> ...") and raised again
  // with "\r\nNo objeto: <identity>" appended.
  void SetRange(const TKeyValues& startValues, const TKeyValues& endValues);
  void CancelRange();
  void EmptyTable();
  void Refresh();
  // Values below 1 are ignored.
  void SetRecNo(int value) override;

  IDataSet* DataSet() const override;
  ITempTable* InternalTempTable() const { return FInternalTempTable.get(); }

 protected:
  TDataSet* GetInternalDataSet() override;
  int GetRecordCount() override;
  TUpdateStatus GetUpdateStatus() override;
  int GetRecNo() override;

 private:
  void IndexDefsChanged();

  IPtr<ITempTable> FInternalTempTable;
  std::unique_ptr<TNqIndexDefs> FIndexDefs;
  String FIndexFieldNames;
  String FIndexName;
  TNqAccessOfType FAccessOfType = TNqAccessOfType::atKbmMemTable;
  bool FIndexDefsQuiet = false;
};

// A new table name "T" + seven letters A-Z + ".dtt", from a generator seeded once per process.
// Safe across threads.
String NewTempTableName();
