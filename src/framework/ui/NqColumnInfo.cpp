/*
 * Remembers and restores the layout of a grid's columns. GetColumns builds one entry per column,
 * and each entry registers itself with the list, which deletes it later. Entries hold a field name
 * instead of a column pointer and look the column up on each use, so they survive columns being
 * rebuilt.
 */
#include "framework/ui/NqColumnInfo.h"

#include <algorithm>

#include "platform/Strings.h"
#include "framework/ui/DBGrids.h"

// ---- TCdColumnInfo

TCdColumnInfo::TCdColumnInfo(TCdColumnInfoList* list, const TColumn* column)
    : list_(list), fieldName_(column->FieldName()) {
  list_->items_.push_back(this);
  SetAsDefault();
}

// Changes the list's vector, so entries must not be deleted inside a loop over items_.
TCdColumnInfo::~TCdColumnInfo() { std::erase(list_->items_, this); }

TColumn* TCdColumnInfo::FindColumn() const {
  TDBGridColumns* columns = list_->Grid()->Columns();
  for (int i = 0; i < columns->Count(); ++i)
    if (AnsiSameText(columns->Items(i)->FieldName(), fieldName_)) return columns->Items(i);
  return nullptr;
}

// If the column is gone, the designed values stay and the stored ones fall back to them.
void TCdColumnInfo::SetAsDefault() {
  if (TColumn* column = FindColumn()) {
    designedIndex_ = column->Index();
    designedVisible_ = column->Visible();
    designedWidth_ = column->Width();
  }
  storedIndex_ = designedIndex_;
  storedVisible_ = designedVisible_;
  storedWidth_ = designedWidth_;
}

void TCdColumnInfo::Store() {
  TColumn* column = FindColumn();
  if (column == nullptr) return;
  storedIndex_ = column->Index();
  storedVisible_ = column->Visible();
  storedWidth_ = column->Width();
}

void TCdColumnInfo::Retrieve() { Apply(storedIndex_, storedVisible_, storedWidth_); }

void TCdColumnInfo::RevertToDefault() { Apply(designedIndex_, designedVisible_, designedWidth_); }

void TCdColumnInfo::Apply(int index, bool visible, int width) const {
  TColumn* column = FindColumn();
  if (column == nullptr) return;
  // The grid may have fewer columns than when the index was taken: index 5 among 4 columns becomes
  // 3.
  column->SetIndex(std::min(index, column->Collection()->Count() - 1));
  column->SetVisible(visible);
  column->SetWidth(width);
}

// ---- TCdColumnInfoList

TCdColumnInfoList::~TCdColumnInfoList() { Clear(); }

TCdColumnInfo* TCdColumnInfoList::InfoByField(const String& fieldName) const {
  for (TCdColumnInfo* info : items_)
    if (AnsiSameText(info->FieldName(), fieldName)) return info;
  return nullptr;
}

TCdColumnInfo* TCdColumnInfoList::InfoByColumn(const TColumn* column) const {
  // Columns without field all have an empty name and would otherwise match each other's entries.
  if (column == nullptr || column->FieldName().empty()) return nullptr;
  return InfoByField(column->FieldName());
}

void TCdColumnInfoList::RemoveField(const String& fieldName) { delete InfoByField(fieldName); }

void TCdColumnInfoList::Clear() {
  // Each entry takes itself out of the list.
  while (!items_.empty()) delete items_.back();
}

void TCdColumnInfoList::GetColumns() {
  Clear();
  TDBGridColumns* columns = grid_->Columns();
  for (int i = 0; i < columns->Count(); ++i) new TCdColumnInfo(this, columns->Items(i));
}

void TCdColumnInfoList::SetAsDefault() {
  for (TCdColumnInfo* info : items_) info->SetAsDefault();
}

void TCdColumnInfoList::Store() {
  for (TCdColumnInfo* info : items_) info->Store();
}

// Going left to right keeps placed columns in place. From C, A, B with design A, B, C: A moves to
// 0, giving A, C, B, then B to 1, giving A, B, C.
void TCdColumnInfoList::RevertToDefault() {
  for (TCdColumnInfo* info : items_) info->RevertToDefault();
}
