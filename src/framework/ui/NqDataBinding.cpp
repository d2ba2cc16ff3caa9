/*
 * Ties one control's adapter to a data source and looks the bound field up on demand.
 * SetDataSource keeps the adapter's listing and the free notification in step, and both the
 * destructor and Notification unbind through it. The field pointer is not cached, so a changed
 * name, dataset or state counts from the next call on.
 */
#include "framework/ui/NqDataBinding.h"

#include "framework/data/NqDataSet.h"
#include "framework/data/NqField.h"

namespace {
bool IsEditingState(TDataSetState state) { return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert; }
}  // namespace

void TNqDataBinding::SetDataSource(TNqDataSource* value) {
  if (value == dataSource_) return;
  if (dataSource_ != nullptr) {
    dataSource_->RemoveEditor(editor_);
    control_->RemoveFreeNotification(dataSource_);
  }
  dataSource_ = value;
  if (value != nullptr) {
    value->AddEditor(editor_);
    value->FreeNotification(control_);
  }
}

TNqField* TNqDataBinding::FindDataField() const {
  if (dataSource_ == nullptr || dataSource_->DataSet() == nullptr || dataField_.empty()) return nullptr;
  return dataSource_->DataSet()->FindField(dataField_);
}

TNqField* TNqDataBinding::StorableField() const {
  TNqField* field = FindDataField();
  if (field == nullptr || field->DataSet() == nullptr || !IsEditingState(field->DataSet()->State())) return nullptr;
  return field;
}

TDataSetState TNqDataBinding::DataSetState() const {
  if (dataSource_ == nullptr || dataSource_->DataSet() == nullptr) return TDataSetState::dsInactive;
  return dataSource_->DataSet()->State();
}

bool TNqDataBinding::DataSetEditing() const { return IsEditingState(DataSetState()); }

bool TNqDataBinding::AutoStore() const { return dataSource_ != nullptr && dataSource_->AutoStore(); }

void TNqDataBinding::SetModified() {
  if (dataSource_ != nullptr) dataSource_->SetModified(true);
}

void TNqDataBinding::Notification(TComponent* component, TOperation operation) {
  // SetDataSource still calls RemoveEditor on the departing source, so this has to run before that
  // object is destroyed.
  if (operation == opRemove && component != nullptr && component == dataSource_) SetDataSource(nullptr);
}
