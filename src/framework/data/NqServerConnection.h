#pragma once
// TNqServerConnection: the named database connection. It keeps the connection settings, opens
// and closes the database through its back-end IDatabase, forwards transactions to it, keeps
// the datasets bound to it and reports the server's version.
//
// Process-wide: the back-end factory GlobalDBFactory, the list of live connections
// (GetDataBaseList) and the current connection (DefaultServerConnection): the calling thread's
// when it has one, else the process's. Each is the first connection created there unless
// MakeCurrentConnection handed on another since.
//
// Threads: any thread may create, use and free its own connections while others do the same;
// the factory slot, the connection list, the current-connection slots and the clone counter
// are locked or atomic. A connection, its datasets and its transactions belong to one thread at
// a time. A thread that created no connection shares the process's current connection with the
// thread that created it, so the host gives every working thread a connection of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "framework/data/NqConnectableDataSet.h"
#include "framework/data/NqTransactionListener.h"
#include "framework/backend/NqDBInterfaces.h"
#include "platform/Component.h"
#include "platform/DateTimeRange.h"
#include "platform/Events.h"
#include "platform/StringList.h"

class TNqServerConnection;

enum class TNqUpperOnQueryType { uqNormallyUse, uqNormallyDont };

// Asked by ExecuteDialog; Done enters false.
using TNkServerExecuteDialog = std::function<void(TObject* Sender, bool& Done)>;

// The source of every back-end object (database, query, temporary table): the dbExpress
// factory, created on first use by DBFactory() unless one was installed before (tests install
// their own).
extern IPtr<IDBFactory> GlobalDBFactory;
// GlobalDBFactory, creating the dbExpress factory when none is installed. Safe across threads;
// installing a factory (tests) or releasing it is done while no other thread uses the library.
IDBFactory& DBFactory();
// Releases the factory and frees the connection list (the library's unload, when no other
// thread uses the library). Frees no connection.
void FinalizeNqServerConnection();

class TNqServerConnection : public TComponent {
 public:
  DARUZ_CLASS_NAME(TNqServerConnection)
  // Obtains a database object from the factory and joins the connection list. Unless the owner
  // is being designed, becomes the creating thread's current connection when that thread has
  // none, and the process's when the process has none. Does not connect.
  explicit TNqServerConnection(TComponent* owner);
  // Closes the back end (no events, no log line), unlinks every registered dataset (each is
  // closed and loses its connection), leaves the connection list and stops being a current
  // connection of any thread.
  ~TNqServerConnection() override;
  void Loaded() override;

