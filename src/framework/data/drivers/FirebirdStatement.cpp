/*
 * Runs one SQL statement through the Firebird client API and decodes its rows. Preparing fills
 * slots that describe the markers and columns; Execute binds values by those slots, then opens a
 * cursor or buffers the single row returned. Fetch brings the next row into one flat buffer, which
 * the output descriptor points into and the getters read. Blobs are read on demand in the cursor's
 * transaction and cached for the current row. Outside an explicit transaction the statement runs
 * in one of its own, which a cursor holds until it ends. Values too long for their marker make
 * Execute prepare a rewritten text first.
 */
#include "framework/data/drivers/FirebirdStatement.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/data/drivers/SqlError.h"
#include "framework/data/drivers/SqlTextChecks.h"
#include "platform/NumberFormat.h"
#include "platform/SqlParamScanner.h"
#include "platform/Strings.h"

namespace {

// First guess at the number of descriptor entries. PrepareOnServer describes a second time, with
// the exact count, when a statement has more.
constexpr short kInitialVars = 32;
// Bytes per character of a text column's character set (NONE and OCTETS are one byte each).
int BytesPerChar(short charsetId, int connectionMax) {
  // The low byte of a text subtype is the character set and the high byte the collation, so 0x0101
  // counts as set 1. Without the mask a collated column would be measured wrongly.
  int id = charsetId & 0xFF;
  return (id == 0 || id == 1) ? 1 : connectionMax;
}

// Exact numerics travel as scaled integers: a NUMERIC(9,2) is an SQL_LONG with scale -2. The
// scale, not the storage type, therefore tells a Decimal from a whole number.
SqlDataType TypeOf(short sqltype, short sqlscale, short sqlsubtype) {
  switch (sqltype) {
    case SQL_TEXT: return SqlDataType::FixedChar;
    case SQL_VARYING: return SqlDataType::VarChar;
    case SQL_SHORT: return sqlscale < 0 ? SqlDataType::Decimal : SqlDataType::SmallInt;
    case SQL_LONG: return sqlscale < 0 ? SqlDataType::Decimal : SqlDataType::Integer;
    case SQL_INT64: return sqlscale < 0 ? SqlDataType::Decimal : SqlDataType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return SqlDataType::Double;
    case SQL_TIMESTAMP: return SqlDataType::TimeStamp;
    case SQL_TYPE_DATE: return SqlDataType::Date;
    case SQL_TYPE_TIME: return SqlDataType::Time;
    case SQL_BLOB: return sqlsubtype == 1 ? SqlDataType::Memo : SqlDataType::Blob;
    case SQL_BOOLEAN: return SqlDataType::Boolean;
    default: return SqlDataType::Unknown;
  }
}

std::size_t DataSize(short sqltype, short sqllen) {
  switch (sqltype) {
    case SQL_TEXT: return static_cast<std::size_t>(sqllen);
    // The two extra bytes hold the length that precedes the characters.
    case SQL_VARYING: return static_cast<std::size_t>(sqllen) + 2;
    case SQL_SHORT: return 2;
    case SQL_LONG:
    case SQL_FLOAT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return 4;
    case SQL_BOOLEAN: return 1;
    default: return 8;  // INT64, DOUBLE, D_FLOAT, TIMESTAMP, BLOB and ARRAY ids, NULL
  }
}

// The UTF-16 length of a CHAR(n) value of n characters decoded with its padding. Multi-byte
// sets pad to the byte length: blanks past the n-th character (a surrogate pair is one) go.
std::size_t FixedLength(StringView text, std::size_t characters) {
  // Example: "ab" in a CHAR(3) sent as 12 bytes decodes to "ab" and ten blanks; the offset of
  // character 3 is 3, so "ab" and one blank stay. If anything but blanks follows that offset, the
  // text is kept whole.
  const std::size_t end = CharacterOffset(text, characters);
  return text.find_first_not_of(u' ', end) == StringView::npos ? end : text.size();
}

// Rounds up to a multiple of `to`: Align(13, 8) is 20 / 8 * 8 = 16, and a multiple stays as it is.
std::size_t Align(std::size_t offset, std::size_t to) { return (offset + to - 1) / to * to; }

// Copies the bytes instead of casting the pointer, so `p` needs no alignment for T.
template <class T>
T Load(const char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Replaces the buffer's content and may move it, so callers take the data pointer for the
// descriptor only after this call.
template <class T>
void StoreNative(RawByteString& store, T value) {
  store.assign(sizeof value, '\0');
  std::memcpy(store.data(), &value, sizeof value);
}

// The digits the storage type can hold, not those declared: a NUMERIC(5,2) kept in 32 bits reports
// 9.
int PrecisionOf(short sqltype) { return sqltype == SQL_SHORT ? 4 : sqltype == SQL_LONG ? 9 : 18; }

// The reply is the item code, a two-byte length and then the value. A failure or another item
// gives 0; the status vector is left for the caller to test.
int StatementType(isc_stmt_handle* stmt, ISC_STATUS* status) {
  char item = isc_info_sql_stmt_type;
  char buffer[16];
  isc_dsql_sql_info(status, stmt, 1, &item, sizeof buffer, buffer);
  if (StatusFailed(status) || buffer[0] != isc_info_sql_stmt_type) return 0;
  short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
  return static_cast<int>(isc_vax_integer(buffer + 3, length));
}

// A value for a decimal parameter at `scale`; false when it is text that is no number (the
// server then gets the text).
bool ToDecimal(const Variant& value, int scale, SqlDecimal& out) {
  switch (value.Kind()) {
    case VarKind::Boolean:
    case VarKind::Int32:
    case VarKind::Int64: out = SqlDecimal{value.ToInt64(), 0}.Rescaled(scale); return true;
    // Currency is a whole number of ten-thousandths: raw 125000 is 12.5, which becomes 1250 at
    // scale 2.
    case VarKind::Currency: out = SqlDecimal{value.ToCurrency().Raw(), 4}.Rescaled(scale); return true;
    case VarKind::String: {
      String text = value.ToString();
      // The exact parse comes first so that decimal digits do not pass through a double; only text
      // it does not take falls back to the floating-point reading.
      if (SqlDecimal::TryParse(text, scale, out)) return true;
      double number;
      if (!TryStrToFloat(text, number)) return false;
      out = SqlDecimal::FromDouble(number, scale);
      return true;
    }
    default: out = SqlDecimal::FromDouble(value.ToDouble(), scale); return true;
  }
}

}  // namespace

FirebirdStatement::FirebirdStatement(FirebirdConnection* connection) : SqlStatement(connection) {}

FirebirdStatement::~FirebirdStatement() { ReleaseHandles(); }

FirebirdConnection& FirebirdStatement::Conn() const {
  return static_cast<FirebirdConnection&>(RequireConnection());
}

// With a connection, Fail raises and does not return, after marking the connection when the
// attachment is gone. The second line thus serves only a statement without a connection, with a
// default character set to decode the message.
void FirebirdStatement::Raise(const ISC_STATUS* status) const {
  FirebirdConnection* connection = static_cast<FirebirdConnection*>(Connection());
  if (connection) connection->Fail(status);
  RaiseFirebirdError(status, FirebirdCharset());
}

// ---- prepare

void FirebirdStatement::DoPrepare() {
  FirebirdConnection& conn = Conn();
  conn.CheckConnected();
  ISC_STATUS_ARRAY status;
  // A handle that is still held is prepared again in place; one is allocated only for a new
  // statement or after FreeHandle has zeroed it.
  if (!stmt_) {
    isc_db_handle db = conn.db_;
    isc_dsql_allocate_statement(status, &db, &stmt_);
    if (StatusFailed(status)) Raise(status);
  }
  RawByteString text = EncodedText(NativeSql());
  if (conn.tr_) {
    isc_tr_handle tr = conn.tr_;
    Describe(&tr, text);
    return;
  }
  // Outside a transaction the description is made in a short read-only one.
  FirebirdConnection::Handle tr = conn.BeginTransaction(true);
  try {
    Describe(&tr, text);
  } catch (...) {
    conn.EndTransaction(tr, false);
    throw;
  }
  // The prepared handle belongs to the attachment, not to this transaction, so it outlives the
  // commit and Execute can run it in another one.
  conn.EndTransaction(tr, true);
}

RawByteString FirebirdStatement::EncodedText(StringView sql) const {
  return Conn().charset_->EncodeChecked(sql, SqlTextHolder::Statement, u"");
}

void FirebirdStatement::Describe(isc_tr_handle* tr, const RawByteString& text) {
  // The text about to be prepared is the plain one, so the marks left by a widened text must go.
  // Otherwise BindParams would cut values by limits that no longer apply.
  widened_ = false;
  comparedLimit_.clear();
  PrepareOnServer(tr, text);
  FirebirdConnection& conn = Conn();
  const int maxBytes = conn.charset_->MaxBytes();
  XSQLDA* in = Input();
  SetUnnamedMarkers(in->sqld);
  // Markers and server parameters are matched by position from here on: BindParams walks the
  // server's count and indexes MarkerParams with it. A differing count would read past the list or
  // bind values to the wrong markers.
  if (static_cast<int>(MarkerParams().size()) != in->sqld)
    throw EDatabaseError(Format(u"The statement has %d parameter markers; the server found %d",
                                {static_cast<int>(MarkerParams().size()), static_cast<int>(in->sqld)}));
  for (int i = 0; i < in->sqld; ++i) {
    const Slot& slot = inSlots_[static_cast<std::size_t>(i)];
    SqlParamInfo info;
    info.type = TypeOf(slot.sqltype, slot.sqlscale, slot.sqlsubtype);
    if (info.type == SqlDataType::FixedChar || info.type == SqlDataType::VarChar)
      info.size = slot.sqllen / BytesPerChar(slot.sqlsubtype, maxBytes);
    if (info.type == SqlDataType::Decimal) {
      info.precision = PrecisionOf(slot.sqltype);
      // The server's scale is a negative power of ten; here it becomes a count of decimals, so -2
      // is stored as 2.
      info.scale = -slot.sqlscale;
    }
    DescribeMarker(i, info);
  }
  DescribeMarkerUses();

  std::vector<SqlColumn>& columns = MutableColumns();
  columns.clear();
  XSQLDA* out = Output();
  for (int i = 0; i < out->sqld; ++i) {
    const XSQLVAR& var = out->sqlvar[i];
    SqlColumn column;
    column.name = conn.charset_->Decode(var.aliasname, static_cast<std::size_t>(var.aliasname_length));
    column.table = conn.charset_->Decode(var.relname, static_cast<std::size_t>(var.relname_length));
    column.field = conn.charset_->Decode(var.sqlname, static_cast<std::size_t>(var.sqlname_length));
    const Slot& slot = slots_[static_cast<std::size_t>(i)];
    column.type = TypeOf(slot.sqltype, slot.sqlscale, slot.sqlsubtype);
    column.nullable = slot.nullable;
    if (column.type == SqlDataType::FixedChar || column.type == SqlDataType::VarChar)
      column.size = slot.sqllen / BytesPerChar(slot.sqlsubtype, maxBytes);
    if (column.type == SqlDataType::Decimal) {
      column.precision = PrecisionOf(slot.sqltype);
      column.scale = -slot.sqlscale;
    }
    columns.push_back(std::move(column));
  }
}

// Serves both the plain text and the widened one. It rebuilds the slots, the parameter stores and
// the row buffer but leaves the parameter and column information alone, so after a widened prepare
// Param still tells the sizes Describe found.
void FirebirdStatement::PrepareOnServer(isc_tr_handle* tr, const RawByteString& text) {
  FirebirdConnection& conn = Conn();
  ISC_STATUS_ARRAY status;
  auto allocate = [](std::vector<std::int64_t>& storage, short count) {
    // Storage in 64-bit words keeps the descriptor aligned; the byte length is rounded up to whole
    // words and zeroed. The version and capacity must be set before the API sees it. Pointers
    // taken from Input or Output earlier are stale after this.
    storage.assign((XSQLDA_LENGTH(count) + 7) / 8, 0);
    auto* da = reinterpret_cast<XSQLDA*>(storage.data());
    da->version = SQLDA_VERSION1;
    da->sqln = count;
  };
  allocate(outDa_, kInitialVars);
  // Length 0 tells the client that the text ends at its NUL.
  isc_dsql_prepare(status, tr, &stmt_, 0, text.c_str(), static_cast<unsigned short>(conn.dialect_), Output());
  if (StatusFailed(status)) Raise(status);
  // The server reports how many entries it needs even when they do not fit. With 40 columns the
  // first call finds room for 32 and sets sqld to 40, so a descriptor of 40 is made and filled by
  // a second call.
  if (Output()->sqld > Output()->sqln) {
    allocate(outDa_, Output()->sqld);
    isc_dsql_describe(status, &stmt_, 1, Output());
    if (StatusFailed(status)) Raise(status);
  }
  allocate(inDa_, kInitialVars);
  isc_dsql_describe_bind(status, &stmt_, 1, Input());
  if (StatusFailed(status)) Raise(status);
  if (Input()->sqld > Input()->sqln) {
    allocate(inDa_, Input()->sqld);
    isc_dsql_describe_bind(status, &stmt_, 1, Input());
    if (StatusFailed(status)) Raise(status);
  }
  stmtType_ = StatementType(&stmt_, status);
  if (StatusFailed(status)) Raise(status);

  XSQLDA* in = Input();
  // The described types are kept apart from the descriptor because BindOne overwrites its type and
  // length to suit each value.
  inSlots_.assign(static_cast<std::size_t>(in->sqld), Slot{});
  for (int i = 0; i < in->sqld; ++i) {
    const XSQLVAR& var = in->sqlvar[i];
    Slot& slot = inSlots_[static_cast<std::size_t>(i)];
    // The lowest bit of the type code only says that NULL is allowed. It is cleared so that the
    // slot compares equal to the SQL_ constants.
    slot.sqltype = static_cast<short>(var.sqltype & ~1);
    slot.sqllen = var.sqllen;
    slot.sqlscale = var.sqlscale;
    slot.sqlsubtype = var.sqlsubtype;
  }
  // One buffer and one indicator for each marker. The descriptor points into them, so both must
  // stay in place from BindParams until the execute call returns.
  inStore_.assign(inSlots_.size(), RawByteString());
  inNull_.assign(inSlots_.size(), 0);
  LayOutRow();
}

// Works in two passes, since the buffer's size is known only after all offsets are, and pointers
// may be taken only once it has that size. Example: an INTEGER has data at 0 and its indicator at
// 4; a VARCHAR of 10 bytes then starts at 8, takes 12 with its length prefix and has its indicator
// at 20, so the row is 22 bytes. Resizing row_ later would leave the descriptor pointing at freed
// memory.
void FirebirdStatement::LayOutRow() {
  XSQLDA* out = Output();
  slots_.assign(static_cast<std::size_t>(out->sqld), Slot{});
  std::size_t offset = 0;
  blobColumns_ = 0;
  for (int i = 0; i < out->sqld; ++i) {
    XSQLVAR& var = out->sqlvar[i];
    Slot& slot = slots_[static_cast<std::size_t>(i)];
    slot.sqltype = static_cast<short>(var.sqltype & ~1);
    slot.sqllen = var.sqllen;
    slot.sqlscale = var.sqlscale;
    slot.sqlsubtype = var.sqlsubtype;
    slot.nullable = (var.sqltype & 1) != 0;
    // Numbers the blob columns from 0 in column order; this number, not the column's, indexes the
    // blob cache.
    if (slot.sqltype == SQL_BLOB) slot.blobIndex = blobColumns_++;
    offset = Align(offset, 8);
    slot.data = offset;
    offset += DataSize(slot.sqltype, slot.sqllen);
    offset = Align(offset, 2);
    slot.null = offset;
    offset += sizeof(short);
  }
  row_.assign(offset, '\0');
  for (int i = 0; i < out->sqld; ++i) {
    XSQLVAR& var = out->sqlvar[i];
    const Slot& slot = slots_[static_cast<std::size_t>(i)];
    var.sqldata = row_.data() + slot.data;
    var.sqlind = reinterpret_cast<short*>(row_.data() + slot.null);
    // Ask for an indicator on every column so reads never depend on the nullable flag.
    var.sqltype = static_cast<short>(slot.sqltype | 1);
  }
  blobCache_.assign(static_cast<std::size_t>(blobColumns_), RawByteString());
  blobCached_.assign(static_cast<std::size_t>(blobColumns_), 0);
}

void FirebirdStatement::DoUnprepare() noexcept { ReleaseHandles(); }

void FirebirdStatement::FreeHandle() noexcept {
  // With no connection left there is nothing to send the release to, so the handle is only
  // forgotten.
  if (stmt_ && Connection()) {
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &stmt_, DSQL_drop);
  }
  stmt_ = 0;
}

