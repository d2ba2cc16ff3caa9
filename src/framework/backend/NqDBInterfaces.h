#pragma once
// Contracts between the data components (connection, datasets, fields) and the back end that
// talks to the database. A component holds an IDatabase, IDataSet, IQuery or ITempTable
// obtained from the one process-wide IDBFactory; the back end calls the component back through
// IDataSetListener and IFieldListener. None of these interfaces has an id: the factory hands
// them out and the implementing objects pass themselves.
//
// The operations of each interface are bound by their position: declare and implement them in
// this order. IQuery and ITempTable continue the operations of IDataSet.
//
// Handles: the back end never shows its field or parameter classes. A field is named by a
// TFieldLink (the back end's field object) and a parameter by a TParamLink (the back end's
// parameter, a class the components never see the inside of); the component keeps the
// handle and passes it back. A handle stays valid until the back end clears its
// fields or parameters (ClearFields, UpdateFieldDefs, a new SQL text). A field handle is
// unbound when its field belongs to no dataset.
//
// Every operation reports failure by raising an exception.
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/backend/NqDBTypes.h"
#include "platform/DateTimeRange.h"
#include "platform/Exceptions.h"
#include "platform/Interfaces.h"
#include "platform/Types.h"
#include "platform/Variant.h"
#include "platform/db/DbTypes.h"

class TDataSet;
class TOwnedCollection;
class TParam;
class TPersistent;
class TStream;
class TStringList;
class TStrings;

enum class TFieldInfoType {
  fitUnknown, fitString, fitInteger, fitBoolean, fitFloat, fitDateTime, fitAutoInc, fitBlob, fitLargeInt
};
enum class TFieldInfoKind { fikData, fikCalculated, fikLookup, fikInternalCalc, fikAggregate };
enum class TNqFilterOption { foCaseInsensitive, foNoPartialCompare };
using TNqFilterOptions = TEnumSet<TNqFilterOption>;

struct TFieldInfo {
  String FieldName;
  TFieldInfoType DataType = TFieldInfoType::fitUnknown;
  // Declared size (characters for text).
  std::int32_t Size = 0;
  // As a rule "TABLE.COLUMN"; empty when there is none.
  String Origin;
};
using TFieldInfos = std::vector<TFieldInfo>;

struct TParamInfo {
  std::int32_t Precision = 0;
  std::int32_t Size = 0;
  std::int32_t NumericScale = 0;
  String Name;
  TFieldInfoType DataType = TFieldInfoType::fitUnknown;
  TParamType ParamType = TParamType::ptUnknown;
};

// The shape of DoGenerateBlobFieldsSql and of the provider event forwarded to it.
using TGenerateBlobFieldsSqlProc = std::function<void(String& SqlDest)>;

// Opaque handles (see above).
using TFieldLink = TObject*;
using TParamLink = TParam*;

// Key values of searches and ranges.
using TKeyValues = std::vector<Variant>;

class IDatabase;
class IDataSet;
class IQuery;
class ITempTable;
class IDataSetListener;
class IFieldListener;

// The only source of back-end objects. Each call creates a new object.
class IDBFactory : public virtual IInterface {
 public:
  // A new, closed database object.
  virtual IPtr<IDatabase> GetDatabase() = 0;
  // A new query with cached updates and a scrollable result.
  virtual IPtr<IQuery> GetQuery() = 0;
  // A new forward-only, read-only query.
  virtual IPtr<IQuery> GetQueryUnidirectional() = 0;
  // A new in-memory table; its engine is chosen by ITempTable::SetAccessOfType.
  virtual IPtr<ITempTable> GetTempTable(TNqAccessOfType AccessType) = 0;
};

