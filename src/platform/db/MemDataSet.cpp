/*
 * Runs a dataset over rows held in memory: the row store keeps the values, the indexes and the
 * change log, and the cursor walks one of the store's orders within a range. Opening fits the
 * store to the field definitions, builds the indexes and then attaches the cursor. A record buffer
 * carries its row id in the tag, which leads from the buffer back to the row. Rows may arrive step
 * by step through FetchMore, so moves and searches load more as they need it. Rows put by key
 * before the source hands them wait in ahead_ until a loaded row meets them or EndAhead settles
 * them.
 */
#include "platform/db/MemDataSet.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <span>

#include "platform/Strings.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"
#include "platform/db/TypedFields.h"

// The store starts without columns, as the field definitions are not known yet. The cursor holds a
// plain pointer to it, so whoever replaces the store has to see that the cursor is attached again,
// as InternalOpen does.
TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner), store_(std::make_unique<RowStore>(0)) {
  cursor_.Attach(store_.get());
}

// Closing happens here because it still needs the cursor and the store, and because virtual calls
// no longer reach this class once this body has ended.
TMemDataSet::~TMemDataSet() {
  Destroying();
  if (Active()) SetActive(false);
}

// ---- table life

void TMemDataSet::InternalInitFieldDefs() {
  // Definitions come from the persistent data fields that have none yet.
  for (TField* field : Fields()) {
    const TFieldKind kind = field->FieldKind();
    if (kind != TFieldKind::fkData && kind != TFieldKind::fkInternalCalc) continue;
    // A name that already has a definition is skipped, so opening again adds no duplicates.
    if (FieldDefs().IndexOf(field->FieldName()) >= 0) continue;
    const bool sized = dynamic_cast<TStringField*>(field) || dynamic_cast<TBCDField*>(field);
    TFieldDef* def = FieldDefs().Add(field->FieldName(), field->DataType(), sized ? field->Size() : 0, field->Required());
    def->SetInternalCalcField(kind == TFieldKind::fkInternalCalc);
  }
}

void TMemDataSet::CreateDataSet() {
  CheckInactive();
  // A store of zero columns cannot match the definitions, of which opening demands at least one.
  // PrepareStore therefore builds a new store during Open and forgets the remaining index ids too.
  store_ = std::make_unique<RowStore>(0);
  storeNames_.clear();
  storeTypes_.clear();
  lookupIndexes_.clear();
  ahead_.clear();
  Open();
}

// Keeps the store with its rows when the column names, ignoring case, and the types are those it
// was built for, so closing and opening again loses no data. Any difference, even in the order of
// columns, starts an empty store. Index ids and waiting rows belong to the old store and are
// forgotten with it.
void TMemDataSet::PrepareStore() {
  std::vector<String> names;
  std::vector<TFieldType> types;
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    names.push_back(UpperCase(FieldDefs()[i]->Name()));
    types.push_back(FieldDefs()[i]->DataType());
  }
  if (store_->ColumnCount() == static_cast<int>(names.size()) && names == storeNames_ && types == storeTypes_) return;
  store_ = std::make_unique<RowStore>(static_cast<int>(names.size()));
  storeNames_ = std::move(names);
  storeTypes_ = std::move(types);
  namedIndexes_.clear();
  fieldIndexes_.clear();
  lookupIndexes_.clear();
  ahead_.clear();
  // Only the first autoinc column is given to the store: with the types Integer, AutoInc, AutoInc
  // it is column 1.
  for (int i = 0; i < static_cast<int>(storeTypes_.size()); ++i) {
    if (storeTypes_[i] == TFieldType::ftAutoInc) {
      store_->SetAutoIncColumn(i);
      break;
    }
  }
}

// The order of steps matters: the definitions shape the store, the indexes are built on that
// store, and the cursor is attached after PrepareStore may have replaced it.
void TMemDataSet::InternalOpen() {
  InternalInitFieldDefs();
  FieldDefs().SetUpdated(true);
  if (FieldDefs().Count() == 0) DatabaseError(SNoFieldDefs, this);
  PrepareStore();
  BuildIndexes();
  cursor_.Attach(store_.get());
  currentIndex_ = ResolveIndex();
  // A row still to load could belong anywhere in an index, so all are read before the cursor walks
  // one. The natural order can be loaded step by step.
  if (currentIndex_ != RowStore::kNaturalOrder) FetchAllRows();
  cursor_.SetOrder(currentIndex_);
  cursor_.BeforeFirst();
}

// Only the position is reset. The store keeps its rows for the next opening.
void TMemDataSet::InternalClose() { cursor_.BeforeFirst(); }

void TMemDataSet::EmptyDataSet() {
  if (Active()) CheckBrowseMode();
  store_->Empty(true);
  // The ids waiting here name rows that were just emptied out. If they stayed, a later source row
  // with the same key would be matched to one of them instead of being loaded.
  ahead_.clear();
  if (Active()) {
    cursor_.BeforeFirst();
    Resync(false);
    DataEvent(TDataEvent::deDataSetChange, 0);
  }
}

void TMemDataSet::ClearRows() {
  store_->Clear(true);
  ahead_.clear();
}

namespace {

// Writes to the store that are its data, not changes of it, while it lives.
class UnloggedWrites {
 public:
  // The former state is remembered rather than assumed to be on, so nested uses, and a store whose
  // logging was off already, end as they began. The destructor restores it also when a write
  // throws.
  explicit UnloggedWrites(RowStore& store) : store_(store), logging_(store.LogChanges()) { store.SetLogChanges(false); }
  ~UnloggedWrites() { store_.SetLogChanges(logging_); }
  UnloggedWrites(const UnloggedWrites&) = delete;
  UnloggedWrites& operator=(const UnloggedWrites&) = delete;

 private:
  RowStore& store_;
  bool logging_;
};

// A cell of a key: Empty (a cell the source left empty, stored as Null) and Null alike.
int CompareKeyCells(const Variant& a, const Variant& b) { return CompareVariants(a, b, false); }

// A row may have fewer cells than there are columns, and a cell it lacks reads as Null. The static
// value gives the returned reference something lasting to refer to.
const Variant& CellAt(std::span<const Variant> cells, int column) {
  static const Variant none = Null();
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : none;
}

}  // namespace

// The values are moved only on the path that returns true, so after a false result they are still
// whole for the plain load.
RowId TMemDataSet::LoadRow(std::vector<Variant> values) {
  if (RowId placed; !ahead_.empty() && PlaceAheadRow(values, &values, placed)) return placed;
  return store_->Load(std::move(values));
}

// Gives no vector to move from: a waiting row that takes the pending cells gets a copy of them.
RowId TMemDataSet::LoadPendingRow() {
  if (RowId placed; !ahead_.empty() && PlaceAheadRow(store_->PendingValues(), nullptr, placed)) return placed;
  return store_->LoadPending();
}

// Orders keys cell by cell and then by length, so a key comes before a longer one that starts with
// it. The two overloads below compare a key with the cells of a row in place, which lets the map
// be searched without building a key. All three have to order alike, or lookups would miss
// entries.
bool TMemDataSet::KeysLess::operator()(const std::vector<Variant>& a, const std::vector<Variant>& b) const {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (const int c = CompareKeyCells(a[i], b[i]); c != 0) return c < 0;
  return a.size() < b.size();
}

