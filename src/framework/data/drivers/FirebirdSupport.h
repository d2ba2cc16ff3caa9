#pragma once
// Firebird client helpers shared by the connection and its statements (internal to the driver).
#include <ibase.h>

#include "framework/data/drivers/SqlTypes.h"
#include "platform/DateTimeRange.h"
#include "platform/Types.h"

// The connection character set: how texts cross to and from the server.
class FirebirdCharset {
 public:
  enum class Kind { Win1252, Utf8 };
  // "" or "WIN1252" -> Win1252; "UTF8" or "UNICODE_FSS" -> Utf8 (case ignored); anything else
  // raises EDatabaseError.
  static FirebirdCharset FromName(StringView name);

  Kind GetKind() const { return kind_; }
  // The name sent to the server.
  const char* ServerName() const { return kind_ == Kind::Utf8 ? "UTF8" : "WIN1252"; }
  // Longest character in bytes.
  int MaxBytes() const { return kind_ == Kind::Utf8 ? 4 : 1; }
  String Decode(const char* data, std::size_t size) const;
  // Decode into `out`, which has room for `size` characters; returns the characters written.
  std::size_t DecodeInto(const char* data, std::size_t size, Char* out) const noexcept;
  // Characters the set has no code for become "?": for names and texts the library made; texts
  // to be stored go through EncodeChecked.
  RawByteString Encode(StringView text) const;
  // The position of the first character the set has no code for, or npos.
  std::size_t FindUnencodable(StringView text) const;
  // Raises RaiseUnencodableText's EExpected for the character at `at`, naming this set as the
  // connection's.
  [[noreturn]] void RaiseUnencodable(StringView text, std::size_t at, SqlTextHolder holder, StringView name) const;
  // Raises as RaiseUnencodable when the text has a character the set cannot hold.
  void Check(StringView text, SqlTextHolder holder, StringView name) const;
  // Check, then Encode.
  RawByteString EncodeChecked(StringView text, SqlTextHolder holder, StringView name) const;

 private:
  Kind kind_ = Kind::Win1252;
};

inline bool StatusFailed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }
// Whether a failed status vector holds the GDS code `code` (isc_string_truncation, ...).
bool StatusHas(const ISC_STATUS* status, ISC_STATUS code) noexcept;
// Raises ESqlError from a failed status vector: the interpreted lines joined by line breaks,
// the SQLCODE, the first GDS code and the SQLSTATE. Where a line holds `clientName` (the file
// name the client was given), it shows `shownName` (the host's own) instead.
[[noreturn]] void RaiseFirebirdError(const ISC_STATUS* status, const FirebirdCharset& charset,
                                     StringView clientName = {}, StringView shownName = {});
inline void CheckStatus(const ISC_STATUS* status, const FirebirdCharset& charset) {
  if (StatusFailed(status)) RaiseFirebirdError(status, charset);
}

// ISC dates count days from 1858-11-17; ISC times count 1/10,000 seconds.
TDateTime IscToDateTime(ISC_DATE date, ISC_TIME time);
// The engine's dates and timestamps: 01/01/0001 to 31/12/9999, to 1/10,000 second.
inline constexpr TDateTimeRange kFirebirdDateRange =
    DateTimeRangeOf(kFirstCalendarDay, kLastCalendarDay, 864000000.0);
// Rounded to the nearest 1/10,000 second. A value outside kFirebirdDateRange (NaN and the
// infinities too) raises RaiseDateOutOfRange's EConvertError: its day count would wrap.
void DateTimeToIsc(TDateTime value, ISC_DATE& date, ISC_TIME& time);

// The connection's provider list ("Providers=..." of isc_dpb_config) for a URL. A local path
// goes to the embedded engine alone (Firebird 3 calls it Engine12, 4 and 5 Engine13): a file it
// cannot open fails with its own message instead of being tried at a server on this machine,
// where any local user could listen for the credentials. A URL naming a server goes to the
// network provider alone.
const char* ProvidersConfig(StringView url);

// Transaction parameter blocks: read committed, record version, wait; read-write or read-only.
const char* TransactionBlock(bool readOnly, unsigned short& length);

// A blob whole: created in `tr` (its id goes to `id`), or read from it.
void WriteBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD& id, const RawByteString& data,
               const FirebirdCharset& charset);
RawByteString ReadBlob(isc_db_handle* db, isc_tr_handle* tr, const ISC_QUAD& id, const FirebirdCharset& charset);