void FirebirdStatement::ReleaseHandles() noexcept {
  // The cursor ends first, because closing it needs the statement handle that FreeHandle drops. A
  // transaction owned by the cursor is rolled back here, whereas CloseCursor commits it.
  EndCursor(false);
  buffered_.clear();
  hasRow_ = false;
  FreeHandle();
}

// ---- execute

void FirebirdStatement::Execute() {
  CheckPrepared();
  FirebirdConnection& conn = Conn();
  conn.CheckConnected();
  // A handle with an open cursor cannot be executed again. This also ends the transaction of the
  // earlier result and drops its buffered rows before anything new starts.
  CloseCursor();
  // The handle may have been released since the statement was described, so it is made again here,
  // before stmtType_ is used below.
  if (!stmt_) Reprepare();
  // Statements kept prepared would make the change fail ("object ... is in use") or read by
  // the old schema afterwards.
  if (stmtType_ == isc_info_sql_stmt_ddl) conn.SchemaChanging(this);
  rowsAffected_ = 0;
  // Fixed once for the whole run: it decides both where the transaction comes from and who has to
  // end it.
  const bool inTransaction = conn.tr_ != 0;
  const bool isCursor = stmtType_ == isc_info_sql_stmt_select || stmtType_ == isc_info_sql_stmt_select_for_upd;
  // A text longer than its column is refused where it would be stored, and so is a text holding
  // NUL. Where it is only looked up (queries, deletes) a text too long equals no stored value, and
  // the engine compares it whole instead of failing on it.
  bool widen = false;
  if (isCursor || stmtType_ == isc_info_sql_stmt_delete) {
    for (std::size_t m = 0; m < MarkerParams().size() && !widen; ++m) widen = NeedsWidening(m);
  } else {
    CheckParamTextLengths();
    CheckWrittenTextsForNul();
  }
  // Outside a transaction: a query reads in a read-only transaction of its own (a locking
  // query needs a writable one), anything else commits on its own.
  isc_tr_handle tr = inTransaction ? conn.tr_ : conn.BeginTransaction(stmtType_ == isc_info_sql_stmt_select);
  try {
    // Also needed when no value is too long this time but the last run left a widened text on the
    // server: the plain one then has to be put back.
    if (widen || widened_) PrepareWidened(&tr, widen);
    // Must follow any new prepare, which rebuilds the input slots and would discard values bound
    // before it.
    BindParams(&tr);
    ISC_STATUS_ARRAY status;
    XSQLDA* in = Input()->sqld > 0 ? Input() : nullptr;
    if (isCursor) {
      isc_dsql_execute(status, &tr, &stmt_, 1, in);
      if (StatusFailed(status)) RaiseFailure(status);
      cursorOpen_ = true;
      // From here the cursor is responsible for a transaction begun above, and EndCursor will end
      // it. One that belongs to the connection is only borrowed for reading blobs.
      ownTransaction_ = !inTransaction;
      cursorTr_ = tr;
      return;
    }
    // Output columns without a cursor mean a single returned row, as from INSERT ... RETURNING. It
    // is written straight into the row buffer by the execute call itself.
    const bool singleton = Output()->sqld > 0;
    if (singleton) {
      isc_dsql_execute2(status, &tr, &stmt_, 1, in, Output());
    } else {
      isc_dsql_execute(status, &tr, &stmt_, 1, in);
    }
    if (StatusFailed(status)) RaiseFailure(status);
    ReadRowsAffected();
    if (singleton) {
      // The returned row waits for Fetch; its blobs are read while the transaction lives.
      cursorTr_ = tr;
      std::fill(blobCached_.begin(), blobCached_.end(), 0);
      buffered_.push_back(SaveRow());
      // The transaction was lent only so that SaveRow could read blobs. Left set, it would let a
      // later blob read use a transaction that has ended.
      cursorTr_ = 0;
    }
    // The commit comes after the row is saved. If it fails, the catch below discards that row, so
    // Fetch does not hand out the result of work that was not kept.
    if (!inTransaction) conn.EndTransaction(tr, true);
  } catch (...) {
    cursorTr_ = 0;
    buffered_.clear();
    // A transaction the caller started stays open after a failure; ending it remains the caller's
    // decision.
    if (!inTransaction) conn.EndTransaction(tr, false);
    throw;
  }
}

