#pragma once
// TField, the typed view of one column of a dataset's current record, and TFields, a
// dataset's ordered field list. The typed descendants are in TypedFields.h.
//
// Values live in the dataset's record buffers, never in the field. Reading a field of a
// dataset without a current record (closed, empty) gives Null; writing requires the dataset
// in edit or insert state ("Dataset not in edit or insert mode"), or in the calculation pass
// for calculated and lookup fields.
#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Currency.h"
#include "platform/Variant.h"
#include "platform/db/DbTypes.h"

class TDataSet;
class TField;
class TStrings;

using TFieldNotifyEvent = std::function<void(TField& sender)>;
using TFieldGetTextEvent = std::function<void(TField& sender, String& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField& sender, const String& text)>;

// The value converted to the kind a field of that type stores: Int32 for small, integer, word
// and auto-increment fields, Int64, Double (float, currency-flavoured float, FMT BCD), Currency
// (BCD), Boolean, Date (date, time, date-time, time stamp), String (texts and memos), bytes
// (blobs). Null and Empty give Null. Failed conversions raise the Variant's errors.
Variant FieldTypeValue(TFieldType type, const Variant& value);

class TField : public TComponent {
 public:
  DARUZ_CLASS_NAME(TField)
  explicit TField(TComponent* owner);
  // Leaves its dataset's field list.
  ~TField() override;
  TField* AsDataField() noexcept override { return this; }

