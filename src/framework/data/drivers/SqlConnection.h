#pragma once
// The driver contract, connection side: one object per database attachment.
//
// Outside an explicit transaction every statement behaves as auto-commit: an execution commits
// on its own, and a cursor reads in a transaction that ends when the cursor is closed or
// exhausted. Between StartTransaction and Commit/Rollback everything runs in that transaction,
// cursors included; before it ends, every cursor still open in it is read to the end into
// memory, so its remaining rows can still be fetched afterwards.
//
// Not safe for concurrent use: a connection and its statements belong to one thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data/drivers/SqlTypes.h"
#include "platform/DateTimeRange.h"
#include "platform/StringList.h"

class SqlStatement;

enum class SqlSavepointAction { Set, RollbackTo, Release };
// How a server spells savepoints: the standard words (Firebird, SQLite, ...) or SQL Server's.
enum class SqlSavepointDialect { Standard, TransactSql };

// The statement of a savepoint action: "SAVEPOINT n", "ROLLBACK TO SAVEPOINT n", "RELEASE
// SAVEPOINT n"; on SQL Server "SAVE TRANSACTION n", "ROLLBACK TRANSACTION n" and "" for a
// release (SQL Server has none: its savepoints end with the transaction). The name must be
// IsIdentifierText; otherwise EDatabaseError "Invalid savepoint name".
String SavepointSql(SqlSavepointAction action, StringView name, SqlSavepointDialect dialect);

