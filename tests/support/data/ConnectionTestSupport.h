#pragma once
// Test doubles for the server connection: a database object that records every call and nests
// transactions as the real one does, a factory handing out those and caller-supplied queries,
// and the session-log capture.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/NqServerConnection.h"
#include "platform/StringList.h"
#include "SessionLogCapture.h"

// Records calls as lines ("SetConnected(1)", "StartTransaction", "DbCommit", ...).
class FakeDatabase : public TInterfacedObject, public IDatabase {
 public:
  std::vector<String> calls;
  bool connected = false;
  int transactionCount = 0;
  // Raised by SetConnected(true) when not empty.
  String connectError;
  String userName, password, url, connectionName;
  TNqDatabaseKind kind = TNqDatabaseKind::dkUnknown;
  std::vector<String> params;
  bool loginPrompt = false;

  void StartTransaction() override;
  void Commit() override;
  void RollBack() override;
  bool InTransaction() override { return transactionCount > 0; }
  void SetFetchAll(bool v) override;
  void SetConnected(bool v) override;
  void SetConnectionName(const String& name) override;
  void SetParams(TStrings* list) override;
  void Close() override;
  void Open() override { SetConnected(true); }
  bool Connected() override { return connected; }
  void SetLoginPrompt(bool v) override;
  void SetDatabaseURL(const String& v) override;
  void SetDatabaseKind(TNqDatabaseKind v) override;
  void SetUserName(const String& v) override;
  void SetPassword(const String& v) override;
  // serverVersion, recorded as "GetServerVersion"; raises "Not connected" when closed.
  String GetServerVersion() override;
  String serverVersion = u"Fake 1.0";
  // Recorded as "SetSavepoint" (answering "SP" and the depth), "RollbackToSavepoint(name)" and
  // "ReleaseSavepoint(name)"; "No transaction active" without a transaction.
  String SetSavepoint() override;
  void RollbackToSavepoint(const String& name) override;
  void ReleaseSavepoint(const String& name) override;
  int savepoints = 0;
  // Never: the fake raises no database errors of its own.
  bool IsLockConflict(const Exception&) override { return false; }
  std::uint64_t SchemaVersion() override { return 0; }
  // Kept in listeners; "No transaction active" without a transaction. Told when the count
  // returns to 0 (committed only by a Commit), the one added last first.
  void AddTransactionListener(TTransactionEndListener* listener) override;
  void RemoveTransactionListener(TTransactionEndListener* listener) noexcept override;
  std::vector<TTransactionEndListener*> listeners;

  // The calls whose text starts with prefix.
  int CountCalls(const String& prefix) const;

 private:
  void TellListeners(bool committed);
};

// Passes every call to another database object; a test double overrides what it changes.
class ForwardingDatabase : public TInterfacedObject, public IDatabase {
 public:
  explicit ForwardingDatabase(IPtr<IDatabase> inner) : inner_(std::move(inner)) {}

  void StartTransaction() override { inner_->StartTransaction(); }
  void Commit() override { inner_->Commit(); }
  void RollBack() override { inner_->RollBack(); }
  bool InTransaction() override { return inner_->InTransaction(); }
  void SetFetchAll(bool v) override { inner_->SetFetchAll(v); }
  void SetConnected(bool v) override { inner_->SetConnected(v); }
  void SetConnectionName(const String& v) override { inner_->SetConnectionName(v); }
  void SetParams(TStrings* v) override { inner_->SetParams(v); }
  void Close() override { inner_->Close(); }
  void Open() override { inner_->Open(); }
  bool Connected() override { return inner_->Connected(); }
  void SetLoginPrompt(bool v) override { inner_->SetLoginPrompt(v); }
  void SetDatabaseURL(const String& v) override { inner_->SetDatabaseURL(v); }
  void SetDatabaseKind(TNqDatabaseKind v) override { inner_->SetDatabaseKind(v); }
  void SetUserName(const String& v) override { inner_->SetUserName(v); }
  void SetPassword(const String& v) override { inner_->SetPassword(v); }
  String GetServerVersion() override { return inner_->GetServerVersion(); }
  String SetSavepoint() override { return inner_->SetSavepoint(); }
  void RollbackToSavepoint(const String& v) override { inner_->RollbackToSavepoint(v); }
  void ReleaseSavepoint(const String& v) override { inner_->ReleaseSavepoint(v); }
  bool IsLockConflict(const Exception& e) override { return inner_->IsLockConflict(e); }
  std::uint64_t SchemaVersion() override { return inner_->SchemaVersion(); }
  void AddTransactionListener(TTransactionEndListener* l) override { inner_->AddTransactionListener(l); }
  void RemoveTransactionListener(TTransactionEndListener* l) noexcept override { inner_->RemoveTransactionListener(l); }

 protected:
  IPtr<IDatabase> inner_;
};

// Hands out FakeDatabase objects (kept for inspection) and the queries of makeQuery.
class FakeFactory : public TInterfacedObject, public IDBFactory {
 public:
  std::vector<IPtr<FakeDatabase>> databases;
  std::function<IPtr<IQuery>()> makeQuery;
  std::function<IPtr<ITempTable>(TNqAccessOfType)> makeTempTable;

  IPtr<IDatabase> GetDatabase() override;
  IPtr<IQuery> GetQuery() override;
  IPtr<IQuery> GetQueryUnidirectional() override;
  IPtr<ITempTable> GetTempTable(TNqAccessOfType type) override;
};

// Installs a factory as GlobalDBFactory for one scope.
class ScopedFactory {
 public:
  explicit ScopedFactory(IPtr<IDBFactory> factory);
  ~ScopedFactory();

 private:
  IPtr<IDBFactory> previous_;
};

// The message of the exception the action raises ("(no exception)" when none).
String RaisedMessage(const std::function<void()>& action);