// Switches the server between the plain and the widened text. Once widened, the next Execute comes
// here again whatever its values are, because the CAST lengths were made for this run's values.
void FirebirdStatement::PrepareWidened(isc_tr_handle* tr, bool widen) {
  // Until the described text is prepared again, the server holds another one.
  widened_ = true;
  if (!widen) {
    comparedLimit_.clear();
    PrepareOnServer(tr, EncodedText(NativeSql()));
    widened_ = false;
    return;
  }
  // A marker the text cannot widen (an EXECUTE BLOCK input): the value is too long for it.
  const String sql = WidenedSql();
  if (sql.empty()) RaiseFirstTextTooLong();
  try {
    PrepareOnServer(tr, EncodedText(sql));
  } catch (const ESqlError&) {
    // A refusal of the rewritten text is reported as the long value that caused the rewriting. A
    // lost connection is not about the value, so that error goes on unchanged.
    if (!Conn().Connected()) throw;
    RaiseFirstTextTooLong();
  }
}

namespace {

// What the marker at `at` of `sql` is to its statement, by the words before it.
FirebirdStatement::MarkerUse UseOfMarker(StringView sql, std::size_t at) {
  // Steps left over blanks and then over ASCII letters, and moves `end` to the start of the word
  // so that a second call yields the word before it. A sign such as "=" before the marker gives an
  // empty word, which counts as a compared value.
  auto wordBefore = [sql](std::size_t& end) {
    while (end > 0 && sql[end - 1] <= u' ') --end;
    std::size_t start = end;
    while (start > 0 && ((sql[start - 1] >= u'A' && sql[start - 1] <= u'Z') ||
                         (sql[start - 1] >= u'a' && sql[start - 1] <= u'z')))
      --start;
    const StringView word = sql.substr(start, end - start);
    end = start;
    return word;
  };
  using Use = FirebirdStatement::MarkerUse;
  const StringView word = wordBefore(at);
  if (SameText(word, u"LIKE")) return Use::Pattern;
  // TO and WITH need a second look back: "SIMILAR TO ?" is a pattern and "STARTING WITH ?" a
  // search, while other uses of these words are plain comparisons.
  if (SameText(word, u"TO")) return SameText(wordBefore(at), u"SIMILAR") ? Use::Pattern : Use::Compared;
  if (SameText(word, u"STARTING") || SameText(word, u"CONTAINING")) return Use::Searched;
  if (SameText(word, u"WITH")) return SameText(wordBefore(at), u"STARTING") ? Use::Searched : Use::Compared;
  return Use::Compared;
}

}  // namespace

