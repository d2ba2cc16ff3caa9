#pragma once
// Focus navigation across tab sheets and notebook pages, and the framework's page-control and
// notebook bases that decide whether their hidden pages are navigation stops.
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

class TWinControl;
class TCustomMemo;

// Page controls whose tab sheets other than the active one may still be navigation stops.
class TNqCustomPageControl : public TPageControl {
 public:
  DARUZ_CLASS_NAME(TNqCustomPageControl)
  explicit TNqCustomPageControl(TComponent* owner) : TPageControl(owner) {}
  // Whether tab sheets that are not the active page take part in focus navigation.
  virtual bool GetTabSheetStop() const = 0;
  bool TabSheetStop() const { return GetTabSheetStop(); }
};

// Notebooks whose pages other than the active one may still be navigation stops.
class TNqCustomNotebook : public TNotebook {
 public:
  DARUZ_CLASS_NAME(TNqCustomNotebook)
  explicit TNqCustomNotebook(TComponent* owner) : TNotebook(owner) {}
  virtual bool PageStop() const = 0;
};

// Moves the focus to the next (previous) control in navigation order, revealing tab sheets and
// notebook pages on the way; false when there is none.
bool FocusNextControl(TWinControl* control);
bool FocusPriorControl(TWinControl* control);
// Appends every windowed control inside container, each before its own children, siblings in
// navigation order, leaving out tab sheets and notebook pages that are not shown.
void ListControlsInTabOrder(TWinControl* container, std::vector<TWinControl*>& list);
// Activates every tab sheet and notebook page that encloses control (and control itself when
// it is one), then SafeSetFocus; true.
bool RevealAndFocusControl(TWinControl* control);
// True when control cannot take the focus; else sets the focus and answers whether it has it.
bool SafeSetFocus(TWinControl* control);
// The memo's caret (its selection start): the 0-based line it is on, and whether it stands at
// the start of a line (lines are joined by CR LF).
int MemoCaretLine(const TCustomMemo* memo);
bool MemoCaretAtLineStart(const TCustomMemo* memo);
