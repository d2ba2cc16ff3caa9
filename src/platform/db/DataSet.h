#pragma once
// TDataSet: the abstract row set. It runs the state machine (inactive, browse, edit, insert,
// set-key, and the temporary calculation and filter states), keeps the current record's buffer,
// the field list and field definitions, fires the dataset events, filters records, computes
// calculated and lookup fields once per record read, and tells its data sources.
//
// A concrete dataset supplies the rows through the protected cursor protocol below: it owns a
// cursor that sits on a row or on one of the two cracks (before the first row, after the
// last), fills record buffers, stores posted records and deletes rows.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Variant.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"

class TDataSet;
class TDataSource;
class TFilterExpression;
class TStrings;

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;

// One record: a value per record column (data and internally calculated columns first, in
// field-definition order, then calculated and lookup fields), and the concrete dataset's
// identity of the row it holds.
struct TRecordBuffer {
  std::vector<Variant> values;
  std::uint64_t tag = 0;
};

enum class TGetMode { gmCurrent, gmNext, gmPrior };
enum class TGetResult { grOK, grBOF, grEOF, grError };

class TDataSet : public TComponent {
 public:
  DARUZ_CLASS_NAME(TDataSet)
  explicit TDataSet(TComponent* owner);
  // Closes without the close events, unbinds the data sources and detaches the fields
  // (deleting those it owns).
  ~TDataSet() override;

  // ---- opening and closing
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  // Whether the rows can only be read forward (Prior, Last-then-Prior, bookmarks and RecNo
  // writes raise "Operation not allowed on a unidirectional dataset").
  bool IsUniDirectional() const { return uniDirectional_; }

  // ---- fields
  TFields& Fields() { return fields_; }
  const TFields& Fields() const { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  TField* FindField(StringView name) const { return fields_.FindField(name); }
  // "Field '%s' not found" (after "<name>: ") when missing.
  TField* FieldByName(StringView name) const { return fields_.FieldByName(name); }
  // The fields named in a ";"-separated list, each by FieldByName.
  std::vector<TField*> GetFieldList(StringView fieldNames) const;
  void GetFieldNames(TStrings* list) const { fields_.GetFieldNames(list); }
  TFieldDefs& FieldDefs() { return *fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return *fieldDefs_; }
  // The definitions searched by name (this framework has no nested definitions).
  TFieldDefs& FieldDefList() { return *fieldDefs_; }
  // True while the fields were created at opening because none were declared.
  bool DefaultFields() const { return defaultFields_; }
  // Sets every data field of the record being edited to Null ("Dataset not in edit or insert
  // mode" otherwise).
  void ClearFields();
  // Whether field changes in edit and insert state recompute the calculated fields (True).
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }

  // ---- navigation. Scrolling from a record being edited posts it when modified, else
  // cancels it.
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to distance records (negative: backwards); returns how many were passed.
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  // No current record (and not inserting one).
  bool IsEmpty() const { return recordEmpty_ && state_ != TDataSetState::dsInsert; }
  virtual int RecordCount() const;
  // 1-based number of the current record, -1 when there is none.
  virtual int RecNo() const;
  // Goes to a record by number; numbers outside the records change nothing.
  void SetRecNo(int value);
  // Re-reads the records (BeforeRefresh, AfterRefresh).
  void Refresh();

  // ---- editing
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Appends a record, gives the values to the fields in order, posts.
  void AppendRecord(const std::vector<Variant>& values);
  // Data fields written since the record entered edit or insert state.
  bool Modified() const { return modified_; }
  bool CanModify() const { return Active() && GetCanModify(); }
  virtual TUpdateStatus UpdateStatus() const { return TUpdateStatus::usUnmodified; }
  // Makes the data sources store their controls' values into the fields.
  void UpdateRecord();
  // Posts or cancels a pending edit (see navigation); raises on a closed dataset.
  void CheckBrowseMode();

  // ---- bookmarks: opaque bytes naming a row of this dataset.
  // Empty when there is no current record.
  TBookmark Bookmark() const;
  // Goes to the bookmarked row ("Record not found" when it is gone).
  void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
  void GotoBookmark(const TBookmark& bookmark);
  virtual bool BookmarkValid(const TBookmark& bookmark) const;
  // <0, 0, >0 by position in the current order.
  virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

