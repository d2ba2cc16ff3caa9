/*
 * Adapts the component-based connection, query, dataset, field and parameter classes to the small
 * interfaces of NqDBConnectors. A factory wraps a connection and gives out query and dataset
 * adapters; those in turn make field and parameter adapters that forward to the wrapped objects.
 * Lifetime is the shared concern: a dataset adapter holds a counted reference to the factory or
 * query that keeps its rows, so a caller may drop that one first. Data types are translated in
 * both directions, and a type without a counterpart mostly raises.
 */
#include "framework/data/NqDBNqLibConnectors.h"

#include "framework/data/NqQuery.h"
#include "framework/data/NqDataSet.h"
#include "framework/data/NqField.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqServerConnection.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

using NqDBConnectors::TDatabaseKind;
using NqDBConnectors::TDataType;

namespace {

// A new query owned by owner (nullptr: by the caller).
TNqQuery* NewQuery(TComponent* owner) { return new TNqQuery(owner); }

// A counted reference to an adapter that is held through interfaces; nullptr for one that is
// not counted (made on the stack), which must not be freed by a reference.
IPtr<IInterface> KeepAlive(TInterfacedObject* adapter) {
  // A count of zero means no interface reference exists yet. Taking one here and dropping it later
  // would bring the count back to zero and delete an object that lives on the stack.
  return adapter->RefCount() > 0 ? IPtr<IInterface>(adapter) : IPtr<IInterface>();
}

// Marked noreturn, so callers can use the index or pointer after the check without another branch.
// An index of -1 gives "List index out of bounds (-1)".
[[noreturn]] void RaiseIndexOutOfBounds(int index) {
  throw EListError(Format(u"List index out of bounds (%d)", {index}));
}

}  // namespace

// ---- TNqLibFactory

TNqLibFactory::TNqLibFactory(TNqServerConnection* Database)
    : FDatabase(Database), FDatasetsOwner(std::make_unique<TComponent>(nullptr)) {}

// The owner component goes here and takes the queries opened by DatasetForSQL with it.
TNqLibFactory::~TNqLibFactory() = default;

TDatabaseKind TNqLibFactory::DatabaseKind() {
  // The connection's dkInterbase is reported as dkFirebird; kinds other than the two named become
  // dkUnknown.
  switch (FDatabase->DatabaseKind()) {
    case TNqDatabaseKind::dkInterbase:
      return TDatabaseKind::dkFirebird;
    case TNqDatabaseKind::dkMSSQL:
      return TDatabaseKind::dkMSSQL;
    default:
      return TDatabaseKind::dkUnknown;
  }
}

IPtr<NqDBConnectors::IDataSet> TNqLibFactory::DatasetForSQL(const String& SQL) {
  // The unique_ptr covers the steps up to release(): if Open throws, the query is freed at once
  // and not left with the owner.
  std::unique_ptr<TNqQuery> query(NewQuery(FDatasetsOwner.get()));
  query->SetServer(FDatabase);
  query->SQL()->SetText(SQL);
  query->Open();
  // From here the owner component keeps the query until the factory goes.
  return IPtr<NqDBConnectors::IDataSet>(new TNqLibDataset(query.release(), KeepAlive(this)));
}

void TNqLibFactory::StartTransaction() {
  // A transaction can be asked for before the first query, so a closed connection is opened here.
  if (!FDatabase->Connected()) FDatabase->Open();
  FDatabase->StartTransaction();
}

void TNqLibFactory::SetFetchAll(bool aValue) { FDatabase->SetFetchAll(aValue); }
bool TNqLibFactory::InTransaction() { return FDatabase->InTransaction(); }
void TNqLibFactory::Commit() { FDatabase->Commit(); }
void TNqLibFactory::RollBack() { FDatabase->Rollback(); }

int TNqLibFactory::ExecSQL(const String& SQL) {
  // Unlike in DatasetForSQL the query is not released, so it is freed on return, also when the
  // statement fails.
  std::unique_ptr<TNqQuery> query(NewQuery(FDatasetsOwner.get()));
  query->SetServer(FDatabase);
  query->SQL()->SetText(SQL);
  query->ExecSQL();
  return 0;
}

