#pragma once
// The exception hierarchy of the runtime layer.
#include <initializer_list>

#include "daruz/Exceptions.h"
#include "platform/FormatArg.h"
#include "platform/Types.h"

// Exception, EConvertError, EExpected and its business descendants and
// ENqViolationOfForeignKey are the public classes, so a host catches what the library raises.
namespace daruz {
template <>
struct MessageFormatter<void> {
  using Args = std::initializer_list<FormatArg>;
  // Format(format, args) of the runtime layer.
  static String Apply(StringView format, Args args);
};
}  // namespace daruz

using daruz::EConvertError;
using daruz::Exception;

#define DARUZ_DECLARE_EXCEPTION(Name, Base)                                      \
  class Name : public Base {                                                     \
   public:                                                                       \
    using Base::Base;                                                            \
    String ClassName() const override { return u## #Name; }                      \
  }

// Silent abort: the application shows no error box for it.
DARUZ_DECLARE_EXCEPTION(EAbort, Exception);
DARUZ_DECLARE_EXCEPTION(EInOutError, Exception);
DARUZ_DECLARE_EXCEPTION(EListError, Exception);
DARUZ_DECLARE_EXCEPTION(EStringListError, EListError);
DARUZ_DECLARE_EXCEPTION(EDatabaseError, Exception);
DARUZ_DECLARE_EXCEPTION(EStreamError, Exception);
DARUZ_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
DARUZ_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
DARUZ_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
DARUZ_DECLARE_EXCEPTION(EReadError, EStreamError);
DARUZ_DECLARE_EXCEPTION(EWriteError, EStreamError);
DARUZ_DECLARE_EXCEPTION(EComponentError, Exception);
DARUZ_DECLARE_EXCEPTION(EVariantError, Exception);
DARUZ_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
DARUZ_DECLARE_EXCEPTION(EMathError, Exception);
DARUZ_DECLARE_EXCEPTION(EInvalidOp, EMathError);
DARUZ_DECLARE_EXCEPTION(EZeroDivide, EMathError);
DARUZ_DECLARE_EXCEPTION(EOverflow, EMathError);
DARUZ_DECLARE_EXCEPTION(EIntError, Exception);
DARUZ_DECLARE_EXCEPTION(EIntOverflow, EIntError);
DARUZ_DECLARE_EXCEPTION(ERangeError, EIntError);
DARUZ_DECLARE_EXCEPTION(EDivByZero, EIntError);
DARUZ_DECLARE_EXCEPTION(EInvalidCast, Exception);
DARUZ_DECLARE_EXCEPTION(EInvalidOperation, Exception);
DARUZ_DECLARE_EXCEPTION(EOSError, Exception);
DARUZ_DECLARE_EXCEPTION(ENotSupportedException, Exception);
DARUZ_DECLARE_EXCEPTION(EArgumentException, Exception);

// Message of a caught exception of any kind, for logs and re-raising.
String ExceptionMessage(const std::exception& e);
