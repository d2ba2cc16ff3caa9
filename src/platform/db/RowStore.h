#pragma once
// Indexed in-memory row store: the rows behind the in-memory datasets (temporary tables,
// cached query results). Rows of Variant cells with stable ids, a change log with original
// values, multi-field indexes, key ranges and key searches.
//
// Cells live in chunks of many rows each, so adding a row allocates nothing of its own; Clear
// gives the chunks back to a small pool the stores share, which frees what it cannot keep. A row
// that goes without ever having been part of the data (an inserted row undone or deleted) leaves
// its place to the next row added, so a store that takes rows and gives them up again and again
// stays the size it was. An order is a list of rows: the natural order is kept as rows come; an
// index keeps the rows added or moved since it was last read apart and sorts them in when it is
// read (Order, searches, a unique check).
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "platform/Variant.h"
#include "platform/db/DbTypes.h"

// Bytes of freed chunk memory the stores of a process keep for later stores, at most.
inline constexpr std::size_t kRowStoreChunkPoolLimit = std::size_t{32} << 20;
// Bytes of chunk memory kept for later stores now (at most kRowStoreChunkPoolLimit).
std::size_t RowStoreChunkPoolBytes();
// Gives the memory of the cell chunks kept for later stores back to the system; the library's
// unload calls it. Chunks freed afterwards go straight back.
void ReleaseRowStoreChunks();

// Row identity (RowId, kNoRow: DbTypes.h). Ids are never reused by one store, not even after
// Clear or for a row that takes the place a row left, so a stale bookmark can never land on
// another row: a row in a place not used since the last Clear gets the next of the store's ids
// (64 bits do not run out in a process's life), one in a place taken again an id with the top bit
// set that holds its place and the count of places the store took again (31 bits: 2^31 of them
// before one comes back).

// Total order of cells used by indexes, ranges and searches: Empty and Null first (equal to
// each other), then numbers (Boolean False < True, integers, floats, currency and dates by
// value; -0 equals 0; -infinity before and +infinity after every other number; a NaN after them
// all, equal to any NaN and to nothing else), then texts (UTF-16 code units; case folded when caseInsensitive), then byte arrays.
// Returns <0, 0 or >0.
int CompareVariants(const Variant& a, const Variant& b, bool caseInsensitive);
// Texts compared as CompareVariants does: code units, case folded when asked.
int CompareText16(StringView a, StringView b, bool caseInsensitive);

struct RowIndexField {
  int column = 0;
  bool descending = false;
  bool caseInsensitive = false;
};

// The rows of an order, front to back: a view valid until the store changes. The store keeps
// a row in its orders as its slot (four bytes), the view reads the slot's id.
class RowOrder {
 public:
  using Slots = std::vector<std::uint32_t>;
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = RowId;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = RowId;
    const_iterator() = default;
    const_iterator(Slots::const_iterator at, const RowId* ids) : at_(at), ids_(ids) {}
    RowId operator*() const { return ids_[*at_]; }
    RowId operator[](difference_type n) const { return ids_[at_[n]]; }
    const_iterator& operator++() { ++at_; return *this; }
    const_iterator operator++(int) { return {at_++, ids_}; }
    const_iterator& operator--() { --at_; return *this; }
    const_iterator operator--(int) { return {at_--, ids_}; }
    const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    Slots::const_iterator at_;
    const RowId* ids_ = nullptr;
  };
  using iterator = const_iterator;
  using value_type = RowId;
  using size_type = std::size_t;

  // ids: the id of each slot's row.
  RowOrder(const Slots& slots, const RowId* ids) : slots_(&slots), ids_(ids) {}
  std::size_t size() const { return slots_->size(); }
  bool empty() const { return slots_->empty(); }
  RowId operator[](std::size_t i) const { return ids_[(*slots_)[i]]; }
  RowId front() const { return ids_[slots_->front()]; }
  RowId back() const { return ids_[slots_->back()]; }
  const_iterator begin() const { return {slots_->begin(), ids_}; }
  const_iterator end() const { return {slots_->end(), ids_}; }
  friend bool operator==(const RowOrder& a, const RowOrder& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  const Slots* slots_;
  const RowId* ids_;
};

