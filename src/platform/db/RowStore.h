#pragma once
// Indexed in-memory row store: the rows behind the in-memory datasets (temporary tables,
// cached query results). Rows of Variant cells with stable ids, a change log with original
// values, multi-field indexes, key ranges and key searches.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/Variant.h"
#include "platform/db/DbTypes.h"

// Row identity. Ids are never reused by one store, not even after Clear, so a stale
// bookmark can never land on another row.
using RowId = std::uint32_t;
inline constexpr RowId kNoRow = 0xFFFFFFFFu;

// Total order of cells used by indexes, ranges and searches: Empty and Null first (equal to
// each other), then numbers (Boolean False < True, integers, floats, currency and dates by
// value), then texts (UTF-16 code units; case folded when caseInsensitive), then byte arrays.
// Returns <0, 0 or >0.
int CompareVariants(const Variant& a, const Variant& b, bool caseInsensitive);
// Texts compared as CompareVariants does: code units, case folded when asked.
int CompareText16(StringView a, StringView b, bool caseInsensitive);

struct RowIndexField {
  int column = 0;
  bool descending = false;
  bool caseInsensitive = false;
};

class RowStore;

// A key for a search on the leading fields of an index. `after` false sorts the probe
// before every row whose leading fields equal the key, true after all of them.
struct RowKeyProbe {
  const Variant* values = nullptr;
  int count = 0;
  bool after = false;
  // The texts of the text keys (same positions; may be null), so they are copied only once.
  const String* texts = nullptr;
};

// Orders rows by the index fields, ties by natural order, so every order is strict.
class RowOrderLess {
 public:
  using is_transparent = void;
  RowOrderLess(const RowStore* store, const std::vector<RowIndexField>* fields)
      : store_(store), fields_(fields) {}
  bool operator()(RowId a, RowId b) const;
  bool operator()(RowId a, const RowKeyProbe& b) const;
  bool operator()(const RowKeyProbe& a, RowId b) const;

 private:
  const RowStore* store_;
  const std::vector<RowIndexField>* fields_;
};
using RowOrder = std::set<RowId, RowOrderLess>;

class RowStore {
 public:
  // The natural order: rows in the order they were added, an inserted row at its place.
  // It always exists and cannot be dropped.
  static constexpr int kNaturalOrder = 0;

  explicit RowStore(int columnCount = 0);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // ---- columns
  int ColumnCount() const { return columnCount_; }
  // Changes the column count; only an empty store accepts it (else EDatabaseError).
  void SetColumnCount(int count);
  // A row added with this column Null or Empty gets the next counter value (Int32), starting
  // at 1; a row added with a number at or above the counter moves the counter past it. -1: none.
  void SetAutoIncColumn(int column);
  int AutoIncColumn() const { return autoIncColumn_; }
  std::int64_t NextAutoIncValue() const { return autoInc_; }

  // ---- rows. Values are padded or cut to the column count. A write that would give a unique
  // index two rows with the same key raises EDatabaseError "Key violation." and changes nothing.
  // Adds a row at the end of the natural order (logged as inserted).
  RowId Append(std::vector<Variant> values);
  // Adds a row just before `before` in the natural order (at the end for kNoRow).
  RowId InsertBefore(RowId before, std::vector<Variant> values);
  // Adds a row read from a source: unmodified, never logged.
  RowId Load(std::vector<Variant> values);
  // Replaces the values of a live row (logged as modified; the first change keeps the originals).
  void Update(RowId row, std::vector<Variant> values);
  // Removes a live row from every order (logged as deleted, or forgotten when the log is off
  // or the row was inserted since the last merge).
  void Delete(RowId row);

  // The row is in the orders.
  bool IsLive(RowId row) const;
  // The id names a row: live, or deleted but still in the change log.
  bool Exists(RowId row) const;
  const std::vector<Variant>& Values(RowId row) const { return slot(row).values; }
  const Variant& Value(RowId row, int column) const { return slot(row).values[column]; }
  // The values before the first logged change of the row (the current values when unchanged
  // or inserted).
  const std::vector<Variant>& OriginalValues(RowId row) const;
  TUpdateStatus Status(RowId row) const { return slot(row).status; }
  // Live rows.
  int Count() const { return static_cast<int>(orders_[kNaturalOrder]->rows.size()); }
  // Forgets every row and the change log; indexes stay. The counter restarts when asked.
  void Clear(bool resetAutoInc);

