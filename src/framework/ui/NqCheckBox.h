#pragma once
// The framework's check box: the texts it stands for when checked and unchecked, and a
// read-only state (the user's wish or the data binding's flag) that disables it. Bound to a
// TNqDataSource it shows and stores one field through its adapter.
#include "platform/ui/StdCtrls.h"
#include "framework/ui/NqDataBinding.h"

class TNqCheckBox;

class TNqCheckBoxDataSourceEditor : public TNqDataSourceEditor {
 public:
  DARUZ_CLASS_NAME(TNqCheckBoxDataSourceEditor)
  explicit TNqCheckBoxDataSourceEditor(TNqCheckBox* owner) : OwnerCheckBox(owner) {}
  void RetrieveField() override;
  void StoreField() override;
  TComponent* DataSourceNeedsComponentRef() override;

  TNqCheckBox* const OwnerCheckBox;
};

class TNqCheckBox : public TCustomCheckBox {
 public:
  DARUZ_CLASS_NAME(TNqCheckBox)
  // Not read-only, no data source, values "True" and "False".
  explicit TNqCheckBox(TComponent* owner);
  // Unbinds from the data source.
  ~TNqCheckBox() override;

  // May hold several values separated by ";", all of which read as checked.
  const String& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const String& value) { valueChecked_ = value; }
  const String& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const String& value) { valueUnchecked_ = value; }
  // Enabled is kept at not (ReadOnly or InternalReadOnly).
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool InternalReadOnly() const { return internalReadOnly_; }
  void SetInternalReadOnly(bool value);

  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const String& DataField() const { return binding_.DataField(); }
  void SetDataField(const String& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }

  // Checked when the field's text (empty for null or without field) is one of the values of
  // ValueChecked, ignoring case; with a data source the box is read-only unless its dataset is
  // in edit or insert state.
  void RetrieveField();
  // In edit or insert state only: ValueChecked or ValueUnchecked, whole, into the field.
  void StoreField();
  // Stores the field when the data source's AutoStore is on, then the exit checks; the exit
  // event fires only when they pass.
  void DoExit() override;
  // The arrow keys besides the platform's answer.
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;

  TOnRetrieveField OnRetrieve;
  TOnStoreField OnStore;

 protected:
  // Ignored while read-only; an accepted toggle marks the data source modified.
  void Toggle() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void UpdateEnabled() { SetEnabled(!(readOnly_ || internalReadOnly_)); }

  TNqCheckBoxDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  String valueChecked_ = u"True";
  String valueUnchecked_ = u"False";
  bool readOnly_ = false;
  bool internalReadOnly_ = false;
};
