#pragma once
// Firebird driver over libfbclient (registered as "Firebird").
//
// Parameter lines read by Open (names without regard to case):
// - Database: the URL. A bare path opens the file with the embedded engine, in-process, and
//   nothing else (never a server on this machine); "server:path" or "server/port:path" goes to
//   that server over the network ("localhost:path" for a server on this machine). A local path
//   may hold any character, in any locale: one the client library cannot pass in the process's
//   locale is reached through a plain name (the resolved path, or a hard link made beside the
//   file while the attachment is made and removed after it, by a watcher process should this
//   one die first). Where no plain name can stand for it (a folder named beyond ASCII, or one
//   where no link can be made) and the client refuses the path as given, Open raises
//   EDatabaseError naming the path and that cause.
// - User_Name, Password, RoleName (the placeholder value "RoleName" means no role).
// - ServerCharSet: WIN1252 (default) or UTF8; texts are converted to and from String in it.
// - SQLDialect: 3 (default) or 1.
// Transactions are read committed, record version, wait. Every other line is kept and ignored.
#include <cstdint>
#include <memory>

#include "framework/data/drivers/SqlConnection.h"

class ESqlError;
class FirebirdCharset;
class FirebirdStatement;

class FirebirdConnection : public SqlConnection {
 public:
  FirebirdConnection();
  ~FirebirdConnection() override;

  void Open() override;
  void Close() noexcept override;
  // False also once the server or the network dropped the attachment (a failure reporting it:
  // ESqlError::IsConnectionLost); Close or Open then releases what is left of it.
  bool Connected() const override { return db_ != 0 && !lost_; }
  void StartTransaction() override;
  // After the attachment was dropped, the transaction it held is gone: Commit raises
  // RaiseTransactionLost's error once, Rollback forgets it.
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return tr_ != 0 && !lost_; }
  bool TransactionLost() const override { return tr_ != 0 && lost_; }
  // By the connection's character set (ServerCharSet), WIN1252 before the first Open.
  void CheckText(StringView text, SqlTextHolder holder, StringView name) const override;
  // 01/01/0001 to 31/12/9999 to 1/10,000 second (kFirebirdDateRange).
  TDateTimeRange DateRange() const override;
  // The first version line of the attachment's engine ("LI-V3.0.11.33703 Firebird 3.0").
  String ServerVersion() override;
  std::unique_ptr<SqlStatement> CreateStatement() override;

 protected:
  void ExecuteSavepoint(SqlSavepointAction action, const String& name) override;

 private:
  friend class FirebirdStatement;
  // Native handles (FB_API_HANDLE) and status vector entries (ISC_STATUS).
  using Handle = unsigned int;
  using Status = std::intptr_t;

  // Raises EDatabaseError "Not connected" unless attached.
  void CheckConnected() const;
  // Raises ESqlError from a failed status vector; a failure that tells the attachment is gone
  // marks the connection closed first.
  [[noreturn]] void Fail(const Status* status);
  // For failures raised elsewhere: marks the connection closed when `error` tells it is gone.
  void NoteFailure(const ESqlError& error) noexcept;
  // A new transaction (see the header note); raises on failure.
  Handle BeginTransaction(bool readOnly);
  void EndTransaction(Handle& tr, bool commit);

  Handle db_ = 0;
  Handle tr_ = 0;      // the explicit transaction
  bool lost_ = false;  // the server or the network dropped the attachment
  int dialect_ = 3;
  std::unique_ptr<FirebirdCharset> charset_;
};