// Reads the plain statement text, not the widened one, so the uses stay valid when PrepareWidened
// changes what the server holds. The count of positional markers runs in step with MarkerParams.
void FirebirdStatement::DescribeMarkerUses() {
  markerUses_.assign(MarkerParams().size(), MarkerUse::Compared);
  const String& sql = NativeSql();
  std::size_t marker = 0;
  for (const SqlMarker& found : ScanSqlMarkers(sql)) {
    if (found.kind != SqlMarkerKind::Positional) continue;
    // Markers it cannot tell apart from the described ones: every one a compared value.
    if (marker == markerUses_.size()) {
      markerUses_.assign(markerUses_.size(), MarkerUse::Compared);
      return;
    }
    markerUses_[marker++] = UseOfMarker(sql, found.start);
  }
}

// For a compared value the length check of the parameter decides alone. For a pattern or a
// searched text trailing blanks matter too: with size 5, "abc" and four blanks has 7 characters
// and needs widening after LIKE, but not after "=".
bool FirebirdStatement::NeedsWidening(std::size_t marker) const {
  const int logical = MarkerParams()[marker];
  if (ParamTextTooLong(logical)) return true;
  if (marker >= markerUses_.size() || markerUses_[marker] == MarkerUse::Compared) return false;
  const Variant& value = ParamValue(logical);
  const SqlParamInfo& info = Param(logical);
  return value.Kind() == VarKind::String && info.size > 0 &&
         (info.type == SqlDataType::FixedChar || info.type == SqlDataType::VarChar) &&
         value.TextView().size() > static_cast<std::size_t>(info.size) &&
         CharacterCount(value.TextView()) > static_cast<std::size_t>(info.size);
}

