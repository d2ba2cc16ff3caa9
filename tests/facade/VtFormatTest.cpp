// Code display masks: display with separators, edit masks, levels and parents, normalising,
// under the usual company layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "facade/VtFormat.h"

namespace {

// Comparing UTF-8 strings instead of UTF-16 views makes gtest print readable text when an
// expectation fails.
std::string U8(StringView s) { return StringToUtf8(s); }

// The default layout of the stock centres, accounts and appropriations: levels of 1, 2, 3 and 4.
constexpr StringView kLayout = u"9.99.999.9999";

}  // namespace

TEST(TCodeFormat, DisplayOfAndDisplayMaskOfStopWhereTheCodeEnds) {
  TCodeFormat format(kLayout);
  struct Case {
    StringView code, display, mask;
  };
  // Both results grow with the code. A separator appears only once a character follows it: "1" has
  // none, while "10" gives "1.0" and a mask with a single 9 after the dot. The empty code still
  // yields the fixed tail of the mask.
  const std::vector<Case> cases = {
      {u"", u"", u";0; "},
      {u"1", u"1", u"9;0; "},
      {u"10", u"1.0", u"9\\.9;0; "},
      {u"101", u"1.01", u"9\\.99;0; "},
      {u"101002", u"1.01.002", u"9\\.99\\.999;0; "},
      {u"1010021000", u"1.01.002.1000", u"9\\.99\\.999\\.9999;0; "},
      // Characters beyond the layout are dropped.
      {u"10100210001", u"1.01.002.1000", u"9\\.99\\.999\\.9999;0; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.code));
    EXPECT_EQ(U8(format.DisplayOf(c.code)), U8(c.display));
    EXPECT_EQ(U8(format.DisplayMaskOf(c.code)), U8(c.mask));
  }
}

TEST(TCodeFormat, WholeMasksEscapeSeparatorsOnlyInTheDisplayMask) {
  TCodeFormat format(u"9.99");
  EXPECT_EQ(U8(format.DisplayMask()), "9\\.99;0; ");
  // The edit mask keeps the placeholders and drops the dot, so "9.99" leaves three nines.
  EXPECT_EQ(U8(format.EditMask()), "999;0; ");

  // The two layouts are independent: the edit mask follows the group layout.
  format.DisplayFormat = u"99-9";
  // Four nines here against three in the display layout let the results show which layout each
  // mask was built from.
  format.GroupFormat = u"9.9.9.9";
  EXPECT_EQ(U8(format.DisplayMask()), "99\\-9;0; ");
  EXPECT_EQ(U8(format.EditMask()), "9999;0; ");
}

TEST(TCodeFormat, LevelsParentsAndIndentationFollowTheGroupLayout) {
  TCodeFormat format(kLayout);
  format.DisplayFormat = u"";  // levels never read the display layout
  // The groups of kLayout hold 1 + 2 + 3 + 4 characters, hence 4 levels and 10 digits.
  EXPECT_EQ(format.MaxLevels(), 4);
  EXPECT_EQ(format.MaxDigits(), 10);

  struct Case {
    StringView code;
    int levels;
    StringView mother;
    int indent;
    bool valid;
  };
  // Levels end after 1, 3, 6 and 10 characters. The mother is the code cut at the last such end
  // before its deepest started level, so "1010" gives "101". Indentation is three blanks per level
  // below the first. The code of 11 characters still reports level 4 and a mother, but is invalid.
  const std::vector<Case> cases = {
      {u"", 0, u"", 0, true},
      {u"1", 1, u"", 0, true},
      {u"10", 2, u"1", 3, true},  // a level started counts
      {u"101", 2, u"1", 3, true},
      {u"1010", 3, u"101", 6, true},
      {u"101002", 3, u"101", 6, true},
      {u"1010021", 4, u"101002", 9, true},
      {u"1010021000", 4, u"101002", 9, true},
      {u"10100210001", 4, u"101002", 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.code));
    EXPECT_EQ(format.LevelCount(c.code), c.levels);
    EXPECT_EQ(U8(format.MotherOf(c.code)), U8(c.mother));
    EXPECT_EQ(U8(format.Edentation(c.code)), std::string(c.indent, ' '));
    EXPECT_EQ(format.IsValid(c.code), c.valid);
  }

  EXPECT_EQ(U8(format.Levels(u"101002", 0)), "");
  EXPECT_EQ(U8(format.Levels(u"101002", 1)), "1");
  EXPECT_EQ(U8(format.Levels(u"101002", 2)), "101");
  // Asking for more levels than the code has returns the whole code.
  EXPECT_EQ(U8(format.Levels(u"101002", 1000000000)), "101002");
}

TEST(TCodeFormat, IsParentWalksUpTheWholeChain) {
  TCodeFormat format(kLayout);
  struct Case {
    StringView parent, son;
    bool expected;
  };
  // A parent has to end where a level ends, after 1, 3 or 6 characters in these cases; "10" stops
  // inside the second level.
  const std::vector<Case> cases = {
      {u"101002", u"101002", true},  // the code itself
      {u"101", u"101002", true},     {u"1", u"101002", true},
      {u"1", u"1010021000", true},   {u"10", u"101002", false},  // a prefix is no level
      {u"102", u"101002", false},    {u"101002", u"101", false},
      {u"2", u"1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.parent) + " of " + U8(c.son));
    EXPECT_EQ(format.IsParent(c.parent, c.son), c.expected);
  }
}

TEST(TCodeFormat, FormatPadsEachLevelToItsWidth) {
  struct Case {
    StringView layout, code, expected;
  };
  const std::vector<Case> cases = {
      {kLayout, u"1012", u"101002"},  // the third level "2" becomes 002
      {kLayout, u"1", u"1"},
      {kLayout, u"", u""},
      {kLayout, u"1010021000", u"1010021000"},
      {kLayout, u"12345678901234567890", u"12345678901234567890"},  // past the layout: kept
      {kLayout, u"1010021000x", u"1010021000x"},
      {kLayout, u"1a", u"100"},      // no number reads as 0
      {u"999.999.99.99", u"1", u"001"},
      {u"999.999.99.99", u"0010021", u"00100201"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.layout) + " " + U8(c.code));
    TCodeFormat format(c.layout);
    EXPECT_EQ(U8(format.Format(c.code)), U8(c.expected));
  }
}

TEST(TCodeFormat, ValidMaskAcceptsOnlyLayoutCharactersInsideBlanks) {
  EXPECT_TRUE(TCodeFormat::ValidMask(u"  9.99-Xx/999  "));
  EXPECT_TRUE(TCodeFormat::ValidMask(u"9.99.999.9999"));
  EXPECT_FALSE(TCodeFormat::ValidMask(u"9.99 999"));  // an inner blank
  EXPECT_FALSE(TCodeFormat::ValidMask(u"9.99a"));
  EXPECT_FALSE(TCodeFormat::ValidMask(u"9,99"));
  EXPECT_EQ(TCodeFormat::CountCorings(u"9X9.-9"), 3);
}
