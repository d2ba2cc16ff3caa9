/*
 * Keeps the state of a prepared statement that every driver shares: the text, the logical
 * parameters with their values and type hints, the map from native markers to parameters, and the
 * server's descriptions. Prepare builds the parameter lists and then calls DoPrepare, which
 * reports back through DescribeMarker or SetUnnamedMarkers; Reprepare repeats the driver step but
 * keeps the bound values. params_, values_, hints_ and described_ run in parallel by logical
 * parameter, while markers_ runs by native marker, so a change in the number of parameters has to
 * resize those four together.
 */
#include "framework/data/drivers/SqlStatement.h"

#include "framework/data/drivers/SqlConnection.h"
#include "framework/data/drivers/SqlParamMarkers.h"
#include "framework/data/drivers/SqlTextChecks.h"
#include "platform/NumberFormat.h"
#include "platform/SqlParamScanner.h"
#include "platform/Strings.h"

SqlStatement::SqlStatement(SqlConnection* connection) : connection_(connection) {
  if (connection_) connection_->Register(this);
}

// The driver's subclass is already destroyed when this runs, so DoUnprepare cannot be called from
// here: a driver has to give up its handles in its own destructor.
SqlStatement::~SqlStatement() {
  if (connection_) connection_->Unregister(this);
}

SqlConnection& SqlStatement::RequireConnection() const {
  if (!connection_) throw EDatabaseError(u"The statement's connection no longer exists");
  return *connection_;
}

// The old statement is dropped before the checks, so a missing connection or a text with NUL
// leaves this one unprepared, with sql_ and the parameters still those of the earlier text.
void SqlStatement::Prepare(StringView sql, bool parseParams) {
  Unprepare();
  RequireConnection();
  CheckNoNul(sql, SqlTextHolder::Statement, {});
  sql_ = String(sql);
  parseParams_ = parseParams;
  params_.clear();
  markers_.clear();
  if (parseParams) {
    SqlParamMarkers parsed = ParseParamMarkers(sql);
    nativeSql_ = std::move(parsed.nativeSql);
    markers_ = std::move(parsed.markers);
    for (String& name : parsed.names) params_.push_back(SqlParamInfo{std::move(name)});
  } else {
    nativeSql_ = sql_;
  }
  // Sized before DoPrepare because DescribeMarker writes by logical index. Unparsed text has no
  // parameters at this point; SetUnnamedMarkers sizes the lists once the server has counted the
  // markers.
  values_.assign(params_.size(), Null());
  hints_.assign(params_.size(), SqlDataType::Unknown);
  ResetDescription();
  try {
    DoPrepare();
  } catch (...) {
    // prepared_ is still false, so Unprepare would skip the driver's cleanup; it is called
    // directly for whatever DoPrepare left half done.
    DoUnprepare();
    columns_.clear();
    throw;
  }
  prepared_ = true;
  preparedSchema_ = connection_->SchemaVersion();
}

// Does not parse the text again, so markers_ and the parameters of a parsed text keep their order
// and the bound values still line up. preparedSchema_ changes only after success.
void SqlStatement::Reprepare() {
  // A failure (the connection dropped again) leaves the statement as its released handles left
  // it: its users read the columns before they execute it again.
  std::vector<SqlColumn> columns = columns_;
  std::vector<SqlParamInfo> params = params_;
  std::vector<bool> described = described_;
  ResetDescription();
  try {
    DoPrepare();
  } catch (...) {
    DoUnprepare();
    columns_ = std::move(columns);
    params_ = std::move(params);
    described_ = std::move(described);
    throw;
  }
  preparedSchema_ = RequireConnection().SchemaVersion();
}

void SqlStatement::ResetDescription() {
  columns_.clear();
  described_.assign(params_.size(), false);
  // Builds the entry anew around its name, so the type, the size and the rest of the old
  // description fall back to their defaults.
  for (SqlParamInfo& info : params_) info = SqlParamInfo{std::move(info.name)};
}

// Clears the columns but not the text, the parameters or their values, which stay readable until
// the next Prepare.
void SqlStatement::Unprepare() noexcept {
  if (prepared_) DoUnprepare();
  prepared_ = false;
  columns_.clear();
}

void SqlStatement::CheckPrepared() const {
  if (!prepared_) throw EDatabaseError(u"Not prepared");
}

String SqlStatement::ParamLabel(int index) const {
  const String& name = Param(index).name;
  return name.empty() ? IntToStr(index + 1) : name;
}

// `index` must already be in range: Param's check would throw, and an exception leaving a noexcept
// method ends the program. A described size of 0 or less sets no limit.
bool SqlStatement::ParamTextTooLong(int index) const noexcept {
  const auto i = static_cast<std::size_t>(index);
  const SqlParamInfo& info = params_[i];
  if ((info.type != SqlDataType::FixedChar && info.type != SqlDataType::VarChar) || info.size <= 0) return false;
  const Variant& value = values_[i];
  return value.Kind() == VarKind::String && TextExceeds(value.TextView(), info.size);
}

void SqlStatement::RaiseParamTextTooLong(int index) const {
  RaiseTextTooLong(SqlTextHolder::Parameter, ParamLabel(index), values_[static_cast<std::size_t>(index)].TextView(),
                   Param(index).size);
}

void SqlStatement::CheckParamTextLengths() const {
  for (int i = 0; i < ParamCount(); ++i)
    if (ParamTextTooLong(i)) RaiseParamTextTooLong(i);
}

