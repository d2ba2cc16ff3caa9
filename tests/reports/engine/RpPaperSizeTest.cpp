// Paper-size table: which row a size finds, and what the printer is told for a page.
#include <gtest/gtest.h>

#include "reports/engine/RpPaperSize.h"

namespace {

// The differences named in the cases are the width and height deviations added up: 0.005 + 0.004 =
// 0.009 stays under the hundredth and finds A4, while 0.02 + 0 does not. Where rows share a size
// the earlier one wins, so reordering the table can change the answers.
TEST(PaperSizeTest, FindsOnlyNativeRowsWithinAHundredthOfAMillimetre) {
  const struct {
    double width, height;
    TRpPaperSize expected;
    const char* why;
  } cases[] = {
      {210, 297, fpA4, "A4 before the later A4 Small and A4 Transverse of the same size"},
      {210.005, 297.004, fpA4, "difference 0.009"},
      {210.02, 297, fpCustom, "difference 0.02"},
      {841, 1189, fpCustom, "A0 is emulated"},
      {297, 210, fpCustom, "no native row is listed landscape"},
      {176, 250, fpB5, "B5 before Envelope B5"},
      {215.9, 279.4, fpLetter, "letter"},
      {0, 0, fpCustom, "the custom row itself is never found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FindPaperSize(c.width, c.height), c.expected);
  }
}

TEST(PaperSizeTest, TableRowsCarryTheirCodes) {
  EXPECT_EQ(PaperInfo[fpA4].SystemCode, 9);
  EXPECT_FALSE(PaperInfo[fpA4].Emulated);
  EXPECT_EQ(PaperInfo[fpA4].Description, String(u"A4 210 x 297 mm"));
  EXPECT_TRUE(PaperInfo[fpA0].Emulated);
  EXPECT_EQ(PaperInfo[fpA0].SystemCode, 0);
  EXPECT_EQ(PaperInfo[fpCustom].SystemCode, 256);
  EXPECT_EQ(PaperInfo[fpCustom].Description, String(u"User Defined"));
  EXPECT_DOUBLE_EQ(PaperInfo[fpEnv_Monarch].Width, 98.43);
  EXPECT_EQ(PaperInfo[fpEng_Imperial].Height, 559);
}

// The first argument decides the orientation, 2 for true and 1 for false, and the sides are not
// swapped for it: letter stays 215.9 wide.
TEST(PaperSizeTest, PaperInfoGivesCodeSizeAndOrientation) {
  const TRpPaperRequest letter = GetPaperInfo(true, 215.9, 279.4);
  EXPECT_EQ(letter.Code, 1);
  EXPECT_DOUBLE_EQ(letter.Width, 215.9);
  EXPECT_DOUBLE_EQ(letter.Height, 279.4);
  EXPECT_EQ(letter.Orientation, 2);
  // No row measures 100 x 100, so the request carries the custom row's code, 256, together with
  // the size asked for.
  const TRpPaperRequest custom = GetPaperInfo(false, 100, 100, true);
  EXPECT_EQ(custom.Code, 256);
  EXPECT_EQ(custom.Width, 100);
  EXPECT_EQ(custom.Height, 100);
  EXPECT_EQ(custom.Orientation, 1);
  // A size found within the tolerance is replaced by the one in the table, so 210.005 comes back
  // as 210.
  EXPECT_EQ(GetPaperInfo(false, 210.005, 297.004).Width, 210) << "the row's own size";
}

}  // namespace
