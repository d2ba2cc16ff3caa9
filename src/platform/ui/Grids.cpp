/*
 * Keeps the grid's text in one flat vector and repaints after changes. Reads and writes outside
 * the grid are filtered out before an index is computed, and both count setters go through
 * ResizeCells.
 */
#include "platform/ui/Grids.h"

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 320, 120);
  cells_.resize(static_cast<std::size_t>(colCount_ * rowCount_));
}

void TStringGrid::SetColCount(int value) { ResizeCells(value < 1 ? 1 : value, rowCount_); }

void TStringGrid::SetRowCount(int value) { ResizeCells(colCount_, value < 1 ? 1 : value); }

void TStringGrid::ResizeCells(int cols, int rows) {
  // Cells move to a new vector because their index depends on the column count: going from 5 to 3
  // columns moves (1, 2) from 11 to 7. Cells cut off are lost.
  std::vector<String> cells(static_cast<std::size_t>(cols * rows));
  for (int r = 0; r < std::min(rows, rowCount_); ++r)
    for (int c = 0; c < std::min(cols, colCount_); ++c)
      cells[static_cast<std::size_t>(r * cols + c)] = std::move(cells_[static_cast<std::size_t>(r * colCount_ + c)]);
  cells_ = std::move(cells);
  colCount_ = cols;
  rowCount_ = rows;
  Invalidate();
}

String TStringGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return String();
  return cells_[static_cast<std::size_t>(row * colCount_ + col)];
}

void TStringGrid::SetCells(int col, int row, const String& value) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  cells_[static_cast<std::size_t>(row * colCount_ + col)] = value;
  Invalidate();
}
