/*
 * Parameters keep their settings locally and mirror them into the back-end query, while values are
 * read from and written to that query directly. The setters funnel into PushSettings, which stays
 * quiet until the parameter is linked; the value accessors funnel into BackEnd(), which raises
 * instead. TNqParams creates the items, finds them by name and copies values between two
 * collections by matching names.
 */
#include "framework/data/NqParams.h"

#include "framework/data/NqDataSet.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"

// ---- TNqParam

TNqParam::TNqParam(TCollection* collection) : TCollectionItem(collection) {}

// No link exists during construction, so SetParamType only stores the type here.
TNqParam::TNqParam(TNqParams* params, TParamType paramType) : TNqParam(params) { SetParamType(paramType); }

IQuery& TNqParam::BackEnd() const {
  if (!IsLinked()) throw Exception(u"TNqParam " + FName + u": ParamLink não configurado");
  return *FQueryInterface;
}

void TNqParam::PushSettings() {
  // Settings may be made before the link exists. They wait in the fields, and the first
  // PushSettings after linking sends all of them, not just the one that changed last.
  if (!IsLinked()) return;
  IQuery& query = *FQueryInterface;
  query.SetParamDataType(FParamLink, NqFieldTypeToFieldInfoType(FDataType));
  query.SetParamParamType(FParamLink, FParamType);
  query.SetParamName(FParamLink, FName);
  query.SetParamNumericScale(FParamLink, FNumericScale);
  query.SetParamPrecision(FParamLink, FPrecision);
  query.SetParamSize(FParamLink, FSize);
}

void TNqParam::SetDataType(TNqFieldType value) {
  FDataType = value;
  PushSettings();
}

void TNqParam::SetPrecision(int value) {
  FPrecision = value;
  PushSettings();
}

void TNqParam::SetNumericScale(int value) {
  FNumericScale = value;
  PushSettings();
}

void TNqParam::SetName(const String& value) {
  FName = value;
  PushSettings();
}

void TNqParam::SetParamType(TParamType value) {
  FParamType = value;
  PushSettings();
}

void TNqParam::SetSize(int value) {
  FSize = value;
  PushSettings();
}

// ---- values

TBytes TNqParam::AsBlob() const { return BackEnd().GetParamValueAsBlob(FParamLink); }
void TNqParam::SetAsBlob(const TBytes& value) { BackEnd().SetParamValueAsBlob(FParamLink, Variant(value)); }
bool TNqParam::AsBoolean() const { return BackEnd().GetParamValue(FParamLink).ToBool(); }
void TNqParam::SetAsBoolean(bool value) { BackEnd().SetParamValueAsBoolean(FParamLink, value); }
TDateTime TNqParam::AsDateTime() const { return BackEnd().GetParamValueAsDateTime(FParamLink); }
void TNqParam::SetAsDateTime(TDateTime value) { BackEnd().SetParamValueAsDateTime(FParamLink, value); }
double TNqParam::AsFloat() const { return BackEnd().GetParamValue(FParamLink).ToDouble(); }
void TNqParam::SetAsFloat(double value) { BackEnd().SetParamValueAsFloat(FParamLink, value); }
std::int32_t TNqParam::AsInteger() const { return BackEnd().GetParamValue(FParamLink).ToInt32(); }
void TNqParam::SetAsInteger(std::int32_t value) { BackEnd().SetParamValueAsInteger(FParamLink, value); }
String TNqParam::AsMemo() const { return VarToStr(BackEnd().GetParamValue(FParamLink)); }
void TNqParam::SetAsMemo(const String& value) { BackEnd().SetParamValueAsMemo(FParamLink, Variant(value)); }
String TNqParam::AsString() const { return VarToStr(BackEnd().GetParamValue(FParamLink)); }
void TNqParam::SetAsString(const String& value) { BackEnd().SetParamValueAsString(FParamLink, value); }
bool TNqParam::IsNull() const { return BackEnd().ParamIsNull(FParamLink); }
Variant TNqParam::Value() const { return BackEnd().GetParamValue(FParamLink); }
void TNqParam::Clear() { BackEnd().ParamClear(FParamLink); }

void TNqParam::Assign(TPersistent* source) {
  // The order of the casts picks the back-end call: parameter to parameter by their two links,
  // then field, then whatever else the back end accepts, which includes a null source.
  if (auto* param = dynamic_cast<TNqParam*>(source)) {
    BackEnd().ParamAssignParam(FParamLink, param->ParamLink());
  } else if (auto* field = dynamic_cast<TNqField*>(source)) {
    AssignField(field);
  } else {
    BackEnd().ParamAssign(FParamLink, source);
  }
}

void TNqParam::AssignField(TNqField* field) {
  if (field == nullptr) return;
  // The type goes first, so the back end already knows it when the value arrives. On an unlinked
  // parameter the new type is kept, and the error comes from AssignFieldValue.
  SetDataType(field->DataType());
  AssignFieldValue(field, field->Value());
}

void TNqParam::AssignFieldValue(TNqField* field, const Variant& value) {
  BackEnd().ParamAssignFieldValue(FParamLink, field->FieldLink(), value);
}

void TNqParam::LoadFromFile(const String& fileName, TNqFieldType blobType) {
  // The blob type applies to this load only; FDataType is not changed by it.
  BackEnd().LoadParamValueFromFile(FParamLink, fileName, NqFieldTypeToFieldInfoType(blobType));
}

void TNqParam::LoadFromStream(TStream* stream, TNqFieldType blobType) {
  BackEnd().LoadParamValueFromStream(FParamLink, stream, NqFieldTypeToFieldInfoType(blobType));
}

// ---- TNqParams

TNqParams::TNqParams(TPersistent* owner)
    : TOwnedCollection(owner, [](TCollection* collection) -> TCollectionItem* { return new TNqParam(collection); }) {}

// The cast relies on the factory given to TOwnedCollection in the constructor, which creates
// TNqParam items.
TNqParam* TNqParams::Items(int index) const { return static_cast<TNqParam*>(TCollection::Items(index)); }

TNqParam* TNqParams::AddParam() { return static_cast<TNqParam*>(Add()); }

TNqParam* TNqParams::FindParam(const String& name) const {
  // A linear search, so when a name occurs twice in the SQL text the lower index wins and the
  // later one must be reached through Items.
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), name)) return Items(i);
  return nullptr;
}

TNqParam* TNqParams::ParamByName(const String& name) const {
  TNqParam* param = FindParam(name);
  // DatabaseErrorFmt raises, so callers get a parameter or an exception and need no null check.
  if (param == nullptr) DatabaseErrorFmt(SParameterNotFound, {name}, GetDataSet());
  return param;
}

TNqDataSet* TNqParams::GetDataSet() const { return dynamic_cast<TNqDataSet*>(GetOwner()); }

void TNqParams::AssignValues(const TNqParams* other) {
  if (other == nullptr) return;
  for (int i = 0; i < other->Count(); ++i) {
    TNqParam* source = other->Items(i);
    // Names without a match are skipped, and targets that are not named keep their values. If
    // other holds "ID" twice, with 1 and then 2, both go to the first "ID" here, which ends with
    // 2.
    if (TNqParam* target = FindParam(source->Name())) target->Assign(source);
  }
}
