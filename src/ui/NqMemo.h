#pragma once
// The framework's memo. Its read-only state combines the user's wish (ReadOnly) and the data
// binding's flag (InternalReadOnly).
#include "platform/ui/StdCtrls.h"

class TNqMemo : public TCustomMemo {
 public:
  DARUZ_CLASS_NAME(TNqMemo)
  // Not read-only, no data source, disabled colour clBtnFace.
  explicit TNqMemo(TComponent* owner);

  // Stores the user's wish; the memo is read-only when that or the internal flag is set.
  void SetReadOnly(bool value) override;
  bool UserReadOnly() const { return userReadOnly_; }
  bool InternalReadOnly() const { return internalReadOnly_; }
  void SetInternalReadOnly(bool value);
  TColor DisabledColor() const { return disabledColor_; }
  void SetDisabledColor(TColor value) { disabledColor_ = value; }

 private:
  void UpdateReadOnly() { TCustomMemo::SetReadOnly(userReadOnly_ || internalReadOnly_); }
  bool userReadOnly_ = false;
  bool internalReadOnly_ = false;
  TColor disabledColor_ = clBtnFace;
};
