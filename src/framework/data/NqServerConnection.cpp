/*
 * Implements the database connection as a front for a back-end object obtained from a shared
 * factory, together with the process-wide bookkeeping around it. Construction joins the connection
 * list and claims the current-connection slots that are still empty; destruction closes the back
 * end, unlinks the datasets and leaves both. Settings are kept here as well as in the back end,
 * which lets SetConnected pass them again and CloneConnection copy them. The factory, the list
 * pointer, the list's entries and the slot registry have a mutex each, while the slots are atomics
 * that their own thread reads without a lock.
 */
#include "framework/data/NqServerConnection.h"

#include <algorithm>
#include <atomic>

#include "framework/backend/NqDBXFactory.h"
#include "framework/data/NqCustomQuery.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqSQLDialect.h"
#include "framework/system/NqLog.h"
#include "framework/system/NqDatabaseURL.h"
#include "framework/system/NqServerVersionProbe.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/Threads.h"

IPtr<IDBFactory> GlobalDBFactory;

namespace {

// ---- the current connection: one slot per thread and one for the process. A destroyed
// connection is taken out of every slot, so no thread is left holding it.
struct ThreadSlot;

// The mutex guards the vector of addresses and keeps a slot from ending while another thread walks
// the vector. It does not guard the slots' values, which their owners change without it.
struct SlotRegistry {
  std::mutex mutex;
  std::vector<ThreadSlot*> slots;
};
// Never destroyed: threads may end after static destruction has begun.
SlotRegistry& Registry() {
  static SlotRegistry* registry = new SlotRegistry;
  return *registry;
}

// Registers itself when a thread first uses threadCurrent and takes itself out when the thread
// ends, so the registry holds addresses of live slots only. Both steps take the registry's lock,
// so a thread's first use must not happen while that thread already holds it.
struct ThreadSlot {
  // Atomic because other threads write here too: ForgetCurrentConnection clears it and
  // MakeCurrentConnection redirects it.
  std::atomic<TNqServerConnection*> connection{nullptr};
  ThreadSlot() {
    SlotRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    r.slots.push_back(this);
  }
  ~ThreadSlot() {
    SlotRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.slots, this);
  }
};

thread_local ThreadSlot threadCurrent;
std::atomic<TNqServerConnection*> processCurrent{nullptr};
std::atomic<int> cloneCounter{0};

void ApplyCurrentConnectionRule(TNqServerConnection* connection) {
  TNqServerConnection* none = nullptr;
  threadCurrent.connection.compare_exchange_strong(none, connection);
  // A failed exchange writes the value it found into none. Without this reset, a thread that
  // already holds A would next compare the process slot with A and replace A there, though the
  // slot is not empty.
  none = nullptr;
  processCurrent.compare_exchange_strong(none, connection);
}

void ForgetCurrentConnection(TNqServerConnection* connection) {
  TNqServerConnection* expected = connection;
  processCurrent.compare_exchange_strong(expected, nullptr);
  SlotRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  for (ThreadSlot* slot : r.slots) {
    // Set again on each round because a failed exchange overwrites it with that slot's connection,
    // which the next round would then wrongly clear. Slots holding another connection stay
    // untouched.
    expected = connection;
    slot->connection.compare_exchange_strong(expected, nullptr);
  }
}

// Hands out the pointer itself so that callers can create, delete or reset the list through it;
// they hold DataBaseListMutex while they do.
TDataBaseList*& DataBaseListSlot() {
  static TDataBaseList* list = nullptr;
  return list;
}
std::mutex& DataBaseListMutex() {
  // Allocated and not freed, so a connection destroyed late in the process's shutdown can still
  // lock it.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}
// Guards GlobalDBFactory in DBFactory and FinalizeNqServerConnection.
std::mutex& FactoryMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// Looks at the component and its direct owner, no further up the chain.
bool BeingDesigned(const TComponent* component) {
  return component->HasState(csDesigning) ||
         (component->Owner() != nullptr && component->Owner()->HasState(csDesigning));
}

String ElapsedText(std::uint32_t start) { return IntToStr(static_cast<std::uint32_t>(GetTickCount() - start)) + u"ms"; }

// Marker in the @@VERSION text, then the product and the release it names.
struct SQLServerRelease {
  const char16_t* marker;
  const char16_t* product;
  const char16_t* release;
};
// The first row whose marker occurs anywhere in the text wins. A marker that is the beginning of
// another must therefore stand after the longer one: "8.00.20" would have to follow "8.00.2039".
constexpr SQLServerRelease kSQLServerReleases[] = {
    {u"8.00.194", u"SQL Server 2000", u"Original Release"},
    {u"8.00.384", u"SQL Server 2000", u"Desktop Engine SP1"},
    {u"8.00.534", u"SQL Server 2000", u"Desktop Engine SP2"},
    {u"8.00.760", u"SQL Server 2000", u"Desktop Engine SP3"},
    {u"8.00.2039", u"SQL Server 2000", u"MSDE 2000 SP4"},
    {u"9.00.3042.00", u"SQL Server 2005", u"Original Release"},
};

// Returns the text unchanged when the pattern does not occur; later occurrences are kept.
String ReplaceFirst(const String& text, StringView pattern, StringView replacement) {
  String result = text;
  std::size_t at = result.find(pattern);
  if (at != String::npos) result.replace(at, pattern.size(), replacement);
  return result;
}

}  // namespace

