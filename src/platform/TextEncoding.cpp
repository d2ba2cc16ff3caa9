/*
 * Turns file bytes into UTF-16 text and back, and writes Base64. DecodeText first settles the
 * encoding, then skips that encoding's mark, then converts; EncodeText puts down the mark, if
 * asked, and appends the converted text. Both get the mark from Bom, so reading and writing agree
 * on it. The functions share no state and can be called in any order.
 */
#include "platform/TextEncoding.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

String DecodeUtf16(std::string_view bytes, bool bigEndian) {
  String out;
  out.reserve(bytes.size() / 2);
  // A trailing odd byte has no partner and is dropped. Surrogates pass through unchecked.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    // Little endian bytes AC 20 give 0x20 << 8 | 0xAC = 0x20AC.
    out.push_back(static_cast<Char>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0)));
  }
  return out;
}

RawByteString EncodeUtf16(StringView text, bool bigEndian) {
  RawByteString out;
  out.reserve(text.size() * 2);
  for (Char c : text) {
    char hi = static_cast<char>(c >> 8);
    char lo = static_cast<char>(c & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

std::string_view Bom(TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::UTF8: return kUtf8Bom;
    case TTextEncoding::Unicode: return kUtf16LeBom;
    case TTextEncoding::BigEndianUnicode: return kUtf16BeBom;
    // Ansi and Default have no mark; the empty view makes callers skip or write nothing.
    default: return {};
  }
}

}  // namespace

String DecodeText(std::string_view bytes, TTextEncoding encoding, TTextEncoding* detected) {
  if (encoding == TTextEncoding::Default) {
    encoding = TTextEncoding::Ansi;
    // The marks start with different bytes, so at most one can match. UTF-8 without a mark is read
    // as Ansi.
    for (TTextEncoding e : {TTextEncoding::UTF8, TTextEncoding::Unicode, TTextEncoding::BigEndianUnicode})
      if (bytes.starts_with(Bom(e))) {
        encoding = e;
        break;
      }
  }
  // Stored after detection, so the caller can save the text again in the same encoding.
  if (detected) *detected = encoding;
  std::string_view bom = Bom(encoding);
  if (!bom.empty() && bytes.starts_with(bom)) bytes.remove_prefix(bom.size());
  switch (encoding) {
    case TTextEncoding::UTF8: return Utf8ToString(bytes);
    case TTextEncoding::Unicode: return DecodeUtf16(bytes, false);
    case TTextEncoding::BigEndianUnicode: return DecodeUtf16(bytes, true);
    default: return Win1252ToString(bytes);
  }
}

RawByteString EncodeText(StringView text, TTextEncoding encoding, bool writeBOM) {
  RawByteString out;
  if (writeBOM) out = Bom(encoding);
  switch (encoding) {
    case TTextEncoding::UTF8: out += StringToUtf8(text); break;
    case TTextEncoding::Unicode: out += EncodeUtf16(text, false); break;
    case TTextEncoding::BigEndianUnicode: out += EncodeUtf16(text, true); break;
    default: out += StringToWin1252(text); break;
  }
  return out;
}

String EncodeBase64Bytes(std::string_view bytes) {
  static constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  String result;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  result.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                                static_cast<std::uint8_t>(bytes[i + 2]);
    result += kAlphabet[(group >> 18) & 63];
    result += kAlphabet[(group >> 12) & 63];
    result += kAlphabet[(group >> 6) & 63];
    result += kAlphabet[group & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    // One or two bytes remain, and the missing ones count as zero bits. The single byte 0x4D gives
    // 0x4D0000, indexes 19 and 16, so "TQ==".
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (left == 2) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    result += kAlphabet[(group >> 18) & 63];
    result += kAlphabet[(group >> 12) & 63];
    result += left == 2 ? kAlphabet[(group >> 6) & 63] : u'=';
    result += u'=';
  }
  return result;
}
