#include "platform/db/RowStore.h"

#include <algorithm>
#include <iterator>

#include "platform/Exceptions.h"

namespace {

// Rows added at the end are this far apart in the natural order, so rows inserted between
// two others find room without renumbering most of the time.
constexpr std::int64_t kSeqStep = std::int64_t{1} << 16;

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
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    Char x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return Sign(a.size(), b.size());
}

int CompareVariants(const Variant& a, const Variant& b, bool caseInsensitive) {
  const VarKind ka = a.Kind(), kb = b.Kind();
  const int ra = KindRank(ka), rb = KindRank(kb);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0:
      return 0;
    case 1: {
      if (IsIntegral(ka) && IsIntegral(kb)) return Sign(IntegralValue(a), IntegralValue(b));
      if (ka == VarKind::Currency && kb == VarKind::Currency) return Sign(a.ToCurrency().Raw(), b.ToCurrency().Raw());
      double x = ka == VarKind::Boolean ? (a.ToBool() ? 1.0 : 0.0) : a.ToDouble();
      double y = kb == VarKind::Boolean ? (b.ToBool() ? 1.0 : 0.0) : b.ToDouble();
      return Sign(x, y);
    }
    case 2: {
      const String x = a.ToString(), y = b.ToString();
      return CompareText16(x, y, caseInsensitive);
    }
    default: {
      const TBytes x = a.ToBytes(), y = b.ToBytes();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
  }
}

// ---- comparisons

int RowStore::compareRows(const std::vector<RowIndexField>& fields, const Row& a, const Row& b) const {
  for (const RowIndexField& f : fields) {
    const Variant& x = a.values[f.column];
    const Variant& y = b.values[f.column];
    const int text = textSlot_[f.column];
    int c;
    if (text >= 0 && x.Kind() == VarKind::String && y.Kind() == VarKind::String)
      c = CompareText16(a.text[text], b.text[text], f.caseInsensitive);
    else
      c = CompareVariants(x, y, f.caseInsensitive);
    if (c != 0) return f.descending ? -c : c;
  }
  return 0;
}

int RowStore::compareKey(const std::vector<RowIndexField>& fields, const Row& row, const Variant* keys, int count,
                         const String* keyTexts) const {
  const int n = std::min<int>(count, static_cast<int>(fields.size()));
  for (int i = 0; i < n; ++i) {
    const RowIndexField& f = fields[i];
    const Variant& x = row.values[f.column];
    const int text = textSlot_[f.column];
    int c;
    if (text >= 0 && x.Kind() == VarKind::String && keys[i].Kind() == VarKind::String)
      c = keyTexts ? CompareText16(row.text[text], keyTexts[i], f.caseInsensitive)
                   : CompareText16(row.text[text], keys[i].ToString(), f.caseInsensitive);
    else
      c = CompareVariants(x, keys[i], f.caseInsensitive);
    if (c != 0) return f.descending ? -c : c;
  }
  return 0;
}

void RowStore::fillText(Row& row) const {
  row.text.resize(static_cast<std::size_t>(textSlots_));
  for (int column = 0; column < static_cast<int>(textSlot_.size()); ++column) {
    const int text = textSlot_[column];
    if (text < 0) continue;
    const Variant& v = row.values[column];
    row.text[text] = v.Kind() == VarKind::String ? v.ToString() : String();
  }
}

void RowStore::addTextSlot(int column) {
  if (textSlot_[column] >= 0) return;
  textSlot_[column] = textSlots_++;
  for (Row& row : rows_)
    if (row.present) fillText(row);
}

// ---- RowOrderLess

bool RowOrderLess::operator()(RowId a, RowId b) const {
  const auto& ra = store_->slot(a);
  const auto& rb = store_->slot(b);
  int c = store_->compareRows(*fields_, ra, rb);
  if (c != 0) return c < 0;
  return ra.seq < rb.seq;
}

bool RowOrderLess::operator()(RowId a, const RowKeyProbe& b) const {
  int c = store_->compareKey(*fields_, store_->slot(a), b.values, b.count, b.texts);
  if (c != 0) return c < 0;
  return b.after;
}

