/*
 * Replays keyboard input on the form through its Simulate calls; a pressed key goes down and up
 * before PressKey returns.
 */
#include "platform/ui/InputDriver.h"

void TInputDriver::PressKey(std::uint16_t key, TShiftState shift) {
  form_.SimulateKey(key, shift);
  form_.SimulateKeyUp(key, shift);
}

void TInputDriver::Type(StringView text) {
  for (Char c : text) form_.SimulateChar(c);
}

TWinControl* TInputDriver::Focused() const {
  TWinControl* focused = form_.FocusedControl();
  return focused == &form_ ? nullptr : focused;
}
