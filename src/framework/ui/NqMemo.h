#pragma once
// The framework's memo. Its read-only state combines the user's wish (ReadOnly) and the data
// binding's flag (InternalReadOnly). Bound to a TNqDataSource it shows and stores one field
// through its adapter.
#include "framework/system/NqTypes.h"
#include "platform/ui/StdCtrls.h"
#include "framework/ui/NqDataBinding.h"

class TNqMemo;

class TNqMemoDataSourceEditor : public TNqDataSourceEditor {
 public:
  DARUZ_CLASS_NAME(TNqMemoDataSourceEditor)
  explicit TNqMemoDataSourceEditor(TNqMemo* owner) : OwnerMemo(owner) {}
  void RetrieveField() override;
  void StoreField() override;
  TComponent* DataSourceNeedsComponentRef() override;

  TNqMemo* const OwnerMemo;
};

class TNqMemo : public TCustomMemo {
 public:
  DARUZ_CLASS_NAME(TNqMemo)
  // Not read-only, no data source, disabled colour clBtnFace.
  explicit TNqMemo(TComponent* owner);
  // Unbinds from the data source.
  ~TNqMemo() override;

  // Stores the user's wish; the memo is read-only when that or the internal flag is set.
  void SetReadOnly(bool value) override;
  bool UserReadOnly() const { return userReadOnly_; }
  bool InternalReadOnly() const { return internalReadOnly_; }
  void SetInternalReadOnly(bool value);
  TColor DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(TColor value) { disabledColor_ = value; }

  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const String& DataField() const { return binding_.DataField(); }
  void SetDataField(const String& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }

  // The lines become the field's text (empty for null or without field); with a data source
  // the memo is read-only unless its dataset is in edit or insert state.
  void RetrieveField();
  // In edit or insert state only: all lines as one text into the field.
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
  void UpdateReadOnly() { TCustomMemo::SetReadOnly(userReadOnly_ || internalReadOnly_); }

  TNqMemoDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  bool userReadOnly_ = false;
  bool internalReadOnly_ = false;
  TColor disabledColor_ = clBtnFace;
};
