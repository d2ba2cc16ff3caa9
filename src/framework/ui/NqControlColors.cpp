/*
 * Keeps a control's usable, unusable and focus colours apart by flagging its own SetColor calls,
 * so that ColorChanged takes only colours set from elsewhere as the new enabled colour.
 */
#include "framework/ui/NqControlColors.h"

bool TNqControlColors::SetDisabledColor(TColor value) {
  if (value == disabledColor_) return false;
  parentDisabledColor_ = false;
  disabledColor_ = value;
  return true;
}

void TNqControlColors::Show(TColor color) {
  // Raised around SetColor because the resulting change reaches ColorChanged, where clInfoBk would
  // otherwise become the enabled colour.
  showing_ = true;
  try {
    control_->SetColor(color);
  } catch (...) {
    showing_ = false;
    throw;
  }
  showing_ = false;
}

void TNqControlColors::Update(bool unusable) { Show(unusable ? disabledColor_ : enabledColor_); }

void TNqControlColors::ColorChanged() {
  if (!showing_ && control_->Color() != disabledColor_) enabledColor_ = control_->Color();
}

void TNqControlColors::ParentColorChanged() {
  if (parentDisabledColor_ && control_->Parent()) disabledColor_ = control_->Parent()->Color();
}

void TNqControlColors::Enter(bool readOnly) {
  savedColor_ = control_->Color();
  if (!readOnly) Show(clInfoBk);
}

void TNqControlColors::Exit() {
  if (savedColor_ == -1) return;
  const TColor saved = savedColor_;
  // Cleared before showing, so a second exit without an entry changes nothing.
  savedColor_ = -1;
  Show(saved);
}