// Told when the database transaction it was added to ends (IDatabase::AddTransactionListener).
class TTransactionEndListener {
 public:
  // committed: the work reached the database. False: it did not, the transaction having been
  // rolled back by a rollback, a close, a reconnect or a commit that went with a dropped
  // connection. Runs once; the listener is then off the connection's list.
  virtual void TransactionEnded(bool committed) noexcept = 0;
  // The work done since a savepoint was undone (the transaction goes on): Serial is the
  // savepoint's, as the connection numbers them, every one above all set before it. Work the
  // listener did while the connection's newest serial was Serial or more is undone.
  virtual void SavepointRolledBack(std::uint64_t Serial) noexcept { (void)Serial; }

 protected:
  ~TTransactionEndListener() = default;
};

// One per server connection. Transactions nest: only the outermost start, commit or rollback
// reaches the database.
class IDatabase : public virtual IInterface {
 public:
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void RollBack() = 0;
  // A database transaction is open.
  virtual bool InTransaction() = 0;
  virtual void SetFetchAll(bool aValue) = 0;
  virtual void SetConnected(bool aValue) = 0;
  // The name under which datasets find this connection.
  virtual void SetConnectionName(const String& ConnectionName) = 0;
  // Extra driver parameters, one name=value pair a line.
  virtual void SetParams(TStrings* aValue) = 0;
  virtual void Close() = 0;
  virtual void Open() = 0;
  virtual bool Connected() = 0;
  virtual void SetLoginPrompt(bool aValue) = 0;
  // Database location; for SQL Server "server:database".
  virtual void SetDatabaseURL(const String& aValue) = 0;
  // Selects the driver.
  virtual void SetDatabaseKind(TNqDatabaseKind aValue) = 0;
  virtual void SetUserName(const String& aValue) = 0;
  virtual void SetPassword(const String& aValue) = 0;
  // The version text the database server reports on the open connection; raises when not
  // connected.
  virtual String GetServerVersion() = 0;
  // Savepoints in the open transaction. SetSavepoint marks the work done so far and answers
  // the savepoint's name, unique among those set and not yet ended, which end in the reverse
  // order they were set. RollbackToSavepoint undoes the work done since and ends it;
  // ReleaseSavepoint keeps the work and ends it. EDatabaseError "No transaction active"
  // without a transaction.
  virtual String SetSavepoint() = 0;
  virtual void RollbackToSavepoint(const String& Name) = 0;
  virtual void ReleaseSavepoint(const String& Name) = 0;
  // Error is the database's report that a statement met a row a concurrent transaction holds
  // or changed meanwhile, so the work can succeed when run again in a new transaction.
  virtual bool IsLockConflict(const Exception& Error) = 0;
  // Changes whenever a statement prepared before may describe the database wrongly (each
  // disconnect, each schema change run on the connection); never the same for two
  // connections. 0 before the first connect, and for a back end that keeps no such count.
  virtual std::uint64_t SchemaVersion() = 0;
  // Adds Listener to the open database transaction, to be told once when it ends (adding it
  // again changes nothing). Not owned: a listener removes itself before it goes. EDatabaseError
  // "No transaction active" without a transaction.
  virtual void AddTransactionListener(TTransactionEndListener* Listener) = 0;
  virtual void RemoveTransactionListener(TTransactionEndListener* Listener) noexcept = 0;
  // Raises EExpected naming the field Field ("O campo <Field> contém o caractere ...|Field ...")
  // when Text holds a character that the connection's character set cannot carry: the check a
  // write makes of a text before a statement binds it under another name. Nothing while closed,
  // and for a back end that carries every text.
  virtual void CheckFieldText(StringView Text, const String& Field) {
    (void)Text;
    (void)Field;
  }
  // The dates the connected database's date and timestamp columns hold (the driver's); every
  // millisecond of the calendar while closed, and for a back end that holds every date.
  virtual TDateTimeRange DateRange() { return kCalendarRange; }
};

