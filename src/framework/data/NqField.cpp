/*
 * Holds the settings of fields and passes their values to and from the back end through a link. A
 * field joins a dataset through TNqFields::Add, which has the dataset link it; SetFieldLink then
 * makes the field the listener and pushes its settings, so those made earlier are not lost. Later
 * setters such as SetVisible store first and then push one property by its code. Plain reads such
 * as GetValue give an empty result on an unlinked field, while writes go through BackEnd, which
 * raises. TNqFields owns the fields in its list and keeps their list, dataset and link pointers in
 * step.
 */
#include "framework/data/NqField.h"

#include <algorithm>

#include "framework/data/NqDataSet.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"

// Codes of PushFieldProperty / PropertyChanged.
namespace {
enum : int {
  pcAll = 0, pcAlignment = 1, pcDisplayLabel = 2, pcEditMask = 3, pcVisible = 4, pcIndex = 5, pcRequired = 6,
  pcName = 7, pcDisplayWidth = 8, pcKeyFields = 9, pcLookupKeyFields = 10, pcLookupResultField = 11, pcSize = 12,
  pcLookupDataSet = 13, pcFieldKind = 14, pcTag = 20, pcReadOnly = 21
};

// The names must follow the enum's ordinals. A value past the end of the list comes out as its
// number, so ordinal 12 against nine names gives "12" and an error message can still show an
// invalid value.
template <class E>
String EnumName(E value, std::initializer_list<const char16_t*> names) {
  const auto ordinal = static_cast<std::size_t>(value);
  if (ordinal < names.size()) return names.begin()[ordinal];
  return IntToStr(static_cast<std::int64_t>(ordinal));
}

String FieldInfoTypeName(TFieldInfoType type) {
  return EnumName(type, {u"fitUnknown", u"fitString", u"fitInteger", u"fitBoolean", u"fitFloat", u"fitDateTime",
                         u"fitAutoInc", u"fitBlob", u"fitLargeInt"});
}
}  // namespace

String NqFieldTypeName(TNqFieldType type) {
  return EnumName(type, {u"ftUnknown", u"ftString", u"ftInteger", u"ftBoolean", u"ftFloat", u"ftDateTime",
                         u"ftAutoInc", u"ftBlob", u"ftLargeInt"});
}

String NqFieldKindName(TNqFieldKind kind) {
  return EnumName(kind, {u"fkData", u"fkCalculated", u"fkLookup", u"fkInternalCalc", u"fkAggregate"});
}

// The cast carries the ordinal across, so both enums must keep the same order; ftFloat and
// fitFloat, for example, both stand at 4 in the name lists above. A type added to one enum alone
// would need a real mapping here.
TFieldInfoType NqFieldTypeToFieldInfoType(TNqFieldType type) {
  if (type < TNqFieldType::ftUnknown || type > TNqFieldType::ftLargeInt)
    throw Exception(u"NqFieldTypeToFieldInfoType: Tipo inválido: " + NqFieldTypeName(type));
  return static_cast<TFieldInfoType>(type);
}

TNqFieldType FieldInfoTypeToNqFieldType(TFieldInfoType type) {
  if (type < TFieldInfoType::fitUnknown || type > TFieldInfoType::fitLargeInt)
    throw Exception(u"FieldInfoTypeToNqFieldType: Tipo inválido: " + FieldInfoTypeName(type));
  return static_cast<TNqFieldType>(type);
}

TFieldInfoKind NkFieldKindToFieldInfoKind(TNqFieldKind kind) {
  if (kind < TNqFieldKind::fkData || kind > TNqFieldKind::fkAggregate)
    throw Exception(u"NkFieldKindToFieldInfoKind: Tipo não suportado: " + NqFieldKindName(kind));
  return static_cast<TFieldInfoKind>(kind);
}

// ---- TNqVarRec

TNqVarRec::TNqVarRec(const RawByteString& v) : type_(TVType::vtAnsiString), text_(Win1252ToString(v)) {}

