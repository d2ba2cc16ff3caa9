/*
 * Turns ODBC diagnostics into ESqlError, tells from a statement's first word whether it stores its
 * texts, and converts dates to the structure ODBC binds. The functions share no state and do not
 * call one another; each works from its arguments alone. Diagnostics have to be read while the
 * handle is still alive and before another call on it replaces its records.
 */
#include "framework/data/drivers/OdbcSupport.h"

#include "framework/data/drivers/SqlError.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// "[unixODBC][FreeTDS][SQL Server]text" -> "text".
String WithoutVendorPrefix(String text) {
  // Stops at a bracket that is never closed and keeps the rest: "[a][b" gives "[b".
  std::size_t i = 0;
  while (i < text.size() && text[i] == u'[') {
    std::size_t close = text.find(u']', i);
    if (close == String::npos) break;
    i = close + 1;
  }
  return text.substr(i);
}

}  // namespace

void RaiseOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, StringView fallback) {
  String message, firstState;
  SQLINTEGER firstNative = 0;
  // Records are numbered from 1; the first call that does not succeed, normally SQL_NO_DATA past
  // the last record, ends the loop.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    String text(1024, u'\0');
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, Wide(text),
                                  static_cast<SQLSMALLINT>(text.size()), &length);
    if (!OdbcOk(rc)) break;
    // The length leaves out the terminating null, so 1024 units do not fit a buffer of 1024: the
    // record is read again into 1025.
    if (length >= static_cast<SQLSMALLINT>(text.size())) {
      text.assign(static_cast<std::size_t>(length) + 1, u'\0');
      SQLGetDiagRecW(handleType, handle, record, state, &native, Wide(text), static_cast<SQLSMALLINT>(text.size()),
                     &length);
    }
    text.resize(static_cast<std::size_t>(length));
    if (record == 1) {
      firstState.assign(reinterpret_cast<const Char*>(state), 5);
      firstNative = native;
    }
    if (!message.empty()) message += sLineBreak;
    message += WithoutVendorPrefix(std::move(text));
  }
  if (message.empty()) message = String(fallback);
  throw ESqlError(message, static_cast<std::int32_t>(firstNative), firstNative, firstState);
}

bool StoresParamTexts(StringView sql) {
  std::size_t i = 0;
  for (;;) {
    while (i < sql.size() && (sql[i] == u' ' || sql[i] == u'\t' || sql[i] == u'\r' || sql[i] == u'\n' ||
                              sql[i] == u'(' || sql[i] == u'{'))
      ++i;
    if (sql.substr(i, 2) == u"--") {
      i = sql.find(u'\n', i);
      if (i == StringView::npos) return false;
    } else if (sql.substr(i, 2) == u"/*") {
      i = sql.find(u"*/", i + 2);
      if (i == StringView::npos) return false;
      i += 2;
    } else {
      break;
    }
  }
  // The word runs to the first non-letter and is compared whole, so "INSERTED" does not count as
  // INSERT.
  std::size_t end = i;
  while (end < sql.size() && ((sql[end] >= u'A' && sql[end] <= u'Z') || (sql[end] >= u'a' && sql[end] <= u'z'))) ++end;
  const StringView word = sql.substr(i, end - i);
  for (const char16_t* writing : {u"INSERT", u"UPDATE", u"MERGE", u"EXEC", u"EXECUTE", u"CALL"})
    if (SameText(word, writing)) return true;
  return false;
}

SQL_TIMESTAMP_STRUCT ToTimestamp(TDateTime value) {
  // Checked before the casts below, which would silently narrow a year that does not fit.
  if (!kCalendarRange.Holds(value)) RaiseDateOutOfRange(value, kCalendarRange);
  int year, month, day, hour, minute, second, ms;
  DecodeDateTime(value, year, month, day, hour, minute, second, ms);
  SQL_TIMESTAMP_STRUCT ts{};
  ts.year = static_cast<SQLSMALLINT>(year);
  ts.month = static_cast<SQLUSMALLINT>(month);
  ts.day = static_cast<SQLUSMALLINT>(day);
  ts.hour = static_cast<SQLUSMALLINT>(hour);
  ts.minute = static_cast<SQLUSMALLINT>(minute);
  ts.second = static_cast<SQLUSMALLINT>(second);
  // The fraction counts nanoseconds: 998 ms becomes 998,000,000.
  ts.fraction = static_cast<SQLUINTEGER>(ms) * 1000000u;
  return ts;
}