  // ---- identity
  TDataSet* DataSet() const { return dataSet_; }
  // Moves the field to the end of another dataset's list (nullptr: out of any list). The
  // datasets must be closed; the name must be free in the new list.
  void SetDataSet(TDataSet* dataSet);
  const String& FieldName() const { return fieldName_; }
  void SetFieldName(const String& name);
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  // Closed datasets only ("Cannot perform this operation on an open dataset").
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return fieldKind_ == TFieldKind::fkCalculated; }
  void SetCalculated(bool value);
  bool Lookup() const { return fieldKind_ == TFieldKind::fkLookup; }
  void SetLookup(bool value);
  // 1-based column of the record for data and internally calculated fields of an open
  // dataset; 0 otherwise.
  int FieldNo() const;
  // Position in the dataset's field list, -1 without a dataset. Writing moves the field
  // (the target clamped to the list).
  int Index() const;
  void SetIndex(int index);
  int Size() const { return size_; }
  virtual void SetSize(int size);
  const String& Origin() const { return origin_; }
  void SetOrigin(const String& origin) { origin_ = origin; }
  bool IsBlob() const { return IsBlobType(dataType_); }

  // ---- presentation
  // The label; FieldName when none was set.
  String DisplayLabel() const { return DisplayName(); }
  void SetDisplayLabel(const String& label);
  String DisplayName() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  // The set width when above 0, else the class's default width.
  int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultWidth(); }
  void SetDisplayWidth(int width);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  const String& EditMask() const { return editMask_; }
  void SetEditMask(const String& mask) { editMask_ = mask; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  // {pfInUpdate, pfInWhere} at creation.
  TProviderFlags ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(TProviderFlags flags) { providerFlags_ = flags; }

  // ---- lookup definition: the value is LookupResultField of the LookupDataSet row whose
  // LookupKeyFields equal this dataset's KeyFields (";"-separated lists).
  const String& KeyFields() const { return keyFields_; }
  void SetKeyFields(const String& v) { keyFields_ = v; }
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* dataSet);
  const String& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const String& v) { lookupKeyFields_ = v; }
  const String& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const String& v) { lookupResultField_ = v; }

  // A free slot for the field's client (not owned, never read by the framework).
  void* ClientData() const { return clientData_; }
  void SetClientData(void* data) { clientData_ = data; }

  // ---- values. A getter the class does not support raises "Cannot access field '%s' as
  // type %s"; writes outside the allowed range raise the range error.
  bool IsNull() const;
  Variant Value() const { return AsVariant(); }
  void SetValue(const Variant& value) { SetAsVariant(value); }
  virtual Variant AsVariant() const;
  // Null or Empty clears the field; anything else is converted to the field's kind.
  virtual void SetAsVariant(const Variant& value);
  virtual String AsString() const;
  virtual void SetAsString(const String& value);
  virtual std::int32_t AsInteger() const;
  virtual void SetAsInteger(std::int32_t value);
  virtual std::int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(std::int64_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual Currency AsCurrency() const;
  virtual void SetAsCurrency(Currency value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  virtual TBytes AsBytes() const;
  virtual void SetAsBytes(const TBytes& value);
  // Sets the value to Null.
  void Clear();

  // Edit text: OnGetText with DisplayText false when assigned, else the class's text.
  String Text() const;
  // OnSetText when assigned, else DefaultSetText.
  void SetText(const String& text);
  // Display text: OnGetText with DisplayText true when assigned, else the class's text.
  String DisplayText() const;
  // The class's own text, ignoring OnGetText.
  String DefaultText(bool displayText) const;
  // The class's own way of storing a text, ignoring OnSetText.
  virtual void DefaultSetText(const String& text) { SetAsString(text); }

  // The value before the pending changes of the record and the value after them, as the
  // dataset keeps them (see TDataSet::GetFieldOldValue).
  Variant OldValue() const;
  Variant NewValue() const;
  // The dataset can be modified and the field is not read-only.
  bool CanModify() const;
  // Asks the data links to focus the control of this field.
  void FocusControl();
  // From another TField: its value (a null field clears). nullptr clears.
  void Assign(TPersistent* source) override;

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

 protected:
  TField(TComponent* owner, TFieldType type);
  // The stored value, nullptr when null (or no record).
  const Variant* Data() const;
  // Stores an already converted value (see TDataSet::SetFieldData).
  void SetData(Variant value);
  // The class's text; the base gives AsString.
  virtual void GetText(String& text, bool displayText) const;
  virtual int DefaultWidth() const { return 10; }
  void SetDataType(TFieldType type) { dataType_ = type; }
  bool BlobModified() const { return blobModified_; }
  [[noreturn]] void AccessError(StringView typeName) const;
  [[noreturn]] void RangeError(const String& value, const String& min, const String& max) const;
  // Lets the data sources know a display property changed.
  void PropertyChanged(bool layoutAffected);
  // Forgets a lookup dataset that is being destroyed.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TDataSet;
  friend class TFields;

  TDataSet* dataSet_ = nullptr;
  TFieldType dataType_ = TFieldType::ftUnknown;
  TFieldKind fieldKind_ = TFieldKind::fkData;
  String fieldName_;
  String origin_;
  String displayLabel_;
  String editMask_;
  String keyFields_, lookupKeyFields_, lookupResultField_;
  TDataSet* lookupDataSet_ = nullptr;
  int size_ = 0;
  int displayWidth_ = 0;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  TProviderFlags providerFlags_{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere};
  void* clientData_ = nullptr;
  // Slot in the record buffer while the dataset is open, -1 otherwise.
  int slot_ = -1;
  // A blob written since the record entered edit or insert state.
  bool blobModified_ = false;
};

// A dataset's ordered list of fields. The list does not own the fields; a field leaves it
// when destroyed. Clear deletes the fields.
class TFields {
 public:
  explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
  TFields(const TFields&) = delete;
  TFields& operator=(const TFields&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(list_.size()); }
  // The field at a 0-based index; nullptr outside the list.
  TField* Field(int index) const;
  TField* operator[](int index) const { return Field(index); }
  // By FieldName, ignoring case; nullptr when none.
  TField* FindField(StringView name) const;
  // As FindField, else EDatabaseError "Field '%s' not found" (after the dataset's name).
  TField* FieldByName(StringView name) const;
  // The field bound to a 1-based record column; nullptr when none.
  TField* FieldByNumber(int fieldNo) const;
  int IndexOf(const TField* field) const;
  // An empty name raises "Field name missing"; a name in use raises "Duplicate field name '%s'".
  void CheckFieldName(StringView name) const;
  // Clears list and adds every FieldName.
  void GetFieldNames(TStrings* list) const;
  // Appends (nullptr is ignored); the field's dataset becomes this list's dataset.
  void Add(TField* field);
  void Remove(TField* field);
  // Deletes every field of the list.
  void Clear();
  void Move(int curIndex, int newIndex);
  std::vector<TField*>::const_iterator begin() const { return list_.begin(); }
  std::vector<TField*>::const_iterator end() const { return list_.end(); }

 private:
  TDataSet* dataSet_;
  std::vector<TField*> list_;
};
