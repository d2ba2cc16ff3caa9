/*
 * Keeps a table of variant cells in memory, with several sort orders over the same rows, a log of
 * changes against the loaded data, and marks to go back to. Rows live in numbered slots whose
 * cells sit in fixed-size chunks; a RowId names one use of a slot, and the orders are lists of
 * slots. New index entries wait in a pending list, so code that reads an index order must call
 * settle first. Cursors remember a row and an order version, and look the row up again when the
 * version has moved.
 */
#include "platform/db/RowStore.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <new>

#include "platform/Exceptions.h"

namespace {

// Freed chunk memory kept for the next stores, by size: a query filled again reuses pages
// already mapped instead of faulting fresh ones in (the allocator hands big frees back to the
// system). Bounded, so a large result does not stay held. Constant-initialised, so it is there
// before and after every store of every static object.
class ChunkPool {
 public:
  constexpr ChunkPool() = default;

  // Reuses a block only when a bin holds exactly this size, the one given last first; otherwise it
  // allocates. The memory is raw, so the caller must construct its objects in it.
  void* Take(std::size_t bytes) {
    if (bytes >= sizeof(FreeBlock)) {
      std::lock_guard<std::mutex> lock(mutex_);
      for (Bin& bin : bins_) {
        if (bin.bytes != bytes || !bin.head) continue;
        FreeBlock* block = bin.head;
        bin.head = block->next;
        held_ -= bytes;
        return block;
      }
    }
    return ::operator new(bytes);
  }

  // Keeps the block when the pool is open, the limit allows it and a bin can take its size;
  // otherwise frees it. The objects in it must be destroyed already, because a list link is
  // written over its start.
  void Give(void* memory, std::size_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!closed_ && bytes >= sizeof(FreeBlock) && held_ + bytes <= kRowStoreChunkPoolLimit) {
        Bin* target = nullptr;
        // A bin already used for this size wins over an empty one, so one size never spreads over
        // two bins. When the bins all hold blocks of other sizes, target stays null and the block
        // is freed.
        for (Bin& bin : bins_) {
          if (bin.bytes == bytes) {
            target = &bin;
            break;
          }
          if (!target && !bin.head) target = &bin;
        }
        if (target) {
          target->bytes = bytes;
          target->head = new (memory) FreeBlock{target->head};
          held_ += bytes;
          return;
        }
      }
    }
    ::operator delete(memory);
  }

  std::size_t Held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }

  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Closing is final: blocks given later are freed at once, so nothing builds up after the
    // release. Take still works, by allocating.
    closed_ = true;
    for (Bin& bin : bins_) {
      while (bin.head) ::operator delete(std::exchange(bin.head, bin.head->next));
      bin.bytes = 0;
    }
    held_ = 0;
  }

 private:
  // The link lives inside the freed block itself, which is why smaller blocks cannot be kept.
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Bin {
    std::size_t bytes = 0;
    FreeBlock* head = nullptr;
  };
  std::mutex mutex_;
  Bin bins_[8];
  std::size_t held_ = 0;
  bool closed_ = false;
};

constinit ChunkPool chunkPool;

// Rows added at the end are this far apart in the natural order, so rows inserted between
// two others find room without renumbering most of the time.
constexpr std::int64_t kSeqStep = std::int64_t{1} << 16;

// Upper-cases ASCII and Latin-1 letters, so é (0xE9) becomes É (0xC9). Other characters stay as
// they are, ÿ (0xFF) among them, whose capital lies outside Latin-1.
Char FoldCase(Char c) {
  if (c >= u'a' && c <= u'z') return static_cast<Char>(c - 32);
  // Latin-1 lower-case letters (à..þ without ÷).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<Char>(c - 32);
  return c;
}

// 0: Empty/Null, 1: numbers, 2: texts, 3: byte arrays.
int KindRank(VarKind k) {
  switch (k) {
    case VarKind::Empty:
    case VarKind::Null:
      return 0;
    case VarKind::String:
      return 2;
    case VarKind::Bytes:
      return 3;
    default:
      return 1;
  }
}

bool IsIntegral(VarKind k) { return k == VarKind::Int32 || k == VarKind::Int64 || k == VarKind::Boolean; }

std::int64_t IntegralValue(const Variant& v) {
  // Booleans sort False before True (the Variant's numeric True is -1).
  if (v.Kind() == VarKind::Boolean) return v.ToBool() ? 1 : 0;
  return v.ToInt64();
}

template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

[[noreturn]] void KeyViolation() { throw EDatabaseError(u"Key violation."); }

}  // namespace

