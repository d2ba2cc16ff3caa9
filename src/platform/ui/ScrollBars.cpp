/*
 * Scrolls by moving the children themselves, so their coordinates already contain the current
 * offset. SetPosition and Range must therefore skip the same aligned children.
 */
#include "platform/ui/ScrollBars.h"

#include <algorithm>

#include "platform/ui/Controls.h"

void TControlScrollBar::SetPosition(int value) {
  value = std::clamp(value, 0, MaxPosition());
  // Going from 10 to 30 gives -20: the children shift left or up by 20.
  const int delta = position_ - value;
  if (delta == 0) return;
  position_ = value;
  for (int i = 0; i < control_->ControlCount(); ++i) {
    TControl* child = control_->Controls(i);
    if (child->Align() != alNone) continue;
    if (kind_ == sbHorizontal)
      child->SetBounds(child->Left() + delta, child->Top(), child->Width(), child->Height());
    else
      child->SetBounds(child->Left(), child->Top() + delta, child->Width(), child->Height());
  }
}

int TControlScrollBar::Range() const {
  int range = 0;
  for (int i = 0; i < control_->ControlCount(); ++i) {
    const TControl* child = control_->Controls(i);
    if (!child->Visible() || child->Align() != alNone) continue;
    const int edge = kind_ == sbHorizontal ? child->Left() + child->Width() : child->Top() + child->Height();
    // Adding the position undoes the scroll: at position 30, an edge now at 70 counts as 100.
    range = std::max(range, position_ + edge);
  }
  return range;
}

int TControlScrollBar::MaxPosition() const {
  const int client = kind_ == sbHorizontal ? control_->ClientWidth() : control_->ClientHeight();
  return std::max(0, Range() - client);
}
