#pragma once
// The exception hierarchy of the runtime layer.
#include <exception>
#include <initializer_list>
#include <string>

#include "platform/FormatArg.h"
#include "platform/Types.h"

class Exception : public std::exception {
 public:
  explicit Exception(String message);
  Exception(StringView format, std::initializer_list<FormatArg> args);
  ~Exception() override;

  const String& Message() const noexcept { return message_; }
  void SetMessage(String message);
  // The system's class name ("Exception", "EConvertError", ...).
  virtual String ClassName() const { return u"Exception"; }
  // UTF-8 copy of the message.
  const char* what() const noexcept override;

 private:
  String message_;
  std::string utf8_;
};

#define DARUZ_DECLARE_EXCEPTION(Name, Base)                                      \
  class Name : public Base {                                                     \
   public:                                                                       \
    using Base::Base;                                                            \
    String ClassName() const override { return u## #Name; }                      \
  }

// Silent abort: the application shows no error box for it.
DARUZ_DECLARE_EXCEPTION(EAbort, Exception);
DARUZ_DECLARE_EXCEPTION(EConvertError, Exception);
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