// A back-end result set with its fields.
class IDataSet : public virtual IInterface {
 public:
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void First() = 0;
  virtual void Prior() = 0;
  virtual void Next() = 0;
  virtual void Last() = 0;
  virtual void Insert() = 0;
  virtual void Append() = 0;
  virtual void Delete() = 0;
  virtual void Edit() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  virtual bool Eof() = 0;
  virtual bool Bof() = 0;
  // Reads all remaining rows from the server.
  virtual void FetchAll() = 0;
  // Nests; EnableControls undoes one DisableControls.
  virtual void DisableControls() = 0;
  virtual void EnableControls() = 0;
  virtual bool ControlsDisabled() = 0;
  // The dataset object that holds the rows (owned by the back end).
  virtual TDataSet* GetDataSet() = 0;
  virtual bool GetActive() = 0;
  virtual void SetActive(bool aValue) = 0;
  // Binds to the named database connection.
  virtual void SetConnectionName(const String& ConnectionName) = 0;
  virtual int GetRecordCount() = 0;
  // Of the current row.
  virtual TUpdateStatus GetUpdateStatus() = 0;
  virtual int GetFieldCount() = 0;
  virtual TFieldInfo xGetFieldInfo(int aIndex) = 0;
  // From the field definition; all members empty or zero when there is none.
  virtual TFieldInfo xGetFieldInfoByName(const String& FieldName) = 0;
  virtual TFieldLink GetField(int aIndex) = 0;
  // Raises when there is no such field.
  virtual TFieldLink GetFieldByName(const String& aFieldName) = 0;
  // A blob field's content was changed.
  virtual bool GetFieldModified(TFieldLink aField) = 0;
  // nullptr when there is no such field.
  virtual TFieldLink FindField(const String& aFieldName) = 0;
  // The getters answer Null, 0, "", False (and IsNull True) for an unbound field.
  virtual Variant GetFieldValue(TFieldLink aField) = 0;
  virtual void SetFieldValue(TFieldLink aField, const Variant& aValue) = 0;
  virtual TDateTime GetFieldValueAsDateTime(TFieldLink aField) = 0;
  virtual void SetFieldValueAsDateTime(TFieldLink aField, TDateTime aValue) = 0;
  // A date Variant; Null when null or unbound.
  virtual Variant GetFieldDateTimeAsVariant(TFieldLink aField) = 0;
  virtual double GetFieldValueAsFloat(TFieldLink aField) = 0;
  virtual void SetFieldValueAsFloat(TFieldLink aField, double aValue) = 0;
  virtual std::int32_t GetFieldValueAsInteger(TFieldLink aField) = 0;
  virtual void SetFieldValueAsInteger(TFieldLink aField, std::int32_t aValue) = 0;
  // The field must be a 64-bit integer field.
  virtual std::int64_t GetFieldValueAsLargeInt(TFieldLink aField) = 0;
  virtual void SetFieldValueAsLargeInt(TFieldLink aField, std::int64_t aValue) = 0;
  virtual String GetFieldValueAsString(TFieldLink aField) = 0;
  virtual void SetFieldValueAsString(TFieldLink aField, const String& aValue) = 0;
  virtual bool GetFieldValueAsBoolean(TFieldLink aField) = 0;
  // Sets the field to null.
  virtual void ClearField(TFieldLink aField) = 0;
  virtual bool GetFieldIsNull(TFieldLink aField) = 0;
  // Value before / after the pending change.
  virtual Variant GetFieldOldValue(TFieldLink aField) = 0;
  virtual Variant GetFieldNewValue(TFieldLink aField) = 0;
  // Bounds: integer field; integer or 64-bit field; float or BCD field.
  virtual void SetFieldMinValue(TFieldLink aField, std::int32_t aValue) = 0;
  virtual void SetFieldMaxValue(TFieldLink aField, std::int32_t aValue) = 0;
  virtual void SetFieldMinValueLargeInt(TFieldLink aField, std::int64_t aValue) = 0;
  virtual void SetFieldMaxValueLargeInt(TFieldLink aField, std::int64_t aValue) = 0;
  virtual void SetFieldMinValueDouble(TFieldLink aField, double aValue) = 0;
  virtual void SetFieldMaxValueDouble(TFieldLink aField, double aValue) = 0;
  virtual void SetFieldVisible(TFieldLink aField, bool aValue) = 0;
  virtual void SetFieldReadOnly(TFieldLink aField, bool aValue) = 0;
  virtual void SetFieldEditMask(TFieldLink aField, const String& aValue) = 0;
  virtual void SetFieldDisplayLabel(TFieldLink aField, const String& aValue) = 0;
  virtual void SetFieldKind(TFieldLink aField, TFieldInfoKind aValue) = 0;
  virtual void SetFieldAlignment(TFieldLink aField, TAlignment aValue) = 0;
  virtual void SetFieldTag(TFieldLink aField, std::int32_t aValue) = 0;
  // Position among the fields.
  virtual void SetFieldIndex(TFieldLink aField, std::int32_t aValue) = 0;
  virtual void SetFieldRequired(TFieldLink aField, bool aValue) = 0;
  // The field object's component name.
  virtual void SetFieldName(TFieldLink aField, const String& aValue) = 0;
  // Focuses the first control bound to the field.
  virtual void FieldFocusControl(TFieldLink aField) = 0;
  // Every field definition, in order.
  virtual TFieldInfos DefaultFields() = 0;
  // Rebuilds the field definitions (and, for queries, the data fields).
  virtual void UpdateFieldDefs() = 0;
  virtual void ClearFieldDefs() = 0;
  virtual void ClearFields() = 0;
  // Makes sure a field of that name and kind exists.
  virtual void CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                           TFieldInfoType DataType) = 0;
  // The component to call back (held with a reference).
  virtual void SetListener(const IPtr<IDataSetListener>& Listener) = 0;
  virtual IPtr<IDataSetListener> GetListener() = 0;
  // The component field to call back for this field (kept without a reference).
  virtual void SetFieldListener(TFieldLink aField, IFieldListener* FieldListener) = 0;
  virtual void SetFieldDisplayFormat(TFieldLink aField, const String& aValue) = 0;
  virtual void SetFieldEditFormat(TFieldLink aField, const String& aValue) = 0;
  // "true text;false text".
  virtual void SetFieldDisplayValues(TFieldLink aField, const String& aValue) = 0;
  // Edit text; "" for an unbound field.
  virtual String GetFieldText(TFieldLink aField) = 0;
  virtual void SetFieldText(TFieldLink aField, const String& aValue) = 0;
  // Removes every field whose name is not in the list; an empty list removes nothing.
  virtual void SincronizeFieldList(TStringList* aList) = 0;
  // Lookup fields.
  virtual void SetFieldKeyFields(TFieldLink aField, const String& aValue) = 0;
  virtual void SetFieldLookupDataset(TFieldLink aField, TDataSet* aValue) = 0;
  virtual void SetFieldLookupKeyFields(TFieldLink aField, const String& aValue) = 0;
  virtual void SetFieldLookupResultField(TFieldLink aField, const String& aValue) = 0;
  virtual void SetFieldSize(TFieldLink aField, std::int32_t aValue) = 0;
  // In characters.
  virtual void SetFieldDisplayWidth(TFieldLink aField, std::int32_t aValue) = 0;
  // The table behind the result.
  virtual String GetTableName() = 0;
  virtual void SetTableName(const String& Value) = 0;
  virtual void SetFiltered(bool aValue) = 0;
  virtual void SetFilter(const String& aValue) = 0;
  virtual String GetFilter() = 0;
  virtual bool GetFiltered() = 0;
  virtual void SetFilterOptions(TNqFilterOptions aFilterOptions) = 0;
  virtual TNqFilterOptions GetFilterOptions() = 0;
  // Opaque position of the current row.
  virtual TBytes GetBookmark() = 0;
  virtual void SetBookmark(const TBytes& aValue) = 0;
  virtual int GetRecNo() = 0;
  virtual void SetRecNo(int Value) = 0;
  // Writes a blob field's bytes to the stream (nothing when null).
  virtual void CopyBlobFieldBinaryDataToStream(TFieldLink BlobFieldFrom, TStream* StreamTo) = 0;
  virtual void CopyStreamBinaryDataToBlobField(TFieldLink BlobFieldInto, TStream* StreamFrom) = 0;
};

