/*
 * Converts texts, dates, errors and blobs between the framework's forms and those of the Firebird
 * client library. A character set picked by name decides how texts cross, and the same set decodes
 * the server's error lines. The client reports into a status vector, which becomes an ESqlError
 * when it holds a failure. The blob functions work inside a transaction the caller supplies and
 * neither start nor end one.
 */
#include "framework/data/drivers/FirebirdSupport.h"

#include <cmath>
#include <cstring>
#include <string>

#include "framework/data/drivers/FirebirdDatabaseUrl.h"
#include "framework/data/drivers/SqlError.h"
#include "framework/data/drivers/SqlTextChecks.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

FirebirdCharset FirebirdCharset::FromName(StringView name) {
  FirebirdCharset charset;
  String trimmed = Trim(name);
  if (trimmed.empty() || SameText(trimmed, u"WIN1252")) return charset;
  if (SameText(trimmed, u"UTF8") || SameText(trimmed, u"UNICODE_FSS")) {
    charset.kind_ = Kind::Utf8;
    return charset;
  }
  throw EDatabaseError(u"Unsupported connection character set: " + trimmed);
}

String FirebirdCharset::Decode(const char* data, std::size_t size) const {
  std::string_view bytes(data, size);
  return kind_ == Kind::Utf8 ? Utf8ToString(bytes) : Win1252ToString(bytes);
}

// Win1252 gives one character per byte, so the count is the input size. UTF-8 gives as many or
// fewer: a three-byte code becomes one character, a four-byte code two.
std::size_t FirebirdCharset::DecodeInto(const char* data, std::size_t size, Char* out) const noexcept {
  std::string_view bytes(data, size);
  if (kind_ == Kind::Utf8) return Utf8ToChars(bytes, out);
  Win1252ToChars(bytes, out);
  return size;
}

RawByteString FirebirdCharset::Encode(StringView text) const {
  return kind_ == Kind::Utf8 ? StringToUtf8(text) : StringToWin1252(text);
}

std::size_t FirebirdCharset::FindUnencodable(StringView text) const {
  return kind_ == Kind::Utf8 ? FindLoneSurrogate(text) : FindNonWin1252(text);
}

void FirebirdCharset::RaiseUnencodable(StringView text, std::size_t at, SqlTextHolder holder,
                                       StringView name) const {
  const char* serverName = ServerName();
  RaiseUnencodableText(text, at, holder, name, String(serverName, serverName + std::strlen(serverName)),
                       SqlCharsetOwner::Connection);
}

void FirebirdCharset::Check(StringView text, SqlTextHolder holder, StringView name) const {
  const std::size_t at = FindUnencodable(text);
  if (at != StringView::npos) RaiseUnencodable(text, at, holder, name);
}

RawByteString FirebirdCharset::EncodeChecked(StringView text, SqlTextHolder holder, StringView name) const {
  Check(text, holder, name);
  return Encode(text);
}

// Walks the vector argument by argument, since a code may stand behind other entries. The tag is
// compared along with the value, so a number argument that happens to equal `code` does not match.
bool StatusHas(const ISC_STATUS* status, ISC_STATUS code) noexcept {
  for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
    if (item[0] == isc_arg_gds && item[1] == code) return true;
    // A counted string takes a length and a pointer; every other argument one value.
    item += item[0] == isc_arg_cstring ? 3 : 2;
  }
  return false;
}

void RaiseFirebirdError(const ISC_STATUS* status, const FirebirdCharset& charset, StringView clientName,
                        StringView shownName) {
  // The client writes a file name in its own bytes, not in the connection's set.
  const std::string nameBytes = StringToUtf8(clientName);
  String message;
  const ISC_STATUS* cursor = status;
  char line[1024];
  while (fb_interpret(line, sizeof line, &cursor) > 0) {
    if (!message.empty()) message += sLineBreak;
    const std::string_view text(line);
    std::size_t from = 0;
    // The name is searched in the raw bytes, because a Win1252 decode would garble its UTF-8 form.
    // An empty name is ruled out first: it would be found at `from` again and again, and the loop
    // would not end. A line without the name goes whole to the decode after the loop.
    for (std::size_t at; !nameBytes.empty() && (at = text.find(nameBytes, from)) != std::string_view::npos;
         from = at + nameBytes.size())
      message += charset.Decode(line + from, at - from) + String(shownName);
    message += charset.Decode(line + from, text.size() - from);
  }
  char state[FB_SQLSTATE_SIZE] = {};
  fb_sqlstate(state, status);
  std::int32_t sqlCode = isc_sqlcode(status);
  std::string stateText(state);
  throw ESqlError(message, sqlCode, static_cast<std::int64_t>(status[1]), String(stateText.begin(), stateText.end()));
}

