#pragma once
// TMemDataSet: a dataset whose rows live in a RowStore. It serves as the in-memory table
// (field definitions or persistent fields, indexes, ranges, key searches, auto-increment)
// and as the base of cached query results (rows loaded lazily in packets through
// FetchMoreRows, a change log with original values, merge and cancel).
//
// The store survives Close; opening again with the same field definitions shows the same
// rows. EmptyDataSet forgets the rows and keeps the storage their fill used for the next one.
//
// Locate and Lookup with exact keys go through an index of the rows held (the index in use when
// it leads with the key fields, else one kept with the store for those fields), and read rows
// still to load only while none held matches (see LocateRecord).
//
// Rows put (PutStoredRows) while rows are still to load and that no row held takes are read ahead
// of their place: the rows loaded go before them, the row the source hands with their values
// gives them their place, and moves never reach them before then (see GetRecord); those it never
// hands are read again once it handed its last.
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/IndexDefs.h"
#include "platform/db/RowStore.h"

class TMemDataSet : public TDataSet {
 public:
  DARUZ_CLASS_NAME(TMemDataSet)
  explicit TMemDataSet(TComponent* owner);
  ~TMemDataSet() override;

  // Opens a new, empty table built from FieldDefs (or, without definitions, from the
  // persistent data fields). "Field definitions missing" when there are neither.
  void CreateDataSet();
  // Deletes every row and forgets the change log (the auto-increment counter restarts). The
  // storage the rows took stays for the next fill, no more than they took (RowStore::Empty).
  virtual void EmptyDataSet();