class RowStore {
 public:
  // The natural order: rows in the order they were added, an inserted row at its place.
  // It always exists and cannot be dropped.
  static constexpr int kNaturalOrder = 0;
  // A position that is none.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  explicit RowStore(int columnCount = 0);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // ---- columns
  int ColumnCount() const { return columnCount_; }
  // Changes the column count; only an empty store accepts fewer columns (else EDatabaseError).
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
  // Adds a row just before `before` in the natural order (at the end for kNoRow), behind the
  // rows out of the order that may come back there (deleted in the change log, kept for a
  // journal, noted by a mark): no two rows ever hold one place.
  RowId InsertBefore(RowId before, std::vector<Variant> values);
  // Adds a row read from a source: unmodified, never logged.
  RowId Load(std::vector<Variant> values);
  // Loading in place: the cells of the next row (Empty, ColumnCount of them), which the caller
  // writes; LoadPending then adds the row as Load does. Until then there is no such row, and
  // PendingCells gives the same cells again, emptied.
  std::span<Variant> PendingCells();
  RowId LoadPending();
  // The cells PendingCells gave, as written since (after PendingCells only).
  std::span<const Variant> PendingValues() const {
    return {cells(nextSlot()), static_cast<std::size_t>(columnCount_)};
  }
  // Adds a row read from a source ahead of its place (unmodified, never logged): until Place gives
  // it one, it stays behind every row added otherwise, before it or after it, in the order rows
  // were loaded ahead; a row inserted before it stays ahead with it.
  RowId LoadAhead(std::vector<Variant> values);
  // Whether the row (live, or deleted in the change log) is still ahead of its place.
  bool Ahead(RowId row) const { return slot(row).seq >= kAheadSeq; }
  // Live rows ahead of their place: the last ones of the natural order.
  int AheadCount() const;
  // A row ahead of its place (live, or deleted in the change log) takes the place of the next row
  // loaded; nothing for a row that has its place.
  void Place(RowId row);
  // Every row still ahead of its place takes the next places, in their order.
  void PlaceAhead();
  // Replaces the values of a live row (logged as modified; the first change keeps the originals).
  void Update(RowId row, std::vector<Variant> values);
  // Removes a live row from every order (logged as deleted, or forgotten when the log is off
  // or the row was inserted since the last merge).
  void Delete(RowId row);

  // The row is in the orders.
  bool IsLive(RowId row) const;
  // The id names a row: live, or deleted but still in the change log.
  bool Exists(RowId row) const;
  // The values of a row (ColumnCount of them): valid until the store changes.
  std::span<const Variant> Values(RowId row) const {
    return {cells(indexOf(row)), static_cast<std::size_t>(columnCount_)};
  }
  const Variant& Value(RowId row, int column) const { return cells(indexOf(row))[column]; }
  // The values before the first logged change of the row (the current values when unchanged
  // or inserted).
  std::span<const Variant> OriginalValues(RowId row) const;
  TUpdateStatus Status(RowId row) const { return slot(row).status; }
  // Live rows.
  int Count() const { return static_cast<int>(natural_.size()); }
  // Forgets every row and the change log; indexes stay. The cell chunks go back to the shared
  // pool, which keeps at most kRowStoreChunkPoolLimit bytes of them for the next fills and frees
  // the rest. The counter restarts when asked.
  void Clear(bool resetAutoInc);
  // Forgets every row and the change log as Clear does, but keeps the storage the last fill used
  // for the next one: the chunks whose cells it took (emptied; PendingCells included, so a read
  // of no rows keeps one) and, in each list kept per row, room for as many rows as it took places,
  // no more. A store filled again with as many rows then takes no memory. Emptied again before
  // any cell was taken, it keeps what it holds.
  void Empty(bool resetAutoInc);
  // Bytes of cell memory the store holds.
  std::size_t CellBytes() const;

