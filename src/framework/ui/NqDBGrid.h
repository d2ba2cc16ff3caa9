#pragma once
// The framework's data grid. Bound to a TNqDataSource it hears the dataset's close and open
// (to carry its column layout across them) and, with automatic check marks, every computation
// of the calculated fields (to show whether the current record is checked).
#include <memory>
#include <vector>

#include "framework/data/NqDataSource.h"
#include "framework/system/NqObserver.h"
#include "platform/db/DbTypes.h"
#include "framework/ui/DBGrids.h"

class TCdColumnInfoList;
class TNqDataSet;

// One text per key field, in the order of the key field names: name, "=", value as text.
using TKeyValueArray = std::vector<String>;

// The check-mark column of the grid: a Boolean calculated field that shows whether the
// record, identified by its key fields, is in the grid's checked list.
class TAutoCheck : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TAutoCheck)
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Name of the dataset's Boolean calculated field that shows the mark.
  const String& CheckField() const { return checkField_; }
  void SetCheckField(const String& value);
  // Names of the fields that identify a record, separated by ";".
  const String& KeyFields() const { return keyFields_; }
  void SetKeyFields(const String& value);
  // Copies the three values from another TAutoCheck.
  void Assign(TPersistent* source) override;

  // Fired after every change (the grid registers or removes its observer).
  TNotifyEvent OnChange;

 private:
  void Changed() { FireEvent(OnChange, this); }
  bool enabled_ = false;
  String checkField_;
  String keyFields_;
};

class TCheckItem : public TObject {
 public:
  DARUZ_CLASS_NAME(TCheckItem)
  TCheckItem(TKeyValueArray keyValues, TBookmark bookmark)
      : KeyValues(std::move(keyValues)), Bookmark(std::move(bookmark)) {}
  // Same number of entries, each equal to the one at its position ignoring case.
  bool Equals(const TKeyValueArray& keyValues) const;

  TKeyValueArray KeyValues;
  TBookmark Bookmark;
};

// The checked records; owns its items.
class TCheckItemList : public TObject {
 public:
  DARUZ_CLASS_NAME(TCheckItemList)
  int Count() const { return static_cast<int>(items_.size()); }
  TCheckItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
  // The new item's index.
  int Add(const TKeyValueArray& keyValues, const TBookmark& bookmark);
  void Delete(int index);
  void Clear() { items_.clear(); }
  // The first item equal to keyValues; -1 when none.
  int IndexOfKeyValue(const TKeyValueArray& keyValues) const;

 private:
  std::vector<std::unique_ptr<TCheckItem>> items_;
};

class TNqDBGrid : public TCustomDBGrid, public TNqDataSourceNotifyListener {
 public:
  DARUZ_CLASS_NAME(TNqDBGrid)
  explicit TNqDBGrid(TComponent* owner);
  // Leaves its data source's notify list and its dataset's observers.
  ~TNqDBGrid() override;

  // Besides the binding: a TNqDataSource gets the grid in its notify list (the old one loses
  // it), and the calculation observer follows.
  void SetDataSource(TDataSource* value) override;
  // The data source when it is a TNqDataSource; nullptr otherwise.
  TNqDataSource* NqDataSource() const;

  TAutoCheck* AutoCheck() const { return autoCheck_.get(); }
  // Copies the values (the observer registration follows them).
  void SetAutoCheck(TAutoCheck* value) { autoCheck_->Assign(value); }
  // Restore the column layout after the dataset reopens (True).
  bool RestoreCols() const { return restoreCols_; }
  void SetRestoreCols(bool value) { restoreCols_ = value; }
  TCheckItemList* CheckedList() const { return checkedList_.get(); }
  // The layout saved when the dataset last closed and not yet restored; nullptr when none.
  TCdColumnInfoList* SavedLayout() const { return savedLayout_.get(); }

  // deBeforeClose: the current column layout becomes the saved one. deAfterOpen: with a saved
  // layout and RestoreCols, the columns are rebuilt, reverted to it and the saved layout
  // dropped.
  void EventTriggered(TNqDataSetEvent event, TNqDataSet* sender) override;
  // The key values of the current record (AutoCheck's KeyFields of the bound dataset).
  TKeyValueArray KeyValues() const;
  // Sets AutoCheck's CheckField to whether the current record is in CheckedList.
  void UpdateCheck();
  // The "CalculateFields" observer: UpdateCheck for the bound dataset's notifications.
  void CalcFields(TNqNotification& notification);

 protected:
  void LinkActiveChanged(bool active) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The dataset whose "CalculateFields" the grid should hear: the TNqDataSource's dataset
  // while check marks are enabled; nullptr otherwise.
  TNqDataSet* WantedCalcDataSet() const;
  // Moves the observer registration to WantedCalcDataSet.
  void UpdateCalcFieldsObserver();
  void SaveLayout();
  void RestoreLayout();

  std::unique_ptr<TAutoCheck> autoCheck_;
  std::unique_ptr<TCheckItemList> checkedList_;
  std::unique_ptr<TCdColumnInfoList> savedLayout_;
  bool restoreCols_ = true;
  // The dataset the observer is registered with (told when it goes away); nullptr when none.
  TNqDataSet* calcDataSet_ = nullptr;
};
