/*
 * Runs SQL either forward only, over one inner query, or cached, where a provider feeds the inner
 * query's rows to a client dataset and writes its change log back. While a record is written,
 * FDelta points to it and field reads are answered from it. Failures reach the caller through
 * FLastError and FLastErrorObject, which the provider's handler fills and RaiseLastError raises.
 * ApplyUpdates sends changes and CommitUpdates merges them; inside a transaction, the merges are
 * kept with a savepoint serial, so that a rollback reported by the connection can make them
 * pending again.
 */
#include "framework/backend/NqDBXQuery.h"

#include <exception>
#include <utility>
#include <vector>

#include "framework/backend/DBXConnection.h"
#include "framework/backend/NqDBConverters.h"
#include "framework/backend/NqDBXDataBase.h"
#include "framework/backend/NqDBXModified.h"
#include "framework/data/drivers/SqlConnection.h"
#include "framework/system/NqException.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/SecretText.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/IndexDefs.h"
#include "platform/db/Params.h"
#include "platform/db/TypedFields.h"

namespace {

// A field from a definition: the client dataset's own field classes for its definitions.
TField* FieldFromDef(TDataSet* dataSet, TFieldDef* def, const String& fieldName) {
  // The class is tested at run time because CreateFieldOn passes either the client dataset or the
  // inner query.
  if (dynamic_cast<TClientDataSet*>(dataSet) != nullptr) return TClientDataSet::NewField(*def, fieldName);
  return def->CreateField(dataSet, fieldName);
}

// The old and new values, as text, of the record's fields whose names mark a secret.
std::vector<String> SecretValuesOf(const TDeltaDataSet* record) {
  std::vector<String> values;
  // Without a record the list is empty, so there is nothing to mask.
  if (record == nullptr) return values;
  for (const TDeltaField& field : record->Fields) {
    if (!IsSecretName(field.FieldName)) continue;
    // Both values are collected because a message may quote either: for a secret changed from "a"
    // to "b", both "a" and "b" are returned.
    for (const Variant* value : {&field.OldValue, &field.NewValue}) {
      if (value->IsEmpty() || value->IsNull()) continue;
      try {
        values.push_back(value->ToString());
      } catch (const Exception&) {
        // A value without a text form cannot be quoted by the server either.
      }
    }
  }
  return values;
}

// The refusal of an update of Record that met no stored row of Table: the key it was read with,
// its columns in the order of KeyFields.
ERegistroNaoGravado RecordGone(const String& Table, const String& KeyFields, const TDeltaDataSet& Record) {
  std::vector<ERegistroNaoGravado::TColuna> key;
  for (const String& name : SplitFieldNames(KeyFields)) {
    // Names that the record does not hold or that are not flagged as key are left out. The old
    // value is reported because the row was looked for by it: with a key changed from 5 to 8, the
    // message names 5.
    const TDeltaField* field = Record.FindField(name);
    if (field != nullptr && field->ProviderFlags.Contains(TProviderFlag::pfInKey))
      key.push_back({field->FieldName, field->OldValue});
  }
  return ERegistroNaoGravado(Table, std::move(key));
}

}  // namespace

// Turns name = "Ana" into name = 'Ana', while a double quote inside an apostrophe literal, as in
// '5" pipe', stays. A doubled apostrophe inside a literal flips the flag twice and so leaves it
// unchanged. Characters are replaced one for one, so the length stays the same.
String ConvertDoubleQuotes(const String& sql) {
  String result = sql;
  bool inLiteral = false;
  for (Char& c : result) {
    if (c == u'\'')
      inLiteral = !inLiteral;
    else if (c == u'"' && !inLiteral)
      c = u'\'';
  }
  return result;
}

// The search runs on a lower-case copy, so the server's capitals do not matter; the returned text
// keeps its own case.
String FormatForeignKeyMessage(const String& text) {
  if (ContainsStr(AnsiLowerCase(text), u"violation of foreign key constraint")) return u"Master record missing " + text;
  return text;
}

// ============================================================ forward-only query

TNqUnidirectionalDBXQuery::TNqUnidirectionalDBXQuery() : FQuery(new TNqModifiedDBXSQLQuery(nullptr)) {
  FQuery->SetName(u"InternalQuery");
  // Points into the inner query's own collection, so it is valid only as long as FQuery lives.
  Params = &FQuery->Params();
  // Opening can create the fields anew, without the key flags set earlier; they are put on again
  // after each open.
  FQuery->AfterOpen = [this](TDataSet&) { ApplyKeyFields(); };
  // The inner query reads forward only: its events stay with it (nothing to pass on).
  FLastError.clear();
}

TNqUnidirectionalDBXQuery::~TNqUnidirectionalDBXQuery() {
  // The provider and the client dataset are the inner query's components and go with it.
  delete FQuery;
}

// Throws on every path, which is why the methods below that return a value can call it without a
// return of their own.
void TNqUnidirectionalDBXQuery::NotSupported(StringView Operation) const {
  throw Exception(Format(u"Method %s not supported in %s.", {Operation, ClassName()}));
}

TDataSet* TNqUnidirectionalDBXQuery::GetDataSet() { return FQuery; }

void TNqUnidirectionalDBXQuery::SetConnectionName(const String& ConnectionName) {
  FQuery->SetSQLConnection(FindSQLConnection(ConnectionName));
}

void TNqUnidirectionalDBXQuery::SetDatabase(IDatabase* Database) {
  auto* database = dynamic_cast<TDBXDataBase*>(Database);
  // A null Database is allowed and detaches the query; a database of another class is refused.
  if (database == nullptr && Database != nullptr) throw EInvalidCast(u"Invalid class typecast");
  FQuery->SetSQLConnection(database != nullptr ? database->SQLConnection() : nullptr);
}

