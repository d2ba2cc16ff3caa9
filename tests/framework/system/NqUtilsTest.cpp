/*
 * Pins down exact results for small helpers: blank tests, lenient number parsing, rounding,
 * taxpayer check digits, identity texts, published-field lookups, error raising and freeing. The
 * table-driven tests run rows of input and expected output through a function and stream the input
 * into the failure message, so a failing row can be told apart. Parsing depends on process-wide
 * format settings, which the fixture puts in place before each test. Field lookups depend on a
 * registry keyed by class name, which the tests fill before asking.
 */
#include "framework/system/NqUtils.h"

#include <gtest/gtest.h>

#include "BrazilianFormats.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

namespace {

// Converts the UTF-16 case text to UTF-8 so that it can be streamed into a failure message.
std::string Narrow(StringView s) { return StringToUtf8(s); }

// Every test starts from the Brazilian formats and leaves the process settings as found.
class NqUtilsTest : public BrazilianFormatsTest {};

TEST_F(NqUtilsTest, IIfPicksByCondition) {
  EXPECT_EQ(IIf(true, String(u"a"), String(u"b")), u"a");
  EXPECT_EQ(IIf(false, String(u"a"), String(u"b")), u"b");
  EXPECT_EQ(IIf(true, 1, 2), 1);
  EXPECT_EQ(IIf(false, 1, 2), 2);
  EXPECT_EQ(IIf(true, 1.5, 2.5), 1.5);
  EXPECT_EQ(IIf(false, 1.5, 2.5), 2.5);
}

TEST_F(NqUtilsTest, IsBlankOfTextNumberAndAmount) {
  EXPECT_TRUE(IsBlank(u""));
  EXPECT_TRUE(IsBlank(u"  \r\n\t \n"));
  // Built from a count and a character because a plain literal would end at the zero and arrive as
  // an empty string.
  EXPECT_TRUE(IsBlank(String(1, u'\0')));
  EXPECT_FALSE(IsBlank(u"  a "));
  EXPECT_FALSE(IsBlank(u"\u00A0"));  // no-break space is above code 32
  EXPECT_TRUE(IsBlank(0));
  EXPECT_FALSE(IsBlank(-1));
  EXPECT_TRUE(IsBlank(0.0));
  EXPECT_TRUE(IsBlank(-0.0));
  EXPECT_FALSE(IsBlank(0.001));
}

TEST_F(NqUtilsTest, IntMaxIntMinAndAlwaysFalse) {
  EXPECT_EQ(IntMax(3, -7), 3);
  EXPECT_EQ(IntMax(-7, 3), 3);
  EXPECT_EQ(IntMin(3, -7), -7);
  EXPECT_EQ(IntMin(-7, 3), -7);
  EXPECT_FALSE(AlwaysFalse());
}

// Separators are dropped before parsing, so "1.234" reads as 1234, while the comma in "1,5" stays
// and spoils the whole text. Failure gives 0, which a caller cannot tell from a real zero.
TEST_F(NqUtilsTest, SafeStrToIntDropsThousandSeparatorsAndNeverRaises) {
  const struct {
    const char16_t* text;
    int expected;
  } cases[] = {
      {u"1.234", 1234},  {u"1.234.567", 1234567}, {u"-12", -12},        {u"0", 0},
      {u"abc", 0},       {u"", 0},                {u"12a", 0},          {u"1,5", 0},
      {u"99999999999", 0} /* overflow */,          {u"2147483647", 2147483647},
      {u"$10", 0},       {u"0x10", 0} /* decimal only */,                 {u"+7", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeStrToInt(c.text), c.expected) << Narrow(c.text);
}

TEST_F(NqUtilsTest, SafeStrToIntFollowsTheProcessThousandSeparator) {
  // With the comma as separator the dot is no longer dropped, so "1.234" stops being an integer
  // and gives 0.
  FormatSettings.ThousandSeparator = u',';
  EXPECT_EQ(SafeStrToInt(u"1,234"), 1234);
  EXPECT_EQ(SafeStrToInt(u"1.234"), 0);
}

TEST_F(NqUtilsTest, SafeStrToFloatUnderBrazilianFormats) {
  const struct {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"1.234,56", 1234.56}, {u"1.5", 15},  // stated: the "." is a thousands separator
      {u"1,5", 1.5},          {u"-2,25", -2.25}, {u"", 0}, {u"abc", 0}, {u"1,2,3", 0}, {u"0", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SafeStrToFloat(c.text), c.expected) << Narrow(c.text);
}

// Rounding looks at the exact decimal value of the stored double, not at the literal in the
// source, so 1.005 goes down and 0.005 goes up. Only an exact tie such as 0.125 shows the
// half-away rule; CompareRounded takes that same value to 12 hundredths, so the two cannot replace
// each other.
TEST_F(NqUtilsTest, RoundFloatRoundsHalfAwayFromZeroOnTheDecimalText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int decimals;
    double x;
    double expected;
  } cases[] = {
      {2, 0.125, 0.13},          // exact tie: away from zero
      {2, -0.125, -0.13},
      {0, 2.5, 3},
      {0, -2.5, -3},
      {2, 1.005, 1.0},           // binary value is 1.00499999999999989...
      {2, 0.005, 0.01},          // binary value is 0.00500000000000000010...
      {2, 1234.5678, 1234.57},
      {2, 0.004, 0},
      {2, 0.0004, 0},            // far below the last place
      {3, 1e20, 1e20},           // no digit to round away
      {2, 0, 0},
      {4, 12.34565, 12.3456},    // binary value is 12.3456499999999999...
      {-1, 2.6, 3},              // negative decimals count as 0
      {2, nan, 0},
      {2, inf, 0},
      {2, -inf, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(RoundFloat(c.decimals, c.x), c.expected) << c.decimals << ", " << c.x;
}

// Each value is scaled by a power of ten and rounded to a whole number, and the result is the
// difference, not just a sign: -1.0 and 1.0 at 2 decimals give -100 - 100 = -200. Negative
// decimals divide instead, so at -1 the values 14 and 6 become 1.4 and 0.6, both 1.
TEST_F(NqUtilsTest, CompareRoundedTiesToEvenAndSignOrders) {
  const struct {
    int decimals;
    double a, b;
    std::int64_t expected;
  } cases[] = {
      {2, 0.125, 0.12, 0},   // 12.5 rounds to 12
      {2, 0.126, 0.12, 1},
      {2, 0.12, 0.126, -1},
      {2, 0.135, 0.14, 0},   // 13.5 rounds to 14
      {2, 10.0, 10.004, 0},
      {2, -1.0, 1.0, -200},
      {0, 2.5, 2.0, 0},
      {-1, 14.0, 6.0, 0},    // both round to 1 ten
      {2, 1e17, 1e17, 0},    // 1e19 overflows: retried at 1 decimal
      {2, 1e17, 0, 1000000000000000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareRounded(c.decimals, c.a, c.b), c.expected) << c.decimals << ", " << c.a << ", " << c.b;
}

// A scaled value that does not fit 64 bits is retried with one decimal less until 0. 1e19 is
// already above the limit of about 9.22e18, so no retry helps, and NaN never fits. At -2 decimals
// 1e21 becomes 1e19 and raises, as there is no positive decimal left to give up.
TEST_F(NqUtilsTest, CompareRoundedRaisesInvalidOpOnlyAtZeroDecimals) {
  EXPECT_THROW(CompareRounded(0, 1e19, 0), EInvalidOp);
  EXPECT_THROW(CompareRounded(2, 1e19, 0), EInvalidOp);  // retries down to 0, then raises
  EXPECT_THROW(CompareRounded(2, std::numeric_limits<double>::quiet_NaN(), 0), EInvalidOp);
  EXPECT_THROW(CompareRounded(-2, 1e21, 0), EInvalidOp);
  try {
    CompareRounded(0, -1e300, 0);
    FAIL() << "expected EInvalidOp";
  } catch (const EInvalidOp& e) {
    EXPECT_EQ(e.Message(), u"Invalid floating point operation");
  }
}

// Both operands fit 64 bits but their difference, 1.8e19, does not. Wrapping would flip the sign
// and reverse the order, so the result stops at the type's limit.
TEST_F(NqUtilsTest, CompareRoundedSaturatesInsteadOfWrapping) {
  EXPECT_EQ(CompareRounded(0, 9e18, -9e18), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(CompareRounded(0, -9e18, 9e18), std::numeric_limits<std::int64_t>::min());
}

TEST_F(NqUtilsTest, KeepAlphanumericsAndMod11Digit) {
  EXPECT_EQ(KeepAlphanumerics(u"11.222.333/0001-81"), u"11222333000181");
  // Only ASCII letters and digits survive: the accented letters go the same way as the underscore
  // and the tab.
  EXPECT_EQ(KeepAlphanumerics(u"a-B 9_çÃ\t"), u"aB9");
  EXPECT_EQ(KeepAlphanumerics(u""), u"");
  const struct {
    int sum, digit;
  } cases[] = {{162, 3}, {0, 0}, {11, 0}, {1, 0}, {12, 0}, {2, 9}, {10, 1}, {204, 5}};
  for (const auto& c : cases) EXPECT_EQ(Mod11Digit(c.sum), c.digit) << c.sum;
}

// Punctuation is stripped first, then 14 characters are needed for a CNPJ and 11 for a CPF. The
// bad rows break one check digit at a time, -82 the second and -91 the first, so skipping either
// comparison would show. Both functions see every row, so a valid number of one kind must also
// fail as the other.
TEST_F(NqUtilsTest, TaxpayerNumbers) {
  const struct {
    const char16_t* text;
    bool cnpj;
    bool cpf;
  } cases[] = {
      {u"11.222.333/0001-81", true, false},
      {u"11222333000181", true, false},
      {u"11.222.333/0001-82", false, false},
      {u"11.222.333/0001-91", false, false},
      {u"1122233300018", false, false},      // 13 characters
      {u"112223330001811", false, false},    // 15 characters
      {u"111.444.777-35", false, true},
      {u"11144477735", false, true},
      {u"111.444.777-36", false, false},
      {u"111.444.777-45", false, false},
      {u"1114447773", false, false},
      {u"", false, false},
      {u"abc", false, false},                // wrong length wins over letters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidCNPJ(c.text), c.cnpj) << Narrow(c.text);
    EXPECT_EQ(IsValidCPF(c.text), c.cpf) << Narrow(c.text);
  }
}

// Once the length is right, a letter is an error and not merely an invalid number, so callers must
// be ready for the exception. The letter is tried in the first and in the last position.
TEST_F(NqUtilsTest, TaxpayerNumberWithLetterRaisesConversionError) {
  EXPECT_THROW(IsValidCNPJ(u"11.222.333/0001-8A"), EConvertError);
  EXPECT_THROW(IsValidCNPJ(u"A1.222.333/0001-81"), EConvertError);
  EXPECT_THROW(IsValidCPF(u"111.444.777-3x"), EConvertError);
  EXPECT_THROW(IsValidCPF(u"b11.444.777-35"), EConvertError);
}

// Reports a class name that differs from its C++ name, which shows that identity texts use the
// declared name.
class TTestQuery : public TComponent {
 public:
  DARUZ_CLASS_NAME(TNqQuery)
  using TComponent::TComponent;
};

class TPlainObject : public TObject {
 public:
  DARUZ_CLASS_NAME(TPlainObject)
};

TEST_F(NqUtilsTest, IdentityTexts) {
  TComponent owner(nullptr);
  owner.SetName(u"dmdCliente");
  auto* query = new TTestQuery(&owner);
  query->SetName(u"qryCLI");
  TTestQuery loose(nullptr);
  loose.SetName(u"qryAvulsa");
  TPlainObject plain;

  EXPECT_EQ(ComponentIdentity(query), u"dmdCliente.qryCLI:TNqQuery");
  EXPECT_EQ(ComponentIdentity(&loose), u"qryAvulsa:TNqQuery");
  EXPECT_EQ(ComponentIdentity(&plain), u"TPlainObject");
  EXPECT_EQ(ComponentIdentity(nullptr), u"nil");

  EXPECT_EQ(ObjectIdentity(nullptr), u"nil");
  // The cast to TObject comes first so that the number is the address of the base part, the
  // pointer ObjectIdentity receives. The address is written in decimal.
  const String address = Utf8ToString(std::to_string(reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(query))));
  EXPECT_EQ(ObjectIdentity(query), u"qryCLI:TNqQuery(" + address + u")");
  EXPECT_TRUE(ObjectIdentity(&loose).starts_with(u"qryAvulsa:TNqQuery("));
  const String plainAddress = Utf8ToString(std::to_string(reinterpret_cast<std::uintptr_t>(&plain)));
  EXPECT_EQ(ObjectIdentity(&plain), u"TPlainObject(" + plainAddress + u")");
}

class TFieldBase : public TObject {
 public:
  DARUZ_CLASS_NAME(TUtilsTestBaseForm)
};
class TFieldMiddle : public TFieldBase {
 public:
  DARUZ_CLASS_NAME(TUtilsTestMiddleForm)
};
class TFieldLeaf : public TFieldMiddle {
 public:
  DARUZ_CLASS_NAME(TUtilsTestLeafForm)
};
// Derives from a registered class in C++ but is itself never registered, so its lookup finds
// nothing even for an inherited field.
class TFieldUnregistered : public TFieldLeaf {
 public:
  DARUZ_CLASS_NAME(TUtilsTestUnregistered)
};

TEST_F(NqUtilsTest, FieldClassPathWalksFromDeclaringClassDown) {
  // Each call names a class, its ancestor and the fields it declares itself. The lookup follows
  // these names upwards from the object's class, ignoring case in the field name, and the path
  // then lists the classes from the declaring one down to the object's own.
  RegisterPublishedFields(u"TUtilsTestBaseForm", u"", {u"btnOk"});
  RegisterPublishedFields(u"TUtilsTestMiddleForm", u"TUtilsTestBaseForm", {u"edtNome", u"btnCancelar"});
  RegisterPublishedFields(u"TUtilsTestLeafForm", u"TUtilsTestMiddleForm", {u"grdItens"});
  const TFieldLeaf leaf;
  const TFieldMiddle middle;
  const TFieldUnregistered unregistered;
  const struct {
    const TObject* object;
    const char16_t* field;
    const char16_t* expected;
  } cases[] = {
      {&leaf, u"grdItens", u"TUtilsTestLeafForm"},
      {&leaf, u"EDTNOME", u"TUtilsTestMiddleForm:TUtilsTestLeafForm"},
      {&leaf, u"btnok", u"TUtilsTestBaseForm:TUtilsTestMiddleForm:TUtilsTestLeafForm"},
      {&middle, u"btnOk", u"TUtilsTestBaseForm:TUtilsTestMiddleForm"},
      {&middle, u"grdItens", u""},  // declared only by a descendant
      {&leaf, u"lblNada", u""},
      {&unregistered, u"btnOk", u""},  // the chain ends at an unregistered class
      {nullptr, u"btnOk", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldClassPath(c.object, c.field), c.expected) << Narrow(c.field);
  EXPECT_TRUE(DeclaresPublishedField(u"tutilstestmiddleform", u"btnCancelar"));
  // Only the class's own fields count here: the leaf form inherits btnCancelar but does not
  // declare it.
  EXPECT_FALSE(DeclaresPublishedField(u"TUtilsTestLeafForm", u"btnCancelar"));
}

TEST_F(NqUtilsTest, FieldClassPathSurvivesAncestorLoop) {
  // The two classes name each other as ancestor, so a walk that waits for an empty ancestor would
  // never end. The field is declared by neither, which forces the walk through the whole loop.
  RegisterPublishedFields(u"TUtilsLoopA", u"TUtilsLoopB", {});
  RegisterPublishedFields(u"TUtilsLoopB", u"TUtilsLoopA", {});
  class TLoop : public TObject {
   public:
    DARUZ_CLASS_NAME(TUtilsLoopA)
  } loop;
  EXPECT_EQ(FieldClassPath(&loop, u"x"), u"");
}

// The two helpers differ in the class they raise, and callers that treat EAbort separately depend
// on it. The bar in the first message must come through unchanged.
TEST_F(NqUtilsTest, RaiseErrorAndAbortWithMessage) {
  try {
    RaiseError(u"Falhou|detalhe");
    FAIL();
  } catch (const EAbort&) {
    FAIL() << "plain exception expected";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), u"Exception");
    EXPECT_EQ(e.Message(), u"Falhou|detalhe");
  }
  try {
    AbortWithMessage(u"Cancelado");
    FAIL();
  } catch (const EAbort& e) {
    EXPECT_EQ(e.ClassName(), u"EAbort");
    EXPECT_EQ(e.Message(), u"Cancelado");
  }
}

// Records whether the variable was already empty when the destructor ran.
struct WatchedObject {
  // A reference to the caller's pointer variable, so the destructor can see what that variable
  // holds at that moment.
  WatchedObject*& variable;
  bool* emptiedFirst;
  ~WatchedObject() { *emptiedFirst = variable == nullptr; }
};

TEST_F(NqUtilsTest, FreeAndNilObjectEmptiesTheVariableBeforeFreeing) {
  bool emptiedFirst = false;
  WatchedObject* object = nullptr;
  // The object refers to the very variable that will hold it. If the memory were freed first, the
  // destructor would still find the address there and record false.
  object = new WatchedObject{object, &emptiedFirst};
  FreeAndNilObject(object);
  EXPECT_EQ(object, nullptr);
  EXPECT_TRUE(emptiedFirst);
  FreeAndNilObject(object);  // already empty: nothing

  // The overload for owning pointers must also leave the variable empty and accept a second call.
  std::unique_ptr<int> owned = std::make_unique<int>(5);
  FreeAndNilObject(owned);
  EXPECT_EQ(owned, nullptr);
  FreeAndNilObject(owned);
}

TEST_F(NqUtilsTest, GetCursorPositionHasNoPointerHeadless) {
  // Starting from nonzero values proves that a failed call clears both outputs and does not leave
  // them as they were.
  int x = 7, y = 9;
  EXPECT_FALSE(GetCursorPosition(x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
