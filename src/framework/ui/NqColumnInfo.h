#pragma once
// The remembered layout of a grid's columns, one entry per column keyed by its field name:
// the designed layout (index, visibility, width) and a stored one. The data-aware grid keeps
// such a list to carry its layout across a close and reopen of its dataset.
#include <vector>

#include "platform/Object.h"

class TColumn;
class TCustomDBGrid;
class TCdColumnInfoList;

class TCdColumnInfo : public TObject {
 public:
  DARUZ_CLASS_NAME(TCdColumnInfo)
  // Takes the column's field name, joins list (which owns it from then on) and takes the
  // column's current layout as designed and as stored.
  TCdColumnInfo(TCdColumnInfoList* list, const TColumn* column);
  // Leaves its list.
  ~TCdColumnInfo() override;
  TCdColumnInfo(const TCdColumnInfo&) = delete;
  TCdColumnInfo& operator=(const TCdColumnInfo&) = delete;

  TCdColumnInfoList* List() const { return list_; }
  // Empty for a column without field.
  const String& FieldName() const { return fieldName_; }
  // The grid's first column whose field name equals FieldName (ignoring case); nullptr when none.
  TColumn* FindColumn() const;
  // Designed and stored values := the found column's index, visibility and width.
  void SetAsDefault();
  // Stored values := the found column's.
  void Store();
  // Apply the stored (designed) values to the found column: index (at most the last
  // position), visibility, width.
  void Retrieve();
  void RevertToDefault();

  int DesignedIndex() const { return designedIndex_; }
  bool DesignedVisible() const { return designedVisible_; }
  int DesignedWidth() const { return designedWidth_; }
  int StoredIndex() const { return storedIndex_; }
  bool StoredVisible() const { return storedVisible_; }
  int StoredWidth() const { return storedWidth_; }

 private:
  void Apply(int index, bool visible, int width) const;

  TCdColumnInfoList* list_;
  String fieldName_;
  int designedIndex_ = 0;
  bool designedVisible_ = true;
  int designedWidth_ = 0;
  int storedIndex_ = 0;
  bool storedVisible_ = true;
  int storedWidth_ = 0;
};

class TCdColumnInfoList : public TObject {
 public:
  DARUZ_CLASS_NAME(TCdColumnInfoList)
  explicit TCdColumnInfoList(TCustomDBGrid* grid) : grid_(grid) {}
  // Frees every entry.
  ~TCdColumnInfoList() override;
  TCdColumnInfoList(const TCdColumnInfoList&) = delete;
  TCdColumnInfoList& operator=(const TCdColumnInfoList&) = delete;

  TCustomDBGrid* Grid() const { return grid_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TCdColumnInfo* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // By field name, ignoring case; nullptr when none.
  TCdColumnInfo* InfoByField(const String& fieldName) const;
  // By the column's field name; nullptr for a column without field.
  TCdColumnInfo* InfoByColumn(const TColumn* column) const;
  // Frees the entry of that field (nothing when none).
  void RemoveField(const String& fieldName);
  void Clear();
  // Clear, then one entry per column of the grid, in column order.
  void GetColumns();
  void SetAsDefault();
  void Store();
  // Each entry in list order, so the columns end up at their remembered positions.
  void RevertToDefault();

 private:
  friend class TCdColumnInfo;
  TCustomDBGrid* grid_;
  std::vector<TCdColumnInfo*> items_;  // owned
};