Variant TNqUnidirectionalDBXQuery::GetFieldOldValue(TFieldLink) { NotSupported(u"GetFieldOldValue"); }
Variant TNqUnidirectionalDBXQuery::GetFieldNewValue(TFieldLink) { NotSupported(u"GetFieldNewValue"); }

void TNqUnidirectionalDBXQuery::SetFieldDisplayFormat(TFieldLink aField, const String& aValue) {
  // Time-stamp fields are handled here because ConvertDataType below turns date-time columns into
  // that type; other fields go to the inherited setter.
  if (auto* stamp = dynamic_cast<TSQLTimeStampField*>(FieldOf(aField))) {
    stamp->SetDisplayFormat(aValue);
    return;
  }
  TNqAbstractQuery::SetFieldDisplayFormat(aField, aValue);
}

TFieldType TNqUnidirectionalDBXQuery::ConvertDataType(TFieldInfoType DataType) {
  const TFieldType type = TNqAbstractQuery::ConvertDataType(DataType);
  return type == TFieldType::ftDateTime ? TFieldType::ftTimeStamp : type;
}

void TNqUnidirectionalDBXQuery::CreateFieldOn(TDataSet* DataSet, const String& FieldName, TFieldInfoKind FieldKind,
                                              TFieldInfoType DataType) {
  TFieldDefs& defs = DataSet->FieldDefs();
  // The definition is looked up or added before the field is, because the fields below are built
  // from it. It therefore exists afterwards even when the field was already there.
  TFieldDef* def = defs.FindFieldDef(FieldName);
  if (def == nullptr) def = defs.Add(FieldName, ConvertDataType(DataType));
  TField* field = DataSet->FindField(FieldName);
  if (field != nullptr) {
    // An existing field is kept as it is; only for an internally calculated one are the update and
    // where flags removed again, so it stays out of the statements written to the database.
    if (FieldKind == TFieldInfoKind::fikInternalCalc) RemoveUpdateAndWhereFlags(field);
    return;
  }
  switch (FieldKind) {
    case TFieldInfoKind::fikData:
      if (DefinitionMakesDataField(def, defs)) FieldFromDef(DataSet, def, FieldName);
      break;
    case TFieldInfoKind::fikCalculated:
      field = def->CreateField(DataSet, FieldName);
      field->SetFieldKind(TFieldKind::fkCalculated);
      break;
    case TFieldInfoKind::fikLookup:
      field = def->CreateField(DataSet, FieldName);
      field->SetFieldKind(TFieldKind::fkLookup);
      // A lookup value comes from another dataset, so the field must take no part in the update or
      // its where clause.
      RemoveUpdateAndWhereFlags(field);
      field->SetLookup(true);
      break;
    case TFieldInfoKind::fikInternalCalc:
      // The definition is marked before the field is created from it, so the field comes from a
      // definition that already says it is internally calculated.
      def->SetInternalCalcField(true);
      field = def->CreateField(DataSet, FieldName);
      field->SetFieldKind(TFieldKind::fkInternalCalc);
      RemoveUpdateAndWhereFlags(field);
      break;
    default: throw Exception(u"TCommonDataSet.CreateField: FieldKind não suportado.");
  }
}

void TNqUnidirectionalDBXQuery::CreateField(const String&, const String& FieldName, TFieldInfoKind FieldKind,
                                            TFieldInfoType DataType) {
  CreateFieldOn(FQuery, FieldName, FieldKind, DataType);
}

// Finds the inner query's field by name. In the cached query the link belongs to the client
// dataset and this gives its twin; in the forward-only query it can be the same field, and setting
// the value twice does no harm. Null when the inner query has no field of that name.
TField* TNqUnidirectionalDBXQuery::InnerFieldLike(TFieldLink aField) const {
  return FQuery->FindField(FieldOf(aField)->FieldName());
}

// This and the three lookup setters below write the value to the linked field and then to the
// inner one, so the two datasets do not drift apart.
void TNqUnidirectionalDBXQuery::SetFieldKeyFields(TFieldLink aField, const String& aValue) {
  TNqAbstractQuery::SetFieldKeyFields(aField, aValue);
  if (TField* inner = InnerFieldLike(aField)) inner->SetKeyFields(aValue);
}

void TNqUnidirectionalDBXQuery::SetFieldLookupDataset(TFieldLink aField, TDataSet* aValue) {
  TNqAbstractQuery::SetFieldLookupDataset(aField, aValue);
  if (TField* inner = InnerFieldLike(aField)) inner->SetLookupDataSet(aValue);
}

void TNqUnidirectionalDBXQuery::SetFieldLookupKeyFields(TFieldLink aField, const String& aValue) {
  TNqAbstractQuery::SetFieldLookupKeyFields(aField, aValue);
  if (TField* inner = InnerFieldLike(aField)) inner->SetLookupKeyFields(aValue);
}

void TNqUnidirectionalDBXQuery::SetFieldLookupResultField(TFieldLink aField, const String& aValue) {
  TNqAbstractQuery::SetFieldLookupResultField(aField, aValue);
  if (TField* inner = InnerFieldLike(aField)) inner->SetLookupResultField(aValue);
}

void TNqUnidirectionalDBXQuery::UpdateFieldDefs() {
  FQuery->Fields().Clear();
  // Marks the definitions as out of date, so that Update describes the statement again instead of
  // keeping the old ones.
  FQuery->FieldDefs().SetUpdated(false);
  // Described without the parameter values (the driver describes without running).
  TParams saved;
  // The values are saved before they are cleared and put back on both ways out, so a statement
  // that fails to describe does not cost the caller its parameters.
  saved.Assign(&FQuery->Params());
  for (int i = 0; i < FQuery->Params().Count(); ++i) FQuery->Params()[i]->Clear();
  try {
    FQuery->FieldDefs().Update();
  } catch (...) {
    FQuery->Params().AssignValues(saved);
    throw;
  }
  FQuery->Params().AssignValues(saved);
}