  // ---- indexes. Index options: ixUnique/ixPrimary refuse repeated keys ("Key violation.");
  // ixDescending/ixCaseInsensitive without a field list apply to every field.
  TIndexDefs& IndexDefs() { return indexDefs_; }
  // Adds a definition and, when the dataset is open, builds the index at once.
  void AddIndex(const String& name, const String& fields, TIndexOptions options, const String& descFields = {},
                const String& caseInsFields = {});
  void DeleteIndex(const String& name);
  // The index in use, by definition name ("Index '%s' not found"); empty: natural order.
  const String& IndexName() const { return indexName_; }
  void SetIndexName(const String& name);
  // The index in use, by ";"-separated field names (ascending, case counts); an unknown
  // field raises "Field '%s' not found". Setting one of IndexName/IndexFieldNames clears
  // the other. The current record stays current.
  const String& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const String& names);
  // Fields of the index in use (none in natural order).
  std::vector<TField*> IndexFields() const;

  // ---- key searches on the index in use ("No index currently active" without one). Keys
  // are converted to the index fields' types; fewer keys than fields search on the leading
  // fields.
  // Goes to the first record whose leading index fields equal the keys; false (and no move)
  // when there is none.
  bool FindKey(const std::vector<Variant>& keyValues);
  // Goes to the first record at or after the keys, else the last record.
  void FindNearest(const std::vector<Variant>& keyValues);
  // dsSetKey editing of the key buffer (fields are written as keys), then GotoKey/GotoNearest.
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  // Limits the records to keys between start and end inclusive (leading index fields,
  // as many as each list holds), then goes to the first record.
  void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
  void CancelRange();
  bool HasRange() const { return cursor_.HasRange(); }

  // ---- change log
  bool LogChanges() const { return store_->LogChanges(); }
  void SetLogChanges(bool value) { store_->SetLogChanges(value); }
  int ChangeCount() const { return store_->ChangeCount(); }
  // Every pending change becomes the data, noted in `journal` when given
  // (RowStore::RestoreMerged brings them back).
  void MergeChangeLog(RowStore::MergeJournal* journal = nullptr);
  // Undoes every pending change.
  void CancelUpdates();
  // Undoes the pending change of the current record.
  void RevertRecord();
  // The rows held whose fields (";"-separated) equal the values, as an exact Locate compares
  // them, become `rows` as a source stores them (each a value per data column, as a source hands
  // its rows; those that do not equal the values are left out), none of it logged: the first rows
  // held take the values of `rows` in turn, the rows held left over go, the rows of `rows` left
  // over join the end of the natural order. Every index of the store follows, the lookup indexes
  // too. While rows are still to load, those left over are read ahead of their place instead: the
  // rows still to load come before them, each row the source hands with the values takes the
  // place of the first of them still waiting (and its values, unless it holds a change), the
  // source's row not added; those the source never hands are read again once it handed its last
  // (StoredRowsOf), and stay, after every row it handed, while still stored then (a row stored
  // after the source opened, say), else go (unless they hold a change, which stays with the row
  // at the end). No values put settle anything: a row the source hands later that equals them and
  // that no row waits for is added as any other. The current record goes to the first of `rows`
  // that the range and the filter show, and true is answered; else false, the current record
  // staying where it was (on the row after it when it went; after a row read ahead, on the last
  // row loaded). Only in browse state with no change pending (CheckNothingPending).
  bool PutStoredRows(StringView keyFields, const std::vector<Variant>& keyValues,
                     std::vector<std::vector<Variant>> rows);
  // Raises EDatabaseError "<name>: stored rows are put only in browse state with no change
  // pending" unless the dataset is open in browse state and its change log is empty.
  void CheckNothingPending() const;
  // A row held whose fields (";"-separated) equal the values as PutStoredRows compares them, the
  // first in natural order, whatever the range and the filter show; kNoRow when none is held. No
  // row is read from the source for it.
  RowId HeldRow(StringView keyFields, const std::vector<Variant>& keyValues);
  // Undoes the pending change of every row whose fields (";"-separated) equal the values, as
  // Locate compares them, as the row stands or as it was before its changes: an inserted row
  // goes, a modified row gets its original values back, a deleted row comes back. A record in its
  // insert or edit state keeps its buffer and its row; otherwise the current record stays current
  // when it is still there, else the first is.
  void RevertRows(StringView keyFields, const std::vector<Variant>& keyValues);
  // The values of the fields (";"-separated; an unknown one raises "Field '%s' not found") of
  // each row deleted in the change log, as the row was before its changes (what its source
  // holds until the log is applied), in natural order; rows inserted and deleted since are no
  // part of it, nor a row whose deletion was merged or undone.
  std::vector<std::vector<Variant>> DeletedRows(StringView fields) const;
  // Marks in the change log (RowStore::SetMark), for a unit of work that may fail. The store
  // keeps them as a stack; the caller holds its mark and ends it with BackToMark or DropMark,
  // which end the marks set after it too and do nothing once it has ended.
  // Marks the change log as it stands, with the current record.
  TChangeMark MarkChanges();
  // A pending insert or edit is cancelled, every row changed since the mark is as it was then
  // (RowStore::BackToMark), and the record current at the mark is current again (when it is
  // gone, the one current now; else the first). When the cancel raises (a BeforeCancel handler,
  // say) the rows go back all the same, the record stays in its insert or edit state and the
  // error is raised: the mark never outlives the call.
  void BackToMark(const TChangeMark& mark);
  // Keeps the changes.
  void DropMark(const TChangeMark& mark);
  TUpdateStatus UpdateStatus() const override;
  // The original value (before the logged changes; Null for inserted records) and the new
  // value (Empty when the field is unchanged since the original).
  Variant GetFieldOldValue(const TField& field) const override;
  Variant GetFieldNewValue(const TField& field) const override;

  int RecordCount() const override;
  int RecNo() const override;
  bool BookmarkValid(const TBookmark& bookmark) const override;
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;
  Variant Lookup(StringView keyFields, const std::vector<Variant>& keyValues, StringView resultField) override;

  RowStore& Store() { return *store_; }
  const RowStore& Store() const { return *store_; }
  // The row of the current record, kNoRow when none (or while inserting).
  RowId CurrentRow() const;
  // The row a bookmark of this class names (it may be gone since); kNoRow for one of no row.
  static RowId BookmarkRow(const TBookmark& bookmark);

 protected:
  // Lazy loading: called when a forward move reaches the end of the loaded rows. A
  // descendant adds rows with LoadRow and answers true when it added any.
  virtual bool FetchMoreRows() { return false; }
  // FetchMoreRows once; when the source has handed its last row, the rows read ahead that it did
  // not place are dealt with (see PutStoredRows). Every read of more rows goes through it.
  bool FetchMore();
  // Calls FetchMore until it answers false.
  void FetchAllRows();
  // Adds a row read from a source (unmodified, not logged), in field-definition order, before the
  // rows read ahead of their place. A row that one of those waits for (PutStoredRows) places it
  // instead, which is answered; one whose deletion was merged meanwhile leaves the source's row
  // out: kNoRow.
  RowId LoadRow(std::vector<Variant> values);
  // The same for the row written into the store's PendingCells.
  RowId LoadPendingRow();
  // Whether rows may still come from the source (FetchMoreRows): PutStoredRows then reads rows
  // ahead of their place. None here.
  virtual bool RowsToLoad() const { return false; }
  // The rows the source stores now whose columns (numbers from 0) equal the values, each a value
  // per data column: read again for the rows read ahead of their place that the source did not
  // hand. None here.
  virtual std::vector<std::vector<Variant>> StoredRowsOf(const std::vector<int>& columns,
                                                         const std::vector<Variant>& values);
  // Forgets the rows and gives their memory back (before loading a new result, and where a
  // closed dataset keeps none).
  void ClearRows();

  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
  void InternalSetToRecord(const TRecordBuffer& buffer) override;
  TBookmark BookmarkOf(const TRecordBuffer& buffer) const override;
  bool InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalAddRecord(const TRecordBuffer& buffer, bool append, std::uint64_t beforeTag) override;
  void InternalUpdateRecord(const TRecordBuffer& buffer) override;
  void InternalDelete() override;
  bool InternalSetRecNo(int value) override;
  // The first record in the order in use that matches. In natural order the rows still to load
  // come after every row held (rows read ahead of their place among them): they are read a packet
  // at a time (FetchMore) only while no row held matches, and only those just read are searched
  // then; in an index's order all are read first.
  bool LocateRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values, TLocateOptions options,
                    TRecordBuffer& found) override;

 private:
  void PrepareStore();
  // The store index an exact search of `fields` equal to `values` goes through, the values
  // converted into `keys`: the index in use when its leading fields are those fields, else
  // LookupIndex of them. -1 when a field is no data column of the store that a scan compares
  // by its value (a calculated or blob field), or a value does not convert to its field's type.
  int SearchIndex(const std::vector<TField*>& fields, const std::vector<Variant>& values, std::vector<Variant>& keys);
  // An index of the store on exactly these columns (ascending, case counting), for exact
  // searches: made at the first search and kept with the store, whose every change it follows.
  // The latest kLookupIndexes of them are kept.
  int LookupIndex(const std::vector<int>& columns);
  static constexpr std::size_t kLookupIndexes = 4;
  // The first row, in the order in use and within its range, whose leading fields of `index`
  // equal `keys`; kNoRow when none.
  RowId FirstWithKey(int index, const std::vector<Variant>& keys) const;
  void BuildIndexes();
  int BuildIndex(const TIndexDef& def);
  int ResolveIndex();
  void ApplyIndex();
  void CheckIndexActive() const;
  std::vector<Variant> KeyVector(const std::vector<Variant>& values) const;
  std::vector<Variant> ValuesOf(const TRecordBuffer& buffer) const;
  void FillBuffer(RowId row, TRecordBuffer& buffer) const;
  // Makes row the current record (BeforeScroll, AfterScroll).
  void GotoRow(RowId row);
  // The first row from `row` on (forward, or backward) that the filter accepts; kNoRow when
  // none. With keys, only rows whose leading index fields equal them qualify.
  RowId AcceptedFrom(RowId row, bool forward, const std::vector<Variant>* keys);

  std::unique_ptr<RowStore> store_;
  std::vector<TFieldType> storeTypes_;
  std::vector<String> storeNames_;
  RowCursor cursor_;
  TIndexDefs indexDefs_;
  // Store indexes built for definitions (by name) and for field lists.
  std::vector<std::pair<String, int>> namedIndexes_;
  std::vector<std::pair<String, int>> fieldIndexes_;
  // Lookup indexes by their columns, oldest first.
  std::vector<std::pair<std::vector<int>, int>> lookupIndexes_;
  // A row's cells seen through columns: a key without copying it.
  struct CellsKey {
    std::span<const Variant> cells;
    const std::vector<int>* columns;
  };
  struct KeysLess {
    using is_transparent = void;
    bool operator()(const std::vector<Variant>& a, const std::vector<Variant>& b) const;
    bool operator()(const std::vector<Variant>& a, const CellsKey& b) const;
    bool operator()(const CellsKey& a, const std::vector<Variant>& b) const;
  };
  struct AheadRows {
    std::vector<int> columns;
    std::map<std::vector<Variant>, std::vector<RowId>, KeysLess> rows;
  };
  // The rows read ahead of their place and still waiting for the source's row (PutStoredRows), by
  // the columns and the values they were put with, each key's in the order they were put; a key
  // put when not stored waits with no row until the source hands one of it. Cleared with the rows.
  std::vector<AheadRows> ahead_;
  // A row handed by the source (its cells) that a row read ahead waits for: true, that row taking
  // its place (and its values, unless it holds a change) in `placed`, no longer waiting; kNoRow
  // there when that row's deletion was merged meanwhile. False when none waits.
  bool PlaceAheadRow(std::span<const Variant> cells, std::vector<Variant>* values, RowId& placed);
  // A row read ahead no longer waits (it went).
  void ForgetAhead(RowId row);
  // The last row in range that is not read ahead of its place; kNoRow when none.
  RowId LastLoaded() const;
  // The source handed its last row: the rows read ahead still waiting are read again
  // (StoredRowsOf), each key's after the rows held otherwise with it: those still stored take the
  // values read, the others go unless they hold a change, and those left take the last places,
  // after the rows stored since with a key put when not stored.
  void EndAhead();
  String indexName_, indexFieldNames_;
  int currentIndex_ = RowStore::kNaturalOrder;
};