  // ---- change log
  // A row's pending change as it stood when a merge made it part of the data.
  struct MergedChange {
    RowId row = kNoRow;
    TUpdateStatus status = TUpdateStatus::usUnmodified;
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
  // The values of a modified row's columns (numbers from 0) become part of the data: its original
  // values take them, its other changes stay pending; left with no change the row is unmodified.
  // With a journal its original values are noted in it first. A row in any other state, and a
  // column number outside the row, are left as they are.
  void MergeColumns(RowId row, std::span<const int> columns, MergeJournal* journal = nullptr);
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

  // ---- marks: points the store can go back to (a unit of work that may fail)
  // From a mark on, the store notes the state of each row before it changes it: a write, a
  // deletion, a merge, a restored merge, a revert. Rows loaded from a source and writes made with
  // the change log off are the data, not changes of it: they are not noted and stay. While a
  // mark lives, no row takes a place another row left (that row may come back there). Marks
  // nest; ending one ends those set after it. Clear ends them all.
  using Mark = RowStoreMark;
  Mark SetMark();
  // Puts back every row changed since the mark, latest change first, as it was when the mark was
  // set: values, original values, status and place in every order, under its own id; a row added
  // since goes (its id names no row). The auto-increment counter keeps its value. Ends the mark;
  // nothing when it has ended.
  void BackToMark(const Mark& mark);
  // Ends the mark, keeping every change; nothing when it has ended.
  void DropMark(const Mark& mark);
  bool Marked() const { return !marks_.empty(); }

  // ---- indexes
  // Adds an index and returns its number. Building a unique index over rows with a repeated
  // key raises "Key violation." and adds nothing.
  int AddIndex(std::vector<RowIndexField> fields, bool unique);
  void DropIndex(int index);
  bool HasIndex(int index) const;
  const std::vector<RowIndexField>& IndexFields(int index) const { return orders_[index]->fields; }
  bool IndexUnique(int index) const { return orders_[index]->unique; }
  // The rows of an order, front to back (an index sorts in its rows added since it was last read).
  RowOrder Order(int index) const;
  // Changes whenever rows of the order may have changed position (other than rows added at the
  // end of the natural order): positions into it may then name other rows.
  std::uint64_t OrderVersion(int index) const { return orders_[index]->version; }
  // Whether row a comes before row b in the order.
  bool OrderLess(int index, RowId a, RowId b) const;
  // Compares a row with a key on the first `count` fields of an index, in index order
  // (descending fields reversed): <0 when the row sorts before the key.
  int CompareKey(int index, RowId row, const Variant* keys, int count) const;
  // Compares two rows on the index fields only.
  int CompareRows(int index, RowId a, RowId b) const;
  // The position of a live row in the order; npos when it is not there.
  std::size_t Find(int index, RowId row) const;
  // Position of the first row whose leading fields are >= keys / > keys (Order(index).size()
  // when none).
  std::size_t LowerBound(int index, const Variant* keys, int count) const;
  std::size_t UpperBound(int index, const Variant* keys, int count) const;

 private:
  friend struct RowStoreTestAccess;
  // A row's place in rows_ and ids_ (and its cells' place in the chunks). A fill of 2^32 rows
  // would not fit in memory; commitPending refuses one at kNoSlot all the same.
  using Slot = std::uint32_t;
  using Slots = RowOrder::Slots;
  static constexpr Slot kNoSlot = std::numeric_limits<Slot>::max();

  struct Row {
    std::unique_ptr<std::vector<Variant>> original;
    std::int64_t seq = 0;  // position in the natural order
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    bool live = false;
    bool present = false;
  };
  // A place as it was before a change made under a mark.
  struct Note {
    Slot slot = 0;
    RowId id = kNoRow;  // kNoRow: a place first used under the mark
    Row row;
    std::vector<Variant> cells;
  };
  struct Index {
    std::vector<RowIndexField> fields;
    bool unique = false;
    // Sorted rows, and the rows added or moved since the order was last read.
    mutable Slots rows;
    mutable Slots pending;
    mutable std::uint64_t version = 0;
    Index(std::vector<RowIndexField> f, bool u) : fields(std::move(f)), unique(u) {}
  };
  // A key for a search on the leading fields of an index. `after` false sorts the probe
  // before every row whose leading fields equal the key, true after all of them.
  struct KeyProbe {
    const Variant* values = nullptr;
    int count = 0;
    bool after = false;
  };
  // Orders rows by the index fields, ties by natural order, so every order is strict.
  class SlotLess {
   public:
    SlotLess(const RowStore* store, const std::vector<RowIndexField>* fields) : store_(store), fields_(fields) {}
    bool operator()(Slot a, Slot b) const;
    bool operator()(Slot a, const KeyProbe& b) const;
    bool operator()(const KeyProbe& a, Slot b) const;

