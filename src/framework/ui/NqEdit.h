#pragma once
// The framework's single-line edit bound to one field of a TNqDataSource through its adapter.
#include <memory>

#include "framework/system/NqTypes.h"
#include "framework/ui/NqDataBinding.h"
#include "framework/ui/NqExtraCompo.h"

class TNqEdit;

class TNqEditDataSourceEditor : public TNqDataSourceEditor {
 public:
  DARUZ_CLASS_NAME(TNqEditDataSourceEditor)
  explicit TNqEditDataSourceEditor(TNqEdit* owner) : OwnerEdit(owner) {}
  void RetrieveField() override;
  void StoreField() override;
  TComponent* DataSourceNeedsComponentRef() override;

  TNqEdit* const OwnerEdit;
};

class TNqEdit : public TNqMaskEdit {
 public:
  DARUZ_CLASS_NAME(TNqEdit)
  // Nullable, no data source.
  explicit TNqEdit(TComponent* owner);
  // Unbinds from the data source.
  ~TNqEdit() override;

  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const TNqDataFieldProperty& DataField() const { return binding_.DataField(); }
  void SetDataField(const TNqDataFieldProperty& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }
  // An empty text stores null (True); otherwise 0 into integer and float fields and the empty
  // text into the others.
  bool Nullable() const { return nullable_; }
  void SetNullable(bool value) { nullable_ = value; }
  // The user's wish; the edit is read-only when that or InternalReadOnly is set.
  void SetReadOnly(bool value) override;
  bool InternalReadOnly() const { return internalReadOnly_; }
  void SetInternalReadOnly(bool value);

  // Shows the field's text (empty for null or without field); with a data source the edit is
  // read-only unless its dataset is in edit or insert state.
  void RetrieveField();
  // In edit or insert state only: writes the text into the field.
  void StoreField();
  // Stores the field when the data source's AutoStore is on, then the exit checks; the exit
  // event fires only when they pass.
  void DoExit() override;

  TOnRetrieveField OnRetrieve;
  TOnStoreField OnStore;

 protected:
  // Every change of the text marks the data source modified.
  void Change() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void UpdateReadOnly() { TNqMaskEdit::SetReadOnly(userReadOnly_ || internalReadOnly_); }

  TNqEditDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  bool nullable_ = true;
  bool userReadOnly_ = false;
  bool internalReadOnly_ = false;
};
