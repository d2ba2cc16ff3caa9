/*
 * Keeps what all drivers share: the list of live statements, the prepared statements held for
 * reuse, and the schema version that tells whether a prepared one still counts. TakeStatement
 * moves a match out of kept_ or prepares a new statement, and KeepStatement moves it back while
 * the transaction lasts. Both compare the version a statement was prepared under with the current
 * one, so assigning a new version outdates all earlier descriptions at once. Savepoint calls are
 * checked here, then passed to the driver.
 */
#include "framework/data/drivers/SqlConnection.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

#include "framework/data/drivers/SqlError.h"
#include "framework/data/drivers/SqlStatement.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

String SavepointSql(SqlSavepointAction action, StringView name, SqlSavepointDialect dialect) {
  // The name is pasted into the statement: only plain identifiers pass.
  if (!IsIdentifierText(name)) throw EDatabaseError(u"Invalid savepoint name");
  const String id(name);
  const bool tsql = dialect == SqlSavepointDialect::TransactSql;
  switch (action) {
    case SqlSavepointAction::Set: return (tsql ? u"SAVE TRANSACTION " : u"SAVEPOINT ") + id;
    case SqlSavepointAction::RollbackTo: return (tsql ? u"ROLLBACK TRANSACTION " : u"ROLLBACK TO SAVEPOINT ") + id;
    case SqlSavepointAction::Release: return tsql ? String() : u"RELEASE SAVEPOINT " + id;
  }
  // Reached only by a value outside the enum, since each named action returns above.
  return String();
}

namespace {

// Relaxed order is enough because only uniqueness matters; no other data is published through the
// counter. The first value given is 1.
std::uint64_t NextSchemaVersion() noexcept {
  static std::atomic<std::uint64_t> sequence{0};
  return sequence.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

SqlConnection::SqlConnection(String driverName)
    : driverName_(std::move(driverName)), schemaVersion_(NextSchemaVersion()) {}

SqlConnection::~SqlConnection() {
  // Statements may outlive us; they learn that the connection is gone.
  for (SqlStatement* statement : statements_) statement->connection_ = nullptr;
}

void SqlConnection::Register(SqlStatement* statement) { statements_.push_back(statement); }

void SqlConnection::Unregister(SqlStatement* statement) noexcept {
  auto it = std::find(statements_.begin(), statements_.end(), statement);
  if (it != statements_.end()) statements_.erase(it);
}

std::unique_ptr<SqlStatement> SqlConnection::TakeStatement(StringView sql, bool parseParams) {
  const std::size_t hash = std::hash<StringView>{}(sql);
  // Newest first. The hash rejects most entries cheaply; comparing the text itself settles
  // collisions.
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
    SqlStatement& kept = *it->statement;
    if (it->hash != hash || kept.ParsesParams() != parseParams || kept.Sql() != sql) continue;
    std::unique_ptr<SqlStatement> found = std::move(it->statement);
    // A reverse iterator's base() is one past its element, so the next one's base() is the element
    // itself: for the last of three, index 2.
    kept_.erase(std::next(it).base());
    // Prepared under another schema: its description may no longer hold.
    if (found->preparedSchema_ == schemaVersion_) return found;
    break;
  }
  std::unique_ptr<SqlStatement> statement = CreateStatement();
  statement->Prepare(sql, parseParams);
  return statement;
}

// Owns the statement from the start, so every early return frees it.
void SqlConnection::KeepStatement(std::unique_ptr<SqlStatement> statement) noexcept {
  if (!statement) return;
  SqlConnection* connection = statement->connection_;
  if (connection == nullptr || !connection->InTransaction() || !statement->Prepared() ||
      statement->preparedSchema_ != connection->schemaVersion_)
    return;
  statement->CloseCursor();
  // Values may be large (blobs); the next user binds its own.
  std::fill(statement->values_.begin(), statement->values_.end(), Null());
  std::fill(statement->hints_.begin(), statement->hints_.end(), SqlDataType::Unknown);
  std::vector<KeptStatement>& kept = connection->kept_;
  // Declared outside the block so that the evicted statement is destroyed only on return, when
  // kept_ is no longer being changed.
  std::unique_ptr<SqlStatement> oldest;
  if (kept.size() >= kKeptStatements) {
    oldest = std::move(kept.front().statement);
    kept.erase(kept.begin());
  }
  // Computed before the statement is moved into the entry, while its text can still be reached.
  const std::size_t hash = std::hash<StringView>{}(statement->Sql());
  // Only memory can fail here; the statement then simply goes.
  try {
    kept.push_back(KeptStatement{hash, std::move(statement)});
  } catch (...) {
  }
}

void SqlConnection::DropKeptStatements() noexcept {
  // Freeing a statement unregisters it: the list is taken out first.
  std::vector<KeptStatement> dropped = std::move(kept_);
  kept_.clear();
}

// An error from one cursor stops the loop and reaches the caller, leaving the statements after it
// unbuffered.
void SqlConnection::BufferTransactionCursors() {
  for (SqlStatement* statement : statements_) statement->BufferCursor();
}

// The kept statements go first, so the loop visits only those that callers still own.
void SqlConnection::ReleaseStatementHandles() noexcept {
  DropKeptStatements();
  schemaVersion_ = NextSchemaVersion();
  for (SqlStatement* statement : statements_) statement->ReleaseHandles();
}

// Open cursors are spared because dropping their handles would lose the rows not yet fetched. Such
// a statement still has the old version, so KeepStatement frees it instead of keeping it.
void SqlConnection::SchemaChanging(const SqlStatement* ddl) noexcept {
  DropKeptStatements();
  schemaVersion_ = NextSchemaVersion();
  for (SqlStatement* statement : statements_)
    if (statement != ddl && !statement->CursorOpen()) statement->ReleaseHandles();
}

void SqlConnection::Savepoint(SqlSavepointAction action, StringView name) {
  // Checked before the transaction, so a bad name raises even where a rollback in a lost
  // transaction would do nothing.
  if (!IsIdentifierText(name)) throw EDatabaseError(u"Invalid savepoint name");
  if (!InTransaction()) {
    if (!TransactionLost()) throw EDatabaseError(u"No transaction active");
    // The work since the savepoint went with the transaction; none is left for a savepoint to keep.
    if (action == SqlSavepointAction::RollbackTo) return;
    RaiseTransactionLost();
  }
  ExecuteSavepoint(action, String(name));
}

void SqlConnection::CheckText(StringView, SqlTextHolder, StringView) const {}