IPtr<NqDBConnectors::IQuery> TNqLibFactory::Query() {
  IPtr<TNqLibQuery> query(new TNqLibQuery);
  // The query gets its connection by name, whereas DatasetForSQL and ExecSQL pass the connection
  // object itself.
  query->Query()->SetConnectionName(FDatabase->ConnectionName());
  return query;
}

void TNqLibFactory::Open() { FDatabase->Open(); }
void TNqLibFactory::Close() { FDatabase->Close(); }

// ---- TNqLibQuery

TNqLibQuery::TNqLibQuery() : FQuery(NewQuery(nullptr)), FDonoDaQuery(true) {}

// Wraps a query that stays the caller's. It is not deleted here, so it has to outlive this adapter
// and the datasets opened from it.
TNqLibQuery::TNqLibQuery(TNqQuery* Query) : FQuery(Query), FDonoDaQuery(false) {}

TNqLibQuery::~TNqLibQuery() {
  // The parameter adapters point into the query's collection: drop them first.
  FParams.clear();
  if (FDonoDaQuery) delete FQuery;
}

void TNqLibQuery::SetSQL(const String& S) {
  // New SQL rebuilds the query's parameters, so adapters for the old ones are dropped first.
  // Callers have to fetch their parameters again after SetSQL.
  FParams.clear();
  FQuery->SQL()->SetText(S);
}

// The list's text ends with a line break, which Trim takes off.
String TNqLibQuery::GetSQL() { return Trim(FQuery->SQL()->Text()); }

void TNqLibQuery::Prepare() { FQuery->Prepare(); }
void TNqLibQuery::Unprepare() { FQuery->UnPrepare(); }

int TNqLibQuery::ExecSQL() {
  try {
    FQuery->ExecSQL();
  } catch (Exception& e) {
    // Adds the statement to the message in place; the bare throw keeps the class, so
    // ENqViolationOfForeignKey can still be caught.
    e.SetMessage(e.Message() + u"\r\nSQL: " + GetSQL());
    throw;
  }
  return 0;
}

void TNqLibQuery::FillParams() {
  // Adapters are made on first use and then kept, so repeated calls return the same object and the
  // type it recorded. SetSQL empties the list, which makes the next call build it again.
  if (!FParams.empty()) return;
  TNqParams* params = FQuery->Params();
  for (int i = 0; i < params->Count(); ++i) FParams.emplace_back(new TNqLibParam(params->Items(i)));
}

IPtr<NqDBConnectors::IParam> TNqLibQuery::ParamByName(const String& Name) {
  FillParams();
  // The first match wins, ignoring case: "id" finds "ID".
  for (const IPtr<NqDBConnectors::IParam>& param : FParams)
    if (AnsiSameText(param->Name(), Name)) return param;
  throw Exception(Format(u"Parameter '%s' not found", {Name}));
}

IPtr<NqDBConnectors::IParam> TNqLibQuery::Param(int Index) {
  FillParams();
  if (Index < 0 || Index >= static_cast<int>(FParams.size())) RaiseIndexOutOfBounds(Index);
  return FParams[static_cast<std::size_t>(Index)];
}

int TNqLibQuery::ParamCount() {
  FillParams();
  return static_cast<int>(FParams.size());
}

IPtr<NqDBConnectors::IDataSet> TNqLibQuery::Open() {
  // The adapter wraps this query's own dataset rather than a copy, so results of two Open calls
  // share one cursor.
  FQuery->Open();
  return IPtr<NqDBConnectors::IDataSet>(new TNqLibDataset(FQuery, KeepAlive(this)));
}

// ---- TNqLibDataset

TNqLibDataset::TNqLibDataset(TNqDataSet* DataSet, IPtr<IInterface> keepAlive)
    : FDataSet(DataSet), FKeepAlive(std::move(keepAlive)) {}

