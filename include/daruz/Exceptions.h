#pragma once
// The exceptions a host can catch by class. The library raises these very classes (and
// descendants of Exception of its own); their member functions are all inline, so a host that
// loads the library privately (dlopen with RTLD_LOCAL) still matches them by type.
//
// Message convention: the text before the first "|" is what the user reads, the rest is
// technical detail.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "daruz/Interfaces.h"

namespace daruz {

// Builds the message of the (format, arguments) constructor. Only the library defines it: a host
// creates its exceptions from finished messages.
template <class Tag>
struct MessageFormatter;

class DARUZ_PUBLIC Exception : public std::exception {
 public:
  explicit Exception(String message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}
  template <class Tag = void, class Args = typename MessageFormatter<Tag>::Args>
  Exception(std::u16string_view format, Args args) : Exception(MessageFormatter<Tag>::Apply(format, args)) {}
  ~Exception() override = default;

  const String& Message() const noexcept { return message_; }
  void SetMessage(String message) {
    message_ = std::move(message);
    utf8_ = ToUtf8(message_);
  }
  // The system's class name ("Exception", "EExpected", ...).
  virtual String ClassName() const { return u"Exception"; }
  // UTF-8 copy of the message.
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  String message_;
  std::string utf8_;
};

#define DARUZ_PUBLIC_EXCEPTION(Name, Base)                 \
  class DARUZ_PUBLIC Name : public Base {                  \
   public:                                                 \
    using Base::Base;                                      \
    String ClassName() const override { return u## #Name; } \
  }

// A text or value that does not convert to the type asked for.
DARUZ_PUBLIC_EXCEPTION(EConvertError, Exception);
// An error the business rules expect: a refused operation, a missing or wrong setting, an
// inconsistent record, an unusable input.
DARUZ_PUBLIC_EXCEPTION(EExpected, Exception);
// The user cancelled a long run.
DARUZ_PUBLIC_EXCEPTION(ECancel, EExpected);
// No sequential code could be drawn, or a bank slip could not be numbered.
DARUZ_PUBLIC_EXCEPTION(EGeracaoSequenciais, EExpected);
// A bank-slip number is already in use.
DARUZ_PUBLIC_EXCEPTION(ERepeticaoBoletos, EExpected);
// The instalment's collection agent does not exist.
DARUZ_PUBLIC_EXCEPTION(EAgenteCobradorNaoEncontrado, EExpected);
// A receivable was inserted with incomplete apportionment data.
DARUZ_PUBLIC_EXCEPTION(EContasAReceberInconsistente, EExpected);
// The slip number could not be stored in the instalment.
DARUZ_PUBLIC_EXCEPTION(EUpdateVencimentoDiversos, EExpected);
// The collection agent's initial slip number could not be updated.
DARUZ_PUBLIC_EXCEPTION(EUpdateBloqueteIniAgenteCobrador, EExpected);
// The collection agent's current slip number could not be updated.
DARUZ_PUBLIC_EXCEPTION(EUpdateBloqueteAgenteCobrador, EExpected);
// A statement was refused by a foreign-key constraint.
DARUZ_PUBLIC_EXCEPTION(ENqViolationOfForeignKey, Exception);

#undef DARUZ_PUBLIC_EXCEPTION

}  // namespace daruz
