#pragma once
// An ODBC statement (internal to the driver; created by OdbcConnection).
#include <deque>
#include <vector>

#include "framework/data/drivers/OdbcConnection.h"
#include "framework/data/drivers/OdbcSupport.h"
#include "framework/data/drivers/SqlStatement.h"

class OdbcStatement : public SqlStatement {
 public:
  explicit OdbcStatement(OdbcConnection* connection);
  ~OdbcStatement() override;

  void Execute() override;
  std::int64_t RowsAffected() const override { return rowsAffected_; }
  bool CursorOpen() const override { return cursorOpen_ || !buffered_.empty(); }
  bool Fetch() override;
  void CloseCursor() noexcept override;

  bool IsNull(int column) const override;
  std::int32_t GetInt32(int column) const override;
  std::int64_t GetInt64(int column) const override;
  double GetDouble(int column) const override;
  SqlDecimal GetDecimal(int column) const override;
  bool GetBoolean(int column) const override;
  TDateTime GetDateTime(int column) const override;
  String GetString(int column) const override;
  TBytes GetBytes(int column) const override;
  // Decimals beyond 64 bits give a Double instead of failing.
  Variant GetValue(int column) const override;

 protected:
  void DoPrepare() override;
  void DoUnprepare() noexcept override;
  void BufferCursor() override;
  void ReleaseHandles() noexcept override;

 private:
  // One value of the current row, in the form it was read in.
  struct Cell {
    bool null = true;
    std::int64_t integer = 0;  // integer kinds and Boolean
    double number = 0;         // Double, and dates and times as TDateTime
    String text;               // texts; decimals as their exact text
    TBytes bytes;              // blobs
  };
  using Row = std::vector<Cell>;
  // A parameter value in the form bound to its marker.
  struct Bound {
    std::vector<char> data;
    SQLLEN indicator = 0;
  };

  OdbcConnection& Conn() const;
  SQLHSTMT Handle() const { return static_cast<SQLHSTMT>(stmt_); }
  [[noreturn]] void Raise(StringView what) const;
  void DescribeColumns();
  // Refuses, before they reach a statement that stores them (StoresParamTexts), texts longer than
  // their described column or parameter, texts holding NUL and characters a column of a code page
  // cannot hold. Any other statement is refused only a text holding NUL (CheckParamTextsForNul).
  void CheckStoredTexts() const;
  void BindParams();
  void BindOne(SQLUSMALLINT number, Bound& bound, const Variant& value, SqlDataType type, const SqlParamInfo& info);
  void ReadRow(Row& row);
  void ReadAll(std::deque<Row>& rows);
  void EndCursor() noexcept;
  void FreeHandle() noexcept;
  const Cell& CellOf(int column) const;

  void* stmt_ = nullptr;  // SQLHSTMT
  std::vector<Bound> bound_;
  bool cursorOpen_ = false;  // results pending on the server
  std::deque<Row> buffered_;
  Row row_;
  bool hasRow_ = false;
  std::vector<bool> singleColumns_;  // per column: read as a single-precision float
  std::int64_t rowsAffected_ = 0;
  bool storesTexts_ = false;  // StoresParamTexts of the text
  // Per native marker: described as a text of a code page (CHAR or VARCHAR, not NCHAR or NVARCHAR).
  std::vector<bool> codePageText_;
};
