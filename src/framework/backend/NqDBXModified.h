#pragma once
// The framework's own SQL query, provider and client dataset, and what they change:
// - the query can be told to ignore opening and closing (IgnoreSetActive), so the provider
//   reads the blobs of one row without running the main statement again or closing it, and
//   it names unnamed result columns "COLUMN1", "COLUMN2", ...;
// - the provider reads a row's blobs with a statement of the framework's choosing, every key
//   value bound as a parameter;
// - the client dataset applies its change log in two steps (ApplyUpdates sends it and keeps
//   the results, CommitUpdates merges them after the database commit), reads a record's
//   blobs before it is edited, and judges edited records by the filter again at First and
//   Locate.
#include <optional>
#include <span>

#include "framework/backend/DBXClientDataSet.h"
#include "framework/backend/DBXProvider.h"
#include "framework/backend/DBXSQLQuery.h"
#include "framework/backend/NqDBInterfaces.h"
#include "framework/backend/VtSQLParser.h"

class TNqModifiedDBXSQLQuery : public TSQLQuery {
 public:
  DARUZ_CLASS_NAME(TNqModifiedDBXSQLQuery)
  using TSQLQuery::TSQLQuery;

  // While set, SetActive does nothing.
  bool IgnoreSetActive = false;

  void SetActive(bool Value) override;

 protected:
  // Names each field definition whose name is empty or begins with "_" "COLUMN" followed by
  // a counter that starts at 1 and counts only such definitions.
  void CreateFields() override;
};

class TNqModifiedDBXClientDataSet : public TClientDataSet {
 public:
  DARUZ_CLASS_NAME(TNqModifiedDBXClientDataSet)
  using TClientDataSet::TClientDataSet;
  using TClientDataSet::Locate;

  // The results of the last ApplyUpdates; none when it sent nothing or after CommitUpdates.
  std::optional<TApplyResults> LastApplyResults;

  // Posts a pending edit, sends the change log (nothing when it is empty) and keeps the
  // results; the change log stays as it is. Returns the error count.
  int ApplyUpdates(int MaxErrors) override;
  // Merges LastApplyResults (the whole change log when there are none) and forgets them;
  // the merged changes are noted in `journal` when given. True when the change log ends
  // empty.
  bool CommitUpdates(RowStore::MergeJournal* journal = nullptr);
  // Posts a pending edit, sends the pending change of Row alone (of a modified row only the
  // changes of Columns, field numbers from 0, when any are given) and, once it is written,
  // merges it at once (RowStore::MergeRow, or MergeColumns), noted in `journal` when given.
  // LastApplyResults stay as they are. Returns the error count; nothing is merged then.
  int ApplyRowUpdates(RowId Row, std::span<const int> Columns, RowStore::MergeJournal* journal);
  // Refreshes the filter, then locates; false while a refresh is running.
  bool Locate(StringView KeyFields, const std::vector<Variant>& KeyValues, TLocateOptions Options) override;

 protected:
  // Reads every blob-like field first, so the record is edited with its blobs in memory.
  void DoBeforeEdit() override;
  void InternalFirst() override;
  // An exception of the row store becomes "GetRecord: Registro com chave primária
  // repetida\r\n" followed by its message; the database's report of a dropped connection
  // (ESqlError::IsConnectionLost) passes as it is.
  TGetResult GetRecord(TRecordBuffer& Buffer, TGetMode GetMode) override;

 private:
  // Filtered, browsing and not refreshing already: filter off and on again, so edited records
  // are judged by the filter again.
  void RefreshFilter();

  bool FUpdatingFilter = false;
};

class TNqModifiedDBXDataSetProvider : public TDataSetProvider {
 public:
  DARUZ_CLASS_NAME(TNqModifiedDBXDataSetProvider)
  explicit TNqModifiedDBXDataSetProvider(TComponent* AOwner);
  ~TNqModifiedDBXDataSetProvider() override;

  // Supplies the statement that reads the blobs of a row (empty: the provider builds it).
  const TGenerateBlobFieldsSqlProc& OnGenerateBlobFieldsSql() const { return FOnGenerateBlobFieldsSql; }
  void SetOnGenerateBlobFieldsSql(TGenerateBlobFieldsSqlProc Value) { FOnGenerateBlobFieldsSql = std::move(Value); }

  // Writing the current delta record at once needs one of the library's own resolvers; with
  // the platform's resolver it raises "Unknown Resolver Class "<class>"".
  void ApplyRecordNow(TUpdateKind UpdateKind);
  // The SELECT of the statement's first part reduced to the blob fields of the delta (as
  // TABLE.FIELD), filtered by the key fields, without ORDER BY. Each key value is added to
  // KeyParams as a parameter; the text names it by marker. Raises
  // "TNqModifiedDBXDataSetProvider.ReBuildSql (Não há campos blob para realizar fetch)" when
  // the delta has no blob field.
  String ReBuildSql(TSQLQuery* Source, const TDeltaDataSet& Delta, TParams& KeyParams);

 protected:
  void InternalRowRequest(TDeltaDataSet& Row, TFetchOptions RequestType) override;
  std::unique_ptr<TCustomResolver> CreateResolver() override;
  void UpdateRecord(TSQLQuery* Source, TDeltaDataSet& Delta, bool BlobsOnly, bool KeyOnly) override;

 private:
  TSQLParser fSqlParser;
  TGenerateBlobFieldsSqlProc FOnGenerateBlobFieldsSql;
};
