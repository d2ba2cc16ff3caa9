#pragma once
// The data binding of the data-bound report controls (text, aggregate, memo): a field name or
// a formula over a data source that the control does not own. The control forwards its removal
// notices here, so a data source that goes away is forgotten.
#include "platform/Component.h"
#include "platform/Object.h"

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

// A report control class (Base) with the data-binding properties; every write rebuilds the
// caption.
template <class Base>
class TRpDataBound : public Base {
 public:
  using Base::Base;

  // A non-empty DataField empties DataFormula and the reverse.
  const String& DataField() const { return binding_.DataField(); }
  void SetDataField(const String& value) {
    binding_.SetDataField(value);
    this->RefreshCaption();
  }
  const String& DataFormula() const { return binding_.DataFormula(); }
  void SetDataFormula(const String& value) {
    binding_.SetDataFormula(value);
    this->RefreshCaption();
  }
  // Not owned; forgotten when it is destroyed.
  TDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TDataSource* value) {
    if (value == binding_.DataSource()) return;
    binding_.SetDataSource(value);
    this->RefreshCaption();
  }
  // The data source's dataset, or nullptr.
  TDataSet* DataSet() const { return binding_.DataSet(); }
  // The dataset's field named DataField, or nullptr.
  TField* Field() const { return binding_.Field(); }

 protected:
  const TRpDataBinding& Binding() const { return binding_; }
  void Notification(TComponent* component, TOperation operation) override {
    Base::Notification(component, operation);
    if (operation == opRemove) binding_.Forget(component);
  }

 private:
  TRpDataBinding binding_{this};
};
