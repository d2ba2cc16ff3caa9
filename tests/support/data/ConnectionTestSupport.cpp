/*
 * Implements a database double that keeps its state in plain members and writes a line for each
 * recorded call, and a factory that hands such doubles out. Transactions nest by a counter: the
 * caller's calls are logged each time, the "Db" lines only where a real transaction would start or
 * end. Listeners can join only while the counter is above 0, and are told and forgotten when it
 * returns there. ScopedFactory puts a factory in the global slot so that code under test picks it
 * up.
 */
#include "ConnectionTestSupport.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

// ---- FakeDatabase

void FakeDatabase::StartTransaction() {
  calls.push_back(u"StartTransaction");
  // Only the outermost start reaches the database: two starts in a row log StartTransaction,
  // DbStart, StartTransaction.
  if (transactionCount++ == 0) calls.push_back(u"DbStart");
}

void FakeDatabase::Commit() {
  calls.push_back(u"Commit");
  if (transactionCount == 1) calls.push_back(u"DbCommit");
  // The first test keeps the count from going below 0 on an unmatched call. The listeners are told
  // once the count is 0, so InTransaction already answers false to them.
  if (transactionCount > 0 && --transactionCount == 0) TellListeners(true);
}

void FakeDatabase::RollBack() {
  calls.push_back(u"RollBack");
  if (transactionCount == 1) calls.push_back(u"DbRollback");
  if (transactionCount > 0 && --transactionCount == 0) TellListeners(false);
}

void FakeDatabase::SetFetchAll(bool v) { calls.push_back(u"SetFetchAll(" + IntToStr(v) + u")"); }

void FakeDatabase::SetConnected(bool v) {
  calls.push_back(u"SetConnected(" + IntToStr(v) + u")");
  // Raised after the call is logged and before the state changes, so a failed connect leaves
  // connected as it was.
  if (v && !connectError.empty()) throw EDatabaseError(connectError);
  // Disconnecting ends the whole nest at once, whatever its depth, and counts as a rollback.
  if (!v && transactionCount > 0) {
    calls.push_back(u"DbRollback");
    transactionCount = 0;
    TellListeners(false);
  }
  connected = v;
}

void FakeDatabase::SetConnectionName(const String& name) {
  calls.push_back(u"SetConnectionName(" + name + u")");
  connectionName = name;
}

void FakeDatabase::SetParams(TStrings* list) {
  calls.push_back(u"SetParams");
  // Replaces the earlier list; a null list just empties it.
  params.clear();
  if (list != nullptr)
    for (int i = 0; i < list->Count(); ++i) params.push_back(list->Get(i));
}

void FakeDatabase::Close() {
  calls.push_back(u"Close");
  if (transactionCount > 0) calls.push_back(u"DbRollback");
  transactionCount = 0;
  connected = false;
  // Needs no test for a transaction: without one the list is empty, since listeners join only
  // inside one and are dropped at its end.
  TellListeners(false);
}

void FakeDatabase::AddTransactionListener(TTransactionEndListener* listener) {
  calls.push_back(u"AddTransactionListener");
  if (transactionCount == 0) throw EDatabaseError(u"No transaction active");
  // A listener added twice is kept once, so it is told once.
  if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
}

void FakeDatabase::RemoveTransactionListener(TTransactionEndListener* listener) noexcept {
  std::erase(listeners, listener);
}

void FakeDatabase::TellListeners(bool committed) {
  // The list is moved out first, so a listener may add or remove listeners while being told
  // without disturbing this loop. Those added as A, B are told as B, A.
  const std::vector<TTransactionEndListener*> told = std::move(listeners);
  listeners.clear();
  for (auto listener = told.rbegin(); listener != told.rend(); ++listener) (*listener)->TransactionEnded(committed);
}

void FakeDatabase::SetLoginPrompt(bool v) {
  calls.push_back(u"SetLoginPrompt");
  loginPrompt = v;
}
void FakeDatabase::SetDatabaseURL(const String& v) {
  calls.push_back(u"SetDatabaseURL");
  url = v;
}
void FakeDatabase::SetDatabaseKind(TNqDatabaseKind v) {
  calls.push_back(u"SetDatabaseKind");
  kind = v;
}
void FakeDatabase::SetUserName(const String& v) {
  calls.push_back(u"SetUserName");
  userName = v;
}
void FakeDatabase::SetPassword(const String& v) {
  calls.push_back(u"SetPassword");
  password = v;
}

String FakeDatabase::SetSavepoint() {
  calls.push_back(u"SetSavepoint");
  if (transactionCount == 0) throw EDatabaseError(u"No transaction active");
  // The number is the depth after this call, so the first savepoint is "SP1" and one set inside it
  // "SP2".
  return u"SP" + IntToStr(++savepoints);
}

void FakeDatabase::RollbackToSavepoint(const String& name) {
  calls.push_back(u"RollbackToSavepoint(" + name + u")");
  if (savepoints > 0) --savepoints;
  if (transactionCount == 0) throw EDatabaseError(u"No transaction active");
}

void FakeDatabase::ReleaseSavepoint(const String& name) {
  calls.push_back(u"ReleaseSavepoint(" + name + u")");
  if (savepoints > 0) --savepoints;
  if (transactionCount == 0) throw EDatabaseError(u"No transaction active");
}

String FakeDatabase::GetServerVersion() {
  calls.push_back(u"GetServerVersion");
  if (!connected) throw EDatabaseError(u"Not connected");
  return serverVersion;
}

int FakeDatabase::CountCalls(const String& prefix) const {
  int n = 0;
  for (const String& call : calls)
    if (StartsStr(prefix, call)) ++n;
  return n;
}

// ---- FakeFactory

IPtr<IDatabase> FakeFactory::GetDatabase() {
  IPtr<FakeDatabase> database(new FakeDatabase);
  // The same object is kept here, so a test can read its calls after the code under test has let
  // go of it.
  databases.push_back(database);
  return database;
}

IPtr<IQuery> FakeFactory::GetQuery() {
  // A test that has not set makeQuery gets a clear error instead of a null query.
  if (!makeQuery) throw Exception(u"FakeFactory: no query");
  return makeQuery();
}

// Both kinds of query come from makeQuery, which is not told which was asked for.
IPtr<IQuery> FakeFactory::GetQueryUnidirectional() { return GetQuery(); }

IPtr<ITempTable> FakeFactory::GetTempTable(TNqAccessOfType type) {
  if (!makeTempTable) throw Exception(u"FakeFactory: no temporary table");
  return makeTempTable(type);
}

// The old factory is saved before the new one replaces it, so nested scopes restore correctly when
// they end in reverse order.
ScopedFactory::ScopedFactory(IPtr<IDBFactory> factory) : previous_(GlobalDBFactory) {
  GlobalDBFactory = std::move(factory);
}
ScopedFactory::~ScopedFactory() { GlobalDBFactory = previous_; }

// Catches only Exception and its descendants; anything else passes through to the test.
String RaisedMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}
