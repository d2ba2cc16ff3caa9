/*
 * Checks where a detail grid places its cells, first by asking a lone grid for cell rectangles and
 * then by preparing whole reports and reading the recorded positions. Prepared reports use a
 * printable area 756 wide and 378 high, from which the expected columns and page breaks follow.
 * The position and page of each printed band are compared in printing order, so a wrong order
 * fails as well as a wrong place.
 */
#include "reports/engine/RpDetailGrid.h"

#include <gtest/gtest.h>

#include "RpReportTestSupport.h"
#include "reports/engine/RpGraphicStorage.h"

namespace {

using RpDetailGridTest = ReportTest;

TEST_F(RpDetailGridTest, CellsShareTheWidthAfterTheSpacing) {
  auto* grid = new TRpDetailGrid(owner.get());
  grid->SetAlign(faNone);
  grid->SetBounds(0, 0, 300, 40);
  grid->SetColCount(3);
  grid->SetColSpacing(15 * 25.4 / 96);  // 15 pixels
  // Two gaps of 15 leave 270 of the 300 pixels, so each cell is 90 wide and the next one starts at
  // 90 + 15 = 105.
  EXPECT_EQ(grid->CellRect(0, 0), Rect(0, 0, 90, 40));
  EXPECT_EQ(grid->CellRect(1, 0), Rect(105, 0, 195, 40));
  EXPECT_EQ(grid->CellRect(2, 1), Rect(210, 40, 300, 80));
  grid->SetColWidth(50 * 25.4 / 96);  // 50 pixels
  // A fixed column width replaces the shared one: the second cell starts at 50 + 15 = 65.
  EXPECT_EQ(grid->CellRect(1, 0), Rect(65, 0, 115, 40));
  // A column count of zero is raised to one.
  grid->SetColCount(0);
  EXPECT_EQ(grid->ColCount(), 1);
  EXPECT_EQ(grid->BandTypeName(), u"DetailGrid");
  delete grid;
}

TEST_F(RpDetailGridTest, RecordsFillARowSideBySideThenTheNextRow) {
  auto* grid = NewBand<TRpDetailGrid>(u"G", btDetail, 40);
  grid->SetColCount(3);  // 756 wide: columns of 252
  NewBand(u"S", btSummary, 20);
  Records(report, 4);
  ASSERT_TRUE(report->Prepare());
  ASSERT_EQ(printed.size(), 5u);
  // Three records fill the first row and the fourth opens a second one at 40. That row ends at 80,
  // where the summary goes even though two of its cells are empty.
  const TPoint expected[] = {Point(0, 0), Point(252, 0), Point(504, 0), Point(0, 40), Point(0, 80)};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(printed[i].At, expected[i]);  // the summary below the lowest cell
  }
}

TEST_F(RpDetailGridTest, InColumnsFillsDownThenAcrossThenBreaksThePage) {
  auto* grid = NewBand<TRpDetailGrid>(u"G", btDetail, 100);
  grid->SetColCount(2);  // columns of 378; three cells of 100 fit in 378 rows
  grid->SetOrganization(goInColumns);
  Records(report, 7);
  ASSERT_TRUE(report->Prepare());
  ASSERT_EQ(printed.size(), 7u);
  // Six records fill both columns, three down each. The seventh finds no column left and starts
  // page 2 at the top left.
  const TPoint expected[] = {Point(0, 0),   Point(0, 100),   Point(0, 200), Point(378, 0),
                             Point(378, 100), Point(378, 200), Point(0, 0)};
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(printed[i].At, expected[i]);
    EXPECT_EQ(printed[i].Page, i < 6 ? 1 : 2);
  }
}

TEST_F(RpDetailGridTest, InRowsACellThatDoesNotFitStartsTheNextPage) {
  auto* grid = NewBand<TRpDetailGrid>(u"G", btDetail, 150);
  grid->SetColCount(2);
  Records(report, 6);
  ASSERT_TRUE(report->Prepare());
  // Two rows of two per page (300 of 378): the fifth record opens page 2 at its first cell row
  // and the sixth prints beside it.
  ASSERT_EQ(printed.size(), 6u);
  EXPECT_EQ(printed[4].Page, 2);
  EXPECT_EQ(printed[4].At, Point(0, 0));
  EXPECT_EQ(printed[5].At, Point(378, 0));
}

}  // namespace