// The columns say which cell stands for which part of the key: with columns {2, 0}, key cell 0 is
// compared with row cell 2 and key cell 1 with row cell 0.
bool TMemDataSet::KeysLess::operator()(const std::vector<Variant>& a, const CellsKey& b) const {
  const std::vector<int>& columns = *b.columns;
  for (std::size_t i = 0; i < a.size() && i < columns.size(); ++i)
    if (const int c = CompareKeyCells(a[i], CellAt(b.cells, columns[i])); c != 0) return c < 0;
  return a.size() < columns.size();
}

bool TMemDataSet::KeysLess::operator()(const CellsKey& a, const std::vector<Variant>& b) const {
  const std::vector<int>& columns = *a.columns;
  for (std::size_t i = 0; i < columns.size() && i < b.size(); ++i)
    if (const int c = CompareKeyCells(CellAt(a.cells, columns[i]), b[i]); c != 0) return c < 0;
  return columns.size() < b.size();
}

// Matches a row just read from the source with one put earlier under the same key, taking waiting
// rows in the order they were put. True means the source's row is dealt with and must not be
// loaded again; placed is then kNoRow if the waiting row has left the store. False means the
// caller loads it as a new row.
bool TMemDataSet::PlaceAheadRow(std::span<const Variant> cells, std::vector<Variant>* values, RowId& placed) {
  for (AheadRows& ahead : ahead_) {
    const auto entry = ahead.rows.find(CellsKey{cells, &ahead.columns});
    if (entry == ahead.rows.end()) continue;
    // A key put when not stored: the source's row is its row, loaded as any other.
    if (entry->second.empty()) {
      // With the entry gone, EndAhead has no reason to read this key again.
      ahead.rows.erase(entry);
      continue;
    }
    // Copied out first, because the erasures below remove the list element and perhaps the whole
    // entry.
    const RowId row = entry->second.front();
    entry->second.erase(entry->second.begin());
    if (entry->second.empty()) ahead.rows.erase(entry);
    placed = kNoRow;
    if (!store_->Exists(row)) return true;
    // The source's row is the later read: a row without changes takes its values.
    if (store_->IsLive(row) && store_->Status(row) == TUpdateStatus::usUnmodified) {
      UnloggedWrites unlogged(*store_);
      store_->Update(row, values != nullptr ? std::move(*values) : std::vector<Variant>(cells.begin(), cells.end()));
    }
    store_->Place(row);
    placed = row;
    return true;
  }
  return false;
}

// Takes one row off the waiting lists. The entry for the key its cells hold now is tried first,
// and a walk through all entries is the fallback for a row edited since it was put. The row must
// still have its values, so this runs before the store deletes it.
void TMemDataSet::ForgetAhead(RowId row) {
  const std::span<const Variant> cells = store_->Values(row);
  // A true answer may mean the entry itself was erased, so the loops below return at once instead
  // of stepping on from it.
  const auto forget = [row](AheadRows& ahead, auto entry) {
    auto& rows = entry->second;
    const auto at = std::find(rows.begin(), rows.end(), row);
    if (at == rows.end()) return false;
    rows.erase(at);
    if (rows.empty()) ahead.rows.erase(entry);
    return true;
  };
  for (AheadRows& ahead : ahead_)
    if (const auto entry = ahead.rows.find(CellsKey{cells, &ahead.columns}); entry != ahead.rows.end() && forget(ahead, entry))
      return;
  // Put with values its cells no longer hold.
  for (AheadRows& ahead : ahead_)
    for (auto entry = ahead.rows.begin(); entry != ahead.rows.end(); ++entry)
      if (forget(ahead, entry)) return;
}

// With this answer, that nothing is stored, EndAhead deletes the unchanged rows still waiting for
// the key.
std::vector<std::vector<Variant>> TMemDataSet::StoredRowsOf(const std::vector<int>&, const std::vector<Variant>&) {
  return {};
}

// Settles the keys still open when the source has no more rows to hand. Each is read again through
// StoredRowsOf, unless all its waiting rows carry changes, and the rows waiting for it are updated
// or deleted to match. Finally the store is told to place the rows that are still ahead.
void TMemDataSet::EndAhead() {
  // A key is done once its rows are dealt with: one whose read again failed waits for the next.
  while (!ahead_.empty()) {
    AheadRows& entry = ahead_.back();
    if (entry.rows.empty()) {
      ahead_.pop_back();
      continue;
    }
    // The key and its waiting list are used by reference from here on, so the entry is erased only
    // after their last use.
    const auto key = std::prev(entry.rows.end());
    const std::vector<Variant>& keys = key->first;
    const std::vector<RowId>& waiting = key->second;
    // Only a row without changes takes what is stored (or goes): the others stay as they are. A
    // key no row waits for was not stored when put: its rows stored since come after the rows.
    if (!waiting.empty() && std::none_of(waiting.begin(), waiting.end(), [this](RowId row) {
          return store_->IsLive(row) && store_->Status(row) == TUpdateStatus::usUnmodified;
        })) {
      entry.rows.erase(key);
      continue;
    }
    std::vector<std::vector<Variant>> stored = StoredRowsOf(entry.columns, keys);
    // A source may match keys more loosely, for instance by ignoring case. Rows that differ from
    // the key by this comparison belong to another key and are dropped.
    std::erase_if(stored, [&](const std::vector<Variant>& row) {
      for (std::size_t i = 0; i < entry.columns.size(); ++i)
        if (CompareKeyCells(CellAt(row, entry.columns[i]), keys[i]) != 0) return true;
      return false;
    });
    // The rows held with the key that did not wait take the first of those stored.
    const int index = LookupIndex(entry.columns);
    const int count = static_cast<int>(keys.size());
    const RowOrder order = store_->Order(index);
    // Counts the stored rows already spoken for by held rows that do not wait. With three rows
    // stored, one held without waiting and two waiting, next becomes 1 and the waiting rows get
    // stored[1] and stored[2].
    std::size_t next = 0;
    for (std::size_t at = store_->LowerBound(index, keys.data(), count);
         at < order.size() && store_->CompareKey(index, order[at], keys.data(), count) == 0; ++at)
      if (std::find(waiting.begin(), waiting.end(), order[at]) == waiting.end()) ++next;
    {
      UnloggedWrites unlogged(*store_);
      // A waiting row with changes keeps its values but still uses up one stored row, since that
      // row is its counterpart. With one stored row left and two unchanged rows waiting, the first
      // is updated and the second deleted.
      for (const RowId row : waiting) {
        if (!store_->Exists(row)) continue;
        const bool unchanged = store_->IsLive(row) && store_->Status(row) == TUpdateStatus::usUnmodified;
        if (next < stored.size()) {
          if (unchanged) store_->Update(row, std::move(stored[next]));
          ++next;
        } else if (unchanged) {
          store_->Delete(row);
        }
      }
      // Runs only for a key that was not stored when put. With two rows stored now and one of them
      // held already, next is 1 and only stored[1] is added.
      for (; waiting.empty() && next < stored.size(); ++next) store_->LoadAhead(std::move(stored[next]));
    }
    entry.rows.erase(key);
  }
  store_->PlaceAhead();
}

