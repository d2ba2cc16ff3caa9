#pragma once
// Small conversions and lookups shared by the entity modules and the documents. Each returns a
// new value and leaves its arguments untouched.
#include <cstdint>

#include "platform/Types.h"

// The text as a 64-bit integer (optional blanks before it, a sign, "$" or "0x" hexadecimal as
// the runtime's integer conversion reads them); 0 when it is no integer or does not fit.
std::int64_t StrParaInt64(const String& text) noexcept;
