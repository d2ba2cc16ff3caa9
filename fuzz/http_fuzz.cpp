// libFuzzer target: the HTTP answer reader over bytes handed over in pieces of varying size
// (status line, headers, interim answers, chunked and sized bodies, the caps), and the URL
// parser over the same bytes as text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/system/NqHttpClient.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte: the piece size (1-64) and whether the request was a HEAD.
  const std::size_t piece = (data[0] & 63) + 1;
  const bool head = (data[0] & 64) != 0;
  std::size_t pos = 1;
  const THttpReceiveProc receive = [&](char* buffer, std::size_t max) {
    const std::size_t n = std::min({piece, max, size - pos});
    std::memcpy(buffer, data + pos, n);
    pos += n;
    return n;
  };
  THttpAnswer answer;
  try {
    ReadHttpAnswer(receive, head, 4096, answer);
    if (answer.Body.size() > 4096 || answer.Code < 200 || answer.Code > 999) __builtin_trap();
    // An answer read up to the connection's end leaves nothing after it.
    if (answer.ExtraBytes > size || (answer.BodyToClose && answer.ExtraBytes != 0)) __builtin_trap();
  } catch (const Exception&) {
    // Malformed or oversized answers are refused.
  }

  try {
    const THttpURL url = THttpURL::Parse(Win1252ToString(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (url.PathAndQuery.empty() || url.PathAndQuery[0] != '/') __builtin_trap();
    for (char c : url.PathAndQuery + url.Host)
      if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) __builtin_trap();
  } catch (const Exception&) {
    // Unusable addresses are refused.
  }
  return 0;
}