int CompareText16(StringView a, StringView b, bool caseInsensitive) {
  if (!caseInsensitive) {
    // Reduced to -1, 0 or 1 because callers negate the result for descending fields, and the
    // smallest int cannot be negated.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    Char x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part the shorter text comes first: "AB" before "ABC".
  return Sign(a.size(), b.size());
}

int CompareVariants(const Variant& a, const Variant& b, bool caseInsensitive) {
  const VarKind ka = a.Kind(), kb = b.Kind();
  const int ra = KindRank(ka), rb = KindRank(kb);
  // Values of different ranks never compare equal: the number 5 sorts before the text "5", and
  // Null before both.
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0:
      return 0;
    case 1: {
      // Whole numbers compare as 64-bit integers: as doubles, 9007199254740993 and
      // 9007199254740992 would look equal.
      if (IsIntegral(ka) && IsIntegral(kb)) return Sign(IntegralValue(a), IntegralValue(b));
      if (ka == VarKind::Currency && kb == VarKind::Currency) return Sign(a.ToCurrency().Raw(), b.ToCurrency().Raw());
      double x = ka == VarKind::Boolean ? (a.ToBool() ? 1.0 : 0.0) : a.ToDouble();
      double y = kb == VarKind::Boolean ? (b.ToBool() ? 1.0 : 0.0) : b.ToDouble();
      if (x < y) return -1;
      if (y < x) return 1;
      // Equal, -0 and 0 included (one number); else a NaN, which sorts after every number, the
      // infinities included, and equals only a NaN: an index holding one stays in order.
      if (x == y) return 0;
      // Reached only when a NaN is involved: NaN against 5 gives 1 - 0 = 1, and NaN against NaN
      // gives 1 - 1 = 0.
      return static_cast<int>(std::isnan(x)) - static_cast<int>(std::isnan(y));
    }
    case 2:
      return CompareText16(a.TextView(), b.TextView(), caseInsensitive);
    default: {
      const TBytes x = a.ToBytes(), y = b.ToBytes();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
  }
}

// ---- comparisons

namespace {

// Two cells of an index: texts (the common key) compared straight, the rest by kind.
inline int CompareCells(const Variant& a, const Variant& b, bool caseInsensitive) {
  if (a.Kind() == VarKind::String && b.Kind() == VarKind::String)
    return CompareText16(a.TextView(), b.TextView(), caseInsensitive);
  return CompareVariants(a, b, caseInsensitive);
}

}  // namespace

// Fields are compared in key order and the first difference decides, with its sign flipped for a
// descending field. Rows that tie give 0; SlotLess then separates them.
int RowStore::compareRows(const std::vector<RowIndexField>& fields, Slot a, Slot b) const {
  const Variant* x = cells(a);
  const Variant* y = cells(b);
  for (const RowIndexField& f : fields) {
    const int c = CompareCells(x[f.column], y[f.column], f.caseInsensitive);
    if (c != 0) return f.descending ? -c : c;
  }
  return 0;
}

// Compares only the leading fields for which keys are given, so a single key matches each row with
// that value in the first field. Keys beyond the index's fields are ignored, and a count of 0
// matches every row.
int RowStore::compareKey(const std::vector<RowIndexField>& fields, Slot row, const Variant* keys, int count) const {
  const int n = std::min<int>(count, static_cast<int>(fields.size()));
  const Variant* values = cells(row);
  for (int i = 0; i < n; ++i) {
    const RowIndexField& f = fields[i];
    const int c = CompareCells(values[f.column], keys[i], f.caseInsensitive);
    if (c != 0) return f.descending ? -c : c;
  }
  return 0;
}

// ---- SlotLess

bool RowStore::SlotLess::operator()(Slot a, Slot b) const {
  const int c = store_->compareRows(*fields_, a, b);
  if (c != 0) return c < 0;
  // Ties go by the natural number, which gives rows of equal key a fixed order. unlinkIndex and
  // Find depend on it to locate one row among its equals.
  return store_->rows_[a].seq < store_->rows_[b].seq;
}

// A probe stands just before the rows that match its key, or just behind them when after is set,
// so lower_bound serves for both ends of a run. Among the keys 3, 5, 5, 8 a probe for 5 gives
// position 1, and with after position 3.
bool RowStore::SlotLess::operator()(Slot a, const KeyProbe& b) const {
  const int c = store_->compareKey(*fields_, a, b.values, b.count);
  if (c != 0) return c < 0;
  return b.after;
}

// The mirror of the overload above. compareKey still takes the row first, hence the turned
// comparison.
bool RowStore::SlotLess::operator()(const KeyProbe& a, Slot b) const {
  const int c = store_->compareKey(*fields_, b, a.values, a.count);
  if (c != 0) return c > 0;
  return !a.after;
}

// ---- RowStore

std::size_t RowStoreChunkPoolBytes() { return chunkPool.Held(); }

void ReleaseRowStoreChunks() { chunkPool.Release(); }

RowStore::Chunk::Chunk(std::size_t cells)
    : cells_(static_cast<Variant*>(chunkPool.Take(cells * sizeof(Variant)))), count_(cells) {
  // Pool memory holds leftovers of its last use, so each cell must be constructed before anything
  // is assigned to it.
  std::uninitialized_value_construct_n(cells_, cells);
}

RowStore::Chunk::~Chunk() { Release(count_); }

// written counts the leading cells that may hold values, and only those are destroyed; too small a
// number would leak what the later ones own. The chunk is left without memory, so a second call
// returns at once.
void RowStore::Chunk::Release(std::size_t written) noexcept {
  if (!cells_) return;
  // A cell that holds no value owns nothing: its life ends with the memory.
  std::destroy_n(cells_, std::min(written, count_));
  chunkPool.Give(std::exchange(cells_, nullptr), std::exchange(count_, 0) * sizeof(Variant));
}

RowStore::RowStore(int columnCount) : columnCount_(columnCount) {
  // Entry 0 stands for the natural order. It has no fields, its rows are in natural_, and only its
  // version is kept up; that is why loops over the real indexes start at 1.
  orders_.push_back(std::make_unique<Index>(std::vector<RowIndexField>{}, false));
}

RowStore::~RowStore() = default;

void RowStore::SetColumnCount(int count) {
  if (count < 0) throw EDatabaseError(u"Invalid column count");
  if (count < columnCount_) {
    // Logged deletions are out of the orders but still hold cells, so the change log is tested as
    // well as the count.
    if (!rows_.empty() && (Count() > 0 || !changed_.empty()))
      throw EDatabaseError(u"Cannot remove columns of a store that holds rows");
    for (const auto& index : orders_) {
      if (!index) continue;
      for (const RowIndexField& f : index->fields)
        if (f.column >= count) throw EDatabaseError(u"Cannot remove an indexed column");
    }
    if (autoIncColumn_ >= count) autoIncColumn_ = -1;
  }
  if (count != columnCount_) relayout(count);
}

// Moves the cells into chunks of the new width, because a cell's place is r * columns + k:
// widening 2 columns to 3 takes the first cell of row 1 from place 2 to place 3. Slots and ids
// stay the same, so the orders need no change.
void RowStore::relayout(int count) {
  const auto oldColumns = static_cast<std::size_t>(columnCount_);
  const auto newColumns = static_cast<std::size_t>(count);
  std::vector<Chunk> chunks;
  chunks.reserve(chunks_.size());
  for (std::size_t c = 0; c < chunks_.size(); ++c) {
    // Cells are Null (not Empty) in every column a row has.
    Chunk chunk(kChunkRows * newColumns);
    for (std::size_t r = 0; r < kChunkRows; ++r) {
      for (std::size_t k = 0; k < newColumns; ++k) {
        Variant& cell = chunk[r * newColumns + k];
        if (k < oldColumns)
          cell = std::move(chunks_[c][r * oldColumns + k]);
        else
          cell = Null();
      }
    }
    chunks.push_back(std::move(chunk));
  }
  chunks_ = std::move(chunks);
  columnCount_ = count;
}

void RowStore::SetAutoIncColumn(int column) {
  if (column >= columnCount_) throw EDatabaseError(u"Invalid auto-increment column");
  autoIncColumn_ = column < 0 ? -1 : column;
}

// Makes the values exactly one row wide: missing columns become Null and surplus ones are cut off.
void RowStore::normalize(std::vector<Variant>& values) const {
  values.resize(static_cast<std::size_t>(columnCount_));
  for (Variant& v : values)
    if (v.IsEmpty()) v = Variant::MakeNull();
}

// Only reads the counter. noteAutoInc advances it, and commitPending calls that after the unique
// check, so a rejected row uses up no number.
void RowStore::applyAutoInc(Variant* values) const {
  if (autoIncColumn_ < 0) return;
  Variant& v = values[autoIncColumn_];
  if (v.IsNull() || v.IsEmpty()) v = Variant(static_cast<int>(autoInc_));
}

// Keeps the counter above the numbers stored: at 4, a row holding 10 moves it to 11, while one
// holding 2 leaves it alone.
void RowStore::noteAutoInc(const Variant* values) {
  if (autoIncColumn_ >= 0 && VarIsNumeric(values[autoIncColumn_]))
    autoInc_ = std::max(autoInc_, values[autoIncColumn_].ToInt64() + 1);
}

const RowStore::Row& RowStore::checkedSlot(RowId id) const {
  if (!Exists(id)) throw EDatabaseError(u"Record not found");
  return rows_[indexOf(id)];
}

RowStore::Row& RowStore::checkedSlot(RowId id) {
  return const_cast<Row&>(static_cast<const RowStore*>(this)->checkedSlot(id));
}

// The id comparison rejects a row whose slot was reused since, and present rejects one whose place
// is only kept for a journal. A logged deletion still exists; IsLive is what tells it from a live
// row.
bool RowStore::Exists(RowId row) const {
  const std::size_t index = indexOf(row);
  return index < rows_.size() && ids_[index] == row && rows_[index].present;
}

bool RowStore::IsLive(RowId row) const { return Exists(row) && rows_[indexOf(row)].live; }

std::span<const Variant> RowStore::OriginalValues(RowId row) const {
  const Row& r = checkedSlot(row);
  if (r.original) return {r.original->data(), r.original->size()};
  return Values(row);
}

// Throws when another row has the same key in a unique index. self is passed over, so an update
// may keep its own key; a row not yet linked passes kNoSlot.
void RowStore::checkUnique(const Variant* values, Slot self) const {
  if (uniqueIndexes_ == 0) return;
  std::vector<Variant> keys;
  for (std::size_t i = 1; i < orders_.size(); ++i) {
    const Index* index = orders_[i].get();
    if (!index || !index->unique) continue;
    // Waiting rows are not in index->rows, so a duplicate among them would go unnoticed without
    // this.
    settle(*index);
    keys.clear();
    for (const RowIndexField& f : index->fields) keys.push_back(values[f.column]);
    const int n = static_cast<int>(keys.size());
    const Slots& rows = index->rows;
    for (auto it = std::lower_bound(rows.begin(), rows.end(), KeyProbe{keys.data(), n, false}, lessOf(*index));
         it != rows.end() && compareKey(index->fields, *it, keys.data(), n) == 0; ++it) {
      if (*it != self) KeyViolation();
    }
  }
}

// Tells whether a row has to leave and rejoin the index when cells a become b. Values that compare
// equal but differ in kind, such as the integer 5 and the double 5.0, count as a change.
bool RowStore::keyChanged(const Index& index, const Variant* a, const Variant* b) const {
  for (const RowIndexField& f : index.fields) {
    // Exact comparison: a change of case repositions nothing in a case-insensitive index but
    // costs little to treat as a change.
    if (CompareVariants(a[f.column], b[f.column], false) != 0 || a[f.column].Kind() != b[f.column].Kind()) return true;
  }
  return false;
}

// Searches by number, then checks that the slot found is the one asked for: a deleted row still
// has a number but no entry, and gives npos.
std::size_t RowStore::naturalPosition(Slot s) const {
  const std::int64_t seq = rows_[s].seq;
  auto it = std::lower_bound(natural_.begin(), natural_.end(), seq,
                             [this](Slot row, std::int64_t q) { return rows_[row].seq < q; });
  return it != natural_.end() && *it == s ? static_cast<std::size_t>(it - natural_.begin()) : npos;
}

void RowStore::linkIndex(Index& index, Slot s) {
  // Sorted in when the order is next read.
  index.pending.push_back(s);
}

// Must run while the cells still hold the key the row was linked with, since a sorted entry is
// found through its key. A waiting row just leaves the pending list; no position moves, so the
// version stays.
void RowStore::unlinkIndex(Index& index, Slot s) {
  auto waiting = std::find(index.pending.begin(), index.pending.end(), s);
  if (waiting != index.pending.end()) {
    index.pending.erase(waiting);
    return;
  }
  auto [first, last] = std::equal_range(index.rows.begin(), index.rows.end(), s, lessOf(index));
  for (auto it = first; it != last; ++it) {
    if (*it == s) {
      index.rows.erase(it);
      ++index.version;
      return;
    }
  }
}

// Merges the waiting rows into the sorted list and raises the version, because positions may have
// shifted. It can run inside const reads, as the content of the order does not change, only its
// form.
void RowStore::settle(const Index& index) const {
  if (index.pending.empty()) return;
  const SlotLess less = lessOf(index);
  Slots& rows = index.rows;
  if (index.pending.size() == 1) {
    const Slot s = index.pending.front();
    rows.insert(std::upper_bound(rows.begin(), rows.end(), s, less), s);
  } else {
    // Rows often come in the index's order (read by a key, or added in it): then neither the
    // sort nor the merge below touches more than the rows that come.
    if (!std::is_sorted(index.pending.begin(), index.pending.end(), less))
      std::sort(index.pending.begin(), index.pending.end(), less);
    const auto middle = static_cast<std::ptrdiff_t>(rows.size());
    // Entries before this point sort ahead of the smallest newcomer, so the merge can start here.
    // Adding 8 and 9 to 1, 3, 7 gives 3, the same as middle, and no old entry moves.
    const auto from = std::upper_bound(rows.begin(), rows.end(), index.pending.front(), less) - rows.begin();
    rows.insert(rows.end(), index.pending.begin(), index.pending.end());
    std::inplace_merge(rows.begin() + from, rows.begin() + middle, rows.end(), less);
  }
  index.pending.clear();
  ++index.version;
}

// The row's number and cells must be final before this call, as they decide its places.
void RowStore::linkRow(Slot s) {
  Row& row = rows_[s];
  // Appending leaves earlier positions alone, so the version does not change and cursors need no
  // new search. An insertion further up shifts the rows behind it and raises the version.
  if (natural_.empty() || rows_[natural_.back()].seq < row.seq) {
    natural_.push_back(s);
  } else {
    auto it = std::lower_bound(natural_.begin(), natural_.end(), row.seq,
                               [this](Slot other, std::int64_t q) { return rows_[other].seq < q; });
    natural_.insert(it, s);
    ++orders_[kNaturalOrder]->version;
  }
  for (std::size_t i = 1; i < orders_.size(); ++i)
    if (orders_[i]) linkIndex(*orders_[i], s);
  row.live = true;
}

void RowStore::unlinkRow(Slot s) {
  const std::size_t position = naturalPosition(s);
  if (position != npos) {
    natural_.erase(natural_.begin() + static_cast<std::ptrdiff_t>(position));
    ++orders_[kNaturalOrder]->version;
  }
  for (std::size_t i = 1; i < orders_.size(); ++i)
    if (orders_[i]) unlinkIndex(*orders_[i], s);
  rows_[s].live = false;
}

// Unlinks first, while the cells still hold the keys, then empties them. With keepPlace the slot
// and its id stay reserved in kept_ so that a journal can bring the row back; otherwise the slot
// joins free_ and is reused under another id.
void RowStore::dropRow(RowId id, bool keepPlace) {
  const Slot s = slotOf(id);
  Row& row = rows_[s];
  if (row.live) unlinkRow(s);
  Variant* values = cells(s);
  for (int c = 0; c < columnCount_; ++c) values[c] = Null();
  row.original.reset();
  row.present = false;
  row.status = TUpdateStatus::usUnmodified;
  changed_.erase(id);
  if (keepPlace) {
    kept_.insert(id);
    return;
  }
  ids_[s] = kNoRow;
  free_.push_back(s);
}

// Status and changed_ must agree, because merging, cancelling and ChangedRows go by changed_
// alone.
void RowStore::setStatus(RowId id, TUpdateStatus status) {
  slot(id).status = status;
  if (status == TUpdateStatus::usUnmodified)
    changed_.erase(id);
  else
    changed_.insert(id);
}

void RowStore::ensureChunk(std::size_t index) {
  if (index / kChunkRows >= chunks_.size())
    chunks_.emplace_back(kChunkRows * static_cast<std::size_t>(columnCount_));
}

// Gives the caller the next slot's cells to fill; commitPending then takes the row in. A second
// call before that hands out the same cells, emptied again, so columns left unfilled end up Null
// and not with an earlier value.
std::span<Variant> RowStore::PendingCells() {
  const std::size_t index = nextSlot();
  ensureChunk(index);
  // Raised before any cell is written, even if the row is never committed: releaseChunks destroys
  // only cells below reach_.
  reach_ = std::max(reach_, index + 1);
  Variant* target = cells(index);
  const auto columns = static_cast<std::size_t>(columnCount_);
  for (std::size_t c = 0; c < columns; ++c)
    if (!target[c].IsEmpty()) target[c].Clear();
  return {target, columns};
}

RowId RowStore::addRow(std::span<Variant> values, std::int64_t seq, TUpdateStatus status) {
  const std::span<Variant> target = PendingCells();
  const std::size_t n = std::min(values.size(), target.size());
  for (std::size_t c = 0; c < n; ++c) target[c] = std::move(values[c]);
  return commitPending(seq, status);
}

RowId RowStore::commitPending(std::int64_t seq, TUpdateStatus status) {
  // The row is built in its slot: a failed unique check leaves the slot unused.
  const std::size_t index = nextSlot();
  Variant* target = cells(index);
  const auto columns = static_cast<std::size_t>(columnCount_);
  for (std::size_t c = 0; c < columns; ++c)
    if (target[c].IsEmpty()) target[c] = Variant::MakeNull();
  try {
    if (index >= kNoSlot) throw EDatabaseError(u"Too many rows");
    // The generated number must be in place before the unique check, since its column may be part
    // of a unique key.
    applyAutoInc(target);
    checkUnique(target, kNoSlot);
  } catch (...) {
    // Only these cells were changed so far, so emptying them undoes the attempt.
    for (std::size_t c = 0; c < columns; ++c) target[c].Clear();
    throw;
  }
  noteAutoInc(target);
  const auto s = static_cast<Slot>(index);
  // A row the log takes in: under a mark its place goes back to being unused.
  if (status != TUpdateStatus::usUnmodified) note(s);
  if (index < rows_.size()) {
    // A place taken again: an id of its own, so no id of the row that left names this one.
    free_.pop_back();
    rows_[s] = Row{};
    // Bit 63 marks a reused slot, the bits from 32 to 62 hold a running count and the low bits the
    // slot. With the count at 1 and slot 5 the id is 0x8000000100000005.
    ids_[s] = (RowId{1} << 63) | ((++retaken_ & 0x7FFFFFFFu) << 32) | s;
  } else {
    rows_.emplace_back();
    // A first use counts on from base_, which forgetRows moves past the slots of earlier fills.
    ids_.push_back(base_ + s);
  }
  Row& row = rows_[s];
  row.seq = seq;
  row.present = true;
  linkRow(s);
  const RowId id = idOf(s);
  // A new row is in no change log yet.
  if (status != TUpdateStatus::usUnmodified) setStatus(id, status);
  return id;
}

RowId RowStore::Append(std::vector<Variant> values) {
  const std::int64_t seq = lastSeq_ + kSeqStep;
  RowId id = addRow(values, seq, logChanges_ ? TUpdateStatus::usInserted : TUpdateStatus::usUnmodified);
  // Moved on only once the row is in, so a rejected row leaves lastSeq_ unchanged. The other
  // loaders follow the same order.
  lastSeq_ = seq;
  return id;
}

// Unlike Append, it never logs: loaded rows are the data that changes are measured against,
// whatever logChanges_ says.
RowId RowStore::Load(std::vector<Variant> values) {
  const std::int64_t seq = lastSeq_ + kSeqStep;
  RowId id = addRow(values, seq, TUpdateStatus::usUnmodified);
  lastSeq_ = seq;
  return id;
}

RowId RowStore::LoadPending() {
  const std::int64_t seq = lastSeq_ + kSeqStep;
  RowId id = commitPending(seq, TUpdateStatus::usUnmodified);
  lastSeq_ = seq;
  return id;
}

// Called when seqBefore finds no gap. It spreads the numbers evenly again: 65536, 65537 and 131072
// become 65536, 131072 and 196608.
void RowStore::renumber() {
  // The natural order holds the live rows in seq order; rows out of it (deleted, kept in the
  // change log or for a journal) keep their place relative to them, and so do the rows a mark
  // noted, which may come back. Equal numbers stay equal, and rows ahead of their place stay ahead.
  std::vector<std::int64_t> seqs;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (ids_[i] != kNoRow) seqs.push_back(rows_[i].seq);
  for (const Note& noted : notes_)
    if (noted.id != kNoRow) seqs.push_back(noted.row.seq);
  std::sort(seqs.begin(), seqs.end());
  seqs.erase(std::unique(seqs.begin(), seqs.end()), seqs.end());
  const auto ahead = std::lower_bound(seqs.begin(), seqs.end(), kAheadSeq);
  // The mapping keeps the relative order, so every order stays sorted.
  const auto renumbered = [&seqs, ahead](std::int64_t seq) {
    const auto at = std::lower_bound(seqs.begin(), seqs.end(), seq);
    if (at < ahead) return static_cast<std::int64_t>(at - seqs.begin() + 1) * kSeqStep;
    return kAheadSeq + static_cast<std::int64_t>(at - ahead + 1) * kSeqStep;
  };
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (ids_[i] != kNoRow) rows_[i].seq = renumbered(rows_[i].seq);
  for (Note& noted : notes_)
    if (noted.id != kNoRow) noted.row.seq = renumbered(noted.row.seq);
  // The counters follow the new highest numbers, so rows added next still go behind.
  lastSeq_ = static_cast<std::int64_t>(ahead - seqs.begin()) * kSeqStep;
  lastAheadSeq_ = kAheadSeq + static_cast<std::int64_t>(seqs.end() - ahead) * kSeqStep;
}

// Picks a number midway between `before` and its nearest lower neighbour: between 65536 and 131072
// that is 98304. Each insert before the same row halves the gap, so one of 65536 is down to 1
// after sixteen, and the next insert renumbers and tries again.
std::int64_t RowStore::seqBefore(RowId before) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::int64_t next = slot(before).seq;
    // The nearest place below `before` that a row holds: the live row before it, or a row out
    // of the natural order that may come back between them.
    const std::size_t position = naturalPosition(slotOf(before));
    bool held = position > 0;
    std::int64_t prev = held ? rows_[natural_[position - 1]].seq : 0;
    // Raises prev to the highest taken number that is still below next.
    const auto hold = [&](std::int64_t seq) {
      if (seq < next && (!held || seq > prev)) {
        prev = seq;
        held = true;
      }
    };
    for (RowId id : changed_)
      if (!slot(id).live) hold(slot(id).seq);
    for (RowId id : kept_) hold(slot(id).seq);
    for (const Note& noted : notes_)
      if (noted.id != kNoRow) hold(noted.row.seq);
    // Before a row ahead of its place the new row is ahead too: no row loaded comes after it.
    if (next >= kAheadSeq && (!held || prev < kAheadSeq)) {
      prev = kAheadSeq;
      held = true;
    }
    // Nothing lies below, so there is room without halving; with next at 65536 the new row gets 0.
    if (!held) return next - kSeqStep;
    if (next - prev >= 2) return prev + (next - prev) / 2;
    renumber();
  }
  throw EDatabaseError(u"Cannot insert a row");  // unreachable: renumbering always makes room
}

