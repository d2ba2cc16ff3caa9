/*
 * Puts a uniform set of calls in front of the TDataSet that GetDataSet supplies, and passes events
 * of the dataset and its fields on to listeners. Callers hold fields as TFieldLink handles, which
 * FieldOf or BoundField turns into a TField before use. Reading a current value is lenient: a null
 * handle or a field without a dataset gives an empty value, and a TryGet method may answer before
 * the field does. Writing and changing properties is strict and raises on a null handle.
 * HookDataSetEvents needs an existing dataset, while the listener may be registered before or
 * after it.
 */
#include "framework/backend/NqAbstractDataSet.h"

#include "framework/backend/NqDBConverters.h"
#include "framework/system/NqUtils.h"
#include "platform/Currency.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/TypedFields.h"

namespace {

// The common error for a null handle, a handle without a data field and a field of the wrong
// class. Being noreturn, it lets callers use the pointer after their test without a further
// branch.
[[noreturn]] void InvalidCast() { throw EInvalidCast(u"Invalid class typecast"); }

// The dynamic_cast gives null for a wrong class, which is raised at once, so the result can be
// used without a test.
template <class T>
T* CastField(TField* field) {
  auto* typed = dynamic_cast<T*>(field);
  if (typed == nullptr) InvalidCast();
  return typed;
}

// Used by the bound setters. Unlike InvalidCast it names the field with its expected and actual
// class, so the field must not be null.
[[noreturn]] void TypeMismatch(const TField* field, StringView expected) {
  throw Exception(Format(u"Type mismatch for field '%s', expecting: %s actual: %s.",
                         {field->Name(), expected, field->ClassName()}));
}

// The listener stored in a field's free slot (kept without a reference).
IFieldListener* ListenerOf(const TField& field) { return static_cast<IFieldListener*>(field.ClientData()); }

// The flag picks the bound: true sets the maximum, false the minimum. The other two bound setters
// use it the same way.
void SetIntegerBound(TField* field, std::int32_t value, bool maximum) {
  auto* integer = dynamic_cast<TIntegerField*>(field);
  if (integer == nullptr) TypeMismatch(field, u"TIntegerField");
  if (maximum)
    integer->SetMaxValue(value);
  else
    integer->SetMinValue(value);
}

// The class of the field picks the path, not the size of the bound. On a 32-bit field a bound of
// 3000000000 becomes -1294967296, and 4294967297 becomes 1, so callers should pass values within
// the 32-bit range for such fields.
void SetLargeIntBound(TField* field, std::int64_t value, bool maximum) {
  if (dynamic_cast<TIntegerField*>(field) != nullptr) {
    // A 32-bit field keeps the low 32 bits of the bound.
    SetIntegerBound(field, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), maximum);
    return;
  }
  auto* large = dynamic_cast<TLargeintField*>(field);
  if (large == nullptr) TypeMismatch(field, u"TLargeintField");
  if (maximum)
    large->SetMaxValue(value);
  else
    large->SetMinValue(value);
}

// Floating and BCD fields take the bound. Another class is passed over without an error, while the
// two integer setters raise in that case.
void SetDoubleBound(TField* field, double value, bool maximum) {
  if (auto* floating = dynamic_cast<TFloatField*>(field)) {
    if (maximum)
      floating->SetMaxValue(value);
    else
      floating->SetMinValue(value);
  } else if (auto* bcd = dynamic_cast<TBCDField*>(field)) {
    // A BCD field keeps its bounds as Currency with four decimals, so 1.5 is held as 15000
    // ten-thousandths and finer digits of the double do not survive.
    const Currency fixed = Currency::FromDouble(value);
    if (maximum)
      bcd->SetMaxValue(fixed);
    else
      bcd->SetMinValue(fixed);
  }
  // Any other class keeps its bounds.
}