// IDataSet with SQL text, cached updates and parameters.
class IQuery : public virtual IDataSet {
 public:
  virtual void ExecSql() = 0;
  virtual void SetSql(const String& aSql) = 0;
  virtual String GetSql() = 0;
  // Sends the cached changes to the database.
  virtual void ApplyUpdates() = 0;
  // Forgets the cached changes after a successful apply.
  virtual void CommitUpdates() = 0;
  // Sends the pending change of one row alone (Row: its bookmark), as ApplyUpdates sends the
  // cache's: its insertion or deletion, or of its changed columns those Columns names
  // (";"-separated; every one when empty). Once written the change is no longer pending: no
  // later apply sends it again, the row's other changes staying. A rollback of the transaction
  // it was written in, or of a savepoint set before it, makes it pending again. Raises as
  // ApplyUpdates, writing and changing nothing; a row with no change sends nothing.
  virtual void ApplyRowUpdates(const TBytes& Row, const String& Columns) = 0;
  virtual void CancelUpdates() = 0;
  // Inside DoUpdateRecord: writes the row being applied at once and marks it applied.
  virtual void UpdateRecordNow(TUpdateKind UpdateKind) = 0;
  // Key fields (";"-separated) that locate a row when changes are written.
  virtual String GetKeyFields() = 0;
  virtual void SetKeyFields(const String& Value) = 0;
  virtual void SetFetchBlobsOnDemand(bool Value) = 0;
  virtual void Prepare() = 0;
  virtual void UnPrepare() = 0;
  // The owning component's name, for naming inner objects.
  virtual void SetInternalName(const String& Name) = 0;
  // Client-side order of the rows; empty removes it.
  virtual void SetOrderFields(const String& Fields) = 0;
  // Rows read from the server per fetch.
  virtual int GetFetchRecordCount() = 0;
  virtual void SetFetchRecordCount(int Value) = 0;
  virtual int GetParamCount() = 0;
  virtual TParamInfo GetParamInfo(int Index) = 0;
  virtual TParamLink Param(int Index) = 0;
  // nullptr when there is no such parameter.
  virtual TParamLink FindParam(const String& ParamName) = 0;
  // Parameters are rebuilt from the SQL text.
  virtual bool GetParamCheck() = 0;
  // Copies a parameter-like object into the parameter.
  virtual void ParamAssign(TParamLink ParamLink, TPersistent* Source) = 0;
  // Type and name from the field, value from Value.
  virtual void ParamAssignFieldValue(TParamLink ParamLink, TFieldLink Field, const Variant& Value) = 0;
  virtual void ParamAssignParam(TParamLink ParamLink, TParamLink Param) = 0;
  // Sets the parameter to null.
  virtual void ParamClear(TParamLink ParamLink) = 0;
  virtual Variant GetParamValue(TParamLink ParamLink) = 0;
  virtual TBytes GetParamValueAsBlob(TParamLink ParamLink) = 0;
  virtual TDateTime GetParamValueAsDateTime(TParamLink ParamLink) = 0;
  virtual bool ParamIsNull(TParamLink ParamLink) = 0;
  virtual void SetParamCheck(bool ParamCheck) = 0;
  // A date Variant is written as a timestamp.
  virtual void SetParamValue(TParamLink ParamLink, const Variant& Value) = 0;
  virtual void SetParamValueAsString(TParamLink ParamLink, const String& Value) = 0;
  virtual void SetParamValueAsFloat(TParamLink ParamLink, double Value) = 0;
  virtual void SetParamValueAsBoolean(TParamLink ParamLink, bool Value) = 0;
  virtual void SetParamValueAsInteger(TParamLink ParamLink, std::int32_t Value) = 0;
  // Written as a timestamp.
  virtual void SetParamValueAsDateTime(TParamLink ParamLink, TDateTime Value) = 0;
  // Bytes held in a Variant byte array.
  virtual void SetParamValueAsBlob(TParamLink ParamLink, const Variant& Value) = 0;
  // Long text held in a Variant.
  virtual void SetParamValueAsMemo(TParamLink ParamLink, const Variant& Value) = 0;
  virtual void SetParamDataType(TParamLink ParamLink, TFieldInfoType Value) = 0;
  virtual void SetParamParamType(TParamLink ParamLink, TParamType Value) = 0;
  virtual void SetParamName(TParamLink ParamLink, const String& Value) = 0;
  virtual void SetParamNumericScale(TParamLink ParamLink, std::int32_t Value) = 0;
  virtual void SetParamPrecision(TParamLink ParamLink, std::int32_t Value) = 0;
  virtual void SetParamSize(TParamLink ParamLink, std::int32_t Value) = 0;
  // Rows changed by the last statement.
  virtual int RowsAffected() = 0;
  // Loads the value from a file / stream as that blob type.
  virtual void LoadParamValueFromFile(TParamLink ParamLink, const String& FileName, TFieldInfoType BlobType) = 0;
  virtual void LoadParamValueFromStream(TParamLink ParamLink, TStream* Stream, TFieldInfoType BlobType) = 0;
  // Binds the query to that database object directly (not through its connection name, which
  // another connection may have registered first); true when bound. False, changing nothing,
  // for nullptr or a database object of another back end.
  virtual bool BindDatabase(IDatabase* Database) = 0;
  // Marks the cached changes as they stand, with the current row, for a unit of work that may
  // fail. The caller holds the mark and ends it: BackToMark cancels a pending insert or edit and
  // puts back every row changed since as it was then, the row current at the mark current again;
  // DropMark keeps the changes. Either ends the marks set after it too, does nothing once it has
  // ended, and ends it even when it raises.
  virtual TChangeMark MarkChanges() = 0;
  virtual void BackToMark(const TChangeMark& Mark) = 0;
  virtual void DropMark(const TChangeMark& Mark) = 0;
  // The rows inserted, changed or deleted in the cache and not yet merged (0 without a cache).
  virtual int ChangeCount() = 0;
  // Undoes the cached change of every row whose fields (";"-separated) equal the values, as the
  // row stands or as it was (TMemDataSet::RevertRows).
  virtual void RevertRows(const String& Fields, const std::vector<Variant>& Values) = 0;
  // The values of Fields (";"-separated) of each row deleted in the cache and not yet merged, as
  // the database holds it until the deletion is applied (TMemDataSet::DeletedRows); none
  // without a cache.
  virtual std::vector<std::vector<Variant>> DeletedRows(const String& Fields) = 0;
  // The open query holds no row and stays open: its rows, their cached changes and the rows still
  // unread go (a record being inserted or edited is cancelled); the SQL text and its prepared
  // statement stay, and the next opening reads the database afresh.
  virtual void EmptyRows() = 0;
  // The rows whose fields (";"-separated) equal the values, read again from the database by a
  // statement of the back end's own, become the rows the cache holds with those values, as stored
  // (TClientDataSet::RefreshRows): a row stored since is added, a row no longer stored goes, the
  // rows still unread stay so; fields that leave a column of KeyFields out read the row held with
  // those values by its whole key first. True, on the first of them, when the database holds one.
  // Only in browse state with no change pending in the cache.
  virtual bool RefreshRows(const String& Fields, const std::vector<Variant>& Values) = 0;
};