// Numbers the row from kAheadSeq up, so rows loaded later in the ordinary range still come before
// it. Place or PlaceAhead gives it an ordinary number afterwards.
RowId RowStore::LoadAhead(std::vector<Variant> values) {
  const std::int64_t seq = lastAheadSeq_ + kSeqStep;
  RowId id = addRow(values, seq, TUpdateStatus::usUnmodified);
  lastAheadSeq_ = seq;
  return id;
}

// Ahead rows have the highest numbers, so they form the tail of natural_ and one search finds its
// start. Only live rows count.
int RowStore::AheadCount() const {
  const auto first = std::lower_bound(natural_.begin(), natural_.end(), kAheadSeq,
                                      [this](Slot row, std::int64_t q) { return rows_[row].seq < q; });
  return static_cast<int>(natural_.end() - first);
}

// Gives a row a new number and moves it only in the orders where that can change its place.
// Entries are removed under the old number and inserted under the new one, because the searches
// compare through row.seq.
void RowStore::reseq(Slot s, std::int64_t seq) {
  Row& row = rows_[s];
  const RowId id = idOf(s);
  // A noted place comes back where the row stands now: its place is the data, not a change of it.
  for (Note& noted : notes_)
    if (noted.slot == s && noted.id == id) noted.row.seq = seq;
  if (!row.live) {
    row.seq = seq;
    return;
  }
  // The natural order keeps the row where no live row's number lies between the two numbers.
  const std::size_t position = naturalPosition(s);
  // A row going from 10 to 30 has to move when a neighbour has 20, and may stay when the next one
  // has 40.
  const auto between = [&](std::size_t at) {
    const std::int64_t other = rows_[natural_[at]].seq;
    return (other > seq && other < row.seq) || (other < seq && other > row.seq);
  };
  const bool keepsNatural = (position == 0 || !between(position - 1)) &&
                            (position + 1 >= natural_.size() || !between(position + 1));
  if (!keepsNatural) {
    natural_.erase(natural_.begin() + static_cast<std::ptrdiff_t>(position));
    ++orders_[kNaturalOrder]->version;
  }
  // An index keeps it where no row of an equal key stands beside it (ties go by the number).
  std::vector<Index*> moved;
  for (std::size_t i = 1; i < orders_.size(); ++i) {
    Index* index = orders_[i].get();
    // A waiting row needs no move: settle sorts it by whatever number it has then.
    if (!index || std::find(index->pending.begin(), index->pending.end(), s) != index->pending.end()) continue;
    const auto [first, last] = std::equal_range(index->rows.begin(), index->rows.end(), s, lessOf(*index));
    const auto at = std::find(first, last, s);
    if (at == last) continue;
    const bool tied = (at != index->rows.begin() && compareRows(index->fields, *(at - 1), s) == 0) ||
                      (at + 1 != index->rows.end() && compareRows(index->fields, *(at + 1), s) == 0);
    if (!tied) continue;
    index->rows.erase(at);
    ++index->version;
    moved.push_back(index);
  }
  row.seq = seq;
  if (!keepsNatural) {
    auto at = std::lower_bound(natural_.begin(), natural_.end(), seq,
                               [this](Slot other, std::int64_t q) { return rows_[other].seq < q; });
    natural_.insert(at, s);
  }
  for (Index* index : moved) linkIndex(*index, s);
}