// Casts the handle itself instead of going through FieldOf, so a field of another class is
// reported with this message and the identity of the object, not as an invalid typecast.
TBlobField* RequireBlobField(TFieldLink handle) {
  auto* blob = dynamic_cast<TBlobField*>(handle);
  if (blob == nullptr) throw Exception(Format(u"BlobField requerido: \"%s\"", {ObjectIdentity(handle)}));
  return blob;
}

}  // namespace

TNqAbstractDataSet::TNqAbstractDataSet() = default;

TNqAbstractDataSet::~TNqAbstractDataSet() = default;

// ---- handles

TField* TNqAbstractDataSet::FieldOf(TFieldLink aField) {
  // Both a null handle and a handle that yields no data field end in the error, so the result is
  // never null and the one-line setters can use it directly.
  TField* field = aField != nullptr ? aField->AsDataField() : nullptr;
  if (field == nullptr) InvalidCast();
  return field;
}

// Null means that there is nothing to read, either because the handle is null or because the field
// belongs to no dataset. A handle that is not a data field still raises through FieldOf.
TField* TNqAbstractDataSet::BoundField(TFieldLink aField) {
  if (aField == nullptr) return nullptr;
  TField* field = FieldOf(aField);
  return field->DataSet() != nullptr ? field : nullptr;
}

// Describes an existing field object. Origin is filled only here; the descriptions made from field
// definitions further down leave it at its default.
TFieldInfo TNqAbstractDataSet::FieldInfoOf(const TField* field) {
  TFieldInfo info;
  info.FieldName = field->FieldName();
  info.DataType = FieldDataTypeToFieldInfoType(field->DataType());
  info.Size = field->Size();
  info.Origin = field->Origin();
  return info;
}

// ---- events

void TNqAbstractDataSet::DataSetAfterOpen(TDataSet&) {
  if (FListener) FListener->DoAfterOpen();
}

void TNqAbstractDataSet::HookDataSetEvents() {
  // Taken without the null test that DataSet() makes, so the dataset must exist by now. The
  // handlers assigned below replace earlier ones and hold a bare this, so they may run only while
  // this object lives.
  TDataSet* dataSet = GetDataSet();
  // Each handler reaches the listener registered at the time of the event; events before a
  // listener is registered reach nobody.
  auto notify = [this](void (IDataSetListener::*method)()) {
    // The method pointer is copied into the handler because notify's own argument is gone by the
    // time an event fires. One lambda thus serves every event that carries nothing but the
    // dataset.
    return [this, method](TDataSet&) {
      if (FListener) (FListener.get()->*method)();
    };
  };
  // A unidirectional dataset, such as TSQLQuery, gets no handlers for filtering, inserting,
  // editing, posting, cancelling or deleting. Those for scrolling, calculating, refreshing and
  // opening are set for both sorts.
  if (!dataSet->IsUniDirectional()) {
    // Without a listener accept keeps the value the dataset passed in.
    dataSet->OnFilterRecord = [this](TDataSet&, bool& accept) {
      if (FListener) FListener->DoFilterRecord(accept);
    };
    dataSet->BeforeInsert = notify(&IDataSetListener::DoBeforeInsert);
    dataSet->AfterInsert = notify(&IDataSetListener::DoAfterInsert);
    dataSet->BeforeEdit = notify(&IDataSetListener::DoBeforeEdit);
    dataSet->AfterEdit = notify(&IDataSetListener::DoAfterEdit);
    dataSet->BeforePost = notify(&IDataSetListener::DoBeforePost);
    dataSet->AfterPost = notify(&IDataSetListener::DoAfterPost);
    dataSet->BeforeCancel = notify(&IDataSetListener::DoBeforeCancel);
    dataSet->AfterCancel = notify(&IDataSetListener::DoAfterCancel);
    dataSet->BeforeDelete = notify(&IDataSetListener::DoBeforeDelete);
    dataSet->AfterDelete = notify(&IDataSetListener::DoAfterDelete);
    dataSet->OnNewRecord = notify(&IDataSetListener::DoNewRecord);
  }
  dataSet->OnCalcFields = notify(&IDataSetListener::DoCalcFields);
  dataSet->BeforeScroll = notify(&IDataSetListener::DoBeforeScroll);
  dataSet->AfterScroll = notify(&IDataSetListener::DoAfterScroll);
  dataSet->BeforeRefresh = notify(&IDataSetListener::DoBeforeRefresh);
  dataSet->AfterRefresh = notify(&IDataSetListener::DoAfterRefresh);
  dataSet->AfterOpen = [this](TDataSet& ds) { DataSetAfterOpen(ds); };
}