  // ---- change log
  // A row's pending change as it stood when a merge made it part of the data.
  struct MergedChange {
    RowId row = kNoRow;
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    std::int64_t seq = 0;
    std::vector<Variant> values;  // deleted rows only: the row (the merge forgets it)
    std::unique_ptr<std::vector<Variant>> original;
  };
  using MergeJournal = std::vector<MergedChange>;

  void SetLogChanges(bool on) { logChanges_ = on; }
  bool LogChanges() const { return logChanges_; }
  // Rows whose status is not unmodified.
  int ChangeCount() const { return static_cast<int>(changed_.size()); }
  // Changed rows (deleted ones included) in natural order.
  std::vector<RowId> ChangedRows() const;
  // Makes every change part of the data: inserted and modified rows become unmodified,
  // deleted rows are forgotten. With a journal, each merged change is noted in it first.
  void MergeChanges(MergeJournal* journal = nullptr);
  void MergeRow(RowId row, MergeJournal* journal = nullptr);
  // Makes the changes a journal noted pending again, latest first, over what was done to
  // those rows since: an inserted row is inserted again (forgotten when deleted since), a
  // modified row is modified again against its first original values (deleted since: deleted
  // against them), a deleted row comes back deleted. Values stay as they are now. Rows the
  // store no longer holds are skipped. Empties the journal.
  void RestoreMerged(MergeJournal& journal);
  // Undoes every change: inserted rows go, modified rows get their originals back, deleted
  // rows come back.
  void CancelChanges();
  void RevertRow(RowId row);

  // ---- indexes
  // Adds an index and returns its number. Building a unique index over rows with a repeated
  // key raises "Key violation." and adds nothing.
  int AddIndex(std::vector<RowIndexField> fields, bool unique);
  void DropIndex(int index);
  bool HasIndex(int index) const;
  const std::vector<RowIndexField>& IndexFields(int index) const { return orders_[index]->fields; }
  bool IndexUnique(int index) const { return orders_[index]->unique; }
  const RowOrder& Order(int index) const { return orders_[index]->rows; }
  // Changes whenever a row leaves the order (iterators into it may then be invalid).
  std::uint64_t OrderVersion(int index) const { return orders_[index]->version; }
  // Compares a row with a key on the first `count` fields of an index, in index order
  // (descending fields reversed): <0 when the row sorts before the key.
  int CompareKey(int index, RowId row, const Variant* keys, int count) const;
  // Compares two rows on the index fields only.
  int CompareRows(int index, RowId a, RowId b) const;
  RowOrder::const_iterator Find(int index, RowId row) const;
  // First row whose leading fields are >= keys / > keys.
  RowOrder::const_iterator LowerBound(int index, const Variant* keys, int count) const;
  RowOrder::const_iterator UpperBound(int index, const Variant* keys, int count) const;

 private:
  friend class RowOrderLess;
  struct Row {
    std::vector<Variant> values;
    // Copies of the texts of indexed columns (by text slot), so comparisons need no copies.
    std::vector<String> text;
    std::unique_ptr<std::vector<Variant>> original;
    std::int64_t seq = 0;  // position in the natural order
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    bool live = false;
    bool present = false;
  };
  struct Index {
    std::vector<RowIndexField> fields;
    bool unique = false;
    RowOrder rows;
    std::uint64_t version = 0;
    Index(const RowStore* store, std::vector<RowIndexField> f, bool u);
  };

  int compareRows(const std::vector<RowIndexField>& fields, const Row& a, const Row& b) const;
  int compareKey(const std::vector<RowIndexField>& fields, const Row& row, const Variant* keys, int count,
                 const String* keyTexts = nullptr) const;
  RowOrder::const_iterator bound(int index, const Variant* keys, int count, bool after) const;
  void fillText(Row& row) const;
  void addTextSlot(int column);

