/*
 * Builds and names dataset fields from their definitions, and reads and writes query parameters
 * through handles. Field creation starts from a definition in the dataset's collection, which is
 * looked up or added, tested for type and visibility, and then asked to make the field. Parameter
 * calls pass a null check and go on to the parameter object, with framework types converted to
 * platform types on the way. The concrete query has to assign Params; until then the collection
 * counts as empty.
 */
#include "framework/backend/NqAbstractQuery.h"

#include "framework/backend/NqDBConverters.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"

// One sequence for the whole process: two datasets that create fields in turn get interleaved
// numbers, say 1 and 3 for one and 2 for the other.
std::atomic<int> FieldComponentCounter{0};

TNqAbstractQuery::TNqAbstractQuery() = default;

TNqAbstractQuery::~TNqAbstractQuery() = default;

// Rejects null only, so a handle must not be used after its item has left the collection.
TParam* TNqAbstractQuery::ParamOf(TParamLink ParamLink) {
  if (ParamLink == nullptr) throw EInvalidCast(u"Invalid class typecast");
  return ParamLink;
}

// A hidden column of a known type passes while defs.HiddenFields() is true; a column of unknown
// type fails either way.
bool TNqAbstractQuery::DefinitionMakesDataField(const TFieldDef* def, const TFieldDefs& defs) {
  return def->DataType() != TFieldType::ftUnknown &&
         (!def->Attributes().Contains(TFieldAttribute::faHiddenCol) || defs.HiddenFields());
}

// A set difference, so the other provider flags stay as they were and a second call changes
// nothing. CreateField does call it twice for a new internally calculated field.
void TNqAbstractQuery::RemoveUpdateAndWhereFlags(TField* field) {
  field->SetProviderFlags(field->ProviderFlags() -
                          TProviderFlags{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere});
}

// ---- fields

TFieldType TNqAbstractQuery::ConvertDataType(TFieldInfoType DataType) { return FieldInfoTypeToFieldDataType(DataType); }

void TNqAbstractQuery::CreateField(const String& NamePrefix, const String& FieldName, TFieldInfoKind FieldKind,
                                   TFieldInfoType DataType) {
  TDataSet* dataSet = GetDataSet();
  TFieldDefs& defs = dataSet->FieldDefs();
  TFieldDef* def = defs.FindFieldDef(FieldName);
  // DataType matters only when the definition is missing; an existing definition keeps its own
  // type.
  if (def == nullptr) def = defs.Add(FieldName, ConvertDataType(DataType));

  TField* field = dataSet->FindField(FieldName);
  // The number read once: another thread's query may count between the increment and the name.
  int number;
  // FieldKind selects a branch only when the field must be created; a field that already exists
  // keeps its kind and is merely renamed below.
  if (field == nullptr) {
    switch (FieldKind) {
      case TFieldInfoKind::fikData:
        if (DefinitionMakesDataField(def, defs)) field = def->CreateField(dataSet, FieldName);
        break;
      case TFieldInfoKind::fikCalculated:
        field = def->CreateField(dataSet, FieldName);
        field->SetFieldKind(TFieldKind::fkCalculated);
        break;
      case TFieldInfoKind::fikInternalCalc:
        // The definition is marked before it makes the field, so that the field is built from a
        // definition already known as internally calculated.
        def->SetInternalCalcField(true);
        field = def->CreateField(dataSet, FieldName);
        field->SetFieldKind(TFieldKind::fkInternalCalc);
        RemoveUpdateAndWhereFlags(field);
        break;
      default:
        throw Exception(u"TNqAbstractDataSet.CreateField: FieldKind não suportado.");
    }
    // Counts even when the definition made no field: from 7, a hidden column takes 8 without using
    // it, and the next new field is named with 9.
    number = ++FieldComponentCounter;
  } else {
    // Reads without advancing: with the counter at 9, prefix "Q" and field "ID", the existing
    // field becomes "QID9".
    number = FieldComponentCounter.load();
  }
  // Still null when a data field was asked for but its definition is hidden or of unknown type;
  // that is a silent skip, not an error.
  if (field == nullptr) return;
  // Needed for a field that existed before this call; a new one has already lost these flags in
  // the switch.
  if (FieldKind == TFieldInfoKind::fikInternalCalc) RemoveUpdateAndWhereFlags(field);
  field->SetName(NamePrefix + FieldName + IntToStr(number));
}

