#pragma once
// The framework's page control: it frees the windows of the pages not shown, reports a page
// change made by program through its own message (handled asynchronously), and shows or hides
// tabs without losing the active page.
#include "framework/ui/NqFocusNavigation.h"

// Posted to a TNqPageControl after a page change made by program.
inline constexpr unsigned NQM_PAGECHANGED = 2060;

class TNqPageControl : public TNqCustomPageControl {
 public:
  DARUZ_CLASS_NAME(TNqPageControl)
  explicit TNqPageControl(TComponent* owner) : TNqCustomPageControl(owner) {}

  // Whether tab sheets other than the active page are stops when moving through fields
  // (default true).
  void SetTabSheetStop(bool value) { tabSheetStop_ = value; }
  bool GetTabSheetStop() const override { return tabSheetStop_; }
  // Destroy the windows of inactive pages after every page change (default true).
  bool AutoRelease() const { return autoRelease_; }
  void SetAutoRelease(bool value) { autoRelease_ = value; }

  // The platform's change, then NQM_PAGECHANGED is posted to the control: once handled, a page
  // other than the one last seen releases the inactive pages and fires OnChange.
  void SetActivePage(TTabSheet* page) override;
  // Nothing when the tab's visibility already equals state. Hiding while the last page is
  // active first activates the page before it; the active page stays active (the first page
  // when it is no longer there).
  void SetTabSheetVisible(TTabSheet* sheet, bool state);
  void WndProc(TMessage& message) override;

 protected:
  // The user changed the page: the inactive pages are released, then OnChange.
  void Change() override;

 private:
  void ReleaseInactivePages();

  TTabSheet* lastPage_ = nullptr;
  bool tabSheetStop_ = true;
  bool autoRelease_ = true;
};

// The page control of the first TNqTabSheet among the parents of control, up to its form;
// false when there is none. Raises EInvalidCast when that sheet sits in another kind of page
// control.
bool FindParentPageControl(const TControl* control, TNqPageControl*& pageControl);
