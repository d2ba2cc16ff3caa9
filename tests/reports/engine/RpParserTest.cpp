/*
 * Evaluates short formulas with the report expression parser and compares values, value kinds and
 * exact error texts. Most tests share a fixture whose parser belongs to a component named frm;
 * named values, user functions and hooks are added to that parser before the formula that needs
 * them. An identifier passes through the hooks and the stored values in a fixed order, and a
 * dotted path is looked up among the components of the parser's owner. Error messages and
 * positions are compared literally, so rewording a message in the parser breaks tests here.
 */
#include "reports/engine/RpParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "BrazilianFormats.h"
#include "platform/PropertyRegistry.h"
#include "platform/Strings.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/TypedFields.h"
#include "reports/engine/RpProperties.h"
#include "reports/engine/RpSites.h"

namespace {

// The owner's name matters: the dotted path tests use frm as an optional first step of a path.
class RpParserTest : public BrazilianFormatsTest {
 protected:
  void SetUp() override {
    BrazilianFormatsTest::SetUp();
    owner = std::make_unique<TComponent>(nullptr);
    owner->SetName(u"frm");
    parser = new TRpExpressionParser(owner.get());
  }

  // The message of the error that evaluating text raises ("" when none).
  String ErrorOf(const String& text) {
    // An error not derived from Exception is not caught here and fails the calling test.
    try {
      parser->Evaluate(text);
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }

  std::unique_ptr<TComponent> owner;
  // Handed to owner on creation and freed with it, so a test must not delete it.
  TRpExpressionParser* parser = nullptr;
};

String Text(const Variant& v) { return VarToStr(v); }

// Power groups from the left, (2 ^ 3) ^ 2 = 8 ^ 2 = 64, and a leading minus binds tighter than it,
// (-2) ^ 2 = 4. The division word div keeps the fraction, 10 div 4 = 2.5. The operator & binds
// tighter than =, which is why 1 = 1 & 2 = 2 is false: 1 & 2 is 0, 1 = 0 is false, and false = 2
// is false.
TEST_F(RpParserTest, Expressions_GiveTheirValues) {
  parser->CreateValue(u"x", Variant(2));
  // Several rows fix how lenient the reader is: an unclosed string ends with the text, a stray
  // closing bracket ends the formula (1 + 2 gives 3 and the rest is ignored), the point of .5 is
  // skipped, and < = with a space still reads as one operator. The if rows hold 1/0 in the branch
  // not taken, so they raise unless that branch is left unevaluated.
  struct Case {
    const char16_t* text;
    Variant expected;
  } cases[] = {
      {u"2 + 3 * 4", Variant(14)},
      {u"2 ^ 3 ^ 2", Variant(64.0)},
      {u"-2 ^ 2", Variant(4.0)},
      {u"10 div 4", Variant(2.5)},
      {u"10 - 4 - 3", Variant(3)},
      {u"(1 = 1) & (2 = 2)", Variant(true)},
      {u"1 = 1 & 2 = 2", Variant(false)},  // (1 = (1 & 2)) = 2
      {u"'it''s'", Variant(u"it's")},
      {u"'it' 's'", Variant(u"it's")},
      {u"\"a\" + 'b'", Variant(u"ab")},
      {u"'open", Variant(u"open")},
      {u"1.5E+3", Variant(1500.0)},
      {u"{ y := 1; y + 1 }", Variant(2)},
      {u"begin 1; 2 end", Variant(2)},
      {u"minor(3, 1, 2)", Variant(1)},
      {u"major(3, 1, 2)", Variant(3)},
      {u"1 + 2) * 3", Variant(3)},
      {u".5", Variant(5)},
      {u"3 # 4", Variant(true)},
      {u"3 <> 3", Variant(false)},
      {u"2 >= 2", Variant(true)},
      {u"2 < = 1", Variant(false)},
      {u"not (1 > 2)", Variant(true)},
      {u"2 * -3", Variant(-6)},
      {u"6 | 1", Variant(7)},
      {u"if(x > 1, 'a', 1/0)", Variant(u"a")},
      {u"if(false, 1/0, 2)", Variant(2)},
      {u"TRUE", Variant(true)},
      {u"", Variant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    const Variant v = parser->Evaluate(String(c.text));
    // The kind is checked apart from the value so that an integer 4 and a floating 4.0 are told
    // apart: 2 + 3 * 4 must stay an integer while a power must give a double.
    EXPECT_EQ(v.Kind(), c.expected.Kind()) << StringToUtf8(Text(v));
    EXPECT_TRUE(v == c.expected) << StringToUtf8(Text(v));
  }
  EXPECT_NEAR(parser->Evaluate(u"8 \\ 3").ToDouble(), 2.0, 1e-12);
  // The literal stops at 14 decimals and lies about 3e-15 from pi, well inside the tolerance.
  EXPECT_NEAR(parser->Evaluate(u"pi").ToDouble(), 3.14159265358979, 1e-12);
}

// Positions count characters from 1 and point at the offending one, or at the last one when the
// text ends too soon: in 1.2.3 the second point is character 4, and "(1" fails at 2. Errors found
// during evaluation, such as an undefined identifier, carry no position.
TEST_F(RpParserTest, Errors_CarryTextAndPosition) {
  struct Case {
    const char16_t* text;
    const char16_t* message;
  } cases[] = {
      {u"1.2.3", u"Incorrect number format at 4!"},
      {u"1E5+2", u"Incorrect number format at 5!"},  // one number token, which is no number
      {u"1E+5-2", u"Incorrect number format at 5!"},
      {u"2e", u"Incorrect number format at 2!"},
      {u"(1, 2)", u"Parameter list not suported at 3!"},
      {u"(1", u"Brackets expected at 2!"},
      {u"(1; 2)", u"Brackets expected at 3!"},
      {u"{ x := 1", u"Inline expected at 8!"},
      {u"f(1, 2)", u"Undefined identifier \"f\""},
      {u"código", u"Undefined identifier \"digo\""},  // c, a skipped character, then digo as c's argument
      {u"if(1, 2)", u"Wrong number of arguments"},
      {u"3 := 4", u"Left side cannot be Assigned"},
      {u"1/0", u"Floating point division by zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(ErrorOf(c.text), c.message);
  }
  // Not the silent abort: a mistyped formula must reach the report log.
  try {
    // The table above already shows that this text raises; here the class of the error matters,
    // because EAbort is by convention the exception that is not shown to the user.
    parser->Evaluate(u"1.2.3");
  } catch (const Exception& e) {
    EXPECT_NE(dynamic_cast<const ERpParserError*>(&e), nullptr);
    EXPECT_EQ(dynamic_cast<const EAbort*>(&e), nullptr);
  }
  // A missing operand and arguments missing for minor fail with the platform's errors.
  EXPECT_THROW(parser->Evaluate(u"1 +"), EListError);
  // Neither class is the parser's own, so a caller catching just ERpParserError would let both
  // through.
  EXPECT_THROW(parser->Evaluate(u"minor"), EVariantError);
}

// Nested brackets and a function that calls itself without end would otherwise use up the stack,
// which cannot be caught as an exception.
TEST_F(RpParserTest, NestingAndDepthAreCapped) {
  String deep(300, u'(');
  deep += u"1";
  EXPECT_THROW(parser->Evaluate(deep), ERpParserError);
  parser->CreateFunction(u"loop(n)", u"loop(n + 1)");
  EXPECT_THROW(parser->Evaluate(u"loop(1)"), ERpParserError);
  // A long chain parses and is freed without recursion.
  String chain = u"0";
  for (int i = 0; i < 100000; ++i) chain += u"+1";
  // Sums group from the left, so the tree is about 100000 levels deep on that side, and evaluating
  // it has to end in an error instead of descending all the way.
  EXPECT_THROW(parser->Evaluate(chain), ERpParserError);
}

TEST_F(RpParserTest, AssignmentCreatesNamedValues) {
  EXPECT_TRUE(parser->Evaluate(u"a := 5") == Variant(5));
  // Named values are found regardless of case: a was assigned, A is asked for.
  ASSERT_NE(parser->ValueList().ByName(u"A"), nullptr);
  EXPECT_TRUE(parser->Evaluate(u"a * 2") == Variant(10));
  parser->Evaluate(u"a := 'x'");
  // The second assignment replaced both the value and its kind under the same name, so the list
  // did not grow.
  EXPECT_EQ(parser->ValueList().Count(), 1);
  EXPECT_TRUE(parser->Evaluate(u"a") == Variant(u"x"));
}

TEST_F(RpParserTest, UserFunctions) {
  parser->CreateFunction(u"add(a, b)", u"a + b");
  EXPECT_TRUE(parser->Evaluate(u"add(1, 2)") == Variant(3));
  // A missing argument leaves its parameter empty, and an empty parameter is not found.
  EXPECT_EQ(ErrorOf(u"add(5)"), u"Undefined identifier \"b\"");
  // Surplus arguments are dropped without an error.
  EXPECT_TRUE(parser->Evaluate(u"add(1, 2, 3)") == Variant(3));
  TRpParserFunction* fact = parser->CreateFunction(u" fact ( n ) ", u"if(n <= 1, 1, n * fact(n - 1))");
  EXPECT_EQ(fact->Name(), u"fact");
  // The result is right because n is read on the left before the inner call changes it: 5 * 4 * 3
  // * 2 * 1.
  EXPECT_TRUE(parser->Evaluate(u"fact(5)") == Variant(120));
  // The parameters belong to the function: a recursive call before the use overwrites them.
  fact->SetExpression(u"if(n <= 1, 1, fact(n - 1) * n)");
  // The innermost call leaves n at 1, so the three pending multiplications all use 1 and the
  // result is 1 instead of 24.
  EXPECT_TRUE(fact->Evaluate(Variant(4)) == Variant(1));
  EXPECT_TRUE(parser->CreateFunction(u"answer", u"42")->Evaluate() == Variant(42));
  // A new declaration of the same name replaces the function.
  parser->CreateFunction(u"ADD(a)", u"a");
  // add, fact and answer: ADD took the place of add because names are compared without case.
  EXPECT_EQ(parser->FunctionList().Count(), 3);
  EXPECT_TRUE(parser->Evaluate(u"add(7, 8)") == Variant(7));

  // The body is always the valid "1", so an error can come only from the declaration, and it must
  // be raised on creation, not at the first call.
  struct Case {
    const char16_t* declaration;
    const char16_t* message;
  } cases[] = {
      {u"  ", u"Identifier name expected!"},   {u"1f", u"Identifier expected!"},
      {u"f x", u"Brackets expected!"},         {u"f(a", u"Unclosed brackets!"},
      {u"f(a b)", u"Sintax error!"},           {u"f(a, 1)", u"Identifier expected!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.declaration));
    try {
      parser->CreateFunction(c.declaration, u"1");
      ADD_FAILURE() << "no error";
    } catch (const ERpParserError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// A hook answers by filling r; left empty, the search goes on to the next stage. OnIdentifier
// comes before the stored values, ResourceProc after them and OnUnknown last, so v never reaches
// ResourceProc. The sum is 1 + 2 + 2 + 3 = 8, where field gives the number of its arguments.
TEST_F(RpParserTest, IdentifierHooksInOrder) {
  std::vector<String> asked;
  parser->OnIdentifier = [&](TObject*, const String& id, const TRpParserArgs&, Variant& r) {
    asked.push_back(u"id " + id);
    if (id == u"hooked") r = Variant(1);
  };
  parser->ResourceProc = [&](TObject*, const String& id, const TRpParserArgs& args, Variant& r) {
    asked.push_back(u"res " + id);
    if (id == u"field") r = Variant(static_cast<int>(args.size()));
  };
  parser->OnUnknown = [&](TObject*, const String& id, const TRpParserArgs&, Variant& r) {
    asked.push_back(u"unknown " + id);
    if (id == u"late") r = Variant(3);
  };
  parser->CreateValue(u"v", Variant(2));
  EXPECT_TRUE(parser->Evaluate(u"hooked + v + field(1, 2) + late") == Variant(8));
  EXPECT_EQ(asked, (std::vector<String>{u"id hooked", u"id v", u"id field", u"res field", u"id late", u"res late",
                                        u"unknown late"}));
}

// The id tells apart two uses of the same identifier, even when both are arguments of the same
// user function. It repeats when the same text is evaluated again, so a handler can keep state
// under it from one evaluation to the next.
TEST_F(RpParserTest, IdentifierIdsAreUniquePerNodeAndStable) {
  parser->CreateFunction(u"max(p, q)", u"major(p, q)");
  parser->CreateValue(u"a", Variant(1));
  parser->CreateValue(u"b", Variant(2));
  std::vector<int> ids;
  parser->ResourceProc = [&](TObject*, const String& id, const TRpParserArgs& args, Variant& r) {
    if (!SameText(id, u"sum")) return;
    ids.push_back(parser->IdentifierId());
    // The argument arrives already evaluated, so sum(a) gives 1 and sum(b) gives 2; the two max
    // calls keep them and add up to 3.
    r = args.at(0);
  };
  const String text = u"max(0, sum(a)) + max(sum(b), 0)";
  EXPECT_TRUE(parser->Evaluate(text) == Variant(3));
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  parser->Evaluate(text);
  EXPECT_EQ(ids[2], ids[0]);
  EXPECT_EQ(ids[3], ids[1]);
  // The id is set only while an identifier is being resolved.
  EXPECT_EQ(parser->IdentifierId(), 0);
}

TEST_F(RpParserTest, CachedTreeAndExceptionHandler) {
  int tokens = 0;
  parser->OnToken = [&](TObject*, String&, TRpParserTokenKind&) { ++tokens; };
  parser->CreateValue(u"x", Variant(1));
  parser->SetExpression(u"x + 1");
  EXPECT_TRUE(parser->Evaluate() == Variant(2));
  parser->CreateValue(u"x", Variant(5));
  EXPECT_TRUE(parser->Evaluate() == Variant(6));
  // The tokens are x, + and 1. The tree is reused but x is looked up at each evaluation, which is
  // why the second result is 6.
  EXPECT_EQ(tokens, 3);  // parsed once
  parser->SetExpression(u"(x");
  EXPECT_THROW(parser->Evaluate(), ERpParserError);
  EXPECT_THROW(parser->Evaluate(), ERpParserError);  // no tree was kept
  // A token hook may change what is read.
  parser->OnToken = [](TObject*, String& token, TRpParserTokenKind& kind) {
    if (token != u"twice") return;
    token.assign(1, u'*');
    kind = tkOperator;
  };
  parser->OnIdentifier = nullptr;
  EXPECT_TRUE(parser->Evaluate(u"3 twice 4") == Variant(12));
  // With a handler set, the error does not leave Evaluate; what the handler puts in result becomes
  // the value of the formula.
  parser->OnException = [](TObject*, Exception& e, Variant& result) { result = Variant(u"caught: " + e.Message()); };
  EXPECT_TRUE(parser->Evaluate(u"nothing") == Variant(u"caught: Undefined identifier \"nothing\""));
}

// Dotted paths reach report controls, data sets, fields and fonts owned by the parser's owner.
TEST_F(RpParserTest, DottedPaths_GetAndSetRegisteredProperties) {
  // Paths go through the property registry, so registration has to come before the first path is
  // evaluated.
  RegisterRpProperties();
  auto* panel = new TRpPanel(owner.get());
  panel->SetName(u"pnl");
  auto* ds = new TMemDataSet(owner.get());
  ds->SetName(u"qry");
  auto* field = new TIntegerField(owner.get());
  // The path uses the component name qryID, not the field name ID.
  field->SetName(u"qryID");
  field->SetFieldName(u"ID");
  auto* other = new TComponent(owner.get());
  other->SetName(u"cfg");

  EXPECT_TRUE(parser->Evaluate(u"pnl.Width") == Variant(64));
  EXPECT_TRUE(parser->Evaluate(u"PNL.width := 100") == Variant(100));
  EXPECT_EQ(panel->Width(), 100);
  // Enumerations, sets and Booleans are read as text, not as numbers or Boolean variants. A set
  // may be written with brackets and spaces but reads back without them.
  EXPECT_TRUE(parser->Evaluate(u"pnl.Align") == Variant(u"faNone"));
  parser->Evaluate(u"pnl.Align := 'faClient'");
  EXPECT_EQ(panel->Align(), faClient);
  parser->Evaluate(u"pnl.Anchors := '[fkRight, fkBottom]'");
  EXPECT_EQ(panel->Anchors(), fkRight | fkBottom);
  EXPECT_TRUE(parser->Evaluate(u"pnl.Anchors") == Variant(u"fkRight,fkBottom"));
  EXPECT_TRUE(parser->Evaluate(u"pnl.Visible") == Variant(u"True"));
  EXPECT_TRUE(parser->Evaluate(u"pnl.AfterPrint") == Variant(u"TRpAfterPrintEvent"));
  EXPECT_TRUE(parser->Evaluate(u"pnl") == Variant(u"[TRpPanel]"));
  parser->Evaluate(u"frm.pnl.Font.Size := 12");
  EXPECT_EQ(panel->Font()->Size(), 12);
  EXPECT_TRUE(parser->Evaluate(u"qry.Filtered") == Variant(u"False"));
  EXPECT_TRUE(parser->Evaluate(u"qryID.FieldName") == Variant(u"ID"));
  EXPECT_THROW(parser->Evaluate(u"pnl.Align := 'faSideways'"), EPropertyConvertError);

  // Outside the allow-list: other components, nested settings other than fonts, the owner.
  EXPECT_EQ(ErrorOf(u"cfg.Name"), u"Undefined identifier \"cfg.Name\"");
  EXPECT_EQ(ErrorOf(u"pnl.Borders.Width"), u"Undefined identifier \"pnl.Borders.Width\"");
  EXPECT_EQ(ErrorOf(u"frm.Name"), u"Undefined identifier \"frm.Name\"");
  EXPECT_EQ(ErrorOf(u"pnl..Width"), u"Undefined identifier \"pnl..Width\"");
  // No error is raised here: a path that cannot be resolved is taken as the name of a new value,
  // and the component keeps its own name.
  parser->Evaluate(u"cfg.Name := 'changed'");
  EXPECT_EQ(other->Name(), u"cfg");
  ASSERT_NE(parser->ValueList().ByName(u"cfg.Name"), nullptr);  // kept as a named value instead

  // Without poScanComponents paths are not resolved.
  parser->SetOptions(0);
  EXPECT_EQ(ErrorOf(u"pnl.Width"), u"Undefined identifier \"pnl.Width\"");
}

// Without an owner there are no components to search, so a dotted path ends as an undefined
// identifier, while plain assignments still work.
TEST(RpParserOwnerless, PathsResolveToNothing) {
  TRpExpressionParser parser(nullptr);
  EXPECT_THROW(parser.Evaluate(u"a.b"), ERpParserError);
  EXPECT_TRUE(parser.Evaluate(u"a := 1") == Variant(1));
  EXPECT_TRUE(parser.GetAttribute(nullptr, u"") == Variant(u"nil"));
}

}  // namespace
