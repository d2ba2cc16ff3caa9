#include "platform/Exceptions.h"

#include "platform/NumberFormat.h"

Exception::Exception(String message) : message_(std::move(message)), utf8_(StringToUtf8(message_)) {}

Exception::Exception(StringView format, std::initializer_list<FormatArg> args)
    : Exception(Format(format, args)) {}

Exception::~Exception() = default;

void Exception::SetMessage(String message) {
  message_ = std::move(message);
  utf8_ = StringToUtf8(message_);
}

const char* Exception::what() const noexcept { return utf8_.c_str(); }

String ExceptionMessage(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  return Utf8ToString(e.what());
}