bool RowOrderLess::operator()(const RowKeyProbe& a, RowId b) const {
  int c = store_->compareKey(*fields_, store_->slot(b), a.values, a.count, a.texts);
  if (c != 0) return c > 0;
  return !a.after;
}

// ---- RowStore

RowStore::Index::Index(const RowStore* store, std::vector<RowIndexField> f, bool u)
    : fields(std::move(f)), unique(u), rows(RowOrderLess(store, &fields)) {}

RowStore::RowStore(int columnCount) : columnCount_(columnCount), textSlot_(static_cast<std::size_t>(columnCount), -1) {
  orders_.push_back(std::make_unique<Index>(this, std::vector<RowIndexField>{}, false));
}

RowStore::~RowStore() = default;

void RowStore::SetColumnCount(int count) {
  if (count < 0) throw EDatabaseError(u"Invalid column count");
  if (count < columnCount_) {
    if (!rows_.empty() && (Count() > 0 || !changed_.empty()))
      throw EDatabaseError(u"Cannot remove columns of a store that holds rows");
    for (const auto& index : orders_) {
      if (!index) continue;
      for (const RowIndexField& f : index->fields)
        if (f.column >= count) throw EDatabaseError(u"Cannot remove an indexed column");
    }
    if (autoIncColumn_ >= count) autoIncColumn_ = -1;
  }
  columnCount_ = count;
  textSlot_.resize(static_cast<std::size_t>(count), -1);
  for (Row& row : rows_)
    if (row.present) normalize(row.values);
}

void RowStore::SetAutoIncColumn(int column) {
  if (column >= columnCount_) throw EDatabaseError(u"Invalid auto-increment column");
  autoIncColumn_ = column < 0 ? -1 : column;
}

void RowStore::normalize(std::vector<Variant>& values) {
  values.resize(static_cast<std::size_t>(columnCount_));
  for (Variant& v : values)
    if (v.IsEmpty()) v = Variant::MakeNull();
}

void RowStore::applyAutoInc(std::vector<Variant>& values) {
  if (autoIncColumn_ < 0) return;
  Variant& v = values[autoIncColumn_];
  if (v.IsNull()) v = Variant(static_cast<int>(autoInc_));
}

const RowStore::Row& RowStore::checkedSlot(RowId id) const {
  if (id < base_ || id - base_ >= rows_.size() || !rows_[id - base_].present)
    throw EDatabaseError(u"Record not found");
  return rows_[id - base_];
}

RowStore::Row& RowStore::checkedSlot(RowId id) {
  return const_cast<Row&>(static_cast<const RowStore*>(this)->checkedSlot(id));
}

bool RowStore::Exists(RowId row) const {
  return row >= base_ && row - base_ < rows_.size() && rows_[row - base_].present;
}

bool RowStore::IsLive(RowId row) const { return Exists(row) && rows_[row - base_].live; }

const std::vector<Variant>& RowStore::OriginalValues(RowId row) const {
  const Row& r = checkedSlot(row);
  return r.original ? *r.original : r.values;
}

void RowStore::checkUnique(const std::vector<Variant>& values, RowId self) const {
  std::vector<Variant> keys;
  for (std::size_t i = 1; i < orders_.size(); ++i) {
    const Index* index = orders_[i].get();
    if (!index || !index->unique) continue;
    keys.clear();
    for (const RowIndexField& f : index->fields) keys.push_back(values[f.column]);
    const int n = static_cast<int>(keys.size());
    for (auto it = index->rows.lower_bound(RowKeyProbe{keys.data(), n, false});
         it != index->rows.end() && compareKey(index->fields, slot(*it), keys.data(), n) == 0; ++it) {
      if (*it != self) KeyViolation();
    }
  }
}

