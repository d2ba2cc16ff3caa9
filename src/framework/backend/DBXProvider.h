#pragma once
// TDataSetProvider: the link between a TSQLQuery (the source) and a TClientDataSet. It hands
// the source's rows to the client in packets, reads the blobs of one row on request, and
// applies the client's change log (the delta) with its resolver, record by record.
//
// TSQLResolver writes each delta record as one INSERT, UPDATE or DELETE on the update table,
// every value bound as a parameter. Rows are located by the key fields (pfInKey) only, or by
// every pfInWhere field with upWhereAll.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "framework/data/drivers/SqlTypes.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"
#include "platform/db/DbTypes.h"
#include "platform/db/RowStore.h"

class SqlStatement;
class TSQLQuery;
class TDataSetProvider;
class TParams;

enum class TProviderOption { poFetchBlobsOnDemand, poReadOnly, poAllowMultiRecordUpdates, poRetainServerOrder };
using TProviderOptions = TEnumSet<TProviderOption>;
enum class TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum class TResolverResponse { rrSkip, rrAbort, rrMerge, rrApply, rrIgnore };
enum class TFetchOption { foRecord, foBlobs, foDetails };
using TFetchOptions = TEnumSet<TFetchOption>;

// The value a row holds in place of a blob that was not read yet (blobs on demand). It is
// never null, so the field's null test answers as for the real content.
const Variant& BlobPlaceholder();
bool IsBlobPlaceholder(const Variant& value);

// One column of a delta record.
struct TDeltaField {
  String FieldName;
  TFieldType DataType = TFieldType::ftUnknown;
  TFieldKind FieldKind = TFieldKind::fkData;
  TProviderFlags ProviderFlags;
  // Before the change (Null for an inserted record).
  Variant OldValue;
  // After the change; Empty (unassigned) when the column did not change.
  Variant NewValue;
  // Characters a text of this column may hold (ftString, ftFixedChar, ftWideString): the
  // column's, or fewer where the dataset's field is declared narrower; 0 for other kinds.
  int Size = 0;

  // The new value when assigned, else the old one.
  const Variant& Value() const { return NewValue.IsEmpty() ? OldValue : NewValue; }
  bool IsBlob() const { return IsBlobType(DataType); }
  bool Lookup() const { return FieldKind == TFieldKind::fkLookup; }
  bool Calculated() const { return FieldKind == TFieldKind::fkCalculated; }
};

// One record of the change log as the provider sees it (the delta being applied, or the row
// whose blobs are asked for).
class TDeltaDataSet {
 public:
  TUpdateKind UpdateKind = TUpdateKind::ukModify;
  // The client's row (its bookmark).
  RowId Row = 0;
  std::vector<TDeltaField> Fields;

  int FieldCount() const { return static_cast<int>(Fields.size()); }
  // By name, ignoring case; nullptr when none.
  TDeltaField* FindField(StringView name);
  const TDeltaField* FindField(StringView name) const;
};

// The outcome of one apply: the rows written (or ignored) and the rows that failed.
struct TApplyResult {
  RowId Row = 0;
  bool Applied = false;
};
using TApplyResults = std::vector<TApplyResult>;

class TCustomResolver : public TObject {
 public:
  DARUZ_CLASS_NAME(TCustomResolver)
  explicit TCustomResolver(TDataSetProvider* provider) : provider_(provider) {}
  TDataSetProvider* Provider() const { return provider_; }
  // Writes one record; raises on failure.
  virtual void ApplyRecord(const TDeltaDataSet& delta) = 0;
  // The apply that wrote the records has ended (whichever way): statements kept for it go.
  virtual void EndApply() {}

 private:
  TDataSetProvider* provider_;
};

class TSQLResolver : public TCustomResolver {
 public:
  DARUZ_CLASS_NAME(TSQLResolver)
  using TCustomResolver::TCustomResolver;
  ~TSQLResolver() override;
  // Raises "Unable to find record.  No key specified" for an update or delete without key
  // fields, "Record not found or changed by another user" when no row changed and
  // "Update affected more than 1 record." when several did (unless allowed).
  void ApplyRecord(const TDeltaDataSet& delta) override;
  void EndApply() override;

 private:
  // The updated table and the column of each field, read once for the apply in progress.
  const String& table();
  const String& column(const String& fieldName);

  // One prepared statement per statement text for the apply in progress (records of one
  // shape share it); EndApply hands them back to their connection.
  std::unordered_map<String, std::unique_ptr<SqlStatement>> statements_;
  std::optional<String> table_;
  std::unordered_map<String, String> columns_;
};

// How a provider hands its rows: the texts of the columns flagged in `trimRight` come without
// their trailing blanks (code units up to U+0020).
struct TProviderRowShape {
  std::vector<bool> trimRight;
};

// Where a provider puts the rows it hands out, written in place.
class TProviderRowSink {
 public:
  // The cells of the next row, at least one per source column, to be written.
  virtual std::span<Variant> NewRow() = 0;
  // The cells NewRow gave hold the row.
  virtual void RowDone() = 0;

 protected:
  ~TProviderRowSink() = default;
};

