/*
 * Plays a database from a script held in memory: rules matched by SQL text, queued failures of
 * connection operations, and a log. Connections and their statements work on one shared
 * FakeScript, which has no lock of its own. An execution is logged, then checked against the
 * failing rules, then answered by the first matching result, whose rows are copied into the
 * statement for Fetch to walk. Connection operations are likewise logged before a scripted failure
 * is raised, so the log shows failed attempts too.
 */
#include "FakeDriver.h"

#include <utility>

#include "framework/data/drivers/SqlDrivers.h"
#include "framework/data/drivers/SqlError.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

SqlColumn FakeColumn(StringView name, SqlDataType type, int size, int scale) {
  SqlColumn column;
  column.name = String(name);
  column.type = type;
  column.size = size;
  // Other types ignore the scale argument.
  if (type == SqlDataType::Decimal) {
    column.precision = 18;
    column.scale = scale;
  }
  return column;
}

// ---- script

void FakeScript::OnSql(StringView sqlPart, FakeResult result, int times) {
  Rule rule;
  rule.sqlPart = String(sqlPart);
  rule.result = std::move(result);
  rule.remaining = times;
  rules_.push_back(std::move(rule));
}

void FakeScript::FailSql(StringView sqlPart, StringView message, int times, int sqlCode) {
  Rule rule;
  rule.sqlPart = String(sqlPart);
  rule.fails = true;
  rule.message = String(message);
  rule.sqlCode = sqlCode;
  rule.remaining = times;
  rules_.push_back(std::move(rule));
}

// Failures of one operation queue up: each call of it takes the oldest.
void FakeScript::FailNext(StringView operation, StringView message) {
  failNext_.emplace_back(String(operation), String(message));
}

String FakeScript::LogText() const {
  String text;
  for (std::size_t i = 0; i < log_.size(); ++i) {
    if (i > 0) text += u'\n';
    text += log_[i];
  }
  return text;
}

// Rules are tried in the order they were added, and one used up (-1) is passed over, so a later
// match takes its turn. The pointer leads into rules_ and must not be kept across OnSql or
// FailSql, which may move the rules.
FakeScript::Rule* FakeScript::Find(StringView sql, bool failures) {
  for (Rule& rule : rules_)
    if (rule.fails == failures && rule.remaining >= 0 && ContainsText(sql, rule.sqlPart)) return &rule;
  return nullptr;
}

void FakeScript::Use(Rule* rule) {
  // A rule used up stays in place (marked -1) so rules keep their order.
  if (rule->remaining > 0 && --rule->remaining == 0) rule->remaining = -1;
}

void FakeScript::CheckOperation(StringView operation) {
  for (auto it = failNext_.begin(); it != failNext_.end(); ++it) {
    if (it->first == operation) {
      // Moved out before the erase destroys it; the throw then leaves the loop, so the dead
      // iterator is not used again.
      String message = std::move(it->second);
      failNext_.erase(it);
      throw ESqlError(message, 0, 0, u"");
    }
  }
}

// ---- statement

class FakeStatement : public SqlStatement {
 public:
  explicit FakeStatement(FakeConnection* connection) : SqlStatement(connection) {}