TNqVarRec TNqVarRec::Other(TVType type, const void* pointer) {
  TNqVarRec rec(pointer);
  rec.type_ = type;
  return rec;
}

// ---- TNqField: life and link

TNqField::TNqField(TComponent* owner) : TNqField(owner, TNqFieldType::ftUnknown) {}

TNqField::TNqField(TComponent* owner, TNqFieldType dataType) : TComponent(owner), FDataType(dataType) {}

// A field deleted on its own leaves its list here. TNqFields::Clear removes the field before
// deleting it, so FFields is then null and nothing is done twice.
TNqField::~TNqField() {
  if (FFields != nullptr) FFields->Remove(this);
}

// Must run while FFieldLink and FDataSet are still set, as it finds the back end through them. A
// dataset in destruction is not asked for its back end at all.
void TNqField::UnregisterListener() {
  // Only while the dataset is open are the back end's field handles known to be alive.
  if (FFieldLink == nullptr || FDataSet == nullptr || FDataSet->HasState(csDestroying)) return;
  IDataSet* backEnd = FDataSet->DataSet();
  if (backEnd == nullptr || !backEnd->GetActive()) return;
  backEnd->SetFieldListener(FFieldLink, nullptr);
}

// Always raises; BackEnd dereferences its pointer right after the check and counts on that. A
// field named Total without a dataset reports ".Total: FieldLink não configurado".
void TNqField::LinkError() const {
  const String dataSetName = FDataSet != nullptr ? FDataSet->Name() : String();
  throw Exception(dataSetName + u"." + Name() + u": FieldLink não configurado");
}

TFieldLink TNqField::FieldLink() const {
  if (FFieldLink == nullptr) LinkError();
  return FFieldLink;
}

void TNqField::SetFieldLink(TFieldLink link) {
  // Stored before the push, because PushFieldProperty reaches the back end through this member. A
  // null link ends here and does not touch the old link's listener slot; emptying that is the work
  // of UnregisterListener, which needs the old link.
  FFieldLink = link;
  if (link == nullptr) return;
  if (IDataSet* backEnd = FDataSet != nullptr ? FDataSet->DataSet() : nullptr) {
    backEnd->SetFieldListener(link, this);
    PushFieldProperty(pcAll);
  }
}

bool TNqField::IsLinked() const { return LinkedBackEnd() != nullptr; }

// Null means that no value can be reached: no link, no dataset, or a dataset without a back end.
// Getters such as GetAsString answer it with an empty value; BackEnd turns it into an error.
IDataSet* TNqField::LinkedBackEnd() const {
  if (FFieldLink == nullptr || FDataSet == nullptr) return nullptr;
  return FDataSet->DataSet();
}

IDataSet& TNqField::BackEnd() const {
  IDataSet* backEnd = LinkedBackEnd();
  if (backEnd == nullptr) LinkError();
  return *backEnd;
}

void TNqField::PushFieldProperty(int code) {
  IDataSet* backEnd = LinkedBackEnd();
  // An unlinked field sends nothing and PropertyChanged is not called; the stored setting goes out
  // with the pcAll push when SetFieldLink links the field.
  if (backEnd == nullptr) return;
  const auto pushes = [code](int own) { return code == pcAll || code == own; };
  TFieldLink link = FFieldLink;
  if (pushes(pcTag)) backEnd->SetFieldTag(link, FTag);
  if (pushes(pcAlignment)) backEnd->SetFieldAlignment(link, FAlignment);
  if (pushes(pcDisplayLabel)) backEnd->SetFieldDisplayLabel(link, DisplayLabel());
  if (pushes(pcEditMask)) backEnd->SetFieldEditMask(link, FEditMask);
  if (pushes(pcVisible)) backEnd->SetFieldVisible(link, FVisible);
  if (pushes(pcReadOnly)) backEnd->SetFieldReadOnly(link, FReadOnly);
  if (pushes(pcIndex)) backEnd->SetFieldIndex(link, Index());
  if (pushes(pcRequired)) backEnd->SetFieldRequired(link, FRequired);
  if (pushes(pcName)) backEnd->SetFieldName(link, Name());
  if (pushes(pcDisplayWidth)) backEnd->SetFieldDisplayWidth(link, DisplayWidth());
  // The lookup settings and the size can only change on a closed back end.
  if (!FDataSet->Active()) {
    if (pushes(pcKeyFields)) backEnd->SetFieldKeyFields(link, FKeyFields);
    if (pushes(pcLookupKeyFields)) backEnd->SetFieldLookupKeyFields(link, FLookupKeyFields);
    if (pushes(pcLookupResultField)) backEnd->SetFieldLookupResultField(link, FLookupResultField);
    if (pushes(pcSize) && FDataType == TNqFieldType::ftString) backEnd->SetFieldSize(link, FSize);
    if (pushes(pcLookupDataSet))
      backEnd->SetFieldLookupDataset(link, FLookupDataSet != nullptr ? FLookupDataSet->GetVCLDataSet() : nullptr);
  }
  PropertyChanged(code);
}

