/*
 * Hands a query's rows out in packets and writes changed records back as single INSERT, UPDATE or
 * DELETE statements. Reading opens the source on demand and copies its column descriptions and
 * field flags, so that both can still be asked for after the source has closed. Writing goes from
 * ApplyUpdates, which holds the transaction or savepoint and counts the errors, to the resolver's
 * ApplyRecord, unless a BeforeUpdateRecord handler has dealt with the record. The resolver asks
 * the provider for table, column names and update mode, and keeps the names and its prepared
 * statements until EndApply. A record needs its provider flags before it reaches the resolver:
 * they decide which columns are written and which locate the row.
 */
#include "framework/backend/DBXProvider.h"

#include <algorithm>
#include <iterator>

#include "framework/backend/DBXConnection.h"
#include "framework/backend/DBXSQLQuery.h"
#include "framework/backend/VtSQLParser.h"
#include "framework/data/drivers/SqlConnection.h"
#include "framework/data/drivers/SqlStatement.h"
#include "framework/data/drivers/SqlTextChecks.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"

namespace {

// ASCII letters, digits, underscore and dollar only; an empty name is not plain. SqlName quotes
// what fails here, and CheckedTableName refuses it unless it came quoted.
bool IsPlainIdentifier(StringView name) {
  if (name.empty()) return false;
  for (Char c : name)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
          c == u'$'))
      return false;
  return true;
}

// A column name from the server's description, as SQL: plain upper-case names as they are,
// any other in double quotes.
String SqlName(StringView name) {
  // CLIENT_ID stays bare, while Client_Id or CLIENT ID is quoted, because an unquoted name would
  // lose its case or break at the blank.
  if (IsPlainIdentifier(name) && name == UpperCase(name)) return String(name);
  return AnsiQuotedStr(name, u'"');
}

// The two records have the same fields, in the same order.
bool SameFields(const TDeltaDataSet& a, const TDeltaDataSet& b) {
  // ApplyUpdates copies flags by index when this answers true, so both the count and the order of
  // names must match. The comparison is exact, case included.
  if (a.Fields.size() != b.Fields.size()) return false;
  for (std::size_t i = 0; i < a.Fields.size(); ++i)
    if (a.Fields[i].FieldName != b.Fields[i].FieldName) return false;
  return true;
}

// A table name from the statement or the table-name event: only plain identifiers (or one
// in double quotes) reach the SQL text.
String CheckedTableName(const String& name) {
  // The name is joined into the SQL as text and cannot be bound. ORDERS and "Order Items" in its
  // quotes pass; SCHEMA.ORDERS, an empty name and a quoted name with a quote inside raise.
  if (IsPlainIdentifier(name)) return name;
  if (name.size() > 2 && name.front() == u'"' && name.back() == u'"' &&
      name.substr(1, name.size() - 2).find(u'"') == String::npos)
    return name;
  throw EDatabaseError(u"Invalid table name for updates: " + name);
}

// Calculated and lookup fields have no column to write to, so only data fields flagged for update
// are sent.
bool WritableColumn(const TDeltaField& field) {
  return field.FieldKind == TFieldKind::fkData && field.ProviderFlags.Contains(TProviderFlag::pfInUpdate);
}

// A text the database would store changed or refuse, refused here as EExpected with its field's
// name: NUL, characters the connection's character set cannot hold, and more characters than it
// may hold (TDeltaField::Size). Only the values a write sends as new ones come here: a key or
// original value another writer stored is bound to find its row as it is.
void CheckFieldText(const SqlConnection& connection, const TDeltaField& field, const Variant& value) {
  // Numbers, dates, bytes and nulls hold no text to check. A Size of 0 further down means that no
  // length limit is known.
  if (value.Kind() != VarKind::String) return;
  const StringView text = value.TextView();
  CheckNoNul(text, SqlTextHolder::Field, field.FieldName);
  connection.CheckText(text, SqlTextHolder::Field, field.FieldName);
  if (field.Size > 0 && TextExceeds(text, field.Size))
    RaiseTextTooLong(SqlTextHolder::Field, field.FieldName, text, field.Size);
}

