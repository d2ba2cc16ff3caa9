#pragma once
// TDataSource binds a dataset to data-aware clients; TDataLink is one client's connection to
// a data source. The dataset's data events reach every link of every data source bound to it
// (unless its controls are disabled).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/db/DbTypes.h"

class TDataLink;
class TDataSet;
class TField;

using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

class TDataSource : public TComponent {
 public:
  DARUZ_CLASS_NAME(TDataSource)
  explicit TDataSource(TComponent* owner);
  // Unbinds the dataset and detaches every link.
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  virtual void SetDataSet(TDataSet* dataSet);
  // A disabled data source shows its links an inactive dataset.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Whether links may put the dataset in edit state (True).
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  // The dataset's state as the links see it.
  TDataSetState State() const { return state_; }
  // Edits the dataset when AutoEdit and browsing.
  void Edit();
  int LinkCount() const { return static_cast<int>(links_.size()); }

  // Fired when State changes.
  TNotifyEvent OnStateChange;
  // Fired when a field (field set) or the record or record set (field nullptr) changes.
  TDataChangeEvent OnDataChange;
  // Fired when the dataset asks the links to store their values.
  TNotifyEvent OnUpdateData;

 protected:
  // A data event of the bound dataset.
  virtual void DataEvent(TDataEvent event, std::intptr_t info);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);
  void UpdateState();

  TDataSet* dataSet_ = nullptr;
  std::vector<TDataLink*> links_;
  bool enabled_ = true;
  bool autoEdit_ = true;
  TDataSetState state_ = TDataSetState::dsInactive;
};

class TDataLink : public TObject {
 public:
  DARUZ_CLASS_NAME(TDataLink)
  TDataLink() = default;
  // Leaves its data source.
  ~TDataLink() override;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* dataSource);
  TDataSet* DataSet() const;
  // The data source shows an open dataset.
  bool Active() const { return active_; }
  // The dataset is in edit or insert state.
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // Asks the data source to edit the dataset; true when the dataset is then editing.
  bool Edit();
  // Makes this link store its values (UpdateData) now.
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int distance);
  virtual void EditingChanged() {}
  virtual void FocusControl(TField* field);
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* field);
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, std::intptr_t info);
  void UpdateState();

  TDataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
};
