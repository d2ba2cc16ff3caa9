/*
 * Runs SQL statements through the ODBC API and gives access to their rows by typed getters.
 * Preparing allocates the ODBC handle and describes the parameter markers and columns. Execute
 * then checks the texts, copies the values into bound_, runs the statement and moves on to the
 * first result set. Rows come either from the open ODBC cursor or from the queue buffered_, and
 * Fetch puts one at a time into row_, from which the getters convert according to the column's
 * type. The members stmt_, cursorOpen_ and hasRow_ tell which of these stages the statement is in,
 * so each step that ends a stage has to reset its flag.
 */
#include "framework/data/drivers/OdbcStatement.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "framework/data/drivers/SqlTextChecks.h"
#include "platform/DateTime.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// What MapType makes of an ODBC type. The size is filled for character types and GUIDs, precision
// and scale for decimals; elsewhere they stay 0.
struct MappedType {
  SqlDataType type = SqlDataType::Unknown;
  int size = 0;
  int precision = 0;
  int scale = 0;
  bool single = false;  // a single-precision float
};

// Driver-specific codes outside the standard ODBC set. Without their cases in MapType such columns
// would become Unknown and ReadRow would fetch them as text.
constexpr SQLSMALLINT kSqlServerTime2 = -154;
constexpr SQLSMALLINT kSqlServerDateTimeOffset = -155;

// Serves parameters and columns alike. A size that does not fit an int counts as 0, so the cast
// cannot turn negative and a huge varchar becomes a Memo. For decimals the ODBC size is the
// precision: decimal(18,4) arrives as size 18 and digits 4. A type with no case stays Unknown and
// is handled as text from then on.
MappedType MapType(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits) {
  MappedType m;
  const int chars = size > 0x7FFFFFFF ? 0 : static_cast<int>(size);
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_WCHAR: m.type = SqlDataType::FixedChar; m.size = chars; break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
      // varchar(max) reports no size (or a huge one): a memo.
      if (chars == 0 || chars > 8000) {
        m.type = SqlDataType::Memo;
      } else {
        m.type = SqlDataType::VarChar;
        m.size = chars;
      }
      break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: m.type = SqlDataType::Memo; break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: m.type = SqlDataType::Blob; break;
    case SQL_TINYINT:
    case SQL_SMALLINT: m.type = SqlDataType::SmallInt; break;
    case SQL_INTEGER: m.type = SqlDataType::Integer; break;
    case SQL_BIGINT: m.type = SqlDataType::BigInt; break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      m.type = SqlDataType::Decimal;
      m.precision = chars;
      m.scale = digits;
      break;
    // The flag makes ReadRow fetch a C float and widen it with SingleToDouble, where a double
    // column is read directly.
    case SQL_REAL: m.type = SqlDataType::Double; m.single = true; break;
    case SQL_FLOAT:
    case SQL_DOUBLE: m.type = SqlDataType::Double; break;
    case SQL_BIT: m.type = SqlDataType::Boolean; break;
    case SQL_TYPE_DATE:
    case SQL_DATE: m.type = SqlDataType::Date; break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlServerTime2: m.type = SqlDataType::Time; break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case kSqlServerDateTimeOffset: m.type = SqlDataType::TimeStamp; break;
    // The text form of a GUID has 32 hexadecimal digits and four hyphens.
    case SQL_GUID: m.type = SqlDataType::VarChar; m.size = 36; break;
    default: break;
  }
  return m;
}

// In a TDateTime before day zero the time fraction counts away from zero: day -1 at noon is -1 -
// 0.5 = -1.5. Adding would give -0.5, which is another day.
TDateTime CombineDateTime(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// The ODBC fraction is in nanoseconds and is rounded to the nearest millisecond: 123456789 gives
// 123. A fraction of 999700000 would round to 1000 and is held at 999, so rounding never has to
// carry into the next second.
TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
  TDateTime date = 0;
  if (!TryEncodeDate(ts.year, ts.month, ts.day, date)) throw EConvertError(u"Invalid date from the server");
  int ms = static_cast<int>((ts.fraction + 500000) / 1000000);
  if (ms > 999) ms = 999;
  return CombineDateTime(date, EncodeTime(ts.hour, ts.minute, ts.second, ms));
}

}  // namespace