void TNqUnidirectionalDBXQuery::ClearFieldDefs() { FQuery->FieldDefs().Clear(); }
void TNqUnidirectionalDBXQuery::ClearFields() { FQuery->Fields().Clear(); }
String TNqUnidirectionalDBXQuery::GetTableName() { return FTableName; }
void TNqUnidirectionalDBXQuery::SetTableName(const String& Value) { FTableName = Value; }
TUpdateStatus TNqUnidirectionalDBXQuery::GetUpdateStatus() { NotSupported(u"GetUpdateStatus"); }
int TNqUnidirectionalDBXQuery::GetRecordCount() { return FQuery->RecordCount(); }

void TNqUnidirectionalDBXQuery::SincronizeFieldList(TStringList* aList) {
  // A missing or empty list means "no selection" and deletes nothing; without this test the loop
  // would delete every field.
  if (aList == nullptr || aList->Count() == 0) return;
  // Runs from the end because deleting a field shifts the ones after it.
  for (int i = FQuery->FieldCount() - 1; i >= 0; --i) {
    TField* field = FQuery->Fields()[i];
    if (aList->IndexOf(field->FieldName()) < 0) delete field;
  }
}

void TNqUnidirectionalDBXQuery::FetchAll() { NotSupported(u"FetchAll"); }
void TNqUnidirectionalDBXQuery::SetBookmark(const TBytes&) { NotSupported(u"SetBookmark"); }
int TNqUnidirectionalDBXQuery::GetFetchRecordCount() { NotSupported(u"GetFetchRecordCount"); }
void TNqUnidirectionalDBXQuery::SetFetchRecordCount(int) { NotSupported(u"SetFetchRecordCount"); }
void TNqUnidirectionalDBXQuery::ExecSql() { FQuery->ExecSQL(); }
void TNqUnidirectionalDBXQuery::SetSql(const String& aSql) { FQuery->SetSQL(ConvertDoubleQuotes(aSql)); }
String TNqUnidirectionalDBXQuery::GetSql() { return FQuery->SQL(); }
void TNqUnidirectionalDBXQuery::ApplyUpdates() { NotSupported(u"ApplyUpdates"); }
void TNqUnidirectionalDBXQuery::ApplyRowUpdates(const TBytes&, const String&) { NotSupported(u"ApplyRowUpdates"); }
void TNqUnidirectionalDBXQuery::CommitUpdates() { NotSupported(u"CommitUpdates"); }
void TNqUnidirectionalDBXQuery::CancelUpdates() { NotSupported(u"CancelUpdates"); }
void TNqUnidirectionalDBXQuery::UpdateRecordNow(TUpdateKind) { NotSupported(u"UpdateRecordNow"); }
TChangeMark TNqUnidirectionalDBXQuery::MarkChanges() { NotSupported(u"MarkChanges"); }
void TNqUnidirectionalDBXQuery::BackToMark(const TChangeMark&) { NotSupported(u"BackToMark"); }
void TNqUnidirectionalDBXQuery::DropMark(const TChangeMark&) { NotSupported(u"DropMark"); }
// ChangeCount, RevertRows and DeletedRows answer as a query without changes instead of raising
// like their neighbours, so code that handles both kinds of query may call them.
int TNqUnidirectionalDBXQuery::ChangeCount() { return 0; }
void TNqUnidirectionalDBXQuery::RevertRows(const String&, const std::vector<Variant>&) {}
std::vector<std::vector<Variant>> TNqUnidirectionalDBXQuery::DeletedRows(const String&) { return {}; }
void TNqUnidirectionalDBXQuery::EmptyRows() { NotSupported(u"EmptyRows"); }
bool TNqUnidirectionalDBXQuery::RefreshRows(const String&, const std::vector<Variant>&) { NotSupported(u"RefreshRows"); }
String TNqUnidirectionalDBXQuery::GetKeyFields() { return FKeyFields; }

void TNqUnidirectionalDBXQuery::SetKeyFields(const String& Value) {
  // Stored as well as applied: fields created by a later open get their flags from this text.
  FKeyFields = Value;
  ApplyKeyFields();
}

// The separators around both texts make the match cover whole names: for "Id;Item" the search runs
// in ";ID;ITEM;", where "item" is found and "ite" is not. Names must be separated by ";" alone,
// without spaces. With no key fields, no named field matches.
bool TNqUnidirectionalDBXQuery::IsKeyField(const String& FieldName) const {
  const String keys = u";" + UpperCase(FKeyFields) + u";";
  return keys.find(u";" + UpperCase(FieldName) + u";") != String::npos;
}

void TNqUnidirectionalDBXQuery::ApplyKeyFields() {
  for (TField* field : FQuery->Fields()) {
    TProviderFlags flags = field->ProviderFlags();
    // Cleared first, so a field that has left the key loses its flag.
    flags.Exclude(TProviderFlag::pfInKey);
    if (IsKeyField(field->FieldName())) flags.Include(TProviderFlag::pfInKey);
    field->SetProviderFlags(flags);
  }
}

void TNqUnidirectionalDBXQuery::Prepare() { FQuery->SetPrepared(true); }
void TNqUnidirectionalDBXQuery::UnPrepare() { FQuery->SetPrepared(false); }
int TNqUnidirectionalDBXQuery::RowsAffected() { return FQuery->RowsAffected(); }

void TNqUnidirectionalDBXQuery::SetParamValueAsBlob(TParamLink ParamLink, const Variant& Value) {
  TNqAbstractQuery::SetParamValueAsBlob(ParamLink, Value);
  // Comes after the inherited call, so the parameter ends up with these bytes as a blob.
  ParamOf(ParamLink)->SetAsBlob(Value.ToBytes());
}

