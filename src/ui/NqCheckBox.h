#pragma once
// The framework's check box: the texts it stands for when checked and unchecked, and a
// read-only state (the user's wish or the data binding's flag) that disables it.
#include "platform/ui/StdCtrls.h"

class TNqCheckBox : public TCustomCheckBox {
 public:
  DARUZ_CLASS_NAME(TNqCheckBox)
  // Not read-only, no data source, values "True" and "False".
  explicit TNqCheckBox(TComponent* owner);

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

 protected:
  // Ignored while read-only.
  void Toggle() override;

 private:
  void UpdateEnabled() { SetEnabled(!(readOnly_ || internalReadOnly_)); }
  String valueChecked_ = u"True";
  String valueUnchecked_ = u"False";
  bool readOnly_ = false;
  bool internalReadOnly_ = false;
};
