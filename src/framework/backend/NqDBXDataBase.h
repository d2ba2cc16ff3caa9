#pragma once
// TDBXDataBase: the back end's database object (IDatabase). It owns one TSQLConnection,
// selects and configures its driver from the database kind, maps the database URL onto the
// driver parameters when it connects, and nests transactions by counting: only the start
// that takes the count from 0 to 1 and the commit or rollback that finds it at 1 reach the
// database. The connection tells the end of that outermost transaction (commit, rollback,
// close or reconnect) to its listeners: the cached queries that applied changes in it
// (DBXConnection.h).
//
// The connection registry maps connection names to connections, in insertion order, names
// compared without regard to case; on each thread the first registration of a name wins, and
// a lookup finds the calling thread's own registration before another thread's (two threads
// with a connection of the same name never get each other's). It holds the connections
// weakly: a connection whose database object is gone is never handed out, and the object's
// destruction removes every name it registered. The registry is shared by every thread and
// locked; a database object itself belongs to the thread that uses it.
#include <memory>

#include "framework/backend/NqDBInterfaces.h"

class TDBXTransaction;
class TSQLConnection;

// The connection of the first entry named Name (case ignored) registered by the calling
// thread, else of the first such entry of any thread; nullptr when none.
std::shared_ptr<TSQLConnection> FindSQLConnection(const String& Name);
// Appends the entry unless the calling thread registered the name already.
void RegisterSQLConnection(const String& Name, const std::shared_ptr<TSQLConnection>& Connection);
// Deletes every entry of Connection.
void UnregisterSQLConnection(const TSQLConnection* Connection);
// The registered names, in order (diagnostics).
std::vector<String> DBXConnectionRegistryNames();

class TDBXDataBase : public TInterfacedObject, public virtual IDatabase {
 public:
  DARUZ_CLASS_NAME(TDBXDataBase)
  TDBXDataBase();
  // Closes the connection (rolling back an open transaction) and unregisters it.
  ~TDBXDataBase() override;

  // Nesting count: raised by every start; the database transaction begins at 0 -> 1.
  //
  // Levels that a close, a reconnect or a dropped connection rolled back stay owed: their work
  // is gone, so the Commit of each raises RaiseTransactionLost's error (never a success), and a
  // RollBack settles one quietly. Levels started later nest above them.
  void StartTransaction() override;
  // At count 1 commits (a failed commit raises and changes nothing, unless the transaction
  // went with a dropped connection: then the count is 0); then lowers a positive count. At
  // count 1 without the connection's transaction (dropped), and at count 0 with an owed level,
  // raises RaiseTransactionLost's error; at count 0 otherwise does nothing.
  void Commit() override;
  // At count 1 rolls back; then lowers a positive count. At count 0 settles an owed level. A
  // failed rollback raises, but not when the failure found the connection dropped: the
  // transaction went with it, and the listeners are told either way.
  void RollBack() override;
  // The connection's own in-transaction flag (not the count).
  bool InTransaction() override;
  // Accepted and ignored.
  void SetFetchAll(bool aValue) override;
  // True: maps the URL and connects (an open connection is closed first); False: closes.
  void SetConnected(bool aValue) override;
  void SetConnectionName(const String& ConnectionName) override;
  // Each name=value line becomes a driver parameter (an empty value removes it), except the
  // lines named "SERVER NAME", "USER NAME" and "PASSWORD".
  void SetParams(TStrings* aValue) override;
  // Closing rolls back an open transaction (its levels become owed) and resets the count to 0.
  // Never raises.
  void Close() override;
  void Open() override;
  bool Connected() override;
  void SetLoginPrompt(bool aValue) override;
  // Stores the URL and closes.
  void SetDatabaseURL(const String& aValue) override;
  // Closes and configures the driver of the new kind (nothing when the kind is unchanged);
  // dkOracle raises "TDBXDataBase.SetDatabaseKind DatabaseKind não suportado".
  void SetDatabaseKind(TNqDatabaseKind aValue) override;
  void SetUserName(const String& aValue) override;
  // Empty: an existing "PASSWORD" line becomes "PASSWORD=" (no line is added).
  void SetPassword(const String& aValue) override;
  // Asked on the open connection (the driver's ServerVersion); EDatabaseError "Not connected"
  // when closed.
  String GetServerVersion() override;
  // The connection's savepoints (TSQLConnection::SetSavepoint and the two that end one).
  String SetSavepoint() override;
  void RollbackToSavepoint(const String& Name) override;
  void ReleaseSavepoint(const String& Name) override;
  // An ESqlError of the drivers that reports a lock conflict (ESqlError::IsLockConflict).
  bool IsLockConflict(const Exception& Error) override;
  // The driver connection's (SqlConnection::SchemaVersion); 0 before the first connect.
  std::uint64_t SchemaVersion() override;
  // The connection's listeners (TSQLConnection::AddTransactionListener).
  void AddTransactionListener(TTransactionEndListener* Listener) override;
  void RemoveTransactionListener(TTransactionEndListener* Listener) noexcept override;
  // The driver connection's check of a field's text (SqlConnection::CheckText); nothing while
  // closed.
  void CheckFieldText(StringView Text, const String& Field) override;
  // The driver connection's (SqlConnection::DateRange); the calendar's while closed.
  TDateTimeRange DateRange() override;

  // ---- for the back end and diagnostics
  const std::shared_ptr<TSQLConnection>& SQLConnection() const { return FSQLConnection; }
  TNqDatabaseKind DatabaseKind() const { return FDatabaseKind; }
  int TransactionCount() const { return FDBXTransactionID; }
  // The driver parameter lines with the password hidden.
  String ParamsForLog() const;

 private:
  // Writes the URL into the driver parameters; other kinds than Firebird and SQL Server raise
  // "TDBXDataBase.ApplyDatabaseUrl DatabaseKind não suportado".
  void ApplyDatabaseUrl();
  // The transaction ends with the connection; its levels become owed.
  void ForgetTransaction();
  // The connection dropped the transaction: count 0, listeners told of the rollback.
  void EndLostTransaction() noexcept;

  std::shared_ptr<TSQLConnection> FSQLConnection;
  TNqDatabaseKind FDatabaseKind = TNqDatabaseKind::dkUnknown;
  String FDatabaseURL;
  std::int32_t FDBXTransactionID = 0;
  std::int32_t FLostLevels = 0;  // owed levels (see StartTransaction)
  std::unique_ptr<TDBXTransaction> FDBXTransaction;
};