void TNqUnidirectionalDBXQuery::SetParamValueAsMemo(TParamLink ParamLink, const Variant& Value) {
  TNqAbstractQuery::SetParamValueAsMemo(ParamLink, Value);
  ParamOf(ParamLink)->SetAsMemo(Value.ToString());
}

bool TNqUnidirectionalDBXQuery::IsMSSQLConnection() const {
  std::shared_ptr<TSQLConnection> connection = FQuery->SQLConnection();
  // Without a connection the server kind cannot be told, so this raises instead of guessing.
  if (!connection) throw Exception(u"Server não configurado " + FQuery->SQL());
  return SameText(connection->DriverName(), u"MSSQL") || SameText(connection->DriverName(), u"SQLServer");
}

void TNqUnidirectionalDBXQuery::SetParamDataType(TParamLink ParamLink, TFieldInfoType Value) {
  TFieldType type = FieldInfoTypeToFieldDataType(Value);
  // The connection is asked only for blobs, so the other types can be set before a connection is
  // assigned, while a blob parameter needs one.
  if (type == TFieldType::ftBlob && IsMSSQLConnection()) type = TFieldType::ftMemo;
  // Dates and date-times both travel as time stamps.
  if (type == TFieldType::ftDate || type == TFieldType::ftDateTime) type = TFieldType::ftTimeStamp;
  ParamOf(ParamLink)->SetDataType(type);
}

bool TNqUnidirectionalDBXQuery::GetParamCheck() { return FQuery->ParamCheck(); }
void TNqUnidirectionalDBXQuery::SetParamCheck(bool ParamCheck) { FQuery->SetParamCheck(ParamCheck); }

// ============================================================ cached query

TNqCachedDBXQuery::TNqCachedDBXQuery() : FClientDataSet(nullptr), FProvider(nullptr) {
  FProvider = new TNqModifiedDBXDataSetProvider(FQuery);
  FProvider->OnGetTableName = [this](TObject*, TSQLQuery*, String& tableName) {
    // With no table name set, the name the provider worked out stays.
    if (!FTableName.empty()) tableName = FTableName;
  };
  // Runs before each record is written. FDelta is set only for the length of the listener's call,
  // and during it the TryGetFieldValue methods read from the record being written rather than from
  // the current row.
  FProvider->BeforeUpdateRecord = [this](TObject*, TSQLQuery*, TDeltaDataSet* deltaDS, TUpdateKind updateKind,
                                         bool&) {
    FDelta = deltaDS;
    TUpdateAction action = TUpdateAction::uaRetry;
    // Points to a local variable, so it has to be cleared on both ways out.
    FUpdateActionPtr = &action;
    try {
      if (FListener) FListener->DoUpdateRecord(updateKind, action);
    } catch (...) {
      FUpdateActionPtr = nullptr;
      FDelta = nullptr;
      throw;
    }
    // The listener's action has no effect: the provider writes the record itself.
    FUpdateActionPtr = nullptr;
    FDelta = nullptr;
  };
  // The client dataset below finds its provider by this name; the two texts must stay equal.
  FProvider->SetName(u"InternalProvider");
  // Rows are found by their key fields alone, so a change another user made to a different column
  // does not refuse the update. The key fields have to be set before anything is saved.
  FProvider->SetUpdateMode(TUpdateMode::upWhereKeyOnly);
  FProvider->SetDataSet(FQuery);
  FProvider->SetOptions(TProviderOptions{TProviderOption::poRetainServerOrder});
  FProvider->OnUpdateData = [](TObject*) {};
  FProvider->OnUpdateError = [this](TObject*, TDeltaDataSet* deltaDS, const Exception& e, TUpdateKind updateKind,
                                    TResolverResponse& response) {
    // The case is recognised by the message text: a different wording would fall through to the
    // general handling below, and a deletion of a missing row would become an error.
    if (SameText(e.Message(), u"Record not found or changed by another user")) {
      // A deletion whose row is gone is done: the row is gone, as asked.
      if (updateKind == TUpdateKind::ukDelete) {
        response = TResolverResponse::rrIgnore;
        return;
      }
      // An update that changed no row stored nothing: taken as done, the save would answer
      // success over a row another user deleted (or whose key changed).
      ERegistroNaoGravado refusal = RecordGone(FProvider->UpdateTableName(), FKeyFields, *deltaDS);
      // The text is read before the object is moved into the exception pointer on the next line.
      // Both are kept: the masked text for the message, the object for its class and key.
      FLastError = MaskSecrets(refusal.Message(), SecretValuesOf(deltaDS));
      FLastErrorObject = std::make_exception_ptr(std::move(refusal));
      return;
    }
    // The server's text may quote the record's secret values (a duplicate key, a conversion).
    FLastError = MaskSecrets(e.Message(), SecretValuesOf(deltaDS));
    // The provider calls this while it handles the record's exception: it is kept, so the
    // apply raises it with its own class and codes.
    FLastErrorObject = std::current_exception();
  };
  FProvider->SetOnGenerateBlobFieldsSql([this](String& SqlDest) {
    if (FListener) FListener->DoGenerateBlobFieldsSql(SqlDest);
  });

  FClientDataSet = new TNqModifiedDBXClientDataSet(FQuery);
  FClientDataSet->SetDisableStringTrim(true);
  // Works with the packet size below: rows arrive as they are reached, so 150 rows come as 60, 60
  // and 30. SetBookmark and FetchAll take this into account.
  FClientDataSet->SetFetchOnDemand(true);
  FClientDataSet->SetName(u"InternalDataSet");
  FClientDataSet->SetProviderName(u"InternalProvider");
  FClientDataSet->SetPacketRecords(60);

  FDelta = nullptr;
  HookDataSetEvents();
  FLastError.clear();
}

