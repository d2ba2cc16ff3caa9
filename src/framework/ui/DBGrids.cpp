#include "framework/ui/DBGrids.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

// ---- TColumn

TCustomDBGrid* TColumn::Grid() const { return collection_->Grid(); }

TField* TColumn::Field() const {
  TDataSet* dataSet = Grid()->DataSet();
  if (dataSet == nullptr || fieldName_.empty()) return nullptr;
  return dataSet->FindField(fieldName_);
}

String TColumn::Title() const {
  if (titleAssigned_) return title_;
  if (TField* field = Field()) return field->DisplayLabel();
  return fieldName_;
}

void TColumn::SetTitle(const String& value) {
  title_ = value;
  titleAssigned_ = true;
}

int TColumn::Width() const { return widthAssigned_ ? width_ : DefaultWidth(); }

void TColumn::SetWidth(int value) {
  width_ = value;
  widthAssigned_ = true;
}

bool TColumn::Visible() const {
  if (visibleAssigned_) return visible_;
  TField* field = Field();
  return field == nullptr || field->Visible();
}

void TColumn::SetVisible(bool value) {
  visible_ = value;
  visibleAssigned_ = true;
}

int TColumn::Index() const { return collection_->IndexOf(this); }

void TColumn::SetIndex(int value) { collection_->Move(Index(), value); }

int TColumn::DefaultWidth() const {
  TField* field = Field();
  if (field == nullptr) return 64;
  return field->DisplayWidth() * Grid()->Canvas()->TextWidth(u"0") + 4;
}

// ---- TDBGridColumns

TColumn* TDBGridColumns::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(u"List index out of bounds (%d)", {index});
  return items_[static_cast<std::size_t>(index)].get();
}

int TDBGridColumns::IndexOf(const TColumn* column) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].get() == column) return i;
  return -1;
}

TColumn* TDBGridColumns::Add() {
  if (state_ == csDefault) {
    // The first column of one's own replaces the columns that followed the dataset.
    items_.clear();
    state_ = csCustomized;
  }
  items_.push_back(std::make_unique<TColumn>(this));
  return items_.back().get();
}

void TDBGridColumns::Delete(int index) {
  Items(index);
  items_.erase(items_.begin() + index);
}

void TDBGridColumns::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= Count()) return;
  newIndex = std::clamp(newIndex, 0, Count() - 1);
  if (newIndex == curIndex) return;
  std::unique_ptr<TColumn> column = std::move(items_[static_cast<std::size_t>(curIndex)]);
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, std::move(column));
}

void TDBGridColumns::SetState(TDBGridColumnsState value) {
  if (value == state_) return;
  if (value == csDefault) {
    RebuildColumns();
  } else {
    state_ = csCustomized;
  }
}

void TDBGridColumns::RebuildColumns() {
  items_.clear();
  state_ = csDefault;
  TDataSet* dataSet = grid_->DataSet();
  if (dataSet == nullptr || !grid_->DataLinkActive()) return;
  for (TField* field : dataSet->Fields()) {
    items_.push_back(std::make_unique<TColumn>(this));
    items_.back()->SetFieldName(field->FieldName());
  }
}

// ---- TCustomDBGrid

class TCustomDBGrid::TGridDataLink : public TDataLink {
 public:
  explicit TGridDataLink(TCustomDBGrid* grid) : grid_(grid) {}

 protected:
  void ActiveChanged() override { grid_->LinkActiveChanged(Active()); }
  void LayoutChanged() override { grid_->LayoutChanged(); }
  void DataSetScrolled(int distance) override {
    TDataLink::DataSetScrolled(distance);
    if (distance != 0) grid_->Scrolled();
  }

 private:
  TCustomDBGrid* grid_;
};

TCustomDBGrid::TCustomDBGrid(TComponent* owner)
    : TCustomControl(owner),
      dataLink_(std::make_unique<TGridDataLink>(this)),
      columns_(std::make_unique<TDBGridColumns>(this)) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 320, 120);
}

TCustomDBGrid::~TCustomDBGrid() {
  // The link calls back into the grid: it goes first.
  dataLink_.reset();
}

TDataSource* TCustomDBGrid::DataSource() const { return dataLink_->DataSource(); }