OdbcStatement::OdbcStatement(OdbcConnection* connection) : SqlStatement(connection) {}

OdbcStatement::~OdbcStatement() { ReleaseHandles(); }

// The downcast rests on the constructor, which takes nothing but an OdbcConnection.
OdbcConnection& OdbcStatement::Conn() const { return static_cast<OdbcConnection&>(RequireConnection()); }

// Call it right after the failing ODBC call: the next call on the same handle replaces the
// diagnostics that the message is read from.
void OdbcStatement::Raise(StringView what) const { RaiseOdbcError(SQL_HANDLE_STMT, Handle(), what); }

// ---- prepare

void OdbcStatement::DoPrepare() {
  OdbcConnection& conn = Conn();
  conn.CheckConnected();
  // An existing handle is kept and prepared again; a new one is allocated just the first time or
  // after FreeHandle.
  if (!stmt_) {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, conn.dbc_, &handle), SQL_HANDLE_DBC, conn.dbc_, u"ODBC statement");
    stmt_ = handle;
  }
  String text = NativeSql();
  if (!OdbcOk(SQLPrepareW(Handle(), Wide(text), static_cast<SQLINTEGER>(text.size())))) Raise(u"Prepare failed");
  SQLSMALLINT count = 0;
  // A driver that cannot count the markers is given the count found in the text, so the comparison
  // below then has nothing to object to.
  if (!OdbcOk(SQLNumParams(Handle(), &count))) count = static_cast<SQLSMALLINT>(MarkerParams().size());
  SetUnnamedMarkers(count);
  // The two counts must agree: codePageText_ is sized by the server's count but indexed by
  // position in MarkerParams, and BindParams numbers its bindings from that list.
  if (static_cast<int>(MarkerParams().size()) != count)
    throw EDatabaseError(Format(u"The statement has %d parameter markers; the server found %d",
                                {static_cast<int>(MarkerParams().size()), static_cast<int>(count)}));
  // Decides which check Execute runs: the full one for texts that get stored, or the one for NUL
  // alone.
  storesTexts_ = StoresParamTexts(text);
  // Starts as false, so a marker the driver does not describe is left out of the code page check.
  codePageText_.assign(static_cast<std::size_t>(count), false);
  for (SQLSMALLINT i = 0; i < count; ++i) {
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // Not every driver describes parameters; the values then speak for themselves.
    if (!OdbcOk(SQLDescribeParam(Handle(), static_cast<SQLUSMALLINT>(i + 1), &type, &size, &digits, &nullable)))
      continue;
    MappedType mapped = MapType(type, size, digits);
    // Wide types such as nvarchar hold Unicode and stay false, so CheckStoredTexts does not look
    // for unencodable characters in them.
    codePageText_[static_cast<std::size_t>(i)] =
        (type == SQL_CHAR || type == SQL_VARCHAR) &&
        (mapped.type == SqlDataType::FixedChar || mapped.type == SqlDataType::VarChar);
    SqlParamInfo info;
    info.type = mapped.type;
    info.size = mapped.size;
    info.precision = mapped.precision;
    info.scale = mapped.scale;
    DescribeMarker(i, info);
  }
  DescribeColumns();
}