void TNqField::PropertyChanged(int) {}

void TNqField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FLookupDataSet) FLookupDataSet = nullptr;
}

// ---- settings

void TNqField::SetAlignment(TAlignment value) {
  FAlignment = value;
  PushFieldProperty(pcAlignment);
}

void TNqField::SetDisplayLabel(const String& value) {
  FDisplayLabel = value;
  PushFieldProperty(pcDisplayLabel);
}

int TNqField::Index() const { return FDataSet != nullptr && FFields != nullptr ? FFields->IndexOf(this) : -1; }

void TNqField::SetIndex(int value) {
  if (FFields == nullptr) return;
  FFields->MoveField(this, value);
  // Pushes Index(), which is where MoveField really put the field: with four fields, a value of 9
  // sends 3.
  PushFieldProperty(pcIndex);
}

void TNqField::SetLookupDataSet(TNqDataSet* value) {
  if (value == FLookupDataSet) return;
  if (FLookupDataSet != nullptr) FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TNqField::SetFieldKind(TNqFieldKind value) {
  TNqDataSetDesigner* designer = FDataSet != nullptr ? FDataSet->Designer() : nullptr;
  if (designer == nullptr) {
    FFieldKind = value;
    PushFieldProperty(pcFieldKind);
    return;
  }
  designer->BeginDesign();
  try {
    FFieldKind = value;
    PushFieldProperty(pcFieldKind);
  } catch (...) {
    // EndDesign has to run on the error path too, or the controls would stay disabled and an open
    // dataset would stay shown as dsInactive.
    designer->EndDesign();
    throw;
  }
  designer->EndDesign();
}

void TNqField::SetVisible(bool value) {
  FVisible = value;
  PushFieldProperty(pcVisible);
}

void TNqField::SetReadOnly(bool value) {
  FReadOnly = value;
  PushFieldProperty(pcReadOnly);
}

void TNqField::SetRequired(bool value) {
  FRequired = value;
  PushFieldProperty(pcRequired);
}

// False only undoes fkCalculated: a lookup or aggregate field keeps its kind.
void TNqField::SetCalculated(bool value) {
  if (value)
    SetFieldKind(TNqFieldKind::fkCalculated);
  else if (FFieldKind == TNqFieldKind::fkCalculated)
    SetFieldKind(TNqFieldKind::fkData);
}

// Zero or less means no width of its own: after SetDisplayWidth(0) this gives GetDefaultWidth, 10
// in this class, and that effective width is also what gets pushed.
int TNqField::DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }

void TNqField::SetDisplayWidth(int value) {
  if (value == FDisplayWidth) return;
  FDisplayWidth = value;
  PushFieldProperty(pcDisplayWidth);
}

int TNqField::GetDefaultWidth() const { return 10; }

void TNqField::SetTag(int value) {
  FTag = value;
  PushFieldProperty(pcTag);
}

void TNqField::SetSize(int value) {
  FSize = value;
  PushFieldProperty(pcSize);
}