IPtr<NqDBConnectors::IField> TNqLibDataset::GetField(int Index) {
  TNqField* field = FDataSet->Fields()->GetField(Index);
  if (field == nullptr) RaiseIndexOutOfBounds(Index);
  // The field adapter is given the field only, without the keep-alive reference, so the dataset
  // adapter has to be held while the field is in use.
  return IPtr<NqDBConnectors::IField>(new TNqLibField(field));
}

bool TNqLibDataset::Bof() { return FDataSet->Bof(); }
bool TNqLibDataset::Eof() { return FDataSet->Eof(); }

IPtr<NqDBConnectors::IField> TNqLibDataset::FieldByName(const String& FieldName) {
  return IPtr<NqDBConnectors::IField>(new TNqLibField(FDataSet->FieldByName(FieldName)));
}

IPtr<NqDBConnectors::IField> TNqLibDataset::FindField(const String& FieldName) {
  TNqField* field = FDataSet->FindField(FieldName);
  // A missing field is an ordinary answer here and gives an empty pointer; FieldByName is the
  // variant that raises.
  if (field == nullptr) return nullptr;
  return IPtr<NqDBConnectors::IField>(new TNqLibField(field));
}

void TNqLibDataset::First() { FDataSet->First(); }
void TNqLibDataset::Next() { FDataSet->Next(); }
bool TNqLibDataset::Active() { return FDataSet->Active(); }
int TNqLibDataset::FieldCount() { return FDataSet->FieldCount(); }
void TNqLibDataset::Close() { FDataSet->Close(); }
bool TNqLibDataset::IsEmpty() { return FDataSet->IsEmpty(); }

// ---- TNqLibField

String TNqLibField::AsString() { return FField->AsString(); }
int TNqLibField::AsInteger() { return FField->AsInteger(); }
double TNqLibField::AsFloat() { return FField->AsFloat(); }
TDateTime TNqLibField::AsDateTime() { return FField->AsDateTime(); }
String TNqLibField::FieldName() { return FField->FieldName(); }
bool TNqLibField::IsNull() { return FField->IsNull(); }
Variant TNqLibField::Value() { return FField->Value(); }

// Booleans and auto-increment fields count as integers. Memo is not among the results: a blob
// field reports dtBlob whatever it holds. Field types not listed raise.
TDataType TNqLibField::DataType() {
  switch (FField->DataType()) {
    case TNqFieldType::ftString:
      return TDataType::dtString;
    case TNqFieldType::ftInteger:
    case TNqFieldType::ftBoolean:
    case TNqFieldType::ftAutoInc:
      return TDataType::dtInteger;
    case TNqFieldType::ftFloat:
      return TDataType::dtFloat;
    case TNqFieldType::ftDateTime:
      return TDataType::dtDateTime;
    case TNqFieldType::ftBlob:
      return TDataType::dtBlob;
    case TNqFieldType::ftLargeInt:
      return TDataType::dtLargeInt;
    default:
      throw Exception(u"TNqLibField.DataType DataType desconhecido");
  }
}

// ---- TNqLibParam

