#include "framework/data/drivers/SqlConnection.h"

#include <algorithm>
#include <utility>

#include "framework/data/drivers/SqlStatement.h"

SqlConnection::SqlConnection(String driverName) : driverName_(std::move(driverName)) {}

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
  for (SqlStatement* statement : statements_) statement->ReleaseHandles();
}
