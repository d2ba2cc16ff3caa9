/*
 * Keeps a control bound to a field name or a formula, with at most one of the two non-empty, and
 * looks the dataset and the field up again at each call, so no pointer to either is kept.
 */
#include "reports/engine/RpDataBinding.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

void TRpDataBinding::SetDataField(const String& value) {
  dataField_ = value;
  if (!value.empty()) dataFormula_.clear();
}

void TRpDataBinding::SetDataFormula(const String& value) {
  dataFormula_ = value;
  if (!value.empty()) dataField_.clear();
}

void TRpDataBinding::SetDataSource(TDataSource* value) {
  if (value == dataSource_) return;
  // The client's registration moves with the pointer: without it the client would not be told of
  // the source's destruction, and dataSource_ would dangle.
  if (dataSource_) dataSource_->RemoveFreeNotification(client_);
  dataSource_ = value;
  if (value) value->FreeNotification(client_);
}

TDataSet* TRpDataBinding::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

TField* TRpDataBinding::Field() const {
  TDataSet* dataSet = DataSet();
  return dataSet && !dataField_.empty() ? dataSet->FindField(dataField_) : nullptr;
}

bool TRpDataBinding::HasCurrentRecord() const {
  TDataSet* dataSet = DataSet();
  return dataSet && dataSet->Active() && !dataSet->Eof();
}

String TRpDataBinding::DesignText() const {
  if (!dataField_.empty()) {
    TField* field = Field();
    return field ? field->DisplayLabel() : dataField_;
  }
  if (!dataFormula_.empty()) return u"(" + dataFormula_ + u")";
  return String();
}

void TRpDataBinding::Forget(const TComponent* component) {
  if (component == dataSource_) dataSource_ = nullptr;
}
