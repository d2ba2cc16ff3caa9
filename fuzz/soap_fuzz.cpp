// libFuzzer target: the SOAP answer reader of the accounting service's client (XML 1.0 rules,
// character references, the caps).
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/system/NqSoapClient.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  try {
    const TSoapResponse response = ReadSoapResponse(body);
    // What is read as XML 1.0 holds no character XML cannot carry.
    for (const String* text : {&response.Return, &response.FaultCode, &response.FaultString})
      for (const Char c : *text)
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF) __builtin_trap();
  } catch (const Exception&) {
    // Malformed answers raise; anything else (a crash, a leak, a hang) is the fault sought.
  }
  return 0;
}