void RowStore::Place(RowId id) {
  const Row& row = checkedSlot(id);
  if (row.seq < kAheadSeq) return;
  const std::int64_t seq = lastSeq_ + kSeqStep;
  reseq(slotOf(id), seq);
  lastSeq_ = seq;
}

void RowStore::PlaceAhead() {
  if (lastAheadSeq_ == kAheadSeq) return;
  // Every row of a place number ahead, in their order: live ones, those out of the natural order,
  // and those a mark noted.
  std::vector<std::pair<std::int64_t, Slot>> ahead;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (ids_[i] != kNoRow && rows_[i].seq >= kAheadSeq) ahead.emplace_back(rows_[i].seq, static_cast<Slot>(i));
  std::sort(ahead.begin(), ahead.end());
  // Ascending order matters: each row goes behind the one before it, so they keep their order
  // among themselves.
  for (const auto& [seq, s] : ahead) {
    reseq(s, lastSeq_ + kSeqStep);
    lastSeq_ += kSeqStep;
  }
  for (Note& noted : notes_)
    if (noted.id != kNoRow && noted.row.seq >= kAheadSeq) noted.row.seq = lastSeq_ + (noted.row.seq - kAheadSeq);
  // Skips the span that notes of rows gone since may now take up: a note at kAheadSeq + 65536 has
  // become lastSeq_ + 65536.
  lastSeq_ += lastAheadSeq_ - kAheadSeq;
  lastAheadSeq_ = kAheadSeq;
}