// Fills the column list and singleColumns_ in step, so one index serves both. A statement without
// a result set reports 0 columns and leaves both empty. Execute calls this again when the result
// set it reaches has another number of columns than the one described before.
void OdbcStatement::DescribeColumns() {
  std::vector<SqlColumn>& columns = MutableColumns();
  columns.clear();
  singleColumns_.clear();
  SQLSMALLINT count = 0;
  if (!OdbcOk(SQLNumResultCols(Handle(), &count))) Raise(u"Describe failed");
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    String name(256, u'\0');
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    if (!OdbcOk(SQLDescribeColW(Handle(), static_cast<SQLUSMALLINT>(c), Wide(name), static_cast<SQLSMALLINT>(name.size()),
                                &nameLength, &type, &size, &digits, &nullable)))
      Raise(u"Describe failed");
    // The reported length is that of the full name, even when the buffer cut it. A name of 300
    // characters is therefore kept as the 255 that fit before the terminating zero.
    name.resize(std::min<std::size_t>(static_cast<std::size_t>(nameLength), name.size() - 1));
    SqlColumn column;
    column.name = std::move(name);
    // Gives an empty string when the driver does not know the attribute, so a missing base table
    // or column is no error. Lengths here are in bytes, unlike those of SQLDescribeColW: 20 bytes
    // are 10 characters.
    auto attribute = [&](SQLUSMALLINT field) {
      String value(256, u'\0');
      SQLSMALLINT bytes = 0;
      if (!OdbcOk(SQLColAttributeW(Handle(), static_cast<SQLUSMALLINT>(c), field, Wide(value),
                                   static_cast<SQLSMALLINT>(value.size() * sizeof(Char)), &bytes, nullptr)))
        return String();
      value.resize(std::min<std::size_t>(static_cast<std::size_t>(bytes) / sizeof(Char), value.size() - 1));
      return value;
    };
    column.table = attribute(SQL_DESC_BASE_TABLE_NAME);
    column.field = attribute(SQL_DESC_BASE_COLUMN_NAME);
    MappedType mapped = MapType(type, size, digits);
    column.type = mapped.type;
    column.size = mapped.size;
    column.precision = mapped.precision;
    column.scale = mapped.scale;
    // A driver that cannot tell leaves the column nullable.
    column.nullable = nullable != SQL_NO_NULLS;
    columns.push_back(std::move(column));
    singleColumns_.push_back(mapped.single);
  }
}

void OdbcStatement::DoUnprepare() noexcept { ReleaseHandles(); }

// The pointer is cleared in either case, so a second call does nothing and DoPrepare knows that it
// has to allocate.
void OdbcStatement::FreeHandle() noexcept {
  if (stmt_ && Connection()) SQLFreeHandle(SQL_HANDLE_STMT, Handle());
  stmt_ = nullptr;
}

// The cursor goes first, because EndCursor needs the handle to close it.
void OdbcStatement::ReleaseHandles() noexcept {
  CloseCursor();
  FreeHandle();
}

// ---- execute

void OdbcStatement::Execute() {
  CheckPrepared();
  OdbcConnection& conn = Conn();
  conn.CheckConnected();
  // Drops what is left of the previous execution. ODBC refuses to execute a statement whose cursor
  // is still open.
  CloseCursor();
  // FreeHandle may have run since the last prepare; binding and executing need a handle again.
  if (!stmt_) Reprepare();
  rowsAffected_ = 0;
  // Either check runs before anything is bound, so a refused text stops the statement before it
  // reaches the server.
  if (storesTexts_)
    CheckStoredTexts();
  else
    CheckParamTextsForNul();
  BindParams();
  // The server's message is read before the statement is closed.
  auto fail = [this] {
    try {
      Raise(u"Execute failed");
    } catch (...) {
      SQLFreeStmt(Handle(), SQL_CLOSE);
      throw;
    }
  };
  SQLRETURN rc = SQLExecute(Handle());
  if (rc == SQL_NO_DATA) {  // a searched UPDATE or DELETE that found no row
    SQLFreeStmt(Handle(), SQL_CLOSE);
    return;
  }
  if (!OdbcOk(rc)) fail();
  // Skip row counts of a batch up to its first result set.
  for (;;) {
    SQLSMALLINT columns = 0;
    if (!OdbcOk(SQLNumResultCols(Handle(), &columns))) Raise(u"Execute failed");
    if (columns > 0) {
      // The columns known from prepare may not be those of this result set, as when a batch first
      // yields row counts. ReadRow goes by the described columns, so they must be renewed before
      // the first fetch.
      if (columns != ColumnCount()) DescribeColumns();
      break;
    }
    SQLLEN count = 0;
    // Drivers report -1 for an unknown count, which must not lower the total: counts of 3, -1 and
    // 2 add up to 5.
    if (OdbcOk(SQLRowCount(Handle(), &count)) && count > 0) rowsAffected_ += count;
    // An error in a later statement of a batch shows up here and not at SQLExecute.
    rc = SQLMoreResults(Handle());
    // The batch ended without a result set. With cursorOpen_ still false, Fetch reports no rows.
    if (rc == SQL_NO_DATA) {
      SQLFreeStmt(Handle(), SQL_CLOSE);
      return;
    }
    if (!OdbcOk(rc)) fail();
  }
  // Must be set before BufferCursor, which returns at once when no cursor is open.
  cursorOpen_ = true;
  if (conn.wholeResults_) BufferCursor();
}

