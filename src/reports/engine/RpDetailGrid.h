#pragma once
// The detail grid: a detail band that prints its records in cells of ColCount columns, row by
// row or column by column, instead of one under another. Each printing fills one cell; the grid
// keeps its own cell position and moves its pager's row only to the bottom of the lowest cell
// printed so far, so whatever prints after it starts below the grid.
//
// Cells are report pixels in the grid's own coordinates; widths in millimetres convert as
// mm x 96 / 25.4, rounded.
#include "reports/engine/RpPagers.h"

enum TRpDetailGridOrganization { goInRows, goInColumns };

class TRpCustomDetailGrid : public TRpCustomBand {
 public:
  DARUZ_CLASS_NAME(TRpCustomDetailGrid)
  explicit TRpCustomDetailGrid(TComponent* owner);

  // Values below 1 become 1. Changing a column setting realigns the children and repaints.
  int ColCount() const { return colCount_; }
  void SetColCount(int value);
  // Millimetres between columns.
  double ColSpacing() const { return colSpacing_; }
  void SetColSpacing(double value);
  // Millimetres; 0 or less shares the grid's width equally.
  double ColWidth() const { return colWidth_; }
  void SetColWidth(double value);
  TRpDetailGridOrganization Organization() const { return organization_; }
  void SetOrganization(TRpDetailGridOrganization value) { organization_ = value; }
  // The cell being filled, 0-based.
  int ColIndex() const { return colIndex_; }
  int RowIndex() const { return rowIndex_; }

  // The cell (col, row) in the grid's coordinates: columns of the computed width side by side
  // with the spacing between them, rows of the grid's height.
  TRect CellRect(int col, int row) const;
  // The room from the current cell's top down to the pager's column footers.
  bool HeightFits(int height, int& room) override;
  // To the next cell: the next column (goInRows, wrapping to the next row) or row.
  void AdvancePagerRow(int width, int height) override;
  // goInColumns: the next column, and a new page past the last; goInRows: a new page in the
  // same column. The cell row starts again at 0.
  void MoveToNextPage() override;
  String BandTypeName() const override { return u"DetailGrid"; }
  void Initialize() override;
  // The first cell (design time).
  TRect PaintRect() const override;

 protected:
  // A grid starting at cell (0, 0) takes its rows from the pager.
  void BeforeSurfaceOpen() override;
  // At the current cell below the grid's top row; the bottom row follows the cell.
  void FixPrintPosition() override;
  // The pager's row goes to the bottom of the lowest cell.
  void AfterSurfaceClose() override;
  void DrawClient() override;

 private:
  // The grid's rows taken from the pager's current row (start, or a page that broke).
  void TakePagerRows();

  int colCount_ = 1;
  double colSpacing_ = 0;
  double colWidth_ = 0;
  TRpDetailGridOrganization organization_ = goInRows;
  int colIndex_ = 0;
  int rowIndex_ = 0;
  int topRow_ = 0;
  int bottomRow_ = 0;
  int pageSerial_ = -1;  // the pager's page the rows were taken on
};

class TRpDetailGrid : public TRpCustomDetailGrid {
 public:
  DARUZ_CLASS_NAME(TRpDetailGrid)
  using TRpCustomDetailGrid::TRpCustomDetailGrid;
  using TRpCustomControl::BeforePrint;
};