// A statement's text with the source of each parameter: fields[i] and useOld[i] belong to the i-th
// question mark, so the three must grow together and in the same order. The pointers lead into the
// delta record and are good only while ApplyRecord runs.
struct BoundSql {
  String text;
  std::vector<const TDeltaField*> fields;
  std::vector<bool> useOld;
};

}  // namespace

// One shared value, built on the first call. GetRecords and StoredRows give it to the reading
// query for blobs left unread, and ApplyRecord leaves out columns that still hold it.
const Variant& BlobPlaceholder() {
  // Bytes no column delivers: NUL, a marker text, NUL.
  static const Variant placeholder(TBytes{0, 'b', 'l', 'o', 'b', '-', 'o', 'n', '-', 'd', 'e', 'm', 'a', 'n', 'd', 0});
  return placeholder;
}

// The kind is tested first, so only byte values are converted and compared.
bool IsBlobPlaceholder(const Variant& value) {
  return value.Kind() == VarKind::Bytes && value.ToBytes() == BlobPlaceholder().ToBytes();
}

TDeltaField* TDeltaDataSet::FindField(StringView name) {
  for (TDeltaField& field : Fields)
    if (AnsiSameText(field.FieldName, name)) return &field;
  return nullptr;
}

const TDeltaField* TDeltaDataSet::FindField(StringView name) const {
  // Shares the search of the other overload; the cast is harmless because that search only reads.
  return const_cast<TDeltaDataSet*>(this)->FindField(name);
}

// ---- resolver

void TSQLResolver::ApplyRecord(const TDeltaDataSet& delta) {
  TDataSetProvider* provider = Provider();
  TSQLQuery* source = provider->DataSet();
  if (source == nullptr) throw EDatabaseError(u"Provider has no dataset");
  std::shared_ptr<TSQLConnection> connection = source->SQLConnection();
  if (!connection) throw EDatabaseError(u"Query has no connection");
  const String& table = this->table();

  BoundSql sql;
  auto column = [&](const TDeltaField& field) -> const String& { return this->column(field.FieldName); };
  // Builds the WHERE clause and adds its parameters to sql as it goes. It must therefore run after
  // the SET columns have been added, or values would be bound to the wrong question marks.
  auto where = [&]() {
    String clause;
    const TUpdateMode mode = provider->UpdateMode();
    for (const TDeltaField& field : delta.Fields) {
      if (field.FieldKind != TFieldKind::fkData) continue;
      const bool key = field.ProviderFlags.Contains(TProviderFlag::pfInKey);
      bool use = key;
      // In this mode the key flag alone is not enough: a field takes part only when it is flagged
      // pfInWhere. Blobs are left out, as in the changed-only mode below, except that there a key
      // field is used whatever its type.
      if (mode == TUpdateMode::upWhereAll)
        use = field.ProviderFlags.Contains(TProviderFlag::pfInWhere) && !field.IsBlob();
      else if (mode == TUpdateMode::upWhereChanged)
        use = key || (field.ProviderFlags.Contains(TProviderFlag::pfInWhere) && !field.NewValue.IsEmpty() &&
                      !field.IsBlob());
      if (!use) continue;
      clause += clause.empty() ? u" where " : u" and ";
      // An equality test with null is never true in SQL, so a row whose old value was null would
      // not be found by a bound parameter.
      if (field.OldValue.IsNull() || field.OldValue.IsEmpty()) {
        clause += column(field) + u" is null";
      } else {
        clause += column(field) + u" = ?";
        sql.fields.push_back(&field);
        sql.useOld.push_back(true);
      }
    }
    // Without a condition the UPDATE or DELETE would hit the whole table.
    if (clause.empty()) throw EDatabaseError(u"Unable to find record.  No key specified");
    return clause;
  };

  switch (delta.UpdateKind) {
    case TUpdateKind::ukInsert: {
      String names, marks;
      for (const TDeltaField& field : delta.Fields) {
        // Null and unassigned values are left out of the column list, so the database fills those
        // columns with their defaults. Names and marks are added in step to keep each value under
        // its column.
        const Variant& value = field.Value();
        if (!WritableColumn(field) || value.IsNull() || value.IsEmpty() || IsBlobPlaceholder(value)) continue;
        names += (names.empty() ? u"" : u", ") + column(field);
        marks += marks.empty() ? u"?" : u", ?";
        sql.fields.push_back(&field);
        sql.useOld.push_back(false);
      }
      // An insert with no value to send still has to create its row, and an empty column list
      // would not be valid SQL.
      sql.text = names.empty() ? u"insert into " + table + u" default values"
                               : u"insert into " + table + u" (" + names + u") values (" + marks + u")";
      break;
    }
    case TUpdateKind::ukModify: {
      String sets;
      for (const TDeltaField& field : delta.Fields) {
        // Empty means unchanged and is skipped, but Null is a real new value and sets the column
        // to null. A blob placeholder stands for content that was never read, and writing it would
        // overwrite the stored blob.
        if (!WritableColumn(field) || field.NewValue.IsEmpty() || IsBlobPlaceholder(field.NewValue)) continue;
        sets += (sets.empty() ? u"" : u", ") + column(field) + u" = ?";
        sql.fields.push_back(&field);
        sql.useOld.push_back(false);
      }
      if (sets.empty()) return;  // nothing changed that can be written
      sql.text = u"update " + table + u" set " + sets;
      // With NAME changed and ID as key in key-only mode, the text becomes "update T set NAME = ?
      // where ID = ?". The fields are then NAME, ID and useOld is false, true, so ID is bound with
      // its old value and the row is found even if the key itself changes.
      sql.text += where();
      break;
    }
    case TUpdateKind::ukDelete:
      sql.text = u"delete from " + table;
      sql.text += where();
      break;
  }

  // The full text is the key, so records that change the same columns reuse one statement. A
  // column whose old value is null gives another text, and with it another statement.
  std::unique_ptr<SqlStatement>& statement = statements_[sql.text];
  if (!statement) statement = connection->TakeStatement(sql.text, false);
  for (std::size_t i = 0; i < sql.fields.size(); ++i) {
    const TDeltaField& field = *sql.fields[i];
    const Variant& value = sql.useOld[i] ? field.OldValue : field.Value();
    if (!sql.useOld[i]) CheckFieldText(*connection->Driver(), field, value);
    statement->SetParam(static_cast<int>(i), value, SqlTypeHintOf(field.DataType));
  }
  try {
    statement->Execute();
  } catch (...) {
    // A statement that failed is not kept: it may be prepared against a schema changed since.
    statements_.erase(sql.text);
    // The erase has destroyed the statement that the reference above named, so nothing after it
    // may touch that reference.
    throw;
  }
  const std::int64_t rows = statement->RowsAffected();
  // The row was deleted, or one of the compared old values no longer matches what is stored.
  if (rows == 0) throw EDatabaseError(u"Record not found or changed by another user");
  if (rows > 1 && !provider->Options().Contains(TProviderOption::poAllowMultiRecordUpdates))
    throw EDatabaseError(u"Update affected more than 1 record.");
}

