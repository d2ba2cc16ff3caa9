#pragma once
// Drives a shown form as a user at the keyboard and mouse would: keys and typed text go to the
// form's focused control through the form's key routing (shortcuts, key preview, the control,
// dialog navigation), clicks to the control under the mouse. For tests and scripted sessions;
// main thread only.
#include "platform/ui/Forms.h"

class TInputDriver {
 public:
  // form: the form that receives the input; it must outlive the driver.
  explicit TInputDriver(TCustomForm& form) : form_(form) {}

  // A key pressed and released (with the modifiers in shift).
  void PressKey(std::uint16_t key, TShiftState shift = 0);
  // Each character typed in turn.
  void Type(StringView text);
  // Tab (Shift+Tab when backward): the focus moves to the next (previous) tab stop.
  void Tab(bool backward = false) { PressKey(VK_TAB, backward ? TShiftState{ssShift} : TShiftState{0}); }
  // A left click on control (focus first when it can take it, then the click).
  void Click(TControl& control) { control.SimulateClick(); }
  // The focus moved to control as by the mouse, without a click on it.
  void Focus(TWinControl& control) { control.SetFocus(); }
  // The form's focused control (nullptr when none or the form itself).
  TWinControl* Focused() const;

 private:
  TCustomForm& form_;
};
