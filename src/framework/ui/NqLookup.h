#pragma once
// The framework's lookup control: a key value bound to one field of a TNqDataSource through
// its adapter. The key search over the lookup query, the browser and the paired edit come
// with the rest of the lookup.
#include "framework/system/NqTypes.h"
#include "platform/ui/Controls.h"
#include "framework/ui/NqDataBinding.h"

class TNqLookup;

class TNqLookupDataSourceEditor : public TNqDataSourceEditor {
 public:
  DARUZ_CLASS_NAME(TNqLookupDataSourceEditor)
  explicit TNqLookupDataSourceEditor(TNqLookup* owner) : OwnerLookup(owner) {}
  void RetrieveField() override;
  void StoreField() override;
  TComponent* DataSourceNeedsComponentRef() override;

  TNqLookup* const OwnerLookup;
};

class TNqLookup : public TCustomControl {
 public:
  DARUZ_CLASS_NAME(TNqLookup)
  // Colour clWindow, 166 x 21, no tab stop, empty value, no data source.
  explicit TNqLookup(TComponent* owner);
  // Unbinds from the data source.
  ~TNqLookup() override;

  // The key.
  const String& Value() const { return value_; }
  // Stores the key; OnChange fires.
  void SetValue(const String& value);
  bool IsEmpty() const { return value_.empty(); }

  TNqDataSource* DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TNqDataSource* value) { binding_.SetDataSource(value); }
  const TNqDataFieldProperty& DataField() const { return binding_.DataField(); }
  void SetDataField(const TNqDataFieldProperty& value) { binding_.SetDataField(value); }
  TNqField* FindDataField() const { return binding_.FindDataField(); }

  // Value becomes the field's text (empty for null); nothing without field.
  void RetrieveField();
  // In edit or insert state only: an empty Value clears the field (null), any other becomes
  // the field's text.
  void StoreField();
  // Always stores the field, then the exit checks; the exit event fires only when they pass.
  void DoExit() override;

  // After every change of the key value.
  TNotifyEvent OnChange;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TNqLookupDataSourceEditor editor_{this};
  TNqDataBinding binding_{this, &editor_};
  String value_;
};