void TNqAbstractQuery::UpdateFieldDefs() {
  TNqAbstractDataSet::UpdateFieldDefs();
  TDataSet* dataSet = GetDataSet();
  TFieldDefs& defs = dataSet->FieldDefs();
  // Clearing the mark first makes Update read the definitions again instead of keeping those it
  // holds as current.
  defs.SetUpdated(false);
  defs.Update();
  for (int i = 0; i < defs.Count(); ++i) {
    TFieldDef* def = defs.Items(i);
    // The old fields are gone by now, so the name test makes a repeated definition name yield one
    // field, from the first definition that qualifies.
    if (dataSet->FindField(def->Name()) != nullptr || !DefinitionMakesDataField(def, defs)) continue;
    TField* field = def->CreateField(dataSet, def->Name());
    field->SetFieldKind(TFieldKind::fkData);
  }
}

// ---- query operations with a behaviour of their own here

void TNqAbstractQuery::SetInternalName(const String&) {}
void TNqAbstractQuery::SetOrderFields(const String&) {}
void TNqAbstractQuery::SetFetchBlobsOnDemand(bool Value) { FetchBlobsOnDemand = Value; }
void TNqAbstractQuery::CommitUpdates() {}
void TNqAbstractQuery::Prepare() {}
void TNqAbstractQuery::UnPrepare() {}
bool TNqAbstractQuery::GetParamCheck() { return true; }
void TNqAbstractQuery::SetParamCheck(bool) {}

// ---- parameters

int TNqAbstractQuery::GetParamCount() { return Params != nullptr ? Params->Count() : 0; }

TParamLink TNqAbstractQuery::Param(int Index) {
  // A missing collection is reported as an index error even for index 0, in keeping with the count
  // of 0 from GetParamCount.
  if (Params == nullptr) throw EListError(u"List index out of bounds (%d)", {Index});
  return Params->Items(Index);
}

// Null when there is no collection; handing that null to the handle methods below raises
// EInvalidCast in ParamOf.
TParamLink TNqAbstractQuery::FindParam(const String& ParamName) {
  return Params != nullptr ? Params->FindParam(ParamName) : nullptr;
}

TParamInfo TNqAbstractQuery::GetParamInfo(int Index) {
  const TParam* param = Param(Index);
  TParamInfo info;
  info.Precision = param->Precision();
  info.Size = param->Size();
  info.NumericScale = param->NumericScale();
  info.Name = param->Name();
  // Raises for a platform type that has no framework counterpart, in which case the caller gets no
  // info at all.
  info.DataType = FieldDataTypeToFieldInfoType(param->DataType());
  info.ParamType = param->ParamType();
  return info;
}

void TNqAbstractQuery::ParamAssign(TParamLink ParamLink, TPersistent* Source) {
  TParam* param = ParamOf(ParamLink);
  // Accepts a field as source and nothing else; another parameter goes through ParamAssignParam. A
  // null source fails the cast too and is reported as "nil".
  if (auto* field = dynamic_cast<TField*>(Source)) {
    param->AssignField(*field);
    return;
  }
  throw EConvertError(u"Cannot assign a " + (Source != nullptr ? Source->ClassName() : String(u"nil")) +
                      u" to a TParam");
}

// The parameter also takes the field's name, so a caller that needs the earlier name must set it
// again with SetParamName. The value comes from Value, while the field serves as its description.
void TNqAbstractQuery::ParamAssignFieldValue(TParamLink ParamLink, TFieldLink Field, const Variant& Value) {
  TParam* param = ParamOf(ParamLink);
  const TField* field = FieldOf(Field);
  param->SetName(field->FieldName());
  param->AssignFieldValue(*field, Value);
}

void TNqAbstractQuery::ParamAssignParam(TParamLink ParamLink, TParamLink Param) {
  TParam* param = ParamOf(ParamLink);
  const TParam* source = ParamOf(Param);
  // Both handles are checked before this test; assigning a parameter to itself is then skipped.
  if (source != param) param->Assign(*source);
}