// Gives the last row that stands in its proper place. If the cursor's last row is one read ahead,
// the answer comes from counting: with 10 rows of which 3 are ahead, it is natural[6]. When all
// rows are ahead there is none.
RowId TMemDataSet::LastLoaded() const {
  const RowId last = cursor_.LastInRange();
  if (last == kNoRow || !store_->Ahead(last)) return last;
  // Rows read ahead of their place are the last ones of the natural order.
  const RowOrder natural = store_->Order(RowStore::kNaturalOrder);
  const std::size_t loaded = natural.size() - static_cast<std::size_t>(store_->AheadCount());
  return loaded > 0 ? natural[loaded - 1] : kNoRow;
}

// The waiting keys are settled on either sign of the end: a step that hands nothing, or one after
// which no rows are left to load. The result speaks of the step alone, so rows that EndAhead adds
// are not announced by it.
bool TMemDataSet::FetchMore() {
  const bool handed = FetchMoreRows();
  if (!handed || !RowsToLoad()) EndAhead();
  return handed;
}

void TMemDataSet::FetchAllRows() {
  while (FetchMore()) {
  }
}

// ---- indexes

int TMemDataSet::BuildIndex(const TIndexDef& def) {
  const TIndexOptions options = def.Options();
  const std::vector<String> desc = SplitFieldNames(def.DescFields());
  const std::vector<String> ci = SplitFieldNames(def.CaseInsFields());
  // The option covers all fields only while its list is empty. With ixDescending and "B" as the
  // descending fields, "A;B" sorts A upwards and B downwards. A listed field counts even when the
  // option is not set.
  const bool allDesc = options.Contains(TIndexOption::ixDescending) && desc.empty();
  const bool allCi = options.Contains(TIndexOption::ixCaseInsensitive) && ci.empty();
  auto listed = [](const std::vector<String>& list, const String& name) {
    for (const String& s : list)
      if (AnsiSameText(s, name)) return true;
    return false;
  };
  std::vector<RowIndexField> fields;
  for (const String& name : SplitFieldNames(def.Fields())) {
    // The position among the definitions is also the store column, because PrepareStore makes the
    // columns in that order.
    const int column = FieldDefs().IndexOf(name);
    if (column < 0) DatabaseErrorFmt(SFieldNotFound, {name}, this);
    fields.push_back({column, allDesc || listed(desc, name), allCi || listed(ci, name)});
  }
  const bool unique = options.Contains(TIndexOption::ixUnique) || options.Contains(TIndexOption::ixPrimary);
  return store_->AddIndex(std::move(fields), unique);
}

void TMemDataSet::BuildIndexes() {
  // Definitions may have changed while closed: build them all again.
  for (const auto& [name, id] : namedIndexes_)
    if (store_->HasIndex(id)) store_->DropIndex(id);
  // The indexes made for field lists and lookups stay: they depend only on the columns, and
  // PrepareStore has forgotten them if those changed.
  namedIndexes_.clear();
  for (int i = 0; i < indexDefs_.Count(); ++i) {
    const TIndexDef* def = indexDefs_[i];
    namedIndexes_.emplace_back(def->Name(), BuildIndex(*def));
  }
}

// Gives the store index for the current settings and builds it on first use. Field lists are
// remembered under a uniform key, so "name; City" and "NAME;CITY" both become "NAME;CITY;" and
// share one index. With neither setting the natural order is used.
int TMemDataSet::ResolveIndex() {
  if (!indexName_.empty()) {
    for (const auto& [name, id] : namedIndexes_)
      if (AnsiSameText(name, indexName_)) return id;
    // Reached for a definition that was added without building its index. An unknown name raises
    // here.
    const TIndexDef* def = indexDefs_.Find(indexName_);
    const int id = BuildIndex(*def);
    namedIndexes_.emplace_back(def->Name(), id);
    return id;
  }
  if (!indexFieldNames_.empty()) {
    String key;
    for (const String& name : SplitFieldNames(indexFieldNames_)) key += UpperCase(name) + u";";
    for (const auto& [names, id] : fieldIndexes_)
      if (names == key) return id;
    TIndexDef def(nullptr, String(), indexFieldNames_, {});
    const int id = BuildIndex(def);
    fieldIndexes_.emplace_back(key, id);
    return id;
  }
  return RowStore::kNaturalOrder;
}

// Resolving the index and loading the rows come before the cursor is touched. If either fails, the
// old order is still in use and the setters only have to put the old names back.
void TMemDataSet::ApplyIndex() {
  const int id = ResolveIndex();
  if (id != RowStore::kNaturalOrder) FetchAllRows();
  currentIndex_ = id;
  cursor_.SetOrder(id);
  Resync(true);
  DataEvent(TDataEvent::deDataSetChange, 0);
}

void TMemDataSet::SetIndexName(const String& name) {
  // While closed, the name is taken unchecked. One that has no definition raises when the dataset
  // is opened, in ResolveIndex.
  if (!Active()) {
    indexName_ = name;
    indexFieldNames_.clear();
    return;
  }
  CheckBrowseMode();
  const String oldName = indexName_, oldFields = indexFieldNames_;
  indexName_ = name;
  indexFieldNames_.clear();
  try {
    ApplyIndex();
  } catch (...) {
    indexName_ = oldName;
    indexFieldNames_ = oldFields;
    throw;
  }
}

// Works as SetIndexName does: the two settings exclude each other, and a failure brings both old
// values back before the exception goes on.
void TMemDataSet::SetIndexFieldNames(const String& names) {
  if (!Active()) {
    indexFieldNames_ = names;
    indexName_.clear();
    return;
  }
  CheckBrowseMode();
  const String oldName = indexName_, oldFields = indexFieldNames_;
  indexFieldNames_ = names;
  indexName_.clear();
  try {
    ApplyIndex();
  } catch (...) {
    indexName_ = oldName;
    indexFieldNames_ = oldFields;
    throw;
  }
}

void TMemDataSet::AddIndex(const String& name, const String& fields, TIndexOptions options, const String& descFields,
                           const String& caseInsFields) {
  TIndexDef* def = indexDefs_.Add(name, fields, options);
  def->SetDescFields(descFields);
  def->SetCaseInsFields(caseInsFields);
  // While closed the definition is enough, as BuildIndexes makes the index on opening.
  if (!Active()) return;
  try {
    namedIndexes_.emplace_back(name, BuildIndex(*def));
  } catch (...) {
    indexDefs_.Delete(indexDefs_.IndexOf(name));
    throw;
  }
}

void TMemDataSet::DeleteIndex(const String& name) {
  const int position = indexDefs_.IndexOf(name);
  if (position < 0) DatabaseErrorFmt(SIndexNotFound, {name}, this);
  // The index in use has to be given up before it is dropped, or the cursor would be left walking
  // an order the store no longer has. While open, SetIndexName moves it to the natural order.
  if (AnsiSameText(indexName_, name)) {
    if (Active())
      SetIndexName(String());
    else
      indexName_.clear();
  }
  for (auto it = namedIndexes_.begin(); it != namedIndexes_.end(); ++it) {
    if (AnsiSameText(it->first, name)) {
      if (store_->HasIndex(it->second)) store_->DropIndex(it->second);
      namedIndexes_.erase(it);
      break;
    }
  }
  indexDefs_.Delete(position);
}