RowId RowStore::InsertBefore(RowId before, std::vector<Variant> values) {
  if (before == kNoRow) return Append(std::move(values));
  if (!IsLive(before)) throw EDatabaseError(u"Record not found");
  const std::int64_t seq = seqBefore(before);
  return addRow(values, seq, logChanges_ ? TUpdateStatus::usInserted : TUpdateStatus::usUnmodified);
}

// The row leaves the affected indexes while the old keys are in its cells and rejoins once the new
// ones are. Indexes whose key is unchanged are not touched, so cursors on them keep their
// positions. The passed values are moved from.
void RowStore::replaceCells(RowId id, std::vector<Variant>& values) {
  Variant* current = cellsOf(id);
  std::vector<Index*> moved;
  for (std::size_t i = 1; i < orders_.size(); ++i) {
    Index* index = orders_[i].get();
    if (index && keyChanged(*index, current, values.data())) {
      unlinkIndex(*index, slotOf(id));
      moved.push_back(index);
    }
  }
  for (int c = 0; c < columnCount_; ++c) current[c] = std::move(values[static_cast<std::size_t>(c)]);
  for (Index* index : moved) linkIndex(*index, slotOf(id));
}

void RowStore::Update(RowId id, std::vector<Variant> values) {
  if (!IsLive(id)) throw EDatabaseError(u"Record not found");
  normalize(values);
  // Checked before anything changes, so a key violation leaves the row, the log and the marks as
  // they were.
  checkUnique(values.data(), slotOf(id));
  if (logChanges_) note(slotOf(id));
  Row& row = slot(id);
  // Only the first change saves the old cells: a value going from 1 to 2 to 3 keeps 1 as its
  // original. An inserted row has no loaded state and stays usInserted.
  if (logChanges_ && row.status == TUpdateStatus::usUnmodified) {
    const std::span<const Variant> current = Values(id);
    row.original = std::make_unique<std::vector<Variant>>(current.begin(), current.end());
    setStatus(id, TUpdateStatus::usModified);
  }
  replaceCells(id, values);
  noteAutoInc(cellsOf(id));
}

void RowStore::Delete(RowId id) {
  if (!IsLive(id)) throw EDatabaseError(u"Record not found");
  if (logChanges_) note(slotOf(id));
  Row& row = slot(id);
  // A row added under the log, or any row without one, needs no trace and its slot becomes free.
  // Otherwise the row leaves the orders but keeps its cells and number until it is merged or
  // reverted.
  if (!logChanges_ || row.status == TUpdateStatus::usInserted) {
    dropRow(id);
    return;
  }
  unlinkRow(slotOf(id));
  setStatus(id, TUpdateStatus::usDeleted);
}

void RowStore::Clear(bool resetAutoInc) {
  // The cells' memory goes back to the pool (which frees what it cannot keep), and so does
  // the bookkeeping of the fill: a cleared store holds what a new one does.
  releaseChunks(0);
  // Its place matters: releaseChunks needs reach_, which this resets, and this needs the size of
  // rows_, which the swaps below empty.
  forgetRows(resetAutoInc);
  std::vector<Chunk>().swap(chunks_);
  std::vector<Row>().swap(rows_);
  std::vector<RowId>().swap(ids_);
  std::vector<Slot>().swap(free_);
  Slots().swap(natural_);
  for (std::size_t i = 1; i < orders_.size(); ++i) {
    Index* index = orders_[i].get();
    if (!index) continue;
    Slots().swap(index->rows);
    Slots().swap(index->pending);
  }
  std::vector<Note>().swap(notes_);
}

namespace {

// Empties a list, keeping its room when it is for at most `places` items, else leaving it room
// for exactly that many.
template <class T>
void EmptyWithRoomFor(std::vector<T>& list, std::size_t places) {
  if (list.capacity() <= places) {
    list.clear();
    return;
  }
  std::vector<T> fitted;
  fitted.reserve(places);
  // The swap hands the larger memory to fitted, which frees it on return.
  list.swap(fitted);
}

}  // namespace

