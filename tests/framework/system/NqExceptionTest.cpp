/*
 * Exercises the business exception from construction to handling: the text it carries, with and
 * without format arguments, the class name it reports, and which handlers take it. A small
 * descendant, ETestBusinessError, lets the cases tell a handler for the base class from one for a
 * derived class.
 */
#include "framework/system/NqException.h"

#include <gtest/gtest.h>

namespace {

// Stands for the business descendants that the upper layers declare.
class ETestBusinessError : public EExpected {
 public:
  using EExpected::EExpected;
  String ClassName() const override { return u"ETestBusinessError"; }
};

TEST(EExpectedTest, CarriesMessageAndClassName) {
  const EExpected plain(u"Registro em uso|detalhe técnico");
  EXPECT_EQ(plain.Message(), u"Registro em uso|detalhe técnico");
  EXPECT_EQ(plain.ClassName(), u"EExpected");

  const EExpected formatted(u"Valor %d inválido para %s", {5, u"Quantidade"});
  EXPECT_EQ(formatted.Message(), u"Valor 5 inválido para Quantidade");
}

TEST(EExpectedTest, HandlerForBaseCatchesItAndDescendants) {
  // ClassName() is read through a base reference, so a descendant reports its own name. An
  // exception outside the EExpected family lands in the empty catch-all and falls through to the
  // text "not caught".
  const auto caughtAsExpected = [](auto raise) {
    try {
      raise();
    } catch (const EExpected& e) {
      return e.ClassName();
    } catch (...) {
    }
    return String(u"not caught");
  };
  EXPECT_EQ(caughtAsExpected([] { throw EExpected(u"x"); }), u"EExpected");
  EXPECT_EQ(caughtAsExpected([] { throw ETestBusinessError(u"x"); }), u"ETestBusinessError");
  EXPECT_EQ(caughtAsExpected([] { throw Exception(u"x"); }), u"not caught");
}

TEST(EExpectedTest, HandlerForDescendantDoesNotCatchPlainExpected) {
  bool byDescendant = false;
  bool byBase = false;
  try {
    try {
      throw EExpected(u"recusado");
    } catch (const ETestBusinessError&) {
      byDescendant = true;
    }
  } catch (const EExpected& e) {
    byBase = true;
    EXPECT_EQ(e.Message(), u"recusado");
  }
  EXPECT_FALSE(byDescendant);
  EXPECT_TRUE(byBase);
}

TEST(EExpectedTest, IsAnException) {
  try {
    throw EExpected(u"msg");
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), u"EExpected");
    EXPECT_STREQ(e.what(), "msg");
  }
}

}  // namespace
