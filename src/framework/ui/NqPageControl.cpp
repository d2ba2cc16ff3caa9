/*
 * Keeps page changes made by code and by the user in line: both release inactive pages, and
 * lastPage_ records the page last handled.
 */
#include "framework/ui/NqPageControl.h"

#include "framework/ui/NqExtraCompo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

void TNqPageControl::SetActivePage(TTabSheet* page) {
  TNqCustomPageControl::SetActivePage(page);
  // Posted rather than called, so the change is handled after the caller has finished.
  PostMessage(this, NQM_PAGECHANGED);
}

void TNqPageControl::Change() {
  ReleaseInactivePages();
  TNqCustomPageControl::Change();
}

void TNqPageControl::WndProc(TMessage& message) {
  if (message.Msg != NQM_PAGECHANGED) return TNqCustomPageControl::WndProc(message);
  // Change updates lastPage_ too, so a message for a page already handled ends here. Several quick
  // switches that return to the same page raise no event.
  if (ActivePage() == lastPage_) return;
  ReleaseInactivePages();
  FireEvent(OnChange, this);
}

void TNqPageControl::ReleaseInactivePages() {
  // Destroying the windows must not disturb the control while it runs.
  const TControlState saved = ControlState();
  SetControlState(saved | csRecreating);
  try {
    if (autoRelease_) {
      for (int i = 0; i < PageCount(); ++i)
        if (Pages(i) != ActivePage()) Pages(i)->DestroyHandle();
    }
  } catch (...) {
    SetControlState(saved);
    throw;
  }
  // Restores the whole saved state, so a csRecreating set earlier survives.
  SetControlState(saved);
  lastPage_ = ActivePage();
}

void TNqPageControl::SetTabSheetVisible(TTabSheet* sheet, bool state) {
  if (sheet == nullptr || sheet->TabVisible() == state) return;
  if (!state && PageCount() > 1 && ActivePage() == Pages(PageCount() - 1)) SetActivePage(Pages(PageCount() - 2));
  TTabSheet* remembered = ActivePage();
  // No page is active while the tab changes; the remembered one returns afterwards, or the first
  // page if it is gone.
  SetActivePage(nullptr);
  sheet->SetTabVisible(state);
  bool found = false;
  for (int i = 0; i < PageCount(); ++i) found = found || Pages(i) == remembered;
  SetActivePage(found ? remembered : PageCount() > 0 ? Pages(0) : nullptr);
}

bool FindParentPageControl(const TControl* control, TNqPageControl*& pageControl) {
  pageControl = nullptr;
  if (control == nullptr) return false;
  for (TWinControl* parent = control->Parent(); parent && !dynamic_cast<TCustomForm*>(parent);
       parent = parent->Parent()) {
    auto* sheet = dynamic_cast<TNqTabSheet*>(parent);
    // Other containers are stepped over, so with nested page controls the innermost one is found.
    if (sheet == nullptr || sheet->PageControl() == nullptr) continue;
    pageControl = dynamic_cast<TNqPageControl*>(sheet->PageControl());
    // A sheet in another kind of page control raises an error instead of giving False.
    if (pageControl == nullptr) throw EInvalidCast(u"Invalid class typecast");
    return true;
  }
  return false;
}
