/*
 * Counts a tab sheet's show calls so that Shown raises DoShow only when none has come before.
 */
#include "framework/ui/NqExtraCompo.h"

void TNqTabSheet::DoShow() {
  ++showCalls_;
  TTabSheet::DoShow();
}

void TNqTabSheet::Shown() {
  if (showCalls_ == 0) DoShow();
  showCalls_ = 0;
}

bool TNqTabSheet::DialogChar(Char c) {
  if (!PageControl() || PageControl()->ActivePage() != this) return false;
  return TTabSheet::DialogChar(c);
}