TSQLResolver::~TSQLResolver() { EndApply(); }

const String& TSQLResolver::table() {
  // Asked once for each apply, since the provider parses the source's SQL and may call an event to
  // answer. A refused name is not kept, so the next record asks again.
  if (!table_) table_ = CheckedTableName(Provider()->UpdateTableName());
  return *table_;
}

const String& TSQLResolver::column(const String& fieldName) {
  auto it = columns_.find(fieldName);
  // The text kept is already quoted where needed and goes into the SQL as it is.
  if (it == columns_.end())
    it = columns_.emplace(fieldName, SqlName(Provider()->UpdateColumnName(fieldName, table()))).first;
  return it->second;
}

// Also called by the destructor. The names are dropped with the statements because the source or
// the event's answer may differ at the next apply.
void TSQLResolver::EndApply() {
  // Back to their connection, for the next apply of records of the same shape.
  for (auto& [text, statement] : statements_) SqlConnection::KeepStatement(std::move(statement));
  statements_.clear();
  table_.reset();
  columns_.clear();
}

// ---- provider

TDataSetProvider::TDataSetProvider(TComponent* owner) : TComponent(owner) {}

TDataSetProvider::~TDataSetProvider() { Destroying(); }

void TDataSetProvider::SetDataSet(TSQLQuery* dataSet) {
  // The early return keeps the captured columns and flags when the same source is set again; for
  // another source they would describe the wrong fields.
  if (dataSet_ == dataSet) return;
  if (dataSet_) dataSet_->RemoveFreeNotification(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->FreeNotification(this);
  columns_.clear();
  flags_.clear();
}

void TDataSetProvider::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The source can be destroyed before the provider. Clearing the pointer makes later calls raise
  // "Provider has no dataset" instead of using a dead object.
  if (operation == opRemove && component == dataSet_) dataSet_ = nullptr;
}

