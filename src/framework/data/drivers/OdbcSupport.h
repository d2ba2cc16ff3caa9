#pragma once
// ODBC helpers shared by the connection and its statements (internal to the driver).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "platform/DateTimeRange.h"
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

// SQL Server's datetime, the type its dates are kept in: 01/01/1753 to 31/12/9999 to 1/300 second.
// A date bound to the millisecond ends its day at 23:59:59.998, which the server rounds to .997
// (.999 rounds into the next day): a day of 43,200,000 ticks of 2 ms.
inline constexpr TDateTimeRange kSqlServerDateRange = DateTimeRangeOf(-53688, kLastCalendarDay, 43200000.0);
// A date as ODBC binds it, rounded to the millisecond. A value that names no day of 01/01/0001 to
// 31/12/9999 at that rounding (NaN and the infinities too) raises RaiseDateOutOfRange's
// EConvertError: the structure's year would wrap. The server refuses what its column cannot hold.
SQL_TIMESTAMP_STRUCT ToTimestamp(TDateTime value);
