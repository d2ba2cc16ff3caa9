/*
 * Runs a dataset's SQL through a back-end query object and keeps the two in step. A change to the
 * SQL list goes to the back end, whose parameter descriptions then rebuild the parameter
 * collection; without a connection that rebuild waits for Loaded(). Opening and ExecSQL go through
 * CheckServer, which connects a closed connection, before the back end does the work. Their
 * failures leave with the object's identity and the SQL added, after the values of parameters
 * named like secrets are masked.
 */
#include "framework/data/NqCustomQuery.h"

#include <vector>

#include "framework/data/NqDataSource.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLCursor.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"
#include "platform/SecretText.h"
#include "platform/SqlParamScanner.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// Runs the cursor's timer step when the operation ends, whichever way it ends.
struct SQLCursorScope {
  SQLCursorScope() { SQLCursorBeforeQuery(); }
  ~SQLCursorScope() { StartSQLCursorTimer(); }
  SQLCursorScope(const SQLCursorScope&) = delete;
  SQLCursorScope& operator=(const SQLCursorScope&) = delete;
};

// How a parameter shows in SQLWithParams.
String ParamValueText(const TNqParam* param) {
  try {
    // The null test comes before the secret test, so a secret parameter without a value shows as
    // (null), not as '***'.
    if (!param->IsLinked() || param->IsNull()) return u"(null)";
    if (IsSecretName(param->Name())) return u"'***'";
    return QuotedStr(param->AsString());
  } catch (const Exception&) {
    // Only a log or message text is being made: a value that cannot be read shows as null.
    return u"(null)";
  }
}

}  // namespace

bool IsForeignKeyViolation(const String& message) {
  return StartsStr(u"violation of FOREIGN KEY constraint", message) ||
         ContainsStr(message, u"conflitou com a restrição do REFERENCE") ||
         ContainsStr(message, u"conflicted with the REFERENCE constraint");
}

// ---- life

TNqCustomQuery::TNqCustomQuery(TComponent* owner, IPtr<IQuery> internalQuery)
    : TNqDataSet(owner),
      FInternalQuery(std::move(internalQuery)),
      FKeyParams(std::make_unique<TStringList>()),
      FSQL(std::make_unique<TStringList>()),
      FParams(std::make_unique<TNqParams>(this)) {
  // Required here because the other methods use FInternalQuery without testing it.
  if (!FInternalQuery) throw Exception(u"TNqCustomQuery: query interna não informada");
  // Edits made straight on the SQL() list arrive here. SetSQL raises FCopyingSQL while it copies,
  // so a copy of many lines does not run SQLChanged for each change.
  FSQL->OnChange = [this](TObject*) {
    if (!FCopyingSQL) SQLChanged();
  };
  CheckListener();
  UpdateDataSources();
}

TNqCustomQuery::~TNqCustomQuery() {
  // Unbind first: the connection must not call back into a half-destroyed query.
  SetServer(nullptr);
  if (FDataSource != nullptr) FDataSource->RemoveFreeNotification(this);
  FSQL->OnChange = nullptr;
  // No event reaches this query from here on (a destroyed dataset fires no close events).
  ReleaseListener();
  // An exception must not leave a destructor, so a failing close is swallowed.
  try {
    if (FInternalQuery->GetActive()) FInternalQuery->SetActive(false);
  } catch (...) {
    // The back end drops its cursor with its object anyway.
  }
  // The parameters hold links into the back-end query, so they go before it.
  FParams.reset();
  FInternalQuery = nullptr;
}

void TNqCustomQuery::Loaded() {
  // Read now, because TComponent::Loaded() below clears the mark.
  const bool wasLoading = HasState(csLoading);
  const bool designing = HasState(csDesigning) || (Owner() != nullptr && Owner()->HasState(csDesigning));
  if (!designing && GetServer() == nullptr) {
    TNqServerConnection* current = DefaultServerConnection();
    const String wanted = Trim(ConnectionName());
    // A query without a connection name takes the current connection. One with a name takes it
    // only if the names match, ignoring case and outer blanks: " main " matches "MAIN", but
    // "other" leaves the query unbound.
    if (current != nullptr && (wanted.empty() || AnsiSameText(Trim(current->ConnectionName()), wanted)))
      SetServer(current);
  }
  // SQLChanged counted the SQL changes made without a connection. Parameters already in the
  // collection are kept with their settings, and LinkParams joins them to the back end; only an
  // empty collection is built from the back end's descriptions.
  if (FLoadParamsNeeded > 0) {
    FInternalQuery->SetSql(String());
    FInternalQuery->SetSql(FSQL->Text());
    if (FParams->Count() == 0) BuildParams();
    FLoadParamsNeeded = 0;
  }
  LinkParams();
  // Clears the loading mark. A query just read from a form prepares its fields when it opens.
  TComponent::Loaded();
  // Reached with the mark already off only when Loaded() is called outside form reading.
  if (!wasLoading) PrepareFields();
}