TFieldInfoKind TNqAbstractDataSet::AskListener(const String& FieldName) {
  // The listener changes the kind through the reference. Without a listener, or with one that
  // leaves it alone, the field counts as a data field.
  TFieldInfoKind kind = TFieldInfoKind::fikData;
  if (FListener) FListener->GetFieldInfoKind(FieldName, kind);
  return kind;
}

// Works at once for events already hooked, because the handlers look at FListener when they run.
// An empty pointer silences them.
void TNqAbstractDataSet::SetListener(const IPtr<IDataSetListener>& Listener) { FListener = Listener; }

IPtr<IDataSetListener> TNqAbstractDataSet::GetListener() { return FListener; }

// The listener is held as a bare pointer, so it must live as long as the field can raise events,
// or be replaced first. Passing null silences change, set-text and validate events, but
// OnFieldGetText raises without a listener.
void TNqAbstractDataSet::SetFieldListener(TFieldLink aField, IFieldListener* FieldListener) {
  TField* field = FieldOf(aField);
  // The slot belongs to the listener alone: ListenerOf casts its content back to IFieldListener
  // without a check, so no other code may store a different pointer in it.
  field->SetClientData(FieldListener);
  field->OnChange = [this](TField& sender) { OnFieldChange(sender); };
  field->OnGetText = [this](TField& sender, String& text, bool displayText) {
    OnFieldGetText(sender, text, displayText);
  };
  field->OnSetText = [this](TField& sender, const String& text) { OnFieldSetText(sender, text); };
  field->OnValidate = [this](TField& sender) { OnFieldValidate(sender); };
}

void TNqAbstractDataSet::OnFieldChange(TField& sender) {
  if (IFieldListener* listener = ListenerOf(sender)) listener->DoChange();
}

void TNqAbstractDataSet::OnFieldGetText(TField& sender, String& text, bool displayText) {
  IFieldListener* listener = ListenerOf(sender);
  // The other field handlers do nothing without a listener; this one raises, since it has to
  // deliver a text.
  if (listener == nullptr) throw Exception(u"TNqAbstractDataSet.OnFieldGetText(" + sender.Name());
  // A listener has to set handled for its text to count. Otherwise the field's default text
  // replaces whatever the listener wrote.
  bool handled = false;
  listener->DoGetText(text, displayText, handled);
  if (!handled) text = sender.DefaultText(displayText);
}

void TNqAbstractDataSet::OnFieldSetText(TField& sender, const String& text) {
  // The field takes the text first, so the listener is told afterwards and can read the new value.
  // If the field rejects the text by raising, the listener is not called.
  sender.DefaultSetText(text);
  if (IFieldListener* listener = ListenerOf(sender)) listener->DoSetText(text);
}

void TNqAbstractDataSet::OnFieldValidate(TField& sender) {
  // No answer is looked at, so a listener can object only by raising an exception.
  if (IFieldListener* listener = ListenerOf(sender)) listener->DoValidate();
}

// ---- the dataset

void TNqAbstractDataSet::Open() { SetActive(true); }
void TNqAbstractDataSet::Close() { SetActive(false); }
TDataSet* TNqAbstractDataSet::DataSet() {
  // The null test is made once in this method, so the one-line forwards below can use the result
  // directly and raise a clear error when there is no dataset.
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) RaiseNoDataSet();
  return dataSet;
}

