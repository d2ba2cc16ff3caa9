#pragma once
// The data binding of the data-bound report controls (text, aggregate, memo): a field name or
// a formula over a data source that the control does not own. The control forwards its removal
// notices here, so a data source that goes away is forgotten.
#include "platform/Component.h"

class TDataSet;
class TDataSource;
class TField;

class TRpDataBinding {
 public:
  // client: the control; it receives the data source's removal notice.
  explicit TRpDataBinding(TComponent* client) : client_(client) {}
  TRpDataBinding(const TRpDataBinding&) = delete;
  TRpDataBinding& operator=(const TRpDataBinding&) = delete;

  const String& DataField() const { return dataField_; }
  // A non-empty field name empties the formula.
  void SetDataField(const String& value);
  const String& DataFormula() const { return dataFormula_; }
  // A non-empty formula empties the field name.
  void SetDataFormula(const String& value);
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);
  // The data source's dataset, or nullptr.
  TDataSet* DataSet() const;
  // The dataset's field named DataField, or nullptr.
  TField* Field() const;
  // The dataset is there, open and not past its last record.
  bool HasCurrentRecord() const;
  // At design time: the field's display label, or DataField when the field is not found; else
  // "(" + DataFormula + ")"; "" when nothing is bound.
  String DesignText() const;
  // Call from the client's Notification on opRemove.
  void Forget(const TComponent* component);

 private:
  TComponent* client_;
  String dataField_;
  String dataFormula_;
  TDataSource* dataSource_ = nullptr;
};
