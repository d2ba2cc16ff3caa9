#pragma once
// The framework's page control.
#include "framework/ui/NqFocusNavigation.h"

class TNqPageControl : public TNqCustomPageControl {
 public:
  DARUZ_CLASS_NAME(TNqPageControl)
  explicit TNqPageControl(TComponent* owner) : TNqCustomPageControl(owner) {}

  // Whether tab sheets other than the active page are stops when moving through fields
  // (default true).
  void SetTabSheetStop(bool value) { tabSheetStop_ = value; }
  bool GetTabSheetStop() const override { return tabSheetStop_; }

 private:
  bool tabSheetStop_ = true;
};
