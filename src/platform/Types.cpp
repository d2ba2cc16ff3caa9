#include "platform/Types.h"

#include "daruz/Interfaces.h"

namespace {

constexpr Char kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F; the five undefined bytes map to their own C1 code.
constexpr Char kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendCodePoint(String& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<Char>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<Char>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<Char>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

String Utf8ToString(std::string_view s) {
  String out;
  out.reserve(s.size());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    }
    // A bad lead byte, or a sequence cut short, costs one replacement for the bytes consumed.
    int k = 1;
    bool ok = len > 0;
    for (; ok && k < len; ++k) {
      if (i + k >= n) {
        ok = false;
        break;
      }
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      AppendCodePoint(out, cp);
      i += len;
    } else {
      out.push_back(kReplacement);
      i += k;
    }
  }
  return out;
}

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