void TNqField::SetEditMask(const TEditMask& value) {
  FEditMask = value;
  PushFieldProperty(pcEditMask);
}

void TNqField::SetDataSet(TNqDataSet* value) {
  if (value == FDataSet) return;
  // Checked before anything changes: an empty or duplicate name raises while the field still sits
  // in its old dataset.
  if (value != nullptr) value->Fields()->CheckFieldName(FFieldName);
  if (FFields != nullptr) FFields->Remove(this);
  FDataSet = nullptr;
  FFieldLink = nullptr;
  if (value != nullptr) value->Fields()->Add(this);
}

// ---- values

String TNqField::GetAsString() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr ? backEnd->GetFieldValueAsString(FFieldLink) : String();
}

void TNqField::SetAsString(const String& value) { BackEnd().SetFieldValueAsString(FFieldLink, value); }

TDateTime TNqField::GetAsDateTime() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr ? backEnd->GetFieldValueAsDateTime(FFieldLink) : 0;
}

void TNqField::SetAsDateTime(TDateTime value) { BackEnd().SetFieldValueAsDateTime(FFieldLink, value); }

Variant TNqField::GetValue() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr ? backEnd->GetFieldValue(FFieldLink) : Null();
}

void TNqField::SetValue(const Variant& value) {
  // A write to an auto-increment field is dropped silently, so Assign can run over one without an
  // error. SetAsInteger and the other typed setters here do not pass through this test.
  if (FDataType == TNqFieldType::ftAutoInc) return;
  BackEnd().SetFieldValue(FFieldLink, value);
}

std::int32_t TNqField::GetAsInteger() const {
  const Variant value = GetValue();
  return value.IsNull() ? 0 : value.ToInt32();
}

void TNqField::SetAsInteger(std::int32_t value) { BackEnd().SetFieldValue(FFieldLink, Variant(value)); }

std::int64_t TNqField::GetAsLargeInt() const {
  const Variant value = GetValue();
  return value.IsNull() ? 0 : value.ToInt64();
}

void TNqField::SetAsLargeInt(std::int64_t value) {
  BackEnd().SetFieldValue(FFieldLink, Variant(static_cast<long long>(value)));
}

double TNqField::GetAsFloat() const {
  const Variant value = GetValue();
  return value.IsNull() ? 0 : value.ToDouble();
}

void TNqField::SetAsFloat(double value) { BackEnd().SetFieldValue(FFieldLink, Variant(value)); }

bool TNqField::GetIsNull() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd == nullptr || backEnd->GetFieldIsNull(FFieldLink);
}

bool TNqField::GetAsBoolean() const { throw Exception(u"Boolean"); }

void TNqField::SetAsBoolean(bool) { throw Exception(u"Boolean"); }

RawByteString TNqField::GetAsBinary() const {
  // Tested first because SaveBinaryToStream goes through BackEnd, which would raise; an unlinked
  // field gives an empty string instead.
  if (!IsLinked()) return RawByteString();
  TMemoryStream stream;
  SaveBinaryToStream(&stream);
  return stream.DataString();
}

void TNqField::SetAsBinary(const RawByteString& value) {
  TStringStream stream(value);
  LoadBinaryFromStream(&stream);
}

void TNqField::Clear() { BackEnd().ClearField(FFieldLink); }

String TNqField::Text() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr ? backEnd->GetFieldText(FFieldLink) : String();
}

void TNqField::SetText(const String& value) { BackEnd().SetFieldText(FFieldLink, value); }

void TNqField::GetText(String& text, bool) const { text = AsString(); }

// An assigned OnGetText replaces the default text altogether and starts from an empty string;
// GetText is then not consulted. The const_cast is needed because the event takes the field as
// non-const.
String TNqField::DisplayText() const {
  String text;
  if (OnGetText)
    OnGetText(const_cast<TNqField*>(this), text, true);
  else
    GetText(text, true);
  return text;
}

