/*
 * Converts text between UTF-16, UTF-8, Windows-1252 and raw bytes, and measures and cuts UTF-16
 * text without splitting surrogate pairs. UTF-8 work is handed to the daruz functions, while
 * Windows-1252 goes through one table for decoding and a search of its special range for encoding.
 * The functions keep no changing state; the tables are built at compile time.
 */
#include "platform/Types.h"

#include <algorithm>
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

// Every Windows-1252 byte's character.
struct Win1252Table {
  Char chars[256];
  constexpr Win1252Table() : chars() {
    // Only 0x80 to 0x9F need the lookup: 0x80 gives 0x20AC, while 0x41 stays 0x41.
    for (int b = 0; b < 256; ++b) chars[b] = b >= 0x80 && b < 0xA0 ? kWin1252High[b - 0x80] : static_cast<Char>(b);
  }
};
constexpr Win1252Table kWin1252;

}  // namespace

String Utf8ToString(std::string_view s) { return daruz::FromUtf8(s); }

std::size_t Utf8ToChars(std::string_view bytes, Char* out) noexcept { return daruz::DecodeUtf8(bytes, out); }

void Win1252ToChars(std::string_view bytes, Char* out) noexcept {
  // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = kWin1252.chars[static_cast<unsigned char>(bytes[i])];
}

std::string StringToUtf8(StringView s) { return daruz::ToUtf8(s); }

String Win1252ToString(std::string_view s) {
  String out(s.size(), u'\0');
  Win1252ToChars(s, out.data());
  return out;
}

namespace {

// The Windows-1252 byte of c; false when it has none.
bool Win1252Byte(Char c, char& byte) {
  // These codes equal their byte. 0x80 to 0x9F are left to the search, which finds just the five
  // that map to themselves.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    byte = static_cast<char>(c);
    return true;
  }
  for (int k = 0; k < 32; ++k) {
    if (kWin1252High[k] == c) {
      // 0x20AC is found at k = 0 and gives byte 0x80.
      byte = static_cast<char>(0x80 + k);
      return true;
    }
  }
  return false;
}

bool HighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
bool LowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

RawByteString StringToWin1252(StringView s) {
  RawByteString out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char byte;
    if (Win1252Byte(s[i], byte)) {
      out.push_back(byte);
      continue;
    }
    out.push_back('?');
    // A surrogate pair is one character: one "?" for both halves.
    if (HighSurrogate(s[i]) && i + 1 < s.size() && LowSurrogate(s[i + 1])) ++i;
  }
  return out;
}

std::size_t FindNonWin1252(StringView s) {
  char byte;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!Win1252Byte(s[i], byte)) return i;
  return StringView::npos;
}

std::size_t FindLoneSurrogate(StringView s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (HighSurrogate(s[i]) && i + 1 < s.size() && LowSurrogate(s[i + 1])) {
      ++i;
      continue;
    }
    if (HighSurrogate(s[i]) || LowSurrogate(s[i])) return i;
  }
  return StringView::npos;
}

std::size_t CharacterCount(StringView s) {
  // Starts from the code units and takes one off for each pair; a lone surrogate still counts as
  // one.
  std::size_t count = s.size();
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (HighSurrogate(s[i]) && LowSurrogate(s[i + 1])) {
      --count;
      ++i;
    }
  return count;
}

std::size_t CharacterOffset(StringView s, std::size_t characters) {
  std::size_t at = 0;
  // Stops early at the end of the text, so the result never passes s.size().
  for (; at < s.size() && characters > 0; --characters)
    at += HighSurrogate(s[at]) && at + 1 < s.size() && LowSurrogate(s[at + 1]) ? 2 : 1;
  return at;
}

String ComparedPart(StringView s, std::size_t limit) {
  // With limit 2, "ab  cd" has end 2 and after 4, and gives "abc"; "ab   " gives "ab " by way of
  // the blanks-only case.
  const std::size_t end = CharacterOffset(s, limit);
  std::size_t after = end;
  while (after < s.size() && s[after] == u' ') ++after;
  // Only blanks after the limit: one of them answers as all of them, the column's values being
  // padded with blanks.
  if (after == s.size()) return String(s.substr(0, std::min(s.size(), end + 1)));
  // Asking for one character rather than one code unit keeps a surrogate pair after the blanks
  // whole.
  return String(s.substr(0, end)) + String(s.substr(after, CharacterOffset(s.substr(after), 1)));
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
    // Copies the complete pairs at once; the loop below then has at most one odd byte left to do.
    if (i > 0) std::memcpy(target, source, i);  // a character's low half is its first byte in memory
  }
  // Bytes 41 42 43 become 0x4241 and 0x0043. On a big endian machine this loop does all the work.
  for (; i < n; i += 2) target[i / 2] = static_cast<Char>(source[i] | (i + 1 < n ? source[i + 1] << 8 : 0));
}