void TDataSetProvider::CaptureSource() {
  // Copies, not references: UpdateColumnName and SourceFlags are also needed when the source is
  // closed.
  columns_ = dataSet_->Columns();
  flags_.clear();
  for (TField* field : dataSet_->Fields()) flags_.emplace_back(field->FieldName(), field->ProviderFlags());
}

void TDataSetProvider::OpenSource() {
  if (dataSet_ == nullptr) throw EDatabaseError(u"Provider has no dataset");
  if (!dataSet_->Active()) dataSet_->Open();
  CaptureSource();
}

void TDataSetProvider::CloseSource() {
  if (dataSet_ != nullptr) dataSet_->Close();
}

int TDataSetProvider::GetRecords(int count, TProviderRowSink& sink, bool& more, const TProviderRowShape& shape) {
  if (dataSet_ == nullptr) throw EDatabaseError(u"Provider has no dataset");
  if (!dataSet_->Active()) OpenSource();
  const bool lazyBlobs = options_.Contains(TProviderOption::poFetchBlobsOnDemand);
  const std::vector<bool>* trimRight = shape.trimRight.empty() ? nullptr : &shape.trimRight;
  int handed = 0;
  // With 5 rows and a count of 2, the calls return 2, 2 and 1, and the last sets more to false.
  // With 4 rows the second call still says more, and a third returns 0. A further call would run
  // the source again from its first row.
  while (count <= 0 || handed < count) {
    if (!dataSet_->ReadRow(sink.NewRow(), lazyBlobs, BlobPlaceholder(), trimRight)) {
      more = false;
      CloseSource();
      return handed;
    }
    sink.RowDone();
    ++handed;
  }
  more = true;
  return handed;
}

void TDataSetProvider::RowRequest(TDeltaDataSet& row, TFetchOptions requestType) { InternalRowRequest(row, requestType); }

std::vector<std::vector<Variant>> TDataSetProvider::StoredRows(const std::vector<String>& fields,
                                                               const std::vector<Variant>& values,
                                                               const TProviderRowShape& shape) {
  if (dataSet_ == nullptr) throw EDatabaseError(u"Provider has no dataset");
  if (fields.empty() || fields.size() != values.size()) throw EDatabaseError(u"StoredRows: values do not match the fields");
  // Parsing and rewriting the SELECT is skipped while the source's text and the field list are the
  // same as for the last call.
  if (dataSet_->SQL() != rowSource_ || fields != rowFields_) {
    TSQLParser parser;
    parser.ParseSql(dataSet_->SQL());
    if (parser.SqlCount() != 1) throw EDatabaseError(u"StoredRows: the source is not one SELECT");
    TSqlNode* node = parser.GetSqlNode(0);
    const String table = UpdateTableName();
    node->SetWhere(String());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Field names go into the SQL as text, so anything but an identifier is refused; the values
      // are bound further down.
      if (!IsIdentifierText(fields[i])) throw EDatabaseError(u"StoredRows: \"" + fields[i] + u"\" is no field name");
      node->AddFilter(table + u"." + fields[i] + u"=:NQ_ROW_KEY" + IntToStr(static_cast<int>(i) + 1));
    }
    node->SetOrder(String());
    rowSql_ = parser.Sql();
    rowSource_ = dataSet_->SQL();
    rowFields_ = fields;
  }
  // A text already made keeps its prepared statement and described columns.
  auto kept = std::find_if(rowQueries_.begin(), rowQueries_.end(),
                           [this](const std::unique_ptr<TSQLQuery>& q) { return q->SQL() == rowSql_; });
  if (kept == rowQueries_.end()) {
    // The list is in order of making, so the first entry is the oldest text, however recently it
    // was used. A fifth text drops the first.
    if (rowQueries_.size() == kRowQueries) rowQueries_.erase(rowQueries_.begin());
    rowQueries_.push_back(std::make_unique<TSQLQuery>(nullptr));
    rowQueries_.back()->SetSQL(rowSql_);
    kept = std::prev(rowQueries_.end());
  }
  TSQLQuery& rowQuery = **kept;
  // Set at each call, since a kept query may have been made while the source used another
  // connection.
  rowQuery.SetSQLConnection(dataSet_->SQLConnection());
  const TFieldDefs& defs = dataSet_->FieldDefs();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Parameters are reached by position: this relies on item i being the one that the filter on
    // fields[i] added.
    TParam* param = rowQuery.Params().Items(static_cast<int>(i));
    const int def = defs.IndexOf(fields[i]);
    if (def < 0) throw EDatabaseError(u"StoredRows: the source has no field \"" + fields[i] + u"\"");
    param->SetDataType(defs[def]->DataType());
    param->SetValue(values[i]);
  }
  const std::vector<bool>* trimRight = shape.trimRight.empty() ? nullptr : &shape.trimRight;
  std::vector<std::vector<Variant>> rows =
      rowQuery.ReadAllRows(options_.Contains(TProviderOption::poFetchBlobsOnDemand), BlobPlaceholder(), trimRight);
  // Rows of another shape than the source's would land in the wrong columns.
  if (rowQuery.Columns().size() != dataSet_->Columns().size())
    throw EDatabaseError(u"StoredRows: the statement's columns differ from the source's");
  return rows;
}

