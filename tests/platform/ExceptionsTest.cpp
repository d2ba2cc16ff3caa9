/*
 * Checks how exceptions carry their text and type. The message is set and read as UTF-16, what()
 * gives the same text as UTF-8, and ExceptionMessage turns a std::exception of another origin into
 * the same kind of string. Names and parent classes are tested by throwing and catching through a
 * base.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/Exceptions.h"

namespace {

TEST(Exception, MessageAndUtf8What) {
  Exception e(u"Operação inválida");
  EXPECT_EQ(e.Message(), u"Operação inválida");
  EXPECT_STREQ(e.what(), "Opera\xC3\xA7\xC3\xA3o inv\xC3\xA1lida");
  // what() was already called above, so UTF-8 text kept from that call would fail the second
  // comparison.
  e.SetMessage(u"outra");
  EXPECT_EQ(e.Message(), u"outra");
  EXPECT_STREQ(e.what(), "outra");
}

TEST(Exception, FormatConstructor) {
  const EConvertError e(u"Campo %s com %d itens", {u"X", 3});
  EXPECT_EQ(e.Message(), u"Campo X com 3 itens");
}

TEST(Exception, ClassNamesThroughTheBase) {
  struct Case {
    std::function<void()> raise;
    String name;
  };
  const Case cases[] = {
      {[] { throw EConvertError(u"x"); }, u"EConvertError"},
      {[] { throw EStringListError(u"x"); }, u"EStringListError"},
      {[] { throw EAbort(u"x"); }, u"EAbort"},
      {[] { throw Exception(u"x"); }, u"Exception"},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), c.name);
    }
  }
  EXPECT_THROW(throw EStringListError(u"x"), EListError);
  EXPECT_THROW(throw EFOpenError(u"x"), EStreamError);
}

TEST(ExceptionMessage, AnyStdException) {
  EXPECT_EQ(ExceptionMessage(EDatabaseError(u"Tabela não encontrada")), u"Tabela não encontrada");
  EXPECT_EQ(ExceptionMessage(std::runtime_error("falha de E/S \xC3\xA7")), u"falha de E/S ç");
  // The byte FF cannot occur in UTF-8, so it becomes U+FFFD while the text around it survives.
  EXPECT_EQ(ExceptionMessage(std::runtime_error("bad \xFF byte")), u"bad \uFFFD byte");
}

}  // namespace
