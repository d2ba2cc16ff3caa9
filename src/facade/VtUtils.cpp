/*
 * Parses text to an integer; bad text and "0" look alike.
 */
#include "facade/VtUtils.h"

#include "platform/Strings.h"

std::int64_t StrParaInt64(const String& text) noexcept {
  // Left unset, as it is read only after a successful conversion.
  std::int64_t value;
  return TryStrToInt64(text, value) ? value : 0;
}