void SqlStatement::CheckWrittenTextsForNul() const {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const Variant& value = values_[i];
    if (value.Kind() != VarKind::String) continue;
    const int index = static_cast<int>(i);
    // The statement's text is scanned only for a value that holds NUL.
    if (value.TextView().find(u'\0') != StringView::npos && WritesParam(index))
      CheckNoNul(value.TextView(), SqlTextHolder::Parameter, ParamLabel(index));
  }
}

void SqlStatement::CheckParamTextsForNul() const {
  for (std::size_t i = 0; i < values_.size(); ++i)
    if (values_[i].Kind() == VarKind::String)
      CheckNoNul(values_[i].TextView(), SqlTextHolder::Parameter, ParamLabel(static_cast<int>(i)));
}

// Walks the native markers in step with markers_. In "UPDATE T SET A = ? WHERE ID = ?" with
// markers {0, 1}, parameter 0 starts before the WHERE and is written, parameter 1 is not. A
// parameter used on both sides counts as written.
bool SqlStatement::WritesParam(int index) const {
  const std::size_t where = FindSqlWhereClause(nativeSql_);
  std::size_t marker = 0;
  for (const SqlMarker& found : ScanSqlMarkers(nativeSql_)) {
    if (found.kind != SqlMarkerKind::Positional) continue;
    // More markers in the text than the statement binds: it cannot tell them, and counts the
    // value as written.
    if (marker == markers_.size()) return true;
    if (markers_[marker++] == index && found.start < where) return true;
  }
  // Fewer markers in the text than the statement binds leaves the match just as uncertain, so the
  // value again counts as written.
  return marker != markers_.size();
}

const SqlParamInfo& SqlStatement::Param(int index) const {
  // As unsigned, a negative index becomes a huge one, so one comparison covers both ends.
  if (static_cast<unsigned>(index) >= params_.size())
    throw EDatabaseError(Format(u"Parameter index out of range (%d)", {index}));
  return params_[static_cast<std::size_t>(index)];
}

int SqlStatement::ParamIndex(StringView name) const {
  for (std::size_t i = 0; i < params_.size(); ++i)
    if (!params_[i].name.empty() && SameSqlParamName(params_[i].name, name)) return static_cast<int>(i);
  return -1;
}

void SqlStatement::SetParam(int index, const Variant& value, SqlDataType type) {
  // Called for its range check alone; values_ and hints_ have the same length as params_.
  Param(index);
  values_[static_cast<std::size_t>(index)] = value.IsEmpty() ? Null() : value;
  hints_[static_cast<std::size_t>(index)] = type;
}

void SqlStatement::SetParam(StringView name, const Variant& value, SqlDataType type) {
  int index = ParamIndex(name);
  if (index < 0) throw EDatabaseError(u"Parameter '" + String(name) + u"' not found");
  SetParam(index, value, type);
}

const Variant& SqlStatement::ParamValue(int index) const {
  Param(index);
  return values_[static_cast<std::size_t>(index)];
}

SqlDataType SqlStatement::ParamTypeHint(int index) const {
  Param(index);
  return hints_[static_cast<std::size_t>(index)];
}

void SqlStatement::DescribeMarker(int marker, const SqlParamInfo& described) {
  if (static_cast<unsigned>(marker) >= markers_.size()) return;
  auto logical = static_cast<std::size_t>(markers_[static_cast<std::size_t>(marker)]);
  // With ":A" used twice, markers_ is {0, 0}: marker 0 describes parameter 0, and marker 1 finds
  // the flag set and changes nothing.
  if (described_[logical]) return;
  described_[logical] = true;
  String name = std::move(params_[logical].name);
  params_[logical] = described;
  params_[logical].name = std::move(name);
}

void SqlStatement::SetUnnamedMarkers(int count) {
  if (parseParams_) return;
  params_.assign(static_cast<std::size_t>(count), SqlParamInfo{});
  markers_.clear();
  for (int i = 0; i < count; ++i) markers_.push_back(i);
  described_.assign(params_.size(), false);
  // On a Reprepare that finds the same number of markers the bound values are kept; another count
  // means they no longer match, so all go back to Null.
  if (values_.size() != params_.size()) {
    values_.assign(params_.size(), Null());
    hints_.assign(params_.size(), SqlDataType::Unknown);
  }
}

const SqlColumn& SqlStatement::Column(int index) const {
  CheckColumn(index);
  return columns_[static_cast<std::size_t>(index)];
}

int SqlStatement::ColumnIndex(StringView name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (SameText(columns_[i].name, name)) return static_cast<int>(i);
  return -1;
}

void SqlStatement::ColumnIndexError(int column) const {
  throw EDatabaseError(Format(u"Column index out of range (%d)", {column}));
}

Variant SqlStatement::GetText(int column, TextArena& arena) const {
  if (IsNull(column)) return Null();
  return arena.Text(GetString(column));
}

Variant SqlStatement::GetValue(int column) const {
  CheckColumn(column);
  // Has to come before the typed getters, which give 0, "" or the zero date for a Null and would
  // hide it.
  if (IsNull(column)) return Null();
  switch (columns_[static_cast<std::size_t>(column)].type) {
    case SqlDataType::SmallInt:
    case SqlDataType::Integer: return Variant(GetInt32(column));
    case SqlDataType::BigInt: return Variant(static_cast<long long>(GetInt64(column)));
    case SqlDataType::Decimal: return GetDecimal(column).ToVariant();
    case SqlDataType::Double: return Variant(GetDouble(column));
    case SqlDataType::Boolean: return Variant(GetBoolean(column));
    case SqlDataType::Date:
    case SqlDataType::Time:
    case SqlDataType::TimeStamp: return Variant::FromDate(GetDateTime(column));
    case SqlDataType::Blob: return Variant(GetBytes(column));
    default: return Variant(GetString(column));
  }
}