String TNqLibParam::GetAsBlob() {
  // Each byte becomes one character through Windows-1252; SetAsBlob converts back the same way.
  const TBytes bytes = FParam->AsBlob();
  return Win1252ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TDateTime TNqLibParam::GetAsDateTime() { return FParam->AsDateTime(); }
double TNqLibParam::GetAsFloat() { return FParam->AsFloat(); }
int TNqLibParam::GetAsInteger() { return FParam->AsInteger(); }
String TNqLibParam::GetAsString() { return FParam->AsString(); }
String TNqLibParam::GetAsMemo() { return FParam->AsMemo(); }
// Answers from the type recorded by SetDataType on this adapter, not from the wrapped parameter,
// which holds ftBlob for blob and memo alike.
TDataType TNqLibParam::GetDataType() { return FDataType; }

void TNqLibParam::SetAsBlob(const String& Value) {
  SetDataType(TDataType::dtBlob);
  // An empty string makes the parameter null, not a blob of length zero; the recorded type stays
  // dtBlob.
  if (Value.empty()) {
    FParam->Clear();
    return;
  }
  const RawByteString bytes = StringToWin1252(Value);
  FParam->SetAsBlob(TBytes(bytes.begin(), bytes.end()));
}

void TNqLibParam::SetAsDateTime(TDateTime Value) {
  // As in the other setters, the type is set before the value, so GetDataType agrees with what is
  // stored.
  SetDataType(TDataType::dtDateTime);
  FParam->SetAsDateTime(Value);
}

void TNqLibParam::SetAsFloat(double Value) {
  SetDataType(TDataType::dtFloat);
  FParam->SetAsFloat(Value);
}

void TNqLibParam::SetAsInteger(int Value) {
  SetDataType(TDataType::dtInteger);
  FParam->SetAsInteger(Value);
}

void TNqLibParam::SetAsString(const String& Value) {
  SetDataType(TDataType::dtString);
  FParam->SetAsString(Value);
}

void TNqLibParam::SetAsMemo(const String& Value) {
  SetDataType(TDataType::dtMemo);
  FParam->SetAsMemo(Value);
}

void TNqLibParam::SetDataType(TDataType Value) {
  TNqFieldType type;
  // The type is worked out before anything is stored, so an unsupported one, such as dtLargeInt or
  // dtUnknown, raises and leaves both the parameter and FDataType as they were.
  switch (Value) {
    case TDataType::dtString:
      type = TNqFieldType::ftString;
      break;
    case TDataType::dtInteger:
      type = TNqFieldType::ftInteger;
      break;
    case TDataType::dtDateTime:
      type = TNqFieldType::ftDateTime;
      break;
    case TDataType::dtFloat:
      type = TNqFieldType::ftFloat;
      break;
    case TDataType::dtBlob:
    case TDataType::dtMemo:
      type = TNqFieldType::ftBlob;
      break;
    default:
      throw Exception(u"TDBParam.SetDataType DataType desconhecido");
  }
  FParam->SetDataType(type);
  FDataType = Value;
}

String TNqLibParam::Name() { return FParam->Name(); }
bool TNqLibParam::IsNull() { return FParam->IsNull(); }
void TNqLibParam::Clear() { FParam->Clear(); }

void TNqLibParam::CopyValue(const IPtr<NqDBConnectors::IParam>& Param) {
  // A null has no value to read, but its type is still carried over: a null dtInteger arrives as a
  // null dtInteger. A null whose type is dtUnknown raises in SetDataType.
  if (Param->IsNull()) {
    SetDataType(Param->GetDataType());
    Clear();
    return;
  }
  // Getter and setter are paired by the source's type, and each setter also records that type
  // here.
  switch (Param->GetDataType()) {
    case TDataType::dtString:
      SetAsString(Param->GetAsString());
      break;
    case TDataType::dtInteger:
      SetAsInteger(Param->GetAsInteger());
      break;
    case TDataType::dtDateTime:
      SetAsDateTime(Param->GetAsDateTime());
      break;
    case TDataType::dtFloat:
      SetAsFloat(Param->GetAsFloat());
      break;
    case TDataType::dtBlob:
      SetAsBlob(Param->GetAsBlob());
      break;
    case TDataType::dtMemo:
      SetAsMemo(Param->GetAsMemo());
      break;
    default:
      throw Exception(u"TDBParam.CopyValue DataType desconhecido.");
  }
}

void TNqLibParam::LoadFromFile(const String& FileName, NqDBConnectors::TBlobType BlobType) {
  // Comes before the read, so a type that SetDataType refuses raises without touching the file. An
  // empty file loaded as dtBlob ends as null through SetAsBlob.
  SetDataType(BlobType);
  const String text = Win1252ToString(ReadFileBytes(FileName));
  if (BlobType == TDataType::dtBlob)
    SetAsBlob(text);
  else if (BlobType == TDataType::dtMemo)
    SetAsMemo(text);
}
