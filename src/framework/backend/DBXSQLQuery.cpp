/*
 * Runs SQL text through a driver statement and presents the result as a forward-only, read-only
 * dataset. Two statement slots exist: cursor_ feeds the rows of the open dataset, exec_ serves
 * executions made meanwhile. A run takes a prepared statement, binds the parameter values and
 * executes it, after which rows are pulled one fetch at a time into current_ or into cells
 * supplied by the caller. fetched_ and handed_ count rows since the last execution, so both ways
 * of reading can share one cursor. columns_ has to be filled before a row is read, because it
 * decides how many values there are and how they are converted.
 */
#include "framework/backend/DBXSQLQuery.h"

#include "framework/backend/DBXConnection.h"
#include "framework/data/drivers/SqlConnection.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/Currency.h"
#include "platform/Exceptions.h"
#include "platform/SqlParamScanner.h"
#include "platform/Strings.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldDefs.h"

// Only the scale decides for decimals: scale 2 gives ftBCD, scale 6 gives ftFMTBcd. ReadValues
// converts with the same limit of 4, so the two must change together.
TFieldType SqlColumnFieldType(const SqlColumn& column) {
  switch (column.type) {
    case SqlDataType::SmallInt: return TFieldType::ftSmallint;
    case SqlDataType::Integer: return TFieldType::ftInteger;
    case SqlDataType::BigInt: return TFieldType::ftLargeint;
    // Currency holds four decimals exactly.
    case SqlDataType::Decimal: return column.scale <= 4 ? TFieldType::ftBCD : TFieldType::ftFMTBcd;
    case SqlDataType::Double: return TFieldType::ftFloat;
    case SqlDataType::Boolean: return TFieldType::ftBoolean;
    case SqlDataType::Date: return TFieldType::ftDate;
    case SqlDataType::Time: return TFieldType::ftTime;
    case SqlDataType::TimeStamp: return TFieldType::ftTimeStamp;
    case SqlDataType::FixedChar:
    case SqlDataType::VarChar: return TFieldType::ftString;
    case SqlDataType::Memo: return TFieldType::ftMemo;
    case SqlDataType::Blob: return TFieldType::ftBlob;
    case SqlDataType::Unknown: break;
  }
  return TFieldType::ftUnknown;
}

// Related field types fall together on one driver type. A type not listed, such as an integer or a
// string, gives Unknown, and BindParams then passes no particular hint.
SqlDataType SqlTypeHintOf(TFieldType type) {
  switch (type) {
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftOraBlob:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: return SqlDataType::Blob;
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftOraClob:
    case TFieldType::ftWideMemo: return SqlDataType::Memo;
    case TFieldType::ftDate: return SqlDataType::Date;
    case TFieldType::ftTime: return SqlDataType::Time;
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return SqlDataType::TimeStamp;
    default: return SqlDataType::Unknown;
  }
}

TSQLQuery::TSQLQuery(TComponent* owner) : TDataSet(owner), params_(this) { SetUniDirectional(true); }

// The dataset is closed before the statements are handed back, because InternalClose works on
// cursor_.statement.
TSQLQuery::~TSQLQuery() {
  Destroying();
  if (Active()) TDataSet::SetActive(false);
  ForgetStatements();
}

void TSQLQuery::Forget(PreparedSql& prepared) noexcept {
  if (!prepared.failed) SqlConnection::KeepStatement(std::move(prepared.statement));
  // Frees a failed statement, which was not moved away above. The slot is then as new, and
  // PreparedStatement will fill it again.
  prepared.statement.reset();
  prepared.driver = nullptr;
  prepared.failed = false;
}

void TSQLQuery::ForgetStatements() noexcept {
  Forget(cursor_);
  Forget(exec_);
}

// The result and the exception pass through unchanged. The flag stays set until Forget, so one
// failure keeps the statement from going back to the connection even if later operations succeed.
template <class Operation>
auto TSQLQuery::Guarded(PreparedSql& prepared, Operation operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (...) {
    prepared.failed = true;
    throw;
  }
}

// Open and Close come through this virtual method. SetSQL, SetSQLConnection and SetPrepared call
// TDataSet::SetActive directly, so they close the query even when a descendant refuses.
void TSQLQuery::SetActive(bool value) { TDataSet::SetActive(value); }

TSQLConnection& TSQLQuery::RequireConnection() const {
  // The lock is empty both when no connection was set and when the connection has been destroyed;
  // both raise the same error.
  std::shared_ptr<TSQLConnection> connection = connection_.lock();
  if (!connection) DatabaseError(u"Query has no connection", this);
  // The owner of the connection keeps it alive while the query works with it.
  return *connection;
}

