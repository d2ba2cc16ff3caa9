/*
 * Gives typed access to one column of a dataset's current record, and keeps the ordered list that
 * ties fields to their dataset. Reads go through Data to the dataset; SetAsVariant converts with
 * FieldTypeValue and hands the result to SetData, which passes it on to the dataset. Typed
 * accessors such as AsInteger raise an access error in the base class, so descendants override the
 * ones they support. Add and Remove change a field's dataset pointer together with its place in
 * the list. Name, kind and size can change only while the dataset is closed, whereas display
 * changes reach an active dataset as events.
 */
#include "platform/db/Field.h"

#include <algorithm>

#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"

// Null and Empty leave first, so each conversion below gets a real value. A value already of the
// target kind is returned as it is, and types not listed, ftUnknown among them, pass through
// unconverted.
Variant FieldTypeValue(TFieldType type, const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return Null();
  switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftGuid:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraClob:
      // Raw bytes headed for a text field are decoded as Windows-1252, one character per byte, so
      // byte 0xE9 becomes é. Other kinds use the Variant's own text conversion.
      if (value.Kind() == VarKind::Bytes) {
        const TBytes b = value.ToBytes();
        return Variant(Win1252ToString(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
      }
      return value.Kind() == VarKind::String ? value : Variant(value.ToString());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
      return value.Kind() == VarKind::Int32 ? value : Variant(value.ToInt32());
    case TFieldType::ftLargeint:
      return value.Kind() == VarKind::Int64 ? value : Variant(static_cast<long long>(value.ToInt64()));
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftSingle:
      return value.Kind() == VarKind::Double ? value : Variant(value.ToDouble());
    case TFieldType::ftBCD:
      return value.Kind() == VarKind::Currency ? value : Variant(value.ToCurrency());
    case TFieldType::ftBoolean:
      return value.Kind() == VarKind::Boolean ? value : Variant(value.ToBool());
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
      return value.Kind() == VarKind::Date ? value : Variant::FromDate(value.ToDate());
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftOraBlob:
      return value.Kind() == VarKind::Bytes ? value : Variant(value.ToBytes());
    default:
      return value;
  }
}

// ---- TField

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), dataType_(type) {}

TField::~TField() {
  if (dataSet_) dataSet_->fields_.Remove(this);
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // Both datasets and the name are checked before anything changes, so an error here leaves the
  // field in its old list.
  if (dataSet_) dataSet_->CheckInactive();
  if (dataSet) {
    dataSet->CheckInactive();
    dataSet->fields_.CheckFieldName(fieldName_);
  }
  // Remove comes first because it resets dataSet_ and slot_; Add then points dataSet_ at the new
  // dataset.
  if (dataSet_) dataSet_->fields_.Remove(this);
  if (dataSet) dataSet->fields_.Add(this);
}

void TField::SetFieldName(const String& name) {
  if (name == fieldName_) return;
  if (dataSet_) {
    dataSet_->CheckInactive();
    TField* other = dataSet_->fields_.FindField(name);
    // FindField ignores case, so changing Name to NAME finds this very field; only a different
    // field counts as a duplicate.
    if (other && other != this) DatabaseErrorFmt(SDuplicateFieldName, {name}, dataSet_);
  }
  fieldName_ = name;
  if (dataSet_) dataSet_->FieldListChanged();
}

void TField::SetFieldKind(TFieldKind kind) {
  if (kind == fieldKind_) return;
  if (dataSet_) dataSet_->CheckInactive();
  fieldKind_ = kind;
}

void TField::SetCalculated(bool value) {
  if (value)
    SetFieldKind(TFieldKind::fkCalculated);
  else if (fieldKind_ == TFieldKind::fkCalculated)
    SetFieldKind(TFieldKind::fkData);
}

void TField::SetLookup(bool value) {
  if (value)
    SetFieldKind(TFieldKind::fkLookup);
  else if (fieldKind_ == TFieldKind::fkLookup)
    SetFieldKind(TFieldKind::fkData);
}

int TField::FieldNo() const {
  // Slots from DataColumnCount on lie past the data columns and have no number. With 3 data
  // columns, slot 2 gives 3 and slot 3 gives 0.
  if (slot_ < 0 || !dataSet_ || slot_ >= dataSet_->DataColumnCount()) return 0;
  return slot_ + 1;
}

int TField::Index() const { return dataSet_ ? dataSet_->fields_.IndexOf(this) : -1; }