// IDataSet with the operations of an in-memory table.
class ITempTable : public virtual IDataSet {
 public:
  // Folder for the table's files.
  virtual void SetPath(const String& Path) = 0;
  virtual String GetPath() = 0;
  // Orders by these fields (";"-separated).
  virtual void SetIndexFieldNames(const String& Value) = 0;
  // Orders by this index definition.
  virtual void SetIndexName(const String& Value) = 0;
  // Replaces the index definitions by a copy of a TNqIndexDefs collection; the table must be closed.
  virtual void UpdateIndexDefs(TOwnedCollection* aIndexDefs) = 0;
  // Goes to the row with these key values of the current order.
  virtual bool FindKey(const TKeyValues& KeyValues) = 0;
  // Restricts the rows to a key range.
  virtual void SetRange(const TKeyValues& StartValues, const TKeyValues& EndValues) = 0;
  virtual void CancelRange() = 0;
  // Deletes all rows.
  virtual void EmptyTable() = 0;
  // Goes to the nearest row by key.
  virtual void FindNearest(const TKeyValues& KeyValues) = 0;
  // Re-reads the rows.
  virtual void Refresh() = 0;
  virtual void AddIndex(const String& Name, const String& Fields, TIndexOptions Options,
                        const String& DescFields) = 0;
  // Chooses the engine; the table must be closed.
  virtual void SetAccessOfType(TNqAccessOfType Value) = 0;
  virtual TNqAccessOfType GetAccessOfType() = 0;
};