class SqlConnection {
 public:
  virtual ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // The name the driver is registered under ("Firebird", "DevartSQLServer", ...).
  const String& DriverName() const { return driverName_; }
  // Name=value lines read by Open (names compared without regard to case). Lines that name
  // libraries or loaders (LibraryName, VendorLib, GetDriverFunc, ...) are kept and listed but
  // choose nothing: the drivers are linked into the program. List them with ParamLinesForLog,
  // which hides passwords.
  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }

  // Connects with the current parameter lines; an open connection is closed first (rolling
  // back its transaction). Raises ESqlError with the server's message.
  virtual void Open() = 0;
  // Rolls back an open transaction, drops the server handles of every statement (their
  // remaining rows are lost) and disconnects. Never raises.
  virtual void Close() noexcept = 0;
  virtual bool Connected() const = 0;

  // Begins the explicit transaction (read committed). Raises EDatabaseError when one is
  // already active or when not connected.
  virtual void StartTransaction() = 0;
  // End the explicit transaction; without one they do nothing. A failed commit raises and
  // leaves the transaction active; a rollback always ends it (and raises if the server failed).
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // The explicit transaction went with a connection the server or the network dropped, and its
  // end is still owed: Commit raises RaiseTransactionLost's error, Rollback forgets it. False on
  // a driver that does not see drops.
  virtual bool TransactionLost() const { return false; }

  // Savepoints inside the explicit transaction; `name` as SavepointSql accepts it.
  // SetSavepoint marks the work done so far; RollbackToSavepoint undoes the work done since
  // (the savepoint stays set); ReleaseSavepoint forgets it and those set after it, keeping
  // the work. EDatabaseError "No transaction active" without an explicit transaction; ESqlError
  // when the server refuses. In a transaction lost with its connection (TransactionLost) no work
  // is left: RollbackToSavepoint does nothing, and SetSavepoint and ReleaseSavepoint raise
  // RaiseTransactionLost's error.
  void SetSavepoint(StringView name) { Savepoint(SqlSavepointAction::Set, name); }
  void RollbackToSavepoint(StringView name) { Savepoint(SqlSavepointAction::RollbackTo, name); }
  void ReleaseSavepoint(StringView name) { Savepoint(SqlSavepointAction::Release, name); }
  // The version text that the database engine of this attachment reports about itself, asked
  // on the attachment (no other connection is made). Raises EDatabaseError "Not connected"
  // when closed, ESqlError when the server refuses the request.
  virtual String ServerVersion() = 0;

  // Raises EExpected when `text` has a character that the character set texts travel in has no
  // code for (stored, it would become another one): the user part, in Portuguese, names the
  // holder and the character; the detail after "|" says it in English ("Field NOME: the text
  // holds ...").
  // Statements refuse such parameters themselves; this checks a text before it is bound. Drivers
  // that send texts as UTF-16 hold every text.
  virtual void CheckText(StringView text, SqlTextHolder holder, StringView name) const;
  // The dates the server's date and timestamp columns hold, for the checks made before a value
  // reaches a statement (which never binds a date as another). Every millisecond of the calendar
  // unless the driver says less.
  virtual TDateTimeRange DateRange() const { return kCalendarRange; }

  // A new statement on this connection, owned by the caller. It may outlive the connection;
  // once the connection is gone its operations raise EDatabaseError.
  virtual std::unique_ptr<SqlStatement> CreateStatement() = 0;

  // ---- prepared statements kept for reuse within the explicit transaction, keyed by text
  // A kept statement describes its tables as they were when it was prepared. A schema change made
  // by another attachment does not wait for it and is not seen by it: inside the open transaction
  // it may still miss an added column, return a dropped one or refuse a widened one's longer
  // values. So statements are kept only while the explicit transaction lasts: its end, a
  // disconnect and a schema change on this connection free them, and the next transaction
  // prepares by the schema as it is then.
  // A statement prepared for `sql` as Prepare(sql, parseParams) prepares it, owned by the
  // caller: one that KeepStatement kept for the same text and the same parsing, when SchemaVersion
  // has not changed since it was prepared; else a new one prepared now. Its parameters are
  // Null. Raises as CreateStatement and Prepare do.
  std::unique_ptr<SqlStatement> TakeStatement(StringView sql, bool parseParams = true);
  // Hands a statement back for a later TakeStatement: its cursor is closed and its parameter
  // values forgotten, and it is kept by its connection, at most kKeptStatements of them (the
  // one kept longest ago goes first). A statement is freed instead when its connection is gone
  // or has no explicit transaction, or when it is not prepared or was prepared before SchemaVersion
  // last changed.
  static void KeepStatement(std::unique_ptr<SqlStatement> statement) noexcept;
  static constexpr std::size_t kKeptStatements = 64;
  std::size_t KeptStatementCount() const noexcept { return kept_.size(); }
  // Frees every kept statement (drivers call it when the explicit transaction ends).
  void DropKeptStatements() noexcept;

  // Changes whenever a statement described before may describe the database wrongly: at each
  // disconnect and before each schema change (DDL) run on this connection. Values come from one
  // process-wide sequence, so no two connections ever give the same one.
  std::uint64_t SchemaVersion() const noexcept { return schemaVersion_; }

 protected:
  explicit SqlConnection(String driverName);

  // Runs one savepoint action in the explicit transaction (the name and the transaction are
  // checked already).
  virtual void ExecuteSavepoint(SqlSavepointAction action, const String& name) = 0;

  // For the drivers: the statements alive on this connection.
  const std::vector<SqlStatement*>& Statements() const { return statements_; }
  // Reads every cursor that runs in the explicit transaction to its end (see the header note).
  void BufferTransactionCursors();
  // Drops every statement's server handles (before a disconnect) and frees the kept ones; a new
  // SchemaVersion.
  void ReleaseStatementHandles() noexcept;
  // Statement ddl, a schema change, is about to run: a new SchemaVersion, the kept statements
  // are freed, and every other statement without an open cursor drops its server handles, so
  // none of them holds the objects the change touches and each prepares again against the new
  // schema at its next Execute.
  void SchemaChanging(const SqlStatement* ddl) noexcept;

 private:
  friend class SqlStatement;
  void Register(SqlStatement* statement);
  void Unregister(SqlStatement* statement) noexcept;
  void Savepoint(SqlSavepointAction action, StringView name);

  struct KeptStatement {
    std::size_t hash = 0;  // of the text
    std::unique_ptr<SqlStatement> statement;
  };

  String driverName_;
  TStringList params_;
  std::vector<SqlStatement*> statements_;
  std::uint64_t schemaVersion_;
  // Kept longest ago first.
  std::vector<KeptStatement> kept_;
};