void TNqAbstractQuery::ParamClear(TParamLink ParamLink) { ParamOf(ParamLink)->Clear(); }

Variant TNqAbstractQuery::GetParamValue(TParamLink ParamLink) { return ParamOf(ParamLink)->Value(); }

TBytes TNqAbstractQuery::GetParamValueAsBlob(TParamLink ParamLink) { return ParamOf(ParamLink)->AsBlob(); }

TDateTime TNqAbstractQuery::GetParamValueAsDateTime(TParamLink ParamLink) {
  return ParamOf(ParamLink)->AsSQLTimeStamp();
}

bool TNqAbstractQuery::ParamIsNull(TParamLink ParamLink) { return ParamOf(ParamLink)->IsNull(); }

void TNqAbstractQuery::SetParamValue(TParamLink ParamLink, const Variant& Value) {
  // Dates are diverted so that they are stored as SQL timestamps, the form GetParamValueAsDateTime
  // reads back.
  if (Value.Kind() == VarKind::Date)
    SetParamValueAsDateTime(ParamLink, Value.ToDate());
  else
    ParamOf(ParamLink)->SetValue(Value);
}

void TNqAbstractQuery::SetParamValueAsString(TParamLink ParamLink, const String& Value) {
  ParamOf(ParamLink)->SetAsString(Value);
}

void TNqAbstractQuery::SetParamValueAsFloat(TParamLink ParamLink, double Value) {
  ParamOf(ParamLink)->SetAsFloat(Value);
}

void TNqAbstractQuery::SetParamValueAsBoolean(TParamLink ParamLink, bool Value) {
  ParamOf(ParamLink)->SetAsBoolean(Value);
}

void TNqAbstractQuery::SetParamValueAsInteger(TParamLink ParamLink, std::int32_t Value) {
  ParamOf(ParamLink)->SetAsInteger(Value);
}

void TNqAbstractQuery::SetParamValueAsDateTime(TParamLink ParamLink, TDateTime Value) {
  ParamOf(ParamLink)->SetAsSQLTimeStamp(Value);
}

void TNqAbstractQuery::SetParamValueAsBlob(TParamLink ParamLink, const Variant& Value) {
  ParamOf(ParamLink)->SetAsBlob(Value.ToBytes());
}

void TNqAbstractQuery::SetParamValueAsMemo(TParamLink ParamLink, const Variant& Value) {
  ParamOf(ParamLink)->SetAsMemo(Value.ToString());
}

// Calls the free converter, not the virtual ConvertDataType: a back end's override affects the
// definitions CreateField adds, but neither this type nor the blob types of the two loaders below.
void TNqAbstractQuery::SetParamDataType(TParamLink ParamLink, TFieldInfoType Value) {
  ParamOf(ParamLink)->SetDataType(FieldInfoTypeToFieldDataType(Value));
}

void TNqAbstractQuery::SetParamParamType(TParamLink ParamLink, TParamType Value) {
  ParamOf(ParamLink)->SetParamType(Value);
}

void TNqAbstractQuery::SetParamName(TParamLink ParamLink, const String& Value) { ParamOf(ParamLink)->SetName(Value); }

void TNqAbstractQuery::SetParamNumericScale(TParamLink ParamLink, std::int32_t Value) {
  ParamOf(ParamLink)->SetNumericScale(Value);
}

void TNqAbstractQuery::SetParamPrecision(TParamLink ParamLink, std::int32_t Value) {
  ParamOf(ParamLink)->SetPrecision(Value);
}

void TNqAbstractQuery::SetParamSize(TParamLink ParamLink, std::int32_t Value) { ParamOf(ParamLink)->SetSize(Value); }

void TNqAbstractQuery::LoadParamValueFromFile(TParamLink ParamLink, const String& FileName, TFieldInfoType BlobType) {
  ParamOf(ParamLink)->LoadFromFile(FileName, FieldInfoTypeToFieldDataType(BlobType));
}

void TNqAbstractQuery::LoadParamValueFromStream(TParamLink ParamLink, TStream* Stream, TFieldInfoType BlobType) {
  ParamOf(ParamLink)->LoadFromStream(Stream, FieldInfoTypeToFieldDataType(BlobType));
}
