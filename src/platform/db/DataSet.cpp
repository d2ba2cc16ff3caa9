/*
 * Drives one current record over a cursor that a descendant supplies. Reads go into scratch_ and
 * are swapped into current_ on success, so a failed read leaves the shown values alone. The cursor
 * and current_ can drift apart; cursorOnCurrent_ records whether they agree, and UpdateCursorPos
 * repairs it before a step that depends on the cursor. State decides which buffer fields see
 * through ActiveBuffer, so calculation and filtering switch state briefly and put it back. Editing
 * runs from Edit or Insert to Post or Cancel, and navigation first calls CheckBrowseMode to settle
 * a pending edit. Data sources hear of changes through DataEvent.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Events.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/IndexDefs.h"
#include "platform/db/RowStore.h"

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), fieldDefs_(std::make_unique<TFieldDefs>(this)), fields_(this) {}

TDataSet::~TDataSet() {
  Destroying();
  // A concrete dataset closes itself in its own destructor (the cursor protocol is gone by
  // now); what is left here is only bookkeeping.
  state_ = TDataSetState::dsInactive;
  // Iterates over a copy, so the loop stays valid if detaching a source changes dataSources_.
  const std::vector<TDataSource*> sources = dataSources_;
  for (TDataSource* source : sources) source->SetDataSet(nullptr);
  while (fields_.Count() > 0) {
    TField* field = fields_[0];
    // The field leaves the list before it is deleted, so the list holds no dangling pointer.
    // Fields with another owner are only detached.
    fields_.Remove(field);
    if (field->Owner() == this) delete field;
  }
}

// ---- state

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(SDataSetOpen, this);
}

void TDataSet::CheckBiDirectional() const {
  if (uniDirectional_) DatabaseError(SDataSetUnidirectional, this);
}

void TDataSet::SetState(TDataSetState state) {
  // Re-entering the same state is a no-op: modified_ keeps its value and the sources hear nothing.
  // A real change clears modified_ before they are told.
  if (state == state_) return;
  state_ = state;
  modified_ = false;
  DataEvent(TDataEvent::deUpdateState, 0);
}

// Swaps the state without an event and without touching modified_, so a calculation or filter pass
// in the middle of an edit stays invisible to the data sources. Pair it with RestoreState on every
// exit path, exceptions included.
TDataSetState TDataSet::SetTempState(TDataSetState state) {
  TDataSetState old = state_;
  state_ = state;
  return old;
}

void TDataSet::RestoreState(TDataSetState state) { state_ = state; }

TRecordBuffer* TDataSet::ActiveBuffer() {
  return const_cast<TRecordBuffer*>(static_cast<const TDataSet*>(this)->ActiveBuffer());
}

const TRecordBuffer* TDataSet::ActiveBuffer() const {
  switch (state_) {
    case TDataSetState::dsBrowse:
      // Browsing an empty set has no buffer, while edit and insert states answer current_
      // regardless, because a record being inserted exists there even when recordEmpty_ is still
      // true.
      return recordEmpty_ ? nullptr : &current_;
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
      return &current_;
    case TDataSetState::dsCalcFields:
      return calcBuffer_;
    case TDataSetState::dsFilter:
      return filterBuffer_;
    case TDataSetState::dsSetKey:
      return &keyBuffer_;
    default:
      return nullptr;
  }
}

// ---- opening and closing

void TDataSet::SetActive(bool value) {
  if (value == Active()) return;
  if (value) {
    DoBeforeOpen();
    try {
      OpenCursor();
    } catch (...) {
      // OpenCursor runs with the state still inactive. On failure CloseCursor undoes whatever was
      // done, so InternalClose has to cope with a half-opened cursor. A second exception from that
      // cleanup is swallowed so that the caller gets the original one.
      state_ = TDataSetState::dsInactive;
      try {
        CloseCursor();
      } catch (...) {
      }
      throw;
    }
    SetState(TDataSetState::dsBrowse);
    ReadFirst();
    DoAfterOpen();
    if (!recordEmpty_) DoAfterScroll();
  } else {
    // During destruction the close events are skipped; the state change and the cursor release
    // still happen.
    const bool destroying = HasState(csDestroying);
    if (!destroying) DoBeforeClose();
    // The sources are told while the buffers and field slots still exist; CloseCursor takes those
    // down next.
    SetState(TDataSetState::dsInactive);
    CloseCursor();
    if (!destroying) DoAfterClose();
  }
}

void TDataSet::OpenCursor() {
  InternalOpen();
  // Fields declared beforehand are kept and merely bound. Defaults are created only for an empty
  // list, and after InternalOpen, which has to leave the definitions valid.
  if (fields_.Count() == 0) CreateDefaultFields();
  BindFields();
}

void TDataSet::CloseCursor() {
  InternalClose();
  UnbindFields();
  // Fields made by CreateDefaultFields last for one opening, so the next one builds them again
  // from the definitions. Declared fields stay and just lose their slots.
  if (defaultFields_) {
    defaultFields_ = false;
    fields_.Clear();
  }
  current_ = {};
  scratch_ = {};
  keyBuffer_ = {};
  savedCurrent_ = {};
  editOld_.clear();
  recordEmpty_ = true;
  cursorOnCurrent_ = false;
  bof_ = eof_ = true;
}

void TDataSet::CreateDefaultFields() {
  for (int i = 0; i < fieldDefs_->Count(); ++i) {
    TFieldDef* def = fieldDefs_->Items(i);
    if (def->DataType() == TFieldType::ftUnknown) continue;
    if (def->Attributes().Contains(TFieldAttribute::faHiddenCol) && !fieldDefs_->HiddenFields()) continue;
    def->CreateField(this);
  }
  defaultFields_ = true;
}

// Gives each field its index into TRecordBuffer::values. Definitions take the first slots, whether
// or not a field uses them, and calculated and lookup fields follow in list order. With 3
// definitions, one lookup and one calculated field, the definitions hold slots 0 to 2, the other
// two get 3 and 4, and recordSize_ becomes 5.
void TDataSet::BindFields() {
  dataColumns_ = fieldDefs_->Count();
  int next = dataColumns_;
  calcFieldCount_ = 0;
  for (TField* field : fields_) {
    field->slot_ = -1;
    switch (field->fieldKind_) {
      case TFieldKind::fkData:
      case TFieldKind::fkInternalCalc: {
        const int index = fieldDefs_->IndexOf(field->FieldName());
        if (index < 0) DatabaseErrorFmt(SFieldNotFound, {field->DisplayName()}, this);
        field->slot_ = index;
        // An internally calculated field lives in a definition slot, yet it counts here so that
        // CalculateFields runs for it too.
        if (field->fieldKind_ == TFieldKind::fkInternalCalc) ++calcFieldCount_;
        break;
      }
      case TFieldKind::fkLookup:
        if (!field->lookupDataSet_ || field->keyFields_.empty() || field->lookupKeyFields_.empty() ||
            field->lookupResultField_.empty())
          DatabaseErrorFmt(SLookupInfoError, {field->DisplayName()}, this);
        [[fallthrough]];
      case TFieldKind::fkCalculated:
        field->slot_ = next++;
        ++calcFieldCount_;
        break;
      // Aggregates keep slot -1, which FieldData and BufferValue answer as no value.
      case TFieldKind::fkAggregate:
        break;
    }
  }
  recordSize_ = next;
}

void TDataSet::UnbindFields() {
  for (TField* field : fields_) field->slot_ = -1;
  recordSize_ = dataColumns_ = calcFieldCount_ = 0;
}

void TDataSet::FieldListChanged() {
  if (Active()) DataEvent(TDataEvent::deFieldListChange, 0);
}

std::vector<TField*> TDataSet::GetFieldList(StringView fieldNames) const {
  std::vector<TField*> list;
  for (const String& name : SplitFieldNames(fieldNames)) list.push_back(FieldByName(name));
  return list;
}

// ---- reading records

TGetResult TDataSet::GetFilteredRecord(TRecordBuffer& buffer, TGetMode mode) {
  for (;;) {
    TGetResult result = GetRecord(buffer, mode);
    if (result != TGetResult::grOK) return result;
    // Buffers are recycled by swapping, so the calculated slots may still hold another row's
    // results. They are cleared before the filter can see them, and CalculateFields fills them
    // later for the row that is kept.
    for (int i = dataColumns_; i < recordSize_; ++i) buffer.values[i] = Null();
    if (RecordFilterAccepts(buffer)) return result;
    // Reading the current row again would give the same rejected row for ever, so gmCurrent
    // reports an error where the other modes go on to the next candidate.
    if (mode == TGetMode::gmCurrent) return TGetResult::grError;
  }
}

void TDataSet::ReadFirst() {
  InternalFirst();
  cursorOnCurrent_ = false;
  if (GetFilteredRecord(scratch_, TGetMode::gmNext) == TGetResult::grOK) {
    std::swap(current_, scratch_);
    recordEmpty_ = false;
    cursorOnCurrent_ = true;
    CalculateFields(current_);
  } else {
    recordEmpty_ = true;
  }
  // Bof is true on the first record itself after this call, while Eof is true here only when no
  // record was found.
  bof_ = true;
  eof_ = recordEmpty_;
}

void TDataSet::Resync(bool keepCurrent) {
  TGetResult result;
  if (keepCurrent) {
    // Bypasses the filter, so the calculated slots have to be cleared here as GetFilteredRecord
    // would have done.
    result = GetRecord(scratch_, TGetMode::gmCurrent);
    if (result == TGetResult::grOK)
      for (int i = dataColumns_; i < recordSize_; ++i) scratch_.values[i] = Null();
  } else {
    result = GetFilteredRecord(scratch_, TGetMode::gmCurrent);
  }
  // Falls forward first, then back. After deleting the last of rows A, B, C the cursor is on the
  // end crack: gmCurrent gives an error, gmNext finds nothing, and gmPrior lands on B.
  if (result != TGetResult::grOK) result = GetFilteredRecord(scratch_, TGetMode::gmNext);
  if (result != TGetResult::grOK) result = GetFilteredRecord(scratch_, TGetMode::gmPrior);
  if (result == TGetResult::grOK) {
    std::swap(current_, scratch_);
    recordEmpty_ = false;
    cursorOnCurrent_ = true;
    // Both flags go false even if the row happens to be the first or last; they are set again when
    // a move runs into an end.
    bof_ = eof_ = false;
    CalculateFields(current_);
  } else {
    recordEmpty_ = true;
    cursorOnCurrent_ = false;
    bof_ = eof_ = true;
  }
}

void TDataSet::UpdateCursorPos() {
  // The seek is put off until the cursor is needed, so code that moves it just clears
  // cursorOnCurrent_. With no current record there is no row to go to.
  if (!cursorOnCurrent_ && !recordEmpty_) {
    InternalSetToRecord(current_);
    cursorOnCurrent_ = true;
  }
}

Variant TDataSet::BufferValue(const TRecordBuffer& buffer, const TField& field) const {
  if (field.slot_ < 0 || field.slot_ >= static_cast<int>(buffer.values.size())) return Null();
  const Variant& v = buffer.values[field.slot_];
  return v.IsEmpty() ? Null() : v;
}

// Computes into the given buffer, which need not be current_. In dsCalcFields ActiveBuffer answers
// calcBuffer_, so field access from OnCalcFields reaches this buffer. SetFieldData returns early
// in that state, so assigning a calculated field does not start another pass.
void TDataSet::CalculateFields(TRecordBuffer& buffer) {
  if (calcFieldCount_ == 0) return;
  const TDataSetState old = SetTempState(TDataSetState::dsCalcFields);
  calcBuffer_ = &buffer;
  try {
    // Starts from Null, so a lookup that is skipped below leaves no stale result. Internally
    // calculated columns lie below dataColumns_ and keep their values.
    for (int i = dataColumns_; i < recordSize_; ++i) buffer.values[i] = Null();
    for (TField* field : fields_) {
      if (field->fieldKind_ != TFieldKind::fkLookup || !field->lookupDataSet_ || !field->lookupDataSet_->Active())
        continue;
      std::vector<Variant> keys;
      bool anyKey = false;
      for (TField* key : GetFieldList(field->keyFields_)) {
        keys.push_back(key->AsVariant());
        anyKey = anyKey || !keys.back().IsNull();
      }
      // The lookup is skipped only when all its keys are Null. Keys {Null, 5} are still searched
      // for.
      if (!anyKey) continue;
      Variant result = field->lookupDataSet_->Lookup(field->lookupKeyFields_, keys, field->lookupResultField_);
      // The result is converted to the lookup field's own type, which may differ from that of the
      // field it was read from.
      buffer.values[field->slot_] = FieldTypeValue(field->dataType_, result);
    }
    // Runs after the lookups, so the handler can use their results.
    DoOnCalcFields();
  } catch (...) {
    calcBuffer_ = nullptr;
    RestoreState(old);
    throw;
  }
  calcBuffer_ = nullptr;
  RestoreState(old);
}

bool TDataSet::RecordFilterAccepts(TRecordBuffer& buffer) {
  if (!filtered_) return true;
  const TDataSetState old = SetTempState(TDataSetState::dsFilter);
  filterBuffer_ = &buffer;
  bool accept = true;
  try {
    if (filterExpr_) {
      accept = filterExpr_->Evaluate([this, &buffer](const String& name) -> Variant {
        // A bound field is tried first, then the bare definition, so the filter can name a column
        // that has no field object. A name found in neither raises.
        if (TField* field = fields_.FindField(name); field && field->slot_ >= 0) return buffer.values[field->slot_];
        const int index = fieldDefs_->IndexOf(name);
        if (index >= 0 && index < dataColumns_) return buffer.values[index];
        DatabaseErrorFmt(SFilterFieldNotFound, {name}, this);
      });
    }
    // OnFilterRecord is asked only about rows the text has accepted. It receives accept as true,
    // so a handler that does nothing keeps the row.
    if (accept) DoFilterRecord(accept);
  } catch (...) {
    filterBuffer_ = nullptr;
    RestoreState(old);
    throw;
  }
  filterBuffer_ = nullptr;
  RestoreState(old);
  return accept;
}

// ---- field access

const Variant* TDataSet::FieldData(const TField& field) const {
  if (field.slot_ < 0) return nullptr;
  // While OnValidate runs, this one field answers the proposed value; the buffer still holds the
  // old one and other fields read from it as usual.
  if (validatingField_ == &field) return validatingValue_->IsNull() ? nullptr : validatingValue_;
  const TRecordBuffer* buffer = ActiveBuffer();
  if (!buffer || field.slot_ >= static_cast<int>(buffer->values.size())) return nullptr;
  const Variant& v = buffer->values[field.slot_];
  // Null and unassigned values both come back as nullptr, the same answer as for an unbound field
  // or a missing buffer.
  return v.IsNull() || v.IsEmpty() ? nullptr : &v;
}

// Order matters: state and read-only checks, then OnValidate, then the store. An exception from
// any of these leaves the buffer's old value in place.
void TDataSet::SetFieldData(TField& field, Variant value) {
  const TFieldKind kind = field.fieldKind_;
  const bool calcKind = kind == TFieldKind::fkCalculated || kind == TFieldKind::fkLookup;
  const bool editing = state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert;
  switch (state_) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
    case TDataSetState::dsSetKey:
      break;
    case TDataSetState::dsCalcFields:
      // A calculation pass may write calculated, lookup and internally calculated fields, but not
      // stored data.
      if (kind == TFieldKind::fkData) DatabaseError(SNotEditing, this);
      break;
    default:
      DatabaseError(SNotEditing, this);
  }
  if (field.slot_ < 0) DatabaseErrorFmt(SFieldNotFound, {field.DisplayName()}, this);
  // Read-only is enforced in edit and insert state only, so a read-only field can still be given a
  // search value in dsSetKey.
  if (editing && field.readOnly_ && !calcKind) DatabaseErrorFmt(SFieldReadOnly, {field.DisplayName()});
  TRecordBuffer* buffer = ActiveBuffer();
  if (state_ != TDataSetState::dsSetKey && field.OnValidate) {
    // OnValidate reads the proposed value through the field.
    validatingField_ = &field;
    validatingValue_ = &value;
    try {
      field.OnValidate(field);
    } catch (...) {
      validatingField_ = nullptr;
      validatingValue_ = nullptr;
      throw;
    }
    validatingField_ = nullptr;
    validatingValue_ = nullptr;
  }
  buffer->values[field.slot_] = std::move(value);
  // Key and calculation writes end here: they do not mark the record modified, fire OnChange or
  // notify the sources.
  if (!editing) return;
  if (field.IsBlob()) field.blobModified_ = true;
  if (!calcKind) modified_ = true;
  FireEvent(field.OnChange, field);
  // Recalculation follows OnChange, so it takes in values the handler assigned, and the sources
  // are told last, when the dependent fields are up to date.
  if (autoCalcFields_ && !calcKind && calcFieldCount_ > 0) CalculateFields(current_);
  DataEvent(TDataEvent::deFieldChange, reinterpret_cast<std::intptr_t>(&field));
}

void TDataSet::ClearFields() {
  CheckActive();
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) DatabaseError(SNotEditing, this);
  for (int i = 0; i < recordSize_; ++i) current_.values[i] = Null();
  // Called after the wipe so that initial values set by a descendant survive it.
  InternalInitRecord(current_);
  modified_ = true;
  CalculateFields(current_);
  DataEvent(TDataEvent::deRecordChange, 0);
}

Variant TDataSet::GetFieldOldValue(const TField& field) const {
  if (field.slot_ < 0) return Null();
  // editOld_ is a copy of the whole value list, so the same slot number finds the old value. An
  // inserted record has no earlier values and answers Null.
  if (state_ == TDataSetState::dsEdit && field.slot_ < static_cast<int>(editOld_.size())) {
    const Variant& v = editOld_[field.slot_];
    return v.IsEmpty() ? Null() : v;
  }
  if (state_ == TDataSetState::dsInsert) return Null();
  return field.AsVariant();
}

Variant TDataSet::GetFieldNewValue(const TField& field) const { return field.AsVariant(); }

// ---- navigation

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ReadFirst();
  DoAfterScroll();
  DataEvent(TDataEvent::deDataSetChange, 0);
}

void TDataSet::Last() {
  CheckBiDirectional();
  CheckBrowseMode();
  DoBeforeScroll();
  InternalLast();
  cursorOnCurrent_ = false;
  if (GetFilteredRecord(scratch_, TGetMode::gmPrior) == TGetResult::grOK) {
    std::swap(current_, scratch_);
    recordEmpty_ = false;
    cursorOnCurrent_ = true;
    CalculateFields(current_);
  } else {
    // current_ keeps its former contents when nothing is found; recordEmpty_ is what says they no
    // longer count.
    recordEmpty_ = true;
  }
  eof_ = true;
  bof_ = recordEmpty_;
  DoAfterScroll();
  DataEvent(TDataEvent::deDataSetChange, 0);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  if (distance < 0) CheckBiDirectional();
  // An end flag that is already set stops the move before any event fires, so calling Next at Eof
  // is silent.
  if (distance == 0 || recordEmpty_ || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  DoBeforeScroll();
  UpdateCursorPos();
  const TGetMode mode = distance > 0 ? TGetMode::gmNext : TGetMode::gmPrior;
  const int wanted = std::abs(distance);
  int moved = 0;
  // An end flag is set by running into the end, not by reaching the last row. On row 8 of 10,
  // MoveBy(2) lands on row 10 with Eof false. MoveBy(5) also lands there, but its third read
  // fails, so Eof becomes true and 2 is returned.
  bof_ = eof_ = false;
  while (moved < wanted) {
    if (GetFilteredRecord(scratch_, mode) != TGetResult::grOK) {
      // The cursor now sits on a crack while current_ still holds the last row reached, so the
      // next user of the cursor has to seek back.
      cursorOnCurrent_ = false;
      (mode == TGetMode::gmNext ? eof_ : bof_) = true;
      break;
    }
    std::swap(current_, scratch_);
    cursorOnCurrent_ = true;
    ++moved;
  }
  // Calculated fields are due for the record landed on only.
  if (moved > 0) CalculateFields(current_);
  DoAfterScroll();
  DataEvent(moved == 1 ? TDataEvent::deDataSetScroll : TDataEvent::deDataSetChange, moved);
  return distance > 0 ? moved : -moved;
}

int TDataSet::RecordCount() const {
  CheckActive();
  // -1 stands for a count the base class cannot give; descendants that know it override this.
  return -1;
}

int TDataSet::RecNo() const { return -1; }

bool TDataSet::InternalSetRecNo(int) { return false; }

void TDataSet::SetRecNo(int value) {
  CheckBiDirectional();
  CheckBrowseMode();
  if (value == RecNo()) return;
  DoBeforeScroll();
  // When the number is refused the record and cursor flag stay as they are, though the scroll
  // events still fire.
  if (InternalSetRecNo(value)) {
    cursorOnCurrent_ = false;
    Resync(false);
  }
  DoAfterScroll();
  DataEvent(TDataEvent::deDataSetChange, 0);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  // InternalRefresh starts with the cursor on the shown record, which lets a descendant keep its
  // place. Resync(false) then applies the filter again, so a row that no longer passes gives way
  // to a neighbour.
  UpdateCursorPos();
  InternalRefresh();
  cursorOnCurrent_ = false;
  Resync(false);
  DoAfterRefresh();
  DataEvent(TDataEvent::deDataSetChange, 0);
}

// ---- editing

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(TDataEvent::deCheckBrowseMode, 0);
  switch (state_) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
      // Control values have to reach the fields before modified_ is tested. Text typed in a
      // control but not yet stored sets the flag here, and the record is posted where it would
      // otherwise be cancelled.
      UpdateRecord();
      if (modified_)
        Post();
      else
        Cancel();
      break;
    case TDataSetState::dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert && state_ != TDataSetState::dsSetKey)
    DatabaseError(SNotEditing, this);
  DataEvent(TDataEvent::deUpdateRecord, 0);
}

void TDataSet::ResetBlobModified() {
  for (TField* field : fields_) field->blobModified_ = false;
}

void TDataSet::InternalInitRecord(TRecordBuffer& buffer) {
  // Also sizes the buffer to recordSize_, which the slot indexes rely on.
  buffer.values.assign(static_cast<std::size_t>(recordSize_), Null());
}

void TDataSet::Edit() {
  CheckActive();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  // There is no row to edit in an empty set, so this becomes an insert, with the insert events.
  if (recordEmpty_) {
    Insert();
    return;
  }
  CheckBrowseMode();
  if (!GetCanModify()) DatabaseError(SDataSetReadOnly, this);
  DoBeforeEdit();
  UpdateCursorPos();
  InternalEdit();
  // Taken after InternalEdit, so anything it changes in current_ belongs to the old values that
  // Cancel restores.
  editOld_ = current_.values;
  ResetBlobModified();
  SetState(TDataSetState::dsEdit);
  DataEvent(TDataEvent::deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  if (!GetCanModify()) DatabaseError(SDataSetReadOnly, this);
  DoBeforeInsert();
  DoBeforeScroll();
  UpdateCursorPos();
  // Inserting into an empty set is treated as an append, since there is no row to insert before.
  // Otherwise the current row's tag, saved now, tells InternalAddRecord the position when Post
  // comes.
  insertAppend_ = append || recordEmpty_;
  insertBeforeTag_ = recordEmpty_ ? 0 : current_.tag;
  savedEmpty_ = recordEmpty_;
  // Parks the shown record for Cancel. current_ then holds whatever savedCurrent_ had, so its
  // values and tag are reset before InternalInitRecord runs.
  std::swap(savedCurrent_, current_);
  current_.values.assign(static_cast<std::size_t>(recordSize_), Null());
  current_.tag = 0;
  InternalInitRecord(current_);
  ResetBlobModified();
  // Insert state has to be set before OnNewRecord so that its handler can assign defaults to
  // fields.
  SetState(TDataSetState::dsInsert);
  bof_ = false;
  eof_ = insertAppend_;
  try {
    DoOnNewRecord();
  } catch (...) {
    std::swap(savedCurrent_, current_);
    recordEmpty_ = savedEmpty_;
    cursorOnCurrent_ = false;
    SetState(TDataSetState::dsBrowse);
    throw;
  }
  // Defaults set by OnNewRecord do not count as changes, so moving off an untouched new record
  // cancels it and posts nothing.
  modified_ = false;
  DataEvent(TDataEvent::deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::Append() { BeginInsertAppend(true); }

void TDataSet::CheckRequiredFields() {
  for (TField* field : fields_) {
    // Read-only and auto-increment fields are exempt, because the user cannot be expected to fill
    // them.
    if (field->required_ && !field->readOnly_ && field->fieldKind_ == TFieldKind::fkData &&
        field->dataType_ != TFieldType::ftAutoInc && field->IsNull()) {
      // Focus moves before the exception, so the user ends up on the field that needs a value.
      field->FocusControl();
      DatabaseErrorFmt(SFieldRequired, {field->DisplayName()});
    }
  }
}

void TDataSet::Post() {
  // Raises unless the state is edit, insert or set-key, so Post on a browsing dataset is an error.
  UpdateRecord();
  switch (state_) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert: {
      DataEvent(TDataEvent::deCheckBrowseMode, 0);
      // Should this handler, the required check or the store raise, the state is still edit or
      // insert and current_ keeps the entered values, so the user can correct them and post again.
      DoBeforePost();
      CheckRequiredFields();
      if (state_ == TDataSetState::dsInsert) {
        InternalAddRecord(current_, insertAppend_, insertBeforeTag_);
      } else {
        // OnBeforePost code or a descendant may have moved the cursor, and InternalUpdateRecord
        // works with the cursor on the edited row.
        UpdateCursorPos();
        InternalUpdateRecord(current_);
      }
      savedCurrent_ = {};
      editOld_.clear();
      // The re-read relies on the store step having left the cursor on the saved row. It picks up
      // values the descendant changed while storing.
      cursorOnCurrent_ = false;
      recordEmpty_ = false;
      SetState(TDataSetState::dsBrowse);
      // The stored row stays current even when the filter would now reject it.
      Resync(true);
      DoAfterPost();
      break;
    }
    case TDataSetState::dsSetKey:
      EndSetKey();
      break;
    default:
      break;
  }
}

void TDataSet::Cancel() {
  switch (state_) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert: {
      DataEvent(TDataEvent::deCheckBrowseMode, 0);
      DoBeforeCancel();
      // Noted first because it selects which backup to restore: the parked record for an insert,
      // the old values for an edit.
      const bool wasInsert = state_ == TDataSetState::dsInsert;
      InternalCancel();
      if (wasInsert) {
        std::swap(current_, savedCurrent_);
        recordEmpty_ = savedEmpty_;
      } else {
        current_.values = std::move(editOld_);
      }
      editOld_.clear();
      savedCurrent_ = {};
      cursorOnCurrent_ = false;
      SetState(TDataSetState::dsBrowse);
      // Cancelling an insert into an empty set leaves nothing to seek to or read again, so only
      // the end flags are set.
      if (!recordEmpty_) {
        UpdateCursorPos();
        Resync(true);
      } else {
        bof_ = eof_ = true;
      }
      DoAfterCancel();
      break;
    }
    case TDataSetState::dsSetKey:
      EndSetKey();
      break;
    default:
      break;
  }
}

void TDataSet::Delete() {
  CheckActive();
  // A record being inserted has no stored row yet, so deleting it just means dropping it. In edit
  // state the stored row is deleted and the pending changes go with it.
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsSetKey) {
    Cancel();
    return;
  }
  if (recordEmpty_) DatabaseError(SDataSetEmpty, this);
  DataEvent(TDataEvent::deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  UpdateCursorPos();
  InternalDelete();
  cursorOnCurrent_ = false;
  editOld_.clear();
  SetState(TDataSetState::dsBrowse);
  // InternalDelete leaves the cursor on the following row, so that row becomes current, or the
  // prior one if the last was deleted.
  Resync(false);
  DoAfterDelete();
  DoAfterScroll();
  DataEvent(TDataEvent::deDataSetChange, 0);
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  // Surplus values are ignored, and fields beyond the given values keep what the new record
  // started with.
  const int n = std::min(static_cast<int>(values.size()), fields_.Count());
  for (int i = 0; i < n; ++i) fields_[i]->SetAsVariant(values[i]);
  Post();
}

void TDataSet::BeginSetKey(bool clear) {
  CheckBrowseMode();
  // Without clear, the previous key values are kept for refinement, unless the record layout has
  // changed size since.
  if (clear || static_cast<int>(keyBuffer_.values.size()) != recordSize_)
    keyBuffer_.values.assign(static_cast<std::size_t>(recordSize_), Null());
  SetState(TDataSetState::dsSetKey);
}

void TDataSet::EndSetKey() {
  if (state_ == TDataSetState::dsSetKey) SetState(TDataSetState::dsBrowse);
}

// ---- bookmarks

TBookmark TDataSet::Bookmark() const {
  // A record being inserted has no row to name yet, so it answers an empty bookmark.
  if (!Active() || recordEmpty_ || state_ == TDataSetState::dsInsert) return {};
  return BookmarkOf(current_);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBiDirectional();
  CheckBrowseMode();
  if (bookmark.empty()) DatabaseError(SRecordNotFound, this);
  DoBeforeScroll();
  if (!InternalGotoBookmark(bookmark)) DatabaseError(SRecordNotFound, this);
  cursorOnCurrent_ = false;
  // The bookmarked row is shown even if the filter rejects it.
  Resync(true);
  DoAfterScroll();
  DataEvent(TDataEvent::deDataSetChange, 0);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const { return !bookmark.empty(); }

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

// ---- searching

bool TDataSet::RecordMatches(const TRecordBuffer& buffer, const std::vector<TField*>& fields,
                             const std::vector<Variant>& values, TLocateOptions options) const {
  const bool ci = options.Contains(TLocateOption::loCaseInsensitive);
  const bool partial = options.Contains(TLocateOption::loPartialKey);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TField* field = fields[i];
    const Variant& key = values[i];
    static const Variant kNull = Null();
    const Variant& value = field->slot_ >= 0 ? buffer.values[field->slot_] : kNull;
    const bool keyNull = key.IsNull() || key.IsEmpty();
    const bool valueNull = value.IsNull() || value.IsEmpty();
    // Null matches Null and nothing else, so a Null key finds records where the column is empty.
    if (keyNull || valueNull) {
      if (keyNull != valueNull) return false;
      continue;
    }
    if (value.Kind() == VarKind::String) {
      StringView a = value.TextView();
      const String b = VarToStr(key);
      // Cuts the column to the key's length: key "Mar" against "Maria" compares "Mar" with "Mar"
      // and matches, while key "Mariana" is longer than the column and fails at once. Partial
      // matching applies to text columns only.
      if (partial) {
        if (b.size() > a.size()) return false;
        a = a.substr(0, b.size());
      }
      if (CompareText16(a, b, ci) != 0) return false;
      continue;
    }
    Variant converted;
    try {
      converted = FieldTypeValue(field->DataType(), key);
    } catch (const Exception&) {
      // A key that cannot be converted to the column's type, such as letters for a number, counts
      // as no match and does not stop the search.
      return false;
    }
    if (CompareVariants(value, converted, false) != 0) return false;
  }
  return true;
}

bool TDataSet::LocateRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values,
                            TLocateOptions options, TRecordBuffer& found) {
  // Scans with the cursor itself; the caller puts it back (UpdateCursorPos) or moves it.
  InternalFirst();
  cursorOnCurrent_ = false;
  while (GetFilteredRecord(scratch_, TGetMode::gmNext) == TGetResult::grOK) {
    if (RecordMatches(scratch_, fields, values, options)) {
      // Copied out because scratch_ is overwritten by the next read.
      found = scratch_;
      return true;
    }
  }
  return false;
}

bool TDataSet::Locate(StringView keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.empty() || fields.size() != keyValues.size()) DatabaseError(u"Locate: key values do not match the key fields", this);
  TRecordBuffer found;
  if (!LocateRecord(fields, keyValues, options, found)) {
    // The scan has moved the cursor but not current_, so seeking back is enough. A miss fires no
    // scroll events.
    UpdateCursorPos();
    return false;
  }
  DoBeforeScroll();
  // Seeks explicitly because an override of LocateRecord may find the row without moving the
  // cursor.
  InternalSetToRecord(found);
  cursorOnCurrent_ = false;
  Resync(true);
  DoAfterScroll();
  DataEvent(TDataEvent::deDataSetChange, 0);
  return true;
}

bool TDataSet::Locate(StringView keyField, const Variant& keyValue, TLocateOptions options) {
  return Locate(keyField, std::vector<Variant>{keyValue}, options);
}

Variant TDataSet::Lookup(StringView, const std::vector<Variant>&, StringView) { return Null(); }

// ---- filtering

void TDataSet::CompileFilter() {
  // If the text does not parse, the constructor's exception leaves the previous expression in
  // place.
  filterExpr_ = filter_.empty() ? nullptr : std::make_shared<TFilterExpression>(filter_, filterOptions_);
}

void TDataSet::FilterChanged() {
  if (Active()) First();
}

void TDataSet::SetFiltered(bool value) {
  if (value == filtered_) return;
  if (Active()) CheckBrowseMode();
  // Compiled before filtered_ is set, so a faulty text raises with filtering still off.
  if (value) CompileFilter();
  filtered_ = value;
  FilterChanged();
}

void TDataSet::SetFilter(const String& text) {
  if (Active()) CheckBrowseMode();
  const String old = filter_;
  filter_ = text;
  // With filtering off the text is just stored, and errors in it surface when SetFiltered(true)
  // compiles it. With filtering on, a faulty text is rolled back and the earlier filter stays in
  // force.
  if (filtered_) {
    try {
      CompileFilter();
    } catch (...) {
      filter_ = old;
      throw;
    }
    FilterChanged();
  }
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
  if (options == filterOptions_) return;
  if (Active()) CheckBrowseMode();
  filterOptions_ = options;
  if (filtered_) {
    // The options are built into the compiled expression, so changing them means compiling again.
    CompileFilter();
    FilterChanged();
  }
}

// ---- data sources

void TDataSet::AddDataSource(TDataSource* source) {
  if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end())
    dataSources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
}

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
  // While disabled, events are folded into one for EnableControls to send. Layout change wins and
  // sticks: a scroll, a layout change and a field change end as one layout change. The four kinds
  // tested below are dropped without being remembered, so control values are not collected during
  // that time.
  if (disableCount_ > 0) {
    if (event != TDataEvent::deUpdateState && event != TDataEvent::deCheckBrowseMode &&
        event != TDataEvent::deUpdateRecord && event != TDataEvent::deFocusControl)
      enableEvent_ = event == TDataEvent::deLayoutChange || enableEvent_ == TDataEvent::deLayoutChange
                         ? TDataEvent::deLayoutChange
                         : TDataEvent::deDataSetChange;
    return;
  }
  // Works on a copy because a source's reaction may add or remove sources.
  const std::vector<TDataSource*> sources = dataSources_;
  for (TDataSource* source : sources) source->DataEvent(event, info);
}

void TDataSet::DisableControls() {
  // Calls nest, and only the outermost one records the state and resets the pending event.
  // Starting from a scroll event means the controls still get a light update if nothing else
  // happened.
  if (disableCount_++ == 0) {
    disableState_ = state_;
    enableEvent_ = TDataEvent::deDataSetScroll;
  }
}

void TDataSet::EnableControls() {
  // The count reaches zero before any event is sent, as DataEvent would otherwise swallow it.
  // Surplus calls are ignored.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  if (disableState_ != state_) DataEvent(TDataEvent::deUpdateState, 0);
  // If the dataset was closed at either end of the disabled stretch, the state event alone tells
  // the controls what they need.
  if (disableState_ != TDataSetState::dsInactive && state_ != TDataSetState::dsInactive)
    DataEvent(enableEvent_, 0);
}

// ---- event hooks

void TDataSet::DoBeforeOpen() { FireEvent(BeforeOpen, *this); }
void TDataSet::DoAfterOpen() { FireEvent(AfterOpen, *this); }
void TDataSet::DoBeforeClose() { FireEvent(BeforeClose, *this); }
void TDataSet::DoAfterClose() { FireEvent(AfterClose, *this); }
void TDataSet::DoBeforeInsert() { FireEvent(BeforeInsert, *this); }
void TDataSet::DoAfterInsert() { FireEvent(AfterInsert, *this); }
void TDataSet::DoBeforeEdit() { FireEvent(BeforeEdit, *this); }
void TDataSet::DoAfterEdit() { FireEvent(AfterEdit, *this); }
void TDataSet::DoBeforePost() { FireEvent(BeforePost, *this); }
void TDataSet::DoAfterPost() { FireEvent(AfterPost, *this); }
void TDataSet::DoBeforeCancel() { FireEvent(BeforeCancel, *this); }
void TDataSet::DoAfterCancel() { FireEvent(AfterCancel, *this); }
void TDataSet::DoBeforeDelete() { FireEvent(BeforeDelete, *this); }
void TDataSet::DoAfterDelete() { FireEvent(AfterDelete, *this); }
void TDataSet::DoBeforeScroll() { FireEvent(BeforeScroll, *this); }
void TDataSet::DoAfterScroll() { FireEvent(AfterScroll, *this); }
void TDataSet::DoBeforeRefresh() { FireEvent(BeforeRefresh, *this); }
void TDataSet::DoAfterRefresh() { FireEvent(AfterRefresh, *this); }
void TDataSet::DoOnCalcFields() { FireEvent(OnCalcFields, *this); }
void TDataSet::DoOnNewRecord() { FireEvent(OnNewRecord, *this); }

void TDataSet::DoFilterRecord(bool& accept) {
  // Calls the handler directly since its answer comes back through accept; with none assigned, the
  // value passed in stands.
  if (OnFilterRecord) OnFilterRecord(*this, accept);
}