void TSQLQuery::SetSQLConnection(const std::shared_ptr<TSQLConnection>& connection) {
  // Setting the same live connection again leaves an open cursor alone. A null argument does not
  // leave here: the lock is null only when the pointer is expired, so the statements are still
  // dropped.
  if (connection == connection_.lock() && !connection_.expired()) return;
  TDataSet::SetActive(false);
  ForgetStatements();
  connection_ = connection;
}

void TSQLQuery::SetSQL(const String& sql) {
  TDataSet::SetActive(false);
  ForgetStatements();
  sql_ = sql;
  FieldDefs().SetUpdated(false);
  if (paramCheck_) {
    // The new list is built apart so that params_ still has the old values when they are copied.
    // Going from :A and :B with values 1 and 2 to :B and :C, B keeps 2, A is dropped and C has no
    // value yet.
    TParams rebuilt;
    rebuilt.ParseSQL(sql, true);
    rebuilt.AssignValues(params_);
    params_.Assign(&rebuilt);
  }
}

// Only the cursor slot counts; a statement held in exec_ does not make the query prepared.
bool TSQLQuery::Prepared() const { return cursor_.statement && cursor_.statement->Prepared(); }

void TSQLQuery::SetPrepared(bool value) {
  if (value) {
    PreparedStatement(cursor_);
  } else {
    TDataSet::SetActive(false);
    ForgetStatements();
  }
}

SqlStatement& TSQLQuery::PreparedStatement(PreparedSql& prepared) {
  TSQLConnection& connection = RequireConnection();
  if (!connection.Connected()) DatabaseError(u"Not connected", this);
  // A new statement is needed when the slot is empty, when the connection has another driver
  // object than the one noted, or when the statement is no longer prepared. The text is not
  // compared, because SetSQL empties both slots.
  if (!prepared.statement || prepared.driver != connection.Driver() || !prepared.statement->Prepared()) {
    Forget(prepared);
    prepared.statement = connection.TakeStatement(sql_, true);
    prepared.driver = connection.Driver();
  }
  return *prepared.statement;
}

// Sets a value for each parameter of the statement, so nothing bound in an earlier run survives in
// a reused one.
void TSQLQuery::BindParams(SqlStatement& statement) const {
  int unnamed = 0;
  for (int i = 0; i < statement.ParamCount(); ++i) {
    const String& name = statement.Param(i).name;
    const TParam* param = nullptr;
    // Nameless parameters use up the list in order: with three of them and two list entries, the
    // third is bound as Null. A named one tries the entry at its own position first, which usually
    // spares the search by name.
    if (name.empty())
      param = unnamed < params_.Count() ? params_.Items(unnamed++) : nullptr;
    else if (i < params_.Count() && SameSqlParamName(params_.Items(i)->Name(), name))
      param = params_.Items(i);  // the list parsed from the same text: same order
    else
      param = params_.FindParam(name);
    if (param == nullptr)
      statement.SetParam(i, Null());
    else
      statement.SetParam(i, param->Value(), SqlTypeHintOf(param->DataType()));
  }
}

int TSQLQuery::ExecSQL() {
  // An open cursor keeps its own statement; executions use another one.
  PreparedSql& prepared = Active() ? exec_ : cursor_;
  SqlStatement& statement = PreparedStatement(prepared);
  BindParams(statement);
  Guarded(prepared, [&] { statement.Execute(); });
  // Taken before the cursor is closed. When the execution raises, this line is not reached and the
  // count of the previous run remains.
  rowsAffected_ = static_cast<int>(statement.RowsAffected());
  statement.CloseCursor();
  return rowsAffected_;
}

void TSQLQuery::Execute() {
  SqlStatement& statement = PreparedStatement(cursor_);
  BindParams(statement);
  Guarded(cursor_, [&] { statement.Execute(); });
  // Both counters restart together, and only after a successful run, so that ReadRow does not take
  // a row of the earlier result for one still to be handed out.
  fetched_ = 0;
  handed_ = 0;
}

// ---- field definitions

void TSQLQuery::InternalInitFieldDefs() {
  // Preparing is enough to describe the columns; nothing is executed, so ReadAllRows can ask for
  // them before it runs the statement.
  SqlStatement& statement = PreparedStatement(cursor_);
  columns_.assign(static_cast<std::size_t>(statement.ColumnCount()), SqlColumn{});
  for (int i = 0; i < statement.ColumnCount(); ++i) columns_[static_cast<std::size_t>(i)] = statement.Column(i);
  TFieldDefs& defs = FieldDefs();
  defs.Clear();
  for (const SqlColumn& column : columns_) {
    TFieldDef* def = defs.AddFieldDef();
    def->SetName(column.name);
    const TFieldType type = SqlColumnFieldType(column);
    def->SetDataType(type);
    // Size means different things by type: for a string it is the length, for a decimal the number
    // of decimals. A column with precision 12 and scale 3 gets size 3 and precision 12.
    if (type == TFieldType::ftString) def->SetSize(column.size);
    if (type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd) {
      def->SetSize(column.scale);
      def->SetPrecision(column.precision);
    }
    TFieldAttributes attributes;
    // CHAR and VARCHAR are both ftString by now, so this attribute is what still tells them apart
    // in the definition.
    if (column.type == SqlDataType::FixedChar) attributes.Include(TFieldAttribute::faFixed);
    def->SetAttributes(attributes);
  }
  CreateFields();
}