  // ---- searching. keyFields is a ";"-separated list with one value per field.
  // Goes to the first matching record; false leaves the cursor where it was.
  virtual bool Locate(StringView keyFields, const std::vector<Variant>& keyValues, TLocateOptions options);
  bool Locate(StringView keyField, const Variant& keyValue, TLocateOptions options);
  // The value of resultField (several ";"-separated names: only the first is read) of the
  // first matching record, without moving; Null when none. The base class finds nothing.
  virtual Variant Lookup(StringView keyFields, const std::vector<Variant>& keyValues, StringView resultField);

  // ---- filtering: with Filtered on, only records accepted by the Filter text and by
  // OnFilterRecord are visible. The text language: comparisons (= <> < > <= >=) of field
  // names, quoted texts, numbers, NULL, TRUE and FALSE, joined with AND, OR, NOT and
  // parentheses; "Field IS [NOT] NULL"; a quoted text ending in "*" compared with "=" matches
  // by prefix unless foNoPartialCompare. Calculated and lookup fields read as Null there.
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool value);
  const String& Filter() const { return filter_; }
  void SetFilter(const String& text);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions options);

  // ---- data sources and controls
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  // The old and new value of a field for the current record. The base gives the value at the
  // start of the edit (the current value outside editing) and the current value.
  virtual Variant GetFieldOldValue(const TField& field) const;
  virtual Variant GetFieldNewValue(const TField& field) const;

  // ---- events (empty when not assigned)
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TFilterRecordEvent OnFilterRecord;

 protected:
  // ---- the cursor protocol of a concrete dataset
  // Fills FieldDefs (called by FieldDefs().Update() when they are not up to date).
  virtual void InternalInitFieldDefs() = 0;
  // Opens the cursor on the crack before the first row. FieldDefs must be valid afterwards.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual void InternalFirst() = 0;
  // To the crack after the last row (reading every remaining row first).
  virtual void InternalLast() = 0;
  // gmNext/gmPrior move the cursor one row and fill the buffer (the record columns up to
  // FieldDefs().Count(); RecordSize() values in all) and its tag; at the end they leave the
  // cursor on the crack and return grEOF/grBOF. gmCurrent re-reads the row under the cursor,
  // grError on a crack.
  virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) = 0;
  // Puts the cursor on the buffer's row.
  virtual void InternalSetToRecord(const TRecordBuffer& buffer) = 0;
  virtual TBookmark BookmarkOf(const TRecordBuffer& buffer) const = 0;
  // Puts the cursor on the bookmarked row; false when there is none.
  virtual bool InternalGotoBookmark(const TBookmark& bookmark) = 0;
  // Initial values of a new record (Null everywhere by default).
  virtual void InternalInitRecord(TRecordBuffer& buffer);
  virtual void InternalEdit() {}
  // Stores a new record: at the end (append) or before the row of beforeTag; then the cursor
  // sits on the stored row.
  virtual void InternalAddRecord(const TRecordBuffer& buffer, bool append, std::uint64_t beforeTag) = 0;
  // Stores the edited record; the cursor stays on it.
  virtual void InternalUpdateRecord(const TRecordBuffer& buffer) = 0;
  virtual void InternalCancel() {}
  // Deletes the row under the cursor; the cursor goes to the following row (or the crack
  // after the last).
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}
  virtual bool GetCanModify() const { return true; }
  // Goes to a 1-based record number among the visible records; false when there is none.
  virtual bool InternalSetRecNo(int value);
  // The dataset's part of Locate: finds the first visible matching record without moving;
  // the base scans with the cursor and puts it back.
  virtual bool LocateRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values,
                            TLocateOptions options, TRecordBuffer& found);

  // ---- event hooks (each fires the event of the same name)
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoBeforeRefresh();
  virtual void DoAfterRefresh();
  virtual void DoOnCalcFields();
  virtual void DoOnNewRecord();
  virtual void DoFilterRecord(bool& accept);

  // ---- helpers for concrete datasets
  void SetUniDirectional(bool value) { uniDirectional_ = value; }
  // Values in a record buffer: record columns plus calculated fields.
  int RecordSize() const { return recordSize_; }
  // Runs the filter on a buffer (true when not filtering).
  bool RecordFilterAccepts(TRecordBuffer& buffer);
  // Whether a buffer's columns match values as Locate compares them.
  bool RecordMatches(const TRecordBuffer& buffer, const std::vector<TField*>& fields,
                     const std::vector<Variant>& values, TLocateOptions options) const;
  // Moves with the filter applied: gmNext/gmPrior until a record is accepted or the end.
  TGetResult GetFilteredRecord(TRecordBuffer& buffer, TGetMode mode);
  // The current record (valid unless IsEmpty()).
  TRecordBuffer& CurrentBuffer() { return current_; }
  const TRecordBuffer& CurrentBuffer() const { return current_; }
  bool HasCurrentRecord() const { return !recordEmpty_; }
  // Re-reads the current record after the cursor was moved by the dataset itself: the row
  // under the cursor, else the next visible, else the prior; empty when none. keepCurrent
  // shows the row under the cursor even when the filter rejects it.
  void Resync(bool keepCurrent);
  // Makes the cursor sit on the current record again.
  void UpdateCursorPos();
  void CheckActive() const;
  void CheckInactive() const;
  void CheckBiDirectional() const;
  // Tells the data sources (suspended while controls are disabled).
  void DataEvent(TDataEvent event, std::intptr_t info);
  // Temporary states (calculation, filter): set, and give back what was there.
  TDataSetState SetTempState(TDataSetState state);
  void RestoreState(TDataSetState state);
  void SetState(TDataSetState state);
  // Runs the calculation pass on a buffer: lookup fields, then OnCalcFields.
  void CalculateFields(TRecordBuffer& buffer);
  bool HasCalcFields() const { return calcFieldCount_ > 0; }
  // The buffer that field reads and writes use in the current state; nullptr when none.
  TRecordBuffer* ActiveBuffer();
  const TRecordBuffer* ActiveBuffer() const;
  // The key buffer of dsSetKey.
  TRecordBuffer& KeyBuffer() { return keyBuffer_; }
  // For the key searches of descendants: enter and leave dsSetKey.
  void BeginSetKey(bool clear);
  void EndSetKey();
  // The number of record columns (field definitions) bound at opening.
  int DataColumnCount() const { return dataColumns_; }
  // A field's value in a buffer (Null for an unbound field).
  Variant BufferValue(const TRecordBuffer& buffer, const TField& field) const;

 private:
  friend class TField;
  friend class TFields;
  friend class TFieldDefs;
  friend class TDataSource;

  // Field access (TField).
  const Variant* FieldData(const TField& field) const;
  void SetFieldData(TField& field, Variant value);
  void FieldListChanged();

  void OpenCursor();
  void CloseCursor();
  void CreateDefaultFields();
  void BindFields();
  void UnbindFields();
  void ReadFirst();
  void BeginInsertAppend(bool append);
  void CheckRequiredFields();
  void ResetBlobModified();
  void CompileFilter();
  void FilterChanged();
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);

  std::unique_ptr<TFieldDefs> fieldDefs_;
  TFields fields_;
  std::vector<TDataSource*> dataSources_;
  TDataSetState state_ = TDataSetState::dsInactive;
  bool uniDirectional_ = false;
  bool defaultFields_ = false;
  bool autoCalcFields_ = true;
  bool bof_ = true, eof_ = true;
  bool recordEmpty_ = true;
  bool cursorOnCurrent_ = false;
  bool modified_ = false;
  int recordSize_ = 0;
  int dataColumns_ = 0;
  int calcFieldCount_ = 0;

  TRecordBuffer current_;
  TRecordBuffer scratch_;
  TRecordBuffer keyBuffer_;
  // Insert state: the record shown before, to come back to on Cancel.
  TRecordBuffer savedCurrent_;
  bool savedEmpty_ = true;
  bool insertAppend_ = false;
  std::uint64_t insertBeforeTag_ = 0;
  // Edit state: the record's values when the edit began.
  std::vector<Variant> editOld_;
  // Temporary-state buffers.
  TRecordBuffer* calcBuffer_ = nullptr;
  TRecordBuffer* filterBuffer_ = nullptr;
  // The field being validated and its proposed value (read back by OnValidate).
  const TField* validatingField_ = nullptr;
  const Variant* validatingValue_ = nullptr;

  bool filtered_ = false;
  String filter_;
  TFilterOptions filterOptions_;
  std::shared_ptr<TFilterExpression> filterExpr_;

  int disableCount_ = 0;
  TDataSetState disableState_ = TDataSetState::dsInactive;
  TDataEvent enableEvent_ = TDataEvent::deDataSetChange;
};
