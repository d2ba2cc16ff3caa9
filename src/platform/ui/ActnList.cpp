/*
 * Keeps an action's list pointer and its list's vector in step, and runs actions by shortcut.
 * SetActionList changes both sides, the destructors undo the link from either end, and IsShortCut
 * stops at the first match whose Execute fired.
 */
#include "platform/ui/ActnList.h"

#include <algorithm>

TShortCut ShortCut(std::uint16_t key, TShiftState shift) {
  // Twelve bits are kept so that a key code cannot reach the modifier bits: Ctrl with 0x53 gives
  // 0x4053.
  TShortCut result = static_cast<TShortCut>(key & 0x0FFF);
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

TAction::~TAction() { SetActionList(nullptr); }

void TAction::SetActionList(TActionList* list) {
  if (list == actionList_) return;
  if (actionList_) std::erase(actionList_->actions_, this);
  actionList_ = list;
  if (list) list->actions_.push_back(this);
}

bool TAction::Execute() {
  if (!enabled_ || !OnExecute) return false;
  OnExecute(this);
  return true;
}

TActionList::~TActionList() {
  for (TAction* action : actions_) action->actionList_ = nullptr;
}

bool TActionList::IsShortCut(std::uint16_t key, TShiftState shift) {
  const TShortCut wanted = ShortCut(key, shift);
  if (wanted == scNone) return false;
  // Copy: an action may change the list.
  const std::vector<TAction*> actions = actions_;
  for (TAction* action : actions)
    if (action->ShortCut() == wanted && action->Enabled() && action->Execute()) return true;
  return false;
}