// Field numbers count from 1 and store columns from 0, hence the added 1. An index column without
// a field object is left out, so the list can be shorter than the index.
std::vector<TField*> TMemDataSet::IndexFields() const {
  std::vector<TField*> list;
  if (!Active()) return list;
  for (const RowIndexField& f : store_->IndexFields(currentIndex_))
    if (TField* field = Fields().FieldByNumber(f.column + 1)) list.push_back(field);
  return list;
}

void TMemDataSet::CheckIndexActive() const {
  if (currentIndex_ == RowStore::kNaturalOrder) DatabaseError(SNoIndexActive, this);
}

// Fits search values to the index in use. Surplus values are dropped, and fewer values make a key
// of the leading fields: on an index over A;B;C, two values give a key for A and B. Each is
// converted to its column's type so that it compares as the cells do.
std::vector<Variant> TMemDataSet::KeyVector(const std::vector<Variant>& values) const {
  const std::vector<RowIndexField>& fields = store_->IndexFields(currentIndex_);
  const std::size_t n = std::min(values.size(), fields.size());
  std::vector<Variant> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) keys.push_back(FieldTypeValue(storeTypes_[fields[i].column], values[i]));
  return keys;
}

// ---- cursor protocol

void TMemDataSet::FillBuffer(RowId row, TRecordBuffer& buffer) const {
  const std::span<const Variant> values = store_->Values(row);
  // The buffer needs room for the whole record, whose slots can go beyond the stored columns.
  // Those further slots are not reset: a buffer used again keeps what it held there.
  const std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(RecordSize()), values.size());
  buffer.values.resize(size);
  std::copy(values.begin(), values.end(), buffer.values.begin());
  buffer.tag = row;
}

// Cuts the buffer back to the columns of the store, so calculated values behind them are not
// stored. The buffer must hold at least that many values.
std::vector<Variant> TMemDataSet::ValuesOf(const TRecordBuffer& buffer) const {
  const auto n = static_cast<std::size_t>(store_->ColumnCount());
  return std::vector<Variant>(buffer.values.begin(), buffer.values.begin() + static_cast<std::ptrdiff_t>(n));
}

void TMemDataSet::InternalFirst() { cursor_.BeforeFirst(); }

void TMemDataSet::InternalLast() {
  // Without this the cursor would stop at the last row loaded so far, not at the last row of the
  // source.
  FetchAllRows();
  cursor_.AfterLast();
}

TGetResult TMemDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
  RowId row = kNoRow;
  switch (mode) {
    case TGetMode::gmCurrent:
      row = cursor_.Current();
      if (row == kNoRow) return TGetResult::grError;
      break;
    case TGetMode::gmNext: {
      // Where to resume after loading more rows: they join the end of the natural order, before
      // the rows read ahead of their place, which no move reaches before the rows still to load.
      const RowId anchor = cursor_.OnCrackBefore() ? kNoRow
                           : cursor_.Current() != kNoRow ? cursor_.Current()
                                                         : LastLoaded();
      row = cursor_.Next();
      // A row read ahead does not count as the next one while rows that belong before it are still
      // to load. With 1, 2 loaded and 9 ahead, the row after 2 looks like 9; once 3 is loaded,
      // going back to 2 and moving on gives 3.
      while (row == kNoRow || store_->Ahead(row)) {
        const bool more = FetchMore();
        if (anchor == kNoRow) {
          cursor_.BeforeFirst();
        } else if (!cursor_.SetTo(anchor)) {
          // A row read ahead that the source never placed: nothing follows it.
          cursor_.AfterLast();
        }
        // Tried again even after a step that handed nothing, because settling the waiting keys may
        // have added rows.
        row = cursor_.Next();
        if (!more) break;
      }
      if (row == kNoRow) return TGetResult::grEOF;
      break;
    }
    case TGetMode::gmPrior: {
      // A row read ahead of its place has the rows before it once the source placed it.
      const RowId from = cursor_.Current();
      // Loads until the source has placed this row or it is gone. With 1, 2 loaded and 9 ahead,
      // moving back from 9 at once would give 2 and miss the rows 3 to 8 still to come. If the row
      // is gone, the cursor goes behind the last row, so Prior gives that one.
      if (from != kNoRow && store_->Ahead(from)) {
        while (store_->IsLive(from) && store_->Ahead(from) && FetchMore()) {
        }
        if (!cursor_.SetTo(from)) cursor_.AfterLast();
      }
      row = cursor_.Prior();
      if (row == kNoRow) return TGetResult::grBOF;
      break;
    }
  }
  FillBuffer(row, buffer);
  return TGetResult::grOK;
}

void TMemDataSet::InternalSetToRecord(const TRecordBuffer& buffer) {
  if (!cursor_.SetTo(static_cast<RowId>(buffer.tag))) cursor_.BeforeFirst();
}

TBookmark TMemDataSet::BookmarkOf(const TRecordBuffer& buffer) const {
  const auto row = static_cast<RowId>(buffer.tag);
  // A bookmark is the plain bytes of the row id. It names the row and not a position, so it still
  // leads to the same row after the order changes.
  TBookmark bookmark(sizeof(RowId));
  std::memcpy(bookmark.data(), &row, sizeof(RowId));
  return bookmark;
}

RowId TMemDataSet::BookmarkRow(const TBookmark& bookmark) {
  // Any other length, such as that of an empty bookmark, means no row.
  if (bookmark.size() != sizeof(RowId)) return kNoRow;
  RowId row;
  std::memcpy(&row, bookmark.data(), sizeof(RowId));
  return row;
}

bool TMemDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  const RowId row = BookmarkRow(bookmark);
  return row != kNoRow && cursor_.SetTo(row);
}

bool TMemDataSet::BookmarkValid(const TBookmark& bookmark) const {
  const RowId row = BookmarkRow(bookmark);
  return Active() && row != kNoRow && store_->IsLive(row) && cursor_.InRange(row);
}

int TMemDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  const RowId ra = BookmarkRow(a), rb = BookmarkRow(b);
  if (ra == rb) return 0;
  // Rows that are absent or deleted have no place in the index, so their ids decide. The result is
  // then a fixed order but not the visible one.
  if (ra == kNoRow || rb == kNoRow || !store_->IsLive(ra) || !store_->IsLive(rb)) return ra < rb ? -1 : 1;
  return store_->OrderLess(currentIndex_, ra, rb) ? -1 : 1;
}

void TMemDataSet::InternalAddRecord(const TRecordBuffer& buffer, bool append, std::uint64_t beforeTag) {
  const auto before = static_cast<RowId>(beforeTag);
  // If the row to insert before is no longer live, the new row goes to the end instead of failing.
  const RowId row = append || !store_->IsLive(before) ? store_->Append(ValuesOf(buffer))
                                                       : store_->InsertBefore(before, ValuesOf(buffer));
  // A row outside the range is stored but not shown.
  if (!cursor_.SetTo(row)) cursor_.BeforeFirst();
}