void TDataSetProvider::InternalRowRequest(TDeltaDataSet& row, TFetchOptions requestType) {
  if (dataSet_ == nullptr) throw EDatabaseError(u"Provider has no dataset");
  // The source is closed on both ways out, even if it was open on entry. A later GetRecords then
  // starts a new execution.
  dataSet_->SetActive(true);
  try {
    UpdateRecord(dataSet_, row, requestType.Contains(TFetchOption::foBlobs), false);
  } catch (...) {
    dataSet_->SetActive(false);
    throw;
  }
  dataSet_->SetActive(false);
}

void TDataSetProvider::UpdateRecord(TSQLQuery*, TDeltaDataSet&, bool, bool) {}

std::unique_ptr<TCustomResolver> TDataSetProvider::CreateResolver() { return std::make_unique<TSQLResolver>(this); }

TCustomResolver* TDataSetProvider::Resolver() {
  // Made late because CreateResolver is virtual and a derived provider may supply its own.
  if (!resolver_) resolver_ = CreateResolver();
  return resolver_.get();
}

String TDataSetProvider::UpdateTableName() {
  String table;
  if (dataSet_ != nullptr) {
    TSQLParser parser;
    parser.ParseSql(dataSet_->SQL());
    // Only the first statement of the source counts. The event runs last and sees the parsed name,
    // which is empty without a source or a statement, so it can keep or replace it.
    if (parser.SqlCount() > 0) table = parser.GetSqlNode(0)->MainTable();
  }
  if (OnGetTableName) OnGetTableName(this, dataSet_, table);
  return table;
}

String TDataSetProvider::UpdateColumnName(StringView fieldName, StringView tableName) const {
  for (const SqlColumn& column : columns_) {
    // The first column of that name decides. If CLIENT_NAME is column NAME of CLIENTS, the answer
    // is NAME when CLIENTS is updated and CLIENT_NAME for another table.
    if (!AnsiSameText(column.name, fieldName)) continue;
    if (!column.field.empty() && AnsiSameText(column.table, tableName)) return column.field;
    break;
  }
  return String(fieldName);
}

TProviderFlags TDataSetProvider::SourceFlags(StringView fieldName) const {
  // The live field comes first, so flags changed after opening count at once; the captured copy
  // serves when the source no longer has the field.
  if (dataSet_ != nullptr)
    if (TField* field = dataSet_->FindField(fieldName)) return field->ProviderFlags();
  for (const auto& [name, flags] : flags_)
    if (AnsiSameText(name, fieldName)) return flags;
  // An unknown field can be written and compared but is never a key.
  return TProviderFlags{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere};
}

void TDataSetProvider::ApplySourceFlags(TDeltaDataSet& delta) const {
  for (TDeltaField& field : delta.Fields) field.ProviderFlags = SourceFlags(field.FieldName);
}