  void Execute() override {
    CheckPrepared();
    FakeConnection& conn = Conn();
    if (!conn.connected_) throw EDatabaseError(u"Not connected");
    // Rows left from an earlier execution must go before the new ones arrive.
    CloseCursor();
    FakeScript& script = *conn.script_;
    script.Record(u"Execute: " + Sql() + ParamText());
    // Failing rules come first whatever the order they were added in. Once they are used up, the
    // same SQL falls through to its answer; with no rule at all it succeeds with 0 rows affected.
    if (FakeScript::Rule* failure = script.Find(Sql(), true)) {
      script.Use(failure);
      throw ESqlError(failure->message, failure->sqlCode, failure->sqlCode, u"");
    }
    rowsAffected_ = 0;
    if (FakeScript::Rule* rule = script.Find(Sql(), false)) {
      script.Use(rule);
      MutableColumns() = rule->result.columns;
      // A copy, so the rule can answer again and the statement owns what it reads.
      rows_ = rule->result.rows;
      rowsAffected_ = rule->result.rowsAffected;
      // The columns decide, not the rows: a result with columns and no rows opens a cursor whose
      // first Fetch answers false.
      cursorOpen_ = !rule->result.columns.empty();
    }
  }
  std::int64_t RowsAffected() const override { return rowsAffected_; }
  bool CursorOpen() const override { return cursorOpen_; }
  bool Fetch() override {
    hasRow_ = cursorOpen_ && next_ < rows_.size();
    if (!hasRow_) {
      CloseCursor();
      return false;
    }
    row_ = rows_[next_++];
    // Fits the row to the columns: a short one is filled up with default Variants, a long one is
    // cut, so At can index by any valid column.
    row_.resize(static_cast<std::size_t>(ColumnCount()));
    return true;
  }
  // Leaves rowsAffected_ alone, so the count can still be read after the cursor has closed.
  void CloseCursor() noexcept override {
    cursorOpen_ = false;
    hasRow_ = false;
    rows_.clear();
    next_ = 0;
  }

  bool IsNull(int column) const override {
    const Variant& v = At(column);
    return v.IsNull() || v.IsEmpty();
  }
  std::int32_t GetInt32(int column) const override { return IsNull(column) ? 0 : At(column).ToInt32(); }
  std::int64_t GetInt64(int column) const override { return IsNull(column) ? 0 : At(column).ToInt64(); }
  double GetDouble(int column) const override { return IsNull(column) ? 0 : At(column).ToDouble(); }
  SqlDecimal GetDecimal(int column) const override {
    if (IsNull(column)) return SqlDecimal{};
    const Variant& v = At(column);
    int scale = Column(column).type == SqlDataType::Decimal ? Column(column).scale : 4;
    // Currency is an integer with four decimals, so it is rescaled without passing through a
    // double: 12.34 is raw 123400 at scale 4, and 1234 at scale 2. Other kinds do go through a
    // double.
    if (v.Kind() == VarKind::Currency) return SqlDecimal{v.ToCurrency().Raw(), 4}.Rescaled(scale);
    return SqlDecimal::FromDouble(v.ToDouble(), scale);
  }
  bool GetBoolean(int column) const override { return IsNull(column) ? false : At(column).ToBool(); }
  TDateTime GetDateTime(int column) const override { return IsNull(column) ? 0 : At(column).ToDate(); }
  String GetString(int column) const override { return IsNull(column) ? String() : VarToStr(At(column)); }
  TBytes GetBytes(int column) const override { return IsNull(column) ? TBytes() : At(column).ToBytes(); }

 protected:
  void DoPrepare() override {
    FakeConnection& conn = Conn();
    if (!conn.connected_) throw EDatabaseError(u"Not connected");
    conn.script_->Record(u"Prepare: " + Sql());
    SetUnnamedMarkers(static_cast<int>(MarkerParams().size()));
    // Looks at answering rules only, so an error scripted with FailSql shows up at the execution,
    // not here.
    FakeScript::Rule* rule = conn.script_->Find(Sql(), false);
    MutableColumns() = rule ? rule->result.columns : std::vector<SqlColumn>();
  }
  void DoUnprepare() noexcept override { CloseCursor(); }
  // Nothing to do: the rows are already in the statement and outlast the transaction.
  void BufferCursor() override {}
  void ReleaseHandles() noexcept override { CloseCursor(); }

 private:
  // The cast holds because the constructor accepts no other kind of connection.
  FakeConnection& Conn() const { return static_cast<FakeConnection&>(RequireConnection()); }

  const Variant& At(int column) const {
    CheckColumn(column);
    // row_ may still hold the last row's values after the end, so hasRow_ decides whether they may
    // be read.
    if (!hasRow_) throw EDatabaseError(u"No current row");
    return row_[static_cast<std::size_t>(column)];
  }