void TMemDataSet::InternalUpdateRecord(const TRecordBuffer& buffer) {
  const auto row = static_cast<RowId>(buffer.tag);
  store_->Update(row, ValuesOf(buffer));
  // The row is looked up again by its id, since new key values may have moved it within the order
  // or out of the range.
  if (!cursor_.SetTo(row)) cursor_.BeforeFirst();
}

void TMemDataSet::InternalDelete() {
  const RowId row = cursor_.Current();
  if (row == kNoRow) DatabaseError(SRecordNotFound, this);
  // Taken before the deletion, while the row still has a place in the order to step on from.
  const RowId next = cursor_.Next();
  store_->Delete(row);
  if (next == kNoRow || !cursor_.SetTo(next)) cursor_.AfterLast();
}

// ---- counting and positions

int TMemDataSet::RecordCount() const {
  // Counts the rows held now and loads nothing, so the number can grow as the source is read. With
  // a filter, the rows in the range are tested one by one on a copy of the cursor, which leaves
  // the dataset's own position alone.
  CheckActive();
  if (!Filtered()) return cursor_.Count();
  auto* self = const_cast<TMemDataSet*>(this);
  RowCursor scan = cursor_;
  scan.BeforeFirst();
  TRecordBuffer buffer;
  int count = 0;
  for (RowId row = scan.Next(); row != kNoRow; row = scan.Next()) {
    FillBuffer(row, buffer);
    if (self->RecordFilterAccepts(buffer)) ++count;
  }
  return count;
}

// Reads the row id from the current buffer. A record being inserted has no row in the store yet,
// so its tag must not be taken for one.
RowId TMemDataSet::CurrentRow() const {
  if (!Active() || State() == TDataSetState::dsInsert || !HasCurrentRecord()) return kNoRow;
  return static_cast<RowId>(CurrentBuffer().tag);
}

int TMemDataSet::RecNo() const {
  const RowId current = CurrentRow();
  // A row read ahead of its place has no number before the rows still to load place it.
  if (current == kNoRow || store_->Ahead(current)) return -1;
  RowCursor scan = cursor_;
  if (!Filtered()) return scan.SetTo(current) ? scan.Position() : -1;
  auto* self = const_cast<TMemDataSet*>(this);
  scan.BeforeFirst();
  TRecordBuffer buffer;
  int number = 0;
  for (RowId row = scan.Next(); row != kNoRow; row = scan.Next()) {
    // The number is one more than the accepted rows before the current one: if rows 2 and 4 of
    // five are rejected, row 5 is number 3. The current row is recognised before the filter is
    // asked, so it has a number even if the filter would reject it now.
    if (row == current) return number + 1;
    FillBuffer(row, buffer);
    if (self->RecordFilterAccepts(buffer)) ++number;
  }
  return -1;
}

bool TMemDataSet::InternalSetRecNo(int value) {
  if (value < 1) return false;
  // Rows read ahead have no number before the rows still to load are read.
  if (value > cursor_.Count() - store_->AheadCount()) FetchAllRows();
  if (!Filtered()) {
    const RowId row = cursor_.RowAt(value);
    return row != kNoRow && cursor_.SetTo(row);
  }
  RowCursor scan = cursor_;
  scan.BeforeFirst();
  TRecordBuffer buffer;
  int number = 0;
  for (RowId row = scan.Next(); row != kNoRow; row = scan.Next()) {
    FillBuffer(row, buffer);
    // The number grows only for accepted rows: with row 1 rejected, asking for record 2 goes to
    // row 3.
    if (RecordFilterAccepts(buffer) && ++number == value) return cursor_.SetTo(row);
  }
  return false;
}

// ---- searching

RowId TMemDataSet::AcceptedFrom(RowId row, bool forward, const std::vector<Variant>* keys) {
  // Gives the first row from here on, in the chosen direction, that the filter accepts. The walk
  // uses a copy of the cursor, so nothing moves yet, and a row outside the range gives kNoRow.
  RowCursor scan = cursor_;
  if (!scan.SetTo(row)) return kNoRow;
  TRecordBuffer buffer;
  for (RowId r = row; r != kNoRow; r = forward ? scan.Next() : scan.Prior()) {
    // Rows with equal keys lie side by side in the index, so the first one that differs ends the
    // search.
    if (keys && store_->CompareKey(currentIndex_, r, keys->data(), static_cast<int>(keys->size())) != 0)
      return kNoRow;
    if (!Filtered()) return r;
    FillBuffer(r, buffer);
    if (RecordFilterAccepts(buffer)) return r;
  }
  return kNoRow;
}

void TMemDataSet::GotoRow(RowId row) {
  // Runs before the cursor moves, so an exception raised in it leaves the position as it was.
  DoBeforeScroll();
  cursor_.SetTo(row);
  Resync(true);
  DoAfterScroll();
  DataEvent(TDataEvent::deDataSetChange, 0);
}

bool TMemDataSet::FindKey(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  CheckIndexActive();
  const std::vector<Variant> keys = KeyVector(keyValues);
  const RowId first = cursor_.SeekFirst(keys.data(), static_cast<int>(keys.size()));
  if (first == kNoRow) return false;
  // The row found by the seek may lie past the key. AcceptedFrom compares it and gives kNoRow if
  // it differs, or if the filter rejects every row with this key.
  const RowId row = AcceptedFrom(first, true, &keys);
  if (row == kNoRow) return false;
  GotoRow(row);
  return true;
}

void TMemDataSet::FindNearest(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  CheckIndexActive();
  const std::vector<Variant> keys = KeyVector(keyValues);
  RowId start = cursor_.SeekFirst(keys.data(), static_cast<int>(keys.size()));
  RowId row = start == kNoRow ? kNoRow : AcceptedFrom(start, true, nullptr);
  // Nothing at or after the key is acceptable, so the last acceptable row of the range is taken,
  // found by walking back from its end. If there is none either, the position does not change.
  if (row == kNoRow) {
    const RowId last = cursor_.LastInRange();
    row = last == kNoRow ? kNoRow : AcceptedFrom(last, false, nullptr);
  }
  if (row != kNoRow) GotoRow(row);
}

void TMemDataSet::SetKey() { BeginSetKey(true); }

void TMemDataSet::EditKey() { BeginSetKey(false); }

bool TMemDataSet::GotoKey() {
  CheckIndexActive();
  std::vector<Variant> keys;
  // A key buffer that was not filled counts as all Null. Only Nulls at the end are cut: on A;B;C
  // the values 1, Null, 3 search by three fields, while 1, Null, Null search by A alone.
  for (const RowIndexField& f : store_->IndexFields(currentIndex_)) keys.push_back(KeyBuffer().values.empty() ? Null() : KeyBuffer().values[f.column]);
  // Keys left unassigned at the end search on the leading fields only.
  while (!keys.empty() && keys.back().IsNull()) keys.pop_back();
  // Ends the key state after the values were copied out of its buffer and before FindKey, which
  // begins with CheckBrowseMode.
  EndSetKey();
  return FindKey(keys);
}