// Raises at the first character that the code page lacks, giving its position and the parameter's
// label. Values that are not of string kind are passed over. A parameter used at several markers
// is judged at each one, since the target columns may differ.
void OdbcStatement::CheckStoredTexts() const {
  CheckParamTextLengths();
  CheckParamTextsForNul();
  // SQL Server stores a character its column's code page lacks as "?". The ERP's columns are
  // Windows-1252 (a Latin1 collation).
  const std::vector<int>& markers = MarkerParams();
  for (std::size_t m = 0; m < markers.size(); ++m) {
    if (!codePageText_[m]) continue;
    const Variant& value = ParamValue(markers[m]);
    if (value.Kind() != VarKind::String) continue;
    const StringView text = value.TextView();
    const std::size_t at = FindNonWin1252(text);
    if (at != StringView::npos)
      RaiseUnencodableText(text, at, SqlTextHolder::Parameter, ParamLabel(markers[m]), u"WIN1252",
                           SqlCharsetOwner::Database);
  }
}

void OdbcStatement::BindParams() {
  // Makes the driver forget the addresses of the previous buffers before the next lines replace
  // them.
  SQLFreeStmt(Handle(), SQL_RESET_PARAMS);
  const std::vector<int>& markers = MarkerParams();
  // Sized once, before the first BindOne. The driver keeps pointers to each element's data and
  // indicator until SQLExecute, so growing the vector inside the loop would leave earlier bindings
  // pointing at freed memory.
  bound_.assign(markers.size(), Bound{});
  for (std::size_t m = 0; m < markers.size(); ++m) {
    int logical = markers[m];
    SqlDataType type = ParamTypeHint(logical);
    // A type hint wins over the type described by the server, which serves when there is no hint.
    if (type == SqlDataType::Unknown) type = Param(logical).type;
    BindOne(static_cast<SQLUSMALLINT>(m + 1), bound_[m], ParamValue(logical), type, Param(logical));
  }
}

