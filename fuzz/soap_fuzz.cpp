// libFuzzer target: the SOAP answer reader of the accounting service's client.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/system/NqSoapClient.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  try {
    const TSoapResponse response = ReadSoapResponse(body);
    (void)response;
  } catch (const Exception&) {
    // Malformed answers raise; anything else (a crash, a leak, a hang) is the fault sought.
  }
  return 0;
}
