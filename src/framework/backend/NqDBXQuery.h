#pragma once
// The two back-end queries of the library:
// - TNqUnidirectionalDBXQuery runs a statement through one inner SQL query ("InternalQuery")
//   and reads its result forward only;
// - TNqCachedDBXQuery adds a cached result: the inner query feeds, through a provider
//   ("InternalProvider"), a client dataset ("InternalDataSet") that holds the rows in memory
//   (60 a packet), keeps a change log and applies it in two steps (ApplyUpdates, then
//   CommitUpdates after the database commit). Changes applied inside a transaction that
//   later ends in a rollback are pending again (see ApplyUpdates).
// Operations a class does not support raise "Method <operation> not supported in <class>.".
//
// Every SQL text set on a query goes through ConvertDoubleQuotes; values reach the database
// as bound parameters only.
#include <exception>
#include <memory>
#include <vector>

#include "framework/backend/DBXConnection.h"
#include "framework/backend/NqAbstractQuery.h"
#include "platform/db/RowStore.h"

class IDatabase;
class TDeltaDataSet;
class TNqModifiedDBXClientDataSet;
class TNqModifiedDBXDataSetProvider;
class TNqModifiedDBXSQLQuery;

// Double quotes outside single-quoted literals become single quotes; everything else is
// copied. The result has the length of the input.
String ConvertDoubleQuotes(const String& sql);
// "Master record missing " + text when the text (any case) contains "violation of foreign key
// constraint"; else the text.
String FormatForeignKeyMessage(const String& text);

class TNqUnidirectionalDBXQuery : public TNqAbstractQuery {
 public:
  DARUZ_CLASS_NAME(TNqUnidirectionalDBXQuery)
  TNqUnidirectionalDBXQuery();
  ~TNqUnidirectionalDBXQuery() override;

  // Binds the inner query to the connection of a database object of this back end directly
  // (no lookup by name). Other database objects are refused with EInvalidCast.
  void SetDatabase(IDatabase* Database);
  // SetDatabase for a database object of this back end; false for nullptr and other back ends.
  bool BindDatabase(IDatabase* Database) override;
  // The inner query (owned by this object).
  TNqModifiedDBXSQLQuery* InternalQuery() const { return FQuery; }

  // ---- IDataSet / IQuery
  TDataSet* GetDataSet() override;
  // The connection registered under the name; none when the name is not registered.
  void SetConnectionName(const String& ConnectionName) override;
  Variant GetFieldOldValue(TFieldLink aField) override;
  Variant GetFieldNewValue(TFieldLink aField) override;
  void SetFieldDisplayFormat(TFieldLink aField, const String& aValue) override;
  void CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                   TFieldInfoType DataType) override;
  void SetFieldKeyFields(TFieldLink aField, const String& aValue) override;
  void SetFieldLookupDataset(TFieldLink aField, TDataSet* aValue) override;
  void SetFieldLookupKeyFields(TFieldLink aField, const String& aValue) override;
  void SetFieldLookupResultField(TFieldLink aField, const String& aValue) override;
  // Describes the statement's columns without running it with the parameter values.
  void UpdateFieldDefs() override;
  void ClearFieldDefs() override;
  void ClearFields() override;
  String GetTableName() override;
  void SetTableName(const String& Value) override;
  TUpdateStatus GetUpdateStatus() override;
  int GetRecordCount() override;
  void SincronizeFieldList(TStringList* aList) override;
  void FetchAll() override;
  void SetBookmark(const TBytes& aValue) override;
  int GetFetchRecordCount() override;
  void SetFetchRecordCount(int Value) override;
  void ExecSql() override;
  void SetSql(const String& aSql) override;
  String GetSql() override;
  void ApplyUpdates() override;
  void ApplyRowUpdates(const TBytes& Row, const String& Columns) override;
  void CommitUpdates() override;
  void CancelUpdates() override;
  void UpdateRecordNow(TUpdateKind UpdateKind) override;
  String GetKeyFields() override;
  // Key names separated by ";" (no blanks), any case; they locate rows when changes are
  // written.
  void SetKeyFields(const String& Value) override;
  void Prepare() override;
  void UnPrepare() override;
  int RowsAffected() override;
  void SetParamValueAsBlob(TParamLink ParamLink, const Variant& Value) override;
  void SetParamValueAsMemo(TParamLink ParamLink, const Variant& Value) override;
  // ftBlob becomes ftMemo on an SQL Server connection ("MSSQL"/"SQLServer" drivers), dates
  // become time stamps. Raises "Server não configurado <sql>" for a blob without connection.
  void SetParamDataType(TParamLink ParamLink, TFieldInfoType Value) override;
  bool GetParamCheck() override;
  void SetParamCheck(bool ParamCheck) override;
  TChangeMark MarkChanges() override;
  void BackToMark(const TChangeMark& Mark) override;
  void DropMark(const TChangeMark& Mark) override;
  // A unidirectional query keeps no cache: 0, and nothing to undo.
  int ChangeCount() override;
  void RevertRows(const String& Fields, const std::vector<Variant>& Values) override;
  std::vector<std::vector<Variant>> DeletedRows(const String& Fields) override;
  // Not supported.
  void EmptyRows() override;
  bool RefreshRows(const String& Fields, const std::vector<Variant>& Values) override;

 protected:
  // The base mapping, except that ftDateTime becomes ftTimeStamp.
  TFieldType ConvertDataType(TFieldInfoType DataType) override;
  [[noreturn]] void NotSupported(StringView Operation) const;
  // Marks the inner query's fields named in FKeyFields as keys (pfInKey) and no other.
  void ApplyKeyFields();
  bool IsKeyField(const String& FieldName) const;
  // See CreateField; raises "TCommonDataSet.CreateField: FieldKind não suportado." for
  // aggregates.
  void CreateFieldOn(TDataSet* DataSet, const String& FieldName, TFieldInfoKind FieldKind, TFieldInfoType DataType);
  bool IsMSSQLConnection() const;
  // The inner query's field of the same name as the handle's field; nullptr when none.
  TField* InnerFieldLike(TFieldLink aField) const;

  String FTableName;
  TNqModifiedDBXSQLQuery* FQuery;
  String FKeyFields;
  String FLastError;
};

