#include "platform/Types.h"

#include <bit>
#include <cstring>

#include "daruz/Interfaces.h"

namespace {

// Windows-1252 bytes 0x80-0x9F; the five undefined bytes map to their own C1 code.
constexpr Char kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

String Utf8ToString(std::string_view s) { return daruz::FromUtf8(s); }

std::string StringToUtf8(StringView s) { return daruz::ToUtf8(s); }

String Win1252ToString(std::string_view s) {
  String out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    out.push_back(b >= 0x80 && b < 0xA0 ? kWin1252High[b - 0x80] : static_cast<Char>(b));
  }
  return out;
}

RawByteString StringToWin1252(StringView s) {
  RawByteString out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k) {
      if (kWin1252High[k] == c) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out.push_back(mapped);
    // A surrogate pair is one character: one "?" for both halves.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
  }
  return out;
}

String BytesToString(std::string_view s) {
  String out;
  out.reserve(s.size());
  for (char ch : s) out.push_back(static_cast<unsigned char>(ch));
  return out;
}

RawByteString StringToBytes(StringView s) {
  RawByteString out;
  out.reserve(s.size());
  for (Char c : s) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

void PackBytes(std::string_view bytes, Char* target) noexcept {
  const std::size_t n = bytes.size();
  const auto* source = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    i = n / 2 * 2;
    if (i > 0) std::memcpy(target, source, i);  // a character's low half is its first byte in memory
  }
  for (; i < n; i += 2) target[i / 2] = static_cast<Char>(source[i] | (i + 1 < n ? source[i + 1] << 8 : 0));
}