void TNqAbstractDataSet::RaiseNoDataSet() { throw Exception(u"Back end sem dataset."); }

// Open and Close end here as well, so all three raise the same error when there is no dataset.
void TNqAbstractDataSet::SetActive(bool aValue) { DataSet()->SetActive(aValue); }
bool TNqAbstractDataSet::GetActive() { return DataSet()->Active(); }
void TNqAbstractDataSet::First() { DataSet()->First(); }
void TNqAbstractDataSet::Prior() { DataSet()->Prior(); }
void TNqAbstractDataSet::Next() { DataSet()->Next(); }
void TNqAbstractDataSet::Last() { DataSet()->Last(); }
void TNqAbstractDataSet::Insert() { DataSet()->Insert(); }
void TNqAbstractDataSet::Append() { DataSet()->Append(); }
void TNqAbstractDataSet::Delete() { DataSet()->Delete(); }
void TNqAbstractDataSet::Edit() { DataSet()->Edit(); }
void TNqAbstractDataSet::Post() { DataSet()->Post(); }
void TNqAbstractDataSet::Cancel() { DataSet()->Cancel(); }
bool TNqAbstractDataSet::Eof() { return DataSet()->Eof(); }
bool TNqAbstractDataSet::Bof() { return DataSet()->Bof(); }
void TNqAbstractDataSet::DisableControls() { DataSet()->DisableControls(); }
void TNqAbstractDataSet::EnableControls() { DataSet()->EnableControls(); }
bool TNqAbstractDataSet::ControlsDisabled() { return DataSet()->ControlsDisabled(); }

void TNqAbstractDataSet::SetFiltered(bool aValue) { DataSet()->SetFiltered(aValue); }
void TNqAbstractDataSet::SetFilter(const String& aValue) { DataSet()->SetFilter(aValue); }
String TNqAbstractDataSet::GetFilter() { return DataSet()->Filter(); }
bool TNqAbstractDataSet::GetFiltered() { return DataSet()->Filtered(); }

// The two option sets are separate types, so the value is converted on the way out here and on the
// way in by SetFilterOptions.
TNqFilterOptions TNqAbstractDataSet::GetFilterOptions() {
  return FilterOptionsToNqFilterOptions(DataSet()->FilterOptions());
}

void TNqAbstractDataSet::SetFilterOptions(TNqFilterOptions aFilterOptions) {
  DataSet()->SetFilterOptions(NqFilterOptionsToFilterOptions(aFilterOptions));
}

TBytes TNqAbstractDataSet::GetBookmark() { return DataSet()->Bookmark(); }
void TNqAbstractDataSet::SetBookmark(const TBytes& aValue) { DataSet()->GotoBookmark(aValue); }
int TNqAbstractDataSet::GetRecNo() { return DataSet()->RecNo(); }
void TNqAbstractDataSet::SetRecNo(int Value) { DataSet()->SetRecNo(Value); }

// It is the list of field objects that is emptied; the definitions are not touched by this call.
// Handles taken before it should be fetched anew.
void TNqAbstractDataSet::UpdateFieldDefs() { DataSet()->Fields().Clear(); }

// ---- fields and their descriptions

int TNqAbstractDataSet::GetFieldCount() { return DataSet()->FieldCount(); }

TFieldLink TNqAbstractDataSet::GetField(int aIndex) {
  TField* field = DataSet()->Fields().Field(aIndex);
  // A null answer becomes an error that carries the index, so xGetFieldInfo can read the field
  // without a test of its own.
  if (field == nullptr) throw EListError(u"List index out of bounds (%d)", {aIndex});
  return field;
}

TFieldLink TNqAbstractDataSet::GetFieldByName(const String& aFieldName) {
  return DataSet()->FieldByName(aFieldName);
}

// If this gives null, the value readers below treat the handle as a field without a value, while
// the writers raise.
TFieldLink TNqAbstractDataSet::FindField(const String& aFieldName) { return DataSet()->FindField(aFieldName); }