bool RowStore::keyChanged(const Index& index, const std::vector<Variant>& a, const std::vector<Variant>& b) const {
  for (const RowIndexField& f : index.fields) {
    // Exact comparison: a change of case repositions nothing in a case-insensitive index but
    // costs little to treat as a change.
    if (CompareVariants(a[f.column], b[f.column], false) != 0 || a[f.column].Kind() != b[f.column].Kind()) return true;
  }
  return false;
}

void RowStore::linkRow(RowId id) {
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    Index* index = orders_[i].get();
    if (!index) continue;
    if (i == kNaturalOrder)
      index->rows.insert(index->rows.end(), id);
    else
      index->rows.insert(id);
  }
  slot(id).live = true;
}

void RowStore::unlinkRow(RowId id) {
  for (const auto& index : orders_) {
    if (!index) continue;
    index->rows.erase(id);
    ++index->version;
  }
  slot(id).live = false;
}

void RowStore::dropRow(RowId id) {
  Row& row = slot(id);
  if (row.live) unlinkRow(id);
  row.values.clear();
  row.values.shrink_to_fit();
  row.text.clear();
  row.text.shrink_to_fit();
  row.original.reset();
  row.present = false;
  row.status = TUpdateStatus::usUnmodified;
  changed_.erase(id);
}

void RowStore::setStatus(RowId id, TUpdateStatus status) {
  slot(id).status = status;
  if (status == TUpdateStatus::usUnmodified)
    changed_.erase(id);
  else
    changed_.insert(id);
}

RowId RowStore::addRow(std::vector<Variant> values, std::int64_t seq, TUpdateStatus status) {
  normalize(values);
  applyAutoInc(values);
  checkUnique(values, kNoRow);
  if (autoIncColumn_ >= 0 && VarIsNumeric(values[autoIncColumn_]))
    autoInc_ = std::max(autoInc_, values[autoIncColumn_].ToInt64() + 1);
  const RowId id = base_ + static_cast<RowId>(rows_.size());
  Row& row = rows_.emplace_back();
  row.values = std::move(values);
  fillText(row);
  row.seq = seq;
  row.present = true;
  linkRow(id);
  setStatus(id, status);
  return id;
}

RowId RowStore::Append(std::vector<Variant> values) {
  const std::int64_t seq = lastSeq_ + kSeqStep;
  RowId id = addRow(std::move(values), seq, logChanges_ ? TUpdateStatus::usInserted : TUpdateStatus::usUnmodified);
  lastSeq_ = seq;
  return id;
}

RowId RowStore::Load(std::vector<Variant> values) {
  const std::int64_t seq = lastSeq_ + kSeqStep;
  RowId id = addRow(std::move(values), seq, TUpdateStatus::usUnmodified);
  lastSeq_ = seq;
  return id;
}

void RowStore::renumber() {
  std::vector<RowId> ids;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].present) ids.push_back(base_ + static_cast<RowId>(i));
  std::sort(ids.begin(), ids.end(), [this](RowId a, RowId b) { return slot(a).seq < slot(b).seq; });
  // The mapping keeps the relative order, so every index stays sorted.
  std::int64_t seq = 0;
  for (RowId id : ids) slot(id).seq = (seq += kSeqStep);
  lastSeq_ = seq;
}

std::int64_t RowStore::seqBefore(RowId before) {
  const RowOrder& natural = orders_[kNaturalOrder]->rows;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = natural.find(before);
    const std::int64_t next = slot(before).seq;
    if (it == natural.begin()) return next - kSeqStep;
    const std::int64_t prev = slot(*std::prev(it)).seq;
    if (next - prev >= 2) return prev + (next - prev) / 2;
    renumber();
  }
  throw EDatabaseError(u"Cannot insert a row");  // unreachable: renumbering always makes room
}

RowId RowStore::InsertBefore(RowId before, std::vector<Variant> values) {
  if (before == kNoRow) return Append(std::move(values));
  if (!IsLive(before)) throw EDatabaseError(u"Record not found");
  const std::int64_t seq = seqBefore(before);
  return addRow(std::move(values), seq, logChanges_ ? TUpdateStatus::usInserted : TUpdateStatus::usUnmodified);
}