// ---- cursor protocol

void TSQLQuery::InternalOpen() {
  Execute();
  FieldDefs().Update();
  current_.clear();
}

void TSQLQuery::InternalClose() {
  // Only the cursor is closed. The statement stays prepared in its slot, so opening again need not
  // prepare it again.
  if (cursor_.statement) cursor_.statement->CloseCursor();
  current_.clear();
}

void TSQLQuery::InternalFirst() {
  // A forward-only cursor starts again by running the statement again.
  if (fetched_ > 0) Execute();
  current_.clear();
}

void TSQLQuery::InternalLast() {
  // The end is reached only by reading each remaining row in full, blobs included, so the cost
  // grows with the result.
  while (FetchCurrent()) {
  }
  current_.clear();
}

// Converts the row the cursor stands on. The cells must number at least columns_.size(): ReadRow
// checks this, FetchCurrent resizes to it.
void TSQLQuery::ReadValues(Variant* values, bool lazyBlobs, const Variant& blobPlaceholder,
                           const std::vector<bool>* trimRight) const {
  const SqlStatement& s = *cursor_.statement;
  const int count = static_cast<int>(columns_.size());
  auto trims = [&](int i) {
    return trimRight != nullptr && static_cast<std::size_t>(i) < trimRight->size() &&
           (*trimRight)[static_cast<std::size_t>(i)];
  };
  // The text of a CHAR or VARCHAR column, cut when asked; its characters go to the arena.
  auto text = [&](int i) {
    Variant value = s.GetText(i, texts_);
    // Code units up to U+0020 include tabs and line breaks. "AB" followed by three blanks has size
    // 5 and end 2; a text of blanks alone ends at 0 and becomes an empty text, not Null.
    if (trims(i)) {
      const StringView view = value.TextView();
      std::size_t end = view.size();
      while (end > 0 && view[end - 1] <= u' ') --end;
      if (end < view.size()) value = texts_.Text(view.substr(0, end));
    }
    return value;
  };
  // A memo, cut when asked: copied only when there is something to cut, and then to its own
  // length.
  auto memo = [&](int i) {
    String value = s.GetString(i);
    if (trims(i)) {
      std::size_t end = value.size();
      while (end > 0 && value[end - 1] <= u' ') --end;
      if (end < value.size()) {
        value.resize(end);
        value.shrink_to_fit();
      }
    }
    return Variant(std::move(value));
  };
  for (int i = 0; i < count; ++i) {
    Variant& v = values[static_cast<std::size_t>(i)];
    // Null is settled before the type is looked at, so with lazyBlobs a caller can still tell a
    // null blob from one whose content was left out.
    if (s.IsNull(i)) {
      v = Null();
      continue;
    }
    const SqlColumn& column = columns_[static_cast<std::size_t>(i)];
    switch (column.type) {
      case SqlDataType::SmallInt:
      case SqlDataType::Integer: v = Variant(s.GetInt32(i)); break;
      case SqlDataType::BigInt: v = Variant(static_cast<long long>(s.GetInt64(i))); break;
      // Up to four decimals the value stays exact as a whole number of ten-thousandths: 12.5 is
      // rescaled to 125000. With more decimals it goes through double, which cannot hold every
      // decimal fraction exactly.
      case SqlDataType::Decimal:
        if (column.scale <= 4)
          v = Variant(Currency::FromRaw(s.GetDecimal(i).Rescaled(4).unscaled));
        else
          v = Variant(s.GetDouble(i));
        break;
      case SqlDataType::Double: v = Variant(s.GetDouble(i)); break;
      case SqlDataType::Boolean: v = Variant(s.GetBoolean(i)); break;
      case SqlDataType::Date:
      case SqlDataType::Time:
      case SqlDataType::TimeStamp: v = Variant::FromDate(s.GetDateTime(i)); break;
      case SqlDataType::Memo:
        if (lazyBlobs)
          v = blobPlaceholder;
        else
          v = memo(i);
        break;
      case SqlDataType::Blob:
        if (lazyBlobs)
          v = blobPlaceholder;
        else
          v = Variant(s.GetBytes(i));
        break;
      // Takes CHAR and VARCHAR, and also columns of Unknown type, which are read as text.
      default: v = text(i); break;
    }
  }
}