TFieldInfo TNqAbstractDataSet::xGetFieldInfo(int aIndex) {
  // GetField made the handle from a TField pointer, so the static_cast back is enough and FieldOf
  // is not needed.
  return FieldInfoOf(static_cast<TField*>(GetField(aIndex)));
}

TFieldInfo TNqAbstractDataSet::xGetFieldInfoByName(const String& FieldName) {
  TFieldInfo info;
  // Looks in the definitions, so no field object is needed. An unknown name raises nothing and
  // gives a default TFieldInfo, which a caller can recognise by its empty FieldName.
  if (const TFieldDef* def = DataSet()->FieldDefList().FindFieldDef(FieldName)) {
    info.FieldName = def->Name();
    info.DataType = FieldDataTypeToFieldInfoType(def->DataType());
    info.Size = def->Size();
  }
  return info;
}

TFieldInfos TNqAbstractDataSet::DefaultFields() {
  // Gives one description per definition in the order of the definitions, whether or not field
  // objects have been made.
  const TFieldDefs& defs = DataSet()->FieldDefs();
  TFieldInfos infos;
  infos.reserve(static_cast<std::size_t>(defs.Count()));
  for (int i = 0; i < defs.Count(); ++i) {
    const TFieldDef* def = defs.Items(i);
    TFieldInfo info;
    info.FieldName = def->Name();
    info.DataType = FieldDataTypeToFieldInfoType(def->DataType());
    info.Size = def->Size();
    infos.push_back(std::move(info));
  }
  return infos;
}

// ---- values

bool TNqAbstractDataSet::TryGetFieldValue(TFieldLink, Variant& aValue) {
  // False means that the question was not answered, and the matching getter then asks the field.
  // The output is still set to the empty value of its type, so it holds nothing stale. The other
  // TryGet methods work the same way.
  aValue = Null();
  return false;
}

bool TNqAbstractDataSet::TryGetFieldValueAsString(TFieldLink, String& aValue) {
  aValue.clear();
  return false;
}

bool TNqAbstractDataSet::TryGetFieldValueAsInteger(TFieldLink, std::int32_t& aValue) {
  aValue = 0;
  return false;
}

bool TNqAbstractDataSet::TryGetFieldValueAsLargeInt(TFieldLink, std::int64_t& aValue) {
  aValue = 0;
  return false;
}

bool TNqAbstractDataSet::TryGetFieldValueAsFloat(TFieldLink, double& aValue) {
  aValue = 0.0;
  return false;
}

bool TNqAbstractDataSet::TryGetFieldValueAsDateTime(TFieldLink, TDateTime& aValue) {
  aValue = 0;
  return false;
}

bool TNqAbstractDataSet::TryGetFieldValueAsBoolean(TFieldLink, bool& aValue) {
  aValue = false;
  return false;
}

// The pattern of the typed getters below: settle the unbound case first, then ask the TryGet
// method with the original handle, and only then read the field. TryGet is therefore never asked
// about a field without a dataset.
Variant TNqAbstractDataSet::GetFieldValue(TFieldLink aField) {
  TField* field = BoundField(aField);
  if (field == nullptr) return Null();
  Variant value;
  if (TryGetFieldValue(aField, value)) return value;
  return field->Value();
}

String TNqAbstractDataSet::GetFieldValueAsString(TFieldLink aField) {
  TField* field = BoundField(aField);
  if (field == nullptr) return String();
  String value;
  if (TryGetFieldValueAsString(aField, value)) return value;
  return field->AsString();
}

// Zero can mean a stored 0 or a field that is not bound; GetFieldIsNull tells the two apart.
std::int32_t TNqAbstractDataSet::GetFieldValueAsInteger(TFieldLink aField) {
  TField* field = BoundField(aField);
  if (field == nullptr) return 0;
  std::int32_t value = 0;
  if (TryGetFieldValueAsInteger(aField, value)) return value;
  return field->AsInteger();
}

