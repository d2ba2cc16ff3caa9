#pragma once
// The framework's single-line edit bound to one field of a TNqDataSource through its adapter.
#include <memory>

#include "framework/system/NqTypes.h"
#include "framework/ui/NqControlColors.h"
#include "framework/ui/NqDataBinding.h"
#include "framework/ui/NqExtraCompo.h"
#include "framework/ui/NqTest.h"

class TNqEditDefItem;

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
  // Nullable, two decimals, no validation constants, no data source; EnabledColor is the
  // edit's colour, DisabledColor clBtnFace taken from the parent.
  explicit TNqEdit(TComponent* owner);
  // Unbinds from the data source.
  ~TNqEdit() override;

  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const TNqDataFieldProperty& DataField() const { return binding_.DataField(); }
  void SetDataField(const TNqDataFieldProperty& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }
  // An empty text stores null (True); otherwise 0 into integer and float fields and the empty
  // text into the others. True is refused while vcPrimary is in Validation.
  bool Nullable() const { return nullable_; }
  void SetNullable(bool value);
  // What the text must look like when the focus leaves the edit; a set holding vcPrimary turns
  // Nullable off.
  TValidateConstants Validation() const { return validation_; }
  void SetValidation(TValidateConstants value);
  // Decimals of money and value formatting.
  int Decimals() const { return decimals_; }
  void SetDecimals(int value) { decimals_ = value; }
  // The name of the edit definition the edit follows, and that definition (the last created
  // whose name matches without regard to case; nullptr when none).
  const TNqEditDefProperty& EditDef() const { return editDef_; }
  void SetEditDef(const TNqEditDefProperty& value) { editDef_ = value; }
  TNqEditDefItem* EditDefObject() const;
  // The user's wish; the edit is read-only when that or InternalReadOnly is set.
  void SetReadOnly(bool value) override;
  bool InternalReadOnly() const { return internalReadOnly_; }
  void SetInternalReadOnly(bool value);

  // ---- colours
  TColor EnabledColor() const { return colors_.EnabledColor(); }
  void SetEnabledColor(TColor value) { colors_.SetEnabledColor(value); }
  TColor DisabledColor() const { return colors_.DisabledColor(); }
  // A different value turns ParentDisabledColor off and is shown at once when unusable.
  void SetDisabledColor(TColor value);
  bool ParentDisabledColor() const { return colors_.ParentDisabledColor(); }
  void SetParentDisabledColor(bool value) { colors_.SetParentDisabledColor(value); }

  // Shows the field's text (empty for null or without field); with a data source the edit is
  // read-only unless its dataset is in edit or insert state, and with vcPrimary also in edit
  // state (a key is typed only into a new record).
  void RetrieveField();
  // In edit or insert state only: writes the text into the field.
  void StoreField();
  // The edit definition's validation, then OnValidate: a silent abort raised in it shows its
  // message (when not empty) through ShowControlMessage, puts the focus back on the edit and
  // gives False; other exceptions pass on.
  bool ValidateText();
  // Whether the lookup control found the typed key; False while the edit has no lookup.
  bool FindKey() { return false; }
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

  TNqEditDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  TNqControlColors colors_{this};
  TValidateConstants validation_;
  TNqEditDefProperty editDef_;
  int decimals_ = 2;
  bool nullable_ = true;
  bool userReadOnly_ = false;
  bool internalReadOnly_ = false;
};