void RowStore::Update(RowId id, std::vector<Variant> values) {
  if (!IsLive(id)) throw EDatabaseError(u"Record not found");
  normalize(values);
  checkUnique(values, id);
  Row& row = slot(id);
  if (logChanges_ && row.status == TUpdateStatus::usUnmodified) {
    row.original = std::make_unique<std::vector<Variant>>(row.values);
    setStatus(id, TUpdateStatus::usModified);
  }
  std::vector<Index*> moved;
  for (std::size_t i = 1; i < orders_.size(); ++i) {
    Index* index = orders_[i].get();
    if (index && keyChanged(*index, row.values, values)) {
      index->rows.erase(id);
      ++index->version;
      moved.push_back(index);
    }
  }
  slot(id).values = std::move(values);
  fillText(slot(id));
  for (Index* index : moved) index->rows.insert(id);
  if (autoIncColumn_ >= 0 && VarIsNumeric(slot(id).values[autoIncColumn_]))
    autoInc_ = std::max(autoInc_, slot(id).values[autoIncColumn_].ToInt64() + 1);
}

void RowStore::Delete(RowId id) {
  if (!IsLive(id)) throw EDatabaseError(u"Record not found");
  Row& row = slot(id);
  if (!logChanges_ || row.status == TUpdateStatus::usInserted) {
    dropRow(id);
    return;
  }
  unlinkRow(id);
  setStatus(id, TUpdateStatus::usDeleted);
}

void RowStore::Clear(bool resetAutoInc) {
  base_ += static_cast<RowId>(rows_.size());
  rows_.clear();
  for (const auto& index : orders_) {
    if (!index) continue;
    index->rows.clear();
    ++index->version;
  }
  changed_.clear();
  lastSeq_ = 0;
  if (resetAutoInc) autoInc_ = 1;
}

// ---- change log

std::vector<RowId> RowStore::ChangedRows() const {
  std::vector<RowId> ids(changed_.begin(), changed_.end());
  std::sort(ids.begin(), ids.end(), [this](RowId a, RowId b) { return slot(a).seq < slot(b).seq; });
  return ids;
}

void RowStore::MergeRow(RowId id, MergeJournal* journal) {
  Row& row = checkedSlot(id);
  if (journal != nullptr && row.status != TUpdateStatus::usUnmodified) {
    // What the merge drops moves into the journal.
    MergedChange& change = journal->emplace_back();
    change.row = id;
    change.status = row.status;
    change.seq = row.seq;
    change.original = std::move(row.original);
    if (row.status == TUpdateStatus::usDeleted) change.values = std::move(row.values);
  }
  if (row.status == TUpdateStatus::usDeleted) {
    dropRow(id);
    return;
  }
  row.original.reset();
  setStatus(id, TUpdateStatus::usUnmodified);
}

void RowStore::MergeChanges(MergeJournal* journal) {
  const std::vector<RowId> ids(changed_.begin(), changed_.end());
  for (RowId id : ids) MergeRow(id, journal);
}

void RowStore::RestoreMerged(MergeJournal& journal) {
  for (auto change = journal.rbegin(); change != journal.rend(); ++change) {
    const RowId id = change->row;
    // Ids are never reused: one below the base or past the slots is gone with a Clear.
    if (id < base_ || id - base_ >= rows_.size()) continue;
    Row& row = slot(id);
    if (!row.present) {
      // Of the merged rows only the deleted ones were forgotten; others went another way.
      if (change->status != TUpdateStatus::usDeleted) continue;
      row.values = std::move(change->values);
      row.original = std::move(change->original);
      row.seq = change->seq;
      row.present = true;
      row.live = false;
      fillText(row);
      setStatus(id, TUpdateStatus::usDeleted);
      continue;
    }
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
      if (row.status != TUpdateStatus::usDeleted) setStatus(id, TUpdateStatus::usModified);
    }
  }
  journal.clear();
}