  // ---- settings; each setter stores the value and passes it to the back end at once
  bool Connected();
  // Passes the settings, fires Before*, connects or disconnects the back end, fires After*,
  // and logs ".Open Time=" / ".Close Time=". Runs in full even when the state is unchanged.
  // A back-end failure propagates; the after-event and the log line are then skipped.
  void SetConnected(bool Value);
  const String& ConnectionName() const { return FConnectionName; }
  void SetConnectionName(const String& Value);
  TNqDatabaseKind DatabaseKind() const { return fDatabaseKind; }
  void SetDatabaseKind(TNqDatabaseKind Value);
  const String& DatabaseURL() const { return FDatabaseURL; }
  void SetDatabaseURL(const String& Value);
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool Value);
  const String& UserName() const { return fUserName; }
  void SetUserName(const String& Value);
  // Never written to logs or messages.
  const String& Password() const { return fPassword; }
  void SetPassword(const String& Value);
  // The driver parameters (owned). Any edit of the list reaches the back end at once.
  TStrings* Params() const { return FParams.get(); }
  // Copies the lines (nullptr clears) and passes them to the back end.
  void SetParams(TStrings* Value);
  // Stored only; nothing consults it.
  TNqUpperOnQueryType UpperOnQueries() const { return fUpperOnQueries; }
  void SetUpperOnQueries(TNqUpperOnQueryType Value) { fUpperOnQueries = Value; }

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  // Runs (the query as sender) before a query's ExecSQL executes on this connection and before a
  // query applies its cached updates here; raising stops the write before it reaches the database.
  TNotifyEvent BeforeWrite;
  TNkServerExecuteDialog OnExecuteDialog;

  // ---- connecting
  void Open() { SetConnected(true); }
  // The back end's Close: no events, no log line.
  void Close();

  // ---- transactions: no count here; the back end nests them (only the outermost start,
  // commit or rollback reaches the database). Pair every start with one Commit or Rollback.
  // Opens the connection first when it is closed.
  void StartTransaction();
  // Both log "<identity>.Commit Time=<ms>ms" / ".Rollback Time=" after a successful call.
  void Commit();
  void Rollback();
  // Whether a database transaction is open: false from the moment a call met a connection that
  // the server or the network dropped, and after a close or a reconnect, until a transaction
  // begins again, even while the back end still counts levels of the one that went.
  bool InTransaction();
  // Savepoints in the open transaction, through the back end (IDatabase::SetSavepoint): the
  // name SetSavepoint answers is the one the other two take. EDatabaseError "No transaction
  // active" without a transaction.
  String SetSavepoint();
  void RollbackToSavepoint(const String& Name);
  void ReleaseSavepoint(const String& Name);
  // Listeners of the open database transaction, through the back end
  // (IDatabase::AddTransactionListener): each is told once when the transaction ends, whether
  // its work reached the database, the one added last first. EDatabaseError "No transaction
  // active" without a transaction.
  void AddTransactionListener(TNqTransactionListener* Listener);
  void RemoveTransactionListener(TNqTransactionListener* Listener) noexcept;
  // Error is the database's report of a lock conflict (IDatabase::IsLockConflict).
  bool IsLockConflict(const Exception& Error) const;
  // Raises EExpected "O campo <Field> contém o caractere ...|..." when Text holds a character
  // that the connection cannot carry (IDatabase::CheckFieldText); nothing while closed.
  void CheckFieldText(StringView Text, const String& Field) const;

  // ---- datasets bound to the connection (handles not owned)
  void RegisterDataSet(TNqConnectableDataSet* DataSet);
  void UnRegisterDataSet(TNqConnectableDataSet* DataSet);
  // Closes every registered dataset, first to last.
  void CloseDataSets();
  int DataSetCount() const { return static_cast<int>(FDataSets.size()); }

  // ---- other operations
  // OnExecuteDialog's Done; false without a handler.
  bool ExecuteDialog();
  // A new unowned connection with the same settings, named ConnectionName + "cln" + the
  // process's clone count, connected when this one is. The caller frees it.
  TNqServerConnection* CloneConnection();
  // Runs one statement through a short-lived query on this connection (ExecSQLOnConnection).
  void Execute(const String& SQL);
  void SetFetchAll(bool Value);
  // "VERSÃO: ..." text of the server; "" for kinds other than SQL Server and Firebird;
  // "Erro: <message>" instead of raising. A Firebird database opened by the embedded engine
  // (no server in the URL) is asked on its own attachment, connecting when closed; a named
  // server is asked over the network with this connection's user. Firebird's text is
  // "VERSÃO: " alone when the version cannot be read.
  String GetBDVersion();
  // The back end's schema version (IDatabase::SchemaVersion); 0 before the first connect.
  std::uint64_t SchemaVersion() const;
  // The dates the database's date and timestamp columns hold (IDatabase::DateRange), as read at
  // the last SetConnected: every millisecond of the calendar before the first. A reference that
  // lives as long as the connection, so a check of a value reads it without a call.
  const TDateTimeRange& DateRange() const { return fDateRange; }

  // The back-end database object.
  IDatabase* DataBase() const { return FDataBase.get(); }

 protected:
  friend class TNqQuery;
  // Depth of the cascaded applies running on this connection (the query's cascade only).
  int fIndent = 0;

 private:
  String ReadSQLServerVersion();
  // The Firebird version text; "" when it cannot be read.
  String ReadFirebirdVersion();
  void ParamsChanged(TObject* Sender);

  IPtr<IDatabase> FDataBase;
  String FConnectionName;
  String fUserName, fPassword;
  TNqDatabaseKind fDatabaseKind = TNqDatabaseKind::dkUnknown;
  TDateTimeRange fDateRange = kCalendarRange;
  TNqUpperOnQueryType fUpperOnQueries = TNqUpperOnQueryType::uqNormallyUse;
  std::uint32_t fOpenTime = 0;
  std::unique_ptr<TStringList> FParams;
  bool FLoginPrompt = false;
  String FDatabaseURL;
  std::vector<TNqConnectableDataSet*> FDataSets;
};

// The driver-name text of a kind: "UNKNOWN", "INTRBASE", "MSSQL", "ORACLE".
String DatabaseKindDriverName(TNqDatabaseKind Kind);

// Every live connection in creation order (not owning them). Safe across threads: the list
// keeps its own copy of each name, so a lookup never reads another thread's connection.
class TDataBaseList {
 public:
  // Appends, noting the calling thread as the connection's; returns the index.
  int Add(TNqServerConnection* Connection);
  // Takes the connection out without freeing it.
  void Remove(TNqServerConnection* Connection);
  // Records the connection's new ConnectionName (called by SetConnectionName).
  void Rename(const TNqServerConnection* Connection, const String& Name);
  // nullptr for a blank name; else the first connection whose ConnectionName equals Name
  // exactly (case-sensitive, untrimmed) among those the calling thread created, else among
  // all; nullptr when none. So two threads with a connection of the same name each find their
  // own.
  TNqServerConnection* FindConnection(const String& Name) const;
  int Count() const;
  TNqServerConnection* Items(int Index) const;
  bool Contains(const TNqServerConnection* Connection) const;

 private:
  struct Entry {
    TNqServerConnection* connection;
    String name;
    std::uint64_t thread;  // CurrentThreadSerial of the creator
  };
  mutable std::mutex mutex_;
  std::vector<Entry> items_;
};

// The connection list, created on first call.
TDataBaseList* GetDataBaseList();

// The calling thread's current connection, else the process's, else nullptr.
TNqServerConnection* DefaultServerConnection();

// Makes Connection the current connection of the process, of the calling thread and of every
// other thread whose current connection is one of Replaced (those threads then follow
// Connection instead); a thread whose current connection is any other keeps it. For a caller
// that hands a new connection on in place of earlier ones; the creation rule alone never
// replaces a current connection.
void MakeCurrentConnection(TNqServerConnection* Connection, std::span<TNqServerConnection* const> Replaced);
