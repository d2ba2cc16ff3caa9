#pragma once
// ODBC helpers shared by the connection and its statements (internal to the driver).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "platform/Types.h"

static_assert(sizeof(SQLWCHAR) == sizeof(Char), "ODBC wide characters must be UTF-16 units");

inline SQLWCHAR* Wide(String& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }
inline bool OdbcOk(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Raises ESqlError from the diagnostic records of `handle`: the messages without their
// "[vendor][driver]" prefixes, one per line, first first; SQLSTATE and native error of the
// first record. `fallback` is the message when the driver gives no record.
[[noreturn]] void RaiseOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, StringView fallback);
inline void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, StringView what) {
  if (!OdbcOk(rc)) RaiseOdbcError(handleType, handle, what);
}

// Whether the statement stores what it is given: its first word, after blanks, comments, "(" and
// "{", is INSERT, UPDATE, MERGE, EXEC, EXECUTE or CALL (so "{call P(?)}" too). Queries and
// deletes only compare their texts. Decides only the checks of a text's length and code page;
// a text holding NUL is refused in every statement (OdbcConnection.h).
bool StoresParamTexts(StringView sql);
