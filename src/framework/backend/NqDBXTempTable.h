#pragma once
// TDBXTempTable: the back-end temporary table. It holds no rows itself: they live in an engine
// (IMemTable) of the kind chosen by SetAccessOfType. The table adds the persistent-file name
// built from path and table name, the primary index as the order when none is set, the
// remembering of the range last applied, the trimming of texts written to fields and the
// rules for creating fields.
//
// Until SetAccessOfType there is no engine: GetDataSet answers nullptr, SetIndexFieldNames
// and SetIndexName do nothing, SetPath and SetTableName only store their value, and every
// other operation that needs the engine raises "TDBXTempTable: sem engine; chame SetAccessOfType antes.".
//
// The engines keep their rows in memory and never create the persistent file, so the table
// deletes no file: whatever lies at path + table name belongs to someone else.
#include "framework/backend/NqAbstractDataSet.h"
#include "framework/backend/NqDBXMemTables.h"

class TDBXTempTable : public TNqAbstractDataSet, public ITempTable {
 public:
  DARUZ_CLASS_NAME(TDBXTempTable)
  TDBXTempTable();
  ~TDBXTempTable() override;

  // ---- ITempTable
  // Stores the folder with a trailing path delimiter.
  void SetPath(const String& Path) override;
  String GetPath() override;
  // Nothing when unchanged or without an engine. On an open table the range is cancelled and
  // forgotten, and the cursor goes to the first row. An empty value orders by the primary
  // index when no index name is set either. An engine error leaves the stored value as it was.
  void SetIndexFieldNames(const String& Value) override;
  // As SetIndexFieldNames; an empty value changes nothing on the engine.
  void SetIndexName(const String& Value) override;
  // Replaces the engine's index definitions by copies of the TNqIndexDef items (a primary
  // index is also unique). Raises "Feche a TempTable antes de alterar os IndexDefs." when open.
  void UpdateIndexDefs(TOwnedCollection* aIndexDefs) override;
  bool FindKey(const TKeyValues& KeyValues) override;
  // Applies the range on an open table unless it is the range last applied, compared value by
  // value with each value's kind. A closed table neither applies nor remembers a range.
  void SetRange(const TKeyValues& StartValues, const TKeyValues& EndValues) override;
  // Cancels the engine's range and forgets the remembered one.
  void CancelRange() override;
  void EmptyTable() override;
  void FindNearest(const TKeyValues& KeyValues) override;
  void Refresh() override;
  // On an open table the remembered range is forgotten (an engine may drop it while adding).
  void AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields) override;
  // Makes a new, empty engine of that kind (fields, indexes and rows of the old one are gone).
  // Another kind on an open table raises "Feche a TempTable antes de alterar o
  // AcccessOfType."; the same kind on an open table keeps the open engine.
  void SetAccessOfType(TNqAccessOfType Value) override;
  TNqAccessOfType GetAccessOfType() override;

  // ---- IDataSet operations of this back end
  // The engine's dataset; nullptr without an engine.
  TDataSet* GetDataSet() override;
  // Opening cancels and forgets any range, then orders by the primary index when no index is
  // set. Closing an open table makes the engine forget its rows.
  void SetActive(bool aValue) override;
  // A temporary table has no connection.
  void SetConnectionName(const String& ConnectionName) override;
  // Writes the text without its trailing blanks and control characters.
  void SetFieldValueAsString(TFieldLink aField, const String& aValue) override;
  // Data and calculated fields are named NamePrefix + FieldName; lookup fields are left out of
  // updates and where clauses. Other kinds raise "TDBXTempTable.CreateField: FieldKind não
  // suportado.".
  void CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                   TFieldInfoType DataType) override;
  void ClearFieldDefs() override;
  void ClearFields() override;
  String GetTableName() override;
  // The name of the persistent file in the folder given by SetPath.
  void SetTableName(const String& Value) override;
  TUpdateStatus GetUpdateStatus() override;
  int GetRecordCount() override;
  void SincronizeFieldList(TStringList* aList) override;
  // Goes to the last row and back to the current one.
  void FetchAll() override;

  // The engine (nullptr before SetAccessOfType).
  IMemTable* MemTable() const { return FClientDataSet.get(); }

 protected:
  // A new engine of that kind.
  virtual IPtr<IMemTable> CreateMemTable(TNqAccessOfType Value);
  [[noreturn]] void RaiseNoDataSet() override;

 private:
  IMemTable& Engine();
  void ApplyPersistentFile();
  void InitPrimaryIndex();
  void ForgetRange();
  // Steps shared by SetIndexFieldNames and SetIndexName.
  void ChangeIndex(String& stored, const String& Value, bool byName);

  IPtr<IMemTable> FClientDataSet;
  TNqAccessOfType fAccessOfType = TNqAccessOfType::atKbmMemTable;
  String FPath;
  String FTableName;
  String FIndexFieldNames;
  String FIndexName;
  // The range last applied on the engine; valid while CurrentRangeSet.
  bool CurrentRangeSet = false;
  TKeyValues CurrentRangeStartValues;
  TKeyValues CurrentRangeEndValues;
};
