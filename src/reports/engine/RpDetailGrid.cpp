/*
 * Spreads the successive printings of one band over the cells of a grid. At cell (0, 0) the
 * pager's row becomes topRow_; FixPrintPosition then places each printing relative to that row and
 * lets bottomRow_ grow, while AdvancePagerRow moves only the cell indexes. The pager's own row
 * follows when a surface closes. pageSerial_ ties both rows to one page, so a page broken
 * elsewhere is noticed before the next cell is placed.
 */
#include "reports/engine/RpDetailGrid.h"

#include <algorithm>

#include "platform/Strings.h"
#include "platform/ui/Canvas.h"
#include "reports/engine/RpPagers.h"
#include "reports/engine/RpUtils.h"

TRpCustomDetailGrid::TRpCustomDetailGrid(TComponent* owner) : TRpCustomBand(owner) {}

void TRpCustomDetailGrid::SetColCount(int value) {
  colCount_ = std::max(value, 1);
  RealignControls();
  Invalidate();
}

void TRpCustomDetailGrid::SetColSpacing(double value) {
  colSpacing_ = value;
  RealignControls();
  Invalidate();
}

void TRpCustomDetailGrid::SetColWidth(double value) {
  colWidth_ = value;
  RealignControls();
  Invalidate();
}

TRect TRpCustomDetailGrid::CellRect(int col, int row) const {
  const TRect extent = ExtentRect();
  const int spacing = MillimetresToPixels(colSpacing_);
  int width = extent.Width();
  if (colCount_ >= 1) {
    // With an extent 700 pixels wide, 3 columns and 20 pixels of spacing, a shared width is (700 -
    // 2 x 20) / 3 = 220, and column 2 starts 2 x (220 + 20) = 480 pixels from the left.
    width = colWidth_ <= 0 ? RoundHE(static_cast<double>(extent.Width() - (colCount_ - 1) * spacing) / colCount_)
                           : MillimetresToPixels(colWidth_);
  }
  const int height = extent.Height();
  const int left = extent.Left + (width + spacing) * col;
  const int top = extent.Top + row * height;
  return Rect(left, top, left + width, top + height);
}

void TRpCustomDetailGrid::TakePagerRows() {
  TRpCustomPager* pager = RequestParentPager();
  topRow_ = bottomRow_ = pager->RelativePagerRow();
  pageSerial_ = pager->PageSerial();
}

void TRpCustomDetailGrid::BeforeSurfaceOpen() {
  TRpCustomBand::BeforeSurfaceOpen();
  if (colIndex_ == 0 && rowIndex_ == 0) TakePagerRows();
}

void TRpCustomDetailGrid::FixPrintPosition() {
  // A page broken by the pager itself (an invalidated page, MaxBands) starts the grid again at
  // the first cell row of the new page.
  if (RequestParentPager()->PageSerial() != pageSerial_) {
    TakePagerRows();
    rowIndex_ = 0;
  }
  const TRect cell = CellRect(colIndex_, rowIndex_);
  SetPrintPosition(Point(Left() + cell.Left, topRow_ + cell.Top));
  SetPrintSize(Point(cell.Width(), cell.Height()));
  int room = 0;
  // With topRow_ 100, a cell top of 200 and the column footers at row 340, the room is 40: a
  // 50-pixel cell does not fit, and bottomRow_ goes no further than 340, or stays unchanged under
  // IntegralHeight.
  if (HeightFits(cell.Height(), room)) bottomRow_ = std::max(bottomRow_, topRow_ + cell.Bottom);
  else if (!IntegralHeight()) bottomRow_ = std::max(bottomRow_, topRow_ + cell.Top + room);
}

bool TRpCustomDetailGrid::HeightFits(int height, int& room) {
  room = RequestParentPager()->GetRelativeColumnFooterRowNoSummary(true) -
         (topRow_ + CellRect(colIndex_, rowIndex_).Top);
  return room >= height;
}

void TRpCustomDetailGrid::AdvancePagerRow(int width, int height) {
  (void)width, (void)height;
  // Going down a column, only the row moves here; the column changes in MoveToNextPage.
  if (organization_ == goInColumns) {
    ++rowIndex_;
    return;
  }
  if (++colIndex_ >= colCount_) {
    colIndex_ = 0;
    ++rowIndex_;
  }
}

void TRpCustomDetailGrid::AfterSurfaceClose() {
  TRpCustomBand::AfterSurfaceClose();
  // bottomRow_ does not shrink while the grid stays on a page, so a shorter last column does not
  // pull the pager back up beside a longer one.
  RequestParentPager()->SetRelativePagerRow(bottomRow_);
}

void TRpCustomDetailGrid::MoveToNextPage() {
  TRpCustomPager* pager = RequestParentPager();
  // The column advances inside the condition, and only for goInColumns; while one is left, it
  // starts at the same topRow_ and no page is broken.
  if (organization_ == goInColumns && ++colIndex_ < colCount_) {
    rowIndex_ = 0;
  } else {
    if (organization_ == goInColumns) colIndex_ = 0;
    pager->InternalNewPage(this, false);
    TakePagerRows();
    rowIndex_ = 0;
  }
  FixPrintPosition();
}

void TRpCustomDetailGrid::Initialize() {
  TRpCustomBand::Initialize();
  colIndex_ = 0;
  rowIndex_ = 0;
  pageSerial_ = -1;
}

TRect TRpCustomDetailGrid::PaintRect() const {
  const TRect cell = CellRect(0, 0);
  return Rect(cell.Left, cell.Top, std::min(cell.Right, Width()), cell.Bottom);
}

void TRpCustomDetailGrid::DrawClient() {
  TRpCustomBand::DrawClient();
  TCanvas* canvas = Canvas();
  canvas->Font()->SetName(u"Small Fonts");
  canvas->Font()->SetSize(6);
  for (int col = 0; col < colCount_; ++col) {
    const TRect cell = CellRect(col, 0);
    // Pen and brush are set again for each column because the circle below changes them.
    canvas->Pen()->SetColor(clGray);
    canvas->Pen()->SetStyle(psDot);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsClear);
    canvas->RoundRect(cell, 8, 8);
    // The column's number in a small blue circle at the cell's bottom-left corner.
    const String number = IntToStr(col + 1);
    const TSize size = canvas->TextExtent(number);
    const int diameter = std::max(size.cx, size.cy) + 2;
    const TRect circle = Rect(cell.Left, cell.Bottom - diameter, cell.Left + diameter, cell.Bottom);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlue);
    canvas->Pen()->SetColor(clBlue);
    canvas->Ellipse(circle);
    canvas->Font()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(circle.Left + (diameter - size.cx) / 2, circle.Top + (diameter - size.cy) / 2, number);
  }
}