// Wraps each marker that needs it in a CAST and copies the rest of the text as it stands. For a
// compared value of size 10, "NAME = ?" becomes "NAME = CAST(? AS VARCHAR(11))". An empty result
// means that the markers in the text and in the list do not match, and the caller then reports the
// value as too long.
String FirebirdStatement::WidenedSql() {
  const String& sql = NativeSql();
  const std::vector<int>& markers = MarkerParams();
  // The byte limit of a VARCHAR turned into characters: at 4 bytes per character it is 8191.
  const int maxChars = 32765 / Conn().charset_->MaxBytes();
  comparedLimit_.assign(markers.size(), 0);
  String out;
  std::size_t copied = 0;
  std::size_t marker = 0;
  for (const SqlMarker& found : ScanSqlMarkers(sql)) {
    if (found.kind != SqlMarkerKind::Positional) continue;
    if (marker == markers.size()) return String();
    const int index = markers[marker++];
    if (!NeedsWidening(marker - 1)) continue;
    int length = static_cast<int>(CharacterCount(ParamValue(index).TextView()));
    if (markerUses_[marker - 1] != MarkerUse::Pattern) {
      // One character beyond the size is enough to differ from what the column can hold, so a
      // compared or searched value needs no wider CAST. The recorded size tells BindParams to
      // shorten the value to match. A pattern keeps its full length, since its wildcards may match
      // a short value.
      comparedLimit_[marker - 1] = Param(index).size;
      length = Param(index).size + 1;
    }
    out.append(sql, copied, found.start - copied);
    out += u"CAST(? AS VARCHAR(" + IntToStr(std::min(length, maxChars)) + u"))";
    copied = found.start + found.length;
  }
  if (marker != markers.size()) return String();
  out.append(sql, copied);
  return out;
}

void FirebirdStatement::RaiseFirstTextTooLong() const {
  // This check raises for a parameter it finds too long. The line after it covers the case where
  // it finds none, so the method does not return either way.
  CheckParamTextLengths();
  throw EDatabaseError(u"No parameter holds a text too long");
}

// For failures that may come from a bound value, at execute or fetch. The causes that can be tied
// to a parameter are tried first; a failure that matches none of them reaches Raise unchanged.
void FirebirdStatement::RaiseFailure(const ISC_STATUS* status) const {
  // A widened text still too long: what it went to takes no more (a selectable procedure's input).
  if (widened_ && StatusHas(status, isc_string_truncation)) RaiseFirstTextTooLong();
  // Over UTF-8 the engine converts each text to its column's set. The database's texts are
  // WIN1252: the first parameter with a character WIN1252 has no code for is the one refused.
  const auto* connection = static_cast<const FirebirdConnection*>(Connection());
  if (connection && connection->charset_->GetKind() == FirebirdCharset::Kind::Utf8 &&
      StatusHas(status, isc_transliteration_failed)) {
    for (int i = 0; i < ParamCount(); ++i) {
      const Variant& value = ParamValue(i);
      if (value.Kind() != VarKind::String) continue;
      const StringView text = value.TextView();
      const std::size_t at = FindNonWin1252(text);
      if (at != StringView::npos)
        RaiseUnencodableText(text, at, SqlTextHolder::Parameter, ParamLabel(i), u"WIN1252", SqlCharsetOwner::Database);
    }
  }
  Raise(status);
}

void FirebirdStatement::BindParams(isc_tr_handle* tr) {
  XSQLDA* in = Input();
  const std::vector<int>& markers = MarkerParams();
  // Works by marker, not by parameter: one parameter used both after "=" and after LIKE is
  // shortened at the first and sent whole at the second.
  for (std::size_t m = 0; m < static_cast<std::size_t>(in->sqld); ++m) {
    int logical = markers[m];
    const int compared = m < comparedLimit_.size() ? comparedLimit_[m] : 0;
    const Variant& value = ParamValue(logical);
    const SqlParamInfo& info = Param(logical);
    if (compared > 0) {
      BindOne(m, in->sqlvar[m], Variant(ComparedPart(value.TextView(), static_cast<std::size_t>(compared))),
              ParamTypeHint(logical), tr);
    } else if (value.Kind() == VarKind::String && info.size > 0 &&
               (info.type == SqlDataType::FixedChar || info.type == SqlDataType::VarChar) &&
               value.TextView().size() > static_cast<std::size_t>(info.size) &&
               CharacterCount(value.TextView()) > static_cast<std::size_t>(info.size) && !ParamTextTooLong(logical) &&
               (m >= markerUses_.size() || markerUses_[m] == MarkerUse::Compared)) {
      // Only blanks past the size of a compared value: dropped here as the engine drops them,
      // however many. A pattern's are part of it and widened its marker (NeedsWidening).
      const StringView text = value.TextView();
      // With size 5, "abc" followed by nine blanks is sent as "abc" and two blanks.
      BindOne(m, in->sqlvar[m], Variant(String(text.substr(0, CharacterOffset(text, static_cast<std::size_t>(info.size))))),
              ParamTypeHint(logical), tr);
    } else {
      BindOne(m, in->sqlvar[m], ParamValue(logical), ParamTypeHint(logical), tr);
    }
  }
}