IDBFactory& DBFactory() {
  // The lock covers the creation, not the use: the returned reference is good only while the
  // factory stays installed.
  std::lock_guard lock(FactoryMutex());
  if (!GlobalDBFactory) GlobalDBFactory = IPtr<IDBFactory>(new TDBXFactory);
  return *GlobalDBFactory;
}

void FinalizeNqServerConnection() {
  {
    // This lock is released before the list's is taken, so the two are not held together.
    std::lock_guard lock(FactoryMutex());
    GlobalDBFactory = nullptr;
  }
  std::lock_guard lock(DataBaseListMutex());
  delete DataBaseListSlot();
  // A connection destroyed after this finds a null list and skips its removal instead of reaching
  // into freed memory.
  DataBaseListSlot() = nullptr;
}

// GetBDVersion chooses its branch by comparing these texts, so a changed spelling here must be
// changed there too.
String DatabaseKindDriverName(TNqDatabaseKind Kind) {
  switch (Kind) {
    case TNqDatabaseKind::dkInterbase: return u"INTRBASE";
    case TNqDatabaseKind::dkMSSQL: return u"MSSQL";
    case TNqDatabaseKind::dkOracle: return u"ORACLE";
    case TNqDatabaseKind::dkUnknown: break;
  }
  return u"UNKNOWN";
}

// ---- TDataBaseList

int TDataBaseList::Add(TNqServerConnection* Connection) {
  std::lock_guard lock(mutex_);
  // The constructor calls this before a name is set, so the entry starts with an empty name, which
  // FindConnection does not look up; Rename fills it in later.
  items_.push_back({Connection, Connection->ConnectionName(), CurrentThreadSerial()});
  return static_cast<int>(items_.size()) - 1;
}

void TDataBaseList::Remove(TNqServerConnection* Connection) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.connection == Connection; });
  if (it != items_.end()) items_.erase(it);
}

void TDataBaseList::Rename(const TNqServerConnection* Connection, const String& Name) {
  std::lock_guard lock(mutex_);
  for (Entry& entry : items_)
    if (entry.connection == Connection) entry.name = Name;
}

TNqServerConnection* TDataBaseList::FindConnection(const String& Name) const {
  if (Trim(Name).empty()) return nullptr;
  const std::uint64_t self = CurrentThreadSerial();
  std::lock_guard lock(mutex_);
  TNqServerConnection* other = nullptr;
  for (const Entry& entry : items_) {
    if (entry.name != Name) continue;
    if (entry.thread == self) return entry.connection;
    // Keeps the earliest match of another thread while the search for an own one goes on. With
    // "db" added by thread 1 and then by thread 2, thread 2 gets the second entry and thread 3 the
    // first.
    if (other == nullptr) other = entry.connection;
  }
  return other;
}

int TDataBaseList::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(items_.size());
}

TNqServerConnection* TDataBaseList::Items(int Index) const {
  std::lock_guard lock(mutex_);
  // Checked under the same lock as the read. A caller looping up to an earlier Count can still
  // meet this exception when another thread removes an entry in between.
  if (Index < 0 || Index >= static_cast<int>(items_.size())) throw EListError(u"List index out of bounds (%d)", {Index});
  return items_[static_cast<std::size_t>(Index)].connection;
}