// Chooses the C type, SQL type and size for one value and copies its bytes into bound. The copy is
// needed because SQLBindParameter stores addresses and the driver reads them at SQLExecute, when
// the locals used here are gone.
void OdbcStatement::BindOne(SQLUSMALLINT number, Bound& bound, const Variant& value, SqlDataType type,
                            const SqlParamInfo& info) {
  SQLSMALLINT cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR, digits = 0;
  SQLULEN size = 1;
  auto put = [&](const void* data, std::size_t length) {
    bound.data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
  };
  // Size counts characters while the indicator counts bytes: "abc" has size 3, indicator 6 and a
  // buffer of 8 bytes with its zero. An empty text declares size 1, since a size of 0 may be
  // refused, and its indicator of 0 still says it is empty. Beyond 4000 characters, the limit of a
  // sized nvarchar, it goes as long text.
  auto putText = [&](const String& text, bool memo) {
    cType = SQL_C_WCHAR;
    sqlType = memo || text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    size = std::max<SQLULEN>(text.size(), 1);
    put(text.c_str(), (text.size() + 1) * sizeof(Char));
    bound.indicator = static_cast<SQLLEN>(text.size() * sizeof(Char));
  };
  auto putBytes = [&](const TBytes& bytes) {
    cType = SQL_C_BINARY;
    sqlType = bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
    size = std::max<SQLULEN>(bytes.size(), 1);
    put(bytes.data(), bytes.size());
    // An empty vector may have no address to give the driver. The indicator stays 0, so the extra
    // byte is not sent.
    if (bound.data.empty()) bound.data.push_back('\0');
    bound.indicator = static_cast<SQLLEN>(bytes.size());
  };
  // Sends the number as text with a declared precision and scale, which keeps digits that a double
  // would lose.
  auto putDecimal = [&](const SqlDecimal& decimal, int precision) {
    std::string text = StringToUtf8(decimal.ToString());
    cType = SQL_C_CHAR;
    sqlType = SQL_DECIMAL;
    size = static_cast<SQLULEN>(precision);
    digits = static_cast<SQLSMALLINT>(decimal.scale);
    put(text.c_str(), text.size() + 1);
    bound.indicator = static_cast<SQLLEN>(text.size());
  };
  auto putFixed = [&](SQLSMALLINT c, SQLSMALLINT s, const void* data, std::size_t length) {
    cType = c;
    sqlType = s;
    put(data, length);
    bound.indicator = static_cast<SQLLEN>(length);
  };

  if (value.IsNull() || value.IsEmpty()) {
    // A Null still needs a type the server accepts for the target.
    switch (type) {
      case SqlDataType::Blob: cType = SQL_C_BINARY; sqlType = SQL_VARBINARY; break;
      case SqlDataType::Memo: sqlType = SQL_WLONGVARCHAR; break;
      case SqlDataType::SmallInt:
      case SqlDataType::Integer: cType = SQL_C_SLONG; sqlType = SQL_INTEGER; break;
      case SqlDataType::BigInt: cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT; break;
      case SqlDataType::Double: cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE; break;
      case SqlDataType::Decimal:
        cType = SQL_C_CHAR;
        sqlType = SQL_DECIMAL;
        size = static_cast<SQLULEN>(info.precision > 0 ? info.precision : 18);
        digits = static_cast<SQLSMALLINT>(info.scale);
        break;
      case SqlDataType::Boolean: cType = SQL_C_BIT; sqlType = SQL_BIT; break;
      case SqlDataType::Date:
      case SqlDataType::Time:
      case SqlDataType::TimeStamp:
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // The length of "yyyy-mm-dd hh:mm:ss.fff", with three decimals of a second.
        size = 23;
        digits = 3;
        break;
      default: break;
    }
    // The driver does not read this buffer, because the indicator marks the value as null.
    bound.data.assign(32, '\0');
    bound.indicator = SQL_NULL_DATA;
  } else {
    // The value's own kind picks the binding. The parameter's type is consulted just for doubles
    // and in the default branch, so an integer meant for a decimal column goes as an integer and
    // the server converts it.
    switch (value.Kind()) {
      case VarKind::Boolean: {
        unsigned char flag = value.ToBool() ? 1 : 0;
        putFixed(SQL_C_BIT, SQL_BIT, &flag, sizeof flag);
        break;
      }
      case VarKind::Int32: {
        SQLINTEGER number = value.ToInt32();
        putFixed(SQL_C_SLONG, SQL_INTEGER, &number, sizeof number);
        break;
      }
      case VarKind::Int64: {
        SQLBIGINT number = value.ToInt64();
        putFixed(SQL_C_SBIGINT, SQL_BIGINT, &number, sizeof number);
        break;
      }
      case VarKind::Double:
        // The type may be Decimal through the hint alone, and then info carries no scale.
        // Described as decimal(18,2), the value goes with scale 2 and precision 18; undescribed,
        // with scale 4 and precision 38.
        if (type == SqlDataType::Decimal) {
          // Exact text at the described scale, or at four decimals when the driver cannot tell.
          const bool described = info.type == SqlDataType::Decimal;
          putDecimal(SqlDecimal::FromDouble(value.ToDouble(), described ? info.scale : 4),
                     described && info.precision > 0 ? info.precision : 38);
        } else {
          double number = value.ToDouble();
          putFixed(SQL_C_DOUBLE, SQL_DOUBLE, &number, sizeof number);
        }
        break;
      // The raw value counts ten-thousandths, so 125000 is 12.5. An unscaled 64-bit number has at
      // most 19 digits, hence the precision.
      case VarKind::Currency: putDecimal(SqlDecimal{value.ToCurrency().Raw(), 4}, 19); break;
      case VarKind::Date: {
        SQL_TIMESTAMP_STRUCT ts = ToTimestamp(value.ToDate());
        putFixed(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, &ts, sizeof ts);
        size = 23;
        digits = 3;
        break;
      }
      case VarKind::Bytes: putBytes(value.ToBytes()); break;
      default:
        if (type == SqlDataType::Blob) {
          putBytes(value.ToBytes());
        } else {
          putText(value.ToString(), type == SqlDataType::Memo);
        }
        break;
    }
  }
  SQLRETURN rc = SQLBindParameter(Handle(), number, SQL_PARAM_INPUT, cType, sqlType, size, digits, bound.data.data(),
                                  static_cast<SQLLEN>(bound.data.size()), &bound.indicator);
  if (!OdbcOk(rc)) Raise(u"Binding a parameter failed");
}

