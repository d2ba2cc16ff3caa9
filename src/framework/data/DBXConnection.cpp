/*
 * Keeps a driver name and a list of connection parameters, and hands both to a driver object that
 * does the database work. The driver is made on the first Open, reused while the name stays the
 * same, and closed with the connection. Calls that need the server check Connected() first and
 * raise EDatabaseError without it.
 */
#include "framework/data/DBXConnection.h"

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
  // A new name closes the connection and discards every parameter set so far, so the driver name
  // goes first and SetParam after it.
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
    // Dropped before the new one is made: if creation throws, driver_ is empty and Connected()
    // answers false.
    driver_.reset();
    driver_ = CreateSqlConnection(driverName_);
  }
  // The list is copied on each Open, so a later SetParam counts from the next Open on.
  driver_->Params().Assign(&params_);
  driver_->Open();
}

void TSQLConnection::Close() noexcept {
  if (driver_) driver_->Close();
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
  // Commit comes first: if it throws, the caller's transaction is still set and can go to
  // RollbackFreeAndNil.
  if (driver_) driver_->Commit();
  transaction.reset();
}

void TSQLConnection::RollbackFreeAndNil(std::unique_ptr<TDBXTransaction>& transaction) {
  // The transaction object goes even when the server fails: the driver ends it either way.
  std::unique_ptr<TDBXTransaction> ending = std::move(transaction);
  if (driver_) driver_->Rollback();
}

std::unique_ptr<SqlStatement> TSQLConnection::CreateStatement() {
  if (!Connected()) throw EDatabaseError(u"Not connected");
  return driver_->CreateStatement();
}
