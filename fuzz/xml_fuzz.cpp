// libFuzzer target: the XML reader, the writer over what it built, and the entity rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/system/NqXMLDocument.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TNqXMLDocument doc;
  try {
    TStringStream in(bytes);
    doc.LoadFromStream(&in);
  } catch (const Exception&) {
    // Malformed input: the tree keeps what was read so far, and must still write and free.
  }
  TStringStream out;
  doc.SaveToStream(&out);

  // Encoding then decoding gives any Windows-1252 text back, under both rules.
  const String text = Win1252ToString(bytes);
  if (TNqXMLDocument::DecodeWin(TNqXMLDocument::EncodeWin(text)) != text) __builtin_trap();
  if (TNqXMLDocument::DecodeISO(TNqXMLDocument::EncodeISO(text)) != text) __builtin_trap();
  (void)TNqXMLDocument::DecodeWin(text);
  (void)TNqXMLDocument::DecodeISO(text);
  return 0;
}