// ---- cursor

void OdbcStatement::ReadRow(Row& row) {
  const int count = ColumnCount();
  row.resize(static_cast<std::size_t>(count));
  // Left to right, because many drivers let SQLGetData move forward through the columns but not
  // back.
  for (int c = 0; c < count; ++c) {
    Cell& cell = row[static_cast<std::size_t>(c)];
    // Fetch passes the same row_ again, and the long values below are appended, so leftovers would
    // end up in the new value.
    cell = Cell{};
    const auto number = static_cast<SQLUSMALLINT>(c + 1);
    SQLLEN indicator = 0;
    SQLRETURN rc;
    switch (Column(c).type) {
      case SqlDataType::SmallInt:
      case SqlDataType::Integer:
      case SqlDataType::BigInt:
      case SqlDataType::Boolean: {
        // Integer types and booleans share one 64-bit read; the getters narrow it.
        SQLBIGINT v = 0;
        rc = SQLGetData(Handle(), number, SQL_C_SBIGINT, &v, 0, &indicator);
        cell.integer = v;
        break;
      }
      case SqlDataType::Double:
        if (singleColumns_[static_cast<std::size_t>(c)]) {
          float single = 0;
          rc = SQLGetData(Handle(), number, SQL_C_FLOAT, &single, 0, &indicator);
          cell.number = SingleToDouble(single);
        } else {
          rc = SQLGetData(Handle(), number, SQL_C_DOUBLE, &cell.number, 0, &indicator);
        }
        break;
      case SqlDataType::Decimal: {
        // Room for 38 digits with sign and point. The text is kept as received, so a value beyond
        // 64 bits is still exact for GetString.
        char text[128] = {};
        rc = SQLGetData(Handle(), number, SQL_C_CHAR, text, sizeof text, &indicator);
        cell.text = Utf8ToString(text);
        break;
      }
      case SqlDataType::Time: {
        SQL_TIME_STRUCT t{};
        rc = SQLGetData(Handle(), number, SQL_C_TYPE_TIME, &t, 0, &indicator);
        // The ODBC time structure has no fraction, so the milliseconds are 0.
        if (OdbcOk(rc) && indicator != SQL_NULL_DATA) cell.number = EncodeTime(t.hour, t.minute, t.second, 0);
        break;
      }
      case SqlDataType::Date:
      case SqlDataType::TimeStamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        rc = SQLGetData(Handle(), number, SQL_C_TYPE_TIMESTAMP, &ts, 0, &indicator);
        // A null leaves the structure zeroed, and its month 0 would make FromTimestamp raise.
        if (OdbcOk(rc) && indicator != SQL_NULL_DATA) cell.number = FromTimestamp(ts);
        break;
      }
      case SqlDataType::Blob: {
        char chunk[16384];
        // Each call reports the bytes left before it. For 40000 bytes the indicator reads 40000,
        // 23616 and 7232, giving two full chunks and a last one of 7232. SQL_NO_DATA means that an
        // earlier chunk already ended the value, so it counts as success.
        for (;;) {
          rc = SQLGetData(Handle(), number, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
          if (rc == SQL_NO_DATA) {
            rc = SQL_SUCCESS;
            break;
          }
          if (!OdbcOk(rc) || indicator == SQL_NULL_DATA) break;
          bool more = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(sizeof chunk);
          std::size_t got = more ? sizeof chunk : static_cast<std::size_t>(indicator);
          cell.bytes.insert(cell.bytes.end(), chunk, chunk + got);
          if (!more) break;
        }
        break;
      }
      default: {
        Char chunk[8192];
        // The chunk is 16384 bytes, one character of it for the zero. A text of 10000 characters
        // reports 20000 bytes and yields 8191 characters, then 3618 bytes and the other 1809. The
        // test below is ">=", unlike the one for blobs, because a text of exactly 16384 bytes
        // leaves no room for its zero and is cut.
        for (;;) {
          rc = SQLGetData(Handle(), number, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
          if (rc == SQL_NO_DATA) {
            rc = SQL_SUCCESS;
            break;
          }
          if (!OdbcOk(rc) || indicator == SQL_NULL_DATA) break;
          // A cut chunk leaves room for its terminating zero.
          bool more = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk);
          std::size_t got = more ? sizeof chunk / sizeof(Char) - 1 : static_cast<std::size_t>(indicator) / sizeof(Char);
          cell.text.append(chunk, got);
          if (!more) break;
        }
        break;
      }
    }
    if (!OdbcOk(rc)) Raise(u"Reading a value failed");
    cell.null = indicator == SQL_NULL_DATA;
  }
}

