#pragma once
// The driver contract, statement side: prepare, bind, execute, fetch forward only.
//
// Values always travel as bound parameters. Columns and parameters are 0-based. The typed
// getters read the current row without building a Variant; on a Null value they give 0, "",
// False, the zero date or no bytes. A getter of another kind than the column's converts by the
// Variant rules (GetDecimal of a non-decimal column: integers at scale 0, others at scale 4).
#include <cstdint>
#include <vector>

#include "framework/data/drivers/SqlTypes.h"
#include "platform/Variant.h"

class SqlConnection;

class SqlStatement {
 public:
  virtual ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  // Prepares `sql` and describes its columns and parameters without executing it. With
  // `parseParams`, ":NAME" markers become native ones (see ParseParamMarkers); without, the text
  // goes as it stands and each native "?" is an unnamed parameter. Parameter values are reset to
  // Null. Raises ESqlError with the server's message (the statement is then unprepared); a text
  // holding NUL is refused before the server sees it (CheckNoNul's EExpected, "O texto do
  // comando SQL ...").
  void Prepare(StringView sql, bool parseParams = true);
  // Closes the cursor and forgets the statement.
  void Unprepare() noexcept;
  bool Prepared() const { return prepared_; }
  // The text as given, and as sent to the server.
  const String& Sql() const { return sql_; }
  // Whether Prepare turned ":NAME" markers into native ones.
  bool ParsesParams() const { return parseParams_; }
  const String& NativeSql() const { return nativeSql_; }

  int ParamCount() const { return static_cast<int>(params_.size()); }
  const SqlParamInfo& Param(int index) const;
  // Index of the parameter named `name` (SameSqlParamName), -1 when none.
  int ParamIndex(StringView name) const;
  // The value bound at the next Execute; Empty counts as Null. `type` tells the driver what
  // the caller means when the value alone does not (Memo or Blob for a Null, a String for a
  // binary blob, ...); Unknown leaves it to the value and the server's description.
  void SetParam(int index, const Variant& value, SqlDataType type = SqlDataType::Unknown);
  // Raises EDatabaseError "Parameter '<name>' not found" for an unknown name.
  void SetParam(StringView name, const Variant& value, SqlDataType type = SqlDataType::Unknown);
  const Variant& ParamValue(int index) const;
  SqlDataType ParamTypeHint(int index) const;

  // Runs the statement with the current values. A statement that returns rows opens its
  // cursor before the first row (an open cursor of this statement is closed first). Raises
  // ESqlError; a statement prepared before a reconnect is prepared again first.
  virtual void Execute() = 0;
  // Rows inserted, updated or deleted by the last Execute (0 for queries and DDL).
  virtual std::int64_t RowsAffected() const = 0;
  // True while a cursor is open (Fetch may give rows).
  virtual bool CursorOpen() const = 0;
  // Moves to the next row; false (and the cursor closed) after the last.
  virtual bool Fetch() = 0;
  virtual void CloseCursor() noexcept = 0;

  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const SqlColumn& Column(int index) const;
  // Index of the column labelled `name` (case ignored), -1 when none.
  int ColumnIndex(StringView name) const;

  virtual bool IsNull(int column) const = 0;
  virtual std::int32_t GetInt32(int column) const = 0;
  virtual std::int64_t GetInt64(int column) const = 0;
  // Decimals give the double nearest to their exact value; single-precision columns (FLOAT,
  // REAL) SingleToDouble of the stored value.
  virtual double GetDouble(int column) const = 0;
  virtual SqlDecimal GetDecimal(int column) const = 0;
  virtual bool GetBoolean(int column) const = 0;
  virtual TDateTime GetDateTime(int column) const = 0;
  // Texts as stored (CHAR keeps its blanks); decimals as their exact text with "." and the
  // column's decimals ("123456789012345.67", SqlDecimal::ToString); other kinds as Variant text.
  virtual String GetString(int column) const = 0;
  // GetString's text as a text value whose characters go into `arena` (a driver may decode
  // straight from its row buffer); Null for a Null value.
  virtual Variant GetText(int column, TextArena& arena) const;
  // Blobs whole; texts as the connection's bytes.
  virtual TBytes GetBytes(int column) const = 0;
  // Null for a Null value; else by column type: Int32 (SmallInt, Integer), Int64, Decimal as
  // SqlDecimal::ToVariant (Currency when it has at most 4 decimals and fits, else Double), Double,
  // Boolean, Date (Date, Time, TimeStamp), String (texts and Memo), bytes.
  virtual Variant GetValue(int column) const;

