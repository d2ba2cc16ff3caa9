#pragma once
// A Firebird statement (internal to the driver; created by FirebirdConnection).
#include <deque>
#include <vector>

#include "framework/data/drivers/FirebirdConnection.h"
#include "framework/data/drivers/FirebirdSupport.h"
#include "framework/data/drivers/SqlStatement.h"

class FirebirdStatement : public SqlStatement {
 public:
  explicit FirebirdStatement(FirebirdConnection* connection);
  ~FirebirdStatement() override;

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
  Variant GetText(int column, TextArena& arena) const override;
  TBytes GetBytes(int column) const override;

  // What a marker's text is to its statement, by the words before the marker.
  enum class MarkerUse : std::uint8_t {
    Compared,  // a value compared, stored or passed: blanks past its size mean nothing
    Pattern,   // after LIKE (NOT LIKE too) or SIMILAR TO: its blanks and wildcards are part of it
    Searched,  // after STARTING [WITH] or CONTAINING: its blanks are part of it
  };

 protected:
  void DoPrepare() override;
  void DoUnprepare() noexcept override;
  void BufferCursor() override;
  void ReleaseHandles() noexcept override;

 private:
  // Where a column lives in the row buffer.
  struct Slot {
    std::size_t data = 0;  // offset of the value
    std::size_t null = 0;  // offset of the null indicator (short)
    short sqltype = 0;     // without the nullable bit
    short sqllen = 0;
    short sqlscale = 0;
    short sqlsubtype = 0;
    int blobIndex = -1;  // index into the blob cache for blob columns
    bool nullable = true;  // as described (the row asks for an indicator on every column)
  };
  // A row read ahead of the caller (cursor buffered before its transaction ended).
  struct BufferedRow {
    std::vector<char> data;
    std::vector<RawByteString> blobs;  // one per blob column, read whole
  };

  FirebirdConnection& Conn() const;
  XSQLDA* Output() { return reinterpret_cast<XSQLDA*>(outDa_.data()); }
  XSQLDA* Input() { return reinterpret_cast<XSQLDA*>(inDa_.data()); }
  RawByteString EncodedText(StringView sql) const;
  // Prepares `text` on the server and describes it (PrepareOnServer), for the caller too.
  void Describe(isc_tr_handle* tr, const RawByteString& text);
  // Prepares `text` on the server: its statement type, the parameter slots and the row layout.
  void PrepareOnServer(isc_tr_handle* tr, const RawByteString& text);
  // markerUses_ of the described text.
  void DescribeMarkerUses();
  // Whether the text bound at `marker` needs a marker wider than described: a text too long for
  // it, or a pattern or searched text longer than its size by its blanks at the end.
  bool NeedsWidening(std::size_t marker) const;
  // With `widen`: prepares the text with every marker that NeedsWidening cast to a text that
  // takes what it binds there (WidenedSql); a text that cannot be widened so raises the refusal
  // of the first text too long. Without: prepares the described text again.
  void PrepareWidened(isc_tr_handle* tr, bool widen);
  // NativeSql with the markers that NeedsWidening cast, and comparedLimit_ for them: a compared or
  // searched marker binds the text's ComparedPart (limit + 1 characters, at any length of the
  // text); a pattern binds it whole. "" when its markers cannot be told.
  String WidenedSql();
  [[noreturn]] void RaiseFirstTextTooLong() const;
  // Raises for a failed execution or fetch: a refusal of the text it could not take (see
  // Execute), else the server's error.
  [[noreturn]] void RaiseFailure(const ISC_STATUS* status) const;
  void LayOutRow();
  void BindParams(isc_tr_handle* tr);
  void BindOne(std::size_t marker, XSQLVAR& var, const Variant& value, SqlDataType hint, isc_tr_handle* tr);
  void ReadRowsAffected();
  // The current row's blobs, read whole into the cache (before their transaction ends).
  void CacheBlobs();
  BufferedRow SaveRow();
  void LoadRow(BufferedRow&& row);
  // Closes the server cursor and ends its own transaction (commit when `ok`).
  void EndCursor(bool ok) noexcept;
  void FreeHandle() noexcept;
  [[noreturn]] void Raise(const ISC_STATUS* status) const;
  void CheckRow(int column) const;

  const Slot& SlotOf(int column) const { return slots_[static_cast<std::size_t>(column)]; }
  const char* DataOf(const Slot& slot) const { return row_.data() + slot.data; }
  bool NullAt(const Slot& slot) const;
  const RawByteString& BlobOf(int column, const Slot& slot) const;
  String TextOf(int column, const Slot& slot) const;
  SqlDecimal ScaledOf(const Slot& slot) const;

  isc_stmt_handle stmt_ = 0;
  int stmtType_ = 0;
  std::vector<std::int64_t> outDa_;  // XSQLDA storage, 8-byte aligned
  std::vector<std::int64_t> inDa_;
  std::vector<Slot> slots_;
  std::vector<Slot> inSlots_;  // parameters as the server described them
  std::vector<char> row_;
  int blobColumns_ = 0;
  std::vector<RawByteString> inStore_;  // parameter values in native form
  std::vector<short> inNull_;

  bool cursorOpen_ = false;  // a server cursor is open
  bool ownTransaction_ = false;
  isc_tr_handle cursorTr_ = 0;
  std::deque<BufferedRow> buffered_;
  bool hasRow_ = false;
  // Blob contents of the current row; valid where blobCached_ is set.
  mutable std::vector<RawByteString> blobCache_;
  mutable std::vector<char> blobCached_;
  std::int64_t rowsAffected_ = 0;
  // The server holds a text other than the described one (PrepareWidened).
  bool widened_ = false;
  // Per marker of the widened text: the described size whose ComparedPart of the value it binds;
  // 0: the value as it is.
  std::vector<int> comparedLimit_;
  // Per marker of the described text.
  std::vector<MarkerUse> markerUses_;
};