void TMemDataSet::GotoNearest() {
  CheckIndexActive();
  std::vector<Variant> keys;
  for (const RowIndexField& f : store_->IndexFields(currentIndex_)) keys.push_back(KeyBuffer().values.empty() ? Null() : KeyBuffer().values[f.column]);
  while (!keys.empty() && keys.back().IsNull()) keys.pop_back();
  EndSetKey();
  FindNearest(keys);
}

void TMemDataSet::SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues) {
  CheckBrowseMode();
  CheckIndexActive();
  // KeyVector converts the bounds by the fields of the index in use, which is why an index has to
  // be active.
  cursor_.SetRange(KeyVector(startValues), KeyVector(endValues));
  // The current row may lie outside the new range, so the dataset moves to its first record.
  First();
}

void TMemDataSet::CancelRange() {
  CheckBrowseMode();
  cursor_.CancelRange();
  First();
}

namespace {

bool IsText(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftFixedChar || type == TFieldType::ftWideString ||
         type == TFieldType::ftFixedWideChar || type == TFieldType::ftGuid;
}

// Types whose cells a search compares as a scan does (RecordMatches): no blob, whose cell may
// still be a placeholder for content left at the source.
bool ComparedByValue(TFieldType type) {
  // A type not listed here and not a text is searched by scanning, which is slower but needs no
  // comparable key.
  switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftSingle:
    case TFieldType::ftBoolean:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
      return true;
    default:
      return IsText(type);
  }
}

}  // namespace

// Chooses an index for an equality search and fills keys in the form its cells have. The answer -1
// means no index can serve: a field has no store column, its type differs from the column's or is
// not compared by value, or a value does not convert. The keys may then be filled in part and must
// not be used.
int TMemDataSet::SearchIndex(const std::vector<TField*>& fields, const std::vector<Variant>& values,
                             std::vector<Variant>& keys) {
  std::vector<int> columns;
  columns.reserve(fields.size());
  keys.clear();
  keys.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int column = fields[i]->FieldNo() - 1;
    if (column < 0 || column >= store_->ColumnCount() || fields[i]->DataType() != storeTypes_[column] ||
        !ComparedByValue(storeTypes_[column]))
      return -1;
    const Variant& value = values[i];
    if (value.IsNull() || value.IsEmpty()) {
      keys.push_back(Null());
    } else if (IsText(storeTypes_[column])) {
      // A text is compared with the value's text, as a scan compares it.
      keys.push_back(value.Kind() == VarKind::String ? value : Variant(VarToStr(value)));
    } else {
      // A value that does not convert, such as a word for a number column, is no error here.
      // LocateRecord then scans and compares by the rules of RecordMatches.
      try {
        keys.push_back(FieldTypeValue(storeTypes_[column], value));
      } catch (const Exception&) {
        return -1;
      }
    }
    columns.push_back(column);
  }
  const std::vector<RowIndexField>& inUse = store_->IndexFields(currentIndex_);
  // The index in use serves if it starts with exactly these columns in this order and respects
  // case: one over A;B serves a search on A or on A;B, but not on B. Its sort direction does not
  // matter for equality.
  bool leads = currentIndex_ != RowStore::kNaturalOrder && columns.size() <= inUse.size();
  for (std::size_t i = 0; leads && i < columns.size(); ++i)
    leads = columns[i] == inUse[i].column && !inUse[i].caseInsensitive;
  return leads ? currentIndex_ : LookupIndex(columns);
}

// Keeps a small number of indexes made for searches, told apart by their columns in order. When
// the limit is reached, the one built first is dropped, however recently it was used. An id must
// therefore not be kept across a later call.
int TMemDataSet::LookupIndex(const std::vector<int>& columns) {
  for (const auto& [indexed, id] : lookupIndexes_)
    if (indexed == columns) return id;
  if (lookupIndexes_.size() == kLookupIndexes) {
    store_->DropIndex(lookupIndexes_.front().second);
    lookupIndexes_.erase(lookupIndexes_.begin());
  }
  std::vector<RowIndexField> fields;
  for (const int column : columns) fields.push_back({column, false, false});
  const int id = store_->AddIndex(std::move(fields), false);
  lookupIndexes_.emplace_back(columns, id);
  return id;
}

// Finds the matching row that comes first in the order the user sees and lies within the range,
// whichever index is searched.
RowId TMemDataSet::FirstWithKey(int index, const std::vector<Variant>& keys) const {
  const int count = static_cast<int>(keys.size());
  if (index == currentIndex_) {
    // The seek respects the range but may stop at a row past the key, so its key is compared once
    // more.
    const RowId row = cursor_.SeekFirst(keys.data(), count);
    return row != kNoRow && store_->CompareKey(index, row, keys.data(), count) == 0 ? row : kNoRow;
  }
  const RowOrder order = store_->Order(index);
  RowId first = kNoRow;
  for (std::size_t at = store_->LowerBound(index, keys.data(), count);
       at < order.size() && store_->CompareKey(index, order[at], keys.data(), count) == 0; ++at) {
    const RowId row = order[at];
    if (!cursor_.InRange(row)) continue;
    // Rows of equal keys keep their natural order in the index.
    if (currentIndex_ == RowStore::kNaturalOrder) return row;
    // The lookup index lists equal keys in natural order, which is not the visible one here. All
    // matches are therefore visited and the earliest by the index in use is kept.
    if (first == kNoRow || store_->OrderLess(currentIndex_, row, first)) first = row;
  }
  return first;
}

// Finds the first matching row without moving the cursor. Locate options and filters rule out the
// index, which compares whole values and knows no filter, so rows are then tested one by one. In
// natural order the rows held are searched first, and loading stops as soon as a match arrives.
bool TMemDataSet::LocateRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values,
                               TLocateOptions options, TRecordBuffer& found) {
  const bool lazy = currentIndex_ == RowStore::kNaturalOrder;
  if (!lazy) FetchAllRows();
  std::vector<Variant> keys;
  const int index = options.Empty() && !Filtered() ? SearchIndex(fields, values, keys) : -1;
  TRecordBuffer buffer;
  const auto matches = [&](RowId row) {
    if (index >= 0) return store_->CompareKey(index, row, keys.data(), static_cast<int>(keys.size())) == 0;
    FillBuffer(row, buffer);
    return RecordFilterAccepts(buffer) && RecordMatches(buffer, fields, values, options);
  };
  RowId row = kNoRow;
  if (index >= 0) {
    row = FirstWithKey(index, keys);
  } else {
    RowCursor scan = cursor_;
    scan.BeforeFirst();
    for (RowId r = scan.Next(); r != kNoRow && row == kNoRow; r = scan.Next())
      if (matches(r)) row = r;
  }
  while (row == kNoRow && lazy) {
    // The rows read come after those held before the rows read ahead.
    const auto loaded = [this] { return static_cast<std::size_t>(store_->Count() - store_->AheadCount()); };
    // Only the places filled by the next step are tested: with 100 rows held and 50 more read,
    // these are natural[100] to natural[149].
    const std::size_t held = loaded();
    if (!FetchMore()) break;
    const RowOrder natural = store_->Order(RowStore::kNaturalOrder);
    for (std::size_t at = held, end = loaded(); at < end && row == kNoRow; ++at)
      if (matches(natural[at])) row = natural[at];
  }
  if (row == kNoRow) return false;
  FillBuffer(row, found);
  return true;
}