void FirebirdStatement::BindOne(std::size_t marker, XSQLVAR& var, const Variant& value, SqlDataType hint,
                                isc_tr_handle* tr) {
  const Slot& described = inSlots_[marker];
  RawByteString& store = inStore_[marker];
  short& indicator = inNull_[marker];
  // The description is restored on each run, since the previous one may have changed the type,
  // length or scale to fit its value. The low bit makes the server look at the indicator.
  var.sqltype = static_cast<short>(described.sqltype | 1);
  var.sqllen = described.sqllen;
  var.sqlscale = described.sqlscale;
  var.sqlsubtype = described.sqlsubtype;
  var.sqlind = &indicator;
  if (value.IsNull() || value.IsEmpty()) {
    indicator = -1;
    // The indicator alone marks the NULL, but the descriptor still gets a valid buffer, at least
    // as long as the described type.
    store.assign(DataSize(described.sqltype, described.sqllen) + 2, '\0');
    var.sqldata = store.data();
    return;
  }
  indicator = 0;
  const FirebirdCharset& charset = *Conn().charset_;
  // Text the connection's character set cannot hold is refused, never stored changed.
  auto encode = [&](StringView text) {
    const std::size_t at = charset.FindUnencodable(text);
    if (at != StringView::npos) charset.RaiseUnencodable(text, at, SqlTextHolder::Parameter, ParamLabel(MarkerParams()[marker]));
    return charset.Encode(text);
  };
  // Sends the bytes as fixed-length text of their exact size, whatever the described type, and
  // leaves the conversion to the server. The limit is the largest length the descriptor's short
  // can hold. The pointer is taken only after the move into the store.
  auto asText = [&](RawByteString bytes) {
    if (bytes.size() > 32767) throw EDatabaseError(u"Text parameter too long");
    var.sqltype = SQL_TEXT | 1;
    var.sqllen = static_cast<short>(bytes.size());
    var.sqlscale = 0;
    store = std::move(bytes);
    var.sqldata = store.data();
  };
  auto textOf = [&]() {
    // Byte values go as they are, without passing through the character set.
    if (value.Kind() == VarKind::Bytes) {
      TBytes bytes = value.ToBytes();
      return RawByteString(bytes.begin(), bytes.end());
    }
    return encode(value.ToString());
  };
  // Text that does not convert to the parameter's kind goes to the server as text.
  auto convert = [&](auto&& conversion) -> bool {
    // Only a string gets the second chance as text; a failed conversion of another kind of value
    // is passed on to the caller.
    try {
      conversion();
      return true;
    } catch (const EVariantError&) {
      if (value.Kind() != VarKind::String) throw;
    } catch (const EConvertError&) {
      if (value.Kind() != VarKind::String) throw;
    }
    // The parameter is fully bound at this point, so callers that get false just leave the switch.
    asText(textOf());
    return false;
  };
  switch (described.sqltype) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_NULL: asText(textOf()); break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      std::int64_t number = 0;
      bool ok;
      if (described.sqlscale < 0) {
        SqlDecimal decimal;
        // Keeps the described scale in the descriptor and sends the matching integer: 12.5 for a
        // NUMERIC(9,2) goes as 1250 with scale -2.
        ok = ToDecimal(value, -described.sqlscale, decimal);
        number = decimal.unscaled;
        if (!ok) asText(textOf());
      } else {
        ok = convert([&] { number = value.ToInt64(); });
      }
      if (!ok) break;
      // The smaller integer types are also sent as 64 bits, so a number too large for a SMALLINT
      // is refused by the server instead of being cut here.
      var.sqltype = SQL_INT64 | 1;
      var.sqllen = 8;
      StoreNative(store, static_cast<ISC_INT64>(number));
      var.sqldata = store.data();
      break;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double number = 0;
      if (!convert([&] { number = value.ToDouble(); })) break;
      var.sqltype = SQL_DOUBLE | 1;
      var.sqllen = 8;
      var.sqlscale = 0;
      StoreNative(store, number);
      var.sqldata = store.data();
      break;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
      TDateTime when = 0;
      if (!convert([&] { when = value.ToDate(); })) break;
      ISC_DATE date;
      ISC_TIME time;
      DateTimeToIsc(when, date, time);
      // Only the part the described type holds is sent: a DATE parameter drops the time of day and
      // a TIME parameter the day. The type and length stay as described.
      if (described.sqltype == SQL_TIMESTAMP) {
        ISC_TIMESTAMP stamp{date, time};
        StoreNative(store, stamp);
      } else if (described.sqltype == SQL_TYPE_DATE) {
        StoreNative(store, date);
      } else {
        StoreNative(store, time);
      }
      var.sqldata = store.data();
      break;
    }
    case SQL_BOOLEAN: {
      bool flag = false;
      if (!convert([&] { flag = value.ToBool(); })) break;
      StoreNative(store, static_cast<FB_BOOLEAN>(flag ? 1 : 0));
      var.sqldata = store.data();
      break;
    }
    case SQL_BLOB: {
      RawByteString bytes;
      // The caller's hint outranks the server's description; without a Memo or Blob hint, subtype
      // 1 means text. Byte values are written raw in either case.
      bool text = hint == SqlDataType::Memo || (hint != SqlDataType::Blob && described.sqlsubtype == 1);
      if (value.Kind() == VarKind::Bytes || !text) {
        TBytes raw = value.ToBytes();
        bytes.assign(raw.begin(), raw.end());
      } else {
        bytes = encode(value.ToString());
      }
      ISC_QUAD id;
      isc_db_handle db = Conn().db_;
      try {
        // The content is written first and the statement receives only the blob's id. It uses the
        // statement's own transaction, because a new blob is known only there until it is stored
        // in a row.
        WriteBlob(&db, tr, id, bytes, charset);
      } catch (const ESqlError& error) {
        // This error does not come through Raise, so the connection has to be told separately that
        // the attachment may be gone.
        Conn().NoteFailure(error);
        throw;
      }
      StoreNative(store, id);
      var.sqldata = store.data();
      break;
    }
    default: throw EDatabaseError(Format(u"Unsupported parameter type (%d)", {static_cast<int>(described.sqltype)}));
  }
}

void FirebirdStatement::ReadRowsAffected() {
  ISC_STATUS_ARRAY status;
  char item = isc_info_sql_records;
  char buffer[128];
  isc_dsql_sql_info(status, &stmt_, 1, &item, sizeof buffer, buffer);
  if (StatusFailed(status)) Raise(status);
  rowsAffected_ = 0;
  if (buffer[0] != isc_info_sql_records) return;
  // Skips the item code and the two-byte length of the whole reply. Entries follow, each a code, a
  // two-byte length and a count, up to the end mark. Inserts, updates and deletes are added
  // together; other counts, such as rows selected, are passed over.
  const char* p = buffer + 3;
  const char* end = buffer + sizeof buffer;
  while (p < end && *p != isc_info_end) {
    char code = *p++;
    short length = static_cast<short>(isc_vax_integer(p, 2));
    p += 2;
    ISC_LONG count = isc_vax_integer(p, length);
    p += length;
    if (code == isc_info_req_insert_count || code == isc_info_req_update_count || code == isc_info_req_delete_count)
      rowsAffected_ += count;
  }
}

// ---- cursor