void TDataSetProvider::SetSourceKeys(const std::function<bool(const String& fieldName)>& isKey) {
  // Changes the captured copy only, not the source's own fields, which SourceFlags asks first.
  for (auto& [name, flags] : flags_) {
    flags.Exclude(TProviderFlag::pfInKey);
    if (isKey(name)) flags.Include(TProviderFlag::pfInKey);
  }
}

int TDataSetProvider::ApplyUpdates(std::vector<TDeltaDataSet>& delta, int maxErrors, TApplyResults& results) {
  results.clear();
  if (dataSet_ == nullptr) throw EDatabaseError(u"Provider has no dataset");
  std::shared_ptr<TSQLConnection> connection = dataSet_->SQLConnection();
  if (!connection) throw EDatabaseError(u"Query has no connection");
  // Outside a transaction the apply runs in its own; inside the caller's it runs under a
  // savepoint, so that a failure takes back its own writes and nothing else.
  std::unique_ptr<TDBXTransaction> own;
  String savepoint;
  // From here on, own is set exactly when the transaction was begun here, and each way out below
  // tests it to choose between transaction and savepoint.
  if (!connection->InTransaction())
    own = connection->BeginTransaction();
  else
    savepoint = connection->SetSavepoint();

  int errors = 0;
  bool stopped = false;
  // Ends the resolver's apply on every way out, a raised error included. It is declared after the
  // connection pointer and so runs while the connection is still held.
  struct EndApplyGuard {
    TDataSetProvider* provider;
    ~EndApplyGuard() {
      if (provider->resolver_) provider->resolver_->EndApply();
    }
  } endApply{this};
  try {
    // Runs inside the transaction, so an error in the handler rolls back, and before any flags are
    // read, so flags it changes still count.
    if (OnUpdateData) OnUpdateData(this);
    // The source's flags of each field, read again only when a record's fields differ.
    const TDeltaDataSet* flagged = nullptr;
    for (TDeltaDataSet& record : delta) {
      if (flagged && SameFields(*flagged, record)) {
        for (std::size_t i = 0; i < record.Fields.size(); ++i)
          record.Fields[i].ProviderFlags = flagged->Fields[i].ProviderFlags;
      } else {
        ApplySourceFlags(record);
      }
      flagged = &record;
      try {
        // A handler that sets this to true has written the record itself: the resolver is passed
        // over and the record counts as applied.
        bool applied = false;
        if (BeforeUpdateRecord) BeforeUpdateRecord(this, dataSet_, &record, record.UpdateKind, applied);
        if (!applied) Resolver()->ApplyRecord(record);
        results.push_back({record.Row, true});
      } catch (const Exception& e) {
        // Without a handler a failed record is skipped and counted. Errors that are not an
        // Exception, and errors raised by the handler, go to the outer catch and end the whole
        // apply.
        TResolverResponse response = TResolverResponse::rrSkip;
        if (OnUpdateError) OnUpdateError(this, &record, e, record.UpdateKind, response);
        if (response == TResolverResponse::rrIgnore) {
          results.push_back({record.Row, true});
          continue;
        }
        ++errors;
        results.push_back({record.Row, false});
        // With maxErrors 0 the first error stops the apply, with 2 the third does, and with -1
        // only rrAbort can. Records after the stop get no entry in results.
        if (response == TResolverResponse::rrAbort || (maxErrors >= 0 && errors > maxErrors)) {
          stopped = true;
          break;
        }
      }
    }
  } catch (...) {
    if (own)
      connection->RollbackFreeAndNil(own);
    else
      connection->RollbackToSavepoint(savepoint);
    throw;
  }
  if (stopped) {
    // Nothing of a rolled-back apply may leave the change log.
    for (TApplyResult& result : results) result.Applied = false;
    if (own)
      connection->RollbackFreeAndNil(own);
    else
      connection->RollbackToSavepoint(savepoint);
  } else if (own) {
    // Reached with errors too, as long as they stayed within maxErrors: the records that succeeded
    // are kept.
    connection->CommitFreeAndNil(own);
  } else {
    connection->ReleaseSavepoint(savepoint);
  }
  return errors;
}