namespace {
constexpr int kIscDateOf18991230 = 15018;
constexpr double kTicksPerDay = 864000000.0;
constexpr long long kTicksPerDayInt = 864000000;
}  // namespace

TDateTime IscToDateTime(ISC_DATE date, ISC_TIME time) {
  double days = static_cast<double>(date - kIscDateOf18991230);
  double fraction = static_cast<double>(time) / kTicksPerDay;
  // Before 1899-12-30 the time of day is subtracted (-1.25 is 1899-12-29 06:00).
  return days < 0 ? days - fraction : days + fraction;
}

void DateTimeToIsc(TDateTime value, ISC_DATE& date, ISC_TIME& time) {
  if (!kFirebirdDateRange.Holds(value)) RaiseDateOutOfRange(value, kFirebirdDateRange);
  double whole = std::trunc(value);
  long long days = static_cast<long long>(whole);
  long long ticks = std::llround(std::fabs(value - whole) * kTicksPerDay);
  // Rounding can fill the day: a time within half a tick of midnight gives 864000000 ticks, one
  // past the last valid time. The carry goes away from zero, as the fraction was taken by its
  // size: a value just above -2 becomes day -2 with time 0.
  if (ticks >= kTicksPerDayInt) {
    ticks -= kTicksPerDayInt;
    days += value < 0 ? -1 : 1;
  }
  date = static_cast<ISC_DATE>(days + kIscDateOf18991230);
  time = static_cast<ISC_TIME>(ticks);
}

const char* ProvidersConfig(StringView url) {
  return NamesDatabaseServer(url) ? "Providers=Remote" : "Providers=Engine12,Engine13";
}

// Both blocks are static, so the pointer outlives the call, and both are five bytes long, so one
// size serves either.
const char* TransactionBlock(bool readOnly, unsigned short& length) {
  static const char readWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_wait};
  static const char readOnlyBlock[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                       isc_tpb_rec_version, isc_tpb_wait};
  length = sizeof readWrite;
  return readOnly ? readOnlyBlock : readWrite;
}

void WriteBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD& id, const RawByteString& data,
               const FirebirdCharset& charset) {
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  isc_create_blob2(status, db, tr, &blob, &id, 0, nullptr);
  CheckStatus(status, charset);
  constexpr std::size_t kSegment = 32768;
  // A segment's length is an unsigned short, so the data goes in pieces: 70000 bytes become 32768,
  // 32768 and 4464. Empty data skips the loop and leaves a blob of no bytes.
  for (std::size_t offset = 0; offset < data.size(); offset += kSegment) {
    auto length = static_cast<unsigned short>(std::min(kSegment, data.size() - offset));
    isc_put_segment(status, &blob, length, data.data() + offset);
    if (StatusFailed(status)) {
      // Cancelling discards the half-written blob. It reports into its own array so that the
      // failure in `status` is still there to raise.
      ISC_STATUS_ARRAY ignored;
      isc_cancel_blob(ignored, &blob);
      RaiseFirebirdError(status, charset);
    }
  }
  isc_close_blob(status, &blob);
  CheckStatus(status, charset);
}

RawByteString ReadBlob(isc_db_handle* db, isc_tr_handle* tr, const ISC_QUAD& id, const FirebirdCharset& charset) {
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  ISC_QUAD blobId = id;
  isc_open_blob2(status, db, tr, &blob, &blobId, 0, nullptr);
  CheckStatus(status, charset);
  RawByteString data;
  auto fail = [&]() {
    ISC_STATUS_ARRAY ignored;
    isc_close_blob(ignored, &blob);
    RaiseFirebirdError(status, charset);
  };
  // Reserve the whole length up front when the server tells it.
  char item = isc_info_blob_total_length;
  char info[32];
  isc_blob_info(status, &blob, 1, &item, sizeof info, info);
  if (StatusFailed(status)) fail();
  // The answer is the item code, a two-byte length, then the number in that many bytes. With
  // another first byte the read goes on without the reserve.
  if (info[0] == isc_info_blob_total_length) {
    short length = static_cast<short>(isc_vax_integer(info + 1, 2));
    ISC_LONG total = isc_vax_integer(info + 3, length);
    if (total > 0) data.reserve(static_cast<std::size_t>(total));
  }
  char buffer[32768];
  for (;;) {
    unsigned short got = 0;
    ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof buffer, buffer);
    // isc_segment means the segment was longer than the buffer and its rest comes with the next
    // call, so both results add `got` bytes and go on.
    if (rc == 0 || rc == isc_segment) {
      data.append(buffer, got);
      continue;
    }
    if (rc == isc_segstr_eof) break;
    fail();
  }
  isc_close_blob(status, &blob);
  CheckStatus(status, charset);
  return data;
}
