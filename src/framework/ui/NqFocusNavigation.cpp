/*
 * Finds the next focus stop by walking nested containers depth first, with siblings sorted by a
 * navigation index. FocusStep lets FindStop search the siblings, go down into containers and climb
 * to the parents, then reveals the pages around the target before focusing it.
 * ListControlsInTabOrder uses the same sorted children without the tests for a stop. The memo
 * functions work apart from this, turning a caret offset into a line by adding up line lengths.
 */
#include "framework/ui/NqFocusNavigation.h"

#include <algorithm>

#include "platform/StringList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

// The active sheet counts as shown. For the others, a framework page control decides for all its
// sheets at once, while a plain one goes by each sheet's TabVisible.
bool IsTabSheetShown(const TTabSheet* sheet) {
  TPageControl* pageControl = sheet->PageControl();
  if (!pageControl) return false;
  if (pageControl->ActivePage() == sheet) return true;
  if (auto* nq = dynamic_cast<const TNqCustomPageControl*>(pageControl)) return nq->GetTabSheetStop();
  return sheet->TabVisible();
}

bool IsNotebookPageShown(const TPage* page) {
  TNotebook* notebook = page->Notebook();
  if (!notebook) return false;
  if (notebook->PageIndex() >= 0 && notebook->ActivePage() == page->Caption()) return true;
  if (auto* nq = dynamic_cast<const TNqCustomNotebook*>(notebook)) return nq->PageStop();
  return page->TabStop();
}

// Navigation index; -1 leaves the control out.
int NavigationIndex(const TWinControl* control) {
  if (auto* sheet = dynamic_cast<const TTabSheet*>(control))
    return IsTabSheetShown(sheet) ? sheet->PageIndex() : -1;
  if (auto* page = dynamic_cast<const TPage*>(control))
    return IsNotebookPageShown(page) && page->Notebook() ? page->Notebook()->IndexOfPage(page->Caption()) : -1;
  // An ordinary control whose tab order is -1 is left out as well.
  return control->TabOrder();
}

std::vector<TWinControl*> NavigationChildren(const TWinControl* container) {
  std::vector<std::pair<int, TWinControl*>> indexed;
  for (int i = 0; i < container->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(container->Controls(i)))
      if (const int index = NavigationIndex(w); index != -1) indexed.emplace_back(index, w);
  // Stable, so equal indexes keep their order in Controls: A, B, C with 2, 0, 2 become B, A, C.
  std::stable_sort(indexed.begin(), indexed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TWinControl*> children;
  for (auto& [index, w] : indexed) children.push_back(w);
  return children;
}

bool IsNavigable(const TWinControl* c) {
  if (!c->Enabled()) return false;
  // Sheets are judged before the Visible test, because an inactive sheet may be hidden and still
  // be reachable.
  if (auto* sheet = dynamic_cast<const TTabSheet*>(c))
    return sheet->TabVisible() || (sheet->PageControl() && sheet->PageControl()->ActivePage() == sheet);
  if (!c->Visible()) return false;
  // Only the checked radio button is a stop, so navigation enters a group at its current choice.
  if (auto* radio = dynamic_cast<const TRadioButton*>(c)) return radio->Checked();
  if (dynamic_cast<const TPage*>(c)) return true;
  // FindStop passes over an unnamed control together with everything inside it.
  return !c->Name().empty();
}

bool IsEntered(const TWinControl* c) {
  if (auto* sheet = dynamic_cast<const TTabSheet*>(c); sheet && !IsTabSheetShown(sheet)) return false;
  if (auto* page = dynamic_cast<const TPage*>(c); page && !IsNotebookPageShown(page)) return false;
  return c->AcceptsControls() || dynamic_cast<const TCustomTabControl*>(c) || dynamic_cast<const TNotebook*>(c);
}

// The next navigation stop after item inside container in direction dir (+1 / -1). With climb,
// the search goes on in the parent past the container's end.
TWinControl* FindStop(TWinControl* container, TWinControl* item, int dir, bool climb) {
  const std::vector<TWinControl*> children = NavigationChildren(container);
  if (children.empty()) return nullptr;
  const int count = static_cast<int>(children.size());
  // Starts one place outside the list: among three children, forward begins at -1 and tries 0
  // first, backward begins at 3 and tries 2 first. An item that is not listed keeps this start, so
  // the whole level is searched.
  int pos = dir > 0 ? -1 : count;
  if (item) {
    auto it = std::find(children.begin(), children.end(), item);
    if (it != children.end()) pos = static_cast<int>(it - children.begin());
  }
  for (pos += dir; pos >= 0 && pos < count; pos += dir) {
    TWinControl* c = children[static_cast<std::size_t>(pos)];
    if (!IsNavigable(c)) continue;
    // A container that is a tab stop itself is returned before its children are looked at.
    if (c->TabStop()) return c;
    // The descent must not climb, or an inner search without a result would come back to this
    // level and never end.
    if (IsEntered(c))
      if (TWinControl* inner = FindStop(c, nullptr, dir, false)) return inner;
  }
  if (!climb || !container->Parent()) return nullptr;
  // Passing the container as the item resumes the search just beyond it. At the topmost parent the
  // search ends without wrapping round.
  return FindStop(container->Parent(), container, dir, true);
}

// Whether control could take the focus once its tab sheets and notebook pages are shown.
bool CanTakeFocusWhenRevealed(const TWinControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form || !form->Visible() || !form->Enabled()) return false;
  for (const TControl* c = control; c && c != form; c = c->Parent()) {
    if (!c->Enabled()) return false;
    // A hidden sheet or page does not rule the control out, since revealing will show it; any
    // other hidden ancestor does, and so does a disabled one.
    const bool revealable = dynamic_cast<const TTabSheet*>(c) || dynamic_cast<const TPage*>(c);
    if (!c->Visible() && !revealable) return false;
  }
  return true;
}