void TNqCustomQuery::SetName(const String& newName) {
  TNqDataSet::SetName(newName);
  FInternalQuery->SetInternalName(newName);
}

void TNqCustomQuery::Notification(TComponent* component, TOperation operation) {
  TNqDataSet::Notification(component, operation);
  // The data source is not owned; without this the pointer would dangle once it is destroyed.
  if (operation == opRemove && component != nullptr && component == FDataSource) FDataSource = nullptr;
}

// ---- SQL and parameters

TStrings* TNqCustomQuery::SQL() const { return FSQL.get(); }

void TNqCustomQuery::SetSQL(TStrings* value) {
  if (value != FSQL.get()) {
    // Holds back the OnChange handler, so the whole copy ends in the single SQLChanged below. If
    // the copy throws, the flag is lowered again and SQLChanged does not run. Passing the query's
    // own list skips the copy and only runs SQLChanged.
    FCopyingSQL = true;
    try {
      if (value != nullptr)
        FSQL->Assign(value);
      else
        FSQL->Clear();
    } catch (...) {
      FCopyingSQL = false;
      throw;
    }
    FCopyingSQL = false;
  }
  SQLChanged();
}

void TNqCustomQuery::SQLChanged() {
  // While a form is being read the dataset is not closed; only the text is passed on.
  if (!HasState(csLoading)) Close();
  FInternalQuery->SetSql(FSQL->Text());
  if (GetServer() != nullptr)
    BuildParams();
  else
    ++FLoadParamsNeeded;
}

void TNqCustomQuery::BuildParams() {
  // Old parameters go with their values, so values have to be assigned after the last change to
  // the SQL.
  FParams->Clear();
  const int count = FInternalQuery->GetParamCount();
  for (int i = 0; i < count; ++i) {
    const TParamInfo info = FInternalQuery->GetParamInfo(i);
    TNqParam* param = FParams->AddParam();
    // Set before the link, so nothing is pushed back.
    param->SetName(info.Name);
    param->SetDataType(FieldInfoTypeToNqFieldType(info.DataType));
    param->SetParamType(info.ParamType);
    param->SetPrecision(info.Precision);
    param->SetNumericScale(info.NumericScale);
    param->SetSize(info.Size);
    param->SetQueryInterface(FInternalQuery);
    // The link is made last, once name, type and sizes are in place.
    param->SetParamLink(FInternalQuery->Param(i));
  }
}

void TNqCustomQuery::LinkParams() {
  for (int i = 0; i < FParams->Count(); ++i) {
    TNqParam* param = FParams->Items(i);
    // Matched by name, not by position. Here the settings go from the collection to the back end,
    // the opposite direction to BuildParams.
    param->SetParamLink(FInternalQuery->FindParam(param->Name()));
    param->SetQueryInterface(FInternalQuery);
    param->PushSettings();
  }
}

void TNqCustomQuery::SetParams(TNqParams* value) { FParams->AssignValues(value); }

TNqParam* TNqCustomQuery::ParamByName(const String& name) const { return FParams->ParamByName(name); }

bool TNqCustomQuery::ParamCheck() { return FInternalQuery->GetParamCheck(); }

void TNqCustomQuery::SetParamCheck(bool value) { FInternalQuery->SetParamCheck(value); }

String TNqCustomQuery::SQLWithParams() const {
  // With a parameter ID of value 7 and no parameter X, "select :ID, :X" becomes "select '7', :X":
  // an unknown name is copied as it stands.
  const String text = RemoveLineBreaks(FSQL->Text());
  String result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u':') {
      result.push_back(text[i++]);
      continue;
    }
    // Takes the longest run of name characters, so ":ID2" is not read as ID followed by "2". A
    // colon with no name after it leaves end at i + 1 and is copied alone, so the loop moves on by
    // at least one character.
    std::size_t end = i + 1;
    while (end < text.size() && IsSqlParamNameChar(text[end])) ++end;
    const TNqParam* param = end > i + 1 ? FParams->FindParam(text.substr(i + 1, end - i - 1)) : nullptr;
    if (param != nullptr)
      result += ParamValueText(param);
    else
      result.append(text, i, end - i);
    i = end;
  }
  return result;
}