  const Row& slot(RowId id) const { return rows_[id - base_]; }
  Row& slot(RowId id) { return rows_[id - base_]; }
  const Row& checkedSlot(RowId id) const;
  Row& checkedSlot(RowId id);
  RowId addRow(std::vector<Variant> values, std::int64_t seq, TUpdateStatus status);
  void normalize(std::vector<Variant>& values);
  void applyAutoInc(std::vector<Variant>& values);
  // Raises "Key violation." when `values` would repeat the key of another row in a unique index.
  void checkUnique(const std::vector<Variant>& values, RowId self) const;
  bool keyChanged(const Index& index, const std::vector<Variant>& a, const std::vector<Variant>& b) const;
  void linkRow(RowId id);
  void unlinkRow(RowId id);
  void dropRow(RowId id);
  void setStatus(RowId id, TUpdateStatus status);
  void renumber();
  std::int64_t seqBefore(RowId before);

  int columnCount_ = 0;
  int autoIncColumn_ = -1;
  std::int64_t autoInc_ = 1;
  bool logChanges_ = true;
  RowId base_ = 0;  // id of rows_[0]
  std::vector<Row> rows_;
  std::vector<std::unique_ptr<Index>> orders_;  // [0] is the natural order; dropped ones are null
  std::set<RowId> changed_;
  std::int64_t lastSeq_ = 0;
  // Column -> slot in Row::text for columns that some index uses, else -1.
  std::vector<int> textSlot_;
  int textSlots_ = 0;
};

// A position in one order of a store, optionally limited to an inclusive key range on the
// leading index fields. The position is a row or one of the two cracks (before the first row,
// after the last). The cursor survives changes of the store: when rows leave its order it
// finds its row again by key.
class RowCursor {
 public:
  explicit RowCursor(const RowStore* store = nullptr);
  void Attach(const RowStore* store);
  const RowStore* Store() const { return store_; }

  // Switches to another order, staying on the current row when it is in the new order/range.
  void SetOrder(int index);
  int OrderIndex() const { return order_; }
  // Limits the cursor to rows whose leading fields lie between start and end (inclusive),
  // compared on as many fields as each list holds; goes to the crack before the first row.
  void SetRange(std::vector<Variant> start, std::vector<Variant> end);
  void CancelRange();
  bool HasRange() const { return hasRange_; }
  bool InRange(RowId row) const;

  void BeforeFirst();
  void AfterLast();
  // Moves one row; returns the row reached or kNoRow (the cursor then sits on the crack).
  RowId Next();
  RowId Prior();
  // The current row, kNoRow on a crack.
  RowId Current() const;
  bool OnCrackBefore() const { return where_ == Where::kBefore; }
  bool OnCrackAfter() const { return where_ == Where::kAfter; }
  // Goes to a row; false (cursor unchanged) when it is not live or not in the range.
  bool SetTo(RowId row);
  // First row in range whose leading fields are >= keys; kNoRow when none (cursor unchanged).
  RowId SeekFirst(const Variant* keys, int count) const;
  // Last row in range.
  RowId LastInRange() const;
  // 1-based position of the current row among the rows in range; 0 on a crack.
  int Position() const;
  // The row at a 1-based position in range; kNoRow outside.
  RowId RowAt(int position) const;
  // Rows in range.
  int Count() const;

 private:
  enum class Where { kBefore, kOn, kAfter };
  RowOrder::const_iterator rangeBegin() const;
  RowOrder::const_iterator rangeEnd() const;
  void sync() const;

  const RowStore* store_ = nullptr;
  int order_ = RowStore::kNaturalOrder;
  bool hasRange_ = false;
  std::vector<Variant> start_, end_;
  Where where_ = Where::kBefore;
  RowId row_ = kNoRow;
  mutable RowOrder::const_iterator it_{};
  mutable std::uint64_t version_ = 0;
};
