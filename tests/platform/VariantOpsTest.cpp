/*
 * Checks the arithmetic, logical and comparison operations on Variant, both for the value they
 * give and for the kind they settle on. Binary operations run from one table through a function
 * pointer, while unary ones, errors and comparison have tests of their own. Together the rows fix
 * the conversion rules: integers widen instead of wrapping, text beside a number is read as a
 * number where it can be, and Null carries through arithmetic.
 */
#include "platform/VariantOps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "BrazilianFormats.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// Text operands here use a decimal comma, "1,5" for 1.5, so the tests run on this fixture.
class VariantOpsTest : public BrazilianFormatsTest {};

// The raw value counts ten-thousandths: Cy(15000) is 1.5.
Variant Cy(std::int64_t raw) { return Variant(Currency::FromRaw(raw)); }

// Puts the kind before the text in failure messages, since an Int32 2 and a Double 2 could
// otherwise look alike.
String Describe(const Variant& v) { return VarTypeAsText(v.Kind()) + u" " + VarToStr(v); }

struct BinaryCase {
  const char* what;
  Variant (*op)(const Variant&, const Variant&);
  Variant a, b;
  Variant expected;
};

TEST_F(VariantOpsTest, Arithmetic_GivesValueAndKind) {
  // Doubling this leaves the Int64 range, so the expected product is computed in double as well.
  const long long big = std::numeric_limits<std::int64_t>::max();
  // True is -1, so True + 1 is 0. Raw 5 times raw 5000 is 25000, or 2.5 after dividing by the
  // scale of 10000, and the half goes to the even 2. Integers combine by bits: 6 and 3 are 110 and
  // 011, which share 010, or 2.
  const BinaryCase cases[] = {
      {"int + int stays Int32", VarAdd, Variant(2), Variant(3), Variant(5)},
      {"Int32 overflow widens to Int64", VarAdd, Variant(2147483647), Variant(1), Variant(2147483648LL)},
      {"Int64 overflow turns Double", VarMul, Variant(big), Variant(2), Variant(2.0 * static_cast<double>(big))},
      {"texts concatenate", VarAdd, Variant(u"ab"), Variant(u"cd"), Variant(u"abcd")},
      {"Empty beside text is empty text", VarAdd, Variant(), Variant(u"x"), Variant(u"x")},
      {"text beside number converts", VarAdd, Variant(u"1,5"), Variant(1), Variant(2.5)},
      {"texts multiply as numbers", VarMul, Variant(u"6"), Variant(u"2"), Variant(12.0)},
      {"Boolean counts -1", VarAdd, Variant(true), Variant(1), Variant(0)},
      {"Empty is zero", VarSub, Variant(5), Variant(), Variant(5)},
      {"double wins", VarSub, Variant(1), Variant(0.5), Variant(0.5)},
      {"currency with int", VarMul, Cy(15000), Variant(3), Cy(45000)},
      {"currency product rounds halves to even", VarMul, Cy(5), Cy(5000), Cy(2)},
      {"date plus days is a date", VarAdd, Variant::FromDate(45000), Variant(2), Variant::FromDate(45002)},
      {"date minus date is a double", VarSub, Variant::FromDate(45002), Variant::FromDate(45000), Variant(2.0)},
      {"Null propagates", VarAdd, Null(), Variant(1), Null()},
      {"division is real", VarDiv, Variant(10), Variant(4), Variant(2.5)},
      {"and of Booleans", VarAnd, Variant(true), Variant(false), Variant(false)},
      {"or with a Boolean word", VarOr, Variant(u"True"), Variant(false), Variant(true)},
      {"and of integers is bitwise", VarAnd, Variant(6), Variant(3), Variant(2)},
      {"or of Boolean and integer is bitwise", VarOr, Variant(false), Variant(4), Variant(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Variant r = c.op(c.a, c.b);
    // The kind is checked apart from the value because in several rows it is the point, such as
    // Int64 after an Int32 overflow.
    EXPECT_EQ(r.Kind(), c.expected.Kind()) << StringToUtf8(Describe(r));
    EXPECT_TRUE(r == c.expected) << StringToUtf8(Describe(r));
  }
}

TEST_F(VariantOpsTest, UnaryOperators) {
  EXPECT_TRUE(VarNeg(Variant(3)) == Variant(-3));
  // The negative of -2147483648 is one above the Int32 maximum, so the result has to widen.
  EXPECT_EQ(VarNeg(Variant(std::numeric_limits<std::int32_t>::min())).Kind(), VarKind::Int64);
  EXPECT_TRUE(VarNeg(Variant(u"2,5")) == Variant(-2.5));
  EXPECT_TRUE(VarNeg(Null()).IsNull());
  EXPECT_TRUE(VarNot(Variant(true)) == Variant(false));
  EXPECT_TRUE(VarNot(Variant(u"false")) == Variant(true));
  // Integers are inverted bit by bit, and 0 with all its bits set is -1; Booleans and their words
  // are negated logically.
  EXPECT_TRUE(VarNot(Variant(0)) == Variant(-1));
  EXPECT_EQ(VarNot(Variant(5LL)).Kind(), VarKind::Int64);
}

TEST_F(VariantOpsTest, Errors) {
  EXPECT_THROW(VarDiv(Variant(1), Variant(0)), EZeroDivide);
  // Zero over zero has no value at all and raises a different exception from a nonzero number over
  // zero.
  EXPECT_THROW(VarDiv(Variant(0), Variant(0.0)), EInvalidOp);
  EXPECT_THROW(VarAdd(Variant(u"abc"), Variant(1)), EVariantTypeCastError);
  // Currency has no wider kind to move to, unlike the integers, so overflow throws.
  EXPECT_THROW(VarMul(Cy(std::numeric_limits<std::int64_t>::max()), Variant(2)), EInvalidOp);
}

TEST_F(VariantOpsTest, CompareValue) {
  using enum TVariantRelationship;
  // "10" against 9 is compared as numbers; as text, "1" would sort below "9". "x" is no number, so
  // 9 becomes text and "x" sorts above it. True is below 2 because it counts as -1.
  struct Case {
    const char* what;
    Variant a, b;
    TVariantRelationship expected;
  } cases[] = {
      {"ints", Variant(1), Variant(2), vrLessThan},
      {"int and double", Variant(2), Variant(1.5), vrGreaterThan},
      {"Boolean by value", Variant(false), Variant(0), vrEqual},
      {"True against 2", Variant(true), Variant(2), vrLessThan},
      {"texts by code unit, case counts", Variant(u"B"), Variant(u"a"), vrLessThan},
      {"number text against number", Variant(u"10"), Variant(9), vrGreaterThan},
      {"other text against number as text", Variant(u"x"), Variant(9), vrGreaterThan},
      {"Empty equals empty text", Variant(), Variant(u""), vrEqual},
      {"Empty equals 0", Variant(), Variant(0), vrEqual},
      {"Null equals Null", Null(), Null(), vrEqual},
      {"Null below anything", Null(), Variant(-5), vrLessThan},
      {"anything above Null", Variant(u""), Null(), vrGreaterThan},
      {"currencies", Cy(1), Cy(2), vrLessThan},
      {"dates", Variant::FromDate(2), Variant::FromDate(1), vrGreaterThan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VarCompareValue(c.a, c.b), c.expected);
  }
}

}  // namespace