// The back-end dataset calls it for each event of its rows; the dataset component implements it.
class IDataSetListener : public virtual IInterface {
 public:
  // Calculated fields of the current row are due.
  virtual void DoCalcFields() = 0;
  // A row is tested by the filter; clear Accept to hide it.
  virtual void DoFilterRecord(bool& Accept) = 0;
  virtual void DoBeforeInsert() = 0;
  virtual void DoAfterInsert() = 0;
  virtual void DoBeforeEdit() = 0;
  virtual void DoAfterEdit() = 0;
  virtual void DoBeforePost() = 0;
  virtual void DoAfterPost() = 0;
  virtual void DoBeforeCancel() = 0;
  virtual void DoAfterCancel() = 0;
  virtual void DoBeforeDelete() = 0;
  virtual void DoAfterDelete() = 0;
  virtual void DoBeforeScroll() = 0;
  virtual void DoAfterScroll() = 0;
  virtual void DoBeforeRefresh() = 0;
  virtual void DoAfterRefresh() = 0;
  virtual void DoAfterOpen() = 0;
  // A cached change is about to be written; UpdateAction enters preset by the back end, and
  // the listener sets uaApplied when it has written the change itself.
  virtual void DoUpdateRecord(TUpdateKind UpdateKind, TUpdateAction& UpdateAction) = 0;
  // A new row was created (default values are due).
  virtual void DoNewRecord() = 0;
  // The SELECT that re-reads the blob fields of the current row; empty means none.
  virtual void DoGenerateBlobFieldsSql(String& SqlDest) = 0;
  // The kind of a component field.
  virtual void GetFieldInfoKind(const String& FieldName, TFieldInfoKind& Kind) = 0;
};

// The back end calls it for one field; the field component implements it. The back end keeps
// it without a reference: the component field outlives the use of its back-end field.
class IFieldListener : public virtual IInterface {
 public:
  // The field's value changed.
  virtual void DoChange() = 0;
  // The display (DisplayText true) or edit text is wanted; Handled enters false, and when it
  // leaves false the back end produces the default text.
  virtual void DoGetText(String& Text, bool DisplayText, bool& Handled) = 0;
  // Text was written into the field (after the back end stored it).
  virtual void DoSetText(const String& Text) = 0;
  // The field validates a new value.
  virtual void DoValidate() = 0;
};