bool TSQLQuery::ReadRow(std::span<Variant> values, bool lazyBlobs, const Variant& blobPlaceholder,
                        const std::vector<bool>* trimRight) {
  if (!cursor_.statement) return false;
  // Checked before the fetch, so a span that is too short does not cost a row.
  if (values.size() < columns_.size()) DatabaseError(u"Too few cells for the row's columns", this);
  // Opening read the first row into the current record; the reader gets it too.
  if (fetched_ > handed_ && !current_.empty()) {
    // With one row fetched and none handed out, this call reads again the row the cursor still
    // stands on, so that the blob and trim choices apply to it. The counts are then equal and the
    // next call fetches.
    handed_ = fetched_;
    ReadValues(values.data(), lazyBlobs, blobPlaceholder, trimRight);
    return true;
  }
  if (!cursor_.statement->CursorOpen() || !Guarded(cursor_, [&] { return cursor_.statement->Fetch(); })) return false;
  // Raising both counts keeps this row from being handed out a second time by the branch above.
  handed_ = ++fetched_;
  ReadValues(values.data(), lazyBlobs, blobPlaceholder, trimRight);
  return true;
}

std::vector<std::vector<Variant>> TSQLQuery::ReadAllRows(bool lazyBlobs, const Variant& blobPlaceholder,
                                                         const std::vector<bool>* trimRight) {
  if (Active()) DatabaseError(u"Cannot read the rows of an open query", this);
  // Comes before the run because the rows are sized from columns_.
  FieldDefs().Update();
  Execute();
  // With no current record, ReadRow takes each row from a fetch.
  current_.clear();
  std::vector<std::vector<Variant>> rows;
  try {
    for (;;) {
      std::vector<Variant> row(columns_.size());
      if (!ReadRow(row, lazyBlobs, blobPlaceholder, trimRight)) break;
      rows.push_back(std::move(row));
    }
  } catch (...) {
    // The cursor is closed on failure too; the rows read so far are dropped and the error goes on
    // to the caller.
    if (cursor_.statement) cursor_.statement->CloseCursor();
    throw;
  }
  if (cursor_.statement) cursor_.statement->CloseCursor();
  return rows;
}

bool TSQLQuery::FetchCurrent() {
  if (!cursor_.statement || !cursor_.statement->CursorOpen() || !Guarded(cursor_, [&] { return cursor_.statement->Fetch(); }))
    return false;
  // handed_ is left alone, which is how ReadRow knows that this row has not been handed out. At
  // the end of the rows current_ keeps its old content, and the callers clear it.
  ++fetched_;
  current_.resize(columns_.size());
  ReadValues(current_.data(), false, Variant());
  return true;
}

TGetResult TSQLQuery::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
  switch (mode) {
    case TGetMode::gmCurrent:
      if (current_.empty()) return TGetResult::grError;
      break;
    case TGetMode::gmPrior: return TGetResult::grBOF;
    case TGetMode::gmNext:
      if (!FetchCurrent()) {
        current_.clear();
        return TGetResult::grEOF;
      }
      break;
  }
  // The buffer has at least RecordSize() cells: with a record size of 5 and 3 columns, the last
  // two stay unassigned Variants.
  buffer.values.assign(static_cast<std::size_t>(std::max<int>(RecordSize(), static_cast<int>(current_.size()))),
                       Variant());
  std::copy(current_.begin(), current_.end(), buffer.values.begin());
  // The tag is the row's number since the last execution, starting at 1.
  buffer.tag = static_cast<std::uint64_t>(fetched_);
  return TGetResult::grOK;
}

void TSQLQuery::InternalAddRecord(const TRecordBuffer&, bool, std::uint64_t) { DatabaseError(SDataSetReadOnly, this); }
void TSQLQuery::InternalUpdateRecord(const TRecordBuffer&) { DatabaseError(SDataSetReadOnly, this); }
void TSQLQuery::InternalDelete() { DatabaseError(SDataSetReadOnly, this); }

// ---- provider support

std::unique_ptr<TSQLQuery> TSQLQuery::PSExecuteStatement(const String& sql, const TParams* params) {
  // Without an owner component the unique_ptr alone owns the query, so it is destroyed if a later
  // step raises.
  auto query = std::make_unique<TSQLQuery>(nullptr);
  query->SetSQLConnection(connection_.lock());
  query->SetSQL(sql);
  // Has to follow SetSQL, which builds the parameter list that receives the values.
  if (params != nullptr) query->Params().AssignValues(*params);
  query->Open();
  return query;
}