// Empties the store for another fill of like size, keeping the chunks and list room the last one
// needed, where Clear gives them up.
void RowStore::Empty(bool resetAutoInc) {
  // The places the fill took (rows given up included) and the cells it took; none when no cell
  // was taken since the store was last emptied, which keeps what that fill used.
  const std::size_t places = rows_.size();
  const std::size_t used = reach_;
  if (used == 0) {
    forgetRows(resetAutoInc);
    return;
  }
  // Rounds up to whole chunks: with used one above kChunkRows, two chunks stay and the rest go.
  releaseChunks((used + kChunkRows - 1) / kChunkRows);
  const auto columns = static_cast<std::size_t>(columnCount_);
  for (std::size_t s = 0; s < used; ++s) {
    Variant* target = cells(s);
    for (std::size_t c = 0; c < columns; ++c)
      if (!target[c].IsEmpty()) target[c].Clear();
  }
  forgetRows(resetAutoInc);
  EmptyWithRoomFor(rows_, places);
  EmptyWithRoomFor(ids_, places);
  EmptyWithRoomFor(free_, places);
  EmptyWithRoomFor(natural_, places);
  for (std::size_t i = 1; i < orders_.size(); ++i) {
    Index* index = orders_[i].get();
    if (!index) continue;
    EmptyWithRoomFor(index->rows, places);
    EmptyWithRoomFor(index->pending, places);
  }
  EmptyWithRoomFor(notes_, places);
}

// first is the number of leading chunks to keep. With reach_ at kChunkRows + 3, chunk 1 has three
// written rows to destroy and chunk 2 has none.
void RowStore::releaseChunks(std::size_t first) {
  if (first >= chunks_.size()) return;
  const std::size_t written = reach_;
  const auto columns = static_cast<std::size_t>(columnCount_);
  for (std::size_t c = first; c < chunks_.size(); ++c) {
    const std::size_t start = c * kChunkRows;
    chunks_[c].Release(written > start ? std::min(written - start, kChunkRows) * columns : 0);
  }
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(first), chunks_.end());
}

// Resets numbering, log and marks but leaves the row lists to its callers, which must empty them
// after this call and not before.
void RowStore::forgetRows(bool resetAutoInc) {
  // Ids go on from the last one, so no id names a row of an earlier fill.
  base_ += rows_.size();
  // The raised versions make a cursor search for its row, miss it and fall back to before the
  // first row.
  ++orders_[kNaturalOrder]->version;
  for (std::size_t i = 1; i < orders_.size(); ++i)
    if (orders_[i]) ++orders_[i]->version;
  changed_.clear();
  kept_.clear();
  lastSeq_ = 0;
  lastAheadSeq_ = kAheadSeq;
  reach_ = 0;
  if (resetAutoInc) autoInc_ = 1;
  // No row is left to go back to.
  marks_.clear();
  notes_.clear();
}

std::size_t RowStore::CellBytes() const {
  return chunks_.size() * kChunkRows * static_cast<std::size_t>(columnCount_) * sizeof(Variant);
}

// ---- change log

std::vector<RowId> RowStore::ChangedRows() const {
  std::vector<RowId> ids(changed_.begin(), changed_.end());
  // Sorted by number, so deletions appear where the rows stood although natural_ no longer lists
  // them.
  std::sort(ids.begin(), ids.end(), [this](RowId a, RowId b) { return slot(a).seq < slot(b).seq; });
  return ids;
}

// Accepts the row's current state as the loaded data. An inserted or modified row just leaves the
// log; a deleted one gives up its cells, and with a journal keeps its slot so that RestoreMerged
// can put it back.
void RowStore::MergeRow(RowId id, MergeJournal* journal) {
  Row& row = checkedSlot(id);
  if (row.status != TUpdateStatus::usUnmodified) note(slotOf(id));
  if (journal != nullptr && row.status != TUpdateStatus::usUnmodified) {
    // What the merge drops moves into the journal.
    MergedChange& change = journal->emplace_back();
    change.row = id;
    change.status = row.status;
    change.original = std::move(row.original);
    if (row.status == TUpdateStatus::usDeleted) {
      Variant* values = cellsOf(id);
      change.values.assign(std::make_move_iterator(values), std::make_move_iterator(values + columnCount_));
    }
  }
  if (row.status == TUpdateStatus::usDeleted) {
    dropRow(id, journal != nullptr);
    return;
  }
  row.original.reset();
  setStatus(id, TUpdateStatus::usUnmodified);
}

// Accepts only some columns of a modified row, by copying their current values into the saved
// original. With original (1, 2), cells (5, 6) and column 0 merged, the original becomes (5, 2)
// and the row stays modified.
void RowStore::MergeColumns(RowId id, std::span<const int> columns, MergeJournal* journal) {
  Row& row = checkedSlot(id);
  if (row.status != TUpdateStatus::usModified) return;
  note(slotOf(id));
  std::vector<Variant>& original = *row.original;
  if (journal != nullptr) {
    MergedChange& change = journal->emplace_back();
    change.row = id;
    change.status = TUpdateStatus::usModified;
    // Copied and not moved as in MergeRow, since the row goes on using its original.
    change.original = std::make_unique<std::vector<Variant>>(original);
  }
  const Variant* values = cellsOf(id);
  for (const int column : columns)
    if (column >= 0 && column < columnCount_) original[static_cast<std::size_t>(column)] = values[column];
  // Once the original equals the cells there is no change left, so the row leaves the log.
  if (std::equal(original.begin(), original.end(), values)) {
    row.original.reset();
    setStatus(id, TUpdateStatus::usUnmodified);
  }
}

void RowStore::MergeChanges(MergeJournal* journal) {
  // Works on a copy, because MergeRow removes ids from changed_ as it goes.
  const std::vector<RowId> ids(changed_.begin(), changed_.end());
  for (RowId id : ids) MergeRow(id, journal);
}

// Puts back into the log what a merge took out. It walks backwards, so when a row has several
// entries the oldest is applied last and its state stands. The journal's contents are moved out,
// and it ends empty.
void RowStore::RestoreMerged(MergeJournal& journal) {
  for (auto change = journal.rbegin(); change != journal.rend(); ++change) {
    const RowId id = change->row;
    // A row gone with a Clear, or whose place another row took, is not the store's any more.
    const std::size_t index = indexOf(id);
    if (index >= rows_.size() || ids_[index] != id) continue;
    Row& row = rows_[index];
    if (!row.present) {
      // Of the merged rows only the deleted ones were forgotten; others went another way.
      if (change->status != TUpdateStatus::usDeleted) continue;
      note(static_cast<Slot>(index));
      Variant* values = cellsOf(id);
      for (int c = 0; c < columnCount_ && c < static_cast<int>(change->values.size()); ++c)
        values[c] = std::move(change->values[static_cast<std::size_t>(c)]);
      // Back at the place it kept (renumbering kept it in line with the others).
      row.original = std::move(change->original);
      row.present = true;
      row.live = false;
      kept_.erase(id);
      setStatus(id, TUpdateStatus::usDeleted);
      continue;
    }
    note(static_cast<Slot>(index));
    if (change->status == TUpdateStatus::usInserted) {
      if (!row.live) {
        // Deleted since: a row the database never held needs no delete.
        dropRow(id);
        continue;
      }
      row.original.reset();
      setStatus(id, TUpdateStatus::usInserted);
    } else if (change->status == TUpdateStatus::usModified) {
      row.original = std::move(change->original);
      // A row deleted since stays usDeleted, now with its older original back.
      if (row.status != TUpdateStatus::usDeleted) setStatus(id, TUpdateStatus::usModified);
    }
  }
  journal.clear();
}

void RowStore::RevertRow(RowId id) {
  Row& row = checkedSlot(id);
  if (row.status != TUpdateStatus::usUnmodified) note(slotOf(id));
  switch (row.status) {
    case TUpdateStatus::usUnmodified:
      return;
    case TUpdateStatus::usInserted:
      dropRow(id);
      return;
    case TUpdateStatus::usModified: {
      std::vector<Variant> original = std::move(*row.original);
      row.original.reset();
      replaceCells(id, original);
      setStatus(id, TUpdateStatus::usUnmodified);
      return;
    }
    case TUpdateStatus::usDeleted:
      // The row was modified before it was deleted. Its loaded values must be back before linkRow,
      // which places it by them.
      if (row.original) {
        Variant* values = cellsOf(id);
        for (int c = 0; c < columnCount_; ++c) values[c] = std::move((*row.original)[static_cast<std::size_t>(c)]);
        row.original.reset();
      }
      // A restored row rejoins its orders even when a unique key was taken meanwhile:
      // undoing must not fail half-way.
      linkRow(slotOf(id));
      setStatus(id, TUpdateStatus::usUnmodified);
      return;
  }
}