bool FirebirdStatement::Fetch() {
  // Rows saved by Execute or BufferCursor come first. In both cases no cursor is open any more, so
  // once they run out the next call reports the end.
  if (!buffered_.empty()) {
    LoadRow(std::move(buffered_.front()));
    buffered_.pop_front();
    hasRow_ = true;
    return true;
  }
  if (!cursorOpen_) {
    hasRow_ = false;
    return false;
  }
  // The cached blobs belong to the previous row; without this reset BlobOf would return them for
  // the new one.
  if (blobColumns_) std::fill(blobCached_.begin(), blobCached_.end(), 0);
  ISC_STATUS_ARRAY status;
  ISC_STATUS rc = isc_dsql_fetch(status, &stmt_, 1, Output());
  if (rc == 0) {
    hasRow_ = true;
    return true;
  }
  hasRow_ = false;
  // 100 is the client's code for no more rows. The cursor ends at once, which commits its own
  // transaction without waiting for a CloseCursor.
  if (rc == 100) {
    EndCursor(true);
    return false;
  }
  ISC_STATUS_ARRAY failure;
  std::memcpy(failure, status, sizeof failure);
  // Done before raising, because RaiseFailure does not return and the cursor's transaction would
  // otherwise stay open.
  EndCursor(false);
  RaiseFailure(failure);
}

// May be called at any time, also twice, since it clears the flags it acts on. The cursor is
// closed before its transaction ends, and closing leaves the statement prepared. `ok` chooses
// between commit and rollback, and only for a transaction the cursor owns.
void FirebirdStatement::EndCursor(bool ok) noexcept {
  auto* connection = static_cast<FirebirdConnection*>(Connection());
  if (cursorOpen_ && stmt_ && connection) {
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &stmt_, DSQL_close);
  }
  cursorOpen_ = false;
  if (ownTransaction_ && cursorTr_ && connection) {
    FirebirdConnection::Handle tr = cursorTr_;
    try {
      connection->EndTransaction(tr, ok);
    } catch (...) {
      // Nothing may be raised from here, so a commit that fails is followed by a rollback instead
      // of reaching the caller.
      connection->EndTransaction(tr, false);
    }
  }
  ownTransaction_ = false;
  cursorTr_ = 0;
}

void FirebirdStatement::CloseCursor() noexcept {
  EndCursor(true);
  buffered_.clear();
  hasRow_ = false;
}

// Calls BlobOf only for its effect of filling the cache, so that the row can be kept after the
// cursor has moved on or its transaction has ended.
void FirebirdStatement::CacheBlobs() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    if (slot.blobIndex >= 0 && !NullAt(slot)) BlobOf(static_cast<int>(i), slot);
  }
}

FirebirdStatement::BufferedRow FirebirdStatement::SaveRow() {
  CacheBlobs();
  BufferedRow row;
  row.data = row_;
  row.blobs = blobCache_;
  return row;
}

void FirebirdStatement::LoadRow(BufferedRow&& row) {
  // Copies into the existing buffer instead of replacing it, because the output descriptor points
  // into that memory.
  std::memcpy(row_.data(), row.data.data(), row_.size());
  blobCache_ = std::move(row.blobs);
  blobCache_.resize(static_cast<std::size_t>(blobColumns_));
  // Marks NULL blobs as cached too. That does no harm, as the getters test for NULL before they
  // ask for a blob.
  std::fill(blobCached_.begin(), blobCached_.end(), 1);
}

void FirebirdStatement::BufferCursor() {
  // A cursor with its own transaction does not depend on the connection's, so it can go on
  // fetching and needs no buffering.
  if (!cursorOpen_ || ownTransaction_) return;
  try {
    const bool hadRow = hasRow_;
    BufferedRow current;
    // Saved before the loop, since each fetch overwrites the row buffer. It is loaded again
    // afterwards, so the caller still stands on the same row and the next Fetch gives the one
    // after it.
    if (hadRow) current = SaveRow();
    std::deque<BufferedRow> rest;
    for (;;) {
      if (blobColumns_) std::fill(blobCached_.begin(), blobCached_.end(), 0);
      ISC_STATUS_ARRAY status;
      ISC_STATUS rc = isc_dsql_fetch(status, &stmt_, 1, Output());
      if (rc == 100) break;
      if (rc != 0) RaiseFailure(status);
      rest.push_back(SaveRow());
    }
    // Closes the cursor but leaves the connection's transaction open, as the cursor does not own
    // it. Fetch then continues from the buffered rows.
    EndCursor(true);
    if (hadRow) LoadRow(std::move(current));
    for (BufferedRow& row : rest) buffered_.push_back(std::move(row));
  } catch (...) {
    EndCursor(false);
    buffered_.clear();
    hasRow_ = false;
    throw;
  }
}

// ---- values

void FirebirdStatement::CheckRow(int column) const {
  CheckColumn(column);
  if (!hasRow_) throw EDatabaseError(u"No current row");
}

// A negative indicator means NULL. It can be read for any column, because LayOutRow asks for one
// on each of them.
bool FirebirdStatement::NullAt(const Slot& slot) const { return Load<short>(row_.data() + slot.null) < 0; }

bool FirebirdStatement::IsNull(int column) const {
  CheckRow(column);
  return NullAt(SlotOf(column));
}

const RawByteString& FirebirdStatement::BlobOf(int, const Slot& slot) const {
  auto index = static_cast<std::size_t>(slot.blobIndex);
  if (!blobCached_[index]) {
    // Once the cursor has ended, a blob that was not read before cannot be fetched. Rows restored
    // by LoadRow do not get here, as their blobs are marked as cached.
    if (!cursorTr_) throw EDatabaseError(u"The blob's transaction has ended");
    FirebirdConnection& conn = Conn();
    isc_db_handle db = conn.db_;
    isc_tr_handle tr = cursorTr_;
    try {
      blobCache_[index] = ReadBlob(&db, &tr, Load<ISC_QUAD>(DataOf(slot)), *conn.charset_);
    } catch (const ESqlError& error) {
      conn.NoteFailure(error);
      throw;
    }
    // Set only after a successful read, so a failed one is tried again. The reference returned
    // holds only until another row replaces the cache.
    blobCached_[index] = 1;
  }
  return blobCache_[index];
}

// Pairs the stored integer with its count of decimals: 1250 with scale -2 is 12.50, with no
// rounding.
SqlDecimal FirebirdStatement::ScaledOf(const Slot& slot) const {
  const char* p = DataOf(slot);
  std::int64_t unscaled = slot.sqltype == SQL_SHORT  ? Load<short>(p)
                          : slot.sqltype == SQL_LONG ? Load<ISC_LONG>(p)
                                                     : Load<ISC_INT64>(p);
  return SqlDecimal{unscaled, -slot.sqlscale};
}