TNqCachedDBXQuery::~TNqCachedDBXQuery() {
  // The connection may outlive this query and must not call it afterwards. It is held weakly, so
  // it can also be gone already.
  if (std::shared_ptr<TSQLConnection> connection = FTransactionConnection.lock())
    connection->RemoveTransactionListener(this);
  // The client dataset closes before the inner query it reads from goes.
  if (FClientDataSet->Active()) FClientDataSet->Close();
}

TDataSet* TNqCachedDBXQuery::GetDataSet() { return FClientDataSet; }

bool TNqCachedDBXQuery::IsCalculatedKind(const String& FieldName) {
  const TFieldInfoKind kind = AskListener(FieldName);
  return kind == TFieldInfoKind::fikCalculated || kind == TFieldInfoKind::fikInternalCalc;
}

// False sends the caller back to the ordinary field read. An empty new value means unchanged and a
// null one means set to null: with old value 10, an empty new value gives 10, null gives null and
// 12 gives 12.
bool TNqCachedDBXQuery::DeltaValue(TFieldLink aField, Variant& aValue) {
  if (FDelta == nullptr) return false;
  const String name = FieldOf(aField)->FieldName();
  // Calculated fields are not taken from the record; their value comes from the field itself.
  if (IsCalculatedKind(name)) return false;
  const TDeltaField* field = FDelta->FindField(name);
  if (field == nullptr) return false;
  aValue = field->NewValue.IsEmpty() ? field->OldValue : field->NewValue;
  // A blob still at the server is read through the field itself.
  return !IsBlobPlaceholder(aValue);
}

// Answers only while a record is being written. False leaves aValue untouched, and an empty value
// is handed out as null.
bool TNqCachedDBXQuery::TryGetFieldValue(TFieldLink aField, Variant& aValue) {
  if (FDelta == nullptr) return false;
  Variant value;
  if (!DeltaValue(aField, value)) return false;
  aValue = value.IsEmpty() ? Null() : value;
  return true;
}

// The typed readers from here down follow one pattern: no current record or no usable value gives
// false, and a null value gives true with the type's neutral value, here an empty string.
bool TNqCachedDBXQuery::TryGetFieldValueAsString(TFieldLink aField, String& aValue) {
  if (FDelta == nullptr) return false;
  Variant value;
  if (!DeltaValue(aField, value)) return false;
  aValue = value.IsNull() || value.IsEmpty() ? String() : value.ToString();
  return true;
}

// Null reads as 0, so a caller that must tell null from zero has to use TryGetFieldValue.
bool TNqCachedDBXQuery::TryGetFieldValueAsInteger(TFieldLink aField, std::int32_t& aValue) {
  if (FDelta == nullptr) return false;
  Variant value;
  if (!DeltaValue(aField, value)) return false;
  aValue = value.IsNull() || value.IsEmpty() ? 0 : value.ToInt32();
  return true;
}

bool TNqCachedDBXQuery::TryGetFieldValueAsLargeInt(TFieldLink aField, std::int64_t& aValue) {
  if (FDelta == nullptr) return false;
  Variant value;
  if (!DeltaValue(aField, value)) return false;
  aValue = value.IsNull() || value.IsEmpty() ? 0 : value.ToInt64();
  return true;
}

bool TNqCachedDBXQuery::TryGetFieldValueAsFloat(TFieldLink aField, double& aValue) {
  if (FDelta == nullptr) return false;
  Variant value;
  if (!DeltaValue(aField, value)) return false;
  aValue = value.IsNull() || value.IsEmpty() ? 0.0 : value.ToDouble();
  return true;
}

// Null reads as 0.0, which is also a valid date-time value.
bool TNqCachedDBXQuery::TryGetFieldValueAsDateTime(TFieldLink aField, TDateTime& aValue) {
  if (FDelta == nullptr) return false;
  Variant value;
  if (!DeltaValue(aField, value)) return false;
  aValue = value.IsNull() || value.IsEmpty() ? 0.0 : value.ToDate();
  return true;
}

bool TNqCachedDBXQuery::TryGetFieldValueAsBoolean(TFieldLink aField, bool& aValue) {
  if (FDelta == nullptr) return false;
  Variant value;
  if (!DeltaValue(aField, value)) return false;
  aValue = value.IsNull() || value.IsEmpty() ? false : value.ToBool();
  return true;
}

// During a write the old value comes from the record being written, otherwise from the field. A
// calculated field, or one the record lacks, gives null.
Variant TNqCachedDBXQuery::GetFieldOldValue(TFieldLink aField) {
  TField* field = FieldOf(aField);
  if (FDelta == nullptr) return field->OldValue();
  if (IsCalculatedKind(field->FieldName())) return Null();
  const TDeltaField* delta = FDelta->FindField(field->FieldName());
  return delta != nullptr ? delta->OldValue : Null();
}

Variant TNqCachedDBXQuery::GetFieldNewValue(TFieldLink aField) {
  TField* field = FieldOf(aField);
  if (FDelta == nullptr) return field->NewValue();
  const TDeltaField* delta = FDelta->FindField(field->FieldName());
  // Blobs are answered before the test for calculated fields and through Value(). Other fields
  // return NewValue as it is, so an unchanged one gives an empty value, not the old one.
  if (field->IsBlob()) return delta != nullptr ? delta->Value() : Null();
  if (IsCalculatedKind(field->FieldName())) return Null();
  return delta != nullptr ? delta->NewValue : Null();
}

void TNqCachedDBXQuery::CreateField(const String&, const String& FieldName, TFieldInfoKind FieldKind,
                                    TFieldInfoType DataType) {
  // Both datasets need the field: the caller works with the client dataset's, while the provider
  // reads through the inner query's.
  CreateFieldOn(FClientDataSet, FieldName, FieldKind, DataType);
  CreateFieldOn(FQuery, FieldName, FieldKind, DataType);
}

