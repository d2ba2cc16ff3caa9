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
#include <memory>
#include <vector>

#include "platform/StringList.h"

class SqlStatement;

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

  // The version text that the database engine of this attachment reports about itself, asked
  // on the attachment (no other connection is made). Raises EDatabaseError "Not connected"
  // when closed, ESqlError when the server refuses the request.
  virtual String ServerVersion() = 0;

  // A new statement on this connection, owned by the caller. It may outlive the connection;
  // once the connection is gone its operations raise EDatabaseError.
  virtual std::unique_ptr<SqlStatement> CreateStatement() = 0;

 protected:
  explicit SqlConnection(String driverName);

  // For the drivers: the statements alive on this connection.
  const std::vector<SqlStatement*>& Statements() const { return statements_; }
  // Reads every cursor that runs in the explicit transaction to its end (see the header note).
  void BufferTransactionCursors();
  // Drops every statement's server handles (before a disconnect).
  void ReleaseStatementHandles() noexcept;

 private:
  friend class SqlStatement;
  void Register(SqlStatement* statement);
  void Unregister(SqlStatement* statement) noexcept;

  String driverName_;
  TStringList params_;
  std::vector<SqlStatement*> statements_;
};