bool FocusStep(TWinControl* control, int dir) {
  if (!control || !control->Parent()) return false;
  TWinControl* target = FindStop(control->Parent(), control, dir, true);
  if (!target) return false;
  target->Show();
  if (CanTakeFocusWhenRevealed(target)) RevealAndFocusControl(target);
  // True means that a stop was found, even when it could not take the focus.
  return true;
}

}  // namespace

bool FocusNextControl(TWinControl* control) { return FocusStep(control, +1); }

bool FocusPriorControl(TWinControl* control) { return FocusStep(control, -1); }

void ListControlsInTabOrder(TWinControl* container, std::vector<TWinControl*>& list) {
  if (!container) return;
  for (TWinControl* child : NavigationChildren(container)) {
    list.push_back(child);
    // Goes into each child, also disabled or invisible ones, since only the navigation index
    // filters here.
    ListControlsInTabOrder(child, list);
  }
}

bool RevealAndFocusControl(TWinControl* control) {
  std::vector<TWinControl*> chain;
  for (TWinControl* c = control; c; c = c->Parent()) chain.push_back(c);
  // Goes from the outermost parent inwards, so a nested page is activated when the pages around it
  // are already showing.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(*it); sheet && sheet->PageControl()) {
      sheet->PageControl()->SetActivePage(sheet);
    } else if (auto* page = dynamic_cast<TPage*>(*it); page && page->Notebook()) {
      TNotebook* notebook = page->Notebook();
      for (int i = 0; i < notebook->PageCount(); ++i)
        if (notebook->Page(i) == page) notebook->SetPageIndex(i);
    }
  }
  SafeSetFocus(control);
  return true;
}

bool SafeSetFocus(TWinControl* control) {
  if (!control || !control->CanFocus()) return true;
  control->SetFocus();
  return control->Focused();
}

int MemoCaretLine(const TCustomMemo* memo) {
  const int pos = memo->SelStart();
  const int count = memo->Lines()->Count();
  int start = 0;
  for (int i = 0; i < count; ++i) {
    start += static_cast<int>(memo->Lines()->Strings(i).size()) + 2;
    if (pos < start) return i;
  }
  // A caret after a final line break belongs to no counted line and gives the last one; an empty
  // memo gives 0.
  return count > 0 ? count - 1 : 0;
}

bool MemoCaretAtLineStart(const TCustomMemo* memo) {
  const int pos = memo->SelStart();
  int start = 0;
  for (int i = 0; i < memo->Lines()->Count(); ++i) {
    if (pos == start) return true;
    start += static_cast<int>(memo->Lines()->Strings(i).size()) + 2;
  }
  // Covers the empty memo, where both are 0, and a caret right after the last line's break.
  return pos == start;
}