void TNqCachedDBXQuery::UpdateFieldDefs() {
  // The inner query is described first; the client dataset's definitions are then a copy of its
  // own.
  TNqUnidirectionalDBXQuery::UpdateFieldDefs();
  FClientDataSet->Fields().Clear();
  TFieldDefs& clientDefs = FClientDataSet->FieldDefs();
  TFieldDefs& queryDefs = FQuery->FieldDefs();
  clientDefs.Assign(queryDefs);
  for (int i = 0; i < clientDefs.Count() && i < queryDefs.Count(); ++i) {
    TFieldDef* def = clientDefs[i];
    // Skipping a definition skips it for both datasets, so their field lists stay in step.
    if (FClientDataSet->FindField(def->Name()) != nullptr || !DefinitionMakesDataField(def, clientDefs)) continue;
    TField* clientField = TClientDataSet::NewField(*def, def->Name());
    // A required field would refuse a post while it is empty, so the check is left to the server.
    // The inner field is treated the same way.
    clientField->SetRequired(false);
    TField* queryField = queryDefs[i]->CreateField(FQuery, def->Name());
    queryField->SetFieldKind(TFieldKind::fkData);
    queryField->SetRequired(false);
  }
  // The inner fields are new and carry no key flags yet.
  ApplyKeyFields();
}

void TNqCachedDBXQuery::ClearFieldDefs() {
  TNqUnidirectionalDBXQuery::ClearFieldDefs();
  FClientDataSet->FieldDefs().Clear();
}

void TNqCachedDBXQuery::ClearFields() {
  TNqUnidirectionalDBXQuery::ClearFields();
  FClientDataSet->Fields().Clear();
}

TUpdateStatus TNqCachedDBXQuery::GetUpdateStatus() { return FClientDataSet->UpdateStatus(); }
int TNqCachedDBXQuery::GetRecordCount() { return FClientDataSet->RecordCount(); }

void TNqCachedDBXQuery::SincronizeFieldList(TStringList* aList) {
  if (aList == nullptr || aList->Count() == 0) return;
  // From the end, so positions in the two lists stay paired.
  for (int i = FClientDataSet->FieldCount() - 1; i >= 0; --i) {
    TField* field = FClientDataSet->Fields()[i];
    if (aList->IndexOf(field->FieldName()) >= 0) continue;
    delete field;
    // Taken by position and not by name, so it relies on both lists having been filled in step.
    if (TField* inner = FQuery->Fields()[i]) delete inner;
  }
}

void TNqCachedDBXQuery::FetchAll() {
  const TBookmark bookmark = FClientDataSet->Bookmark();
  const bool atBeginning = FClientDataSet->Bof();
  // Going to the last row makes the client dataset fetch the packets still missing; the lines
  // below bring the cursor back.
  FClientDataSet->Last();
  if (!bookmark.empty() && FClientDataSet->BookmarkValid(bookmark)) FClientDataSet->GotoBookmark(bookmark);
  // Going to a bookmark clears Bof even on the first row, so a cursor that stood at the beginning
  // is sent there again.
  if (atBeginning && !FClientDataSet->Bof()) FClientDataSet->First();
}

void TNqCachedDBXQuery::SetBookmark(const TBytes& aValue) {
  // Without a packet size there is nothing to fetch bit by bit: the bookmark is valid now or not
  // at all, and then the cursor stays.
  if (FClientDataSet->PacketRecords() <= 0) {
    if (FClientDataSet->BookmarkValid(aValue)) FClientDataSet->GotoBookmark(aValue);
    return;
  }
  // Fetches until the row is there. With packets of 60 and 60 rows loaded, row 130 is found after
  // two more packets. When no further rows come, the loop ends and the cursor is not moved to the
  // bookmark.
  for (;;) {
    try {
      if (FClientDataSet->BookmarkValid(aValue)) {
        FClientDataSet->GotoBookmark(aValue);
        return;
      }
    } catch (...) {
      // Not reachable yet: fetch on.
    }
    if (FClientDataSet->GetNextPacket() == 0) return;
  }
}

int TNqCachedDBXQuery::GetFetchRecordCount() { return FClientDataSet != nullptr ? FClientDataSet->PacketRecords() : 0; }

void TNqCachedDBXQuery::SetFetchRecordCount(int Value) {
  // The packet size is fixed while the dataset is open; set it before opening.
  if (FClientDataSet->Active()) throw Exception(u"O dataset está ativo, feche-o primeiro");
  FClientDataSet->SetPacketRecords(Value);
}

void TNqCachedDBXQuery::SetInternalName(const String& Name) {
  TNqUnidirectionalDBXQuery::SetInternalName(Name);
  // Only the client dataset is renamed here: the provider keeps its name, by which the client
  // dataset finds it.
  FClientDataSet->SetName(Name + u"InternalDataSet");
}

void TNqCachedDBXQuery::SetOrderFields(const String& Fields) {
  constexpr StringView kOrderIndex = u"ix_Order_Default";
  if (FClientDataSet->IndexDefs().IndexOf(kOrderIndex) >= 0) {
    // The index is deselected before it is deleted, since it may be the current one.
    FClientDataSet->SetIndexName(String());
    FClientDataSet->DeleteIndex(String(kOrderIndex));
  }
  // With no fields the old index is gone and none replaces it, so the rows return to their
  // unindexed order.
  if (!Fields.empty()) {
    FClientDataSet->AddIndex(String(kOrderIndex), Fields, TIndexOptions{});
    FClientDataSet->SetIndexName(String(kOrderIndex));
  }
}

