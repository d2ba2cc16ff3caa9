#pragma once
// Text file encodings for string lists, ini files and string streams, and Base64.
#include "platform/Types.h"

enum class TTextEncoding {
  Default,           // reading: detect a byte-order mark, else Ansi; writing: the object's own
  Ansi,              // Windows-1252, no byte-order mark
  UTF8,              // UTF-8; writing puts the byte-order mark EF BB BF first (when asked)
  Unicode,           // UTF-16 little endian; mark FF FE
  BigEndianUnicode,  // UTF-16 big endian; mark FE FF
};

// Decodes bytes. Default looks for a byte-order mark (UTF-8, UTF-16 LE/BE) and falls back to
// Windows-1252; an explicit encoding skips its own mark when present. `detected` (optional)
// receives the encoding used (never Default).
String DecodeText(std::string_view bytes, TTextEncoding encoding = TTextEncoding::Default,
                  TTextEncoding* detected = nullptr);
// Encodes text (Default = Ansi); writeBOM puts the encoding's byte-order mark first (Ansi has none).
RawByteString EncodeText(StringView text, TTextEncoding encoding, bool writeBOM);

// RFC 2045 Base64 of bytes, without line breaks, padded with "=" to a multiple of four.
String EncodeBase64Bytes(std::string_view bytes);