   private:
    const RowStore* store_;
    const std::vector<RowIndexField>* fields_;
  };
  // Rows a chunk of cells holds.
  static constexpr std::size_t kChunkRows = 256;
  // Rows ahead of their place are numbered from here in the natural order: far above the numbers
  // the rows loaded or added in a store's life take.
  static constexpr std::int64_t kAheadSeq = std::int64_t{1} << 62;
  // The cells of kChunkRows rows. The memory comes from, and goes back to, a bounded pool the
  // stores share, so a query opened again does not take fresh pages from the system.
  class Chunk {
   public:
    explicit Chunk(std::size_t cells);
    ~Chunk();
    Chunk(Chunk&& other) noexcept
        : cells_(std::exchange(other.cells_, nullptr)), count_(std::exchange(other.count_, 0)) {}
    Chunk& operator=(Chunk&& other) noexcept {
      std::swap(cells_, other.cells_);
      std::swap(count_, other.count_);
      return *this;
    }
    Variant* get() const { return cells_; }
    Variant& operator[](std::size_t i) const { return cells_[i]; }
    // Ends the values of the first `written` cells, the others holding none (Empty or Null),
    // and gives the memory back: the chunk holds no cells after.
    void Release(std::size_t written) noexcept;

   private:
    Variant* cells_;
    std::size_t count_;
  };

  int compareRows(const std::vector<RowIndexField>& fields, Slot a, Slot b) const;
  int compareKey(const std::vector<RowIndexField>& fields, Slot row, const Variant* keys, int count) const;
  std::size_t bound(int index, const Variant* keys, int count, bool after) const;
  // Sorts an index's pending rows into its order.
  void settle(const Index& index) const;
  SlotLess lessOf(const Index& index) const { return SlotLess(this, &index.fields); }

  // The place an id names: its own for a place taken again, else the id less base_ (past the
  // slots for an id of an earlier fill). Whether the place still holds that id's row is for
  // the caller to see (ids_).
  std::size_t indexOf(RowId id) const {
    return (id >> 63) != 0 ? static_cast<std::size_t>(id & 0xFFFFFFFFu) : id - base_;
  }
  // The slot of an id the store holds.
  Slot slotOf(RowId id) const { return static_cast<Slot>(indexOf(id)); }
  RowId idOf(Slot s) const { return ids_[s]; }
  const Row& slot(RowId id) const { return rows_[indexOf(id)]; }
  Row& slot(RowId id) { return rows_[indexOf(id)]; }
  const Variant* cells(std::size_t slotIndex) const {
    return chunks_[slotIndex / kChunkRows].get() + (slotIndex % kChunkRows) * static_cast<std::size_t>(columnCount_);
  }
  Variant* cells(std::size_t slotIndex) {
    return const_cast<Variant*>(static_cast<const RowStore*>(this)->cells(slotIndex));
  }
  Variant* cellsOf(RowId id) { return cells(indexOf(id)); }
  const Row& checkedSlot(RowId id) const;
  Row& checkedSlot(RowId id);
  // The chunk that holds the cells of slot `index` exists.
  void ensureChunk(std::size_t index);
  // The slot the next row goes to: the last place left free, else (or under a mark) a new one.
  std::size_t nextSlot() const { return free_.empty() || Marked() ? rows_.size() : free_.back(); }
  RowId addRow(std::span<Variant> values, std::int64_t seq, TUpdateStatus status);
  // Adds the row written into PendingCells.
  RowId commitPending(std::int64_t seq, TUpdateStatus status);
  // The values a row would hold: padded or cut to the column count, Empty as Null, the
  // auto-increment column filled.
  void normalize(std::vector<Variant>& values) const;
  void applyAutoInc(Variant* values) const;
  void noteAutoInc(const Variant* values);
  // Raises "Key violation." when `values` would repeat the key of another row (other than the
  // slot `self`, kNoSlot for none) in a unique index.
  void checkUnique(const Variant* values, Slot self) const;
  bool keyChanged(const Index& index, const Variant* a, const Variant* b) const;
  void linkRow(Slot s);
  void unlinkRow(Slot s);
  void linkIndex(Index& index, Slot s);
  void unlinkIndex(Index& index, Slot s);
  // Replaces a live row's cells, moving it in every index whose key changed.
  void replaceCells(RowId id, std::vector<Variant>& values);
  // Takes a row out of the store. Its place is free for the next row, unless keepPlace: a
  // merged deletion keeps it, for RestoreMerged to bring the row back there.
  void dropRow(RowId id, bool keepPlace = false);
  void setStatus(RowId id, TUpdateStatus status);
  // Under a mark: notes the state of the place before a change (a place about to be used for
  // the first time notes that).
  void note(Slot s) {
    if (Marked()) noteSlot(s);
  }
  void noteSlot(Slot s);
  // Puts a noted place back as it was.
  void restore(Note& noted);
  void renumber();
  // The place number of a row added just before `before`.
  std::int64_t seqBefore(RowId before);
  // Gives a row another place number; its position in an order changes only where it must.
  void reseq(Slot s, std::int64_t seq);
  std::size_t naturalPosition(Slot s) const;
  // Lays the cells out again for another column count.
  void relayout(int count);
  // Gives back the chunks from number `first` on, ending only the values of places below reach_.
  void releaseChunks(std::size_t first);
  // What Clear and Empty both do once the rows' storage is dealt with: the rows' ids go on from
  // the last one, the orders change, the change log and the marks end, no cell counts as taken.
  void forgetRows(bool resetAutoInc);

