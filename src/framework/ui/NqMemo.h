#pragma once
// The framework's memo. Its read-only state combines the user's wish (ReadOnly) and the data
// binding's flag (InternalReadOnly). Bound to a TNqDataSource it shows and stores one field
// through its adapter.
#include "framework/system/NqTypes.h"
#include "platform/ui/StdCtrls.h"
#include "framework/ui/NqControlColors.h"
#include "framework/ui/NqDataBinding.h"
#include "framework/ui/NqTest.h"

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
  // What the text must look like when the focus leaves the memo.
  TValidateConstants Validation() const { return validation_; }
  void SetValidation(TValidateConstants value) { validation_ = value; }

  // ---- colours
  TColor EnabledColor() const { return colors_.EnabledColor(); }
  void SetEnabledColor(TColor value) { colors_.SetEnabledColor(value); }
  TColor DisabledColor() const { return colors_.DisabledColor(); }
  // A different value turns ParentDisabledColor off; it shows at the next change of state.
  void SetDisabledColor(TColor value) { colors_.SetDisabledColor(value); }
  bool ParentDisabledColor() const { return colors_.ParentDisabledColor(); }
  void SetParentDisabledColor(bool value) { colors_.SetParentDisabledColor(value); }

  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const String& DataField() const { return binding_.DataField(); }
  void SetDataField(const String& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }

  // The lines become the field's text (empty for null or without field); with a data source
  // the memo is read-only unless its dataset is in edit or insert state, and with vcPrimary
  // also in edit state.
  void RetrieveField();
  // In edit or insert state only: all lines as one text into the field.
  void StoreField();
  // OnValidate when assigned: a silent abort raised in it shows its message (when not empty)
  // through ShowControlMessage, puts the focus back on the memo and gives False; other
  // exceptions pass on.
  bool ValidateText();
  // Saves the colour and shows clInfoBk unless read-only.
  void DoEnter() override;
  // Restores the colour, stores the field when the data source's AutoStore is on, then the exit
  // checks; the exit event fires only when they pass.
  void DoExit() override;

  TOnRetrieveField OnRetrieve;
  TOnStoreField OnStore;
  TOnValidate OnValidate;
  TNqWarningEvent OnWarning;

 protected:
  // Every change of the text marks the data source modified, unless vcPrimary is set.
  void Change() override;
  void Notification(TComponent* component, TOperation operation) override;
  void EnabledChanged() override;
  void ColorChanged() override;
  void ParentColorChanged() override { colors_.ParentColorChanged(); }

 private:
  void UpdateReadOnly();

  TNqMemoDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  TNqControlColors colors_{this};
  TValidateConstants validation_;
  bool userReadOnly_ = false;
  bool internalReadOnly_ = false;
};
