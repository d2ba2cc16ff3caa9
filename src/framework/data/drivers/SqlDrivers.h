#pragma once
// Drivers by name. "Firebird" (libfbclient) and "DevartSQLServer" (SQL Server over ODBC) are
// built in; tests register their own (the fake driver). Safe across threads (the list is
// locked; each factory call runs outside the lock).
#include <functional>
#include <memory>

#include "framework/data/drivers/SqlConnection.h"

using SqlConnectionFactory = std::function<std::unique_ptr<SqlConnection>()>;

// Adds or replaces the driver `name` (case ignored); an empty factory removes it.
void RegisterSqlDriver(StringView name, SqlConnectionFactory factory);
// A new closed connection of the driver `name` (case ignored). Raises EDatabaseError
// "Unknown SQL driver: <name>" when there is none.
std::unique_ptr<SqlConnection> CreateSqlConnection(StringView name);
