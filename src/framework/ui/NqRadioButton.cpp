#include "framework/ui/NqRadioButton.h"

#include "framework/ui/NqExitValidation.h"

bool TNqRadioButton::WantsKey(std::uint16_t key, TShiftState shift) const {
  return key == VK_UP || key == VK_DOWN || TRadioButton::WantsKey(key, shift);
}

void TNqRadioButton::DoExit() {
  if (RunExitValidation(this)) TRadioButton::DoExit();
}
