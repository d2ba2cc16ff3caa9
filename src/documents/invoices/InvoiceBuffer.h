#pragma once
// The result of an invoice printout in the host's buffer: the PDF's bytes, or "@ERRO:" and the
// failure's message as UTF-16LE without terminator. Nothing is written past the capacity: a
// result that does not fit is not written at all and the answer is the size it needs.
#include <cstdint>
#include <string_view>

#include "platform/Types.h"

// Copies the PDF to buffer when it fits in capacity bytes; answers its size in bytes either way.
std::int32_t EscreveBufferPDF(std::string_view pdf, std::uint8_t* buffer, std::int32_t capacity) noexcept;
// Writes "@ERRO:" + message as UTF-16LE when its 2 bytes a character fit in capacity bytes;
// answers its length in characters either way.
std::int32_t EscreveBufferErro(StringView message, std::uint8_t* buffer, std::int32_t capacity) noexcept;

// The host's NUL-terminated XML text, scanning no further than one character past the fiscal
// XML reader's cap (a longer text is refused by the reader anyway); empty for nullptr.
StringView TextoDoHost(const char16_t* xml) noexcept;
