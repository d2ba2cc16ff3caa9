#pragma once
// Raising the framework's errors.
#include <initializer_list>

#include "platform/Exceptions.h"
#include "platform/FormatArg.h"
#include "platform/Types.h"

class TComponent;

// A field's refusal of a value beyond its range (TField::RangeError): an EDatabaseError, by that
// class name too, told apart so that a caller can name the field in its own words.
class EFieldRangeError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// Raises EDatabaseError with message; when component has a name, "<name>: " goes in front.
[[noreturn]] void DatabaseError(StringView message, const TComponent* component = nullptr);
[[noreturn]] void DatabaseErrorFmt(StringView format, std::initializer_list<FormatArg> args,
                                   const TComponent* component = nullptr);