// Returns normally just at the end of the result set. On an error it throws with the cursor still
// open and some rows already added; BufferCursor cleans up both.
void OdbcStatement::ReadAll(std::deque<Row>& rows) {
  for (;;) {
    SQLRETURN rc = SQLFetch(Handle());
    if (rc == SQL_NO_DATA) return;
    if (!OdbcOk(rc)) Raise(u"Fetch failed");
    Row row;
    ReadRow(row);
    rows.push_back(std::move(row));
  }
}

// Serves buffered rows first, then the live cursor. After BufferCursor the cursor is closed, so an
// emptied queue means the end.
bool OdbcStatement::Fetch() {
  if (!buffered_.empty()) {
    row_ = std::move(buffered_.front());
    buffered_.pop_front();
    hasRow_ = true;
    return true;
  }
  // Cleared before the server is asked, so neither the end nor a failure leaves the previous row
  // readable.
  hasRow_ = false;
  if (!cursorOpen_) return false;
  SQLRETURN rc = SQLFetch(Handle());
  if (rc == SQL_NO_DATA) {
    EndCursor();
    return false;
  }
  try {
    if (!OdbcOk(rc)) Raise(u"Fetch failed");
    ReadRow(row_);
  } catch (...) {
    // Runs after Raise has read the diagnostics, which closing the statement would discard.
    EndCursor();
    throw;
  }
  hasRow_ = true;
  return true;
}

// Drops the rows still pending on the server side but keeps the prepared statement and any
// buffered rows.
void OdbcStatement::EndCursor() noexcept {
  if (cursorOpen_ && stmt_) SQLFreeStmt(Handle(), SQL_CLOSE);
  cursorOpen_ = false;
}

// Unlike EndCursor, this also discards buffered rows and the current one.
void OdbcStatement::CloseCursor() noexcept {
  EndCursor();
  buffered_.clear();
  hasRow_ = false;
}

void OdbcStatement::BufferCursor() {
  if (!cursorOpen_) return;
  try {
    ReadAll(buffered_);
  } catch (...) {
    // Rows read before the error are dropped too, so a cut result cannot pass for a whole one.
    CloseCursor();
    throw;
  }
  // EndCursor and not CloseCursor, which would clear the rows just read. It also frees the
  // connection for another statement.
  EndCursor();
}

// ---- values

const OdbcStatement::Cell& OdbcStatement::CellOf(int column) const {
  CheckColumn(column);
  // Old cells stay in row_ after the last row or a close, so hasRow_ decides whether they may be
  // read.
  if (!hasRow_) throw EDatabaseError(u"No current row");
  return row_[static_cast<std::size_t>(column)];
}

bool OdbcStatement::IsNull(int column) const { return CellOf(column).null; }

// A null reads as 0, and IsNull tells the two apart. BigInt is left out of the direct cast, which
// would turn 4294967297 into 1.
std::int32_t OdbcStatement::GetInt32(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null) return 0;
  SqlDataType type = Column(column).type;
  if (type == SqlDataType::SmallInt || type == SqlDataType::Integer) return static_cast<std::int32_t>(cell.integer);
  return GetValue(column).ToInt32();
}