bool TDataBaseList::Contains(const TNqServerConnection* Connection) const {
  std::lock_guard lock(mutex_);
  return std::any_of(items_.begin(), items_.end(), [&](const Entry& e) { return e.connection == Connection; });
}

TDataBaseList* GetDataBaseList() {
  std::lock_guard lock(DataBaseListMutex());
  TDataBaseList*& list = DataBaseListSlot();
  // Also runs after FinalizeNqServerConnection, in which case a new, empty list begins.
  if (list == nullptr) list = new TDataBaseList;
  return list;
}

TNqServerConnection* DefaultServerConnection() {
  // Two separate loads, no lock: a thread whose slot was cleared because its connection died falls
  // back to the process's.
  if (TNqServerConnection* own = threadCurrent.connection.load()) return own;
  return processCurrent.load();
}

void MakeCurrentConnection(TNqServerConnection* Connection, std::span<TNqServerConnection* const> Replaced) {
  // The caller's slot first: its first use registers it, which takes the registry's lock.
  threadCurrent.connection.store(Connection);
  processCurrent.store(Connection);
  SlotRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  for (ThreadSlot* slot : r.slots) {
    // The owner may store into its slot without the registry's lock, so the value is read once,
    // checked against Replaced and exchanged only if it is still there. The caller's own slot
    // already holds Connection.
    TNqServerConnection* held = slot->connection.load();
    if (held != nullptr && std::find(Replaced.begin(), Replaced.end(), held) != Replaced.end())
      slot->connection.compare_exchange_strong(held, Connection);
  }
}

// ---- TNqServerConnection

TNqServerConnection::TNqServerConnection(TComponent* owner) : TComponent(owner) {
  FLoginPrompt = false;
  // Obtained first, since the setters and Connected use the back end without a null check.
  FDataBase = DBFactory().GetDatabase();
  GetDataBaseList()->Add(this);
  fDatabaseKind = TNqDatabaseKind::dkUnknown;
  FParams = std::make_unique<TStringList>();
  // The handler captures this, so the destructor detaches it before the list and the back end go.
  FParams->OnChange = [this](TObject* sender) { ParamsChanged(sender); };
  fUserName.clear();
  fPassword.clear();
  fUpperOnQueries = TNqUpperOnQueryType::uqNormallyUse;
  OnExecuteDialog = nullptr;
  // An object under design stays out of the slots, though it has already joined the connection
  // list.
  if (!BeingDesigned(this)) ApplyCurrentConnectionRule(this);
}

TNqServerConnection::~TNqServerConnection() {
  try {
    if (FDataBase) FDataBase->Close();
  } catch (...) {
    // A destructor must not raise; the back end drops the attachment with its object anyway.
  }
  // Takes the front anew on each round instead of iterating, because unlinking a dataset changes
  // this vector. A dataset that raises does not keep the others from being unlinked.
  while (!FDataSets.empty()) {
    TNqConnectableDataSet* first = FDataSets.front();
    try {
      first->ConnectionNeedsDataSetUnlinked();
    } catch (...) {
    }
    // The handle unregisters itself; make sure the loop ends even if it did not.
    if (!FDataSets.empty() && FDataSets.front() == first) FDataSets.erase(FDataSets.begin());
  }
  {
    std::lock_guard lock(DataBaseListMutex());
    // Reads the slot directly: GetDataBaseList would create a list again after the library has
    // released it.
    if (TDataBaseList* list = DataBaseListSlot()) list->Remove(this);
  }
  ForgetCurrentConnection(this);
  if (FParams) FParams->OnChange = nullptr;
  FParams.reset();
  FDataBase = nullptr;
}

void TNqServerConnection::Loaded() { TComponent::Loaded(); }

void TNqServerConnection::ParamsChanged(TObject*) {
  if (FDataBase) FDataBase->SetParams(FParams.get());
}

bool TNqServerConnection::Connected() { return FDataBase->Connected(); }

