/*
 * Each flag setter recomputes Enabled from both flags, so clearing one leaves the box disabled
 * while the other is set.
 */
#include "ui/NqCheckBox.h"

TNqCheckBox::TNqCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}

void TNqCheckBox::SetReadOnly(bool value) {
  readOnly_ = value;
  UpdateEnabled();
}

void TNqCheckBox::SetInternalReadOnly(bool value) {
  internalReadOnly_ = value;
  UpdateEnabled();
}

void TNqCheckBox::Toggle() {
  if (readOnly_ || internalReadOnly_) return;
  TCustomCheckBox::Toggle();
}
