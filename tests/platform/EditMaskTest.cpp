#include "platform/EditMask.h"

#include <gtest/gtest.h>

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

TEST(EditMask, ApplyEditMask) {
  const struct {
    const char16_t* s;
    const char16_t* mask;
    const char16_t* expected;
  } cases[] = {
      {u"1234567", u"999\\-9999;0; ", u"123-4567"},
      {u"12345678", u"9999\\-9999;0; ", u"1234-5678"},
      {u"912345678", u"99999\\-9999;0; ", u"91234-5678"},
      {u"11144477735", u"999\\.999\\.999\\-99;0; ", u"111.444.777-35"},
      {u"11222333000181", u"99\\.999\\.999\\/9999\\-99;0; ", u"11.222.333/0001-81"},
      {u"123", u"99999999999999;0; ", u"123           "},     // blanks fill the rest
      {u"1234567890", u"999999999;0; ", u"123456789"},           // the rest is dropped
      {u"12", u"99-99;0;_", u"12-__"},
      {u"12-34", u"99-99;1;_", u"12-34"},                       // s carries the literals
      {u"12-3", u"00/00;1;*", u"12/3*"},
      {u"1234", u"99\\;99;0; ", u"12;34"},                      // escaped separator
      {u"12-34", u"99-99", u"12-34"},                           // literals saved by default
      {u"", u"99", u"__"},                                      // default blank
      {u"abc", u"", u"abc"},                                    // no mask
      {u"12", u"9\\", u"1"},                                    // backslash at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.s) + " / " + U8(c.mask));
    EXPECT_EQ(ApplyEditMask(c.s, c.mask), c.expected);
  }
}

// The parts the masked edit reads: which positions take input, whether s carries the literals,
// and the blank.
TEST(EditMask, ParseEditMask) {
  const struct {
    const char16_t* mask;
    const char16_t* inputs;  // "x" for an input position, the literal itself otherwise
    bool saveLiterals;
    Char blank;
  } cases[] = {
      {u"99/99/9999;1;_", u"xx/xx/xxxx", true, u'_'},
      {u"999\\-9999;0; ", u"xxx-xxxx", false, u' '},
      {u"0\\9a", u"x9a", true, u'_'},       // an escaped "9" is a literal
      {u"99;;*", u"xx", true, u'*'},        // an empty save field keeps the default
      {u"99;0", u"xx", false, u'_'},        // no blank field
      {u"99;0;", u"xx", false, u'_'},       // an empty blank field
      {u"9\\;9", u"x;x", true, u'_'},       // an escaped ";" does not end the body
      {u"", u"", true, u'_'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.mask));
    const TParsedEditMask parsed = ParseEditMask(c.mask);
    String inputs;
    for (const TEditMaskItem& item : parsed.Items) inputs += item.Literal ? item.C : u'x';
    EXPECT_EQ(inputs, c.inputs);
    EXPECT_EQ(parsed.SaveLiterals, c.saveLiterals);
    EXPECT_EQ(parsed.Blank, c.blank);
  }
}

}  // namespace