 protected:
  explicit SqlStatement(SqlConnection* connection);

  // The connection, or nullptr once it is gone.
  SqlConnection* Connection() const { return connection_; }
  // Raises EDatabaseError unless the connection exists.
  SqlConnection& RequireConnection() const;

  // Prepares NativeSql() on the server: fills the columns and describes every native marker
  // (DescribeMarker, or SetUnnamedMarkers when the text was not parsed). Raises on failure.
  virtual void DoPrepare() = 0;
  virtual void DoUnprepare() noexcept = 0;
  // The connection's explicit transaction is about to end: an open cursor running in it reads
  // its remaining rows (with their blobs) into memory and leaves the server.
  virtual void BufferCursor() = 0;
  // The connection closes: drop server handles (cursor, own transaction, statement); the
  // statement stays prepared in name and prepares again at the next Execute.
  virtual void ReleaseHandles() noexcept = 0;

  std::vector<SqlColumn>& MutableColumns() { return columns_; }
  // For each native marker in order, its logical parameter.
  const std::vector<int>& MarkerParams() const { return markers_; }
  // Server's description of native marker `marker`; the first marker of a parameter wins.
  void DescribeMarker(int marker, const SqlParamInfo& described);
  // Unparsed text: the server found `count` markers, one unnamed parameter each.
  void SetUnnamedMarkers(int count);
  // Prepares again after the handles were dropped: columns and descriptions are rebuilt,
  // parameter values kept. A failure leaves the columns and descriptions as they were and the
  // handles dropped, for the next Execute to prepare again.
  void Reprepare();
  // Raises EDatabaseError for a column index out of range.
  void CheckColumn(int column) const {
    if (static_cast<unsigned>(column) >= columns_.size()) ColumnIndexError(column);
  }
  // Raises EDatabaseError "Not prepared" unless Prepare succeeded.
  void CheckPrepared() const;
  // How messages name logical parameter `index`: its name, or its position from 1 when unnamed.
  String ParamLabel(int index) const;
  // Whether parameter `index` holds a text longer than the text column or parameter the server
  // described it as (FixedChar or VarChar of `size` characters; TextExceeds).
  bool ParamTextTooLong(int index) const noexcept;
  // Raises RaiseTextTooLong's EExpected for parameter `index`, naming it by ParamLabel.
  [[noreturn]] void RaiseParamTextTooLong(int index) const;
  // Raises as RaiseParamTextTooLong for the first parameter that is ParamTextTooLong.
  void CheckParamTextLengths() const;
  // For a write: raises CheckNoNul's EExpected, naming the parameter by ParamLabel, for the first
  // parameter that the statement writes (WritesParam) and whose text holds NUL.
  void CheckWrittenTextsForNul() const;
  // The same for the first parameter whose text holds NUL, whatever the statement does with it.
  void CheckParamTextsForNul() const;
  // Whether a marker of parameter `index` comes before the statement's own WHERE
  // (FindSqlWhereClause). The values after it only find rows, as the keys and original values of
  // an update do, and may be what another writer stored.
  bool WritesParam(int index) const;

 private:
  friend class SqlConnection;
  [[noreturn]] void ColumnIndexError(int column) const;
  void ResetDescription();

  SqlConnection* connection_;
  bool prepared_ = false;
  bool parseParams_ = true;
  String sql_;
  String nativeSql_;
  std::vector<SqlColumn> columns_;
  std::vector<SqlParamInfo> params_;
  std::vector<Variant> values_;
  std::vector<SqlDataType> hints_;
  std::vector<int> markers_;
  std::vector<bool> described_;
  // The connection's SchemaVersion when the server last prepared the text.
  std::uint64_t preparedSchema_ = 0;
};