// Stricter than the other getters: the type is tested before TryGet is asked, so a 32-bit field
// raises even where TryGet could answer. For such a field use GetFieldValueAsInteger.
std::int64_t TNqAbstractDataSet::GetFieldValueAsLargeInt(TFieldLink aField) {
  TField* field = BoundField(aField);
  if (field == nullptr) return 0;
  // Only a 64-bit integer field has this type (checked without a type search on every read).
  if (field->DataType() != TFieldType::ftLargeint) InvalidCast();
  std::int64_t value = 0;
  if (TryGetFieldValueAsLargeInt(aField, value)) return value;
  // This static_cast relies on the ftLargeint test above. Without that test it would treat an
  // object of another class as a TLargeintField.
  return static_cast<TLargeintField*>(field)->AsLargeInt();
}

double TNqAbstractDataSet::GetFieldValueAsFloat(TFieldLink aField) {
  TField* field = BoundField(aField);
  if (field == nullptr) return 0.0;
  double value = 0.0;
  if (TryGetFieldValueAsFloat(aField, value)) return value;
  return field->AsFloat();
}

TDateTime TNqAbstractDataSet::GetFieldValueAsDateTime(TFieldLink aField) {
  TField* field = BoundField(aField);
  if (field == nullptr) return 0;
  TDateTime value = 0;
  if (TryGetFieldValueAsDateTime(aField, value)) return value;
  return field->AsDateTime();
}

// False stands both for a stored false and for an unbound field.
bool TNqAbstractDataSet::GetFieldValueAsBoolean(TFieldLink aField) {
  TField* field = BoundField(aField);
  if (field == nullptr) return false;
  bool value = false;
  if (TryGetFieldValueAsBoolean(aField, value)) return value;
  return field->AsBoolean();
}

// An unbound field counts as null, which matches the empty values the getters give for it. No
// TryGet method is asked, so the answer comes from the field alone.
bool TNqAbstractDataSet::GetFieldIsNull(TFieldLink aField) {
  TField* field = BoundField(aField);
  return field == nullptr || field->IsNull();
}

String TNqAbstractDataSet::GetFieldText(TFieldLink aField) {
  TField* field = BoundField(aField);
  return field == nullptr ? String() : field->Text();
}

// Can express the absence of a value, which GetFieldValueAsDateTime cannot: an unbound or null
// field gives Null instead of the date 0. It reads the field directly and asks no TryGet method.
Variant TNqAbstractDataSet::GetFieldDateTimeAsVariant(TFieldLink aField) {
  TField* field = BoundField(aField);
  if (field == nullptr || field->IsNull()) return Null();
  return VarFromDateTime(field->AsDateTime());
}

// Goes through FieldOf, so a null handle raises here, while GetFieldValue would answer Null.
Variant TNqAbstractDataSet::GetFieldOldValue(TFieldLink aField) { return FieldOf(aField)->OldValue(); }

Variant TNqAbstractDataSet::GetFieldNewValue(TFieldLink aField) { return FieldOf(aField)->NewValue(); }

bool TNqAbstractDataSet::GetFieldModified(TFieldLink aField) {
  // Only blob fields are accepted; a field of another class raises the typecast error instead of
  // answering false.
  return CastField<TBlobField>(FieldOf(aField))->Modified();
}

// Like the writers below, it uses FieldOf, so a null handle raises and a value is not lost
// unnoticed. Whether the field belongs to a dataset is not tested.
void TNqAbstractDataSet::SetFieldValue(TFieldLink aField, const Variant& aValue) { FieldOf(aField)->SetValue(aValue); }

void TNqAbstractDataSet::SetFieldValueAsDateTime(TFieldLink aField, TDateTime aValue) {
  FieldOf(aField)->SetAsDateTime(aValue);
}

void TNqAbstractDataSet::SetFieldValueAsFloat(TFieldLink aField, double aValue) { FieldOf(aField)->SetAsFloat(aValue); }

