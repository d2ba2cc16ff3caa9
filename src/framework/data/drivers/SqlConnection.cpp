#include "framework/data/drivers/SqlConnection.h"

#include <algorithm>
#include <atomic>
#include <utility>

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
  return String();
}

namespace {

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

void SqlConnection::BufferTransactionCursors() {
  for (SqlStatement* statement : statements_) statement->BufferCursor();
}

void SqlConnection::ReleaseStatementHandles() noexcept {
  schemaVersion_ = NextSchemaVersion();
  for (SqlStatement* statement : statements_) statement->ReleaseHandles();
}

void SqlConnection::SchemaChanging(const SqlStatement* ddl) noexcept {
  schemaVersion_ = NextSchemaVersion();
  for (SqlStatement* statement : statements_)
    if (statement != ddl && !statement->CursorOpen()) statement->ReleaseHandles();
}

void SqlConnection::Savepoint(SqlSavepointAction action, StringView name) {
  if (!IsIdentifierText(name)) throw EDatabaseError(u"Invalid savepoint name");
  if (!InTransaction()) throw EDatabaseError(u"No transaction active");
  ExecuteSavepoint(action, String(name));
}

void SqlConnection::CheckText(StringView, StringView, StringView) const {}