void TNqCachedDBXQuery::ApplyUpdates() {
  FLastError.clear();
  const std::shared_ptr<TSQLConnection> connection = FQuery->SQLConnection();
  const bool inTransaction = connection && connection->InTransaction();
  // Read before the apply, because it marks the savepoint level the rows are written under. With 3
  // here and a later savepoint numbered 4, a rollback to 4 leaves these results valid, while a
  // rollback to 3 does not.
  const std::uint64_t serial = connection ? connection->SavepointSerial() : 0;
  FLastErrorObject = nullptr;
  // With 0 allowed errors the apply stops at the first failing record; the handler has then filled
  // FLastError.
  const int errors = FClientDataSet->ApplyUpdates(0);
  if (errors > 0) {
    if (FLastError.empty()) throw Exception(u"TNqCachedDBXQuery.ApplyUpdates");
    RaiseLastError();
  }
  // Following is needed only when something was sent inside a transaction that is still open;
  // otherwise no rollback can take it back.
  if (inTransaction && FClientDataSet->LastApplyResults && connection->InTransaction()) {
    FollowTransaction(connection);
    FApplySerial = serial;
  }
}

void TNqCachedDBXQuery::ApplyRowUpdates(const TBytes& Row, const String& Columns) {
  std::vector<int> columns;
  // The names are resolved before anything is sent, so an unknown one raises with nothing written.
  // With no names the list stays empty and the whole change of the row is sent.
  for (const String& name : SplitFieldNames(Columns)) {
    const int column = FClientDataSet->FieldDefs().IndexOf(name);
    if (column < 0) DatabaseErrorFmt(SFieldNotFound, {name}, FClientDataSet);
    columns.push_back(column);
  }
  FLastError.clear();
  FLastErrorObject = nullptr;
  const std::shared_ptr<TSQLConnection> connection = FQuery->SQLConnection();
  const bool inTransaction = connection && connection->InTransaction();
  const std::uint64_t serial = connection ? connection->SavepointSerial() : 0;
  RowStore::MergeJournal journal;
  // The journal is passed only inside a transaction. Outside one it stays empty, and the block
  // below, which uses the connection, is skipped.
  if (FClientDataSet->ApplyRowUpdates(TMemDataSet::BookmarkRow(Row), columns, inTransaction ? &journal : nullptr) > 0) {
    if (FLastError.empty()) throw Exception(u"TNqCachedDBXQuery.ApplyRowUpdates");
    RaiseLastError();
  }
  // Merged at once, under the serial its row was written at, as CommitUpdates notes a merge.
  if (!journal.empty() && connection->InTransaction()) {
    FollowTransaction(connection);
    FTransactionMerges.push_back({serial, std::move(journal)});
  }
}

void TNqCachedDBXQuery::FollowTransaction(const std::shared_ptr<TSQLConnection>& connection) {
  const std::shared_ptr<TSQLConnection> followed = FTransactionConnection.lock();
  // Already following this connection: registering again would deliver its events twice.
  if (followed == connection) return;
  if (followed) {
    followed->RemoveTransactionListener(this);
    // The old connection no longer reports its rollbacks here, so the journals kept for it have no
    // use.
    FTransactionMerges.clear();
  }
  connection->AddTransactionListener(this);
  FTransactionConnection = connection;
}

void TNqCachedDBXQuery::RaiseLastError() {
  const String message = FormatForeignKeyMessage(FLastError);
  // The object is taken out as it is raised, so it cannot be raised again by a later failure.
  if (std::exception_ptr error = std::exchange(FLastErrorObject, nullptr)) {
    try {
      std::rethrow_exception(error);
    } catch (Exception& e) {
      // Caught by reference and thrown on with a bare throw, so the exception keeps its own class
      // and codes and only its text is replaced by the masked one.
      e.SetMessage(message);
      throw;
    }
  }
  throw EDatabaseError(message);
}

void TNqCachedDBXQuery::CommitUpdates() {
  // A merge inside the followed transaction is noted, so its rollback can undo it, under the
  // serial its rows were written at: a savepoint set between the apply and the merge takes back
  // none of them.
  const bool following = !FTransactionConnection.expired();
  // Kept results carry the serial of their apply. Without them the whole change log is merged,
  // under the serial in force now.
  const std::uint64_t serial = FClientDataSet->LastApplyResults ? FApplySerial : FollowedSavepointSerial();
  RowStore::MergeJournal journal;
  const bool reconciled = FClientDataSet->CommitUpdates(following ? &journal : nullptr);
  // Noted before the failure below is raised, so whatever was merged can still be undone by a
  // rollback.
  if (!journal.empty()) FTransactionMerges.push_back({serial, std::move(journal)});
  if (!reconciled) throw Exception(u"Erro executando TNqCachedDBXQuery.ApplyUpdates");
}

std::uint64_t TNqCachedDBXQuery::FollowedSavepointSerial() const noexcept {
  const std::shared_ptr<TSQLConnection> followed = FTransactionConnection.lock();
  // With no connection followed the serial is 0.
  return followed ? followed->SavepointSerial() : 0;
}

void TNqCachedDBXQuery::TransactionEnded(bool committed) noexcept {
  // The state is emptied before anything else, so the next transaction starts with no connection
  // followed and no merges noted.
  FTransactionConnection.reset();
  std::vector<TTransactionMerge> merges = std::move(FTransactionMerges);
  FTransactionMerges.clear();
  // After a commit the merges stand, and results not yet merged stay marked Applied for a
  // CommitUpdates still to come.
  if (committed) return;
  // Nothing written in the transaction is in the database: results kept for a later merge
  // describe no row any more, and merged changes are pending again.
  if (FClientDataSet->LastApplyResults)
    for (TApplyResult& result : *FClientDataSet->LastApplyResults) result.Applied = false;
  try {
    // Undone newest first: a row merged twice has to pass back through its later state to reach
    // the earlier one.
    for (auto merge = merges.rbegin(); merge != merges.rend(); ++merge)
      FClientDataSet->Store().RestoreMerged(merge->Journal);
  } catch (...) {
    // Only memory can fail here; the transaction has ended whatever this query makes of it.
  }
}