void TNqAbstractDataSet::SetFieldValueAsInteger(TFieldLink aField, std::int32_t aValue) {
  FieldOf(aField)->SetAsInteger(aValue);
}

void TNqAbstractDataSet::SetFieldValueAsLargeInt(TFieldLink aField, std::int64_t aValue) {
  // Needs a TLargeintField and raises for other classes, as its reading counterpart does.
  // SetFieldValueAsInteger makes no such demand on the class.
  CastField<TLargeintField>(FieldOf(aField))->SetAsLargeInt(aValue);
}

void TNqAbstractDataSet::SetFieldValueAsString(TFieldLink aField, const String& aValue) {
  FieldOf(aField)->SetAsString(aValue);
}

void TNqAbstractDataSet::SetFieldText(TFieldLink aField, const String& aValue) { FieldOf(aField)->SetText(aValue); }

void TNqAbstractDataSet::ClearField(TFieldLink aField) { FieldOf(aField)->Clear(); }

void TNqAbstractDataSet::FieldFocusControl(TFieldLink aField) { FieldOf(aField)->FocusControl(); }

// ---- bounds

void TNqAbstractDataSet::SetFieldMinValue(TFieldLink aField, std::int32_t aValue) {
  // The last argument of these helpers picks the bound: false for the minimum, true for the
  // maximum.
  SetIntegerBound(FieldOf(aField), aValue, false);
}

void TNqAbstractDataSet::SetFieldMaxValue(TFieldLink aField, std::int32_t aValue) {
  SetIntegerBound(FieldOf(aField), aValue, true);
}

void TNqAbstractDataSet::SetFieldMinValueLargeInt(TFieldLink aField, std::int64_t aValue) {
  // Accepts 32-bit fields too, cutting the bound to 32 bits, whereas SetFieldMinValue accepts a
  // TIntegerField only.
  SetLargeIntBound(FieldOf(aField), aValue, false);
}

void TNqAbstractDataSet::SetFieldMaxValueLargeInt(TFieldLink aField, std::int64_t aValue) {
  SetLargeIntBound(FieldOf(aField), aValue, true);
}

void TNqAbstractDataSet::SetFieldMinValueDouble(TFieldLink aField, double aValue) {
  // Has no effect on a field that is neither floating nor BCD, so a caller gets no sign that the
  // bound was not taken.
  SetDoubleBound(FieldOf(aField), aValue, false);
}

void TNqAbstractDataSet::SetFieldMaxValueDouble(TFieldLink aField, double aValue) {
  SetDoubleBound(FieldOf(aField), aValue, true);
}

// ---- field properties

void TNqAbstractDataSet::SetFieldVisible(TFieldLink aField, bool aValue) { FieldOf(aField)->SetVisible(aValue); }

void TNqAbstractDataSet::SetFieldReadOnly(TFieldLink aField, bool aValue) { FieldOf(aField)->SetReadOnly(aValue); }

void TNqAbstractDataSet::SetFieldEditMask(TFieldLink aField, const String& aValue) {
  FieldOf(aField)->SetEditMask(aValue);
}

void TNqAbstractDataSet::SetFieldDisplayLabel(TFieldLink aField, const String& aValue) {
  FieldOf(aField)->SetDisplayLabel(aValue);
}

void TNqAbstractDataSet::SetFieldKind(TFieldLink aField, TFieldInfoKind aValue) {
  // Takes the same kind that AskListener returns and converts it to the dataset's own enumeration.
  FieldOf(aField)->SetFieldKind(FieldInfoKindToFieldKind(aValue));
}

void TNqAbstractDataSet::SetFieldAlignment(TFieldLink aField, TAlignment aValue) {
  FieldOf(aField)->SetAlignment(aValue);
}

void TNqAbstractDataSet::SetFieldTag(TFieldLink aField, std::int32_t aValue) { FieldOf(aField)->SetTag(aValue); }