std::int32_t FirebirdStatement::GetInt32(int column) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  // NULL reads as 0 here, and as 0, false or empty in the other typed getters; only IsNull tells
  // it apart from a real value.
  if (NullAt(slot)) return 0;
  if (slot.sqlscale == 0) {
    if (slot.sqltype == SQL_LONG) return Load<ISC_LONG>(DataOf(slot));
    if (slot.sqltype == SQL_SHORT) return Load<short>(DataOf(slot));
  }
  // Scaled, 64-bit and non-integer columns take the longer way through a Variant, whose conversion
  // handles them; a plain load would cut a 64-bit number.
  return GetValue(column).ToInt32();
}

std::int64_t FirebirdStatement::GetInt64(int column) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  if (NullAt(slot)) return 0;
  if (slot.sqlscale == 0) {
    if (slot.sqltype == SQL_INT64) return Load<ISC_INT64>(DataOf(slot));
    if (slot.sqltype == SQL_LONG) return Load<ISC_LONG>(DataOf(slot));
    if (slot.sqltype == SQL_SHORT) return Load<short>(DataOf(slot));
  }
  return GetValue(column).ToInt64();
}

double FirebirdStatement::GetDouble(int column) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  if (NullAt(slot)) return 0;
  switch (slot.sqltype) {
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Load<double>(DataOf(slot));
    case SQL_FLOAT: return SingleToDouble(Load<float>(DataOf(slot)));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return ScaledOf(slot).ToDouble();
    default: return GetValue(column).ToDouble();
  }
}

SqlDecimal FirebirdStatement::GetDecimal(int column) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  if (NullAt(slot)) return SqlDecimal{};
  switch (slot.sqltype) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return ScaledOf(slot);
    // Columns that are not exact numerics go through a double and come out with 4 decimals.
    default: return SqlDecimal::FromDouble(GetDouble(column), 4);
  }
}

bool FirebirdStatement::GetBoolean(int column) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  if (NullAt(slot)) return false;
  if (slot.sqltype == SQL_BOOLEAN) return Load<FB_BOOLEAN>(DataOf(slot)) != 0;
  return GetValue(column).ToBool();
}

TDateTime FirebirdStatement::GetDateTime(int column) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  if (NullAt(slot)) return 0;
  const char* p = DataOf(slot);
  switch (slot.sqltype) {
    case SQL_TIMESTAMP: {
      auto stamp = Load<ISC_TIMESTAMP>(p);
      return IscToDateTime(stamp.timestamp_date, stamp.timestamp_time);
    }
    case SQL_TYPE_DATE: return IscToDateTime(Load<ISC_DATE>(p), 0);
    // A TIME column carries no day, so a fixed day number is supplied to complete the value.
    case SQL_TYPE_TIME: return IscToDateTime(15018, Load<ISC_TIME>(p));
    default: return GetValue(column).ToDate();
  }
}

String FirebirdStatement::TextOf(int column, const Slot& slot) const {
  const FirebirdCharset& charset = *Conn().charset_;
  const char* p = DataOf(slot);
  switch (slot.sqltype) {
    case SQL_TEXT: {
      String text = charset.Decode(p, static_cast<std::size_t>(slot.sqllen));
      // The buffer holds the column's full byte length, so the padding beyond its size in
      // characters is cut off. Blanks within the declared size stay.
      text.resize(FixedLength(text, static_cast<std::size_t>(Column(column).size)));
      return text;
    }
    // The first two bytes give the length in bytes; what lies beyond it in the buffer is not part
    // of the value.
    case SQL_VARYING: return charset.Decode(p + 2, Load<unsigned short>(p));
    case SQL_BLOB: {
      const RawByteString& bytes = BlobOf(column, slot);
      return charset.Decode(bytes.data(), bytes.size());
    }
    default: return String();
  }
}

String FirebirdStatement::GetString(int column) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  if (NullAt(slot)) return String();
  switch (slot.sqltype) {
    case SQL_TEXT:
    case SQL_VARYING: return TextOf(column, slot);
    case SQL_BLOB: return TextOf(column, slot);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // Written from the scaled integer itself, so no digit is lost in a double.
      if (slot.sqlscale < 0) return ScaledOf(slot).ToString();
      return VarToStr(GetValue(column));
    case SQL_ARRAY:
    case SQL_NULL: return String();
    default: return VarToStr(GetValue(column));
  }
}

// Decodes CHAR and VARCHAR straight into the arena without building a String first; other types
// use the base class. Unlike GetString, it keeps NULL distinct from an empty text.
Variant FirebirdStatement::GetText(int column, TextArena& arena) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  if (NullAt(slot)) return Null();
  if (slot.sqltype != SQL_TEXT && slot.sqltype != SQL_VARYING) return SqlStatement::GetText(column, arena);
  const FirebirdCharset& charset = *Conn().charset_;
  const char* p = DataOf(slot);
  const bool fixed = slot.sqltype == SQL_TEXT;
  const std::size_t bytes = fixed ? static_cast<std::size_t>(slot.sqllen) : Load<unsigned short>(p);
  // One unit per byte is enough room: neither WIN1252 nor UTF-8 decodes to more UTF-16 units than
  // it has bytes. Commit then receives only the length that is kept.
  Char* out = arena.Reserve(bytes);
  std::size_t length = charset.DecodeInto(fixed ? p : p + 2, bytes, out);
  if (fixed) length = FixedLength(StringView(out, length), static_cast<std::size_t>(Column(column).size));
  return arena.Commit(length);
}

TBytes FirebirdStatement::GetBytes(int column) const {
  CheckRow(column);
  const Slot& slot = SlotOf(column);
  if (NullAt(slot)) return TBytes();
  const char* p = DataOf(slot);
  switch (slot.sqltype) {
    case SQL_BLOB: {
      const RawByteString& bytes = BlobOf(column, slot);
      return TBytes(bytes.begin(), bytes.end());
    }
    // Gives the stored bytes undecoded and with all padding: a CHAR(3) held in 12 bytes returns
    // 12, where GetString would return 3 characters.
    case SQL_TEXT: return TBytes(p, p + slot.sqllen);
    case SQL_VARYING: return TBytes(p + 2, p + 2 + Load<unsigned short>(p));
    default: return GetValue(column).ToBytes();
  }
}
