#pragma once
// A headless data-aware grid: columns that show the fields of the dataset its data source
// binds. Without columns of its own (default state) the grid makes one column per field
// whenever the dataset becomes active and drops them when it closes; columns added by code
// (customized state) stay and find their field by name. Nothing is drawn: the grid keeps the
// column layout (order, titles, widths, visibility) that the framework's grid works on.
#include <memory>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"

class TCustomDBGrid;
class TDBGridColumns;
class TField;

enum TDBGridColumnsState { csDefault, csCustomized };

// The grid's options (a set of bits).
enum TDBGridOption : unsigned {
  dgEditing = 1u << 0,
  dgTitles = 1u << 1,
  dgIndicator = 1u << 2,
  dgColumnResize = 1u << 3,
  dgColLines = 1u << 4,
  dgRowLines = 1u << 5,
  dgTabs = 1u << 6,
  dgRowSelect = 1u << 7,
  dgAlwaysShowSelection = 1u << 8,
  dgConfirmDelete = 1u << 9,
  dgCancelOnExit = 1u << 10,
  dgMultiSelect = 1u << 11,
};
using TDBGridOptions = unsigned;

class TColumn : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TColumn)
  // Use TDBGridColumns::Add: the collection owns its columns.
  explicit TColumn(TDBGridColumns* collection) : collection_(collection) {}

  TDBGridColumns* Collection() const { return collection_; }
  TCustomDBGrid* Grid() const;

  const String& FieldName() const { return fieldName_; }
  void SetFieldName(const String& value) { fieldName_ = value; }
  // The field of that name (ignoring case) in the grid's dataset; nullptr without one.
  TField* Field() const;
  // The assigned caption, else the field's display label, else the field name.
  String Title() const;
  void SetTitle(const String& value);
  // In pixels: the assigned width, else DefaultWidth.
  int Width() const;
  void SetWidth(int value);
  // The assigned value, else the field's Visible (True without a field).
  bool Visible() const;
  void SetVisible(bool value);
  // The position in the collection (0-based).
  int Index() const;
  // Moves the column to value, clamped to the collection's bounds.
  void SetIndex(int value);
  // The field's display width in digits of the grid's font plus 4 pixels; 64 without field.
  int DefaultWidth() const;

 private:
  TDBGridColumns* collection_;
  String fieldName_;
  String title_;
  bool titleAssigned_ = false;
  int width_ = 0;
  bool widthAssigned_ = false;
  bool visible_ = true;
  bool visibleAssigned_ = false;
};

class TDBGridColumns {
 public:
  explicit TDBGridColumns(TCustomDBGrid* grid) : grid_(grid) {}
  TDBGridColumns(const TDBGridColumns&) = delete;
  TDBGridColumns& operator=(const TDBGridColumns&) = delete;

  TCustomDBGrid* Grid() const { return grid_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError "List index out of bounds (%d)" outside the collection.
  TColumn* Items(int index) const;
  int IndexOf(const TColumn* column) const;
  // A new column at the end; the collection becomes customized.
  TColumn* Add();
  void Delete(int index);
  void Clear() { items_.clear(); }
  // Moves a column; both indexes must lie in the collection (clamped otherwise).
  void Move(int curIndex, int newIndex);
  TDBGridColumnsState State() const { return state_; }
  // Back to default: the columns follow the dataset's fields again.
  void SetState(TDBGridColumnsState value);
  // One column per field of the grid's dataset, in field order (none without an active
  // dataset); the collection is in default state afterwards.
  void RebuildColumns();

 private:
  TCustomDBGrid* grid_;
  std::vector<std::unique_ptr<TColumn>> items_;
  TDBGridColumnsState state_ = csDefault;
};

class TCustomDBGrid : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TCustomDBGrid)
  explicit TCustomDBGrid(TComponent* owner);
  ~TCustomDBGrid() override;

  TDataSource* DataSource() const;
  // Binds the grid to value (nullptr unbinds) and asks to be told when it goes away.
  virtual void SetDataSource(TDataSource* value);
  // The dataset the data source binds; nullptr without one.
  TDataSet* DataSet() const;
  // True while the data source shows an active dataset.
  bool DataLinkActive() const;
  TDBGridColumns* Columns() const { return columns_.get(); }
  // Default columns are rebuilt from the active dataset's fields (dropped when it is not
  // active); customized columns are kept as they are.
  void LayoutChanged();

  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions value);
  // The selected column's index (0-based; 0 when there are no columns). Setting it clamps to
  // the columns and tells ColEnter when it changed.
  int SelectedIndex() const;
  void SetSelectedIndex(int value);
  // The selected column's field; nullptr without one.
  TField* SelectedField() const;
  // Selects the first column showing field (nothing when none does).
  void SetSelectedField(TField* field);
  // Pixel height of a data row and of the title row.
  int DefaultRowHeight() const { return 18; }
  // The rectangle of the selected cell in the current row, in client coordinates (the current
  // row drawn at its record number, the last row when past the visible rows).
  TRect SelectedCellRect() const;
  // Client rectangle of column index in the title row.
  TRect TitleCellRect(int index) const;
  // The column index at client x (-1 outside the columns).
  int ColumnAtX(int x) const;

  // Left and Right select the neighbouring visible column, Up and Down move the record.
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;
  bool WantsChars() const override { return true; }

 protected:
  // The data source started or stopped showing an active dataset.
  virtual void LinkActiveChanged(bool active);
  // The selection moved to another column.
  virtual void ColEnter() {}
  // The dataset moved to another record.
  virtual void Scrolled() {}
  void Notification(TComponent* component, TOperation operation) override;

 private:
  class TGridDataLink;
  int ColumnLeft(int index) const;
  std::unique_ptr<TGridDataLink> dataLink_;
  std::unique_ptr<TDBGridColumns> columns_;
  TDBGridOptions options_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                            dgTabs | dgConfirmDelete | dgCancelOnExit;
  int selectedIndex_ = 0;
};
