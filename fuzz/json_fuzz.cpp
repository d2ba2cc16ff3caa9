// libFuzzer target: the JSON parser, and generate/parse round trips of what it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/system/NqJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // JSON text is bytes carried one byte per character (Windows-1252).
  const String text =
      Win1252ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<TNqJSONbase> doc = TNqJSON::ParseText(text);
  if (!doc) return 0;
  const String generated = TNqJSON::GenerateText(doc.get());
  std::unique_ptr<TNqJSONbase> again = TNqJSON::ParseText(generated);
  // Whatever was read must be written as text that reads back to the same document.
  if (!again && !generated.empty()) __builtin_trap();
  if (again && TNqJSON::GenerateText(again.get()) != generated) __builtin_trap();
  return 0;
}
