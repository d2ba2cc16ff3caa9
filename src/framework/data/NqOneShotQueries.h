#pragma once
// Queries that run one statement and are gone: open a result, read its first value, execute.
#include <memory>

#include "platform/Types.h"

class TNqQuery;
class TNqServerConnection;

// On the current connection (DefaultServerConnection) unless one is given.

// A new TNqQuery (no owner) bound to the current connection with the SQL set and opened; the
// caller owns it (and includes NqQuery.h to use it). When creating or opening raises, the
// query is freed and the error goes on.
std::unique_ptr<TNqQuery> OpenSQL(const String& SQL);
// The first column of the current row as text (AsString); "" when there is no row.
String QueryValueAsString(const String& SQL);
// The first column as Integer / Double; 0 when it is null or there is no row.
int QueryValueAsInteger(const String& SQL);
double QueryValueAsFloat(const String& SQL);
// Executes a statement without a result set. The query is freed in every case.
void ExecSQLText(const String& SQL);
// The same on a given connection instead of the current one.
std::unique_ptr<TNqQuery> OpenSQL(TNqServerConnection* connection, const String& SQL);
String QueryValueAsString(TNqServerConnection* connection, const String& SQL);
int QueryValueAsInteger(TNqServerConnection* connection, const String& SQL);
void ExecSQLText(TNqServerConnection* connection, const String& SQL);
