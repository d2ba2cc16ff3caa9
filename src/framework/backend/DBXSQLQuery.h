#pragma once
// TSQLQuery: a forward-only, read-only dataset over one statement of a TSQLConnection. Opening
// runs the SQL text with the parameter values bound (never pasted into the text) and reads
// the rows one by one as the cursor moves; ExecSQL runs a statement that returns no rows.
//
// The query holds its connection weakly: when the connection object is gone the query
// raises "Query has no connection" instead of using it.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/data/drivers/SqlTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"

class SqlConnection;
class SqlStatement;
class TSQLConnection;

// The field type of a driver column (CHAR and VARCHAR are ftString, NUMERIC/DECIMAL up to
// four decimals ftBCD, with more ftFMTBcd, time stamps ftTimeStamp).
TFieldType SqlColumnFieldType(const SqlColumn& column);
// What a driver needs to know of a parameter's type beyond its value (blob, memo, dates).
SqlDataType SqlTypeHintOf(TFieldType type);

class TSQLQuery : public TDataSet {
 public:
  DARUZ_CLASS_NAME(TSQLQuery)
  explicit TSQLQuery(TComponent* owner);
  ~TSQLQuery() override;

  // Setting another connection closes the query and forgets the prepared statement.
  std::shared_ptr<TSQLConnection> SQLConnection() const { return connection_.lock(); }
  void SetSQLConnection(const std::shared_ptr<TSQLConnection>& connection);

  // Setting the text closes the query, forgets the prepared statement and marks the field
  // definitions out of date; with ParamCheck on, the parameter list is rebuilt from the
  // ":NAME" markers (values of parameters that keep their name are kept).
  const String& SQL() const { return sql_; }
  void SetSQL(const String& sql);
  TParams& Params() { return params_; }
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool value) { paramCheck_ = value; }
  bool Prepared() const;
  void SetPrepared(bool value);

  // Runs the statement with the current parameter values and returns the rows it changed;
  // the dataset's state does not change.
  int ExecSQL();
  // Rows changed by the last ExecSQL.
  int RowsAffected() const { return rowsAffected_; }

  // Opening and closing through the query (a descendant may refuse them).
  virtual void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  // ---- what a provider uses
  // The driver description of the result columns, one per field definition, in order.
  const std::vector<SqlColumn>& Columns() const { return columns_; }
  // Reads the next row straight from the cursor (the dataset's current record does not
  // move; a row the dataset read as its current record and not yet handed out comes first):
  // one value per column, as the field types store them. With lazyBlobs a non-null
  // blob column gives `blobPlaceholder` instead of its content. A text of a column flagged in
  // trimRight comes without its trailing blanks (code units up to U+0020). False at the end.
  // `values` has room for a value per column (EDatabaseError otherwise).
  bool ReadRow(std::span<Variant> values, bool lazyBlobs, const Variant& blobPlaceholder,
               const std::vector<bool>* trimRight = nullptr);
  // Runs the statement with the current parameter values and reads every row of its result as
  // ReadRow gives them, without opening the dataset: no field is made and the query stays closed
  // (EDatabaseError while it is open). The columns are described once for each text; the cursor
  // is closed before it answers, also when a read raises.
  std::vector<std::vector<Variant>> ReadAllRows(bool lazyBlobs, const Variant& blobPlaceholder,
                                                const std::vector<bool>* trimRight = nullptr);
  // Runs sql on the same connection with a copy of params' values, and returns the opened
  // query (owned by the caller).
  std::unique_ptr<TSQLQuery> PSExecuteStatement(const String& sql, const TParams* params);

 protected:
  // Called once the field definitions were built from the statement; does nothing here.
  virtual void CreateFields() {}

  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
  void InternalSetToRecord(const TRecordBuffer&) override {}
  TBookmark BookmarkOf(const TRecordBuffer&) const override { return {}; }
  bool InternalGotoBookmark(const TBookmark&) override { return false; }
  void InternalAddRecord(const TRecordBuffer&, bool, std::uint64_t) override;
  void InternalUpdateRecord(const TRecordBuffer&) override;
  void InternalDelete() override;
  bool GetCanModify() const override { return false; }

 private:
  struct PreparedSql {
    std::unique_ptr<SqlStatement> statement;
    // The driver connection it was made on (a new driver connection needs a new statement).
    const SqlConnection* driver = nullptr;
    // An execution or fetch failed: the statement may be prepared against a schema another
    // connection changed since, so it is not kept for reuse.
    bool failed = false;
  };
  // Hands a statement back to its connection for reuse by the same text (frees a failed one).
  static void Forget(PreparedSql& prepared) noexcept;
  void ForgetStatements() noexcept;
  // Runs an operation of the statement, noting a failure.
  template <class Operation>
  static auto Guarded(PreparedSql& prepared, Operation operation) -> decltype(operation());
  TSQLConnection& RequireConnection() const;
  // The statement prepared for the current text on the current driver connection.
  SqlStatement& PreparedStatement(PreparedSql& prepared);
  void BindParams(SqlStatement& statement) const;
  void Execute();
  // A value per column into `values`.
  void ReadValues(Variant* values, bool lazyBlobs, const Variant& blobPlaceholder,
                  const std::vector<bool>* trimRight = nullptr) const;
  // Moves the cursor one row and reads it as the current record; false at the end.
  bool FetchCurrent();

  std::weak_ptr<TSQLConnection> connection_;
  String sql_;
  TParams params_;
  bool paramCheck_ = true;
  PreparedSql cursor_;
  PreparedSql exec_;
  std::vector<SqlColumn> columns_;
  // The characters of CHAR and VARCHAR values, shared by the values of many rows.
  mutable TextArena texts_;
  std::vector<Variant> current_;
  // Rows fetched since the last execution, and how many of them ReadRow handed out.
  std::int64_t fetched_ = 0;
  std::int64_t handed_ = 0;
  int rowsAffected_ = 0;
};
