#pragma once
// TSQLConnection: the back end's database connection, over one connection of the SQL drivers
// (drivers/SqlConnection.h). It keeps the driver name and the driver parameter lines, connects
// with them, begins and ends the read-committed transaction, and makes statements.
//
// Driver parameters are name=value lines (names compared without regard to case): setting one
// to a non-empty value replaces or appends its line, setting it to "" deletes it. Lines and
// properties that name libraries or loaders (LibraryName, VendorLib, GetDriverFunc, the
// loader lines) are kept and listed but never choose what code runs: the drivers are linked
// into the program and picked by DriverName alone.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/backend/NqDBInterfaces.h"
#include "platform/Object.h"
#include "platform/StringList.h"

class SqlConnection;
class SqlStatement;

// The transaction of the outermost level; only TSQLConnection makes and ends it.
class TDBXTransaction : public TObject {
 public:
  DARUZ_CLASS_NAME(TDBXTransaction)

 private:
  friend class TSQLConnection;
  TDBXTransaction() = default;
};

class TSQLConnection : public TObject {
 public:
  DARUZ_CLASS_NAME(TSQLConnection)
  TSQLConnection();
  // Closes (rolling back an open transaction).
  ~TSQLConnection() override;

  // Changing the driver name closes the connection, empties the parameter lines and loads the
  // registered default lines of the new driver.
  const String& DriverName() const { return driverName_; }
  void SetDriverName(const String& name);
  // Stored only (see the header note).
  const String& LibraryName() const { return libraryName_; }
  void SetLibraryName(const String& value) { libraryName_ = value; }
  const String& GetDriverFunc() const { return getDriverFunc_; }
  void SetGetDriverFunc(const String& value) { getDriverFunc_ = value; }
  const String& VendorLib() const { return vendorLib_; }
  void SetVendorLib(const String& value) { vendorLib_ = value; }
  // Stored only: this layer never shows a login dialog.
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool value) { loginPrompt_ = value; }

  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }
  // See the header note.
  void SetParam(const String& name, const String& value);
  // The parameter lines for logs and messages: passwords become "***".
  String ParamsForLog() const;

  // Connects with the current lines (an open connection is closed first, rolling back its
  // transaction). Driver errors propagate unchanged; EDatabaseError "Unknown SQL driver: ..."
  // for a driver name no driver bears.
  void Open();
  // Rolls back an open transaction and disconnects. Never raises.
  void Close() noexcept;
  bool Connected() const;
  void SetConnected(bool value);

  // The driver's own in-transaction flag.
  bool InTransaction() const;
  // The version text the attached server reports (SqlConnection::ServerVersion).
  // EDatabaseError "Not connected" when closed.
  String ServerVersion();
  // Begins the read-committed transaction; the caller owns the result and ends it with one
  // of the two calls below, which also free it (a commit that fails leaves it open, unless the
  // connection was dropped and the transaction with it).
  std::unique_ptr<TDBXTransaction> BeginTransaction();
  void CommitFreeAndNil(std::unique_ptr<TDBXTransaction>& transaction);
  void RollbackFreeAndNil(std::unique_ptr<TDBXTransaction>& transaction);

  // Savepoints in the open transaction, named by this connection: each name is unique among
  // the savepoints set and not yet ended, which end in the reverse order they were set (ending
  // one ends those set after it). EDatabaseError "No transaction active" without a transaction;
  // in one lost with a dropped connection, the driver's answers (SqlConnection::TransactionLost:
  // a rollback to a savepoint finds nothing left to undo, the other two raise that the
  // transaction was lost).
  String SetSavepoint();
  // Undoes the work done since the savepoint and ends it; the listeners are then told
  // (SavepointRolledBack, with the savepoint's serial).
  void RollbackToSavepoint(const String& name);
  // Keeps the work and ends the savepoint.
  void ReleaseSavepoint(const String& name);
  // The serial of the newest savepoint set on this connection, 0 before the first: each
  // SetSavepoint takes the next one. Work done while it reads S or more comes after the
  // savepoint of serial S was set.
  std::uint64_t SavepointSerial() const noexcept { return savepointSerial_; }

  // Adds a listener to the open transaction (adding it again changes nothing); when the
  // transaction ends, or a savepoint of it is rolled back, the listeners are told in the reverse
  // order they were added. A listener may add or remove listeners while it is told: one removed
  // is not told afterwards, one added is told from the next end on. Not owned: a listener
  // removes itself before it goes. EDatabaseError "No transaction active" without a
  // transaction.
  void AddTransactionListener(TTransactionEndListener* listener);
  void RemoveTransactionListener(TTransactionEndListener* listener) noexcept;

  // A new statement, owned by the caller. EDatabaseError "Not connected" when closed.
  std::unique_ptr<SqlStatement> CreateStatement();
  // A statement prepared for sql, kept from an earlier use of the same text when the driver
  // connection kept one (SqlConnection::TakeStatement); owned by the caller, who hands it back
  // with SqlConnection::KeepStatement. EDatabaseError "Not connected" when closed.
  std::unique_ptr<SqlStatement> TakeStatement(StringView sql, bool parseParams);
  // The driver connection (nullptr before the first Open).
  SqlConnection* Driver() const { return driver_.get(); }

 private:
  String driverName_;
  String libraryName_, getDriverFunc_, vendorLib_;
  bool loginPrompt_ = false;
  TStringList params_;
  // The transaction ended: every listener is told once and leaves the list.
  void EndTransaction(bool committed) noexcept;
  // Tells each listener of `told`, the one added last first, skipping those removed meanwhile;
  // a savepoint's rollback when `savepoint` is non-zero, else the transaction's end.
  void Tell(std::vector<TTransactionEndListener*>& told, bool committed, std::uint64_t savepoint) noexcept;
  // Ends the savepoint named `name` and those set after it; its serial (0 for a name not set).
  std::uint64_t EndSavepoint(const String& name) noexcept;

  struct Savepoint {
    String name;
    std::uint64_t serial;
  };

  std::unique_ptr<SqlConnection> driver_;
  std::vector<Savepoint> savepoints_;  // set and not ended, oldest first
  std::uint64_t savepointSerial_ = 0;
  std::vector<TTransactionEndListener*> listeners_;
  // The lists being told (a listener's notice may end another transaction), innermost last.
  std::vector<std::vector<TTransactionEndListener*>*> telling_;
};
