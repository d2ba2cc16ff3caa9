#include "framework/backend/DBXConnection.h"

#include <algorithm>

#include "framework/data/drivers/SqlConnection.h"
#include "framework/data/drivers/SqlDrivers.h"
#include "framework/data/drivers/SqlParamLines.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// The lines a driver starts with. No credentials: user and password come from the caller.
void LoadDefaultParams(const String& driverName, TStringList& params) {
  if (SameText(driverName, u"Firebird") || SameText(driverName, u"DevartSQLServer"))
    params.Add(u"DriverName=" + driverName);
}

}  // namespace

TSQLConnection::TSQLConnection() = default;

TSQLConnection::~TSQLConnection() { Close(); }

void TSQLConnection::SetDriverName(const String& name) {
  if (name == driverName_) return;
  Close();
  driverName_ = name;
  params_.Clear();
  LoadDefaultParams(name, params_);
}

void TSQLConnection::SetParam(const String& name, const String& value) {
  // SetValues deletes the line for an empty value and replaces or appends otherwise.
  params_.SetValues(name, value);
}

String TSQLConnection::ParamsForLog() const { return ParamLinesForLog(params_); }

void TSQLConnection::Open() {
  Close();
  if (!driver_ || !SameText(driver_->DriverName(), driverName_)) {
    driver_.reset();
    driver_ = CreateSqlConnection(driverName_);
  }
  driver_->Params().Assign(&params_);
  driver_->Open();
}

void TSQLConnection::Close() noexcept {
  if (!driver_) return;
  // Closing rolls back what the transaction held.
  const bool ending = driver_->InTransaction();
  driver_->DropKeptStatements();
  driver_->Close();
  if (ending || !listeners_.empty()) EndTransaction(false);
}

void TSQLConnection::EndTransaction(bool committed) noexcept {
  savepoints_.clear();
  // Statements are kept for the transaction only (drivers free them too; this covers any).
  if (driver_) driver_->DropKeptStatements();
  std::vector<TTransactionEndListener*> told = std::move(listeners_);
  listeners_.clear();
  Tell(told, committed, 0);
}

void TSQLConnection::Tell(std::vector<TTransactionEndListener*>& told, bool committed,
                          std::uint64_t savepoint) noexcept {
  // The one added last is told first: a cached query that applied in the transaction restores
  // what it merged before the module that added itself ahead of that apply gives its changes up.
  telling_.push_back(&told);
  for (std::size_t i = told.size(); i-- > 0;) {
    TTransactionEndListener* listener = told[i];
    if (listener == nullptr) continue;  // removed while an earlier one was told
    if (savepoint != 0)
      listener->SavepointRolledBack(savepoint);
    else
      listener->TransactionEnded(committed);
  }
  telling_.pop_back();
}

bool TSQLConnection::Connected() const { return driver_ && driver_->Connected(); }

void TSQLConnection::SetConnected(bool value) {
  if (value)
    Open();
  else
    Close();
}

bool TSQLConnection::InTransaction() const { return driver_ && driver_->InTransaction(); }

String TSQLConnection::ServerVersion() {
  if (!Connected()) throw EDatabaseError(u"Not connected");
  return driver_->ServerVersion();
}

std::unique_ptr<TDBXTransaction> TSQLConnection::BeginTransaction() {
  if (!Connected()) throw EDatabaseError(u"Not connected");
  driver_->StartTransaction();
  return std::unique_ptr<TDBXTransaction>(new TDBXTransaction());
}

void TSQLConnection::CommitFreeAndNil(std::unique_ptr<TDBXTransaction>& transaction) {
  try {
    if (driver_) driver_->Commit();
  } catch (...) {
    // A failed commit leaves the transaction open, unless it went with a dropped connection.
    if (!InTransaction()) {
      transaction.reset();
      EndTransaction(false);
    }
    throw;
  }
  transaction.reset();
  EndTransaction(true);
}

void TSQLConnection::RollbackFreeAndNil(std::unique_ptr<TDBXTransaction>& transaction) {
  // The transaction object goes even when the server fails: the driver ends it either way.
  std::unique_ptr<TDBXTransaction> ending = std::move(transaction);
  struct EndGuard {
    TSQLConnection* connection;
    ~EndGuard() { connection->EndTransaction(false); }
  } guard{this};
  if (driver_) driver_->Rollback();
}

String TSQLConnection::SetSavepoint() {
  // The driver refuses without a transaction, naming a lost one.
  if (!driver_) throw EDatabaseError(u"No transaction active");
  const String name = u"DARUZ_SP" + IntToStr(static_cast<std::int64_t>(savepoints_.size()) + 1);
  driver_->SetSavepoint(name);
  savepoints_.push_back({name, ++savepointSerial_});
  return name;
}

std::uint64_t TSQLConnection::EndSavepoint(const String& name) noexcept {
  for (std::size_t i = savepoints_.size(); i-- > 0;) {
    if (savepoints_[i].name != name) continue;
    const std::uint64_t serial = savepoints_[i].serial;
    savepoints_.resize(i);
    return serial;
  }
  return 0;
}

void TSQLConnection::RollbackToSavepoint(const String& name) {
  // Ended even when the server refuses: the name is free again.
  const std::uint64_t serial = EndSavepoint(name);
  if (!driver_) throw EDatabaseError(u"No transaction active");
  driver_->RollbackToSavepoint(name);
  // A transaction lost with its connection took the work with it, the savepoint too.
  if (driver_->InTransaction()) driver_->ReleaseSavepoint(name);
  if (serial == 0 || listeners_.empty()) return;
  // A copy: listeners stay on the list, and may add or remove listeners while they are told.
  std::vector<TTransactionEndListener*> told = listeners_;
  Tell(told, false, serial);
}

void TSQLConnection::ReleaseSavepoint(const String& name) {
  EndSavepoint(name);
  if (!driver_) throw EDatabaseError(u"No transaction active");
  driver_->ReleaseSavepoint(name);
}

void TSQLConnection::AddTransactionListener(TTransactionEndListener* listener) {
  if (!InTransaction()) throw EDatabaseError(u"No transaction active");
  for (TTransactionEndListener* known : listeners_)
    if (known == listener) return;
  listeners_.push_back(listener);
}

void TSQLConnection::RemoveTransactionListener(TTransactionEndListener* listener) noexcept {
  std::erase(listeners_, listener);
  for (std::vector<TTransactionEndListener*>* told : telling_)
    std::replace(told->begin(), told->end(), listener, static_cast<TTransactionEndListener*>(nullptr));
}

std::unique_ptr<SqlStatement> TSQLConnection::CreateStatement() {
  if (!Connected()) throw EDatabaseError(u"Not connected");
  return driver_->CreateStatement();
}

std::unique_ptr<SqlStatement> TSQLConnection::TakeStatement(StringView sql, bool parseParams) {
  if (!Connected()) throw EDatabaseError(u"Not connected");
  return driver_->TakeStatement(sql, parseParams);
}
