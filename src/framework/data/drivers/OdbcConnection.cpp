/*
 * Runs a SQL Server connection through ODBC, from the connection string to transactions and
 * savepoints. Opening works on local handles and hands them to the object at the end, so a set
 * `dbc_` marks a live connection. A transaction is made by switching auto-commit off and, once the
 * work is committed or rolled back, on again. Open cursors are buffered before the mode changes or
 * the transaction ends, and closing releases the statements before the connection they belong to.
 */
#include "framework/data/drivers/OdbcConnection.h"

#include <algorithm>
#include <exception>

#include "framework/data/drivers/OdbcStatement.h"
#include "framework/data/drivers/OdbcSupport.h"
#include "framework/data/drivers/SqlParamLines.h"
#include "platform/SecretText.h"
#include "platform/Strings.h"

namespace {

// A connection-string value as ODBC wants it: braced (inner "}" doubled) when it holds a
// separator, a brace or outer blanks.
String ConnectionValue(StringView value) {
  // Outer blanks are tested on a non-empty text, as front and back of an empty one are undefined.
  // With the doubling below, `a;b}c` comes out as `{a;b}}c}`.
  bool brace = !value.empty() && (value.front() == u' ' || value.back() == u' ');
  for (Char c : value)
    if (c == u';' || c == u'{' || c == u'}' || c == u'=') brace = true;
  if (!brace) return String(value);
  String out = u"{";
  for (Char c : value) {
    out += c;
    if (c == u'}') out += u'}';
  }
  out += u'}';
  return out;
}

}  // namespace

String BuildSqlServerConnectionString(const TStrings& params) {
  String host = ParamValue(params, u"HostName");
  if (host.empty()) throw EDatabaseError(u"No server given (parameter HostName)");
  String out = u"DRIVER={FreeTDS};";
  // A port may follow the host after a comma: `db1,1433` gives SERVER=db1;PORT=1433.
  std::size_t comma = host.find(u',');
  if (comma != String::npos) {
    out += u"SERVER=" + ConnectionValue(Trim(host.substr(0, comma))) + u";PORT=" +
           ConnectionValue(Trim(host.substr(comma + 1))) + u";";
  } else {
    out += u"SERVER=" + ConnectionValue(host) + u";";
  }
  String database = ParamValue(params, u"Database");
  if (!database.empty()) out += u"DATABASE=" + ConnectionValue(database) + u";";
  if (ParamBool(params, u"OS Authentication", false)) {
    out += u"Trusted_Connection=Yes;";
  } else {
    out += u"UID=" + ConnectionValue(ParamValue(params, u"User_Name")) + u";";
    int passwordLine = params.IndexOfName(u"Password");
    String password = passwordLine >= 0 ? params.ValueFromIndex(passwordLine) : String();
    out += u"PWD=" + ConnectionValue(password) + u";";
  }
  return out;
}

String MaskConnectionString(StringView connectionString) {
  String out;
  std::size_t i = 0;
  const std::size_t n = connectionString.size();
  while (i < n) {
    std::size_t equals = connectionString.find(u'=', i);
    if (equals == StringView::npos) {
      out.append(connectionString.substr(i));
      break;
    }
    String key(connectionString.substr(i, equals - i));
    std::size_t end = equals + 1;
    // A braced value may hold semicolons, so the scan runs to the closing brace and steps over
    // doubled ones. For `PWD={a;b}}c};X=1` it passes `;` and `}}`, stops after the single `}`, and
    // the search below finds the `;` before X. A brace left open takes the rest of the text into
    // the value.
    if (end < n && connectionString[end] == u'{') {
      for (++end; end < n; ++end) {
        if (connectionString[end] != u'}') continue;
        if (end + 1 < n && connectionString[end + 1] == u'}') {
          ++end;
          continue;
        }
        ++end;
        break;
      }
    }
    end = connectionString.find(u';', end);
    if (end == StringView::npos) end = n;
    String trimmedKey = Trim(key);
    out += key + u"=";
    if (IsSecretName(trimmedKey)) {
      out += u"***";
    } else {
      out.append(connectionString.substr(equals + 1, end - equals - 1));
    }
    if (end < n) out += u';';
    i = end + 1;
  }
  return out;
}

OdbcConnection::OdbcConnection() : SqlConnection(u"DevartSQLServer") {}

OdbcConnection::~OdbcConnection() { Close(); }

void OdbcConnection::CheckConnected() const {
  if (!dbc_) throw EDatabaseError(u"Not connected");
}

void OdbcConnection::Open() {
  // An earlier connection goes first, its open transaction rolled back, and stays closed if the
  // new one fails.
  Close();
  const bool builtHere = connectionString_.empty();
  String text = builtHere ? BuildSqlServerConnectionString(Params()) : connectionString_;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  // Frees the connection handle before the environment it was allocated from.
  auto cleanup = [&]() {
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
  };
  if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) throw EDatabaseError(u"ODBC is not available");
  try {
    CheckOdbc(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, env, u"ODBC version");
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, u"ODBC connection");
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, Wide(text), static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                                     &outLength, SQL_DRIVER_NOPROMPT);
    // The connection string (with its password) never goes into the message.
    CheckOdbc(rc, SQL_HANDLE_DBC, dbc, u"Could not connect");
    // A connection whose string was built here gets read committed; a given string keeps the level
    // its driver sets.
    if (builtHere) {
      rc = SQLSetConnectAttrW(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), 0);
      if (!OdbcOk(rc)) {
        try {
          // The message is read from the handle before the disconnect, and the disconnect comes
          // before the outer handler frees the handle, which ODBC refuses while it is connected.
          RaiseOdbcError(SQL_HANDLE_DBC, dbc, u"Could not set the isolation level");
        } catch (...) {
          SQLDisconnect(dbc);
          throw;
        }
      }
    }
    SQLUSMALLINT activities = 0;
    SQLGetInfoW(dbc, SQL_MAX_CONCURRENT_ACTIVITIES, &activities, sizeof activities, nullptr);
    // A limit of 1 means one active statement per connection. Zero means no limit or an unknown
    // one, and is also what stays when the call fails; then forceWholeResults_ alone decides.
    wholeResults_ = forceWholeResults_ || activities == 1;
    SQLWCHAR dbms[64] = {};
    SQLSMALLINT dbmsBytes = 0;
    // Set back first, so that a reopened connection does not keep the dialect of the last server.
    savepointDialect_ = SqlSavepointDialect::Standard;
    if (OdbcOk(SQLGetInfoW(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &dbmsBytes)) &&
        ContainsText(StringView(reinterpret_cast<const Char*>(dbms)), u"SQL Server"))
      savepointDialect_ = SqlSavepointDialect::TransactSql;
  } catch (...) {
    cleanup();
    throw;
  }
  env_ = env;
  dbc_ = dbc;
  inTransaction_ = false;
}