void TNqAbstractDataSet::SetFieldIndex(TFieldLink aField, std::int32_t aValue) { FieldOf(aField)->SetIndex(aValue); }

void TNqAbstractDataSet::SetFieldRequired(TFieldLink aField, bool aValue) { FieldOf(aField)->SetRequired(aValue); }

// Sets Name, which the error messages above print, not FieldName, which FieldInfoOf reports.
void TNqAbstractDataSet::SetFieldName(TFieldLink aField, const String& aValue) { FieldOf(aField)->SetName(aValue); }

void TNqAbstractDataSet::SetFieldSize(TFieldLink aField, std::int32_t aValue) { FieldOf(aField)->SetSize(aValue); }

void TNqAbstractDataSet::SetFieldDisplayWidth(TFieldLink aField, std::int32_t aValue) {
  FieldOf(aField)->SetDisplayWidth(aValue);
}

void TNqAbstractDataSet::SetFieldDisplayFormat(TFieldLink aField, const String& aValue) {
  TField* field = FieldOf(aField);
  // The format is set on the concrete class, so the numeric and date-time classes are tried in
  // turn. Any other class, for example a plain text field, raises with its class name.
  if (auto* numeric = dynamic_cast<TNumericField*>(field))
    numeric->SetDisplayFormat(aValue);
  else if (auto* dateTime = dynamic_cast<TDateTimeField*>(field))
    dateTime->SetDisplayFormat(aValue);
  else
    throw Exception(u"SetFieldDisplayFormat: classe não suportada: " + field->ClassName());
}

void TNqAbstractDataSet::SetFieldEditFormat(TFieldLink aField, const String& aValue) {
  // Numeric fields only: a date-time field, which SetFieldDisplayFormat accepts, raises the
  // typecast error.
  CastField<TNumericField>(FieldOf(aField))->SetEditFormat(aValue);
}

void TNqAbstractDataSet::SetFieldDisplayValues(TFieldLink aField, const String& aValue) {
  // Boolean fields only; another class raises the typecast error.
  CastField<TBooleanField>(FieldOf(aField))->SetDisplayValues(aValue);
}

void TNqAbstractDataSet::SetFieldKeyFields(TFieldLink aField, const String& aValue) {
  // The key fields, lookup dataset, lookup key fields and result field are set by four separate
  // calls. None of them checks here that the settings fit together, so the caller has to supply a
  // matching set.
  FieldOf(aField)->SetKeyFields(aValue);
}

void TNqAbstractDataSet::SetFieldLookupDataset(TFieldLink aField, TDataSet* aValue) {
  // The dataset is passed on as a bare pointer and this method takes no ownership of it.
  FieldOf(aField)->SetLookupDataSet(aValue);
}

void TNqAbstractDataSet::SetFieldLookupKeyFields(TFieldLink aField, const String& aValue) {
  FieldOf(aField)->SetLookupKeyFields(aValue);
}

void TNqAbstractDataSet::SetFieldLookupResultField(TFieldLink aField, const String& aValue) {
  FieldOf(aField)->SetLookupResultField(aValue);
}

// ---- blobs

void TNqAbstractDataSet::CopyBlobFieldBinaryDataToStream(TFieldLink BlobFieldFrom, TStream* StreamTo) {
  TBlobField* blob = RequireBlobField(BlobFieldFrom);
  // A null blob leaves the stream untouched, so the stream alone does not tell a null blob from an
  // empty one. The field class is checked first, so a field that is not a blob raises even when it
  // is null.
  if (blob->IsNull()) return;
  blob->SaveToStream(StreamTo);
}

void TNqAbstractDataSet::CopyStreamBinaryDataToBlobField(TFieldLink BlobFieldInto, TStream* StreamFrom) {
  // The class is checked before the stream is handed over, so a wrong field raises with nothing
  // read. The stream is not repositioned here; setting its position is up to the caller.
  RequireBlobField(BlobFieldInto)->LoadFromStream(StreamFrom);
}