void TCustomDBGrid::SetDataSource(TDataSource* value) {
  TDataSource* old = DataSource();
  if (value == old) return;
  if (old != nullptr) RemoveFreeNotification(old);
  dataLink_->SetDataSource(value);
  if (value != nullptr) value->FreeNotification(this);
  LayoutChanged();
}

TDataSet* TCustomDBGrid::DataSet() const { return dataLink_->DataSet(); }

bool TCustomDBGrid::DataLinkActive() const { return dataLink_->Active(); }

void TCustomDBGrid::LayoutChanged() {
  if (columns_->State() == csDefault) columns_->RebuildColumns();
  Invalidate();
}

void TCustomDBGrid::LinkActiveChanged(bool) { LayoutChanged(); }

void TCustomDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component != nullptr && component == DataSource()) SetDataSource(nullptr);
}

void TCustomDBGrid::SetOptions(TDBGridOptions value) {
  options_ = value;
  Invalidate();
}

int TCustomDBGrid::SelectedIndex() const {
  if (columns_->Count() == 0) return 0;
  return std::clamp(selectedIndex_, 0, columns_->Count() - 1);
}

void TCustomDBGrid::SetSelectedIndex(int value) {
  const int old = SelectedIndex();
  selectedIndex_ = columns_->Count() == 0 ? 0 : std::clamp(value, 0, columns_->Count() - 1);
  if (selectedIndex_ != old) {
    Invalidate();
    ColEnter();
  }
}

TField* TCustomDBGrid::SelectedField() const {
  if (columns_->Count() == 0) return nullptr;
  return columns_->Items(SelectedIndex())->Field();
}

void TCustomDBGrid::SetSelectedField(TField* field) {
  if (field == nullptr) return;
  for (int i = 0; i < columns_->Count(); ++i)
    if (columns_->Items(i)->Field() == field) return SetSelectedIndex(i);
}

int TCustomDBGrid::ColumnLeft(int index) const {
  int x = (options_ & dgIndicator) != 0 ? 11 : 0;
  for (int i = 0; i < index && i < columns_->Count(); ++i)
    if (columns_->Items(i)->Visible()) x += columns_->Items(i)->Width() + 1;
  return x;
}

TRect TCustomDBGrid::TitleCellRect(int index) const {
  const int left = ColumnLeft(index);
  const int width = index >= 0 && index < columns_->Count() ? columns_->Items(index)->Width() : 0;
  return Rect(left, 0, left + width, DefaultRowHeight());
}

TRect TCustomDBGrid::SelectedCellRect() const {
  const int titles = (options_ & dgTitles) != 0 ? DefaultRowHeight() + 1 : 0;
  const int visibleRows = std::max(1, (Height() - titles) / (DefaultRowHeight() + 1));
  int row = 0;
  if (TDataSet* dataSet = DataSet(); dataSet != nullptr && dataSet->Active())
    row = std::clamp(dataSet->RecNo() - 1, 0, visibleRows - 1);
  const TRect title = TitleCellRect(SelectedIndex());
  const int top = titles + row * (DefaultRowHeight() + 1);
  return Rect(title.Left, top, title.Right, top + DefaultRowHeight());
}

int TCustomDBGrid::ColumnAtX(int x) const {
  for (int i = 0; i < columns_->Count(); ++i) {
    if (!columns_->Items(i)->Visible()) continue;
    const TRect r = TitleCellRect(i);
    if (x >= r.Left && x < r.Right) return i;
  }
  return -1;
}

void TCustomDBGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0 || shift != 0) return;
  TDataSet* dataSet = DataLinkActive() ? DataSet() : nullptr;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      const int step = key == VK_LEFT ? -1 : 1;
      for (int i = SelectedIndex() + step; i >= 0 && i < columns_->Count(); i += step)
        if (columns_->Items(i)->Visible()) {
          SetSelectedIndex(i);
          break;
        }
      key = 0;
      break;
    }
    case VK_UP:
      if (dataSet != nullptr) dataSet->Prior();
      key = 0;
      break;
    case VK_DOWN:
      if (dataSet != nullptr) dataSet->Next();
      key = 0;
      break;
    default:
      break;
  }
}

bool TCustomDBGrid::WantsKey(std::uint16_t key, TShiftState shift) const {
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) return true;
  return TCustomControl::WantsKey(key, shift);
}