Variant TNqField::NewValue() const {
  // Unlike GetValue, this raises when nothing can be read: here without a dataset, and in BackEnd
  // without a link or a back end.
  if (FDataSet == nullptr) throw Exception(u"TNqField.NewValue: DataSet nil");
  return BackEnd().GetFieldNewValue(FieldLink());
}

Variant TNqField::OldValue() const {
  if (FDataSet == nullptr) throw Exception(u"TNqField.OldValue: DataSet nil");
  return BackEnd().GetFieldOldValue(FieldLink());
}

void TNqField::FocusControl() {
  if (IDataSet* backEnd = LinkedBackEnd()) backEnd->FieldFocusControl(FFieldLink);
}

void TNqField::SaveBinaryToStream(TStream* stream) const { BackEnd().CopyBlobFieldBinaryDataToStream(FFieldLink, stream); }

void TNqField::LoadBinaryFromStream(TStream* stream) { BackEnd().CopyStreamBinaryDataToBlobField(FFieldLink, stream); }

void TNqField::SaveBinaryToFile(const String& fileName) const {
  SaveStreamToFile(fileName, [this](TStream& stream) { SaveBinaryToStream(&stream); });
}

void TNqField::LoadBinaryFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  LoadBinaryFromStream(&stream);
}

// A null source clears the field. Another field is copied as a Variant through SetValue, so
// nothing is written when this field is ftAutoInc.
void TNqField::Assign(TPersistent* source) {
  if (source == nullptr) {
    Clear();
  } else if (auto* field = dynamic_cast<TNqField*>(source)) {
    SetValue(field->Value());
  } else {
    TComponent::Assign(source);
  }
}

// Sends each argument type to the setter that fits it. Types that break out of the switch or have
// no case end at DatabaseErrorFmt, which raises with the field's display name.
void TNqField::AssignValue(const TNqVarRec& value) {
  using V = TNqVarRec::TVType;
  switch (value.VType()) {
    case V::vtInteger:
      SetAsInteger(static_cast<std::int32_t>(value.AsInt64()));
      return;
    case V::vtBoolean:
      SetAsBoolean(value.AsInt64() != 0);
      return;
    case V::vtChar:
    case V::vtString:
    case V::vtPChar:
    case V::vtAnsiString:
    case V::vtWideChar:
    case V::vtWideString:
    case V::vtUnicodeString:
      SetAsString(value.AsText());
      return;
    case V::vtExtended:
      SetAsFloat(value.AsDouble());
      return;
    case V::vtCurrency:
      // A Currency is an integer count of ten-thousandths: 123456 becomes 12.3456.
      SetAsFloat(static_cast<double>(value.AsInt64()) / 10000);
      return;
    case V::vtInt64:
      SetAsLargeInt(value.AsInt64());
      return;
    case V::vtVariant:
      // Empty and Null clear the field; any other variant goes in as text, whatever type it holds.
      if (value.AsVariant().IsEmpty() || value.AsVariant().IsNull())
        Clear();
      else
        SetAsString(VarToStr(value.AsVariant()));
      return;
    case V::vtObject: {
      auto* object = static_cast<TObject*>(const_cast<void*>(value.AsPointer()));
      if (object == nullptr) {
        Assign(nullptr);
        return;
      }
      auto* persistent = dynamic_cast<TPersistent*>(object);
      if (persistent == nullptr) throw EInvalidCast(u"Invalid class typecast");
      Assign(persistent);
      return;
    }
    case V::vtPointer:
      // A null pointer leaves the field untouched, whereas a null vtObject above clears it. A
      // pointer with an address goes on to the error.
      if (value.AsPointer() == nullptr) return;
      break;
    default:
      break;
  }
  DatabaseErrorFmt(SFieldValueError, {DisplayName()});
}

// ---- IFieldListener

void TNqField::DoChange() { FireEvent(OnChange, this); }