void TField::SetIndex(int index) {
  if (!dataSet_) return;
  const int count = dataSet_->fields_.Count();
  // A field with a dataset is in its list, so count is at least 1 and the clamp bounds are in
  // order. With 4 fields, 9 becomes 3 and -2 becomes 0.
  index = std::clamp(index, 0, count - 1);
  dataSet_->fields_.Move(Index(), index);
  PropertyChanged(true);
}

void TField::SetSize(int size) {
  if (size < 0) DatabaseError(SInvalidFieldSize);
  if (dataSet_) dataSet_->CheckInactive();
  size_ = size;
}

void TField::SetDisplayLabel(const String& label) {
  // A label equal to the name is stored as empty, so it follows later renames: with name and label
  // Qty, renaming the field to Amount makes DisplayName return Amount.
  displayLabel_ = label == fieldName_ ? String() : label;
  PropertyChanged(true);
}

void TField::SetDisplayWidth(int width) {
  if (width == displayWidth_) return;
  displayWidth_ = width;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  PropertyChanged(false);
}

void TField::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  PropertyChanged(true);
}

void TField::SetLookupDataSet(TDataSet* dataSet) {
  if (dataSet == lookupDataSet_) return;
  if (dataSet_) dataSet_->CheckInactive();
  if (lookupDataSet_) RemoveFreeNotification(lookupDataSet_);
  lookupDataSet_ = dataSet;
  if (dataSet) FreeNotification(dataSet);
}

void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Without this reset lookupDataSet_ would dangle once the lookup dataset is destroyed.
  if (operation == opRemove && component == lookupDataSet_) lookupDataSet_ = nullptr;
}

void TField::PropertyChanged(bool layoutAffected) {
  if (dataSet_ && dataSet_->Active())
    dataSet_->DataEvent(layoutAffected ? TDataEvent::deLayoutChange : TDataEvent::deDataSetChange, 0);
}

const Variant* TField::Data() const { return dataSet_ ? dataSet_->FieldData(*this) : nullptr; }

// Converts nothing: callers pass a value already of the field's kind, or Null. A field without a
// dataset has no buffer to write to and raises.
void TField::SetData(Variant value) {
  if (!dataSet_) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  dataSet_->SetFieldData(*this, std::move(value));
}

bool TField::IsNull() const { return Data() == nullptr; }

Variant TField::AsVariant() const {
  const Variant* v = Data();
  return v ? *v : Null();
}

void TField::SetAsVariant(const Variant& value) { SetData(FieldTypeValue(dataType_, value)); }

String TField::AsString() const {
  const Variant* v = Data();
  return v ? v->ToString() : String();
}

void TField::SetAsString(const String& value) { SetAsVariant(Variant(value)); }

void TField::AccessError(StringView typeName) const {
  DatabaseErrorFmt(SFieldAccessError, {DisplayName(), typeName});
}

void TField::RangeError(const String& value, const String& min, const String& max) const {
  throw EFieldRangeError(Format(SFieldRangeError, {value, DisplayName(), min, max}));
}

