/*
 * Holds the column definitions of a dataset and builds fields from them. TFieldDefs owns its
 * definitions and looks them up by name, ignoring case; each definition points back to its list,
 * through which it finds its index and the dataset. Update has the dataset fill the list unless it
 * is marked as updated, and CreateField turns a definition into a configured field in that
 * dataset's list.
 */
#include "platform/db/FieldDefs.h"

#include <algorithm>

#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"
#include "platform/db/TypedFields.h"

TFieldDef::TFieldDef(TFieldDefs* collection, const String& name, TFieldType dataType, int size, bool required)
    : collection_(collection), name_(name), dataType_(dataType), size_(size) {
  SetRequired(required);
}

void TFieldDef::SetRequired(bool required) {
  if (required)
    attributes_.Include(TFieldAttribute::faRequired);
  else
    attributes_.Exclude(TFieldAttribute::faRequired);
}

int TFieldDef::Index() const {
  if (!collection_) return -1;
  for (int i = 0; i < collection_->Count(); ++i)
    if (collection_->Items(i) == this) return i;
  return -1;
}

TField* TFieldDef::CreateField(TComponent* owner, const String& fieldName) {
  TField* field = CreateFieldOfType(dataType_, owner);
  try {
    field->SetFieldName(fieldName.empty() ? name_ : fieldName);
    // Only text, BCD and FMT BCD fields take a size; 0 leaves the class's own.
    if (size_ > 0 && (dynamic_cast<TStringField*>(field) || dynamic_cast<TBCDField*>(field) ||
                      dynamic_cast<TFMTBCDField*>(field)))
      field->SetSize(size_);
    if (auto* f = dynamic_cast<TFloatField*>(field); f && precision_ > 0) f->SetPrecision(precision_);
    if (auto* f = dynamic_cast<TBCDField*>(field); f && precision_ > 0) f->SetPrecision(precision_);
    field->SetRequired(Required());
    if (attributes_.Contains(TFieldAttribute::faReadonly)) field->SetReadOnly(true);
    if (internalCalc_) field->SetFieldKind(TFieldKind::fkInternalCalc);
    // Joining the dataset comes last because SetDataSet checks the name set above. A duplicate
    // name or an open dataset raises here, and the handler below deletes the half-made field.
    if (collection_ && collection_->DataSet()) field->SetDataSet(collection_->DataSet());
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

TFieldDefs::TFieldDefs(TDataSet* dataSet) : dataSet_(dataSet) {}

TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(u"Field index out of range", dataSet_);
  return items_[index].get();
}

TFieldDef* TFieldDefs::AddFieldDef() {
  // Definitions are held by pointer, so the returned address stays valid as the list grows.
  items_.push_back(std::make_unique<TFieldDef>(this, String(), TFieldType::ftUnknown, 0, false));
  return items_.back().get();
}

TFieldDef* TFieldDefs::Add(const String& name, TFieldType dataType, int size, bool required) {
  if (name.empty()) DatabaseError(SFieldNameMissing, dataSet_);
  if (IndexOf(name) >= 0) DatabaseErrorFmt(SDuplicateFieldName, {name}, dataSet_);
  items_.push_back(std::make_unique<TFieldDef>(this, name, dataType, size, required));
  return items_.back().get();
}

int TFieldDefs::IndexOf(StringView name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(items_[i]->Name(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::FindFieldDef(StringView name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : items_[i].get();
}

TFieldDef* TFieldDefs::Find(StringView name) const {
  TFieldDef* def = FindFieldDef(name);
  if (!def) DatabaseErrorFmt(SFieldNotFound, {name}, dataSet_);
  return def;
}

void TFieldDefs::Delete(int index) {
  // Called for its range check alone; a bad index raises before the erase.
  Items(index);
  items_.erase(items_.begin() + index);
}

void TFieldDefs::Clear() {
  items_.clear();
  updated_ = false;
}

void TFieldDefs::Assign(const TFieldDefs& source) {
  // Without this test, clearing would empty the source as well.
  if (&source == this) return;
  items_.clear();
  for (const auto& d : source.items_) {
    auto copy = std::make_unique<TFieldDef>(this, d->Name(), d->DataType(), d->Size(), false);
    copy->SetPrecision(d->Precision());
    // Carries faRequired too, which is why the copy can be constructed with required false.
    copy->SetAttributes(d->Attributes());
    copy->SetInternalCalcField(d->InternalCalcField());
    items_.push_back(std::move(copy));
  }
}

void TFieldDefs::Update() {
  if (updated_ || !dataSet_) return;
  dataSet_->InternalInitFieldDefs();
  // Set after the call, so if the dataset raises, the next Update tries again.
  updated_ = true;
}