void RowStore::RevertRow(RowId id) {
  Row& row = checkedSlot(id);
  switch (row.status) {
    case TUpdateStatus::usUnmodified:
      return;
    case TUpdateStatus::usInserted:
      dropRow(id);
      return;
    case TUpdateStatus::usModified: {
      std::vector<Variant> original = std::move(*row.original);
      row.original.reset();
      std::vector<Index*> moved;
      for (std::size_t i = 1; i < orders_.size(); ++i) {
        Index* index = orders_[i].get();
        if (index && keyChanged(*index, row.values, original)) {
          index->rows.erase(id);
          ++index->version;
          moved.push_back(index);
        }
      }
      slot(id).values = std::move(original);
      fillText(slot(id));
      for (Index* index : moved) index->rows.insert(id);
      setStatus(id, TUpdateStatus::usUnmodified);
      return;
    }
    case TUpdateStatus::usDeleted:
      if (row.original) {
        row.values = std::move(*row.original);
        row.original.reset();
        fillText(row);
      }
      // A restored row rejoins its orders even when a unique key was taken meanwhile:
      // undoing must not fail half-way.
      linkRow(id);
      setStatus(id, TUpdateStatus::usUnmodified);
      return;
  }
}

void RowStore::CancelChanges() {
  const std::vector<RowId> ids(changed_.begin(), changed_.end());
  // Inserted rows go first, deleted rows come back last, so restored keys meet the data
  // they were first stored with.
  for (TUpdateStatus pass : {TUpdateStatus::usInserted, TUpdateStatus::usModified, TUpdateStatus::usDeleted})
    for (RowId id : ids)
      if (Exists(id) && slot(id).status == pass) RevertRow(id);
}

// ---- indexes

int RowStore::AddIndex(std::vector<RowIndexField> fields, bool unique) {
  for (const RowIndexField& f : fields)
    if (f.column < 0 || f.column >= columnCount_) throw EDatabaseError(u"Index field out of range");
  for (const RowIndexField& f : fields) addTextSlot(f.column);
  auto index = std::make_unique<Index>(this, std::move(fields), unique);
  for (RowId id : orders_[kNaturalOrder]->rows) index->rows.insert(id);
  if (unique && index->rows.size() > 1) {
    for (auto it = index->rows.begin(), next = std::next(it); next != index->rows.end(); ++it, ++next)
      if (compareRows(index->fields, slot(*it), slot(*next)) == 0) KeyViolation();
  }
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
  orders_[index].reset();
}

bool RowStore::HasIndex(int index) const {
  return index >= 0 && index < static_cast<int>(orders_.size()) && orders_[index] != nullptr;
}

int RowStore::CompareKey(int index, RowId row, const Variant* keys, int count) const {
  return compareKey(orders_[index]->fields, slot(row), keys, count);
}

int RowStore::CompareRows(int index, RowId a, RowId b) const {
  return compareRows(orders_[index]->fields, slot(a), slot(b));
}

RowOrder::const_iterator RowStore::Find(int index, RowId row) const {
  const RowOrder& rows = orders_[index]->rows;
  if (!IsLive(row)) return rows.end();
  return rows.find(row);
}

RowOrder::const_iterator RowStore::bound(int index, const Variant* keys, int count, bool after) const {
  String texts[8];
  const bool copy = count <= 8;
  if (copy)
    for (int i = 0; i < count; ++i)
      if (keys[i].Kind() == VarKind::String) texts[i] = keys[i].ToString();
  return orders_[index]->rows.lower_bound(RowKeyProbe{keys, count, after, copy ? texts : nullptr});
}

RowOrder::const_iterator RowStore::LowerBound(int index, const Variant* keys, int count) const {
  return bound(index, keys, count, false);
}