  int columnCount_ = 0;
  int autoIncColumn_ = -1;
  std::int64_t autoInc_ = 1;
  bool logChanges_ = true;
  RowId base_ = 0;  // id of rows_[0] when the place was first used since the last Clear
  std::vector<Row> rows_;
  // The id of each slot's row (of a dropped row whose place is kept too); kNoRow for a free one.
  std::vector<RowId> ids_;
  // Free places, the last one left on top.
  std::vector<Slot> free_;
  // Places taken again since the store was made.
  std::uint64_t retaken_ = 0;
  std::vector<Chunk> chunks_;
  // The places whose cells were handed out since the store was last emptied: the rows' and the
  // one PendingCells gave last (a read's look past its last row). Every cell from there on is
  // Empty or Null.
  std::size_t reach_ = 0;
  Slots natural_;                                // by seq
  std::vector<std::unique_ptr<Index>> orders_;  // [0] stands for the natural order; dropped ones are null
  int uniqueIndexes_ = 0;
  std::set<RowId> changed_;
  // Rows whose deletion a merge noted in a journal: out of the store, their place kept for
  // RestoreMerged.
  std::set<RowId> kept_;
  std::int64_t lastSeq_ = 0;
  // The place number of the last row loaded ahead; kAheadSeq when none.
  std::int64_t lastAheadSeq_ = kAheadSeq;
  // The live marks' serials, oldest first, and the notes taken since the first of them.
  std::vector<std::uint64_t> marks_;
  std::vector<Note> notes_;
  std::uint64_t lastMark_ = 0;
};

// A position in one order of a store, optionally limited to an inclusive key range on the
// leading index fields. The position is a row or one of the two cracks (before the first row,
// after the last). The cursor survives changes of the store: when rows of its order move it
// finds its row again.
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
  std::size_t rangeBegin() const;
  std::size_t rangeEnd() const;
  // The order's rows, with the position of the current row brought up to date.
  RowOrder sync() const;

  const RowStore* store_ = nullptr;
  int order_ = RowStore::kNaturalOrder;
  bool hasRange_ = false;
  std::vector<Variant> start_, end_;
  Where where_ = Where::kBefore;
  RowId row_ = kNoRow;
  mutable std::size_t pos_ = 0;
  mutable std::uint64_t version_ = 0;
};
