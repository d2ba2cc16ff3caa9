/*
 * Typed fields turn their generic base into numeric, text, Boolean, date and blob columns, and
 * FieldClass picks the one that fits a field type. A setting travels from its setter into a
 * member, then through PushFieldProperty to the virtual PropertyChanged, which hands the member to
 * the back end. Setting a link later runs the same path with code 0, so settings made before
 * linking still arrive. Values take a shorter path: getters and setters ask for the linked back
 * end on each call and keep no copy here.
 */
#include "framework/data/NqFieldTypes.h"

#include <algorithm>

#include "framework/data/NqDataSet.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"

namespace {
// Codes of the typed settings (see TNqField::PushFieldProperty).
enum : int { pcAll = 0, pcDisplayFormat = 15, pcEditFormat = 16, pcMinValue = 17, pcMaxValue = 18, pcDisplayValues = 19 };

// Code 0 matches every setting and any other code only its own: Pushes(0, 17) and Pushes(17, 17)
// are true, Pushes(17, 18) is false.
bool Pushes(int code, int own) { return code == pcAll || code == own; }
}  // namespace

// ---- TNqNumericField

TNqNumericField::TNqNumericField(TComponent* owner, TNqFieldType dataType) : TNqField(owner, dataType) {
  // No link exists during construction, so the alignment is only stored now and reaches the back
  // end with the full push on linking.
  SetAlignment(TAlignment::taRightJustify);
}

void TNqNumericField::SetDisplayFormat(const String& value) {
  // Store before pushing: PropertyChanged reads the member, not the argument, so the reverse order
  // would send the previous format.
  FDisplayFormat = value;
  PushFieldProperty(pcDisplayFormat);
}

void TNqNumericField::SetEditFormat(const String& value) {
  FEditFormat = value;
  PushFieldProperty(pcEditFormat);
}

void TNqNumericField::PropertyChanged(int code) {
  // Each override calls its parent first, so a push with code 0 covers the settings of the whole
  // class chain. BackEnd() raises on an unlinked field; PushFieldProperty returns before coming
  // here in that case.
  TNqField::PropertyChanged(code);
  if (Pushes(code, pcDisplayFormat)) BackEnd().SetFieldDisplayFormat(FieldLink(), FDisplayFormat);
  if (Pushes(code, pcEditFormat)) BackEnd().SetFieldEditFormat(FieldLink(), FEditFormat);
}

// ---- TNqIntegerField

void TNqIntegerField::SetMaxValue(std::int32_t value) {
  FMaxValue = value;
  PushFieldProperty(pcMaxValue);
}

void TNqIntegerField::SetMinValue(std::int32_t value) {
  FMinValue = value;
  PushFieldProperty(pcMinValue);
}

void TNqIntegerField::PropertyChanged(int code) {
  TNqNumericField::PropertyChanged(code);
  if (Pushes(code, pcMaxValue)) BackEnd().SetFieldMaxValue(FieldLink(), FMaxValue);
  if (Pushes(code, pcMinValue)) BackEnd().SetFieldMinValue(FieldLink(), FMinValue);
}

std::int32_t TNqIntegerField::GetAsInteger() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr ? backEnd->GetFieldValueAsInteger(FieldLink()) : 0;
}

void TNqIntegerField::SetAsInteger(std::int32_t value) {
  // Without a link the value is dropped silently, whereas the base setter raises the link error.
  if (IDataSet* backEnd = LinkedBackEnd()) backEnd->SetFieldValueAsInteger(FieldLink(), value);
}

// Integer writes are ignored even when linked; reading still works through the inherited getter.
void TNqAutoIncField::SetAsInteger(std::int32_t) {}

// ---- TNqLargeIntField

void TNqLargeIntField::SetMaxValue(std::int64_t value) {
  FMaxValue = value;
  PushFieldProperty(pcMaxValue);
}

void TNqLargeIntField::SetMinValue(std::int64_t value) {
  FMinValue = value;
  PushFieldProperty(pcMinValue);
}

void TNqLargeIntField::PropertyChanged(int code) {
  TNqNumericField::PropertyChanged(code);
  // The limits share their codes with the 32-bit class but use the 64-bit calls, so large bounds
  // are not narrowed.
  if (Pushes(code, pcMaxValue)) BackEnd().SetFieldMaxValueLargeInt(FieldLink(), FMaxValue);
  if (Pushes(code, pcMinValue)) BackEnd().SetFieldMinValueLargeInt(FieldLink(), FMinValue);
}

std::int64_t TNqLargeIntField::GetAsLargeInt() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr ? backEnd->GetFieldValueAsLargeInt(FieldLink()) : 0;
}

void TNqLargeIntField::SetAsLargeInt(std::int64_t value) {
  if (IDataSet* backEnd = LinkedBackEnd()) backEnd->SetFieldValueAsLargeInt(FieldLink(), value);
}

// ---- TNqFloatField

void TNqFloatField::SetMaxValue(double value) {
  FMaxValue = value;
  PushFieldProperty(pcMaxValue);
}

void TNqFloatField::SetMinValue(double value) {
  FMinValue = value;
  PushFieldProperty(pcMinValue);
}

void TNqFloatField::PropertyChanged(int code) {
  TNqNumericField::PropertyChanged(code);
  if (Pushes(code, pcMaxValue)) BackEnd().SetFieldMaxValueDouble(FieldLink(), FMaxValue);
  if (Pushes(code, pcMinValue)) BackEnd().SetFieldMinValueDouble(FieldLink(), FMinValue);
}

double TNqFloatField::GetAsFloat() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr ? backEnd->GetFieldValueAsFloat(FieldLink()) : 0;
}

