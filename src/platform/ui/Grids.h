/*
 * Declares a control holding strings in a grid, five by five at first. The fixed column and row
 * counts are stored without checks or a repaint.
 */
#pragma once
// A grid of text cells.
#include <vector>

#include "platform/ui/Controls.h"

class TStringGrid : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TStringGrid)
  explicit TStringGrid(TComponent* owner);

  int ColCount() const { return colCount_; }
  void SetColCount(int value);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int value);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int value) { fixedCols_ = value; }
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int value) { fixedRows_ = value; }
  // "" outside the grid; writing outside the grid does nothing.
  String Cells(int col, int row) const;
  void SetCells(int col, int row, const String& value);

 private:
  // Must be the only way to change the counts after construction, because cells_ has to hold
  // colCount_ * rowCount_ entries.
  void ResizeCells(int cols, int rows);
  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  std::vector<String> cells_;  // row-major
};
