#pragma once
// Basic types of the runtime layer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text: UTF-16, one char16_t is one character as the system counts.
using Char = char16_t;
using String = std::u16string;
using StringView = std::u16string_view;
// Raw bytes (single-byte code page text, file contents, blobs).
using RawByteString = std::string;
using TBytes = std::vector<std::uint8_t>;
// Days since 1899-12-30; the time of day is the fraction.
using TDateTime = double;

// UTF-8 <-> String, for literals from narrow sources (C strings, std::exception::what()).
String Utf8ToString(std::string_view s);
std::string StringToUtf8(StringView s);
// Windows-1252 <-> String. All 256 bytes round-trip; the five undefined bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081... and back; anything else unmappable becomes "?".
String Win1252ToString(std::string_view s);
RawByteString StringToWin1252(StringView s);
// The position of the first character that Windows-1252 has no byte for (StringToWin1252 writes
// "?" for it), or npos when it holds them all.
std::size_t FindNonWin1252(StringView s);
// The position of the first surrogate that is not half of a pair (no UTF-8 encodes it), or npos.
std::size_t FindLoneSurrogate(StringView s);
// Characters as Unicode counts them: a surrogate pair is one.
std::size_t CharacterCount(StringView s);
// The position just past the first `characters` characters, counted as CharacterCount does;
// s.size() when s has fewer.
std::size_t CharacterOffset(StringView s, std::size_t characters);
// The part of `s` that a comparison with the values of a text column of `limit` characters
// needs, the database padding the shorter side with blanks: its first `limit` characters and
// the first character after them that is not a blank, or one blank when only blanks follow (`s`
// itself when it is no longer). Compared with any value the column holds (=,
// <>, <, >, IN, STARTING, CONTAINING) it answers as `s` does, in no more than `limit` + 1
// characters. Not for a LIKE pattern, whose wildcards may match what it leaves out.
String ComparedPart(StringView s, std::size_t limit);
// The same decodings into caller memory with room for bytes.size() characters: Windows-1252
// writes exactly that many; UTF-8 returns how many it wrote.
void Win1252ToChars(std::string_view bytes, Char* out) noexcept;
std::size_t Utf8ToChars(std::string_view bytes, Char* out) noexcept;
// Latin-1 style widening/narrowing: each byte is one character (code 0-255) and back
// (characters above 255 keep their low byte).
String BytesToString(std::string_view s);
RawByteString StringToBytes(StringView s);
// Bytes packed two to a character, as documents travel to the host: byte 2k in the low half of
// character k, byte 2k + 1 in the high half, an odd last byte alone. Writes the
// (bytes.size() + 1) / 2 characters at target.
void PackBytes(std::string_view bytes, Char* target) noexcept;
