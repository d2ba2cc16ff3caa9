/*
 * Connects the public exception classes to the runtime layer's Format and turns caught exceptions
 * into String messages.
 */
#include "platform/Exceptions.h"

#include "platform/NumberFormat.h"

String daruz::MessageFormatter<void>::Apply(StringView format, Args args) { return Format(format, args); }

String ExceptionMessage(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  return Utf8ToString(e.what());
}