std::int32_t TField::AsInteger() const { AccessError(u"Integer"); }
void TField::SetAsInteger(std::int32_t) { AccessError(u"Integer"); }
std::int64_t TField::AsLargeInt() const { AccessError(u"Largeint"); }
void TField::SetAsLargeInt(std::int64_t) { AccessError(u"Largeint"); }
double TField::AsFloat() const { AccessError(u"Float"); }
void TField::SetAsFloat(double) { AccessError(u"Float"); }
// Currency is routed through the float accessors, so a descendant that overrides only those
// supports both; in the base class the error names Float.
Currency TField::AsCurrency() const { return Currency::FromDouble(AsFloat()); }
void TField::SetAsCurrency(Currency value) { SetAsFloat(value.ToDouble()); }
bool TField::AsBoolean() const { AccessError(u"Boolean"); }
void TField::SetAsBoolean(bool) { AccessError(u"Boolean"); }
TDateTime TField::AsDateTime() const { AccessError(u"DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError(u"DateTime"); }
TBytes TField::AsBytes() const { AccessError(u"Bytes"); }
void TField::SetAsBytes(const TBytes&) { AccessError(u"Bytes"); }

void TField::Clear() { SetData(Null()); }

void TField::GetText(String& text, bool) const { text = AsString(); }

String TField::DefaultText(bool displayText) const {
  String text;
  GetText(text, displayText);
  return text;
}

String TField::Text() const {
  String text;
  // A handler replaces GetText entirely. The text starts empty, so a handler that doesn't set it
  // yields an empty string.
  if (OnGetText)
    OnGetText(const_cast<TField&>(*this), text, false);
  else
    GetText(text, false);
  return text;
}

String TField::DisplayText() const {
  String text;
  if (OnGetText)
    OnGetText(const_cast<TField&>(*this), text, true);
  else
    GetText(text, true);
  return text;
}

void TField::SetText(const String& text) {
  // An assigned handler takes over the storing: if it writes nothing, the value stays unchanged.
  // It can call DefaultSetText to store the text, whereas calling SetText would run the handler
  // again.
  if (OnSetText)
    OnSetText(*this, text);
  else
    DefaultSetText(text);
}

Variant TField::OldValue() const { return dataSet_ ? dataSet_->GetFieldOldValue(*this) : Null(); }

Variant TField::NewValue() const { return dataSet_ ? dataSet_->GetFieldNewValue(*this) : Null(); }

bool TField::CanModify() const {
  if (readOnly_ || !dataSet_ || !dataSet_->CanModify()) return false;
  // Calculated and lookup fields can be modified only while the dataset is in dsCalcFields; data
  // and internally calculated fields have no such limit here.
  return fieldKind_ == TFieldKind::fkData || fieldKind_ == TFieldKind::fkInternalCalc ||
         dataSet_->State() == TDataSetState::dsCalcFields;
}

void TField::FocusControl() {
  if (dataSet_ && dataSet_->Active()) dataSet_->DataEvent(TDataEvent::deFocusControl, reinterpret_cast<std::intptr_t>(this));
}

void TField::Assign(TPersistent* source) {
  if (!source) {
    Clear();
    return;
  }
  if (auto* field = dynamic_cast<TField*>(source)) {
    SetAsVariant(field->AsVariant());
    return;
  }
  TComponent::Assign(source);
}

// ---- TFields

TField* TFields::Field(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return list_[index];
}

TField* TFields::FindField(StringView name) const {
  // Names of another length never match: only those of the same length are compared.
  for (TField* f : list_)
    if (f->FieldName().size() == name.size() && AnsiSameText(f->FieldName(), name)) return f;
  return nullptr;
}

TField* TFields::FieldByName(StringView name) const {
  TField* f = FindField(name);
  if (!f) DatabaseErrorFmt(SFieldNotFound, {name}, dataSet_);
  return f;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  for (TField* f : list_)
    if (f->FieldNo() == fieldNo) return f;
  return nullptr;
}

int TFields::IndexOf(const TField* field) const {
  auto it = std::find(list_.begin(), list_.end(), field);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

void TFields::CheckFieldName(StringView name) const {
  if (name.empty()) DatabaseError(SFieldNameMissing, dataSet_);
  if (FindField(name)) DatabaseErrorFmt(SDuplicateFieldName, {name}, dataSet_);
}

void TFields::GetFieldNames(TStrings* list) const {
  list->BeginUpdate();
  try {
    list->Clear();
    for (TField* f : list_) list->Add(f->FieldName());
  } catch (...) {
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

// Makes no name check and doesn't take the field out of an earlier list; SetDataSet does both
// beforehand. The dataset is told last, when the list and the field's pointer agree.
void TFields::Add(TField* field) {
  if (!field) return;
  list_.push_back(field);
  field->dataSet_ = dataSet_;
  if (dataSet_) dataSet_->FieldListChanged();
}

void TFields::Remove(TField* field) {
  auto it = std::find(list_.begin(), list_.end(), field);
  if (it == list_.end()) return;
  list_.erase(it);
  field->dataSet_ = nullptr;
  field->slot_ = -1;
  if (dataSet_) dataSet_->FieldListChanged();
}

void TFields::Clear() {
  while (!list_.empty()) {
    TField* f = list_.front();
    // Removing before deleting resets the field's dataSet_, so its destructor doesn't call back
    // into this list.
    Remove(f);
    delete f;
  }
}

void TFields::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= Count() || newIndex < 0 || newIndex >= Count() || curIndex == newIndex) return;
  TField* f = list_[curIndex];
  list_.erase(list_.begin() + curIndex);
  // newIndex is the position after the move, so it needs no shift when the field moves right: in A
  // B C D, Move(0, 2) first leaves B C D and then gives B C A D.
  list_.insert(list_.begin() + newIndex, f);
}