// ---- table settings

TStrings* TNqCustomQuery::KeyParams() const { return FKeyParams.get(); }

void TNqCustomQuery::SetKeyParams(TStrings* value) {
  // Assigning the list to itself changes nothing; nullptr clears it.
  if (value == FKeyParams.get()) return;
  if (value != nullptr)
    FKeyParams->Assign(value);
  else
    FKeyParams->Clear();
}

void TNqCustomQuery::SetTableName(const String& value) {
  FTableName = value;
  FInternalQuery->SetTableName(value);
}

String TNqCustomQuery::GetAliasOrTableName() const { return FTableAlias.empty() ? FTableName : FTableAlias; }

String TNqCustomQuery::GetTableNameAndAlias() const {
  // Table "ORDERS" with alias "O" gives "ORDERS O"; with alias "ORDERS", or none, it gives
  // "ORDERS".
  if (!FTableAlias.empty() && FTableAlias != FTableName) return FTableName + u" " + FTableAlias;
  return FTableName;
}

void TNqCustomQuery::SetDataSource(TNqDataSource* value) {
  if (value == FDataSource) return;
  // The free notification follows the pointer: taken back from the old source and asked of the new
  // one, so that Notification can clear FDataSource.
  if (FDataSource != nullptr) FDataSource->RemoveFreeNotification(this);
  FDataSource = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TNqCustomQuery::MountSQL(TNqOnMountSQLPhase phase, bool nearest, String& sql) {
  if (OnMountSQL) OnMountSQL(this, phase, nearest, sql);
}

void TNqCustomQuery::DoGetFieldValues(TNqField* field, TStrings* list) {
  if (OnGetFieldValues) OnGetFieldValues(this, field, list);
}

// ---- running

String TNqCustomQuery::ErrorContext(const String& operation) const {
  // What the code pasted into its SQL is shown, secrets masked.
  return u"\r\nNo objeto: " + ComponentIdentity(this) + u"." + operation + u"\r\nSQL original: " +
         MaskSecretValues(FSQL->Text()) + u"\r\nSQL traduzido: " + MaskSecretValues(SQLWithParams());
}

String TNqCustomQuery::MaskSecretValues(const String& text) const {
  // Collects the current values of the secret parameters, so MaskSecrets can also find them where
  // a server message or pasted SQL repeats them. Unlinked and null parameters have no value to
  // hide.
  std::vector<String> values;
  for (int i = 0; i < FParams->Count(); ++i) {
    const TNqParam* param = FParams->Items(i);
    if (!IsSecretName(param->Name())) continue;
    try {
      if (param->IsLinked() && !param->IsNull()) values.push_back(param->AsString());
    } catch (const Exception&) {
      // A value without a text form cannot be quoted by the server either.
    }
  }
  return MaskSecrets(text, values);
}

void TNqCustomQuery::Open() {
  // Declared outside the try block, so its destructor runs after the handler has finished its
  // logging as well as after success.
  SQLCursorScope cursor;
  try {
    TNqDataSet::Open();
    // Success is logged on the main thread only; a failure below is logged on whichever thread it
    // happens.
    if (IsLogEnabled() && OnMainThread())
      WriteLog(MaskSecretValues(ObjectIdentity(this) + u".Open(" + SQLWithParams() + u")"));
  } catch (Exception& e) {
    // Masked before it is used, so both the log line and the message passed on carry the masked
    // text.
    const String message = MaskSecretValues(e.Message());
    if (IsLogEnabled())
      WriteLog(MaskSecretValues(u"ERROR!!! " + ObjectIdentity(this) + u".Open(" + SQLWithParams() + u") ----> " +
                                e.ClassName() + u":" + RemoveLineBreaks(message)));
    // The exception is changed in place and thrown again with a bare throw, so callers can still
    // catch it by its own class.
    e.SetMessage(ComContexto(message, ErrorContext(u"Open")));
    throw;
  }
}

void TNqCustomQuery::ExecSQL() {
  SQLCursorScope cursor;
  try {
    // Has to come before the BeforeWrite test, which uses the server pointer without a null check.
    // BeforeWrite can still stop the statement by raising.
    CheckServer();
    if (TNqServerConnection* server = GetServer(); server->BeforeWrite) server->BeforeWrite(this);
    FInternalQuery->ExecSql();
    if (IsLogEnabled()) WriteLog(MaskSecretValues(ObjectIdentity(this) + u".ExecSql(" + SQLWithParams() + u")"));
  } catch (Exception& e) {
    const String message = MaskSecretValues(e.Message());
    if (IsLogEnabled())
      WriteLog(MaskSecretValues(u"ERROR!!! " + ObjectIdentity(this) + u".ExecSQL(" + SQLWithParams() + u") ----> " +
                                e.ClassName() + u" : " + RemoveLineBreaks(message)));
    const String extended = ComContexto(message, ErrorContext(u"ExecSQL"));
    // A foreign-key refusal is the one failure that changes class here; the new exception carries
    // the same extended message. Other errors keep theirs.
    if (IsForeignKeyViolation(extended)) throw ENqViolationOfForeignKey(extended);
    e.SetMessage(extended);
    throw;
  }
}

void TNqCustomQuery::Prepare() { FInternalQuery->Prepare(); }
void TNqCustomQuery::UnPrepare() { FInternalQuery->UnPrepare(); }
int TNqCustomQuery::RowsAffected() { return FInternalQuery->RowsAffected(); }

bool TNqCustomQuery::IsQueryEmpty() const { return Bof() && Eof(); }

void TNqCustomQuery::CheckServer() {
  // The handler runs before GetServer() is read, so a connection it binds is the one used below.
  if (BeforeUseServer) BeforeUseServer(this);
  TNqServerConnection* server = GetServer();
  if (server == nullptr) throw ENqServerMissing(ComponentIdentity(this) + u" Server is Missing");
  // A connection being destroyed closes its datasets: it is not connected again for that.
  if (!server->Connected() && !server->HasState(csDestroying)) server->Open();
}

void TNqCustomQuery::AssignParamsFromDataSource() {
  // Without a data source, or with one that has no dataset, the parameters keep their values.
  if (FDataSource == nullptr || FDataSource->DataSet() == nullptr) return;
  TNqDataSet* source = FDataSource->DataSet();
  for (int i = 0; i < FParams->Count(); ++i) {
    TNqParam* param = FParams->Items(i);
    // A parameter with no field of its name is left as it is, so values set by hand can be mixed
    // with values from the source.
    if (TNqField* field = source->FindField(param->Name())) param->AssignField(field);
  }
}

void TNqCustomQuery::PrepareActivation(bool) {
  // Opening needs a live connection first, then the values of the source's current record.
  CheckServer();
  AssignParamsFromDataSource();
}

void TNqCustomQuery::PrepareFieldDefs() {
  CheckServer();
  AssignParamsFromDataSource();
}

bool TNqCustomQuery::OpenErrorSQL(String& sqlText) const {
  sqlText = MaskSecretValues(FSQL->Text());
  return true;
}

IDataSet* TNqCustomQuery::DataSet() const { return FInternalQuery.get(); }

TDataSet* TNqCustomQuery::GetInternalDataSet() { return FInternalQuery->GetDataSet(); }

int TNqCustomQuery::GetRecordCount() {
  if (IsLogEnabled()) WriteLog(ObjectIdentity(this) + u".GetRecordCount");
  // No rows are counted at this level; the result is 0 whatever the dataset holds.
  return 0;
}

TUpdateStatus TNqCustomQuery::GetUpdateStatus() { return FInternalQuery->GetUpdateStatus(); }

int TNqCustomQuery::GetRecNo() { return FInternalQuery->GetRecNo(); }

void TNqCustomQuery::SetRecNo(int value) { FInternalQuery->SetRecNo(value); }

// ---- the connection's executor

void ExecSQLOnConnection(TNqServerConnection* connection, const String& sql) {
  std::unique_ptr<TNqQuery> query(new TNqQuery(nullptr));
  // Bound before the text is set, so SQLChanged builds the parameters at once instead of putting
  // them off until Loaded().
  query->SetServer(connection);
  query->SQL()->SetText(sql);
  query->ExecSQL();
}