std::int64_t OdbcStatement::GetInt64(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null) return 0;
  SqlDataType type = Column(column).type;
  if (type == SqlDataType::SmallInt || type == SqlDataType::Integer || type == SqlDataType::BigInt)
    return cell.integer;
  return GetValue(column).ToInt64();
}

double OdbcStatement::GetDouble(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null) return 0;
  switch (Column(column).type) {
    case SqlDataType::Double: return cell.number;
    // Must not go through GetValue, which itself calls GetDouble for a decimal it cannot parse;
    // the two would call each other without end.
    case SqlDataType::Decimal: {
      std::string text = StringToUtf8(cell.text);
      return std::strtod(text.c_str(), nullptr);
    }
    case SqlDataType::SmallInt:
    case SqlDataType::Integer:
    case SqlDataType::BigInt: return static_cast<double>(cell.integer);
    default: return GetValue(column).ToDouble();
  }
}

// A decimal that does not parse at the column's scale raises instead of being rounded. Integers
// become decimals of scale 0, and the remaining types pass through a double with four decimals.
SqlDecimal OdbcStatement::GetDecimal(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null) return SqlDecimal{};
  const SqlColumn& info = Column(column);
  switch (info.type) {
    case SqlDataType::Decimal: {
      SqlDecimal decimal;
      if (!SqlDecimal::TryParse(cell.text, info.scale, decimal))
        throw EConvertError(u"Decimal value out of range: " + cell.text);
      return decimal;
    }
    case SqlDataType::SmallInt:
    case SqlDataType::Integer:
    case SqlDataType::BigInt: return SqlDecimal{cell.integer, 0};
    default: return SqlDecimal::FromDouble(GetDouble(column), 4);
  }
}

bool OdbcStatement::GetBoolean(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null) return false;
  switch (Column(column).type) {
    case SqlDataType::Boolean:
    case SqlDataType::SmallInt:
    case SqlDataType::Integer:
    case SqlDataType::BigInt: return cell.integer != 0;
    default: return GetValue(column).ToBool();
  }
}

// A null gives 0, which is also a valid TDateTime, so callers that care must ask IsNull.
TDateTime OdbcStatement::GetDateTime(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null) return 0;
  switch (Column(column).type) {
    case SqlDataType::Date:
    case SqlDataType::Time:
    case SqlDataType::TimeStamp: return cell.number;
    default: return GetValue(column).ToDate();
  }
}

String OdbcStatement::GetString(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null) return String();
  switch (Column(column).type) {
    case SqlDataType::FixedChar:
    case SqlDataType::VarChar:
    case SqlDataType::Memo:
    case SqlDataType::Unknown: return cell.text;
    case SqlDataType::Blob:
      // Blob bytes are read as Windows-1252 text; GetBytes goes the other way for text columns.
      return Win1252ToString(std::string_view(reinterpret_cast<const char*>(cell.bytes.data()), cell.bytes.size()));
    case SqlDataType::Decimal: {
      // Beyond 64 bits the server's own text is the exact value.
      SqlDecimal decimal;
      return SqlDecimal::TryParse(cell.text, Column(column).scale, decimal) ? decimal.ToString() : cell.text;
    }
    default: return VarToStr(GetValue(column));
  }
}

// Decimals are handled here and the rest, nulls included, by the base class. A decimal too large
// for SqlDecimal comes back as a double and may lose digits, where GetString keeps them.
Variant OdbcStatement::GetValue(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null || Column(column).type != SqlDataType::Decimal) return SqlStatement::GetValue(column);
  SqlDecimal decimal;
  if (SqlDecimal::TryParse(cell.text, Column(column).scale, decimal)) return decimal.ToVariant();
  return Variant(GetDouble(column));
}

TBytes OdbcStatement::GetBytes(int column) const {
  const Cell& cell = CellOf(column);
  if (cell.null) return TBytes();
  switch (Column(column).type) {
    case SqlDataType::Blob: return cell.bytes;
    case SqlDataType::FixedChar:
    case SqlDataType::VarChar:
    case SqlDataType::Memo:
    case SqlDataType::Unknown: {
      RawByteString bytes = StringToWin1252(cell.text);
      return TBytes(bytes.begin(), bytes.end());
    }
    default: return GetValue(column).ToBytes();
  }
}