Variant TMemDataSet::Lookup(StringView keyFields, const std::vector<Variant>& keyValues, StringView resultField) {
  if (!Active()) return Null();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  const std::vector<String> results = SplitFieldNames(resultField);
  // Only the first name of the result list is used. No result name, or a number of values that
  // differs from the key fields, gives Null and not an error.
  if (results.empty() || fields.size() != keyValues.size()) return Null();
  TField* result = FieldByName(results.front());
  TRecordBuffer found;
  if (!LocateRecord(fields, keyValues, {}, found)) return Null();
  // The slots behind the data columns are cleared before fields are calculated, so one that the
  // calculation leaves unset reads as Null.
  for (int i = DataColumnCount(); i < RecordSize() && i < static_cast<int>(found.values.size()); ++i) found.values[i] = Null();
  if (result->FieldNo() == 0) CalculateFields(found);
  return BufferValue(found, *result);
}

// ---- change log

TUpdateStatus TMemDataSet::UpdateStatus() const {
  // The new record has no row in the store to ask for its status.
  if (State() == TDataSetState::dsInsert) return TUpdateStatus::usInserted;
  const RowId row = CurrentRow();
  return row == kNoRow ? TUpdateStatus::usUnmodified : store_->Status(row);
}

Variant TMemDataSet::GetFieldOldValue(const TField& field) const {
  const int column = field.FieldNo() - 1;
  const RowId row = CurrentRow();
  // An inserted row had no earlier values, so its old value is Null, as it is for a field without
  // a store column.
  if (column < 0 || row == kNoRow || store_->Status(row) == TUpdateStatus::usInserted) return Null();
  const std::span<const Variant> original = store_->OriginalValues(row);
  return column < static_cast<int>(original.size()) ? original[static_cast<std::size_t>(column)] : Null();
}

Variant TMemDataSet::GetFieldNewValue(const TField& field) const {
  const int column = field.FieldNo() - 1;
  if (column < 0) return Null();
  Variant value = field.AsVariant();
  const RowId row = CurrentRow();
  if (row == kNoRow || store_->Status(row) == TUpdateStatus::usInserted) return value;
  const std::span<const Variant> original = store_->OriginalValues(row);
  // Unassigned says that the field still has its original value, which keeps it apart from a field
  // that was changed to Null.
  if (column < static_cast<int>(original.size()) && original[static_cast<std::size_t>(column)] == value)
    return Unassigned();
  return value;
}

void TMemDataSet::MergeChangeLog(RowStore::MergeJournal* journal) {
  if (Active()) CheckBrowseMode();
  store_->MergeChanges(journal);
}

void TMemDataSet::CancelUpdates() {
  if (!Active()) {
    store_->CancelChanges();
    return;
  }
  CheckBrowseMode();
  const RowId current = CurrentRow();
  store_->CancelChanges();
  // The current row may be gone after the cancel, for instance if it had been inserted. The cursor
  // then starts again before the first row.
  if (current == kNoRow || !cursor_.SetTo(current)) cursor_.BeforeFirst();
  Resync(false);
  DataEvent(TDataEvent::deDataSetChange, 0);
}

// Remembers the current row beside the store's mark, so that BackToMark can bring back the
// position as well as the data.
TChangeMark TMemDataSet::MarkChanges() { return {store_->SetMark(), Active() ? CurrentRow() : kNoRow}; }

void TMemDataSet::BackToMark(const TChangeMark& mark) {
  if (!Active()) {
    store_->BackToMark(mark.store);
    return;
  }
  // A failure while cancelling the edit does not stop the rows from going back. It is kept and
  // raised at the end, when the store and the cursor are settled.
  std::exception_ptr cancelError;
  if (State() == TDataSetState::dsInsert || State() == TDataSetState::dsEdit) {
    try {
      Cancel();
    } catch (...) {
      cancelError = std::current_exception();
    }
  }
  // A record still in its insert or edit state keeps its buffer: the rows behind it go back.
  const bool editing = State() == TDataSetState::dsInsert || State() == TDataSetState::dsEdit;
  const RowId current = editing ? kNoRow : CurrentRow();
  store_->BackToMark(mark.store);
  if (!editing) {
    // Tries the row that was current at the mark, then the one current now, and starts before the
    // first row if neither can be reached.
    if ((mark.row == kNoRow || !cursor_.SetTo(mark.row)) && (current == kNoRow || !cursor_.SetTo(current)))
      cursor_.BeforeFirst();
    Resync(false);
    DataEvent(TDataEvent::deDataSetChange, 0);
  }
  if (cancelError) std::rethrow_exception(cancelError);
}

void TMemDataSet::DropMark(const TChangeMark& mark) { store_->DropMark(mark.store); }

void TMemDataSet::RevertRows(StringView keyFields, const std::vector<Variant>& keyValues) {
  CheckActive();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.empty() || fields.size() != keyValues.size())
    DatabaseError(u"RevertRows: key values do not match the key fields", this);
  const bool editing = State() == TDataSetState::dsInsert || State() == TDataSetState::dsEdit;
  // The row under edit is left out below, so the open edit keeps the row it is based on.
  const RowId edited = State() == TDataSetState::dsEdit ? static_cast<RowId>(CurrentBuffer().tag) : kNoRow;
  const RowId current = editing ? kNoRow : CurrentRow();
  TRecordBuffer buffer;
  const auto matches = [&](std::span<const Variant> values) {
    buffer.values.assign(values.begin(), values.end());
    // Widened to the full record as in FillBuffer, since the cells of a row may be fewer than the
    // slots of a record.
    buffer.values.resize(std::max<std::size_t>(static_cast<std::size_t>(RecordSize()), values.size()));
    return RecordMatches(buffer, fields, keyValues, {});
  };
  bool reverted = false;
  for (const RowId row : store_->ChangedRows()) {
    // Present and original values are both tested, so a row whose key was changed from 5 to 7 is
    // found under either number.
    if (row == edited || (!matches(store_->Values(row)) && !matches(store_->OriginalValues(row)))) continue;
    store_->RevertRow(row);
    reverted = true;
  }
  // While a record is being edited or inserted, the rows go back but the view is not refreshed,
  // which leaves its buffer alone.
  if (!reverted || editing) return;
  if (current == kNoRow || !store_->IsLive(current) || !cursor_.SetTo(current)) cursor_.BeforeFirst();
  Resync(false);
  DataEvent(TDataEvent::deDataSetChange, 0);
}

std::vector<std::vector<Variant>> TMemDataSet::DeletedRows(StringView fields) const {
  const std::vector<TField*> list = GetFieldList(fields);
  std::vector<std::vector<Variant>> rows;
  for (const RowId row : store_->ChangedRows()) {
    if (store_->Status(row) != TUpdateStatus::usDeleted) continue;
    // The values come from before any change, so they are those by which the source knows the row.
    // Every requested field gets an entry, Null if it has no column, which keeps positions in step
    // with the field list.
    const std::span<const Variant> original = store_->OriginalValues(row);
    std::vector<Variant>& values = rows.emplace_back();
    for (const TField* field : list) {
      const int column = field->FieldNo() - 1;
      values.push_back(column >= 0 && column < static_cast<int>(original.size())
                           ? original[static_cast<std::size_t>(column)]
                           : Null());
    }
  }
  return rows;
}

