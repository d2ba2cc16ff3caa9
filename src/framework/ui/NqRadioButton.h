#pragma once
// The framework's radio button: it keeps the Up and Down keys (they move between the buttons
// of a group instead of serving dialog navigation) and fires its exit event only when the
// exit validation of the control passes.
#include "platform/ui/StdCtrls.h"

class TNqRadioButton : public TRadioButton {
 public:
  DARUZ_CLASS_NAME(TNqRadioButton)
  explicit TNqRadioButton(TComponent* owner) : TRadioButton(owner) {}
  bool WantsKey(std::uint16_t key, TShiftState shift) const override;
  void DoExit() override;
};
