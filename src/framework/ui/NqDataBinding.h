#pragma once
// What every data-aware control of the framework holds to bind one field of a TNqDataSource:
// the data source, the field name and the control's adapter, which the binding lists with the
// data source while it is bound. The control owns both the binding and the adapter.
#include <functional>

#include "framework/data/NqDataSource.h"
#include "platform/db/DbTypes.h"

class TNqField;

// May rewrite the text on its way from the field to the control (retrieve) or back (store).
using TOnRetrieveField = std::function<void(TObject* sender, String& text)>;
using TOnStoreField = std::function<void(TObject* sender, String& text)>;

class TNqDataBinding {
 public:
  // control: the control that owns the binding; editor: its adapter, alive as long as the
  // binding.
  TNqDataBinding(TComponent* control, TNqDataSourceEditor* editor) : control_(control), editor_(editor) {}
  // Unbinds.
  ~TNqDataBinding() { SetDataSource(nullptr); }
  TNqDataBinding(const TNqDataBinding&) = delete;
  TNqDataBinding& operator=(const TNqDataBinding&) = delete;

  TNqDataSource* DataSource() const { return dataSource_; }
  // Takes the adapter out of the old data source, lists it with the new one and asks to be
  // told when the new one goes away.
  void SetDataSource(TNqDataSource* value);
  const String& DataField() const { return dataField_; }
  void SetDataField(const String& value) { dataField_ = value; }

  // The field named DataField in the data source's dataset; nullptr when the data source, its
  // dataset, the name or the field is missing.
  TNqField* FindDataField() const;
  // FindDataField when its dataset is in edit or insert state; nullptr otherwise.
  TNqField* StorableField() const;
  // The state of the data source's dataset (dsInactive without one).
  TDataSetState DataSetState() const;
  // The data source's dataset is in edit or insert state.
  bool DataSetEditing() const;
  // The data source's AutoStore (False without data source).
  bool AutoStore() const;
  // Marks the data source modified (which fires its OnModified); nothing without one.
  void SetModified();
  // The control's notification: a data source going away leaves the binding.
  void Notification(TComponent* component, TOperation operation);

 private:
  TComponent* control_;
  TNqDataSourceEditor* editor_;
  TNqDataSource* dataSource_ = nullptr;
  String dataField_;
};