void TNqCachedDBXQuery::SavepointRolledBack(std::uint64_t Serial) noexcept {
  // What was written since the savepoint is not in the database: as for a rollback, but the
  // work before it stays, merged or to be merged.
  if (FApplySerial >= Serial && FClientDataSet->LastApplyResults)
    for (TApplyResult& result : *FClientDataSet->LastApplyResults) result.Applied = false;
  try {
    // Merges are added at the end, so the newest are undone first. With serials 2, 4 and 5 and a
    // rollback to savepoint 4, the entries 5 and 4 are restored and 2 stays.
    while (!FTransactionMerges.empty() && FTransactionMerges.back().Serial >= Serial) {
      FClientDataSet->Store().RestoreMerged(FTransactionMerges.back().Journal);
      FTransactionMerges.pop_back();
    }
  } catch (...) {
    // Only memory can fail here; the savepoint has ended whatever this query makes of it.
  }
}

void TNqCachedDBXQuery::CancelUpdates() {
  // The results are dropped even when there is nothing to cancel.
  if (FClientDataSet->ChangeCount() > 0) FClientDataSet->CancelUpdates();
  // Results of an earlier apply no longer describe the change log.
  FClientDataSet->LastApplyResults.reset();
}

void TNqCachedDBXQuery::UpdateRecordNow(TUpdateKind UpdateKind) { FProvider->ApplyRecordNow(UpdateKind); }

TChangeMark TNqCachedDBXQuery::MarkChanges() { return FClientDataSet->MarkChanges(); }

int TNqCachedDBXQuery::ChangeCount() { return FClientDataSet->ChangeCount(); }

void TNqCachedDBXQuery::RevertRows(const String& Fields, const std::vector<Variant>& Values) {
  FClientDataSet->RevertRows(Fields, Values);
}

std::vector<std::vector<Variant>> TNqCachedDBXQuery::DeletedRows(const String& Fields) {
  return FClientDataSet->DeletedRows(Fields);
}

void TNqCachedDBXQuery::EmptyRows() {
  FClientDataSet->EmptyDataSet();
  // The rows the results described are gone, so a later CommitUpdates must not merge by them.
  FClientDataSet->LastApplyResults.reset();
}

bool TNqCachedDBXQuery::RefreshRows(const String& Fields, const std::vector<Variant>& Values) {
  return FClientDataSet->RefreshRows(Fields, Values, FKeyFields);
}

void TNqCachedDBXQuery::BackToMark(const TChangeMark& Mark) { FClientDataSet->BackToMark(Mark); }

void TNqCachedDBXQuery::DropMark(const TChangeMark& Mark) { FClientDataSet->DropMark(Mark); }

void TNqCachedDBXQuery::SetKeyFields(const String& Value) {
  TNqUnidirectionalDBXQuery::SetKeyFields(Value);
  // The provider asks through this function and so sees the key fields as they are at that moment,
  // not a copy.
  FProvider->SetSourceKeys([this](const String& name) { return IsKeyField(name); });
  UpdateFetchBlobsOnDemandOption();
}

void TNqCachedDBXQuery::SetFetchBlobsOnDemand(bool Value) {
  TNqUnidirectionalDBXQuery::SetFetchBlobsOnDemand(Value);
  UpdateFetchBlobsOnDemandOption();
}

// Reading blobs on demand needs the key, since ReBuildSql finds the row by its key fields. Both
// setters call this, so the key and the wish can be set in either order.
void TNqCachedDBXQuery::UpdateFetchBlobsOnDemandOption() {
  TProviderOptions options = FProvider->Options();
  if (!FKeyFields.empty() && FetchBlobsOnDemand)
    options.Include(TProviderOption::poFetchBlobsOnDemand);
  else
    options.Exclude(TProviderOption::poFetchBlobsOnDemand);
  FProvider->SetOptions(options);
}

bool TNqUnidirectionalDBXQuery::BindDatabase(IDatabase* Database) {
  // Answers false where SetDatabase would raise, and also for null, which SetDatabase takes as a
  // request to detach.
  if (dynamic_cast<TDBXDataBase*>(Database) == nullptr) return false;
  SetDatabase(Database);
  return true;
}

TQuerySavepoint::TQuerySavepoint(IQuery* Query) {
  auto* query = dynamic_cast<TNqUnidirectionalDBXQuery*>(Query);
  std::shared_ptr<TSQLConnection> connection = query != nullptr ? query->InternalQuery()->SQLConnection() : nullptr;
  // With no open transaction, or for another class of query, no savepoint is set: FConnection
  // stays empty, and Rollback and Release do nothing.
  if (!connection || !connection->InTransaction()) return;
  FName = connection->SetSavepoint();
  // Stored last, so if setting the savepoint throws, the object holds no connection.
  FConnection = std::move(connection);
}

void TQuerySavepoint::Rollback() {
  if (!FConnection) return;
  // Moving the connection out empties the member before the call, so a savepoint is ended at most
  // once: a later Rollback or Release does nothing, even if this call throws.
  std::shared_ptr<TSQLConnection> connection = std::move(FConnection);
  connection->RollbackToSavepoint(FName);
}

void TQuerySavepoint::Release() {
  if (!FConnection) return;
  // Emptied first, as in Rollback, so a Rollback after a Release has no effect.
  std::shared_ptr<TSQLConnection> connection = std::move(FConnection);
  connection->ReleaseSavepoint(FName);
}