RowOrder::const_iterator RowStore::UpperBound(int index, const Variant* keys, int count) const {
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

void RowCursor::sync() const {
  if (where_ != Where::kOn || version_ == store_->OrderVersion(order_)) return;
  version_ = store_->OrderVersion(order_);
  it_ = store_->Find(order_, row_);
  if (it_ == store_->Order(order_).end()) {
    // The row left the order without the owner moving first.
    auto& self = const_cast<RowCursor&>(*this);
    self.where_ = Where::kBefore;
    self.row_ = kNoRow;
  }
}

RowOrder::const_iterator RowCursor::rangeBegin() const {
  if (!hasRange_ || start_.empty()) return store_->Order(order_).begin();
  return store_->LowerBound(order_, start_.data(), static_cast<int>(start_.size()));
}

RowOrder::const_iterator RowCursor::rangeEnd() const {
  if (!hasRange_ || end_.empty()) return store_->Order(order_).end();
  return store_->UpperBound(order_, end_.data(), static_cast<int>(end_.size()));
}

bool RowCursor::InRange(RowId row) const {
  if (!hasRange_) return true;
  if (!start_.empty() && store_->CompareKey(order_, row, start_.data(), static_cast<int>(start_.size())) < 0) return false;
  if (!end_.empty() && store_->CompareKey(order_, row, end_.data(), static_cast<int>(end_.size())) > 0) return false;
  return true;
}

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
  sync();
  const RowOrder& rows = store_->Order(order_);
  RowOrder::const_iterator it;
  switch (where_) {
    case Where::kAfter:
      return kNoRow;
    case Where::kBefore:
      it = rangeBegin();
      break;
    case Where::kOn:
      it = std::next(it_);
      break;
  }
  if (it == rows.end() || !InRange(*it)) {
    AfterLast();
    return kNoRow;
  }
  it_ = it;
  version_ = store_->OrderVersion(order_);
  where_ = Where::kOn;
  row_ = *it;
  return row_;
}

RowId RowCursor::Prior() {
  sync();
  const RowOrder& rows = store_->Order(order_);
  RowOrder::const_iterator it;
  switch (where_) {
    case Where::kBefore:
      return kNoRow;
    case Where::kAfter:
      it = rangeEnd();
      break;
    case Where::kOn:
      it = it_;
      break;
  }
  if (it == rows.begin() || !InRange(*std::prev(it))) {
    BeforeFirst();
    return kNoRow;
  }
  --it;
  it_ = it;
  version_ = store_->OrderVersion(order_);
  where_ = Where::kOn;
  row_ = *it;
  return row_;
}

bool RowCursor::SetTo(RowId row) {
  if (!store_->IsLive(row) || !InRange(row)) return false;
  auto it = store_->Find(order_, row);
  if (it == store_->Order(order_).end()) return false;
  it_ = it;
  version_ = store_->OrderVersion(order_);
  where_ = Where::kOn;
  row_ = row;
  return true;
}

RowId RowCursor::SeekFirst(const Variant* keys, int count) const {
  const RowOrder& rows = store_->Order(order_);
  auto it = store_->LowerBound(order_, keys, count);
  if (it != rows.end() && hasRange_ && !start_.empty() &&
      store_->CompareKey(order_, *it, start_.data(), static_cast<int>(start_.size())) < 0)
    it = rangeBegin();
  if (it == rows.end() || !InRange(*it)) return kNoRow;
  return *it;
}

RowId RowCursor::LastInRange() const {
  const RowOrder& rows = store_->Order(order_);
  auto it = rangeEnd();
  if (it == rows.begin()) return kNoRow;
  --it;
  return InRange(*it) ? *it : kNoRow;
}

int RowCursor::Position() const {
  sync();
  if (where_ != Where::kOn) return 0;
  return static_cast<int>(std::distance(rangeBegin(), it_)) + 1;
}

RowId RowCursor::RowAt(int position) const {
  if (position < 1) return kNoRow;
  const RowOrder& rows = store_->Order(order_);
  auto it = rangeBegin();
  for (int i = 1; i < position && it != rows.end(); ++i) ++it;
  if (it == rows.end() || !InRange(*it)) return kNoRow;
  return *it;
}

int RowCursor::Count() const {
  if (!hasRange_) return static_cast<int>(store_->Order(order_).size());
  const RowOrder& rows = store_->Order(order_);
  int n = 0;
  for (auto it = rangeBegin(); it != rows.end() && InRange(*it); ++it) ++n;
  return n;
}