void TNqFloatField::SetAsFloat(double value) {
  if (IDataSet* backEnd = LinkedBackEnd()) backEnd->SetFieldValueAsFloat(FieldLink(), value);
}

// ---- TNqStringField

TNqStringField::TNqStringField(TComponent* owner) : TNqField(owner, TNqFieldType::ftString) { SetSize(20); }

void TNqStringField::SetAsString(const String& value) {
  // A temporary table (the only dataset whose back end is an in-memory table) keeps "" as null.
  if (value.empty() && DataSet() != nullptr && dynamic_cast<ITempTable*>(DataSet()->DataSet()) != nullptr) {
    // Returning here keeps the empty text from being written over the null. Without a dataset, or
    // with another kind of back end, "" goes to the base setter as ordinary text.
    Clear();
    return;
  }
  TNqField::SetAsString(value);
}

// Follows the size, which starts at 20, and applies only while no display width above 0 is stored.
int TNqStringField::GetDefaultWidth() const { return Size(); }

// ---- TNqBooleanField

void TNqBooleanField::SetDisplayValues(const String& value) {
  FDisplayValues = value;
  PushFieldProperty(pcDisplayValues);
}

void TNqBooleanField::PropertyChanged(int code) {
  TNqField::PropertyChanged(code);
  if (Pushes(code, pcDisplayValues)) BackEnd().SetFieldDisplayValues(FieldLink(), FDisplayValues);
}

bool TNqBooleanField::GetAsBoolean() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr && backEnd->GetFieldValueAsBoolean(FieldLink());
}

void TNqBooleanField::SetAsBoolean(bool value) {
  if (IDataSet* backEnd = LinkedBackEnd()) backEnd->SetFieldValue(FieldLink(), Variant(value));
}

int TNqBooleanField::GetDefaultWidth() const {
  // The width is that of the longer text around the first semicolon. "True;False" has it at 4 of
  // 10 characters, giving max(4, 10 - 4 - 1) = 5. Without a semicolon the whole length counts, so
  // an empty setting gives 0.
  const std::size_t separator = FDisplayValues.find(u';');
  if (separator == String::npos) return static_cast<int>(FDisplayValues.size());
  return static_cast<int>(std::max(separator, FDisplayValues.size() - separator - 1));
}

// ---- TNqDateTimeField

void TNqDateTimeField::SetDisplayFormat(const String& value) {
  FDisplayFormat = value;
  PushFieldProperty(pcDisplayFormat);
}

void TNqDateTimeField::PropertyChanged(int code) {
  TNqField::PropertyChanged(code);
  if (Pushes(code, pcDisplayFormat)) BackEnd().SetFieldDisplayFormat(FieldLink(), FDisplayFormat);
}

Variant TNqDateTimeField::GetValue() const {
  IDataSet* backEnd = LinkedBackEnd();
  // An unlinked field reads as Null, not as a zero date.
  return backEnd != nullptr ? backEnd->GetFieldDateTimeAsVariant(FieldLink()) : Null();
}

void TNqDateTimeField::SetValue(const Variant& value) {
  if (IDataSet* backEnd = LinkedBackEnd()) backEnd->SetFieldValue(FieldLink(), value);
}

void TNqDateTimeField::SetAsDateTime(TDateTime value) {
  if (IDataSet* backEnd = LinkedBackEnd()) backEnd->SetFieldValueAsDateTime(FieldLink(), value);
}

// ---- TNqBlobField

bool TNqBlobField::Modified() const {
  IDataSet* backEnd = LinkedBackEnd();
  return backEnd != nullptr && backEnd->GetFieldModified(FieldLink());
}

void TNqBlobField::DoGetText(String& Text, bool DisplayText, bool& Handled) {
  TNqField::DoGetText(Text, DisplayText, Handled);
  // An OnGetText handler has priority. Otherwise the full blob text is supplied, the same for
  // display and editing, and marked as handled.
  if (Handled) return;
  Text = AsString();
  Handled = true;
}

void TNqBlobField::AssignTo(TPersistent* dest) {
  // A string list receives the blob as text; any other target is left to the inherited assignment.
  if (auto* strings = dynamic_cast<TStrings*>(dest)) {
    strings->SetText(AsString());
    return;
  }
  TNqField::AssignTo(dest);
}

// ---- FieldClass

namespace {
// Gives every field class a plain creator function of the same signature, since a constructor's
// address cannot be taken.
template <class T>
TNqField* Make(TComponent* owner) {
  return new T(owner);
}
}  // namespace

// Returns the creator without calling it; the caller supplies the owner when it makes the field.
TNqFieldClass FieldClass(TNqFieldType type) {
  switch (type) {
    case TNqFieldType::ftString: return &Make<TNqStringField>;
    case TNqFieldType::ftInteger: return &Make<TNqIntegerField>;
    case TNqFieldType::ftBoolean: return &Make<TNqBooleanField>;
    case TNqFieldType::ftFloat: return &Make<TNqFloatField>;
    case TNqFieldType::ftDateTime: return &Make<TNqDateTimeField>;
    case TNqFieldType::ftAutoInc: return &Make<TNqAutoIncField>;
    case TNqFieldType::ftBlob: return &Make<TNqBlobField>;
    case TNqFieldType::ftLargeInt: return &Make<TNqLargeIntField>;
    // ftUnknown and values outside the enumeration end up at the exception; for the latter the
    // message shows the ordinal.
    default: break;
  }
  throw Exception(u"FieldClass: Tipo de Campo não suportado: " + NqFieldTypeName(type));
}