void TNqServerConnection::SetConnected(bool Value) {
  // Start mark for closing as well as opening; the logged time therefore includes the event
  // handlers.
  fOpenTime = GetTickCount();
  FDataBase->SetLoginPrompt(FLoginPrompt);
  FDataBase->SetUserName(fUserName);
  FDataBase->SetPassword(fPassword);
  FDataBase->SetDatabaseURL(FDatabaseURL);
  FDataBase->SetDatabaseKind(fDatabaseKind);
  // Fired after the settings have been passed, yet a handler can still change them: the setters
  // reach the back end at once, before the connect below.
  FireEvent(Value ? BeforeConnect : BeforeDisconnect, this);
  FDataBase->SetConnected(Value);
  // Read before the after-event, so its handlers see the new range. When the line above raises,
  // the former range stays.
  fDateRange = FDataBase->DateRange();
  FireEvent(Value ? AfterConnect : AfterDisconnect, this);
  if (IsLogEnabled())
    WriteLog(ObjectIdentity(this) + u"." + (Value ? u"Open" : u"Close") + u" Time=" + ElapsedText(fOpenTime));
}

void TNqServerConnection::SetConnectionName(const String& Value) {
  FConnectionName = Value;
  // FindConnection compares the list's copy of the name, so without this step it would go on
  // finding the connection under its old name.
  GetDataBaseList()->Rename(this, Value);
  FDataBase->SetConnectionName(Value);
}

void TNqServerConnection::SetDatabaseKind(TNqDatabaseKind Value) {
  fDatabaseKind = Value;
  FDataBase->SetDatabaseKind(Value);
}

void TNqServerConnection::SetDatabaseURL(const String& Value) {
  FDatabaseURL = Value;
  FDataBase->SetDatabaseURL(Value);
}

void TNqServerConnection::SetLoginPrompt(bool Value) {
  FLoginPrompt = Value;
  FDataBase->SetLoginPrompt(Value);
}

void TNqServerConnection::SetUserName(const String& Value) {
  fUserName = Value;
  FDataBase->SetUserName(Value);
}

void TNqServerConnection::SetPassword(const String& Value) {
  fPassword = Value;
  FDataBase->SetPassword(Value);
}

void TNqServerConnection::SetParams(TStrings* Value) {
  // The connection's own list needs no copy, and assigning it to itself is avoided; the back end
  // just receives it again.
  if (Value == FParams.get()) {
    FDataBase->SetParams(FParams.get());
    return;
  }
  if (Value != nullptr)
    FParams->Assign(Value);
  else
    FParams->Clear();
  FDataBase->SetParams(Value != nullptr ? Value : FParams.get());
}

void TNqServerConnection::Close() { FDataBase->Close(); }

void TNqServerConnection::StartTransaction() {
  if (!Connected()) Open();
  FDataBase->StartTransaction();
}

void TNqServerConnection::Commit() {
  std::uint32_t start = GetTickCount();
  FDataBase->Commit();
  if (IsLogEnabled()) WriteLog(ObjectIdentity(this) + u".Commit Time=" + ElapsedText(start));
}

void TNqServerConnection::Rollback() {
  std::uint32_t start = GetTickCount();
  FDataBase->RollBack();
  if (IsLogEnabled()) WriteLog(ObjectIdentity(this) + u".Rollback Time=" + ElapsedText(start));
}

bool TNqServerConnection::InTransaction() { return FDataBase->InTransaction(); }

String TNqServerConnection::SetSavepoint() { return FDataBase->SetSavepoint(); }

void TNqServerConnection::RollbackToSavepoint(const String& Name) { FDataBase->RollbackToSavepoint(Name); }

void TNqServerConnection::ReleaseSavepoint(const String& Name) { FDataBase->ReleaseSavepoint(Name); }

void TNqServerConnection::AddTransactionListener(TNqTransactionListener* Listener) {
  FDataBase->AddTransactionListener(Listener);
}

void TNqServerConnection::RemoveTransactionListener(TNqTransactionListener* Listener) noexcept {
  FDataBase->RemoveTransactionListener(Listener);
}

bool TNqServerConnection::IsLockConflict(const Exception& Error) const { return FDataBase->IsLockConflict(Error); }

std::uint64_t TNqServerConnection::SchemaVersion() const { return FDataBase->SchemaVersion(); }

void TNqServerConnection::CheckFieldText(StringView Text, const String& Field) const {
  FDataBase->CheckFieldText(Text, Field);
}

void TNqServerConnection::RegisterDataSet(TNqConnectableDataSet* DataSet) {
  if (DataSet == nullptr) return;
  // Keeps each dataset in the list once, so a single UnRegisterDataSet is enough to take it out.
  if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end()) FDataSets.push_back(DataSet);
}