void OdbcConnection::Close() noexcept {
  if (!dbc_) return;
  ReleaseStatementHandles();
  // ODBC refuses to disconnect while a manual-commit transaction is open, so it is rolled back
  // first.
  if (inTransaction_) {
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    inTransaction_ = false;
  }
  SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
  dbc_ = nullptr;
  env_ = nullptr;
}

void OdbcConnection::StartTransaction() {
  CheckConnected();
  if (inTransaction_) throw EDatabaseError(u"A transaction is already active");
  // Cursors opened in auto-commit mode are read to the end before the mode changes.
  BufferTransactionCursors();
  SQLRETURN rc = SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  CheckOdbc(rc, SQL_HANDLE_DBC, dbc_, u"Could not start a transaction");
  inTransaction_ = true;
}

void OdbcConnection::EndTransaction(bool commit) {
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
  if (!OdbcOk(rc)) {
    // A failed commit raises with inTransaction_ still set, so the caller can still call Rollback.
    // A failed rollback clears the state below before its error goes on; the message is taken
    // first, as the next ODBC call on the handle replaces its diagnostics.
    if (commit) RaiseOdbcError(SQL_HANDLE_DBC, dbc_, u"Commit failed");
    try {
      RaiseOdbcError(SQL_HANDLE_DBC, dbc_, u"Rollback failed");
    } catch (...) {
      inTransaction_ = false;
      DropKeptStatements();
      SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      throw;
    }
  }
  // Cleared before the mode switch: the work has ended, even when returning to auto-commit fails
  // and raises.
  inTransaction_ = false;
  DropKeptStatements();
  rc = SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  CheckOdbc(rc, SQL_HANDLE_DBC, dbc_, u"Could not return to auto-commit");
}

void OdbcConnection::Commit() {
  if (!inTransaction_) return;
  // An error while buffering leaves here before the commit, with the transaction still active.
  BufferTransactionCursors();
  EndTransaction(true);
}

void OdbcConnection::Rollback() {
  if (!inTransaction_) return;
  // An error while buffering must not prevent the rollback, so it is kept and raised afterwards.
  // When the rollback fails too, its error is the one raised.
  std::exception_ptr bufferError;
  try {
    BufferTransactionCursors();
  } catch (...) {
    bufferError = std::current_exception();
  }
  EndTransaction(false);
  if (bufferError) std::rethrow_exception(bufferError);
}

void OdbcConnection::ExecuteSavepoint(SqlSavepointAction action, const String& name) {
  String sql = SavepointSql(action, name, savepointDialect_);
  if (sql.empty()) return;
  // The savepoint runs on a handle of its own, freed on both paths, and only after CheckOdbc has
  // read the error from it.
  SQLHSTMT statement = SQL_NULL_HSTMT;
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &statement), SQL_HANDLE_DBC, dbc_, u"ODBC statement");
  const SQLRETURN rc = SQLExecDirectW(statement, Wide(sql), static_cast<SQLINTEGER>(sql.size()));
  try {
    // SQL_NO_DATA: a statement that touches no rows.
    if (rc != SQL_NO_DATA) CheckOdbc(rc, SQL_HANDLE_STMT, statement, u"Savepoint failed");
  } catch (...) {
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    throw;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

TDateTimeRange OdbcConnection::DateRange() const { return kSqlServerDateRange; }

String OdbcConnection::ServerVersion() {
  CheckConnected();
  // SQLGetInfoW counts bytes, not characters: 40 bytes give a text of 20 characters. An answer of
  // 600 bytes is resized to 255, since the buffer's 256 include the terminator.
  auto info = [this](SQLUSMALLINT item, StringView what) {
    String text(256, u'\0');
    SQLSMALLINT bytes = 0;
    const auto capacity = static_cast<SQLSMALLINT>(text.size() * sizeof(Char));
    SQLRETURN rc = SQLGetInfoW(dbc_, item, Wide(text), capacity, &bytes);
    CheckOdbc(rc, SQL_HANDLE_DBC, dbc_, what);
    // A longer answer is cut to the buffer (less its terminator).
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(bytes, 0)) / sizeof(Char),
                                      text.size() - 1));
    return text;
  };
  const String name = info(SQL_DBMS_NAME, u"Could not read the server name");
  const String version = info(SQL_DBMS_VER, u"Could not read the server version");
  return name.empty() ? version : name + u" " + version;
}

std::unique_ptr<SqlStatement> OdbcConnection::CreateStatement() { return std::make_unique<OdbcStatement>(this); }