class TDataSetProvider : public TComponent {
 public:
  DARUZ_CLASS_NAME(TDataSetProvider)
  using TGetTableNameEvent = std::function<void(TObject* sender, TSQLQuery* dataSet, String& tableName)>;
  using TBeforeUpdateRecordEvent = std::function<void(TObject* sender, TSQLQuery* sourceDS, TDeltaDataSet* deltaDS,
                                                      TUpdateKind updateKind, bool& applied)>;
  using TUpdateDataEvent = std::function<void(TObject* sender)>;
  using TUpdateErrorEvent = std::function<void(TObject* sender, TDeltaDataSet* dataSet, const Exception& e,
                                               TUpdateKind updateKind, TResolverResponse& response)>;

  explicit TDataSetProvider(TComponent* owner);
  ~TDataSetProvider() override;

  TSQLQuery* DataSet() const { return dataSet_; }
  void SetDataSet(TSQLQuery* dataSet);
  TProviderOptions Options() const { return options_; }
  void SetOptions(TProviderOptions options) { options_ = options; }
  TUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(TUpdateMode mode) { updateMode_ = mode; }

  TGetTableNameEvent OnGetTableName;
  TBeforeUpdateRecordEvent BeforeUpdateRecord;
  TUpdateDataEvent OnUpdateData;
  TUpdateErrorEvent OnUpdateError;

  // ---- rows
  // Opens the source when it is closed (running its statement).
  void OpenSource();
  // Closes the source; the next packet starts with a new execution.
  void CloseSource();
  // Hands up to `count` rows (all when count <= 0) to `sink`, one value per source column; the
  // source closes after its last row. Returns the rows handed; `more` tells whether rows may
  // follow.
  int GetRecords(int count, TProviderRowSink& sink, bool& more, const TProviderRowShape& shape = TProviderRowShape());
  // Reads what `requestType` asks for about one row (foBlobs: its blobs) into `row`.
  void RowRequest(TDeltaDataSet& row, TFetchOptions requestType);
  // The rows the database holds now whose fields equal the values, one value per source column as
  // GetRecords hands them (shape, blobs on demand): read with a statement of the provider's own,
  // the source's SELECT with a WHERE of those fields alone ("<update table>.<field>=:<parameter>",
  // each value bound with its field's type) and no ORDER BY, made and prepared once for each
  // text, the latest few kept. The source and its rows unread stay as they are.
  // EDatabaseError for a source of several SELECTs or one that has no such fields.
  std::vector<std::vector<Variant>> StoredRows(const std::vector<String>& fields, const std::vector<Variant>& values,
                                               const TProviderRowShape& shape = TProviderRowShape());

  // ---- applying
  // Writes the delta records in order. A failing record asks OnUpdateError; rrIgnore counts
  // it as done, rrAbort stops, anything else counts an error and stops once the errors
  // exceed maxErrors (-1: never). Without an open transaction the provider runs one of its
  // own, committed unless it stopped; inside the caller's transaction it writes under a
  // savepoint, rolled back to when it stops or raises. A stopped apply leaves every row not
  // applied. Returns the error count; `results` tells each row's outcome.
  int ApplyUpdates(std::vector<TDeltaDataSet>& delta, int maxErrors, TApplyResults& results);
  // The resolver, made by CreateResolver on first use.
  TCustomResolver* Resolver();
  // The table updates are written to: the statement's main table, unless OnGetTableName
  // names another.
  String UpdateTableName();
  // The column name in the update table of a source column (its label when it is no plain
  // column of that table).
  String UpdateColumnName(StringView fieldName, StringView tableName) const;
  // The provider flags of a source field (as the source's field carries them, else as they
  // were when the source was last opened).
  TProviderFlags SourceFlags(StringView fieldName) const;
  // The flags taken from the source: each delta field gets its source field's flags.
  void ApplySourceFlags(TDeltaDataSet& delta) const;
  // Marks as keys (pfInKey) the remembered source fields for which isKey answers true, and
  // no other (the key list may change after the source closed).
  void SetSourceKeys(const std::function<bool(const String& fieldName)>& isKey);

 protected:
  // The request for one row: opens the source, asks UpdateRecord and closes the source.
  virtual void InternalRowRequest(TDeltaDataSet& row, TFetchOptions requestType);
  virtual std::unique_ptr<TCustomResolver> CreateResolver();
  // Refreshes the delta record from the source (blobsOnly: its blob fields only). This
  // layer has no record refresh of its own: the delta is left as it is.
  virtual void UpdateRecord(TSQLQuery* source, TDeltaDataSet& delta, bool blobsOnly, bool keyOnly);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void CaptureSource();

  TSQLQuery* dataSet_ = nullptr;
  TProviderOptions options_;
  TUpdateMode updateMode_ = TUpdateMode::upWhereAll;
  std::unique_ptr<TCustomResolver> resolver_;
  std::vector<SqlColumn> columns_;
  std::vector<std::pair<String, TProviderFlags>> flags_;
  // StoredRows' statements, the latest kRowQueries texts; the text made last, and the source text
  // and fields it was made for.
  static constexpr std::size_t kRowQueries = 4;
  std::vector<std::unique_ptr<TSQLQuery>> rowQueries_;
  String rowSql_;
  String rowSource_;
  std::vector<String> rowFields_;
};
