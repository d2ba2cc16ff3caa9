/*
 * Adds master/detail handling, cached-update cascades, key lookups and on-demand blob statements
 * to TNqCustomQuery. SetMasterSource registers a query in its master's FDetailList, and the open,
 * apply, commit, cancel and delete cascades walk that list recursively. OpenKeyFields mounts the
 * SELECT from the fields, the key parameters and the master's values, while DoFilterRecord hides
 * the rows that do not belong to the master's current row. Cascades on one connection share its
 * fIndent counter, which tells the outermost call from the nested ones.
 */
#include "framework/data/NqQuery.h"

#include <algorithm>
#include <optional>

#include "framework/backend/NqDBXQuery.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqServerConnection.h"
#include "framework/backend/VtSQLParser.h"
#include "framework/system/NqClasse.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

// Runs at the very start of DoBeforeOpen for every TNqQuery, ahead of the base class's own
// handling; null means no hook.
TNqQueryBeforeOpenHook QueryBeforeOpenHook = nullptr;

namespace {

// The unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
// current tick of 0x10 give 32ms.
String ElapsedText(std::uint32_t start) { return IntToStr(static_cast<std::uint32_t>(GetTickCount() - start)) + u"ms"; }

// The back end reports a foreign-key refusal of the database with "Master record missing " in
// front of the server's text; behind it the rule of ExecSQL decides.
bool IsForeignKeyRefusal(const String& message) {
  constexpr StringView backEndPrefix = u"Master record missing ";
  return IsForeignKeyViolation(StartsStr(backEndPrefix, message) ? message.substr(backEndPrefix.size()) : message);
}

String MissingFieldMessage(const TComponent* owner, const String& fieldName) {
  return owner->Name() + u": Campo \"" + fieldName + u"\" não encontrado!";
}

// The key value of the row whose blobs are re-read, as an SQL literal. Integers of every width
// stay integers and date-times keep their milliseconds, so the literal names the same row the
// key does.
String BlobKeyLiteral(const TNqField* field) {
  switch (field->DataType()) {
    case TNqFieldType::ftInteger:
    case TNqFieldType::ftAutoInc:
    case TNqFieldType::ftLargeInt:
      return IntToStr(field->AsLargeInt());
    case TNqFieldType::ftFloat:
      return FloatToSQL(field->AsFloat());
    case TNqFieldType::ftDateTime: {
      const TFormatSettings settings;  // ':' between the time parts whatever the process uses
      return QuotedStr(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", field->AsDateTime(), settings));
    }
    default:
      // Texts, and any other type the server converts from its text.
      return QuotedStr(field->AsString());
  }
}

}  // namespace

// ---- life

TNqQuery::TNqQuery(TComponent* owner) : TNqCustomQuery(owner, DBFactory().GetQuery()) {
  // FKeyFields is still empty here, so this sends False; SetKeyFields and SetFetchBlobsOnDemand
  // send the effective value again later.
  InternalQuery()->SetFetchBlobsOnDemand(FetchBlobsOnDemand());
  UpdateDataSources();
  UpdateFiltered(true);
}

TNqQuery::~TNqQuery() {
  FResultQuery.reset();
  // The component teardown tells masters and details through their notifications; this only
  // covers links whose notification was already removed.
  LeaveMaster();
  for (TNqQuery* detail : FDetailList)
    if (detail->FMasterQuery == this) detail->FMasterQuery = nullptr;
  FDetailList.clear();
}

void TNqQuery::Notification(TComponent* component, TOperation operation) {
  TNqCustomQuery::Notification(component, operation);
  if (operation != opRemove || component == nullptr) return;
  // The data source and the query behind it are separate components and can be freed one without
  // the other, so each pointer is cleared by its own test. Losing the source also takes this query
  // off the master's list.
  if (component == FMasterSource) {
    FMasterSource = nullptr;
    LeaveMaster();
  }
  if (component == FMasterQuery) FMasterQuery = nullptr;
  // Erases by pointer comparison only, so a component that was never a detail changes nothing.
  FDetailList.erase(std::remove(FDetailList.begin(), FDetailList.end(), component), FDetailList.end());
}

// ---- settings

bool TNqQuery::FetchBlobsOnDemand() const {
  // The effective value, not the stored wish: re-reading a row's blobs needs a table and a key to
  // find the row.
  return FFetchBlobsOnDemand && !FKeyFields.empty() && !TableName().empty();
}

void TNqQuery::SetFetchBlobsOnDemand(bool value) {
  if (value && FKeyFields.empty()) throw Exception(u"FetchBlobsOnDemand requer KeyFields preenchido.");
  FFetchBlobsOnDemand = value;
  InternalQuery()->SetFetchBlobsOnDemand(FetchBlobsOnDemand());
}

TNqQuery* TNqQuery::MasterQuery() const {
  if (FMasterSource == nullptr) return nullptr;
  // QueryOfComponent raises for a dataset of another class and only accepts TNqQuery.
  return dynamic_cast<TNqQuery*>(QueryOfComponent(FMasterSource));
}

void TNqQuery::LeaveMaster() {
  if (FMasterQuery == nullptr) return;
  auto& list = FMasterQuery->FDetailList;
  // Both sides of the link are undone together: a pointer left in the master's list would still be
  // followed by its cascades.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  FMasterQuery = nullptr;
}

void TNqQuery::SetMasterSource(TNqDataSource* value) {
  // Checked first: a refused source changes nothing.
  TNqQuery* master = value != nullptr ? dynamic_cast<TNqQuery*>(QueryOfComponent(value)) : nullptr;
  // With an unchanged master the query keeps its place in FDetailList, and with it its turn in the
  // cascades; a new master gets it appended at the end.
  if (master != FMasterQuery) LeaveMaster();
  FMasterSource = value;
  // Asks for the opRemove notification, through which Notification drops the pointer when the
  // source is freed.
  if (value != nullptr) value->FreeNotification(this);
  if (master != nullptr) {
    auto& list = master->FDetailList;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    master->FreeNotification(this);
    FMasterQuery = master;
  }
  UpdateFiltered(true);
}

void TNqQuery::SetFiltered(bool value) {
  // fFiltered2 remembers the caller's own wish, because the base filter is also switched on for a
  // master source alone. DoFilterRecord calls OnFilterRecord only when this flag is set.
  fFiltered2 = value;
  UpdateFiltered(value);
  if (value && Active()) First();
}

// Enabling is conditional: without a master source or fFiltered2 there is nothing to judge, and
// the base filter is left as it is.
void TNqQuery::UpdateFiltered(bool enable) {
  if (!enable)
    TNqCustomQuery::SetFiltered(false);
  else if (FMasterSource != nullptr || fFiltered2)
    TNqCustomQuery::SetFiltered(true);
}

void TNqQuery::SetKeyFields(const String& value) {
  FKeyFields = value;
  InternalQuery()->SetKeyFields(value);
  // Filling or emptying the key fields can change the effective value, so it is sent again.
  InternalQuery()->SetFetchBlobsOnDemand(FetchBlobsOnDemand());
}

int TNqQuery::FetchRecordCount() const { return InternalQuery()->GetFetchRecordCount(); }

void TNqQuery::SetFetchRecordCount(int value) { InternalQuery()->SetFetchRecordCount(value); }

void TNqQuery::SetForceOrderFields(const String& value) {
  FForceOrderFields = value;
  InternalQuery()->SetOrderFields(value);
}

TNqQuery* TNqQuery::Details(int index) const {
  // Tested while still signed: -1 raises here instead of becoming a huge index in the cast below.
  if (index < 0 || index >= DetailCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return FDetailList[static_cast<std::size_t>(index)];
}

// ---- cached updates

void TNqQuery::ApplyUpdates() {
  Apply(u"ApplyUpdates", [this] { InternalQuery()->ApplyUpdates(); });
}

void TNqQuery::ApplyRowUpdates(const TBytes& Row, const String& Columns) {
  Apply(u"ApplyRowUpdates", [&] { InternalQuery()->ApplyRowUpdates(Row, Columns); });
}

// Shared frame of the two apply calls. The query's BeforeUseServer runs first, then the
// connection's BeforeWrite, then Send. Both handlers run outside the try block, so their errors
// pass through without the added context or log entry.
void TNqQuery::Apply(StringView Operation, const std::function<void()>& Send) {
  if (BeforeUseServer) BeforeUseServer(this);
  if (TNqServerConnection* server = GetServer(); server != nullptr && server->BeforeWrite) server->BeforeWrite(this);
  try {
    Send();
  } catch (Exception& e) {
    // Masked before anything else uses it, so the log line and the message shown to the caller
    // both carry the masked text.
    const String message = MaskSecretValues(e.Message());
    if (IsLogEnabled())
      WriteLog(u"ERROR!!! " + ObjectIdentity(this) + u"." + String(Operation) + u" ----> " + e.ClassName() + u":" +
               RemoveLineBreaks(message));
    const String extended = ComContexto(message, u"\r\nNo objeto: " + ComponentIdentity(this) + u"." + String(Operation));
    // The exception keeps its class and codes; a foreign-key refusal of the database becomes
    // ENqViolationOfForeignKey, as in ExecSQL.
    if (dynamic_cast<ENqViolationOfForeignKey*>(&e) == nullptr && IsForeignKeyRefusal(message))
      throw ENqViolationOfForeignKey(extended);
    e.SetMessage(extended);
    // The exception was caught by reference, so the plain rethrow passes on the same object with
    // its class intact and the new message in it.
    throw;
  }
}

void TNqQuery::FinishUpdates(TNqQueryState state, bool commit) {
  // FQueryState guards against nesting: it differs from qsUndefined only while a commit or cancel
  // runs, so a second one started from inside, for example by an event, raises.
  if (FQueryState != TNqQueryState::qsUndefined) throw Exception(Name() + u": estado indefinido.");
  FQueryState = state;
  const std::uint32_t start = GetTickCount();
  try {
    if (commit)
      InternalQuery()->CommitUpdates();
    else
      InternalQuery()->CancelUpdates();
  } catch (...) {
    // Without this reset, one failed commit or cancel would make every later one raise at the
    // guard above.
    FQueryState = TNqQueryState::qsUndefined;
    throw;
  }
  FQueryState = TNqQueryState::qsUndefined;
  if (IsLogEnabled())
    WriteLog(ObjectIdentity(this) + (commit ? u".CommitUpdates Time=" : u".CancelUpdates Time=") + ElapsedText(start));
}

void TNqQuery::CommitUpdates() { FinishUpdates(TNqQueryState::qsCommitingUpdates, true); }

void TNqQuery::CancelUpdates() { FinishUpdates(TNqQueryState::qsCancelingUpdates, false); }

void TNqQuery::UpdateRecordNow(TUpdateKind updateKind) { InternalQuery()->UpdateRecordNow(updateKind); }

TChangeMark TNqQuery::MarkChanges() { return InternalQuery()->MarkChanges(); }

int TNqQuery::ChangeCount() { return Active() ? InternalQuery()->ChangeCount() : 0; }

void TNqQuery::RevertRows(const String& Fields, const std::vector<Variant>& Values) {
  if (Active()) InternalQuery()->RevertRows(Fields, Values);
}

std::vector<std::vector<Variant>> TNqQuery::DeletedRows(const String& Fields) {
  return Active() ? InternalQuery()->DeletedRows(Fields) : std::vector<std::vector<Variant>>();
}

bool TNqQuery::RefreshRows(const String& Fields, const std::vector<Variant>& Values) {
  // The open result's own connection reads: binding it again (CheckServer) could close the
  // source of the rows still unread.
  if (BeforeUseServer) BeforeUseServer(this);
  try {
    return InternalQuery()->RefreshRows(Fields, Values);
  } catch (Exception& e) {
    const String message = MaskSecretValues(e.Message());
    if (IsLogEnabled())
      WriteLog(u"ERROR!!! " + ObjectIdentity(this) + u".RefreshRows ----> " + e.ClassName() + u":" +
               RemoveLineBreaks(message));
    e.SetMessage(message + u"\r\nNo objeto: " + ComponentIdentity(this) + u".RefreshRows");
    throw;
  }
}

void TNqQuery::EmptyRows() {
  if (!Active()) return;
  InternalQuery()->EmptyRows();
  // Nothing is left to fetch, so GetRecordCount will not start a FetchAll for the emptied result.
  FAllFetched = true;
}

void TNqQuery::BackToMark(const TChangeMark& Mark) { InternalQuery()->BackToMark(Mark); }

void TNqQuery::DropMark(const TChangeMark& Mark) { InternalQuery()->DropMark(Mark); }

TNqChangeMark::~TNqChangeMark() {
  // After GoBack there is nothing to drop. Otherwise the changes stay and only the mark ends. The
  // catch is required because an exception leaving a destructor would terminate the program.
  if (fEnded) return;
  try {
    fQuery.DropMark(fMark);
  } catch (...) {
    // Ending a mark frees its notes only: nothing of the changes can be lost.
  }
}

void TNqChangeMark::GoBack() noexcept {
  if (fEnded) return;
  // Set before the call, so the destructor does not drop the mark a second time even when
  // BackToMark fails.
  fEnded = true;
  try {
    fQuery.BackToMark(fMark);
  } catch (...) {
    // The failed step's own error is the one its caller raises; the mark has ended either way.
  }
}

// ---- fetching

void TNqQuery::Last() {
  TNqCustomQuery::Last();
  FAllFetched = true;
}

void TNqQuery::FetchAll() {
  // At Eof the fetch and its log line are skipped, but the result still counts as fully fetched.
  if (!Eof()) {
    const std::uint32_t start = GetTickCount();
    InternalQuery()->FetchAll();
    if (IsLogEnabled()) WriteLog(ObjectIdentity(this) + u".FetchAll Time=" + ElapsedText(start));
  }
  FAllFetched = true;
}

int TNqQuery::GetRecordCount() {
  // The base result is discarded; the count returned comes from the back end once all rows have
  // been fetched. The first call on a large result can therefore be slow, and later ones are not,
  // since FAllFetched stays True until the query is closed or reopened.
  TNqCustomQuery::GetRecordCount();
  if (!FAllFetched) FetchAll();
  return InternalQuery()->GetRecordCount();
}

void TNqQuery::DoBeforeOpen() {
  if (QueryBeforeOpenHook != nullptr) QueryBeforeOpenHook(this);
  // Both flags describe one open result and must be reset before the new rows are read and
  // filtered.
  FAllFetched = false;
  FRowsJudgedWithoutFields = false;
  TNqCustomQuery::DoBeforeOpen();
}

void TNqQuery::DoAfterOpen() {
  TNqCustomQuery::DoAfterOpen();
  if (FRowsJudgedWithoutFields && FieldCount() > 0) {
    // Cleared before First, which makes the filter judge the rows again, now with fields to
    // compare.
    FRowsJudgedWithoutFields = false;
    First();
  }
}

void TNqQuery::DoAfterClose() {
  TNqCustomQuery::DoAfterClose();
  FAllFetched = false;
}

// True for exactly one row, with the cursor left on it. No rows stop at the first Eof test; with
// two or more the answer is False and the cursor stays on the second row. The caller's position is
// lost in every case.
bool TNqQuery::IsSingleton() {
  First();
  if (Eof()) return false;
  Next();
  if (!Eof()) return false;
  First();
  return true;
}

bool TNqQuery::TrySetBookMark(const TBytes& bookmark) {
  try {
    SetBookmark(bookmark);
  } catch (const Exception& e) {
    WriteLog(u"Falha ao retornar para o BookMark (" + Name() + u"): " + e.Message());
    return false;
  }
  return true;
}

// ---- lookups

bool TNqQuery::FindKeyIn(const std::vector<TNqVarRec>& keyValues, bool caseInsensitive) {
  TNqServerConnection* server = GetServer();
  // The lookup runs in a helper query of its own, so this query's result and cursor are not
  // disturbed. It is created on first use, reused afterwards and freed in the destructor.
  if (!FResultQuery) {
    FResultQuery.reset(new TNqQuery(nullptr));
    FResultQuery->SetServer(server);
  }
  // Closed before it is bound again, because this query's server may have changed since the last
  // lookup.
  FResultQuery->Close();
  FResultQuery->SetServer(server);
  const String table = GetTableNameAndAlias();
  if (table.empty()) throw Exception(u"Informe \"TableName\".");
  const String where = MountFindKeyCondition(this, keyValues, caseInsensitive);
  FResultQuery->SQL()->SetText(MountSelect(u"*", table, where, String()));
  FResultQuery->Open();
  FResultQuery->First();
  // The found row stays current in FResultQuery until the next lookup.
  return FResultQuery->Active() && !FResultQuery->Eof();
}

bool TNqQuery::FindKey(const std::vector<TNqVarRec>& keyValues) { return FindKeyIn(keyValues, false); }

bool TNqQuery::FindKeyCaseInSensitive(const std::vector<TNqVarRec>& keyValues) { return FindKeyIn(keyValues, true); }

// ---- master/detail

bool TNqQuery::IsDetail() const {
  // A master source alone is enough for filtering, but the SQL condition also needs a dataset
  // behind it and both field lists.
  return FMasterSource != nullptr && FMasterSource->DataSet() != nullptr && !FMasterFields.empty() &&
         !FKeyFields.empty();
}

bool TNqQuery::IsThirdLevel() const {
  if (!IsDetail()) return false;
  TNqQuery* master = MasterQuery();
  // With A as master of B and B as master of C, C is third level; B is not, because A has no
  // master.
  return master != nullptr && master->IsDetail();
}

bool TNqQuery::MasterMatches() {
  TNqDataSet* master = FMasterSource != nullptr ? FMasterSource->DataSet() : nullptr;
  // Pairs the lists by position: KeyFields "A;B" with MasterFields "X;Y" compares A with X and B
  // with Y, as text. The first difference rejects the row. If MasterFields is shorter, the key
  // fields left over are not compared.
  for (int i = 1;; ++i) {
    const String keyName = GetToken(FKeyFields, i, u';');
    if (keyName.empty()) return true;
    TNqField* key = FindField(keyName);
    if (key == nullptr) throw Exception(MissingFieldMessage(this, keyName));
    const String masterName = GetToken(FMasterFields, i, u';');
    if (masterName.empty() || master == nullptr) return true;
    TNqField* masterField = master->FindField(masterName);
    if (masterField == nullptr) throw Exception(MissingFieldMessage(master, masterName));
    if (key->AsString() != masterField->AsString()) return false;
  }
}

void TNqQuery::DoFilterRecord(bool& Accept) {
  // While a query without declared fields opens, its fields do not exist yet: its rows are
  // judged again once they do (DoAfterOpen).
  if (FieldCount() == 0) {
    FRowsJudgedWithoutFields = true;
    // Accept keeps the value it came in with.
    return;
  }
  // The master test comes first, so OnFilterRecord sees only rows that belong to the master's
  // current row.
  if (FMasterSource != nullptr && !MasterMatches()) Accept = false;
  if (Accept && fFiltered2 && OnFilterRecord) OnFilterRecord(this, Accept);
}

String TNqQuery::MasterSQL() {
  if (FThirdLevelCache && IsThirdLevel()) {
    // Climbs to the highest query that is still a detail. For A, B, C, starting at C: B is a
    // detail, so it becomes the query; its master A is not, so the loop ends and B's WHERE is
    // used. C thus loads the rows for all of B's rows at once, and DoFilterRecord narrows them to
    // the current one.
    TNqQuery* query = this;
    while (query->IsDetail()) {
      TNqQuery* master = query->MasterQuery();
      if (master == nullptr || !master->IsDetail()) break;
      query = master;
    }
    // The WHERE of another query: its own OnMountSQL sees it as not the nearest.
    return query->MountWhere(query == this);
  }
  if (IsDetail()) return MountMasterDetailCondition(FMasterSource->DataSet(), FMasterFields, this, FKeyFields);
  return String();
}

String TNqQuery::MountWhere() { return MountWhere(true); }

String TNqQuery::MountWhere(bool nearest) {
  // The conditions are joined in a fixed order: enterprise, KeyParams, master. The mpWhereClause
  // handler comes last, so it sees the finished text and may change it.
  String text;
  if (!EnterpriseField().empty()) {
    const String company = DefaultSystem != nullptr ? DefaultSystem->Enterprise()->Code : String();
    AppendAnd(text, MountFieldCondition(FieldByName(EnterpriseField()), company, false, false, false, nullptr));
  }
  TStrings* keyParams = KeyParams();
  for (int i = 0; i < keyParams->Count(); ++i) {
    const String name = Trim(keyParams->Names(i));
    if (name.empty()) continue;
    AppendAnd(text, MountFieldCondition(FieldByName(name), keyParams->ValueFromIndex(i), false, false, false, nullptr));
  }
  AppendAnd(text, MasterSQL());
  MountSQL(TNqOnMountSQLPhase::mpWhereClause, nearest, text);
  return text;
}

// Writes into the current row the values that MountWhere filters by, so that a new row falls
// inside the opened selection.
void TNqQuery::FillKeyFields() {
  if (!EnterpriseField().empty()) {
    const String company = DefaultSystem != nullptr ? DefaultSystem->Enterprise()->Code : String();
    FieldByName(EnterpriseField())->SetAsString(company);
  }
  TStrings* keyParams = KeyParams();
  for (int i = 0; i < keyParams->Count(); ++i) {
    const String name = Trim(keyParams->Names(i));
    if (!name.empty()) FieldByName(name)->SetAsString(keyParams->ValueFromIndex(i));
  }
  if (FMasterSource != nullptr && FMasterSource->DataSet() != nullptr && !FMasterFields.empty() &&
      !FKeyFields.empty()) {
    std::vector<TNqField*> masterFields, keyFields;
    FMasterSource->DataSet()->GetFieldList(&masterFields, FMasterFields);
    GetFieldList(&keyFields, FKeyFields);
    // Only complete pairs are copied: three master fields and two key fields fill two.
    const std::size_t count = std::min(masterFields.size(), keyFields.size());
    for (std::size_t i = 0; i < count; ++i) keyFields[i]->SetAsString(masterFields[i]->AsString());
  }
}

void TNqQuery::OpenKeyFields() {
  String select = MountSelectFields(this);
  MountSQL(TNqOnMountSQLPhase::mpSelectFields, true, select);
  String from = MountFromClause(this);
  MountSQL(TNqOnMountSQLPhase::mpFromClause, true, from);
  // MountWhere calls the mpWhereClause handler itself, so unlike the other clauses it is not
  // passed to MountSQL here.
  const String where = MountWhere();
  String orderBy = MountOrderByFields(this, String(), false);
  MountSQL(TNqOnMountSQLPhase::mpOrderByClause, true, orderBy);
  String whole = MountSelect(select, from, where, orderBy);
  MountSQL(TNqOnMountSQLPhase::mpWholeSelect, true, whole);
  // Closed only after the whole text is mounted: an error in a clause or handler comes before this
  // point and does not reach Close.
  Close();
  SQL()->SetText(whole);
  Open();
}

void TNqQuery::OpenCascade(bool force) {
  // An open third-level query already holds the rows of every second-level row, so moving the
  // master needs only First, which applies the filter again. Any other query is opened anew, and
  // its details are then forced to follow.
  if (force || !Active() || !IsThirdLevel()) {
    OpenKeyFields();
    OpenDetails(true);
  } else {
    First();
    OpenDetails(force);
  }
}

void TNqQuery::OpenDetails(bool force) {
  // By index: a handler may free a detail while the cascade runs.
  for (std::size_t i = 0; i < FDetailList.size(); ++i) FDetailList[i]->OpenCascade(force);
}

TNqServerConnection* TNqQuery::CascadeConnection() {
  CheckServer();
  return GetServer();
}

// The counter lives on the connection, so nested cascades of different queries on that connection
// add up. It must be paired with EndApplyUpdates.
void TNqQuery::BeginApplyUpdates() { ++CascadeConnection()->fIndent; }

void TNqQuery::EndApplyUpdates() {
  TNqServerConnection* server = CascadeConnection();
  if (server->fIndent > 0) --server->fIndent;
}

void TNqQuery::ApplyUpdatesCascade(bool before, bool force) {
  // A detail is written by its master's cascade, which passes force; a direct call on a detail
  // without force does nothing.
  if (FMasterSource != nullptr && !force) return;
  TNqServerConnection* server = CascadeConnection();
  BeginApplyUpdates();
  // Undoes BeginApplyUpdates on every way out, exceptions included, using the server captured at
  // the start.
  struct EndGuard {
    TNqServerConnection* server;
    ~EndGuard() {
      if (server->fIndent > 0) --server->fIndent;
    }
  } endGuard{server};

  // Only the call that finds no open transaction starts one and later commits it; the nested calls
  // for details find it open and just write.
  const bool started = !server->InTransaction();
  if (started) server->StartTransaction();
  // Inside the caller's transaction the outermost cascade writes under a savepoint: a failure
  // takes back what the master and its details wrote, and nothing of the caller's work.
  std::optional<TQuerySavepoint> savepoint;
  bool committed = false;
  try {
    if (!started && server->fIndent == 1) savepoint.emplace(InternalQuery());
    // With FMasterInverter off, before=True writes this query first and then its details, and
    // before=False writes the details first. FMasterInverter swaps the two for this query, and the
    // swapped order is what its details receive.
    if (before != FMasterInverter) ApplyUpdates();
    for (std::size_t i = 0; i < FDetailList.size(); ++i)
      FDetailList[i]->ApplyUpdatesCascade(before != FMasterInverter, true);
    if (before == FMasterInverter) ApplyUpdates();
    // Once ended, a savepoint does nothing more: an error below finds nothing to roll back.
    if (savepoint) savepoint->Release();
    // The change logs are merged only once the database holds the changes: a failed commit
    // leaves them all for a retry.
    if (started) {
      server->Commit();
      committed = true;
    }
    // Only the outermost call merges, since CommitUpdatesCascade walks the whole tree itself.
    // Inside a caller's transaction this happens before the caller commits.
    if (server->fIndent == 1) CommitUpdatesCascade();
  } catch (...) {
    // When the commit succeeded and merging the logs failed, there is no transaction left to roll
    // back, so only the error goes on.
    if (started && !committed) {
      try {
        server->Rollback();
      } catch (...) {
        // The first error is the one the caller needs; the transaction is ended either way.
      }
    }
    if (savepoint) {
      try {
        savepoint->Rollback();
      } catch (...) {
        // The first error is the one the caller needs; the caller ends its transaction.
      }
    }
    throw;
  }
}

void TNqQuery::CommitUpdatesCascade() {
  CommitUpdates();
  for (std::size_t i = 0; i < FDetailList.size(); ++i) FDetailList[i]->CommitUpdatesCascade();
}

// Runs opposite to CommitUpdatesCascade: the deepest details cancel first and this query last.
void TNqQuery::CancelUpdatesCascade() {
  for (std::size_t i = 0; i < FDetailList.size(); ++i) FDetailList[i]->CancelUpdatesCascade();
  CancelUpdates();
}

void TNqQuery::DeleteCascade() {
  // Details go before the row they belong to, while that row is still current and can select them.
  DeleteDetails();
  Delete();
  // Nested calls on details only delete in the cached rows. The topmost query then sends the whole
  // tree in one cascade, details before masters unless FMasterInverter swaps the order.
  if (!IsDetail()) ApplyUpdatesCascade(false, false);
}

void TNqQuery::DeleteDetails() {
  // The topmost query reopens its details; for a detail, force is False, so third-level queries
  // that are already open are only repositioned.
  OpenDetails(!IsDetail());
  for (std::size_t i = 0; i < FDetailList.size(); ++i) {
    TNqQuery* detail = FDetailList[i];
    for (;;) {
      // Returns to the first row each time because the deletion has removed the previous one. The
      // loop ends when no row passes the filter any more.
      detail->First();
      if (detail->Eof()) break;
      detail->DeleteCascade();
    }
  }
}

// ---- blobs on demand

void TNqQuery::DoGenerateBlobFieldsSql(String& SqlDest) {
  if (TableName().empty())
    throw Exception(u"NqLib2: Query " + ComponentIdentity(this) +
                    u" não possui TableName.\r\nNão é possível gerar select para campos Blob");
  TSQLParser parser;
  parser.ParseSql(SQL()->Text());
  TSqlNode* node = parser.GetSqlNode(0);

  String select;
  bool complete = false;
  for (int i = 0; i < Fields()->Count(); ++i) {
    TNqField* field = Fields()->GetField(i);
    if (field->DataType() != TNqFieldType::ftBlob) continue;
    // Looks up the field's entry in the SELECT list, so the reduced list repeats the original
    // expression, not just the field name.
    const int index = node->Fields()->FieldIndex(field->FieldName());
    if (index < 0) {
      // One blob without an entry in the list abandons the reduction: the original SELECT list is
      // kept whole. The same happens when the query has no blob field, as complete then stays
      // False.
      complete = false;
      break;
    }
    select += (select.empty() ? u"SELECT " : u", ") + node->Fields()->Strings(index);
    complete = true;
  }

  // The alias, when there is one, must qualify the key columns, because a FROM clause with an
  // alias no longer answers to the table name.
  const String table = node->MainTableAlias().empty() ? TableName() : node->MainTableAlias();
  for (const String& name : SplitToStringArray(FKeyFields, u';')) {
    TNqField* field = FindField(name);
    if (field == nullptr)
      throw Exception(u"NqLib2: KeyField '" + name + u"' não encontrado na lista de Fields da query " +
                      ComponentIdentity(this) + u"\r\n" + SQL()->Text());
    const String column = table + u"." + field->FieldName();
    // A null key needs "is null", since "=" never matches null in SQL. With alias P and an integer
    // key ID of 15 the added filter is "P.ID=15". The filters join whatever the statement already
    // has.
    node->AddFilter(field->IsNull() ? column + u" is null" : column + u"=" + BlobKeyLiteral(field));
  }
  if (complete) node->SetSelect(select);
  // The key filter picks out the current row, so sorting would serve no purpose.
  node->SetOrder(String());
  SqlDest = parser.Sql();
}