  String ParamText() const {
    if (ParamCount() == 0) return String();
    String text = u" | ";
    for (int i = 0; i < ParamCount(); ++i) {
      if (i > 0) text += u", ";
      const String& name = Param(i).name;
      // An unnamed parameter goes by its position counted from 1, giving for example " | ID=5,
      // ?2=NULL".
      text += name.empty() ? u"?" + IntToStr(i + 1) : name;
      text += u"=";
      const Variant& v = ParamValue(i);
      switch (v.Kind()) {
        case VarKind::Null:
        case VarKind::Empty: text += u"NULL"; break;
        case VarKind::String: text += QuotedStr(v.ToString()); break;
        case VarKind::Date: text += FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v.ToDate()); break;
        case VarKind::Bytes: text += u"<" + IntToStr(static_cast<std::int64_t>(v.ToBytes().size())) + u" bytes>"; break;
        default: text += v.ToString(); break;
      }
    }
    return text;
  }

  std::vector<std::vector<Variant>> rows_;
  std::size_t next_ = 0;
  std::vector<Variant> row_;
  bool cursorOpen_ = false;
  bool hasRow_ = false;
  std::int64_t rowsAffected_ = 0;
};

// ---- connection

FakeConnection::FakeConnection(std::shared_ptr<FakeScript> script, String driverName)
    : SqlConnection(std::move(driverName)), script_(std::move(script)) {}

// Closed here, while script_ still exists to take the log lines.
FakeConnection::~FakeConnection() { Close(); }

void FakeConnection::Open() {
  Close();
  script_->Record(u"Open");
  // A scripted failure leaves the connection closed, though "Open" is in the log.
  script_->CheckOperation(u"Open");
  connected_ = true;
}

void FakeConnection::Close() noexcept {
  if (!connected_) return;
  ReleaseStatementHandles();
  // Only logged: this method is noexcept, so a failure scripted for "Rollback" is not raised here
  // and waits for an explicit Rollback.
  if (inTransaction_) script_->Record(u"Rollback");
  inTransaction_ = false;
  script_->Record(u"Close");
  connected_ = false;
}

void FakeConnection::StartTransaction() {
  if (!connected_) throw EDatabaseError(u"Not connected");
  if (inTransaction_) throw EDatabaseError(u"A transaction is already active");
  script_->Record(u"StartTransaction");
  script_->CheckOperation(u"StartTransaction");
  inTransaction_ = true;
}

void FakeConnection::Commit() {
  if (!inTransaction_) return;
  // Open cursors get their chance to save their rows before the transaction ends.
  BufferTransactionCursors();
  script_->Record(u"Commit");
  script_->CheckOperation(u"Commit");  // a failed commit leaves the transaction active
  inTransaction_ = false;
}

void FakeConnection::Rollback() {
  if (!inTransaction_) return;
  BufferTransactionCursors();
  script_->Record(u"Rollback");
  // Cleared before the check, so unlike a failed commit, a failed rollback still ends the
  // transaction.
  inTransaction_ = false;
  script_->CheckOperation(u"Rollback");
}

void FakeConnection::ExecuteSavepoint(SqlSavepointAction action, const String& name) {
  // The same word heads the log line and is matched against FailNext.
  const char16_t* operation = action == SqlSavepointAction::Set          ? u"SetSavepoint"
                              : action == SqlSavepointAction::RollbackTo ? u"RollbackToSavepoint"
                                                                         : u"ReleaseSavepoint";
  script_->Record(String(operation) + u": " + name);
  script_->CheckOperation(operation);
}

String FakeConnection::ServerVersion() {
  if (!connected_) throw EDatabaseError(u"Not connected");
  script_->Record(u"ServerVersion");
  script_->CheckOperation(u"ServerVersion");
  return u"Fake 1.0";
}

std::unique_ptr<SqlStatement> FakeConnection::CreateStatement() { return std::make_unique<FakeStatement>(this); }

void RegisterFakeDriver(std::shared_ptr<FakeScript> script, StringView name) {
  String driverName(name);
  // The lambda holds its own share of the script, which therefore lives as long as the
  // registration; the connections it makes add to the same log.
  RegisterSqlDriver(name, [script, driverName]() -> std::unique_ptr<SqlConnection> {
    return std::make_unique<FakeConnection>(script, driverName);
  });
}