class TNqCachedDBXQuery : public TNqUnidirectionalDBXQuery, private TTransactionEndListener {
 public:
  DARUZ_CLASS_NAME(TNqCachedDBXQuery)
  TNqCachedDBXQuery();
  ~TNqCachedDBXQuery() override;

  TNqModifiedDBXClientDataSet* ClientDataSet() const { return FClientDataSet; }
  TNqModifiedDBXDataSetProvider* Provider() const { return FProvider; }

  TDataSet* GetDataSet() override;
  Variant GetFieldOldValue(TFieldLink aField) override;
  Variant GetFieldNewValue(TFieldLink aField) override;
  void CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                   TFieldInfoType DataType) override;
  void UpdateFieldDefs() override;
  void ClearFieldDefs() override;
  void ClearFields() override;
  TUpdateStatus GetUpdateStatus() override;
  int GetRecordCount() override;
  void SincronizeFieldList(TStringList* aList) override;
  // Reads every remaining packet; the cursor stays where it was (on the first row when it
  // was at the beginning).
  void FetchAll() override;
  // Fetches packets until the bookmarked row is reached or no rows come; never raises.
  void SetBookmark(const TBytes& aValue) override;
  int GetFetchRecordCount() override;
  // Raises "O dataset está ativo, feche-o primeiro" while the client dataset is open.
  void SetFetchRecordCount(int Value) override;
  void SetInternalName(const String& Name) override;
  void SetOrderFields(const String& Fields) override;
  // Sends the change log (nothing when it is empty); the first failing record raises its own
  // exception (class and codes kept: ESqlError from the driver, any class from an update
  // handler) with its message, foreign-key refusals prefixed "Master record missing " and the
  // record's secret values masked; or Exception "TNqCachedDBXQuery.ApplyUpdates". Nothing is
  // left written. Rows gone on the server count as written. Inside an open transaction the
  // query then follows it: when it ends in a rollback, what was written is unwritten again (a
  // later CommitUpdates merges none of it) and every merge made meanwhile is undone
  // (RowStore::RestoreMerged); when a savepoint set before the apply is rolled back, the same
  // for what was written and merged since that savepoint.
  void ApplyUpdates() override;
  // One row's change, sent and raised as ApplyUpdates does, merged at once (the row's other
  // changes stay pending); inside an open transaction the query follows it as after
  // ApplyUpdates, the merge undone by its rollback or by that of a savepoint set before.
  // EDatabaseError "Field '<name>' not found" for a column the query has not.
  void ApplyRowUpdates(const TBytes& Row, const String& Columns) override;
  // After the database commit: merges what ApplyUpdates wrote; raises "Erro executando
  // TNqCachedDBXQuery.ApplyUpdates" when changes remain.
  void CommitUpdates() override;
  void CancelUpdates() override;
  // Always raises "Unknown Resolver Class "TSQLResolver"".
  void UpdateRecordNow(TUpdateKind UpdateKind) override;
  void SetKeyFields(const String& Value) override;
  void SetFetchBlobsOnDemand(bool Value) override;
  // Marks in the client dataset's change log (TMemDataSet::MarkChanges), and its changes.
  TChangeMark MarkChanges() override;
  void BackToMark(const TChangeMark& Mark) override;
  void DropMark(const TChangeMark& Mark) override;
  int ChangeCount() override;
  void RevertRows(const String& Fields, const std::vector<Variant>& Values) override;
  std::vector<std::vector<Variant>> DeletedRows(const String& Fields) override;
  // The client dataset's EmptyDataSet.
  void EmptyRows() override;
  // The client dataset's RefreshRows, with KeyFields as the table's key.
  bool RefreshRows(const String& Fields, const std::vector<Variant>& Values) override;

 protected:
  // While a record is applied (FDelta set), the getters read the record being written.
  bool TryGetFieldValue(TFieldLink aField, Variant& aValue) override;
  bool TryGetFieldValueAsString(TFieldLink aField, String& aValue) override;
  bool TryGetFieldValueAsInteger(TFieldLink aField, std::int32_t& aValue) override;
  bool TryGetFieldValueAsLargeInt(TFieldLink aField, std::int64_t& aValue) override;
  bool TryGetFieldValueAsFloat(TFieldLink aField, double& aValue) override;
  bool TryGetFieldValueAsDateTime(TFieldLink aField, TDateTime& aValue) override;
  bool TryGetFieldValueAsBoolean(TFieldLink aField, bool& aValue) override;

 private:
  // The delta value a getter answers with (false: the getter declines).
  bool DeltaValue(TFieldLink aField, Variant& aValue);
  bool IsCalculatedKind(const String& FieldName);
  void UpdateFetchBlobsOnDemandOption();
  // Follows the open transaction of `connection` (one connection at a time).
  void FollowTransaction(const std::shared_ptr<TSQLConnection>& connection);
  void TransactionEnded(bool committed) noexcept override;
  void SavepointRolledBack(std::uint64_t Serial) noexcept override;
  // The followed connection's savepoint serial now (0 when none is followed).
  std::uint64_t FollowedSavepointSerial() const noexcept;
  // Raises the failing record's exception (FLastErrorObject) with the message of FLastError;
  // EDatabaseError when none was kept.
  [[noreturn]] void RaiseLastError();

  // The exception of the record that stopped the apply.
  std::exception_ptr FLastErrorObject;
  TDeltaDataSet* FDelta = nullptr;
  TNqModifiedDBXClientDataSet* FClientDataSet;
  TNqModifiedDBXDataSetProvider* FProvider;
  TUpdateAction* FUpdateActionPtr = nullptr;
  // A merge made while the followed transaction is open, with the connection's savepoint
  // serial when its rows were written (the apply's; the merge's own for a merge without one).
  struct TTransactionMerge {
    std::uint64_t Serial;
    RowStore::MergeJournal Journal;
  };
  // The connection whose open transaction holds changes this query wrote, the merges made
  // while it is open, oldest first, and the savepoint serial when the last apply began.
  std::weak_ptr<TSQLConnection> FTransactionConnection;
  std::vector<TTransactionMerge> FTransactionMerges;
  std::uint64_t FApplySerial = 0;
};

// A savepoint for a series of applies (a master/detail cascade) inside the caller's
// transaction: set on the connection of a query of this back end when that connection is in
// a transaction; none otherwise. Once ended (or when none was set) both operations do
// nothing.
class TQuerySavepoint {
 public:
  explicit TQuerySavepoint(IQuery* Query);
  // Undoes the work done since the savepoint and ends it.
  void Rollback();
  // Keeps the work and ends the savepoint.
  void Release();

 private:
  std::shared_ptr<TSQLConnection> FConnection;
  String FName;
};