void RowStore::CancelChanges() {
  // Works on a copy and tests each id again, since RevertRow takes ids out of changed_ and drops
  // inserted rows.
  const std::vector<RowId> ids(changed_.begin(), changed_.end());
  // Inserted rows go first, deleted rows come back last, so restored keys meet the data
  // they were first stored with.
  for (TUpdateStatus pass : {TUpdateStatus::usInserted, TUpdateStatus::usModified, TUpdateStatus::usDeleted})
    for (RowId id : ids)
      if (Exists(id) && slot(id).status == pass) RevertRow(id);
}

// ---- marks

RowStore::Mark RowStore::SetMark() {
  // A mark is a serial and the number of notes so far; notes from that number on describe what
  // changed after it.
  marks_.push_back(++lastMark_);
  return {notes_.size(), lastMark_};
}

// Saves the state of a slot before it changes. An unused slot is noted by its number alone, and
// going back then makes the place free again.
void RowStore::noteSlot(Slot s) {
  Note& noted = notes_.emplace_back();
  noted.slot = s;
  if (s >= rows_.size() || ids_[s] == kNoRow) return;
  const Row& row = rows_[s];
  noted.id = ids_[s];
  if (row.original) noted.row.original = std::make_unique<std::vector<Variant>>(*row.original);
  noted.row.seq = row.seq;
  noted.row.status = row.status;
  noted.row.live = row.live;
  noted.row.present = row.present;
  const Variant* values = cells(s);
  noted.cells.assign(values, values + columnCount_);
}

// Takes the slot out of whatever lists hold it now, puts back cells, id and row, then enters it in
// the lists the noted state calls for. Unlinking comes first because the indexes find the row by
// the keys in its cells.
void RowStore::restore(Note& noted) {
  const Slot s = noted.slot;
  if (s >= rows_.size()) return;  // a row whose adding failed
  Row& row = rows_[s];
  // The place leaves what holds it now: the free places, or its orders and the change log.
  if (const RowId now = ids_[s]; now == kNoRow) {
    const auto at = std::find(free_.rbegin(), free_.rend(), s);
    // A reverse iterator's base is one element further on, so next(at).base() points at the match
    // itself.
    if (at != free_.rend()) free_.erase(std::next(at).base());
  } else {
    if (row.live) unlinkRow(s);
    changed_.erase(now);
    kept_.erase(now);
  }
  Variant* values = cells(s);
  for (std::size_t c = 0; c < static_cast<std::size_t>(columnCount_); ++c)
    values[c] = c < noted.cells.size() ? std::move(noted.cells[c]) : Null();
  ids_[s] = noted.id;
  row = std::move(noted.row);
  if (noted.id == kNoRow) {
    free_.push_back(s);
    return;
  }
  if (row.live) {
    row.live = false;
    // Even when a unique key was taken meanwhile: going back must not fail half-way.
    linkRow(s);
  }
  if (row.present && row.status != TUpdateStatus::usUnmodified) changed_.insert(noted.id);
  if (!row.present) kept_.insert(noted.id);
}

// Undoes the notes newest first, so a slot noted several times ends in its oldest state since the
// mark. Marks set later go with this one, and a mark that is already gone does nothing.
void RowStore::BackToMark(const Mark& mark) {
  const auto at = std::find(marks_.begin(), marks_.end(), mark.serial);
  if (at == marks_.end()) return;
  marks_.erase(at, marks_.end());
  while (notes_.size() > mark.notes) {
    restore(notes_.back());
    notes_.pop_back();
  }
  if (marks_.empty()) std::vector<Note>().swap(notes_);
}

// Keeps the changes but gives up this mark and those set after it. The notes stay while an earlier
// mark remains, as going back to that one needs them.
void RowStore::DropMark(const Mark& mark) {
  const auto at = std::find(marks_.begin(), marks_.end(), mark.serial);
  if (at == marks_.end()) return;
  marks_.erase(at, marks_.end());
  if (marks_.empty()) std::vector<Note>().swap(notes_);
}

// ---- indexes

int RowStore::AddIndex(std::vector<RowIndexField> fields, bool unique) {
  for (const RowIndexField& f : fields)
    if (f.column < 0 || f.column >= columnCount_) throw EDatabaseError(u"Index field out of range");
  auto index = std::make_unique<Index>(std::move(fields), unique);
  // Starts from the live rows; a logged deletion joins through linkRow if it comes back.
  index->rows = natural_;
  // Stable: equal keys keep their natural order.
  std::stable_sort(index->rows.begin(), index->rows.end(),
                   [this, &index](Slot a, Slot b) { return compareRows(index->fields, a, b) < 0; });
  if (unique && index->rows.size() > 1) {
    // After the sort equal keys stand side by side, so comparing neighbours finds any duplicate.
    // The throw comes before orders_ changes.
    for (auto it = index->rows.begin(), next = std::next(it); next != index->rows.end(); ++it, ++next)
      if (compareRows(index->fields, *it, *next) == 0) KeyViolation();
  }
  if (unique) ++uniqueIndexes_;
  for (std::size_t i = 1; i < orders_.size(); ++i) {
    if (!orders_[i]) {
      orders_[i] = std::move(index);
      return static_cast<int>(i);
    }
  }
  orders_.push_back(std::move(index));
  return static_cast<int>(orders_.size() - 1);
}

void RowStore::DropIndex(int index) {
  if (index == kNaturalOrder || !HasIndex(index)) throw EDatabaseError(u"Cannot drop this index");
  if (orders_[index]->unique) --uniqueIndexes_;
  // Leaves a gap so that the other indexes keep their numbers; AddIndex fills the first gap it
  // finds.
  orders_[index].reset();
}

bool RowStore::HasIndex(int index) const {
  return index >= 0 && index < static_cast<int>(orders_.size()) && orders_[index] != nullptr;
}

RowOrder RowStore::Order(int index) const {
  if (index == kNaturalOrder) return {natural_, ids_.data()};
  const Index& order = *orders_[index];
  // Reading an order can therefore raise its version, which is why RowCursor::sync asks for the
  // order before it compares versions.
  settle(order);
  return {order.rows, ids_.data()};
}

bool RowStore::OrderLess(int index, RowId a, RowId b) const {
  if (index == kNaturalOrder) return slot(a).seq < slot(b).seq;
  return lessOf(*orders_[index])(slotOf(a), slotOf(b));
}

int RowStore::CompareKey(int index, RowId row, const Variant* keys, int count) const {
  return compareKey(orders_[index]->fields, slotOf(row), keys, count);
}

int RowStore::CompareRows(int index, RowId a, RowId b) const {
  return compareRows(orders_[index]->fields, slotOf(a), slotOf(b));
}

std::size_t RowStore::Find(int index, RowId row) const {
  if (!IsLive(row)) return npos;
  const Slot s = slotOf(row);
  if (index == kNaturalOrder) return naturalPosition(s);
  const Index& order = *orders_[index];
  settle(order);
  const Slots& rows = order.rows;
  // lessOf breaks ties by number, so the search lands on the row itself even among equal keys.
  auto it = std::lower_bound(rows.begin(), rows.end(), s, lessOf(order));
  return it != rows.end() && *it == s ? static_cast<std::size_t>(it - rows.begin()) : npos;
}