void TNqServerConnection::UnRegisterDataSet(TNqConnectableDataSet* DataSet) {
  auto it = std::find(FDataSets.begin(), FDataSets.end(), DataSet);
  if (it != FDataSets.end()) FDataSets.erase(it);
}

void TNqServerConnection::CloseDataSets() {
  // A copy: closing a dataset may make it leave the list.
  std::vector<TNqConnectableDataSet*> dataSets = FDataSets;
  // Closing one dataset may take another out of the list or free it. The pointer is therefore
  // looked up in the live list before it is used; the lookup compares addresses and does not touch
  // the object.
  for (TNqConnectableDataSet* dataSet : dataSets)
    if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) != FDataSets.end()) dataSet->ConnectionNeedsDataSetClosed();
}

bool TNqServerConnection::ExecuteDialog() {
  bool done = false;
  if (OnExecuteDialog) OnExecuteDialog(this, done);
  return done;
}

TNqServerConnection* TNqServerConnection::CloneConnection() {
  // Counts for the whole process, not per connection: the first clone, of "A", is named "Acln1"
  // and a second one, of "B", "Bcln2".
  int number = ++cloneCounter;
  // Owned here until release, so the clone is freed when a setter or the connect raises. Its
  // construction follows the usual rule and may make it the current connection of a thread that
  // has none. Event handlers and registered datasets are not copied.
  std::unique_ptr<TNqServerConnection> clone(new TNqServerConnection(nullptr));
  clone->SetLoginPrompt(FLoginPrompt);
  clone->SetUserName(fUserName);
  clone->SetPassword(fPassword);
  clone->SetDatabaseKind(fDatabaseKind);
  clone->SetDatabaseURL(FDatabaseURL);
  clone->SetParams(FParams.get());
  clone->SetConnectionName(FConnectionName + u"cln" + IntToStr(number));
  // Comes last because connecting needs the settings above.
  clone->SetConnected(Connected());
  return clone.release();
}

void TNqServerConnection::Execute(const String& SQL) { ExecSQLOnConnection(this, SQL); }

void TNqServerConnection::SetFetchAll(bool Value) { FDataBase->SetFetchAll(Value); }

String TNqServerConnection::ReadSQLServerVersion() {
  std::unique_ptr<TNqQuery> query(new TNqQuery(nullptr));
  query->SetServer(this);
  query->SQL()->SetText(u"SELECT @@VERSION");
  query->Open();  // connects this connection when it is closed
  String text;
  // Without a row or a field the text stays empty, and the details part of the result is then
  // empty too.
  if (!query->Eof() && query->FieldCount() > 0) text = query->Fields()->GetField(0)->AsString();

  // XXX, YYY and ZZZ are placeholders for the steps below. A server text containing "8.00.760"
  // gives "SQL Server 2000" and "Desktop Engine SP3"; one that matches no row leaves the first two
  // as they are.
  String result = u"VERSÃO: XXX\r\rPACK: YYY\r\rDETALHES: \rZZZ";
  for (const SQLServerRelease& release : kSQLServerReleases) {
    if (text.find(release.marker) == String::npos) continue;
    result = ReplaceFirst(result, u"XXX", release.product);
    result = ReplaceFirst(result, u"YYY", release.release);
    break;
  }
  return ReplaceFirst(result, u"ZZZ", text);
}

String TNqServerConnection::ReadFirebirdVersion() {
  if (!NamesDatabaseServer(FDatabaseURL)) {
    // The embedded engine answers on this process's own attachment. Nothing goes to the local
    // port, where any local user could be listening for the credentials.
    try {
      // Goes through SetConnected, with its events and log line, and the connection stays open
      // after the version has been read.
      if (!Connected()) Open();
      return FDataBase->GetServerVersion();
    } catch (const Exception&) {
      // The version text is empty when it cannot be read.
      return u"";
    }
  }
  // The probe signs in with this connection's own user, never with built-in credentials.
  return GetServerVersionText(FDatabaseURL, {fUserName, fPassword});
}

String TNqServerConnection::GetBDVersion() {
  try {
    String driver = DatabaseKindDriverName(fDatabaseKind);
    if (driver == u"MSSQL") return ReadSQLServerVersion();
    if (driver == u"INTRBASE") return u"VERSÃO: " + ReadFirebirdVersion();
    // Oracle and unknown kinds end here without the database being asked.
    return u"";
  } catch (const Exception& e) {
    return u"Erro: " + e.Message();
  }
}