void TNqField::DoGetText(String& Text, bool DisplayText, bool& Handled) {
  if (OnGetText) {
    OnGetText(this, Text, DisplayText);
    // Tells the caller that the event has supplied Text; without an OnGetText, Text and Handled
    // stay as they came in.
    Handled = true;
  }
}

void TNqField::DoSetText(const String& Text) { FireEvent(OnSetText, this, Text); }

void TNqField::DoValidate() { FireEvent(OnValidate, this); }

// ---- TNqFields

TNqFields::~TNqFields() { Clear(); }

void TNqFields::Add(TNqField* field) {
  if (field == nullptr) return;
  // A field already in this list is not added twice but is linked again. Names are not checked
  // here; SetDataSet calls CheckFieldName beforehand.
  if (field->FFields != this) {
    if (field->FFields != nullptr) field->FFields->Remove(field);
    FList.push_back(field);
    field->FFields = this;
  }
  // Set before LinkField and after the push onto FList: linking reaches the back end through
  // FDataSet and sends the field's Index().
  field->FDataSet = FDataSet;
  if (FDataSet != nullptr) FDataSet->LinkField(field);
}

void TNqFields::Remove(TNqField* field) {
  auto it = std::find(FList.begin(), FList.end(), field);
  if (it == FList.end()) return;
  // Out of the list the field no longer belongs to the dataset: it must not keep a pointer to
  // it nor stay its back-end field's listener.
  field->UnregisterListener();
  field->FFieldLink = nullptr;
  field->FDataSet = nullptr;
  FList.erase(it);
  field->FFields = nullptr;
}

void TNqFields::Clear() {
  while (!FList.empty()) {
    TNqField* field = FList.front();
    // With both pointers null, UnregisterListener returns at once, so clearing makes no call to
    // the back end. Where the back end lives on, its listener slots must be emptied beforehand, or
    // they would point at deleted fields.
    field->FDataSet = nullptr;
    field->FFieldLink = nullptr;
    Remove(field);
    delete field;
  }
}

TNqField* TNqFields::FindField(const String& name) const {
  // Names of another length never match: only those of the same length are compared.
  for (TNqField* field : FList)
    if (field->FieldName().size() == name.size() && AnsiSameText(field->FieldName(), name)) return field;
  return nullptr;
}

int TNqFields::FieldIndex(const String& name) const { return IndexOf(FindField(name)); }

TNqField* TNqFields::FieldByName(const String& name) const {
  TNqField* field = FindField(name);
  if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {name}, FDataSet);
  return field;
}

TNqField* TNqFields::GetField(int index) const {
  return index >= 0 && index < Count() ? FList[static_cast<std::size_t>(index)] : nullptr;
}

int TNqFields::IndexOf(const TNqField* field) const {
  auto it = std::find(FList.begin(), FList.end(), field);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TNqFields::CheckFieldName(const String& name) const {
  if (name.empty()) DatabaseError(SFieldNameMissing, FDataSet);
  // The field being checked must not be in this list yet, or it would be reported as its own
  // duplicate. The comparison ignores case.
  if (FindField(name) != nullptr) DatabaseErrorFmt(SDuplicateFieldName, {name}, FDataSet);
}

void TNqFields::GetFieldNames(TStrings* list) const {
  list->BeginUpdate();
  try {
    list->Clear();
    for (TNqField* field : FList) list->Add(field->FieldName());
  } catch (...) {
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

// FieldLink raises for an unlinked field, so the fields ahead of the match must be linked for the
// search to get that far.
TNqField* TNqFields::FieldByFieldLink(TFieldLink link) const {
  for (TNqField* field : FList)
    if (field->FieldLink() == link) return field;
  return nullptr;
}

void TNqFields::MoveField(TNqField* field, int index) {
  const int current = IndexOf(field);
  if (current < 0) return;
  index = std::clamp(index, 0, Count() - 1);
  if (index == current) return;
  FList.erase(FList.begin() + current);
  // The index is the final position: from A, B, C, D, moving A to 2 first leaves B, C, D and then
  // gives B, C, A, D.
  FList.insert(FList.begin() + index, field);
}