void TMemDataSet::CheckNothingPending() const {
  CheckActive();
  // Stored rows overwrite what is held for their key, so an open edit or a logged change could be
  // lost beneath them.
  if (State() != TDataSetState::dsBrowse || store_->ChangeCount() > 0)
    DatabaseError(u"Stored rows are put only in browse state with no change pending", this);
}

// Gives the first row held for a key, whether or not the range or the filter shows it, and loads
// nothing. Key fields that cannot be searched give kNoRow here, where PutStoredRows raises an
// error.
RowId TMemDataSet::HeldRow(StringView keyFields, const std::vector<Variant>& keyValues) {
  const std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.empty() || fields.size() != keyValues.size()) return kNoRow;
  std::vector<Variant> keys;
  const int index = SearchIndex(fields, keyValues, keys);
  if (index < 0) return kNoRow;
  const int count = static_cast<int>(keys.size());
  // Rows of equal keys keep their natural order in the index.
  const std::size_t at = store_->LowerBound(index, keys.data(), count);
  const RowOrder order = store_->Order(index);
  return at < order.size() && store_->CompareKey(index, order[at], keys.data(), count) == 0 ? order[at] : kNoRow;
}

// Makes the rows held for a key equal to those just read from the source. They are paired in
// order, surplus new rows are loaded and surplus held rows deleted: two held and three given make
// two updates and one load, three held and one given make one update and two deletions. True means
// that the first row put is visible and is now the current record.
bool TMemDataSet::PutStoredRows(StringView keyFields, const std::vector<Variant>& keyValues,
                                std::vector<std::vector<Variant>> rows) {
  CheckNothingPending();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.empty() || fields.size() != keyValues.size())
    DatabaseError(u"PutStoredRows: key values do not match the key fields", this);
  std::vector<Variant> keys;
  const int index = SearchIndex(fields, keyValues, keys);
  if (index < 0) DatabaseError(u"PutStoredRows: the key fields are no columns compared by their values", this);
  std::vector<int> columns;
  for (const TField* field : fields) columns.push_back(field->FieldNo() - 1);
  const int count = static_cast<int>(keys.size());
  // Only rows that equal the key as the index compares them are the rows of that key.
  std::erase_if(rows, [&](const std::vector<Variant>& row) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const auto column = static_cast<std::size_t>(columns[i]);
      if (column >= row.size() || CompareVariants(row[column], keys[i], false) != 0) return true;
    }
    return false;
  });
  // Collected before any write, because updates and deletions change the very order that is walked
  // here.
  std::vector<RowId> held;
  const RowOrder order = store_->Order(index);
  for (std::size_t at = store_->LowerBound(index, keys.data(), count);
       at < order.size() && store_->CompareKey(index, order[at], keys.data(), count) == 0; ++at)
    held.push_back(order[at]);
  // Where the current record goes should it leave: the row after it, or, after a row read ahead
  // of its place, the last row loaded (which reads nothing more).
  const RowId current = CurrentRow();
  RowId after = kNoRow;
  if (current != kNoRow && std::find(held.begin(), held.end(), current) != held.end()) {
    RowCursor scan = cursor_;
    if (scan.SetTo(current))
      for (RowId row = scan.Next(); row != kNoRow && after == kNoRow; row = scan.Next())
        if (std::find(held.begin(), held.end(), row) == held.end()) after = row;
    if (after == kNoRow && store_->Ahead(current)) after = LastLoaded();
  }
  // Rows the source has still to hand may be these: those not held wait for them, ahead.
  const bool ahead = RowsToLoad();
  std::vector<RowId>* waiting = nullptr;
  RowId first = kNoRow;
  {
    // The source's data, not a change of it.
    UnloggedWrites unlogged(*store_);
    std::size_t i = 0;
    for (; i < rows.size(); ++i) {
      RowId put = kNoRow;
      if (i < held.size()) {
        put = held[i];
        store_->Update(put, std::move(rows[i]));
      } else if (ahead) {
        // The entry is made only when a row really has to wait. An entry without rows has a
        // meaning of its own: a key that was not stored when put.
        if (waiting == nullptr) {
          auto entry = std::find_if(ahead_.begin(), ahead_.end(), [&](const AheadRows& a) { return a.columns == columns; });
          if (entry == ahead_.end()) entry = ahead_.insert(ahead_.end(), AheadRows{columns, {}});
          waiting = &entry->rows[keys];
        }
        put = store_->LoadAhead(std::move(rows[i]));
        waiting->push_back(put);
      } else {
        put = store_->Load(std::move(rows[i]));
      }
      if (first == kNoRow) first = put;
    }
    for (; i < held.size(); ++i) {
      // ForgetAhead reads the row's cells to find its entry, so it has to come before the
      // deletion.
      if (store_->Ahead(held[i])) ForgetAhead(held[i]);
      store_->Delete(held[i]);
    }
  }
  // A key neither held nor stored now may be stored before the source hands its last row, which
  // no read under way brings: it is read again then (no row waits for it).
  if (ahead && rows.empty() && held.empty()) {
    auto entry = std::find_if(ahead_.begin(), ahead_.end(), [&](const AheadRows& a) { return a.columns == columns; });
    if (entry == ahead_.end()) entry = ahead_.insert(ahead_.end(), AheadRows{columns, {}});
    // Naming the key is enough to create its empty list, which PlaceAheadRow and EndAhead
    // recognise.
    entry->rows[keys];
  }
  // The row put first becomes current only if the user can see it, so both the range and the
  // filter have to admit it.
  bool shown = first != kNoRow && cursor_.InRange(first);
  if (shown && Filtered()) {
    TRecordBuffer buffer;
    FillBuffer(first, buffer);
    shown = RecordFilterAccepts(buffer);
  }
  if (shown) {
    GotoRow(first);
    return true;
  }
  // The position falls back in steps: the same row if it is still there, then the row chosen
  // above, then behind the last row. If there was no current record, the cursor stays where it is.
  if (current != kNoRow && store_->IsLive(current) && cursor_.SetTo(current)) {
  } else if (after == kNoRow || !cursor_.SetTo(after)) {
    if (current != kNoRow) cursor_.AfterLast();
  }
  Resync(false);
  DataEvent(TDataEvent::deDataSetChange, 0);
  return false;
}

void TMemDataSet::RevertRecord() {
  CheckBrowseMode();
  const RowId row = CurrentRow();
  if (row == kNoRow) return;
  RowCursor scan = cursor_;
  // Taken before the revert, because a row that had been inserted disappears with it and leaves no
  // place to step on from.
  RowId next = scan.SetTo(row) ? scan.Next() : kNoRow;
  store_->RevertRow(row);
  // The empty branch has nothing to do, as SetTo in the condition has already put the cursor on
  // the row. Otherwise the row after it is tried, and then the end.
  if (store_->IsLive(row) && cursor_.SetTo(row)) {
  } else if (next == kNoRow || !cursor_.SetTo(next)) {
    cursor_.AfterLast();
  }
  Resync(false);
  DataEvent(TDataEvent::deDataSetChange, 0);
}