std::size_t RowStore::bound(int index, const Variant* keys, int count, bool after) const {
  const Index& order = *orders_[index];
  settle(order);
  // The natural order has no key fields, so every row matches any key and the bounds are 0 and the
  // row count.
  const Slots& rows = index == kNaturalOrder ? natural_ : order.rows;
  return static_cast<std::size_t>(
      std::lower_bound(rows.begin(), rows.end(), KeyProbe{keys, count, after}, lessOf(order)) - rows.begin());
}

std::size_t RowStore::LowerBound(int index, const Variant* keys, int count) const {
  return bound(index, keys, count, false);
}

std::size_t RowStore::UpperBound(int index, const Variant* keys, int count) const {
  return bound(index, keys, count, true);
}

// ---- RowCursor

RowCursor::RowCursor(const RowStore* store) : store_(store) {}

void RowCursor::Attach(const RowStore* store) {
  store_ = store;
  order_ = RowStore::kNaturalOrder;
  hasRange_ = false;
  start_.clear();
  end_.clear();
  where_ = Where::kBefore;
  row_ = kNoRow;
}

RowOrder RowCursor::sync() const {
  const RowOrder rows = store_->Order(order_);
  // pos_ has a meaning only on a row, and while the version is unchanged it still holds. Otherwise
  // the row is searched for again.
  if (where_ != Where::kOn || version_ == store_->OrderVersion(order_)) return rows;
  version_ = store_->OrderVersion(order_);
  pos_ = store_->Find(order_, row_);
  if (pos_ == RowStore::npos) {
    // The row left the order without the owner moving first.
    auto& self = const_cast<RowCursor&>(*this);
    self.where_ = Where::kBefore;
    self.row_ = kNoRow;
    pos_ = 0;
  }
  return rows;
}

std::size_t RowCursor::rangeBegin() const {
  if (!hasRange_ || start_.empty()) return 0;
  return store_->LowerBound(order_, start_.data(), static_cast<int>(start_.size()));
}

std::size_t RowCursor::rangeEnd() const {
  if (!hasRange_ || end_.empty()) return store_->Order(order_).size();
  return store_->UpperBound(order_, end_.data(), static_cast<int>(end_.size()));
}

// An empty start or end leaves that side open, and both ends are inclusive: with 3 and 5 as
// bounds, rows holding 3 or 5 are in. Fewer keys than index fields bound only the leading fields.
bool RowCursor::InRange(RowId row) const {
  if (!hasRange_) return true;
  if (!start_.empty() && store_->CompareKey(order_, row, start_.data(), static_cast<int>(start_.size())) < 0) return false;
  if (!end_.empty() && store_->CompareKey(order_, row, end_.data(), static_cast<int>(end_.size())) > 0) return false;
  return true;
}

// Stays on the current row under the new order. The range is dropped, since its keys were meant
// for the old order's fields.
void RowCursor::SetOrder(int index) {
  sync();
  const RowId row = where_ == Where::kOn ? row_ : kNoRow;
  order_ = index;
  hasRange_ = false;
  start_.clear();
  end_.clear();
  where_ = Where::kBefore;
  row_ = kNoRow;
  if (row != kNoRow) SetTo(row);
}

void RowCursor::SetRange(std::vector<Variant> start, std::vector<Variant> end) {
  hasRange_ = true;
  start_ = std::move(start);
  end_ = std::move(end);
  BeforeFirst();
}

// The position needs no change: pos_ counts from the start of the order, not of the range.
void RowCursor::CancelRange() {
  hasRange_ = false;
  start_.clear();
  end_.clear();
}

void RowCursor::BeforeFirst() {
  where_ = Where::kBefore;
  row_ = kNoRow;
}

void RowCursor::AfterLast() {
  where_ = Where::kAfter;
  row_ = kNoRow;
}

RowId RowCursor::Current() const {
  sync();
  return where_ == Where::kOn ? row_ : kNoRow;
}

RowId RowCursor::Next() {
  const RowOrder rows = sync();
  std::size_t next = 0;
  switch (where_) {
    case Where::kAfter:
      return kNoRow;
    case Where::kBefore:
      next = rangeBegin();
      break;
    case Where::kOn:
      next = pos_ + 1;
      break;
  }
  // Past the last row or the range's end the cursor stays behind the end, and further calls return
  // kNoRow until it is moved back.
  if (next >= rows.size() || !InRange(rows[next])) {
    AfterLast();
    return kNoRow;
  }
  pos_ = next;
  version_ = store_->OrderVersion(order_);
  where_ = Where::kOn;
  row_ = rows[next];
  return row_;
}

RowId RowCursor::Prior() {
  const RowOrder rows = sync();
  std::size_t at = 0;
  switch (where_) {
    case Where::kBefore:
      return kNoRow;
    case Where::kAfter:
      at = rangeEnd();
      break;
    case Where::kOn:
      at = pos_;
      break;
  }
  // at is one past the row wanted, so 0 can mean that nothing comes before and the unsigned index
  // never wraps.
  if (at == 0 || !InRange(rows[at - 1])) {
    BeforeFirst();
    return kNoRow;
  }
  pos_ = at - 1;
  version_ = store_->OrderVersion(order_);
  where_ = Where::kOn;
  row_ = rows[pos_];
  return row_;
}

// The tests all come before the first assignment, so a false result leaves the cursor where it
// was.
bool RowCursor::SetTo(RowId row) {
  if (!store_->IsLive(row) || !InRange(row)) return false;
  const std::size_t position = store_->Find(order_, row);
  if (position == RowStore::npos) return false;
  pos_ = position;
  version_ = store_->OrderVersion(order_);
  where_ = Where::kOn;
  row_ = row;
  return true;
}

// Finds the first row at or after the keys without moving the cursor. When that row lies before
// the range, the range's first row is taken: over 1, 3, 5, 7 with the range 4 to 9, seeking 2
// meets 3 and gives 5.
RowId RowCursor::SeekFirst(const Variant* keys, int count) const {
  const RowOrder rows = store_->Order(order_);
  std::size_t at = store_->LowerBound(order_, keys, count);
  if (at < rows.size() && hasRange_ && !start_.empty() &&
      store_->CompareKey(order_, rows[at], start_.data(), static_cast<int>(start_.size())) < 0)
    at = rangeBegin();
  if (at >= rows.size() || !InRange(rows[at])) return kNoRow;
  return rows[at];
}

RowId RowCursor::LastInRange() const {
  const RowOrder rows = store_->Order(order_);
  const std::size_t end = rangeEnd();
  if (end == 0) return kNoRow;
  // The test is needed for a range without rows: over 1, 3, 7 with the range 4 to 6, the row
  // before the end is 3, which is outside.
  return InRange(rows[end - 1]) ? rows[end - 1] : kNoRow;
}

int RowCursor::Position() const {
  sync();
  if (where_ != Where::kOn) return 0;
  // Counted from 1 at the range's start: pos_ 5 in a range that begins at 3 gives 3.
  return static_cast<int>(pos_ - rangeBegin()) + 1;
}

RowId RowCursor::RowAt(int position) const {
  if (position < 1) return kNoRow;
  const RowOrder rows = store_->Order(order_);
  const std::size_t at = rangeBegin() + static_cast<std::size_t>(position - 1);
  if (at >= rows.size() || !InRange(rows[at])) return kNoRow;
  return rows[at];
}

int RowCursor::Count() const {
  const RowOrder rows = store_->Order(order_);
  if (!hasRange_) return static_cast<int>(rows.size());
  const std::size_t begin = rangeBegin(), end = rangeEnd();
  // Start keys above the end keys can put begin behind end; the test keeps the unsigned
  // subtraction from wrapping.
  return end > begin ? static_cast<int>(end - begin) : 0;
}
