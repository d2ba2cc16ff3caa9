/*
 * Checks an expression object against one fixed record and against malformed texts, with a table
 * of cases for each. Field values reach the expression only through a callback that looks names up
 * in a map, so no dataset takes part.
 */
#include "platform/db/FilterExpression.h"

#include <map>

#include <gtest/gtest.h>

#include "DbTestUtil.h"

namespace {

TEST(FilterExpressionTest, EvaluatesAgainstARecord) {
  const std::map<String, Variant> record = {
      {u"CODIGO", Variant(7)},          {u"NOME", Variant(u"João Silva")}, {u"VALOR", Variant(12.5)},
      {u"ATIVO", Variant(true)},        {u"OBS", Null()},
      {u"DATA", Variant::FromDate(EncodeDate(2020, 5, 17))},
  };
  // Upper-casing the name lets `codigo` find the key CODIGO; a name the map lacks makes at()
  // throw.
  auto read = [&](const String& name) { return record.at(UpperCase(name)); };
  struct Case {
    const char16_t* text;
    TFilterOptions options;
    bool expected;
  };
  // A trailing star matches by prefix until foNoPartialCompare makes it an ordinary character. OBS
  // is null: it equals NULL, yet neither = 'x' nor <> 'x' holds for it.
  const std::vector<Case> cases = {
      {u"CODIGO = 7", {}, true},
      {u"codigo <> 7", {}, false},
      {u"CODIGO >= 7 AND VALOR < 13", {}, true},
      {u"CODIGO > 7 OR VALOR <= 12.5", {}, true},
      {u"NOT (CODIGO = 7)", {}, false},
      {u"NOME = 'João Silva'", {}, true},
      {u"NOME = 'joão silva'", {}, false},
      {u"NOME = 'joão silva'", {TFilterOption::foCaseInsensitive}, true},
      {u"NOME = 'João*'", {}, true},
      {u"NOME = 'João*'", {TFilterOption::foNoPartialCompare}, false},
      {u"NOME <> 'Maria*'", {}, true},
      {u"OBS IS NULL", {}, true},
      {u"OBS IS NOT NULL", {}, false},
      {u"OBS = NULL", {}, true},
      {u"OBS = 'x'", {}, false},
      {u"OBS <> 'x'", {}, false},
      {u"ATIVO", {}, true},
      {u"ATIVO = FALSE", {}, false},
      {u"CODIGO = '7'", {}, true},
      {u"DATA > '01/05/2020'", {}, true},
      {u"[CODIGO] != 8", {}, true},
      {u"(CODIGO = 1 OR CODIGO = 7) AND NOME = \"João Silva\"", {}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TFilterExpression(c.text, c.options).Evaluate(read), c.expected) << StringToUtf8(c.text);
}

TEST(FilterExpressionTest, SyntaxErrorsAreReported) {
  for (const char16_t* text : {u"CODIGO =", u"(CODIGO = 1", u"CODIGO = 'open", u"= 3", u"A IS 3", u"A ! B"}) {
    // Nothing is evaluated here: the constructor itself has to raise, with the whole text in its
    // message.
    EXPECT_EQ(ErrorOf([&] { TFilterExpression e(text, {}); }),
              "Filter expression incorrectly formatted: " + StringToUtf8(text));
  }
}

}  // namespace
